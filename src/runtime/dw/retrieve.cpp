// DataStore::retrieve: the SELECT with its retrieval arguments bound, every row read into the
// compact row form, typed NULLs of the driver made NULL and values brought to the column types.
#include "runtime/dw/datastore.h"

#include "runtime/sql/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Qt::StringLiterals;

namespace dw {

namespace {

constexpr qint64 OrderGap = qint64(1) << 16;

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
    for (int c = 0; c < n; ++c) {
        types[std::size_t(c)] = table.columns[c].type;
        wanted[std::size_t(c)] = metaTypeOf(table.columns[c].type);
    }

    Rows all;
    qint64 order = 0;
    while (query.next()) {
        Row row;
        row.values.reserve(n);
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
            row.values.append(std::move(v));
        }
        row.order = (order += OrderGap);
        all.push_back(std::move(row));
    }
    if (query.lastError().isValid())
        return fail({errorCode(query.lastError()), errorText(query.lastError()), sql, Buffer::Primary, 0});
    query.finish();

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
