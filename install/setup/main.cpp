// qurdex-setup: creates a database for the program with its tables and the two reserved users.
//
//   qurdex-setup --sqlite FILE
//   qurdex-setup --postgresql --host HOST --port PORT --user USER [--database NAME]
//                [--settings qurdex.ini]
//   qurdex-setup --upgrade (--sqlite FILE | --postgresql --host HOST --port PORT --user USER
//                [--database NAME])
//
// --upgrade brings an existing database up to the present schema (indexes added since) and
// touches neither its rows nor its users.
//
// The reserved users' passwords come from the environment (QURDEX_KWARTZ_PASSWORD,
// QURDEX_PRINCIPALROLE_PASSWORD), from --password-file FILE (lines "kwartz=…" and
// "principalrole=…"), or are asked on the terminal. The PostgreSQL server's password for USER
// comes from PGPASSWORD or is asked on the terminal when the server wants one. Nothing is ever
// printed of a password.
//
// Everything it makes is readable by its owner only: the database holds password hashes.

#include "database_setup.h"
#include "runtime/io/settings_file.h"
#include "runtime/sql/transaction.h"
#include "shell/n_connectservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTemporaryFile>

#include <csignal>
#include <signal.h>
#include <cstdio>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const char *const Description = R"(Creates a database for the program: its tables and the reserved users kwartz and
principalrole.

  --sqlite FILE   makes the embedded database FILE. It is built under a temporary name
                  beside FILE and renamed to FILE only when complete; an existing FILE is
                  left as it is.
  --postgresql    makes the database NAME on a PostgreSQL server, as USER (who may create
                  databases and roles), and the login role the program connects as: the
                  UID and PWD of the DBParm setting in the settings file, or by default the
                  user "dba" with the DataSourcePassword setting. The role gets exactly the
                  rights on the program's tables that the program needs.

Passwords: the reserved users' passwords are taken from QURDEX_KWARTZ_PASSWORD and
QURDEX_PRINCIPALROLE_PASSWORD, from --password-file, or asked on the terminal. USER's own
password on the server is taken from PGPASSWORD, or asked on the terminal when the server
wants one.)";

void fail(const QString &text)
{
    std::cerr << "qurdex-setup: " << text.toLocal8Bit().constData() << std::endl;
    std::exit(1);
}

void say(const QString &text)
{
    std::cout << text.toLocal8Bit().constData() << std::endl;
}

QString askHidden(const QString &prompt)
{
    std::cerr << prompt.toLocal8Bit().constData() << std::flush;
    termios old {};
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        std::cerr << std::endl;
    }
    return QString::fromLocal8Bit(line.c_str());
}

QString passwordFor(const QString &user, const QString &envName, const QHash<QString, QString> &fromFile)
{
    if (fromFile.contains(user))
        return fromFile.value(user);
    if (qEnvironmentVariableIsSet(envName.toLatin1().constData()))
        return qEnvironmentVariable(envName.toLatin1().constData());
    if (!isatty(STDIN_FILENO))
        fail(u"no password for %1: set %2 or use --password-file"_s.arg(user, envName));
    for (;;) {
        const QString first = askHidden(u"Password for %1: "_s.arg(user));
        const QString again = askHidden(u"Again: "_s);
        if (first == again)
            return first;
        std::cerr << "The two entries differ; try again." << std::endl;
    }
}

QHash<QString, QString> readPasswordFile(const QString &path)
{
    QHash<QString, QString> out;
    if (path.isEmpty())
        return out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(u"cannot read %1"_s.arg(path));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            out.insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    return out;
}

// The database being built under its temporary name and its journal, so that a stopped run
// removes them. Set before the signal handlers may need them; the handler only reads.
std::string g_partialFile;
std::string g_partialJournal;
volatile std::sig_atomic_t g_partialLive = 0;

void removePartial()
{
    if (!g_partialLive)
        return;
    ::unlink(g_partialFile.c_str());
    ::unlink(g_partialJournal.c_str());
}

extern "C" void onSignal(int sig)
{
    removePartial();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

struct Outcome
{
    QString error; // empty on success
    bool roleCreated = false;
};

// Opens connectString and runs the schema, the reserved users and (on PostgreSQL) the
// program's role in one transaction.

Outcome build(const QString &connectString, DatabaseSetup::Engine engine, const QString &kwartz,
              const QString &principal, const QString &role, const QString &rolePassword)
{
    Outcome out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"setup"_s);
        db.setDatabaseName(connectString);
        if (!db.open()) {
            out.error = u"cannot open the new database: %1"_s.arg(db.lastError().text());
        } else {
            const bool ok = db.transaction() && DatabaseSetup::createSchema(db, engine, &out.error)
                && DatabaseSetup::addReservedUsers(db, kwartz, principal, &out.error)
                && (role.isEmpty()
                    || DatabaseSetup::grantProgramRole(db, role, rolePassword, &out.roleCreated,
                                                       &out.error))
                && db.commit();
            if (!ok) {
                if (out.error.isEmpty())
                    out.error = db.lastError().text();
                db.rollback();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(u"setup"_s);
    return out;
}

int setUpSqlite(const QString &target, const QString &kwartz, const QString &principal)
{
    const QFileInfo info(target);
    // The stop signals wait while the partial file is made and the handlers that remove it
    // are put in place, so that no stop can fall between the two and leave the file behind.
    sigset_t stops, before;
    sigemptyset(&stops);
    for (int sig : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
        sigaddset(&stops, sig);
    sigprocmask(SIG_BLOCK, &stops, &before);
    QTemporaryFile partial(info.dir().filePath(u"."_s + info.fileName() + u".setup-XXXXXX"_s));
    partial.setAutoRemove(false);
    if (!partial.open())
        fail(u"cannot create a file in %1: %2"_s.arg(info.absolutePath(), partial.errorString()));
    partial.close();
    const QString partialPath = partial.fileName();
    g_partialFile = QFile::encodeName(partialPath).toStdString();
    g_partialJournal = g_partialFile + "-journal";
    g_partialLive = 1;
    for (int sig : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
        std::signal(sig, onSignal);
    sigprocmask(SIG_SETMASK, &before, nullptr);

    const Outcome out = build(DatabaseSetup::sqliteConnectString(partialPath, true),
                              DatabaseSetup::Engine::Sqlite, kwartz, principal, {}, {});
    // Only a complete database takes the name the program looks for; rename never replaces a
    // file that appeared there meanwhile.
    if (out.error.isEmpty() && !QFile::rename(partialPath, target)) {
        removePartial();
        fail(u"%1 exists already; it is left as it is"_s.arg(target));
    }
    if (!out.error.isEmpty()) {
        removePartial();
        fail(out.error);
    }
    g_partialLive = 0;
    say(u"Created %1 with the users kwartz and principalrole."_s.arg(target));
    return 0;
}

// The server password of USER: PGPASSWORD, or asked when the server turns a connection without
// one away and there is a terminal to ask on.
QString serverPassword(const QString &host, int port, const QString &user)
{
    if (qEnvironmentVariableIsSet("PGPASSWORD"))
        return qEnvironmentVariable("PGPASSWORD");
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"probe"_s);
        db.setDatabaseName(DatabaseSetup::postgresConnectString(host, port, user, {}, u"postgres"_s));
        if (!db.open())
            error = db.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"probe"_s);
    if (error.isEmpty() || !error.contains(u"password"_s, Qt::CaseInsensitive))
        return {};
    if (!isatty(STDIN_FILENO))
        fail(u"the server wants a password for %1: set PGPASSWORD"_s.arg(user));
    return askHidden(u"Password of %1 on the PostgreSQL server: "_s.arg(user));
}

int setUpPostgres(const QCommandLineParser &parser, const QString &kwartz, const QString &principal)
{
    const QString host = parser.value(u"host"_s);
    const int port = parser.value(u"port"_s).toInt();
    const QString user = parser.value(u"user"_s);
    const QString name = parser.value(u"database"_s);

    // The role the program logs in as: the data source's user and password in its settings.
    const QString settingsPath = QFileInfo(parser.value(u"settings"_s)).absoluteFilePath();
    if (!QFileInfo::exists(settingsPath))
        say(u"No settings file %1: the program's defaults apply."_s.arg(settingsPath));
    QString role;
    QString rolePassword;
    const QString connectString = Transaction::connectStringFromDbParm(
        n_connectservice::dbParmFromSettings(settingsPath));
    for (const auto &[key, value] : Transaction::connectAttributes(connectString)) {
        if (key.compare(u"UID"_s, Qt::CaseInsensitive) == 0)
            role = value;
        else if (key.compare(u"PWD"_s, Qt::CaseInsensitive) == 0)
            rolePassword = value;
    }
    const SettingsFile settings(settingsPath);
    const bool defaultPassword = !settings.contains(u"connection"_s, u"DBParm"_s)
        && !settings.contains(u"connection"_s, u"DataSourcePassword"_s);
    QString roleNote;
    if (role.isEmpty()) {
        roleNote = u"The settings name no database user (UID in DBParm); no login role was made."_s;
    } else if (role == user) {
        roleNote = u"The program logs in as %1, the owner of the tables; no login role was made."_s.arg(user);
        role.clear();
    }

    const QString password = serverPassword(host, port, user);
    QString error;
    if (!DatabaseSetup::createPostgresDatabase(
            DatabaseSetup::postgresConnectString(host, port, user, password, u"postgres"_s), name,
            &error))
        fail(u"cannot create database %1: %2"_s.arg(name, error));

    const Outcome out = build(DatabaseSetup::postgresConnectString(host, port, user, password, name),
                              DatabaseSetup::Engine::PostgreSql, kwartz, principal, role,
                              rolePassword);
    if (!out.error.isEmpty()) {
        // Leave no half-made database behind: a new run can then make it again.
        QString ignored;
        DatabaseSetup::dropPostgresDatabase(
            DatabaseSetup::postgresConnectString(host, port, user, password, u"postgres"_s), name,
            &ignored);
        fail(out.error);
    }
    say(u"Created the database %1 on %2:%3 with the users kwartz and principalrole."_s.arg(
        name, host, QString::number(port)));
    if (!role.isEmpty())
        say(u"%1 the login role %2 with the data source password of %3, with SELECT, INSERT, "
            "UPDATE and DELETE on userinfo, customer, rplreg, sendw and sendw_detail and "
            "SELECT and UPDATE on system_status."_s
                .arg(out.roleCreated ? u"Created"_s : u"Updated"_s, role,
                     QFileInfo::exists(settingsPath) ? settingsPath : u"the defaults"_s));
    else
        say(roleNote);
    if (!role.isEmpty() && defaultPassword)
        say(u"The data source password is the program's built-in default; on a shared server "
            "set DataSourcePassword in the settings to one of your own before the set-up."_s);
    return 0;
}

// Runs the upgrade steps on an existing database in one transaction.
int upgrade(const QString &connectString)
{
    QString error;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"setup"_s);
        db.setDatabaseName(connectString);
        if (!db.open())
            fail(u"cannot open the database: %1"_s.arg(db.lastError().text()));
        ok = db.transaction() && DatabaseSetup::upgradeSchema(db, &error) && db.commit();
        if (!ok)
            db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"setup"_s);
    if (!ok)
        fail(error);
    say(u"The database is up to date."_s);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Files this tool makes hold password hashes: none is readable by others.
    ::umask(077);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"qurdex-setup"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(QURDEX_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({u"sqlite"_s, u"Create the SQLite database file FILE."_s, u"FILE"_s});
    parser.addOption({u"postgresql"_s, u"Create a PostgreSQL database."_s});
    parser.addOption({u"host"_s, u"PostgreSQL server host (default 127.0.0.1)."_s, u"HOST"_s, u"127.0.0.1"_s});
    parser.addOption({u"port"_s, u"PostgreSQL server port (default 5432)."_s, u"PORT"_s, u"5432"_s});
    parser.addOption({u"user"_s, u"PostgreSQL user who creates the database and the role (default postgres)."_s,
                      u"USER"_s, u"postgres"_s});
    parser.addOption({u"database"_s, u"PostgreSQL database name (default qurdex)."_s, u"NAME"_s, u"qurdex"_s});
    parser.addOption({u"settings"_s, u"The program's settings file, for the login role (default qurdex.ini)."_s,
                      u"FILE"_s, u"qurdex.ini"_s});
    parser.addOption({u"upgrade"_s, u"Bring an existing database up to the present schema."_s});
    parser.addOption({u"password-file"_s, u"File with kwartz=… and principalrole=… lines."_s, u"FILE"_s});
    parser.process(app);

    const bool sqlite = parser.isSet(u"sqlite"_s);
    if (sqlite == parser.isSet(u"postgresql"_s))
        fail(u"give exactly one of --sqlite FILE and --postgresql"_s);
    if (parser.isSet(u"upgrade"_s)) {
        if (sqlite)
            return upgrade(DatabaseSetup::sqliteConnectString(
                QFileInfo(parser.value(u"sqlite"_s)).absoluteFilePath(), false));
        const QString host = parser.value(u"host"_s);
        const int port = parser.value(u"port"_s).toInt();
        const QString user = parser.value(u"user"_s);
        return upgrade(DatabaseSetup::postgresConnectString(host, port, user, serverPassword(host, port, user),
                                                            parser.value(u"database"_s)));
    }
    const QString target = sqlite ? QFileInfo(parser.value(u"sqlite"_s)).absoluteFilePath() : QString();
    if (sqlite && QFileInfo::exists(target))
        fail(u"%1 exists already; it is left as it is"_s.arg(target));

    const QHash<QString, QString> fromFile = readPasswordFile(parser.value(u"password-file"_s));
    const QString kwartz = passwordFor(u"kwartz"_s, u"QURDEX_KWARTZ_PASSWORD"_s, fromFile);
    const QString principal = passwordFor(u"principalrole"_s, u"QURDEX_PRINCIPALROLE_PASSWORD"_s, fromFile);
    return sqlite ? setUpSqlite(target, kwartz, principal) : setUpPostgres(parser, kwartz, principal);
}
