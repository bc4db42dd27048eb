// Benchmarks of the DataWindow engine against hand-written baselines, on a table shaped like
// rplreg (its 18 columns, Chinese text) in an SQLite database reached through ODBC.
// Every benchmark runs at 10 000 and 100 000 rows.
#include "database_setup.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/expression.h"
#include "runtime/sql/transaction.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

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

const QString selectAll = u"SELECT rpl_id, rpl_name, rpl_specs, rpl_prdid, rpl_way, rpl_ldate, rpl_sdate, rpl_rdate, "
                          "rpl_status, rpl_result, rpl_descrip, rpl_rmk, cust_name, cust_addr, cust_tele, cust_fax, "
                          "cust_lman, cust_tman FROM rplreg"_s;
constexpr int Columns = 18;
constexpr int NameColumn = 1;
constexpr int StatusColumn = 8;
constexpr int RmkColumn = 11;
// The six text columns of the search box.
constexpr int SearchColumns[] = {0, 1, 2, 3, 12, 14};
const QString searchText = u"没有这个"_s;
const QString waiting = u"等待处理"_s;

QString findExpression()
{
    const QString q = dw::quoted(searchText);
    return u"rpl_id = %1 or rpl_name = %1 or rpl_specs = %1 or rpl_prdid = %1 or cust_name = %1 "
           "or cust_tele = %1"_s.arg(q);
}

// One database per row count, made once per run.
struct BenchDb
{
    QTemporaryDir dir;
    QString connectString;
    Transaction trans;
    bool ok = false;

    explicit BenchDb(int rows)
    {
        connectString = DatabaseSetup::sqliteConnectString(dir.filePath(u"bench.db"_s), true);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"bench-fill"_s);
            db.setDatabaseName(connectString);
            QString error;
            if (!db.open() || !DatabaseSetup::createSchema(db, DatabaseSetup::Engine::Sqlite, &error)) {
                qWarning("bench: %s %s", qPrintable(db.lastError().text()), qPrintable(error));
                return;
            }
            fill(db, rows);
            db.close();
        }
        QSqlDatabase::removeDatabase(u"bench-fill"_s);
        QString value = connectString;
        value.replace(u"'"_s, u"''"_s);
        trans.dbms = u"ODBC"_s;
        trans.dbParm = u"ConnectString='%1'"_s.arg(value);
        ok = trans.connect() == 0;
    }

    static void fill(QSqlDatabase &db, int rows)
    {
        static const QStringList names = {u"液晶显示器"_s, u"激光打印机"_s, u"笔记本电脑"_s, u"扫描仪"_s,
                                          u"投影仪"_s, u"交换机"_s, u"服务器主板"_s, u"不间断电源"_s};
        static const QStringList statuses = {u"等待处理"_s, u"正在返修"_s, u"等待结单"_s, u"已经结单"_s};
        db.transaction();
        QSqlQuery q(db);
        q.prepare(u"INSERT INTO rplreg VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
        for (int i = 0; i < rows; ++i) {
            const int k = int((qint64(i) * 7919) % rows);
            q.bindValue(0, u"R%1"_s.arg(i, 7, 10, QChar(u'0')));
            q.bindValue(1, names[k % names.size()] + QString::number(k));
            q.bindValue(2, u"型号-%1-规格"_s.arg(k % 977));
            q.bindValue(3, u"SN%1识别"_s.arg(k, 9, 10, QChar(u'0')));
            q.bindValue(4, i % 3 ? u"保修"_s : u"付费"_s);
            q.bindValue(5, QDate(2024, 1, 1).addDays(i % 700));
            q.bindValue(6, i % 4 ? QVariant(QDate(2024, 2, 1).addDays(i % 500)) : QVariant(QMetaType::fromType<QDate>()));
            q.bindValue(7, QVariant(QMetaType::fromType<QDate>()));
            q.bindValue(8, statuses[i % statuses.size()]);
            q.bindValue(9, i % 2 ? u"已修复"_s : u"未修复"_s);
            q.bindValue(10, u"屏幕不亮,电源指示灯闪烁%1"_s.arg(i % 13));
            q.bindValue(11, u"备注%1"_s.arg(i % 101));
            q.bindValue(12, u"客户公司%1有限公司"_s.arg(k % 503));
            q.bindValue(13, u"北京市海淀区中关村大街%1号"_s.arg(k % 211));
            q.bindValue(14, u"010-6%1"_s.arg(k, 7, 10, QChar(u'0')));
            q.bindValue(15, u"010-8%1"_s.arg(k, 7, 10, QChar(u'0')));
            q.bindValue(16, u"联系人%1"_s.arg(k % 97));
            q.bindValue(17, u"经办%1"_s.arg(k % 31));
            if (!q.exec()) {
                qWarning("bench fill: %s", qPrintable(q.lastError().text()));
                break;
            }
        }
        db.commit();
    }
};

std::map<int, std::unique_ptr<BenchDb>> &allDbs()
{
    static std::map<int, std::unique_ptr<BenchDb>> dbs;
    return dbs;
}

BenchDb &benchDb(int rows)
{
    auto &slot = allDbs()[rows];
    if (!slot)
        slot = std::make_unique<BenchDb>(rows);
    return *slot;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

using VariantRows = std::vector<QVector<QVariant>>;

VariantRows readRows(const QSqlDatabase &db)
{
    VariantRows rows;
    QSqlQuery q(db);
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

const QString &text(const QVariant &v)
{
    static const QString empty;
    return v.typeId() == QMetaType::QString ? *static_cast<const QString *>(v.constData()) : empty;
}

void retrieveAll(dw::DataStore &ds, BenchDb &db)
{
    ds.create(rplregSyntax);
    ds.setTransObject(&db.trans);
    ds.retrieve();
}

// ---- retrieve ----

void BM_Retrieve_DataStore(benchmark::State &state)
{
    BenchDb &db = benchDb(int(state.range(0)));
    dw::DataStore ds;
    ds.create(rplregSyntax);
    ds.setTransObject(&db.trans);
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ds.reset();
        const size_t before = heapInUse();
        state.ResumeTiming();
        const int n = ds.retrieve();
        state.PauseTiming();
        bytes = double(heapInUse() - before) / std::max(n, 1);
        if (n != state.range(0))
            state.SkipWithError("retrieve failed");
        state.ResumeTiming();
    }
    state.counters["bytes_per_row"] = bytes;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Retrieve_RawQuery(benchmark::State &state)
{
    BenchDb &db = benchDb(int(state.range(0)));
    for (auto _ : state) {
        QSqlQuery q(db.trans.connection());
        q.setForwardOnly(true);
        q.exec(selectAll);
        while (q.next()) {
            for (int c = 0; c < Columns; ++c) {
                QVariant v = q.value(c);
                benchmark::DoNotOptimize(v);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Retrieve_VariantRows(benchmark::State &state)
{
    BenchDb &db = benchDb(int(state.range(0)));
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const size_t before = heapInUse();
        state.ResumeTiming();
        VariantRows rows = readRows(db.trans.connection());
        state.PauseTiming();
        bytes = double(heapInUse() - before) / double(std::max<size_t>(rows.size(), 1));
        rows.clear();
        state.ResumeTiming();
    }
    state.counters["bytes_per_row"] = bytes;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Retrieve_QSqlTableModel(benchmark::State &state)
{
    BenchDb &db = benchDb(int(state.range(0)));
    for (auto _ : state) {
        QSqlTableModel model(nullptr, db.trans.connection());
        model.setTable(u"rplreg"_s);
        model.select();
        while (model.canFetchMore())
            model.fetchMore();
        if (model.rowCount() != state.range(0))
            state.SkipWithError("select failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same model with every value read out of it, so that it holds what a DataStore holds.
void BM_Retrieve_QSqlTableModelData(benchmark::State &state)
{
    BenchDb &db = benchDb(int(state.range(0)));
    for (auto _ : state) {
        QSqlTableModel model(nullptr, db.trans.connection());
        model.setTable(u"rplreg"_s);
        model.select();
        while (model.canFetchMore())
            model.fetchMore();
        for (int r = 0; r < model.rowCount(); ++r) {
            for (int c = 0; c < Columns; ++c) {
                QVariant v = model.data(model.index(r, c));
                benchmark::DoNotOptimize(v);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- sort ----

void BM_Sort_DataStore(benchmark::State &state)
{
    BenchDb &db = benchDb(int(state.range(0)));
    dw::DataStore ds;
    retrieveAll(ds, db);
    for (auto _ : state) {
        state.PauseTiming();
        ds.setSort(u"rpl_id A"_s);
        ds.sort();
        state.ResumeTiming();
        ds.setSort(u"rpl_name A"_s);
        ds.sort();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Sort_Baseline(benchmark::State &state)
{
    BenchDb &db = benchDb(int(state.range(0)));
    const VariantRows rows = readRows(db.trans.connection());
    std::vector<int> index(rows.size());
    for (auto _ : state) {
        std::iota(index.begin(), index.end(), 0);
        std::stable_sort(index.begin(), index.end(), [&](int a, int b) {
            return QString::compare(text(rows[size_t(a)][NameColumn]), text(rows[size_t(b)][NameColumn])) < 0;
        });
        benchmark::DoNotOptimize(index.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- find ----

void BM_Find_DataStore(benchmark::State &state)
{
    BenchDb &db = benchDb(int(state.range(0)));
    dw::DataStore ds;
    retrieveAll(ds, db);
    const QString expression = findExpression();
    for (auto _ : state) {
        const int row = ds.find(expression, 1, ds.rowCount());
        if (row != 0)
            state.SkipWithError("find failed or matched");
        benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Find_Baseline(benchmark::State &state)
{
    BenchDb &db = benchDb(int(state.range(0)));
    const VariantRows rows = readRows(db.trans.connection());
    for (auto _ : state) {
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
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- filter ----

void BM_Filter_DataStore(benchmark::State &state)
{
    BenchDb &db = benchDb(int(state.range(0)));
    dw::DataStore ds;
    retrieveAll(ds, db);
    const QString expression = u"rpl_status = "_s + dw::quoted(waiting);
    for (auto _ : state) {
        state.PauseTiming();
        ds.setFilter(QString());
        ds.filter();
        state.ResumeTiming();
        if (ds.setFilter(expression) < 0 || ds.filter() < 0)
            state.SkipWithError("filter failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Filter_Baseline(benchmark::State &state)
{
    BenchDb &db = benchDb(int(state.range(0)));
    VariantRows all = readRows(db.trans.connection());
    VariantRows shown, held;
    for (auto _ : state) {
        state.PauseTiming();
        shown.clear();
        held.clear();
        state.ResumeTiming();
        for (auto &row : all) {
            if (text(row[StatusColumn]) == waiting)
                shown.push_back(std::move(row));
            else
                held.push_back(std::move(row));
        }
        state.PauseTiming();
        all.clear();
        std::move(shown.begin(), shown.end(), std::back_inserter(all));
        std::move(held.begin(), held.end(), std::back_inserter(all));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// ---- update ----

constexpr int UpdatedRows = 1000;

void BM_Update_DataStore(benchmark::State &state)
{
    BenchDb &db = benchDb(int(state.range(0)));
    dw::DataStore ds;
    retrieveAll(ds, db);
    const int step = ds.rowCount() / UpdatedRows;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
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
    BenchDb &db = benchDb(int(state.range(0)));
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
        conn.transaction();
        QSqlQuery q(conn);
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
            row[RmkColumn] = values[size_t(i)];
        }
        conn.commit();
    }
    state.SetItemsProcessed(state.iterations() * UpdatedRows);
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_Retrieve_DataStore)->Apply(sizes);
BENCHMARK(BM_Retrieve_RawQuery)->Apply(sizes);
BENCHMARK(BM_Retrieve_VariantRows)->Apply(sizes);
BENCHMARK(BM_Retrieve_QSqlTableModel)->Apply(sizes);
BENCHMARK(BM_Retrieve_QSqlTableModelData)->Apply(sizes);
BENCHMARK(BM_Sort_DataStore)->Apply(sizes);
BENCHMARK(BM_Sort_Baseline)->Apply(sizes);
BENCHMARK(BM_Find_DataStore)->Apply(sizes);
BENCHMARK(BM_Find_Baseline)->Apply(sizes);
BENCHMARK(BM_Filter_DataStore)->Apply(sizes);
BENCHMARK(BM_Filter_Baseline)->Apply(sizes);
BENCHMARK(BM_Update_DataStore)->Apply(sizes);
BENCHMARK(BM_Update_Baseline)->Apply(sizes);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The connections close while the application and its SQL drivers still exist.
    allDbs().clear();
    return 0;
}
