#include "runtime/sql/transaction.h"

#include <QAtomicInt>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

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

QString Transaction::qtDatabaseName(const QString &connectString)
{
    // Attributes are "key=value" separated by ';'; a value in braces may hold ';'.
    QStringList parts;
    QString current;
    int depth = 0;
    for (const QChar c : connectString) {
        if (c == u'{')
            ++depth;
        else if (c == u'}' && depth > 0)
            --depth;
        if (c == u';' && depth == 0) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;

    QString dsn;
    QStringList others;
    for (const QString &part : std::as_const(parts)) {
        const QString key = part.section(u'=', 0, 0).trimmed().toUpper();
        if (key == u"DRIVER"_s || key == u"SERVER"_s || key == u"FILEDSN"_s)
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
    return m_connected && connection().isOpen();
}

bool Transaction::isPostgreSql() const
{
    if (!isConnected())
        return false;
    return connection().driver()->dbmsType() == QSqlDriver::PostgreSQL;
}

void Transaction::setResult(int code, const QString &errText, const QString &dbCode, qint64 rows)
{
    m_sqlCode = code;
    m_sqlErrText = errText;
    m_sqlDbCode = dbCode;
    m_sqlNRows = rows;
}

void Transaction::setResultFrom(const QSqlQuery &query)
{
    setError(query.lastError());
}

void Transaction::setError(const QSqlError &err)
{
    setResult(Failure, err.databaseText().isEmpty() ? err.text() : err.databaseText(),
              err.nativeErrorCode());
}

int Transaction::connect()
{
    if (m_connected) {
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
    db.setDatabaseName(qtDatabaseName(connectString));
    if (!logId.isEmpty())
        db.setUserName(logId);
    if (!logPass.isEmpty())
        db.setPassword(logPass);
    if (!db.open()) {
        setError(db.lastError());
        return m_sqlCode;
    }
    m_connected = true;
    m_inTransaction = false;
    beginIfManual();
    setResult(Success);
    return m_sqlCode;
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
    setResult(Success);
    return m_sqlCode;
}

void Transaction::beginIfManual()
{
    if (m_connected && !m_autoCommit && !m_inTransaction)
        m_inTransaction = connection().transaction();
}

bool Transaction::beginTransaction()
{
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
    if (!m_connected)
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
    if (!m_connected) {
        setResult(Failure, u"Not connected"_s);
        return false;
    }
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
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (into)
        into->clear();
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
