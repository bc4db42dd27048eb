#include "common/globals.h"
#include "common/menu_item.h"
#include "database_setup.h"
#include "repair/w_cust_edit.h"
#include "repair/w_cust_list.h"
#include "runtime/sql/transaction.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "shell/qurdex.h"
#include "shell/w_main_window.h"
#include "shell/w_user_login.h"
#include "test_database.h"
#include "ui_driver.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

// The installation as an administrator meets it: qurdex-setup and the start script run as
// processes, the files they leave, and the PostgreSQL recipe of the README followed step by
// step up to a saved customer.
class TstSetup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void interruptedSetup_data();
    void interruptedSetup();
    void startScriptKeepsSecretsPrivate();
    void postgresqlRecipe();
    void serverPasswordAndFailedSetUp();
    void upgradeAddsIndex();

private:
    static QString setupTool() { return qEnvironmentVariable("QURDEX_SETUP"); }
    static QString source(const QString &path)
    {
        return qEnvironmentVariable("QURDEX_SOURCE_DIR") + u'/' + path;
    }
    static QProcessEnvironment passwords()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QURDEX_KWARTZ_PASSWORD"_s, TestDatabase::kwartzPassword);
        env.insert(u"QURDEX_PRINCIPALROLE_PASSWORD"_s, TestDatabase::principalrolePassword);
        return env;
    }
    // Runs a tool to its end; its exit code (-1 when it did not finish).
    static int run(const QString &program, const QStringList &args, const QString &dir,
                   QString *output = nullptr)
    {
        QProcess p;
        p.setWorkingDirectory(dir);
        p.setProcessEnvironment(passwords());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForFinished(120000))
            return -1;
        if (output)
            *output = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    static bool ownerOnly(const QString &path)
    {
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
            | QFileDevice::ExeOther;
        return QFile::exists(path) && !(QFile::permissions(path) & others);
    }
    // Runs one statement on the SQLite file; the first value of its first row, or "-" on failure.
    static QString sqliteValue(const QString &file, const QString &sql, const QVariantList &binds = {})
    {
        QString out = u"-"_s;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"check"_s);
            db.setDatabaseName(DatabaseSetup::sqliteConnectString(file, false));
            QSqlQuery q(db);
            const bool ready = db.open() && q.prepare(sql);
            for (const QVariant &b : binds)
                q.addBindValue(b);
            if (ready && q.exec())
                out = q.next() ? q.value(0).toString() : QString();
        }
        QSqlDatabase::removeDatabase(u"check"_s);
        return out;
    }
    static int userCount(const QString &file)
    {
        int n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"check"_s);
            db.setDatabaseName(DatabaseSetup::sqliteConnectString(file, false));
            QSqlQuery q(db);
            if (db.open() && q.exec(u"SELECT COUNT(*) FROM userinfo"_s) && q.next())
                n = q.value(0).toInt();
        }
        QSqlDatabase::removeDatabase(u"check"_s);
        return n;
    }

    std::unique_ptr<qurdex> m_app;
    // The recipe's working directory. The driver manager takes the folder of its driver list
    // (ODBCSYSINI) once per process, at its first use, so it is named before any connection.
    QTemporaryDir m_recipeTop;
};

void TstSetup::initTestCase()
{
    if (TestDatabase::isPostgreSql())
        qputenv("ODBCSYSINI", m_recipeTop.filePath(u"run"_s).toLocal8Bit());
}

void TstSetup::init()
{
    Ui::scriptMessages();
    QVERIFY2(QFile::exists(setupTool()), qPrintable(setupTool()));
}

void TstSetup::cleanup()
{
    Ui::closeAllWindows();
    if (sqlca.isConnected())
        sqlca.disconnect();
    gc_current_user.clear();
    m_app.reset();
}

void TstSetup::interruptedSetup_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("killed") << int(SIGKILL);
    QTest::newRow("terminated") << int(SIGTERM);
}

void TstSetup::interruptedSetup()
{
    if (TestDatabase::isPostgreSql())
        QSKIP("the embedded database's set-up");
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString target = dir.filePath(u"qurdex.db"_s);

    // Stopped while it builds the database: the name the program looks for stays free.
    QProcess p;
    p.setProcessEnvironment(passwords());
    p.start(setupTool(), { u"--sqlite"_s, target });
    QVERIFY(p.waitForStarted());
    QStringList partial;
    for (int i = 0; i < 20000 && partial.isEmpty() && p.state() == QProcess::Running; ++i) {
        partial = QDir(dir.path()).entryList({ u".qurdex.db.setup-*"_s }, QDir::Hidden | QDir::Files);
        if (partial.isEmpty())
            QTest::qSleep(1);
    }
    QVERIFY2(!partial.isEmpty(), "the set-up never started building");
    ::kill(pid_t(p.processId()), signal);
    QVERIFY(p.waitForFinished());
    QVERIFY(!QFile::exists(target));
    if (signal != SIGKILL) {
        // A stop it can see removes what it had begun.
        QCOMPARE(QDir(dir.path()).entryList({ u".qurdex.db.setup-*"_s }, QDir::Hidden | QDir::Files),
                 QStringList());
    }

    // A new run makes a complete database, readable by its owner only.
    QString output;
    QCOMPARE(run(setupTool(), { u"--sqlite"_s, target }, dir.path(), &output), 0);
    QCOMPARE(userCount(target), 2);
    QVERIFY(ownerOnly(target));
    // And then leaves it as it is.
    QCOMPARE(run(setupTool(), { u"--sqlite"_s, target }, dir.path(), &output), 1);
    QVERIFY2(output.contains(u"exists already"_s), qPrintable(output));
    QCOMPARE(userCount(target), 2);
}

void TstSetup::startScriptKeepsSecretsPrivate()
{
    if (TestDatabase::isPostgreSql())
        QSKIP("the embedded database's working directory");
    QTemporaryDir top;
    const QString home = top.filePath(u"home"_s);
    QString output;
    const QStringList args = { home, source(u"install"_s), setupTool(), u"true"_s,
                               QStringLiteral(QURDEX_SQLITE_ODBC_DRIVER),
                               QStringLiteral(QURDEX_PG_ODBC_DRIVER) };
    QCOMPARE(run(source(u"install/qurdex-start"_s), args, top.path(), &output), 0);
    QVERIFY2(ownerOnly(home), qPrintable(output));
    for (const char *name : { "qurdex.db", "qurdex.ini", "odbc.ini" })
        QVERIFY2(ownerOnly(QDir(home).filePath(QString::fromLatin1(name))), name);
    QCOMPARE(userCount(QDir(home).filePath(u"qurdex.db"_s)), 2);

    // A last-login file left readable by everyone is made private at the next start.
    QFile dat(QDir(home).filePath(u"qurdex.dat"_s));
    QVERIFY(dat.open(QIODevice::WriteOnly));
    dat.write("kwartz");
    dat.close();
    QVERIFY(dat.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                               | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QCOMPARE(run(source(u"install/qurdex-start"_s), args, top.path(), &output), 0);
    QVERIFY(ownerOnly(dat.fileName()));
}

void TstSetup::postgresqlRecipe()
{
    if (!TestDatabase::isPostgreSql())
        QSKIP("the shared database's recipe");
    const int port = TestDatabase::pgPort();
    const QString database = u"recipe_%1"_s.arg(QCoreApplication::applicationPid());
    const QString role = u"recipe_user_%1"_s.arg(QCoreApplication::applicationPid());
    // Characters that end or open a value of a connection string, a quote of DBParm, and
    // characters that the client library's preparation keeps (密) and folds (Ａ to A).
    const QString rolePassword = u"p;w}x{'q密Ａ"_s;
    const QString admin = DatabaseSetup::postgresConnectString(u"127.0.0.1"_s, port, u"qurdex"_s,
                                                               {}, u"postgres"_s);

    const QString home = m_recipeTop.filePath(u"run"_s);
    QVERIFY(QDir().mkpath(home));
    // The settings: the template, with DBParm naming the program's own database user.
    {
        QFile templ(source(u"install/qurdex.ini"_s));
        QVERIFY(templ.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(templ.readAll());
        QString connectString = u"DSN=qurdex;UID=%1;PWD=%2"_s.arg(role, Transaction::connectValue(rolePassword));
        connectString.replace(u"'"_s, u"''"_s);
        text.replace(u"; DBParm=ConnectString='DSN=qurdex;UID=dba;PWD=<DataSourcePassword>'"_s,
                     u"DBParm=\"ConnectString='%1'\""_s.arg(connectString));
        QFile ini(QDir(home).filePath(u"qurdex.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(text.toUtf8());
    }

    // Step 1: the database, its users and the login role, made from the working directory.
    QString output;
    const int code = run(setupTool(),
                         { u"--postgresql"_s, u"--host"_s, u"127.0.0.1"_s, u"--port"_s,
                           QString::number(port), u"--user"_s, u"qurdex"_s, u"--database"_s, database },
                         home, &output);
    auto dropAll = qScopeGuard([&] {
        QString ignored;
        DatabaseSetup::dropPostgresDatabase(admin, database, &ignored);
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"admin"_s);
        db.setDatabaseName(admin);
        if (db.open())
            QSqlQuery(db).exec(u"DROP ROLE IF EXISTS "_s + role);
        db = {};
        QSqlDatabase::removeDatabase(u"admin"_s);
    });
    QVERIFY2(code == 0, qPrintable(output));
    QVERIFY2(output.contains(u"Created the login role "_s + role), qPrintable(output));
    QVERIFY(!output.contains(rolePassword));
    // Step 2: the data source, as the README shows it.
    {
        QFile odbc(QDir(home).filePath(u"odbc.ini"_s));
        QVERIFY(odbc.open(QIODevice::WriteOnly));
        odbc.write(u"[qurdex]\nDriver     = QurdexPostgreSQL\nServername = 127.0.0.1\n"
                   "Port       = %1\nDatabase   = %2\n"_s.arg(port).arg(database).toUtf8());
    }
    // Step 3: the start; the script prepares the rest of the working directory.
    const QStringList args = { home, source(u"install"_s), setupTool(), u"true"_s,
                               QStringLiteral(QURDEX_SQLITE_ODBC_DRIVER),
                               QStringLiteral(QURDEX_PG_ODBC_DRIVER) };
    QCOMPARE(run(source(u"install/qurdex-start"_s), args, m_recipeTop.path(), &output), 0);
    QVERIFY(!QFile::exists(QDir(home).filePath(u"qurdex.db"_s)));
    // The server asks this role for its password (see the suite's server set-up).
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"admin"_s);
        db.setDatabaseName(admin);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(u"GRANT qurdex_password TO "_s + role), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(u"admin"_s);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"wrong"_s);
        db.setDatabaseName(DatabaseSetup::postgresConnectString(u"127.0.0.1"_s, port, role,
                                                                u"wrong"_s, database));
        QVERIFY2(!db.open(), "the server does not check the role's password");
    }
    QSqlDatabase::removeDatabase(u"wrong"_s);

    qputenv("ODBCINI", QDir(home).filePath(u"odbc.ini"_s).toLocal8Bit());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(home);
    auto back = qScopeGuard([&] { QDir::setCurrent(previous); });

    m_app = std::make_unique<qurdex>();
    m_app->create();
    QVERIFY2(m_app->open(), qPrintable(sqlca.sqlErrText()));
    auto *login = WindowManager::instance().find<w_user_login>();
    QVERIFY(login);
    Ui::type(login->sle_1, u"kwartz"_s);
    Ui::type(login->sle_2, TestDatabase::kwartzPassword);
    Ui::click(login->cb_1);
    QVERIFY(WindowManager::instance().find<w_main_window>());

    // One customer saved through the program's own login role.
    m_menu->item(u"m_往来客户"_s)->trigger();
    Ui::settle();
    auto *list = WindowManager::instance().find<w_cust_list>();
    QVERIFY(list);
    bool ran = false;
    WindowManager::instance().driveNextResponse(Ui::driver<w_cust_edit>([](w_cust_edit *editor) {
        Ui::typeInto(editor->dw_1, u"cust_id"_s, u"R1"_s);
        Ui::typeInto(editor->dw_1, u"cust_name"_s, u"配方客户"_s);
        Ui::click(editor->cb_1);
    }, &ran));
    Ui::click(list->cb_1);
    QVERIFY(ran);
    QVERIFY2(Ui::boxes().isEmpty(), qPrintable(Ui::lastBoxText()));
    QVariantList row;
    QCOMPARE(sqlca.selectInto(u"SELECT cust_name, current_user FROM customer WHERE cust_id = ?"_s,
                              { u"R1"_s }, &row),
             0);
    QCOMPARE(row.value(0).toString(), u"配方客户"_s);
    QCOMPARE(row.value(1).toString(), role);
    // Rights beyond the program's are not given.
    QCOMPARE(sqlca.execute(u"CREATE TABLE extra (a INTEGER)"_s), -1);
    QCOMPARE(sqlca.execute(u"DELETE FROM system_status"_s), -1);
    Ui::closeAllWindows();

    // The login id and password settings reach the server quoted the same way.
    Transaction other;
    other.dbms = u"ODBC"_s;
    other.dbParm = u"ConnectString='DSN=qurdex'"_s;
    other.logId = role;
    other.logPass = rolePassword;
    QCOMPARE(other.connect(), 0);
    other.logPass = u"wrong;"_s;
    QCOMPARE(other.disconnect(), 0);
    QCOMPARE(other.connect(), -1);
}

void TstSetup::serverPasswordAndFailedSetUp()
{
    if (!TestDatabase::isPostgreSql())
        QSKIP("the shared database's set-up");
    const int port = TestDatabase::pgPort();
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString adminRole = u"setup_admin_"_s + pid;
    const QString database = u"failed_"_s + pid;
    const QString admin = DatabaseSetup::postgresConnectString(u"127.0.0.1"_s, port, u"qurdex"_s,
                                                               {}, u"postgres"_s);
    auto onAdmin = [&](const QString &sql) {
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"admin"_s);
            db.setDatabaseName(admin);
            ok = db.open() && QSqlQuery(db).exec(sql);
        }
        QSqlDatabase::removeDatabase(u"admin"_s);
        return ok;
    };
    // A server user who may create databases and roles, and must give its password.
    QVERIFY(onAdmin(u"CREATE ROLE %1 LOGIN CREATEDB CREATEROLE PASSWORD 'adm;pw' IN ROLE qurdex_password"_s.arg(adminRole)));
    auto dropAll = qScopeGuard([&] {
        QString ignored;
        DatabaseSetup::dropPostgresDatabase(admin, database, &ignored);
        onAdmin(u"DROP ROLE IF EXISTS "_s + adminRole);
    });

    QTemporaryDir dir;
    // A login role the server refuses to make: the set-up fails as a whole.
    QFile ini(dir.filePath(u"qurdex.ini"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[connection]\nDBParm=\"ConnectString='DSN=qurdex;UID=pg_reserved;PWD=x'\"\n");
    ini.close();
    const QStringList args = { u"--postgresql"_s, u"--port"_s, QString::number(port), u"--user"_s,
                               adminRole, u"--database"_s, database };
    // The server's password from PGPASSWORD, or typed at the prompt of a terminal (the tool
    // runs under script(1), which gives it one).
    auto setUp = [&](const QString &serverPassword, QString *output, bool typed = false) {
        QProcess p;
        QProcessEnvironment env = passwords();
        env.remove(u"PGPASSWORD"_s);
        if (!serverPassword.isNull() && !typed)
            env.insert(u"PGPASSWORD"_s, serverPassword);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        if (typed) {
            QStringList words{ setupTool() };
            words += args;
            for (QString &w : words)
                w = u"'"_s + w + u"'"_s;
            p.start(u"script"_s, { u"-qec"_s, words.join(u' '), u"/dev/null"_s });
            p.waitForStarted();
            p.write((serverPassword + u"\n"_s).toUtf8());
        } else {
            p.start(setupTool(), args);
        }
        p.closeWriteChannel();
        if (!p.waitForFinished(120000))
            return -1;
        *output = QString::fromLocal8Bit(p.readAll());
        return p.exitCode();
    };

    // Without a terminal to ask on, the server's password must come from PGPASSWORD.
    QString output;
    QCOMPARE(setUp(QString(), &output), 1);
    QVERIFY2(output.contains(u"PGPASSWORD"_s), qPrintable(output));
    QCOMPARE(setUp(u"adm;pw"_s, &output), 1);
    QVERIFY2(output.contains(u"pg_reserved"_s), qPrintable(output));
    // Nothing half-made is left: the database is gone again.
    bool exists = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"check"_s);
        db.setDatabaseName(admin);
        QVERIFY(db.open());
        QSqlQuery q(db);
        q.prepare(u"SELECT 1 FROM pg_database WHERE datname = ?"_s);
        q.addBindValue(database);
        QVERIFY(q.exec());
        exists = q.next();
    }
    QSqlDatabase::removeDatabase(u"check"_s);
    QVERIFY(!exists);

    // With a role it may make, the same server user sets the database up.
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(u"[connection]\nDBParm=\"ConnectString='DSN=qurdex;UID=made_by_%1;PWD=x'\"\n"_s.arg(pid).toUtf8());
    ini.close();
    auto dropMade = qScopeGuard([&] {
        QString ignored;
        DatabaseSetup::dropPostgresDatabase(admin, database, &ignored);
        onAdmin(u"DROP ROLE IF EXISTS made_by_"_s + pid);
    });
    QCOMPARE(setUp(u"adm;pw"_s, &output, true), 0);
    QVERIFY2(output.contains(u"Password of %1 on the PostgreSQL server"_s.arg(adminRole)), qPrintable(output));
    QVERIFY2(output.contains(u"Created the login role made_by_"_s + pid), qPrintable(output));
}

void TstSetup::upgradeAddsIndex()
{
    // A database made before the status index: --upgrade adds it, keeps the rows and users,
    // and may run again.
    QTemporaryDir dir;
    const QString target = dir.filePath(u"qurdex.db"_s);
    QCOMPARE(run(setupTool(), { u"--sqlite"_s, target }, dir.path()), 0);
    const QString indexCount = u"SELECT COUNT(*) FROM sqlite_master WHERE name = 'rplreg_rpl_status'"_s;
    QCOMPARE(sqliteValue(target, u"DROP INDEX rplreg_rpl_status"_s), QString());
    QCOMPARE(sqliteValue(target, u"INSERT INTO rplreg (rpl_id, rpl_status) VALUES (?, ?)"_s,
                         { u"27000001"_s, u"等待处理"_s }),
             QString());
    QCOMPARE(sqliteValue(target, indexCount), u"0"_s);
    for (int round = 0; round < 2; ++round) {
        QString output;
        QCOMPARE(run(setupTool(), { u"--upgrade"_s, u"--sqlite"_s, target }, dir.path(), &output), 0);
        QCOMPARE(sqliteValue(target, indexCount), u"1"_s);
    }
    QCOMPARE(sqliteValue(target, u"SELECT rpl_id FROM rplreg WHERE rpl_status = ?"_s, { u"等待处理"_s }),
             u"27000001"_s);
    QCOMPARE(userCount(target), 2);
    // A missing file is refused, not made.
    QVERIFY(run(setupTool(), { u"--upgrade"_s, u"--sqlite"_s, dir.filePath(u"none.db"_s) }, dir.path()) != 0);
    QVERIFY(!QFile::exists(dir.filePath(u"none.db"_s)));
}

QTEST_MAIN(TstSetup)
#include "tst_setup.moc"
