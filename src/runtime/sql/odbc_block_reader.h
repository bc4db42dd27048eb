#pragma once

#include <QList>
#include <QVariant>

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

// Reads the rows of the executed forward-only `query` that has not fetched a row yet. The
// first kinds.size() columns are read, each as its kind; `row` receives each row's values
// (NULL as QVariant()). The statement's cursor stays for query.finish() or a new exec().
Outcome read(QSqlQuery &query, const std::vector<Kind> &kinds,
             const std::function<void(QList<QVariant> &&values)> &row);

} // namespace odbc_block_reader
