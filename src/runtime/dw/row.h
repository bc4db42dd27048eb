#pragma once

#include "runtime/dw/huge_page_allocator.h"
#include "runtime/dw/value_block.h"

#include <QBitArray>
#include <QList>
#include <QSharedData>
#include <QVariant>

#include <vector>

// The rows of a DataStore. A row's values live in a block of values (value_block.h): the
// rows of one read share the read's blocks, a row that is changed or made here gets a block of
// its own, and copies of a row share its block until one of them changes it. A row that was
// never changed holds only its values; the first change keeps a copy of the values as they
// were retrieved (for the WHERE of the update) and marks the changed columns.
//
// Every reader of a row's values goes through Row's accessors, so that the layout can change
// behind them.
namespace dw {

enum class Buffer { Primary, Filter, Delete };

// Status of a row (and, NotModified / DataModified, of one of its items).
enum class ItemStatus : quint8 { NotModified = 0, DataModified = 1, New = 2, NewModified = 3 };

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
    // Shared by the rows of one read, and by copies of the row until one of them changes it.
    QExplicitlySharedDataPointer<const ValueBlock> block;
    // Shared by copies of the row (and by copies of many rows alike) until one of them changes
    // it through ownChanges().
    QExplicitlySharedDataPointer<const RowChanges> changes;
    qint64 order = 0;          // place among all rows: filter() restores this order
    quint32 index = 0;         // the row's place in its block
    ItemStatus status = ItemStatus::NotModified;
    bool selected = false;

    // A row of its own block holding the values (NULL where the list is short).
    static Row fromValues(const std::vector<CellKind> &kinds, const QList<QVariant> &values);

    int columnCount() const { return block ? block->columnCount() : 0; }
    bool isNull(int column) const { return !block || block->isNull(int(index), column); }
    // The value, texts as owned QStrings: what leaves the engine.
    QVariant value(int column) const { return block ? block->value(int(index), column) : QVariant(); }
    // The value for reading inside the engine: a text is a QString over the block's
    // characters, valid while the row is neither changed nor let go.
    QVariant view(int column) const { return block ? block->view(int(index), column) : QVariant(); }
    // A text column's value in place: true with *isNull, and *text unless NULL; false for a
    // column of another kind.
    bool text(int column, QStringView *text, bool *isNull) const
    {
        return block && block->textAt(int(index), column, text, isNull);
    }
    // Every value, owned.
    QList<QVariant> values() const;
    void prefetch(int column) const
    {
        if (block)
            block->prefetch(int(index), column);
    }
    // Whether this row follows `before` by `distance` places in the same block: rows in the
    // order they were read, whose values the processor streams in without being asked.
    bool follows(const Row &before, quint32 distance) const
    {
        return block == before.block && index == before.index + distance;
    }
    // Sets a value (of the column's type, or NULL), the row's block made its own first.
    void setValue(int column, const QVariant &value);

    bool isNew() const { return status == ItemStatus::New || status == ItemStatus::NewModified; }
    bool isModified(int column) const
    {
        if (!changes)
            return false;
        if (changes->modifiedWhereValued)
            return column >= 0 && column < columnCount() && !isNull(column);
        return column < changes->modified.size() && changes->modified.testBit(column);
    }
    // One bit per column, set where the column is changed.
    QBitArray modifiedColumns() const
    {
        if (!changes || !changes->modifiedWhereValued)
            return changes ? changes->modified : QBitArray(columnCount());
        QBitArray bits(columnCount());
        for (int c = 0; c < columnCount(); ++c)
            bits.setBit(c, !isNull(c));
        return bits;
    }
    QVariant original(int column) const
    {
        return changes ? changes->original.at(column) : value(column);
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
            c.original = values();
            c.modified.resize(columnCount());
        }
        ownChanges().modified.setBit(column);
    }
    Row clone() const { return *this; }
};

// A row's header is what sorts and filters move and copies copy.
static_assert(sizeof(Row) <= 32);

using Rows = std::vector<Row, HugePageAllocator<Row>>;

} // namespace dw
