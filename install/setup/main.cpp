// qurdex-setup: creates a database for the program with its tables and the two reserved users.
//
//   qurdex-setup --sqlite FILE
//   qurdex-setup --postgresql --host HOST --port PORT --user USER [--database NAME]
//   qurdex-setup --upgrade (--sqlite FILE | --postgresql ...)
//
// --upgrade brings an existing database up to the present schema (indexes added since) and
// touches neither its rows nor its users.
// The reserved users' passwords come from the environment (QURDEX_KWARTZ_PASSWORD,
// QURDEX_PRINCIPALROLE_PASSWORD), from --password-file FILE (lines "kwartz=…" and
// "principalrole=…"), or are asked on the terminal. The PostgreSQL user's own password, if the
// server wants one, is taken from PGPASSWORD. Nothing is ever printed of a password.

#include "database_setup.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QTextStream>
#include <QUuid>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void fail(const QString &text)
{
    std::cerr << "qurdex-setup: " << text.toLocal8Bit().constData() << std::endl;
    std::exit(1);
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

// Runs the upgrade steps on the existing database in one transaction.
void upgrade(const QString &connectString)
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
    std::cerr << "Database brought up to date." << std::endl;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Creates a database for the program."_s);
    parser.addHelpOption();
    parser.addOption({u"sqlite"_s, u"Create the SQLite database file FILE."_s, u"FILE"_s});
    parser.addOption({u"postgresql"_s, u"Create a PostgreSQL database."_s});
    parser.addOption({u"host"_s, u"PostgreSQL server host."_s, u"HOST"_s, u"127.0.0.1"_s});
    parser.addOption({u"port"_s, u"PostgreSQL server port."_s, u"PORT"_s, u"5432"_s});
    parser.addOption({u"user"_s, u"PostgreSQL user."_s, u"USER"_s, u"postgres"_s});
    parser.addOption({u"database"_s, u"PostgreSQL database name."_s, u"NAME"_s, u"qurdex"_s});
    parser.addOption({u"upgrade"_s, u"Bring an existing database up to the present schema."_s});
    parser.addOption({u"password-file"_s, u"File with kwartz=… and principalrole=… lines."_s, u"FILE"_s});
    parser.process(app);

    const bool sqlite = parser.isSet(u"sqlite"_s);
    if (sqlite == parser.isSet(u"postgresql"_s))
        fail(u"give exactly one of --sqlite FILE and --postgresql"_s);
    if (parser.isSet(u"upgrade"_s)) {
        upgrade(sqlite ? DatabaseSetup::sqliteConnectString(
                             QFileInfo(parser.value(u"sqlite"_s)).absoluteFilePath(), false)
                       : DatabaseSetup::postgresConnectString(
                             parser.value(u"host"_s), parser.value(u"port"_s).toInt(),
                             parser.value(u"user"_s), qEnvironmentVariable("PGPASSWORD"),
                             parser.value(u"database"_s)));
        return 0;
    }

    const QHash<QString, QString> fromFile = readPasswordFile(parser.value(u"password-file"_s));
    const QString kwartz = passwordFor(u"kwartz"_s, u"QURDEX_KWARTZ_PASSWORD"_s, fromFile);
    const QString principal = passwordFor(u"principalrole"_s, u"QURDEX_PRINCIPALROLE_PASSWORD"_s, fromFile);

    QString connectString;
    QString sqliteFile;
    if (sqlite) {
        const QString file = QFileInfo(parser.value(u"sqlite"_s)).absoluteFilePath();
        if (QFileInfo::exists(file))
            fail(u"%1 exists already; it is left as it is"_s.arg(file));
        connectString = DatabaseSetup::sqliteConnectString(file, true);
        sqliteFile = file;
    } else {
        const QString host = parser.value(u"host"_s);
        const int port = parser.value(u"port"_s).toInt();
        const QString user = parser.value(u"user"_s);
        const QString pgPassword = qEnvironmentVariable("PGPASSWORD");
        const QString name = parser.value(u"database"_s);
        QString error;
        if (!DatabaseSetup::createPostgresDatabase(
                DatabaseSetup::postgresConnectString(host, port, user, pgPassword, u"postgres"_s),
                name, &error))
            fail(u"cannot create database %1: %2"_s.arg(name, error));
        connectString = DatabaseSetup::postgresConnectString(host, port, user, pgPassword, name);
    }

    QString error;
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, u"setup"_s);
        db.setDatabaseName(connectString);
        if (!db.open())
            fail(u"cannot open the new database: %1"_s.arg(db.lastError().text()));
        const auto engine = sqlite ? DatabaseSetup::Engine::Sqlite : DatabaseSetup::Engine::PostgreSql;
        ok = db.transaction() && DatabaseSetup::createSchema(db, engine, &error)
            && DatabaseSetup::addReservedUsers(db, kwartz, principal, &error) && db.commit();
        if (!ok)
            db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(u"setup"_s);
    if (!ok) {
        // Leave no half-made database behind for the program to find.
        if (!sqliteFile.isEmpty())
            QFile::remove(sqliteFile);
        fail(error);
    }
    std::cerr << "Database created with the users kwartz and principalrole." << std::endl;
    return 0;
}
