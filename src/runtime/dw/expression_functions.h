#pragma once

// The built-in functions of the expression language. Internal to the DataWindow engine.

#include "runtime/dw/expression_value.h"

namespace dw::expr {

enum class Function : unsigned char {
    If, IsNull, IsRowNew, Trim, Len, Upper, Lower, Left, Right, Mid, Pos, String, Number, Integer,
    Today, Year, Month, Day, Date, RelativeDate, DaysAfter, Page, PageCount, CurrentRow, GetRow
};

constexpr int MaxArguments = 3;

struct FunctionInfo
{
    QStringView name; // lower case
    Function id;
    int minArguments;
    int maxArguments;
    // The value depends on the arguments alone, so a call with literal arguments can be
    // computed once at parse time.
    bool pure;
    bool usesPage;
};

// The function of that name in any letter case, or nullptr.
const FunctionInfo *findFunction(QStringView name);

// Calls a function other than if() with its evaluated arguments. A NULL argument gives NULL
// (except for isnull()); a wrong kind or value of argument is an evaluation error.
QVariant callFunction(Function id, const QVariant *args, int count, Eval &e);

} // namespace dw::expr
