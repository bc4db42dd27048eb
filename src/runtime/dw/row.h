#pragma once

#include "runtime/dw/huge_page_allocator.h"

#include <QBitArray>
#include <QList>
#include <QSharedData>
#include <QVariant>

#include <memory>
#include <vector>

// The rows of a DataStore. A row that was never changed holds only its values; the first
// change keeps a copy of the values as they were retrieved (for the WHERE of the update) and
// marks the changed columns.
namespace dw {

enum class Buffer { Primary, Filter, Delete };

// Status of a row (and, NotModified / DataModified, of one of its items).
enum class ItemStatus { NotModified = 0, DataModified = 1, New = 2, NewModified = 3 };

struct RowChanges : QSharedData
{
    QList<QVariant> original;  // the values as retrieved (a new row: its initial values)
    QBitArray modified;        // one bit per column, unless modifiedWhereValued
    // Rows copied in as new rows count every column that holds a value as changed. Their
    // changes leave the bits out and read them from the row's values, which stay as they were
    // copied until the row's changes become its own (ownChanges() then writes the bits), so
    // that a copy need not read every value of every row.
    bool modifiedWhereValued = false;
};

struct Row
{
    QList<QVariant> values;
    // Shared by copies of the row (and by copies of many rows alike) until one of them changes
    // it through ownChanges().
    QExplicitlySharedDataPointer<const RowChanges> changes;
    qint64 order = 0;          // place among all rows: filter() restores this order
    ItemStatus status = ItemStatus::NotModified;
    bool selected = false;

    bool isNew() const { return status == ItemStatus::New || status == ItemStatus::NewModified; }
    bool isModified(int column) const
    {
        if (!changes)
            return false;
        if (changes->modifiedWhereValued)
            return column >= 0 && column < values.size() && values.at(column).isValid();
        return column < changes->modified.size() && changes->modified.testBit(column);
    }
    // One bit per column, set where the column is changed.
    QBitArray modifiedColumns() const
    {
        if (!changes || !changes->modifiedWhereValued)
            return changes ? changes->modified : QBitArray(values.size());
        QBitArray bits(values.size());
        for (qsizetype c = 0; c < values.size(); ++c)
            bits.setBit(c, values.at(c).isValid());
        return bits;
    }
    const QVariant &original(int column) const
    {
        return changes ? changes->original.at(column) : values.at(column);
    }
    // The row's changes for writing, made its own first when other rows share them.
    RowChanges &ownChanges()
    {
        // Made here, never as a const object: writing to it through this reference is sound.
        if (!changes || changes->ref.loadRelaxed() != 1 || changes->modifiedWhereValued) {
            auto *own = changes ? new RowChanges(*changes) : new RowChanges;
            if (own->modifiedWhereValued) {
                own->modified = modifiedColumns();
                own->modifiedWhereValued = false;
            }
            changes.reset(own);
        }
        return const_cast<RowChanges &>(*changes);
    }
    // Keeps the present values as the originals and marks the column changed.
    void markModified(int column)
    {
        if (!changes) {
            RowChanges &c = ownChanges();
            c.original = values;
            c.modified.resize(values.size());
        }
        ownChanges().modified.setBit(column);
    }
    Row clone() const
    {
        Row r;
        r.values = values;
        r.changes = changes;
        r.order = order;
        r.status = status;
        r.selected = selected;
        return r;
    }
};

using Rows = std::vector<Row, HugePageAllocator<Row>>;

} // namespace dw
