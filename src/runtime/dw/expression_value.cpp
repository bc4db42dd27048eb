#include "runtime/dw/expression_value.h"

#include "runtime/io/blanks.h"

#include <QLocale>

#include <charconv>
#include <cmath>

using namespace Qt::StringLiterals;

namespace dw::expr {

namespace {

template<typename T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int threeWayReal(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return Unordered;
    return threeWay(a, b);
}

int reversed(int order) { return order == Unordered ? Unordered : -order; }

int compareNumbers(const Number &x, const Number &y)
{
    if (x.isInteger && y.isInteger)
        return threeWay(x.integer, y.integer);
    return threeWayReal(x.toReal(), y.toReal());
}

int compareTexts(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QDateTime dateTimeOf(const QVariant &v, Kind k)
{
    return k == Kind::Date ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
}

bool parseDateTime(QStringView text, QDateTime *out)
{
    QDateTime dt = QDateTime::fromString(text.trimmed().toString(), Qt::ISODate);
    if (!dt.isValid()) {
        QDate d;
        if (!parseDate(text, &d))
            return false;
        dt = QDateTime(d, QTime(0, 0));
    }
    *out = dt;
    return true;
}

// A number against a text: numerically when the text reads as a number, otherwise as texts.
int compareNumberText(const QVariant &num, Kind kn, const QString &text, bool textIsNumber,
                      const Number &textNumber)
{
    if (textIsNumber)
        return compareNumbers(numberOf(num, kn), textNumber);
    QString s;
    appendText(s, num, kn);
    return compareTexts(s, text);
}

// A date or date-time against a text: by date when the text reads as one, otherwise as texts.
int compareDateText(const QVariant &d, Kind kd, const QString &text)
{
    if (kd == Kind::Date) {
        QDate t;
        if (parseDate(text, &t))
            return threeWay(d.toDate(), t);
    } else {
        QDateTime t;
        if (parseDateTime(text, &t))
            return threeWay(d.toDateTime(), t);
    }
    QString s;
    appendText(s, d, kd);
    return compareTexts(s, text);
}

} // namespace

Number numberOf(const QVariant &v, Kind k)
{
    Number n;
    if (k == Kind::Integer) {
        if (v.typeId() == QMetaType::LongLong) {
            n.integer = *static_cast<const qlonglong *>(v.constData());
        } else if (v.typeId() == QMetaType::ULongLong && v.toULongLong() > quint64(LLONG_MAX)) {
            n.isInteger = false;
            n.real = double(v.toULongLong());
        } else {
            n.integer = v.toLongLong();
        }
    } else if (k == Kind::Bool) {
        n.integer = v.toBool() ? 1 : 0;
    } else {
        n.isInteger = false;
        n.real = v.toDouble();
    }
    return n;
}

bool parseNumber(QStringView text, Number *out)
{
    const QStringView s = blanks::trim(text);
    constexpr qsizetype MaxLength = 320;
    if (s.isEmpty() || s.size() > MaxLength)
        return false;
    char buf[MaxLength];
    qsizetype n = 0, i = 0;
    if (s[0] == u'+' || s[0] == u'-') {
        if (s[0] == u'-')
            buf[n++] = '-';
        ++i;
    }
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c >= u'0' && c <= u'9') {
            digits = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
        buf[n++] = char(c);
    }
    if (!digits)
        return false;
    if (!point) {
        qint64 value = 0;
        const auto r = std::from_chars(buf, buf + n, value);
        if (r.ec == std::errc() && r.ptr == buf + n) {
            *out = Number{true, value, 0};
            return true;
        }
    }
    double value = 0;
    const auto r = std::from_chars(buf, buf + n, value, std::chars_format::fixed);
    if (r.ec != std::errc() || r.ptr != buf + n || !std::isfinite(value))
        return false;
    *out = Number{false, 0, value};
    return true;
}

bool parseDate(QStringView text, QDate *out)
{
    const QStringView s = blanks::trim(text);
    qsizetype i = 0;
    // Reads digits up to the next '-' or the end: at least minDigits, at most maxDigits.
    auto field = [&](int minDigits, int maxDigits, int *value) {
        int count = 0;
        *value = 0;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && count < maxDigits) {
            *value = *value * 10 + (s[i].unicode() - u'0');
            ++i;
            ++count;
        }
        return count >= minDigits;
    };
    auto dash = [&] { return i < s.size() && s[i++] == u'-'; };
    int y = 0, m = 0, d = 0;
    if (!field(4, 4, &y) || !dash() || !field(1, 2, &m) || !dash() || !field(1, 2, &d) || i != s.size())
        return false;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    *out = date;
    return true;
}

bool dateOf(const QVariant &v, Kind k, QDate *out)
{
    switch (k) {
    case Kind::Date:
        *out = v.toDate();
        return true;
    case Kind::DateTime:
        *out = v.toDateTime().date();
        return true;
    case Kind::Text:
        return parseDate(textOf(v), out);
    default:
        return false;
    }
}

bool wholeNumberOf(const Number &n, qint64 *out)
{
    if (n.isInteger) {
        *out = n.integer;
        return true;
    }
    // 2^63 as a double; anything at or beyond it does not fit.
    constexpr double Limit = 9223372036854775808.0;
    const double t = std::trunc(n.real);
    if (!std::isfinite(t) || t >= Limit || t < -Limit)
        return false;
    *out = qint64(t);
    return true;
}

QString formatNumber(const Number &n)
{
    if (n.isInteger)
        return QString::number(n.integer);
    const double d = n.real;
    if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

bool appendText(QString &out, const QVariant &v, Kind k)
{
    switch (k) {
    case Kind::Text:
        out += textOf(v);
        return true;
    case Kind::Integer:
    case Kind::Real:
        out += formatNumber(numberOf(v, k));
        return true;
    case Kind::Bool:
        out += v.toBool() ? u"true"_s : u"false"_s;
        return true;
    case Kind::Date:
        out += v.toDate().toString(u"yyyy-MM-dd");
        return true;
    case Kind::DateTime:
        out += v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss");
        return true;
    case Kind::Null:
    case Kind::Other:
        break;
    }
    return false;
}

Truth truthOf(const QVariant &v, Eval &e)
{
    const Kind k = kindOf(v);
    switch (k) {
    case Kind::Null:
        return Truth::Null;
    case Kind::Bool:
        return v.toBool() ? Truth::True : Truth::False;
    case Kind::Integer:
    case Kind::Real:
        return numberOf(v, k).toReal() != 0 ? Truth::True : Truth::False;
    default:
        e.failed = true;
        return Truth::Null;
    }
}

CompareOp mirrored(CompareOp op)
{
    switch (op) {
    case CompareOp::Lt:
        return CompareOp::Gt;
    case CompareOp::Gt:
        return CompareOp::Lt;
    case CompareOp::Le:
        return CompareOp::Ge;
    case CompareOp::Ge:
        return CompareOp::Le;
    default:
        return op;
    }
}

int compareValues(const QVariant &a, Kind ka, const QVariant &b, Kind kb, Eval &e)
{
    if (ka == Kind::Null || kb == Kind::Null)
        return Unordered;
    const bool numA = isNumeric(ka) || ka == Kind::Bool;
    const bool numB = isNumeric(kb) || kb == Kind::Bool;
    if (ka == Kind::Text && kb == Kind::Text)
        return compareTexts(textOf(a), textOf(b));
    if (numA && numB)
        return compareNumbers(numberOf(a, ka), numberOf(b, kb));
    if (isNumeric(ka) && kb == Kind::Text) {
        Number t;
        const bool ok = parseNumber(textOf(b), &t);
        return compareNumberText(a, ka, textOf(b), ok, t);
    }
    if (ka == Kind::Text && isNumeric(kb))
        return reversed(compareValues(b, kb, a, ka, e));
    if (ka == Kind::Date && kb == Kind::Date)
        return threeWay(a.toDate(), b.toDate());
    if (isDateLike(ka) && isDateLike(kb))
        return threeWay(dateTimeOf(a, ka), dateTimeOf(b, kb));
    if (isDateLike(ka) && kb == Kind::Text)
        return compareDateText(a, ka, textOf(b));
    if (ka == Kind::Text && isDateLike(kb))
        return reversed(compareDateText(b, kb, textOf(a)));
    e.failed = true;
    return Unordered;
}

Truth truthOfOrder(CompareOp op, int order)
{
    if (order == Unordered)
        return Truth::Null;
    bool r = false;
    switch (op) {
    case CompareOp::Eq:
        r = order == 0;
        break;
    case CompareOp::Ne:
        r = order != 0;
        break;
    case CompareOp::Lt:
        r = order < 0;
        break;
    case CompareOp::Gt:
        r = order > 0;
        break;
    case CompareOp::Le:
        r = order <= 0;
        break;
    case CompareOp::Ge:
        r = order >= 0;
        break;
    }
    return r ? Truth::True : Truth::False;
}

Constant::Constant(QVariant v)
    : value(std::move(v)), kind(kindOf(value))
{
    if (kind == Kind::Text) {
        hasNumber = parseNumber(textOf(value), &number);
        hasDate = parseDate(textOf(value), &date);
    }
}

int compareWithConstant(const QVariant &v, Kind kv, const Constant &c, Eval &e)
{
    if (c.kind == Kind::Text) {
        if (kv == Kind::Text)
            return compareTexts(textOf(v), textOf(c.value));
        if (isNumeric(kv))
            return compareNumberText(v, kv, textOf(c.value), c.hasNumber, c.number);
        if (kv == Kind::Date && c.hasDate)
            return threeWay(v.toDate(), c.date);
    }
    return compareValues(v, kv, c.value, c.kind, e);
}

QVariant arithmetic(ArithOp op, const QVariant &a, const QVariant &b, Eval &e)
{
    const Kind ka = kindOf(a), kb = kindOf(b);
    if (ka == Kind::Null || kb == Kind::Null)
        return {};
    if (op == ArithOp::Add && (ka == Kind::Text || kb == Kind::Text)) {
        QString out;
        if (!appendText(out, a, ka) || !appendText(out, b, kb))
            return fail(e);
        return out;
    }
    if (!isNumeric(ka) || !isNumeric(kb))
        return fail(e);
    const Number x = numberOf(a, ka), y = numberOf(b, kb);
    if (op == ArithOp::Div) {
        const double r = y.toReal() == 0 ? NAN : x.toReal() / y.toReal();
        if (!std::isfinite(r))
            return fail(e);
        return r;
    }
    if (x.isInteger && y.isInteger) {
        qint64 r = 0;
        bool overflow = false;
        switch (op) {
        case ArithOp::Add:
            overflow = __builtin_add_overflow(x.integer, y.integer, &r);
            break;
        case ArithOp::Sub:
            overflow = __builtin_sub_overflow(x.integer, y.integer, &r);
            break;
        default:
            overflow = __builtin_mul_overflow(x.integer, y.integer, &r);
            break;
        }
        if (!overflow)
            return qlonglong(r);
    }
    double r = 0;
    switch (op) {
    case ArithOp::Add:
        r = x.toReal() + y.toReal();
        break;
    case ArithOp::Sub:
        r = x.toReal() - y.toReal();
        break;
    default:
        r = x.toReal() * y.toReal();
        break;
    }
    if (!std::isfinite(r))
        return fail(e);
    return r;
}

QVariant negate(const QVariant &v, Eval &e)
{
    const Kind k = kindOf(v);
    if (k == Kind::Null)
        return {};
    if (!isNumeric(k))
        return fail(e);
    const Number n = numberOf(v, k);
    if (n.isInteger && n.integer != LLONG_MIN)
        return qlonglong(-n.integer);
    return -n.toReal();
}

} // namespace dw::expr
