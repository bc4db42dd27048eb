/*
 * Converts the definition's enumerations, column types and per-row attributes to syntax text and
 * back, and finds columns and objects in a Definition. Both directions of an enum conversion share
 * one word table, indexed by the enumerator's number. Lookups by name are linear scans that ignore
 * letter case and return the first match. Nothing is cached, so a lookup reflects the lists as
 * they stand.
 */
#include "runtime/dw/definition.h"

#include <array>

using namespace Qt::StringLiterals;

namespace dw {

// Splits at the first TAB, so a further TAB stays inside the expression. Without one the whole
// text is the constant.
ExprAttr ExprAttr::fromText(const QString &text)
{
    const qsizetype tab = text.indexOf(u'\t');
    if (tab < 0)
        return {text, {}};
    return {text.left(tab), text.mid(tab + 1)};
}

namespace {

// A word's position is its enumerator's number, so an enum reordered without its table changes
// what the words mean. E only ties the table to its enumeration.
template<class E, std::size_t N>
struct Names
{
    std::array<const char16_t *, N> words;
};

template<class E> constexpr auto names();
template<> constexpr auto names<Style>()
{
    return Names<Style, 4>{{u"freeform", u"grid", u"tabular", u"label"}};
}
template<> constexpr auto names<Units>()
{
    return Names<Units, 4>{{u"layout", u"pixels", u"1/1000in", u"1/1000cm"}};
}
template<> constexpr auto names<Alignment>()
{
    return Names<Alignment, 4>{{u"left", u"right", u"center", u"justify"}};
}
template<> constexpr auto names<Border>()
{
    return Names<Border, 7>{{u"none", u"shadow", u"box", u"resize", u"underline", u"lowered", u"raised"}};
}
template<> constexpr auto names<PenStyle>()
{
    return Names<PenStyle, 6>{{u"solid", u"dash", u"dot", u"dashdot", u"dashdotdot", u"null"}};
}
template<> constexpr auto names<ObjectKind>()
{
    return Names<ObjectKind, 6>{{u"text", u"column", u"compute", u"picture", u"line", u"rectangle"}};
}
template<> constexpr auto names<EditKind>()
{
    return Names<EditKind, 4>{{u"edit", u"checkbox", u"ddlb", u"dddw"}};
}
template<> constexpr auto names<WhereChoice>()
{
    return Names<WhereChoice, 3>{{u"key", u"key_updatable", u"key_modified"}};
}

} // namespace

template<class E> QString enumText(E value)
{
    constexpr auto table = names<E>();
    const auto i = static_cast<std::size_t>(value);
    return i < table.words.size() ? QString::fromUtf16(table.words[i]) : QString();
}

// Words are tried first, then a number below the table size: for Border both " Box " and "2" give
// Box, while "7" is refused because the seven entries end at 6. *value is written on success only.
template<class E> bool enumFromText(const QString &text, E *value)
{
    constexpr auto table = names<E>();
    const QString t = text.trimmed();
    for (std::size_t i = 0; i < table.words.size(); ++i) {
        if (t.compare(QString::fromUtf16(table.words[i]), Qt::CaseInsensitive) == 0) {
            *value = static_cast<E>(i);
            return true;
        }
    }
    bool ok = false;
    const uint n = t.toUInt(&ok);
    if (ok && n < table.words.size()) {
        *value = static_cast<E>(n);
        return true;
    }
    return false;
}

// The template bodies are visible only in this file, so other files can link only against the
// types instantiated here. A new enumeration needs a names() table and a line below.
#define DW_ENUM(E) \
    template QString enumText<E>(E); \
    template bool enumFromText<E>(const QString &, E *);
DW_ENUM(Style)
DW_ENUM(Units)
DW_ENUM(Alignment)
DW_ENUM(Border)
DW_ENUM(PenStyle)
DW_ENUM(ObjectKind)
DW_ENUM(EditKind)
DW_ENUM(WhereChoice)
#undef DW_ENUM

QString columnTypeText(ColumnType type, int width)
{
    switch (type) {
    case ColumnType::Char: return u"char(%1)"_s.arg(width);
    case ColumnType::Long: return u"long"_s;
    case ColumnType::Number: return u"number"_s;
    case ColumnType::Date: return u"date"_s;
    case ColumnType::DateTime: return u"datetime"_s;
    }
    return {};
}

bool parseColumnType(const QString &text, ColumnType *type, int *width)
{
    const QString t = text.trimmed().toLower();
    *width = 0;
    // For "char( 20 )", 10 characters long, mid(5, 4) yields " 20 ", trimmed to 20. A missing,
    // zero or negative width is refused, with *width at 0 and *type as it was.
    if (t.startsWith(u"char(") && t.endsWith(u')')) {
        bool ok = false;
        const int n = t.mid(5, t.size() - 6).trimmed().toInt(&ok);
        if (!ok || n <= 0)
            return false;
        *type = ColumnType::Char;
        *width = n;
        return true;
    }
    if (t == u"long" || t == u"int" || t == u"integer") {
        *type = ColumnType::Long;
        return true;
    }
    if (t == u"number" || t == u"decimal" || t == u"real") {
        *type = ColumnType::Number;
        return true;
    }
    if (t == u"date") {
        *type = ColumnType::Date;
        return true;
    }
    if (t == u"datetime") {
        *type = ColumnType::DateTime;
        return true;
    }
    return false;
}

int Definition::columnIndex(const QString &name) const
{
    for (int i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int Definition::objectIndex(const QString &name) const
{
    for (int i = 0; i < objects.size(); ++i) {
        if (objects[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The pointer refers into the list, so it holds only until the columns are changed.
const ColumnDef *Definition::column(const QString &name) const
{
    const int i = columnIndex(name);
    return i < 0 ? nullptr : &table.columns[i];
}

const ObjectDef *Definition::object(const QString &name) const
{
    const int i = objectIndex(name);
    return i < 0 ? nullptr : &objects[i];
}

const ObjectDef *Definition::columnObject(const QString &columnName) const
{
    for (const ObjectDef &o : objects) {
        if (o.kind == ObjectKind::Column && o.column.compare(columnName, Qt::CaseInsensitive) == 0)
            return &o;
    }
    return nullptr;
}

// Gives positions in objects, not pointers; inserting or removing objects makes them stale.
QList<int> Definition::computeObjects() const
{
    QList<int> out;
    for (int i = 0; i < objects.size(); ++i) {
        if (objects[i].kind == ObjectKind::Compute)
            out.append(i);
    }
    return out;
}

} // namespace dw
