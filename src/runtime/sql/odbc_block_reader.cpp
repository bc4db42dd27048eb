#include "runtime/sql/odbc_block_reader.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <iterator>

namespace odbc_block_reader {

struct Column
{
    Kind kind;
    SQLSMALLINT cType = 0;
    SQLLEN width = 0;                  // bytes of one element
    std::vector<char> data;
    std::vector<SQLLEN> indicators;
};

namespace {

static_assert(sizeof(SQLWCHAR) == sizeof(QChar), "ODBC wide characters are UTF-16 here");

// Longer texts than this are left to the usual path, which reads any length.
constexpr SQLULEN MaxTextChars = 1024;
// The buffers of one block stay near this size; a block holds at least 16 and at most 1024 rows.
constexpr std::size_t BlockBytes = std::size_t(1) << 20;

// The statement handle of a query run by Qt's ODBC driver, or null.
SQLHSTMT statementOf(const QSqlQuery &query)
{
    if (!query.driver() || qstrcmp(query.driver()->metaObject()->className(), "QODBCDriver") != 0)
        return nullptr;
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (handle.typeId() != QMetaType::VoidStar)
        return nullptr;
    return *static_cast<SQLHSTMT const *>(handle.constData());
}

bool prepareColumn(SQLHSTMT stmt, SQLUSMALLINT number, Column *c)
{
    switch (c->kind) {
    case Kind::Text: {
        // Some drivers refuse a description without room for the name.
        SQLWCHAR name[128];
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(SQLDescribeColW(stmt, number, name, SQLSMALLINT(std::size(name)), &nameLength,
                                           &type, &size, &digits, &nullable)))
            return false;
        if (size == 0 || size > MaxTextChars)
            size = MaxTextChars;
        c->cType = SQL_C_WCHAR;
        c->width = SQLLEN((size + 1) * sizeof(SQLWCHAR));
        return true;
    }
    case Kind::Integer:
        c->cType = SQL_C_SBIGINT;
        c->width = sizeof(SQLBIGINT);
        return true;
    case Kind::Double:
        c->cType = SQL_C_DOUBLE;
        c->width = sizeof(SQLDOUBLE);
        return true;
    case Kind::Date:
        c->cType = SQL_C_TYPE_DATE;
        c->width = sizeof(SQL_DATE_STRUCT);
        return true;
    case Kind::DateTime:
        c->cType = SQL_C_TYPE_TIMESTAMP;
        c->width = sizeof(SQL_TIMESTAMP_STRUCT);
        return true;
    }
    return false;
}

void release(SQLHSTMT stmt)
{
    SQLFreeStmt(stmt, SQL_UNBIND);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
}

} // namespace


bool Fetch::texts(std::size_t column, QStringView *out, bool *nulls) const
{
    const Column &c = m_columns[column];
    for (std::size_t i = 0; i < m_rows; ++i) {
        const SQLLEN length = c.indicators[i];
        nulls[i] = length == SQL_NULL_DATA;
        if (nulls[i])
            continue;
        if (length < 0 || length >= c.width || length % SQLLEN(sizeof(SQLWCHAR)) != 0)
            return false;   // truncated, or of unknown length
        out[i] = QStringView(reinterpret_cast<const QChar *>(c.data.data() + i * std::size_t(c.width)),
                             qsizetype(length / SQLLEN(sizeof(SQLWCHAR))));
    }
    return true;
}

namespace {

// Bound arrays of plain values: copied as they are, NULL where the indicator says so.
template<class Bound, class Out>
bool copyPlain(const Column &c, std::size_t rows, Out *out, bool *nulls)
{
    const auto *values = reinterpret_cast<const Bound *>(c.data.data());
    for (std::size_t i = 0; i < rows; ++i) {
        nulls[i] = c.indicators[i] == SQL_NULL_DATA;
        out[i] = values[i];
    }
    return true;
}

} // namespace

bool Fetch::integers(std::size_t column, qint64 *out, bool *nulls) const
{
    return copyPlain<SQLBIGINT>(m_columns[column], m_rows, out, nulls);
}

bool Fetch::reals(std::size_t column, double *out, bool *nulls) const
{
    return copyPlain<SQLDOUBLE>(m_columns[column], m_rows, out, nulls);
}

bool Fetch::dates(std::size_t column, qint64 *julianDays, bool *nulls) const
{
    const Column &c = m_columns[column];
    const auto *values = reinterpret_cast<const SQL_DATE_STRUCT *>(c.data.data());
    for (std::size_t i = 0; i < m_rows; ++i) {
        nulls[i] = c.indicators[i] == SQL_NULL_DATA;
        if (nulls[i])
            continue;
        const QDate date(values[i].year, values[i].month, values[i].day);
        if (!date.isValid())
            return false;
        julianDays[i] = date.toJulianDay();
    }
    return true;
}

bool Fetch::dateTimes(std::size_t column, QDateTime *out, bool *nulls) const
{
    const Column &c = m_columns[column];
    const auto *values = reinterpret_cast<const SQL_TIMESTAMP_STRUCT *>(c.data.data());
    for (std::size_t i = 0; i < m_rows; ++i) {
        nulls[i] = c.indicators[i] == SQL_NULL_DATA;
        if (nulls[i])
            continue;
        const SQL_TIMESTAMP_STRUCT &t = values[i];
        const QDate date(t.year, t.month, t.day);
        const QTime time(t.hour, t.minute, t.second, int(t.fraction / 1000000));
        if (!date.isValid() || !time.isValid())
            return false;
        out[i] = QDateTime(date, time);
    }
    return true;
}

Outcome read(QSqlQuery &query, const std::vector<Kind> &kinds, const std::function<bool(const Fetch &)> &block)
{
    const SQLHSTMT stmt = statementOf(query);
    if (!stmt || kinds.empty())
        return Outcome::NotStarted;
    SQLSMALLINT resultColumns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &resultColumns)) || std::size_t(resultColumns) < kinds.size())
        return Outcome::NotStarted;

    std::vector<Column> columns;
    columns.reserve(kinds.size());
    std::size_t rowBytes = 0;
    for (std::size_t c = 0; c < kinds.size(); ++c) {
        Column column{kinds[c], 0, 0, {}, {}};
        if (!prepareColumn(stmt, SQLUSMALLINT(c + 1), &column))
            return Outcome::NotStarted;
        rowBytes += std::size_t(column.width) + sizeof(SQLLEN);
        columns.push_back(std::move(column));
    }
    SQLULEN blockRows = std::clamp<SQLULEN>(BlockBytes / std::max<std::size_t>(rowBytes, 1), 16, 1024);
    std::vector<SQLUSMALLINT> status(blockRows);
    SQLULEN fetched = 0;
    const auto set = [stmt](SQLINTEGER attribute, SQLPOINTER value) {
        return SQL_SUCCEEDED(SQLSetStmtAttr(stmt, attribute, value, 0));
    };
    bool ready = set(SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_BIND_BY_COLUMN)))
        && set(SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockRows));
    // A driver may take a smaller block than asked for; it says which.
    SQLULEN granted = 0;
    ready = ready && SQL_SUCCEEDED(SQLGetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, &granted, 0, nullptr))
        && granted >= 1 && granted <= blockRows;
    if (ready) {
        blockRows = granted;
        ready = set(SQL_ATTR_ROW_STATUS_PTR, status.data()) && set(SQL_ATTR_ROWS_FETCHED_PTR, &fetched);
    }
    for (std::size_t c = 0; ready && c < columns.size(); ++c) {
        Column &column = columns[c];
        column.data.resize(std::size_t(column.width) * blockRows);
        column.indicators.resize(blockRows);
        ready = SQL_SUCCEEDED(SQLBindCol(stmt, SQLUSMALLINT(c + 1), column.cType, column.data.data(),
                                         column.width, column.indicators.data()));
    }
    if (!ready) {
        release(stmt);
        return Outcome::NotStarted;
    }

    Outcome outcome = Outcome::Done;
    for (;;) {
        fetched = 0;
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc) || fetched > blockRows) {
            outcome = Outcome::Abandoned;
            break;
        }
        const bool rowsRead = std::all_of(status.begin(), status.begin() + std::ptrdiff_t(fetched), [](SQLUSMALLINT s) {
            return s == SQL_ROW_SUCCESS || s == SQL_ROW_SUCCESS_WITH_INFO;
        });
        if (!rowsRead || !block(Fetch(columns, fetched))) {
            outcome = Outcome::Abandoned;
            break;
        }
    }
    release(stmt);
    return outcome;
}

} // namespace odbc_block_reader
