/*
 * Compiles expression text into a tree of nodes and evaluates that tree against a row. The lexer
 * first splits the whole text into tokens; a recursive descent parser then resolves names to
 * column indexes and replaces literal-only parts with their results. Evaluation passes one Eval
 * down the tree, which carries the row and a failed flag that is set instead of throwing; the
 * entry points drop the result once the flag is set. Conditions follow three-valued logic, with
 * shortcuts that read a stored row directly where a column meets a literal.
 */
#include "runtime/dw/expression.h"

#include "runtime/dw/expression_functions.h"
#include "runtime/dw/expression_value.h"
#include "runtime/dw/row.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace dw {

// A node of a parsed expression. value() is the node's value; truth() its value as a condition,
// which logical nodes and comparisons compute without building a QVariant.
class ExpressionNode
{
public:
    virtual ~ExpressionNode() = default;
    virtual QVariant value(expr::Eval &e) const = 0;
    virtual expr::Truth truth(expr::Eval &e) const { return expr::truthOf(value(e), e); }
    // The value of a literal node, nullptr for every other node.
    virtual const QVariant *literal() const { return nullptr; }
    // A value the node can hand over without a copy (a column of the row), or nullptr.
    virtual const QVariant *reference(expr::Eval &) const { return nullptr; }
    // For a column compared with a text literal by = or <>: the column, the literal and
    // whether the test is =; false for every other node.
    virtual bool textTest(int *column, QString *literal, bool *equal) const
    {
        Q_UNUSED(column);
        Q_UNUSED(literal);
        Q_UNUSED(equal);
        return false;
    }
    // The name an expression of the form isnull(name) or not isnull(name) asks about, with
    // *whenNull whether it is true when the value is NULL; -1 for every other node.
    virtual int nullTest(bool *whenNull) const
    {
        // *whenNull is left alone here, so it means something only when the result is not -1.
        Q_UNUSED(whenNull);
        return -1;
    }

    // Length of the longest path to a leaf; bounded so that evaluation cannot exhaust the stack.
    int height = 1;

protected:
    // Has to be called for each child a constructor takes over: finish() looks at height alone, so
    // a child left out would hide its depth from the MaxHeight limit.
    void adopt(const std::unique_ptr<ExpressionNode> &child) { height = std::max(height, child->height + 1); }
};

namespace expr {
namespace {

using Node = ExpressionNode;
using NodePtr = std::unique_ptr<ExpressionNode>;

// The row that literal-only parts of an expression are computed on at parse time.
class NoRow final : public RowContext
{
public:
    const QVariant &column(int) const override
    {
        // The interface returns a reference, so the NULL must outlive the call; one static value
        // serves for that.
        static const QVariant null;
        return null;
    }
    int row() const override { return 0; }
    bool isRowNew() const override { return false; }
};

const RowContext &noRow()
{
    static const NoRow row;
    return row;
}

class LiteralNode final : public Node
{
public:
    explicit LiteralNode(QVariant v) : m_value(std::move(v))
    {
        // The literal's truth is worked out once, here. If that conversion fails, the failure is
        // remembered and raised again by each truth() call, so a literal that is no condition is
        // an error only where it is used as one; value() still returns it normally.
        Eval probe{noRow()};
        m_truth = truthOf(m_value, probe);
        m_truthFails = probe.failed;
    }
    QVariant value(Eval &) const override { return m_value; }
    Truth truth(Eval &e) const override
    {
        if (m_truthFails)
            e.failed = true;
        return m_truth;
    }
    const QVariant *literal() const override { return &m_value; }

private:
    QVariant m_value;
    Truth m_truth = Truth::Null;
    bool m_truthFails = false;
};

class ColumnNode final : public Node
{
public:
    explicit ColumnNode(int index) : m_index(index) {}
    QVariant value(Eval &e) const override { return e.context.column(m_index); }
    // Hands out the address of the row's own value, so the pointer is good only while the context
    // keeps that value in place. ConstantCompareNode uses it within a single call.
    const QVariant *reference(Eval &e) const override { return &e.context.column(m_index); }
    int index() const { return m_index; }

private:
    int m_index;
};

// A node whose value is a truth value.
class ConditionNode : public Node
{
public:
    // The base class derives truth() from value(), and this does the reverse. A class derived from
    // ConditionNode must therefore override truth(), or the two would call each other without end.
    QVariant value(Eval &e) const override { return fromTruth(truth(e)); }
};

class NotNode final : public ConditionNode
{
public:
    explicit NotNode(NodePtr operand) : m_operand(std::move(operand)) { adopt(m_operand); }
    Truth truth(Eval &e) const override
    {
        switch (m_operand->truth(e)) {
        case Truth::True:
            return Truth::False;
        case Truth::False:
            return Truth::True;
        // NULL stays NULL under not. With x NULL, neither x = 1 nor not (x = 1) is True, so a
        // filter drops the row in both cases.
        default:
            return Truth::Null;
        }
    }

    int nullTest(bool *whenNull) const override
    {
        // Each not flips the answer: isnull(a) is true when the value is NULL, not isnull(a) when
        // it is not, and not not isnull(a) is back to the first. Parentheses make no node, so they
        // do not get in the way.
        const int name = m_operand->nullTest(whenNull);
        *whenNull = !*whenNull;
        return name;
    }

private:
    NodePtr m_operand;
};

// A column's text compared with a literal in place in the store's row, the search boxes' and
// filters' test: false when the row cannot say (no store's row, another kind of column, NULL),
// and the comparison must be evaluated in full.
inline bool textInPlace(const Row *row, int column, QStringView literal, bool equal, Truth *t)
{
    QStringView text;
    bool null = false;
    // When this returns false, *t has not been set and the caller must go on to the full
    // comparison. With equal false, the texts "ab" and "cd" give false == false, so <> is True.
    if (!row || column >= row->columnCount() || !row->text(column, &text, &null) || null)
        return false;
    *t = (text == literal) == equal ? Truth::True : Truth::False;
    return true;
}

// and / or over any number of operands, with three-valued logic: the first operand that decides
// the result ends the evaluation; otherwise a NULL operand makes the result NULL.
class LogicNode final : public ConditionNode
{
public:
    LogicNode(bool isAnd, std::vector<NodePtr> operands) : m_isAnd(isAnd), m_operands(std::move(operands))
    {
        // Each operand gets an entry in m_textTests, with column -1 when it is no text test, so
        // truth() can use one index for both lists. The question is asked once here instead of on
        // each row.
        for (const NodePtr &o : m_operands) {
            adopt(o);
            TextTest test;
            if (o->textTest(&test.column, &test.literal, &test.equal))
                m_anyTextTest = true;
            m_textTests.push_back(std::move(test));
        }
    }
    Truth truth(Eval &e) const override
    {
        // False decides an and, True decides an or. For a = 'x' or b = 'y' with a NULL, the result
        // turns to NULL at the first operand; b holding "y" still makes it True, while b holding
        // "z" leaves NULL.
        const Truth decisive = m_isAnd ? Truth::False : Truth::True;
        Truth result = m_isAnd ? Truth::True : Truth::False;
        // A search over several columns ("a = 'x' or b = 'x' ..."): the operands that compare
        // a column's text with a literal are read here, without a call each.
        const Row *row = m_anyTextTest ? e.storedRow() : nullptr;
        for (std::size_t i = 0; i < m_operands.size(); ++i) {
            const TextTest &test = m_textTests[i];
            Truth t;
            if (test.column < 0 || !textInPlace(row, test.column, test.literal, test.equal, &t))
                t = m_operands[i]->truth(e);
            // A failure ends the evaluation, but operands after a decisive one are not run at all:
            // false and 1/0 = 1 is False, while 1/0 = 1 and false fails. The order of the operands
            // therefore matters.
            if (e.failed)
                return Truth::Null;
            if (t == decisive)
                return decisive;
            if (t == Truth::Null)
                result = Truth::Null;
        }
        return result;
    }

private:
    struct TextTest
    {
        int column = -1;
        QString literal;
        bool equal = true;
    };

    bool m_isAnd;
    std::vector<NodePtr> m_operands;
    std::vector<TextTest> m_textTests;     // one per operand
    bool m_anyTextTest = false;
};

// The general comparison, for two sides that are both computed. The parser also builds it for two
// literals, where finish() replaces it with its result unless the comparison fails.
class CompareNode final : public ConditionNode
{
public:
    CompareNode(CompareOp op, NodePtr lhs, NodePtr rhs) : m_op(op), m_lhs(std::move(lhs)), m_rhs(std::move(rhs))
    {
        adopt(m_lhs);
        adopt(m_rhs);
    }
    Truth truth(Eval &e) const override
    {
        const QVariant a = m_lhs->value(e);
        const QVariant b = m_rhs->value(e);
        return truthOfOrder(m_op, compareValues(a, kindOf(a), b, kindOf(b), e));
    }

private:
    CompareOp m_op;
    NodePtr m_lhs, m_rhs;
};

// A comparison with a literal (the literal on the right; a literal on the left is swapped over
// with the mirrored operator). The literal is converted once; text equality, the search boxes'
// test, compares the row's string in place.
class ConstantCompareNode final : public ConditionNode
{
public:
    ConstantCompareNode(CompareOp op, NodePtr operand, const QVariant &constant)
        : m_op(op), m_operand(std::move(operand)), m_constant(constant)
    {
        adopt(m_operand);
        // The cast is made once, at construction. An operand that is more than a bare column, such
        // as a + 1, leaves m_column at -1 and is read through reference() or value() in truth().
        if (const auto *column = dynamic_cast<const ColumnNode *>(m_operand.get()))
            m_column = column->index();
        m_textEquality = m_constant.kind == Kind::Text && (m_op == CompareOp::Eq || m_op == CompareOp::Ne);
    }
    Truth truth(Eval &e) const override
    {
        // A column compared with a literal, the search boxes' and filters' test: read the
        // row's text in place, or its value from the row's array, without making a value.
        Truth t;
        if (m_column >= 0 && m_textEquality
            && textInPlace(e.storedRow(), m_column, textOf(m_constant.value), m_op == CompareOp::Eq, &t))
            return t;
        // Reached when the operator or literal is not a text equality, or when the row could not
        // give its text in place, as for NULL. The row may offer no array, or one too short for
        // this column, so both are checked before indexing.
        if (m_column >= 0) {
            int count = 0;
            const QVariant *values = e.rowValues(&count);
            if (values && m_column < count)
                return compare(values[m_column], e);
        }
        // Declared outside the if because ref points at it when the operand has no value of its
        // own to hand over, and compare() still reads it afterwards.
        QVariant copy;
        const QVariant *ref = m_operand->reference(e);
        if (!ref) {
            copy = m_operand->value(e);
            ref = &copy;
        }
        return compare(*ref, e);
    }

    bool textTest(int *column, QString *literal, bool *equal) const override
    {
        // Lets a LogicNode do this comparison itself. It passes the same column, text and operator
        // to textInPlace() as truth() does, so both routes give the same answer; a change to one
        // has to be made in the other.
        if (m_column < 0 || !m_textEquality)
            return false;
        *column = m_column;
        *literal = textOf(m_constant.value);
        *equal = m_op == CompareOp::Eq;
        return true;
    }

private:
    Truth compare(const QVariant &v, Eval &e) const
    {
        // Text against text first, without asking the variant whether it is a typed null: a
        // typed null holds a null string and takes the general path below.
        if (m_textEquality && v.metaType() == QMetaType::fromType<QString>()) {
            const QString &text = textOf(v);
            if (!text.isNull())
                return (text == textOf(m_constant.value)) == (m_op == CompareOp::Eq) ? Truth::True : Truth::False;
        }
        // Null strings, variants of other types and the ordering operators arrive here. The kind
        // is determined only now because the plain text test above does not need it.
        const Kind k = kindOf(v);
        if (k == Kind::Text && m_constant.kind == Kind::Text && (m_op == CompareOp::Eq || m_op == CompareOp::Ne))
            return (textOf(v) == textOf(m_constant.value)) == (m_op == CompareOp::Eq) ? Truth::True : Truth::False;
        return truthOfOrder(m_op, compareWithConstant(v, k, m_constant, e));
    }

    CompareOp m_op;
    NodePtr m_operand;
    Constant m_constant;
    int m_column = -1;
    bool m_textEquality = false;
};

class ArithmeticNode final : public Node
{
public:
    ArithmeticNode(ArithOp op, NodePtr lhs, NodePtr rhs) : m_op(op), m_lhs(std::move(lhs)), m_rhs(std::move(rhs))
    {
        adopt(m_lhs);
        adopt(m_rhs);
    }
    QVariant value(Eval &e) const override { return arithmetic(m_op, m_lhs->value(e), m_rhs->value(e), e); }

private:
    ArithOp m_op;
    NodePtr m_lhs, m_rhs;
};

class NegateNode final : public Node
{
public:
    explicit NegateNode(NodePtr operand) : m_operand(std::move(operand)) { adopt(m_operand); }
    QVariant value(Eval &e) const override { return negate(m_operand->value(e), e); }

private:
    NodePtr m_operand;
};

// if(condition, a, b): only the chosen branch is evaluated; a NULL condition chooses b.
class IfNode final : public Node
{
public:
    // Reads three arguments without looking at the vector's size, so the count check in
    // parseCall() must come first.
    explicit IfNode(std::vector<NodePtr> args)
        : m_condition(std::move(args[0])), m_then(std::move(args[1])), m_else(std::move(args[2]))
    {
        adopt(m_condition);
        adopt(m_then);
        adopt(m_else);
    }
    QVariant value(Eval &e) const override { return branch(e).value(e); }
    // Asks the chosen branch for its truth directly, so a comparison inside a branch is not turned
    // into a QVariant and back.
    Truth truth(Eval &e) const override { return branch(e).truth(e); }

private:
    // A condition that fails is not True, so the else branch is still evaluated; e.failed remains
    // set, though, and the entry points discard what that branch returns.
    const Node &branch(Eval &e) const { return m_condition->truth(e) == Truth::True ? *m_then : *m_else; }
    NodePtr m_condition, m_then, m_else;
};

class CallNode final : public Node
{
public:
    CallNode(Function function, std::vector<NodePtr> args) : m_function(function), m_args(std::move(args))
    {
        for (const NodePtr &a : m_args)
            adopt(a);
        // Only isnull() over a bare column qualifies. For isnull(a + 1) the index stays -1, so
        // truth() evaluates the argument and nullTest() reports no column.
        if (const auto *column = m_function == Function::IsNull && m_args.size() == 1
                ? dynamic_cast<const ColumnNode *>(m_args.front().get()) : nullptr)
            m_nullColumn = column->index();
    }
    // isnull() of a column, the print copies' filter over every row: the row says whether
    // the value is NULL without making it.
    Truth truth(Eval &e) const override
    {
        const Row *row = e.storedRow();
        // Without a stored row, or for an index past its columns, the base class takes over and
        // runs value(), which calls the function in the usual way.
        if (m_nullColumn >= 0 && row && m_nullColumn < row->columnCount())
            return row->isNull(m_nullColumn) ? Truth::True : Truth::False;
        return Node::truth(e);
    }
    int nullTest(bool *whenNull) const override
    {
        *whenNull = true;
        return m_nullColumn;
    }
    QVariant value(Eval &e) const override
    {
        // A fixed array avoids an allocation per call, which requires that no function accept more
        // than MaxArguments arguments. All arguments are evaluated before the call; if() has a
        // node of its own because it must not do that.
        QVariant args[MaxArguments];
        const int count = int(m_args.size());
        for (int i = 0; i < count; ++i)
            args[i] = m_args[i]->value(e);
        return callFunction(m_function, args, count, e);
    }

private:
    Function m_function;
    std::vector<NodePtr> m_args;
    int m_nullColumn = -1;
};

// ---- Lexer ----

enum class Tok : unsigned char {
    End, Literal, Name, And, Or, Not, LParen, RParen, Comma, Plus, Minus, Star, Slash,
    Eq, Ne, Lt, Gt, Le, Ge
};

// pos and length count UTF-16 units of the expression text, so mid(pos, length) returns the token
// as it was written. Error messages add 1 to pos, because they count from 1.
struct Token
{
    Tok type = Tok::End;
    qsizetype pos = 0;
    qsizetype length = 0;
    QVariant literal;
};

// Joins a surrogate pair into one code point with length 2. A lone surrogate comes back as itself
// with length 1, so a caller that steps by length still moves forward. The index must be inside
// the string.
char32_t codePointAt(const QString &s, qsizetype i, qsizetype *length)
{
    if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(s[i], s[i + 1]);
    }
    *length = 1;
    return s[i].unicode();
}

bool isNameStart(char32_t c) { return c == U'_' || QChar::isLetter(c); }
// Letters of any script can form a name, with digits and combining marks after the first
// character. Digits of other scripts are allowed here too, although isDigit() takes only 0 to 9 as
// the start of a number.
bool isNamePart(char32_t c) { return isNameStart(c) || QChar::isNumber(c) || QChar::isMark(c); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

class Lexer
{
public:
    explicit Lexer(const QString &text) : m_text(text) {}

    // The tokens of the whole text, ending with End; false with *error for a malformed text.
    bool run(std::vector<Token> *tokens, QString *error)
    {
        m_error = error;
        for (;;) {
            while (m_i < m_text.size() && m_text[m_i].isSpace())
                ++m_i;
            Token t;
            t.pos = m_i;
            if (m_i == m_text.size()) {
                // The closing End token has length 0 and is what lets the parser look at the
                // current token without checking for the end of the list.
                tokens->push_back(t);
                return true;
            }
            if (!next(&t))
                return false;
            t.length = m_i - t.pos;
            tokens->push_back(std::move(t));
        }
    }

private:
    bool fail(const QString &message)
    {
        *m_error = message;
        return false;
    }

    bool next(Token *t)
    {
        const QChar c = m_text[m_i];
        if (c == u'"' || c == u'\'')
            return string(t);
        // A point starts a number only when a digit follows: ".5" is read as a number, while a
        // point on its own falls through to the unexpected character message.
        if (isDigit(c) || (c == u'.' && m_i + 1 < m_text.size() && isDigit(m_text[m_i + 1])))
            return number(t);
        qsizetype length = 0;
        const char32_t cp = codePointAt(m_text, m_i, &length);
        if (isNameStart(cp))
            return name(t);
        const QChar following = m_i + 1 < m_text.size() ? m_text[m_i + 1] : QChar();
        ++m_i;
        switch (c.unicode()) {
        case u'(': t->type = Tok::LParen; return true;
        case u')': t->type = Tok::RParen; return true;
        case u',': t->type = Tok::Comma; return true;
        case u'+': t->type = Tok::Plus; return true;
        case u'-': t->type = Tok::Minus; return true;
        case u'*': t->type = Tok::Star; return true;
        case u'/': t->type = Tok::Slash; return true;
        case u'=': t->type = Tok::Eq; return true;
        case u'<':
            // The < itself has already been passed, so only <> and <= move on by one more. For
            // "a<>b" the token is Ne and reading resumes at b; for "a<b" nothing further is
            // skipped.
            t->type = following == u'>' ? Tok::Ne : following == u'=' ? Tok::Le : Tok::Lt;
            m_i += t->type == Tok::Lt ? 0 : 1;
            return true;
        case u'>':
            t->type = following == u'=' ? Tok::Ge : Tok::Gt;
            m_i += t->type == Tok::Gt ? 0 : 1;
            return true;
        default:
            break;
        }
        // length is 2 for a character stored as a surrogate pair, so the message shows the whole
        // character and not half of it.
        return fail(u"Unexpected character \"%1\" at position %2."_s
                        .arg(m_text.mid(t->pos, length)).arg(t->pos + 1));
    }

    // "..." or '...'; the tilde escapes: ~" ~' ~~ ~t ~n ~r.
    bool string(Token *t)
    {
        const QChar quote = m_text[m_i++];
        QString value;
        for (;;) {
            if (m_i >= m_text.size())
                return fail(u"Unterminated string starting at position %1."_s.arg(t->pos + 1));
            const QChar c = m_text[m_i];
            if (c == quote) {
                ++m_i;
                break;
            }
            // Only the tilde escapes. A backslash is an ordinary character, so 'C:\temp' stays as
            // written, and the other kind of quote needs no escape either: "it's" is one string.
            if (c != u'~') {
                value += c;
                ++m_i;
                continue;
            }
            if (m_i + 1 >= m_text.size())
                return fail(u"Unterminated string starting at position %1."_s.arg(t->pos + 1));
            const QChar x = m_text[m_i + 1];
            switch (x.unicode()) {
            case u'"':
            case u'\'':
            case u'~':
                value += x;
                break;
            case u't':
                value += u'\t';
                break;
            case u'n':
                value += u'\n';
                break;
            case u'r':
                value += u'\r';
                break;
            default:
                return fail(u"Unknown escape \"~%1\" at position %2."_s.arg(x).arg(m_i + 1));
            }
            m_i += 2;
        }
        t->type = Tok::Literal;
        t->literal = value;
        return true;
    }

    // Digits with an optional decimal point: an integer (qlonglong) or a decimal (double).
    bool number(Token *t)
    {
        bool point = false;
        // Stops at a second point, so "1.2.3" leaves the index before ".3". glued() then sees the
        // point, and the loop in the error branch extends the range so that the message quotes all
        // of "1.2.3". "12ab" is refused in the same way, and so is "1e5": there is no exponent
        // form.
        while (m_i < m_text.size() && (isDigit(m_text[m_i]) || (m_text[m_i] == u'.' && !point))) {
            point = point || m_text[m_i] == u'.';
            ++m_i;
        }
        // A number runs into a further point or a letter: report the whole word.
        auto glued = [this](qsizetype *length) {
            if (m_i >= m_text.size())
                return false;
            const char32_t c = codePointAt(m_text, m_i, length);
            return c == U'.' || isNamePart(c);
        };
        qsizetype length = 0;
        Number n;
        if (glued(&length) || !parseNumber(QStringView(m_text).sliced(t->pos, m_i - t->pos), &n)) {
            while (glued(&length))
                m_i += length;
            return fail(u"Malformed number \"%1\" at position %2."_s
                            .arg(m_text.mid(t->pos, m_i - t->pos)).arg(t->pos + 1));
        }
        t->type = Tok::Literal;
        t->literal = n.toVariant();
        return true;
    }

    // A name, or one of the words and, or, not, true, false in any letter case.
    bool name(Token *t)
    {
        qsizetype length = 0;
        while (m_i < m_text.size() && isNamePart(codePointAt(m_text, m_i, &length)))
            m_i += length;
        // Keywords are compared with the whole word, after it has been read to its end, so "order"
        // and "notes" remain names although they begin with or and not.
        const QStringView word = QStringView(m_text).sliced(t->pos, m_i - t->pos);
        auto is = [&](QStringView keyword) { return word.compare(keyword, Qt::CaseInsensitive) == 0; };
        t->type = Tok::Name;
        if (is(u"and")) {
            t->type = Tok::And;
        } else if (is(u"or")) {
            t->type = Tok::Or;
        } else if (is(u"not")) {
            t->type = Tok::Not;
        } else if (is(u"true") || is(u"false")) {
            t->type = Tok::Literal;
            t->literal = is(u"true");
        }
        return true;
    }

    // Only a reference is kept, so the text must outlive the lexer. parse() uses a temporary Lexer
    // on a text its own caller holds.
    const QString &m_text;
    qsizetype m_i = 0;
    QString *m_error = nullptr;
};

// ---- Parser ----
//
// Precedence, tightest first: not and unary minus; * /; + -; comparisons; and; or.
// Binary operators group from the left.

class Parser
{
public:
    Parser(const QString &text, const NameResolver &resolve) : m_text(text), m_resolve(resolve) {}

    NodePtr parse()
    {
        if (!Lexer(m_text).run(&m_tokens, &m_error))
            return nullptr;
        if (current().type == Tok::End) {
            fail(u"The expression is empty."_s);
            return nullptr;
        }
        NodePtr root = parseOr();
        // parseOr() returns at the first token it cannot use, without an error. Whatever is left,
        // such as the second name in "a b" or a stray closing parenthesis, is caught here.
        if (root && current().type != Tok::End) {
            fail(u"Unexpected %1."_s.arg(describe(current())));
            return nullptr;
        }
        return root;
    }

    QString error() const { return m_error; }
    bool usesPage() const { return m_usesPage; }
    const std::vector<int> &names() const { return m_names; }

private:
    // Deeper nesting than this is refused, so that neither parsing nor evaluating can run out
    // of stack.
    static constexpr int MaxDepth = 200;
    // MaxDepth limits nesting in the text, but a chain deepens the tree without nesting: a + a +
    // ... adds one level per operator, so 499 operators reach height 500 and one more is refused.
    // An and or or chain stays flat, because a single LogicNode holds all its operands.
    static constexpr int MaxHeight = 500;

    struct DepthGuard
    {
        // The count goes up before the check, and the destructor takes it back even when ok is
        // false, so each return path leaves it balanced. Neighbours do not add up: (a) + (b)
        // reaches depth 1 twice, not 2.
        explicit DepthGuard(Parser &p) : parser(p) { ok = ++parser.m_depth <= MaxDepth; }
        ~DepthGuard() { --parser.m_depth; }
        Parser &parser;
        bool ok;
    };

    const Token &current() const { return m_tokens[m_pos]; }
    void advance()
    {
        // Stays on the End token once it is reached, so current() has a valid token however often
        // this is called.
        if (m_pos + 1 < m_tokens.size())
            ++m_pos;
    }
    std::nullptr_t fail(const QString &message)
    {
        // The first message wins, as it names the place where parsing went wrong. The null result
        // converts to an empty NodePtr, which lets callers report and return in one statement.
        if (m_error.isEmpty())
            m_error = message;
        return nullptr;
    }
    std::nullptr_t tooDeep() { return fail(u"The expression is nested too deeply."_s); }

    QString describe(const Token &t) const
    {
        if (t.type == Tok::End)
            return u"end of the expression"_s;
        return u"\"%1\" at position %2"_s.arg(m_text.mid(t.pos, std::min<qsizetype>(t.length, 40))).arg(t.pos + 1);
    }

    // Checks a new node's height, and computes it at once when it depends on literals alone.
    // A literal part that fails (1/0) is kept, so that it fails at evaluation like any other.
    NodePtr finish(NodePtr node, bool foldable)
    {
        if (node->height > MaxHeight)
            return tooDeep();
        if (foldable) {
            // The result becomes a LiteralNode of height 1, so its parent may be foldable in turn:
            // 2 * 3 + qty is stored as 6 + qty. Grouping from the left limits this, as qty + 2 + 3
            // means (qty + 2) + 3 and keeps both additions. A failed part is no literal, so
            // nothing above it is folded: if(1 = 2, 1/0, 5) still gives 5 when evaluated.
            Eval probe{noRow()};
            QVariant v = node->value(probe);
            if (!probe.failed)
                return std::make_unique<LiteralNode>(std::move(v));
        }
        return node;
    }

    static bool allLiteral(const std::vector<NodePtr> &nodes)
    {
        return std::all_of(nodes.begin(), nodes.end(), [](const NodePtr &n) { return n->literal() != nullptr; });
    }

    NodePtr parseLogic(bool isAnd)
    {
        const Tok op = isAnd ? Tok::And : Tok::Or;
        std::vector<NodePtr> operands;
        for (;;) {
            // One function serves two levels: or takes its operands from and, which takes them
            // from comparisons. Thus a or b and c becomes an or of a and (b and c).
            NodePtr operand = isAnd ? parseComparison() : parseLogic(true);
            if (!operand)
                return nullptr;
            operands.push_back(std::move(operand));
            if (current().type != op)
                break;
            advance();
        }
        if (operands.size() == 1)
            return std::move(operands.front());
        // Has to be computed before the operands are moved into the node, which leaves this vector
        // without them. The other parse functions keep the same order.
        const bool foldable = allLiteral(operands);
        return finish(std::make_unique<LogicNode>(isAnd, std::move(operands)), foldable);
    }
    NodePtr parseOr() { return parseLogic(false); }

    NodePtr parseComparison()
    {
        NodePtr left = parseAdditive();
        // Comparisons chain from the left, so a < b < c compares the truth value of a < b with c;
        // it is not a range test.
        while (left) {
            CompareOp op;
            switch (current().type) {
            case Tok::Eq: op = CompareOp::Eq; break;
            case Tok::Ne: op = CompareOp::Ne; break;
            case Tok::Lt: op = CompareOp::Lt; break;
            case Tok::Gt: op = CompareOp::Gt; break;
            case Tok::Le: op = CompareOp::Le; break;
            case Tok::Ge: op = CompareOp::Ge; break;
            default: return left;
            }
            advance();
            NodePtr right = parseAdditive();
            if (!right)
                return nullptr;
            // Two literals are folded at once. With one literal, the node always has it on the
            // right, so 5 < qty is stored as qty > 5; mirrored() changes the direction because the
            // sides are swapped.
            if (left->literal() && right->literal())
                left = finish(std::make_unique<CompareNode>(op, std::move(left), std::move(right)), true);
            else if (const QVariant *k = right->literal())
                left = finish(std::make_unique<ConstantCompareNode>(op, std::move(left), *k), false);
            else if (const QVariant *k = left->literal())
                left = finish(std::make_unique<ConstantCompareNode>(mirrored(op), std::move(right), *k), false);
            else
                left = finish(std::make_unique<CompareNode>(op, std::move(left), std::move(right)), false);
        }
        return nullptr;
    }

    NodePtr parseArithmetic(bool additive)
    {
        // Also one function for two levels. An operator of the other level ends the loop without
        // being consumed: in a * b + c the inner call returns a * b at the plus sign, and the
        // additive loop takes over from there.
        NodePtr left = additive ? parseArithmetic(false) : parseUnary();
        while (left) {
            ArithOp op;
            switch (current().type) {
            case Tok::Plus: if (!additive) return left; op = ArithOp::Add; break;
            case Tok::Minus: if (!additive) return left; op = ArithOp::Sub; break;
            case Tok::Star: if (additive) return left; op = ArithOp::Mul; break;
            case Tok::Slash: if (additive) return left; op = ArithOp::Div; break;
            default: return left;
            }
            advance();
            NodePtr right = additive ? parseArithmetic(false) : parseUnary();
            if (!right)
                return nullptr;
            const bool foldable = left->literal() && right->literal();
            left = finish(std::make_unique<ArithmeticNode>(op, std::move(left), std::move(right)), foldable);
        }
        return nullptr;
    }
    NodePtr parseAdditive() { return parseArithmetic(true); }

    NodePtr parseUnary()
    {
        // Both prefixes bind tighter than any binary operator, so not a = b means (not a) = b, and
        // the negation of a comparison needs parentheses. Since -5 is folded to a literal, qty >
        // -5 still becomes a comparison with a constant.
        const Tok op = current().type;
        if (op != Tok::Not && op != Tok::Minus)
            return parsePrimary();
        DepthGuard guard(*this);
        if (!guard.ok)
            return tooDeep();
        advance();
        NodePtr operand = parseUnary();
        if (!operand)
            return nullptr;
        const bool foldable = operand->literal() != nullptr;
        if (op == Tok::Not)
            return finish(std::make_unique<NotNode>(std::move(operand)), foldable);
        return finish(std::make_unique<NegateNode>(std::move(operand)), foldable);
    }

    NodePtr parsePrimary()
    {
        const Token &t = current();
        switch (t.type) {
        case Tok::Literal: {
            NodePtr node = std::make_unique<LiteralNode>(t.literal);
            advance();
            return node;
        }
        case Tok::LParen: {
            DepthGuard guard(*this);
            if (!guard.ok)
                return tooDeep();
            advance();
            NodePtr inner = parseOr();
            if (!inner)
                return nullptr;
            if (current().type != Tok::RParen)
                return fail(u"Expected \")\" but found %1."_s.arg(describe(current())));
            advance();
            return inner;
        }
        case Tok::Name: {
            // The reference stays usable after advance() because the token list no longer changes
            // once the lexer has finished.
            const Token &name = t;
            advance();
            if (current().type == Tok::LParen)
                return parseCall(name);
            const QString text = m_text.mid(name.pos, name.length);
            // Only a name without a following parenthesis reaches the resolver; functions are
            // looked up separately, so a column may share a function's name. With no resolver, or
            // a negative index from it, the name is an error.
            const int index = m_resolve ? m_resolve(text) : -1;
            if (index < 0)
                return fail(u"Unknown name \"%1\" at position %2."_s.arg(text).arg(name.pos + 1));
            // Keeps each index once, in order of first appearance: b + a + b records b, then a.
            if (std::find(m_names.begin(), m_names.end(), index) == m_names.end())
                m_names.push_back(index);
            return std::make_unique<ColumnNode>(index);
        }
        default:
            return fail(u"Unexpected %1."_s.arg(describe(t)));
        }
    }

    NodePtr parseCall(const Token &name)
    {
        const QString text = m_text.mid(name.pos, name.length);
        const FunctionInfo *f = findFunction(text);
        if (!f)
            return fail(u"Unknown function \"%1\" at position %2."_s.arg(text).arg(name.pos + 1));
        DepthGuard guard(*this);
        if (!guard.ok)
            return tooDeep();
        advance(); // (
        std::vector<NodePtr> args;
        if (current().type != Tok::RParen) {
            for (;;) {
                NodePtr arg = parseOr();
                if (!arg)
                    return nullptr;
                args.push_back(std::move(arg));
                if (current().type != Tok::Comma)
                    break;
                advance();
            }
        }
        if (current().type != Tok::RParen)
            return fail(u"Expected \",\" or \")\" but found %1."_s.arg(describe(current())));
        advance();
        const int count = int(args.size());
        // Checked before a node is built, because IfNode indexes its three arguments directly and
        // CallNode copies them into an array of fixed size.
        if (count < f->minArguments || count > f->maxArguments) {
            const QString expected = f->minArguments == f->maxArguments
                    ? QString::number(f->minArguments)
                    : u"%1 to %2"_s.arg(f->minArguments).arg(f->maxArguments);
            return fail(u"Function \"%1\" at position %2 takes %3 argument(s), not %4."_s
                            .arg(text).arg(name.pos + 1).arg(expected).arg(count));
        }
        // Recorded while parsing, so a function that uses the page counts even inside an if()
        // branch that no row takes.
        m_usesPage = m_usesPage || f->usesPage;
        // A function not marked pure stays a call even when its arguments are constants.
        // allLiteral() is true for an empty list, so a pure function without arguments is folded
        // as well.
        const bool foldable = f->pure && allLiteral(args);
        if (f->id == Function::If)
            return finish(std::make_unique<IfNode>(std::move(args)), foldable);
        return finish(std::make_unique<CallNode>(f->id, std::move(args)), foldable);
    }

    const QString &m_text;
    const NameResolver &m_resolve;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_depth = 0;
    bool m_usesPage = false;
    std::vector<int> m_names;
    QString m_error;
};

} // namespace
} // namespace expr

// Defaulted here, where ExpressionNode is a complete type, which deleting the node tree requires.
Expression::~Expression() = default;

std::shared_ptr<const Expression> Expression::parse(const QString &text, const NameResolver &resolve, QString *error)
{
    expr::Parser parser(text, resolve);
    std::unique_ptr<ExpressionNode> root = parser.parse();
    if (!root) {
        if (error)
            *error = parser.error();
        return nullptr;
    }
    std::shared_ptr<Expression> expression(new Expression);
    expression->m_text = text;
    expression->m_usesPage = parser.usesPage();
    expression->m_names = parser.names();
    expression->m_root = std::move(root);
    // Cleared on success too, so a caller that reuses one string does not see the message of an
    // earlier parse.
    if (error)
        error->clear();
    return expression;
}

QVariant Expression::evaluate(const RowContext &context, bool *ok) const
{
    expr::Eval e{context};
    QVariant v = m_root->value(e);
    if (ok)
        *ok = !e.failed;
    // A failure returns an empty QVariant, which looks like a NULL result; a caller that must tell
    // them apart has to pass ok.
    return e.failed ? QVariant() : v;
}

bool Expression::isTrue(const RowContext &context) const
{
    expr::Eval e{context};
    const expr::Truth t = m_root->truth(e);
    // NULL and failure both count as not true. A false result therefore does not prove that the
    // negated expression would be true.
    return !e.failed && t == expr::Truth::True;
}

// The flag is set first because NotNode flips it even when its operand has not written it. It is
// of use only when the returned index is not -1.
int Expression::nullTest(bool *whenNull) const
{
    *whenNull = false;
    return m_root->nullTest(whenNull);
}

QString quoted(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (const QChar c : text) {
        // Only the tilde and the enclosing quote need escaping: a"b~c becomes "a~"b~~c", which the
        // lexer reads back as the same text. Line breaks, TABs and single quotes pass unchanged,
        // as the lexer accepts them inside double quotes.
        if (c == u'~' || c == u'"')
            out += u'~';
        out += c;
    }
    out += u'"';
    return out;
}

} // namespace dw
