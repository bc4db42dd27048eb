/*
 * Makes a DataWindow read or write fail against a test database and checks who hears of it: the
 * dbError handler, the message box, or both. Six data rows cross the two failing steps with no
 * handler, one returning 0 and one returning 1, and the test plays each through a real connection.
 * The handler's return value decides about the box: 1 suppresses it, while 0 or no handler lets it
 * appear.
 */
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "test_database.h"
#include "ui_driver.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Customers by code; the key is unique, so a second row with a stored code fails to insert.
const QString customersSyntax = uR"json({
  "style": "grid",
  "table": {
    "columns": [
      { "name": "cust_id", "dbname": "customer.cust_id", "type": "char(5)", "key": true, "update": true },
      { "name": "cust_name", "dbname": "customer.cust_name", "type": "char(30)", "update": true }
    ],
    "select": "SELECT cust_id, cust_name FROM customer",
    "update": "customer",
    "where": "key"
  },
  "bands": { "header": 76, "detail": 72 },
  "objects": [
    { "type": "column", "name": "cust_id", "column": "cust_id", "x": 9, "y": 4, "width": 200, "height": 64 },
    { "type": "column", "name": "cust_name", "column": "cust_name", "x": 218, "y": 4, "width": 600, "height": 64 }
  ]
})json"_s;

} // namespace

class TestDataWindowDbError : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Ui::scriptMessages(); }
    void standardReport_data();
    void standardReport();
};

void TestDataWindowDbError::standardReport_data()
{
    QTest::addColumn<bool>("retrieve");   // a failing read, else a failing write
    QTest::addColumn<int>("handler");     // -1: no handler
    QTest::addColumn<bool>("reported");
    for (bool retrieve : { true, false }) {
        const char *what = retrieve ? "read" : "write";
        QTest::addRow("%s, no handler", what) << retrieve << -1 << true;
        QTest::addRow("%s, handler returns 0", what) << retrieve << 0 << true;
        QTest::addRow("%s, handler returns 1", what) << retrieve << 1 << false;
    }
}

void TestDataWindowDbError::standardReport()
{
    QFETCH(bool, retrieve);
    QFETCH(int, handler);
    QFETCH(bool, reported);
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    // In the write case this row serves twice: it is the single row retrieve() counts, and its key
    // is the one the inserted row clashes with.
    QVERIFY(db.exec(u"INSERT INTO customer (cust_id, cust_name) VALUES (?, ?)"_s, { u"C0001"_s, u"华东供应商"_s }));

    // Locals are destroyed in reverse order, so the control goes before the transaction whose
    // address it is given, and both go before the database.
    Transaction trans;
    trans.dbms = u"ODBC"_s;
    trans.dbParm = db.dbParm();
    trans.connect();
    QCOMPARE(trans.sqlCode(), 0);

    DataWindowControl dw;
    dw.setObjectName(u"dw_1"_s);
    QCOMPARE(dw.data()->create(customersSyntax), 1);
    dw.data()->setTransObject(&trans);
    int calls = 0;
    if (handler >= 0) {
        dw.dbError = [&](const dw::DbError &) {
            ++calls;
            return handler;
        };
    }
    // Empties the list so that the box counts below cover only the failing step.
    MessageService::instance().clearShown();

    if (retrieve) {
        // Changing the select succeeds although the table does not exist; the error comes only
        // with retrieve().
        QCOMPARE(dw.data()->modify(u"datawindow.table.select='SELECT cust_id, cust_name FROM no_such_table'"_s), QString());
        QCOMPARE(dw.data()->retrieve(), -1);
    } else {
        QCOMPARE(dw.data()->retrieve(), 1);
        const int row = dw.data()->insertRow(0);
        dw.data()->setItem(row, u"cust_id"_s, u"C0001"_s);
        dw.data()->setItem(row, u"cust_name"_s, u"另一家"_s);
        QCOMPARE(dw.data()->update(), -1);
    }
    QCOMPARE(calls, handler >= 0 ? 1 : 0);
    const QString errorText = dw.data()->lastDbError().text;
    // Without this check an empty box text would match an empty error text and pass. The text must
    // be there even when the handler returns 1.
    QVERIFY(!errorText.isEmpty());
    if (reported) {
        QCOMPARE(Ui::boxes().size(), 1);
        QCOMPARE(Ui::boxes().at(0).title, u"DataWindow Error"_s);
        QCOMPARE(Ui::boxes().at(0).text, errorText);
    } else {
        QVERIFY(Ui::boxes().isEmpty());
    }
}

QTEST_MAIN(TestDataWindowDbError)
#include "tst_datawindow_dberror.moc"
