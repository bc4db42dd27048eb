/*
 * Drives the repair order editor through its real window and then compares three places: the
 * panel, the message boxes shown and the rplreg table. A test stores orders with addOrder(), opens
 * the editor by menu or openEditor(), types and clicks, then reads the row back through stored().
 * A successful save or void closes the editor, so isOpen() doubles as the sign of success. The
 * session is rebuilt around each test function and data row, and the counts of rows and boxes rely
 * on that fresh start.
 */
#include "common/globals.h"
#include "common/menu_item.h"
#include "repair/w_rpl_edit.h"
#include "repair/w_select_cust.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "test_session.h"
#include "ui_driver.h"
#include "user_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The customer and item columns that lock once an order has moved on from 等待处理. They are open on a
// new order, on a waiting one and on one without a status; the remark and the collector are not
// among them and stay unprotected throughout.
const QStringList fixedColumns = { u"cust_name"_s, u"cust_addr"_s, u"cust_tele"_s, u"cust_fax"_s,
                                   u"cust_lman"_s, u"rpl_name"_s,  u"rpl_specs"_s, u"rpl_prdid"_s };

// Gives the two digits an order number starts with, taken from the system clock: 2027 gives "27".
// Tests that go through the editor need it because the editor numbers by the current date, while
// numbering() passes its own dates.
QString thisYear()
{
    return QString::number(QDate::currentDate().year()).right(2);
}

// Asks about row 1, since rows count from 1 and the editor holds a single order. This is the
// column's own protection; a closed order is shut off by disabling the whole panel, which this
// does not report.
bool isProtected(w_rpl_edit *editor, const QString &column)
{
    const dw::DataStore *ds = editor->dw_1->data();
    return ds->isProtected(1, ds->columnNumber(column));
}

// Reads what the panel holds, which may differ from the table until a save succeeds. Tests that
// must tell NULL from an empty text ask item(1, column).isNull() on the data instead.
QString item(w_rpl_edit *editor, const QString &column)
{
    return editor->dw_1->data()->getItemString(1, column);
}

} // namespace

// Qt Test runs the private slots one by one, with init() before and cleanup() after each, and
// repeats a slot for each row its _data partner adds. The helpers in the private section are not
// slots, so they are not run as tests.
class TstRplEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void numbering_data();
    void numbering();
    void newOrderFromMenu();
    void numbersRunOut();
    void saveChecks_data();
    void saveChecks();
    void saveInsertsOrder();
    void numberTakenMeanwhile();
    void saveFailureKeepsWindow();
    void existingOrderByStatus_data();
    void existingOrderByStatus();
    void editExistingUpdates();
    void receiveAndClose();
    void statusActionsRefused();
    void copyIntoNewOrder();
    void voidOrder();
    void voidFailure();
    void changedByAnotherDesk_data();
    void changedByAnotherDesk();
    void pickCustomer();
    void pickedCustomerWinsOverTypedName();

private:
    // Opens by parameter without passing through the menu: "new" for a fresh order, otherwise the
    // number of a stored one. The window is looked up afterwards instead of assumed, so callers
    // check the pointer before using it.
    w_rpl_edit *openEditor(const QString &parameter)
    {
        WindowManager::instance().open<w_rpl_edit>(parameter);
        Ui::settle();
        return WindowManager::instance().find<w_rpl_edit>();
    }
    bool isOpen() { return WindowManager::instance().find<w_rpl_edit>() != nullptr; }
    // Stores an order with the same customer and model each time, so tests can expect 甲公司 or 甲路1号
    // without passing them in. The remark, the dates and the collector are left out of the insert.
    // A failed QVERIFY returns from this helper alone; the calling test is marked failed but runs
    // on.
    void addOrder(const QString &id, const QString &status, const QString &name = u"显示器"_s)
    {
        QVERIFY(m_session->db().exec(
            u"INSERT INTO rplreg (rpl_id, rpl_name, rpl_specs, rpl_status, rpl_way, cust_name, cust_addr, "
            "cust_tele, cust_fax, cust_lman) VALUES (?, ?, 'M-1', ?, '免费保修', '甲公司', '甲路1号', '111', '222', '张三')"_s,
            { id, name, status }));
    }
    // The number is bound, but a column name cannot be a bound value, so it is joined into the
    // text; pass literal column names. For an order that is not in the table the result is an
    // invalid variant, which voidOrder() uses to tell a deleted row from a NULL column.
    QVariant stored(const QString &id, const QString &column)
    {
        return m_session->db().value(u"SELECT "_s + column + u" FROM rplreg WHERE rpl_id = ?"_s, { id });
    }
    // Enters the four values the save insists on, so that tests about later stages of a save are
    // not stopped by its checks. The customer is 乙公司, distinct from the 甲公司 of addOrder().
    void fillRequired(w_rpl_edit *editor)
    {
        Ui::typeInto(editor->dw_1, u"rpl_name"_s, u"硬盘"_s);
        Ui::typeInto(editor->dw_1, u"rpl_specs"_s, u"HD-2"_s);
        Ui::typeInto(editor->dw_1, u"cust_lman"_s, u"李四"_s);
        Ui::typeInto(editor->dw_1, u"cust_name"_s, u"乙公司"_s);
    }

    // Created in init() and dropped in cleanup(). Tests read and change the table through its
    // db(), beside the editor, which is how they play the part of another desk.
    std::unique_ptr<TestSession> m_session;
};

// Starting the scripted messages here gives each test an empty list of boxes, so a size of 1 or 2
// counts that test's own. Without a valid session and a login the test itself is not run.
void TstRplEdit::init()
{
    Ui::scriptMessages();
    m_session = std::make_unique<TestSession>();
    QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
    QVERIFY(m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword));
}

// Windows are closed before the session goes, because a test that stops at a failed check can
// leave an editor open on that session's data.
void TstRplEdit::cleanup()
{
    Ui::closeAllWindows();
    m_session.reset();
}

// A number is two year digits and a six digit sequence, continued from the highest one stored for
// that year. With 27000122, 27000123 and 26999999 stored, a 2027 date gives 27000124: the larger
// sequence of 26 plays no part. After 27999999 there is no seventh digit to carry into, so the
// answer is a null string.
void TstRplEdit::numbering_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("expected");
    const QDate d2027(2027, 3, 1);
    QTest::newRow("first ever") << QStringList {} << d2027 << u"27000001"_s;
    QTest::newRow("first of the year") << QStringList { u"26999998"_s, u"26000005"_s } << d2027 << u"27000001"_s;
    QTest::newRow("continues") << QStringList { u"27000122"_s, u"27000123"_s, u"26999999"_s } << d2027 << u"27000124"_s;
    QTest::newRow("carries a digit") << QStringList { u"27000999"_s } << d2027 << u"27001000"_s;
    QTest::newRow("year prefix 04") << QStringList { u"04000041"_s, u"27000001"_s } << QDate(2004, 12, 31) << u"04000042"_s;
    QTest::newRow("sequence used up") << QStringList { u"27999999"_s } << d2027 << QString();
}

void TstRplEdit::numbering()
{
    QFETCH(QStringList, stored);
    QFETCH(QDate, today);
    QFETCH(QString, expected);
    for (const QString &id : stored)
        addOrder(id, u"等待处理"_s);
    const QString number = w_rpl_edit::wf_new_rpl_id(today);
    QCOMPARE(number, expected);
    // QString treats a null and an empty string as equal, so the comparison above would accept
    // either one. This line insists on null when the sequence is used up.
    QCOMPARE(number.isNull(), expected.isNull());
}

// Follows the menu item along with the editor: it is disabled while the editor is open and comes
// back when the editor closes, whether the order was new or stored.
void TstRplEdit::newOrderFromMenu()
{
    MenuItem *menuItem = m_menu->item(u"m_业务处理.m_新建返修单"_s);
    QVERIFY(menuItem);
    menuItem->trigger();
    Ui::settle();
    w_rpl_edit *editor = WindowManager::instance().find<w_rpl_edit>();
    QVERIFY(editor);
    QVERIFY(!menuItem->isEnabled());
    QCOMPARE(editor->windowTitle(), u"新建返修单"_s);
    const dw::DataStore *ds = editor->dw_1->data();
    QCOMPARE(ds->rowCount(), 1);
    QCOMPARE(item(editor, u"rpl_id"_s), thisYear() + u"000001"_s);
    QCOMPARE(item(editor, u"rpl_way"_s), u"免费保修"_s);
    QCOMPARE(item(editor, u"rpl_status"_s), u"等待处理"_s);
    QCOMPARE(ds->getItemDate(1, u"rpl_ldate"_s), QDate::currentDate());
    // These columns must start as NULL and not as empty texts, which is why the raw item is tested
    // here and not its string.
    for (const QString &column : { u"rpl_sdate"_s, u"rpl_rdate"_s, u"rpl_result"_s, u"cust_tman"_s, u"cust_lman"_s })
        QVERIFY2(ds->item(1, column).isNull(), qPrintable(column));
    QVERIFY(!editor->cb_3->isEnabled());
    for (QPushButton *b : { editor->cb_1, editor->cb_2, editor->cb_4, editor->cb_5, editor->cb_6, editor->cb_7 })
        QVERIFY2(b->isEnabled(), qPrintable(b->text()));
    for (const QString &column : fixedColumns)
        QVERIFY(!isProtected(editor, column));
    // The number on screen is a proposal. Opening the editor writes no row, so another desk can
    // still take the same number.
    QCOMPARE(m_session->db().count(u"rplreg"_s), 0);
    Ui::grab(editor, u"rpl_edit_new"_s);

    // The open editor comes to the front for a second menu click; 退出 drops it unsaved and
    // gives the item back.
    Ui::click(editor->cb_2);
    Ui::settle();
    QVERIFY(!isOpen());
    QVERIFY(menuItem->isEnabled());
    QCOMPARE(m_session->db().count(u"rplreg"_s), 0);

    // Closing an editor for a stored order enables the item too.
    addOrder(u"27000001"_s, u"等待处理"_s);
    // openEditor() goes past the menu, so the item would still be enabled from before. Disabling
    // it by hand makes the later check prove that closing the editor enabled it.
    menuItem->setEnabled(false);
    editor = openEditor(u"27000001"_s);
    QVERIFY(editor);
    editor->close();
    Ui::settle();
    QVERIFY(menuItem->isEnabled());
    QVERIFY(Ui::boxes().isEmpty());
}

void TstRplEdit::numbersRunOut()
{
    // A year whose sequence is used up refuses a new order before anything is typed, from
    // the menu and from 复制开单.
    addOrder(thisYear() + u"999999"_s, u"等待处理"_s);
    MenuItem *menuItem = m_menu->item(u"m_业务处理.m_新建返修单"_s);
    menuItem->trigger();
    Ui::settle();
    QVERIFY(!isOpen());
    QVERIFY(menuItem->isEnabled());
    const QString notice = u"本年度的返修单编号已经用完,不能再新建返修单"_s;
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().at(0).title, u"提示"_s);
    QCOMPARE(Ui::lastBoxText(), notice);

    w_rpl_edit *editor = openEditor(thisYear() + u"999999"_s);
    QVERIFY(editor);
    Ui::click(editor->cb_3);
    Ui::settle();
    QCOMPARE(Ui::boxes().size(), 2);
    QCOMPARE(Ui::lastBoxText(), notice);
    // A refused copy must leave the panel on the order it was showing, not on a half-built new
    // one.
    QCOMPARE(item(editor, u"rpl_id"_s), thisYear() + u"999999"_s);
    QCOMPARE(m_session->db().count(u"rplreg"_s), 1);
}

// Each row fills some columns and names the first gap the save should report. The order is item
// name, model, staff member, customer name. An address does not stand in for the customer name,
// and with customer and staff filled the item name is still asked for first.
void TstRplEdit::saveChecks_data()
{
    QTest::addColumn<QStringList>("filled");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing entered") << QStringList {} << u"请填写返修品名称"_s;
    QTest::newRow("no model") << QStringList { u"rpl_name"_s } << u"请填写规格型号"_s;
    QTest::newRow("no staff member") << QStringList { u"rpl_name"_s, u"rpl_specs"_s } << u"请填写业务受理人"_s;
    QTest::newRow("no customer") << QStringList { u"rpl_name"_s, u"rpl_specs"_s, u"cust_lman"_s, u"cust_addr"_s }
                                 << u"请填写客户名称"_s;
    QTest::newRow("only the customer") << QStringList { u"cust_name"_s, u"cust_lman"_s } << u"请填写返修品名称"_s;
}

void TstRplEdit::saveChecks()
{
    QFETCH(QStringList, filled);
    QFETCH(QString, text);
    w_rpl_edit *editor = openEditor(u"new"_s);
    QVERIFY(editor);
    for (const QString &column : filled)
        Ui::typeInto(editor->dw_1, column, u"x"_s);
    Ui::click(editor->cb_1);
    Ui::settle();
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().constLast().title, u"提示"_s);
    QCOMPARE(Ui::lastBoxText(), text);
    QVERIFY(isOpen());
    QCOMPARE(m_session->db().count(u"rplreg"_s), 0);
}

void TstRplEdit::saveInsertsOrder()
{
    // A closed order counts for numbering like any other: with 000007 stored, the new order is
    // offered 000008.
    addOrder(thisYear() + u"000007"_s, u"已经结单"_s);
    w_rpl_edit *editor = openEditor(u"new"_s);
    QVERIFY(editor);
    const QString number = thisYear() + u"000008"_s;
    QCOMPARE(item(editor, u"rpl_id"_s), number);
    // Blanks are an entry: an item name of blanks passes.
    Ui::typeInto(editor->dw_1, u"rpl_name"_s, u"  "_s);
    Ui::typeInto(editor->dw_1, u"rpl_specs"_s, u"HD-2"_s);
    Ui::typeInto(editor->dw_1, u"cust_lman"_s, u"李四"_s);
    Ui::typeInto(editor->dw_1, u"cust_name"_s, u"乙公司"_s);
    Ui::typeInto(editor->dw_1, u"rpl_descrip"_s, u"不通电"_s);
    Ui::click(editor->cb_1);
    Ui::settle();
    QVERIFY(Ui::boxes().isEmpty());
    QVERIFY(!isOpen());
    QCOMPARE(stored(number, u"rpl_name"_s).toString(), u"  "_s);
    QCOMPARE(stored(number, u"rpl_status"_s).toString(), u"等待处理"_s);
    QCOMPARE(stored(number, u"rpl_way"_s).toString(), u"免费保修"_s);
    QCOMPARE(stored(number, u"rpl_ldate"_s).toDate(), QDate::currentDate());
    QCOMPARE(stored(number, u"rpl_descrip"_s).toString(), u"不通电"_s);
    // The receive date and the result belong to later stages, so a plain save must leave them NULL
    // instead of storing blanks.
    QVERIFY(stored(number, u"rpl_rdate"_s).isNull());
    QVERIFY(stored(number, u"rpl_result"_s).isNull());
    QVERIFY(m_menu->item(u"m_业务处理.m_新建返修单"_s)->isEnabled());
}

void TstRplEdit::numberTakenMeanwhile()
{
    // Another desk stores the proposed number first: the order is stored under the next free
    // number, with what was typed, and the user is told that number before the editor closes.
    w_rpl_edit *editor = openEditor(u"new"_s);
    QVERIFY(editor);
    const QString number = item(editor, u"rpl_id"_s);
    addOrder(number, u"等待处理"_s, u"别处"_s);
    fillRequired(editor);
    bool openAtNotice = false;
    // The box is shown in the middle of the save, so its timing can be caught only from inside
    // this callback. By the time settle() returns the editor is gone and could no longer be asked.
    // The callback refers to local variables, which is why it is removed right after the click.
    MessageService::instance().setObserver([&](const MessageService::Shown &) { openAtNotice = !editor->isClosing(); });
    Ui::click(editor->cb_1);
    MessageService::instance().setObserver({});
    Ui::settle();
    QVERIFY(openAtNotice);
    QVERIFY(!isOpen());
    // Works out the successor without calling the numbering code: the year digits are kept and the
    // rest is raised by one and padded to six places, so 27000001 becomes 27000002. Without the
    // padding the sequence would lose its leading zeros.
    const QString next = number.left(2) + QString::number(number.right(6).toInt() + 1).rightJustified(6, u'0');
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().constFirst().title, u"提示"_s);
    QCOMPARE(Ui::lastBoxText(), u"单据编号%1已被其他用户使用,此单据已保存为编号%2"_s.arg(number, next));
    QCOMPARE(stored(next, u"rpl_name"_s).toString(), u"硬盘"_s);
    QCOMPARE(stored(number, u"rpl_name"_s).toString(), u"别处"_s);
}

void TstRplEdit::saveFailureKeepsWindow()
{
    // The database refuses the insert: its report, then the warning; the entries stay.
    w_rpl_edit *editor = openEditor(u"new"_s);
    QVERIFY(editor);
    const QString number = item(editor, u"rpl_id"_s);
    // Makes the database turn down inserts into rplreg, a failure unrelated to a number already in
    // use. The save must then stop and keep the proposed number, unlike in numberTakenMeanwhile(),
    // where it moves to the next one.
    QVERIFY(m_session->db().refuse(u"rplreg"_s, u"INSERT"_s, u"rplreg_refuse"_s));
    fillRequired(editor);
    Ui::click(editor->cb_1);
    Ui::settle();
    QCOMPARE(Ui::boxes().size(), 2);
    QVERIFY(!Ui::boxes().constFirst().text.isEmpty());
    QCOMPARE(Ui::boxes().constLast().title, u"警告"_s);
    QCOMPARE(Ui::lastBoxText(), u"在保存数据时产生错误,请与开发商联系"_s);
    QVERIFY(isOpen());
    QCOMPARE(item(editor, u"rpl_id"_s), number);
    QCOMPARE(item(editor, u"rpl_name"_s), u"硬盘"_s);
    QCOMPARE(m_session->db().count(u"rplreg"_s), 0);
}

// "fixed" means the customer and item columns are locked, "closed" that the whole panel is off. A
// closed order is both; an order without a status behaves like a waiting one.
void TstRplEdit::existingOrderByStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<bool>("closed");
    QTest::newRow("等待处理") << u"等待处理"_s << false << false;
    QTest::newRow("正在返修") << u"正在返修"_s << true << false;
    QTest::newRow("等待结单") << u"等待结单"_s << true << false;
    QTest::newRow("已经结单") << u"已经结单"_s << true << true;
    QTest::newRow("no status") << QString() << false << false;
}

void TstRplEdit::existingOrderByStatus()
{
    QFETCH(QString, status);
    QFETCH(bool, fixed);
    QFETCH(bool, closed);
    addOrder(u"26000003"_s, status);
    w_rpl_edit *editor = openEditor(u"26000003"_s);
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), u"编辑返修单"_s);
    QCOMPARE(item(editor, u"cust_name"_s), u"甲公司"_s);
    QVERIFY(!editor->cb_5->isEnabled());
    QVERIFY(editor->cb_3->isEnabled());
    QVERIFY(editor->cb_1->isEnabled());
    QVERIFY(editor->cb_2->isEnabled());
    for (const QString &column : fixedColumns)
        QCOMPARE(isProtected(editor, column), fixed);
    // True even for a closed order: there the columns themselves stay unprotected and the disabled
    // panel, checked below, is what stops typing.
    QVERIFY(!isProtected(editor, u"rpl_rmk"_s));
    QVERIFY(!isProtected(editor, u"cust_tman"_s));
    QCOMPARE(editor->dw_1->isEnabled(), !closed);
    for (QPushButton *b : { editor->cb_4, editor->cb_6, editor->cb_7 })
        QCOMPARE(b->isEnabled(), !closed);
    if (fixed)
        Ui::grab(editor, u"rpl_edit_"_s + (closed ? u"closed"_s : u"fixed"_s));

    // A closed order has nothing to write: its save passes the checks and just closes.
    if (closed) {
        Ui::click(editor->cb_1);
        Ui::settle();
        QVERIFY(!isOpen());
        QVERIFY(Ui::boxes().isEmpty());
    }
}

void TstRplEdit::editExistingUpdates()
{
    addOrder(u"26000004"_s, u"等待处理"_s);
    w_rpl_edit *editor = openEditor(u"26000004"_s);
    QVERIFY(editor);
    // 客户选择 is off, but the customer can still be typed.
    Ui::typeInto(editor->dw_1, u"cust_name"_s, u"丙公司"_s);
    Ui::typeInto(editor->dw_1, u"rpl_rmk"_s, u"加急"_s);
    Ui::click(editor->cb_1);
    Ui::settle();
    QVERIFY(!isOpen());
    QVERIFY(Ui::boxes().isEmpty());
    QCOMPARE(stored(u"26000004"_s, u"cust_name"_s).toString(), u"丙公司"_s);
    QCOMPARE(stored(u"26000004"_s, u"rpl_rmk"_s).toString(), u"加急"_s);
    QCOMPARE(stored(u"26000004"_s, u"rpl_status"_s).toString(), u"等待处理"_s);
    QCOMPARE(m_session->db().count(u"rplreg"_s), 1);
}

// Walks one order through its last two steps. cb_6 turns 正在返修 into 等待结单 and sets the receive date;
// cb_7 turns 等待结单 into 已经结单. Both save and close the editor themselves, so the order has to be
// opened again in between and the second step works on what was stored.
void TstRplEdit::receiveAndClose()
{
    addOrder(u"26000005"_s, u"正在返修"_s);
    w_rpl_edit *editor = openEditor(u"26000005"_s);
    QVERIFY(editor);
    Ui::click(editor->cb_6);
    Ui::settle();
    QVERIFY(Ui::boxes().isEmpty());
    QVERIFY(!isOpen());
    QCOMPARE(stored(u"26000005"_s, u"rpl_status"_s).toString(), u"等待结单"_s);
    QCOMPARE(stored(u"26000005"_s, u"rpl_rdate"_s).toDate(), QDate::currentDate());

    // Closing needs a collector that is more than blanks.
    editor = openEditor(u"26000005"_s);
    QVERIFY(editor);
    Ui::typeInto(editor->dw_1, u"cust_tman"_s, u"   "_s);
    Ui::click(editor->cb_7);
    Ui::settle();
    QCOMPARE(Ui::lastBoxText(), u"请填写取货人"_s);
    // The missing collector is found before the status is touched, so the same button works once a
    // name is entered. A receive whose save fails behaves differently, as statusActionsRefused()
    // shows.
    QCOMPARE(item(editor, u"rpl_status"_s), u"等待结单"_s);
    QVERIFY(isOpen());
    Ui::typeInto(editor->dw_1, u"cust_tman"_s, u"王五"_s);
    Ui::click(editor->cb_7);
    Ui::settle();
    QVERIFY(!isOpen());
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(stored(u"26000005"_s, u"rpl_status"_s).toString(), u"已经结单"_s);
    QCOMPARE(stored(u"26000005"_s, u"cust_tman"_s).toString(), u"王五"_s);
    QCOMPARE(stored(u"26000005"_s, u"rpl_rdate"_s).toDate(), QDate::currentDate());
}

void TstRplEdit::statusActionsRefused()
{
    // On a new, unsaved order neither action applies.
    w_rpl_edit *editor = openEditor(u"new"_s);
    QVERIFY(editor);
    Ui::click(editor->cb_6);
    QCOMPARE(Ui::lastBoxText(), u"非正在返修状态,按键无效"_s);
    Ui::click(editor->cb_7);
    QCOMPARE(Ui::lastBoxText(), u"非等待结单状态,按键无效"_s);
    editor->close();
    Ui::settle();

    // A receive whose save fails keeps the new status in the panel unwritten; a second press
    // is refused.
    addOrder(u"26000006"_s, u"正在返修"_s);
    // addOrder() always stores an item name, so it is cleared here to make the save's own check
    // fail after cb_6 has already changed the status in the panel.
    QVERIFY(m_session->db().exec(u"UPDATE rplreg SET rpl_name = NULL WHERE rpl_id = '26000006'"_s));
    editor = openEditor(u"26000006"_s);
    QVERIFY(editor);
    Ui::click(editor->cb_6);
    Ui::settle();
    QCOMPARE(Ui::lastBoxText(), u"请填写返修品名称"_s);
    QCOMPARE(item(editor, u"rpl_status"_s), u"等待结单"_s);
    QCOMPARE(stored(u"26000006"_s, u"rpl_status"_s).toString(), u"正在返修"_s);
    QVERIFY(stored(u"26000006"_s, u"rpl_rdate"_s).isNull());
    Ui::click(editor->cb_6);
    QCOMPARE(Ui::lastBoxText(), u"非正在返修状态,按键无效"_s);
    // Two refusals on the new order and two on the stored one. The count also shows that closing
    // the unsaved new order raised no box.
    QCOMPARE(Ui::boxes().size(), 4);
}

// The copy takes over the customer's name, address, telephone and fax. Staff member, item, model
// and remark start empty, and number, status, way and date are those of a new order. The remark
// typed just before the copy is dropped, so it must reach neither the copy nor the source.
void TstRplEdit::copyIntoNewOrder()
{
    addOrder(u"26000009"_s, u"等待结单"_s);
    addOrder(thisYear() + u"000002"_s, u"等待处理"_s);
    w_rpl_edit *editor = openEditor(u"26000009"_s);
    QVERIFY(editor);
    Ui::typeInto(editor->dw_1, u"rpl_rmk"_s, u"不保存"_s);
    Ui::click(editor->cb_3);
    Ui::settle();
    QCOMPARE(editor->windowTitle(), u"新建返修单"_s);
    const dw::DataStore *ds = editor->dw_1->data();
    QCOMPARE(ds->rowCount(), 1);
    QCOMPARE(item(editor, u"rpl_id"_s), thisYear() + u"000003"_s);
    QCOMPARE(item(editor, u"rpl_status"_s), u"等待处理"_s);
    QCOMPARE(item(editor, u"rpl_way"_s), u"免费保修"_s);
    QCOMPARE(ds->getItemDate(1, u"rpl_ldate"_s), QDate::currentDate());
    QCOMPARE(item(editor, u"cust_name"_s), u"甲公司"_s);
    QCOMPARE(item(editor, u"cust_addr"_s), u"甲路1号"_s);
    QCOMPARE(item(editor, u"cust_tele"_s), u"111"_s);
    QCOMPARE(item(editor, u"cust_fax"_s), u"222"_s);
    for (const QString &column : { u"cust_lman"_s, u"rpl_name"_s, u"rpl_specs"_s, u"rpl_rmk"_s })
        QVERIFY2(ds->item(1, column).isNull(), qPrintable(column));
    for (const QString &column : fixedColumns)
        QVERIFY(!isProtected(editor, column));
    QVERIFY(!editor->cb_3->isEnabled());
    for (QPushButton *b : { editor->cb_4, editor->cb_5, editor->cb_6, editor->cb_7 })
        QVERIFY(b->isEnabled());
    // Both rows were stored by the test: the copy exists in the panel alone until it is saved.
    QCOMPARE(m_session->db().count(u"rplreg"_s), 2);

    // No customer is typed here. The save passes its customer check with the name brought over by
    // the copy.
    Ui::typeInto(editor->dw_1, u"rpl_name"_s, u"主板"_s);
    Ui::typeInto(editor->dw_1, u"rpl_specs"_s, u"MB-1"_s);
    Ui::typeInto(editor->dw_1, u"cust_lman"_s, u"李四"_s);
    Ui::click(editor->cb_1);
    Ui::settle();
    QVERIFY(!isOpen());
    QVERIFY(Ui::boxes().isEmpty());
    const QString copy = thisYear() + u"000003"_s;
    QCOMPARE(stored(copy, u"cust_name"_s).toString(), u"甲公司"_s);
    QCOMPARE(stored(copy, u"rpl_name"_s).toString(), u"主板"_s);
    QCOMPARE(stored(copy, u"rpl_status"_s).toString(), u"等待处理"_s);
    // The source is as it was.
    QCOMPARE(stored(u"26000009"_s, u"rpl_status"_s).toString(), u"等待结单"_s);
    QVERIFY(stored(u"26000009"_s, u"rpl_rmk"_s).isNull());
}

void TstRplEdit::voidOrder()
{
    // Only a waiting order can be voided.
    addOrder(u"26000010"_s, u"正在返修"_s);
    w_rpl_edit *editor = openEditor(u"26000010"_s);
    QVERIFY(editor);
    Ui::click(editor->cb_4);
    QCOMPARE(Ui::lastBoxText(), u"只有处于<等待处理>状态的单据才可以作废"_s);
    QVERIFY(isOpen());
    editor->close();
    Ui::settle();

    // Voiding the year's highest order frees its number for the next new order.
    const QString highest = thisYear() + u"000004"_s;
    addOrder(thisYear() + u"000003"_s, u"等待处理"_s);
    addOrder(highest, u"等待处理"_s);
    editor = openEditor(highest);
    QVERIFY(editor);
    Ui::click(editor->cb_4);
    Ui::settle();
    QVERIFY(!isOpen());
    // The one box is the refusal from the first half; a void that succeeds shows none. The two
    // rows left are the refused order and 000003.
    QCOMPARE(Ui::boxes().size(), 1);
    QVERIFY(!stored(highest, u"rpl_id"_s).isValid());
    QCOMPARE(m_session->db().count(u"rplreg"_s), 2);

    // A new order voided before its save is just dropped.
    editor = openEditor(u"new"_s);
    QVERIFY(editor);
    // The proposal comes from the highest number still stored, so a deleted highest number is
    // offered again.
    QCOMPARE(item(editor, u"rpl_id"_s), highest);
    Ui::click(editor->cb_4);
    Ui::settle();
    QVERIFY(!isOpen());
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(m_session->db().count(u"rplreg"_s), 2);
}

// A failed delete must cost nothing: the database's own report comes first, then the warning, and
// both the row and the open editor remain.
void TstRplEdit::voidFailure()
{
    addOrder(u"26000011"_s, u"等待处理"_s);
    TestDatabase &db = m_session->db();
    QVERIFY(db.refuse(u"rplreg"_s, u"DELETE"_s, u"rplreg_keep"_s));
    w_rpl_edit *editor = openEditor(u"26000011"_s);
    QVERIFY(editor);
    Ui::click(editor->cb_4);
    Ui::settle();
    QCOMPARE(Ui::boxes().size(), 2);
    QVERIFY(Ui::boxes().constFirst().text.contains(u"refused"_s));
    QCOMPARE(Ui::boxes().constLast().title, u"警告"_s);
    QCOMPARE(Ui::lastBoxText(), u"删除失败,请与开发商联系"_s);
    QVERIFY(isOpen());
    QCOMPARE(item(editor, u"rpl_id"_s), u"26000011"_s);
    QCOMPARE(db.count(u"rplreg"_s), 1);
}

void TstRplEdit::changedByAnotherDesk_data()
{
    // action: "void", or the column this desk types before 保存; stored: that column (or the
    // reason, for a void) as the database holds it afterwards.
    QTest::addColumn<QString>("otherDesk");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("status");
    const QString changed = u"此单据已被其他用户修改,已重新读取,请核对后再操作"_s;
    // There is no WHERE clause because the test stores a single order; a second row would be
    // changed too. The same holds for the delete below.
    const QString ship = u"UPDATE rplreg SET rpl_status = '正在返修'"_s;
    QTest::newRow("void after a ship") << ship << u"void"_s << changed << u"旧原因"_s << u"正在返修"_s;
    QTest::newRow("save of the same field") << u"UPDATE rplreg SET rpl_descrip = '别处原因'"_s << u"rpl_descrip"_s
                                            << changed << u"别处原因"_s << u"等待处理"_s;
    // The null status marks an order that no longer exists. The test takes from it that the editor
    // should have closed.
    QTest::newRow("save after a void") << u"DELETE FROM rplreg"_s << u"rpl_descrip"_s << u"此单据已被其他用户删除"_s
                                       << QString() << QString();
    // Once shipped the customer and the item are fixed; nothing typed while the order waited
    // is written over the shipped order, whatever field it was.
    QTest::newRow("customer typed before a ship") << ship << u"cust_name"_s << changed << u"甲公司"_s << u"正在返修"_s;
    QTest::newRow("item typed before a ship") << ship << u"rpl_name"_s << changed << u"显示器"_s << u"正在返修"_s;
    QTest::newRow("reason typed before a ship") << ship << u"rpl_descrip"_s << changed << u"旧原因"_s << u"正在返修"_s;
}

void TstRplEdit::changedByAnotherDesk()
{
    // Another desk writes the order after this editor read it: nothing of this desk's write
    // happens, the user is told, and the editor shows the order as stored.
    QFETCH(QString, otherDesk);
    QFETCH(QString, action);
    QFETCH(QString, notice);
    QFETCH(QString, stored);
    QFETCH(QString, status);
    addOrder(u"26000012"_s, u"等待处理"_s);
    TestDatabase &db = m_session->db();
    // Runs before the editor opens, so 旧原因 is part of what the editor read. Done later, it would
    // itself count as another desk's change.
    QVERIFY(db.exec(u"UPDATE rplreg SET rpl_descrip = '旧原因'"_s));
    w_rpl_edit *editor = openEditor(u"26000012"_s);
    QVERIFY(editor);
    const QString column = action == u"void"_s ? u"rpl_descrip"_s : action;
    if (action == u"void"_s) {
        QVERIFY(db.exec(otherDesk));
        Ui::click(editor->cb_4);
    } else {
        // Typed while the order still waits, saved after the other desk's write.
        Ui::typeInto(editor->dw_1, column, u"本处"_s);
        QVERIFY(db.exec(otherDesk));
        Ui::click(editor->cb_1);
    }
    Ui::settle();
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().constFirst().title, u"提示"_s);
    QCOMPARE(Ui::lastBoxText(), notice);
    // The fetched variable named stored hides the helper of that name, so the helper needs this->
    // in front.
    QCOMPARE(this->stored(u"26000012"_s, column).toString(), stored);
    QCOMPARE(this->stored(u"26000012"_s, u"rpl_status"_s).toString(), status);
    QCOMPARE(isOpen(), !status.isNull());
    // After a delete elsewhere the editor has closed and its pointer must not be used, so the
    // panel is read in the other cases alone.
    if (isOpen()) {
        QCOMPARE(item(editor, column), stored);
        QCOMPARE(item(editor, u"rpl_status"_s), status);
        // Read again as stored: an order that has left 等待处理 shows its fixed fields locked.
        QCOMPARE(isProtected(editor, u"cust_name"_s), status != u"等待处理"_s);
    }
}

void TstRplEdit::pickCustomer()
{
    // Three customers with different jobs: S01 has every field, P01 is of the supplier class and
    // must not be listed, and S02 has NULLs in its address and fax. The staff names differ from
    // the one typed in the order, so an overwrite would show.
    QVERIFY(m_session->db().exec(
        u"INSERT INTO customer (cust_id, cust_name, cust_addr, cust_tele, cust_fax, cust_lman, cust_class) VALUES "
        "('S01', '甲公司', '甲路1号', '111', '222', '赵六', '销售客户'), "
        "('P01', '供货商', '乙路', '333', '444', '钱七', '供货商家'), "
        "('S02', '丁公司', NULL, '555', NULL, '孙八', '销售客户')"_s));
    w_rpl_edit *editor = openEditor(u"new"_s);
    QVERIFY(editor);
    Ui::typeInto(editor->dw_1, u"cust_lman"_s, u"李四"_s);
    Ui::typeInto(editor->dw_1, u"rpl_rmk"_s, u"急"_s);

    // Closed without a choice, the picker changes nothing.
    bool ran = false;
    // The driver is registered before cb_5 is clicked, because it has to act while the picker is
    // up, before control returns to the test.
    WindowManager::instance().driveNextResponse(Ui::driver<w_select_cust>([](QPointer<w_select_cust> picker) {
        QCOMPARE(picker->windowTitle(), u"销售客户列表--双击有效行选择客户"_s);
        const dw::DataStore *ds = picker->dw_1->data();
        QCOMPARE(ds->rowCount(), 12);
        QStringList codes;
        for (int r = 1; r <= ds->rowCount(); ++r)
            codes.append(ds->item(r, u"cust_id"_s).isNull() ? u"-"_s : ds->getItemString(r, u"cust_id"_s));
        // Blank rows are noted as "-", which sorts before letters. Of the 12 rows, the ten blanks
        // therefore come first and position 10 onward holds just S01 and S02; a listed P01 would
        // break both this and the row count.
        codes.sort();
        QCOMPARE(codes.mid(10), (QStringList { u"S01"_s, u"S02"_s }));
        Ui::grab(picker, u"select_cust"_s);
    }, &ran));
    Ui::click(editor->cb_5);
    Ui::settle();
    QVERIFY(ran);
    QVERIFY(editor->dw_1->data()->item(1, u"cust_name"_s).isNull());

    // A header and a blank row do nothing; any column of a customer's row picks it.
    WindowManager::instance().driveNextResponse(Ui::driver<w_select_cust>([](QPointer<w_select_cust> picker) {
        const dw::DataStore *ds = picker->dw_1->data();
        Ui::doubleClickObject(picker->dw_1, 0, u"cust_name_t"_s);
        // The QPointer turns null when the picker is destroyed, so it tells whether a double-click
        // made a choice. Row 0 stands for the header.
        QVERIFY(picker);
        Ui::doubleClickObject(picker->dw_1, ds->rowCount(), u"cust_id"_s);
        QVERIFY(picker);
        // The row is found by its code, so the test does not depend on the list's sort order. Rows
        // start at 1, which leaves 0 free to mean not found.
        int row = 0;
        for (int r = 1; r <= ds->rowCount(); ++r)
            if (ds->getItemString(r, u"cust_id"_s) == u"S01"_s)
                row = r;
        QVERIFY(row > 0);
        Ui::doubleClickObject(picker->dw_1, row, u"cust_addr"_s);
        QVERIFY(!picker);
    }, &ran));
    Ui::click(editor->cb_5);
    Ui::settle();
    QVERIFY(ran);
    QCOMPARE(item(editor, u"cust_name"_s), u"甲公司"_s);
    QCOMPARE(item(editor, u"cust_addr"_s), u"甲路1号"_s);
    QCOMPARE(item(editor, u"cust_tele"_s), u"111"_s);
    QCOMPARE(item(editor, u"cust_fax"_s), u"222"_s);
    // The staff member is the one who took this order, not the customer's own 赵六, so picking a
    // customer leaves the entry alone.
    QCOMPARE(item(editor, u"cust_lman"_s), u"李四"_s);
    QVERIFY(Ui::boxes().isEmpty());
}

// A name still being typed in 客户名称 when 客户选择 is clicked gives way to the picked
// customer: the save stores the picked customer's name beside its address.
void TstRplEdit::pickedCustomerWinsOverTypedName()
{
    QVERIFY(m_session->db().exec(
        u"INSERT INTO customer (cust_id, cust_name, cust_addr, cust_tele, cust_fax, cust_lman, cust_class) VALUES "
        "('S01', '甲公司', '甲路1号', '111', '222', '赵六', '销售客户')"_s));
    w_rpl_edit *editor = openEditor(u"new"_s);
    QVERIFY(editor);
    // Kept now because the editor is gone after the save, when the number is needed to find the
    // stored row.
    const QString rplId = item(editor, u"rpl_id"_s);
    Ui::typeInto(editor->dw_1, u"rpl_name"_s, u"硬盘"_s);
    Ui::typeInto(editor->dw_1, u"rpl_specs"_s, u"HD-2"_s);
    Ui::typeInto(editor->dw_1, u"cust_lman"_s, u"李四"_s);
    // Clicks and keystrokes are used here so that the name stays in the open cell. The checks
    // below confirm the starting point: the text is in the line edit while the data still has
    // NULL.
    User::clickAt(editor->dw_1, 1, u"cust_name"_s);
    User::type(u"乙公司"_s);
    auto *typing = qobject_cast<QLineEdit *>(editor->dw_1->editor());
    QVERIFY(typing);
    QCOMPARE(typing->text(), u"乙公司"_s);
    QVERIFY(editor->dw_1->data()->item(1, u"cust_name"_s).isNull());

    bool ran = false;
    WindowManager::instance().driveNextResponse(Ui::driver<w_select_cust>([](QPointer<w_select_cust> picker) {
        const dw::DataStore *ds = picker->dw_1->data();
        for (int r = 1; r <= ds->rowCount(); ++r) {
            if (ds->getItemString(r, u"cust_id"_s) == u"S01"_s) {
                User::doubleClickAt(picker->dw_1, r, u"cust_name"_s);
                // The double-click closes the picker, and the data belongs to it. Going round the
                // loop again would read rows that are no longer there.
                break;
            }
        }
        QVERIFY(!picker);
    }, &ran));
    User::clickAt(editor->cb_5);
    QVERIFY(ran);
    QCOMPARE(item(editor, u"cust_name"_s), u"甲公司"_s);
    // The cell may or may not still be open after the pick. If it is, it has to show the picked
    // name, since leftover text would replace that name when the save takes up the cell.
    if (auto *shown = qobject_cast<QLineEdit *>(editor->dw_1->editor()))
        QCOMPARE(shown->text(), u"甲公司"_s);

    QApplication::setActiveWindow(editor);
    Ui::settle();
    User::clickAt(editor->cb_1);
    QVERIFY(Ui::boxes().isEmpty());
    QVERIFY(!isOpen());
    QCOMPARE(stored(rplId, u"cust_name"_s).toString(), u"甲公司"_s);
    QCOMPARE(stored(rplId, u"cust_addr"_s).toString(), u"甲路1号"_s);
    QCOMPARE(stored(rplId, u"cust_tele"_s).toString(), u"111"_s);
    QCOMPARE(stored(rplId, u"cust_lman"_s).toString(), u"李四"_s);
}

QTEST_MAIN(TstRplEdit)
#include "tst_rpl_edit.moc"
