/*
 * Exercises Transaction from its string helpers up to live connections. The helper tests call the
 * static functions on literal strings and open no connection. The later tests build a
 * TestDatabase, copy its parameters into a Transaction through configure(), connect, and then
 * judge statements by their return codes: 0 for success, 100 when no row was found or touched, -1
 * for an error. What reached the tables is checked partly through the Transaction itself and
 * partly through the TestDatabase. The last test expects connect() to refuse, with an error text
 * and no file left behind.
 */
#include "runtime/sql/transaction.h"
#include "test_database.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test pairs a slot with the _data slot of the same name and runs it once per row of that
// table, so renaming one of a pair without the other breaks the link.
class TstTransaction : public QObject
{
    Q_OBJECT

private slots:
    void connectString_data();
    void connectString();
    void qtDatabaseName_data();
    void qtDatabaseName();
    void setConnectString_data();
    void setConnectString();
    void connectValues_data();
    void connectValues();
    void resultCodes();
    void manualCommitAndRollback();
    void refusedConnections_data();
    void refusedConnections();

private:
    // Fills in the parameters but does not connect, so that a test can check the code returned by
    // connect() itself.
    void configure(Transaction &t, const TestDatabase &db)
    {
        t.dbms = u"ODBC"_s;
        t.dbParm = db.dbParm();
    }
};

void TstTransaction::connectString_data()
{
    QTest::addColumn<QString>("dbParm");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default form") << u"ConnectString='DSN=qurdex;UID=dba;PWD=secret'"_s
                                  << u"DSN=qurdex;UID=dba;PWD=secret"_s;
    // The keyword is matched without regard to case, and blanks around the equals sign are
    // skipped.
    QTest::newRow("keyword case, blanks") << u"connectstring = 'DSN=a'"_s << u"DSN=a"_s;
    // Two single quotes inside the quoted value stand for one and do not end it: it''s is read as
    // it's.
    QTest::newRow("doubled quote") << u"ConnectString='DSN=a;PWD=it''s'"_s << u"DSN=a;PWD=it's"_s;
    QTest::newRow("other parameters around")
        << u"DisableBind=1,ConnectString='DSN=b',Async=0"_s << u"DSN=b"_s;
    // Without the ConnectString keyword the result is empty, even though the text would itself
    // pass for a connection string.
    QTest::newRow("none") << u"DSN=qurdex"_s << QString();
    // A value whose closing quote is missing yields nothing rather than the remainder of the text.
    QTest::newRow("unterminated") << u"ConnectString='DSN=qurdex"_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TstTransaction::connectString()
{
    QFETCH(QString, dbParm);
    QFETCH(QString, expected);
    QCOMPARE(Transaction::connectStringFromDbParm(dbParm), expected);
}

void TstTransaction::qtDatabaseName_data()
{
    QTest::addColumn<QString>("connectString");
    QTest::addColumn<QString>("expected");
    QTest::newRow("data source first") << u"DSN=qurdex;UID=dba;PWD=x"_s << u"qurdex;UID=dba;PWD=x"_s;
    // The data source name moves to the front without its keyword, and the other attributes follow
    // in their old order.
    QTest::newRow("data source later") << u"UID=dba;DSN=qurdex"_s << u"qurdex;UID=dba"_s;
    QTest::newRow("data source alone") << u"DSN=qurdex"_s << u"qurdex"_s;
    QTest::newRow("braced value with ;") << u"DSN=q;PWD={a;b}"_s << u"q;PWD={a;b}"_s;
    // With no DSN attribute there is nothing to move, so the string comes back unchanged.
    QTest::newRow("driver string as is") << u"DRIVER=/x.so;Database=a.db"_s << u"DRIVER=/x.so;Database=a.db"_s;
    QTest::newRow("bare name as is") << u"qurdex"_s << u"qurdex"_s;
    // Inside braces }} is a literal brace, so the value runs on to the single } before ;UID. The
    // semicolon after }} must not split it.
    QTest::newRow("doubled brace inside a braced value")
        << u"DSN=q;PWD={a}};b};UID=u"_s << u"q;PWD={a}};b};UID=u"_s;
    // Qt's driver passes on as it stands any string that holds "DRIVER=" or "SERVER=".
    QTest::newRow("driver= inside a value") << u"DSN=q;PWD={x;driver=y}"_s << u"DSN=q;PWD={x;driver=y}"_s;
}

void TstTransaction::connectValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << u"kwd8305627"_s << u"kwd8305627"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("semicolon") << u"a;b"_s << u"{a;b}"_s;
    // The value is wrapped in braces and its own closing brace doubled, so that a reader does not
    // stop early: a}b becomes {a}}b}.
    QTest::newRow("closing brace doubled") << u"a}b"_s << u"{a}}b}"_s;
    // An opening brace forces the wrapping but is not itself doubled.
    QTest::newRow("opening brace") << u"{ab"_s << u"{{ab}"_s;
    QTest::newRow("blank at an end") << u" ab"_s << u"{ ab}"_s;
    QTest::newRow("quote and equals stay plain") << u"it's=x"_s << u"it's=x"_s;
    // The PostgreSQL driver percent-decodes a plain value.
    QTest::newRow("percent") << u"c%41"_s << u"{c%41}"_s;
    QTest::newRow("plus") << u"a+b"_s << u"{a+b}"_s;
}

void TstTransaction::connectValues()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(Transaction::connectValue(value), written);
    // Read back from a connection string, the value is what was written in.
    const auto attributes = Transaction::connectAttributes(u"DSN=q;PWD="_s + written + u";UID=u"_s);
    // UID follows the password so that a value ending too early or too late shows up. If a;b were
    // written without braces, its semicolon would split it and the count would no longer be three.
    QCOMPARE(attributes.size(), 3);
    QCOMPARE(attributes.at(1).first, u"PWD"_s);
    QCOMPARE(attributes.at(1).second, value);
    QCOMPARE(attributes.at(2).second, u"u"_s);
}

void TstTransaction::qtDatabaseName()
{
    QFETCH(QString, connectString);
    QFETCH(QString, expected);
    QCOMPARE(Transaction::qtDatabaseName(connectString), expected);
}

void TstTransaction::setConnectString_data()
{
    // User and password are taken out of the connection string and stored in their own fields; the
    // database name keeps what is left.
    QTest::addColumn<QString>("connectString");
    QTest::addColumn<QString>("databaseName");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // Qt's driver takes a database name holding ".dsn" for a file data source.
    QTest::newRow(".dsn in the password") << u"DSN=q;UID=u;PWD=x.DSN"_s << u"q"_s << u"u"_s << u"x.DSN"_s;
    // The password keeps its written form, braces and doubled brace included, and is not decoded
    // to a;b}c.
    QTest::newRow("braced password") << u"DSN=q;PWD={a;b}}c};Timeout=5"_s << u"q;Timeout=5"_s << QString() << u"{a;b}}c}"_s;
    QTest::newRow("plain value braced as the driver needs")
        << u"DRIVER={X};Database=d;uid=me;pwd=c%41"_s << u"DRIVER={X};Database=d"_s << u"me"_s << u"{c%41}"_s;
    // Both PWD attributes leave the database name, though just the last one is used.
    QTest::newRow("a later password wins") << u"DSN=q;PWD=a;PWD=b"_s << u"q"_s << QString() << u"b"_s;
    QTest::newRow("no password") << u"DSN=q"_s << u"q"_s << QString() << QString();
}

void TstTransaction::setConnectString()
{
    QFETCH(QString, connectString);
    QFETCH(QString, databaseName);
    QFETCH(QString, user);
    QFETCH(QString, password);
    {
        // The inner block ends the life of this handle before removeDatabase() runs, because Qt
        // warns about a connection that is still in use when it is removed. Removing it frees the
        // name for the next data row.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"names"_s);
        Transaction::setConnectString(db, connectString);
        QCOMPARE(db.databaseName(), databaseName);
        QCOMPARE(db.userName(), user);
        QCOMPARE(db.password(), password);
    }
    QSqlDatabase::removeDatabase(u"names"_s);
}

void TstTransaction::resultCodes()
{
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    // Declared after db, so it is destroyed before the database it is connected to.
    Transaction t;
    configure(t, db);
    QCOMPARE(t.connect(), 0);
    QVERIFY(t.isConnected());

    QVariantList row;
    QCOMPARE(t.selectInto(u"SELECT name FROM userinfo WHERE name = ?"_s, { u"kwartz"_s }, &row), 0);
    QCOMPARE(row.value(0).toString(), u"kwartz"_s);
    QCOMPARE(t.selectInto(u"SELECT name FROM userinfo WHERE name = ?"_s, { u"nobody"_s }, &row), 100);
    // The list still held kwartz from the select before; finding no row has to empty it.
    QVERIFY(row.isEmpty());

    // A value that looks like SQL stays a value.
    QCOMPARE(t.selectInto(u"SELECT name FROM userinfo WHERE name = ?"_s, { u"x' OR '1'='1"_s }, &row), 100);

    QCOMPARE(t.execute(u"UPDATE userinfo SET rmk = ? WHERE name = ?"_s, { u"备注"_s, u"kwartz"_s }), 0);
    QCOMPARE(t.sqlNRows(), 1);
    // No row is there to delete, which is reported as 100 and not as an error.
    QCOMPARE(t.execute(u"DELETE FROM sendw"_s), 100);

    QCOMPARE(t.execute(u"INSERT INTO customer (cust_id, cust_name) VALUES (?, ?)"_s, { u"1"_s, u"甲"_s }), 0);
    // A second row with cust_id 1 is refused, and the count of two rows further down shows that it
    // left nothing behind.
    QCOMPARE(t.execute(u"INSERT INTO customer (cust_id, cust_name) VALUES (?, ?)"_s, { u"1"_s, u"乙"_s }), -1);
    QVERIFY(!t.sqlErrText().isEmpty());
    QCOMPARE(t.selectInto(u"SELECT nonsense FROM nowhere"_s, {}, &row), -1);
    QVERIFY(!t.sqlErrText().isEmpty());

    // Every row, in the order read.
    QCOMPARE(t.execute(u"INSERT INTO customer (cust_id, cust_name) VALUES (?, ?)"_s, { u"2"_s, u"丙"_s }), 0);
    QList<QVariantList> rows;
    // Descending order puts the row inserted last first, so the checks tell the query's order from
    // the order of insertion.
    QCOMPARE(t.selectRows(u"SELECT cust_id, cust_name FROM customer ORDER BY cust_id DESC"_s, {}, &rows), 0);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).value(1).toString(), u"丙"_s);
    // Trimmed so that blanks padding the stored id do not matter.
    QCOMPARE(rows.at(1).value(0).toString().trimmed(), u"1"_s);
    QCOMPARE(t.sqlNRows(), 2);
    QCOMPARE(t.selectRows(u"SELECT cust_id FROM customer WHERE cust_id = ?"_s, { u"9"_s }, &rows), 100);
    QVERIFY(rows.isEmpty());
    QCOMPARE(t.selectRows(u"SELECT nonsense FROM nowhere"_s, {}, &rows), -1);
    QVERIFY(rows.isEmpty());

    QCOMPARE(t.disconnect(), 0);
    QVERIFY(!t.isConnected());
    // Disconnecting when there is no connection is an error, not a silent success.
    QCOMPARE(t.disconnect(), -1);
}

void TstTransaction::manualCommitAndRollback()
{
    TestDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    Transaction t;
    configure(t, db);
    QCOMPARE(t.connect(), 0);

    t.setAutoCommit(false);
    // No explicit begin is needed: with automatic commit off, the statement belongs to a
    // transaction that rollback() can undo.
    QCOMPARE(t.execute(u"INSERT INTO sendw (sd_id, sd_status) VALUES ('00001', '等待处理')"_s), 0);
    QCOMPARE(t.rollback(), 0);
    QCOMPARE(db.count(u"sendw"_s), 0);

    QCOMPARE(t.execute(u"INSERT INTO sendw (sd_id, sd_status) VALUES ('00002', '等待处理')"_s), 0);
    QCOMPARE(t.commit(), 0);
    // Still manual: the next statement is in a new transaction that a rollback undoes.
    QCOMPARE(t.execute(u"INSERT INTO sendw (sd_id, sd_status) VALUES ('00003', '等待处理')"_s), 0);
    QCOMPARE(t.rollback(), 0);
    t.setAutoCommit(true);
    // The two checks belong together: 00002 is present, and a total of one means that 00001 and
    // 00003 are gone.
    QCOMPARE(db.value(u"SELECT COUNT(*) FROM sendw WHERE sd_id = '00002'"_s).toInt(), 1);
    QCOMPARE(db.count(u"sendw"_s), 1);

    // Automatic commit: each statement is final at once.
    QCOMPARE(t.execute(u"DELETE FROM sendw"_s), 0);
    QCOMPARE(db.count(u"sendw"_s), 0);
}

void TstTransaction::refusedConnections_data()
{
    QTest::addColumn<QString>("dbms");
    QTest::addColumn<QString>("dbParm");
    // %1 becomes the driver library and %2 the path of a file that does not exist.
    QTest::newRow("missing SQLite file")
        << u"ODBC"_s << u"ConnectString='DRIVER=%1;Database=%2;NoCreat=1'"_s;
    QTest::newRow("unknown data source") << u"ODBC"_s << u"ConnectString='DSN=no_such_source'"_s;
    // The data source is named outside a ConnectString parameter, so no connection string is
    // found.
    QTest::newRow("no connect string") << u"ODBC"_s << u"DSN=qurdex"_s;
    // The connection string is well formed here; the value of dbms alone causes the refusal.
    QTest::newRow("other interface") << u"O90"_s << u"ConnectString='DSN=qurdex'"_s;
}

void TstTransaction::refusedConnections()
{
    QFETCH(QString, dbms);
    QFETCH(QString, dbParm);
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"absent.db"_s);
    Transaction t;
    t.dbms = dbms;
    // The two-argument arg() fills both places in one pass, so a percent sign in the driver path
    // is not taken for a marker. Rows without %1 skip it, since arg() warns when there is nothing
    // to replace.
    t.dbParm = dbParm.contains(u"%1"_s)
        ? dbParm.arg(QString::fromUtf8(QURDEX_SQLITE_ODBC_DRIVER), missing)
        : dbParm;
    QCOMPARE(t.connect(), -1);
    QVERIFY(!t.isConnected());
    QVERIFY(!t.sqlErrText().isEmpty());
    // Matters for the SQLite row: a refused connection must not create the database file on the
    // way.
    QVERIFY(!QFile::exists(missing));
}

// Runs on a QCoreApplication, so no display is needed. The moc file has to be included because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstTransaction)
#include "tst_transaction.moc"
