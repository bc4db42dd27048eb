/*
 * Keeps rows in three in-memory buffers and serves edits, attribute queries and expressions
 * against a parsed definition. Loading a definition drops the rows, unbinds the transaction,
 * builds a child store for the drop-down columns whose definitions load, and only then signals
 * listeners, so a transaction has to be bound after the definition is set. Values set from outside
 * are first converted to their column's type, and the row and column statuses move along with
 * them. Expressions are parsed into a cache by their text, then evaluated on one row at a time.
 * Commit and rollback signals of the bound transaction decide what becomes of a pending status
 * reset.
 */
#include "runtime/dw/datastore.h"

#include "runtime/dw/attributes.h"
#include "runtime/dw/expression.h"
#include "runtime/dw/row_scope.h"
#include "runtime/dw/syntax.h"
#include "runtime/sql/scoped_transaction.h"
#include "runtime/sql/transaction.h"

#include <QDirIterator>
#include <QFile>
#include <QSqlError>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace dw {

namespace {

// One loader serves all stores of the process. An empty function means that none is set, and
// loadDefinition then falls back to the resources.
DataStore::DefinitionLoader &loaderSlot()
{
    static DataStore::DefinitionLoader loader;
    return loader;
}

// The default loader: "<name>.json" anywhere among the compiled-in resources.
QString loadFromResources(const QString &name, QString *error)
{
    // The index is built on the first call and kept, so later lookups do not walk the resource
    // tree again. Keys are lower-case base names without the directory: of two files with the same
    // base name, the one visited last wins.
    static QHash<QString, QString> paths;
    if (paths.isEmpty()) {
        QDirIterator it(u":/"_s, {u"*.json"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // completeBaseName drops only the last suffix, so "a.b.json" is found under "a.b".
            paths.insert(it.fileInfo().completeBaseName().toLower(), path);
        }
    }
    const QString path = paths.value(name.toLower());
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"no definition named \"%1\""_s.arg(name);
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Only the first ten characters count, so "2024-03-05 10:20:00" gives 5 March 2024 and a time
// after the date is ignored. The result is an invalid QDate when neither form fits.
QDate dateFromText(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (!d.isValid())
        d = QDate::fromString(t.left(10), u"yyyy/MM/dd"_s);
    return d;
}

} // namespace

int metaTypeOf(ColumnType type)
{
    switch (type) {
    case ColumnType::Char: return QMetaType::QString;
    case ColumnType::Long: return QMetaType::LongLong;
    case ColumnType::Number: return QMetaType::Double;
    case ColumnType::Date: return QMetaType::QDate;
    case ColumnType::DateTime: return QMetaType::QDateTime;
    }
    return QMetaType::UnknownType;
}

// NULL converts to NULL for all column types, and blank text becomes NULL for all types but Char.
// The result has to be tested before *out is used: a failed numeric conversion may already have
// written a value there.
bool coerceValue(const QVariant &value, ColumnType type, QVariant *out)
{
    if (!value.isValid() || value.isNull()) {
        *out = QVariant();
        return true;
    }
    const int id = value.typeId();
    bool ok = true;
    switch (type) {
    // Fifteen significant digits hide binary rounding, so the double 0.1 + 0.2 becomes "0.3".
    // Date-times are written to the second, without milliseconds.
    case ColumnType::Char:
        if (id == QMetaType::QString)
            *out = value;
        else if (id == QMetaType::QDate)
            *out = value.toDate().toString(Qt::ISODate);
        else if (id == QMetaType::QDateTime)
            *out = value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        else if (id == QMetaType::Double)
            *out = QString::number(value.toDouble(), 'g', 15);
        else
            *out = value.toString();
        return true;
    case ColumnType::Long:
        if (id == QMetaType::LongLong) {
            *out = value;
        } else if (id == QMetaType::QString) {
            const QString t = value.toString().trimmed();
            if (t.isEmpty()) {
                *out = QVariant();
                return true;
            }
            qlonglong n = t.toLongLong(&ok);
            // Text that is not a plain integer is accepted when its value is whole: "12.0" and
            // "1.2e1" give 12, while "12.5" is refused. A Double value is rounded instead, so 12.5
            // as a number gives 13.
            if (!ok) {
                const double d = t.toDouble(&ok);
                ok = ok && d == double(qlonglong(d));
                n = qlonglong(d);
            }
            *out = n;
        } else if (id == QMetaType::Double) {
            const double d = value.toDouble();
            *out = qlonglong(qRound64(d));
        } else if (id == QMetaType::Bool || value.canConvert<qlonglong>()) {
            *out = value.toLongLong(&ok);
        } else {
            ok = false;
        }
        return ok;
    case ColumnType::Number:
        if (id == QMetaType::Double) {
            *out = value;
        } else if (id == QMetaType::QString) {
            const QString t = value.toString().trimmed();
            if (t.isEmpty()) {
                *out = QVariant();
                return true;
            }
            *out = t.toDouble(&ok);
        } else {
            *out = value.toDouble(&ok);
        }
        return ok;
    // A date-time loses its time here. Types other than date, date-time and text leave d invalid
    // and are refused, so a number is not taken for a date.
    case ColumnType::Date: {
        QDate d;
        if (id == QMetaType::QDate)
            d = value.toDate();
        else if (id == QMetaType::QDateTime)
            d = value.toDateTime().date();
        else if (id == QMetaType::QString && value.toString().trimmed().isEmpty()) {
            *out = QVariant();
            return true;
        } else if (id == QMetaType::QString)
            d = dateFromText(value.toString());
        if (!d.isValid())
            return false;
        *out = d;
        return true;
    }
    case ColumnType::DateTime: {
        QDateTime t;
        if (id == QMetaType::QDateTime)
            t = value.toDateTime();
        else if (id == QMetaType::QDate)
            t = value.toDate().startOfDay();
        else if (id == QMetaType::QString) {
            const QString s = value.toString().trimmed();
            if (s.isEmpty()) {
                *out = QVariant();
                return true;
            }
            t = QDateTime::fromString(s, Qt::ISODate);
            if (!t.isValid())
                t = QDateTime::fromString(s, u"yyyy-MM-dd HH:mm:ss"_s);
            // The last resort takes the date alone: "2024-03-05 xx" becomes the start of 5 March
            // 2024 instead of being refused for its unreadable time.
            if (!t.isValid() && dateFromText(s).isValid())
                t = dateFromText(s).startOfDay();
        }
        if (!t.isValid())
            return false;
        *out = t;
        return true;
    }
    }
    return false;
}

DataStore::DataStore(QObject *parent)
    : QObject(parent)
{
}

DataStore::~DataStore() = default;

// ---- definition ----

void DataStore::setDefinitionLoader(DefinitionLoader loader)
{
    // Replaces the loader for the whole process; definitions already loaded are not touched.
    // Passing an empty function brings the resource lookup back.
    loaderSlot() = std::move(loader);
}

// An empty text is how failure is told; setDataObject tests for that, not for *error.
QString DataStore::loadDefinition(const QString &name, QString *error)
{
    if (loaderSlot())
        return loaderSlot()(name, error);
    return loadFromResources(name, error);
}

int DataStore::create(const QString &syntax, QString *error)
{
    // Parsing goes into a local definition, so a syntax error returns before any member has
    // changed.
    Definition def;
    if (!fromSyntax(syntax, &def, error))
        return -1;
    // The rows go before the definition they were built for is replaced, as their cells are laid
    // out by its columns.
    clearRows();
    m_def = def;
    // Parsed expressions carry column and compute positions resolved against the previous
    // definition, so they cannot serve the new one.
    m_expressions.clear();
    m_groupStarts.clear();
    // The old children are still present here and are unbound too; buildChildren then deletes
    // them. The signals come last, when rows, definition and children agree.
    setTransObject(nullptr);
    buildChildren();
    emit definitionChanged();
    emit rowsChanged();
    return 1;
}

int DataStore::setDataObject(const QString &name, QString *error)
{
    if (name.isEmpty()) {
        create(u"{}"_s);
        m_dataObject.clear();
        return 1;
    }
    QString err;
    const QString syntax = loadDefinition(name, &err);
    // The name is stored only after create has succeeded, so on failure dataObject() still names
    // the definition in use. The error text is prefixed with the name that was asked for.
    if (syntax.isEmpty() || create(syntax, &err) < 0) {
        if (error)
            *error = u"%1: %2"_s.arg(name, err);
        return -1;
    }
    m_dataObject = name;
    return 1;
}

// A child loads through setDataObject and so builds children of its own. One whose definition
// cannot be loaded is left out without an error, and getChild then returns nullptr for that
// column. The children belong to this store and are deleted when the definition changes, so
// pointers from getChild do not outlive it.
void DataStore::buildChildren()
{
    qDeleteAll(m_children);
    m_children.clear();
    for (const ColumnDef &c : std::as_const(m_def.table.columns)) {
        if (c.edit.kind != EditKind::DropDownDataWindow || c.edit.dddwName.isEmpty())
            continue;
        auto *child = new DataStore(this);
        if (child->setDataObject(c.edit.dddwName) < 0) {
            delete child;
            continue;
        }
        m_children.insert(c.name.toLower(), child);
    }
}

void DataStore::retrieveChildren()
{
    // Read once per transaction binding; the children's reads do not change the result the
    // scripts see on the transaction.
    if (!m_trans || m_childrenRead || m_children.isEmpty())
        return;
    // Set before the reads, so that a call arriving while they run returns at once. It also stays
    // set when a read fails; a new setTransObject is what allows another attempt.
    m_childrenRead = true;
    const int code = m_trans->sqlCode();
    const QString text = m_trans->sqlErrText();
    const QString dbCode = m_trans->sqlDbCode();
    const qint64 rows = m_trans->sqlNRows();
    // The binding may change or the transaction may be destroyed during the reads. This second
    // guarded pointer makes the saved result go back to the transaction it was taken from, and
    // only if that one still exists.
    const QPointer<Transaction> trans = m_trans;
    for (DataStore *child : std::as_const(m_children)) {
        // A child that already has rows keeps them, even when its filter hides them all.
        if (!m_trans || child->rowCount() > 0 || child->filteredCount() > 0)
            continue;
        // There are no argument values to pass here, so a child whose SELECT takes arguments is
        // left for the caller to retrieve.
        if (child->m_def.table.select.isEmpty() || !child->m_def.table.arguments.isEmpty())
            continue;
        child->setTransObject(m_trans);
        child->retrieve();
    }
    if (trans)
        trans->setResult(code, text, dbCode, rows);
}

// The first request reads all children that can be read, not just the one asked for. An unknown
// column gives nullptr and starts no read.
DataStore *DataStore::getChild(const QString &column)
{
    DataStore *child = m_children.value(column.toLower());
    if (child) {
        retrieveChildren();
    }
    return child;
}

namespace {

// Splits a describe list at blanks that stand outside quotes and parentheses.
QStringList splitDescribeList(const QString &text)
{
    QStringList out;
    QString cur;
    int depth = 0;
    // A null quote means the scan is outside quoted text; otherwise it holds the character that
    // will close it.
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            cur += c;
            // A tilde takes the next character along, so ~' inside a quoted text does not end it.
            // Both characters are kept for parseEvaluate, which reads the same escape.
            if (c == u'~' && i + 1 < text.size())
                cur += text[++i];
            else if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        // For a.color evaluate('b + 1', 2) the blanks around the plus are quoted and the one
        // before 2 is at depth 1, so two items result. Testing <= 0 lets a stray closing
        // parenthesis, which makes the depth negative, still split at blanks.
        if (c.isSpace() && depth <= 0) {
            if (!cur.isEmpty())
                out.append(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.isEmpty())
        out.append(cur);
    return out;
}

// "evaluate('<expression>', <row>)": the expression (unquoted) and the row.
bool parseEvaluate(const QString &item, QString *expression, int *row)
{
    // Returning false is no error in itself: describe then looks the item up as an attribute name.
    const QString t = item.trimmed();
    if (!t.startsWith(u"evaluate"_s, Qt::CaseInsensitive))
        return false;
    // The scan starts behind the eight letters of "evaluate"; blanks before the parenthesis are
    // allowed.
    qsizetype i = 8;
    while (i < t.size() && t[i].isSpace())
        ++i;
    if (i >= t.size() || t[i] != u'(' || !t.endsWith(u')'))
        return false;
    ++i;
    while (i < t.size() && t[i].isSpace())
        ++i;
    if (i >= t.size() || (t[i] != u'\'' && t[i] != u'"'))
        return false;
    const QChar quote = t[i++];
    QString expr;
    bool closed = false;
    while (i < t.size()) {
        const QChar c = t[i++];
        // The tilde is kept with its character, so the expression parser receives the escape as
        // written.
        if (c == u'~' && i < t.size()) {
            expr += c;
            expr += t[i++];
        } else if (c == quote) {
            closed = true;
            break;
        } else {
            expr += c;
        }
    }
    if (!closed)
        return false;
    // What lies between the closing quote and the final parenthesis has to be a comma and the row.
    // For "evaluate('a', 3)" the text has 16 characters and i is 12, so three characters are
    // taken, ", 3", and the row is 3.
    QString rest = t.mid(i, t.size() - 1 - i).trimmed();
    if (!rest.startsWith(u','))
        return false;
    bool ok = false;
    *row = rest.mid(1).trimmed().toInt(&ok);
    *expression = expr;
    return ok;
}

} // namespace

QString DataStore::describe(const QString &attributes) const
{
    // Each item adds one answer, and a NULL result adds an empty one, so the answers stay in the
    // order and number of the items.
    QStringList answers;
    for (const QString &item : splitDescribeList(attributes)) {
        QString expr;
        int row = 0;
        if (parseEvaluate(item, &expr, &row)) {
            bool ok = false;
            const QVariant v = evaluate(expr, row, &ok);
            if (!ok) {
                answers.append(u"!"_s);
            } else if (v.typeId() == QMetaType::Double) {
                answers.append(QString::number(v.toDouble(), 'g', 15));
            } else if (v.typeId() == QMetaType::QDate) {
                answers.append(v.toDate().toString(Qt::ISODate));
            } else {
                answers.append(v.toString());
            }
            continue;
        }
        const std::optional<QString> value = describeAttribute(m_def, item);
        answers.append(value ? *value : u"!"_s);
    }
    return answers.join(u'\n');
}

QString DataStore::modify(const QString &text)
{
    QList<Assignment> assignments;
    QString error;
    if (!parseModify(text, &assignments, &error))
        return error;
    Definition def = m_def;
    // Assignments build on one another in the copy, so a later one sees what an earlier one set.
    // Listeners get one definitionChanged for the whole list.
    for (const Assignment &a : std::as_const(assignments)) {
        // The namespace is needed: inside the class the plain name would find the member
        // setAttribute, which changes m_def at once.
        error = dw::setAttribute(def, a.name, a.value);
        if (!error.isEmpty())
            return error;
    }
    m_def = def;
    emit definitionChanged();
    return {};
}

QString DataStore::setAttribute(const QString &path, const QString &value)
{
    Definition def = m_def;
    const QString error = dw::setAttribute(def, path, value);
    if (error.isEmpty()) {
        m_def = def;
        emit definitionChanged();
    }
    return error;
}

// ---- the database ----

void DataStore::setTransObject(Transaction *transaction)
{
    // Without this the store would go on reacting to commits of the old transaction, and binding
    // the same one twice would connect it twice.
    if (m_trans)
        disconnect(m_trans, nullptr, this, nullptr);
    m_trans = transaction;
    // A pending reset belongs to the old binding. Dropping it leaves the rows marked as changed.
    m_resetPending = false;
    m_childrenRead = false;
    if (m_trans) {
        connect(m_trans, &Transaction::committed, this, &DataStore::onCommitted);
        connect(m_trans, &Transaction::rolledBack, this, &DataStore::onRolledBack);
    }
    // Children are rebound in the same call, and they pass the transaction on to their own
    // children.
    for (DataStore *child : std::as_const(m_children))
        child->setTransObject(transaction);
}

// Commits also end work that has nothing to do with this store, so the statuses are reset only
// when a reset is pending.
void DataStore::onCommitted()
{
    if (m_resetPending)
        resetUpdate();
}

// If the flag stayed set, the next commit of other work would mark rows as stored whose writes had
// been rolled back.
void DataStore::onRolledBack()
{
    m_resetPending = false;
}

// Filtered rows are included, since the filter only hides them. New rows become NotModified as
// well, even those without a value set.
int DataStore::resetUpdate()
{
    m_resetPending = false;
    m_delete.clear();
    for (Rows *rows : {&m_primary, &m_filter}) {
        for (Row &r : *rows) {
            r.status = ItemStatus::NotModified;
            r.changes = nullptr;
        }
    }
    return 1;
}

// With no handler set there is no entry being typed, which counts as accepted.
int DataStore::acceptText()
{
    return m_acceptText ? m_acceptText() : 1;
}

// A native code that is not a whole number, or is empty, is reported as -1: "1205" gives 1205,
// "42P01" gives -1. The message and the cause come from the transaction, not straight from the
// query.
DbError DbError::of(Transaction &transaction, const QSqlQuery &query, const QString &statement,
                    Buffer buffer, int row)
{
    const QSqlError error = query.lastError();
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    QString text;
    const Transaction::Cause cause = transaction.noteFailure(query, &text);
    return {numeric ? code : -1, text, statement, buffer, row, cause};
}

DbError DbError::of(const Transaction &transaction, const QString &statement)
{
    return {-1, transaction.sqlErrText(), statement, Buffer::Primary, 0, transaction.sqlCause()};
}

// Always returns -1, so that a caller can report and leave in one statement. The error is stored
// and put on the transaction before the handler runs, so the handler can read both.
int DataStore::fail(const DbError &error)
{
    m_lastError = error;
    if (m_trans)
        m_trans->setResult(Transaction::Failure, error.text, QString::number(error.code), 0, error.cause);
    // Inside an open transaction the report waits until it has ended, so that no message box
    // holds the transaction's locks; only the transaction's first failure is reported.
    ScopedTransaction *scope = m_trans ? ScopedTransaction::active(*m_trans) : nullptr;
    if (scope) {
        std::function<void()> report;
        // Handler and error are captured by value because the report runs later, when the store
        // may have another handler or be gone.
        if (m_dbError)
            report = [handler = m_dbError, error] { handler(error); };
        // The scope is told of the failure even when no handler is set; the report is then empty.
        scope->fail(error.text, std::move(report));
    } else if (m_dbError) {
        m_dbError(error);
    }
    return -1;
}

// ---- rows ----

const Rows &DataStore::rows(Buffer buffer) const
{
    switch (buffer) {
    case Buffer::Filter: return m_filter;
    case Buffer::Delete: return m_delete;
    case Buffer::Primary: break;
    }
    return m_primary;
}

Rows &DataStore::rowsRef(Buffer buffer)
{
    // The object is not const here, so casting the const away is allowed and the choice of buffer
    // stays in one place.
    return const_cast<Rows &>(std::as_const(*this).rows(buffer));
}

// Turns the 1-based row number into an index. The pointer goes straight into the buffer, so it
// must not be kept across an insert or erase there.
const Row *DataStore::rowAt(int row, Buffer buffer) const
{
    const Rows &r = rows(buffer);
    if (row < 1 || row > int(r.size()))
        return nullptr;
    return &r[std::size_t(row - 1)];
}

void DataStore::clearRows()
{
    // The tables go with their room: a read brings its rows in a table of exactly their number,
    // and a room kept here would be held beside it, as large as the rows that were let go.
    m_primary = Rows();
    m_filter = Rows();
    m_delete = Rows();
    // Emptied after the buffers, because the rows point at what it holds.
    m_holds.clear();
    m_lastOrder = 0;
    m_resetPending = false;
    // The buffers are already empty when currentRowChanged is sent. rowsChanged is left to the
    // callers, which send it when their own work is done.
    setCurrent(0);
}

// Untouched new rows do not count, so a store with nothing but freshly inserted rows holds no
// changes.
bool DataStore::holdsChanges() const
{
    if (!m_delete.empty())
        return true;
    for (const Rows *rows : {&m_primary, &m_filter}) {
        for (const Row &r : *rows) {
            if (r.status == ItemStatus::DataModified || r.status == ItemStatus::NewModified)
                return true;
        }
    }
    return false;
}

int DataStore::reset()
{
    clearRows();
    emit rowsChanged();
    return 1;
}

// The member is set before the signal, so a slot that calls getRow() sees the new row. Setting the
// same number again sends nothing.
void DataStore::setCurrent(int row)
{
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

// Shown and filtered rows share one order sequence, so they are renumbered together. Sorting
// pointers leaves the rows in their places in the buffers; three rows end up with 1, 2 and 3 times
// OrderGap, and the next appended row follows with 4.
void DataStore::renumberOrder()
{
    std::vector<Row *> all;
    for (Row &r : m_primary)
        all.push_back(&r);
    for (Row &r : m_filter)
        all.push_back(&r);
    std::stable_sort(all.begin(), all.end(), [](const Row *a, const Row *b) { return a->order < b->order; });
    qint64 o = 0;
    for (Row *r : all)
        r->order = (o += OrderGap);
    m_lastOrder = o;
}

// Gives the midpoint between the neighbours: 1000 and 2000 give 1500. Before the first row it
// gives that row's order less OrderGap. The index must name an existing primary row. Neighbours 7
// and 8 give 7 again, which placeRow recognises as having no room.
qint64 DataStore::orderBefore(int index) const
{
    const qint64 next = m_primary[std::size_t(index)].order;
    const qint64 prev = index > 0 ? m_primary[std::size_t(index - 1)].order : next - 2 * OrderGap;
    return prev + (next - prev) / 2;
}

// An initial text that does not fit the column's type gives NULL, so a faulty default does not
// stop the insert.
QVariant DataStore::initialValue(const ColumnDef &column) const
{
    if (column.initial.isEmpty())
        return {};
    QVariant v;
    if (!coerceValue(column.initial, column.type, &v))
        return {};
    return v;
}

void DataStore::placeRow(Buffer buffer, int index, Row &&r)
{
    Rows &rs = rowsRef(buffer);
    index = std::clamp(index, 0, int(rs.size()));
    // An appended row, or one going to another buffer, takes the next order after the last one
    // handed out.
    if (buffer != Buffer::Primary || index == int(rs.size())) {
        r.order = (m_lastOrder += OrderGap);
    } else {
        r.order = orderBefore(index);
        const qint64 prev = index > 0 ? rs[std::size_t(index - 1)].order : r.order - 1;
        // An order equal to a neighbour's means that no whole number is free between them.
        // Renumbering spreads the rows apart, and the midpoint is then taken again. For index 0,
        // prev is set one below the new order so that it cannot match.
        if (r.order == prev || r.order == rs[std::size_t(index)].order) {
            renumberOrder();
            r.order = orderBefore(index);
        }
    }
    rs.insert(rs.begin() + index, std::move(r));
}

int DataStore::insertRow(int row)
{
    if (row < 0 || row > rowCount())
        return -1;
    QList<QVariant> initial;
    initial.reserve(columnCount());
    for (const ColumnDef &c : std::as_const(m_def.table.columns))
        initial.append(initialValue(c));
    // The initial values go in without marking columns as modified, so the row stays New until
    // setItem or setItemStatus changes it.
    Row r = Row::fromValues(cellKindsOf(m_def.table.columns), initial, m_holds);
    r.status = ItemStatus::New;
    // insertRow(3) uses index 2 and returns 3; insertRow(0) on five rows uses index 5 and returns
    // 6.
    const int index = row == 0 ? rowCount() : row - 1;
    placeRow(Buffer::Primary, index, std::move(r));
    // Only a store without a current row gets one here. Otherwise the current row number stays as
    // it is, even when the new row goes in above it.
    if (m_current == 0)
        setCurrent(1);
    retrieveChildren();
    emit rowsChanged();
    return index + 1;
}

int DataStore::deleteRow(int row)
{
    if (row == 0)
        row = m_current;
    if (row < 1 || row > rowCount())
        return -1;
    auto it = m_primary.begin() + (row - 1);
    // A new row is simply dropped, since the database has nothing to delete for it. The test comes
    // before the move, which empties the row.
    if (!it->isNew())
        m_delete.push_back(std::move(*it));
    m_primary.erase(it);
    // Deleting the last of three rows while it is current makes row 2 current; deleting the only
    // row gives 0.
    setCurrent(std::min(m_current, rowCount()));
    emit rowsChanged();
    return 1;
}

// The value is not compared with the old one, so setting the same value again still marks the
// column and the row as changed.
int DataStore::setItem(int row, int column, const QVariant &value)
{
    if (row < 1 || row > rowCount() || column < 1 || column > columnCount())
        return -1;
    QVariant v;
    if (!coerceValue(value, m_def.table.columns[column - 1].type, &v))
        return -1;
    Row &r = m_primary[std::size_t(row - 1)];
    // The column is marked while it still holds its old value; setValue replaces that value only
    // afterwards.
    r.markModified(column - 1, m_holds);
    r.setValue(column - 1, v, m_holds);
    // A row already DataModified or NewModified keeps its status.
    if (r.status == ItemStatus::NotModified)
        r.status = ItemStatus::DataModified;
    else if (r.status == ItemStatus::New)
        r.status = ItemStatus::NewModified;
    emit rowsChanged();
    return 1;
}

// An unknown name becomes column 0, which the range check refuses with -1.
int DataStore::setItem(int row, const QString &column, const QVariant &value)
{
    return setItem(row, columnNumber(column), value);
}

// NULL is returned both for a NULL cell and for a position that does not exist; only *ok tells
// them apart.
QVariant DataStore::item(int row, int column, Buffer buffer, bool original, bool *ok) const
{
    const Row *r = rowAt(row, buffer);
    const bool valid = r && column >= 1 && column <= columnCount();
    if (ok)
        *ok = valid;
    if (!valid)
        return {};
    return original ? r->original(column - 1) : r->value(column - 1);
}

QVariant DataStore::item(int row, const QString &column, Buffer buffer) const
{
    return item(row, columnNumber(column), buffer);
}

// Goes through coerceValue, so dates and numbers read exactly as they would if stored in a Char
// column.
QString DataStore::getItemString(int row, int column, Buffer buffer) const
{
    const QVariant v = item(row, column, buffer);
    if (v.isNull())
        return {};
    QVariant s;
    coerceValue(v, ColumnType::Char, &s);
    return s.toString();
}

QString DataStore::getItemString(int row, const QString &column, Buffer buffer) const
{
    return getItemString(row, columnNumber(column), buffer);
}

// NULL, a position out of range and text that is no number all come back as 0.
double DataStore::getItemNumber(int row, const QString &column, Buffer buffer) const
{
    return item(row, column, buffer).toDouble();
}

QDate DataStore::getItemDate(int row, const QString &column, Buffer buffer) const
{
    QVariant d;
    if (!coerceValue(item(row, column, buffer), ColumnType::Date, &d))
        return {};
    return d.toDate();
}

QDateTime DataStore::getItemDateTime(int row, const QString &column, Buffer buffer) const
{
    QVariant d;
    if (!coerceValue(item(row, column, buffer), ColumnType::DateTime, &d))
        return {};
    return d.toDateTime();
}

// A position out of range looks like an unchanged one. For a single column the answer is
// DataModified or NotModified, even on a new row.
ItemStatus DataStore::getItemStatus(int row, int column, Buffer buffer) const
{
    const Row *r = rowAt(row, buffer);
    if (!r || column < 0 || column > columnCount())
        return ItemStatus::NotModified;
    if (column == 0)
        return r->status;
    return r->isModified(column - 1) ? ItemStatus::DataModified : ItemStatus::NotModified;
}

int DataStore::setItemStatus(int row, int column, Buffer buffer, ItemStatus status)
{
    Rows &rs = rowsRef(buffer);
    if (row < 1 || row > int(rs.size()) || column < 0 || column > columnCount())
        return -1;
    Row &r = rs[std::size_t(row - 1)];
    if (column == 0) {
        switch (status) {
        case ItemStatus::NotModified:
            // The row now counts as stored as it stands.
            r.status = ItemStatus::NotModified;
            r.changes = nullptr;
            break;
        case ItemStatus::DataModified:
            // A new row cannot become DataModified, as it has no stored row to change, so it
            // becomes NewModified.
            if (r.isNew()) {
                r.status = ItemStatus::NewModified;
            } else {
                r.status = ItemStatus::DataModified;
                // All updatable columns are marked, including those whose value never changed.
                for (int c = 0; c < columnCount(); ++c) {
                    if (m_def.table.columns[c].updatable)
                        r.markModified(c, m_holds);
                }
            }
            break;
        case ItemStatus::New:
            r.status = ItemStatus::New;
            r.changes = nullptr;
            break;
        case ItemStatus::NewModified:
            r.status = ItemStatus::NewModified;
            break;
        }
        return 1;
    }
    if (status == ItemStatus::DataModified) {
        // Marks the column without touching its value; the row status moves as it does in setItem.
        r.markModified(column - 1, m_holds);
        if (r.status == ItemStatus::NotModified)
            r.status = ItemStatus::DataModified;
        else if (r.status == ItemStatus::New)
            r.status = ItemStatus::NewModified;
        return 1;
    }
    if (status == ItemStatus::NotModified) {
        if (r.changes) {
            // The change record may be shared with another store, so the row takes one of its own
            // before editing it.
            RowChanges &changes = r.ownChanges(m_holds);
            // The current value becomes the original, so the column counts as stored with what it
            // holds now.
            changes.original[column - 1] = r.value(column - 1);
            changes.modified.clearBit(column - 1);
            // With two changed columns, clearing the first leaves the row DataModified; clearing
            // the second returns it to NotModified. A NewModified row keeps its status, because it
            // still has to be inserted.
            if (r.changes->modified.count(true) == 0 && r.status == ItemStatus::DataModified) {
                r.status = ItemStatus::NotModified;
                r.changes = nullptr;
            }
        }
        return 1;
    }
    // New and NewModified describe whole rows and are refused for a single column.
    return -1;
}

// ---- current row and selection ----

int DataStore::setRow(int row)
{
    if (row < 1 || row > rowCount())
        return -1;
    setCurrent(row);
    return 1;
}

int DataStore::scrollToRow(int row)
{
    // Has to come first: with no rows the clamp below would get an upper bound under its lower
    // one, which std::clamp does not allow.
    if (rowCount() == 0)
        return -1;
    setCurrent(std::clamp(row, 1, rowCount()));
    return 1;
}

int DataStore::selectRow(int row, bool select)
{
    // Only the primary buffer is covered; rows held back by the filter keep their selection.
    if (row == 0) {
        for (Row &r : m_primary)
            r.selected = select;
    } else if (row < 1 || row > rowCount()) {
        return -1;
    } else {
        m_primary[std::size_t(row - 1)].selected = select;
    }
    emit rowsChanged();
    return 1;
}

bool DataStore::isSelected(int row) const
{
    const Row *r = rowAt(row, Buffer::Primary);
    return r && r->selected;
}

// ---- expressions ----

int DataStore::resolveName(const QString &name) const
{
    // Columns take the numbers from 0 and compute objects follow: with five columns the second
    // compute object is 6. A column hides a compute object of the same name. The number depends on
    // the order of computeObjects(), so whoever reads it back must count in that order.
    const int c = m_def.columnIndex(name);
    if (c >= 0)
        return c;
    const QList<int> computes = m_def.computeObjects();
    for (int k = 0; k < computes.size(); ++k) {
        if (m_def.objects[computes[k]].name.compare(name, Qt::CaseInsensitive) == 0)
            return columnCount() + k;
    }
    return -1;
}

// The cache key is the exact text, so a different spacing is parsed anew. Failures are not cached.
// The shared pointer keeps an expression alive for a caller even if the cache is cleared
// meanwhile.
std::shared_ptr<const Expression> DataStore::parsed(const QString &text, QString *error) const
{
    const auto it = m_expressions.constFind(text);
    if (it != m_expressions.cend())
        return *it;
    QString err;
    auto e = Expression::parse(text, [this](const QString &name) { return resolveName(name); }, &err);
    if (!e) {
        if (error)
            *error = err;
        return nullptr;
    }
    m_expressions.insert(text, e);
    return e;
}

QVariant DataStore::evaluateOn(const Expression &e, const Row *row, int rowNumber, bool *ok) const
{
    const RowScope scope(*this, row, rowNumber);
    QVariant v = e.evaluate(scope, ok);
    // The scope reads texts as views of the row's block: a value that leaves the engine owns
    // its text.
    if (v.typeId() == QMetaType::QString) {
        const QString &s = *static_cast<const QString *>(v.constData());
        // Building the string from pointer and length copies the characters, where a plain
        // assignment would still refer to the row's block. A null string is left alone, since the
        // copy could turn it into an empty one.
        if (!s.isNull())
            v = QString(s.constData(), s.size());
    }
    return v;
}

QVariant DataStore::evaluate(const QString &expression, int row, bool *ok) const
{
    const auto e = parsed(expression);
    if (!e) {
        if (ok)
            *ok = false;
        return {};
    }
    // A number outside the primary rows gives a null row pointer, and the expression is still
    // evaluated, with the number passed on.
    return evaluateOn(*e, rowAt(row, Buffer::Primary), row, ok);
}

// Starts from the text describe would give, then evaluates it if it holds an expression. An
// unknown attribute gives an invalid QVariant, while a known one gives text, possibly empty.
QVariant DataStore::attributeValue(const QString &object, const QString &attribute, int row) const
{
    const std::optional<QString> text = describeAttribute(m_def, object + u'.' + attribute);
    if (!text)
        return {};
    return attributeText(ExprAttr::fromText(*text), row);
}

// An expression that fails or yields NULL falls back to the constant. Booleans become "1" or "0",
// the form isProtected tests for.
QString DataStore::attributeText(const ExprAttr &a, int row) const
{
    if (a.expression.isEmpty())
        return a.value;
    bool ok = false;
    const QVariant v = evaluate(a.expression, row, &ok);
    if (!ok || !v.isValid())
        return a.value;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? u"1"_s : u"0"_s;
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

// A column out of range counts as protected. A column with a tab order but no object on the layout
// can be edited. Otherwise any protect text but an empty one or "0" locks it, so an expression
// yielding 1 on one row and 0 on the next protects only the first.
bool DataStore::isProtected(int row, int column) const
{
    if (column < 1 || column > columnCount())
        return true;
    const ColumnDef &c = m_def.table.columns[column - 1];
    if (c.tabOrder <= 0 || c.edit.displayOnly)
        return true;
    const ObjectDef *o = m_def.columnObject(c.name);
    if (!o)
        return false;
    const QString p = attributeText(o->protect, row).trimmed();
    return !p.isEmpty() && p != u"0"_s;
}

// NULL stands for an unknown object, one that is no compute, a failed expression or a real NULL;
// callers who need the difference use evaluate with its ok flag.
QVariant DataStore::computeValue(int row, const QString &object) const
{
    const ObjectDef *o = m_def.object(object);
    if (!o || o->kind != ObjectKind::Compute)
        return {};
    return evaluate(o->expression, row);
}

} // namespace dw
