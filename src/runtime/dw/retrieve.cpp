// DataStore::retrieve: the SELECT with its retrieval arguments bound, every row read into the
// compact row form, typed NULLs of the driver made NULL and values brought to the column types.
#include "runtime/dw/datastore.h"

#include "runtime/sql/odbc_block_reader.h"
#include "runtime/sql/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <unordered_set>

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

// Holds each text of a column once: a row's text that equals one held already shares it.
// Lists repeat a few values in many rows (a status, a repair way, a customer), so this saves
// most of their text; a column whose texts turn out mostly distinct stops being pooled.
class TextPool
{
public:
    explicit TextPool(const std::vector<ColumnType> &types)
    {
        for (std::size_t c = 0; c < types.size(); ++c) {
            if (types[c] == ColumnType::Char)
                m_columns.push_back({int(c), {}, 0, true});
        }
    }

    void share(QList<QVariant> &values)
    {
        for (Column &c : m_columns) {
            if (!c.pooling)
                continue;
            QVariant &v = values[c.index];
            if (v.typeId() != QMetaType::QString)
                continue;
            const QString &text = *static_cast<const QString *>(v.constData());
            const auto [it, added] = c.texts.insert(text);
            if (!added)
                v = *it;
            // After a sample, a column with more distinct texts than a quarter of its rows is
            // not worth the look-ups.
            if (++c.seen == Sample && c.texts.size() > Sample / 4) {
                c.pooling = false;
                c.texts = {};
            }
        }
    }

private:
    static constexpr std::size_t Sample = 4096;
    struct Hash
    {
        std::size_t operator()(const QString &s) const noexcept { return qHash(s); }
    };
    struct Column
    {
        int index;
        std::unordered_set<QString, Hash> texts;
        std::size_t seen;
        bool pooling;
    };
    std::vector<Column> m_columns;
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

QString errorText(const QSqlError &e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

int errorCode(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? code : -1;
}

} // namespace

int DataStore::retrieve(const QVariantList &arguments)
{
    const TableDef &table = m_def.table;
    if (!m_trans || !m_trans->isConnected())
        return fail({-1, u"the DataWindow has no connected transaction"_s, table.select, Buffer::Primary, 0});
    if (table.select.isEmpty())
        return fail({-1, u"the DataWindow has no SELECT"_s, {}, Buffer::Primary, 0});
    QString sql, error;
    QVariantList binds;
    if (!bindArguments(table, arguments, &sql, &binds, &error))
        return fail({-1, error, table.select, Buffer::Primary, 0});

    QSqlQuery query(m_trans->connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return fail({errorCode(query.lastError()), errorText(query.lastError()), sql, Buffer::Primary, 0});
    for (const QVariant &b : std::as_const(binds))
        query.addBindValue(b);
    if (!query.exec())
        return fail({errorCode(query.lastError()), errorText(query.lastError()), sql, Buffer::Primary, 0});

    const int n = columnCount();
    if (query.record().count() < n) {
        return fail({-1, u"the SELECT reads %1 columns, the DataWindow has %2"_s.arg(query.record().count()).arg(n),
                     sql, Buffer::Primary, 0});
    }
    std::vector<int> wanted(static_cast<std::size_t>(n));
    std::vector<ColumnType> types(static_cast<std::size_t>(n));
    std::vector<odbc_block_reader::Kind> kinds(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) {
        types[std::size_t(c)] = table.columns[c].type;
        wanted[std::size_t(c)] = metaTypeOf(table.columns[c].type);
        kinds[std::size_t(c)] = readKindOf(table.columns[c].type);
    }

    // The rows read replace these; while none of them holds a change they go before the read,
    // so that old and new rows are never held together.
    const bool cleared = !holdsChanges();
    if (cleared)
        clearRows();
    const auto failRead = [&] {
        if (cleared)
            emit rowsChanged();
        return fail({errorCode(query.lastError()), errorText(query.lastError()), sql, Buffer::Primary, 0});
    };

    Rows all;
    qint64 order = 0;
    TextPool pool(types);
    const auto keep = [&](QList<QVariant> &&values) {
        pool.share(values);
        Row row;
        row.values = std::move(values);
        row.order = (order += OrderGap);
        all.push_back(std::move(row));
    };
    const odbc_block_reader::Outcome outcome = odbc_block_reader::read(query, kinds, keep);
    if (outcome == odbc_block_reader::Outcome::Abandoned) {
        // Some value needs the general path: the rows are read again through it.
        all.clear();
        order = 0;
        pool = TextPool(types);
        if (!query.exec())
            return failRead();
    }
    if (outcome != odbc_block_reader::Outcome::Done) {
        while (query.next()) {
            QList<QVariant> values;
            values.reserve(n);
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
                values.append(std::move(v));
            }
            keep(std::move(values));
        }
        if (query.lastError().isValid())
            return failRead();
    }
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
