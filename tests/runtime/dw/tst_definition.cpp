// Definitions without a database: the syntax text, describe and modify.
#include "runtime/dw/datastore.h"
#include "runtime/dw/huge_page_allocator.h"
#include "runtime/dw/syntax.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;
using namespace dw;

namespace {

// The splash panel: a picture under two texts, no data.
const QString flashSyntax = uR"json({
  "style": "freeform",
  "color": 8421376,
  "objects": [
    { "type": "picture", "name": "p_1", "band": "detail", "x": 5, "y": 4, "width": 1838, "height": 1084,
      "file": "flash.bmp" },
    { "type": "text", "name": "appname", "x": 27, "y": 120, "width": 1472, "height": 124,
      "font": { "size": 18, "weight": 700 }, "color": "255", "alignment": "center" },
    { "type": "text", "name": "wait", "x": 210, "y": 428, "width": 1106, "height": 96,
      "font": { "size": 16, "weight": 700 }, "color": "16711680", "alignment": "center" }
  ]
})json"_s;

// A grid with a drop-down list, a protect expression, print settings and a group.
const QString gridSyntax = uR"json({
  "style": "grid",
  "table": {
    "columns": [
      { "name": "sd_id", "dbname": "sendw_detail.sd_id", "type": "char(5)", "key": true, "update": true },
      { "name": "sdd_order", "dbname": "sendw_detail.sdd_order", "type": "long", "key": true, "update": true },
      { "name": "sdd_rmk", "dbname": "sendw_detail.sdd_rmk", "type": "char(30)", "update": true, "tab": 20,
        "edit": { "limit": 30, "nilisnull": true } },
      { "name": "sd_pmark", "type": "char(2)", "tab": 30,
        "edit": { "style": "ddlb", "values": [["是", "是"], ["否", "否"]] } }
    ],
    "select": "SELECT sd_id, sdd_order, sdd_rmk, rpl_id FROM sendw_detail WHERE sd_id = :psdid",
    "arguments": [ { "name": "psdid" } ],
    "update": "sendw_detail",
    "where": "key_modified"
  },
  "bands": { "header": 76, "detail": 72 },
  "groups": [ { "by": ["sd_id"], "header": 40 } ],
  "print": { "margin": { "left": 110, "right": 110, "top": 96, "bottom": 96 }, "previewzoom": 100 },
  "objects": [
    { "type": "text", "name": "sdd_rmk_t", "band": "header", "x": 1797, "width": 434, "height": 60, "text": "发货备注",
      "alignment": "center", "border": "box" },
    { "type": "column", "name": "sdd_rmk", "column": "sdd_rmk", "x": 1797, "width": 434, "height": 72,
      "protect": { "value": "0", "expression": "if(isnull( rpl_id ),1,0)" } },
    { "type": "line", "name": "l_1", "x": 480, "y": 1336, "x2": 617, "y2": 1336, "pen": { "width": 5, "color": 33554432 } },
    { "type": "rectangle", "name": "r_1", "x": 79, "y": 106, "width": 13996, "height": 10001,
      "pen": { "style": "dot", "width": 26 } }
  ]
})json"_s;

// Rows of several types for the sort: a label, a text, a number, a whole number, a date and a
// time.
const QString sortSyntax = uR"json({
  "style": "grid",
  "table": {
    "columns": [
      { "name": "k", "type": "char(4)" },
      { "name": "txt", "type": "char(20)" },
      { "name": "num", "type": "number" },
      { "name": "lng", "type": "long" },
      { "name": "dat", "type": "date" },
      { "name": "tim", "type": "datetime" }
    ]
  }
})json"_s;

} // namespace

// No store is shared between tests: those that need one build it afresh from the constant syntax
// texts, so they can run alone or in a different order. Qt Test finds the private slots through
// the meta-object and calls a slot once for each row its partner with the suffix _data has added.
// QFETCH matches the added columns by name and type, so a column renamed in one of the two slots
// must be renamed in the other.
class TestDefinition : public QObject
{
    Q_OBJECT
private slots:
    void panelWithoutRows();
    void describeAndModify_data();
    void describeAndModify();
    void modifyErrors_data();
    void modifyErrors();
    void syntaxRoundTrip();
    void createErrors_data();
    void createErrors();
    void groupsAndPages();
    void sortByTypedKeys_data();
    void sortByTypedKeys();
    void sortManyRows_data();
    void sortManyRows();
    void hugeBlocks();
};

void TestDefinition::panelWithoutRows()
{
    DataStore ds;
    QString error;
    // create answers 1 when the text was accepted and -1 when it was not; the error text is filled
    // on failure.
    QCOMPARE(ds.create(flashSyntax, &error), 1);
    QCOMPARE(ds.rowCount(), 0);
    QCOMPARE(ds.definition().objects.size(), 3);
    // modify reports success with an empty string. A null QString equals an empty one, so
    // QString() stands for "no error" here and in the other tests.
    QCOMPARE(ds.modify(u"appname.text='OrlenqaV1.0'"_s), QString());
    QCOMPARE(ds.modify(u"wait.visible=false"_s), QString());
    // Looked up after both modify calls, so the checks below read the definition as changed, not
    // as loaded.
    const ObjectDef *app = ds.definition().object(u"appname"_s);
    QVERIFY(app);
    QCOMPARE(app->text, u"OrlenqaV1.0"_s);
    QCOMPARE(app->font.size, 18);
    QCOMPARE(app->font.weight, 700);
    // Colours are kept as text, since an attribute can hold an expression beside its constant. The
    // background is not given in the syntax, so the next check covers its default.
    QCOMPARE(app->color.value, u"255"_s);
    QCOMPARE(app->background.value, QString::number(Colour::Transparent));
    QCOMPARE(app->alignment, Alignment::Center);
    // The panel has no rows, so the attribute is asked for with row 0. The word false that was set
    // comes back as 0.
    QCOMPARE(ds.attributeValue(u"wait"_s, u"visible"_s, 0).toString(), u"0"_s);
    QCOMPARE(ds.definition().object(u"p_1"_s)->fileName, u"flash.bmp"_s);
}

void TestDefinition::describeAndModify_data()
{
    QTest::addColumn<QString>("modify");
    QTest::addColumn<QString>("describe");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text, any letter case") << u"APPNAME.Text='新标题'"_s << u"appname.text"_s << u"新标题"_s;
    // A tilde takes the next quote literally, so the value does not end at the second of the three
    // quotes.
    QTest::newRow("escaped quote") << u"appname.text='a~'b'"_s << u"appname.text"_s << u"a'b"_s;
    // Between double quotes ~~ gives one tilde and ~" gives a quote: x~~y~"z is read as x~y"z.
    QTest::newRow("double quotes, tilde") << u"appname.text=\"x~~y~\"z\""_s << u"appname.text"_s << u"x~y\"z"_s;
    QTest::newRow("blanks around =") << u"DataWindow.Zoom =75"_s << u"datawindow.zoom"_s << u"75"_s;
    // Blanks before the name and around the equals sign are skipped, while the one inside the
    // quotes is part of the value and must survive.
    QTest::newRow("page range") << u" datawindow.print.page.range = '1-3, 5'"_s << u"DataWindow.Print.Page.Range"_s
                                << u"1-3, 5"_s;
    // Blanks separate the assignments of one modify and the names of one describe. The answers are
    // joined by line breaks, with none after the last.
    QTest::newRow("list of two") << u"datawindow.print.preview=yes datawindow.print.preview.rulers=yes"_s
                                 << u"datawindow.print.preview datawindow.print.preview.rulers"_s << u"yes\nyes"_s;
    // The added object has no text, so the first answer is empty. An unknown object and an unknown
    // attribute each answer ! without ending the list, which keeps the answers in step with the
    // names asked for.
    QTest::newRow("unknown in a describe list") << QString() << u"appname.text nothing.text appname.bogus"_s
                                                << u"\n!\n!"_s;
    // The grid's syntax gives protect the constant 0 and an expression. A new value without a tab
    // replaces both, so only 1 is left.
    QTest::newRow("protect constant replaces expression") << u"sdd_rmk.protect='1'"_s << u"sdd_rmk.protect"_s << u"1"_s;
    QTest::newRow("protect expression") << QString() << u"sdd_rmk.protect"_s << u"0\tif(isnull( rpl_id ),1,0)"_s;
    // ~t stands for a tab. The part before it is the constant, the part after it the expression,
    // and describe gives both back in the same form.
    QTest::newRow("protect set with an expression")
        << u"sdd_rmk.protect='1~tif(isnull(rpl_id),1,0)'"_s << u"sdd_rmk.protect"_s << u"1\tif(isnull(rpl_id),1,0)"_s;
    // edit.limit and coltype are set on the table's column, not on the object placed in the band;
    // asking the object reaches them through the column it shows.
    QTest::newRow("column attribute through its object") << QString() << u"sdd_rmk.edit.limit sdd_rmk.coltype"_s
                                                         << u"30\nchar(30)"_s;
    // The two halves of a code table entry are joined by a tab and the entries by a slash, with no
    // slash at the end.
    QTest::newRow("code table") << QString() << u"sd_pmark.values"_s << u"是\t是/否\t否"_s;
    QTest::newRow("select") << u"datawindow.table.select='SELECT 1 FROM sendw WHERE sd_status = ~'x~''"_s
                            << u"datawindow.table.select"_s << u"SELECT 1 FROM sendw WHERE sd_status = 'x'"_s;
    QTest::newRow("processing of a grid") << QString() << u"datawindow.processing"_s << u"1"_s;
    QTest::newRow("document name empty") << QString() << u"datawindow.print.documentname"_s << QString();
    QTest::newRow("band height") << u"datawindow.header.height=80"_s << u"datawindow.header.height"_s << u"80"_s;
    // A border may be set by its word, but describe answers with its number.
    QTest::newRow("border word") << u"sdd_rmk_t.border=lowered"_s << u"sdd_rmk_t.border"_s << u"5"_s;
    // The upper end of the accepted range; modifyErrors covers 1001 and 0 just outside it.
    QTest::newRow("largest scale") << u"DataWindow.Zoom =1000"_s << u"datawindow.zoom"_s << u"1000"_s;
    QTest::newRow("smallest coordinate") << u"sdd_rmk_t.x=-2147483648"_s << u"sdd_rmk_t.x"_s << u"-2147483648"_s;
}

void TestDefinition::describeAndModify()
{
    QFETCH(QString, modify);
    QFETCH(QString, describe);
    QFETCH(QString, expected);
    DataStore ds;
    QVERIFY(ds.create(gridSyntax) == 1);
    // The panel's texts are not in the grid; put one there for the text cases.
    Definition withText = ds.definition();
    // Only the name is set, so the text and the other attributes keep the defaults of ObjectDef.
    // The changed copy goes back in through toSyntax and create, which makes these cases depend on
    // the writer as well as the reader.
    ObjectDef app;
    app.name = u"appname"_s;
    withText.objects.append(app);
    QCOMPARE(ds.create(toSyntax(withText)), 1);
    // Rows without a modify text check what the syntax itself gave.
    if (!modify.isEmpty())
        QCOMPARE(ds.modify(modify), QString());
    QCOMPARE(ds.describe(describe), expected);
}

void TestDefinition::modifyErrors_data()
{
    QTest::addColumn<QString>("modify");
    QTest::addColumn<QString>("error"); // the whole text, or nothing to accept any
    QTest::newRow("unknown object") << u"nothing.text='x'"_s << QString();
    QTest::newRow("unknown attribute") << u"sdd_rmk_t.bogus='x'"_s << QString();
    QTest::newRow("no value") << u"sdd_rmk_t.text"_s << QString();
    QTest::newRow("open quote") << u"sdd_rmk_t.text='x"_s << QString();
    QTest::newRow("not a number") << u"datawindow.zoom=big"_s << QString();
    // The message names the attribute in the letter case the caller typed, not in a normalized
    // one.
    QTest::newRow("scale past an int") << u"DataWindow.Zoom =99999999999"_s
                                       << u"DataWindow.Zoom: expected a number from 1 to 1000"_s;
    QTest::newRow("scale past the largest") << u"datawindow.zoom=1001"_s << QString();
    QTest::newRow("scale 0") << u"datawindow.zoom=0"_s << QString();
    // One more than the largest 32-bit int. It has to be refused, not wrapped round to the
    // smallest.
    QTest::newRow("coordinate past an int") << u"sdd_rmk_t.x=2147483648"_s
                                            << u"sdd_rmk_t.x: expected a number from -2147483648 to 2147483647"_s;
    QTest::newRow("margin below an int") << u"datawindow.print.margin.left=-2147483649"_s << QString();
    QTest::newRow("read only") << u"datawindow.syntax='{}'"_s << QString();
    // The first assignment is valid and the second is not. Neither may take effect, as a modify is
    // applied whole or not at all.
    QTest::newRow("second of two fails") << u"sdd_rmk_t.text='changed' nothing.x=1"_s << QString();
}

void TestDefinition::modifyErrors()
{
    QFETCH(QString, modify);
    QFETCH(QString, error);
    DataStore ds;
    QVERIFY(ds.create(gridSyntax) == 1);
    // The whole syntax serves as a snapshot, so a change to an attribute other than the one named
    // in the modify would show too, as long as the syntax records it.
    const QString before = ds.describe(u"datawindow.syntax"_s);
    const QString answer = ds.modify(modify);
    QVERIFY(!answer.isEmpty());
    if (!error.isEmpty())
        QCOMPARE(answer, error);
    QCOMPARE(ds.describe(u"datawindow.syntax"_s), before);
}

void TestDefinition::syntaxRoundTrip()
{
    DataStore ds;
    QVERIFY(ds.create(gridSyntax) == 1);
    QCOMPARE(ds.modify(u"sdd_rmk_t.text='备注' datawindow.zoom=85 sdd_rmk.protect='1' "
                       "datawindow.print.documentname='清单' datawindow.print.copies=2"_s),
             QString());
    // The sort order is part of the definition, so it must appear in the syntax even though no row
    // has been sorted.
    QCOMPARE(ds.setSort(u"sdd_order D"_s), 1);
    const QString syntax = ds.describe(u"datawindow.syntax"_s);
    QVERIFY(syntax.contains(u"sdd_order D"_s));

    DataStore copy;
    QString error;
    QCOMPARE(copy.create(syntax, &error), 1);
    // Writing, reading and writing again must give the same text. The comparison of the
    // definitions below adds what two equal texts could hide: a field that the writer leaves out
    // both times.
    QCOMPARE(copy.describe(u"datawindow.syntax"_s), syntax);
    QVERIFY(copy.definition() == ds.definition());
    QCOMPARE(copy.describe(u"sdd_rmk_t.text datawindow.table.sort datawindow.print.copies"_s),
             u"备注\nsdd_order D\n2"_s);
    const Definition &d = copy.definition();
    // The parts that no modify touched are spot-checked here: the group, the argument, the line's
    // end, the pen style and the edit settings.
    QCOMPARE(d.groups.size(), 1);
    QCOMPARE(d.table.arguments.size(), 1);
    QCOMPARE(d.object(u"l_1"_s)->x2, 617);
    QCOMPARE(d.object(u"r_1"_s)->penStyle, PenStyle::Dot);
    QCOMPARE(d.column(u"sd_pmark"_s)->edit.codeTable.size(), 2);
    QVERIFY(d.column(u"sdd_rmk"_s)->edit.nilIsNull);
}

void TestDefinition::createErrors_data()
{
    QTest::addColumn<QString>("syntax");
    QTest::newRow("not JSON") << u"{ \"style\": "_s;
    QTest::newRow("not an object") << u"[1, 2]"_s;
    // Keys that are not known are errors, not ignored, so a misspelt one cannot go unnoticed.
    QTest::newRow("unknown key") << u"{ \"colour\": 1 }"_s;
    QTest::newRow("unknown style") << u"{ \"style\": \"pie\" }"_s;
    QTest::newRow("bad column type") << u"{ \"table\": { \"columns\": [ { \"name\": \"a\", \"type\": \"blob\" } ] } }"_s;
    // Column names are compared without regard to letter case, so a and A are the same name.
    QTest::newRow("column twice")
        << u"{ \"table\": { \"columns\": [ { \"name\": \"a\" }, { \"name\": \"A\" } ] } }"_s;
    QTest::newRow("object of unknown column") << u"{ \"objects\": [ { \"type\": \"column\", \"column\": \"x\" } ] }"_s;
    QTest::newRow("wrong value kind") << u"{ \"zoom\": \"big\" }"_s;
    QTest::newRow("whole number past an int") << u"{ \"zoom\": 99999999999 }"_s;
    // A valid JSON number far beyond 64 bits. Converting such a double to an integer is undefined
    // in C++, so the range has to be checked first.
    QTest::newRow("number past every whole number") << u"{ \"color\": 1e300 }"_s;
}

void TestDefinition::createErrors()
{
    QFETCH(QString, syntax);
    DataStore ds;
    // A valid panel is loaded first so that the last check can tell whether a failed create leaves
    // the former definition, with its three objects, in place.
    QVERIFY(ds.create(flashSyntax) == 1);
    QString error;
    QCOMPARE(ds.create(syntax, &error), -1);
    QVERIFY(!error.isEmpty());
    QCOMPARE(ds.definition().objects.size(), 3);
}

void TestDefinition::groupsAndPages()
{
    DataStore ds;
    QVERIFY(ds.create(gridSyntax) == 1);
    // insertRow(0) appends and returns the number of the new row, counted from 1. The values are
    // deliberately out of order.
    for (const QString &id : {u"a"_s, u"a"_s, u"b"_s, u"a"_s})
        QCOMPARE(ds.setItem(ds.insertRow(0), u"sd_id"_s, id), 1);
    QCOMPARE(ds.groupCalc(), 1);
    // A group starts wherever the value differs from the row before: a, a, b, a gives starts at 1,
    // 3 and 4. Equal values that are not adjacent form separate groups.
    QCOMPARE(ds.groupStarts(1), (QList<int>{1, 3, 4}));
    QCOMPARE(ds.setSort(u"sd_id A"_s), 1);
    QCOMPARE(ds.sort(), 1);
    // Group starts are row numbers, so they are worked out again once the rows have moved. The
    // order is now a, a, a, b, with starts at 1 and 4.
    QCOMPARE(ds.groupCalc(), 1);
    QCOMPARE(ds.groupStarts(1), (QList<int>{1, 4}));
    // The grid has a single group, so level 2 answers with an empty list.
    QVERIFY(ds.groupStarts(2).isEmpty());

    // page() and pagecount() are answered by the print path.
    ds.setPageFunctions({[](int row) { return (row + 1) / 2; }, [] { return 2; }});
    // For row 3 the function above gives (3 + 1) / 2 = 2. The blank inside the second call's
    // parentheses must not split it into two names.
    QCOMPARE(ds.describe(u"evaluate('page()',3) evaluate('pagecount()', 1)"_s), u"2\n2"_s);
    // An expression that cannot be parsed answers ! like an unknown name does.
    QCOMPARE(ds.describe(u"evaluate('page(',1)"_s), u"!"_s);
}

void TestDefinition::sortByTypedKeys_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariantList>("values");   // of rows a, b, c, d
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("expected");      // the labels in sorted order

    // The readings are jia, yi, bing and ding, so the order is bing, ding, jia, yi: c, d, a, b. By
    // code point it would be d, c, b, a.
    QTest::newRow("Chinese by reading, not code point")
        << u"txt"_s << QVariantList { u"甲"_s, u"乙"_s, u"丙"_s, u"丁"_s } << u"txt A"_s << u"cdab"_s;
    // Without a letter for the direction the sort is ascending. Rows a and d are equal and stay in
    // the order they were inserted.
    QTest::newRow("text, NULL first, equal keep order")
        << u"txt"_s << QVariantList { u"b"_s, QVariant(), u"a"_s, u"b"_s } << u"txt"_s << u"bcad"_s;
    // Compared as text, 10 would come before 9.5.
    QTest::newRow("numbers as numbers")
        << u"num"_s << QVariantList { 10.0, 9.5, -1.5, QVariant() } << u"num A"_s << u"dcba"_s;
    QTest::newRow("numbers descending")
        << u"num"_s << QVariantList { 10.0, 9.5, -1.5, QVariant() } << u"num D"_s << u"abcd"_s;
    // A column can be named by its position, counted from 1: #4 is lng.
    QTest::newRow("whole numbers")
        << u"lng"_s << QVariantList { 100, -3, 20, 7 } << u"#4 A"_s << u"bdca"_s;
    QTest::newRow("dates across years")
        << u"dat"_s << QVariantList { QDate(2027, 1, 2), QDate(1999, 12, 31), QVariant(), QDate(2027, 1, 1) }
        << u"dat A"_s << u"cbda"_s;
    QTest::newRow("times")
        << u"tim"_s
        << QVariantList { QDateTime(QDate(2027, 1, 1), QTime(9, 0)), QDateTime(QDate(2027, 1, 1), QTime(8, 59, 59)),
                          QDateTime(QDate(2026, 12, 31), QTime(23, 0)), QDateTime(QDate(2027, 1, 1), QTime(9, 0)) }
        << u"tim A"_s << u"cbad"_s;
    QTest::newRow("numbers across signs and sizes")
        << u"num"_s << QVariantList { 1e9, -2.5e-3, -1e12, 0.25 } << u"num A"_s << u"cbda"_s;
    // Minus zero differs from zero in its sign bit, so keys made from the raw bits would move row
    // b ahead of row a.
    QTest::newRow("zero and minus zero are equal")
        << u"num"_s << QVariantList { 0.0, -0.0, -1.0, 0.0 } << u"num A"_s << u"cabd"_s;
    // Equal rows keep their order when descending too: b, d, a, c. Reversing an ascending result
    // would give d, b, c, a.
    QTest::newRow("descending, equal keep order")
        << u"num"_s << QVariantList { 1.0, 2.0, 1.0, 2.0 } << u"num D"_s << u"bdac"_s;
    // 255 fills the lowest byte while in 65536 that byte is 0, so the higher bytes have to weigh
    // more. The negative values check that the sign is taken into account.
    QTest::newRow("whole numbers across bytes")
        << u"lng"_s << QVariantList { -70000, 65536, -1, 255 } << u"lng A"_s << u"acdb"_s;
    QTest::newRow("text descending, equal keep order")
        << u"txt"_s << QVariantList { u"a"_s, u"b"_s, u"a"_s, u"b"_s } << u"txt D"_s << u"bdac"_s;
    // NULL comes first on the ascending key. Rows a and c tie on 1, and the descending label then
    // puts c before a.
    QTest::newRow("two keys, the second descending")
        << u"lng"_s << QVariantList { 1, 2, 1, QVariant() } << u"lng A, k D"_s << u"dcab"_s;
    QTest::newRow("two keys, numbers across signs first")
        << u"num"_s << QVariantList { -1.5, 2.0, -1.5, QVariant() } << u"num A, k D"_s << u"dcab"_s;
    // A descending key puts NULL last. Rows a and d tie, and their labels put a first.
    QTest::newRow("two keys, NULL last when descending")
        << u"txt"_s << QVariantList { u"乙"_s, QVariant(), u"甲"_s, u"乙"_s } << u"txt D, k A"_s << u"adcb"_s;
}

void TestDefinition::sortByTypedKeys()
{
    QFETCH(QString, column);
    QFETCH(QVariantList, values);
    QFETCH(QString, sort);
    QFETCH(QString, expected);
    DataStore ds;
    QCOMPARE(ds.create(sortSyntax), 1);
    for (int i = 0; i < values.size(); ++i) {
        const int row = ds.insertRow(0);
        // The label is fixed at insertion, so after the sort it tells which of the given values a
        // row held.
        QCOMPARE(ds.setItem(row, u"k"_s, QString(QChar(u'a' + i))), 1);
        QCOMPARE(ds.setItem(row, column, values[i]), 1);
    }
    QCOMPARE(ds.setSort(sort), 1);
    QCOMPARE(ds.sort(), 1);
    QString order;
    for (int r = 1; r <= ds.rowCount(); ++r)
        order += ds.getItemString(r, u"k"_s);
    QCOMPARE(order, expected);
}

// Many rows with repeated keys of every size and sign, and NULLs: the order is the one a
// stable sort of the values gives, NULLs first ascending and last descending.
void TestDefinition::sortManyRows_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("descending");
    for (const char *column : {"num", "lng", "dat", "tim"}) {
        QTest::addRow("%s ascending", column) << QString::fromLatin1(column) << false;
        QTest::addRow("%s descending", column) << QString::fromLatin1(column) << true;
    }
}

void TestDefinition::sortManyRows()
{
    QFETCH(QString, column);
    QFETCH(bool, descending);
    const int rows = 3000;
    // A fixed seed gives the same rows on each run, so a failure can be repeated.
    QRandomGenerator random(20270101);
    const auto value = [&]() -> QVariant {
        const quint32 pick = random.bounded(100u);
        if (pick < 5)
            return {};
        // A few values repeat often, the others spread over many bytes of the key.
        const qint64 n = pick < 40 ? qint64(pick % 4) - 2
                                   : qint64(random.generate64() >> random.bounded(1u, 40u)) * (pick % 2 ? 1 : -1);
        // n is -2 to 1 for the repeating values. The others are shifted right by 1 to 39 bits, so
        // they fit a signed 64-bit number before the sign is applied. Dividing by 8 adds
        // fractions.
        if (column == u"num")
            return double(n) / 8;
        if (column == u"lng")
            return qlonglong(n);
        // The remainder keeps the sign of n, so the dates lie within 39999 days on either side of
        // the start and stay in a range where they also repeat.
        if (column == u"dat")
            return QDate(2000, 1, 1).addDays(n % 40000);
        return QDateTime(QDate(2027, 1, 1), QTime(0, 0)).addMSecs(n);
    };
    DataStore ds;
    QCOMPARE(ds.create(sortSyntax), 1);
    QVariantList values;
    for (int i = 0; i < rows; ++i) {
        values.append(value());
        const int row = ds.insertRow(0);
        // The insertion index in base 36 is a unique label that fits the four characters of k:
        // 2999 becomes 2bb.
        ds.setItem(row, u"k"_s, QString::number(i, 36));
        ds.setItem(row, column, values.last());
    }
    // Indexes are sorted, not values, so each position names the inserted row expected there.
    QList<int> expected(rows);
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const QVariant &x = values[a], &y = values[b];
        // Two NULLs are not less than each other in either direction, as a strict ordering
        // requires; they count as equal and keep their order.
        if (!x.isValid() || !y.isValid())
            return descending ? y.isValid() == false && x.isValid() : !x.isValid() && y.isValid();
        // Descending asks for Greater in place of negating Less. Equal values then still compare
        // as equal and the stable sort leaves them in insertion order.
        const auto order = QVariant::compare(x, y);
        return descending ? order == QPartialOrdering::Greater : order == QPartialOrdering::Less;
    });
    QCOMPARE(ds.setSort(column + (descending ? u" D"_s : u" A"_s)), 1);
    QCOMPARE(ds.sort(), 1);
    for (int r = 1; r <= rows; ++r)
        QCOMPARE(ds.getItemString(r, u"k"_s), QString::number(expected[r - 1], 36));
}

// The large arrays of a store (its row table, a sort's keys) from 16 MB on come from the
// huge-page branch of their allocator: aligned to 2 MB, their contents kept as they grow and
// shrink past the threshold.
void TestDefinition::hugeBlocks()
{
    std::vector<quint64, dw::HugePageAllocator<quint64>> values;
    // 17 MB of 8-byte values, 2228224 of them, which is just past the 16 MB threshold.
    const std::size_t large = (std::size_t(17) << 20) / sizeof(quint64);
    // Growing one element at a time makes the vector reallocate repeatedly, so it moves from small
    // blocks to a large one. The factor gives each index a value of its own, which lets a
    // misplaced element be noticed.
    for (std::size_t i = 0; i < large; ++i)
        values.push_back(i * 2654435761ull);
    QCOMPARE(reinterpret_cast<quintptr>(values.data()) % (quintptr(2) << 20), quintptr(0));
    // resize alone keeps the large block. shrink_to_fit asks for a new one of 8000 bytes, far
    // below the threshold.
    values.resize(1000);
    values.shrink_to_fit();
    for (std::size_t i = 0; i < values.size(); ++i)
        QCOMPARE(values[i], quint64(i * 2654435761ull));
    // Back over the threshold: the first 1000 values must be carried along, index 999 being the
    // last of them, and the added ones are 7.
    values.resize(large, 7);
    QCOMPARE(values[999], quint64(999 * 2654435761ull));
    QCOMPARE(values.back(), quint64(7));
}

// Gives a main with a QCoreApplication, so no display is needed. The moc output is included below
// because the class with Q_OBJECT is declared in a source file, not in a header.
QTEST_GUILESS_MAIN(TestDefinition)
#include "tst_definition.moc"
