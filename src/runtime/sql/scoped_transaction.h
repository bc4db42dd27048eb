#pragma once

#include "runtime/sql/transaction.h"

#include <QString>
#include <QVariant>

#include <functional>


// One explicit transaction on a connection, for work whose statements must stand or fall
// together. On entry automatic commit is off at the driver (a transaction begins); every
// statement run through the scope is refused once one has failed, so nothing runs outside
// the transaction it was written for (a database may roll back by itself on some errors and
// then commit every later statement on its own); commit() is checked and a failed COMMIT
// rolls back; any other way out rolls back; afterwards the connection is as before (automatic
// commit on, or a new transaction begun when the setting is off).
//
// Only the first failure is kept. A report of it that would wait for the user (a database
// error box) is held back until the transaction has ended, so that no message box waits
// while the transaction holds its locks.
//
// A scope opened while another is active on the same connection joins it: its statements and
// failures count for the outer one, and only the outer one commits.
class ScopedTransaction
{
public:
    enum class Mode {
        // The scope's work is committed by commit() whatever the automatic-commit setting: a
        // transaction the setting left open is taken over and committed with it.
        Own,
        // Under automatic commit off the scope runs inside the transaction already open and
        // leaves COMMIT and ROLLBACK to whoever opened it (the DataWindow engine's update).
        JoinOpen,
    };

    explicit ScopedTransaction(Transaction &transaction, Mode mode = Mode::Own);
    ~ScopedTransaction();
    ScopedTransaction(const ScopedTransaction &) = delete;
    ScopedTransaction &operator=(const ScopedTransaction &) = delete;

    // One statement in a transaction of its own, committed whatever the automatic-commit
    // setting: the statement's result, or -1 when the COMMIT failed.
    static int executeAlone(Transaction &transaction, const QString &sql, const QVariantList &binds = {});

    // The scope active on a connection (the outermost), or nullptr.
    static ScopedTransaction *active(const Transaction &transaction);

    Transaction &transaction() const { return m_trans; }
    // No failure so far.
    bool ok() const;
    // Whether this scope ends the transaction (it is neither joined nor joining).
    bool ownsTransaction() const { return m_root == this && m_began; }
    QString errorText() const;
    // Why the first failure happened, where the desk can do something about it.
    Transaction::Cause cause() const { return m_root->m_cause; }

    // The statements of Transaction, refused (-1) once a failure is recorded; a failing one
    // (-1) is recorded. 100 (no row) is no failure: the caller judges it.
    int execute(const QString &sql, const QVariantList &binds = {});
    int selectInto(const QString &sql, const QVariantList &binds, QVariantList *into);
    int selectRows(const QString &sql, const QVariantList &binds, QList<QVariantList> *rows);

    // Records a failure of work done on the connection by someone else (the engine's
    // statements) and the report to show for it once the transaction has ended. Only the
    // first failure is kept; later ones and their reports are dropped.
    void fail(const QString &errorText, std::function<void()> report = {});

    // Keeps the first failure's report past the end of the transaction, for the caller to
    // show (showReport) or to drop when it handles the failure itself (dropReport). A report
    // still held when the scope goes is shown.
    void holdReport() { m_root->m_holdReport = true; }
    void showReport();
    void dropReport() { m_root->m_report = {}; }

    // COMMIT when nothing failed, else ROLLBACK; true when the work is final. A joined scope
    // answers ok() and leaves the end to the outer one.
    bool commit();
    // Ends the transaction without its work.
    void rollback();

private:
    // Runs a statement of the transaction unless a failure is recorded, and records its failure.
    int run(const std::function<int()> &statement);
    void finish(bool commit);

    Transaction &m_trans;
    ScopedTransaction *m_root = this;
    bool m_began = false;     // this scope opened (or took over) the transaction
    bool m_finished = false;
    bool m_failed = false;
    bool m_holdReport = false;
    QString m_error;
    Transaction::Cause m_cause = Transaction::Cause::None;
    std::function<void()> m_report;
};
