/*
 * Builds ODBC connect strings, writes the driver list, runs the schema scripts, adds users, and
 * manages PostgreSQL databases and the program's role. Steps report failure by returning false and
 * fill an error pointer that may be null, so chains joined with && stop at the first failure and
 * keep its message. Database names pass refuseName before they go into statement text, while role
 * statements are built by the server through execFormatted. partialPostgresName ties a database
 * name to the maintenance session, which is how dropStalePartials tells an abandoned database from
 * one still in work.
 */
#include "database_setup.h"

#include "runtime/io/blanks.h"
#include "runtime/io/password.h"
#include "runtime/sql/transaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace DatabaseSetup {

namespace {

// Prefers the text the database itself gave; errors raised before a server answers may have none,
// and then Qt's combined text is used.
QString errorText(const QSqlError &err)
{
    return err.databaseText().isEmpty() ? err.text() : err.databaseText();
}

// Gathers lines until one ends in ';'. The lines "CREATE TABLE a (", "x int" and ");" give one
// statement without its ';'. A ';' inside a line does not split, so two statements on one line
// would go to the driver together, and a body with inner lines ending in ';' would be cut apart.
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
            // After the trim the ';' is the last character, so chopping one character removes
            // exactly that.
            current.chop(1);
            out << current;
            current.clear();
        }
    }
    // A last statement without a closing ';' still counts.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

// One leading character plus up to 62 more gives 63, the longest name PostgreSQL keeps by default.
// Lower case matters because the names are written unquoted and the server folds unquoted names to
// lower case.
bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression re(u"^[a-z_][a-z0-9_]{0,62}$"_s);
    return re.match(name).hasMatch();
}

// QSqlDatabase is a handle, so passing it by value still works on the caller's connection.
bool runOn(QSqlDatabase db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = errorText(q.lastError());
    return false;
}

bool runOnMaintenance(const QString &connectString, const QString &sql, QString *error)
{
    // A fresh name per call keeps addDatabase from replacing a connection that is already
    // registered.
    const QString connName = u"qurdex-setup-%1"_s.arg(QUuid::createUuid().toString(QUuid::Id128));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, connName);
        Transaction::setConnectString(db, connectString);
        if (!db.open()) {
            if (error)
                *error = errorText(db.lastError());
        } else {
            ok = runOn(db, sql, error);
            db.close();
        }
    }
    // The block above has ended, so no handle to the connection is left; removing it while one was
    // alive would make Qt warn that it is still in use.
    QSqlDatabase::removeDatabase(connName);
    return ok;
}

// Returns true when the name must not be used. Callers test it first in an && chain, so a refused
// name never reaches the statement text.
bool refuseName(const QString &name, QString *error)
{
    if (isPlainIdentifier(name))
        return false;
    if (error)
        *error = u"database name must be lower-case letters, digits and '_'"_s;
    return true;
}

// Shared by partialPostgresName and dropStalePartials, which must agree on it. Followed by a
// process number it still passes isPlainIdentifier.
const QString PartialPrefix = u"qurdex_setup_partial_"_s;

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
    // Stops at the first failing statement. No transaction is opened here, so whether the earlier
    // statements stay depends on the caller's.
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

// With mayCreate false the driver gets NoCreat=1 and fails on a missing file instead of making an
// empty database.
QString sqliteConnectString(const QString &file, bool mayCreate)
{
    return u"DRIVER={QurdexSQLite};Database=%1;Timeout=5000;StepAPI=1;NoCreat=%2"_s.arg(
        file, mayCreate ? u"0"_s : u"1"_s);
}

// UseDeclareFetch makes the driver read results through a cursor, 1024 rows at a time;
// dropStalePartials has to allow for that. PWD is left out altogether when the password is empty.
QString postgresConnectString(const QString &host, int port, const QString &user,
                              const QString &password, const QString &database)
{
    QString s = u"DRIVER={QurdexPostgreSQL};Servername=%1;Port=%2;Database=%3;UseDeclareFetch=1;Fetch=1024;UID=%4"_s.arg(
        Transaction::connectValue(host),
        QString::number(port), Transaction::connectValue(database), Transaction::connectValue(user));
    if (!password.isEmpty())
        s += u";PWD="_s + Transaction::connectValue(password);
    return s;
}

// Fills the driver paths fixed at build time into the template; returns an empty string if the
// resource cannot be opened.
QString driverList()
{
    QFile file(u":/install/odbcinst.ini.in"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll())
        .replace(u"@SQLITE_DRIVER@"_s, QString::fromUtf8(QURDEX_SQLITE_ODBC_DRIVER))
        .replace(u"@PG_DRIVER@"_s, QString::fromUtf8(QURDEX_PG_ODBC_DRIVER));
}

// An ODBCSYSINI that is already set wins: nothing is written and the result is still true. An
// empty *written therefore tells the caller that there is no file of ours to clean up.
bool provideDriverList(const QString &folder, QString *written, QString *error)
{
    if (written)
        written->clear();
    if (qEnvironmentVariableIsSet("ODBCSYSINI"))
        return true;
    const QString path = QDir(folder).filePath(u"odbcinst.ini"_s);
    QFile file(path);
    // The flush belongs to the check, because write may only fill the buffer and a full disk would
    // show up later.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(driverList().toUtf8()) < 0 || !file.flush()) {
        if (error)
            *error = u"cannot write %1: %2"_s.arg(path, file.errorString());
        return false;
    }
    // Set only once the file is complete. The variable names the folder, not the file, and the
    // absolute path keeps it valid if the working directory changes.
    qputenv("ODBCSYSINI", QFile::encodeName(QDir(folder).absolutePath()));
    if (written)
        *written = path;
    return true;
}

bool isDatabaseName(const QString &name)
{
    return isPlainIdentifier(name);
}

bool createSchema(QSqlDatabase db, Engine engine, QString *error)
{
    return runScript(db, engine == Engine::Sqlite ? u":/install/schema/sqlite.sql"_s
                                                  : u":/install/schema/postgresql.sql"_s,
                     error);
}

// One upgrade script serves both engines, so its statements have to be valid in SQLite and in
// PostgreSQL.
bool upgradeSchema(QSqlDatabase db, QString *error)
{
    return runScript(db, u":/install/schema/upgrade.sql"_s, error);
}

// Stores the password value as it is given, so hashing is up to the caller. The name is bound
// twice, for name and for cname.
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
    // Both hashes are made before the first insert, so a hashing failure leaves the table
    // untouched.
    const QString kwartzHash = password::hash(blanks::trim(kwartzPassword));
    const QString principalHash = password::hash(blanks::trim(principalrolePassword));
    if (kwartzHash.isEmpty() || principalHash.isEmpty()) {
        if (error)
            *error = u"password hashing failed"_s;
        return false;
    }
    return insertUser(db, u"kwartz"_s, kwartzHash, error)
        && insertUser(db, u"principalrole"_s, principalHash, error);
}

namespace {
// The name goes in unquoted, so refuseName must have passed it. template0 is used because
// PostgreSQL accepts an encoding that differs from the template's only when copying from it.
QString createStatement(const QString &name)
{
    return u"CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0"_s.arg(name);
}
// FORCE ends other sessions on the database, which would otherwise make the drop fail.
QString dropStatement(const QString &name)
{
    return u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(name);
}
} // namespace

bool createPostgresDatabase(const QString &maintenanceConnectString, const QString &name,
                            QString *error)
{
    return !refuseName(name, error)
        && runOnMaintenance(maintenanceConnectString, createStatement(name), error);
}

bool createPostgresDatabase(QSqlDatabase maintenance, const QString &name, QString *error)
{
    return !refuseName(name, error) && runOn(maintenance, createStatement(name), error);
}

bool dropPostgresDatabase(QSqlDatabase maintenance, const QString &name, QString *error)
{
    return !refuseName(name, error) && runOn(maintenance, dropStatement(name), error);
}

// *exists is written only when the query succeeds, and unlike error it must not be null. The name
// is bound as a value, so it needs no identifier check.
bool postgresDatabaseExists(QSqlDatabase maintenance, const QString &name, bool *exists,
                            QString *error)
{
    QSqlQuery q(maintenance);
    q.prepare(u"SELECT 1 FROM pg_database WHERE datname = ?"_s);
    q.addBindValue(name);
    if (!q.exec()) {
        if (error)
            *error = errorText(q.lastError());
        return false;
    }
    *exists = q.next();
    return true;
}

// PostgreSQL refuses to rename the database the session is in or one that others are connected to,
// so connections to it must be closed first.
bool renamePostgresDatabase(QSqlDatabase maintenance, const QString &from, const QString &to,
                            QString *error)
{
    return !refuseName(from, error) && !refuseName(to, error)
        && runOn(maintenance, u"ALTER DATABASE %1 RENAME TO %2"_s.arg(from, to), error);
}

// Session 4711 gives "qurdex_setup_partial_4711". The maintenance connection has to stay open
// while that database is in work, since dropStalePartials takes the end of the session as the sign
// that it was abandoned. Returns an empty string on failure.
QString partialPostgresName(QSqlDatabase maintenance, QString *error)
{
    QSqlQuery q(maintenance);
    if (!q.exec(u"SELECT pg_backend_pid()"_s) || !q.next()) {
        if (error)
            *error = errorText(q.lastError());
        return {};
    }
    return PartialPrefix + QString::number(q.value(0).toLongLong());
}

int dropStalePartials(QSqlDatabase maintenance)
{
    // A partial database whose set-up still holds its connection is left alone; so is one that
    // somebody else is connected to (a plain DROP refuses it).
    QStringList stale;
    {
        // The driver reads a result through a cursor in a transaction of its own, which must
        // be over before DROP DATABASE (never run in a transaction).
        QSqlQuery q(maintenance);
        // Rebuilds the partial name of every live session and keeps the databases that match none:
        // with session 4711 gone, "qurdex_setup_partial_4711" is listed. The prefix is bound
        // twice, once for each placeholder.
        q.prepare(u"SELECT datname FROM pg_database WHERE starts_with(datname, ?) AND NOT EXISTS "
                  "(SELECT 1 FROM pg_stat_activity a WHERE CAST(? AS text) || a.pid::text = datname)"_s);
        q.addBindValue(PartialPrefix);
        q.addBindValue(PartialPrefix);
        if (!q.exec())
            return 0;
        while (q.next())
            stale << q.value(0).toString();
    }
    int dropped = 0;
    for (const QString &name : std::as_const(stale)) {
        // A failed drop is passed over without a message and just not counted, so one busy
        // database does not hold up the others.
        if (!refuseName(name, nullptr) && runOn(maintenance, u"DROP DATABASE IF EXISTS %1"_s.arg(name), nullptr))
            ++dropped;
    }
    return dropped;
}

namespace {

// Values are bound in list order. The error text quotes the statement with its placeholders, not
// the bound values, so a password among them is not shown.
bool execBound(QSqlQuery &q, const QString &sql, const QVariantList &binds, QString *error)
{
    q.prepare(sql);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (q.exec())
        return true;
    if (error)
        *error = errorText(q.lastError()) + u"\n"_s + sql;
    return false;
}

// Runs a statement that names a role: the server puts the name and the password into it with
// its own quoting (format's %I and %L), since such statements take no bound values.
bool execFormatted(QSqlDatabase db, const QString &format, const QVariantList &values,
                   QString *error)
{
    QSqlQuery built(db);
    QString placeholders;
    // Two values give "SELECT format('...', CAST(? AS text), CAST(? AS text))". The casts are
    // needed because format takes arguments of any type and the server could not work out a type
    // for a bare placeholder. The format text stands between single quotes and so must contain
    // none itself.
    for (qsizetype i = 0; i < values.size(); ++i)
        placeholders += u", CAST(? AS text)"_s;
    if (!execBound(built, u"SELECT format('%1'%2)"_s.arg(format, placeholders), values, error))
        return false;
    if (!built.next()) {
        if (error)
            *error = u"the server did not build the statement"_s;
        return false;
    }
    // The statement built may hold a password: a failure reports the server's text only.
    QSqlQuery run(db);
    if (run.exec(built.value(0).toString()))
        return true;
    if (error)
        *error = errorText(run.lastError());
    return false;
}

bool inRange(char32_t c, char32_t from, char32_t to)
{
    return c >= from && c <= to;
}

// SASLprep (RFC 4013) as PostgreSQL's client library applies it: a text of ASCII is used as it
// stands; otherwise the characters mapped to nothing are dropped, other spaces become U+0020,
// and the text is normalised (NFKC). When the result holds a prohibited or, in Unicode 3.2,
// unassigned character, or breaks the rule on right-to-left text, the library uses the
// password as given, and so does this.
QString saslPrepared(const QString &password)
{
    // Works on whole code points, so a character outside the basic plane is tested once and not as
    // two surrogates.
    const QList<uint> given = password.toUcs4();
    if (std::all_of(given.begin(), given.end(), [](uint c) { return c < 0x80; }))
        return password;
    QList<uint> mapped;
    for (const uint c : given) {
        const bool toNothing = c == 0x00AD || c == 0x034F || c == 0x1806 || inRange(c, 0x180B, 0x180D)
            || inRange(c, 0x200B, 0x200D) || c == 0x2060 || inRange(c, 0xFE00, 0xFE0F) || c == 0xFEFF;
        if (toNothing)
            continue;
        const bool space = c == 0x00A0 || c == 0x1680 || inRange(c, 0x2000, 0x200A) || c == 0x202F
            || c == 0x205F || c == 0x3000;
        mapped.append(space ? 0x20 : c);
    }
    const QString prepared = QString::fromUcs4(reinterpret_cast<const char32_t *>(mapped.constData()),
                                               mapped.size())
                                 .normalized(QString::NormalizationForm_KC);
    bool rightToLeft = false;
    bool leftToRight = false;
    const QList<uint> out = prepared.toUcs4();
    for (const uint c : out) {
        const QChar::Category cat = QChar::category(c);
        // The mask finds the last two code points of every plane: 0x1FFFF & 0xFFFE is 0xFFFE.
        // U+0020 is exempt from the space test because the mapping above produces it.
        const bool prohibited = cat == QChar::Other_Control || cat == QChar::Other_Format
            || cat == QChar::Other_PrivateUse || cat == QChar::Other_Surrogate
            || cat == QChar::Other_NotAssigned || QChar::unicodeVersion(c) > QChar::Unicode_3_2
            || (c != 0x20 && QChar::isSpace(c)) || inRange(c, 0xFDD0, 0xFDEF) || (c & 0xFFFE) == 0xFFFE
            || inRange(c, 0xFFF9, 0xFFFD) || inRange(c, 0x2FF0, 0x2FFB) || c == 0x0340 || c == 0x0341;
        if (prohibited)
            return password;
        const QChar::Direction dir = QChar::direction(c);
        rightToLeft |= dir == QChar::DirR || dir == QChar::DirAL;
        leftToRight |= dir == QChar::DirL;
    }
    // Text with a right-to-left character may hold no left-to-right one and must begin and end
    // with a right-to-left one. A Hebrew letter followed by a digit fails at the end, so the
    // password is used as given. The list cannot be empty here, since one of its characters set
    // the flag.
    if (rightToLeft) {
        auto isRtl = [](uint c) {
            return QChar::direction(c) == QChar::DirR || QChar::direction(c) == QChar::DirAL;
        };
        if (leftToRight || !isRtl(out.first()) || !isRtl(out.last()))
            return password;
    }
    return prepared;
}

// Takes the key first, as the SCRAM formulas are written; Qt's function wants the message first.
QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

} // namespace

// Computes the secret on this side in the form PostgreSQL stores, so the plain password is never
// part of a statement sent to the server. The random salt makes each call give a different result
// for the same password.
QString scramSecret(const QString &password)
{
    constexpr int iterations = 4096;
    QByteArray salt(16, Qt::Uninitialized);
    // Fills the 16 bytes as four 32-bit numbers.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);

    // SaltedPassword = PBKDF2-HMAC-SHA-256(password, salt, iterations), one block.
    const QByteArray key = saslPrepared(password).toUtf8();
    // The suffix is block number 1 in big-endian form; its length is given because the text would
    // otherwise end at the first zero byte. One block is enough, as SHA-256 yields the 32 bytes
    // needed.
    QByteArray u = hmac(key, salt + QByteArray("\0\0\0\1", 4));
    QByteArray salted = u;
    // Starts at 1 because the first round is done above, which makes 4096 in all.
    for (int i = 1; i < iterations; ++i) {
        u = hmac(key, u);
        for (qsizetype b = 0; b < salted.size(); ++b)
            salted[b] = char(salted[b] ^ u[b]);
    }
    const QByteArray storedKey = QCryptographicHash::hash(hmac(salted, "Client Key"), QCryptographicHash::Sha256);
    const QByteArray serverKey = hmac(salted, "Server Key");
    return u"SCRAM-SHA-256$%1:%2$%3:%4"_s.arg(QString::number(iterations),
                                              QString::fromLatin1(salt.toBase64()),
                                              QString::fromLatin1(storedKey.toBase64()),
                                              QString::fromLatin1(serverKey.toBase64()));
}

// Can be run again: an existing role is altered, a missing one created. Roles belong to the whole
// server but the grants to one database, so db must be connected to the one that holds the tables.
bool grantProgramRole(QSqlDatabase db, const QString &role, const QString &password,
                      bool *created, QString *error)
{
    QSqlQuery found(db);
    if (!execBound(found, u"SELECT 1 FROM pg_roles WHERE rolname = ?"_s, { role }, error))
        return false;
    const bool exists = found.next();
    // Reports what the look-up found, before the role statement runs, so it means a role was
    // really made only if that statement then succeeds.
    if (created)
        *created = !exists;
    // The program reads and writes these tables; the settings row is only read and updated.
    const QString tables = u"userinfo, customer, rplreg, sendw, sendw_detail"_s;
    const QString verb = exists ? u"ALTER"_s : u"CREATE"_s;
    // An empty password sets PASSWORD NULL, which also clears an earlier one; the role then cannot
    // log in by password.
    const bool set = password.isEmpty()
        ? execFormatted(db, verb + u" ROLE %I LOGIN PASSWORD NULL"_s, { role }, error)
        : execFormatted(db, verb + u" ROLE %I LOGIN PASSWORD %L"_s, { role, scramSecret(password) }, error);
    return set
        && execFormatted(db, u"REVOKE ALL ON %1, system_status FROM %I"_s.arg(tables), { role }, error)
        && execFormatted(db, u"GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %I"_s.arg(tables),
                         { role }, error)
        && execFormatted(db, u"GRANT SELECT, UPDATE ON system_status TO %I"_s, { role }, error);
}

bool dropPostgresDatabase(const QString &maintenanceConnectString, const QString &name,
                          QString *error)
{
    return !refuseName(name, error)
        && runOnMaintenance(maintenanceConnectString, dropStatement(name), error);
}

} // namespace DatabaseSetup
