#pragma once

#include "runtime/dw/definition.h"

#include <QList>
#include <QString>

#include <optional>

// The attribute paths of describe and modify, on a Definition. Names ignore letter case.
//
// DataWindow attributes: datawindow.syntax (read only), .processing (read only: 1 grid,
// 2 label, 0 others), .style (read only), .color, .units (0 layout, 1 pixels, 2 1/1000 in,
// 3 1/1000 cm), .zoom, .header.height, .detail.height, .summary.height, .footer.height,
// .table.select, .table.sort, .table.filter, .table.updatetable, .table.updatewhere (0 key,
// 1 key and updatable, 2 key and modified), .print.documentname, .print.margin.left / .right /
// .top / .bottom, .print.orientation, .print.paper.size, .print.copies, .print.page.range,
// .print.preview, .print.preview.zoom, .print.preview.rulers ("yes" / "no").
//
// Object attributes "<object>.<attr>": type and name (read only), band, x, y, width, height,
// x1, y1, x2, y2 (lines), text, expression, filename, font.face, font.size, font.weight,
// font.italic, font.underline, font.charset, color, background.color, visible, protect (these
// four may hold "<default><TAB><expression>"), alignment (0 left, 1 right, 2 center,
// 3 justify), border (0 none, 1 shadow, 2 box, 3 resize, 4 underline, 5 lowered, 6 raised),
// pen.style, pen.width, pen.color, brush.color.
//
// Column attributes "<column>.<attr>" (also through the name of the object showing the
// column): dbname, coltype (read only), initial, key, update, tabsequence, edit.style,
// edit.limit, edit.password, edit.displayonly, edit.nilisnull, format, checkbox.text,
// checkbox.on, checkbox.off, values ("display<TAB>data/…"), dddw.name, dddw.displaycolumn,
// dddw.datacolumn.
namespace dw {

struct Assignment
{
    QString name;
    QString value;
};

// A modify text: assignments "name.attr=value" separated by blanks; blanks around "=" are
// allowed; a value is a word or a text in ' or " quotes in which ~ escapes the next character
// (~~, ~', ~", and ~t, ~n, ~r for TAB, line feed and carriage return).
bool parseModify(const QString &text, QList<Assignment> *assignments, QString *error);

// The value of one attribute, nothing when the name is unknown.
std::optional<QString> describeAttribute(const Definition &definition, const QString &path);
// Sets one attribute; the error text, empty on success.
QString setAttribute(Definition &definition, const QString &path, const QString &value);

// The yes/no words of attributes: "yes", "true", "1" and "on" are true.
bool parseYesNo(const QString &text, bool *value);

} // namespace dw
