#include "runtime/sql/scoped_transaction.h"
#include "runtime/sql/transaction.h"
#include "test_database.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString insertOrder = u"INSERT INTO sendw (sd_id, sd_status) VALUES (?, '等待处理')"_s;

} // namespace

class TstScopedTransaction : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void stopsAtFirstFailure_data();
    void stopsAtFirstFailure();
    void refusedCommitRollsBack();
    void commitsWhateverTheSetting();
    void joinedScopeAndReportAfterTheEnd();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Transaction> m_trans;
};

void TstScopedTransaction::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_trans = std::make_unique<Transaction>();
    m_trans->dbms = u"ODBC"_s;
    m_trans->dbParm = m_db->dbParm();
    QCOMPARE(m_trans->connect(), 0);
}

void TstScopedTransaction::cleanup()
{
    m_trans.reset();
    m_db.reset();
}

void TstScopedTransaction::stopsAtFirstFailure_data()
{
    QTest::addColumn<bool>("autoCommit");
    QTest::addColumn<bool>("databaseRollsBack");
    QTest::newRow("automatic commit") << true << false;
    QTest::newRow("automatic commit off") << false << false;
    if (!TestDatabase::isPostgreSql()) {
        // SQLite ends the transaction by itself on some errors (a full disk).
        QTest::newRow("the database rolled back by itself") << true << true;
        QTest::newRow("rolled back by itself, automatic commit off") << false << true;
    }
}

void TstScopedTransaction::stopsAtFirstFailure()
{
    // After the failed statement nothing more runs, nothing of the work stays, and the
    // connection is back as it was set.
    QFETCH(bool, autoCommit);
    QFETCH(bool, databaseRollsBack);
    if (databaseRollsBack)
        QVERIFY(m_db->refuseAndRollBack(u"sendw"_s, u"INSERT"_s, u"full"_s));
    else
        QVERIFY(m_db->exec(insertOrder, { u"00002"_s }));
    Transaction &t = *m_trans;
    t.setAutoCommit(autoCommit);
    {
        ScopedTransaction scope(t);
        QCOMPARE(scope.execute(u"INSERT INTO sendw_detail (sd_id, sdd_order, rpl_id) VALUES ('00001', 1, 'R1')"_s), 0);
        QCOMPARE(scope.execute(insertOrder, { u"00002"_s }), -1);
        const QString firstError = scope.errorText();
        QVERIFY(!firstError.isEmpty());
        QCOMPARE(scope.execute(u"INSERT INTO sendw_detail (sd_id, sdd_order, rpl_id) VALUES ('00001', 2, 'R2')"_s), -1);
        QVERIFY(!scope.ok());
        QCOMPARE(scope.errorText(), firstError);
        QVERIFY(!scope.commit());
    }
    QCOMPARE(m_db->count(u"sendw_detail"_s), 0);
    QCOMPARE(t.autoCommit(), autoCommit);
    // A later statement runs as the setting says: final at once, or at the COMMIT.
    QCOMPARE(t.execute(u"INSERT INTO sendw_detail (sd_id, sdd_order, rpl_id) VALUES ('00003', 1, 'R3')"_s), 0);
    QCOMPARE(m_db->count(u"sendw_detail"_s), autoCommit ? 1 : 0);
    QCOMPARE(t.commit(), 0);
    QCOMPARE(m_db->count(u"sendw_detail"_s), 1);
    t.setAutoCommit(true);
}

void TstScopedTransaction::refusedCommitRollsBack()
{
    if (!TestDatabase::isPostgreSql())
        QSKIP("deferred constraints are a PostgreSQL test");
    QVERIFY(m_db->refuseAtCommit(u"sendw"_s, u"INSERT"_s, u"at_commit"_s));
    Transaction &t = *m_trans;
    {
        ScopedTransaction scope(t);
        QCOMPARE(scope.execute(u"INSERT INTO sendw_detail (sd_id, sdd_order, rpl_id) VALUES ('00001', 1, 'R1')"_s), 0);
        QCOMPARE(scope.execute(insertOrder, { u"00001"_s }), 0);
        QVERIFY(!scope.commit());
        QVERIFY(scope.errorText().contains(u"refused at commit"_s));
    }
    QCOMPARE(t.sqlCode(), -1);
    QCOMPARE(m_db->count(u"sendw_detail"_s), 0);
    QCOMPARE(m_db->count(u"sendw"_s), 0);
    // Automatic commit is back: the next statement is final at once.
    QCOMPARE(t.execute(u"INSERT INTO sendw_detail (sd_id, sdd_order, rpl_id) VALUES ('00002', 1, 'R2')"_s), 0);
    QCOMPARE(m_db->count(u"sendw_detail"_s), 1);
}

void TstScopedTransaction::commitsWhateverTheSetting()
{
    // With automatic commit off, the scope's work is final at its commit: the disconnect,
    // which rolls back open work, does not take it back.
    Transaction &t = *m_trans;
    t.setAutoCommit(false);
    {
        ScopedTransaction scope(t);
        QCOMPARE(scope.execute(insertOrder, { u"00001"_s }), 0);
        QVERIFY(scope.commit());
    }
    QCOMPARE(ScopedTransaction::executeAlone(t, insertOrder, { u"00002"_s }), 0);
    QCOMPARE(t.execute(insertOrder, { u"00003"_s }), 0);
    QCOMPARE(t.disconnect(), 0);
    QCOMPARE(m_db->count(u"sendw"_s), 2);
    QVERIFY(m_db->value(u"SELECT sd_id FROM sendw WHERE sd_id = '00003'"_s).isNull());
}

void TstScopedTransaction::joinedScopeAndReportAfterTheEnd()
{
    // An inner scope's failure fails the outer one; its report waits until the outer one has
    // ended, and only the first failure is reported.
    Transaction &t = *m_trans;
    QStringList reports;
    bool openWhileReported = true;
    {
        ScopedTransaction outer(t);
        QCOMPARE(outer.execute(insertOrder, { u"00001"_s }), 0);
        {
            ScopedTransaction inner(t, ScopedTransaction::Mode::JoinOpen);
            QCOMPARE(ScopedTransaction::active(t), &outer);
            inner.fail(u"first"_s, [&] {
                openWhileReported = ScopedTransaction::active(t) != nullptr;
                reports << u"first"_s;
            });
            inner.fail(u"second"_s, [&] { reports << u"second"_s; });
            QVERIFY(!inner.commit());
        }
        QVERIFY(reports.isEmpty());
        QCOMPARE(outer.execute(insertOrder, { u"00002"_s }), -1);
        QVERIFY(!outer.commit());
        QCOMPARE(outer.errorText(), u"first"_s);
    }
    QCOMPARE(reports, QStringList { u"first"_s });
    QVERIFY(!openWhileReported);
    QCOMPARE(m_db->count(u"sendw"_s), 0);
}

QTEST_GUILESS_MAIN(TstScopedTransaction)
#include "tst_scoped_transaction.moc"
