// Benchmarks of the DataWindow engine against hand-written baselines, on the repair-order table
// rplreg (its 18 columns, Chinese text) reached through ODBC, on SQLite and PostgreSQL (see
// bench_data.h for the databases and the row counts). Names: BM_<what>/<engine>/<rows>.
#include "bench_data.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/expression.h"
#include "runtime/sql/transaction.h"

#include <benchmark/benchmark.h>

#include <QCollator>
#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlResult>
#include <QSqlTableModel>
#include <QRegularExpression>
#include <QSortFilterProxyModel>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// The column list, its SELECT, selectAll and the values of order() in bench_data.cpp share one
// order, so a column moved in one has to move in all. numberSyntax() edits this text by exact
// match: the cust_tman entry and the words "cust_tman FROM rplreg" must keep their spelling and
// spacing, or its replacements find nothing and the number sort has no column.
const QString rplregSyntax = uR"json({
  "style": "grid",
  "table": {
    "columns": [
      { "name": "rpl_id", "dbname": "rplreg.rpl_id", "type": "char(8)", "key": true, "update": true },
      { "name": "rpl_name", "dbname": "rplreg.rpl_name", "type": "char(20)", "update": true },
      { "name": "rpl_specs", "dbname": "rplreg.rpl_specs", "type": "char(30)", "update": true },
      { "name": "rpl_prdid", "dbname": "rplreg.rpl_prdid", "type": "char(30)", "update": true },
      { "name": "rpl_way", "dbname": "rplreg.rpl_way", "type": "char(8)", "update": true },
      { "name": "rpl_ldate", "dbname": "rplreg.rpl_ldate", "type": "date", "update": true },
      { "name": "rpl_sdate", "dbname": "rplreg.rpl_sdate", "type": "date", "update": true },
      { "name": "rpl_rdate", "dbname": "rplreg.rpl_rdate", "type": "date", "update": true },
      { "name": "rpl_status", "dbname": "rplreg.rpl_status", "type": "char(8)", "update": true },
      { "name": "rpl_result", "dbname": "rplreg.rpl_result", "type": "char(8)", "update": true },
      { "name": "rpl_descrip", "dbname": "rplreg.rpl_descrip", "type": "char(30)", "update": true },
      { "name": "rpl_rmk", "dbname": "rplreg.rpl_rmk", "type": "char(30)", "update": true },
      { "name": "cust_name", "dbname": "rplreg.cust_name", "type": "char(30)", "update": true },
      { "name": "cust_addr", "dbname": "rplreg.cust_addr", "type": "char(30)", "update": true },
      { "name": "cust_tele", "dbname": "rplreg.cust_tele", "type": "char(18)", "update": true },
      { "name": "cust_fax", "dbname": "rplreg.cust_fax", "type": "char(18)", "update": true },
      { "name": "cust_lman", "dbname": "rplreg.cust_lman", "type": "char(20)", "update": true },
      { "name": "cust_tman", "dbname": "rplreg.cust_tman", "type": "char(20)", "update": true }
    ],
    "select": "SELECT rpl_id, rpl_name, rpl_specs, rpl_prdid, rpl_way, rpl_ldate, rpl_sdate, rpl_rdate, rpl_status, rpl_result, rpl_descrip, rpl_rmk, cust_name, cust_addr, cust_tele, cust_fax, cust_lman, cust_tman FROM rplreg",
    "update": "rplreg",
    "where": "key_modified"
  }
})json"_s;

// The hand-written reads and the Qt query model use this text. It asks for the same columns in the
// same order as the store's SELECT, so both sides move the same data.
const QString selectAll = u"SELECT rpl_id, rpl_name, rpl_specs, rpl_prdid, rpl_way, rpl_ldate, rpl_sdate, rpl_rdate, "
                          "rpl_status, rpl_result, rpl_descrip, rpl_rmk, cust_name, cust_addr, cust_tele, cust_fax, "
                          "cust_lman, cust_tman FROM rplreg"_s;
// These positions count from 0, as the hand-written rows and the Qt models do, while the store
// counts from 1: the remark is 11 here and RmkColumn + 1 = 12 in setItem().
constexpr int Columns = 18;
constexpr int NameColumn = 1;
constexpr int DateColumn = 5;    // rpl_ldate, followed by the two other dates
constexpr int StatusColumn = 8;
constexpr int RmkColumn = 11;
// The six text columns of the search box.
constexpr int SearchColumns[] = {0, 1, 2, 3, 12, 14};
// No generated order holds this text in a searched column, so a search has to test all six columns
// of every row before it can give up.
const QString searchText = u"没有这个"_s;
// order() gives this state to the orders whose i is a multiple of 6, which is 1667 of 10 000, so
// the filter keeps about one row in six.
const QString waiting = u"等待处理"_s;

QString findExpression()
{
    // One arg() call fills all six %1 marks. The columns are those of SearchColumns in the same
    // order, so engine and baseline make the same comparisons.
    const QString q = dw::quoted(searchText);
    return u"rpl_id = %1 or rpl_name = %1 or rpl_specs = %1 or rpl_prdid = %1 or cust_name = %1 "
           "or cust_tele = %1"_s.arg(q);
}

using BenchData::heapInUse;

// Heap and resident memory that a piece of work keeps, per row it read.
struct PerRow
{
    double bytes = 0;
    double resident = 0;
    std::size_t heapBefore = 0;
    std::size_t residentBefore = 0;

    void start()
    {
        // Call start() after old rows are released and finish() while the new ones are still held;
        // only then is the difference what the work keeps.
        heapBefore = heapInUse();
        residentBefore = BenchData::residentAfterTrim();
    }
    void finish(int rows)
    {
        // A read that fails or finds nothing may give a count of 0 or less, hence the divisor of
        // at least 1. For example, 6 000 000 bytes more after 10 000 rows are 600 bytes per row.
        bytes = double(heapInUse() - heapBefore) / std::max(rows, 1);
        // The resident size can fall as well as rise, so it is subtracted in doubles and may come
        // out negative. No trim precedes this count: free room the heap still holds is included.
        resident = (double(BenchData::resident()) - double(residentBefore)) / std::max(rows, 1);
    }
    void report(benchmark::State &state) const
    {
        // finish() overwrites the figures each round, so the counters show the last round and not
        // an average.
        state.counters["bytes_per_row"] = bytes;
        state.counters["resident_per_row"] = resident;
    }
};

// What the running benchmark reads: its engine, row count and, for the sorts, the key's kind.
struct Params
{
    BenchData::Engine engine = BenchData::Engine::Sqlite;
    int rows = 0;
    int kind = 0;
};
// The lambdas in main() set this just before they call a benchmark function. The benchmarks are
// registered without arguments, so engine, rows and kind have to be read from here and not from
// state.
Params current;

BenchData::Database &benchDb(const benchmark::State &)
{
    // The library may call a benchmark function several times while it settles the number of
    // iterations. database() connects on the first call only, so the repeats share one open
    // connection.
    return BenchData::database(current.engine, current.rows);
}

int rowsOf(const benchmark::State &)
{
    return current.rows;
}

// On false the caller must return before its timing loop: the run is already marked as an error
// and there is no connection to read from.
bool usable(benchmark::State &state, const BenchData::Database &db)
{
    if (!db.ok)
        state.SkipWithError("no database");
    return db.ok;
}

using VariantRows = std::vector<QVector<QVariant>>;

// The hand-written counterpart of a retrieve, one QVariant per field. A SELECT that fails gives an
// empty result here.
VariantRows readRows(const QSqlDatabase &db)
{
    VariantRows rows;
    QSqlQuery q(db);
    // Forward-only reading spares Qt and the driver from keeping records for a way back, so the
    // rows built here are not held twice.
    q.setForwardOnly(true);
    q.exec(selectAll);
    while (q.next()) {
        QVector<QVariant> row;
        row.reserve(Columns);
        for (int c = 0; c < Columns; ++c)
            row.append(q.value(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Returns a reference to the string inside the variant, so comparing a text copies nothing. The
// variant must outlive the reference; do not pass a temporary. Anything that is not a QString
// gives the shared empty string.
const QString &text(const QVariant &v)
{
    static const QString empty;
    return v.typeId() == QMetaType::QString ? *static_cast<const QString *>(v.constData()) : empty;
}

void retrieveAll(dw::DataStore &ds, BenchData::Database &db, const QString &syntax = rplregSyntax)
{
    // The setup for benchmarks that begin with loaded rows. The sorts pass their own syntax
    // because they need the extra number column.
    ds.create(syntax);
    ds.setTransObject(&db.trans);
    ds.retrieve();
}

// ---- retrieve ----

void BM_Retrieve_DataStore(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    dw::DataStore ds;
    ds.create(rplregSyntax);
    ds.setTransObject(&db.trans);
    PerRow memory;
    for (auto _ : state) {
        state.PauseTiming();
        // The old rows go before memory.start() and with the clock stopped. Otherwise their
        // release would be timed, and their bytes would be taken off what the new rows need.
        ds.reset();
        memory.start();
        state.ResumeTiming();
        const int n = ds.retrieve();
        state.PauseTiming();
        memory.finish(n);
        // A read that stops early would look fast, so a wrong count turns the run into an error.
        if (n != rowsOf(state))
            state.SkipWithError("retrieve failed");
        state.ResumeTiming();
    }
    memory.report(state);
    state.SetItemsProcessed(state.iterations() * rowsOf(state));
}

// Reads every field through Qt's driver on the store's own connection and keeps none of them: the
// cost of field-by-field access without any storage.
void BM_Retrieve_RawQuery(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    for (auto _ : state) {
        QSqlQuery q(db.trans.connection());
        q.setForwardOnly(true);
        q.exec(selectAll);
        while (q.next()) {
            for (int c = 0; c < Columns; ++c) {
                QVariant v = q.value(c);
                // Keeps the compiler from dropping work on a value that nothing uses.
                benchmark::DoNotOptimize(v);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * rowsOf(state));
}

// The floor of any retrieve: the same SELECT on the same connection, its columns bound to arrays
// as the engine's block reader binds them (texts as UTF-16 of the declared width, numbers,
// dates), fetched a block at a time, and nothing built from the values.
void BM_Retrieve_BareFetch(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    for (auto _ : state) {
        // The query owns the statement and is declared before the buffers, so it is destroyed
        // after them. That is why the bindings have to be undone by hand before the round ends.
        QSqlQuery q(db.trans.connection());
        q.setForwardOnly(true);
        if (!q.exec(selectAll)) {
            state.SkipWithError("select failed");
            break;
        }
        const QVariant handle = q.result()->handle();
        // The ODBC driver of Qt wraps its statement handle in a QVariant. The handle still belongs
        // to the query and must not be freed here.
        const SQLHSTMT stmt = *static_cast<SQLHSTMT const *>(handle.constData());
        constexpr SQLULEN BlockRows = 1024;
        // A column's data is one block of equally wide elements, with one indicator per row for
        // the length or a null. The open orders have null dates, and ODBC reports an error for a
        // null that has no indicator to go to.
        struct Bound { std::vector<char> data; std::vector<SQLLEN> indicators; };
        // SQLBindCol() keeps raw pointers into these vectors, so none of them may be resized
        // between binding and unbinding.
        std::vector<Bound> bound(Columns);
        SQLULEN fetched = 0;
        std::vector<SQLUSMALLINT> status(BlockRows);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN(SQL_BIND_BY_COLUMN)), 0);
        // From here on one SQLFetch() delivers up to 1024 rows and writes into fetched how many it
        // really got.
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(BlockRows), 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, status.data(), 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        for (int c = 0; c < Columns; ++c) {
            SQLWCHAR name[128];
            SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeColW(stmt, SQLUSMALLINT(c + 1), name, 128, &nameLength, &type, &size, &digits, &nullable);
            const bool date = c >= DateColumn && c < DateColumn + 3;
            // Texts need their length plus a terminator: size 8 takes (8 + 1) * 2 = 18 bytes per
            // row with a two-byte SQLWCHAR, 18 432 for the block. The clamp turns a reported
            // length of 0 into 1 and holds very long ones at 1024.
            const SQLLEN width = date ? SQLLEN(sizeof(SQL_DATE_STRUCT))
                                      : SQLLEN((std::clamp<SQLULEN>(size, 1, 1024) + 1) * sizeof(SQLWCHAR));
            bound[size_t(c)].data.resize(size_t(width) * BlockRows);
            bound[size_t(c)].indicators.resize(BlockRows);
            SQLBindCol(stmt, SQLUSMALLINT(c + 1), date ? SQL_C_TYPE_DATE : SQL_C_WCHAR, bound[size_t(c)].data.data(),
                       width, bound[size_t(c)].indicators.data());
        }
        qint64 rows = 0;
        // 10 000 rows arrive as nine blocks of 1024 and one of 784. The next call returns
        // SQL_NO_DATA, which does not count as success and ends the loop.
        for (SQLRETURN rc = SQLFetch(stmt); SQL_SUCCEEDED(rc); rc = SQLFetch(stmt))
            rows += qint64(fetched);
        // The driver must forget the buffers before they are freed, and the block size goes back
        // to 1 because the query's own code works record by record on this statement.
        SQLFreeStmt(stmt, SQL_UNBIND);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
        if (rows != rowsOf(state))
            state.SkipWithError("fetch failed");
    }
    state.SetItemsProcessed(state.iterations() * rowsOf(state));
}

// The simplest thing a program could keep: one array of QVariants per row, built by readRows().
void BM_Retrieve_VariantRows(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = heapInUse();
        state.ResumeTiming();
        VariantRows rows = readRows(db.trans.connection());
        state.PauseTiming();
        // Counted while the rows are alive. The figure includes each row's array and the spare
        // capacity of the outer vector, not just the values.
        bytes = double(heapInUse() - before) / double(std::max<size_t>(rows.size(), 1));
        // Releases the values while the clock is stopped, so that the time is that of reading.
        rows.clear();
        state.ResumeTiming();
    }
    state.counters["bytes_per_row"] = bytes;
    state.SetItemsProcessed(state.iterations() * rowsOf(state));
}

void BM_Retrieve_QSqlTableModel(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    double bytes = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        // On the plain connection the driver holds the whole result, so the heap count covers the
        // driver's allocations as well as the model's.
        QSqlTableModel model(nullptr, db.plainConnection());
        model.setTable(u"rplreg"_s);
        model.select();
        // The model takes rows in portions when the driver does not report the size of the result,
        // so rowCount() is final only after this loop.
        while (model.canFetchMore())
            model.fetchMore();
        if (model.rowCount() != rowsOf(state))
            state.SkipWithError("select failed");
        state.PauseTiming();
        bytes = double(heapInUse() - before) / std::max(model.rowCount(), 1);
        state.ResumeTiming();
    }
    state.counters["bytes_per_row"] = bytes;
    state.SetItemsProcessed(state.iterations() * rowsOf(state));
}

// The same model with every value read out of it, so that it holds what a DataStore holds.
void BM_Retrieve_QSqlTableModelData(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    for (auto _ : state) {
        QSqlTableModel model(nullptr, db.plainConnection());
        model.setTable(u"rplreg"_s);
        model.select();
        while (model.canFetchMore())
            model.fetchMore();
        // Selecting and fetching only make the rows known to the model. The values are converted
        // when data() asks for them, and this loop adds that cost.
        for (int r = 0; r < model.rowCount(); ++r) {
            for (int c = 0; c < Columns; ++c) {
                QVariant v = model.data(model.index(r, c));
                benchmark::DoNotOptimize(v);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * rowsOf(state));
}

// A re-read of a store that holds the rows already: counter peak_ratio, the highest heap in use
// during it over the heap its rows take (1: old and new rows never held together).
void BM_Reread_DataStore(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    dw::DataStore ds;
    ds.create(rplregSyntax);
    ds.setTransObject(&db.trans);
    // Taken after create(), so that the difference after the first retrieve is the rows and not
    // the store's definition.
    const size_t empty = heapInUse();
    ds.retrieve();
    const double rows = double(heapInUse() - empty);
    double ratio = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Starting the sampling thread, and waiting for its end in the destructor, happen with the
        // clock stopped.
        auto peak = std::make_unique<BenchData::PeakHeap>();
        state.ResumeTiming();
        if (ds.retrieve() != rowsOf(state))
            state.SkipWithError("retrieve failed");
        state.PauseTiming();
        // The old rows are already in the heap when the sampling starts, so they are added back.
        // If they take 20 MB and the new set were built beside them, growth would be 20 MB and the
        // ratio (20 + 20) / 20 = 2.
        ratio = (peak->growth() + rows) / rows;
        peak.reset();
        state.ResumeTiming();
    }
    state.counters["peak_ratio"] = ratio;
    state.counters["rows_kb"] = rows / 1024;
    state.SetItemsProcessed(state.iterations() * rowsOf(state));
}

// ---- sort ----

// The orders with one column more: a number derived from the scrambled product code.
QString numberSyntax()
{
    QString s = rplregSyntax;
    // The new column is appended to the list, and its expression to the SELECT below, so positions
    // 0 to 17 keep their meaning and rpl_k gets 18, which is NumberColumn.
    s.replace(u"{ \"name\": \"cust_tman\", \"dbname\": \"rplreg.cust_tman\", \"type\": \"char(20)\", \"update\": true }"_s,
              u"{ \"name\": \"cust_tman\", \"dbname\": \"rplreg.cust_tman\", \"type\": \"char(20)\", \"update\": true },"
              "{ \"name\": \"rpl_k\", \"type\": \"number\" }"_s);
    // From a code such as SN000007919识别 the nine characters from the third on are cast to 7919 and
    // halved to 3959.5. The codes are scrambled, so the keys are not in row order.
    s.replace(u"cust_tman FROM rplreg"_s, u"cust_tman, CAST(substr(rpl_prdid, 3, 9) AS INTEGER) * 0.5 FROM rplreg"_s);
    return s;
}

constexpr int NumberColumn = 18; // rpl_k

// Indexed by current.kind. sortKinds in main() names the benchmarks in the same order, and
// BM_Sort_Baseline tests for the same numbers, so the three change together.
const char *const sortColumns[] = {"rpl_name", "rpl_ldate", "rpl_k"};

// state.range(2): 0 text (rpl_name), 1 date (rpl_ldate), 2 number (rpl_k).
void BM_Sort_DataStore(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    dw::DataStore ds;
    retrieveAll(ds, db, numberSyntax());
    const QString key = QString::fromLatin1(sortColumns[current.kind]) + u" A"_s;
    for (auto _ : state) {
        state.PauseTiming();
        // Back to id order, untimed, so that each timed sort starts from the same arrangement and
        // not from a finished one. The caches are emptied after it because this sort has just
        // touched the rows.
        ds.setSort(u"rpl_id A"_s);
        ds.sort();
        BenchData::evictCaches();
        state.ResumeTiming();
        // Setting the key is part of the timed work, as it would be on a click.
        ds.setSort(key);
        ds.sort();
    }
    state.SetItemsProcessed(state.iterations() * rowsOf(state));
}

// By hand: the typed keys gathered once (the collator's sort keys for text, Julian days for
// dates, doubles for numbers), then std::stable_sort of row indexes and the rows moved into
// the sorted order.
void BM_Sort_Baseline(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    // The rows come from a store with the same syntax, so both sides sort the same values, rpl_k
    // included. item() counts from 1, the vectors built here from 0.
    dw::DataStore source;
    retrieveAll(source, db, numberSyntax());
    VariantRows rows;
    for (int r = 1; r <= source.rowCount(); ++r) {
        QVector<QVariant> row;
        for (int c = 1; c <= source.columnCount(); ++c)
            row.append(source.item(r, c));
        rows.push_back(std::move(row));
    }
    const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    const int kind = current.kind;
    std::vector<int> index(rows.size());
    for (auto _ : state) {
        // Each round sorts the rows as read, as the engine's round does.
        state.PauseTiming();
        // Copies the outer vector only: the QVectors in it share their data with rows until one is
        // changed, so the originals survive the moves below.
        VariantRows work = rows;
        BenchData::evictCaches();
        state.ResumeTiming();
        // The last round left the indexes sorted. They must begin in row order again because a
        // stable sort keeps equal keys in the order it found them.
        std::iota(index.begin(), index.end(), 0);
        if (kind == 0) {
            // With prepared keys the many comparisons of the sort no longer apply the collation
            // rules each time. Making the keys is timed, since the sort cannot do without them.
            std::vector<QCollatorSortKey> keys;
            keys.reserve(rows.size());
            for (const auto &row : work)
                keys.push_back(collator.sortKey(text(row[NameColumn])));
            std::stable_sort(index.begin(), index.end(),
                             [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
        } else {
            std::vector<double> keys;
            keys.reserve(rows.size());
            for (const auto &row : work) {
                const QVariant &v = row[kind == 1 ? DateColumn : NumberColumn];
                // A missing value gets -1e300 and so goes in front of every real key. Day numbers
                // are exact in a double: 1 January 2010 is 2455198.
                keys.push_back(!v.isValid() ? -1e300 : kind == 1 ? double(v.toDate().toJulianDay()) : v.toDouble());
            }
            std::stable_sort(index.begin(), index.end(),
                             [&](int a, int b) { return keys[size_t(a)] < keys[size_t(b)]; });
        }
        VariantRows sorted;
        sorted.reserve(work.size());
        // The index is a permutation, so each row is moved from exactly once and none is read
        // after its move.
        for (int i : index)
            sorted.push_back(std::move(work[size_t(i)]));
        benchmark::DoNotOptimize(sorted.data());
        state.PauseTiming();
        // The rows are freed with the clock stopped; sorting and moving them is what counts.
        sorted = {};
        work = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowsOf(state));
}

// ---- find ----

// The search; with a sort given, after that sort (a click on a header puts the rows in another
// order than they were read in).
void findRounds(benchmark::State &state, const QString &sort)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    dw::DataStore ds;
    retrieveAll(ds, db);
    // The sort runs once before the loop and is not timed; the rounds only search.
    if (!sort.isEmpty()) {
        ds.setSort(sort);
        ds.sort();
    }
    const QString expression = findExpression();
    for (auto _ : state) {
        // Searches rows 1 to rowCount(), both included. The result 0 means no match; a hit or an
        // error code would mean that not all rows were searched, so either one fails the run.
        const int row = ds.find(expression, 1, ds.rowCount());
        if (row != 0)
            state.SkipWithError("find failed or matched");
        benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations() * rowsOf(state));
}

void BM_Find_DataStore(benchmark::State &state)
{
    findRounds(state, {});
}

void BM_Find_DataStore_sorted(benchmark::State &state)
{
    findRounds(state, u"rpl_ldate D"_s);
}

void BM_Find_Baseline(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    const VariantRows rows = readRows(db.trans.connection());
    for (auto _ : state) {
        // As with the store's find(), 0 stands for no match and a hit is a row number counted from
        // 1. The first matching column ends the search, like the first true term of the or
        // expression.
        int found = 0;
        for (size_t r = 0; r < rows.size() && !found; ++r) {
            for (int c : SearchColumns) {
                if (text(rows[r][c]) == searchText) {
                    found = int(r) + 1;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * rowsOf(state));
}

// ---- filter ----

void BM_Filter_DataStore(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    dw::DataStore ds;
    retrieveAll(ds, db);
    const QString expression = u"rpl_status = "_s + dw::quoted(waiting);
    for (auto _ : state) {
        state.PauseTiming();
        // Takes the last round's filter off again, untimed, so that each timed filter decides over
        // all rows. Emptying the caches comes last because this step reads the rows.
        ds.setFilter(QString());
        ds.filter();
        BenchData::evictCaches();
        state.ResumeTiming();
        if (ds.setFilter(expression) < 0 || ds.filter() < 0)
            state.SkipWithError("filter failed");
    }
    state.SetItemsProcessed(state.iterations() * rowsOf(state));
}

void BM_Filter_Baseline(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    VariantRows all = readRows(db.trans.connection());
    // A filter does not discard rows: those that fail the test are moved aside into held, so the
    // baseline moves every row just once.
    VariantRows shown, held;
    for (auto _ : state) {
        state.PauseTiming();
        // clear() keeps the capacity, so after the first round the vectors need not grow again.
        shown.clear();
        held.clear();
        BenchData::evictCaches();
        state.ResumeTiming();
        for (auto &row : all) {
            if (text(row[StatusColumn]) == waiting)
                shown.push_back(std::move(row));
            else
                held.push_back(std::move(row));
        }
        state.PauseTiming();
        // The moves left emptied rows behind in all. They are dropped before both parts are moved
        // back, the shown rows first.
        all.clear();
        std::move(shown.begin(), shown.end(), std::back_inserter(all));
        std::move(held.begin(), held.end(), std::back_inserter(all));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rowsOf(state));
}

// ---- update ----

constexpr int UpdatedRows = 1000;

void BM_Update_DataStore(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    dw::DataStore ds;
    retrieveAll(ds, db);
    // Spreads the changes over the table: with 10 000 rows the step is 10, and rows 1, 11, 21 up
    // to 9991 change. The table needs at least 1000 rows for these to be different rows.
    const int step = ds.rowCount() / UpdatedRows;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The round number is part of the text, so within a run each round replaces the remark
        // with a new one: 更新2-5 follows 更新1-5.
        ++round;
        for (int i = 0; i < UpdatedRows; ++i)
            ds.setItem(1 + i * step, RmkColumn + 1, u"更新%1-%2"_s.arg(round).arg(i));
        state.ResumeTiming();
        if (ds.update() != 1)
            state.SkipWithError("update failed");
    }
    state.SetItemsProcessed(state.iterations() * UpdatedRows);
}

void BM_Update_Baseline(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    VariantRows rows = readRows(db.trans.connection());
    const size_t step = rows.size() / UpdatedRows;
    int round = 0;
    QSqlDatabase conn = db.trans.connection();
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        std::vector<QVariant> values(UpdatedRows);
        for (int i = 0; i < UpdatedRows; ++i)
            values[size_t(i)] = u"手写%1-%2"_s.arg(round).arg(i);
        state.ResumeTiming();
        // One transaction spans the 1000 statements; otherwise the connection would commit after
        // each of them and the commits would dominate the time.
        conn.transaction();
        QSqlQuery q(conn);
        // Testing the old remark as well as the key lets the statement change only a row that
        // still holds what was read, the hand-written counterpart of "key_modified" in the syntax.
        q.prepare(u"UPDATE rplreg SET rpl_rmk = ? WHERE rpl_id = ? AND rpl_rmk = ?"_s);
        for (int i = 0; i < UpdatedRows; ++i) {
            auto &row = rows[size_t(i) * step];
            q.bindValue(0, values[size_t(i)]);
            q.bindValue(1, row[0]);
            q.bindValue(2, row[RmkColumn]);
            if (!q.exec() || q.numRowsAffected() != 1) {
                state.SkipWithError("update failed");
                break;
            }
            // The next round binds this as the old remark. If the row kept its earlier value, the
            // WHERE would match nothing and numRowsAffected() would be 0.
            row[RmkColumn] = values[size_t(i)];
        }
        conn.commit();
    }
    state.SetItemsProcessed(state.iterations() * UpdatedRows);
}

// ---- the Qt peer: a QSqlQueryModel holding the whole result, a QSortFilterProxyModel over it ----

struct Peer
{
    // Declared before the proxy and therefore destroyed after it, since the proxy refers to the
    // model.
    QSqlQueryModel model;
    QSortFilterProxyModel proxy;

    explicit Peer(BenchData::Database &db)
    {
        model.setQuery(selectAll, db.plainConnection());
        // All rows are in the model before the proxy is attached, so the proxy maps a complete
        // source and need not follow rows that arrive in portions.
        while (model.canFetchMore())
            model.fetchMore();
        proxy.setSourceModel(&model);
    }
};

// Opening: the query run and every row fetched into the model; counters bytes_per_row (heap)
// and resident_per_row (resident growth).
void BM_Peer_Open(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    PerRow memory;
    for (auto _ : state) {
        state.PauseTiming();
        memory.start();
        state.ResumeTiming();
        auto peer = std::make_unique<Peer>(db);
        state.PauseTiming();
        // Measured while the peer still holds its rows; releasing it comes afterwards and is not
        // timed.
        memory.finish(peer->model.rowCount());
        if (peer->model.rowCount() != rowsOf(state))
            state.SkipWithError("select failed");
        peer.reset();
        state.ResumeTiming();
    }
    memory.report(state);
    state.SetItemsProcessed(state.iterations() * rowsOf(state));
}

// A click on the header of the accepting date: the proxy sorts by that column.
void BM_Peer_HeaderSort(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    Peer peer(db);
    for (auto _ : state) {
        state.PauseTiming();
        // Column -1 returns the proxy to the order of its source, so each round sorts unsorted
        // rows.
        peer.proxy.sort(-1);
        BenchData::evictCaches();
        state.ResumeTiming();
        peer.proxy.sort(DateColumn, Qt::AscendingOrder);
    }
    state.SetItemsProcessed(state.iterations() * rowsOf(state));
}

// The search box's test over the proxy's rows, six text columns, no match.
void BM_Peer_Search(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    Peer peer(db);
    for (auto _ : state) {
        int found = 0;
        for (int r = 0; r < peer.proxy.rowCount() && !found; ++r) {
            for (int c : SearchColumns) {
                // Each call maps the proxy's row to the model's and makes a QVariant of the field,
                // so the cost of access is paid for every cell tested.
                if (peer.proxy.data(peer.proxy.index(r, c)).toString() == searchText) {
                    found = r + 1;
                    break;
                }
            }
        }
        if (found != 0)
            state.SkipWithError("search matched");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * rowsOf(state));
}

// The filter rpl_status = "等待处理" as the proxy's filter on that column.
void BM_Peer_Filter(benchmark::State &state)
{
    BenchData::Database &db = benchDb(state);
    if (!usable(state, db))
        return;
    Peer peer(db);
    peer.proxy.setFilterKeyColumn(StatusColumn);
    // The proxy accepts a row if the expression matches anywhere in the text. The anchors make it
    // a test of the whole value, like the = in the store's filter.
    const QRegularExpression exact(u"^"_s + QRegularExpression::escape(waiting) + u"$"_s);
    for (auto _ : state) {
        state.PauseTiming();
        // An empty pattern accepts every row and so undoes the last round's filter.
        peer.proxy.setFilterRegularExpression(QString());
        BenchData::evictCaches();
        state.ResumeTiming();
        peer.proxy.setFilterRegularExpression(exact);
        // Asking for the count makes sure that the proxy has worked out its rows before the round
        // ends.
        benchmark::DoNotOptimize(peer.proxy.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * rowsOf(state));
}

} // namespace

int main(int argc, char **argv)
{
    // Qt loads its SQL drivers as plugins and needs an application object for that, so this comes
    // before the first connection.
    QCoreApplication app(argc, argv);
    using Fn = void (*)(benchmark::State &);
    // Each entry is registered for every engine and row count. With the six sorts below, these 18
    // make 24 per pair, or 48 for SQLite with the two default row counts.
    const std::pair<const char *, Fn> plain[] = {
        {"Retrieve_DataStore", BM_Retrieve_DataStore},
        {"Retrieve_RawQuery", BM_Retrieve_RawQuery},
        {"Retrieve_BareFetch", BM_Retrieve_BareFetch},
        {"Retrieve_VariantRows", BM_Retrieve_VariantRows},
        {"Retrieve_QSqlTableModel", BM_Retrieve_QSqlTableModel},
        {"Retrieve_QSqlTableModelData", BM_Retrieve_QSqlTableModelData},
        {"Reread_DataStore", BM_Reread_DataStore},
        {"Find_DataStore", BM_Find_DataStore},
        {"Find_DataStore_sorted", BM_Find_DataStore_sorted},
        {"Find_Baseline", BM_Find_Baseline},
        {"Filter_DataStore", BM_Filter_DataStore},
        {"Filter_Baseline", BM_Filter_Baseline},
        {"Update_DataStore", BM_Update_DataStore},
        {"Update_Baseline", BM_Update_Baseline},
        {"Peer_Open", BM_Peer_Open},
        {"Peer_HeaderSort", BM_Peer_HeaderSort},
        {"Peer_Search", BM_Peer_Search},
        {"Peer_Filter", BM_Peer_Filter},
    };
    const char *const sortKinds[] = {"text", "date", "number"};
    // Registering opens no database. One is made when the first benchmark that reads it runs, so
    // pairs left out by a name filter cost nothing.
    for (BenchData::Engine engine : BenchData::engines()) {
        const std::string e = BenchData::engineName(engine).toStdString();
        for (int rows : BenchData::rowCounts()) {
            const std::string suffix = "/" + e + "/" + std::to_string(rows);
            for (const auto &[name, fn] : plain) {
                // Engine, rows and function are captured by value because the lambda runs long
                // after these loops have ended. A name comes out as BM_Find_Baseline/sqlite/10000.
                benchmark::RegisterBenchmark((std::string("BM_") + name + suffix).c_str(),
                                             [fn = fn, engine, rows](benchmark::State &st) {
                                                 current = {engine, rows, 0};
                                                 fn(st);
                                             })
                    ->Unit(benchmark::kMillisecond);
            }
            for (int kind = 0; kind < 3; ++kind) {
                // The store's sort and the baseline are registered next to each other for each
                // kind, so their results for the same key stand together in the report.
                for (const auto &[name, fn] : {std::pair<const char *, Fn>{"Sort_DataStore", BM_Sort_DataStore},
                                               std::pair<const char *, Fn>{"Sort_Baseline", BM_Sort_Baseline}}) {
                    benchmark::RegisterBenchmark(
                        (std::string("BM_") + name + "_" + sortKinds[kind] + suffix).c_str(),
                        [fn = fn, engine, rows, kind](benchmark::State &st) {
                            current = {engine, rows, kind};
                            fn(st);
                        })
                        ->Unit(benchmark::kMillisecond);
                }
            }
        }
    }
    // Takes the flags the library knows out of argv. Anything left over ends the program before a
    // database has been opened.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The connections close while the application and its SQL drivers still exist.
    BenchData::closeAll();
    return 0;
}
