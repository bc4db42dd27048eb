/*
 * Builds a database for one test on SQLite or PostgreSQL and reaches it over ODBC through a
 * connection registered under its own name. The constructor creates the database, opens the
 * connection, then adds the schema and two users; a failure on the way leaves the object invalid
 * with the error text kept. The SQL helpers look that connection up by name on each call, so they
 * need a successful construction first. Other functions pass the connection string on as a
 * settings file or a data source. A second class switches the current directory for its lifetime.
 */
#include "test_database.h"

#include "database_setup.h"
#include "runtime/io/password.h"
#include "runtime/sql/sqlite_library.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Shared by all objects in the process, so the names built from it do not repeat; the first object
// gets `test-db-0` and database number 1.
QAtomicInt counter;

// Hashing is slow by design; every test database of a process shares one hash per user.
const QString &hashOf(const QString &password)
{
    // The returned reference points into this hash, and a later insert may move its entries, so
    // use it before asking for another password.
    static QHash<QString, QString> cache;
    auto it = cache.find(password);
    if (it == cache.end())
        it = cache.insert(password, password::hash(password));
    return it.value();
}

} // namespace

int TestDatabase::pgPort()
{
    // The suite's server writes the port it took into its data folder.
    const int port = qEnvironmentVariableIntValue("QURDEX_PG_PORT");
    // An unset or non-numeric variable reads as 0 and falls through to the file.
    if (port > 0)
        return port;
    QFile file(qEnvironmentVariable("QURDEX_PG_DIR") + u"/port"_s);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

bool TestDatabase::isPostgreSql()
{
    // The match is exact; any other value, or none, selects SQLite.
    return qEnvironmentVariable("QURDEX_TEST_DB") == u"postgresql"_s;
}

TestDatabase::TestDatabase()
    : m_connName(u"test-db-%1"_s.arg(counter.fetchAndAddRelaxed(1)))
{
    const int n = counter.fetchAndAddRelaxed(1);
    if (isPostgreSql()) {
        m_pgName = u"t_%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(n);
        m_maintenance = DatabaseSetup::postgresConnectString(u"127.0.0.1"_s, pgPort(), u"qurdex"_s,
                                                             {}, u"postgres"_s);
        // Returning here leaves `m_valid` false and no connection registered, which is why the
        // destructor checks for one.
        if (!DatabaseSetup::createPostgresDatabase(m_maintenance, m_pgName, &m_error))
            return;
        m_connectString = DatabaseSetup::postgresConnectString(u"127.0.0.1"_s, pgPort(),
                                                               u"qurdex"_s, {}, m_pgName);
    } else {
        m_connectString = DatabaseSetup::sqliteConnectString(m_dir.filePath(u"qurdex.db"_s), true);
    }

    // A test process opens its first connection here: the SQLite library is set up first, as
    // the program sets it up before its own, so that the suite runs it as a desk does.
    sqlite_library::configureOnce();
    QSqlDatabase conn = QSqlDatabase::addDatabase(u"QODBC"_s, m_connName);
    conn.setDatabaseName(m_connectString);
    if (!conn.open()) {
        m_error = conn.lastError().text();
        return;
    }
    const auto engine = isPostgreSql() ? DatabaseSetup::Engine::PostgreSql
                                       : DatabaseSetup::Engine::Sqlite;
    // The chain stops at the first failure, so `m_error` is not overwritten by a later step. The
    // schema comes first because the users are stored in its tables.
    m_valid = DatabaseSetup::createSchema(conn, engine, &m_error)
        && DatabaseSetup::insertUser(conn, u"kwartz"_s, hashOf(kwartzPassword), &m_error)
        && DatabaseSetup::insertUser(conn, u"principalrole"_s,
                                     hashOf(principalrolePassword), &m_error);
    // The open connection keeps the string with `true`; `connectString()`, `dbParm()` and
    // `writeDataSource()` use this one from now on.
    if (!isPostgreSql())
        m_connectString = DatabaseSetup::sqliteConnectString(m_dir.filePath(u"qurdex.db"_s), false);
}

TestDatabase::~TestDatabase()
{
    // Passing `false` avoids reopening a closed connection. The temporary handle is gone before
    // `removeDatabase`, which expects no handle in use. Closing precedes the drop, as PostgreSQL
    // by default will not drop a database with open sessions.
    if (QSqlDatabase::contains(m_connName)) {
        QSqlDatabase::database(m_connName, false).close();
        QSqlDatabase::removeDatabase(m_connName);
    }
    if (!m_pgName.isEmpty()) {
        QString ignored;
        DatabaseSetup::dropPostgresDatabase(m_maintenance, m_pgName, &ignored);
    }
}

QString TestDatabase::dbParm() const
{
    QString value = m_connectString;
    // Doubling keeps a quote inside the value from ending it: `PWD=a'b` becomes
    // `ConnectString='PWD=a''b'`.
    value.replace(u"'"_s, u"''"_s);
    return u"ConnectString='%1'"_s.arg(value);
}

// The handle shares the registered connection, so release any copy before this object is
// destroyed.
QSqlDatabase TestDatabase::db() const
{
    return QSqlDatabase::database(m_connName);
}

// Binds fill the `?` marks in order. A failure is logged as a warning as well as returned.
bool TestDatabase::exec(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery q(db());
    q.prepare(sql);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec()) {
        qWarning("TestDatabase::exec: %s", qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

bool TestDatabase::refuse(const QString &table, const QString &verb, const QString &name,
                          const QString &when) const
{
    // SQLite triggers run per row, so a statement that touches no row passes. ABORT undoes the
    // failing statement but leaves the transaction open.
    if (!isPostgreSql()) {
        const QString condition = when.isEmpty() ? QString() : u" WHEN "_s + when;
        return exec(u"CREATE TRIGGER %1 BEFORE %2 ON %3%4 BEGIN SELECT RAISE(ABORT, 'refused'); END"_s
                        .arg(name, verb, table, condition));
    }
    // A statement-level trigger fires even when no row matches. The function must exist before the
    // trigger can name it, hence the order of the two calls.
    if (when.isEmpty())
        return exec(u"CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                    "$$ BEGIN RAISE EXCEPTION 'refused'; END $$"_s.arg(name))
            && exec(u"CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH STATEMENT EXECUTE FUNCTION %1()"_s
                        .arg(name, verb, table));
    // A condition on NEW needs a row-level trigger. For INSERT and UPDATE, `RETURN NEW` lets the
    // other rows through; returning NULL would skip them silently.
    return exec(u"CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                "$$ BEGIN IF %2 THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$"_s.arg(name, when))
        && exec(u"CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1()"_s
                    .arg(name, verb, table));
}

bool TestDatabase::refuseAtCommit(const QString &table, const QString &verb, const QString &name) const
{
    // PostgreSQL allows deferral only for constraint triggers, which must be AFTER and FOR EACH
    // ROW. A statement outside an explicit transaction fails at once, since it commits by itself.
    return exec(u"CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS "
                "$$ BEGIN RAISE EXCEPTION 'refused at commit'; END $$"_s.arg(name))
        && exec(u"CREATE CONSTRAINT TRIGGER %1 AFTER %2 ON %3 DEFERRABLE INITIALLY DEFERRED "
                "FOR EACH ROW EXECUTE FUNCTION %1()"_s.arg(name, verb, table));
}

bool TestDatabase::refuseAndRollBack(const QString &table, const QString &verb, const QString &name) const
{
    // Unlike ABORT in `refuse`, ROLLBACK also ends the transaction, so earlier changes in it are
    // lost and a later COMMIT finds none open.
    return exec(u"CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ROLLBACK, 'disk full'); END"_s
                    .arg(name, verb, table));
}

// Gives the first column of the first row. A failed query and an empty result both give an invalid
// QVariant, without a warning.
QVariant TestDatabase::value(const QString &sql, const QVariantList &binds) const
{
    QSqlQuery q(db());
    q.prepare(sql);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}

// A failed query also counts as 0, because an invalid QVariant converts to 0.
int TestDatabase::count(const QString &table) const
{
    return value(u"SELECT COUNT(*) FROM "_s + table).toInt();
}

void TestDatabase::writeSettings(const QString &dir, const QStringList &extraConnectionLines) const
{
    QFile f(QDir(dir).filePath(u"qurdex.ini"_s));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QString text = u"[connection]\nDBParm=\"%1\"\n"_s.arg(dbParm());
    for (const QString &line : extraConnectionLines)
        text += line + u'\n';
    f.write(text.toUtf8());
}

QString TestDatabase::writeDataSource(const QString &dir, const QString &name) const
{
    // The connection string's attributes, one a line, under the data source's name.
    QString text = u"[%1]\n"_s.arg(name);
    for (const QString &part : m_connectString.split(u';')) {
        const qsizetype eq = part.indexOf(u'=');
        // Skips pieces without a name, such as the empty one after a trailing semicolon.
        if (eq <= 0)
            continue;
        QString key = part.left(eq);
        QString value = part.mid(eq + 1);
        // Braces are connection string quoting and are dropped here: `Driver={X};UID=dba` becomes
        // the lines `Driver = X` and `Username = dba`.
        if (value.startsWith(u'{') && value.endsWith(u'}'))
            value = value.mid(1, value.size() - 2);
        if (key.compare(u"UID"_s, Qt::CaseInsensitive) == 0)
            key = u"Username"_s;
        text += key + u" = "_s + value + u'\n';
    }
    const QString path = QDir(dir).filePath(u"odbc.ini"_s);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text.toUtf8());
    // The path is returned even if the file could not be opened.
    return path;
}

TestWorkDir::TestWorkDir()
    : m_previous(QDir::currentPath())
{
    QDir::setCurrent(m_dir.path());
}

TestWorkDir::~TestWorkDir()
{
    // The switch back comes before `m_dir` is destroyed and its directory removed. Nested objects
    // must end in reverse order to restore the right directory.
    QDir::setCurrent(m_previous);
}
