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
#include <QScopeGuard>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/file.h>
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
    void cleanupTestCase();
    void init();
    void cleanup();
    void interruptedSetup_data();
    void interruptedSetup();
    void stoppedAtPasswordPrompt();
    void refusedTargets_data();
    void refusedTargets();
    void startScriptKeepsSecretsPrivate();
    void workingFolders_data();
    void workingFolders();
    void copiedAndMovedFolder_data();
    void copiedAndMovedFolder();
    void startWithoutTerminal();
    void postgresqlRecipe_data();
    void postgresqlRecipe();
    void interruptedPostgresSetup_data();
    void interruptedPostgresSetup();
    void defaultPasswordRefused();
    void serverPasswordAndFailedSetUp();
    void upgradeAddsIndex();
    void upgradeTrimsKeys();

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

    static QStringList startArgs(const QString &home, const QString &program = u"true"_s)
    {
        return { home, source(u"install"_s), setupTool(), program,
                 QStringLiteral(QURDEX_SQLITE_ODBC_DRIVER), QStringLiteral(QURDEX_PG_ODBC_DRIVER) };
    }
    static QString adminConnectString()
    {
        return DatabaseSetup::postgresConnectString(u"127.0.0.1"_s, TestDatabase::pgPort(),
                                                    u"qurdex"_s, {}, u"postgres"_s);
    }
    // The first value of a statement on the server's maintenance database as its owner, or
    // "-" on failure.
    static QString adminValue(const QString &sql, const QString &database = u"postgres"_s)
    {
        QString out = u"-"_s;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"admin"_s);
            Transaction::setConnectString(db, DatabaseSetup::postgresConnectString(
                u"127.0.0.1"_s, TestDatabase::pgPort(), u"qurdex"_s, {}, database));
            QSqlQuery q(db);
            if (db.open() && q.exec(sql))
                out = q.next() ? q.value(0).toString() : QString();
        }
        QSqlDatabase::removeDatabase(u"admin"_s);
        return out;
    }
    static void writeRoleSettings(const QString &dir, const QString &role, const QString &password)
    {
        QString connectString = u"DSN=qurdex;UID=%1;PWD=%2"_s.arg(role, Transaction::connectValue(password));
        connectString.replace(u"'"_s, u"''"_s);
        QFile ini(QDir(dir).filePath(u"qurdex.ini"_s));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(u"[connection]\nDBParm=\"ConnectString='%1'\"\n"_s.arg(connectString).toUtf8());
    }
    // Starts the program in home, as the start script leaves it there, and logs in as kwartz.
    void startAndLogIn(const QString &home)
    {
        qputenv("ODBCINI", QDir(home).filePath(u"odbc.ini"_s).toLocal8Bit());
        if (m_previousDir.isEmpty())
            m_previousDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(home));
        m_app = std::make_unique<qurdex>();
        m_app->create();
        QVERIFY2(m_app->open(), qPrintable(sqlca.sqlErrText() + Ui::lastBoxText()));
        auto *login = WindowManager::instance().find<w_user_login>();
        QVERIFY(login);
        Ui::type(login->sle_1, u"kwartz"_s);
        Ui::type(login->sle_2, TestDatabase::kwartzPassword);
        Ui::click(login->cb_1);
        QVERIFY(WindowManager::instance().find<w_main_window>());
    }
    void stopProgram()
    {
        Ui::closeAllWindows();
        if (sqlca.isConnected())
            sqlca.disconnect();
        gc_current_user.clear();
        m_app.reset();
        if (!m_previousDir.isEmpty())
            QDir::setCurrent(m_previousDir);
        m_previousDir.clear();
    }

    std::unique_ptr<qurdex> m_app;
    QString m_previousDir;
    // The recipe's working directories.
    QTemporaryDir m_recipeTop;
};

void TstSetup::initTestCase()
{
    // The suite's driver list (ODBCSYSINI) names the drivers as the start script's does.
    QVERIFY(QFile::exists(qEnvironmentVariable("ODBCSYSINI") + u"/odbcinst.ini"_s));
}

void TstSetup::cleanupTestCase()
{
    // Connections name the drivers through the installation's driver list, which keeps the
    // PostgreSQL driver's log off: nothing of this process is left in the temporary folder.
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QStringList logs = QDir(u"/tmp"_s).entryList(
        { u"psqlodbc_%1_*%2.log"_s.arg(program, pid) }, QDir::Files);
    QVERIFY2(logs.isEmpty(), qPrintable(logs.join(u' ')));
}

void TstSetup::init()
{
    Ui::scriptMessages();
    QVERIFY2(QFile::exists(setupTool()), qPrintable(setupTool()));
}

void TstSetup::cleanup()
{
    stopProgram();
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

    // A new run makes a complete database, readable by its owner only. It removes what stopped
    // runs left (a partial file nobody holds, a journal without its database) and leaves the
    // file of a set-up running beside it, which holds a lock on it.
    QFile beside(dir.filePath(u".qurdex.db.setup-beside"_s));
    QVERIFY(beside.open(QIODevice::WriteOnly));
    QCOMPARE(::flock(beside.handle(), LOCK_EX), 0);
    for (const char *name : { ".qurdex.db.setup-stale1", ".qurdex.db.setup-stale1-journal",
                              ".qurdex.db.setup-stale2-journal" }) {
        QFile stale(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(stale.open(QIODevice::WriteOnly));
    }
    QString output;
    QCOMPARE(run(setupTool(), { u"--sqlite"_s, target }, dir.path(), &output), 0);
    QCOMPARE(userCount(target), 2);
    QVERIFY(ownerOnly(target));
    QCOMPARE(QDir(dir.path()).entryList({ u".qurdex.db.setup-*"_s }, QDir::Hidden | QDir::Files),
             QStringList{ u".qurdex.db.setup-beside"_s });
    // And then leaves it as it is.
    QCOMPARE(run(setupTool(), { u"--sqlite"_s, target }, dir.path(), &output), 1);
    QVERIFY2(output.contains(u"exists already"_s), qPrintable(output));
    QCOMPARE(userCount(target), 2);
}

void TstSetup::stoppedAtPasswordPrompt()
{
    if (TestDatabase::isPostgreSql())
        QSKIP("the embedded database's set-up");
    // Ctrl-C at the password prompt of a terminal (script(1) gives the tool one): the terminal
    // has its echo back afterwards, and nothing is left in the folder.
    QTemporaryDir dir;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"QURDEX_KWARTZ_PASSWORD"_s);
    env.remove(u"QURDEX_PRINCIPALROLE_PASSWORD"_s);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString command = u"trap : INT; '%1' --sqlite qurdex.db; stty -a | tr ' ' '\\n' | grep -x -- '-\\?echo'"_s
                                .arg(setupTool());
    p.start(u"script"_s, { u"-qec"_s, u"sh -c \"%1\""_s.arg(command), u"/dev/null"_s });
    QVERIFY(p.waitForStarted());
    QByteArray output;
    while (!output.contains("Password for kwartz") && p.waitForReadyRead(10000))
        output += p.readAll();
    QVERIFY2(output.contains("Password for kwartz"), output.constData());
    p.write("\x03");
    QVERIFY(p.waitForFinished(10000));
    output += p.readAll();
    QVERIFY2(output.contains("echo") && !output.contains("-echo"), output.constData());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TstSetup::refusedTargets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("linkTo"); // empty: no link
    QTest::addColumn<QString>("said");
    QTest::newRow("dangling link") << u"qurdex.db"_s << u"elsewhere/qurdex.db"_s << u"symbolic link"_s;
    QTest::newRow("link to a file") << u"qurdex.db"_s << u"other.db"_s << u"symbolic link"_s;
    QTest::newRow("file name the driver cannot take") << u"a;b.db"_s << QString() << u"file name"_s;
}

void TstSetup::refusedTargets()
{
    if (TestDatabase::isPostgreSql())
        QSKIP("the embedded database's set-up");
    QFETCH(QString, name);
    QFETCH(QString, linkTo);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString target = dir.filePath(name);
    if (!linkTo.isEmpty()) {
        QVERIFY(QFile::link(linkTo, target));
        if (!linkTo.contains(u'/')) {
            QFile other(dir.filePath(linkTo));
            QVERIFY(other.open(QIODevice::WriteOnly));
        }
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString output;
    QCOMPARE(run(setupTool(), { u"--sqlite"_s, target }, dir.path(), &output), 1);
    QVERIFY2(output.contains(said), qPrintable(output));
    // Nothing written, neither beside the target nor through the link.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), before);
    QVERIFY(!QFile::exists(dir.filePath(u"elsewhere"_s)));
    if (!linkTo.isEmpty() && !linkTo.contains(u'/'))
        QCOMPARE(QFileInfo(dir.filePath(linkTo)).size(), 0);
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

    // Modes the administrator gave are kept at the next start: a read-only database, a
    // settings file and a last-login file shared with the group.
    using P = QFileDevice;
    const QList<std::pair<QString, QFileDevice::Permissions>> modes = {
        { u"qurdex.db"_s, P::ReadOwner },
        { u"qurdex.ini"_s, P::ReadOwner | P::WriteOwner | P::ReadGroup },
        { u"qurdex.dat"_s, P::ReadOwner | P::WriteOwner | P::ReadGroup | P::WriteGroup },
    };
    QFile dat(QDir(home).filePath(u"qurdex.dat"_s));
    QVERIFY(dat.open(QIODevice::WriteOnly));
    dat.write("kwartz");
    dat.close();
    for (const auto &[name, mode] : modes)
        QVERIFY(QFile::setPermissions(QDir(home).filePath(name), mode));
    QCOMPARE(run(source(u"install/qurdex-start"_s), args, top.path(), &output), 0);
    // (The bits of the user running the test say what that user may do, not the file's mode.)
    const QFileDevice::Permissions user = P::ReadUser | P::WriteUser | P::ExeUser;
    for (const auto &[name, mode] : modes)
        QCOMPARE(QFile::permissions(QDir(home).filePath(name)) & ~user, mode);
}

void TstSetup::workingFolders_data()
{
    QTest::addColumn<QString>("folder");
    for (const QString &folder : { u"semi;colon"_s, u"amp&ersand"_s, u"pipe|bar"_s, u"quote'mark"_s,
                                   u"with space"_s, u"非ASCII目录"_s, u"a.dsn"_s })
        QTest::newRow(folder.toUtf8().constData()) << folder;
}

void TstSetup::workingFolders()
{
    if (TestDatabase::isPostgreSql())
        QSKIP("the embedded database's working directory");
    // The start script makes the working folder and its database wherever the folder lies,
    // and the program starts there.
    QFETCH(QString, folder);
    QTemporaryDir top;
    const QString home = top.filePath(folder + u"/run"_s);
    QString output;
    QCOMPARE(run(source(u"install/qurdex-start"_s), startArgs(home), top.path(), &output), 0);
    QVERIFY2(QFileInfo(QDir(home).filePath(u"qurdex.db"_s)).size() > 0, qPrintable(output));
    // Nothing was written beside the folder.
    QCOMPARE(QDir(top.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{ folder });
    QCOMPARE(QDir(top.filePath(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{ u"run"_s });
    startAndLogIn(home);
}

void TstSetup::copiedAndMovedFolder_data()
{
    QTest::addColumn<bool>("earlier");
    QTest::newRow("made now") << false;
    // Its data source names the database by the absolute path an earlier start wrote.
    QTest::newRow("made by an earlier start") << true;
}

void TstSetup::copiedAndMovedFolder()
{
    if (TestDatabase::isPostgreSql())
        QSKIP("the embedded database's working directory");
    QFETCH(bool, earlier);
    // Each folder opens the database in it: a copy its copy, a moved folder its own.
    QTemporaryDir top;
    const QString first = top.filePath(u"first"_s);
    QCOMPARE(run(source(u"install/qurdex-start"_s), startArgs(first), top.path()), 0);
    if (earlier) {
        QFile odbc(QDir(first).filePath(u"odbc.ini"_s));
        QVERIFY(odbc.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(odbc.readAll());
        odbc.close();
        text.replace(u"Database    = qurdex.db"_s, u"Database    = %1/qurdex.db"_s.arg(first));
        text.prepend(u"; The data source \"qurdex\". The start script writes a copy with the "
                     "database file's absolute path\n"_s);
        QVERIFY(odbc.open(QIODevice::WriteOnly | QIODevice::Truncate));
        odbc.write(text.toUtf8());
    }
    const QString copy = top.filePath(u"copy"_s);
    QCOMPARE(run(u"cp"_s, { u"-a"_s, first, copy }, top.path()), 0);
    QCOMPARE(sqliteValue(QDir(copy).filePath(u"qurdex.db"_s),
                         u"UPDATE userinfo SET cname = 'the copy' WHERE name = 'kwartz'"_s),
             QString());
    const QString moved = top.filePath(u"moved"_s);
    QVERIFY(QDir().rename(first, moved));

    for (const auto &[home, cname] : { std::pair{ copy, u"the copy"_s }, std::pair{ moved, u"kwartz"_s } }) {
        QCOMPARE(run(source(u"install/qurdex-start"_s), startArgs(home), top.path()), 0);
        startAndLogIn(home);
        if (QTest::currentTestFailed())
            return;
        QVariantList row;
        QCOMPARE(sqlca.selectInto(u"SELECT cname FROM userinfo WHERE name = 'kwartz'"_s, {}, &row), 0);
        QCOMPARE(row.value(0).toString(), cname);
        stopProgram();
    }
}

void TstSetup::startWithoutTerminal()
{
    if (TestDatabase::isPostgreSql())
        QSKIP("the embedded database's set-up");
    // Started from a desktop menu before the database exists, without the passwords: the
    // program is started to show why the set-up could not make it.
    QTemporaryDir top;
    const QString program = top.filePath(u"program"_s);
    {
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s' \"$QURDEX_SETUP_ERROR\" > \"$0.said\"\n");
    }
    QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"QURDEX_KWARTZ_PASSWORD"_s);
    env.remove(u"QURDEX_PRINCIPALROLE_PASSWORD"_s);
    p.setProcessEnvironment(env);
    p.start(source(u"install/qurdex-start"_s), startArgs(top.filePath(u"home"_s), program));
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QFile said(program + u".said"_s);
    QVERIFY(said.open(QIODevice::ReadOnly));
    QVERIFY2(said.readAll().contains("no password for kwartz"), p.readAllStandardError().constData());
    QVERIFY(!QFile::exists(top.filePath(u"home/qurdex.db"_s)));
}

void TstSetup::postgresqlRecipe_data()
{
    // Characters that end or open a value of a connection string, a quote of DBParm, ones that
    // the PostgreSQL driver decodes in a plain value, the text by which Qt's driver takes a
    // string for a file data source, and characters that the client library's preparation
    // keeps (密) and folds (Ａ to A).
    QTest::addColumn<QString>("rolePassword");
    QTest::newRow("separators, braces and quote") << u"p;w}x{'q密Ａ"_s;
    QTest::newRow("percent") << u"c%41d"_s;
    QTest::newRow("plus") << u"a+b"_s;
    QTest::newRow(".dsn") << u"pw.DSN;x"_s;
    QTest::newRow("quote and blanks at the ends") << u" it's q "_s;
    QTest::newRow("not ASCII") << u"口令Ａ"_s;
}

void TstSetup::postgresqlRecipe()
{
    if (!TestDatabase::isPostgreSql())
        QSKIP("the shared database's recipe");
    QFETCH(QString, rolePassword);
    static int round = 0;
    ++round;
    const int port = TestDatabase::pgPort();
    // One database name for every round (each drops its database at its end): the driver
    // manager reads the data source list once per process.
    const QString database = u"recipe_%1"_s.arg(QCoreApplication::applicationPid());
    const QString role = u"recipe_user_%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(round);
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
    QCOMPARE(run(source(u"install/qurdex-start"_s), startArgs(home), m_recipeTop.path(), &output), 0);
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
        Transaction::setConnectString(db, DatabaseSetup::postgresConnectString(u"127.0.0.1"_s, port, role,
                                                                               u"wrong"_s, database));
        QVERIFY2(!db.open(), "the server does not check the role's password");
    }
    QSqlDatabase::removeDatabase(u"wrong"_s);

    startAndLogIn(home);
    if (QTest::currentTestFailed())
        return;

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

void TstSetup::interruptedPostgresSetup_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<int>("afterMs"); // -1: when the database being built appears
    QTest::newRow("killed at once") << int(SIGKILL) << 0;
    QTest::newRow("killed when the database appears") << int(SIGKILL) << -1;
    QTest::newRow("terminated when the database appears") << int(SIGTERM) << -1;
    QTest::newRow("killed while building") << int(SIGKILL) << 150;
    QTest::newRow("interrupted while building") << int(SIGINT) << 300;
}

void TstSetup::interruptedPostgresSetup()
{
    if (!TestDatabase::isPostgreSql())
        QSKIP("the shared database's set-up");
    QFETCH(int, signal);
    QFETCH(int, afterMs);
    static int round = 0;
    ++round;
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QString database = u"stopped_%1_%2"_s.arg(pid).arg(round);
    const QString role = u"stopped_user_%1_%2"_s.arg(pid).arg(round);
    QTemporaryDir dir;
    writeRoleSettings(dir.path(), role, u"s3cret+%"_s);
    auto dropAll = qScopeGuard([&] {
        QString ignored;
        DatabaseSetup::dropPostgresDatabase(adminConnectString(), database, &ignored);
        adminValue(u"DROP ROLE IF EXISTS "_s + role);
    });
    const QStringList args = { u"--postgresql"_s, u"--port"_s, QString::number(TestDatabase::pgPort()),
                               u"--user"_s, u"qurdex"_s, u"--database"_s, database };
    const QString partials = u"SELECT COUNT(*) FROM pg_database WHERE datname LIKE 'qurdex_setup_partial_%'"_s;

    QProcess p;
    p.setProcessEnvironment(passwords());
    p.setWorkingDirectory(dir.path());
    p.start(setupTool(), args);
    QVERIFY(p.waitForStarted());
    if (afterMs < 0) {
        for (int i = 0; i < 2000 && p.state() == QProcess::Running && adminValue(partials) == u"0"_s; ++i)
            QTest::qSleep(5);
    } else {
        p.waitForFinished(afterMs);
    }
    if (p.state() == QProcess::Running) {
        ::kill(pid_t(p.processId()), signal);
        QVERIFY(p.waitForFinished());
    }
    // The database has its name only when it is complete.
    const bool made = adminValue(u"SELECT COUNT(*) FROM pg_database WHERE datname = '%1'"_s.arg(database)) == u"1"_s;
    if (!made) {
        // The stopped set-up's connection ends with it; a new run then completes.
        for (int i = 0; i < 500 && adminValue(u"SELECT COUNT(*) FROM pg_stat_activity a JOIN pg_database d "
                                              "ON d.datname = 'qurdex_setup_partial_' || a.pid"_s) != u"0"_s; ++i)
            QTest::qSleep(10);
        QString output;
        QCOMPARE(run(setupTool(), args, dir.path(), &output), 0);
        QVERIFY2(output.contains(u"Created the database "_s + database), qPrintable(output));
    }
    QCOMPARE(adminValue(u"SELECT COUNT(*) FROM userinfo"_s, database), u"2"_s);
    QCOMPARE(adminValue(u"SELECT COUNT(*) FROM pg_roles WHERE rolname = '%1'"_s.arg(role)), u"1"_s);
    QCOMPARE(adminValue(partials), u"0"_s);
    // And a further run leaves it as it is.
    QString output;
    QCOMPARE(run(setupTool(), args, dir.path(), &output), 1);
    QVERIFY2(output.contains(u"exists already"_s), qPrintable(output));
}

void TstSetup::defaultPasswordRefused()
{
    if (!TestDatabase::isPostgreSql())
        QSKIP("the shared database's set-up");
    // Without settings the program logs in as "dba" with its built-in password: the set-up does
    // not give a role of the whole server that password, and changes nothing.
    QTemporaryDir dir;
    const QString database = u"refused_"_s + QString::number(QCoreApplication::applicationPid());
    const QString before = adminValue(u"SELECT COALESCE(rolpassword, '-') FROM pg_authid WHERE rolname = 'dba'"_s);
    QString output;
    QCOMPARE(run(setupTool(), { u"--postgresql"_s, u"--port"_s, QString::number(TestDatabase::pgPort()),
                                u"--user"_s, u"qurdex"_s, u"--database"_s, database },
                 dir.path(), &output),
             1);
    QVERIFY2(output.contains(u"built-in default"_s) && output.contains(u"DataSourcePassword"_s), qPrintable(output));
    QCOMPARE(adminValue(u"SELECT COALESCE(rolpassword, '-') FROM pg_authid WHERE rolname = 'dba'"_s), before);
    QCOMPARE(adminValue(u"SELECT COUNT(*) FROM pg_database WHERE datname = '%1'"_s.arg(database)), u"0"_s);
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
    // A server user who may create databases and roles, and must give its password (one that
    // the PostgreSQL driver would decode if it were not braced).
    QVERIFY(onAdmin(u"CREATE ROLE %1 LOGIN CREATEDB CREATEROLE PASSWORD 'adm+w%41' IN ROLE qurdex_password"_s.arg(adminRole)));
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
    QCOMPARE(setUp(u"adm+w%41"_s, &output), 1);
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
    QCOMPARE(setUp(u"adm+w%41"_s, &output, true), 0);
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

void TstSetup::upgradeTrimsKeys()
{
    // Keys an earlier version stored with trailing blanks lose them, unless another row holds
    // the trimmed form already (in any letter case): then both stay for the administrator.
    QTemporaryDir dir;
    const QString target = dir.filePath(u"qurdex.db"_s);
    QCOMPARE(run(setupTool(), { u"--sqlite"_s, target }, dir.path()), 0);
    for (const QString &name : { u"bob "_s, u"amy  "_s, u"Amy"_s, u"cy "_s, u"cy  "_s })
        QCOMPARE(sqliteValue(target, u"INSERT INTO userinfo (name, cname) VALUES (?, ?)"_s, { name, u"某"_s }),
                 QString());
    for (const auto &[id, name] : { std::pair { u"C1 "_s, u"甲 "_s }, std::pair { u"C2 "_s, u"乙"_s },
                                    std::pair { u"C2"_s, u"乙 "_s } })
        QCOMPARE(sqliteValue(target, u"INSERT INTO customer (cust_id, cust_name) VALUES (?, ?)"_s, { id, name }),
                 QString());
    for (int round = 0; round < 2; ++round)
        QCOMPARE(run(setupTool(), { u"--upgrade"_s, u"--sqlite"_s, target }, dir.path()), 0);
    const auto all = [&](const QString &sql) {
        return sqliteValue(target, u"SELECT group_concat('[' || v || ']', ',') FROM (%1)"_s.arg(sql));
    };
    QCOMPARE(all(u"SELECT name AS v FROM userinfo WHERE name NOT IN ('kwartz', 'principalrole') ORDER BY name"_s),
             u"[Amy],[amy  ],[bob],[cy ],[cy  ]"_s);
    QCOMPARE(all(u"SELECT cust_id || '/' || cust_name AS v FROM customer ORDER BY cust_id, cust_name"_s),
             u"[C1/甲],[C2/乙 ],[C2 /乙]"_s);
}

QTEST_MAIN(TstSetup)
#include "tst_setup.moc"
