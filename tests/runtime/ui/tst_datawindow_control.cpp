/*
 * Drives a DataWindowControl through simulated mouse and keyboard input and checks what ends up in
 * its data store, which cell is current and which editor is open. A test usually builds a Host
 * from one of the JSON definitions, waits for its window to become active, fills rows through the
 * DataStore, and then finds its click positions with objectRect(). Edits travel from the editor
 * through the itemChanged or itemError callback to the store, and the return value of the callback
 * decides whether the value is kept and the focus moves. initTestCase() installs the fonts and the
 * definition loader that the later tests rely on. The last test needs no control: it paints a band
 * into an image and measures the ink.
 */
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/datawindow/grid.h"
#include "runtime/ui/datawindow/layout.h"
#include "runtime/ui/datawindow/painter.h"
#include "runtime/ui/fonts.h"
#include "ui_driver.h"
#include "user_input.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A small grid of order lines: a number without tab order, a 4-byte item name that stores an
// emptied entry as NULL, a remark protected while the line has no reference, a reference, a
// check box, a drop-down list with a code table and a whole number.
const QString linesSyntax = uR"json({
  "style": "grid",
  "color": 15793151,
  "table": {
    "columns": [
      { "name": "line_no", "type": "long" },
      { "name": "item", "type": "char(4)", "tab": 10, "edit": { "limit": 4, "nilisnull": true } },
      { "name": "note", "type": "char(20)", "tab": 20, "edit": { "limit": 20 } },
      { "name": "ref", "type": "char(8)", "tab": 30, "edit": { "limit": 8 } },
      { "name": "done", "type": "char(1)", "tab": 40,
        "edit": { "style": "checkbox", "checktext": "完成", "on": "Y", "off": "N" } },
      { "name": "way", "type": "char(1)", "tab": 50,
        "edit": { "style": "ddlb", "values": [["免费保修", "F"], ["付费维修", "P"]] } },
      { "name": "qty", "type": "long", "tab": 60 }
    ]
  },
  "bands": { "header": 76, "detail": 72 },
  "objects": [
    { "type": "text", "name": "line_no_t", "band": "header", "x": 9, "y": 4, "width": 119, "height": 64,
      "text": "序号", "alignment": "center" },
    { "type": "text", "name": "item_t", "band": "header", "x": 137, "y": 4, "width": 300, "height": 64,
      "text": "品名", "alignment": "center" },
    { "type": "text", "name": "note_t", "band": "header", "x": 446, "y": 4, "width": 400, "height": 64,
      "text": "备注", "alignment": "center" },
    { "type": "text", "name": "ref_t", "band": "header", "x": 855, "y": 4, "width": 300, "height": 64,
      "text": "编号", "alignment": "center" },
    { "type": "text", "name": "done_t", "band": "header", "x": 1164, "y": 4, "width": 250, "height": 64,
      "text": "完成", "alignment": "center" },
    { "type": "text", "name": "way_t", "band": "header", "x": 1423, "y": 4, "width": 300, "height": 64,
      "text": "方式", "alignment": "center" },
    { "type": "text", "name": "qty_t", "band": "header", "x": 1732, "y": 4, "width": 200, "height": 64,
      "text": "数量", "alignment": "center" },
    { "type": "column", "name": "line_no", "column": "line_no", "x": 9, "y": 4, "width": 119, "height": 64,
      "alignment": "right" },
    { "type": "column", "name": "item", "column": "item", "x": 137, "y": 4, "width": 300, "height": 64 },
    { "type": "column", "name": "note", "column": "note", "x": 446, "y": 4, "width": 400, "height": 64,
      "protect": { "value": "0", "expression": "if(isnull(ref),1,0)" } },
    { "type": "column", "name": "ref", "column": "ref", "x": 855, "y": 4, "width": 300, "height": 64 },
    { "type": "column", "name": "done", "column": "done", "x": 1164, "y": 4, "width": 250, "height": 64 },
    { "type": "column", "name": "way", "column": "way", "x": 1423, "y": 4, "width": 300, "height": 64 },
    { "type": "column", "name": "qty", "column": "qty", "x": 1732, "y": 4, "width": 200, "height": 64,
      "alignment": "right" }
  ]
})json"_s;

// A free-form header form: right-aligned captions, fields with a lowered border, a display-only
// status in red, a drop-down DataWindow of suppliers (showing the name, storing the code), a
// password and a check box.
const QString formSyntax = uR"json({
  "style": "freeform",
  "color": 15780518,
  "table": {
    "columns": [
      { "name": "sd_id", "type": "char(5)", "edit": { "displayonly": true } },
      { "name": "sd_status", "type": "char(8)", "tab": 10, "edit": { "displayonly": true } },
      { "name": "sd_name", "type": "char(30)", "tab": 20,
        "edit": { "style": "dddw", "dddw": "test_suppliers", "display": "cust_name", "data": "cust_id",
                  "nilisnull": true, "limit": 30 } },
      { "name": "sd_date", "type": "date", "tab": 30, "edit": { "displayonly": true, "format": "yyyy-mm-dd" } },
      { "name": "pswd", "type": "char(10)", "tab": 40, "edit": { "password": true, "limit": 10 } },
      { "name": "mbill", "type": "char(1)", "tab": 50,
        "edit": { "style": "checkbox", "checktext": "拥有制单权", "on": "Y", "off": "N" } }
    ]
  },
  "bands": { "detail": 400 },
  "objects": [
    { "type": "text", "name": "sd_id_t", "x": 32, "y": 30, "width": 283, "height": 60, "text": "发货单号:",
      "alignment": "right" },
    { "type": "column", "name": "sd_id", "column": "sd_id", "x": 334, "y": 24, "width": 192, "height": 72,
      "border": "lowered", "background": "16777215" },
    { "type": "text", "name": "sd_status_t", "x": 658, "y": 30, "width": 283, "height": 60, "text": "单据状态:",
      "alignment": "right" },
    { "type": "column", "name": "sd_status", "column": "sd_status", "x": 974, "y": 24, "width": 352, "height": 72,
      "border": "lowered", "color": "255", "background": "16777215" },
    { "type": "text", "name": "sd_name_t", "x": 32, "y": 142, "width": 283, "height": 60, "text": "收货单位:",
      "alignment": "right" },
    { "type": "column", "name": "sd_name", "column": "sd_name", "x": 334, "y": 136, "width": 992, "height": 72,
      "border": "lowered", "background": "16777215" },
    { "type": "text", "name": "sd_date_t", "x": 32, "y": 254, "width": 283, "height": 60, "text": "发货日期:",
      "alignment": "right" },
    { "type": "column", "name": "sd_date", "column": "sd_date", "x": 334, "y": 248, "width": 384, "height": 72,
      "border": "lowered", "background": "16777215" },
    { "type": "text", "name": "pswd_t", "x": 745, "y": 254, "width": 200, "height": 60, "text": "口令:",
      "alignment": "right" },
    { "type": "column", "name": "pswd", "column": "pswd", "x": 974, "y": 248, "width": 352, "height": 72,
      "border": "lowered", "background": "16777215" },
    { "type": "column", "name": "mbill", "column": "mbill", "x": 334, "y": 330, "width": 500, "height": 64 }
  ]
})json"_s;

// Backs the sd_name drop-down of the form, which shows cust_name and stores cust_id. cust_id has
// no object of its own, so it is held as data without being drawn.
const QString suppliersSyntax = uR"json({
  "style": "grid",
  "table": { "columns": [ { "name": "cust_id", "type": "char(5)" }, { "name": "cust_name", "type": "char(30)" } ] },
  "bands": { "detail": 72 },
  "objects": [ { "type": "column", "name": "cust_name", "column": "cust_name", "x": 9, "y": 4, "width": 800, "height": 64 } ]
})json"_s;

// A window holding the control and a field after it, shown and active so that the focus moves
// as it does for a user.
struct Host
{
    // Owns the two widgets below as their Qt parent, so they are destroyed with it and need no
    // delete.
    QWidget window;
    DataWindowControl *dw;
    QLineEdit *after;

    explicit Host(const QString &syntax, QSize size = QSize(460, 220))
    {
        auto *layout = new QVBoxLayout(&window);
        dw = new DataWindowControl(&window);
        dw->setObjectName(u"dw_1"_s);
        dw->setBorderStyle(dw::Border::Lowered);
        after = new QLineEdit(&window);
        after->setObjectName(u"sle_after"_s);
        layout->addWidget(dw);
        layout->addWidget(after);
        window.resize(size);
        // The definition is in place before the window is shown, so the control already has its
        // columns when it first gets the focus.
        dw->data()->create(syntax);
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // To be called before any input is sent: pressKey() sends to the application's focus widget,
    // and there is none while no window of the application is active.
    bool ready() { return QTest::qWaitForWindowActive(&window); }
};

// Expects an empty store, because it writes to rows 1 to rows by number. insertRow(0) appends, so
// row 2 gets item 旧2 and qty 20. note, ref, done and way stay NULL, and the NULL ref leaves note
// protected until a test sets one.
void fillLines(dw::DataStore *ds, int rows)
{
    for (int r = 1; r <= rows; ++r) {
        ds->insertRow(0);
        ds->setItem(r, u"line_no"_s, r);
        ds->setItem(r, u"item"_s, u"旧%1"_s.arg(r));
        ds->setItem(r, u"qty"_s, r * 10);
    }
}

// Finds the widget that a real click at this position would reach: an open editor lying over the
// cell, or else the viewport itself. The position is handed back in that widget's own coordinates,
// which is what the QTest mouse functions expect; local must not be null.
QWidget *widgetAt(DataWindowControl *dw, QPoint viewportPos, QPoint *local)
{
    QWidget *child = dw->viewport()->childAt(viewportPos);
    QWidget *target = child ? child : dw->viewport();
    *local = target->mapFrom(dw->viewport(), viewportPos);
    return target;
}

// Clicks the middle of an object of a row as a user would: on whatever lies there.
void clickCell(DataWindowControl *dw, int row, const QString &object)
{
    QPoint local;
    // The object has to be scrolled into view beforehand, as the click goes to the centre of its
    // rectangle in the viewport.
    QWidget *target = widgetAt(dw, dw->objectRect(row, object).center(), &local);
    QTest::mouseClick(target, Qt::LeftButton, {}, local);
    Ui::settle();
}

void doubleClickAt(DataWindowControl *dw, QPoint viewportPos)
{
    QPoint local;
    QWidget *target = widgetAt(dw, viewportPos, &local);
    QTest::mouseClick(target, Qt::LeftButton, {}, local);
    // Looked up again because the first click may have opened an editor over the cell, and the
    // second press must then land on that editor.
    target = widgetAt(dw, viewportPos, &local);
    QTest::mouseDClick(target, Qt::LeftButton, {}, local);
    Ui::settle();
}

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    // The focus widget is asked for at the time of the call, so after a Tab the next key goes to
    // the newly opened editor without the test having to fetch it.
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    Ui::settle();
}

// Gives null when no editor is open and also when the editor is of another kind, such as the combo
// box of a drop-down column.
QLineEdit *lineEditor(DataWindowControl *dw)
{
    return qobject_cast<QLineEdit *>(dw->editor());
}

// "row:column" of the current cell.
QString cell(DataWindowControl *dw)
{
    // Column numbers start at 1 while the list starts at 0: in the grid, column 3 is entry 2,
    // note. With no current column the name stays empty, which also avoids reading entry -1.
    const int column = dw->getColumn();
    return u"%1:%2"_s.arg(dw->data()->getRow())
        .arg(column > 0 ? dw->data()->definition().table.columns.at(column - 1).name : QString());
}

} // namespace

// Qt Test calls initTestCase() once at the start and init() before each test function, again for
// each row of its data table.
class TestDataWindowControl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void doubleClickTellsHeaderFromCell();
    void itemChangedResult_data();
    void itemChangedResult();
    void gbkInputLimit_data();
    void gbkInputLimit();
    void tabOrderSkipsUnstoppedAndProtected();
    void emptiedEntryAndNilIsNull();
    void itemErrorOnValueThatDoesNotConvert();
    void checkBoxToggles();
    void dropDownListStoresDataValue();
    void dropDownDataWindowStoresDataColumn();
    void dropDownOpensByMouseAndKeys_data();
    void dropDownOpensByMouseAndKeys();
    void acceptTextTakesTheTypedEntry();
    void disabledControlTakesNoEntry();
    void displayOnlyKeepsItsTabStop();
    void gridColumnWidensByDraggingTheHeader();
    void zoomScalesTheContent();
    void manyRowsScrollAndRedraw();
    void grabGridAndForm();
    void textAsWideAsItsBoxIsWhole_data();
    void textAsWideAsItsBoxIsWhole();
};

void TestDataWindowControl::initTestCase()
{
    fonts::installForApplication();
    Ui::scriptMessages();
    // The loader is set for the class, not for one store, so it serves the stores of later tests
    // too. It is asked by definition name, and test_suppliers is the name given in the dddw entry
    // of the form.
    dw::DataStore::setDefinitionLoader([](const QString &name, QString *error) -> QString {
        if (name == u"test_suppliers"_s)
            return suppliersSyntax;
        // The error pointer may be null, so it is checked before it is written to.
        if (error)
            *error = u"no such definition"_s;
        return {};
    });
}

void TestDataWindowControl::init()
{
    // Without this, messages from one test would still be on record when the next one looks at
    // what was shown.
    MessageService::instance().clearShown();
}

void TestDataWindowControl::doubleClickTellsHeaderFromCell()
{
    Host host(linesSyntax);
    QVERIFY(host.ready());
    fillLines(host.dw->data(), 3);
    QList<std::tuple<int, QString, QString, int>> seen; // row, type, name, current row
    // The current row is read inside the handler, which shows whether the row had already changed
    // by the time the signal arrived and not just afterwards.
    connect(host.dw, &DataWindowControl::doubleClicked, host.dw, [&](int, int, int row, const DwObject &o) {
        seen.append({ row, o.type, o.name, host.dw->data()->getRow() });
    });

    // Row 0 stands for the header band, both in objectRect() and in the row that the signal
    // reports.
    doubleClickAt(host.dw, host.dw->objectRect(0, u"item_t"_s).center());
    doubleClickAt(host.dw, host.dw->objectRect(2, u"item"_s).center());   // an editable cell
    doubleClickAt(host.dw, host.dw->objectRect(3, u"line_no"_s).center()); // a cell without tab order
    const QRect last = host.dw->objectRect(3, u"qty"_s);
    doubleClickAt(host.dw, QPoint(last.center().x(), last.bottom() + 30)); // below the rows

    // One signal for each double-click, including the one whose second press fell on an editor
    // opened by the first.
    QCOMPARE(seen.size(), 4);
    QCOMPARE(seen.at(0), std::make_tuple(0, u"text"_s, u"item_t"_s, 1));
    // The first click of the double-click has made the row current.
    QCOMPARE(seen.at(1), std::make_tuple(2, u"column"_s, u"item"_s, 2));
    QCOMPARE(seen.at(2), std::make_tuple(3, u"column"_s, u"line_no"_s, 3));
    // A double-click on the empty area reports row 0 and a nameless object, and it leaves row 3
    // current.
    QCOMPARE(seen.at(3), std::make_tuple(0, QString(), QString(), 3));
}

void TestDataWindowControl::itemChangedResult_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("cellAfterTab");
    // A null text means that the focus is expected to have moved on; any other text is what the
    // editor must still show.
    QTest::addColumn<QString>("editorText");
    QTest::newRow("0 accepts") << 0 << u"新"_s << u"1:note"_s << QString();
    // The rejected entry stays in the editor for correction while the store keeps the old value.
    QTest::newRow("1 rejects, focus stays") << 1 << u"旧1"_s << u"1:item"_s << u"新"_s;
    QTest::newRow("2 refuses, value back, focus moves") << 2 << u"旧1"_s << u"1:note"_s << QString();
}

void TestDataWindowControl::itemChangedResult()
{
    QFETCH(int, answer);
    QFETCH(QString, stored);
    QFETCH(QString, cellAfterTab);
    QFETCH(QString, editorText);
    Host host(linesSyntax);
    QVERIFY(host.ready());
    dw::DataStore *ds = host.dw->data();
    fillLines(ds, 2);
    // With a reference in row 1 its note is not protected, so Tab from item leads to note. Without
    // it Tab would skip to ref and the expected cells would be wrong.
    ds->setItem(1, u"ref"_s, u"R1"_s);
    QStringList calls;
    host.dw->itemChanged = [&](int row, const QString &column, const QString &data) {
        calls << u"%1 %2 %3"_s.arg(row).arg(column, data);
        return answer;
    };

    clickCell(host.dw, 1, u"item"_s);
    QVERIFY(lineEditor(host.dw));
    Ui::type(lineEditor(host.dw), u"新"_s);
    pressKey(Qt::Key_Tab);

    // Exactly one call is expected: one Tab must not announce the same entry twice, whatever the
    // answer.
    QCOMPARE(calls, QStringList { u"1 item 新"_s });
    QCOMPARE(ds->getItemString(1, u"item"_s), stored);
    QCOMPARE(cell(host.dw), cellAfterTab);
    // Tests for null, not for empty, in keeping with the null QString() in the data table.
    if (!editorText.isNull()) {
        QVERIFY(lineEditor(host.dw));
        QCOMPARE(lineEditor(host.dw)->text(), editorText);
        QVERIFY(lineEditor(host.dw)->hasFocus());
    } else {
        // Going back shows what the row holds.
        pressKey(Qt::Key_Backtab);
        QCOMPARE(cell(host.dw), u"1:item"_s);
        QCOMPARE(lineEditor(host.dw)->text(), stored);
    }
}

void TestDataWindowControl::gbkInputLimit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // The limit of 4 counts GBK bytes, of which a Chinese character takes two. 中文 fills the field,
    // so 字 has no room.
    QTest::newRow("third Chinese character refused") << u"中文字"_s << u"中文"_s;
    QTest::newRow("ASCII after a full field refused") << u"ab中c"_s << u"ab中"_s;
    // a and 中 take three bytes. 文 would make five and is dropped, but b still fits as the fourth,
    // so a refused character does not block those after it.
    QTest::newRow("one byte left takes no Chinese") << u"a中文b"_s << u"a中b"_s;
}

void TestDataWindowControl::gbkInputLimit()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    Host host(linesSyntax);
    QVERIFY(host.ready());
    fillLines(host.dw->data(), 1);
    clickCell(host.dw, 1, u"item"_s);
    QVERIFY(lineEditor(host.dw));
    Ui::type(lineEditor(host.dw), typed);
    QCOMPARE(lineEditor(host.dw)->text(), kept);
    pressKey(Qt::Key_Tab);
    // The stored value is compared as well, to show that leaving the cell does not shorten or
    // alter what the editor accepted.
    QCOMPARE(host.dw->data()->getItemString(1, u"item"_s), kept);
}

void TestDataWindowControl::tabOrderSkipsUnstoppedAndProtected()
{
    Host host(linesSyntax);
    QVERIFY(host.ready());
    dw::DataStore *ds = host.dw->data();
    fillLines(ds, 2);
    ds->setItem(2, u"ref"_s, u"R2"_s); // row 1 has no reference: its remark is protected
    // Attached after the rows are filled, so that the changes of current row caused by filling are
    // not counted.
    QSignalSpy rowFocus(host.dw, &DataWindowControl::rowFocusChanged);

    clickCell(host.dw, 1, u"item"_s);
    QStringList path { cell(host.dw) };
    // Seven Tabs and the starting cell make the eight cells of the path, enough to cross from row
    // 1 into row 2.
    for (int i = 0; i < 7; ++i) {
        pressKey(Qt::Key_Tab);
        path << cell(host.dw);
    }
    // line_no has no tab order; row 1's remark is protected, row 2's is not.
    QCOMPARE(path, (QStringList { u"1:item"_s, u"1:ref"_s, u"1:done"_s, u"1:way"_s, u"1:qty"_s,
                                  u"2:item"_s, u"2:note"_s, u"2:ref"_s }));
    // Moving between cells of one row is silent. The one signal comes from the step from 1:qty to
    // 2:item, and its first argument is the new row.
    QCOMPARE(rowFocus.count(), 1);
    QCOMPARE(rowFocus.at(0).at(0).toInt(), 2);

    // The way back goes from 2:ref over 2:note and 2:item to 1:qty, crossing the row boundary in
    // the other direction.
    pressKey(Qt::Key_Backtab);
    pressKey(Qt::Key_Backtab);
    pressKey(Qt::Key_Backtab);
    QCOMPARE(cell(host.dw), u"1:qty"_s);

    // Clicking a protected cell makes its row current but gives the cell no entry.
    clickCell(host.dw, 1, u"note"_s);
    QCOMPARE(cell(host.dw), u"1:qty"_s);
    // The same column accepts a click here because protection is worked out per row, and row 2 has
    // a reference.
    clickCell(host.dw, 2, u"note"_s);
    QCOMPARE(cell(host.dw), u"2:note"_s);
    QVERIFY(lineEditor(host.dw));

    // After the last stop of the last row the focus leaves the control.
    clickCell(host.dw, 2, u"qty"_s);
    pressKey(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), host.after);
    // The editor must not linger once the focus has passed to the next field.
    QVERIFY(!host.dw->editor());
}

void TestDataWindowControl::emptiedEntryAndNilIsNull()
{
    Host host(linesSyntax);
    QVERIFY(host.ready());
    dw::DataStore *ds = host.dw->data();
    fillLines(ds, 1);
    // Takes the protection off note, so that the first Tab below opens its editor and the second
    // emptying hits that column.
    ds->setItem(1, u"ref"_s, u"R1"_s);
    ds->setItem(1, u"note"_s, u"备注"_s);

    clickCell(host.dw, 1, u"item"_s);
    Ui::type(lineEditor(host.dw), QString());
    pressKey(Qt::Key_Tab);
    Ui::type(lineEditor(host.dw), QString());
    pressKey(Qt::Key_Tab);

    QVERIFY(ds->item(1, u"item"_s).isNull());        // nilisnull: NULL
    QVERIFY(!ds->item(1, u"note"_s).isNull());       // otherwise an empty text
    // Empty but not NULL: note has no nilisnull setting, while item has one.
    QCOMPARE(ds->item(1, u"note"_s).toString(), QString());
}

void TestDataWindowControl::itemErrorOnValueThatDoesNotConvert()
{
    Host host(linesSyntax);
    QVERIFY(host.ready());
    dw::DataStore *ds = host.dw->data();
    fillLines(ds, 2);
    QStringList errors;
    host.dw->itemError = [&](int row, const QString &column, const QString &data) {
        errors << u"%1 %2 %3"_s.arg(row).arg(column, data);
        // 1 means that the handler has dealt with the error itself: the entry is still refused,
        // but no message box appears.
        return 1;
    };

    clickCell(host.dw, 1, u"qty"_s);
    Ui::type(lineEditor(host.dw), u"abc"_s);
    pressKey(Qt::Key_Tab);
    QCOMPARE(errors, QStringList { u"1 qty abc"_s });
    QVERIFY(Ui::boxes().isEmpty());
    QCOMPARE(cell(host.dw), u"1:qty"_s);
    // Still the 10 that fillLines() stored for row 1.
    QCOMPARE(ds->item(1, u"qty"_s).toLongLong(), 10);
    // A click on another row is held back too.
    clickCell(host.dw, 2, u"item"_s);
    QCOMPARE(cell(host.dw), u"1:qty"_s);

    // Without a handler that takes it, the standard message appears.
    host.dw->itemError = nullptr;
    // The editor still holds abc, so this Tab tries the same entry again, now without a handler.
    pressKey(Qt::Key_Tab);
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().at(0).title, u"DataWindow Error"_s);
    QVERIFY(Ui::lastBoxText().contains(u"abc"_s));
    QCOMPARE(cell(host.dw), u"1:qty"_s);

    Ui::type(lineEditor(host.dw), u"42"_s);
    pressKey(Qt::Key_Tab);
    QCOMPARE(ds->item(1, u"qty"_s).toLongLong(), 42);
    // With a value that converts, Tab works again: qty is the last stop of row 1, so the focus
    // goes on to item of row 2.
    QCOMPARE(cell(host.dw), u"2:item"_s);
}

void TestDataWindowControl::checkBoxToggles()
{
    Host host(linesSyntax);
    QVERIFY(host.ready());
    dw::DataStore *ds = host.dw->data();
    fillLines(ds, 1);
    QStringList changes;
    host.dw->itemChanged = [&](int, const QString &column, const QString &data) {
        changes << column + u'=' + data;
        return 0;
    };

    // One click does both things: it makes the cell current and toggles the box. The value was
    // NULL before, and the first toggle stores the "on" value Y.
    clickCell(host.dw, 1, u"done"_s);
    QCOMPARE(ds->getItemString(1, u"done"_s), u"Y"_s);
    // A check box opens no editor; the control itself handles the click and, further down, the
    // space key.
    QVERIFY(!host.dw->editor());
    clickCell(host.dw, 1, u"done"_s);
    QCOMPARE(ds->getItemString(1, u"done"_s), u"N"_s);
    pressKey(Qt::Key_Space);
    QCOMPARE(ds->getItemString(1, u"done"_s), u"Y"_s);
    // The callback receives the stored codes Y and N, not the caption of the box.
    QCOMPARE(changes, (QStringList { u"done=Y"_s, u"done=N"_s, u"done=Y"_s }));

    // A refused change leaves the box as it was.
    host.dw->itemChanged = [](int, const QString &, const QString &) { return 2; };
    pressKey(Qt::Key_Space);
    // Without the refusal, the space key would have turned the Y into N.
    QCOMPARE(ds->getItemString(1, u"done"_s), u"Y"_s);
}

void TestDataWindowControl::dropDownListStoresDataValue()
{
    Host host(linesSyntax);
    QVERIFY(host.ready());
    dw::DataStore *ds = host.dw->data();
    fillLines(ds, 1);
    QStringList changes;
    host.dw->itemChanged = [&](int, const QString &, const QString &data) {
        changes << data;
        return 0;
    };

    clickCell(host.dw, 1, u"way"_s);
    auto *combo = qobject_cast<QComboBox *>(host.dw->editor());
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), u"付费维修"_s);
    // No way has been set, so the first Down selects the first entry and the second Down the next
    // one.
    QTest::keyClick(combo, Qt::Key_Down);
    Ui::settle();
    QTest::keyClick(combo, Qt::Key_Down);
    Ui::settle();
    // Both steps are reported as they happen, without leaving the cell, and they carry the codes F
    // and P, not the labels shown.
    QCOMPARE(changes, (QStringList { u"F"_s, u"P"_s }));
    QCOMPARE(ds->getItemString(1, u"way"_s), u"P"_s);
    const dw::ObjectDef *way = ds->definition().object(u"way"_s);
    // Painting goes the other way and translates the stored P back into its label through the code
    // table.
    QCOMPARE(dwui::displayText(*ds, 1, *way), u"付费维修"_s);
}

void TestDataWindowControl::dropDownDataWindowStoresDataColumn()
{
    Host host(formSyntax, QSize(600, 200));
    QVERIFY(host.ready());
    dw::DataStore *ds = host.dw->data();
    // The child store belongs to the drop-down column and comes from the definition loader. It
    // starts without rows, so the test fills it before opening the editor.
    dw::DataStore *child = ds->getChild(u"sd_name"_s);
    QVERIFY(child);
    const QStringList names { u"华东供应商"_s, u"华南公司"_s, u"西北电子"_s };
    for (int i = 0; i < names.size(); ++i) {
        child->insertRow(0);
        child->setItem(i + 1, u"cust_id"_s, u"C00%1"_s.arg(i + 1));
        child->setItem(i + 1, u"cust_name"_s, names.at(i));
    }
    ds->insertRow(0);
    // Written in the callback, because the script may read the chosen child row at that moment;
    // checking the child afterwards would not prove the order.
    int childRowSeen = 0;
    host.dw->itemChanged = [&](int, const QString &, const QString &) {
        childRowSeen = child->getRow();
        return 0;
    };

    clickCell(host.dw, 1, u"sd_name"_s);
    auto *combo = qobject_cast<QComboBox *>(host.dw->editor());
    QVERIFY(combo);
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(1), u"华南公司"_s);
    // Typed in full, the name is taken as its supplier.
    Ui::type(combo->lineEdit(), u"华南公司"_s);
    pressKey(Qt::Key_Tab);
    // The second name belongs to the second child row, so the code stored is C002 although the
    // name was typed.
    QCOMPARE(ds->getItemString(1, u"sd_name"_s), u"C002"_s);
    QCOMPARE(childRowSeen, 2); // the chosen row is the child's current row when itemchanged runs
    QCOMPARE(dwui::displayText(*ds, 1, *ds->definition().object(u"sd_name"_s)), u"华南公司"_s);

    // Chosen from the list.
    clickCell(host.dw, 1, u"sd_name"_s);
    combo = qobject_cast<QComboBox *>(host.dw->editor());
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), u"华南公司"_s);
    // One step down from the second supplier picks the third, which moves the child's current row
    // with it.
    QTest::keyClick(combo, Qt::Key_Down);
    Ui::settle();
    QCOMPARE(ds->getItemString(1, u"sd_name"_s), u"C003"_s);
    QCOMPARE(child->getRow(), 3);

    // Emptied: NULL.
    Ui::type(combo->lineEdit(), QString());
    pressKey(Qt::Key_Tab);
    // The column has nilisnull set, so an emptied entry becomes NULL and not an empty code.
    QVERIFY(ds->item(1, u"sd_name"_s).isNull());
}

void TestDataWindowControl::dropDownOpensByMouseAndKeys_data()
{
    QTest::addColumn<bool>("dataWindow");   // a drop-down DataWindow, else a drop-down list
    QTest::addColumn<QString>("opener");    // how the list is opened
    QTest::addColumn<bool>("byClick");      // the choice clicked, else Down and Enter
    // Two kinds of drop-down, three ways to open and two ways to choose give twelve rows.
    for (const bool dataWindow : { false, true }) {
        for (const QString &opener : { u"arrow"_s, u"F4"_s, u"Alt+Down"_s }) {
            for (const bool byClick : { true, false }) {
                // addRow() formats its name like printf, so the QString has to be turned into a
                // char pointer.
                QTest::addRow("%s, %s, %s", dataWindow ? "dddw" : "ddlb", qPrintable(opener),
                              byClick ? "click" : "Enter")
                    << dataWindow << opener << byClick;
            }
        }
    }
}

void TestDataWindowControl::dropDownOpensByMouseAndKeys()
{
    QFETCH(bool, dataWindow);
    QFETCH(QString, opener);
    QFETCH(bool, byClick);
    Host host(dataWindow ? formSyntax : linesSyntax, QSize(600, 220));
    QVERIFY(host.ready());
    dw::DataStore *ds = host.dw->data();
    const QString column = dataWindow ? u"sd_name"_s : u"way"_s;
    if (dataWindow) {
        dw::DataStore *child = ds->getChild(u"sd_name"_s);
        QVERIFY(child);
        for (int i = 1; i <= 3; ++i) {
            child->insertRow(0);
            child->setItem(i, u"cust_id"_s, u"C00%1"_s.arg(i));
            child->setItem(i, u"cust_name"_s, u"供应商%1"_s.arg(i));
        }
        ds->insertRow(0);
        // The first choice is set beforehand, so that one Down in the open list lands on the
        // second, the same entry that the click variant picks.
        ds->setItem(1, column, u"C001"_s);
    } else {
        fillLines(ds, 1);
        ds->setItem(1, column, u"F"_s);
    }

    User::clickAt(host.dw, 1, column);
    QWidget *dropDown = host.dw->editor();
    QVERIFY(qobject_cast<QComboBox *>(dropDown));
    // The mouse variant presses the arrow of the combo box; the other two send their key to the
    // editor, which has the focus after the click above.
    if (opener == u"arrow"_s)
        User::click(User::arrowOf(dropDown));
    else if (opener == u"F4"_s)
        User::key(Qt::Key_F4);
    else
        User::key(Qt::Key_Down, Qt::AltModifier);
    // The open list is a window of its own: the editor stays, the list shows the choices.
    QVERIFY(QApplication::activePopupWidget());
    // Opening the list moves the input to another window. The control must not take that for
    // leaving the cell and close the editor under the open list.
    QCOMPARE(host.dw->editor(), dropDown);
    QVERIFY(!User::popupEntry(1).isNull());

    if (byClick) {
        // Entries are counted from 0, so 1 is the second choice: C002 for the suppliers, P for the
        // code table.
        User::click(User::popupEntry(1));
    } else {
        User::key(Qt::Key_Down);
        User::key(Qt::Key_Return);
    }
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(ds->getItemString(1, column), dataWindow ? u"C002"_s : u"P"_s);
    // Choosing closes the list but not the editor, so entry can go on in the same cell.
    QCOMPARE(host.dw->editor(), dropDown);
}

void TestDataWindowControl::acceptTextTakesTheTypedEntry()
{
    Host host(linesSyntax);
    QVERIFY(host.ready());
    dw::DataStore *ds = host.dw->data();
    fillLines(ds, 1);
    clickCell(host.dw, 1, u"item"_s);
    Ui::type(lineEditor(host.dw), u"新"_s);
    // The focus goes elsewhere, as to a button: the entry waits.
    host.after->setFocus();
    Ui::settle();
    // Moving the focus to another widget does not store the entry; the row keeps its old value
    // until acceptText() is called.
    QCOMPARE(ds->getItemString(1, u"item"_s), u"旧1"_s);
    // Called on the store, not on the control: the store has to reach the entry still waiting in
    // the editor.
    QCOMPARE(ds->acceptText(), 1);
    QCOMPARE(ds->getItemString(1, u"item"_s), u"新"_s);

    clickCell(host.dw, 1, u"item"_s);
    host.dw->itemChanged = [](int, const QString &, const QString &) { return 1; };
    Ui::type(lineEditor(host.dw), u"再"_s);
    // An itemChanged answer of 1 makes acceptText() fail with -1, so a caller can tell that the
    // entry was not taken.
    QCOMPARE(ds->acceptText(), -1);
    QCOMPARE(ds->getItemString(1, u"item"_s), u"新"_s);
}

void TestDataWindowControl::disabledControlTakesNoEntry()
{
    Host host(linesSyntax);
    QVERIFY(host.ready());
    dw::DataStore *ds = host.dw->data();
    fillLines(ds, 2);
    clickCell(host.dw, 1, u"item"_s);
    QVERIFY(host.dw->editor());
    host.dw->setEnabled(false);
    Ui::settle();
    // Disabling the control closes an editor that is already open; otherwise typing could go on in
    // it.
    QVERIFY(!host.dw->editor());
    clickCell(host.dw, 2, u"item"_s);
    // The click on row 2 had no effect while the control was disabled, not even on the current
    // row.
    QCOMPARE(ds->getRow(), 1);
    host.dw->setEnabled(true);
    clickCell(host.dw, 2, u"item"_s);
    QCOMPARE(ds->getRow(), 2);
    QVERIFY(host.dw->editor());
}

void TestDataWindowControl::displayOnlyKeepsItsTabStop()
{
    Host host(formSyntax, QSize(600, 200));
    QVERIFY(host.ready());
    dw::DataStore *ds = host.dw->data();
    ds->insertRow(0);
    ds->setItem(1, u"sd_id"_s, u"00001"_s);
    ds->setItem(1, u"sd_status"_s, u"等待处理"_s);
    ds->setItem(1, u"sd_date"_s, QDate(2024, 3, 5));
    // Focus arriving from outside, without a click, puts the control on its first tab stop.
    host.dw->setFocus();
    Ui::settle();
    // sd_id has no tab order; the display-only status and date take the focus, not entries.
    QCOMPARE(cell(host.dw), u"1:sd_status"_s);
    QVERIFY(lineEditor(host.dw));
    // A display-only column gets an editor like the others, but a read-only one.
    QVERIFY(lineEditor(host.dw)->isReadOnly());
    pressKey(Qt::Key_Tab);
    // Two Tabs lead from sd_status over sd_name to sd_date, following the tab values 10, 20 and
    // 30.
    pressKey(Qt::Key_Tab);
    QCOMPARE(cell(host.dw), u"1:sd_date"_s);
    // The editor shows the date in the column's edit format.
    QCOMPARE(lineEditor(host.dw)->text(), u"2024-03-05"_s);
    // The key goes to a read-only editor and has no effect; leaving the cell must then neither
    // store nor reject anything.
    QTest::keyClicks(lineEditor(host.dw), u"x"_s);
    pressKey(Qt::Key_Tab);
    QCOMPARE(ds->getItemDate(1, u"sd_date"_s), QDate(2024, 3, 5));
    // The password is typed masked.
    QCOMPARE(cell(host.dw), u"1:pswd"_s);
    QCOMPARE(lineEditor(host.dw)->echoMode(), QLineEdit::Password);
}

void TestDataWindowControl::gridColumnWidensByDraggingTheHeader()
{
    Host host(linesSyntax);
    QVERIFY(host.ready());
    dw::DataStore *ds = host.dw->data();
    fillLines(ds, 2);
    // Computed separately from the control, with the screen layout, to find the pixel position of
    // the column boundary.
    const dwui::Layout layout = dwui::Layout::forScreen(ds->definition());
    const QList<dwui::GridColumn> columns = dwui::gridColumns(layout);
    QCOMPARE(columns.size(), 7);
    // header is an index into the definition's list of objects, which ties a grid column to its
    // heading.
    QCOMPARE(ds->definition().objects.at(columns.at(1).header).name, u"item_t"_s);
    // Kept from before the drag, as the drag changes the definition itself.
    const int noteX = ds->definition().object(u"note"_s)->x;

    QWidget *vp = host.dw->viewport();
    // The right edge of the item column, at half the height of its heading, is where the drag has
    // to begin.
    const QPoint start(int(std::lround(columns.at(1).boundary)), host.dw->objectRect(0, u"item_t"_s).center().y());
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    // Built by hand so that the event says the left button is held down; a move without a button
    // would not count as dragging.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(35, 0)), vp->mapToGlobal(QPointF(start + QPoint(35, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, start + QPoint(35, 0));
    Ui::settle();

    const int delta = ds->definition().object(u"item"_s)->width - 300;
    // 35 pixels are converted to layout units by dividing by the pixels per unit. Two units of
    // slack cover the rounding to whole pixels.
    QVERIFY2(std::abs(delta - int(std::lround(35 / layout.x(1)))) <= 2, qPrintable(QString::number(delta)));
    QCOMPARE(ds->describe(u"item_t.width"_s).toInt(), 300 + delta);
    // Everything to the right moves by as much as the column has grown: with a growth of 160, item
    // would be 460 wide and note would start at 606 instead of 446. line_no, on the left, stays at
    // 9.
    QCOMPARE(ds->definition().object(u"note"_s)->x, noteX + delta);
    QCOMPARE(ds->definition().object(u"note_t"_s)->x, noteX + delta);
    QCOMPARE(ds->definition().object(u"line_no"_s)->x, 9);
}

void TestDataWindowControl::zoomScalesTheContent()
{
    Host host(linesSyntax);
    QVERIFY(host.ready());
    fillLines(host.dw->data(), 2);
    const QRect before = host.dw->objectRect(2, u"item"_s);
    // modify() returns an empty text on success, otherwise an error text.
    QCOMPARE(host.dw->data()->modify(u"DataWindow.Zoom=200"_s), QString());
    const QRect after = host.dw->objectRect(2, u"item"_s);
    // Rectangles are rounded to whole pixels at both scales, so an exact doubling cannot be
    // expected.
    QVERIFY(std::abs(after.width() - 2 * before.width()) <= 2);
    QVERIFY(std::abs(after.top() - 2 * before.top()) <= 3);

    QCOMPARE(host.dw->data()->modify(u"DataWindow.Zoom=1000"_s), QString());
    // A rounding error of one pixel in the first measurement counts tenfold here, hence the wider
    // margin.
    QVERIFY(std::abs(host.dw->objectRect(2, u"item"_s).width() - 10 * before.width()) <= 10);
    // Paints the content once at the largest scale; the picture itself is not examined.
    host.dw->grab();
    // A definition text may carry any int as its scale: the layout keeps to the largest, and
    // the fonts grow with it without overflowing.
    dw::Definition scaled = host.dw->data()->definition();
    // Set on a copy of the definition, so the control keeps its own scale.
    scaled.zoom = std::numeric_limits<int>::max();
    const dwui::Layout layout(scaled, 96, 96, scaled.zoom);
    QCOMPARE(layout.zoom(), dw::MaxZoom);
    dw::Font font;
    font.size = 5000000;
    // Even with the scale held at its maximum, the point size grows tenfold, from 5,000,000 to
    // 50,000,000, and has to come out exactly.
    QCOMPARE(dwui::objectFont(font, layout).pointSizeF(), 5e7);
}

void TestDataWindowControl::manyRowsScrollAndRedraw()
{
    Host host(linesSyntax);
    QVERIFY(host.ready());
    dw::DataStore *ds = host.dw->data();
    // Painting is switched off while the rows are added, so that 100000 insertions do not each
    // cause a repaint.
    host.dw->setRedraw(false);
    QVERIFY(!host.dw->viewport()->updatesEnabled());
    for (int r = 1; r <= 100000; ++r)
        ds->insertRow(0);
    ds->setItem(100000, u"item"_s, u"末行"_s);
    QCOMPARE(host.dw->setRedraw(true), 1);
    QVERIFY(host.dw->viewport()->updatesEnabled());

    // Both spies start after the filling, so what they count comes from the jump alone.
    QSignalSpy scrolled(host.dw, &DataWindowControl::scrollVertical);
    QSignalSpy rowFocus(host.dw, &DataWindowControl::rowFocusChanged);
    // The target lies far past the end; the store stops at the last row, 100000.
    ds->scrollToRow(9999999);
    Ui::settle();
    QCOMPARE(ds->getRow(), 100000);
    // The jump over all those rows counts as one change of the current row, not one per row
    // passed.
    QCOMPARE(rowFocus.count(), 1);
    QVERIFY(!scrolled.isEmpty());
    const QRect last = host.dw->objectRect(100000, u"item"_s);
    // The whole cell has to be inside the viewport; a last row cut off at the lower edge would
    // fail. The message gives the cell rectangle and the viewport size.
    QVERIFY2(host.dw->viewport()->rect().contains(last), qPrintable(u"%1,%2 %3x%4 in %5x%6"_s.arg(last.x()).arg(last.y()).arg(last.width()).arg(last.height()).arg(host.dw->viewport()->width()).arg(host.dw->viewport()->height())));
    int row = 0;
    // The reverse of objectRect(): a point inside the cell must lead back to the same object and
    // row.
    QCOMPARE(host.dw->objectAt(last.center(), &row).name, u"item"_s);
    QCOMPARE(row, 100000);
    QVERIFY(host.dw->verticalScrollBar()->isVisible());
    Ui::grab(host.dw, u"grid_last_rows"_s);
}

void TestDataWindowControl::grabGridAndForm()
{
    Host grid(linesSyntax, QSize(480, 200));
    QVERIFY(grid.ready());
    dw::DataStore *ds = grid.dw->data();
    fillLines(ds, 4);
    // Row 2 gets a reference so that its note can be entered, and the click below then opens an
    // editor for the picture. The other rows stay mostly empty for contrast.
    ds->setItem(2, u"ref"_s, u"R0000002"_s);
    ds->setItem(2, u"note"_s, u"外壳破损"_s);
    ds->setItem(2, u"done"_s, u"Y"_s);
    ds->setItem(2, u"way"_s, u"P"_s);
    // Selected without being current, so the picture shows the highlight and the open editor on
    // different rows.
    ds->selectRow(3, true);
    clickCell(grid.dw, 2, u"note"_s);
    Ui::grab(grid.dw, u"grid"_s);

    Host form(formSyntax, QSize(640, 160));
    QVERIFY(form.ready());
    dw::DataStore *fs = form.dw->data();
    dw::DataStore *child = fs->getChild(u"sd_name"_s);
    // The form stores just the code C001; this child row supplies the name to be shown for it.
    child->insertRow(0);
    child->setItem(1, u"cust_id"_s, u"C001"_s);
    child->setItem(1, u"cust_name"_s, u"华东供应商"_s);
    fs->insertRow(0);
    fs->setItem(1, u"sd_id"_s, u"00012"_s);
    fs->setItem(1, u"sd_status"_s, u"等待处理"_s);
    fs->setItem(1, u"sd_name"_s, u"C001"_s);
    fs->setItem(1, u"sd_date"_s, QDate(2024, 3, 5));
    fs->setItem(1, u"pswd"_s, u"secret"_s);
    fs->setItem(1, u"mbill"_s, u"Y"_s);
    clickCell(form.dw, 1, u"sd_name"_s);
    // The picture is meant to show the drop-down with its editor open.
    QVERIFY(form.dw->editor());
    Ui::grab(form.dw, u"freeform"_s);
    // Nothing of the control's painting is clipped away: every object lies inside the grab.
    const QRect area = form.dw->viewport()->rect();
    for (const dw::ObjectDef &o : fs->definition().objects)
        QVERIFY2(area.contains(form.dw->objectRect(1, o.name)), qPrintable(o.name));
}

void TestDataWindowControl::textAsWideAsItsBoxIsWhole_data()
{
    QTest::addColumn<QString>("object");
    // The rows name objects of the definition created in the test below: a text and a date column.
    QTest::newRow("four characters at 12 points in 293 units") << u"t_1"_s;
    QTest::newRow("a date in a 300-unit column") << u"d"_s;
}

namespace {

// The ink an object leaves in a picture of its band, black on white, and the rightmost
// column it reaches.
struct Ink
{
    // Sum of the darkness of the pixels looked at, from 0 for white to 255 for black.
    double amount = 0;
    // Stays -1 when no pixel is dark enough to count.
    int right = -1;
};

// Paints row 1 of the detail band straight into an image, without a control or window. The object
// must exist in the definition, since the result of the lookup is used without a check.
Ink inkOf(const dw::DataStore &ds, const QString &object)
{
    const dwui::Layout layout = dwui::Layout::forScreen(ds.definition());
    QImage image(800, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    dwui::paintBand(painter, ds, layout, { dwui::Band::Detail }, 1, QPointF(0, 0));
    // Painting has to be finished before the pixels are read.
    painter.end();
    // The search area reaches beyond the box, far to the right and a little on the other sides, so
    // that ink running over the edge is counted too. It is then cut to the image, because pixel()
    // needs valid coordinates.
    const QRect box = layout.objectRect(*ds.definition().object(object)).toAlignedRect()
                          .adjusted(-4, -8, 800, 8).intersected(image.rect());
    Ink ink;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const int dark = 255 - qGray(image.pixel(x, y));
            ink.amount += dark;
            // Faint pixels from smoothed edges add to the amount but do not move the right end,
            // which would otherwise depend on barely visible grey.
            if (dark > 64)
                ink.right = qMax(ink.right, x);
        }
    }
    return ink;
}

} // namespace

void TestDataWindowControl::textAsWideAsItsBoxIsWhole()
{
    QFETCH(QString, object);
    // Boxes that hold their text exactly, as the help page's labels and the lists' date
    // columns do; drawn again in boxes far wider, the text must leave no more ink.
    dw::DataStore ds;
    // create() returns 1 when the definition was read.
    QCOMPARE(ds.create(uR"json({
      "style": "freeform", "color": 16777215,
      "table": { "columns": [ { "name": "d", "type": "date" } ] },
      "bands": { "detail": 300 },
      "objects": [
        { "type": "text", "name": "t_1", "x": 0, "y": 8, "width": 293, "height": 72, "text": "发货完成",
          "font": { "face": "宋体", "size": 12 }, "color": "0", "background": "536870912" },
        { "type": "column", "name": "d", "column": "d", "x": 0, "y": 120, "width": 300, "height": 64,
          "font": { "face": "宋体", "size": 10 }, "color": "0", "background": "536870912" }
      ]
    })json"_s), 1);
    ds.insertRow(0);
    ds.setItem(1, u"d"_s, QDate(2027, 1, 1));
    const Ink fitted = inkOf(ds, object);
    // The same store is drawn again with just this object widened, so any difference in ink comes
    // from the width of the box.
    QCOMPARE(ds.modify(object + u".width=1200"_s), QString());
    const Ink wide = inkOf(ds, object);
    // Guards the comparison below: two blank pictures would have equal amounts and pass.
    QVERIFY(wide.amount > 0);
    // Two percent of slack allows for small differences in smoothing; a clipped or missing
    // character would cost far more.
    QVERIFY2(fitted.amount >= 0.98 * wide.amount, qPrintable(u"%1 of %2"_s.arg(fitted.amount).arg(wide.amount)));
    // Its last character ends where it ends in the wide box, but for the air at the left end.
    QVERIFY2(fitted.right >= wide.right - 2, qPrintable(u"%1 against %2"_s.arg(fitted.right).arg(wide.right)));
}

// Widgets need a full QApplication, unlike tests that manage without a GUI.
QTEST_MAIN(TestDataWindowControl)
#include "tst_datawindow_control.moc"
