#include "test_session.h"

#include "common/globals.h"
#include "shell/qurdex.h"
#include "shell/w_main_window.h"
#include "shell/w_user_login.h"
#include "ui_driver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

TestSession::TestSession()
    : m_dir(std::make_unique<TestWorkDir>())
    , m_db(std::make_unique<TestDatabase>())
{
    gc_current_user.clear();
    if (m_db->isValid())
        m_db->writeSettings(m_dir->path());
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
    if (!m_app->open())
        return nullptr;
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
