#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// A fresh database for one test, on the engine the test run is for (QURDEX_TEST_DB: "sqlite",
// the default, or "postgresql" with the suite's server on 127.0.0.1, see pgPort()). It holds the
// schema, the settings row and the reserved users "kwartz" and "principalrole" with the
// passwords below. The destructor removes it.
class TestDatabase
{
public:
    static inline const QString kwartzPassword = QStringLiteral("kwartz-pw");
    static inline const QString principalrolePassword = QStringLiteral("principal-pw");

    TestDatabase();
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    static bool isPostgreSql();
    // The port of the suite's PostgreSQL server: QURDEX_PG_PORT when set, else the one the
    // server wrote into its data folder QURDEX_PG_DIR.
    static int pgPort();
    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }

    QString connectString() const { return m_connectString; }
    // "ConnectString='…'" for the DBParm connection setting.
    QString dbParm() const;

    // A connection of the test's own, beside the program's, to set up and check rows.
    QSqlDatabase db() const;
    bool exec(const QString &sql, const QVariantList &binds = {}) const;
    // Makes every `verb` (UPDATE, DELETE, INSERT) on the table fail, as a database that refuses
    // it would: a trigger named `name` that raises the error "refused". With a condition on the
    // row (`NEW.col = '…'`, in the syntax both databases share) only the rows it holds for fail.
    bool refuse(const QString &table, const QString &verb, const QString &name,
                const QString &when = {}) const;
    // PostgreSQL only: every `verb` on the table is accepted, and the COMMIT of its transaction
    // refused, as by a deferred constraint.
    bool refuseAtCommit(const QString &table, const QString &verb, const QString &name) const;
    // SQLite only: every `verb` on the table fails and rolls the whole transaction back, as
    // SQLite does by itself on a full disk.
    bool refuseAndRollBack(const QString &table, const QString &verb, const QString &name) const;
    QVariant value(const QString &sql, const QVariantList &binds = {}) const;
    int count(const QString &table) const;

    // Writes the settings file the program reads (qurdex.ini) into dir, pointing at this
    // database. Extra lines (key=value under [connection]) are appended.
    void writeSettings(const QString &dir, const QStringList &extraConnectionLines = {}) const;
    // Writes an odbc.ini in dir with a data source `name` for this database, as the
    // installation does, and returns its path.
    QString writeDataSource(const QString &dir, const QString &name) const;

private:
    bool m_valid = false;
    QString m_error;
    QString m_connectString;
    QString m_maintenance;
    QString m_pgName;
    QString m_connName;
    QTemporaryDir m_dir;
};

// A temporary directory made the process's current directory for the life of the object, so
// that files the program keeps in its current directory stay apart between tests.
class TestWorkDir
{
public:
    TestWorkDir();
    ~TestWorkDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
