#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// The expression language of DataWindows: one parser and one evaluator serve find, filter,
// protect and other attribute expressions, and computed fields. An expression is parsed once
// into a tree and then evaluated per row.
//
// Values are QVariants: QString for text, double or qlonglong for numbers, QDate, QDateTime
// and bool; NULL is an invalid QVariant().
namespace dw {

// What an expression reads of the row it is evaluated on.
class RowContext
{
public:
    virtual ~RowContext() = default;
    // The value of the name that the resolver mapped to `index`, on this row.
    virtual QVariant column(int index) const = 0;
    // 1-based number of the row the expression is evaluated on.
    virtual int row() const = 0;
    virtual bool isRowNew() const = 0;
    // The control's current row, for currentrow() and getrow().
    virtual int currentRow() const { return 0; }
    virtual int page() const { return 1; }
    virtual int pageCount() const { return 1; }
};

// Maps a name used in an expression (column or computed field, any letter case) to an index
// that RowContext::column() understands; -1 when there is no such name.
using NameResolver = std::function<int(const QString &name)>;

class ExpressionNode;

class Expression
{
public:
    // nullptr when the text does not parse or names something unknown; *error then says why.
    static std::shared_ptr<const Expression> parse(const QString &text, const NameResolver &resolve,
                                                   QString *error = nullptr);

    // The value on one row. An evaluation error gives NULL and, when ok is given, *ok = false.
    QVariant evaluate(const RowContext &context, bool *ok = nullptr) const;
    // For find, filter and protect: NULL, a failed evaluation and anything but true are false.
    bool isTrue(const RowContext &context) const;

    QString text() const { return m_text; }
    // Whether the expression calls page() or pagecount() (its value then depends on pagination).
    bool usesPage() const { return m_usesPage; }

    ~Expression();
    Expression(const Expression &) = delete;
    Expression &operator=(const Expression &) = delete;

private:
    Expression() = default;
    QString m_text;
    bool m_usesPage = false;
    std::unique_ptr<ExpressionNode> m_root;
};

// A string literal of the expression language holding exactly `text`: quoted, with the quote
// and escape characters escaped, so that no user text can change an expression's structure.
// Every search box builds its expression with it.
QString quoted(const QString &text);

} // namespace dw
