#pragma once

#include "runtime/dw/colour.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The definition of a DataWindow object: what it reads (columns, SELECT, retrieval arguments),
// where it writes (update table, key and updatable columns, WHERE choice), how it looks (bands,
// objects with positions, fonts and colours) and how it prints. It is plain data: the engine
// (DataStore) holds one, the screen control and the print renderer read it.
//
// Positions and sizes are in the definition's units (Definition::units); colours are the
// numbers of dw::Colour.
namespace dw {

enum class ColumnType { Char, Long, Number, Date, DateTime };

enum class EditKind { Edit, CheckBox, DropDownList, DropDownDataWindow };

struct CodeEntry
{
    QString display;
    QString data;
    bool operator==(const CodeEntry &) const = default;
};

struct EditStyle
{
    EditKind kind = EditKind::Edit;
    int limit = 0;             // input limit in GBK bytes; 0: none
    bool password = false;     // entry shown masked
    bool displayOnly = false;  // shown, never entered
    bool nilIsNull = false;    // an emptied entry is stored as NULL
    QString format;            // display format ("yyyy-mm-dd", "[general]"), empty: default
    // CheckBox
    QString checkText;
    QString onValue;
    QString offValue;
    // DropDownList: display and data values
    QList<CodeEntry> codeTable;
    // DropDownDataWindow: the child object and its display and data columns
    QString dddwName;
    QString dddwDisplay;
    QString dddwData;
    bool operator==(const EditStyle &) const = default;
};

struct ColumnDef
{
    QString name;
    QString dbName;            // "table.column" as the SELECT reads it
    ColumnType type = ColumnType::Char;
    int width = 0;             // char(n): n bytes of GBK text
    QString initial;           // value of a new row, as text; empty: NULL
    bool key = false;
    bool updatable = false;
    int tabOrder = 0;          // 0: no tab stop, not editable
    EditStyle edit;
    bool operator==(const ColumnDef &) const = default;
};

struct Argument
{
    QString name;
    QString type = QStringLiteral("string");   // string, number, date, datetime
    bool operator==(const Argument &) const = default;
};

enum class WhereChoice { Key, KeyAndUpdatable, KeyAndModified };

struct TableDef
{
    QList<ColumnDef> columns;
    QString select;            // plain SQL; ":name" marks a retrieval argument
    QList<Argument> arguments;
    QString updateTable;       // empty: not updatable
    WhereChoice where = WhereChoice::KeyAndModified;
    QString sort;              // sort criteria: "col A, col2 D"
    QString filter;            // filter expression
    bool operator==(const TableDef &) const = default;
};

enum class Style { FreeForm, Grid, Tabular, Label };
enum class Units { Layout, Pixels, ThousandthInch, ThousandthCm };

struct Bands
{
    int header = 0;
    int detail = 0;
    int summary = 0;
    int footer = 0;
    bool operator==(const Bands &) const = default;
};

struct GroupDef
{
    QStringList by;            // column names whose change starts a new group
    int headerHeight = 0;
    int trailerHeight = 0;
    bool newPage = false;
    bool resetPageCount = false;
    bool operator==(const GroupDef &) const = default;
};

struct PrintDef
{
    QString documentName;
    int marginLeft = 0;
    int marginRight = 0;
    int marginTop = 0;
    int marginBottom = 0;
    int orientation = 0;       // 0 printer default, 1 landscape, 2 portrait
    int paperSize = 0;         // 0 printer default
    int copies = 1;
    QString pageRange;         // "1,3,5-12"; empty: all pages
    bool preview = false;
    int previewZoom = 100;
    bool rulers = false;
    bool operator==(const PrintDef &) const = default;
};

// An attribute that holds a constant or an expression evaluated per row ("protect",
// "visible", colours). Its text form is the constant, or the constant (the default), a TAB and
// the expression.
struct ExprAttr
{
    QString value;
    QString expression;
    QString text() const { return expression.isEmpty() ? value : value + u'\t' + expression; }
    static ExprAttr fromText(const QString &text);
    bool operator==(const ExprAttr &) const = default;
};

struct Font
{
    QString face = QStringLiteral("宋体");
    int size = 10;             // points
    int weight = 400;
    bool italic = false;
    bool underline = false;
    int charset = 134;
    bool operator==(const Font &) const = default;
};

enum class ObjectKind { Text, Column, Compute, Picture, Line, Rectangle };
enum class Alignment { Left, Right, Center, Justify };
enum class Border { None, Shadow, Box, Resize, Underline, Lowered, Raised };
enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Null };

struct ObjectDef
{
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QString band = QStringLiteral("detail");   // header, detail, summary, footer,
                                               // header.N, trailer.N (group N, from 1)
    int x = 0, y = 0, width = 0, height = 0;   // a line: start point x, y
    int x2 = 0, y2 = 0;                        // a line: end point
    QString text;              // text objects
    QString column;            // column objects: the column shown
    QString expression;        // compute objects
    QString fileName;          // pictures
    Font font;
    ExprAttr color{QString::number(Colour::WindowText), {}};
    ExprAttr background{QString::number(Colour::Transparent), {}};
    Alignment alignment = Alignment::Left;
    Border border = Border::None;
    ExprAttr visible{QStringLiteral("1"), {}};
    ExprAttr protect{QStringLiteral("0"), {}};
    PenStyle penStyle = PenStyle::Solid;       // lines and rectangles
    int penWidth = 5;
    qint64 penColor = 0;
    qint64 brushColor = Colour::Transparent;   // rectangles
    bool operator==(const ObjectDef &) const = default;
};

// The largest content scale, ten times the designed size. modify refuses more, and the layout
// keeps to it whatever a syntax text holds, so that scaled sizes stay within the painter's
// integer pixels.
inline constexpr int MaxZoom = 1000;

struct Definition
{
    Style style = Style::FreeForm;
    Units units = Units::Layout;
    qint64 color = 16777215;   // background
    int zoom = 100;            // content scale in percent, 1 to MaxZoom
    TableDef table;
    Bands bands;
    QList<GroupDef> groups;
    PrintDef print;
    QList<ObjectDef> objects;

    // Index of the column or object with that name (any letter case), -1 when there is none.
    int columnIndex(const QString &name) const;
    int objectIndex(const QString &name) const;
    const ColumnDef *column(const QString &name) const;
    const ObjectDef *object(const QString &name) const;
    // The column object showing that column (the first one), or nullptr.
    const ObjectDef *columnObject(const QString &columnName) const;
    // The compute objects, in definition order (computed fields of the rows).
    QList<int> computeObjects() const;
    bool operator==(const Definition &) const = default;
};

// "char(20)", "long", "number", "date", "datetime".
QString columnTypeText(ColumnType type, int width);
bool parseColumnType(const QString &text, ColumnType *type, int *width);

// The words of the syntax text for the enumerations above (Style: "freeform", "grid",
// "tabular", "label"; Units: "layout", "pixels", "1/1000in", "1/1000cm"; Alignment: "left",
// "right", "center", "justify"; Border: "none", "shadow", "box", "resize", "underline",
// "lowered", "raised"; PenStyle: "solid", "dash", "dot", "dashdot", "dashdotdot", "null";
// ObjectKind: "text", "column", "compute", "picture", "line", "rectangle"; EditKind: "edit",
// "checkbox", "ddlb", "dddw"; WhereChoice: "key", "key_updatable", "key_modified").
// enumFromText ignores letter case and also takes the number of the value.
template<class E> QString enumText(E value);
template<class E> bool enumFromText(const QString &text, E *value);

} // namespace dw
