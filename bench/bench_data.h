#pragma once

// The databases the benchmarks read: repair orders shaped like a desk's after years (half of
// them closed) and 10 000 customers, on SQLite and, when a server is given, on PostgreSQL.
// They are made once and kept between runs in the folder QURDEX_BENCH_DATA (default
// "bench-data" in the working folder); a database is complete or absent, never half-made.
//
//   QURDEX_BENCH_ROWS      row counts, comma-separated (default "10000,100000")
//   QURDEX_BENCH_PG_PORT   port of a PostgreSQL server on 127.0.0.1 that trusts the user
//                          "qurdex" (bench/bench-db starts one); unset: SQLite only
#include "runtime/sql/transaction.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace BenchData {

enum class Engine { Sqlite, PostgreSql };

QString engineName(Engine engine);
std::vector<Engine> engines();
std::vector<int> rowCounts();

// One database of `rows` orders with a connected Transaction on it.
struct Database
{
    Engine engine = Engine::Sqlite;
    int rows = 0;
    QString connectString;
    Transaction trans;
    bool ok = false;

    // A second connection with the drivers' plain settings, under which they keep a whole
    // result in memory: what a QSqlTableModel holds then is the baseline for the memory a
    // store takes for its rows.
    QSqlDatabase plainConnection();
};

// The database for an engine and row count, made on first use and kept open for the run.
Database &database(Engine engine, int rows);
// Closes every connection (before the application object goes).
void closeAll();

// Bytes of heap in use (malloc's count, mmap'd blocks included), and how far above its count
// at the start the heap went while a piece of work runs.
std::size_t heapInUse();
// Bytes of the process resident in memory, after the heap has given back what it holds free
// (so that a count before a piece of work does not include room freed by earlier work).
std::size_t residentAfterTrim();
// Bytes of the process resident in memory as they stand.
std::size_t resident();
class PeakHeap
{
public:
    PeakHeap();
    ~PeakHeap();
    // The highest count seen since construction, less the count then.
    double growth() const;

private:
    struct Sampler;
    std::unique_ptr<Sampler> m_sampler;
};

// Empties the processor's caches of the rows (by reading a buffer several times the size of
// the largest cache): a round that compares two ways over the same rows starts as a click on
// a list does, with the rows in memory, whatever the round's untimed setup touched before.
void evictCaches();

} // namespace BenchData
