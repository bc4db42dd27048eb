#pragma once

#include "runtime/dw/definition.h"

#include <QSharedData>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// The values of a DataStore's rows, a block of rows at a time and column by column: whole
// numbers, numbers and dates as plain arrays, texts as characters in an arena shared by the
// blocks of one read, NULL as a bit. A value costs no heap block of its own, and the rows of a
// read are as compact as the driver's arrays they came from.
namespace dw {

// How a column's values are held.
enum class CellKind : quint8 {
    Text,     // characters in the arena: per row a pointer and a length, or a shared text's
              // reference and length
    Integer,  // qint64
    Real,     // double
    Date,     // the Julian day
    Other,    // a QVariant per row (date-times)
};

CellKind cellKindOf(ColumnType type);
std::vector<CellKind> cellKindsOf(const QList<ColumnDef> &columns);

// The texts of one read (or of one row's own block), in chunks that never move, so that a
// text's characters stay where they were put while any block refers to them.
class TextArena : public QSharedData
{
public:
    TextArena() = default;
    TextArena(const TextArena &) = delete;
    TextArena &operator=(const TextArena &) = delete;

    // A lasting copy of the text's characters, among the read's other texts (lane 0).
    const QChar *add(QStringView text);

    // A text of a lane of its own (1 and up), found again by 32 bits instead of a pointer and
    // a length: the chunk of the lane it lies in and its place there, its length kept just
    // before its characters. A column's shared texts are held so: a row's cell takes 6 bytes
    // (the reference and the length) instead of 12, the text pool's table half of what it
    // took, and the texts that its look-ups compare again and again lie together. Texts of up
    // to LaneRefMax characters have one; addRef gives NoRef (and no copy) to a longer one.
    static constexpr quint32 NoRef = ~quint32(0);
    static constexpr qsizetype LaneRefMax = (qsizetype(1) << 14) - 1;
    quint32 addRef(QStringView text, std::size_t lane);
    const QChar *charsOf(std::size_t lane, quint32 ref) const { return charsOf(m_lanes[lane].bases.data(), ref); }
    QStringView textOf(std::size_t lane, quint32 ref) const { return textOf(m_lanes[lane].bases.data(), ref); }
    // Where a lane's chunks lie: valid while the lane takes no other text (a read's lanes take
    // none once the read is in); none for a lane that has taken no text.
    const QChar *const *basesOf(std::size_t lane) const
    {
        return lane < m_lanes.size() ? m_lanes[lane].bases.data() : nullptr;
    }
    static const QChar *charsOf(const QChar *const *bases, quint32 ref)
    {
        return bases[ref >> ChunkBits] + (ref & ((quint32(1) << ChunkBits) - 1));
    }
    static QStringView textOf(const QChar *const *bases, quint32 ref)
    {
        const QChar *chars = charsOf(bases, ref);
        return QStringView(chars, qsizetype(chars[-1].unicode()));
    }

private:
    static constexpr int ChunkBits = 14;   // a lane's chunks hold at most 2^14 characters
    struct Lane
    {
        QChar *next = nullptr;
        qsizetype room = 0;
        qsizetype chunkSize = 256;   // grows to the largest chunk as the lane grows
        std::vector<QChar *> bases;  // the lane's chunks in the order they were made
    };
    // Room for n characters (1 to LaneRefMax) at the lane's next place.
    Lane &roomFor(qsizetype n, std::size_t lane);
    static QChar *put(Lane &l, QStringView text);
    std::vector<std::unique_ptr<QChar[]>> m_chunks;
    std::vector<Lane> m_lanes;
};

// Up to capacity() rows of values. A block is written while it is filled (and while it is the
// own block of one changed row that no copy shares) and read-only otherwise.
class ValueBlock : public QSharedData
{
public:
    // `lanes`, where given, names for each text column the arena's lane of its shared texts
    // (0: the column holds a pointer and a length per row, the texts anywhere in the arena).
    ValueBlock(const std::vector<CellKind> &kinds, int capacity, QExplicitlySharedDataPointer<TextArena> arena,
               const std::vector<quint32> &lanes = {});
    ~ValueBlock();
    ValueBlock(const ValueBlock &) = delete;
    ValueBlock &operator=(const ValueBlock &) = delete;

    // The rows the block holds: a block is made for its rows, or shrunk to them once filled.
    int capacity() const { return m_capacity; }
    int columnCount() const { return int(m_columns.size()); }
    const std::vector<CellKind> &kinds() const { return m_kinds; }
    TextArena &arena() const { return *m_arena; }

    bool isNull(int row, int column) const
    {
        const Column &c = m_columns[std::size_t(column)];
        return !(c.valued[std::size_t(row) >> 6] >> (row & 63) & 1);
    }
    // The value, its text an owned QString.
    QVariant value(int row, int column) const;
    // The value, its text a QString over the arena's characters: no allocation, valid while
    // this block lives and the value is not set anew. For reading inside the engine only.
    QVariant view(int row, int column) const;
    // A text column's value in place: true with *isNull, and *text unless NULL; false for a
    // column of another kind. One look at the column serves the kind, the bit and the text.
    bool textAt(int row, int column, QStringView *text, bool *isNull) const
    {
        const Column &c = m_columns[std::size_t(column)];
        if (c.kind != CellKind::Text)
            return false;
        *isNull = !(c.valued[std::size_t(row) >> 6] >> (row & 63) & 1);
        if (!*isNull)
            *text = textOf(c, row);
        return true;
    }
    // Whether a text column holds its texts as references to a lane of the arena: such a block
    // is filled by a read once and never written after.
    bool sharesTexts() const { return m_sharesTexts; }
    // Once the read that fills a block of shared texts has taken its last text (its lanes
    // grow until then), the block learns where their chunks lie; it is read only after.
    void settleTexts();
    // Asks the memory ahead for a value that is read soon.
    void prefetch(int row, int column) const;

    // ---- writing ----
    void setNull(int row, int column);
    // The characters must stay as long as the block: the arena's, or another arena this
    // block's arena keeps alive (see shareArena).
    // Inline: a read sets every value of every row it brings through these.
    void setTextAt(int row, int column, const QChar *chars, qsizetype length)
    {
        Column &c = m_columns[std::size_t(column)];
        Q_ASSERT(!c.lane);
        c.texts[row] = chars;
        c.lengths[row] = quint32(length);
        markValued(c, row);
    }
    void setInteger(int row, int column, qint64 value)
    {
        Column &c = m_columns[std::size_t(column)];
        c.integers[row] = value;
        markValued(c, row);
    }
    void setReal(int row, int column, double value)
    {
        Column &c = m_columns[std::size_t(column)];
        c.reals[row] = value;
        markValued(c, row);
    }
    void setDate(int row, int column, qint64 julianDay);
    // The first `rows` rows of a column at once, as a read's fetch brings them, NULL where
    // `nulls` says: the NULL marks go in a word at a time, rather than a bit at a time through
    // memory, which made every row wait for the one before.
    void setTexts(int column, std::size_t rows, const QChar *const *chars, const QStringView *texts, const bool *nulls);
    // The same for a column of shared texts: each text's reference in the column's lane.
    void setSharedTexts(int column, std::size_t rows, const quint32 *refs, const QStringView *texts,
                        const bool *nulls);
    void setIntegers(int column, std::size_t rows, const qint64 *values, const bool *nulls);
    void setReals(int column, std::size_t rows, const double *values, const bool *nulls);
    // A value of the column's type, or NULL; texts are copied into the arena.
    void set(int row, int column, const QVariant &value);
    // The first `count` rows as a block of that capacity (the texts stay in the same arena).
    ValueBlock *shrunk(int count) const;

    // A one-row block made for a changed row is written in place while that row is its only
    // reader; once a copy of the row reads it too it is read-only.
    bool isShared() const { return m_shared; }
    void markShared() const { m_shared = true; }

private:
    struct Column
    {
        CellKind kind;
        quint32 lane;               // texts: the lane of its shared texts, 0 for none
        quint64 *valued;            // one bit per row, set where the value is not NULL
        union {
            const QChar **texts;
            quint32 *refs;          // shared texts
            qint64 *integers;
            double *reals;
            QVariant *others;
        };
        // A text's length beside its reference or pointer: a comparison with a text of
        // another length (most of a search's) is decided without reading the characters.
        union {
            quint32 *lengths;       // texts that are not shared
            quint16 *shortLengths;  // shared texts (at most LaneRefMax characters)
        };
        const QChar *const *bases;  // shared texts: the lane's chunks, once settled
    };
    QStringView textOf(const Column &c, int row) const
    {
        if (!c.lane)
            return QStringView(c.texts[row], qsizetype(c.lengths[row]));
        Q_ASSERT(c.bases);
        return QStringView(TextArena::charsOf(c.bases, c.refs[row]), qsizetype(c.shortLengths[row]));
    }
    void markValued(Column &c, int row) { c.valued[std::size_t(row) >> 6] |= quint64(1) << (row & 63); }

    std::vector<CellKind> m_kinds;
    std::vector<Column> m_columns;
    int m_capacity;
    mutable bool m_shared = false;
    bool m_sharesTexts = false;
    std::unique_ptr<std::byte[]> m_storage;
    QExplicitlySharedDataPointer<TextArena> m_arena;
};

} // namespace dw
