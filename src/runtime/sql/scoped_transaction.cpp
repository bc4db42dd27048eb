/*
 * Routes statements to one root scope per connection at a time, registered in Transaction::m_scope
 * from construction until finish(). run() refuses or executes a statement and hands a failure to
 * fail(), which keeps the first one on the root. commit(), rollback() and the destructor of the
 * root lead to finish(), which acts once. Joined scopes share the root's state and end nothing
 * themselves.
 */
#include "runtime/sql/scoped_transaction.h"

#include "runtime/sql/transaction.h"

using namespace Qt::StringLiterals;

ScopedTransaction::ScopedTransaction(Transaction &transaction, Mode mode)
    : m_trans(transaction)
{
    // Joined scopes never register, so a third nested scope points straight at the first.
    if (ScopedTransaction *outer = transaction.m_scope) {
        m_root = outer;
        return;
    }
    transaction.m_scope = this;
    if (!transaction.ensureConnected()) {
        fail(transaction.sqlErrText());
        return;
    }
    // Under automatic commit off a script's transaction is open already; the engine's update
    // writes into it and its script commits.
    if (mode == Mode::JoinOpen && !transaction.autoCommit())
        return;
    // Also true for a transaction already open; finish() then commits or rolls back the earlier
    // work in it too.
    if (!transaction.beginTransaction()) {
        fail(transaction.sqlErrText().isEmpty() ? u"The transaction could not begin"_s : transaction.sqlErrText());
        return;
    }
    m_began = true;
}

ScopedTransaction::~ScopedTransaction()
{
    if (m_root != this)
        return;
    finish(false);
    showReport();
}

void ScopedTransaction::showReport()
{
    ScopedTransaction *root = m_root;
    if (!root->m_finished || !root->m_report)
        return;
    // Taken off the root before the call, so a report that leads back here is not shown twice.
    const std::function<void()> report = std::move(root->m_report);
    root->m_report = {};
    report();
}

int ScopedTransaction::executeAlone(Transaction &transaction, const QString &sql, const QVariantList &binds)
{
    ScopedTransaction scope(transaction);
    const int code = scope.execute(sql, binds);
    // An update that matches no row still commits and returns 100; a failed statement makes
    // commit() return false, hence -1.
    return scope.commit() ? code : int(Transaction::Failure);
}

ScopedTransaction *ScopedTransaction::active(const Transaction &transaction)
{
    return transaction.m_scope;
}

bool ScopedTransaction::ok() const
{
    return !m_root->m_failed;
}

QString ScopedTransaction::errorText() const
{
    return m_root->m_error;
}

int ScopedTransaction::run(const std::function<int()> &statement)
{
    if (!ok()) {
        m_trans.setResult(Transaction::Failure, errorText());
        return Transaction::Failure;
    }
    const int code = statement();
    if (code == Transaction::Failure)
        fail(m_trans.sqlErrText());
    return code;
}

int ScopedTransaction::execute(const QString &sql, const QVariantList &binds)
{
    return run([&] { return m_trans.execute(sql, binds); });
}

int ScopedTransaction::selectInto(const QString &sql, const QVariantList &binds, QVariantList *into)
{
    return run([&] { return m_trans.selectInto(sql, binds, into); });
}

int ScopedTransaction::selectRows(const QString &sql, const QVariantList &binds, QList<QVariantList> *rows)
{
    // Cleared here because run() may refuse without calling Transaction::selectRows(), which would
    // leave old rows.
    rows->clear();
    return run([&] { return m_trans.selectRows(sql, binds, rows); });
}

void ScopedTransaction::fail(const QString &errorText, std::function<void()> report)
{
    ScopedTransaction *root = m_root;
    if (root->m_failed)
        return;
    root->m_failed = true;
    root->m_error = errorText;
    // The failure just recorded on the connection, when it is this one.
    if (m_trans.sqlCode() == Transaction::Failure && m_trans.sqlErrText() == errorText)
        root->m_cause = m_trans.sqlCause();
    root->m_report = std::move(report);
    if (root->m_finished && !root->m_holdReport)
        showReport();
}

bool ScopedTransaction::commit()
{
    if (m_root != this)
        return ok();
    finish(true);
    return !m_failed;
}

void ScopedTransaction::rollback()
{
    // A joined scope cannot undo just its part: it marks the root failed, whose commit() then
    // returns false.
    if (m_root != this) {
        fail(u"Rolled back"_s);
        return;
    }
    finish(false);
}

void ScopedTransaction::finish(bool commit)
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_began) {
        if (commit && !m_failed) {
            // A COMMIT the database refuses (a deferred constraint, a full disk, a lock) ends
            // the transaction rolled back: Transaction::commit() sees to that.
            if (m_trans.commit() != Transaction::Success) {
                m_failed = true;
                m_error = m_trans.sqlErrText();
                m_cause = m_trans.sqlCause();
            }
        } else {
            m_trans.rollback();
        }
    }
    // Cleared before the report, so that a scope opened while it shows becomes a root of its own.
    m_trans.m_scope = nullptr;
    // A rollback that succeeds sets the connection's result to Success, so the first failure is
    // written back for callers that read it there.
    if (m_failed)
        m_trans.setResult(Transaction::Failure, m_error, Transaction::causeCode(m_cause), 0, m_cause);
    // Only now, with the transaction ended, may a report wait for the user.
    if (!m_holdReport)
        showReport();
}
