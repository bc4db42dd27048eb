#include "runtime/dw/row.h"

namespace dw {

Row Row::fromValues(const std::vector<CellKind> &kinds, const QList<QVariant> &values)
{
    auto *b = new ValueBlock(kinds, 1, {});
    for (int c = 0; c < int(kinds.size()); ++c)
        b->set(0, c, c < values.size() ? values.at(c) : QVariant());
    Row r;
    r.block.reset(b);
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

void Row::setValue(int column, const QVariant &value)
{
    if (!block)
        return;
    // A block of many rows, or one a copy shares, is read-only: the row moves to a block of
    // its own first, its texts copied into that block's arena.
    if (block->capacity() != 1 || block->ref.loadRelaxed() != 1) {
        auto *own = new ValueBlock(block->kinds(), 1, {});
        for (int c = 0; c < block->columnCount(); ++c)
            own->set(0, c, view(c));
        block.reset(own);
        index = 0;
    }
    // Made here, never as a const object: writing to it through this pointer is sound.
    const_cast<ValueBlock *>(block.data())->set(int(index), column, value);
}

} // namespace dw
