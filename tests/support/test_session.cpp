#include "test_session.h"

#include "common/globals.h"
#include "shell/qurdex.h"
#include "shell/w_main_window.h"
#include "shell/w_user_login.h"
#include "ui_driver.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

TestSession::TestSession()
    : m_dir(std::make_unique<TestWorkDir>())
    , m_db(std::make_unique<TestDatabase>())
{
    gc_current_user.clear();
    // The installation's way: a data source in the odbc.ini that ODBCINI names, reached with
    // the default connection parameters. The driver manager keeps data sources it has read
    // for the life of the process, so each session names its own.
    static int sessions = 0;
    const QString dsn = u"qurdex_test_%1"_s.arg(++sessions);
    if (m_db->isValid())
        qputenv("ODBCINI", m_db->writeDataSource(m_dir->path(), dsn).toLocal8Bit());
    QFile settings(m_dir->file(u"qurdex.ini"_s));
    if (settings.open(QIODevice::WriteOnly))
        settings.write(u"[connection]\nDBParm=\"ConnectString='DSN=%1;UID=dba;PWD=kwd8305627'\"\n"_s.arg(dsn).toUtf8());
}

TestSession::~TestSession()
{
    Ui::closeAllWindows();
    if (sqlca.isConnected())
        sqlca.disconnect();
    gc_current_user.clear();
    m_app.reset();
    m_db.reset();
    m_dir.reset();
}

w_user_login *TestSession::start()
{
    m_app = std::make_unique<qurdex>();
    m_app->create();
    if (!m_app->open()) {
        qWarning("the program did not start: %s", qPrintable(sqlca.sqlErrText()));
        return nullptr;
    }
    auto *login = WindowManager::instance().find<w_user_login>();
    if (login) {
        login->activateWindow();
        if (!QTest::qWaitForWindowActive(login))
            qWarning("login window did not become active");
    }
    return login;
}

w_main_window *TestSession::logIn(const QString &name, const QString &password)
{
    w_user_login *login = start();
    if (!login)
        return nullptr;
    Ui::type(login->sle_1, name);
    Ui::type(login->sle_2, password);
    Ui::click(login->cb_1);
    return WindowManager::instance().find<w_main_window>();
}
