/*
 * Generates the benchmark databases, hands out connections to them and measures memory. database()
 * is the entry point: on first use of an engine and row count it calls prepare(), which reuses a
 * finished database or has fill() write one under a temporary name and then renames it, and it
 * connects a Transaction to the result. The connected databases stay in the map behind all() until
 * closeAll(), which has to run while the application object exists. Generated values depend only
 * on the row index and the row count, so a database made again holds the same rows. The memory
 * functions are independent of the databases; PeakHeap samples heapInUse() from a thread of its
 * own.
 */
#include "bench_data.h"

#include "database_setup.h"
#include "runtime/sql/sqlite_library.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <chrono>
#include <map>
#include <thread>

using namespace Qt::StringLiterals;

namespace BenchData {

namespace {

constexpr int Customers = 10000;
// Each statement binds this many rows times the column count, 1800 values for rplreg, so a
// driver's limit on parameters bounds it.
constexpr int Batch = 100;   // rows per INSERT

QString dataFolder()
{
    const QString dir = qEnvironmentVariableIsSet("QURDEX_BENCH_DATA")
        ? qEnvironmentVariable("QURDEX_BENCH_DATA") : u"bench-data"_s;
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

int pgPort()
{
    // Gives 0 when the variable is unset or not a number, which engines() takes as no PostgreSQL.
    return qEnvironmentVariableIntValue("QURDEX_BENCH_PG_PORT");
}

QString pgConnectString(const QString &database)
{
    return DatabaseSetup::postgresConnectString(u"127.0.0.1"_s, pgPort(), u"qurdex"_s, {}, database);
}

constexpr int Products = 2000;

// One order's values; i counts from 0. Ids run over the years like a desk's numbers, half of
// the orders are closed. What a desk repeats repeats here: a few states, ways and results,
// 2 000 products (name and model), 10 000 customers (name, address, telephone, fax, contact)
// and 31 clerks; what a desk types per order differs in every order: the serial number, the
// fault description and the remark.
QVariantList order(int i, int rows)
{
    static const QStringList names = {u"液晶显示器"_s, u"激光打印机"_s, u"笔记本电脑"_s, u"扫描仪"_s,
                                      u"投影仪"_s, u"交换机"_s, u"服务器主板"_s, u"不间断电源"_s};
    static const QStringList faults = {u"屏幕不亮"_s, u"无法开机"_s, u"卡纸"_s, u"异响"_s, u"花屏"_s,
                                       u"频繁死机"_s, u"按键失灵"_s, u"无法充电"_s, u"网口不通"_s,
                                       u"风扇不转"_s, u"显示偏色"_s, u"进水"_s};
    static const QStringList signs = {u"电源指示灯闪烁"_s, u"开机后自动关机"_s, u"偶发"_s, u"摔落后出现"_s,
                                      u"使用半年后出现"_s, u"升级后出现"_s, u"低温时出现"_s};
    static const QStringList open = {u"等待处理"_s, u"正在返修"_s, u"等待结单"_s};
    // Scrambles the index without repeats as long as rows is not a multiple of the prime 7919:
    // with 10 000 rows, i = 1 gives 7919 and i = 2 gives 5838. The product is taken in 64 bits
    // because it passes the int range at about i = 271 000.
    const int k = int((qint64(i) * 7919) % rows);
    // Customers and products come back in no order, as at a desk.
    const auto mix = [](quint32 h) {
        // The multiplication wraps around in 32 bits by design. Its high bits are the well mixed
        // ones, so they are folded into the low bits, on which the remainders below depend.
        h *= 2654435761u;
        return h ^ (h >> 15);
    };
    const int product = int(mix(quint32(k) + 1) % Products);
    const int customer = int(mix(quint32(k) + 7) % Customers);
    // About 200 orders a day, moved by up to 29 days. For i = 1 of 10 000 that is 0 + 29 days, 30
    // January 2010; the two later dates follow 22 and 64 days after it.
    const QDate accepted = QDate(2010, 1, 1).addDays(i / 200 + k % 30);
    const bool closed = i % 2 == 1;
    // A null that still carries the date type, for the two dates an open order does not have yet.
    const QVariant noDate(QMetaType::fromType<QDate>());
    // The INSERT names no columns, so these 18 values must stand in the table's column order. The
    // id grows with i and stays unique: 0 gives 10000001, 99 999 gives 10100000 and 100 000 gives
    // 11000001.
    return {
        u"%1%2"_s.arg(10 + i / 100000, 2, 10, QChar(u'0')).arg(i % 100000 + 1, 6, 10, QChar(u'0')),
        names[product % names.size()] + QString::number(product),
        u"型号-%1-规格"_s.arg(product),
        u"SN%1识别"_s.arg(k, 9, 10, QChar(u'0')),
        i % 3 ? u"保修"_s : u"付费"_s,
        accepted,
        closed ? QVariant(accepted.addDays(3 + k % 20)) : noDate,
        closed ? QVariant(accepted.addDays(25 + k % 40)) : noDate,
        closed ? u"已经结单"_s : open[(i / 2) % open.size()],
        i % 5 ? u"已修复"_s : u"未修复"_s,
        u"%1,%2,第%3次"_s.arg(faults[k % faults.size()], signs[(k / 12) % signs.size()]).arg(i),
        u"客户%1来电催修,备件%2"_s.arg(k).arg(i % 7 ? u"已到"_s : u"待订"_s),
        u"客户公司%1有限公司"_s.arg(customer),
        u"北京市海淀区中关村大街%1号%2室"_s.arg(customer % 211).arg(customer),
        u"010-6%1"_s.arg(customer, 7, 10, QChar(u'0')),
        u"010-8%1"_s.arg(customer, 7, 10, QChar(u'0')),
        u"联系人%1"_s.arg(customer),
        u"经办%1"_s.arg(k % 31),
    };
}

bool insertBatches(QSqlDatabase &db, const QString &table, int columns, int rows,
                   const std::function<QVariantList(int)> &values)
{
    QString marks = u"("_s + QStringList(columns, u"?"_s).join(u", "_s) + u")"_s;
    for (int first = 0; first < rows; first += Batch) {
        // The last batch may be shorter, which is why the statement is prepared anew for each: 250
        // rows go in as 100, 100 and 50.
        const int n = std::min(Batch, rows - first);
        QSqlQuery q(db);
        if (!q.prepare(u"INSERT INTO %1 VALUES %2"_s.arg(table, QStringList(n, marks).join(u", "_s)))) {
            qWarning("bench data: %s", qPrintable(q.lastError().text()));
            return false;
        }
        for (int i = first; i < first + n; ++i) {
            // Values are bound by position, row after row, so values(i) must return exactly as
            // many entries as there are columns.
            for (const QVariant &v : values(i))
                q.addBindValue(v);
        }
        if (!q.exec()) {
            qWarning("bench data: %s", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

bool fill(const QString &connectString, DatabaseSetup::Engine engine, int rows)
{
    // The SQLite library set up as the program sets it before its first connection: set up
    // later, the generator's connection would leave it with its locks on for the whole run.
    sqlite_library::configureOnce();
    bool ok = false;
    {
        // The handle lives in this inner block because removeDatabase() needs every QSqlDatabase
        // object of the connection to be gone first.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"bench-fill"_s);
        db.setDatabaseName(connectString);
        QString error;
        // Schema and rows share one transaction. Each later step runs only while ok holds, so
        // after a failure the commit is not reached.
        ok = db.open() && db.transaction() && DatabaseSetup::createSchema(db, engine, &error);
        if (!ok)
            qWarning("bench data: %s %s", qPrintable(db.lastError().text()), qPrintable(error));
        ok = ok && insertBatches(db, u"rplreg"_s, 18, rows, [rows](int i) { return order(i, rows); });
        // Names and telephone numbers are built as in order(), so each order's customer is found
        // in this table.
        ok = ok && insertBatches(db, u"customer"_s, 12, Customers, [](int i) {
            return QVariantList{u"C%1"_s.arg(i, 4, 10, QChar(u'0')), u"客户公司%1有限公司"_s.arg(i),
                                u"华北"_s, u"北京市海淀区%1号"_s.arg(i % 211), u"100080"_s,
                                u"010-6%1"_s.arg(i, 7, 10, QChar(u'0')), QVariant(QMetaType::fromType<QString>()),
                                u"联系人%1"_s.arg(i % 97), u"c%1@example.com"_s.arg(i), u"经理%1"_s.arg(i % 13),
                                i % 2 ? u"供货商家"_s : u"销售客户"_s, QVariant(QMetaType::fromType<QString>())};
        });
        ok = ok && db.commit();
        // Gives PostgreSQL's planner statistics on the new rows now, so that it need not plan the
        // first queries without them.
        if (engine == DatabaseSetup::Engine::PostgreSql && ok)
            QSqlQuery(db).exec(u"ANALYZE"_s);
        db.close();
    }
    QSqlDatabase::removeDatabase(u"bench-fill"_s);
    return ok;
}

// Makes the database unless a complete one is there: SQLite in a file that gets its name once
// filled, PostgreSQL in a database that gets its name once filled.
QString prepare(Engine engine, int rows)
{
    // The connection strings name the installation's drivers: a driver list in the data folder
    // unless ODBCSYSINI names one (read once, before the first connection).
    static const bool drivers = DatabaseSetup::provideDriverList(dataFolder(), nullptr, nullptr);
    // The static keeps the first result, so a failure here holds for every later call too.
    if (!drivers)
        return {};
    if (engine == Engine::Sqlite) {
        const QString file = dataFolder() + u"/rplreg-desk-%1.db"_s.arg(rows);
        if (!QFile::exists(file)) {
            const QString part = file + u".part"_s;
            // Clears away what an interrupted run may have left under the temporary name.
            QFile::remove(part);
            qInfo("bench data: making %s", qPrintable(file));
            // The final name appears only after a complete fill, so finding the file is proof
            // enough that it can be used.
            if (!fill(DatabaseSetup::sqliteConnectString(part, true), DatabaseSetup::Engine::Sqlite, rows)
                || !QFile::rename(part, file))
                return {};
        }
        return DatabaseSetup::sqliteConnectString(file, false);
    }
    const QString name = u"bench_desk_%1"_s.arg(rows);
    const QString maintenance = pgConnectString(u"postgres"_s);
    bool present = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"bench-check"_s);
        db.setDatabaseName(maintenance);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(u"SELECT 1 FROM pg_database WHERE datname = ?"_s);
            q.addBindValue(name);
            // A server that cannot be reached also leaves this false; the attempt to create the
            // database then reports the error.
            present = q.exec() && q.next();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(u"bench-check"_s);
    if (!present) {
        const QString part = name + u"_part"_s;
        QString error;
        DatabaseSetup::dropPostgresDatabase(maintenance, part, &error);
        qInfo("bench data: making PostgreSQL database %s", qPrintable(name));
        if (!DatabaseSetup::createPostgresDatabase(maintenance, part, &error)) {
            qWarning("bench data: %s", qPrintable(error));
            return {};
        }
        if (!fill(pgConnectString(part), DatabaseSetup::Engine::PostgreSql, rows))
            return {};
        // The rename goes through the maintenance database because PostgreSQL refuses to rename a
        // database that has sessions connected to it; fill() has closed its own by now.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"bench-rename"_s);
        db.setDatabaseName(maintenance);
        const bool renamed = db.open()
            && QSqlQuery(db).exec(u"ALTER DATABASE %1 RENAME TO %2"_s.arg(part, name));
        db.close();
        // Lets go of the connection before removeDatabase(), as the inner blocks do elsewhere.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"bench-rename"_s);
        if (!renamed)
            return {};
    }
    return pgConnectString(name);
}

std::map<std::pair<Engine, int>, std::unique_ptr<Database>> &all()
{
    static std::map<std::pair<Engine, int>, std::unique_ptr<Database>> dbs;
    return dbs;
}

} // namespace

QString engineName(Engine engine)
{
    return engine == Engine::Sqlite ? u"sqlite"_s : u"postgresql"_s;
}

std::vector<Engine> engines()
{
    std::vector<Engine> out{Engine::Sqlite};
    if (pgPort() > 0)
        out.push_back(Engine::PostgreSql);
    return out;
}

std::vector<int> rowCounts()
{
    std::vector<int> out;
    const QString text = qEnvironmentVariableIsSet("QURDEX_BENCH_ROWS")
        ? qEnvironmentVariable("QURDEX_BENCH_ROWS") : u"10000,100000"_s;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        // toInt() gives 0 for text that is no number, so "10000, x, 500" yields 10000 and 500.
        const int n = part.trimmed().toInt();
        if (n > 0)
            out.push_back(n);
    }
    return out;
}

Database &database(Engine engine, int rows)
{
    // A failed attempt keeps its slot with ok false, so later benchmarks on the same pair skip at
    // once instead of trying to build it again.
    auto &slot = all()[{engine, rows}];
    if (!slot) {
        slot = std::make_unique<Database>();
        slot->engine = engine;
        slot->rows = rows;
        slot->connectString = prepare(engine, rows);
        if (!slot->connectString.isEmpty()) {
            QString value = slot->connectString;
            // The connect string goes between single quotes in dbParm, so quotes inside it are
            // doubled.
            value.replace(u"'"_s, u"''"_s);
            slot->trans.dbms = u"ODBC"_s;
            slot->trans.dbParm = u"ConnectString='%1'"_s.arg(value);
            slot->ok = slot->trans.connect() == 0;
        }
    }
    return *slot;
}

QSqlDatabase Database::plainConnection()
{
    const QString name = u"bench-plain-%1-%2"_s.arg(int(engine)).arg(rows);
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    sqlite_library::configureOnce();   // as in fill()
    QString plain = connectString;
    // Strips the settings that make the drivers deliver a result piece by piece. The patterns must
    // match the connect string's spelling, or the settings stay in force unnoticed.
    plain.remove(u";StepAPI=1"_s).remove(QRegularExpression(u";UseDeclareFetch=1;Fetch=\\d+"_s));
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, name);
    db.setDatabaseName(plain);
    if (!db.open())
        qWarning("bench data: %s", qPrintable(db.lastError().text()));
    return db;
}

void closeAll()
{
    all().clear();
    for (const QString &name : QSqlDatabase::connectionNames()) {
        if (name.startsWith(u"bench-plain-"_s)) {
            // The false keeps Qt from opening a closed connection just to close it. The temporary
            // handle is gone by the next statement, as removeDatabase() requires.
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
}

void evictCaches()
{
    // 256 MB: several times the last-level cache of any machine this runs on. Each line is
    // read and written; the buffer outlives the call, so the writes are not optimised away.
    static std::vector<std::uint64_t> buffer(std::size_t(32) << 20, 1);
    // Eight elements of eight bytes make a step of 64 bytes, the usual cache line. The buffer
    // counts in heapInUse() from the first call on, so that call must not fall inside a heap
    // measurement.
    for (std::size_t i = 0; i < buffer.size(); i += 8)
        ++buffer[i];
}

std::size_t heapInUse()
{
    // Large blocks come straight from mmap and are counted apart from the arenas.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

std::size_t resident()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field is the resident size in pages: 5000 pages of 4096 bytes are 20 480 000
    // bytes.
    return fields.size() > 1 ? std::size_t(fields[1].toULongLong()) * std::size_t(sysconf(_SC_PAGESIZE)) : 0;
}

std::size_t residentAfterTrim()
{
    malloc_trim(0);
    return resident();
}

struct PeakHeap::Sampler
{
    std::atomic<bool> stop{false};
    std::size_t start = 0;
    std::atomic<std::size_t> peak{0};
    std::thread thread;
};

PeakHeap::PeakHeap()
    : m_sampler(std::make_unique<Sampler>())
{
    m_sampler->start = heapInUse();
    m_sampler->peak = m_sampler->start;
    // The thread gets a plain pointer to the Sampler, which is on the heap and outlives it because
    // the destructor joins. Once the thread runs, it alone writes peak, so the separate test and
    // store cannot lose a higher value.
    m_sampler->thread = std::thread([s = m_sampler.get()] {
        while (!s->stop) {
            const std::size_t now = heapInUse();
            if (now > s->peak)
                s->peak = now;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
}

PeakHeap::~PeakHeap()
{
    // stop must be set before join(), or the loop would never end; the wait lasts up to one sleep
    // of 2 ms.
    m_sampler->stop = true;
    m_sampler->thread.join();
}

double PeakHeap::growth() const
{
    const std::size_t now = heapInUse();
    // The present count is included because the last sample may be 2 ms old. As peak begins at
    // start, the result is never negative.
    return double(std::max<std::size_t>(m_sampler->peak, now)) - double(m_sampler->start);
}

} // namespace BenchData
