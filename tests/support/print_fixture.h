#pragma once

// A list laid out like the program's printed lists, in thousandths of a centimetre on A4 with
// 1 cm margins on every side: a 2 cm header (title and captions), 0.5 cm rows, a 0.8 cm summary
// and a 1 cm footer with the page number. The body holds 24.7 cm: 49 rows at full scale.
#include "runtime/dw/datastore.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace printfixture {

inline QString listSyntax(const QString &groups = QStringLiteral("[]"), const QString &documentName = QStringLiteral("测试清单"))
{
    return QStringLiteral(R"json({
  "style": "grid",
  "units": "1/1000cm",
  "table": {
    "columns": [
      { "name": "item_id", "dbname": "item.item_id", "type": "long", "key": true },
      { "name": "item_name", "dbname": "item.item_name", "type": "char(20)" },
      { "name": "item_grp", "dbname": "item.item_grp", "type": "char(4)" }
    ],
    "select": "SELECT item_id, item_name, item_grp FROM item",
    "sort": "item_id A"
  },
  "bands": { "header": 2000, "detail": 500, "summary": 800, "footer": 1000 },
  "groups": %1,
  "print": { "documentname": "%2", "paper": 9,
             "margin": { "left": 1000, "right": 1000, "top": 1000, "bottom": 1000 } },
  "objects": [
    { "type": "text", "name": "t_title", "band": "header", "x": 0, "y": 100, "width": 19000, "height": 800,
      "text": "返修品清单", "alignment": "center", "font": { "size": 16, "weight": 700 } },
    { "type": "text", "name": "item_id_t", "band": "header", "x": 0, "y": 1300, "width": 3000, "height": 600, "text": "编号",
      "border": "underline" },
    { "type": "text", "name": "item_name_t", "band": "header", "x": 3000, "y": 1300, "width": 8000, "height": 600, "text": "名称",
      "border": "underline" },
    { "type": "column", "name": "item_id", "column": "item_id", "x": 0, "y": 0, "width": 3000, "height": 480 },
    { "type": "column", "name": "item_name", "column": "item_name", "x": 3000, "y": 0, "width": 8000, "height": 480 },
    { "type": "column", "name": "item_grp", "column": "item_grp", "x": 11000, "y": 0, "width": 3000, "height": 480 },
    { "type": "text", "name": "t_sum", "band": "summary", "x": 0, "y": 100, "width": 8000, "height": 600, "text": "清单结束" },
    { "type": "compute", "name": "c_page", "band": "footer", "x": 0, "y": 200, "width": 19000, "height": 600,
      "expression": "'第' + string(page()) + '页 共' + string(pagecount()) + '页'", "alignment": "center" }
  ]
})json").arg(groups, documentName);
}

// Rows 1..n: item_id i, item_name "项目R001"…, item_grp one group for every ten rows.
inline void fillRows(dw::DataStore &store, int rows, int perGroup = 10)
{
    for (int i = 1; i <= rows; ++i) {
        const int r = store.insertRow(0);
        store.setItem(r, 1, qlonglong(i));
        store.setItem(r, 2, QStringLiteral("项目R%1").arg(i, 3, 10, QLatin1Char('0')));
        store.setItem(r, 3, QStringLiteral("G%1").arg((i - 1) / perGroup + 1));
    }
}

// The text of each page of a PDF file. The CJK font's glyphs of 目 and 页 double as radicals,
// and pdftotext reads them back as those; they are put back here.
inline QStringList pdfPages(const QString &file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), file, QStringLiteral("-") });
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.replace(QChar(0x2F6C), QChar(0x76EE));
    text.replace(QChar(0x2EDA), QChar(0x9875));
    QStringList pages = text.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace printfixture
