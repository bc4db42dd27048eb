#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

class QSqlError;
class QSqlQuery;
class ScopedTransaction;

// A database connection with the settings and result reporting the application scripts work
// with: ten connection settings, connect and disconnect, embedded statements whose values are
// always bound parameters, and after every statement a result code (0 success, 100 no row,
// -1 failure) with the database's error text.
//
// Automatic commit on: every statement commits by itself. Off: statements run inside an open
// transaction that commit() or rollback() ends (and a new one begins at once). Work whose
// statements must stand or fall together runs in a ScopedTransaction.
//
// The connection can go away under the program (a server restarted or stopped, a session ended
// by an administrator, a network gone, a database file that became unreadable). A statement
// that fails for that reason fails with a message saying so; the work of an open transaction is
// undone by the database and counts as rolled back, and the next action (once the event loop
// has run) opens the connection again with the same settings before its first statement. No
// statement waits for another connection's lock without a limit (lockTimeout on PostgreSQL, the
// data source's Timeout on SQLite); one that gives up fails with a message saying that another
// desk holds the row.
class Transaction : public QObject
{
    Q_OBJECT
public:
    enum Code { Success = 0, NotFound = 100, Failure = -1 };
    // Why the last statement failed, where the desk can do something about it.
    enum class Cause { None, ConnectionLost, LockTimeout };
    static inline const QString connectionLostText = QStringLiteral(
        "与数据库的连接已断开,刚才的操作没有完成。\r\n系统将在下一步操作时重新连接数据库,请稍后重做该操作");
    static inline const QString lockTimeoutText = QStringLiteral(
        "此单据正在被其他用户使用,刚才的操作没有完成,请稍后再试");
    static constexpr int defaultLockTimeout = 5;

    explicit Transaction(QObject *parent = nullptr);
    ~Transaction() override;

    // The connection settings. Only dbParm decides where an ODBC connection goes: its
    // "ConnectString='…'" value is handed to the ODBC driver manager as it stands.
    QString dbms;
    QString database;
    QString userId;
    QString dbPass;
    QString logId;
    QString logPass;
    QString serverName;
    QString dbParm;
    QString lock;
    // How long a statement waits for a row another connection holds on PostgreSQL, in
    // seconds; set on every connect. (On SQLite the data source's Timeout decides.)
    int lockTimeout = defaultLockTimeout;

    bool autoCommit() const { return m_autoCommit; }
    // Switching on ends an open transaction with a commit, as ODBC does.
    void setAutoCommit(bool on);

    // The ODBC connection string that dbParm names: the text between the quotes after
    // ConnectString=, or empty when there is none.
    static QString connectStringFromDbParm(const QString &dbParm);
    // The connection string in the form Qt's ODBC driver takes it: that driver puts "DSN="
    // before any string that names neither DRIVER nor SERVER, so a data source's string is
    // handed over as its name followed by the other attributes.
    static QString qtDatabaseName(const QString &connectString);
    // One attribute value written for a connection string: as it stands when it is plain, in
    // braces (a '}' inside doubled) when it holds ';', a brace, blanks at its ends, '%' or '+'
    // (the PostgreSQL driver percent-decodes an unbraced value, and reads a braced one as it
    // stands). Drivers take braces off only where ODBC asks for them, so a plain value is never
    // braced.
    static QString connectValue(const QString &value);
    // Hands a connection string to db, a QODBC connection: the user (UID) and password (PWD)
    // go through setUserName() and setPassword(), which Qt's driver appends as they stand, and
    // the rest through setDatabaseName() in qtDatabaseName()'s form. So no password is in the
    // text in which Qt's driver looks for ".dsn" (a file data source) or "DRIVER=".
    static void setConnectString(QSqlDatabase &db, const QString &connectString);
    // The attributes of a connection string in order, keys as written and values with their
    // braces taken off.
    static QList<std::pair<QString, QString>> connectAttributes(const QString &connectString);

    int connect();
    int disconnect();
    bool isConnected() const;
    // Connected and usable for a statement: a connection lost before this action is opened
    // again first. False (with the failure as the result) when it is lost and cannot be
    // opened, or was lost within the action still running.
    bool ensureConnected();

    // Statements that change rows (UPDATE, DELETE, INSERT and DDL). 100 when an UPDATE or
    // DELETE touched no row; sqlNRows() holds the count.
    int execute(const QString &sql, const QVariantList &binds = {});
    // SELECT … with the values of the first row in *into. 100 when there is no row.
    int selectInto(const QString &sql, const QVariantList &binds, QVariantList *into);
    // SELECT … with the values of every row in *rows, in the order read. 100 when there is no
    // row; a failure midway leaves *rows empty.
    int selectRows(const QString &sql, const QVariantList &binds, QList<QVariantList> *rows);

    // A COMMIT that fails is followed by a ROLLBACK, so that no transaction stays open and
    // automatic commit is back as set: the result is the COMMIT's failure.
    int commit();
    int rollback();

    int sqlCode() const { return m_sqlCode; }
    QString sqlErrText() const { return m_sqlErrText; }
    QString sqlDbCode() const { return m_sqlDbCode; }
    qint64 sqlNRows() const { return m_sqlNRows; }
    Cause sqlCause() const { return m_sqlCause; }

    // The report of the last failure's cause, to be shown once: true the first time it is
    // asked after a lost connection or a lock wait that ran out, false afterwards and for
    // other failures.
    bool takeNotice();

    // For the DataWindow engine and tools that run their own queries on this connection.
    QSqlDatabase connection() const;
    QString connectionName() const { return m_connectionName; }
    bool isPostgreSql() const;

    // Records the outcome of a statement run by someone else on this connection (the engine's
    // retrieve and update), so that scripts see one result code however the statement ran.
    void setResult(int code, const QString &errText = {}, const QString &dbCode = {}, qint64 rows = 0,
                   Cause cause = Cause::None);
    void setResultFrom(const QSqlQuery &query);
    // Why a statement run by someone else on this connection failed (a lost connection is
    // noted, so that the next action reconnects), and the text to report for it: the
    // database's own, or the message for the cause.
    Cause noteFailure(const QSqlQuery &query, QString *text);
    Cause noteFailure(const QSqlError &error, QString *text, const QSqlQuery *query = nullptr);
    // The code a failure of a known cause is recorded under (sqlDbCode()), empty for None.
    static QString causeCode(Cause cause);

signals:
    // An open transaction ended: its work is final (committed) or undone (rolledBack). The
    // DataWindow engine keeps the changes of an update pending until one of them.
    void committed();
    void rolledBack();

private:
    friend class ScopedTransaction;
    // Opens a transaction unless one is open; false (with the error) when it cannot.
    bool beginTransaction();
    bool prepareAndRun(QSqlQuery &query, const QString &sql, const QVariantList &binds);
    int endTransaction(bool commit);
    // After a COMMIT or ROLLBACK the driver refused: no transaction left open, automatic
    // commit back on at the driver.
    static void restoreAfterFailedEnd(QSqlDatabase &db, bool commitFailed);
    void setError(const QSqlError &error, const QSqlQuery *query = nullptr);
    void beginIfManual();
    Cause causeOf(const QSqlError &error, const QSqlQuery *query) const;
    // The connection went away: nothing of an open transaction is left, and the connection is
    // opened again at the next action.
    void markLost();
    // Opens the connection with the lock wait limit.
    bool open();
    // Runs done once the action running at event loop level `level` has ended.
    void afterAction(int level, std::function<void()> done);

    QString m_connectionName;
    bool m_autoCommit = true;
    bool m_connected = false;
    bool m_inTransaction = false;
    int m_sqlCode = 0;
    QString m_sqlErrText;
    QString m_sqlDbCode;
    qint64 m_sqlNRows = 0;
    Cause m_sqlCause = Cause::None;
    bool m_lost = false;
    bool m_holdReconnect = false;
    bool m_noticePending = false;
    ScopedTransaction *m_scope = nullptr;
};
