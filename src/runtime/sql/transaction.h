#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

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
class Transaction : public QObject
{
    Q_OBJECT
public:
    enum Code { Success = 0, NotFound = 100, Failure = -1 };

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

    // For the DataWindow engine and tools that run their own queries on this connection.
    QSqlDatabase connection() const;
    QString connectionName() const { return m_connectionName; }
    bool isPostgreSql() const;

    // Records the outcome of a statement run by someone else on this connection (the engine's
    // retrieve and update), so that scripts see one result code however the statement ran.
    void setResult(int code, const QString &errText = {}, const QString &dbCode = {}, qint64 rows = 0);
    void setResultFrom(const QSqlQuery &query);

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
    void setError(const QSqlError &error);
    void beginIfManual();

    QString m_connectionName;
    bool m_autoCommit = true;
    bool m_connected = false;
    bool m_inTransaction = false;
    int m_sqlCode = 0;
    QString m_sqlErrText;
    QString m_sqlDbCode;
    qint64 m_sqlNRows = 0;
    ScopedTransaction *m_scope = nullptr;
};
