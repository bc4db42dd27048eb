/*
 * Implements the built-in functions of the expression language: findFunction() looks up a name,
 * and callFunction() computes one call from arguments already evaluated. callFunction() classifies
 * the arguments first, so a NULL is settled before any type is checked, and then either answers
 * directly or hands over to textFunction() or stringFunction(). State for a call travels in Eval,
 * which gives access to the row context and is passed to fail() for evaluation errors. An invalid
 * QVariant returned without fail() is an ordinary NULL result, so the two exits must not be
 * swapped.
 */
#include "runtime/dw/expression_functions.h"

#include "runtime/io/blanks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace dw::expr {

namespace {

// The two numbers are the least and greatest argument count. The last flag is true for page and
// pagecount alone, the entries whose value depends on pagination.
constexpr FunctionInfo Functions[] = {
    {u"if", Function::If, 3, 3, true, false},
    {u"isnull", Function::IsNull, 1, 1, true, false},
    {u"isrownew", Function::IsRowNew, 0, 0, false, false},
    {u"trim", Function::Trim, 1, 1, true, false},
    {u"len", Function::Len, 1, 1, true, false},
    {u"upper", Function::Upper, 1, 1, true, false},
    {u"lower", Function::Lower, 1, 1, true, false},
    {u"left", Function::Left, 2, 2, true, false},
    {u"right", Function::Right, 2, 2, true, false},
    {u"mid", Function::Mid, 2, 3, true, false},
    {u"pos", Function::Pos, 2, 3, true, false},
    {u"string", Function::String, 1, 2, true, false},
    {u"number", Function::Number, 1, 1, true, false},
    {u"integer", Function::Integer, 1, 1, true, false},
    {u"today", Function::Today, 0, 0, false, false},
    {u"year", Function::Year, 1, 1, true, false},
    {u"month", Function::Month, 1, 1, true, false},
    {u"day", Function::Day, 1, 1, true, false},
    {u"date", Function::Date, 1, 1, true, false},
    {u"relativedate", Function::RelativeDate, 2, 2, true, false},
    {u"daysafter", Function::DaysAfter, 2, 2, true, false},
    {u"page", Function::Page, 0, 0, false, true},
    {u"pagecount", Function::PageCount, 0, 0, false, true},
    {u"currentrow", Function::CurrentRow, 0, 0, false, false},
    {u"getrow", Function::GetRow, 0, 0, false, false},
};

// Text functions count characters as code points, so that a character outside the BMP
// (a surrogate pair) counts once.

// The UTF-16 index `n` characters after `from`, at most the end of the text.
qsizetype advance(QStringView s, qsizetype from, qint64 n)
{
    // An unpaired surrogate counts as one character. The loop stops at the end of the text, so a
    // very large n costs no more than one pass.
    qsizetype i = from;
    for (; n > 0 && i < s.size(); --n)
        i += (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ? 2 : 1;
    return i;
}

// Linear in the length of the text. A letter followed by one surrogate pair has size 3 but counts
// 2.
qint64 characterCount(QStringView s)
{
    qint64 count = 0;
    for (qsizetype i = 0; i < s.size(); i = advance(s, i, 1))
        ++count;
    return count;
}

// The kind is tested first, so numberOf() is reached for numeric values alone; a text such as "2"
// is refused here, not converted.
bool wholeArgument(const QVariant &v, Kind k, qint64 *out)
{
    return isNumeric(k) && wholeNumberOf(numberOf(v, k), out);
}

// Date patterns: yyyy, yy, mm, m, dd, d in any letter case; everything else is copied.
QString formatDate(QDate date, QStringView pattern)
{
    QString out;
    out.reserve(pattern.size() + 4);
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        qsizetype j = i + 1;
        if (c == u'y' || c == u'm' || c == u'd') {
            while (j < pattern.size() && pattern[j].toLower() == c)
                ++j;
        }
        const qsizetype run = j - i;
        int value = -1, width = 0;
        // A run of any other length, such as yyy or mmm, leaves value at -1 and is copied below in
        // its original case. The width only pads, so 5 March 2024 gives "05/03/24" for "dd/mm/yy"
        // and "5/3" for "d/m", while a two-digit day under "d" keeps both digits.
        if (c == u'y' && (run == 4 || run == 2)) {
            value = run == 4 ? date.year() : std::abs(date.year()) % 100;
            width = int(run);
        } else if ((c == u'm' || c == u'd') && run <= 2) {
            value = c == u'm' ? date.month() : date.day();
            width = int(run);
        }
        if (value >= 0)
            out += QString::number(value).rightJustified(width, u'0');
        else
            out += pattern.sliced(i, run);
        i = j;
    }
    return out;
}

// Number pictures: '0' a digit always shown, '#' a digit shown when significant, one '.' for the
// decimal point, ',' in the integer part to group thousands ("0", "0.00", "#,##0.00", "0.0#").
bool formatPicture(const Number &n, QStringView picture, QString *out)
{
    // Only the counts of 0 and # on each side of the point matter, not their order, and a comma
    // switches grouping on wherever it stands in the integer part.
    bool point = false, group = false;
    int intZeros = 0, intDigits = 0, fracZeros = 0, fracDigits = 0;
    for (const QChar c : picture) {
        if (c == u'.' && !point) {
            point = true;
        } else if (c == u'0' || c == u'#') {
            (point ? fracDigits : intDigits) += 1;
            if (c == u'0')
                (point ? fracZeros : intZeros) += 1;
        } else if (c == u',' && !point) {
            group = true;
        } else {
            return false;
        }
    }
    if (intDigits + fracDigits == 0)
        return false;

    const bool negative = n.isInteger ? n.integer < 0 : n.real < 0;
    // Integers without decimals stay out of double, which would lose digits beyond 2^53. Negating
    // as unsigned also gives the right magnitude for the smallest qint64, which has no positive
    // counterpart.
    QString digits;
    if (n.isInteger && fracDigits == 0)
        digits = QString::number(negative ? 0 - quint64(n.integer) : quint64(n.integer));
    else
        digits = QString::number(std::fabs(n.toReal()), 'f', fracDigits);
    const qsizetype dot = digits.indexOf(u'.');
    QString whole = dot < 0 ? digits : digits.left(dot);
    QString fraction = dot < 0 ? QString() : digits.mid(dot + 1);
    // Drops trailing zeros that came from # places: under "0.0#", 2.5 is first "2.50" and becomes
    // "2.5", while 2 stops at "2.0".
    while (fraction.size() > fracZeros && fraction.endsWith(u'0'))
        fraction.chop(1);
    // With no 0 before the point, a zero integer part disappears: 0.5 under "#.##" gives ".5", and
    // 0 under "#" gives an empty text.
    if (whole == u"0" && intZeros == 0)
        whole.clear();
    if (whole.size() < intZeros)
        whole = whole.rightJustified(intZeros, u'0');
    // Works from the right so that earlier positions stay valid: "1234567" gets commas at 4 and
    // then 1, giving "1,234,567". Padding comes first, so its zeros are grouped too: 12 under
    // "0,000" gives "0,012".
    if (group) {
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, u',');
    }
    // The sign depends on the rounded digits, so -0.004 under "0.00" gives "0.00" and not "-0.00".
    const bool nonZero = std::any_of(digits.cbegin(), digits.cend(),
                                     [](QChar c) { return c >= u'1' && c <= u'9'; });
    *out = (negative && nonZero ? u"-"_s : QString()) + whole;
    if (!fraction.isEmpty())
        *out += u'.' + fraction;
    return true;
}

// Here s is the call's first argument; args, k and count describe only those after it, so args[0]
// is the second argument as written in the expression.
QVariant textFunction(Function id, const QString &s, const QVariant *args, const Kind *k, int count,
                      Eval &e)
{
    switch (id) {
    case Function::Trim: {
        const QStringView t = blanks::trim(QStringView(s));
        return t.size() == s.size() ? s : t.toString();
    }
    case Function::Len:
        return qlonglong(characterCount(s));
    case Function::Upper:
        return s.toUpper();
    case Function::Lower:
        return s.toLower();
    case Function::Pos: {
        qint64 start = 1;
        if (k[0] != Kind::Text || (count == 2 && !wholeArgument(args[1], k[1], &start)) || start < 1)
            return fail(e);
        const QString &sub = textOf(args[0]);
        // Without this an empty search text would be found at the start position.
        if (sub.isEmpty())
            return qlonglong(0);
        // The result counts from the beginning of the text, not from start: pos("abcabc", "b", 3)
        // searches from index 2, finds index 4 and returns 5. A start past the end finds nothing
        // and gives 0.
        const qsizetype found = s.indexOf(sub, advance(s, 0, start - 1));
        return qlonglong(found < 0 ? 0 : characterCount(QStringView(s).left(found)) + 1);
    }
    default:
        break;
    }
    // left, right, mid: whole-number arguments that may not be negative.
    qint64 n[2] = {0, 0};
    for (int i = 0; i < count; ++i) {
        if (!wholeArgument(args[i], k[i], &n[i]) || n[i] < 0)
            return fail(e);
    }
    switch (id) {
    case Function::Left:
        return s.left(advance(s, 0, n[0]));
    case Function::Right:
        // Asking for more characters than there are clamps the skip to 0 and returns the whole
        // text.
        return s.mid(advance(s, 0, std::max<qint64>(0, characterCount(s) - n[0])));
    case Function::Mid: {
        if (n[0] < 1)
            return fail(e);
        const qsizetype from = advance(s, 0, n[0] - 1);
        if (count == 1)
            return s.mid(from);
        // The length is converted to UTF-16 units from the start position: mid("abcdef", 2, 3) has
        // from 1 and end 4, giving "bcd".
        return s.mid(from, advance(s, from, n[1]) - from);
    }
    default:
        return fail(e);
    }
}

QVariant stringFunction(const QVariant *args, const Kind *k, int count, Eval &e)
{
    if (count == 1) {
        QString out;
        if (!appendText(out, args[0], k[0]))
            return fail(e);
        return out;
    }
    if (k[1] != Kind::Text)
        return fail(e);
    const QString &format = textOf(args[1]);
    switch (k[0]) {
    case Kind::Text:
        return args[0]; // a text has no format of its own
    case Kind::Integer:
    case Kind::Real: {
        QString out;
        if (!formatPicture(numberOf(args[0], k[0]), format, &out))
            return fail(e);
        return out;
    }
    case Kind::Date:
    case Kind::DateTime: {
        QDate d;
        dateOf(args[0], k[0], &d);
        return formatDate(d, format);
    }
    default:
        return fail(e);
    }
}

} // namespace

// The result points into the constant table, so it stays valid and must not be freed; nullptr
// means an unknown name.
const FunctionInfo *findFunction(QStringView name)
{
    for (const FunctionInfo &f : Functions) {
        if (name.compare(f.name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

// The argument count must already fit the function's table entry: the cases read args[0] and
// args[1] without checking count, and k holds MaxArguments entries.
QVariant callFunction(Function id, const QVariant *args, int count, Eval &e)
{
    Kind k[MaxArguments];
    for (int i = 0; i < count; ++i) {
        k[i] = kindOf(args[i]);
        // The first NULL ends the call before types are checked, so left(NULL, "x") is NULL and
        // not an error. Past this loop isnull() can only be false.
        if (k[i] == Kind::Null)
            return id == Function::IsNull ? QVariant(true) : QVariant();
    }
    const RowContext &context = e.context;
    switch (id) {
    case Function::IsNull:
        return false;
    case Function::IsRowNew:
        return context.isRowNew();
    case Function::Page:
        return qlonglong(context.page());
    case Function::PageCount:
        return qlonglong(context.pageCount());
    case Function::CurrentRow:
    case Function::GetRow:
        return qlonglong(context.currentRow());
    case Function::Today:
        return QDate::currentDate();
    case Function::Trim:
    case Function::Len:
    case Function::Upper:
    case Function::Lower:
    case Function::Left:
    case Function::Right:
    case Function::Mid:
    case Function::Pos:
        if (k[0] != Kind::Text)
            return fail(e);
        return textFunction(id, textOf(args[0]), args + 1, k + 1, count - 1, e);
    case Function::String:
        return stringFunction(args, k, count, e);
    case Function::Number:
    case Function::Integer: {
        Number n;
        if (k[0] == Kind::Text) {
            // A text that is no number is a plain NULL, whereas an argument of an unsuitable kind
            // fails the evaluation.
            if (!parseNumber(textOf(args[0]), &n))
                return {};
        } else if (isNumeric(k[0])) {
            n = numberOf(args[0], k[0]);
        } else {
            return fail(e);
        }
        if (id == Function::Number)
            return n.toVariant();
        qint64 whole = 0;
        if (!wholeNumberOf(n, &whole))
            return fail(e);
        return qlonglong(whole);
    }
    case Function::Date: {
        QDate d;
        if (k[0] == Kind::Text)
            return parseDate(textOf(args[0]), &d) ? QVariant(d) : QVariant();
        if (!dateOf(args[0], k[0], &d))
            return fail(e);
        return d;
    }
    case Function::Year:
    case Function::Month:
    case Function::Day: {
        QDate d;
        if (!dateOf(args[0], k[0], &d))
            return fail(e);
        return qlonglong(id == Function::Year ? d.year() : id == Function::Month ? d.month() : d.day());
    }
    case Function::RelativeDate: {
        QDate d;
        qint64 days = 0;
        // Beyond a few million years every date is out of range anyway.
        constexpr qint64 MaxDays = qint64(1) << 40;
        if (!dateOf(args[0], k[0], &d) || !wholeArgument(args[1], k[1], &days) || days > MaxDays
            || days < -MaxDays)
            return fail(e);
        const QDate r = d.addDays(days);
        if (!r.isValid())
            return fail(e);
        return r;
    }
    case Function::DaysAfter: {
        QDate from, to;
        if (!dateOf(args[0], k[0], &from) || !dateOf(args[1], k[1], &to))
            return fail(e);
        // Negative when the second date is the earlier one; from 30 January to 2 February is 3.
        return qlonglong(from.daysTo(to));
    }
    // An ordinary call cannot serve here, since the loop above would turn a NULL in the branch not
    // taken into a NULL result.
    case Function::If:
        break; // evaluated lazily by its own node
    }
    return fail(e);
}

} // namespace dw::expr
