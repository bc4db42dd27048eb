// The engine on a database: retrieve, status, update, conflicts, retries, filter and sort,
// full state, children. Runs on SQLite and on PostgreSQL.
#include "runtime/dw/datastore.h"
#include "runtime/dw/expression.h"
#include "runtime/sql/transaction.h"
#include "test_database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace dw;

namespace {

// The select takes one order by number or every order when the argument is '*'. It has no ORDER
// BY, so which order lands in row 1 is open: a test that needs a fixed row sets a sort or looks at
// sd_id first. The column sequence matters too, since status() addresses sd_addr as column 3.
const QString headerSyntax = uR"json({
  "table": {
    "columns": [
      { "name": "sd_id", "dbname": "sendw.sd_id", "type": "char(5)", "key": true, "update": true },
      { "name": "sd_name", "dbname": "sendw.sd_name", "type": "char(30)", "update": true, "tab": 30,
        "edit": { "style": "dddw", "dddw": "test_provide_list", "display": "cust_name", "data": "cust_name",
                  "nilisnull": true } },
      { "name": "sd_addr", "dbname": "sendw.sd_addr", "type": "char(30)", "update": true, "tab": 50 },
      { "name": "sd_date", "dbname": "sendw.sd_date", "type": "date", "update": true },
      { "name": "sd_status", "dbname": "sendw.sd_status", "type": "char(8)", "update": true }
    ],
    "select": "SELECT sd_id, sd_name, sd_addr, sd_date, sd_status FROM sendw WHERE sd_id = :psdid OR :psdid = '*'",
    "arguments": [ { "name": "psdid" } ],
    "update": "sendw",
    "where": "key_modified"
  },
  "bands": { "detail": 500 },
  "objects": [
    { "type": "column", "name": "sd_name", "column": "sd_name", "x": 334, "y": 136, "width": 992, "height": 72 }
  ]
})json"_s;

// Unlike the header this definition has a key of two columns, sdd_order being one that the tests
// renumber, and its select orders by that number, so row n of order 00001 is line n as seeded. The
// protect expression gives 1 for a row whose rpl_id is NULL and 0 otherwise.
const QString linesSyntax = uR"json({
  "style": "grid",
  "table": {
    "columns": [
      { "name": "sd_id", "dbname": "sendw_detail.sd_id", "type": "char(5)", "key": true, "update": true },
      { "name": "sdd_order", "dbname": "sendw_detail.sdd_order", "type": "long", "key": true, "update": true },
      { "name": "sdd_rmk", "dbname": "sendw_detail.sdd_rmk", "type": "char(30)", "update": true, "tab": 20 },
      { "name": "rpl_id", "dbname": "sendw_detail.rpl_id", "type": "char(8)", "update": true }
    ],
    "select": "SELECT sd_id, sdd_order, sdd_rmk, rpl_id FROM sendw_detail WHERE sd_id = :psdid ORDER BY sdd_order",
    "arguments": [ { "name": "psdid" } ],
    "update": "sendw_detail",
    "where": "key"
  },
  "bands": { "header": 76, "detail": 72 },
  "objects": [
    { "type": "column", "name": "sdd_rmk", "column": "sdd_rmk", "x": 1797, "width": 434, "height": 72,
      "protect": { "value": "0", "expression": "if(isnull( rpl_id ),1,0)" } }
  ]
})json"_s;

// The lines without their remark.
const QString linesWithoutRemarkSyntax = uR"json({
  "table": {
    "columns": [
      { "name": "sd_id", "dbname": "sendw_detail.sd_id", "type": "char(5)", "key": true, "update": true },
      { "name": "sdd_order", "dbname": "sendw_detail.sdd_order", "type": "long", "key": true, "update": true },
      { "name": "rpl_id", "dbname": "sendw_detail.rpl_id", "type": "char(8)", "update": true }
    ],
    "select": "SELECT sd_id, sdd_order, rpl_id FROM sendw_detail WHERE sd_id = :psdid ORDER BY sdd_order",
    "arguments": [ { "name": "psdid" } ],
    "update": "sendw_detail",
    "where": "key"
  }
})json"_s;

// The supplier list behind the drop-down of sd_name. It names no update table and takes no
// argument, so a child can fill it as soon as it has a transaction. The class in its WHERE must
// match the customer rows that the tests insert, or the list stays empty.
const QString provideSyntax = uR"json({
  "style": "grid",
  "table": {
    "columns": [
      { "name": "cust_id", "dbname": "customer.cust_id", "type": "char(5)" },
      { "name": "cust_name", "dbname": "customer.cust_name", "type": "char(30)" }
    ],
    "select": "SELECT cust_id, cust_name FROM customer WHERE cust_class = '供货商家' ORDER BY cust_name"
  }
})json"_s;

// One connected session. The constructor reports no failure itself: init() looks at sqlCode() for
// the shared desk, and a test that makes a second one notices by its first retrieve.
struct Desk
{
    Transaction trans;
    explicit Desk(const TestDatabase &db)
    {
        trans.dbms = u"ODBC"_s;
        trans.dbParm = db.dbParm();
        trans.connect();
    }
};

// Two stores of the lines, the first holding three new ones, R1 to R3.
void threeNewLines(DataStore &source, DataStore &target)
{
    // A failing QCOMPARE returns from this helper only, not from the test that called it. Callers
    // therefore ask QTest::currentTestFailed() afterwards and stop there.
    QCOMPARE(source.create(linesSyntax), 1);
    QCOMPARE(target.create(linesSyntax), 1);
    // insertRow(0) appends and returns the number of the new row, which setItem uses at once. Only
    // rpl_id is set; sd_id, sdd_order and sdd_rmk stay NULL and unmodified, which
    // rowsCopyAsNewRows() relies on.
    for (int i = 1; i <= 3; ++i)
        source.setItem(source.insertRow(0), u"rpl_id"_s, u"R%1"_s.arg(i));
}

// Every row of the buffer holds the same values, originals and statuses in both stores.
void compareRows(const DataStore &copy, const DataStore &source, Buffer buffer)
{
    // The counts come first: with unequal counts the helper returns here, so the loop below never
    // asks the copy for a row it does not have.
    QCOMPARE(copy.rowCount(buffer), source.rowCount(buffer));
    for (int r = 1; r <= source.rowCount(buffer); ++r) {
        // Column 0 stands for the row as a whole, while real columns count from 1. The row's
        // status is compared apart from those of its columns, because a row can be NewModified
        // without one modified column.
        QCOMPARE(copy.getItemStatus(r, 0, buffer), source.getItemStatus(r, 0, buffer));
        for (int c = 1; c <= source.columnCount(); ++c) {
            QCOMPARE(copy.item(r, c, buffer), source.item(r, c, buffer));
            // The last argument asks for the original value instead of the current one. Two stores
            // can show the same data and still differ here, and would then send different WHERE
            // clauses on update.
            QCOMPARE(copy.item(r, c, buffer, true), source.item(r, c, buffer, true));
            QCOMPARE(copy.getItemStatus(r, c, buffer), source.getItemStatus(r, c, buffer));
        }
    }
}

// Every database error of the store goes into `reported`, taken over by the handler (no
// standard report).
void collectErrors(DataStore &ds, QList<DbError> &reported)
{
    // The lambda keeps a reference to the caller's list, so the list has to be alive whenever the
    // store can raise an error. Both are locals of the same test.
    ds.setDbErrorHandler([&reported](const DbError &e) {
        reported.append(e);
        return 1;
    });
}

// Order 00001's stored lines as "number:repair order:remark", in line order.
QStringList storedLines(const TestDatabase &db)
{
    QSqlQuery q(db.db());
    q.exec(u"SELECT sdd_order, rpl_id, sdd_rmk FROM sendw_detail WHERE sd_id = '00001' ORDER BY sdd_order"_s);
    QStringList stored;
    while (q.next())
        stored.append(u"%1:%2:%3"_s.arg(q.value(0).toInt()).arg(q.value(1).toString(), q.value(2).toString()));
    return stored;
}

} // namespace

// Qt Test runs the private slots in turn and calls init() and cleanup() around each one, and again
// for each data row. A slot ending in _data supplies the rows of the slot with the same name
// before it. No test sees what another has written.
class TestDataStore : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void retrieveValues();
    void retrieveErrors();
    void retrieveManyRows_data();
    void retrieveManyRows();
    void retrieveLostMidway();
    void status_data();
    void status();
    void updateStatements();
    void updateWhereKeepsOthersChanges();
    void conflictBetweenDesks_data();
    void conflictBetweenDesks();
    void retryAfterRollback();
    void explicitResetAfterCommit();
    void renumberedKeys();
    void renumberedKeyCycle();
    void keyCycleNeedsEveryColumn();
    void filterAndSortAcrossRetrieve();
    void findWithQuotedText_data();
    void findWithQuotedText();
    void findThreeValued_data();
    void findThreeValued();
    void protectPerRow();
    void fullStateRoundTrip();
    void directCopyMatchesFullState();
    void rowsOutOfRange();
    void childAndDataObject();
    void rowsCopyAsNewRows();
    void sharedRowsFilteredAndSortedApart();
    void copiesKeepApart_data();
    void copiesKeepApart();

private:
    bool seedOrders(const TestDatabase &db);
    // Rows 1..rows of the shipment B0001's lines, their remark and order number as given.
    bool insertLines(int rows, const std::function<QVariant(int)> &remark,
                     const std::function<QString(int)> &rplId);
    // A store of the definition, bound to the desk's transaction.
    void open(DataStore &ds, const QString &syntax);
    // The two stored orders, sorted by their number.
    void openHeadersById(DataStore &ds);
    // The header store with a supplier, two retrieved orders, one changed and one deleted, and
    // a new order 00009 inserted in front.
    void openChangedHeaders(DataStore &ds);

    // Declared before the desk so that members, destroyed in reverse order, let the session go
    // before the database it is connected to.
    std::unique_ptr<TestDatabase> m_db;   // fresh for every test, with two orders
    std::unique_ptr<Desk> m_desk;
};

void TestDataStore::initTestCase()
{
    // The loader is set on the class, not on one store, so it serves setDataObject() and the
    // drop-down children alike. A name it does not know gives an empty text and, where the caller
    // passed a place for it, an error message; childAndDataObject() expects -1 from that case.
    DataStore::setDefinitionLoader([](const QString &name, QString *error) -> QString {
        if (name == u"test_provide_list"_s)
            return provideSyntax;
        if (name == u"test_lines"_s)
            return linesSyntax;
        if (error)
            *error = u"no such definition"_s;
        return {};
    });
}

void TestDataStore::init()
{
    m_db = std::make_unique<TestDatabase>();
    // If one of these checks fails, Qt Test skips the test function, so the tests can take a
    // seeded database and a connected desk for granted.
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    QVERIFY(seedOrders(*m_db));
    m_desk = std::make_unique<Desk>(*m_db);
    QCOMPARE(m_desk->trans.sqlCode(), 0);
}

void TestDataStore::cleanup()
{
    // The desk goes first, since its transaction is connected to the database that the next line
    // destroys. The stores that point to the transaction are locals of the test function and are
    // already gone by now.
    m_desk.reset();
    m_db.reset();
}

void TestDataStore::open(DataStore &ds, const QString &syntax)
{
    QCOMPARE(ds.create(syntax), 1);
    // The store is given the address of the transaction, so m_desk has to stay in place as long as
    // the store may use it. A test that needs a store without a transaction calls create() itself.
    ds.setTransObject(&m_desk->trans);
}

void TestDataStore::openHeadersById(DataStore &ds)
{
    open(ds, headerSyntax);
    // The sort is set before the read because retrieve() applies it: 00001 becomes row 1 and 00002
    // row 2, whatever order the database returns them in. The find tests count on these numbers.
    ds.setSort(u"sd_id"_s);
    QCOMPARE(ds.retrieve({u"*"_s}), 2);
}

void TestDataStore::openChangedHeaders(DataStore &ds)
{
    // This customer is the single row that the sd_name drop-down will list once a test asks for
    // the child.
    QVERIFY(m_db->exec(u"INSERT INTO customer (cust_id, cust_name, cust_class) VALUES ('C0001', '甲供应', '供货商家')"_s));
    open(ds, headerSyntax);
    QCOMPARE(ds.retrieve({u"*"_s}), 2);
    // The three edits leave one row of each kind: row 1 is DataModified, the other retrieved row
    // sits in the Delete buffer, and 00009, appended by insertRow(0), becomes row 2 as
    // NewModified. Which retrieved order is kept depends on the database, so callers must not name
    // it.
    QCOMPARE(ds.setItem(1, u"sd_addr"_s, u"改过"_s), 1);
    QCOMPARE(ds.deleteRow(2), 1);
    ds.setItem(ds.insertRow(0), u"sd_id"_s, u"00009"_s);
}

bool TestDataStore::seedOrders(const TestDatabase &db)
{
    const QString header = u"INSERT INTO sendw (sd_id, sd_name, sd_addr, sd_date, sd_status) VALUES (?, ?, ?, ?, ?)"_s;
    // The second order carries the awkward values: a name with a single quote, a tilde and a
    // double quote, and an address that is a NULL typed as text. Tests on quoting and on NULL
    // logic are built on it.
    bool ok = db.exec(header, {u"00001"_s, u"华东供应商"_s, u"上海"_s, QDate(2024, 3, 5), u"等待处理"_s})
        && db.exec(header, {u"00002"_s, u"北方'商~行\""_s, QVariant(QMetaType::fromType<QString>()),
                            QDate(2024, 1, 2), u"已经发货"_s});
    for (int i = 1; i <= 5; ++i) {
        // Only order 00001 gets lines. The number is put behind six zeros without padding, so the
        // eight characters of rpl_id hold for one-digit numbers only. After a first failure `ok
        // &&` skips the remaining inserts.
        ok = ok && db.exec(u"INSERT INTO sendw_detail (sd_id, sdd_order, sdd_rmk, rpl_id) VALUES (?, ?, ?, ?)"_s,
                           {u"00001"_s, i, u"备注%1"_s.arg(i), u"R000000%1"_s.arg(i)});
    }
    return ok;
}

void TestDataStore::retrieveValues()
{
    Desk &desk = *m_desk;
    DataStore ds;
    open(ds, headerSyntax);
    QCOMPARE(ds.retrieve({u"*"_s}), 2);
    QCOMPARE(ds.getRow(), 1);
    // The select is unordered, so the test finds out which row holds 00002. The other row is then
    // 3 - row: with row = 2 that is 1, with row = 1 it is 2.
    const int row = ds.item(1, u"sd_id"_s).toString() == u"00002"_s ? 1 : 2;
    QCOMPARE(ds.getItemString(row, u"sd_name"_s), u"北方'商~行\""_s);
    QCOMPARE(ds.item(row, u"sd_addr"_s), QVariant());          // a typed NULL becomes NULL
    QCOMPARE(ds.item(row, u"sd_date"_s).typeId(), int(QMetaType::QDate));
    QCOMPARE(ds.getItemDate(row, u"sd_date"_s), QDate(2024, 1, 2));
    QCOMPARE(ds.getItemStatus(row, 0), ItemStatus::NotModified);
    // isnull() tells NULL from an empty text, a set typed null being NULL.
    QCOMPARE(ds.setItem(3 - row, u"sd_addr"_s, QString(u""_s)), 1);
    // find() returns the number of the first matching row in the range. The empty text just set in
    // the other row must not count as NULL, or that row could be the answer.
    QCOMPARE(ds.find(u"isnull(sd_addr)"_s, 1, 2), row);
    QCOMPARE(ds.find(u"not isnull(sd_addr) and sd_addr = ''"_s, 1, 2), 3 - row);
    // A filter that only tests for NULL reads the rows' NULL marks: the same answers.
    for (const auto &[filter, shown] : {std::pair{u"isnull(sd_addr)"_s, u"00002"_s},
                                        std::pair{u"not (isnull(sd_addr))"_s, u"00001"_s},
                                        std::pair{u"not not isnull(sd_addr)"_s, u"00002"_s}}) {
        // Each filter works on all rows of the store, not on those the filter before left visible:
        // the second one shows 00001, which the first had held back.
        QCOMPARE(ds.setFilter(filter), 1);
        QCOMPARE(ds.filter(), 1);
        QCOMPARE(ds.rowCount(), 1);
        QCOMPARE(ds.getItemString(1, u"sd_id"_s), shown);
    }
    QCOMPARE(ds.setFilter(QString()), 1);
    QCOMPARE(ds.filter(), 1);
    // With the filter cleared both rows are back in the places they had before the loop, so `row`
    // is valid again for the rest of the test.
    QCOMPARE(ds.getItemString(row, u"sd_id"_s), u"00002"_s);
    QCOMPARE(ds.setItem(3 - row, u"sd_addr"_s, QVariant(QMetaType::fromType<QString>())), 1);
    // Both addresses are NULL now. A search from 2 to 1 runs backwards and stops at row 2, where
    // one from 1 to 2 would give 1.
    QCOMPARE(ds.find(u"isnull(sd_addr)"_s, 2, 1), 2);

    // A retrieve replaces every row.
    QCOMPARE(ds.insertRow(0), 3);
    QCOMPARE(ds.retrieve({u"00001"_s}), 1);
    QCOMPARE(ds.rowCount(), 1);
    QCOMPARE(desk.trans.sqlCode(), 0);
    // Finding nothing is not an error: retrieve() gives 0 and not -1, the transaction tells it by
    // sqlCode 100, and with no row there is no current one, so getRow() is 0.
    QCOMPARE(ds.retrieve({u"99999"_s}), 0);
    QCOMPARE(desk.trans.sqlCode(), 100);
    QCOMPARE(ds.getRow(), 0);

    DataStore lines;
    open(lines, linesSyntax);
    QCOMPARE(lines.retrieve({u"00001"_s}), 5);
    // A column of type long arrives as a 64-bit integer, which is why the expected value is a
    // qlonglong: QVariant(3) would hold an int.
    QCOMPARE(lines.item(3, u"sdd_order"_s), QVariant(qlonglong(3)));
}

void TestDataStore::retrieveManyRows_data()
{
    QTest::addColumn<int>("longRow");      // a row whose remark is longer than its column, 0: none
    QTest::addColumn<int>("longLength");
    QTest::addColumn<int>("distinct");     // remarks repeat after this many rows, 0: never
    // The columns are longRow, longLength and distinct in that order. The long rows are placed in
    // the middle, one before the last and in the last row, so that an oversized text is met both
    // with rows still to come and at the very end.
    QTest::newRow("values of every kind") << 0 << 0 << 0;
    // Remarks that repeat are held once each, in tables that grow as they come.
    QTest::newRow("remarks repeating") << 0 << 0 << 700;
    // SQLite keeps a longer text than the column declares; it must arrive whole.
    QTest::newRow("a text past its width") << 1500 << 40 << 0;
    QTest::newRow("a text past any buffer") << 2999 << 5000 << 0;
    QTest::newRow("a text past a block of texts") << 3000 << 70000 << 0;
}

bool TestDataStore::insertLines(int rows, const std::function<QVariant(int)> &remark,
                                const std::function<QString(int)> &rplId)
{
    QSqlDatabase conn = m_db->db();
    // All rows go into one transaction with a statement prepared once. Otherwise SQLite would
    // commit each of the 3000 inserts by itself, which is far slower.
    if (!conn.transaction())
        return false;
    QSqlQuery insert(conn);
    if (!insert.prepare(u"INSERT INTO sendw_detail (sd_id, sdd_order, sdd_rmk, rpl_id) VALUES (?, ?, ?, ?)"_s))
        return false;
    for (int i = 1; i <= rows; ++i) {
        insert.bindValue(0, u"B0001"_s);
        insert.bindValue(1, i);
        // The callbacks get the row number counted from 1. The remark is a QVariant so that a
        // caller can hand in NULL, which a plain QString could not tell apart from an empty text.
        insert.bindValue(2, remark(i));
        insert.bindValue(3, rplId(i));
        if (!insert.exec()) {
            qWarning("%s", qPrintable(insert.lastError().text()));
            return false;
        }
    }
    return conn.commit();
}

void TestDataStore::retrieveManyRows()
{
    QFETCH(int, longRow);
    QFETCH(int, longLength);
    QFETCH(int, distinct);
    if (longRow > 0 && TestDatabase::isPostgreSql())
        QSKIP("PostgreSQL keeps no text longer than its column");
    constexpr int Rows = 3000;
    const QString longText(longLength, u'长');
    // The quotes and the tilde in each remark check that texts pass through unchanged. With
    // distinct = 700, rows 1, 701 and 1401 all get the text of number 1; with 0 every row has a
    // text of its own.
    const auto remark = [distinct](int i) { return u"备注%1'\"~"_s.arg(distinct ? i % distinct : i); };
    // The order of the cases decides where they overlap: the long text wins over the others, and
    // row 77, divisible by both 7 and 11, is NULL and not empty. The loop that checks the result
    // has to ask in the same order.
    QVERIFY(insertLines(Rows, [&](int i) {
        return i == longRow ? QVariant(longText)
            : i % 7 == 0    ? QVariant(QMetaType::fromType<QString>())
            : i % 11 == 0   ? QVariant(QString(u""_s))
                            : QVariant(remark(i));
    }, [](int i) { return u"R%1"_s.arg(i, 7, 10, QChar(u'0')); }));

    DataStore ds;
    open(ds, linesSyntax);
    QCOMPARE(ds.retrieve({u"B0001"_s}), Rows);
    for (int i = 1; i <= Rows; ++i) {
        QCOMPARE(ds.item(i, u"sdd_order"_s), QVariant(qlonglong(i)));
        // Kept as a QVariant because NULL and the empty text differ in type here: NULL is an
        // invalid QVariant, an empty remark is a valid one holding a string. toString() would make
        // both of them empty.
        const QVariant rmk = ds.item(i, u"sdd_rmk"_s);
        if (i == longRow)
            QCOMPARE(rmk.toString(), longText);
        else if (i % 7 == 0)
            QCOMPARE(rmk, QVariant());
        else if (i % 11 == 0)
            QCOMPARE(rmk, QVariant(QString()));
        else
            QCOMPARE(rmk.toString(), remark(i));
        QCOMPARE(ds.getItemString(i, u"rpl_id"_s), u"R%1"_s.arg(i, 7, 10, QChar(u'0')));
    }
    // Values handed out keep their texts once the rows are let go.
    const QVariant item = ds.item(2, u"sdd_rmk"_s);
    // Row 3 has an rpl_id, so the expression takes its last branch and gives R0000003. Together
    // with the remark of row 2, neither NULL nor empty nor long, this gives one value read
    // directly and one computed, both looked at only after reset().
    const QVariant evaluated = ds.evaluate(u"if(isnull(rpl_id), sdd_rmk, rpl_id)"_s, 3);
    QCOMPARE(ds.reset(), 1);
    QCOMPARE(item.toString(), u"备注2'\"~"_s);
    QCOMPARE(evaluated.toString(), u"R0000003"_s);
}

void TestDataStore::retrieveLostMidway()
{
    if (!TestDatabase::isPostgreSql())
        QSKIP("the embedded database has no session that the server could end");
    constexpr int Rows = 3000;
    const auto rplId = [](int i) { return u"R%1"_s.arg(i, 7, 10, QChar(u'0')); };
    QVERIFY(insertLines(Rows, [](int i) { return QVariant(u"备注%1"_s.arg(i)); }, rplId));

    DataStore ds;
    open(ds, linesSyntax);
    QList<DbError> reported;
    collectErrors(ds, reported);
    // The undisturbed read shows that the data and the statement are fine, and it fills the store.
    // The failing read that follows has to remove these 3000 rows as well.
    QCOMPARE(ds.retrieve({u"B0001"_s}), Rows);
    // The server ends the session as it reaches the 2 500th row, in the third block of the read
    // (1 024 rows a block): rows come as they are scanned, so the first blocks were handed over.
    QCOMPARE(ds.modify(u"datawindow.table.select='SELECT sd_id, sdd_order, sdd_rmk, CASE WHEN sdd_order = 2500 "
                       "THEN CAST(pg_terminate_backend(pg_backend_pid()) AS varchar) ELSE rpl_id END "
                       "FROM sendw_detail WHERE sd_id = :psdid'"_s),
             QString());
    QCOMPARE(ds.retrieve({u"B0001"_s}), -1);
    QCOMPARE(reported.size(), 1);
    QCOMPARE(reported.first().cause, Transaction::Cause::ConnectionLost);
    QCOMPARE(ds.rowCount(), 0);   // no part of the read is shown as if it were all

    // Once the action has ended, the next read reconnects and brings every row.
    QTRY_VERIFY(m_desk->trans.ensureConnected());
    QCOMPARE(ds.modify(u"datawindow.table.select='SELECT sd_id, sdd_order, sdd_rmk, rpl_id FROM sendw_detail "
                       "WHERE sd_id = :psdid ORDER BY sdd_order'"_s),
             QString());
    QCOMPARE(ds.retrieve({u"B0001"_s}), Rows);
    QCOMPARE(ds.getItemString(Rows, u"rpl_id"_s), rplId(Rows));
}

void TestDataStore::retrieveErrors()
{
    Desk &desk = *m_desk;
    DataStore ds;
    // Created without open(), which would bind a transaction at once: the first retrieve has to
    // run without one. The handler is set before it, so that this failure is counted too.
    QCOMPARE(ds.create(headerSyntax), 1);
    QList<DbError> reported;
    collectErrors(ds, reported);
    QCOMPARE(ds.retrieve({u"1"_s}), -1);   // no transaction yet
    ds.setTransObject(&desk.trans);
    QCOMPARE(ds.retrieve(), -1);           // the argument is missing
    // modify() answers success with an empty text. It accepts a select on a table that does not
    // exist; the failure shows only when retrieve() sends the statement.
    QCOMPARE(ds.modify(u"datawindow.table.select='SELECT nothing FROM nowhere'"_s), QString());
    QCOMPARE(ds.retrieve({u"1"_s}), -1);
    // One report for each of the three failed reads, also for the two that failed before any
    // statement could run.
    QCOMPARE(reported.size(), 3);
    QVERIFY(!reported.last().text.isEmpty());
    QCOMPARE(reported.last().statement, u"SELECT nothing FROM nowhere"_s);
    QCOMPARE(desk.trans.sqlCode(), -1);
}

void TestDataStore::status_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("rowStatus");
    QTest::addColumn<int>("addrStatus");
    // r: retrieved row 1; i: insert a row and work on it; s: setitem sd_addr; n: setitem NULL;
    // 0: setitemstatus row NotModified; c: setitemstatus sd_addr NotModified; m: setitemstatus
    // row DataModified
    QTest::newRow("retrieved") << u"r"_s << int(ItemStatus::NotModified) << int(ItemStatus::NotModified);
    QTest::newRow("retrieved, set") << u"rs"_s << int(ItemStatus::DataModified) << int(ItemStatus::DataModified);
    QTest::newRow("retrieved, set NULL") << u"rn"_s << int(ItemStatus::DataModified) << int(ItemStatus::DataModified);
    QTest::newRow("retrieved, set, row reset") << u"rs0"_s << int(ItemStatus::NotModified)
                                               << int(ItemStatus::NotModified);
    // Row and item are reset by different steps in this case and the one before, with the same
    // outcome: sd_addr was the row's only change, so taking it back makes the whole row
    // NotModified.
    QTest::newRow("retrieved, set, item reset") << u"rsc"_s << int(ItemStatus::NotModified)
                                                << int(ItemStatus::NotModified);
    // Marking the row works downwards as well: sd_addr becomes DataModified although no value was
    // set.
    QTest::newRow("retrieved, row marked") << u"rm"_s << int(ItemStatus::DataModified)
                                           << int(ItemStatus::DataModified);
    QTest::newRow("new") << u"i"_s << int(ItemStatus::New) << int(ItemStatus::NotModified);
    QTest::newRow("new, set") << u"is"_s << int(ItemStatus::NewModified) << int(ItemStatus::DataModified);
    // The column of a new row is NULL already, yet setting it to NULL counts as a change, so the
    // row moves from New to NewModified. What matters is the setItem call, not a difference in
    // value.
    QTest::newRow("new, set NULL") << u"in"_s << int(ItemStatus::NewModified) << int(ItemStatus::DataModified);
}

void TestDataStore::status()
{
    QFETCH(QString, steps);
    QFETCH(int, rowStatus);
    QFETCH(int, addrStatus);
    DataStore ds;
    open(ds, headerSyntax);
    int row = 0;
    // The letters run from left to right on one store. The first has to be r or i, as these two
    // set `row` for the steps after them; a letter without a case would pass unnoticed.
    for (const QChar step : steps) {
        switch (step.unicode()) {
        case 'r': QCOMPARE(ds.retrieve({u"00001"_s}), 1); row = 1; break;
        case 'i': row = ds.insertRow(0); break;
        case 's': QCOMPARE(ds.setItem(row, u"sd_addr"_s, u"南京"_s), 1); break;
        case 'n': QCOMPARE(ds.setItem(row, u"sd_addr"_s, QVariant()), 1); break;
        case '0': QCOMPARE(ds.setItemStatus(row, 0, Buffer::Primary, ItemStatus::NotModified), 1); break;
        // Column 3 is sd_addr, after sd_id and sd_name. The step before it passes 0 in the same
        // place and so resets the whole row.
        case 'c': QCOMPARE(ds.setItemStatus(row, 3, Buffer::Primary, ItemStatus::NotModified), 1); break;
        case 'm': QCOMPARE(ds.setItemStatus(row, 0, Buffer::Primary, ItemStatus::DataModified), 1); break;
        }
    }
    QCOMPARE(int(ds.getItemStatus(row, 0)), rowStatus);
    QCOMPARE(int(ds.getItemStatus(row, 3)), addrStatus);
}

void TestDataStore::updateStatements()
{
    const TestDatabase &db = *m_db;
    DataStore ds;
    open(ds, headerSyntax);
    QCOMPARE(ds.retrieve({u"*"_s}), 2);
    // Here the rows have already been read, so the sort has to be carried out by sort(). From then
    // on row 1 is 00001 and row 2 is 00002, as the steps below assume.
    ds.setSort(u"sd_id A"_s);
    ds.sort();
    // Row 1 changed, row 2 deleted, a new row inserted, an inserted row deleted again.
    QCOMPARE(ds.setItem(1, u"sd_addr"_s, u"杭州"_s), 1);
    QCOMPARE(ds.setItem(1, u"sd_name"_s, QVariant()), 1);
    QCOMPARE(ds.deleteRow(2), 1);
    const int added = ds.insertRow(0);
    QCOMPARE(ds.setItem(added, u"sd_id"_s, u"00003"_s), 1);
    QCOMPARE(ds.setItem(added, u"sd_date"_s, QDate(2024, 6, 1)), 1);
    const int blank = ds.insertRow(0);
    QCOMPARE(ds.deleteRow(blank), 1);
    // Two rows were deleted but only one is counted. The blank row never came from the database,
    // so nothing has to be deleted there and it does not enter the Delete buffer.
    QCOMPARE(ds.deletedCount(), 1);

    QCOMPARE(ds.update(), 1);
    // Two seeded orders, less 00002, plus 00003. The queries that follow check each of the three
    // statements by itself, along with a column the user left alone, sd_status, which must keep
    // its value.
    QCOMPARE(db.count(u"sendw"_s), 2);
    QCOMPARE(db.value(u"SELECT sd_addr FROM sendw WHERE sd_id = '00001'"_s).toString(), u"杭州"_s);
    QVERIFY(db.value(u"SELECT sd_name FROM sendw WHERE sd_id = '00001'"_s).isNull());
    QCOMPARE(db.value(u"SELECT sd_status FROM sendw WHERE sd_id = '00001'"_s).toString(), u"等待处理"_s);
    QCOMPARE(db.value(u"SELECT sd_date FROM sendw WHERE sd_id = '00003'"_s).toDate(), QDate(2024, 6, 1));
    QCOMPARE(db.value(u"SELECT COUNT(*) FROM sendw WHERE sd_id = '00002'"_s).toInt(), 0);
    // Status reset: nothing pending, a second update writes nothing and succeeds.
    QCOMPARE(ds.deletedCount(), 0);
    QCOMPARE(ds.getItemStatus(1, 0), ItemStatus::NotModified);
    QCOMPARE(ds.getItemStatus(2, 0), ItemStatus::NotModified);
    // Emptying the table behind the store's back makes any statement of the second update show. An
    // INSERT would leave a row behind, and an UPDATE would match none and be refused as a
    // conflict.
    QVERIFY(db.exec(u"DELETE FROM sendw"_s));
    QCOMPARE(ds.update(), 1);
    QCOMPARE(db.count(u"sendw"_s), 0);
}

void TestDataStore::updateWhereKeepsOthersChanges()
{
    const TestDatabase &db = *m_db;
    DataStore ds;
    open(ds, headerSyntax);
    QCOMPARE(ds.retrieve({u"00001"_s}), 1);
    // Another desk changes a column this one leaves alone: no conflict, both changes stay.
    QVERIFY(db.exec(u"UPDATE sendw SET sd_status = '已经发货' WHERE sd_id = '00001'"_s));
    QCOMPARE(ds.setItem(1, u"sd_addr"_s, u"广州"_s), 1);
    // With "key_modified" the WHERE holds the key and the old values of the changed columns, here
    // sd_id '00001' and sd_addr '上海'. The status that the other desk changed is not in it, so the
    // row is still found.
    QCOMPARE(ds.update(), 1);
    QCOMPARE(db.value(u"SELECT sd_status FROM sendw WHERE sd_id = '00001'"_s).toString(), u"已经发货"_s);
    QCOMPARE(db.value(u"SELECT sd_addr FROM sendw WHERE sd_id = '00001'"_s).toString(), u"广州"_s);
}

void TestDataStore::conflictBetweenDesks_data()
{
    QTest::addColumn<bool>("secondDeletes");
    QTest::newRow("both change the row") << false;
    QTest::newRow("one changes, the other deletes") << true;
}

void TestDataStore::conflictBetweenDesks()
{
    QFETCH(bool, secondDeletes);
    const TestDatabase &db = *m_db;
    Desk &deskA = *m_desk;
    Desk deskB(db);
    DataStore a, b;
    // Both stores read the order before either one writes, so both hold '上海' as the original
    // address. Reading b after a's update would leave no conflict to test.
    for (auto [ds, desk] : {std::pair{&a, &deskA}, std::pair{&b, &deskB}}) {
        QCOMPARE(ds->create(headerSyntax), 1);
        ds->setTransObject(&desk->trans);
        QCOMPARE(ds->retrieve({u"00001"_s}), 1);
    }
    QList<DbError> reported;
    collectErrors(b, reported);
    QCOMPARE(a.setItem(1, u"sd_addr"_s, u"甲地址"_s), 1);
    QCOMPARE(a.update(), 1);
    if (secondDeletes)
        QCOMPARE(b.deleteRow(1), 1);
    else
        QCOMPARE(b.setItem(1, u"sd_addr"_s, u"乙地址"_s), 1);
    // a has stored '甲地址', so b's condition on the old address matches no row. The deletion is
    // refused as well, though b changed no column there: the key alone does not let a DELETE
    // through.
    QCOMPARE(b.update(), -1);
    QCOMPARE(reported.size(), 1);
    // The conflict is reported with the code -3 in the error, while the transaction shows the
    // general -1. The handler is called once although b has only this one row to write.
    QCOMPARE(reported[0].code, -3);
    QVERIFY(!reported[0].statement.isEmpty());
    QCOMPARE(deskB.trans.sqlCode(), -1);
    QCOMPARE(db.value(u"SELECT sd_addr FROM sendw WHERE sd_id = '00001'"_s).toString(), u"甲地址"_s);
    QCOMPARE(db.count(u"sendw"_s), 2);
    // The refused change is still pending.
    if (secondDeletes)
        QCOMPARE(b.deletedCount(), 1);
    else
        QCOMPARE(b.getItemStatus(1, 0), ItemStatus::DataModified);
}

void TestDataStore::retryAfterRollback()
{
    const TestDatabase &db = *m_db;
    Desk &desk = *m_desk;
    DataStore header, lines;
    QCOMPARE(header.create(headerSyntax), 1);
    QCOMPARE(lines.create(linesSyntax), 1);
    header.setTransObject(&desk.trans);
    lines.setTransObject(&desk.trans);
    // Errors are expected in this test; returning 1 takes them over, as collectErrors() does, but
    // here nobody needs their text.
    header.setDbErrorHandler([](const DbError &) { return 1; });
    lines.setDbErrorHandler([](const DbError &) { return 1; });
    QCOMPARE(header.retrieve({u"00001"_s}), 1);
    QCOMPARE(lines.retrieve({u"00001"_s}), 5);

    QCOMPARE(header.setItem(1, u"sd_addr"_s, u"重试地址"_s), 1);
    const int line = lines.insertRow(0);
    QCOMPARE(lines.setItem(line, u"sd_id"_s, u"00001"_s), 1);
    QCOMPARE(lines.setItem(line, u"sdd_order"_s, 6), 1);
    // rpl_id NULL: the line's INSERT fails (NOT NULL).

    desk.trans.setAutoCommit(false);
    // Header and lines share one transaction. The header is written, then the lines fail, and the
    // rollback takes back the header's row too. Its status must therefore still say DataModified,
    // or a second update would skip it and the new address would be lost without a message.
    QCOMPARE(header.update(), 1);
    QCOMPARE(lines.update(), -1);
    desk.trans.rollback();
    desk.trans.setAutoCommit(true);
    QCOMPARE(db.value(u"SELECT sd_addr FROM sendw WHERE sd_id = '00001'"_s).toString(), u"上海"_s);
    QCOMPARE(header.getItemStatus(1, 0), ItemStatus::DataModified);
    QCOMPARE(lines.getItemStatus(line, 0), ItemStatus::NewModified);

    // The retry writes everything, and the status is reset only by the COMMIT.
    QCOMPARE(lines.setItem(line, u"rpl_id"_s, u"R0000006"_s), 1);
    desk.trans.setAutoCommit(false);
    QCOMPARE(header.update(), 1);
    QCOMPARE(lines.update(), 1);
    // Between update() and commit() the row still counts as changed although it has been written.
    // This is what makes a rollback at this point harmless to the pending changes.
    QCOMPARE(header.getItemStatus(1, 0), ItemStatus::DataModified);
    QCOMPARE(desk.trans.commit(), 0);
    desk.trans.setAutoCommit(true);
    QCOMPARE(header.getItemStatus(1, 0), ItemStatus::NotModified);
    QCOMPARE(lines.getItemStatus(line, 0), ItemStatus::NotModified);
    QCOMPARE(db.value(u"SELECT sd_addr FROM sendw WHERE sd_id = '00001'"_s).toString(), u"重试地址"_s);
    QCOMPARE(db.value(u"SELECT rpl_id FROM sendw_detail WHERE sd_id = '00001' AND sdd_order = 6"_s).toString(),
             u"R0000006"_s);
}

void TestDataStore::explicitResetAfterCommit()
{
    const TestDatabase &db = *m_db;
    Desk &desk = *m_desk;
    DataStore ds;
    open(ds, headerSyntax);
    QCOMPARE(ds.retrieve({u"00001"_s}), 1);
    QCOMPARE(ds.setItem(1, u"sd_addr"_s, u"北京"_s), 1);
    desk.trans.setAutoCommit(false);
    // The second argument is false, so this update leaves the status to the caller, and even the
    // commit does not touch it, unlike in retryAfterRollback(). Until resetUpdate() is called
    // another update would write the same row again.
    QCOMPARE(ds.update(true, false), 1);
    QCOMPARE(desk.trans.commit(), 0);
    desk.trans.setAutoCommit(true);
    QCOMPARE(ds.getItemStatus(1, 0), ItemStatus::DataModified);
    QCOMPARE(ds.resetUpdate(), 1);
    QCOMPARE(ds.getItemStatus(1, 0), ItemStatus::NotModified);
    QCOMPARE(db.value(u"SELECT sd_addr FROM sendw WHERE sd_id = '00001'"_s).toString(), u"北京"_s);
}

void TestDataStore::renumberedKeys()
{
    const TestDatabase &db = *m_db;
    DataStore lines;
    open(lines, linesSyntax);
    QCOMPARE(lines.retrieve({u"00001"_s}), 5);
    // Lines 2 and 4 go, a new line is added; the rest is numbered 1..n as shown.
    QCOMPARE(lines.deleteRow(4), 1);
    QCOMPARE(lines.deleteRow(2), 1);
    const int added = lines.insertRow(0);
    QCOMPARE(lines.setItem(added, u"sd_id"_s, u"00001"_s), 1);
    QCOMPARE(lines.setItem(added, u"rpl_id"_s, u"R0000009"_s), 1);
    for (int i = 1; i <= lines.rowCount(); ++i)
        QCOMPARE(lines.setItem(i, u"sdd_order"_s, i), 1);
    QCOMPARE(lines.update(), 1);

    QCOMPARE(storedLines(db), (QStringList{u"1:R0000001:备注1"_s, u"2:R0000003:备注3"_s, u"3:R0000005:备注5"_s,
                                           u"4:R0000009:"_s}));
}

void TestDataStore::renumberedKeyCycle()
{
    // Lines shown in another order than their numbers, numbered as shown: the numbers swap
    // places, which no order of UPDATEs gets past the key; every value survives the move.
    const TestDatabase &db = *m_db;
    DataStore lines;
    open(lines, linesSyntax);
    QCOMPARE(lines.retrieve({u"00001"_s}), 5);
    const QList<int> renumbered = {3, 1, 2, 5, 4};
    for (int i = 0; i < renumbered.size(); ++i)
        QCOMPARE(lines.setItem(i + 1, u"sdd_order"_s, renumbered.at(i)), 1);
    QCOMPARE(lines.update(), 1);
    QCOMPARE(lines.getItemStatus(1, 0), ItemStatus::NotModified);

    QCOMPARE(storedLines(db), (QStringList{u"1:R0000002:备注2"_s, u"2:R0000003:备注3"_s, u"3:R0000001:备注1"_s,
                                           u"4:R0000005:备注5"_s, u"5:R0000004:备注4"_s}));
}

void TestDataStore::keyCycleNeedsEveryColumn()
{
    // Without the remark a cycle cannot go through DELETE and INSERT: the remarks would come
    // back NULL. The update fails through the dberror path and writes nothing.
    const TestDatabase &db = *m_db;
    const QStringList seeded = storedLines(db);
    DataStore lines;
    open(lines, linesWithoutRemarkSyntax);
    QList<DbError> reported;
    collectErrors(lines, reported);
    QCOMPARE(lines.retrieve({u"00001"_s}), 5);
    QCOMPARE(lines.setItem(1, u"sdd_order"_s, 2), 1);
    QCOMPARE(lines.setItem(2, u"sdd_order"_s, 1), 1);
    QCOMPARE(lines.update(), -1);
    QCOMPARE(reported.size(), 1);
    // The message has to name the column that the definition lacks, so that whoever reads it knows
    // what to add. Letter case is ignored because databases differ in how they return column
    // names.
    QVERIFY2(reported.at(0).text.contains(u"sdd_rmk"_s, Qt::CaseInsensitive), qPrintable(reported.at(0).text));
    QCOMPARE(lines.lastDbError().text, reported.at(0).text);
    QCOMPARE(m_desk->trans.sqlCode(), -1);
    QCOMPARE(storedLines(db), seeded);
    QCOMPARE(lines.getItemStatus(1, 0), ItemStatus::DataModified);

    // Renumbering that UPDATEs can do keeps every column.
    QCOMPARE(lines.setItem(1, u"sdd_order"_s, 1), 1);
    QCOMPARE(lines.setItem(2, u"sdd_order"_s, 2), 1);
    QCOMPARE(lines.deleteRow(1), 1);
    for (int i = 1; i <= lines.rowCount(); ++i)
        QCOMPARE(lines.setItem(i, u"sdd_order"_s, i), 1);
    QCOMPARE(lines.update(), 1);
    // Still the one error from before: this update raised none. The remarks are intact although
    // this definition does not know the column, so the rows were updated in place and not written
    // anew.
    QCOMPARE(reported.size(), 1);
    QCOMPARE(storedLines(db), (QStringList{u"1:R0000002:备注2"_s, u"2:R0000003:备注3"_s, u"3:R0000004:备注4"_s,
                                           u"4:R0000005:备注5"_s}));
}

void TestDataStore::filterAndSortAcrossRetrieve()
{
    const TestDatabase &db = *m_db;
    // A second waiting order, so that the filter leaves two rows and the descending sort has
    // something to arrange. Of the three orders only 00002 has another status.
    QVERIFY(db.exec(u"INSERT INTO sendw (sd_id, sd_status) VALUES ('00003', '等待处理')"_s));
    DataStore ds;
    open(ds, headerSyntax);
    QCOMPARE(ds.setFilter(u"sd_status = '等待处理'"_s), 1);
    QCOMPARE(ds.setSort(u"sd_id D"_s), 1);
    QCOMPARE(ds.setFilter(u"sd_status = "_s), -1);   // malformed: refused, the old one stays
    // Three orders are read but the result is 2: retrieve() counts the rows that pass the filter.
    // The third is not lost, it waits in the Filter buffer.
    QCOMPARE(ds.retrieve({u"*"_s}), 2);
    QCOMPARE(ds.filteredCount(), 1);
    QCOMPARE(ds.getItemString(1, u"sd_id"_s), u"00003"_s);
    QCOMPARE(ds.getItemString(2, u"sd_id"_s), u"00001"_s);
    QCOMPARE(ds.retrieve({u"*"_s}), 2);
    QCOMPARE(ds.getItemString(1, u"sd_id"_s), u"00003"_s);
    // Held-back rows come back in their earlier order.
    QCOMPARE(ds.setFilter(QString()), 1);
    QCOMPARE(ds.filter(), 1);
    QCOMPARE(ds.rowCount(), 3);
    // 00002 is appended behind the shown rows, giving 00003, 00001, 00002. By "sd_id D" it would
    // be in the middle; filter() does not sort again, that takes a call to sort().
    QCOMPARE(ds.getItemString(3, u"sd_id"_s), u"00002"_s);
    const QString syntax = ds.describe(u"datawindow.syntax"_s);
    QVERIFY(syntax.contains(u"sd_id D"_s));
    // A fresh data object carries no filter, sort, rows or transaction.
    QCOMPARE(ds.setDataObject(u"test_lines"_s), 1);
    QCOMPARE(ds.rowCount(), 0);
    QVERIFY(ds.sortText().isEmpty());
    QVERIFY(ds.filterText().isEmpty());
    // The transaction is dropped along with the rest, so after setDataObject() a caller has to set
    // it again before the next retrieve.
    QCOMPARE(ds.transObject(), nullptr);
}

void TestDataStore::findWithQuotedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("row");
    QTest::newRow("plain") << u"华东供应商"_s << 1;
    QTest::newRow("quotes and tilde") << u"北方'商~行\""_s << 2;
    QTest::newRow("number") << u"00002"_s << 2;
    // Pasted in without quoting, this text would close the literal and add a condition that is
    // true for every row, and find() would return 1. Taken as a mere text it matches no order, so
    // 0 is expected.
    QTest::newRow("would break out") << u"x' or '1'='1"_s << 0;
    QTest::newRow("none") << u"没有"_s << 0;
}

void TestDataStore::findWithQuotedText()
{
    QFETCH(QString, text);
    QFETCH(int, row);
    DataStore ds;
    openHeadersById(ds);
    const QString q = quoted(text);
    // The same literal is used against both columns, so one expression serves the names and the
    // numbers in the data. A text that is not found gives 0, whereas the broken expression in the
    // next check gives -1.
    QCOMPARE(ds.find(u"sd_id = "_s + q + u" or sd_name = "_s + q, 1, ds.rowCount()), row);
    QCOMPARE(ds.find(u"sd_id = "_s, 1, ds.rowCount()), -1);
}

// Texts compared in and / or over a row whose address is NULL: NULL = 'x' is NULL, which
// "or" lets a true operand decide, and which "not" leaves NULL (no row found).
void TestDataStore::findThreeValued_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("found");
    QTest::newRow("= or =") << u"sd_addr = '上海' or sd_id = '00002'"_s << 1 << 1;
    // Row 1 is false on both sides. In row 2 the address is NULL, so the first comparison is NULL,
    // but the second is true and decides the "or". An engine treating NULL as plain false would
    // pass this case too; the cases with "not" tell the two apart.
    QTest::newRow("<> or =, NULL then true") << u"sd_addr <> '上海' or sd_id = '00002'"_s << 1 << 2;
    QTest::newRow("not of false or false") << u"not (sd_addr = '北京' or sd_id = '00009')"_s << 1 << 1;
    // The search starts at row 2, because row 1 would match and hide the result. There NULL or
    // false is NULL, and "not" leaves it NULL. If NULL counted as false, "not" would make it true
    // and find() would return 2.
    QTest::newRow("not of NULL or false") << u"not (sd_addr = '北京' or sd_id = '00009')"_s << 2 << 0;
    QTest::newRow("NULL and true") << u"sd_addr <> '北京' and sd_id = '00002'"_s << 2 << 0;
    QTest::newRow("= and <>") << u"sd_addr = '上海' and sd_name <> ''"_s << 1 << 1;
}

void TestDataStore::findThreeValued()
{
    QFETCH(QString, expression);
    QFETCH(int, start);
    QFETCH(int, found);
    DataStore ds;
    openHeadersById(ds);
    QCOMPARE(ds.getItemString(2, u"sd_id"_s), u"00002"_s);
    QCOMPARE(ds.find(expression, start, 2), found);
}

void TestDataStore::protectPerRow()
{
    DataStore lines;
    QCOMPARE(lines.create(linesSyntax), 1);
    lines.insertRow(0);
    lines.insertRow(0);
    // Row 1 keeps its NULL rpl_id and is protected by the expression; row 2 has a value and is
    // open. The same column thus gives two answers, which shows that the expression is evaluated
    // for each row.
    QCOMPARE(lines.setItem(2, u"rpl_id"_s, u"R1"_s), 1);
    const int rmk = lines.columnNumber(u"sdd_rmk"_s);
    QVERIFY(lines.isProtected(1, rmk));
    QVERIFY(!lines.isProtected(2, rmk));
    QVERIFY(lines.isProtected(2, lines.columnNumber(u"rpl_id"_s)));   // no tab order
    // A constant replaces the expression, so row 2, open a moment ago, is protected too although
    // its rpl_id has not changed.
    QCOMPARE(lines.modify(u"sdd_rmk.protect='1'"_s), QString());
    QVERIFY(lines.isProtected(2, rmk));
}

void TestDataStore::fullStateRoundTrip()
{
    DataStore ds;
    openChangedHeaders(ds);
    // The checks inside openChangedHeaders() end only that helper. Without this test the code
    // below would go on with a store that is only partly prepared.
    if (QTest::currentTestFailed())
        return;
    ds.selectRow(1, true);
    // Only the sort text is set and sort() is not called, so the rows keep their order. The state
    // thus has to carry a sort that has not been applied yet, and the copy applies it further
    // down.
    ds.setSort(u"sd_id D"_s);
    QCOMPARE(ds.modify(u"sd_name.x=400"_s), QString());
    // Asking for the child makes it and fills its list. It has to happen before the state is
    // taken, since the copy has no transaction from which it could read the list later.
    DataStore *child = ds.getChild(u"sd_name"_s);
    QVERIFY(child);
    QCOMPARE(child->rowCount(), 1);

    const QByteArray state = ds.getFullState();
    DataStore copy;
    QCOMPARE(copy.create(ds.describe(u"datawindow.syntax"_s)), 1);
    QCOMPARE(copy.setFullState(state), 1);
    QCOMPARE(copy.describe(u"datawindow.syntax"_s), ds.describe(u"datawindow.syntax"_s));
    QCOMPARE(copy.rowCount(), 2);
    QCOMPARE(copy.deletedCount(), 1);
    for (Buffer b : {Buffer::Primary, Buffer::Filter, Buffer::Delete})
        compareRows(copy, ds, b);
    QVERIFY(copy.isSelected(1));
    QCOMPARE(copy.getChild(u"sd_name"_s)->rowCount(), 1);
    QCOMPARE(copy.getChild(u"sd_name"_s)->getItemString(1, u"cust_id"_s), u"C0001"_s);
    QCOMPARE(copy.sort(), 1);
    // Descending order brings 00009 to the top, though it was row 2 when the state was taken. The
    // sort text therefore came over with the copy.
    QCOMPARE(copy.getItemString(1, u"sd_id"_s), u"00009"_s);
    // The copy is a copy: changing it leaves the original alone.
    copy.setItem(1, u"sd_addr"_s, u"副本"_s);
    QVERIFY(ds.getItemString(1, u"sd_addr"_s) != u"副本"_s);
    QCOMPARE(copy.setFullState(QByteArray("garbage")), -1);
}

void TestDataStore::directCopyMatchesFullState()
{
    DataStore ds;
    openChangedHeaders(ds);
    if (QTest::currentTestFailed())
        return;
    // The third row has no sd_id, so the filter holds it back. With the two visible rows and the
    // deleted one, each of the three buffers now has something to compare.
    ds.insertRow(0);
    ds.setFilter(u"not isnull(sd_id)"_s);
    ds.filter();
    ds.selectRow(2, true);
    ds.setRow(2);
    ds.setSort(u"sd_id D"_s);
    QCOMPARE(ds.modify(u"sd_name.x=400"_s), QString());
    QVERIFY(ds.getChild(u"sd_name"_s));

    DataStore blob, direct;
    Transaction other;
    // The copy gets a transaction of its own before copyFrom(), to show that the definition and
    // the rows are taken over but not the source's connection.
    direct.setTransObject(&other);
    // No create() comes first: the full state brings its definition with it. The blob serves as
    // the reference for the direct copy, as both must give the same store.
    QCOMPARE(blob.setFullState(ds.getFullState()), 1);
    QCOMPARE(direct.copyFrom(ds), 1);
    QCOMPARE(direct.transObject(), &other);
    QCOMPARE(direct.describe(u"datawindow.syntax"_s), blob.describe(u"datawindow.syntax"_s));
    QCOMPARE(direct.getRow(), 2);
    QCOMPARE(direct.getRow(), blob.getRow());
    for (Buffer b : {Buffer::Primary, Buffer::Filter, Buffer::Delete})
        compareRows(direct, blob, b);
    QCOMPARE(direct.filteredCount(), 1);
    QVERIFY(direct.isSelected(2) && !direct.isSelected(1));
    QCOMPARE(direct.getChild(u"sd_name"_s)->getItemString(1, u"cust_id"_s), u"C0001"_s);
    // The copy shares its values, not its rows: a change on either side stays there.
    direct.setItem(1, u"sd_addr"_s, u"副本"_s);
    ds.setItem(2, u"sd_addr"_s, u"原件"_s);
    // Each side is compared in the row that the other one changed: ds in row 1, changed in
    // `direct`, and `direct` in row 2, changed in ds. The blob was touched by neither and still
    // has the earlier values.
    QCOMPARE(ds.getItemString(1, u"sd_addr"_s), blob.getItemString(1, u"sd_addr"_s));
    QCOMPARE(direct.getItemString(2, u"sd_addr"_s), blob.getItemString(2, u"sd_addr"_s));
    QCOMPARE(direct.sort(), 1);
    QCOMPARE(blob.sort(), 1);
    QCOMPARE(direct.getItemString(1, u"sd_id"_s), blob.getItemString(1, u"sd_id"_s));
}

void TestDataStore::rowsOutOfRange()
{
    DataStore ds;
    QCOMPARE(ds.create(linesSyntax), 1);
    // Without rows there is nothing to scroll to, so this is an error. With rows the number is
    // brought into range instead, as seen below: 0 goes to row 1 and 9999999 to row 3.
    QCOMPARE(ds.scrollToRow(1), -1);
    for (int i = 0; i < 3; ++i)
        ds.insertRow(0);
    QCOMPARE(ds.insertRow(9), -1);
    QCOMPARE(ds.setItem(4, 1, u"x"_s), -1);
    QCOMPARE(ds.setItem(1, 9, u"x"_s), -1);
    // A text that is no number is refused for a column of type long. The row and the column exist
    // here, so the -1 comes from the value alone.
    QCOMPARE(ds.setItem(1, u"sdd_order"_s, u"abc"_s), -1);
    QCOMPARE(ds.deleteRow(7), -1);
    bool ok = true;
    // A row that does not exist gives the same empty QVariant as a NULL value. Only the flag tells
    // the two apart, so it starts as true and has to be cleared by the call.
    QCOMPARE(ds.item(0, 1, Buffer::Primary, false, &ok), QVariant());
    QVERIFY(!ok);
    QCOMPARE(ds.scrollToRow(0), 1);
    QCOMPARE(ds.getRow(), 1);
    QCOMPARE(ds.scrollToRow(9999999), 1);
    QCOMPARE(ds.getRow(), 3);
    QCOMPARE(ds.selectRow(2, true), 1);
    // Row 0 means all rows here: it clears the selection of row 2. For deleteRow() further down, 0
    // means the current row.
    QCOMPARE(ds.selectRow(0, false), 1);
    QVERIFY(!ds.isSelected(2));
    QCOMPARE(ds.selectRow(5, true), -1);
    // Deleting the current row makes the next one current.
    QCOMPARE(ds.deleteRow(0), 1);
    // The deleted row 3 was the last, so no row follows it. The current row falls back to 2, now
    // the last one, and does not point past the end.
    QCOMPARE(ds.getRow(), 2);
    QCOMPARE(ds.describe(u"evaluate('pagecount()',1)"_s), u"1"_s);
}

void TestDataStore::childAndDataObject()
{
    const TestDatabase &db = *m_db;
    QVERIFY(db.exec(u"INSERT INTO customer (cust_id, cust_name, cust_class) VALUES ('C0002', '乙供应', '供货商家')"_s));
    QVERIFY(db.exec(u"INSERT INTO customer (cust_id, cust_name, cust_class) VALUES ('C0001', '甲供应', '供货商家')"_s));
    QVERIFY(db.exec(u"INSERT INTO customer (cust_id, cust_name, cust_class) VALUES ('C0003', '丙客户', '销售客户')"_s));
    Desk &desk = *m_desk;
    DataStore ds;
    QCOMPARE(ds.create(headerSyntax), 1);
    // sd_addr has no drop-down, so there is no child and the result is null. For sd_name the case
    // of the letters does not matter, as the next line shows.
    QVERIFY(!ds.getChild(u"sd_addr"_s));
    DataStore *child = ds.getChild(u"SD_NAME"_s);
    QVERIFY(child);
    QCOMPARE(child->rowCount(), 0);   // no transaction yet
    ds.setTransObject(&desk.trans);
    // The child was made empty while there was no transaction. It is asked for again once the
    // store has one, and now holds the two suppliers; the third customer is of another class and
    // left out by the list's WHERE.
    child = ds.getChild(u"sd_name"_s);
    QCOMPARE(child->rowCount(), 2);
    QCOMPARE(child->transObject(), &desk.trans);
    QCOMPARE(child->setRow(2), 1);
    // By name in code-point order: 乙 (U+4E59) before 甲 (U+7532).
    QCOMPARE(child->getItemString(child->getRow(), u"cust_id"_s), u"C0001"_s);
    QCOMPARE(ds.setDataObject(u"no_such_object"_s), -1);
}

void TestDataStore::rowsCopyAsNewRows()
{
    DataStore a, b;
    threeNewLines(a, b);
    if (QTest::currentTestFailed())
        return;
    // The target row is the one to insert before. b is empty, and 1 is still accepted there as the
    // place just after its end. Source rows outside the store are not: the call with 5 to 6 below
    // gives -1.
    QCOMPARE(a.rowsCopy(1, a.rowCount(), Buffer::Primary, &b, 1, Buffer::Primary), 1);
    QCOMPARE(b.rowCount(), 3);
    QCOMPARE(b.getItemString(3, u"rpl_id"_s), u"R3"_s);
    QCOMPARE(b.getItemStatus(1, 0), ItemStatus::NewModified);
    // Copies alike start out with the same changes; a change to one of them stays its own.
    const int rplId = b.columnNumber(u"rpl_id"_s);
    QCOMPARE(b.setItem(2, rplId, u"X"_s), 1);
    // Resetting a single column of a new row makes its current value the original, so R3 is now
    // what item() returns as the original in row 3. Row 1, copied in the same call, must still
    // have NULL there and stay DataModified.
    QCOMPARE(b.setItemStatus(3, rplId, Buffer::Primary, ItemStatus::NotModified), 1);
    QCOMPARE(b.getItemStatus(1, rplId), ItemStatus::DataModified);
    QCOMPARE(b.item(1, rplId, Buffer::Primary, true), QVariant());
    QCOMPARE(b.item(2, rplId, Buffer::Primary, true), QVariant());
    QCOMPARE(b.getItemStatus(3, rplId), ItemStatus::NotModified);
    QCOMPARE(b.item(3, rplId, Buffer::Primary, true), QVariant(u"R3"_s));
    QCOMPARE(b.getItemStatus(1, b.columnNumber(u"sdd_rmk"_s)), ItemStatus::NotModified);
    QCOMPARE(a.rowsCopy(2, 2, Buffer::Primary, &b, 1, Buffer::Primary), 1);
    // The copy went in before row 1, so the rows that b already had have moved down by one. From
    // here on b holds R2, R1, X, R3.
    QCOMPARE(b.getItemString(1, u"rpl_id"_s), u"R2"_s);
    QCOMPARE(b.getItemStatus(1, rplId), ItemStatus::DataModified);
    QCOMPARE(a.rowsCopy(5, 6, Buffer::Primary, &b, 1, Buffer::Primary), -1);
    // A copy of a row without values is new, with no column changed.
    const int blank = a.insertRow(0);
    // Given 0 as the target row, the copy is appended. Its status is NewModified at once, although
    // no column is modified; a row from insertRow() would begin as New.
    QCOMPARE(a.rowsCopy(blank, blank, Buffer::Primary, &b, 0, Buffer::Primary), 1);
    QCOMPARE(b.getItemStatus(b.rowCount(), 0), ItemStatus::NewModified);
    QCOMPARE(b.getItemStatus(b.rowCount(), rplId), ItemStatus::NotModified);
    // Copies whose changes are still shared keep their state through a full state as those
    // whose changes became their own.
    DataStore c;
    QCOMPARE(c.setFullState(b.getFullState()), 1);
    compareRows(c, b, Buffer::Primary);
    // The states are compared byte for byte, so how a store keeps its changes internally must not
    // show in what it writes out.
    QCOMPARE(c.getFullState(), b.getFullState());
}

// A print copy takes a list's rows as they are, blank row and selection included, and filters
// and sorts them on its own side only.
void TestDataStore::sharedRowsFilteredAndSortedApart()
{
    DataStore list, copy;
    threeNewLines(list, copy);
    if (QTest::currentTestFailed())
        return;
    list.insertRow(0);
    list.selectRow(2, true);
    QCOMPARE(copy.shareRows(list), 1);
    compareRows(copy, list, Buffer::Primary);
    QCOMPARE(copy.getRow(), 1);
    QVERIFY(copy.isSelected(2));
    // A NULL rpl_id becomes an empty entry, so the blank row shows as a comma at the end:
    // "R1,R2,R3," has four rows, "R1,R2,R3" has three.
    const auto ids = [](const DataStore &ds) {
        QStringList out;
        for (int r = 1; r <= ds.rowCount(); ++r)
            out << ds.getItemString(r, u"rpl_id"_s);
        return out.join(u',');
    };
    // Sorted as they stand, the shown rows stay; the row held back comes back after them.
    QCOMPARE(copy.setFilter(u"not isnull(rpl_id)"_s), 1);
    QCOMPARE(copy.filter(), 1);
    QCOMPARE(copy.setSort(u"rpl_id A"_s), 1);
    QCOMPARE(copy.sort(), 1);
    QCOMPARE(ids(copy), u"R1,R2,R3"_s);
    QCOMPARE(copy.setFilter(QString()), 1);
    QCOMPARE(copy.filter(), 1);
    QCOMPARE(ids(copy), u"R1,R2,R3,"_s);
    QCOMPARE(copy.setFilter(u"not isnull(rpl_id)"_s), 1);
    QCOMPARE(copy.filter(), 1);
    QCOMPARE(copy.setSort(u"rpl_id D"_s), 1);
    QCOMPARE(copy.sort(), 1);
    QCOMPARE(ids(copy), u"R3,R2,R1"_s);
    copy.selectRow(0, false);
    // Row 1 is R3 in the copy after its descending sort, but R1 in the list. The two edits
    // therefore hit different rows, and R1 in the copy must not turn into Y.
    QCOMPARE(copy.setItem(1, u"rpl_id"_s, u"X"_s), 1);
    QCOMPARE(list.setItem(1, u"rpl_id"_s, u"Y"_s), 1);
    QCOMPARE(ids(list), u"Y,R2,R3,"_s);
    QCOMPARE(ids(copy), u"X,R2,R1"_s);
    QVERIFY(list.isSelected(2));
    // A row added to the copy follows the rows it shows, not the list's blank row.
    DataStore second;
    QCOMPARE(second.create(linesSyntax), 1);
    QCOMPARE(second.shareRows(list), 1);
    QCOMPARE(second.setFilter(u"not isnull(rpl_id)"_s), 1);
    QCOMPARE(second.filter(), 1);
    // Three rows are shown, so the new one is number 4. The blank row, which is row 4 in the list,
    // stays among the filtered rows and takes no part in the count.
    QCOMPARE(second.insertRow(0), 4);
    QCOMPARE(second.setItem(4, u"rpl_id"_s, u"N"_s), 1);
    QCOMPARE(ids(second), u"Y,R2,R3,N"_s);
    QCOMPARE(second.filteredCount(), 1);
    QCOMPARE(ids(list), u"Y,R2,R3,"_s);
    // Only a store of the same columns takes the rows.
    DataStore other;
    QCOMPARE(other.create(headerSyntax), 1);
    QCOMPARE(other.shareRows(list), -1);
    QCOMPARE(other.rowCount(), 0);
}

void TestDataStore::copiesKeepApart_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("copyFrom") << 0;
    QTest::newRow("rowsCopy to another store") << 1;
    QTest::newRow("rowsCopy within the store") << 2;
    QTest::newRow("shareRows") << 3;
}

// A row that holds a change of its own is copied; then it and its copy are changed, and the
// copy outlives its source and the source's next read.
void TestDataStore::copiesKeepApart()
{
    QFETCH(int, way);
    auto source = std::make_unique<DataStore>();
    open(*source, headerSyntax);
    QCOMPARE(source->retrieve({u"*"_s}), 2);
    // The select has no order, so the number found in row 1 is noted. It is compared with the copy
    // after the source has been destroyed.
    const QString id = source->getItemString(1, u"sd_id"_s);
    QCOMPARE(source->setItem(1, u"sd_addr"_s, u"第一次"_s), 1);
    DataStore other;
    // In way 2 source and copy are the same store, and `at` tells the copied row from the first
    // one. In the other ways the copy lives in a store of its own, in row 1.
    DataStore *copy = way == 2 ? source.get() : &other;
    int at = 1;
    if (way == 0) {
        // copyFrom() brings the definition along, so `other` needs no open() here. The rowsCopy
        // and shareRows ways take rows only and need a store with the same columns beforehand.
        QCOMPARE(copy->copyFrom(*source), 1);
    } else if (way == 3) {
        open(other, headerSyntax);
        QCOMPARE(copy->shareRows(*source), 1);
    } else {
        if (way == 1)
            open(other, headerSyntax);
        QCOMPARE(source->rowsCopy(1, 1, Buffer::Primary, copy, 0, Buffer::Primary), 1);
        at = copy->rowCount();
    }
    // A row added on one side is not on the other.
    const int copies = copy->rowCount();
    // The comparison adds 1 for way 2, where the copied row already is number 3 and the added one
    // becomes 4. In the other ways the source has two rows and the new one is 3.
    QCOMPARE(source->insertRow(0), 3 + (way == 2));
    if (way != 2)
        QCOMPARE(copy->rowCount(), copies);
    // The row just added is removed again, so the source is back to the rows it had before the
    // edits below.
    QCOMPARE(source->deleteRow(source->rowCount()), 1);
    QCOMPARE(source->setItem(1, u"sd_addr"_s, u"原件"_s), 1);
    QCOMPARE(copy->getItemString(at, u"sd_addr"_s), u"第一次"_s);
    QCOMPARE(copy->setItem(at, u"sd_addr"_s, u"副本"_s), 1);
    QCOMPARE(source->getItemString(1, u"sd_addr"_s), u"原件"_s);
    QCOMPARE(copy->getItemString(at, u"sd_addr"_s), u"副本"_s);
    // The rest replaces the source's rows and destroys the store, which in way 2 is the very store
    // that holds the copy.
    if (way == 2)
        return;
    QCOMPARE(source->resetUpdate(), 1);
    QCOMPARE(source->retrieve({u"*"_s}), 2);
    // The source is gone, with its rows already replaced by a new read. From here on the copy must
    // keep its values alive by itself, and setItem must still work on rows that came from the
    // destroyed store.
    source.reset();
    QCOMPARE(copy->getItemString(at, u"sd_id"_s), id);
    QCOMPARE(copy->getItemString(at, u"sd_addr"_s), u"副本"_s);
    QCOMPARE(copy->setItem(at, u"sd_addr"_s, u"再改"_s), 1);
    QCOMPARE(copy->getItemString(at, u"sd_addr"_s), u"再改"_s);
}

// Supplies a main() with a QCoreApplication and no GUI, whose event loop QTRY_VERIFY also uses
// while it waits. The moc file is included below because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestDataStore)
#include "tst_datastore.moc"
