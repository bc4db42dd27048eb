#include "runtime/dw/row.h"

namespace dw {

Row Row::fromValues(const std::vector<CellKind> &kinds, const QList<QVariant> &values, RowHolds &holds)
{
    auto *b = new ValueBlock(kinds, 1, {});
    for (int c = 0; c < int(kinds.size()); ++c)
        b->set(0, c, c < values.size() ? values.at(c) : QVariant());
    holds.hold(b);
    Row r;
    r.block = b;
    return r;
}

QList<QVariant> Row::values() const
{
    QList<QVariant> out;
    out.reserve(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        out.append(value(c));
    return out;
}

void Row::setValue(int column, const QVariant &value, RowHolds &holds)
{
    if (!block)
        return;
    // A block of many rows, one a copy shares, or one a read filled with shared texts, is
    // read-only: the row moves to a block of its own first, its texts copied into that block's
    // arena.
    if (block->capacity() != 1 || block->isShared() || block->sharesTexts()) {
        auto *own = new ValueBlock(block->kinds(), 1, {});
        for (int c = 0; c < block->columnCount(); ++c)
            own->set(0, c, view(c));
        holds.hold(own);
        block = own;
        index = 0;
    }
    // Made here, never as a const object: writing to it through this pointer is sound.
    const_cast<ValueBlock *>(block)->set(int(index), column, value);
}

} // namespace dw
