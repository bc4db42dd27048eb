#pragma once

#include <QDateTime>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <vector>

class QSqlQuery;

// Reads the rows of a SELECT that Qt's ODBC driver has executed straight from its statement
// handle: the columns bound to arrays in the form the caller keeps them (text as UTF-16, whole
// numbers, doubles, dates, times), a block of rows per fetch. Qt's own path fetches and
// converts one value at a time through the driver manager, which costs most of a long read.
namespace odbc_block_reader {

enum class Kind { Text, Integer, Double, Date, DateTime };

enum class Outcome {
    Done,       // every row was handed over
    NotStarted, // the query is not an ODBC statement, or the driver cannot fetch blocks; no
                // row was read, the query can be read the usual way
    Abandoned,  // a value did not fit its kind or its buffer, or a fetch failed: the rows
                // handed over so far are incomplete; run the query again the usual way
};

struct Column;

// The rows of one fetch as the driver left them in the bound arrays, read a column at a time
// into the caller's arrays of rows() elements (`nulls[i]` true where row i is NULL, its value
// then left as it was). Each returns false when a value does not fit what the usual path
// would give: a text cut short, a date or time that is none.
class Fetch
{
public:
    std::size_t rows() const { return m_rows; }
    // Views of the bound buffer, valid while the `block` they were handed to runs.
    bool texts(std::size_t column, QStringView *out, bool *nulls) const;
    bool integers(std::size_t column, qint64 *out, bool *nulls) const;
    bool reals(std::size_t column, double *out, bool *nulls) const;
    bool dates(std::size_t column, qint64 *julianDays, bool *nulls) const;
    bool dateTimes(std::size_t column, QDateTime *out, bool *nulls) const;

    // Made by the reader over its bound columns (a type of its own).
    Fetch(const std::vector<Column> &columns, std::size_t rows) : m_columns(columns), m_rows(rows) {}

private:
    const std::vector<Column> &m_columns;
    std::size_t m_rows;
};

// Reads the rows of the executed forward-only `query` that has not fetched a row yet. The
// first kinds.size() columns are read, each as its kind; `block` receives the rows of each
// fetch, and returns false to abandon the read (a value did not fit). The statement's cursor
// stays for query.finish() or a new exec().
// Past its first full block a read goes on in two sets of buffers, the next fetch made on a
// thread of the reader's own while `block` takes the one before on the caller's thread; `block`
// must therefore make no call on the query's connection.
Outcome read(QSqlQuery &query, const std::vector<Kind> &kinds, const std::function<bool(const Fetch &)> &block);

} // namespace odbc_block_reader
