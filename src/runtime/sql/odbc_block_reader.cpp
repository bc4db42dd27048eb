#include "runtime/sql/odbc_block_reader.h"

#include <QDate>
#include <QDateTime>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QString>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>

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
// A long read holds two blocks' buffers (see readOverlapped). Their texts are bound at their
// columns' full widths, several times what a desk's texts take in the rows, so the buffers are
// kept small: beside a list of 10 000 orders two sets of 512 KB made a fifth of a re-read's
// peak, while blocks of some 160 of its rows fetch as fast (each fetch costs a few microseconds;
// the rows' own blocks are made one per fetch, and a smaller one would add to every row).
constexpr std::size_t BlockBytes = std::size_t(1) << 17;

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

namespace {

// One set of bound arrays and what the fetch into them returned.
struct Buffers
{
    std::vector<Column> columns;
    std::vector<SQLUSMALLINT> status;
    SQLULEN fetched = 0;
    SQLRETURN rc = SQL_SUCCESS;
};

// The statement's bound arrays are `b`'s from the next fetch on.
bool bindTo(SQLHSTMT stmt, Buffers &b)
{
    if (!SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, b.status.data(), 0))
        || !SQL_SUCCEEDED(SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &b.fetched, 0)))
        return false;
    for (std::size_t c = 0; c < b.columns.size(); ++c) {
        Column &column = b.columns[c];
        if (!SQL_SUCCEEDED(SQLBindCol(stmt, SQLUSMALLINT(c + 1), column.cType, column.data.data(), column.width,
                                      column.indicators.data())))
            return false;
    }
    return true;
}

void allocate(Buffers &b, SQLULEN blockRows)
{
    b.status.resize(blockRows);
    for (Column &column : b.columns) {
        column.data.resize(std::size_t(column.width) * blockRows);
        column.indicators.resize(blockRows);
    }
}

void fetchInto(SQLHSTMT stmt, Buffers &b)
{
    b.fetched = 0;
    b.rc = SQLFetch(stmt);
}

enum class Step { Next, End, Abandon };

// What one fetch's rows come to: handed over, the end of the rows, or a failure.
Step take(const Buffers &b, SQLULEN blockRows, const std::function<bool(const Fetch &)> &block)
{
    if (b.rc == SQL_NO_DATA)
        return Step::End;
    if (!SQL_SUCCEEDED(b.rc) || b.fetched > blockRows)
        return Step::Abandon;
    const bool rowsRead = std::all_of(b.status.begin(), b.status.begin() + std::ptrdiff_t(b.fetched),
                                      [](SQLUSMALLINT s) { return s == SQL_ROW_SUCCESS || s == SQL_ROW_SUCCESS_WITH_INFO; });
    return rowsRead && block(Fetch(b.columns, b.fetched)) ? Step::Next : Step::Abandon;
}

// The rest of a long read in two sets of buffers: a thread of its own fetches into one while
// the caller takes the rows of the other, so that the driver's work and the caller's overlap
// instead of following each other. The statement is used by that thread alone until it ends
// (the hand-over under the lock orders what each side wrote before), and by no other meanwhile:
// the caller makes no call on the connection while `block` runs. `first` holds a fetch already
// taken; false where the thread could not be started, nothing fetched.
bool readOverlapped(SQLHSTMT stmt, Buffers &first, SQLULEN blockRows,
                    const std::function<bool(const Fetch &)> &block, Outcome *outcome)
{
    Buffers second;
    for (const Column &column : first.columns)
        second.columns.push_back({column.kind, column.cType, column.width, {}, {}});
    allocate(second, blockRows);
    Buffers *const sets[2] = {&first, &second};
    bool filled[2] = {false, false};
    bool stop = false;
    std::mutex mutex;
    std::condition_variable changed;

    const auto fetcher = [&] {
        for (int i = 1;; i ^= 1) {
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || !filled[i]; });
                if (stop)
                    return;
            }
            Buffers &b = *sets[i];
            if (bindTo(stmt, b))
                fetchInto(stmt, b);
            else
                b.rc = SQL_ERROR;
            const bool last = !SQL_SUCCEEDED(b.rc);
            {
                std::lock_guard lock(mutex);
                filled[i] = true;
            }
            changed.notify_all();
            if (last)
                return;
        }
    };
    std::thread thread;
    try {
        thread = std::thread(fetcher);
    } catch (const std::system_error &) {
        return false;
    }
    // However the caller's side ends (`block` may throw), the thread ends before the buffers
    // and the statement it uses are let go.
    const auto ended = qScopeGuard([&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        thread.join();
    });

    Step step = Step::Next;
    for (int i = 1; step == Step::Next; i ^= 1) {
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return filled[i]; });
        }
        step = take(*sets[i], blockRows, block);
        {
            std::lock_guard lock(mutex);
            filled[i] = false;
            stop = step != Step::Next;
        }
        changed.notify_all();
    }
    *outcome = step == Step::End ? Outcome::Done : Outcome::Abandoned;
    return true;
}

} // namespace

Outcome read(QSqlQuery &query, const std::vector<Kind> &kinds, const std::function<bool(const Fetch &)> &block)
{
    const SQLHSTMT stmt = statementOf(query);
    if (!stmt || kinds.empty())
        return Outcome::NotStarted;
    SQLSMALLINT resultColumns = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(stmt, &resultColumns)) || std::size_t(resultColumns) < kinds.size())
        return Outcome::NotStarted;

    Buffers buffers;
    buffers.columns.reserve(kinds.size());
    std::size_t rowBytes = 0;
    for (std::size_t c = 0; c < kinds.size(); ++c) {
        Column column{kinds[c], 0, 0, {}, {}};
        if (!prepareColumn(stmt, SQLUSMALLINT(c + 1), &column))
            return Outcome::NotStarted;
        rowBytes += std::size_t(column.width) + sizeof(SQLLEN);
        buffers.columns.push_back(std::move(column));
    }
    SQLULEN blockRows = std::clamp<SQLULEN>(BlockBytes / std::max<std::size_t>(rowBytes, 1), 16, 1024);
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
        allocate(buffers, blockRows);
        ready = bindTo(stmt, buffers);
    }
    if (!ready) {
        release(stmt);
        return Outcome::NotStarted;
    }

    // A read that fills its first block goes on overlapped; a shorter one (most of a desk's
    // reads are a few rows) is done without a thread.
    Outcome outcome = Outcome::Done;
    fetchInto(stmt, buffers);
    const bool full = SQL_SUCCEEDED(buffers.rc) && buffers.fetched == blockRows;
    Step step = take(buffers, blockRows, block);
    if (step == Step::Next && !(full && readOverlapped(stmt, buffers, blockRows, block, &outcome))) {
        while (step == Step::Next) {
            fetchInto(stmt, buffers);
            step = take(buffers, blockRows, block);
        }
    }
    if (step == Step::Abandon)
        outcome = Outcome::Abandoned;
    release(stmt);   // whichever set was bound last, the statement holds none of it after this
    return outcome;
}

} // namespace odbc_block_reader
