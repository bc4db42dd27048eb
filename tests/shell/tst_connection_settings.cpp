/*
 * Checks how the text of an ini file turns into connection values, at three depths: one word read
 * as an autocommit flag, the strings handed out by n_connectservice, and the fields of the global
 * sqlca. The first two are table-driven: Qt Test runs the slot once for each row its _data slot
 * adds. File-based cases write qurdex.ini into their own TestWorkDir before the service is
 * created, so the service finds the settings in place.
 */
#include "common/globals.h"
#include "runtime/sql/connection_settings.h"
#include "shell/n_connectservice.h"
#include "test_database.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

class TstConnectionSettings : public QObject
{
    Q_OBJECT

private slots:
    void autoCommit_data();
    void autoCommit();
    void settings_data();
    void settings();
    void appliedToSqlca();
};

void TstConnectionSettings::autoCommit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("recognised");
    for (const char *word : { "TRUE", "Yes", "On", "1", "true" })
        QTest::newRow(word) << QString::fromLatin1(word) << true << true;
    for (const char *word : { "False", "NO", "off", "0" })
        QTest::newRow(word) << QString::fromLatin1(word) << false << true;
    // Unrecognised text also reads as off, so the third column is what tells "y" from a real
    // "off".
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("y") << u"y"_s << false << false;
    QTest::newRow("leading blank") << u" true"_s << false << false;
}

void TstConnectionSettings::autoCommit()
{
    QFETCH(QString, text);
    QFETCH(bool, on);
    QFETCH(bool, recognised);
    // Starts as the opposite of the expected result, so a call that leaves the flag untouched
    // fails below.
    bool known = !recognised;
    QCOMPARE(connection_settings::autoCommitFromText(text, &known), on);
    QCOMPARE(known, recognised);
}

void TstConnectionSettings::settings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("dbparm");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("autocommit");

    const QString defaultParm = u"ConnectString='DSN=qurdex;UID=dba;PWD=kwd8305627'"_s;
    QTest::newRow("no file") << QByteArray() << defaultParm << u".\\qurdex.db"_s << u"true"_s;
    // The length is given because the bytes contain NULs; without it the array would end after the
    // first 11.
    QTest::newRow("garbled") << QByteArray("\x01\xff\xfe[[[ = =\n\0\0garbage", 20) << defaultParm
                             << u".\\qurdex.db"_s << u"true"_s;
    QTest::newRow("password setting builds the default")
        << QByteArray("[connection]\nDataSourcePassword=s3cret\n")
        << u"ConnectString='DSN=qurdex;UID=dba;PWD=s3cret'"_s << u".\\qurdex.db"_s << u"true"_s;
    // Braces keep the ; inside the value, a } within them is doubled, and the ' is doubled because
    // ConnectString itself stands in single quotes.
    QTest::newRow("password with ; } and a quote is quoted")
        << QByteArray("[connection]\nDataSourcePassword=a;b}c'd\n")
        << u"ConnectString='DSN=qurdex;UID=dba;PWD={a;b}}c''d}'"_s << u".\\qurdex.db"_s << u"true"_s;
    // The double quotes around the value are dropped, while "off" comes back as written, not
    // normalised.
    QTest::newRow("explicit, any key case")
        << QByteArray("[Connection]\ndbparm=\"ConnectString='DSN=other'\"\nDATABASE=x.db\nAutoCommit=off\n")
        << u"ConnectString='DSN=other'"_s << u"x.db"_s << u"off"_s;
    QTest::newRow("other section ignored")
        << QByteArray("[company]\nDBParm=nothing\n") << defaultParm << u".\\qurdex.db"_s << u"true"_s;
}

void TstConnectionSettings::settings()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, dbparm);
    QFETCH(QString, database);
    QFETCH(QString, autocommit);
    TestWorkDir dir;
    // A null array means no file at all, which differs from an empty one. The QFile closes at the
    // end of the block, so its content is flushed before the service reads.
    if (!file.isNull()) {
        QFile f(dir.file(u"qurdex.ini"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    n_connectservice service;
    QString dbms, db, userid, dbpass, logid, logpass, server, parm, lock, ac;
    QCOMPARE(service.of_getconnectioninfo(dbms, db, userid, dbpass, logid, logpass, server, parm,
                                          lock, ac),
             1);
    QCOMPARE(dbms, u"ODBC"_s);
    QCOMPARE(db, database);
    QCOMPARE(server, u"qurdex"_s);
    QCOMPARE(parm, dbparm);
    QCOMPARE(ac, autocommit);
    // A password from the file shows up only inside parm, never in dbpass or logpass.
    QVERIFY(userid.isEmpty() && dbpass.isEmpty() && logid.isEmpty() && logpass.isEmpty()
            && lock.isEmpty());
}

void TstConnectionSettings::appliedToSqlca()
{
    TestWorkDir dir;
    QFile f(dir.file(u"qurdex.ini"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[connection]\nAutoCommit=Maybe\nServername=srv\nLock=RC\nLockTimeout=3\n");
    f.close();
    // Set to true first, so the false below proves that "Maybe" was applied as off.
    sqlca.setAutoCommit(true);
    {
        // Creating the service is enough to fill sqlca; no method is called.
        n_connectservice service;
    }
    QVERIFY(!sqlca.autoCommit());
    QCOMPARE(sqlca.serverName, u"srv"_s);
    QCOMPARE(sqlca.lock, u"RC"_s);
    QCOMPARE(sqlca.database, u".\\qurdex.db"_s);
    QCOMPARE(sqlca.lockTimeout, 3);

    // A wait limit that is no number of seconds gives the default.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // sqlca still holds 3 from the first pass, so the default must be written over it.
    f.write("[connection]\nLockTimeout=0\n");
    f.close();
    {
        n_connectservice service;
    }
    QCOMPARE(sqlca.lockTimeout, Transaction::defaultLockTimeout);
}

QTEST_GUILESS_MAIN(TstConnectionSettings)
#include "tst_connection_settings.moc"
