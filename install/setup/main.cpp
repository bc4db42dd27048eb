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
// Everything it makes is readable by its owner only: the database holds password hashes. A
// database is built under a name of its own and takes its name only when complete, so that a
// stopped set-up leaves nothing under that name; a later run removes what a stopped one left.

#include "database_setup.h"
#include "stop_cleanup.h"
#include "runtime/sql/connection_settings.h"
#include "runtime/sql/transaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The program's base name (gc_exename in the program): the default settings file is named after
// it, and so is the data source of the default DBParm.
const QString Program = u"qurdex"_s;

const char *const Description = R"(Creates a database for the program: its tables and the reserved users kwartz and
principalrole.

  --sqlite FILE   makes the embedded database FILE. It is built under a temporary name
                  beside FILE and renamed to FILE only when complete; an existing FILE is
                  left as it is.
                  The folder may have any name; the file name is letters A-Z and a-z,
                  digits, '.', '_' and '-'.
  --postgresql    makes the database NAME on a PostgreSQL server, as USER (who may create
                  databases and roles), and the login role the program connects as: the
                  UID and PWD of the DBParm setting in the settings file, or by default the
                  user "dba" with the DataSourcePassword setting. The role gets exactly the
                  rights on the program's tables that the program needs. It is built under
                  a name of its own and renamed to NAME when complete.
                  A role is one for the whole server, shared by every database on it: each
                  run sets that role's password anew, and other databases that use the role
                  then need the new password too. The program's built-in default password
                  is refused: set DataSourcePassword (or PWD in DBParm) first.

Passwords: the reserved users' passwords are taken from QURDEX_KWARTZ_PASSWORD and
QURDEX_PRINCIPALROLE_PASSWORD, from --password-file, or asked on the terminal. USER's own
password on the server is taken from PGPASSWORD, or asked on the terminal when the server
wants one.)";

void fail(const QString &text)
{
    // Nothing half-made stays: the database being built and the set-up's own driver list.
    stop_cleanup::removeNow();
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
        // A stop while the echo is off (Ctrl-C at the prompt) brings it back.
        stop_cleanup::keepTerminal(STDIN_FILENO);
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        stop_cleanup::releaseTerminal();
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
        Transaction::setConnectString(db, connectString);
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

// The SQLite driver takes a database's name as it stands and in ASCII only: the set-up works in
// the database's folder (whatever its name) and gives the driver a plain file name.
bool isPlainFileName(const QString &name)
{
    static const QRegularExpression re(u"^[A-Za-z0-9._-]+$"_s);
    // Qt's ODBC driver takes a name holding ".dsn" for a file data source.
    return re.match(name).hasMatch() && !name.contains(u".dsn"_s, Qt::CaseInsensitive);
}

// The file name of the database file `path`, once the set-up works in its folder (unless
// only checking).
QString enterFolderOf(const QString &path, bool check = false)
{
    const QFileInfo info(path);
    if (!isPlainFileName(info.fileName()))
        fail(u"%1: the file name may hold only letters A-Z and a-z, digits, '.', '_' and '-'"_s.arg(path));
    if (!QFileInfo(info.absolutePath()).isDir())
        fail(u"the folder %1 does not exist"_s.arg(info.absolutePath()));
    if (!check && !QDir::setCurrent(info.absolutePath()))
        fail(u"cannot enter the folder %1"_s.arg(info.absolutePath()));
    return info.fileName();
}

// The target of --sqlite, checked before anything is asked or written.
void checkSqliteTarget(const QString &target)
{
    const QFileInfo info(target);
    if (info.isSymLink())
        fail(u"%1 is a symbolic link; give the path of the database file itself"_s.arg(target));
    if (info.exists())
        fail(u"%1 exists already; it is left as it is"_s.arg(target));
    enterFolderOf(target, true);
}

bool sameFile(int fd, const QString &name)
{
    struct stat opened {}, named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(QFile::encodeName(name).constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Removes, in the current folder, what stopped set-ups of `fileName` left: a set-up holds a
// lock on the file it builds as long as it runs, so a file nobody holds is a stopped one's.
void removeStalePartials(const QString &fileName)
{
    const QString prefix = u"."_s + fileName + u".setup-"_s;
    const QStringList found = QDir::current().entryList({ prefix + u'*' },
                                                        QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : found) {
        const QByteArray path = QFile::encodeName(name);
        if (name.endsWith(u"-journal"_s)) {
            // A journal is its database's: one without a database is left over.
            if (!QFileInfo::exists(name.chopped(8)))
                ::unlink(path.constData());
            continue;
        }
        const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, name)) {
            ::unlink((path + "-journal").constData());
            ::unlink(path.constData());
        }
        ::close(fd);
    }
}

int setUpSqlite(const QString &target, const QString &kwartz, const QString &principal)
{
    const QString fileName = enterFolderOf(target);
    removeStalePartials(fileName);

    // The file being built, locked as long as this runs so that a set-up beside this one
    // leaves it alone. One that such a set-up took for a stopped one's (between its making and
    // its lock) is made anew.
    std::unique_ptr<QTemporaryFile> partial;
    QString partialName;
    for (int attempt = 0; attempt < 5 && !partial; ++attempt) {
        stop_cleanup::Held held;
        auto file = std::make_unique<QTemporaryFile>(u"."_s + fileName + u".setup-XXXXXX"_s);
        file->setAutoRemove(false);
        if (!file->open())
            fail(u"cannot create a file in %1: %2"_s.arg(QDir::currentPath(), file->errorString()));
        // Its name in this folder: the driver is given no path.
        const QString made = QFileInfo(file->fileName()).fileName();
        const std::string name = QFile::encodeName(made).toStdString();
        stop_cleanup::removeAtStop(name);
        stop_cleanup::removeAtStop(name + "-journal");
        if (::flock(file->handle(), LOCK_EX | LOCK_NB) == 0 && sameFile(file->handle(), made)) {
            partialName = made;
            partial = std::move(file);
        } else {
            stop_cleanup::keepAtStop(name);
            stop_cleanup::keepAtStop(name + "-journal");
        }
    }
    if (!partial)
        fail(u"cannot create a file in %1"_s.arg(QDir::currentPath()));

    const Outcome out = build(DatabaseSetup::sqliteConnectString(partialName, true),
                              DatabaseSetup::Engine::Sqlite, kwartz, principal, {}, {});
    if (!out.error.isEmpty())
        fail(out.error);
    // Only a complete database takes the name the program looks for; rename never replaces a
    // file that appeared there meanwhile.
    if (!QFile::rename(partialName, fileName))
        fail(u"%1 exists already; it is left as it is"_s.arg(target));
    stop_cleanup::keepAtStop(QFile::encodeName(partialName).toStdString());
    partial.reset();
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
        Transaction::setConnectString(db, DatabaseSetup::postgresConnectString(host, port, user, {}, u"postgres"_s));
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

// The login role the program connects as, from its settings: checked before anything is asked
// or changed.
struct ProgramRole
{
    QString settingsPath;
    QString name; // empty: no role is made
    QString password;
    QString note; // why no role is made
};

ProgramRole programRole(const QCommandLineParser &parser)
{
    if (!DatabaseSetup::isDatabaseName(parser.value(u"database"_s)))
        fail(u"the database name %1 may hold only lower-case letters, digits and '_'"_s.arg(parser.value(u"database"_s)));
    ProgramRole role;
    role.settingsPath = QFileInfo(parser.value(u"settings"_s)).absoluteFilePath();
    if (!QFileInfo::exists(role.settingsPath))
        say(u"No settings file %1: the program's defaults apply."_s.arg(role.settingsPath));
    const QString connectString = Transaction::connectStringFromDbParm(
        connection_settings::dbParm(role.settingsPath, Program));
    for (const auto &[key, value] : Transaction::connectAttributes(connectString)) {
        if (key.compare(u"UID"_s, Qt::CaseInsensitive) == 0)
            role.name = value;
        else if (key.compare(u"PWD"_s, Qt::CaseInsensitive) == 0)
            role.password = value;
    }
    const QString user = parser.value(u"user"_s);
    if (role.name.isEmpty()) {
        role.note = u"The settings name no database user (UID in DBParm); no login role was made."_s;
    } else if (role.name == user) {
        role.note = u"The program logs in as %1, the owner of the tables; no login role was made."_s.arg(user);
        role.name.clear();
    } else if (role.password == connection_settings::defaultDataSourcePassword()) {
        // The role belongs to the whole server: its password would be everybody's secret.
        fail(u"the data source password of %1 is the program's built-in default; set "
             "DataSourcePassword (or PWD in DBParm) in %2 to a password of your own first. The "
             "role %1 is shared by every database on the server; nothing was changed."_s
                 .arg(role.name, role.settingsPath));
    }
    return role;
}

// Keeps the connection to the server's maintenance database open for the whole set-up: the
// name of the database being built holds its server process id.
class Maintenance
{
public:
    explicit Maintenance(const QString &connectString)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"maintenance"_s);
        Transaction::setConnectString(db, connectString);
        if (!db.open())
            m_error = db.lastError().text();
    }
    ~Maintenance()
    {
        QSqlDatabase::database(u"maintenance"_s, false).close();
        QSqlDatabase::removeDatabase(u"maintenance"_s);
    }
    Maintenance(const Maintenance &) = delete;
    Maintenance &operator=(const Maintenance &) = delete;
    QSqlDatabase db() const { return QSqlDatabase::database(u"maintenance"_s, false); }
    QString error() const { return m_error; }

private:
    QString m_error;
};

int setUpPostgres(const QCommandLineParser &parser, const ProgramRole &role, const QString &kwartz,
                  const QString &principal)
{
    const QString host = parser.value(u"host"_s);
    const int port = parser.value(u"port"_s).toInt();
    const QString user = parser.value(u"user"_s);
    const QString name = parser.value(u"database"_s);

    const QString password = serverPassword(host, port, user);
    QString error;
    const Maintenance maintenance(DatabaseSetup::postgresConnectString(host, port, user, password, u"postgres"_s));
    if (!maintenance.error().isEmpty())
        fail(u"cannot connect to the server: %1"_s.arg(maintenance.error()));
    bool exists = false;
    if (!DatabaseSetup::postgresDatabaseExists(maintenance.db(), name, &exists, &error))
        fail(error);
    if (exists)
        fail(u"the database %1 exists already; it is left as it is (--upgrade brings it up to date)"_s.arg(name));
    DatabaseSetup::dropStalePartials(maintenance.db());
    const QString partial = DatabaseSetup::partialPostgresName(maintenance.db(), &error);
    if (partial.isEmpty() || !DatabaseSetup::createPostgresDatabase(maintenance.db(), partial, &error))
        fail(u"cannot create database %1: %2"_s.arg(name, error));

    const Outcome out = build(DatabaseSetup::postgresConnectString(host, port, user, password, partial),
                              DatabaseSetup::Engine::PostgreSql, kwartz, principal, role.name,
                              role.password);
    // The database takes its name only when complete; a failure leaves none behind, and a new
    // run can make it again.
    if (!out.error.isEmpty()
        || !DatabaseSetup::renamePostgresDatabase(maintenance.db(), partial, name, &error)) {
        QString ignored;
        DatabaseSetup::dropPostgresDatabase(maintenance.db(), partial, &ignored);
        fail(out.error.isEmpty() ? u"cannot name the database %1: %2"_s.arg(name, error) : out.error);
    }
    say(u"Created the database %1 on %2:%3 with the users kwartz and principalrole."_s.arg(
        name, host, QString::number(port)));
    if (!role.name.isEmpty())
        say(u"%1 the login role %2 with the data source password of %3, with SELECT, INSERT, "
            "UPDATE and DELETE on userinfo, customer, rplreg, sendw and sendw_detail and "
            "SELECT and UPDATE on system_status. The role is the server's: every database on it "
            "that uses %2 logs in with this password."_s
                .arg(out.roleCreated ? u"Created"_s : u"Updated"_s, role.name,
                     QFileInfo::exists(role.settingsPath) ? role.settingsPath : u"the defaults"_s));
    else
        say(role.note);
    return 0;
}

// Runs the upgrade steps on an existing database in one transaction.
int upgrade(const QString &connectString)
{
    QString error;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"setup"_s);
        Transaction::setConnectString(db, connectString);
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
    stop_cleanup::install();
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
                      u"FILE"_s, Program + u".ini"_s});
    parser.addOption({u"upgrade"_s, u"Bring an existing database up to the present schema."_s});
    parser.addOption({u"password-file"_s, u"File with kwartz=… and principalrole=… lines."_s, u"FILE"_s});
    parser.process(app);

    const bool sqlite = parser.isSet(u"sqlite"_s);
    if (sqlite == parser.isSet(u"postgresql"_s))
        fail(u"give exactly one of --sqlite FILE and --postgresql"_s);

    // The drivers are named through a driver list: the caller's (ODBCSYSINI), or one of the
    // set-up's own, removed again at its end.
    std::unique_ptr<QTemporaryDir> driverFolder;
    if (!qEnvironmentVariableIsSet("ODBCSYSINI")) {
        stop_cleanup::Held held;
        driverFolder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(u"qurdex-setup-XXXXXX"_s));
        QString error;
        if (!driverFolder->isValid())
            fail(u"cannot write the driver list: %1"_s.arg(driverFolder->errorString()));
        // The driver manager makes an empty data source list beside it.
        for (const QString &file : { driverFolder->filePath(u"odbcinst.ini"_s),
                                     driverFolder->filePath(u"odbc.ini"_s), driverFolder->path() })
            stop_cleanup::removeAtStop(QFile::encodeName(file).toStdString());
        if (!DatabaseSetup::provideDriverList(driverFolder->path(), nullptr, &error))
            fail(u"cannot write the driver list: %1"_s.arg(error));
    }

    if (parser.isSet(u"upgrade"_s)) {
        if (sqlite) {
            const QString file = QFileInfo(parser.value(u"sqlite"_s)).canonicalFilePath();
            if (file.isEmpty())
                fail(u"%1 does not exist"_s.arg(parser.value(u"sqlite"_s)));
            return upgrade(DatabaseSetup::sqliteConnectString(enterFolderOf(file), false));
        }
        const QString host = parser.value(u"host"_s);
        const int port = parser.value(u"port"_s).toInt();
        const QString user = parser.value(u"user"_s);
        return upgrade(DatabaseSetup::postgresConnectString(host, port, user, serverPassword(host, port, user),
                                                            parser.value(u"database"_s)));
    }
    const QString target = sqlite ? QFileInfo(parser.value(u"sqlite"_s)).absoluteFilePath() : QString();
    // What would be refused is refused before any password is asked.
    ProgramRole role;
    if (sqlite)
        checkSqliteTarget(target);
    else
        role = programRole(parser);

    const QHash<QString, QString> fromFile = readPasswordFile(parser.value(u"password-file"_s));
    const QString kwartz = passwordFor(u"kwartz"_s, u"QURDEX_KWARTZ_PASSWORD"_s, fromFile);
    const QString principal = passwordFor(u"principalrole"_s, u"QURDEX_PRINCIPALROLE_PASSWORD"_s, fromFile);
    return sqlite ? setUpSqlite(target, kwartz, principal) : setUpPostgres(parser, role, kwartz, principal);
}
