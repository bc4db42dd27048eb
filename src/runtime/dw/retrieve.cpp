// DataStore::retrieve: the SELECT with its retrieval arguments bound, every row read into the
// compact row form, typed NULLs of the driver made NULL and values brought to the column types.
#include "runtime/dw/datastore.h"

#include "runtime/sql/odbc_block_reader.h"
#include "runtime/sql/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstring>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace dw {

namespace {

constexpr qint64 OrderGap = qint64(1) << 16;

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

// Holds each text of a column once while the column repeats its texts: a row's text that
// equals one held already points at the same characters. Lists repeat a few values in many
// rows (a status, a way, a customer, a product), so this saves most of their text. A column
// is judged by each window of its values: one in which few were found held already (serials,
// remarks) ends the pooling, the texts held so far staying where they are.
class TextPool
{
public:
    const QChar *add(QStringView text, TextArena &arena)
    {
        if (!m_pooling)
            return arena.add(text);
        if (m_used * 2 >= m_slots.size())
            grow();
        const auto hash = quint32(qHash(text, 0));
        std::size_t i = hash & (m_slots.size() - 1);
        while (m_slots[i].chars) {
            const Slot &s = m_slots[i];
            if (s.hash == hash && s.length == quint32(text.size())
                && std::memcmp(s.chars, text.data(), std::size_t(text.size()) * sizeof(QChar)) == 0) {
                ++m_found;
                count();
                return s.chars;
            }
            i = (i + 1) & (m_slots.size() - 1);
        }
        const QChar *chars = arena.add(text);
        m_slots[i] = {chars, quint32(text.size()), hash};
        ++m_used;
        count();
        return chars;
    }

private:
    static constexpr std::size_t Window = 4096;
    static constexpr std::size_t MaxTexts = std::size_t(1) << 20;
    struct Slot
    {
        const QChar *chars = nullptr;
        quint32 length = 0;
        quint32 hash = 0;
    };

    void count()
    {
        if (++m_seen < Window)
            return;
        // Fewer than one in eight found: the column's texts hardly repeat.
        if (m_found < Window / 8 || m_used > MaxTexts) {
            m_pooling = false;
            m_slots = {};
        }
        m_seen = m_found = 0;
    }
    void grow()
    {
        std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(std::max<std::size_t>(64, m_slots.size() * 2)));
        for (const Slot &s : old) {
            if (!s.chars)
                continue;
            std::size_t i = s.hash & (m_slots.size() - 1);
            while (m_slots[i].chars)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
    std::size_t m_seen = 0;
    std::size_t m_found = 0;
    bool m_pooling = true;
};

// Fills the blocks of one read and makes its rows: a block per fetch of the block reader, or
// blocks of BlockRows filled a row at a time on the general path. The rows of a read share its
// text arena.
class BlockFill
{
public:
    BlockFill(const std::vector<CellKind> &kinds, Rows &rows)
        : m_kinds(kinds), m_pools(kinds.size()), m_rows(rows), m_arena(new TextArena)
    {
    }

    // The rows of one fetch, a column at a time; false when a value does not fit.
    bool addFetch(const odbc_block_reader::Fetch &fetch)
    {
        const std::size_t n = fetch.rows();
        if (n == 0)
            return true;
        auto *block = new ValueBlock(m_kinds, int(n), m_arena);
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
                TextPool &pool = m_pools[c];
                for (std::size_t i = 0; i < n; ++i) {
                    if (!nulls[i])
                        block->setTextAt(int(i), column, pool.add(m_texts[i], *m_arena), m_texts[i].size());
                }
                break;
            }
            case CellKind::Integer:
            case CellKind::Date: {
                m_integers.resize(n);
                const bool ok = m_kinds[c] == CellKind::Integer ? fetch.integers(c, m_integers.data(), nulls)
                                                                : fetch.dates(c, m_integers.data(), nulls);
                if (!ok)
                    return false;
                for (std::size_t i = 0; i < n; ++i) {
                    if (!nulls[i])
                        block->setInteger(int(i), column, m_integers[i]);
                }
                break;
            }
            case CellKind::Real: {
                m_reals.resize(n);
                if (!fetch.reals(c, m_reals.data(), nulls))
                    return false;
                for (std::size_t i = 0; i < n; ++i) {
                    if (!nulls[i])
                        block->setReal(int(i), column, m_reals[i]);
                }
                break;
            }
            case CellKind::Other: {
                std::vector<QDateTime> times(n);
                if (!fetch.dateTimes(c, times.data(), nulls))
                    return false;
                for (std::size_t i = 0; i < n; ++i) {
                    if (!nulls[i])
                        block->set(int(i), column, times[i]);
                }
                break;
            }
            }
        }
        for (std::size_t i = 0; i < n; ++i)
            addRow(held, quint32(i));
        return true;
    }

    // One row of the general path, its values of the columns' types or NULL.
    void add(const QList<QVariant> &values)
    {
        if (!m_open || m_filled == m_open->capacity()) {
            close();
            m_open = new ValueBlock(m_kinds, BlockRows, m_arena);
            m_openHeld.reset(m_open);
            m_openFirst = m_rows.size();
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
        addRow(m_openHeld, quint32(m_filled++));
    }

    // The last block of the general path shrunk to its rows.
    void close()
    {
        if (!m_open || m_filled == m_open->capacity()) {
            m_open = nullptr;
            m_openHeld.reset();
            return;
        }
        const QExplicitlySharedDataPointer<const ValueBlock> shrunk(m_open->shrunk(m_filled));
        for (std::size_t r = m_openFirst; r < m_rows.size(); ++r)
            m_rows[r].block = shrunk;
        m_open = nullptr;
        m_openHeld.reset();
    }

private:
    static constexpr int BlockRows = 1024;

    void addRow(const QExplicitlySharedDataPointer<const ValueBlock> &block, quint32 index)
    {
        Row row;
        row.block = block;
        row.index = index;
        row.order = (m_order += OrderGap);
        m_rows.push_back(std::move(row));
    }

    std::vector<CellKind> m_kinds;
    std::vector<TextPool> m_pools;
    Rows &m_rows;
    QExplicitlySharedDataPointer<TextArena> m_arena;
    qint64 m_order = 0;
    // The fetch's values of one column, as the block reader hands them over.
    std::vector<QStringView> m_texts;
    std::vector<qint64> m_integers;
    std::vector<double> m_reals;
    std::unique_ptr<bool[]> m_nulls;
    std::size_t m_nullsSize = 0;
    // The block the general path fills.
    ValueBlock *m_open = nullptr;
    QExplicitlySharedDataPointer<const ValueBlock> m_openHeld;
    std::size_t m_openFirst = 0;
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
        fill->close();
    }
    const qint64 order = all.empty() ? 0 : all.back().order;
    query.finish();
    all.shrink_to_fit();

    clearRows();
    m_lastOrder = order;
    applyFilter(all);
    applySort();
    m_trans->setResult(m_primary.empty() && m_filter.empty() ? Transaction::NotFound : Transaction::Success,
                       {}, {}, qint64(m_primary.size() + m_filter.size()));
    setCurrent(m_primary.empty() ? 0 : 1);
    retrieveChildren();
    emit rowsChanged();
    return rowCount();
}

} // namespace dw
