#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// The expression language of DataWindows: one parser and one evaluator serve find, filter,
// protect and other attribute expressions, and computed fields. An expression is parsed once
// into a tree and then evaluated per row.
//
// Values are QVariants: QString for text, double or qlonglong for numbers, QDate, QDateTime
// and bool; NULL is an invalid QVariant() (a typed null variant, as a database driver gives,
// counts as NULL too).
//
// The language:
// - Literals: "text" or 'text', with the tilde as escape character (~" ~' ~~, and ~t ~n ~r for
//   tab, newline, carriage return); integers (qlonglong) and decimals (double); true, false.
// - Names of columns and computed fields, resolved by the NameResolver given to parse().
// - Operators, tightest first: not and unary minus; * /; + -; = <> < > <= >=; and; or. Keywords
//   and function names in any letter case. `not a = b` therefore reads as `(not a) = b`; write
//   `not (a = b)`.
// - Comparison: texts by ordinary case-sensitive comparison, numbers numerically, dates by date.
//   A number against a text compares numerically when the text reads as a number and as texts
//   otherwise; a date against a "yyyy-mm-dd" text likewise.
// - + adds numbers and concatenates when either side is a text; - * / need numbers; / gives a
//   double, integer + - * stay integers.
// - NULL: a comparison or arithmetic with NULL is NULL; not NULL is NULL; NULL and false is
//   false, NULL or true is true, otherwise and/or with NULL is NULL.
// - A condition (of if, and, or, not, isTrue) may be a bool or a number (non-zero is true).
// - Functions: if(c, a, b) (a NULL condition takes b), isnull(x), isrownew(), trim(s) (blanks
//   U+0020 at both ends), len(s), upper(s), lower(s), left(s, n), right(s, n),
//   mid(s, start[, n]), pos(s, sub[, start]) (1-based characters, pos 0 when absent),
//   string(x[, format]) (date formats of yyyy yy mm m dd d; number formats of 0 # , and .),
//   number(s) and integer(x) (NULL for a text that is no number), today(), year(d), month(d),
//   day(d), date(s) ("yyyy-mm-dd", NULL for any other text), relativedate(d, n),
//   daysafter(d1, d2), page(), pagecount(), currentrow() and getrow() (both
//   RowContext::currentRow()). A function with a NULL argument gives NULL, except isnull().
// - Evaluation errors: a type mismatch ("abc" * 2), division by zero, a bad argument
//   (left(s, -1)). The whole evaluation then gives NULL and counts as failed.
namespace dw {

struct Row;

// What an expression reads of the row it is evaluated on.
class RowContext
{
public:
    virtual ~RowContext() = default;
    // The value of the name that the resolver mapped to `index`, on this row. Returned by
    // reference so that comparisons read a row's values in place; the reference needs to stay
    // valid only until the evaluation that asked for it ends.
    virtual const QVariant &column(int index) const = 0;
    // The row's own values in one array, for the names the resolver mapped to 0..*count-1, or
    // nullptr when the context has no such array. Comparisons of a column with a literal read
    // them directly; everything else goes through column().
    virtual const QVariant *values(int *count) const
    {
        *count = 0;
        return nullptr;
    }
    // The store's row the context reads, for comparisons that read a column in place without
    // a call per value; nullptr when the context reads no store's row.
    virtual const Row *storedRow() const { return nullptr; }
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

    // The value on one row: for a condition a bool, for a number a qlonglong or double (so
    // "if(isrownew(),0,1)" gives 0 or 1), and so on. An evaluation error gives NULL and, when ok
    // is given, *ok = false (otherwise *ok = true).
    QVariant evaluate(const RowContext &context, bool *ok = nullptr) const;
    // For find, filter and protect: true for a bool true and for a non-zero number (protect
    // values such as "1" and "if(isnull(c),1,0)"); NULL, zero, a failed evaluation and anything
    // else are false.
    bool isTrue(const RowContext &context) const;

    QString text() const { return m_text; }
    // Whether the expression calls page() or pagecount() (its value then depends on pagination).
    bool usesPage() const { return m_usesPage; }
    // The indexes of the names it reads (as the resolver gave them), each once.
    const std::vector<int> &names() const { return m_names; }
    // For isnull(name) and not isnull(name): the name's index, and in *whenNull whether the
    // expression is true where the value is NULL; otherwise -1.
    int nullTest(bool *whenNull) const;

    ~Expression();
    Expression(const Expression &) = delete;
    Expression &operator=(const Expression &) = delete;

private:
    Expression() = default;
    QString m_text;
    bool m_usesPage = false;
    std::vector<int> m_names;
    std::unique_ptr<ExpressionNode> m_root;
};

// A string literal of the expression language holding exactly `text`: quoted, with the quote
// and escape characters escaped, so that no user text can change an expression's structure.
// Every search box builds its expression with it.
QString quoted(const QString &text);

} // namespace dw
