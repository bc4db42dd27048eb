#pragma once

// Values and operators of the expression language, shared by the evaluator's nodes and its
// built-in functions. Internal to the DataWindow engine.

#include "runtime/dw/expression.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <climits>

namespace dw::expr {

// What a value is, as far as the language is concerned.
enum class Kind : unsigned char { Null, Bool, Integer, Real, Text, Date, DateTime, Other };

// A NULL is an invalid QVariant or a typed null (as a database driver hands out for NULL).
inline Kind kindOf(const QVariant &v)
{
    Kind kind;
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return Kind::Null;
    case QMetaType::QString:
        kind = Kind::Text;
        break;
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        kind = Kind::Integer;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        kind = Kind::Real;
        break;
    case QMetaType::Bool:
        kind = Kind::Bool;
        break;
    case QMetaType::QDate:
        kind = Kind::Date;
        break;
    case QMetaType::QDateTime:
        kind = Kind::DateTime;
        break;
    default:
        kind = Kind::Other;
        break;
    }
    return v.isNull() ? Kind::Null : kind;
}

inline bool isNumeric(Kind k) { return k == Kind::Integer || k == Kind::Real; }
inline bool isDateLike(Kind k) { return k == Kind::Date || k == Kind::DateTime; }

// The QString inside a variant of kind Text, without a copy.
inline const QString &textOf(const QVariant &v) { return *static_cast<const QString *>(v.constData()); }

// A number as the language computes with it: an exact integer or a double.
struct Number
{
    bool isInteger = true;
    qint64 integer = 0;
    double real = 0;
    double toReal() const { return isInteger ? double(integer) : real; }
    QVariant toVariant() const { return isInteger ? QVariant(qlonglong(integer)) : QVariant(real); }
};

// For kinds Integer, Real and Bool (false 0, true 1).
Number numberOf(const QVariant &v, Kind k);
// Decimal text with optional blanks around, an optional sign and an optional decimal point.
bool parseNumber(QStringView text, Number *out);
// "yyyy-mm-dd" with optional blanks around; month and day may have one digit.
bool parseDate(QStringView text, QDate *out);
// The date of a Date, DateTime or date text.
bool dateOf(const QVariant &v, Kind k, QDate *out);
// The number truncated towards zero; false when it does not fit in 64 bits.
bool wholeNumberOf(const Number &n, qint64 *out);

QString formatNumber(const Number &n);
// Appends the text form of a value: numbers in plain decimal, dates as yyyy-mm-dd, date-times as
// yyyy-mm-dd hh:mm:ss, true/false. False for kinds without a text form.
bool appendText(QString &out, const QVariant &v, Kind k);

// State of one evaluation. An error marks it failed; the evaluation's result is then NULL.
struct Eval
{
    const RowContext &context;
    bool failed = false;
    // The row's value array, asked of the context once per evaluation.
    const QVariant *values = nullptr;
    int valueCount = -1;
    // The store's row, asked of the context once per evaluation.
    const Row *row = nullptr;
    bool rowAsked = false;

    const Row *storedRow()
    {
        if (!rowAsked) {
            row = context.storedRow();
            rowAsked = true;
        }
        return row;
    }

    const QVariant *rowValues(int *count)
    {
        if (valueCount < 0)
            values = context.values(&valueCount);
        *count = valueCount;
        return values;
    }
};

inline QVariant fail(Eval &e)
{
    e.failed = true;
    return {};
}

enum class Truth : unsigned char { False, True, Null };

inline QVariant fromTruth(Truth t) { return t == Truth::Null ? QVariant() : QVariant(t == Truth::True); }
// A condition's truth: bools as they are, numbers true when non-zero, NULL unknown; any other
// kind is a type error.
Truth truthOf(const QVariant &v, Eval &e);

enum class CompareOp : unsigned char { Eq, Ne, Lt, Gt, Le, Ge };
// The operator that gives the same result with its operands swapped.
CompareOp mirrored(CompareOp op);

// Three-way order of two values: negative, 0, positive; Unordered when either is NULL (or the
// values are not comparable numbers), and then also a failure when their kinds cannot be compared.
constexpr int Unordered = INT_MIN;
int compareValues(const QVariant &a, Kind ka, const QVariant &b, Kind kb, Eval &e);
Truth truthOfOrder(CompareOp op, int order);

// A literal operand of a comparison, converted once at parse time to the forms a row's value
// may be compared in.
struct Constant
{
    explicit Constant(QVariant v);
    QVariant value;
    Kind kind;
    bool hasNumber = false; // a text that reads as a number
    Number number;
    bool hasDate = false; // a text that reads as a date
    QDate date;
};
int compareWithConstant(const QVariant &v, Kind kv, const Constant &c, Eval &e);

enum class ArithOp : unsigned char { Add, Sub, Mul, Div };
QVariant arithmetic(ArithOp op, const QVariant &a, const QVariant &b, Eval &e);
QVariant negate(const QVariant &v, Eval &e);

} // namespace dw::expr
