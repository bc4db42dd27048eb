#pragma once

#include "test_database.h"

#include <QString>

#include <memory>

class qurdex;
class w_main_window;
class w_user_login;

// The program as a user starts it: a fresh working directory made current, a fresh database
// that its settings file points at, and the application object. The destructor closes every
// window, disconnects and clears the logged-in user.
class TestSession
{
public:
    TestSession();
    ~TestSession();

    bool isValid() const { return m_db->isValid(); }
    QString error() const { return m_db->error(); }
    TestDatabase &db() { return *m_db; }
    TestWorkDir &dir() { return *m_dir; }
    qurdex *app() { return m_app.get(); }

    // Starts the program: splash, connect, login window (nullptr when the start failed).
    w_user_login *start();
    // Starts it and logs in with the name and password typed; the main frame, or nullptr.
    w_main_window *logIn(const QString &name, const QString &password);

private:
    std::unique_ptr<TestWorkDir> m_dir;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<qurdex> m_app;
};
