/*
 * Follows the program from its splash through the database connection to the log-in window, and
 * through the ways it can end there: a refused connection, a failed setup, a cancelled log-in and
 * a disconnect that goes wrong. Tests that need a working database use TestSession, while the
 * failing starts build a bare work directory and call create() and open() on a qurdex object
 * themselves. The connection sqlca and the window list are global, so cleanup() has to clear both
 * between tests.
 */
#include "common/globals.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "shell/qurdex.h"
#include "shell/w_flash.h"
#include "shell/w_user_login.h"
#include "test_session.h"
#include "ui_driver.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace Qt::StringLiterals;

class TstStartup : public QObject
{
    Q_OBJECT

private slots:
    void init() { Ui::scriptMessages(); }
    void cleanup()
    {
        // Closing the windows can itself end the program and disconnect, so it comes first. The
        // check of isConnected() then avoids a second disconnect, which would fail.
        Ui::closeAllWindows();
        if (sqlca.isConnected())
            sqlca.disconnect();
    }
    void splashShowsTitleAndWait();
    void connectsAndOffersLogin();
    void refusedDataSourceWarnsAndEnds_data();
    void refusedDataSourceWarnsAndEnds();
    void setupFailureWarnsAndEnds();
    void cancelledLoginDisconnects();
    void failedDisconnectIsReported();
};

void TstStartup::splashShowsTitleAndWait()
{
    TestWorkDir dir;
    QFile::copy(qEnvironmentVariable("QURDEX_SOURCE_DIR") + u"/install/flash.bmp"_s,
                dir.file(u"flash.bmp"_s));
    auto *splash = WindowManager::instance().open<w_flash>();
    QVERIFY(splash);
    QCOMPARE(splash->dw_1->data()->describe(u"appname.text"_s), u"OrlenqaV1.0"_s);
    QCOMPARE(splash->dw_1->data()->describe(u"wait.text"_s), u"系统正在加载,请稍候..."_s);
    QCOMPARE(splash->dw_1->data()->rowCount(), 0);
    Ui::grab(splash, u"splash"_s);
}

void TstStartup::connectsAndOffersLogin()
{
    TestSession session;
    QVERIFY2(session.isValid(), qPrintable(session.error()));
    auto *login = session.start();
    QVERIFY(login);
    QCOMPARE(session.app()->toolbarframetitle, u"MDI Application Toolbar"_s);
    QVERIFY(sqlca.isConnected());
    // Having logged nobody in yet, the program already has to be in the mode where each statement
    // commits by itself.
    QVERIFY(sqlca.autoCommit());
    QVERIFY(login->isVisible());
    QCOMPARE(login->windowTitle(), u"用户验证 V1.0"_s);
    QCOMPARE(login->st_1->text(), u"请输入Orlenqa口令"_s);
    // The prompt's whole line, the tail of its "q" included, lies inside its box.
    QVERIFY(login->st_1->fontMetrics().height() <= login->st_1->height());
    // The login window's open event closed the splash.
    QVERIFY(!WindowManager::instance().find<w_flash>());
    QVERIFY(Ui::boxes().isEmpty());
    Ui::grab(login, u"login"_s);
}

void TstStartup::refusedDataSourceWarnsAndEnds_data()
{
    QTest::addColumn<QString>("dbParm");
    // NoCreat=1 tells the SQLite ODBC driver not to create a missing file; without it the
    // connection would succeed on a new, empty database.
    QTest::newRow("missing database file")
        << u"ConnectString='DRIVER=%1;Database=%2;NoCreat=1'"_s.arg(
               QString::fromUtf8(QURDEX_SQLITE_ODBC_DRIVER), u"absent.db"_s);
    QTest::newRow("unknown data source") << u"ConnectString='DSN=no_such_source'"_s;
}

void TstStartup::refusedDataSourceWarnsAndEnds()
{
    QFETCH(QString, dbParm);
    TestWorkDir dir;
    QFile f(dir.file(u"qurdex.ini"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The value contains single quotes, so it is wrapped in double ones: the second row gives
    // DBParm="ConnectString='DSN=no_such_source'". The file is closed before open() runs, so that
    // its content is on disk by then.
    f.write((u"[connection]\nDBParm=\"%1\"\n"_s.arg(dbParm)).toUtf8());
    f.close();

    bool splashShownUnderWarning = false;
    // Looks for the splash at the moment a box is shown, since it is gone by the time open() has
    // returned and events have settled. With exactly one box expected, the flag belongs to that
    // warning.
    MessageService::instance().setObserver([&](const MessageService::Shown &) {
        auto *splash = WindowManager::instance().find<w_flash>();
        splashShownUnderWarning = splash && splash->isVisible();
    });
    qurdex app;
    app.create();
    QVERIFY(!app.open());
    // The observer refers to a local variable, so it must not outlive this function.
    MessageService::instance().setObserver({});

    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().first().title, u"警告"_s);
    QCOMPARE(Ui::boxes().first().text,
             u"\t\t数据库加载失败，系统无法运行! 解决方案:\r检查网络连通或将安装程序所在目录下的backup子目录中文件拷贝到上级目录"_s);
    QVERIFY(splashShownUnderWarning);
    Ui::settle();
    QVERIFY(WindowManager::instance().openWindows().isEmpty());
    QVERIFY(!sqlca.isConnected());
    // A failed start must not leave an empty database file behind.
    QVERIFY(!QFile::exists(dir.file(u"absent.db"_s)));
}

void TstStartup::setupFailureWarnsAndEnds()
{
    // Started from the desktop menu before the database exists: the start script hands over
    // why it could not make the database, and the program says it in a window.
    TestWorkDir dir;
    qputenv("QURDEX_SETUP_ERROR", "qurdex-setup: no password for kwartz");
    // A failing QVERIFY returns at once, so a guard removes the variable; left set, it would reach
    // the starts in later tests.
    auto unset = qScopeGuard([] { qunsetenv("QURDEX_SETUP_ERROR"); });
    qurdex app;
    app.create();
    QVERIFY(!app.open());
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().first().title, u"警告"_s);
    QVERIFY2(Ui::lastBoxText().startsWith(u"数据库尚未建立，系统无法运行!"_s), qPrintable(Ui::lastBoxText()));
    // The script's own words have to come through unchanged at the end of the warning.
    QVERIFY(Ui::lastBoxText().endsWith(u"qurdex-setup: no password for kwartz"_s));
    Ui::settle();
    QVERIFY(WindowManager::instance().openWindows().isEmpty());
    QVERIFY(!sqlca.isConnected());
}

void TstStartup::cancelledLoginDisconnects()
{
    TestSession session;
    QVERIFY2(session.isValid(), qPrintable(session.error()));
    QFile last(session.dir().file(u"qurdex.dat"_s));
    QVERIFY(last.open(QIODevice::WriteOnly));
    // A known content for qurdex.dat, read back at the end: cancelling must neither overwrite nor
    // empty what an earlier run stored.
    last.write("earlier");
    last.close();

    auto *login = session.start();
    QVERIFY(login);
    Ui::click(login->cb_2);

    // Cancelling the log-in ends the whole program: no window remains, the application is closed
    // and the connection is released, without any message.
    QVERIFY(WindowManager::instance().openWindows().isEmpty());
    QVERIFY(session.app()->isClosed());
    QVERIFY(!sqlca.isConnected());
    QVERIFY(Ui::boxes().isEmpty());
    QVERIFY(last.open(QIODevice::ReadOnly));
    QCOMPARE(last.readAll(), QByteArray("earlier"));
}

void TstStartup::failedDisconnectIsReported()
{
    TestSession session;
    QVERIFY2(session.isValid(), qPrintable(session.error()));
    QVERIFY(session.start());
    // The connection is gone before the shut-down disconnects it.
    sqlca.disconnect();
    // Closing the last window starts the shut-down, whose own disconnect now finds no connection
    // and fails.
    Ui::closeAllWindows();
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().first().title, u"警告"_s);
    QVERIFY(Ui::lastBoxText().startsWith(u"不能断开与数据库的连接,产生如下错误\r\t"_s));
    // Longer than the fixed opening, so an error description has to follow it; its wording is left
    // open.
    QVERIFY(Ui::lastBoxText().size() > u"不能断开与数据库的连接,产生如下错误\r\t"_s.size());
}

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
