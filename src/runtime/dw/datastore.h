#pragma once

#include "runtime/dw/definition.h"
#include "runtime/dw/rows.h"
#include "runtime/sql/transaction.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSqlQuery>
#include <QVariant>

#include <functional>
#include <memory>


namespace dw {

class Expression;
class RowScope;

// A database error met by retrieve or update, handed to the dberror hook.
struct DbError
{
    static constexpr int RowChanged = -3;

    int code = -1;             // the database's native code; RowChanged: the row changed or went away
    QString text;              // the database's error text
    QString statement;         // the SQL statement
    Buffer buffer = Buffer::Primary;
    int row = 0;               // the row of the statement, 0 for a retrieve
    // A lost connection or a lock wait that ran out: text is then the message for it.
    Transaction::Cause cause = Transaction::Cause::None;

    // The error of a statement that failed on the transaction, which learns its cause.
    static DbError of(Transaction &transaction, const QSqlQuery &query, const QString &statement,
                      Buffer buffer = Buffer::Primary, int row = 0);
    // The failure the transaction holds as its result (it could not reconnect, say).
    static DbError of(const Transaction &transaction, const QString &statement);
};

// How the print path answers page() and pagecount() in expressions and evaluate().
struct PageFunctions
{
    std::function<int(int row)> page;
    std::function<int()> pageCount;
};

// The DataWindow engine without a screen: a definition (see definition.h and syntax.h) and
// three buffers of rows (primary: the rows shown; filter: the rows the filter holds back;
// delete: retrieved rows deleted since the last update), with row and item status, retrieve
// and update through a Transaction, find, filter and sort, describe and modify.
//
// Rows and columns are numbered from 1 as the scripts number them; a row number out of range
// is refused (-1, or an empty value). Values are QString (char), qlonglong (long), double
// (number), QDate (date) and QDateTime (datetime); NULL is QVariant().
//
// Results: 1 (or a count or row number) for success, -1 for failure, as the scripts test them.
class DataStore : public QObject
{
    Q_OBJECT
public:
    explicit DataStore(QObject *parent = nullptr);
    ~DataStore() override;

    // ---- definition ----

    // Builds the DataWindow object from a syntax text (no rows, no transaction). 1, or -1 with
    // *error saying why; the previous object stays on failure.
    int create(const QString &syntax, QString *error = nullptr);
    // Loads the named definition through the definition loader (a fresh object: no rows,
    // filter, sort or transaction). An empty name clears the object.
    int setDataObject(const QString &name, QString *error = nullptr);
    QString dataObject() const { return m_dataObject; }
    const Definition &definition() const { return m_def; }

    // Finds the syntax text of a named definition. The default loader looks for "<name>.json"
    // among the program's resources.
    using DefinitionLoader = std::function<QString(const QString &name, QString *error)>;
    static void setDefinitionLoader(DefinitionLoader loader);
    static QString loadDefinition(const QString &name, QString *error);

    // Attribute values for a blank-separated list of names (see attributes.h), one per line,
    // "!" for an unknown name. Also "evaluate('<expression>', <row>)".
    QString describe(const QString &attributes) const;
    // Applies a list of "name.attr=value" assignments; the error text, empty on success.
    // Nothing is changed when any assignment fails.
    QString modify(const QString &assignments);
    // One attribute by its dotted path, the value as it stands (no quotes); error text or "".
    QString setAttribute(const QString &path, const QString &value);

    // ---- the database ----

    void setTransObject(Transaction *transaction);
    Transaction *transObject() const { return m_trans; }

    // Replaces every row by the rows the SELECT reads; the filter and sort criteria act on
    // them. The number of rows shown, or -1. A SELECT that fails keeps the rows; once it runs,
    // rows that hold no change are let go before the new ones arrive (old and new are never
    // held together), so a fetch that fails midway leaves such a store empty.
    int retrieve(const QVariantList &arguments = {});
    // Writes the changes: DELETEs, then UPDATEs of the changed updatable columns, then
    // INSERTs, by key, with bound values. 1 or -1. With resetFlags the status is reset once the
    // writes are final: at once under automatic commit (the update then runs as one
    // transaction of its own), else when the transaction commits; a rollback keeps every
    // change pending. Without resetFlags the caller calls resetUpdate() after its COMMIT.
    // Inside one open transaction call it once per store: until the COMMIT the rows it wrote
    // still count as changed, and writing them again would meet them as changed by another.
    // An UPDATE or DELETE that touches no row fails as a conflict (DbError code -3).
    // Keys renumbered in a cycle (rows swapping their keys) are written as a DELETE and an
    // INSERT of those rows, which only a DataWindow holding every column of its update table
    // can do without losing values; any other such update fails and writes nothing.
    int update(bool acceptText = true, bool resetFlags = true);
    // Marks every row not modified and forgets the deleted rows.
    int resetUpdate();

    // ---- rows ----

    int reset();
    // A new row before `row`, 0 appends. Its number, or -1.
    int insertRow(int row);
    // Moves the row (0: the current row) to the delete buffer. 1 or -1.
    int deleteRow(int row);
    int rowCount() const { return int(m_primary.size()); }
    int filteredCount() const { return int(m_filter.size()); }
    int deletedCount() const { return int(m_delete.size()); }
    int rowCount(Buffer buffer) const { return int(rows(buffer).size()); }

    int columnCount() const { return int(m_def.table.columns.size()); }
    // 1-based column number of a column name, 0 when there is none.
    int columnNumber(const QString &name) const { return m_def.columnIndex(name) + 1; }

    int setItem(int row, int column, const QVariant &value);
    int setItem(int row, const QString &column, const QVariant &value);
    // The value; the value as retrieved with original; NULL when out of range (*ok false).
    QVariant item(int row, int column, Buffer buffer = Buffer::Primary, bool original = false,
                  bool *ok = nullptr) const;
    QVariant item(int row, const QString &column, Buffer buffer = Buffer::Primary) const;
    QString getItemString(int row, const QString &column, Buffer buffer = Buffer::Primary) const;
    QString getItemString(int row, int column, Buffer buffer = Buffer::Primary) const;
    double getItemNumber(int row, const QString &column, Buffer buffer = Buffer::Primary) const;
    QDate getItemDate(int row, const QString &column, Buffer buffer = Buffer::Primary) const;
    QDateTime getItemDateTime(int row, const QString &column, Buffer buffer = Buffer::Primary) const;
    // Column 0: the row's status.
    ItemStatus getItemStatus(int row, int column, Buffer buffer = Buffer::Primary) const;
    int setItemStatus(int row, int column, Buffer buffer, ItemStatus status);

    // ---- current row and selection ----

    int getRow() const { return m_current; }
    int setRow(int row);
    // 0 counts as the first row, past the end as the last.
    int scrollToRow(int row);
    // Row 0: every row.
    int selectRow(int row, bool select);
    bool isSelected(int row) const;

    // ---- find, filter, sort, groups ----

    // The first row from start to end (backwards when start > end) where the expression is
    // true; 0 when none; -1 when the expression does not parse.
    int find(const QString &expression, int start, int end) const;
    int setFilter(const QString &expression);
    QString filterText() const { return m_def.table.filter; }
    int filter();
    // "col A, col2 D" (A ascending, D descending, none: ascending); columns by name or "#n".
    int setSort(const QString &criteria);
    QString sortText() const { return m_def.table.sort; }
    int sort();
    int groupCalc();
    // 1-based first rows of the groups of a level (1 is the outermost), as of groupCalc().
    QList<int> groupStarts(int level) const;

    // Copies rows start..end of a buffer of this store into another store before its row
    // `before` (0 or past the end: append); the copies are new rows.
    int rowsCopy(int start, int end, Buffer source, DataStore *target, int before, Buffer destination);
    // Takes another store's shown rows as this store's only rows, as the source holds them (their
    // status, changes and selection); the definition stays, and its columns must be the
    // source's in number and type (-1 otherwise). The rows are shared with the source until
    // either side changes them, so that a copy for printing costs nothing per row.
    int shareRows(const DataStore &source);

    // The child of a drop-down DataWindow column, or nullptr. It is retrieved through this
    // store's transaction when it holds no rows.
    DataStore *getChild(const QString &column);

    // Every buffer with its status, the definition, and the children's rows, in one blob.
    QByteArray getFullState() const;
    int setFullState(const QByteArray &state);
    // Makes this store what setFullState(source.getFullState()) makes it, without the blob:
    // the definition, every buffer with its status, the current row and the children's rows;
    // the transaction stays. The rows and their values are shared with the source until either
    // side changes them, so a copy costs next to nothing.
    int copyFrom(const DataStore &source);

    // ---- expressions and per-row attributes (for find, filter, the control and printing) ----

    // The value of an expression on a row (0: no row), NULL with *ok false on failure.
    QVariant evaluate(const QString &expression, int row, bool *ok = nullptr) const;
    // An object attribute on a row, with its expression evaluated when it has one: "protect",
    // "visible", "color", "background.color" ... and every other attribute of attributes.h.
    QVariant attributeValue(const QString &object, const QString &attribute, int row) const;
    // The text of an expression-valued attribute on a row: the expression's value, or the
    // constant when there is no expression or it cannot be evaluated.
    QString attributeText(const ExprAttr &attribute, int row) const;
    // Whether the column may not be edited on the row: no tab order, display only, or protect.
    bool isProtected(int row, int column) const;
    // The value of a compute object on a row.
    QVariant computeValue(int row, const QString &object) const;

    // ---- hooks the control and the print path set ----

    // accepttext: takes the entry being typed into the row; its result is acceptText()'s.
    void setAcceptTextHandler(std::function<int()> handler) { m_acceptText = std::move(handler); }
    int acceptText();
    // dberror: called with every database error of retrieve and update; returns the
    // handler's result (1: the handler took it over, no standard report). Inside a
    // ScopedTransaction it is called once the transaction has ended, for its first failure.
    void setDbErrorHandler(std::function<int(const DbError &)> handler) { m_dbError = std::move(handler); }
    void setPageFunctions(PageFunctions functions) { m_pages = std::move(functions); }
    const PageFunctions &pageFunctions() const { return m_pages; }
    DbError lastDbError() const { return m_lastError; }

    // Direct read access to a buffer's rows (for the control and the print renderer).
    const Rows &rows(Buffer buffer) const;

signals:
    void definitionChanged();
    void rowsChanged();
    void currentRowChanged(int row);

private:
    friend class RowScope;
    Rows &rowsRef(Buffer buffer);
    const Row *rowAt(int row, Buffer buffer) const;
    void clearRows();
    // Whether a row holds a change the user made: a changed or deleted row, or a new row with
    // a value set.
    bool holdsChanges() const;
    void setCurrent(int row);
    void renumberOrder();
    qint64 orderBefore(int index) const;
    // Puts a row at a place of a buffer and gives it its order among all rows.
    void placeRow(Buffer buffer, int index, Row &&row);
    QVariant initialValue(const ColumnDef &column) const;
    std::shared_ptr<const Expression> parsed(const QString &text, QString *error = nullptr) const;
    int resolveName(const QString &name) const;
    QVariant evaluateOn(const Expression &e, const Row *row, int rowNumber, bool *ok) const;
    bool applyFilter(Rows &all);
    bool applySort();
    void buildChildren();
    void retrieveChildren();
    int fail(const DbError &error);
    void onCommitted();
    void onRolledBack();

    Definition m_def;
    QString m_dataObject;
    QPointer<Transaction> m_trans;
    Rows m_primary;
    Rows m_filter;
    Rows m_delete;
    RowHolds m_holds;                          // the blocks and changes the rows point at
    int m_current = 0;
    qint64 m_lastOrder = 0;                     // order of the last row appended
    QHash<QString, DataStore *> m_children;    // by lower-case column name
    bool m_childrenRead = false;               // the children were read through m_trans
    QList<QList<int>> m_groupStarts;
    bool m_resetPending = false;

    std::function<int()> m_acceptText;
    std::function<int(const DbError &)> m_dbError;
    PageFunctions m_pages;
    DbError m_lastError;

    mutable QHash<QString, std::shared_ptr<const Expression>> m_expressions;
};

// Converts a value to the form a column of that type holds (QString, qlonglong, double,
// QDate, QDateTime; NULL stays NULL). False when it cannot be converted.
bool coerceValue(const QVariant &value, ColumnType type, QVariant *out);
// The QMetaType id of the values a column of that type holds.
int metaTypeOf(ColumnType type);

} // namespace dw
