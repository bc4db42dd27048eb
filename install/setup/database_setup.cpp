#include "database_setup.h"

#include "common/password.h"
#include "runtime/io/gbk.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace DatabaseSetup {

namespace {

QString errorText(const QSqlError &err)
{
    return err.databaseText().isEmpty() ? err.text() : err.databaseText();
}

QStringList statementsOf(const QString &script)
{
    // The schema files keep one statement per ';' at a line end and comments on lines of their
    // own, so splitting there is exact for them.
    QStringList out;
    QString current;
    const QStringList lines = script.split(u'\n');
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(u"--"_s) || trimmed.isEmpty())
            continue;
        current += line + u'\n';
        if (trimmed.endsWith(u';')) {
            current = current.trimmed();
            current.chop(1);
            out << current;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression re(u"^[a-z_][a-z0-9_]{0,62}$"_s);
    return re.match(name).hasMatch();
}

bool runOnMaintenance(const QString &connectString, const QString &sql, QString *error)
{
    const QString connName = u"qurdex-setup-%1"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, connName);
        db.setDatabaseName(connectString);
        if (!db.open()) {
            if (error)
                *error = errorText(db.lastError());
        } else {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok && error)
                *error = errorText(q.lastError());
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connName);
    return ok;
}

// Runs the statements of a schema script from the resources one by one.
bool runScript(QSqlDatabase db, const QString &resource, QString *error)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"schema resource missing"_s;
        return false;
    }
    const QStringList statements = statementsOf(QString::fromUtf8(file.readAll()));
    for (const QString &sql : statements) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            if (error)
                *error = errorText(q.lastError()) + u"\n"_s + sql;
            return false;
        }
    }
    return true;
}

} // namespace

QString sqliteConnectString(const QString &file, bool mayCreate)
{
    return u"DRIVER=%1;Database=%2;Timeout=5000;StepAPI=1;NoCreat=%3"_s.arg(
        QString::fromUtf8(QURDEX_SQLITE_ODBC_DRIVER), file, mayCreate ? u"0"_s : u"1"_s);
}

QString postgresConnectString(const QString &host, int port, const QString &user,
                              const QString &password, const QString &database)
{
    QString s = u"DRIVER=%1;Servername=%2;Port=%3;Database=%4;UseDeclareFetch=1;Fetch=4096;UID=%5"_s.arg(
        QString::fromUtf8(QURDEX_PG_ODBC_DRIVER), host, QString::number(port), database, user);
    if (!password.isEmpty())
        s += u";PWD={%1}"_s.arg(password);
    return s;
}

bool createSchema(QSqlDatabase db, Engine engine, QString *error)
{
    return runScript(db, engine == Engine::Sqlite ? u":/install/schema/sqlite.sql"_s
                                                  : u":/install/schema/postgresql.sql"_s,
                     error);
}

bool upgradeSchema(QSqlDatabase db, QString *error)
{
    return runScript(db, u":/install/schema/upgrade.sql"_s, error);
}

bool insertUser(QSqlDatabase db, const QString &name, const QVariant &storedPassword,
                QString *error)
{
    QSqlQuery q(db);
    q.prepare(u"INSERT INTO userinfo (name, pswd, cname, mbill, qbill) VALUES (?, ?, ?, 'Y', 'Y')"_s);
    q.addBindValue(name);
    q.addBindValue(storedPassword);
    q.addBindValue(name);
    if (!q.exec()) {
        if (error)
            *error = errorText(q.lastError());
        return false;
    }
    return true;
}

bool addReservedUsers(QSqlDatabase db, const QString &kwartzPassword,
                      const QString &principalrolePassword, QString *error)
{
    const QString kwartzHash = Password::hash(trimBlanks(kwartzPassword));
    const QString principalHash = Password::hash(trimBlanks(principalrolePassword));
    if (kwartzHash.isEmpty() || principalHash.isEmpty()) {
        if (error)
            *error = u"password hashing failed"_s;
        return false;
    }
    return insertUser(db, u"kwartz"_s, kwartzHash, error)
        && insertUser(db, u"principalrole"_s, principalHash, error);
}

bool createPostgresDatabase(const QString &maintenanceConnectString, const QString &name,
                            QString *error)
{
    if (!isPlainIdentifier(name)) {
        if (error)
            *error = u"database name must be lower-case letters, digits and '_'"_s;
        return false;
    }
    return runOnMaintenance(maintenanceConnectString,
                            u"CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0"_s.arg(name),
                            error);
}

bool dropPostgresDatabase(const QString &maintenanceConnectString, const QString &name,
                          QString *error)
{
    if (!isPlainIdentifier(name)) {
        if (error)
            *error = u"database name must be lower-case letters, digits and '_'"_s;
        return false;
    }
    return runOnMaintenance(maintenanceConnectString,
                            u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(name), error);
}

} // namespace DatabaseSetup
