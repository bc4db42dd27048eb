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
    QBitArray modified;        // one bit per column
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
        return changes && column < changes->modified.size() && changes->modified.testBit(column);
    }
    const QVariant &original(int column) const
    {
        return changes ? changes->original.at(column) : values.at(column);
    }
    // The row's changes for writing, made its own first when other rows share them.
    RowChanges &ownChanges()
    {
        // Made here, never as a const object: writing to it through this reference is sound.
        if (!changes || changes->ref.loadRelaxed() != 1)
            changes.reset(changes ? new RowChanges(*changes) : new RowChanges);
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
