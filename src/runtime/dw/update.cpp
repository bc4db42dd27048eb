// DataStore::update: the changes of the buffers as DELETE, UPDATE and INSERT statements by key,
// every value bound, each distinct statement prepared once.
#include "runtime/dw/datastore.h"

#include "runtime/sql/scoped_transaction.h"
#include "runtime/sql/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace dw {

namespace {

// A NULL is bound with its column's type, so that the driver sends a typed NULL.
QVariant bindable(const QVariant &v, ColumnType type)
{
    return v.isValid() ? v : QVariant(QMetaType(metaTypeOf(type)));
}

QString dbColumn(const ColumnDef &c)
{
    const QString name = c.dbName.isEmpty() ? c.name : c.dbName;
    return name.section(u'.', -1);
}

// One text for the key values of a row, to see which rows a key change would collide with.
QString keyText(const QList<QVariant> &values, const QList<int> &keys)
{
    QString out;
    for (int k : keys) {
        out += values.at(k).isValid() ? values.at(k).toString() : u"\x01"_s;
        out += u'\x1f';
    }
    return out;
}

class Writer
{
public:
    Writer(const TableDef &table, Transaction &trans) : m_table(table), m_trans(trans), m_db(trans.connection())
    {
        for (int c = 0; c < table.columns.size(); ++c) {
            if (table.columns[c].key)
                m_keys.append(c);
        }
    }

    const QList<int> &keys() const { return m_keys; }
    const DbError &error() const { return m_error; }

    bool remove(const Row &row, int rowNumber, Buffer buffer = Buffer::Delete)
    {
        QString sql = u"DELETE FROM %1"_s.arg(m_table.updateTable);
        QVariantList binds;
        // A row deleted here that another desk changed meanwhile is a conflict too: with the
        // key-and-modified choice the DELETE compares every updatable column as retrieved.
        where(row, &sql, &binds, m_table.where == WhereChoice::KeyAndModified);
        return run(sql, binds, true, buffer, rowNumber);
    }

    bool change(const Row &row, Buffer buffer, int rowNumber)
    {
        QString sql = u"UPDATE %1 SET "_s.arg(m_table.updateTable);
        QVariantList binds;
        bool any = false;
        for (int c = 0; c < m_table.columns.size(); ++c) {
            const ColumnDef &col = m_table.columns[c];
            if (!col.updatable || !row.isModified(c))
                continue;
            if (any)
                sql += u", "_s;
            sql += dbColumn(col) + u" = ?"_s;
            binds.append(bindable(row.value(c), col.type));
            any = true;
        }
        if (!any)
            return true;
        where(row, &sql, &binds);
        return run(sql, binds, true, buffer, rowNumber);
    }

    bool insert(const Row &row, Buffer buffer, int rowNumber)
    {
        QString names, marks;
        QVariantList binds;
        for (int c = 0; c < m_table.columns.size(); ++c) {
            const ColumnDef &col = m_table.columns[c];
            if (!col.updatable)
                continue;
            if (!names.isEmpty()) {
                names += u", "_s;
                marks += u", "_s;
            }
            names += dbColumn(col);
            marks += u'?';
            binds.append(bindable(row.value(c), col.type));
        }
        if (names.isEmpty())
            return true;
        const QString sql = u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(m_table.updateTable, names, marks);
        return run(sql, binds, false, buffer, rowNumber);
    }

    // Whether the updatable columns are every column of the update table: only then does a
    // row that leaves and comes back under another key (DELETE, then INSERT) keep its values;
    // a column left out would come back NULL (or its default).
    bool holdsWholeTable(Buffer buffer, int rowNumber)
    {
        const QString sql = u"SELECT * FROM %1 WHERE 1 = 0"_s.arg(m_table.updateTable);
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            return failed(q, sql, buffer, rowNumber);
        const QSqlRecord record = q.record();
        QStringList missing;
        for (int i = 0; i < record.count(); ++i) {
            const QString name = record.fieldName(i);
            const bool held = std::any_of(m_table.columns.cbegin(), m_table.columns.cend(), [&name](const ColumnDef &c) {
                return c.updatable && dbColumn(c).compare(name, Qt::CaseInsensitive) == 0;
            });
            if (!held)
                missing.append(name);
        }
        if (!record.isEmpty() && missing.isEmpty())
            return true;
        const QString why = record.isEmpty()
            ? u"无法读出更新表%1的列"_s.arg(m_table.updateTable)
            : u"数据窗口不含更新表%1的列%2"_s.arg(m_table.updateTable, missing.join(u", "_s));
        m_error = {-1, why + u",不能以删除后重新插入的方式交换行的键值"_s, sql, buffer, rowNumber};
        return false;
    }

private:
    // The key as retrieved, and the retrieved values of the columns the WHERE choice adds, so
    // that a row another desk changed or removed meanwhile is not overwritten.
    void where(const Row &row, QString *sql, QVariantList *binds, bool allUpdatable = false) const
    {
        *sql += u" WHERE "_s;
        bool first = true;
        for (int c = 0; c < m_table.columns.size(); ++c) {
            const ColumnDef &col = m_table.columns[c];
            bool use = col.key;
            if (!use && col.updatable) {
                use = allUpdatable || m_table.where == WhereChoice::KeyAndUpdatable
                    || (m_table.where == WhereChoice::KeyAndModified && row.isModified(c));
            }
            if (!use)
                continue;
            if (!first)
                *sql += u" AND "_s;
            first = false;
            const QVariant &v = row.original(c);
            if (v.isValid()) {
                *sql += dbColumn(col) + u" = ?"_s;
                binds->append(v);
            } else {
                *sql += dbColumn(col) + u" IS NULL"_s;
            }
        }
    }

    bool run(const QString &sql, const QVariantList &binds, bool mustTouchRow, Buffer buffer, int rowNumber)
    {
        auto it = m_statements.find(sql);
        if (it == m_statements.end()) {
            QSqlQuery q(m_db);
            if (!q.prepare(sql))
                return failed(q, sql, buffer, rowNumber);
            it = m_statements.insert(sql, q);
        }
        QSqlQuery &q = *it;
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, binds[i]);
        if (!q.exec())
            return failed(q, sql, buffer, rowNumber);
        if (mustTouchRow && q.numRowsAffected() == 0) {
            m_error = {DbError::RowChanged, u"Row changed between retrieve and update: it was changed or deleted by "
                           "another user"_s,
                       sql, buffer, rowNumber};
            return false;
        }
        return true;
    }

    bool failed(const QSqlQuery &q, const QString &sql, Buffer buffer, int rowNumber)
    {
        m_error = DbError::of(m_trans, q, sql, buffer, rowNumber);
        return false;
    }

    const TableDef &m_table;
    Transaction &m_trans;
    QSqlDatabase m_db;
    QList<int> m_keys;
    QHash<QString, QSqlQuery> m_statements;
    DbError m_error;
};

} // namespace

int DataStore::update(bool accept, bool resetFlags)
{
    if (accept && acceptText() < 0)
        return -1;
    const TableDef &table = m_def.table;
    if (table.updateTable.isEmpty())
        return fail({-1, u"the DataWindow has no update table"_s, {}, Buffer::Primary, 0});
    if (!m_trans)
        return fail({-1, u"the DataWindow has no connected transaction"_s, {}, Buffer::Primary, 0});
    if (!m_trans->ensureConnected())
        return fail(DbError::of(*m_trans, {}));
    Writer writer(table, *m_trans);
    if (writer.keys().isEmpty())
        return fail({-1, u"the DataWindow has no key columns"_s, {}, Buffer::Primary, 0});

    // Under automatic commit the update is one transaction of its own, so that a failure
    // halfway leaves nothing written and every change still pending for a retry. Inside a
    // caller's transaction it writes nothing once that has failed, and its failure fails it.
    ScopedTransaction scope(*m_trans, ScopedTransaction::Mode::JoinOpen);
    if (!scope.ok()) {
        m_lastError = {-1, scope.errorText(), {}, Buffer::Primary, 0, scope.cause()};
        m_trans->setResult(Transaction::Failure, m_lastError.text, {}, 0, scope.cause());
        return -1;
    }
    auto abandon = [&] { return fail(writer.error()); };

    for (std::size_t i = 0; i < m_delete.size(); ++i) {
        if (!m_delete[i].isNew() && !writer.remove(m_delete[i], int(i) + 1))
            return abandon();
    }

    // Changed rows in row order. A row whose key changes to the key another changed row still
    // holds waits until that row has moved, so renumbered keys end up as shown.
    struct Pending
    {
        Buffer buffer;
        int index;
    };
    QList<Pending> queue;
    QHash<QString, int> heldKeys;
    auto keyChanges = [&](const Row &r) {
        for (int k : writer.keys()) {
            if (r.isModified(k))
                return true;
        }
        return false;
    };
    for (Buffer b : {Buffer::Primary, Buffer::Filter}) {
        const Rows &rs = rows(b);
        for (std::size_t i = 0; i < rs.size(); ++i) {
            if (rs[i].status != ItemStatus::DataModified)
                continue;
            queue.append({b, int(i)});
            if (keyChanges(rs[i]))
                ++heldKeys[keyText(rs[i].changes->original, writer.keys())];
        }
    }
    while (!queue.isEmpty()) {
        QList<Pending> later;
        for (const Pending &p : std::as_const(queue)) {
            const Row &r = rows(p.buffer)[std::size_t(p.index)];
            const bool moves = keyChanges(r);
            if (moves) {
                const QString target = keyText(r.values(), writer.keys());
                const QString own_key = keyText(r.changes->original, writer.keys());
                if (target != own_key && heldKeys.value(target) > 0) {
                    later.append(p);
                    continue;
                }
            }
            if (!writer.change(r, p.buffer, p.index + 1))
                return abandon();
            if (moves) {
                const QString own_key = keyText(r.changes->original, writer.keys());
                if (--heldKeys[own_key] <= 0)
                    heldKeys.remove(own_key);
            }
        }
        if (later.size() == queue.size()) {
            // A cycle of key changes (rows renumbered in an order other than their keys'):
            // no order of UPDATEs gets through the key, so the rows leave under their
            // retrieved keys and come back under their new ones, which the DataWindow can
            // only do when it holds every column of the table.
            const Pending &first = later.constFirst();
            if (!writer.holdsWholeTable(first.buffer, first.index + 1))
                return abandon();
            for (const Pending &p : std::as_const(later)) {
                if (!writer.remove(rows(p.buffer)[std::size_t(p.index)], p.index + 1, p.buffer))
                    return abandon();
            }
            for (const Pending &p : std::as_const(later)) {
                if (!writer.insert(rows(p.buffer)[std::size_t(p.index)], p.buffer, p.index + 1))
                    return abandon();
            }
            break;
        }
        queue = later;
    }

    for (Buffer b : {Buffer::Primary, Buffer::Filter}) {
        const Rows &rs = rows(b);
        for (std::size_t i = 0; i < rs.size(); ++i) {
            if (rs[i].status == ItemStatus::NewModified && !writer.insert(rs[i], b, int(i) + 1))
                return abandon();
        }
    }

    if (!scope.commit())
        return fail({-1, scope.errorText(), u"COMMIT"_s, Buffer::Primary, 0, scope.cause()});
    m_trans->setResult(Transaction::Success);
    if (resetFlags) {
        if (scope.ownsTransaction())
            resetUpdate();
        else
            m_resetPending = true;
    }
    return 1;
}

} // namespace dw
