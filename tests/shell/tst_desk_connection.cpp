#include "common/globals.h"
#include "common/menu_item.h"
#include "list_checks.h"
#include "repair/w_cust_list.h"
#include "repair/w_rpl_edit.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "shipping/w_send_edit.h"
#include "test_session.h"
#include "ui_driver.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString Waiting = u"等待处理"_s;
const QString InRepair = u"正在返修"_s;
const QString Pending = u"等待处理"_s;
const QString Shipped = u"已经发货"_s;
// The lock wait limit the desk runs with here, in seconds.
constexpr int LockLimit = 1;

QString databaseFile(const TestDatabase &db)
{
    for (const auto &[key, value] : Transaction::connectAttributes(db.connectString()))
        if (key == u"Database"_s)
            return value;
    return {};
}

// Runs the test suite's server script.
bool pgServer(const QStringList &arguments)
{
    QProcess script;
    script.start(qEnvironmentVariable("QURDEX_SOURCE_DIR") + u"/tests/support/pg-server"_s, arguments);
    if (!script.waitForFinished(60000) || script.exitCode() != 0) {
        qWarning("pg-server %s: %s", qPrintable(arguments.join(u' ')), script.readAll().constData());
        return false;
    }
    return true;
}

} // namespace

// A desk whose database goes away (the session ended, the server stopped, the SQLite file
// unreadable) or whose row another desk holds: one message, nothing half-written, and the
// action can be repeated without a restart and without logging in again.
class TstDeskConnection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void connectionLost_data();
    void connectionLost();
    void serverStopsAndStarts();
    void heldRow_data();
    void heldRow();

private:
    void startSession();
    void addRepair(const QString &rplId, const QString &status);
    void storeShipping(const QString &sdId, const QString &rplId);
    // The database goes away under the desk: its session is ended, or the file cannot be read.
    void loseConnection();
    void restoreConnection();

    std::unique_ptr<TestSession> m_session;
    QByteArray m_header;
};

void TstDeskConnection::init()
{
    Ui::scriptMessages();
    startSession();
}

void TstDeskConnection::startSession()
{
    m_session = std::make_unique<TestSession>();
    QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
    // The limit of the wait for a locked file, on SQLite: the data source's Timeout.
    QFile source(m_session->dir().file(u"odbc.ini"_s));
    if (source.open(QIODevice::ReadOnly)) {
        QByteArray text = source.readAll();
        source.close();
        text.replace("Timeout = 5000", QByteArray("Timeout = ") + QByteArray::number(LockLimit * 1000));
        QVERIFY(source.open(QIODevice::WriteOnly | QIODevice::Truncate));
        source.write(text);
        source.close();
    }
    QFile settings(m_session->dir().file(u"qurdex.ini"_s));
    QVERIFY(settings.open(QIODevice::Append));
    settings.write(u"LockTimeout=%1\n"_s.arg(LockLimit).toUtf8());
    settings.close();
    QVERIFY(m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword));
}

void TstDeskConnection::cleanup()
{
    m_session.reset();
}

void TstDeskConnection::addRepair(const QString &rplId, const QString &status)
{
    QVERIFY(m_session->db().exec(
        u"INSERT INTO rplreg (rpl_id, rpl_name, rpl_specs, rpl_descrip, rpl_status, cust_lman, cust_name) "
        "VALUES (?, '电视', '型号', '坏了', ?, '张三', '甲客户')"_s,
        { rplId, status }));
}

void TstDeskConnection::storeShipping(const QString &sdId, const QString &rplId)
{
    TestDatabase &db = m_session->db();
    QVERIFY(db.exec(u"INSERT INTO sendw (sd_id, sd_name, sd_date, sd_hand, sd_carry, sd_pmark, sd_status) "
                    "VALUES (?, '甲供货商', ?, '王五', '快运', '否', ?)"_s,
                    { sdId, QDate(2026, 2, 3), Pending }));
    QVERIFY(db.exec(u"INSERT INTO sendw_detail (sd_id, sdd_order, rpl_id) VALUES (?, 1, ?)"_s, { sdId, rplId }));
}

void TstDeskConnection::loseConnection()
{
    TestDatabase &db = m_session->db();
    if (TestDatabase::isPostgreSql()) {
        QVERIFY(db.exec(u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                        "WHERE datname = current_database() AND pid <> pg_backend_pid()"_s));
        return;
    }
    // The file's header made unreadable, as a share that went away or a damaged disk leaves it.
    QFile file(databaseFile(db));
    QVERIFY(file.open(QIODevice::ReadWrite));
    m_header = file.read(100);
    QVERIFY(file.seek(0));
    file.write(QByteArray(100, '\x5a'));
}

void TstDeskConnection::restoreConnection()
{
    if (TestDatabase::isPostgreSql())
        return;
    QFile file(databaseFile(m_session->db()));
    QVERIFY(file.open(QIODevice::ReadWrite));
    file.write(m_header);
}

void TstDeskConnection::connectionLost_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("list activation") << u"list"_s;
    QTest::newRow("opening an order") << u"open"_s;
    QTest::newRow("保存") << u"save"_s;
    QTest::newRow("发货完成") << u"ship"_s;
}

void TstDeskConnection::connectionLost()
{
    QFETCH(QString, action);
    TestDatabase &db = m_session->db();
    QPointer<w_cust_list> list;
    QPointer<w_rpl_edit> repair;
    QPointer<w_send_edit> shipping;
    std::function<void()> act;
    std::function<bool()> done;
    if (action == u"list"_s) {
        QVERIFY(db.exec(u"INSERT INTO customer (cust_id, cust_name, cust_class) VALUES ('C1', '甲客户', '销售客户')"_s));
        list = ListChecks::openFromMenu<w_cust_list>(u"m_往来客户"_s);
        QVERIFY(list);
        QCOMPARE(list->dw_1->data()->getItemString(1, u"cust_id"_s), u"C1"_s);
        QVERIFY(db.exec(u"INSERT INTO customer (cust_id, cust_name, cust_class) VALUES ('C0', '乙客户', '销售客户')"_s));
        act = [&] { ListChecks::comeBack(list); };
        done = [&] {
            dw::DataStore *ds = list->dw_1->data();
            return ds->getItemString(1, u"cust_id"_s) + ds->getItemString(2, u"cust_id"_s) == u"C1C0"_s;
        };
    } else if (action == u"open"_s) {
        addRepair(u"26000001"_s, Waiting);
        // As a double-click in a list opens it.
        act = [&] {
            repair = WindowManager::instance().open<w_rpl_edit>(u"26000001"_s);
            Ui::settle();
        };
        done = [&] { return repair && repair->dw_1->data()->getItemString(1, u"rpl_name"_s) == u"电视"_s; };
    } else if (action == u"save"_s) {
        addRepair(u"26000001"_s, Waiting);
        repair = WindowManager::instance().open<w_rpl_edit>(u"26000001"_s);
        Ui::settle();
        QVERIFY(repair);
        repair->dw_1->data()->setItem(1, u"rpl_name"_s, u"音箱"_s);
        act = [&] { Ui::click(repair->cb_1); };
        done = [&] { return db.value(u"SELECT rpl_name FROM rplreg"_s).toString() == u"音箱"_s; };
    } else {
        addRepair(u"26000001"_s, Waiting);
        storeShipping(u"00001"_s, u"26000001"_s);
        shipping = WindowManager::instance().open<w_send_edit>(u"00001"_s);
        Ui::settle();
        QVERIFY(shipping);
        act = [&] { Ui::click(shipping->cb_7); };
        done = [&] {
            return db.value(u"SELECT sd_status FROM sendw"_s).toString() == Shipped
                && db.value(u"SELECT rpl_status FROM rplreg"_s).toString() == InRepair;
        };
    }

    loseConnection();
    Ui::scriptMessages();
    act();
    Ui::settle();
    // One message, nothing written.
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().first().text, Transaction::connectionLostText);
    // The window stays with what was typed; an order that could not be read is not left open
    // as an empty form.
    QCOMPARE(!list && !repair && !shipping, action == u"open"_s);
    if (repair)
        QCOMPARE(repair->dw_1->data()->getItemString(1, u"rpl_name"_s), u"音箱"_s);
    restoreConnection();
    QVERIFY(!done());
    if (shipping)
        QCOMPARE(db.value(u"SELECT sd_status FROM sendw"_s).toString(), Pending);

    // The same action again goes through, on the same login.
    Ui::scriptMessages();
    act();
    Ui::settle();
    QVERIFY2(Ui::boxes().isEmpty(), qPrintable(Ui::lastBoxText()));
    QVERIFY(done());
    QCOMPARE(gc_current_user, u"kwartz"_s);
    QVERIFY(sqlca.isConnected());
    // The connection opened again waits for locks no longer than the first did.
    if (TestDatabase::isPostgreSql()) {
        QVariantList value;
        QCOMPARE(sqlca.selectInto(u"SHOW lock_timeout"_s, {}, &value), 0);
        QCOMPARE(value.value(0).toString(), u"%1s"_s.arg(LockLimit));
    }
}

void TstDeskConnection::serverStopsAndStarts()
{
    if (!TestDatabase::isPostgreSql())
        QSKIP("a server of the test's own");
    // A throwaway server: the suite's own serves the tests running beside this one.
    const QString dir = QDir::temp().filePath(u"qurdex-desk-pg-%1"_s.arg(QCoreApplication::applicationPid()));
    QVERIFY(pgServer({ u"start"_s, dir, QString::number(20000 + QCoreApplication::applicationPid() % 20000) }));
    // The server takes the first free port from the one asked for on, and says which.
    QFile portFile(dir + u"/port"_s);
    QVERIFY(portFile.open(QIODevice::ReadOnly));
    const QString port = QString::fromLatin1(portFile.readAll().trimmed());
    const QByteArray suitePort = qgetenv("QURDEX_PG_PORT");
    qputenv("QURDEX_PG_PORT", port.toLatin1());
    const auto restore = qScopeGuard([&] {
        m_session.reset();
        qputenv("QURDEX_PG_PORT", suitePort);
        pgServer({ u"stop"_s, dir });
    });
    m_session.reset();
    startSession();

    // A new order typed in full while the server goes away.
    m_menu->item(u"m_业务处理.m_新建返修单"_s)->trigger();
    Ui::settle();
    QPointer<w_rpl_edit> w = WindowManager::instance().find<w_rpl_edit>();
    QVERIFY(w);
    dw::DataStore *ds = w->dw_1->data();
    ds->setItem(1, u"rpl_name"_s, u"电视"_s);
    ds->setItem(1, u"rpl_specs"_s, u"型号"_s);
    ds->setItem(1, u"cust_lman"_s, u"张三"_s);
    ds->setItem(1, u"cust_name"_s, u"甲客户"_s);
    QVERIFY(pgServer({ u"halt"_s, dir }));

    // While it is down each 保存 says so once and keeps the order as typed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Ui::scriptMessages();
        Ui::click(w->cb_1);
        Ui::settle();
        QCOMPARE(Ui::boxes().size(), 1);
        QCOMPARE(Ui::boxes().first().text, Transaction::connectionLostText);
        QVERIFY(w);
        QCOMPARE(ds->getItemString(1, u"rpl_name"_s), u"电视"_s);
    }

    QVERIFY(pgServer({ u"resume"_s, dir }));
    Ui::scriptMessages();
    Ui::click(w->cb_1);
    Ui::settle();
    QVERIFY2(Ui::boxes().isEmpty(), qPrintable(Ui::lastBoxText()));
    QVERIFY(!w);
    QSqlDatabase other = m_session->db().db();
    other.close();
    QVERIFY(other.open());
    QCOMPARE(m_session->db().value(u"SELECT rpl_name FROM rplreg"_s).toString(), u"电视"_s);
}

void TstDeskConnection::heldRow_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("保存") << u"save"_s;
    QTest::newRow("发货完成") << u"ship"_s;
}

void TstDeskConnection::heldRow()
{
    QFETCH(QString, action);
    TestDatabase &db = m_session->db();
    addRepair(u"26000001"_s, Waiting);
    QPointer<QPushButton> button;
    std::function<bool()> done;
    // The editor as the user has it (the ship closes it after a failure; the user opens the
    // order again).
    std::function<void()> open;
    if (action == u"save"_s) {
        QPointer<w_rpl_edit> w = WindowManager::instance().open<w_rpl_edit>(u"26000001"_s);
        Ui::settle();
        QVERIFY(w);
        w->dw_1->data()->setItem(1, u"rpl_name"_s, u"音箱"_s);
        button = w->cb_1;
        done = [&] { return db.value(u"SELECT rpl_name FROM rplreg"_s).toString() == u"音箱"_s; };
    } else {
        storeShipping(u"00001"_s, u"26000001"_s);
        open = [&] {
            QPointer<w_send_edit> w = WindowManager::instance().open<w_send_edit>(u"00001"_s);
            Ui::settle();
            QVERIFY(w);
            button = w->cb_7;
        };
        open();
        done = [&] { return db.value(u"SELECT rpl_status FROM rplreg"_s).toString() == InRepair; };
    }

    // Another desk is writing the repair order and holds it.
    QSqlDatabase other = db.db();
    QVERIFY(other.transaction());
    QVERIFY(QSqlQuery(other).exec(u"UPDATE rplreg SET rpl_descrip = '另一台' WHERE rpl_id = '26000001'"_s));
    Ui::scriptMessages();
    QElapsedTimer waited;
    waited.start();
    Ui::click(button);
    Ui::settle();
    // The desk answers once the limit is reached (a second for the rest, loosely).
    QVERIFY2(waited.elapsed() < (LockLimit + 2) * 1000, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().first().text, Transaction::lockTimeoutText);
    QVERIFY(other.rollback());
    QVERIFY(!done());

    Ui::scriptMessages();
    if (!button && open)
        open();
    QVERIFY(button);
    Ui::click(button);
    Ui::settle();
    QVERIFY2(Ui::boxes().isEmpty(), qPrintable(Ui::lastBoxText()));
    QVERIFY(done());
}

QTEST_MAIN(TstDeskConnection)
#include "tst_desk_connection.moc"

