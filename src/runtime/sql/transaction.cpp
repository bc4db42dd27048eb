#include "runtime/sql/transaction.h"

#include "runtime/sql/sqlite_library.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <QTimer>

#include <sql.h>
#include <sqlext.h>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
QAtomicInt connectionCounter;
}

Transaction::Transaction(QObject *parent)
    : QObject(parent)
    , m_connectionName(u"qurdex-transaction-%1"_s.arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

Transaction::~Transaction()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

QString Transaction::connectStringFromDbParm(const QString &dbParm)
{
    // ConnectString='…' with the value in single quotes; a doubled quote stands for one quote
    // inside the value. Letter case of the keyword does not matter.
    static const QRegularExpression re(u"connectstring\\s*=\\s*'((?:[^']|'')*)'"_s,
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(dbParm);
    if (!m.hasMatch())
        return {};
    QString value = m.captured(1);
    value.replace(u"''"_s, u"'"_s);
    return value;
}

namespace {

// The attributes of a connection string as written, "key=value" each, split at the ';' that
// separate them. A value in braces runs to the '}' that is not doubled and may hold ';'.
QStringList rawAttributes(const QString &connectString)
{
    QStringList parts;
    QString current;
    bool braced = false;
    bool valueStart = false;
    for (qsizetype i = 0; i < connectString.size(); ++i) {
        const QChar c = connectString.at(i);
        if (braced) {
            current += c;
            if (c == u'}') {
                if (i + 1 < connectString.size() && connectString.at(i + 1) == u'}')
                    current += connectString.at(++i);
                else
                    braced = false;
            }
            continue;
        }
        if (c == u';') {
            parts << current;
            current.clear();
            valueStart = false;
            continue;
        }
        if (c == u'=' && !current.contains(u'='))
            valueStart = true;
        else if (valueStart && c == u'{')
            braced = true;
        else if (valueStart && !c.isSpace())
            valueStart = false;
        current += c;
        if (braced)
            valueStart = false;
    }
    parts << current;
    return parts;
}

QString unbraced(const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.size() < 2 || !trimmed.startsWith(u'{') || !trimmed.endsWith(u'}'))
        return value;
    QString inner = trimmed.mid(1, trimmed.size() - 2);
    inner.replace(u"}}"_s, u"}"_s);
    return inner;
}

} // namespace

QString Transaction::connectValue(const QString &value)
{
    const bool plain = !value.contains(u';') && !value.contains(u'{') && !value.contains(u'}')
        && !value.contains(u'%') && !value.contains(u'+') && value.trimmed() == value;
    if (plain)
        return value;
    QString escaped = value;
    escaped.replace(u"}"_s, u"}}"_s);
    return u'{' + escaped + u'}';
}

QList<std::pair<QString, QString>> Transaction::connectAttributes(const QString &connectString)
{
    QList<std::pair<QString, QString>> out;
    const QStringList parts = rawAttributes(connectString);
    for (const QString &part : parts) {
        const qsizetype eq = part.indexOf(u'=');
        if (eq <= 0)
            continue;
        out.append({ part.left(eq).trimmed(), unbraced(part.mid(eq + 1)) });
    }
    return out;
}

void Transaction::setConnectString(QSqlDatabase &db, const QString &connectString)
{
    // A later attribute overrides an earlier one, as the drivers read them.
    QString user;
    QString password;
    QStringList rest;
    const QStringList parts = rawAttributes(connectString);
    for (const QString &part : parts) {
        const QString key = part.section(u'=', 0, 0).trimmed();
        if (key.compare(u"UID"_s, Qt::CaseInsensitive) == 0)
            user = unbraced(part.section(u'=', 1));
        else if (key.compare(u"PWD"_s, Qt::CaseInsensitive) == 0)
            password = unbraced(part.section(u'=', 1));
        else if (!part.trimmed().isEmpty())
            rest << part;
    }
    db.setDatabaseName(qtDatabaseName(rest.join(u';')));
    db.setUserName(connectValue(user));
    db.setPassword(connectValue(password));
}

QString Transaction::qtDatabaseName(const QString &connectString)
{
    // Qt's driver hands a string that holds "DRIVER=" or "SERVER=" anywhere (a value included)
    // to the driver manager as it stands, and puts "DSN=" before any other.
    if (connectString.contains(u"DRIVER="_s, Qt::CaseInsensitive)
        || connectString.contains(u"SERVER="_s, Qt::CaseInsensitive))
        return connectString;

    QString dsn;
    QStringList others;
    const QStringList parts = rawAttributes(connectString);
    for (const QString &part : parts) {
        const QString key = part.section(u'=', 0, 0).trimmed().toUpper();
        if (key == u"FILEDSN"_s)
            return connectString;
        if (key == u"DSN"_s && dsn.isEmpty())
            dsn = part.section(u'=', 1);
        else if (!part.trimmed().isEmpty())
            others << part;
    }
    if (dsn.isEmpty())
        return connectString;
    return others.isEmpty() ? dsn : dsn + u';' + others.join(u';');
}

QSqlDatabase Transaction::connection() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool Transaction::isConnected() const
{
    return m_connected && !m_lost && connection().isOpen();
}

bool Transaction::isPostgreSql() const
{
    if (!isConnected())
        return false;
    return connection().driver()->dbmsType() == QSqlDriver::PostgreSQL;
}

void Transaction::setResult(int code, const QString &errText, const QString &dbCode, qint64 rows,
                            Cause cause)
{
    m_sqlCode = code;
    m_sqlErrText = errText;
    m_sqlDbCode = dbCode;
    m_sqlNRows = rows;
    m_sqlCause = code == Failure ? cause : Cause::None;
}

void Transaction::setResultFrom(const QSqlQuery &query)
{
    setError(query.lastError(), &query);
}

void Transaction::setError(const QSqlError &err, const QSqlQuery *query)
{
    QString text;
    const Cause cause = query ? noteFailure(*query, &text) : noteFailure(err, &text);
    setResult(Failure, text, err.nativeErrorCode(), 0, cause);
}

namespace {

// The handle of Qt's ODBC driver behind a connection or a statement, or null.
SQLHANDLE odbcHandle(const QVariant &handle)
{
    if (handle.typeId() != QMetaType::VoidStar)
        return nullptr;
    return *static_cast<SQLHANDLE const *>(handle.constData());
}

// The SQLSTATE of a failed statement's first diagnostic record.
QString sqlState(const QSqlQuery &query)
{
    const SQLHANDLE stmt = query.result() ? odbcHandle(query.result()->handle()) : nullptr;
    if (!stmt)
        return {};
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRecA(SQL_HANDLE_STMT, stmt, 1, state, &native, nullptr, 0, &length)))
        return {};
    return QString::fromLatin1(reinterpret_cast<const char *>(state));
}

// The SQLite result codes of a database file that cannot be read any more (an I/O error, a
// damaged or replaced file, one that cannot be opened): the connection is as good as lost, and
// opening it again is the way back once the file can be read.
bool isUnreadableFile(int code)
{
    return code == 10 || code == 11 || code == 14 || code == 26;
}

// The codes a failure is recorded under once its cause is known, so that the engine's errors
// carry it too.
const QString lockTimeoutState = QStringLiteral("55P03");
const QString connectionLostState = QStringLiteral("08006");

} // namespace

Transaction::Cause Transaction::causeOf(const QSqlError &error, const QSqlQuery *query) const
{
    if (error.nativeErrorCode() == lockTimeoutState)
        return Cause::LockTimeout;
    if (error.nativeErrorCode() == connectionLostState)
        return Cause::ConnectionLost;
    const QSqlDatabase db = connection();
    if (!db.isValid() || !db.driver())
        return Cause::None;
    const bool postgres = db.driver()->dbmsType() == QSqlDriver::PostgreSQL;
    const QString text = error.databaseText();
    // PostgreSQL: 55P03 (lock_not_available) is what a lock wait that reached lock_timeout
    // raises. SQLite: the busy timeout ran out.
    if (postgres ? (query && sqlState(*query) == lockTimeoutState) || text.contains(u"lock timeout"_s)
                 : text.contains(u"database is locked"_s))
        return Cause::LockTimeout;
    if (!db.isOpen())
        return Cause::ConnectionLost;
    // The ODBC driver knows whether its connection to the server has gone.
    if (const SQLHANDLE dbc = odbcHandle(db.driver()->handle())) {
        SQLUINTEGER dead = SQL_CD_FALSE;
        if (SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))
            && dead == SQL_CD_TRUE)
            return Cause::ConnectionLost;
    }
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    if (!postgres && numeric && isUnreadableFile(code))
        return Cause::ConnectionLost;
    return Cause::None;
}

Transaction::Cause Transaction::noteFailure(const QSqlQuery &query, QString *text)
{
    return noteFailure(query.lastError(), text, &query);
}

Transaction::Cause Transaction::noteFailure(const QSqlError &error, QString *text, const QSqlQuery *query)
{
    const Cause cause = causeOf(error, query);
    switch (cause) {
    case Cause::None:
        *text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
        return cause;
    case Cause::LockTimeout:
        *text = lockTimeoutText;
        break;
    case Cause::ConnectionLost:
        *text = connectionLostText;
        markLost();
        break;
    }
    m_noticePending = true;
    // The notice belongs to the action that met the failure; one left untold goes with it.
    afterAction(QThread::currentThread()->loopLevel(), [this] { m_noticePending = false; });
    return cause;
}

QString Transaction::causeCode(Cause cause)
{
    switch (cause) {
    case Cause::LockTimeout:
        return lockTimeoutState;
    case Cause::ConnectionLost:
        return connectionLostState;
    case Cause::None:
        break;
    }
    return {};
}

void Transaction::afterAction(int level, std::function<void()> done)
{
    // A message box the action shows runs an event loop of its own: the action goes on after
    // it, so the loop must be back at the action's level.
    QTimer::singleShot(QThread::currentThread()->loopLevel() > level ? 50 : 0, this,
                       [this, level, done = std::move(done)]() mutable {
                           if (QThread::currentThread()->loopLevel() > level)
                               afterAction(level, std::move(done));
                           else
                               done();
                       });
}

bool Transaction::takeNotice()
{
    return std::exchange(m_noticePending, false);
}

void Transaction::markLost()
{
    if (m_lost)
        return;
    m_lost = true;
    // The reconnect waits until the action that met the loss has ended, so that its further
    // statements fail as the first did and none of them runs on a connection without the
    // work before it.
    m_holdReconnect = true;
    afterAction(QThread::currentThread()->loopLevel(), [this] { m_holdReconnect = false; });
    {
        QSqlDatabase db = connection();
        if (db.isOpen())
            db.close();
    }
    // The server has dropped what the transaction held: none of it is final.
    if (std::exchange(m_inTransaction, false))
        emit rolledBack();
}

bool Transaction::ensureConnected()
{
    if (!m_connected) {
        setResult(Failure, u"Not connected"_s);
        return false;
    }
    if (!m_lost)
        return true;
    if (m_holdReconnect) {
        setResult(Failure, connectionLostText, connectionLostState, 0, Cause::ConnectionLost);
        return false;
    }
    if (!open()) {
        // Still out of reach: this action fails as the one that met the loss did, and is told
        // so once.
        m_lost = false;
        QString text;
        noteFailure(QSqlError({}, {}, QSqlError::ConnectionError, connectionLostState), &text);
        setResult(Failure, text, connectionLostState, 0, Cause::ConnectionLost);
        return false;
    }
    m_lost = false;
    beginIfManual();
    return true;
}

int Transaction::connect()
{
    if (m_connected && !m_lost) {
        setResult(Success);
        return m_sqlCode;
    }
    if (dbms.compare(u"ODBC"_s, Qt::CaseInsensitive) != 0) {
        setResult(Failure, u"Database interface '%1' is not supported; use ODBC"_s.arg(dbms));
        return m_sqlCode;
    }
    const QString connectString = connectStringFromDbParm(dbParm);
    if (connectString.isEmpty()) {
        setResult(Failure, u"No ConnectString in DBParm"_s);
        return m_sqlCode;
    }

    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
        ? QSqlDatabase::database(m_connectionName, false)
        : QSqlDatabase::addDatabase(u"QODBC"_s, m_connectionName);
    // The login id and password join the string here, quoted as its other values are (Qt's
    // driver would append them as they stand, and a ';' in a password would end it).
    QString full = connectString;
    if (!logId.isEmpty())
        full += u";UID="_s + connectValue(logId);
    if (!logPass.isEmpty())
        full += u";PWD="_s + connectValue(logPass);
    setConnectString(db, full);
    if (!open()) {
        const QSqlError error = db.lastError();
        setResult(Failure, error.databaseText().isEmpty() ? error.text() : error.databaseText(),
                  error.nativeErrorCode());
        return m_sqlCode;
    }
    m_connected = true;
    m_lost = false;
    m_inTransaction = false;
    beginIfManual();
    setResult(Success);
    return m_sqlCode;
}

bool Transaction::open()
{
    sqlite_library::configureOnce();
    QSqlDatabase db = connection();
    if (!db.open())
        return false;
    // A statement that meets a row another desk holds gives up after the limit instead of
    // freezing the desk. The SQLite driver waits for a locked file as long as its data
    // source's Timeout says, and then fails.
    if (db.driver()->dbmsType() == QSqlDriver::PostgreSQL)
        QSqlQuery(db).exec(u"SET lock_timeout = %1"_s.arg(qMax(lockTimeout, 1) * 1000));
    return true;
}

int Transaction::disconnect()
{
    if (!m_connected) {
        setResult(Failure, u"Not connected"_s);
        return m_sqlCode;
    }
    QSqlDatabase db = connection();
    // A transaction still open at disconnect is rolled back: only COMMIT makes work final.
    const bool wasOpen = m_inTransaction;
    if (m_inTransaction)
        db.rollback();
    m_inTransaction = false;
    db.close();
    if (wasOpen)
        emit rolledBack();
    m_connected = false;
    m_lost = false;
    setResult(Success);
    return m_sqlCode;
}

void Transaction::beginIfManual()
{
    if (m_connected && !m_lost && !m_autoCommit && !m_inTransaction)
        m_inTransaction = connection().transaction();
}

bool Transaction::beginTransaction()
{
    if (!ensureConnected())
        return false;
    if (m_inTransaction)
        return true;
    QSqlDatabase db = connection();
    m_inTransaction = db.transaction();
    if (!m_inTransaction)
        setError(db.lastError());
    return m_inTransaction;
}

void Transaction::setAutoCommit(bool on)
{
    if (on == m_autoCommit)
        return;
    m_autoCommit = on;
    if (!m_connected || m_lost)
        return;
    if (on) {
        const bool committedNow = m_inTransaction && connection().commit();
        m_inTransaction = false;
        if (committedNow)
            emit committed();
    } else {
        beginIfManual();
    }
}

int Transaction::commit()
{
    return endTransaction(true);
}

int Transaction::rollback()
{
    return endTransaction(false);
}

void Transaction::restoreAfterFailedEnd(QSqlDatabase &db, bool commitFailed)
{
    if (commitFailed && db.rollback())
        return;
    // The database may have ended the transaction by itself (SQLite rolls back on a full disk
    // or a trigger's ROLLBACK) while the driver still counts it open and keeps automatic commit
    // off, so that every later statement would wait for a COMMIT that never comes. A fresh
    // BEGIN gives the driver's ROLLBACK a transaction to end, which puts it back in step.
    QSqlQuery begin(db);
    if (begin.exec(u"BEGIN"_s))
        db.rollback();
}

int Transaction::endTransaction(bool commit)
{
    if (!m_connected) {
        setResult(Failure, u"Not connected"_s);
        return m_sqlCode;
    }
    if (m_inTransaction) {
        QSqlDatabase db = connection();
        m_inTransaction = false;
        const bool ok = commit ? db.commit() : db.rollback();
        // A refused COMMIT may leave the transaction open (a lock) and the driver without
        // automatic commit: it is rolled back, so that nothing of it stays pending or becomes
        // final later. Whatever the driver answers to a rollback, the transaction's work is
        // not final: the engine keeps it pending.
        const QSqlError error = db.lastError();
        if (!ok)
            restoreAfterFailedEnd(db, commit);
        if (commit && ok)
            emit committed();
        else
            emit rolledBack();
        if (!ok) {
            setError(error);
            beginIfManual();
            return m_sqlCode;
        }
    }
    beginIfManual();
    setResult(Success);
    return m_sqlCode;
}

bool Transaction::prepareAndRun(QSqlQuery &query, const QString &sql, const QVariantList &binds)
{
    if (!query.prepare(sql)) {
        setResultFrom(query);
        return false;
    }
    for (const QVariant &v : binds)
        query.addBindValue(v);
    if (!query.exec()) {
        setResultFrom(query);
        return false;
    }
    return true;
}

int Transaction::execute(const QString &sql, const QVariantList &binds)
{
    if (!ensureConnected())
        return m_sqlCode;
    QSqlQuery query(connection());
    if (!prepareAndRun(query, sql, binds))
        return m_sqlCode;
    const qint64 rows = query.numRowsAffected();
    const QString verb = sql.trimmed().section(u' ', 0, 0).toLower();
    const bool changesRows = verb == u"update"_s || verb == u"delete"_s;
    setResult(changesRows && rows == 0 ? NotFound : Success, {}, {}, qMax<qint64>(rows, 0));
    return m_sqlCode;
}

int Transaction::selectInto(const QString &sql, const QVariantList &binds, QVariantList *into)
{
    if (into)
        into->clear();
    if (!ensureConnected())
        return m_sqlCode;
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!prepareAndRun(query, sql, binds))
        return m_sqlCode;
    if (!query.next()) {
        if (query.lastError().isValid()) {
            setResultFrom(query);
            return m_sqlCode;
        }
        setResult(NotFound);
        return m_sqlCode;
    }
    if (into) {
        const int n = query.record().count();
        for (int i = 0; i < n; ++i)
            into->append(query.value(i));
    }
    setResult(Success, {}, {}, 1);
    return m_sqlCode;
}

int Transaction::selectRows(const QString &sql, const QVariantList &binds, QList<QVariantList> *rows)
{
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    rows->clear();
    if (!prepareAndRun(query, sql, binds))
        return m_sqlCode;
    const int n = query.record().count();
    while (query.next()) {
        QVariantList values;
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values.append(query.value(i));
        rows->append(std::move(values));
    }
    if (query.lastError().isValid()) {
        rows->clear();
        setResultFrom(query);
        return m_sqlCode;
    }
    setResult(rows->isEmpty() ? NotFound : Success, {}, {}, rows->size());
    return m_sqlCode;
}
