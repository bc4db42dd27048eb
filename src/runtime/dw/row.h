#pragma once

#include "runtime/dw/value_block.h"

#include <QBitArray>
#include <QHash>
#include <QList>
#include <QSharedData>
#include <QVariant>

#include <type_traits>
#include <vector>

// The rows of a DataStore. A row's values live in a block of values (value_block.h): the
// rows of one read share the read's blocks, a row that is changed or made here gets a block of
// its own, and copies of a row share its block until one of them changes it. A row that was
// never changed holds only its values; the first change keeps a copy of the values as they
// were retrieved (for the WHERE of the update) and marks the changed columns.
//
// A row points at its block and changes without counting them: the store that holds the row
// keeps them alive (RowHolds), so that a row is a plain header that is copied, moved and let
// go without touching memory elsewhere. A copy of many rows then costs what copying their
// headers costs.
//
// Every reader of a row's values goes through Row's accessors, so that the layout can change
// behind them.
namespace dw {

enum class Buffer { Primary, Filter, Delete };

// Status of a row (and, NotModified / DataModified, of one of its items).
enum class ItemStatus : quint8 { NotModified = 0, DataModified = 1, New = 2, NewModified = 3 };

struct RowChanges : QSharedData
{
    RowChanges() = default;
    RowChanges(const RowChanges &other)
        : QSharedData(), original(other.original), modified(other.modified),
          modifiedWhereValued(other.modifiedWhereValued)
    {
    }

    QList<QVariant> original;  // the values as retrieved (a new row: its initial values)
    QBitArray modified;        // one bit per column, unless modifiedWhereValued
    // Rows copied in as new rows count every column that holds a value as changed. Their
    // changes leave the bits out and read them from the row's values, which stay as they were
    // copied until the row's changes become its own (ownChanges() then writes the bits), so
    // that a copy need not read every value of every row.
    bool modifiedWhereValued = false;
    // Written in place while the row it was made for is its only reader; read-only once a
    // copy of the row reads it too.
    mutable bool shared = false;
};

// Keeps alive the blocks and changes its store's rows point at. A store holds what it made
// and what it copied rows from; a block or changes record that no row reads any more is held
// until the store lets all its rows go.
class RowHolds
{
public:
    void hold(const ValueBlock *block)
    {
        if (block && !m_blocks.contains(block))
            m_blocks.insert(block, QExplicitlySharedDataPointer<const ValueBlock>(block));
    }
    void hold(const RowChanges *changes)
    {
        if (changes && !m_changes.contains(changes))
            m_changes.insert(changes, QExplicitlySharedDataPointer<const RowChanges>(changes));
    }
    // Holds everything `other` holds, for rows copied from it; whatever both now read is
    // read-only for either.
    void share(const RowHolds &other)
    {
        for (const auto &b : other.m_blocks) {
            b->markShared();
            hold(b.data());
        }
        for (const auto &c : other.m_changes) {
            c->shared = true;
            hold(c.data());
        }
    }
    void clear()
    {
        m_blocks.clear();
        m_changes.clear();
    }

private:
    QHash<const ValueBlock *, QExplicitlySharedDataPointer<const ValueBlock>> m_blocks;
    QHash<const RowChanges *, QExplicitlySharedDataPointer<const RowChanges>> m_changes;
};

// Rows are numbered apart by this much in their order among all rows, so that a row put
// between two others finds an order of its own.
inline constexpr qint64 OrderGap = qint64(1) << 16;

struct Row
{
    // Shared by the rows of one read, and by copies of the row until one of them changes it.
    const ValueBlock *block = nullptr;
    // Shared by copies of the row (and by copies of many rows alike) until one of them changes
    // it through ownChanges(); none while the row holds no change.
    const RowChanges *changes = nullptr;
    qint64 order = 0;          // place among all rows: filter() restores this order
    quint32 index = 0;         // the row's place in its block
    ItemStatus status = ItemStatus::NotModified;
    bool selected = false;

    // A row of its own block holding the values (NULL where the list is short), held by `holds`.
    static Row fromValues(const std::vector<CellKind> &kinds, const QList<QVariant> &values, RowHolds &holds);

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
    // Sets a value (of the column's type, or NULL), the row's block made its own first (and
    // held by `holds`, its store's).
    void setValue(int column, const QVariant &value, RowHolds &holds);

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
    // The row's changes for writing, made its own first (and held by `holds`, its store's)
    // when other rows share them.
    RowChanges &ownChanges(RowHolds &holds)
    {
        if (!changes || changes->shared || changes->modifiedWhereValued) {
            auto *own = changes ? new RowChanges(*changes) : new RowChanges;
            if (own->modifiedWhereValued) {
                own->modified = modifiedColumns();
                own->modifiedWhereValued = false;
            }
            holds.hold(own);
            changes = own;
        }
        // Made here, never as a const object: writing to it through this reference is sound.
        return const_cast<RowChanges &>(*changes);
    }
    // Keeps the present values as the originals and marks the column changed.
    void markModified(int column, RowHolds &holds)
    {
        if (!changes) {
            RowChanges &c = ownChanges(holds);
            c.original = values();
            c.modified.resize(columnCount());
        }
        ownChanges(holds).modified.setBit(column);
    }
};

// A row's header is what sorts and filters move and copies copy.
static_assert(sizeof(Row) <= 32);
static_assert(std::is_trivially_copyable_v<Row>);

} // namespace dw
