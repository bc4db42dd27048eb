// DataStore::retrieve: the SELECT with its retrieval arguments bound, every row read into the
// compact row form, typed NULLs of the driver made NULL and values brought to the column types.
#include "runtime/dw/datastore.h"

#include "runtime/sql/odbc_block_reader.h"
#include "runtime/sql/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <bit>
#include <cstring>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace dw {

namespace {

// Reads of fewer rows leave too little free room to be worth giving back.
constexpr std::size_t TrimAfterRows = 4096;

odbc_block_reader::Kind readKindOf(ColumnType type)
{
    switch (type) {
    case ColumnType::Char: return odbc_block_reader::Kind::Text;
    case ColumnType::Long: return odbc_block_reader::Kind::Integer;
    case ColumnType::Number: return odbc_block_reader::Kind::Double;
    case ColumnType::Date: return odbc_block_reader::Kind::Date;
    case ColumnType::DateTime: return odbc_block_reader::Kind::DateTime;
    }
    return odbc_block_reader::Kind::Text;
}

// A hash of a text's characters, eight bytes at a time: the pool hashes every text a read
// brings, and a general-purpose hash took a third of its time. The last word of a text of
// eight bytes or more is its last eight bytes (overlapping the word before): a shorter word
// put together byte by byte made the processor wait for it at every text.
quint32 textHash(QStringView text)
{
    constexpr quint64 K = 0x9e3779b97f4a7c15ULL;
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t bytes = std::size_t(text.size()) * sizeof(QChar);
    quint64 h = bytes * K;
    quint64 w = 0;
    if (bytes >= 8) {
        std::size_t at = 0;
        for (; at + 8 < bytes; at += 8) {
            std::memcpy(&w, p + at, 8);
            h = (std::rotl(h, 23) ^ w) * K;
        }
        std::memcpy(&w, p + bytes - 8, 8);
    } else if (bytes >= 4) {
        quint32 first, last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + bytes - 4, 4);
        w = quint64(first) << 32 | last;
    } else if (bytes == 2) {
        quint16 only;
        std::memcpy(&only, p, 2);
        w = only;
    }
    h = (std::rotl(h, 23) ^ w) * K;
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 32;
    return quint32(h);
}

// Whether two runs of characters of the same length are the same, eight bytes at a time: the
// pool compares most texts a read brings with one it holds, and texts are short.
bool sameChars(const QChar *a, const QChar *b, std::size_t length)
{
    const auto *p = reinterpret_cast<const unsigned char *>(a);
    const auto *q = reinterpret_cast<const unsigned char *>(b);
    std::size_t bytes = length * sizeof(QChar);
    for (; bytes >= 8; bytes -= 8, p += 8, q += 8) {
        quint64 x, y;
        std::memcpy(&x, p, 8);
        std::memcpy(&y, q, 8);
        if (x != y)
            return false;
    }
    if (bytes >= 4) {
        quint32 x, y;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, q, 4);
        if (x != y)
            return false;
        bytes -= 4, p += 4, q += 4;
    }
    quint16 x = 0, y = 0;
    std::memcpy(&x, p, bytes);
    std::memcpy(&y, q, bytes);
    return x == y;
}

// Holds each text of a column once while the column repeats its texts: a row's text that
// equals one held already is the same text of the column's lane, which the row's cell names by
// its reference. Lists repeat a few values in many rows (a status, a way, a customer, a
// product), so this saves most of their text, and of their cells. A column is judged by each
// window of its values: one in which few were found held already (serials, remarks) ends the
// pooling once the fetch at hand is in (a block holds one form per column), the texts held so
// far staying where they are.
class TextPool
{
public:
    explicit TextPool(std::size_t lane) : m_lane(lane) {}

    bool pooling() const { return m_pooling; }
    std::size_t lane() const { return m_lane; }

    // The reference of each non-NULL text of a fetch's column, in `out`; false where a text
    // cannot have one. The texts are hashed first and their slots asked for ahead, so that
    // the memory fetches the slots (and the held texts) of later rows while this one is
    // compared.
    bool refAll(const QStringView *texts, const bool *nulls, std::size_t n, TextArena &arena, quint32 *out)
    {
        m_hashes.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            m_hashes[i] = nulls[i] ? 0 : textHash(texts[i]);
        constexpr std::size_t SlotAhead = 16, TextAhead = 8;
        for (std::size_t i = 0; i < n; ++i) {
            if (m_slots.size() > 0) {
                const std::size_t mask = m_slots.size() - 1;
                if (i + SlotAhead < n)
                    __builtin_prefetch(&m_slots[m_hashes[i + SlotAhead] & mask]);
                if (i + TextAhead < n) {
                    const Slot &ahead = m_slots[m_hashes[i + TextAhead] & mask];
                    if (ahead.ref != TextArena::NoRef)
                        __builtin_prefetch(arena.charsOf(m_lane, ahead.ref));
                }
            }
            if (nulls[i])
                continue;
            out[i] = find(texts[i], m_hashes[i], arena);
            if (out[i] == TextArena::NoRef)
                return false;
        }
        if (m_ending)
            end();
        return true;
    }

    // One text's characters (the general path's rows keep pointers).
    const QChar *add(QStringView text, TextArena &arena)
    {
        if (!m_pooling)
            return arena.add(text);
        const quint32 ref = find(text, textHash(text), arena);
        const QChar *chars = ref == TextArena::NoRef ? arena.add(text) : arena.charsOf(m_lane, ref);
        if (m_ending)
            end();
        return chars;
    }

private:
    static constexpr std::size_t Window = 4096;
    static constexpr std::size_t MaxTexts = std::size_t(1) << 20;
    // A held text in eight bytes: its reference in the pool's lane (NoRef: an empty slot) and
    // its hash, so that texts that are not it are told apart without reading their characters.
    struct Slot
    {
        quint32 ref = TextArena::NoRef;
        quint32 hash = 0;
    };

    // The reference of the held text equal to `text`, held now if none was; NoRef where the
    // text cannot have one.
    quint32 find(QStringView text, quint32 hash, TextArena &arena)
    {
        const qsizetype n = text.size();
        if (n > TextArena::LaneRefMax)
            return TextArena::NoRef;
        // The table grows at seven eighths full: a smaller table stays in the processor's
        // cache, which pays more than the shorter probes of an emptier one, and a read's
        // tables are most of what it holds beside its rows.
        if (m_used * 8 >= m_slots.size() * 7)
            grow();
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = hash & mask;
        while (m_slots[i].ref != TextArena::NoRef) {
            const Slot &s = m_slots[i];
            if (s.hash == hash) {
                const QStringView held = arena.textOf(m_lane, s.ref);
                if (held.size() == n && sameChars(held.data(), text.data(), std::size_t(n))) {
                    ++m_found;
                    count();
                    return s.ref;
                }
            }
            i = (i + 1) & mask;
        }
        const quint32 ref = arena.addRef(text, m_lane);
        if (ref == TextArena::NoRef)
            return ref;
        m_slots[i] = {ref, hash};
        ++m_used;
        count();
        return ref;
    }
    void count()
    {
        if (++m_seen < Window)
            return;
        // Fewer than one in eight found: the column's texts hardly repeat.
        if (m_found < Window / 8 || m_used > MaxTexts)
            m_ending = true;
        m_seen = m_found = 0;
    }
    void end()
    {
        m_pooling = m_ending = false;
        m_slots = {};
        m_hashes = {};
    }
    void grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<std::size_t>(64, m_slots.size() * 2)));
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot &s : old) {
            if (s.ref == TextArena::NoRef)
                continue;
            std::size_t i = s.hash & mask;
            while (m_slots[i].ref != TextArena::NoRef)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }

    std::size_t m_lane;
    std::vector<Slot> m_slots;
    std::vector<quint32> m_hashes;
    std::size_t m_used = 0;
    std::size_t m_seen = 0;
    std::size_t m_found = 0;
    bool m_pooling = true;
    bool m_ending = false;   // the pooling ends once the fetch at hand is in
};

// Fills the blocks of one read and then makes its rows: a block per fetch of the block reader,
// or blocks of BlockRows filled a row at a time on the general path. The rows of a read share
// its text arena. The rows are made once every block is in, into a table of exactly their
// number: a table grown as rows arrive would hold up to twice its rows and copy them at each
// growth, beside the rows' values.
class BlockFill
{
public:
    BlockFill(const std::vector<CellKind> &kinds, Rows &rows)
        : m_kinds(kinds), m_rows(rows), m_arena(new TextArena)
    {
        // Each column's shared texts in a lane of their own (lane 0 holds every other text).
        for (std::size_t c = 0; c < kinds.size(); ++c)
            m_pools.emplace_back(c + 1);
        m_lanes.resize(kinds.size());
    }

    // The rows of one fetch, a column at a time; false when a value does not fit.
    bool addFetch(const odbc_block_reader::Fetch &fetch)
    {
        const std::size_t n = fetch.rows();
        if (n == 0)
            return true;
        // A text column still pooling holds this fetch's texts as references to its lane.
        for (std::size_t c = 0; c < m_kinds.size(); ++c)
            m_lanes[c] = m_kinds[c] == CellKind::Text && m_pools[c].pooling() ? quint32(m_pools[c].lane()) : 0;
        auto *block = new ValueBlock(m_kinds, int(n), m_arena, m_lanes);
        const QExplicitlySharedDataPointer<const ValueBlock> held(block);
        if (n > m_nullsSize) {
            m_nulls.reset(new bool[n]);
            m_nullsSize = n;
        }
        bool *nulls = m_nulls.get();
        for (std::size_t c = 0; c < m_kinds.size(); ++c) {
            const int column = int(c);
            switch (m_kinds[c]) {
            case CellKind::Text: {
                m_texts.resize(n);
                if (!fetch.texts(c, m_texts.data(), nulls))
                    return false;
                if (m_lanes[c]) {
                    m_refs.resize(n);
                    if (!m_pools[c].refAll(m_texts.data(), nulls, n, *m_arena, m_refs.data()))
                        return false;
                    block->setSharedTexts(column, n, m_refs.data(), m_texts.data(), nulls);
                    break;
                }
                m_chars.resize(n);
                for (std::size_t i = 0; i < n; ++i)
                    m_chars[i] = nulls[i] ? nullptr : m_arena->add(m_texts[i]);
                block->setTexts(column, n, m_chars.data(), m_texts.data(), nulls);
                break;
            }
            case CellKind::Integer:
            case CellKind::Date: {
                m_integers.resize(n);
                const bool ok = m_kinds[c] == CellKind::Integer ? fetch.integers(c, m_integers.data(), nulls)
                                                                : fetch.dates(c, m_integers.data(), nulls);
                if (!ok)
                    return false;
                block->setIntegers(column, n, m_integers.data(), nulls);
                break;
            }
            case CellKind::Real: {
                m_reals.resize(n);
                if (!fetch.reals(c, m_reals.data(), nulls))
                    return false;
                block->setReals(column, n, m_reals.data(), nulls);
                break;
            }
            case CellKind::Other: {
                std::vector<QDateTime> times(n);
                if (!fetch.dateTimes(c, times.data(), nulls))
                    return false;
                for (std::size_t i = 0; i < n; ++i)
                    block->set(int(i), column, nulls[i] ? QVariant() : QVariant(times[i]));
                break;
            }
            }
        }
        m_blocks.push_back(held);
        if (block->sharesTexts())
            m_unsettled.push_back(block);
        m_count += n;
        return true;
    }

    // One row of the general path, its values of the columns' types or NULL.
    void add(const QList<QVariant> &values)
    {
        if (!m_open || m_filled == m_open->capacity()) {
            closeOpen();
            m_open = new ValueBlock(m_kinds, BlockRows, m_arena);
            m_blocks.emplace_back(m_open);
            m_filled = 0;
        }
        for (std::size_t c = 0; c < m_kinds.size(); ++c) {
            const QVariant &v = values.at(qsizetype(c));
            if (m_kinds[c] == CellKind::Text && v.typeId() == QMetaType::QString) {
                const QString &text = *static_cast<const QString *>(v.constData());
                m_open->setTextAt(m_filled, int(c), m_pools[c].add(text, *m_arena), text.size());
            } else {
                m_open->set(m_filled, int(c), v);
            }
        }
        ++m_filled;
        ++m_count;
    }

    // The rows of every block, in the order they were read; the order of the last one. The
    // blocks go to `blocks`, which the rows' store is to hold.
    qint64 finish(std::vector<QExplicitlySharedDataPointer<const ValueBlock>> *blocks)
    {
        closeOpen();
        // The pools' tables are done with once every text is in: they go before the rows'
        // table is made, so that the two are never held together.
        m_pools = {};
        for (ValueBlock *block : m_unsettled)
            block->settleTexts();
        m_unsettled.clear();
        m_rows.reserve(m_count);
        qint64 order = 0;
        for (const auto &block : m_blocks) {
            for (int i = 0; i < block->capacity(); ++i) {
                Row row;
                row.block = block.data();
                row.index = quint32(i);
                row.order = (order += OrderGap);
                m_rows.push_back(row);
            }
        }
        *blocks = std::move(m_blocks);
        m_blocks.clear();
        return order;
    }

private:
    static constexpr int BlockRows = 1024;

    // The block the general path fills, shrunk to its rows when they do not fill it.
    void closeOpen()
    {
        if (m_open && m_filled < m_open->capacity())
            m_blocks.back().reset(m_open->shrunk(m_filled));
        m_open = nullptr;
    }

    std::vector<CellKind> m_kinds;
    std::vector<TextPool> m_pools;
    Rows &m_rows;
    QExplicitlySharedDataPointer<TextArena> m_arena;
    std::vector<QExplicitlySharedDataPointer<const ValueBlock>> m_blocks;
    std::size_t m_count = 0;
    // The fetch's values of one column, as the block reader hands them over.
    std::vector<QStringView> m_texts;
    std::vector<const QChar *> m_chars;
    std::vector<quint32> m_refs;
    std::vector<quint32> m_lanes;   // the fetch's block: each text column's lane, or 0
    // The blocks of shared texts, settled once every text is in (held by m_blocks).
    std::vector<ValueBlock *> m_unsettled;
    std::vector<qint64> m_integers;
    std::vector<double> m_reals;
    std::unique_ptr<bool[]> m_nulls;
    std::size_t m_nullsSize = 0;
    // The block the general path fills (the last of m_blocks) and its rows so far.
    ValueBlock *m_open = nullptr;
    int m_filled = 0;
};

QVariant argumentValue(const QVariant &value, const QString &type)
{
    ColumnType t = ColumnType::Char;
    const QString lower = type.toLower();
    if (lower == u"number")
        t = ColumnType::Number;
    else if (lower == u"long")
        t = ColumnType::Long;
    else if (lower == u"date")
        t = ColumnType::Date;
    else if (lower == u"datetime")
        t = ColumnType::DateTime;
    QVariant out;
    if (!coerceValue(value, t, &out) || !out.isValid())
        return QVariant(QMetaType(metaTypeOf(t)));
    return out;
}

// Replaces every ":name" of a declared argument outside quotes by "?" and lists the values
// in the order of the marks.
bool bindArguments(const TableDef &table, const QVariantList &values, QString *sql,
                   QVariantList *binds, QString *error)
{
    const QString &s = table.select;
    sql->clear();
    sql->reserve(s.size());
    QChar quote;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            *sql += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            *sql += c;
            continue;
        }
        const bool mark = c == u':' && i + 1 < s.size() && (s[i + 1].isLetter() || s[i + 1] == u'_')
            && (i == 0 || s[i - 1] != u':');
        if (!mark) {
            *sql += c;
            continue;
        }
        qsizetype j = i + 1;
        while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_'))
            ++j;
        const QString name = s.mid(i + 1, j - i - 1);
        int arg = -1;
        for (int a = 0; a < table.arguments.size(); ++a) {
            if (table.arguments[a].name.compare(name, Qt::CaseInsensitive) == 0)
                arg = a;
        }
        if (arg < 0) {
            *sql += c;
            continue;
        }
        if (arg >= values.size()) {
            *error = u"retrieve needs the argument \"%1\""_s.arg(table.arguments[arg].name);
            return false;
        }
        *sql += u'?';
        binds->append(argumentValue(values[arg], table.arguments[arg].type));
        i = j - 1;
    }
    return true;
}

} // namespace

int DataStore::retrieve(const QVariantList &arguments)
{
    const TableDef &table = m_def.table;
    if (!m_trans)
        return fail({-1, u"the DataWindow has no connected transaction"_s, table.select, Buffer::Primary, 0});
    if (!m_trans->ensureConnected())
        return fail(DbError::of(*m_trans, table.select));
    if (table.select.isEmpty())
        return fail({-1, u"the DataWindow has no SELECT"_s, {}, Buffer::Primary, 0});
    QString sql, error;
    QVariantList binds;
    if (!bindArguments(table, arguments, &sql, &binds, &error))
        return fail({-1, error, table.select, Buffer::Primary, 0});

    QSqlQuery query(m_trans->connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return fail(DbError::of(*m_trans, query, sql));
    for (const QVariant &b : std::as_const(binds))
        query.addBindValue(b);
    if (!query.exec())
        return fail(DbError::of(*m_trans, query, sql));

    const int n = columnCount();
    if (query.record().count() < n) {
        return fail({-1, u"the SELECT reads %1 columns, the DataWindow has %2"_s.arg(query.record().count()).arg(n),
                     sql, Buffer::Primary, 0});
    }
    std::vector<int> wanted(static_cast<std::size_t>(n));
    std::vector<ColumnType> types(static_cast<std::size_t>(n));
    std::vector<odbc_block_reader::Kind> readKinds(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) {
        types[std::size_t(c)] = table.columns[c].type;
        wanted[std::size_t(c)] = metaTypeOf(table.columns[c].type);
        readKinds[std::size_t(c)] = readKindOf(table.columns[c].type);
    }
    const std::vector<CellKind> kinds = cellKindsOf(table.columns);

    // The rows read replace these; while none of them holds a change they go before the read,
    // so that old and new rows are never held together.
    const bool cleared = !holdsChanges();
    if (cleared)
        clearRows();
    const auto failRead = [&] {
        if (cleared)
            emit rowsChanged();
        return fail(DbError::of(*m_trans, query, sql));
    };

    Rows all;
    auto fill = std::make_unique<BlockFill>(kinds, all);
    const odbc_block_reader::Outcome outcome = odbc_block_reader::read(
        query, readKinds, [&](const odbc_block_reader::Fetch &fetch) { return fill->addFetch(fetch); });
    if (outcome == odbc_block_reader::Outcome::Abandoned) {
        // Some value needs the general path: the rows are read again through it.
        all.clear();
        fill = std::make_unique<BlockFill>(kinds, all);
        if (!query.exec())
            return failRead();
    }
    if (outcome != odbc_block_reader::Outcome::Done) {
        QList<QVariant> values(n);
        while (query.next()) {
            for (int c = 0; c < n; ++c) {
                QVariant v = query.value(c);
                if (v.isNull()) {
                    v = QVariant();
                } else if (v.typeId() != wanted[std::size_t(c)]) {
                    QVariant converted;
                    if (coerceValue(v, types[std::size_t(c)], &converted))
                        v = std::move(converted);
                    else
                        v = QVariant();
                }
                values[c] = std::move(v);
            }
            fill->add(values);
        }
        if (query.lastError().isValid())
            return failRead();
    }
    // The driver's rows (a cursor's block) go before the rows are made.
    query.finish();
    std::vector<QExplicitlySharedDataPointer<const ValueBlock>> blocks;
    const qint64 order = fill->finish(&blocks);
    fill.reset();

    clearRows();
    for (const auto &block : blocks)
        m_holds.hold(block.data());
    blocks.clear();
    m_lastOrder = order;
    const std::size_t read = all.size();
    applyFilter(all);
    applySort();
#ifdef __GLIBC__
    // A long read leaves the room of its buffers, and of the rows it replaced, free in the heap
    // but resident: it goes back to the system, so that the desk's memory is what its rows take.
    if (read >= TrimAfterRows)
        malloc_trim(0);
#endif
    m_trans->setResult(m_primary.empty() && m_filter.empty() ? Transaction::NotFound : Transaction::Success,
                       {}, {}, qint64(m_primary.size() + m_filter.size()));
    setCurrent(m_primary.empty() ? 0 : 1);
    retrieveChildren();
    emit rowsChanged();
    return rowCount();
}

} // namespace dw
