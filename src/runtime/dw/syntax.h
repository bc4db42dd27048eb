#pragma once

#include "runtime/dw/definition.h"

#include <QString>

// The syntax text: the one text form of a Definition. Definition files are written in it,
// DataStore::describe("datawindow.syntax") returns it and DataStore::create() reads it.
//
// It is a JSON object. A key that is left out takes its default (shown after the colon); an
// unknown key or a value of the wrong kind makes the text invalid.
//
//   {
//     "style": "freeform",          freeform | grid | tabular | label
//     "units": "layout",            layout | pixels | 1/1000in | 1/1000cm
//     "color": 16777215,            background colour (number, see definition.h)
//     "zoom": 100,                  content scale in percent (DataWindow.Zoom)
//     "table": {
//       "columns": [ {
//           "name": "sd_id",        required
//           "dbname": "sendw.sd_id", "",
//           "type": "char(5)",      char(n) (n GBK bytes) | long | number | date | datetime
//           "initial": "",          value of a new row as text, "" is NULL
//           "key": false, "update": false,
//           "tab": 0,               tab order, 0 none
//           "edit": { "style": "edit",     edit | checkbox | ddlb | dddw
//                     "limit": 0, "password": false, "displayonly": false,
//                     "nilisnull": false, "format": "",
//                     "checktext": "", "on": "", "off": "",
//                     "values": [ ["是", "是"], … ],      ddlb: display and data values
//                     "dddw": "dw_provide_list", "display": "cust_name", "data": "cust_name" }
//       } ],
//       "select": "SELECT … WHERE sd_id = :psdid",       ":name" is a retrieval argument
//       "arguments": [ { "name": "psdid", "type": "string" } ],
//       "update": "",               update table, "" none
//       "where": "key_modified",    key | key_updatable | key_modified
//       "sort": "",                 "sd_date A, sd_id D"
//       "filter": ""                filter expression
//     },
//     "bands": { "header": 0, "detail": 0, "summary": 0, "footer": 0 },
//     "groups": [ { "by": ["col"], "header": 0, "trailer": 0,
//                   "newpage": false, "resetpage": false } ],
//     "print": { "documentname": "", "margin": { "left": 0, "right": 0, "top": 0, "bottom": 0 },
//                "orientation": 0, "paper": 0, "copies": 1, "pagerange": "",
//                "preview": false, "previewzoom": 100, "rulers": false },
//     "objects": [ {
//         "type": "text",           text | column | compute | picture | line | rectangle
//         "name": "t_1", "band": "detail",      header | detail | summary | footer |
//                                               header.N | trailer.N (group N)
//         "x": 0, "y": 0, "width": 0, "height": 0,
//         "x2": 0, "y2": 0,         lines: x, y is the start point, x2, y2 the end point
//         "text": "", "column": "", "expression": "", "file": "",
//         "font": { "face": "宋体", "size": 10, "weight": 400, "italic": false,
//                   "underline": false, "charset": 134 },
//         "color": "33554432", "background": "536870912", "visible": "1", "protect": "0",
//                                   attributes that may hold an expression: a constant as
//                                   text, or { "value": "0", "expression": "if(…)" }
//         "alignment": "left", "border": "none",
//         "pen": { "style": "solid", "width": 5, "color": 0 }, "brush": 536870912
//     } ]
//   }
//
// toSyntax() writes every key of the document in a fixed order and leaves out defaults, so
// toSyntax(fromSyntax(toSyntax(d))) == toSyntax(d) for every definition.
namespace dw {

QString toSyntax(const Definition &definition);
// False with *error saying what and where when the text is not a valid syntax text.
bool fromSyntax(const QString &text, Definition *definition, QString *error);

} // namespace dw
