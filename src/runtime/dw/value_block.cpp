/*
 * Keeps the values of a block in one raw allocation and the characters of its texts in a TextArena
 * that several blocks can hold on to. A text goes into the arena first, through add or addRef, and
 * the block then stores the pointer or 32-bit reference it got back, with the length beside it.
 * Writers set a cell's slot and its bit in `valued` together, and readers test the bit before they
 * use the slot. Shared texts need settleTexts between the last addRef and the first reading,
 * because a lane's table of chunks can move while the lane grows.
 */
#include "runtime/dw/value_block.h"

#include <QDate>

#include <algorithm>
#include <cstring>
#include <new>

namespace dw {

namespace {

// Chunks grow from a few hundred characters (a store of a few rows stays small) to this; at
// most one chunk per lane is partly empty, and chunks this small come from the heap's free
// room rather than pages of their own.
constexpr qsizetype MaxChunk = TextArena::LaneRefMax + 1;

// One bit per row in whole words: 64 rows take 1 word, 65 take 2.
std::size_t bitWords(int capacity) { return (std::size_t(capacity) + 63) / 64; }

// Rounds up to a multiple of 8 (18 becomes 24), so that the 64-bit words of the next column start
// aligned.
std::size_t align8(std::size_t n) { return (n + 7) & ~std::size_t(7); }

// Bytes a column takes per row, beside its bits.
std::size_t cellBytes(CellKind kind, bool sharedTexts)
{
    switch (kind) {
    case CellKind::Text: return sharedTexts ? sizeof(quint32) + sizeof(quint16) : sizeof(const QChar *) + sizeof(quint32);
    case CellKind::Other: return sizeof(QVariant);
    default: return sizeof(qint64);
    }
}

} // namespace

CellKind cellKindOf(ColumnType type)
{
    switch (type) {
    case ColumnType::Char: return CellKind::Text;
    case ColumnType::Long: return CellKind::Integer;
    case ColumnType::Number: return CellKind::Real;
    case ColumnType::Date: return CellKind::Date;
    case ColumnType::DateTime: return CellKind::Other;
    }
    return CellKind::Other;
}

std::vector<CellKind> cellKindsOf(const QList<ColumnDef> &columns)
{
    std::vector<CellKind> kinds;
    kinds.reserve(std::size_t(columns.size()));
    for (const ColumnDef &c : columns)
        kinds.push_back(cellKindOf(c.type));
    return kinds;
}

const QChar *TextArena::add(QStringView text)
{
    const qsizetype n = text.size();
    // An empty text is a text, not NULL: its characters are somewhere, if nowhere in particular.
    static const QChar empty[1] = {};
    // Without this a fresh lane would hand back its null `next`, as roomFor makes no chunk for 0
    // characters.
    if (n == 0)
        return empty;
    // A text longer than a chunk gets a chunk of its own; the lane's current one stays in use.
    if (n > MaxChunk) {
        m_chunks.emplace_back(new QChar[std::size_t(n)]);
        std::memcpy(m_chunks.back().get(), text.data(), std::size_t(n) * sizeof(QChar));
        return m_chunks.back().get();
    }
    return put(roomFor(n, 0), text);
}

// Packs the chunk's number above the low 14 bits and the text's place in the chunk into them. A
// text that opens chunk 2 has its length at place 0 and its characters from place 1, so its
// reference is 2 << 14 | 1 = 32769.
quint32 TextArena::addRef(QStringView text, std::size_t lane)
{
    const qsizetype n = text.size();
    if (n > LaneRefMax)
        return NoRef;
    // The extra character is for the length. It also makes the request at least 1, so a lane's
    // first text, even an empty one, gets a chunk and bases.size() - 1 cannot wrap.
    Lane &l = roomFor(n + 1, lane);
    const std::size_t chunk = l.bases.size() - 1;
    // NoRef >> 14 is 262143, and that chunk is left out because its place 16383 would have the
    // same bits as NoRef.
    if (chunk > (NoRef >> ChunkBits) - 1)
        return NoRef;   // more chunks than a reference can name (some 4 000 million characters)
    *l.next = QChar(char16_t(n));
    ++l.next;
    --l.room;
    const QChar *at = put(l, text);
    return quint32(chunk) << ChunkBits | quint32(at - l.bases.back());
}

// A text is not split: when the current chunk is too short, the rest of it is given up. A fresh
// lane asked for 300 characters doubles 256 to 512, allocates that and notes 1024 for the next
// chunk. The returned reference holds only until m_lanes grows for a higher lane.
TextArena::Lane &TextArena::roomFor(qsizetype n, std::size_t lane)
{
    if (lane >= m_lanes.size())
        m_lanes.resize(lane + 1);
    Lane &l = m_lanes[lane];
    if (n > l.room) {
        while (l.chunkSize < n)
            l.chunkSize *= 2;
        m_chunks.emplace_back(new QChar[std::size_t(l.chunkSize)]);
        l.next = m_chunks.back().get();
        l.bases.push_back(l.next);
        l.room = l.chunkSize;
        l.chunkSize = std::min(l.chunkSize * 2, MaxChunk);
    }
    return l;
}

// Checks nothing itself: roomFor must have made the space just before.
QChar *TextArena::put(Lane &l, QStringView text)
{
    QChar *at = l.next;
    std::memcpy(at, text.data(), std::size_t(text.size()) * sizeof(QChar));
    l.next += text.size();
    l.room -= text.size();
    return at;
}

// Lays the columns out back to back. Three rows of shared texts take 8 bytes of bits, 12 of
// references and 6 of lengths, the last two padded from 18 to 24, so the next column starts 32
// bytes on. The sizes added up for `total` and the steps of `p` must agree, or a column would run
// past the storage.
ValueBlock::ValueBlock(const std::vector<CellKind> &kinds, int capacity, QExplicitlySharedDataPointer<TextArena> arena,
                       const std::vector<quint32> &lanes)
    : m_kinds(kinds), m_capacity(capacity), m_arena(std::move(arena))
{
    if (!m_arena)
        m_arena.reset(new TextArena);
    const auto laneOf = [&](std::size_t k) {
        return kinds[k] == CellKind::Text && k < lanes.size() ? lanes[k] : 0;
    };
    // One allocation holds every column: its bits, then its values (and a text column's lengths).
    const std::size_t bits = bitWords(capacity) * sizeof(quint64);
    std::size_t total = 0;
    for (std::size_t k = 0; k < kinds.size(); ++k)
        total += bits + align8(cellBytes(kinds[k], laneOf(k) != 0) * std::size_t(capacity));
    // Only the bits are cleared (every value NULL); a value's slot is written when the value
    // is set, a NULL's too, so that no slot a row holds is left undefined.
    m_storage.reset(new std::byte[std::max<std::size_t>(total, 1)]);
    std::byte *p = m_storage.get();
    m_columns.reserve(kinds.size());
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        Column c{};
        c.kind = kinds[k];
        c.lane = laneOf(k);
        m_sharesTexts = m_sharesTexts || c.lane;
        c.valued = reinterpret_cast<quint64 *>(p);
        std::memset(p, 0, bits);
        p += bits;
        switch (c.kind) {
        case CellKind::Text:
            if (c.lane) {
                c.refs = reinterpret_cast<quint32 *>(p);
                // The wider array comes first so that both stay aligned at odd capacities: three
                // lengths in front would put the references at offset 6.
                c.shortLengths = reinterpret_cast<quint16 *>(p + sizeof(quint32) * std::size_t(capacity));
                break;
            }
            c.texts = reinterpret_cast<const QChar **>(p);
            c.lengths = reinterpret_cast<quint32 *>(p + sizeof(const QChar *) * std::size_t(capacity));
            break;
        case CellKind::Other:
            c.others = reinterpret_cast<QVariant *>(p);
            // Raw bytes are not QVariants: each slot needs a live object before setNull or set can
            // assign to it.
            for (int r = 0; r < capacity; ++r)
                new (c.others + r) QVariant();
            break;
        default:
            c.integers = reinterpret_cast<qint64 *>(p);
            break;
        }
        p += align8(cellBytes(c.kind, c.lane != 0) * std::size_t(capacity));
        m_columns.push_back(c);
    }
}

// m_storage frees only bytes, so the QVariants are destroyed here, over the full capacity and not
// just the rows that were set.
ValueBlock::~ValueBlock()
{
    for (Column &c : m_columns) {
        if (c.kind == CellKind::Other) {
            for (int r = 0; r < m_capacity; ++r)
                c.others[r].~QVariant();
        }
    }
}

QVariant ValueBlock::value(int row, int column) const
{
    if (isNull(row, column))
        return {};
    const Column &c = m_columns[std::size_t(column)];
    // view would return a QString that points into the arena, so a text is copied here; the other
    // kinds go through view as they are.
    if (c.kind == CellKind::Text)
        return textOf(c, row).toString();
    return view(row, column);
}

QVariant ValueBlock::view(int row, int column) const
{
    if (isNull(row, column))
        return {};
    const Column &c = m_columns[std::size_t(column)];
    switch (c.kind) {
    case CellKind::Text: {
        const QStringView text = textOf(c, row);
        return QString::fromRawData(text.data(), text.size());
    }
    case CellKind::Integer:
        return qlonglong(c.integers[row]);
    case CellKind::Real:
        return c.reals[row];
    case CellKind::Date:
        return QDate::fromJulianDay(c.integers[row]);
    case CellKind::Other:
        return c.others[row];
    }
    return {};
}

// Only hints to the processor; no value changes. The characters of a text are not asked for, as
// finding them would mean reading the slot first.
void ValueBlock::prefetch(int row, int column) const
{
    const Column &c = m_columns[std::size_t(column)];
    __builtin_prefetch(c.valued + (std::size_t(row) >> 6));
    switch (c.kind) {
    case CellKind::Text:
        if (c.lane) {
            __builtin_prefetch(c.refs + row);
            __builtin_prefetch(c.shortLengths + row);
            break;
        }
        __builtin_prefetch(c.texts + row);
        __builtin_prefetch(c.lengths + row);
        break;
    case CellKind::Other:
        __builtin_prefetch(c.others + row);
        break;
    default:
        __builtin_prefetch(c.integers + row);
        break;
    }
}

void ValueBlock::setNull(int row, int column)
{
    Column &c = m_columns[std::size_t(column)];
    c.valued[std::size_t(row) >> 6] &= ~(quint64(1) << (row & 63));
    switch (c.kind) {
    case CellKind::Text:
        if (c.lane) {
            c.refs[row] = TextArena::NoRef;
            c.shortLengths[row] = 0;
            break;
        }
        c.texts[row] = nullptr;
        c.lengths[row] = 0;
        break;
    case CellKind::Other:
        c.others[row] = QVariant();
        break;
    // Integer, Real and Date cells are all 8 bytes wide, and all bits zero is 0.0 as a double too.
    default:
        c.integers[row] = 0;
        break;
    }
}

void ValueBlock::setDate(int row, int column, qint64 julianDay)
{
    setInteger(row, column, julianDay);
}

namespace {

// The NULL marks of rows [0, rows) from their flags, a word of 64 rows at a time (the marks of
// later rows kept), and each row's slot through `put`, which writes a NULL's slot too, so that
// none is left undefined.
template<class Put>
void putColumn(quint64 *valued, std::size_t rows, const bool *nulls, Put put)
{
    for (std::size_t word = 0; word * 64 < rows; ++word) {
        const std::size_t first = word * 64;
        const std::size_t count = std::min<std::size_t>(rows - first, 64);
        quint64 bits = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const bool isValued = !nulls[first + i];
            bits |= quint64(isValued) << i;
            put(first + i, isValued);
        }
        // With 70 rows the second word has a count of 6: bits 0 to 5 are replaced and 6 to 63
        // kept. A full word must skip the shift, since shifting a 64-bit value by 64 is undefined.
        const quint64 kept = count == 64 ? 0 : valued[word] & (~quint64(0) << count);
        valued[word] = kept | bits;
    }
}

} // namespace

// `texts` gives only the lengths; the characters at `chars` are not copied and must outlive the
// block. The column must have no lane, as its arrays would otherwise be the narrower ones for
// references.
void ValueBlock::setTexts(int column, std::size_t rows, const QChar *const *chars, const QStringView *texts,
                          const bool *nulls)
{
    Column &c = m_columns[std::size_t(column)];
    putColumn(c.valued, rows, nulls, [&](std::size_t i, bool valued) {
        c.texts[i] = valued ? chars[i] : nullptr;
        c.lengths[i] = valued ? quint32(texts[i].size()) : 0;
    });
}

// The references must come from addRef on this column's lane, and a row that is not NULL needs one
// other than NoRef. The lengths fit 16 bits because addRef takes at most 16383 characters.
void ValueBlock::setSharedTexts(int column, std::size_t rows, const quint32 *refs, const QStringView *texts,
                                const bool *nulls)
{
    Column &c = m_columns[std::size_t(column)];
    Q_ASSERT(c.lane);
    putColumn(c.valued, rows, nulls, [&](std::size_t i, bool valued) {
        c.refs[i] = valued ? refs[i] : TextArena::NoRef;
        c.shortLengths[i] = valued ? quint16(texts[i].size()) : 0;
    });
}

void ValueBlock::settleTexts()
{
    for (Column &c : m_columns) {
        // The address is that of a vector's contents, which move when the lane gains chunks, so
        // one taken too early would dangle.
        if (c.lane)
            c.bases = m_arena->basesOf(c.lane);
    }
}

// Works for a Date column as well, given Julian days, since both kinds use the same array.
void ValueBlock::setIntegers(int column, std::size_t rows, const qint64 *values, const bool *nulls)
{
    Column &c = m_columns[std::size_t(column)];
    putColumn(c.valued, rows, nulls, [&](std::size_t i, bool valued) { c.integers[i] = valued ? values[i] : 0; });
}

void ValueBlock::setReals(int column, std::size_t rows, const double *values, const bool *nulls)
{
    Column &c = m_columns[std::size_t(column)];
    putColumn(c.valued, rows, nulls, [&](std::size_t i, bool valued) { c.reals[i] = valued ? values[i] : 0.0; });
}

void ValueBlock::set(int row, int column, const QVariant &value)
{
    // A typed null (as a driver gives) is NULL, as everywhere in the engine.
    if (!value.isValid() || value.isNull()) {
        setNull(row, column);
        return;
    }
    Column &c = m_columns[std::size_t(column)];
    switch (c.kind) {
    case CellKind::Text: {
        const QString s = value.toString();
        // Lengths are kept in 32 bits. A size of 2^32 + 5 would come back from quint32 as 5, which
        // is how the comparison finds it.
        if (qsizetype(quint32(s.size())) != s.size()) {
            setNull(row, column);   // longer than any column holds
            return;
        }
        // The arena only grows: a text that is replaced leaves its old characters there until the
        // arena itself goes.
        setTextAt(row, column, m_arena->add(s), s.size());
        return;
    }
    case CellKind::Integer:
        setInteger(row, column, value.toLongLong());
        return;
    case CellKind::Real:
        setReal(row, column, value.toDouble());
        return;
    case CellKind::Date:
        setDate(row, column, value.toDate().toJulianDay());
        return;
    case CellKind::Other:
        c.others[row] = value;
        markValued(c, row);
        return;
    }
}

// `count` must not exceed this block's capacity. Both blocks then hold the one arena, and the
// caller takes charge of the new block, which nothing references yet.
ValueBlock *ValueBlock::shrunk(int count) const
{
    // The copy needs the same lanes to get the same cell layout; without them its text columns
    // would expect pointers instead of references.
    std::vector<quint32> lanes;
    for (const Column &c : m_columns)
        lanes.push_back(c.lane);
    auto *b = new ValueBlock(m_kinds, count, m_arena, lanes);
    for (std::size_t k = 0; k < m_columns.size(); ++k) {
        const Column &from = m_columns[k];
        Column &to = b->m_columns[k];
        // Copies whole words: 70 rows take two, and the bits of rows 70 to 127 come along without
        // belonging to a row of the new block.
        std::memcpy(to.valued, from.valued, bitWords(count) * sizeof(quint64));
        switch (from.kind) {
        case CellKind::Text:
            if (from.lane) {
                std::copy_n(from.refs, count, to.refs);
                std::copy_n(from.shortLengths, count, to.shortLengths);
                // Passes on what settleTexts found; if the source is not settled yet this is null,
                // and the copy needs a settleTexts of its own.
                to.bases = from.bases;
                break;
            }
            std::copy_n(from.texts, count, to.texts);
            std::copy_n(from.lengths, count, to.lengths);
            break;
        case CellKind::Other:
            std::copy_n(from.others, count, to.others);
            break;
        default:
            std::copy_n(from.integers, count, to.integers);
            break;
        }
    }
    return b;
}

} // namespace dw
