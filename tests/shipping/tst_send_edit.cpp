/*
 * Drives the shipping order editor through its menu item, buttons, cells and repair order picker,
 * and checks the boxes shown and the rows left in sendw, sendw_detail and rplreg. A test seeds
 * rows with addRepair and storeOrder, opens the editor with openNew, openStored or openNewWith,
 * clicks, lets the event loop settle, then compares. Answers to windows and boxes have to be
 * queued before the click that brings them up. Work by another desk is played by SQL run between
 * the editor's read and its click; shipRace uses a second connection on its own thread instead.
 */
#include "common/globals.h"
#include "common/menu_item.h"
#include "repair/w_wait_rpllist.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "shipping/w_send_edit.h"
#include "test_session.h"
#include "ui_driver.h"
#include "user_input.h"

#include "runtime/sql/scoped_transaction.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <future>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Used for sd_status of an order and rpl_status of a repair order alike: both start here, and a
// ship moves the order to Shipped and its repair orders to 正在返修.
const QString Pending = u"等待处理"_s;
const QString Shipped = u"已经发货"_s;
const QString SaveWarning = u"在保存数据时产生错误,请与开发商联系"_s;
const QString ChangedNotice = u"此单据已被其他用户修改,已重新读取,请核对后再操作"_s;
// The ship's warnings: the lines that cannot move, or the database's refusal (its text after).
const QString ShipRefused = u"在进行发货业务提交处理时产生错误,\r错误单号列表如下:\r"_s;
// Compared with startsWith, because the database's own words follow and differ between databases.
const QString ShipAborted = u"在进行发货业务提交处理时产生错误,\r数据库中止了此次发货处理,单据和返修品均未改变:\r"_s;

MenuItem *newOrderItem()
{
    return m_menu->item(u"m_业务处理.m_新建发货单"_s);
}

// Rows count from 1, which leaves 0 free to mean that no row holds the value. With duplicates the
// first match wins.
int rowOf(DataWindowControl *dw, const QString &column, const QString &value)
{
    // The parameter dw does not hide the namespace dw here, since a name before :: is looked up
    // among namespaces and types only.
    dw::DataStore *ds = dw->data();
    for (int row = 1; row <= ds->rowCount(); ++row) {
        if (ds->getItemString(row, column) == value)
            return row;
    }
    return 0;
}

// The user double-clicks the picker's row of the given repair number (or closes the picker
// without a choice when empty).
void pickerAnswers(const QString &rplId)
{
    // The handler is only queued here and runs when the next response window opens, so this call
    // has to come before the double-click that opens the picker. rplId is captured by value
    // because this function has returned by then.
    WindowManager::instance().driveNextResponse([rplId](Window *window) {
        // The double-click or closeWithReturn below may destroy the window, so the check at the
        // end goes through a QPointer and not through the raw pointer.
        const QPointer<Window> w(window);
        auto *picker = qobject_cast<w_wait_rpllist *>(window);
        // A window of another type gives row 0, just like a number that is not listed.
        const int row = picker ? rowOf(picker->dw_1, u"rpl_id"_s, rplId) : 0;
        if (row > 0)
            User::doubleClickAt(picker->dw_1, row, u"rpl_name"_s);
        else if (!rplId.isEmpty())
            window->closeWithReturn(rplId);   // an order that changed state after the picker listed it
        // Reached with the window still open when rplId is empty or the double-click did not
        // choose. Closing it here keeps a modal window from holding up the test.
        if (w && !w->isClosing())
            w->close();
    });
}

// Runs the action and checks that it opened no picker; the driver queued for it is used up
// afterwards so that it cannot answer a later picker.
void expectNoPicker(const std::function<void()> &action)
{
    // Shared with the queued handler, which can outlive this call: a failing QCOMPARE returns at
    // once and leaves the handler in the queue.
    auto opened = std::make_shared<int>(0);
    WindowManager::instance().driveNextResponse([opened](Window *p) {
        ++*opened;
        p->close();
    });
    action();
    // A picker opened by the action would have used the handler and raised the count to 1 already.
    QCOMPARE(*opened, 0);
    WindowManager::instance().open<w_wait_rpllist>();
    // Going from 0 to 1 shows that the handler was still waiting, so the 0 above came from no
    // window opening and not from a handler that was never queued.
    QCOMPARE(*opened, 1);
}

} // namespace

// Qt Test runs the private slots in declaration order. A slot with a matching _data slot runs once
// per data row, and init and cleanup run around every such row, so rows share no database contents
// through m_session.
class TstSendEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void numbering_data();
    void numbering();
    void newOrderFromMenu();
    void storedOrder();
    void shippedOrderIsReadOnly();
    void fullOrderGetsNoBlankLines();
    void consigneeFillIn();
    void pickClearAndSave();
    void pickWithTheMouse();
    void saveRefusals();
    void failedSaveRollsBack();
    void voidOrder_data();
    void voidOrder();
    void voidFails();
    void voidWithoutStatusAsks();
    void shipSucceeds();
    void shipTransactionFails_data();
    void shipTransactionFails();
    void shipRefusals();
    void shipChecksTheEntryStillOpen_data();
    void shipChecksTheEntryStillOpen();
    void shipRollsBackAndLists();
    void linesChangedMeanwhile_data();
    void linesChangedMeanwhile();
    void samePickOnTwoDesks_data();
    void samePickOnTwoDesks();
    void commitRefused_data();
    void commitRefused();
    void failedHeaderWritesNoLine();
    void numberTakenMeanwhile_data();
    void numberTakenMeanwhile();
    void numbersRunOut();
    void changedByAnotherDesk_data();
    void changedByAnotherDesk();
    void noBoxWaitsInTransaction();
    void linesInLineOrder();
    void missingRepairOrderFailsShip();
    void shipRace_data();
    void shipRace();

private:
    // Null when the editor refuses to open, as it does once the numbers are used up.
    w_send_edit *openNew();
    w_send_edit *openStored(const QString &sdId);
    void storeOrder(const QString &sdId, const QString &status, const QStringList &rplIds,
                    const QDate &date = QDate(2026, 3, 4));
    void addRepair(const QString &rplId, const QString &name, const QString &status = Pending);
    // Reads the database and not the editor, so it tells what was stored. The order is the stored
    // line number, which starts at 1.
    QString line(const QString &sdId, int order);
    // A new order for 甲供货商 with the repair orders on its first lines.
    w_send_edit *openNewWith(const QStringList &rplIds);

    // Owns the database of the running test. References taken from db() are good until cleanup
    // resets it.
    std::unique_ptr<TestSession> m_session;
};

// A failed check here makes Qt Test skip the test function, so the tests can rely on a valid,
// logged-in session.
void TstSendEdit::init()
{
    Ui::scriptMessages();
    // Many tests compare the exact number of boxes, so one left over from an earlier test would
    // shift their counts.
    MessageService::instance().clearShown();
    m_session = std::make_unique<TestSession>();
    QVERIFY2(m_session->isValid(), qPrintable(m_session->error()));
    QVERIFY(m_session->logIn(u"kwartz"_s, TestDatabase::kwartzPassword));
    // The second supplier has no address on purpose: consigneeFillIn needs it to see an earlier
    // address being emptied.
    QVERIFY(m_session->db().exec(
        u"INSERT INTO customer (cust_id, cust_name, cust_addr, cust_tele, cust_lman, cust_class) "
        "VALUES ('S0001', '甲供货商', '甲地址', '111', '张三', '供货商家'), "
        "('S0002', '乙供货商', NULL, '222', '李四', '供货商家')"_s));
}

// Runs after a failed test too, so the next init does not meet the old session.
void TstSendEdit::cleanup()
{
    m_session.reset();
}

// Goes through the menu item and not through WindowManager::open, so the item's own enabling and
// disabling takes part in the test.
w_send_edit *TstSendEdit::openNew()
{
    newOrderItem()->trigger();
    Ui::settle();
    // Searched for after the settle, so an editor that gave up while opening comes back as null.
    return WindowManager::instance().find<w_send_edit>();
}

w_send_edit *TstSendEdit::openStored(const QString &sdId)
{
    // Should the window be destroyed while events settle, the QPointer turns null and the caller
    // gets null, not a dangling pointer.
    QPointer<w_send_edit> w = WindowManager::instance().open<w_send_edit>(sdId);
    Ui::settle();
    return w;
}

// Writes the order straight to the tables, past the editor. A failing QVERIFY in here leaves only
// this helper; the calling test is marked as failed but goes on.
void TstSendEdit::storeOrder(const QString &sdId, const QString &status, const QStringList &rplIds,
                             const QDate &date)
{
    TestDatabase &db = m_session->db();
    QVERIFY(db.exec(u"INSERT INTO sendw (sd_id, sd_name, sd_date, sd_hand, sd_carry, sd_pmark, sd_status) "
                    "VALUES (?, '甲供货商', ?, '王五', '快运', '否', ?)"_s,
                    { sdId, date, status }));
    for (int i = 0; i < rplIds.size(); ++i)
        QVERIFY(db.exec(u"INSERT INTO sendw_detail (sd_id, sdd_order, sdd_rmk, rpl_id) VALUES (?, ?, ?, ?)"_s,
                        { sdId, i + 1, u"备注%1"_s.arg(i + 1), rplIds.at(i) }));
}

// The specification is derived from the name, so 电脑 gets 电脑-型号, which pickClearAndSave expects on
// a picked line.
void TstSendEdit::addRepair(const QString &rplId, const QString &name, const QString &status)
{
    QVERIFY(m_session->db().exec(
        u"INSERT INTO rplreg (rpl_id, rpl_name, rpl_specs, rpl_descrip, rpl_status) VALUES (?, ?, ?, ?, ?)"_s,
        { rplId, name, name + u"-型号"_s, u"坏了"_s, status }));
}

QString TstSendEdit::line(const QString &sdId, int order)
{
    return m_session->db()
        .value(u"SELECT rpl_id FROM sendw_detail WHERE sd_id = ? AND sdd_order = ?"_s, { sdId, order })
        .toString();
}

// Fills consignee, clerk and carrier, the three header fields without which a ship is refused, so
// a test can go straight to saving or shipping.
w_send_edit *TstSendEdit::openNewWith(const QStringList &rplIds)
{
    QPointer<w_send_edit> w = openNew();
    if (!w)
        return nullptr;
    dw::DataStore *header = w->dw_1->data();
    // setItem writes the buffer directly, with no cell editor involved; the address is therefore
    // not relied on here.
    header->setItem(1, u"sd_name"_s, u"甲供货商"_s);
    header->setItem(1, u"sd_hand"_s, u"王五"_s);
    header->setItem(1, u"sd_carry"_s, u"快运"_s);
    for (int i = 0; i < rplIds.size(); ++i) {
        // One answer is queued for one double-click. The id at index i lands on line i + 1.
        pickerAnswers(rplIds.at(i));
        Ui::doubleClickObject(w->dw_2, i + 1, u"rpl_name"_s);
    }
    return w;
}

// The next number is the highest stored one plus 1, filled with zeros to five digits. Gaps are not
// reused: with 00007 and 00042 stored the result is 00043, not 00008.
void TstSendEdit::numbering_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty table") << QStringList() << u"00001"_s;
    QTest::newRow("00042 gives 00043") << QStringList{ u"00007"_s, u"00042"_s } << u"00043"_s;
    QTest::newRow("00999 gives 01000") << QStringList{ u"00999"_s } << u"01000"_s;
    QTest::newRow("shipped orders count") << QStringList{ u"00005"_s, u"00009"_s } << u"00010"_s;
    // abc is read as 0, and 0 + 1 gives 00001.
    QTest::newRow("not a number counts as 0") << QStringList{ u"abc"_s } << u"00001"_s;
}

void TstSendEdit::numbering()
{
    QFETCH(QStringList, stored);
    QFETCH(QString, expected);
    // Only 00009 is stored as shipped. It is the highest number in its row, so 00010 can only come
    // out if shipped orders are counted.
    for (const QString &id : stored)
        storeOrder(id, id == u"00009"_s ? Shipped : Pending, {});
    QCOMPARE(w_send_edit::wf_new_sd_id(), expected);
    // Opening and leaving a new order takes no number.
    for (int i = 0; i < 2; ++i) {
        QPointer<w_send_edit> w = openNew();
        QVERIFY(w);
        QCOMPARE(w->dw_1->data()->getItemString(1, u"sd_id"_s), expected);
        Ui::click(w->cb_2);
        Ui::settle();
    }
    // Leaving by cb_2 stored nothing, so just the seeded orders are there.
    QCOMPARE(m_session->db().count(u"sendw"_s), int(stored.size()));
}

// Checks the state a new order starts in, and that the menu item is disabled while the editor is
// open and enabled again after it closes.
void TstSendEdit::newOrderFromMenu()
{
    MenuItem *item = newOrderItem();
    QVERIFY(item && item->isEnabled());
    QPointer<w_send_edit> w = openNew();
    QVERIFY(w);
    QVERIFY(!item->isEnabled());
    QCOMPARE(w->windowTitle(), u"新建发货单"_s);
    dw::DataStore *header = w->dw_1->data();
    QCOMPARE(header->rowCount(), 1);
    QCOMPARE(header->getItemString(1, u"sd_id"_s), u"00001"_s);
    QCOMPARE(header->getItemString(1, u"sd_status"_s), Pending);
    QCOMPARE(header->getItemString(1, u"sd_pmark"_s), u"否"_s);
    QCOMPARE(header->getItemDate(1, u"sd_date"_s), QDate::currentDate());
    // These fields start as null and not as empty text.
    for (const QString &c : { u"sd_name"_s, u"sd_addr"_s, u"sd_carry"_s, u"sd_hand"_s, u"sd_rmk"_s })
        QVERIFY(header->item(1, c).isNull());
    dw::DataStore *lines = w->dw_2->data();
    // A new order is filled up to 20 blank lines, numbered 1 to 20 and already carrying the
    // proposed order number.
    QCOMPARE(lines->rowCount(), 20);
    for (int i = 1; i <= 20; ++i) {
        QCOMPARE(lines->getItemNumber(i, u"sdd_order"_s), double(i));
        QCOMPARE(lines->getItemString(i, u"sd_id"_s), u"00001"_s);
        QVERIFY(lines->item(i, u"rpl_id"_s).isNull());
        // The remark stays protected while the line has no repair order; a pick opens it.
        QVERIFY(lines->isProtected(i, lines->columnNumber(u"sdd_rmk"_s)));
    }
    QVERIFY(w->cb_1->isEnabled() && w->cb_4->isEnabled() && w->cb_7->isEnabled());
    // The lines scroll up and down only; the reference column at the right edge stays cut off.
    QVERIFY(w->dw_2->verticalScrollBar()->isVisible());
    QVERIFY(!w->dw_2->horizontalScrollBar()->isVisible());
    Ui::grab(w, u"w_send_edit_new"_s);
    // The close box closes it too, and the item is enabled again.
    w->close();
    Ui::settle();
    QVERIFY(!WindowManager::instance().find<w_send_edit>());
    QVERIFY(item->isEnabled());
    // An untouched new order closes without a question.
    QVERIFY(Ui::boxes().isEmpty());
}

void TstSendEdit::storedOrder()
{
    addRepair(u"26000001"_s, u"电视"_s);
    addRepair(u"26000002"_s, u"音箱"_s);
    addRepair(u"26000003"_s, u"电脑"_s);
    storeOrder(u"00003"_s, Pending, { u"26000001"_s, u"26000002"_s, u"26000003"_s });
    // The menu item is enabled again by the close, also when the editor came from a list.
    newOrderItem()->setEnabled(false);
    QPointer<w_send_edit> w = openStored(u"00003"_s);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), u"编辑发货单"_s);
    dw::DataStore *lines = w->dw_2->data();
    // Three stored lines are followed by 17 blank ones, which makes 20.
    QCOMPARE(lines->rowCount(), 20);
    QCOMPARE(lines->getItemString(2, u"rpl_name"_s), u"音箱"_s);
    QCOMPARE(lines->getItemString(3, u"rpl_id"_s), u"26000003"_s);
    QCOMPARE(lines->getItemString(1, u"rpl_descrip"_s), u"坏了"_s);
    QVERIFY(!lines->isProtected(1, lines->columnNumber(u"sdd_rmk"_s)));
    // The blank lines carry on the numbering after the stored ones, from 4.
    for (int i = 4; i <= 20; ++i) {
        QCOMPARE(lines->getItemNumber(i, u"sdd_order"_s), double(i));
        QVERIFY(lines->item(i, u"rpl_id"_s).isNull());
    }
    QVERIFY(w->dw_1->isEnabled() && w->cb_1->isEnabled());
    Ui::click(w->cb_2);
    Ui::settle();
    QVERIFY(newOrderItem()->isEnabled());

    // A number that matches nothing: an empty header, 20 blank lines, not read-only.
    w = openStored(u"00077"_s);
    QVERIFY(w);
    QCOMPARE(w->dw_1->data()->rowCount(), 0);
    QCOMPARE(w->dw_2->data()->rowCount(), 20);
    QVERIFY(w->cb_1->isEnabled());
    w->close();
}

void TstSendEdit::shippedOrderIsReadOnly()
{
    // The repair order gets the status that a ship gives it, so the seeded rows look like those of
    // an order that was really shipped.
    addRepair(u"26000001"_s, u"电视"_s, u"正在返修"_s);
    storeOrder(u"00004"_s, Shipped, { u"26000001"_s });
    QPointer<w_send_edit> w = openStored(u"00004"_s);
    QVERIFY(w);
    QVERIFY(!w->dw_1->isEnabled());
    QVERIFY(!w->cb_1->isEnabled() && !w->cb_4->isEnabled() && !w->cb_7->isEnabled());
    // Leaving and printing remain possible on a shipped order, while saving, voiding and shipping
    // do not.
    QVERIFY(w->cb_6->isEnabled() && w->cb_2->isEnabled());
    dw::DataStore *lines = w->dw_2->data();
    QVERIFY(lines->isProtected(1, lines->columnNumber(u"rpl_name"_s)));
    QVERIFY(lines->isProtected(1, lines->columnNumber(u"sdd_rmk"_s)));
    // A double-click opens no picker.
    expectNoPicker([&] { Ui::doubleClickObject(w->dw_2, 2, u"rpl_name"_s); });
    // Printing stays available: the one-line order opens the label's preview.
    int previews = 0;
    // Queued after expectNoPicker has used up its own handler; the other way round, the two would
    // answer each other's windows.
    WindowManager::instance().driveNextResponse([&previews](Window *p) {
        ++previews;
        p->close();
    });
    Ui::click(w->cb_6);
    QCOMPARE(previews, 1);
    Ui::click(w->cb_2);
    Ui::settle();
    QVERIFY(!WindowManager::instance().find<w_send_edit>());
}

// With 21 lines the order is one over the 20 that short orders are filled up to: nothing may be
// added and nothing cut off.
void TstSendEdit::fullOrderGetsNoBlankLines()
{
    QStringList ids;
    for (int i = 1; i <= 21; ++i) {
        // The counter is padded to two digits, so 1 gives 26000001 and 21 gives 26000021.
        ids << u"260000%1"_s.arg(i, 2, 10, QChar(u'0'));
        addRepair(ids.last(), u"件%1"_s.arg(i));
    }
    storeOrder(u"00001"_s, Pending, ids);
    QPointer<w_send_edit> w = openStored(u"00001"_s);
    QVERIFY(w);
    QCOMPARE(w->dw_2->data()->rowCount(), 21);
    QCOMPARE(w->dw_2->data()->getItemString(21, u"rpl_id"_s), ids.last());
    w->close();
}

void TstSendEdit::consigneeFillIn()
{
    QPointer<w_send_edit> w = openNew();
    QVERIFY(w);
    dw::DataStore *header = w->dw_1->data();
    // The address is typed first so that the choice of a supplier has something to overwrite.
    Ui::typeInto(w->dw_1, u"sd_addr"_s, u"我写的"_s);
    auto choose = [&](const QString &name) {
        Ui::clickObject(w->dw_1, 1, u"sd_name"_s);
        auto *combo = qobject_cast<QComboBox *>(w->dw_1->editor());
        QVERIFY(combo);
        const int index = combo->findText(name);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal
        // is sent by hand.
        emit combo->activated(index);
        Ui::settle();
    };
    choose(u"甲供货商"_s);
    QCOMPARE(header->getItemString(1, u"sd_name"_s), u"甲供货商"_s);
    QCOMPARE(header->getItemString(1, u"sd_addr"_s), u"甲地址"_s);
    QCOMPARE(header->getItemString(1, u"sd_tele"_s), u"111"_s);
    QCOMPARE(header->getItemString(1, u"sd_lman"_s), u"张三"_s);
    choose(u"乙供货商"_s);
    // The second supplier has no address, and the first one's must not stay behind beside the new
    // name.
    QVERIFY(header->item(1, u"sd_addr"_s).isNull());
    QCOMPARE(header->getItemString(1, u"sd_lman"_s), u"李四"_s);

    // An erased consignee is missing at the save.
    Ui::clickObject(w->dw_1, 1, u"sd_name"_s);
    // Clicking the cell has opened its editor again, so the erased text is still in the combo box
    // when the save is clicked.
    auto *combo = qobject_cast<QComboBox *>(w->dw_1->editor());
    QVERIFY(combo && combo->lineEdit());
    Ui::type(combo->lineEdit(), QString());
    Ui::click(w->cb_1);
    QCOMPARE(Ui::lastBoxText(), u"请填写收货单位"_s);
    // The erased name was taken in by the click and stored in the buffer as null, which is what
    // the check for a missing consignee finds.
    QVERIFY(header->item(1, u"sd_name"_s).isNull());
    QCOMPARE(m_session->db().count(u"sendw"_s), 0);
    w->close();
}

// Uses the User helpers, which act by mouse and keyboard at a position, where most other tests use
// the Ui helpers on named objects.
void TstSendEdit::pickWithTheMouse()
{
    addRepair(u"26000001"_s, u"电视"_s);
    addRepair(u"26000002"_s, u"音箱"_s);
    w_send_edit *w = openNew();
    QVERIFY(w);
    dw::DataStore *lines = w->dw_2->data();

    // A real double-click: the first press makes the cell's editor, the second reaches it, and
    // the picker opened from it is answered by a double-click on one of its rows.
    pickerAnswers(u"26000002"_s);
    User::doubleClickAt(w->dw_2, 1, u"rpl_name"_s);
    QCOMPARE(lines->getItemString(1, u"rpl_id"_s), u"26000002"_s);
    QCOMPARE(lines->getItemString(1, u"rpl_name"_s), u"音箱"_s);
    // The pick must leave the same editor open, not close it or put another in its place.
    QVERIFY(WindowManager::instance().find<w_send_edit>() == w);

    // Again on the next line, now that an editor stands on line 1.
    pickerAnswers(u"26000001"_s);
    User::doubleClickAt(w->dw_2, 2, u"rpl_name"_s);
    QCOMPARE(lines->getItemString(2, u"rpl_id"_s), u"26000001"_s);

    // The picker's cells take no typing: what is typed there never becomes the answer.
    bool readOnly = false;
    // Written out because pickerAnswers does not type into the picker. A QVERIFY failing in here
    // returns from the lambda only.
    WindowManager::instance().driveNextResponse([&readOnly](Window *window) {
        const QPointer<Window> w(window);
        auto *picker = qobject_cast<w_wait_rpllist *>(window);
        QVERIFY(picker);
        const int row = rowOf(picker->dw_1, u"rpl_id"_s, u"26000001"_s);
        User::clickAt(picker->dw_1, row, u"rpl_id"_s);
        auto *edit = qobject_cast<QLineEdit *>(picker->dw_1->editor());
        // A cell without any editor counts as read-only too, since there is nothing to type into.
        readOnly = !edit || edit->isReadOnly();
        User::type(u"99999999"_s);
        // The double-click falls on the cell that was typed into. The answer has to remain
        // 26000001 and not become 99999999.
        User::doubleClickAt(picker->dw_1, row, u"rpl_id"_s);
        if (w && !w->isClosing())
            w->close();
    });
    User::doubleClickAt(w->dw_2, 3, u"rpl_name"_s);
    // Set by the handler while the double-click above is running, so it can be checked only after
    // that call returns.
    QVERIFY(readOnly);
    QCOMPARE(lines->getItemString(3, u"rpl_id"_s), u"26000001"_s);

    // The consignee from its drop-down, opened by a click on the arrow; a click on a supplier
    // takes it and fills in the supplier's address.
    User::clickAt(w->dw_1, 1, u"sd_name"_s);
    // Kept to make sure below that opening the list did not replace the editor it belongs to.
    QWidget *dropDown = w->dw_1->editor();
    QVERIFY(qobject_cast<QComboBox *>(dropDown));
    User::click(User::arrowOf(dropDown));
    QVERIFY(QApplication::activePopupWidget());
    QVERIFY(w->dw_1->editor() == dropDown);
    // Entries count from 0, so 1 is the second name in the list.
    User::click(User::popupEntry(1));   // sorted by name: 乙供货商, 甲供货商
    dw::DataStore *header = w->dw_1->data();
    QCOMPARE(header->getItemString(1, u"sd_name"_s), u"甲供货商"_s);
    QCOMPARE(header->getItemString(1, u"sd_addr"_s), u"甲地址"_s);

    User::clickAt(w->cb_1);
    QVERIFY2(Ui::boxes().isEmpty(), qPrintable(Ui::lastBoxText()));
    QCOMPARE(line(u"00001"_s, 1), u"26000002"_s);
    QCOMPARE(line(u"00001"_s, 2), u"26000001"_s);
}

void TstSendEdit::pickClearAndSave()
{
    addRepair(u"26000001"_s, u"电视"_s);
    addRepair(u"26000002"_s, u"音箱"_s);
    addRepair(u"26000003"_s, u"电脑"_s);
    storeOrder(u"00001"_s, Pending, { u"26000001"_s, u"26000002"_s });
    QPointer<w_send_edit> w = openStored(u"00001"_s);
    QVERIFY(w);
    dw::DataStore *lines = w->dw_2->data();

    // Picks onto line 5 (from its remark cell); a picker closed without answer changes nothing.
    pickerAnswers(u"26000003"_s);
    Ui::doubleClickObject(w->dw_2, 5, u"sdd_rmk"_s);
    QCOMPARE(lines->getItemString(5, u"rpl_id"_s), u"26000003"_s);
    QCOMPARE(lines->getItemString(5, u"rpl_name"_s), u"电脑"_s);
    QCOMPARE(lines->getItemString(5, u"rpl_specs"_s), u"电脑-型号"_s);
    QVERIFY(!lines->isProtected(5, lines->columnNumber(u"sdd_rmk"_s)));
    // An empty answer makes the handler close the picker without a choice.
    pickerAnswers(QString());
    Ui::doubleClickObject(w->dw_2, 6, u"rpl_name"_s);
    QVERIFY(lines->item(6, u"rpl_id"_s).isNull());
    // Once the picker has closed, the keyboard focus has to be in the grid again, either on it or
    // on one of its cell editors.
    QVERIFY(w->focusWidget() == w->dw_2 || w->dw_2->isAncestorOf(w->focusWidget()));
    // The same repair order again, on line 7.
    pickerAnswers(u"26000003"_s);
    Ui::doubleClickObject(w->dw_2, 7, u"rpl_name"_s);
    // The same repair order may stand on two lines of an order; the editor accepts it here and the
    // save below stores both.
    QCOMPARE(lines->getItemString(7, u"rpl_id"_s), u"26000003"_s);
    // A double-click on a caption does nothing.
    expectNoPicker([&] { Ui::doubleClickObject(w->dw_2, 0, u"rpl_name_t"_s); });

    // Typing another name is refused; blanking the name of line 1 clears it.
    QApplication::setActiveWindow(w);
    Ui::settle();
    Ui::clickObject(w->dw_2, 2, u"rpl_name"_s);
    auto *edit = qobject_cast<QLineEdit *>(w->dw_2->editor());
    QVERIFY(edit);
    Ui::type(edit, u"别的"_s);
    // acceptText moves the typed text to the buffer, where it is turned down, so the line keeps
    // 音箱.
    w->dw_2->acceptText();
    QCOMPARE(lines->getItemString(2, u"rpl_name"_s), u"音箱"_s);
    Ui::clickObject(w->dw_2, 1, u"rpl_name"_s);
    edit = qobject_cast<QLineEdit *>(w->dw_2->editor());
    QVERIFY(edit);
    // Two spaces count as a blank name, and blanking the name removes the repair order from the
    // line.
    Ui::type(edit, u"  "_s);
    w->dw_2->acceptText();
    QVERIFY(lines->item(1, u"rpl_id"_s).isNull());
    QVERIFY(lines->isProtected(1, lines->columnNumber(u"sdd_rmk"_s)));

    Ui::click(w->cb_1);
    Ui::settle();
    QVERIFY(Ui::boxes().isEmpty());
    QVERIFY(!WindowManager::instance().find<w_send_edit>());
    QCOMPARE(m_session->db().count(u"sendw_detail"_s), 3);
    // Blank lines drop out and the others close up in order: 2 becomes 1, 5 becomes 2 and 7
    // becomes 3.
    QCOMPARE(line(u"00001"_s, 1), u"26000002"_s);
    QCOMPARE(line(u"00001"_s, 2), u"26000003"_s);
    QCOMPARE(line(u"00001"_s, 3), u"26000003"_s);
    QCOMPARE(m_session->db().value(u"SELECT sdd_rmk FROM sendw_detail WHERE sdd_order = 1"_s).toString(),
             u"备注2"_s);

    // Every line blank: the header stays, the lines go.
    w = openStored(u"00001"_s);
    QVERIFY(w);
    // Blanked through the buffer, without the name cell. A null rpl_id alone is enough for the
    // save to treat a line as blank.
    for (int i = 1; i <= 3; ++i)
        w->dw_2->data()->setItem(i, u"rpl_id"_s, QVariant());
    Ui::click(w->cb_1);
    Ui::settle();
    QCOMPARE(m_session->db().count(u"sendw"_s), 1);
    QCOMPARE(m_session->db().count(u"sendw_detail"_s), 0);
}

void TstSendEdit::saveRefusals()
{
    QPointer<w_send_edit> w = openNew();
    QVERIFY(w);
    Ui::click(w->cb_1);
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().at(0).title, u"提示"_s);
    QCOMPARE(Ui::boxes().at(0).text, u"请填写收货单位"_s);
    // The blank lines are still there, so a refused save does not yet take them out. After a save
    // that passes this check and fails later, only filled lines remain, as failedSaveRollsBack
    // shows.
    QCOMPARE(w->dw_2->data()->rowCount(), 20);
    QVERIFY(w);
    QCOMPARE(m_session->db().count(u"sendw"_s), 0);
    w->close();
}

void TstSendEdit::failedSaveRollsBack()
{
    addRepair(u"26000001"_s, u"电视"_s);
    // Lets the header through and refuses the lines, so an empty sendw afterwards means that the
    // header was rolled back.
    QVERIFY(m_session->db().refuse(u"sendw_detail"_s, u"INSERT"_s, u"no_lines"_s));
    QPointer<w_send_edit> w = openNew();
    QVERIFY(w);
    w->dw_1->data()->setItem(1, u"sd_name"_s, u"甲供货商"_s);
    pickerAnswers(u"26000001"_s);
    Ui::doubleClickObject(w->dw_2, 3, u"rpl_name"_s);
    Ui::click(w->cb_1);
    Ui::settle();
    // The database's own report may come before the warning, so the last box is the one compared.
    QVERIFY(!Ui::boxes().isEmpty());
    QCOMPARE(Ui::boxes().last().title, u"警告"_s);
    QCOMPARE(Ui::boxes().last().text, SaveWarning);
    QVERIFY(w);
    // Automatic commit must be on again, or later statements on this connection would stay in an
    // open transaction.
    QVERIFY(sqlca.autoCommit());
    QCOMPARE(m_session->db().count(u"sendw"_s), 0);
    QCOMPARE(w->dw_2->data()->rowCount(), 1);
    QCOMPARE(w->dw_2->data()->getItemNumber(1, u"sdd_order"_s), 1.0);
    w->close();
}

void TstSendEdit::voidOrder_data()
{
    // The answer is the number of the button: 1 for yes and 2 for no.
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("voided");
    QTest::newRow("yes") << 1 << true;
    QTest::newRow("no") << 2 << false;
}

void TstSendEdit::voidOrder()
{
    QFETCH(int, answer);
    QFETCH(bool, voided);
    addRepair(u"26000001"_s, u"电视"_s);
    // A lower order stays behind, so the number offered after the void can be told apart from that
    // of an empty table.
    storeOrder(u"00001"_s, Pending, {});
    storeOrder(u"00002"_s, Pending, { u"26000001"_s });
    QPointer<w_send_edit> w = openStored(u"00002"_s);
    QVERIFY(w);
    // Queued before the click, because the question is asked while the click is being handled.
    MessageService::instance().answerNext(answer);
    Ui::click(w->cb_4);
    Ui::settle();
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().at(0).text, u"您真的要作废此单据吗?"_s);
    QCOMPARE(Ui::boxes().at(0).buttons, MessageButtons::YesNo);
    // No is the default, so a careless Enter does not void the order.
    QCOMPARE(Ui::boxes().at(0).defaultButton, 2);
    QCOMPARE(WindowManager::instance().find<w_send_edit>() == nullptr, voided);
    QCOMPARE(m_session->db().count(u"sendw"_s), voided ? 1 : 2);
    QCOMPARE(m_session->db().count(u"sendw_detail"_s), voided ? 0 : 1);
    // Voiding removes the order and its lines but leaves the repair order pending, free for
    // another order.
    QCOMPARE(m_session->db().value(u"SELECT rpl_status FROM rplreg"_s).toString(), Pending);
    if (!voided)
        w->close();
    Ui::settle();
    // The highest number, once voided, is given again.
    QCOMPARE(w_send_edit::wf_new_sd_id(), voided ? u"00002"_s : u"00003"_s);

    // A new order voided before it was saved writes nothing.
    w = openNew();
    QVERIFY(w);
    // No answer is queued, so the default applies and the editor has to stay open.
    Ui::click(w->cb_4); // the default answer is No
    QVERIFY(w);
    MessageService::instance().answerNext(1);
    Ui::click(w->cb_4);
    Ui::settle();
    QVERIFY(!WindowManager::instance().find<w_send_edit>());
    // The unsaved order had no rows, so the count is the same as before it was opened.
    QCOMPARE(m_session->db().count(u"sendw"_s), voided ? 1 : 2);
}

void TstSendEdit::voidFails()
{
    addRepair(u"26000001"_s, u"电视"_s);
    storeOrder(u"00001"_s, Pending, { u"26000001"_s });
    // Refuses the lines' DELETE, so the void fails inside its transaction and not at the question.
    QVERIFY(m_session->db().refuse(u"sendw_detail"_s, u"DELETE"_s, u"keep_lines"_s));
    QPointer<w_send_edit> w = openStored(u"00001"_s);
    QVERIFY(w);
    MessageService::instance().answerNext(1);
    Ui::click(w->cb_4);
    Ui::settle();
    QCOMPARE(Ui::boxes().last().title, u"警告"_s);
    QCOMPARE(Ui::boxes().last().text, u"删除失败,请与开发商联系"_s);
    QVERIFY(w);
    QVERIFY(sqlca.autoCommit());
    // Header and lines go together or not at all.
    QCOMPARE(m_session->db().count(u"sendw"_s), 1);
    QCOMPARE(m_session->db().count(u"sendw_detail"_s), 1);
    w->close();
}

void TstSendEdit::voidWithoutStatusAsks()
{
    // The null string stores the order without a status. Such an order is not taken for shipped:
    // it asks the usual question and can be voided.
    storeOrder(u"00001"_s, QString(), {});
    QPointer<w_send_edit> w = openStored(u"00001"_s);
    QVERIFY(w);
    MessageService::instance().answerNext(1);
    Ui::click(w->cb_4);
    Ui::settle();
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().at(0).text, u"您真的要作废此单据吗?"_s);
    QCOMPARE(m_session->db().count(u"sendw"_s), 0);
}

// Shipping runs two transactions: the first saves the order, the second sets its status and moves
// the repair orders. A failure in the first stores nothing and keeps the editor open; a failure in
// the second leaves the saved order pending and closes the editor.
void TstSendEdit::shipTransactionFails_data()
{
    // The table and verb name the statement that the database will refuse.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<bool>("stored");   // the order was stored before the click
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("text");
    QTest::newRow("first transaction: lines refused")
        << u"sendw_detail"_s << u"INSERT"_s << false << false << SaveWarning;
    QTest::newRow("second transaction: status refused")
        << u"sendw"_s << u"UPDATE"_s << true << true << ShipAborted;
    QTest::newRow("second transaction: repair order refused")
        << u"rplreg"_s << u"UPDATE"_s << true << true << ShipAborted;
}

void TstSendEdit::shipTransactionFails()
{
    QFETCH(QString, table);
    QFETCH(QString, verb);
    QFETCH(bool, stored);
    QFETCH(bool, closes);
    QFETCH(QString, text);
    addRepair(u"26000001"_s, u"电视"_s);
    if (stored)
        storeOrder(u"00001"_s, Pending, { u"26000001"_s });
    TestDatabase &db = m_session->db();
    if (table == u"sendw"_s) {
        // Only the move to shipped is refused; the save before it writes the header too.
        QVERIFY(db.refuse(u"sendw"_s, u"UPDATE"_s, u"refused"_s, u"NEW.sd_status = '已经发货'"_s));
    } else {
        QVERIFY(db.refuse(table, verb, u"refused"_s));
    }
    // The row that fails in the first transaction starts from an unsaved order, so that no header
    // may be left afterwards.
    QPointer<w_send_edit> w = stored ? openStored(u"00001"_s) : openNew();
    QVERIFY(w);
    if (!stored) {
        dw::DataStore *header = w->dw_1->data();
        header->setItem(1, u"sd_name"_s, u"甲供货商"_s);
        header->setItem(1, u"sd_hand"_s, u"王五"_s);
        header->setItem(1, u"sd_carry"_s, u"快运"_s);
        pickerAnswers(u"26000001"_s);
        Ui::doubleClickObject(w->dw_2, 1, u"rpl_name"_s);
    }
    Ui::click(w->cb_7);
    Ui::settle();
    QVERIFY(!Ui::boxes().isEmpty());
    QCOMPARE(Ui::boxes().last().title, u"警告"_s);
    // A refused statement is told as such, with the database's own words after it.
    if (text == ShipAborted)
        QVERIFY2(Ui::lastBoxText().startsWith(text) && Ui::lastBoxText().contains(u"refused"_s),
                 qPrintable(Ui::lastBoxText()));
    else
        QCOMPARE(Ui::lastBoxText(), text);
    QCOMPARE(WindowManager::instance().find<w_send_edit>() == nullptr, closes);
    QVERIFY(sqlca.autoCommit());
    // The stored order survives the failed second transaction, while the new one leaves no header
    // behind.
    QCOMPARE(db.count(u"sendw"_s), stored ? 1 : 0);
    if (stored)
        QCOMPARE(db.value(u"SELECT sd_status FROM sendw"_s).toString(), Pending);
    QCOMPARE(db.value(u"SELECT rpl_status FROM rplreg"_s).toString(), Pending);
    if (!closes)
        w->close();
}

void TstSendEdit::shipSucceeds()
{
    addRepair(u"26000001"_s, u"电视"_s);
    addRepair(u"26000002"_s, u"音箱"_s);
    addRepair(u"26000003"_s, u"电脑"_s);
    // Differs from storeOrder's default date, so finding it in rpl_sdate shows that the repair
    // orders get the order's own date.
    const QDate created(2026, 2, 3);
    storeOrder(u"00001"_s, Pending, { u"26000001"_s, u"26000002"_s, u"26000003"_s }, created);
    QPointer<w_send_edit> w = openStored(u"00001"_s);
    QVERIFY(w);
    Ui::click(w->cb_7);
    Ui::settle();
    QVERIFY(Ui::boxes().isEmpty());
    QVERIFY(!WindowManager::instance().find<w_send_edit>());
    QVERIFY(sqlca.autoCommit());
    TestDatabase &db = m_session->db();
    QCOMPARE(db.value(u"SELECT sd_status FROM sendw"_s).toString(), Shipped);
    QCOMPARE(db.value(u"SELECT COUNT(*) FROM rplreg WHERE rpl_status = '正在返修'"_s).toInt(), 3);
    QCOMPARE(db.value(u"SELECT COUNT(*) FROM rplreg WHERE rpl_sdate = ?"_s, { created }).toInt(), 3);
    QCOMPARE(db.count(u"sendw_detail"_s), 3);
}

// The consignee stays empty throughout, so no click can ship. The first click stops at the lines;
// the second gets past that check and stops at the consignee.
void TstSendEdit::shipRefusals()
{
    addRepair(u"26000001"_s, u"电视"_s);
    QPointer<w_send_edit> w = openNew();
    QVERIFY(w);
    dw::DataStore *header = w->dw_1->data();
    const QString notice = u"发货作业提交必须填写承运商,经办人和返修品明细"_s;
    // Line 1 blank while line 3 holds a repair order.
    header->setItem(1, u"sd_hand"_s, u"王五"_s);
    header->setItem(1, u"sd_carry"_s, u"快运"_s);
    pickerAnswers(u"26000001"_s);
    Ui::doubleClickObject(w->dw_2, 3, u"rpl_name"_s);
    Ui::click(w->cb_7);
    QCOMPARE(Ui::lastBoxText(), notice);
    pickerAnswers(u"26000001"_s);
    Ui::doubleClickObject(w->dw_2, 1, u"rpl_name"_s);
    // A carrier still being typed is taken in by the click: carrier and clerk there, no
    // consignee.
    header->setItem(1, u"sd_carry"_s, QVariant());
    QApplication::setActiveWindow(w);
    Ui::settle();
    Ui::typeInto(w->dw_1, u"sd_carry"_s, u"快运"_s);
    Ui::click(w->cb_7);
    // This text, and not the notice about the carrier, shows that the typed carrier was accepted
    // before the check.
    QCOMPARE(Ui::lastBoxText(), u"请填写收货单位"_s);
    // The refusal came before the blank lines were taken out.
    QCOMPARE(w->dw_2->data()->rowCount(), 20);
    QVERIFY(w);
    QCOMPARE(m_session->db().count(u"sendw"_s), 0);
    w->close();
}

void TstSendEdit::shipChecksTheEntryStillOpen_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("column");
    QTest::newRow("carrier") << u"dw_1"_s << u"sd_carry"_s;
    QTest::newRow("clerk") << u"dw_1"_s << u"sd_hand"_s;
    QTest::newRow("the only line's item") << u"dw_2"_s << u"rpl_name"_s;
}

// A field emptied with the cursor still in it counts as empty for 发货完成: nothing ships.
void TstSendEdit::shipChecksTheEntryStillOpen()
{
    QFETCH(QString, control);
    QFETCH(QString, column);
    addRepair(u"26000001"_s, u"电视"_s);
    storeOrder(u"00001"_s, Pending, { u"26000001"_s });
    QPointer<w_send_edit> w = openStored(u"00001"_s);
    QVERIFY(w);
    DataWindowControl *dw = control == u"dw_1"_s ? w->dw_1 : w->dw_2;
    // User input is needed here: the click opens the cell's editor, and select-all with Backspace
    // empties it while it remains open.
    User::clickAt(dw, 1, column);
    User::key(Qt::Key_A, Qt::ControlModifier);
    User::key(Qt::Key_Backspace);
    auto *typing = qobject_cast<QLineEdit *>(dw->editor());
    QVERIFY(typing);
    QVERIFY(typing->text().isEmpty());
    // The precondition of the test: the editor is empty but the buffer still holds the old value.
    // If it were already accepted, the click would have nothing left to take in.
    QVERIFY(!dw->data()->getItemString(1, column).isEmpty());

    User::clickAt(w->cb_7);
    QCOMPARE(Ui::lastBoxText(), u"发货作业提交必须填写承运商,经办人和返修品明细"_s);
    QVERIFY(w);
    TestDatabase &db = m_session->db();
    // Neither the status nor the emptied field may have reached the database, so the stored values
    // are still those of storeOrder.
    QCOMPARE(db.value(u"SELECT sd_status FROM sendw WHERE sd_id = '00001'"_s).toString(), Pending);
    QCOMPARE(db.value(u"SELECT sd_carry FROM sendw WHERE sd_id = '00001'"_s).toString(), u"快运"_s);
    QCOMPARE(db.value(u"SELECT sd_hand FROM sendw WHERE sd_id = '00001'"_s).toString(), u"王五"_s);
    QCOMPARE(line(u"00001"_s, 1), u"26000001"_s);
    QCOMPARE(db.value(u"SELECT rpl_status FROM rplreg WHERE rpl_id = '26000001'"_s).toString(), Pending);
    w->close();
}

// The save half of the ship succeeds and the move half fails, so the order stays stored but
// nothing is shipped.
void TstSendEdit::shipRollsBackAndLists()
{
    // Every line that cannot move is listed, in line order, not only the first.
    addRepair(u"26000001"_s, u"电视"_s);
    // Neither this status nor the next one is 等待处理, the only status from which a repair order is
    // moved.
    addRepair(u"26000002"_s, u"音箱"_s, u"等待结单"_s);
    addRepair(u"26000003"_s, u"电脑"_s, u"已经结单"_s);
    QPointer<w_send_edit> w = openNew();
    QVERIFY(w);
    dw::DataStore *header = w->dw_1->data();
    header->setItem(1, u"sd_name"_s, u"甲供货商"_s);
    header->setItem(1, u"sd_hand"_s, u"王五"_s);
    header->setItem(1, u"sd_carry"_s, u"快运"_s);
    for (const auto &[row, id] : { std::pair{ 1, u"26000001"_s }, { 2, u"26000002"_s }, { 3, u"26000003"_s },
                                   { 5, u"26000001"_s } }) {
        pickerAnswers(id);
        Ui::doubleClickObject(w->dw_2, row, u"rpl_name"_s);
    }
    Ui::click(w->cb_7);
    Ui::settle();
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().at(0).title, u"警告"_s);
    QCOMPARE(Ui::boxes().at(0).text, ShipRefused + u"26000002\t音箱\r26000003\t电脑\r26000001\t电视\r"_s);
    QVERIFY(!WindowManager::instance().find<w_send_edit>());
    QVERIFY(sqlca.autoCommit());
    TestDatabase &db = m_session->db();
    // The order is stored as edited and still pending; no repair order moved.
    QCOMPARE(db.value(u"SELECT sd_status FROM sendw WHERE sd_id = '00001'"_s).toString(), Pending);
    QCOMPARE(db.count(u"sendw_detail"_s), 4);
    QCOMPARE(line(u"00001"_s, 4), u"26000001"_s);
    QCOMPARE(db.value(u"SELECT rpl_status FROM rplreg WHERE rpl_id = '26000001'"_s).toString(), Pending);
    QVERIFY(db.value(u"SELECT rpl_sdate FROM rplreg WHERE rpl_id = '26000001'"_s).isNull());
}

void TstSendEdit::linesChangedMeanwhile_data()
{
    QTest::addColumn<QStringList>("otherDesk"); // the other desk's save, after this editor read the order
    QTest::addColumn<QStringList>("storedLines");
    // Writes the header row without changing any value, so a difference is to be found in the
    // lines and not in a header field.
    const QString touchHeader = u"UPDATE sendw SET sd_status = sd_status WHERE sd_id = '00001'"_s;
    QTest::newRow("a line added")
        << QStringList { touchHeader,
                         u"INSERT INTO sendw_detail (sd_id, sdd_order, rpl_id) VALUES ('00001', 3, '27000003')"_s }
        << QStringList { u"27000001"_s, u"27000002"_s, u"27000003"_s };
    QTest::newRow("a line replaced")
        << QStringList { touchHeader,
                         u"UPDATE sendw_detail SET rpl_id = '27000003', sdd_rmk = '' WHERE sdd_order = 2"_s }
        << QStringList { u"27000001"_s, u"27000003"_s };
    QTest::newRow("a line removed")
        << QStringList { touchHeader, u"DELETE FROM sendw_detail WHERE sdd_order = 2"_s }
        << QStringList { u"27000001"_s };
}

void TstSendEdit::linesChangedMeanwhile()
{
    // The ship moves the repair orders of the lines stored on the order. When they are not the
    // lines this editor shows, nothing ships: the user is told and sees the stored order, and
    // a second click ships exactly that.
    QFETCH(QStringList, otherDesk);
    QFETCH(QStringList, storedLines);
    addRepair(u"27000001"_s, u"电视"_s);
    addRepair(u"27000002"_s, u"音箱"_s);
    addRepair(u"27000003"_s, u"电脑"_s);
    storeOrder(u"00001"_s, Pending, { u"27000001"_s, u"27000002"_s });
    TestDatabase &db = m_session->db();
    QPointer<w_send_edit> w = openStored(u"00001"_s);
    QVERIFY(w);
    // Runs after the editor has read the order, so its two lines are out of date by the time of
    // the click.
    for (const QString &sql : otherDesk)
        QVERIFY(db.exec(sql));
    Ui::click(w->cb_7);
    Ui::settle();
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().at(0).title, u"提示"_s);
    QCOMPARE(Ui::boxes().at(0).text, ChangedNotice);
    QVERIFY(sqlca.autoCommit());
    QCOMPARE(db.value(u"SELECT sd_status FROM sendw"_s).toString(), Pending);
    QCOMPARE(db.value(u"SELECT COUNT(*) FROM rplreg WHERE rpl_status = ?"_s, { Pending }).toInt(), 3);
    QVERIFY(WindowManager::instance().find<w_send_edit>() == w);
    dw::DataStore *lines = w->dw_2->data();
    // The re-read fills the order up to 20 lines again, as on opening.
    QCOMPARE(lines->rowCount(), 20);
    for (int i = 0; i < storedLines.size(); ++i)
        QCOMPARE(lines->getItemString(i + 1, u"rpl_id"_s), storedLines.at(i));
    QVERIFY(lines->item(int(storedLines.size()) + 1, u"rpl_id"_s).isNull());

    Ui::click(w->cb_7);
    Ui::settle();
    // Still the one box from the first click: the second ship showed none.
    QCOMPARE(Ui::boxes().size(), 1);
    QVERIFY(!WindowManager::instance().find<w_send_edit>());
    QCOMPARE(db.value(u"SELECT sd_status FROM sendw"_s).toString(), Shipped);
    // Exactly the stored lines' repair orders moved, each with the order's date.
    QStringList moved;
    QSqlQuery q(db.db());
    QVERIFY(q.exec(u"SELECT rpl_id FROM rplreg WHERE rpl_status = '正在返修' AND rpl_sdate = "
                   "(SELECT sd_date FROM sendw) ORDER BY rpl_id"_s));
    // Trimmed so that padding of the number column cannot upset the comparison.
    while (q.next())
        moved << q.value(0).toString().trimmed();
    // In the row with a replaced line, 27000002 must be missing here although the editor first
    // showed it.
    QCOMPARE(moved, storedLines);
    QCOMPARE(db.count(u"sendw_detail"_s), int(storedLines.size()));
}

void TstSendEdit::samePickOnTwoDesks_data()
{
    // Holds an object name, by which the test finds the button to click.
    QTest::addColumn<QString>("button");
    QTest::newRow("save") << u"cb_1"_s;
    QTest::newRow("ship") << u"cb_7"_s;
}

void TstSendEdit::samePickOnTwoDesks()
{
    // Both desks pick onto the first blank line of the same order; the other desk saves
    // first. This desk's save meets that line under the number it inserts: the order changed,
    // told as such (not by the database's key error), and shown as stored.
    QFETCH(QString, button);
    addRepair(u"26000001"_s, u"电视"_s);
    addRepair(u"26000002"_s, u"音箱"_s);
    addRepair(u"26000003"_s, u"电脑"_s);
    storeOrder(u"00001"_s, Pending, { u"26000001"_s });
    TestDatabase &db = m_session->db();
    QPointer<w_send_edit> w = openStored(u"00001"_s);
    QVERIFY(w);
    pickerAnswers(u"26000002"_s);
    Ui::doubleClickObject(w->dw_2, 2, u"rpl_name"_s);
    QVERIFY(db.exec(u"UPDATE sendw SET sd_status = sd_status"_s));
    QVERIFY(db.exec(u"INSERT INTO sendw_detail (sd_id, sdd_order, rpl_id) VALUES ('00001', 2, '26000003')"_s));
    Ui::click(w->findChild<QPushButton *>(button));
    Ui::settle();
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().at(0).title, u"提示"_s);
    QCOMPARE(Ui::boxes().at(0).text, ChangedNotice);
    QVERIFY(WindowManager::instance().find<w_send_edit>() == w);
    // The re-read replaced this desk's pick, 26000002, by the line that the other desk stored.
    QCOMPARE(w->dw_2->data()->getItemString(2, u"rpl_id"_s), u"26000003"_s);
    QCOMPARE(line(u"00001"_s, 2), u"26000003"_s);
    QCOMPARE(db.count(u"sendw_detail"_s), 2);
    QCOMPARE(db.value(u"SELECT sd_status FROM sendw"_s).toString(), Pending);
    QCOMPARE(db.value(u"SELECT COUNT(*) FROM rplreg WHERE rpl_status = ?"_s, { Pending }).toInt(), 3);
    w->close();
}

void TstSendEdit::commitRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("closes");
    // The table decides which COMMIT fails. A new order's header is inserted in the first
    // transaction, so nothing is stored; repair orders are updated in the second, so the pending
    // order is there already.
    QTest::newRow("save") << u"sendw"_s << u"cb_1"_s << SaveWarning << false;
    QTest::newRow("ship") << u"rplreg"_s << u"cb_7"_s << ShipAborted << true;
}

void TstSendEdit::commitRefused()
{
    // Every statement succeeds and the COMMIT is refused: the failure path, never success.
    if (!TestDatabase::isPostgreSql())
        QSKIP("deferred constraints are a PostgreSQL test");
    QFETCH(QString, table);
    QFETCH(QString, button);
    QFETCH(QString, text);
    QFETCH(bool, closes);
    addRepair(u"26000001"_s, u"电视"_s);
    TestDatabase &db = m_session->db();
    // The check is deferred to the end of the transaction, so the statements themselves report no
    // error and just the COMMIT can tell of it.
    QVERIFY(db.refuseAtCommit(table, table == u"sendw"_s ? u"INSERT"_s : u"UPDATE"_s, u"at_commit"_s));
    QPointer<w_send_edit> w = openNewWith({ u"26000001"_s });
    QVERIFY(w);
    Ui::click(w->findChild<QPushButton *>(button));
    Ui::settle();
    // One box, because no statement failed and so there is no separate report before the warning.
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().last().title, u"警告"_s);
    QVERIFY2(Ui::lastBoxText().startsWith(text), qPrintable(Ui::lastBoxText()));
    QCOMPARE(WindowManager::instance().find<w_send_edit>() == nullptr, closes);
    QCOMPARE(db.count(u"sendw"_s), closes ? 1 : 0);
    if (closes)
        QCOMPARE(db.value(u"SELECT sd_status FROM sendw"_s).toString(), Pending);
    QCOMPARE(db.value(u"SELECT rpl_status FROM rplreg"_s).toString(), Pending);
    // The connection is back in automatic commit: a later write stands on its own.
    QCOMPARE(sqlca.execute(u"UPDATE system_status SET label_addr = 'x' WHERE id = 1"_s), 0);
    QCOMPARE(db.value(u"SELECT label_addr FROM system_status"_s).toString(), u"x"_s);
    if (!closes)
        w->close();
}

void TstSendEdit::failedHeaderWritesNoLine()
{
    // The header's INSERT fails and the database has rolled the transaction back by itself:
    // no line runs after it, so none is left without its header.
    addRepair(u"26000001"_s, u"电视"_s);
    TestDatabase &db = m_session->db();
    // PostgreSQL aborts the whole transaction after any failed statement, so a plain refusal is
    // enough there. For the other database the trigger has to do the rollback itself.
    if (TestDatabase::isPostgreSql())
        QVERIFY(db.refuse(u"sendw"_s, u"INSERT"_s, u"no_header"_s));
    else
        QVERIFY(db.refuseAndRollBack(u"sendw"_s, u"INSERT"_s, u"no_header"_s));
    QPointer<w_send_edit> w = openNewWith({ u"26000001"_s });
    QVERIFY(w);
    Ui::click(w->cb_1);
    Ui::settle();
    QCOMPARE(Ui::boxes().last().text, SaveWarning);
    QCOMPARE(db.count(u"sendw"_s), 0);
    QCOMPARE(db.count(u"sendw_detail"_s), 0);
    // Once the database takes it again, the same editor stores the whole order.
    QVERIFY(db.exec(u"DROP TRIGGER no_header"_s + (TestDatabase::isPostgreSql() ? u" ON sendw"_s : QString())));
    Ui::click(w->cb_1);
    Ui::settle();
    QVERIFY(!WindowManager::instance().find<w_send_edit>());
    QCOMPARE(db.count(u"sendw"_s), 1);
    QCOMPARE(line(u"00001"_s, 1), u"26000001"_s);
}

void TstSendEdit::numberTakenMeanwhile_data()
{
    // Both rows make 00001 unusable: false stores a whole order under it, true only a line, so the
    // number is free in sendw but its line key is taken.
    QTest::addColumn<bool>("byLines");
    QTest::newRow("another desk stored the order") << false;
    QTest::newRow("lines left without their header") << true;
}

void TstSendEdit::numberTakenMeanwhile()
{
    // The proposed number is taken when the order is saved: it is stored under the next free
    // number, lines with it, and the user is told that number before the editor closes.
    QFETCH(bool, byLines);
    addRepair(u"26000001"_s, u"电视"_s);
    addRepair(u"26000002"_s, u"音箱"_s);
    TestDatabase &db = m_session->db();
    QPointer<w_send_edit> w = openNewWith({ u"26000001"_s });
    QVERIFY(w);
    QCOMPARE(w->dw_1->data()->getItemString(1, u"sd_id"_s), u"00001"_s);
    // Done after the editor has proposed 00001, so the clash shows up at the save.
    if (byLines)
        QVERIFY(db.exec(u"INSERT INTO sendw_detail (sd_id, sdd_order, rpl_id) VALUES ('00001', 1, '26000002')"_s));
    else
        storeOrder(u"00001"_s, Pending, { u"26000002"_s });
    bool openAtNotice = false;
    // The observer runs while the box is shown and notes whether the editor is still open at that
    // moment.
    MessageService::instance().setObserver([&](const MessageService::Shown &) { openAtNotice = w && !w->isClosing(); });
    Ui::click(w->cb_1);
    // Removed as soon as the click is done, because the observer refers to local variables of this
    // test.
    MessageService::instance().setObserver({});
    Ui::settle();
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().at(0).title, u"提示"_s);
    QCOMPARE(Ui::boxes().at(0).text, u"单据编号00001已被其他用户使用,此单据已保存为编号00002"_s);
    QVERIFY(openAtNotice);
    QVERIFY(!WindowManager::instance().find<w_send_edit>());
    QCOMPARE(db.value(u"SELECT sd_name FROM sendw WHERE sd_id = '00002'"_s).toString(), u"甲供货商"_s);
    QCOMPARE(line(u"00002"_s, 1), u"26000001"_s);
    // What the other desk left under 00001 is neither overwritten nor mixed with the new order's
    // line.
    QCOMPARE(line(u"00001"_s, 1), u"26000002"_s);
}

// 99999 + 1 would be 100000, which has six digits.
void TstSendEdit::numbersRunOut()
{
    // Past five digits a new order is refused when the editor opens, not at the save.
    storeOrder(u"99999"_s, Shipped, {});
    QVERIFY(!openNew());
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().at(0).title, u"提示"_s);
    QCOMPARE(Ui::boxes().at(0).text, u"发货单编号已经用完,不能再新建发货单"_s);
    // No editor is left to enable the item on closing, so the refusal has to leave it enabled by
    // itself.
    QVERIFY(newOrderItem()->isEnabled());
    QCOMPARE(m_session->db().count(u"sendw"_s), 1);
}

void TstSendEdit::changedByAnotherDesk_data()
{
    QTest::addColumn<QString>("otherDesk");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("status");
    // The address that the table and the editor must both show afterwards; this desk's 本处地址 would
    // mean that the click had written its edit.
    QTest::addColumn<QString>("addr");
    QTest::newRow("void after a ship")
        << u"UPDATE sendw SET sd_status = '已经发货'"_s << u"cb_4"_s << Shipped << u"甲地址"_s;
    QTest::newRow("save of the same field")
        << u"UPDATE sendw SET sd_addr = '别处地址'"_s << u"cb_1"_s << Pending << u"别处地址"_s;
    QTest::newRow("ship after a ship")
        << u"UPDATE sendw SET sd_status = '已经发货'"_s << u"cb_7"_s << Shipped << u"甲地址"_s;
}

void TstSendEdit::changedByAnotherDesk()
{
    // Another desk writes the order after this editor read it: nothing of this desk's click
    // is written, the user is told, and the editor shows the stored order.
    QFETCH(QString, otherDesk);
    QFETCH(QString, button);
    QFETCH(QString, status);
    QFETCH(QString, addr);
    addRepair(u"26000001"_s, u"电视"_s);
    storeOrder(u"00001"_s, Pending, { u"26000001"_s });
    TestDatabase &db = m_session->db();
    // storeOrder leaves the address null, so it is set here to have a known value before the
    // editor reads it.
    QVERIFY(db.exec(u"UPDATE sendw SET sd_addr = '甲地址'"_s));
    QPointer<w_send_edit> w = openStored(u"00001"_s);
    QVERIFY(w);
    QVERIFY(db.exec(otherDesk));
    w->dw_1->data()->setItem(1, u"sd_addr"_s, u"本处地址"_s);
    // Answers yes to the void's question, so that the void gets as far as the changed order.
    MessageService::instance().answerNext(1);
    Ui::click(w->findChild<QPushButton *>(button));
    Ui::settle();
    QCOMPARE(Ui::boxes().last().title, u"提示"_s);
    QCOMPARE(Ui::boxes().last().text, u"此单据已被其他用户修改,已重新读取,请核对后再操作"_s);
    QVERIFY(WindowManager::instance().find<w_send_edit>());
    QCOMPARE(db.value(u"SELECT sd_status FROM sendw"_s).toString(), status);
    QCOMPARE(db.value(u"SELECT sd_addr FROM sendw"_s).toString(), addr);
    QCOMPARE(db.count(u"sendw_detail"_s), 1);
    QCOMPARE(db.value(u"SELECT rpl_status FROM rplreg"_s).toString(), Pending);
    QCOMPARE(w->dw_1->data()->getItemString(1, u"sd_addr"_s), addr);
    QCOMPARE(w->dw_2->data()->getItemString(1, u"rpl_id"_s), u"26000001"_s);
    // The editor takes over the stored status too: an order shipped meanwhile turns read-only, one
    // still pending can be saved again.
    QCOMPARE(w->cb_1->isEnabled(), status == Pending);
    w->close();
}

void TstSendEdit::noBoxWaitsInTransaction()
{
    // The database's error report waits for the user only after the ROLLBACK: meanwhile
    // another desk writes the row that the failed save had updated.
    addRepair(u"26000001"_s, u"电视"_s);
    storeOrder(u"00001"_s, Pending, {});
    TestDatabase &db = m_session->db();
    if (TestDatabase::isPostgreSql())
        QVERIFY(db.exec(u"SET lock_timeout = '2s'"_s));
    QVERIFY(db.refuse(u"sendw_detail"_s, u"INSERT"_s, u"no_lines"_s));
    QPointer<w_send_edit> w = openStored(u"00001"_s);
    QVERIFY(w);
    w->dw_1->data()->setItem(1, u"sd_addr"_s, u"本处地址"_s);
    pickerAnswers(u"26000001"_s);
    Ui::doubleClickObject(w->dw_2, 1, u"rpl_name"_s);
    QList<bool> freeWhileShown;
    MessageService::instance().setObserver([&](const MessageService::Shown &) {
        // Both must hold at every box: no transaction is open on the application's connection, and
        // a write to the same row goes through.
        freeWhileShown.append(ScopedTransaction::active(sqlca) == nullptr
                              && db.exec(u"UPDATE sendw SET sd_rmk = '别处' WHERE sd_id = '00001'"_s));
    });
    Ui::click(w->cb_1);
    Ui::settle();
    MessageService::instance().setObserver({});
    // The database's report comes first and the save warning second, which gives two entries in
    // freeWhileShown.
    QCOMPARE(Ui::boxes().size(), 2);
    QCOMPARE(Ui::boxes().last().text, SaveWarning);
    QCOMPARE(freeWhileShown, QList<bool>({ true, true }));
    // The other desk's remark is kept, and the address from the failed save was rolled back to
    // null.
    QCOMPARE(db.value(u"SELECT sd_rmk FROM sendw"_s).toString(), u"别处"_s);
    QVERIFY(db.value(u"SELECT sd_addr FROM sendw"_s).isNull());
    w->close();
}

void TstSendEdit::linesInLineOrder()
{
    // Lines stored in another physical order show in line order, and the order saves and
    // ships as shown.
    for (int i = 1; i <= 3; ++i)
        addRepair(u"2600000%1"_s.arg(i), u"品%1"_s.arg(i));
    storeOrder(u"00001"_s, Pending, {});
    TestDatabase &db = m_session->db();
    for (int order : { 3, 1, 2 })
        QVERIFY(db.exec(u"INSERT INTO sendw_detail (sd_id, sdd_order, rpl_id) VALUES ('00001', ?, ?)"_s,
                        { order, u"2600000%1"_s.arg(order) }));
    if (TestDatabase::isPostgreSql())
        QVERIFY(db.exec(u"UPDATE sendw_detail SET sdd_rmk = 'x' WHERE sdd_order = 1"_s));
    QPointer<w_send_edit> w = openStored(u"00001"_s);
    QVERIFY(w);
    for (int row = 1; row <= 3; ++row)
        QCOMPARE(w->dw_2->data()->getItemString(row, u"rpl_id"_s), u"2600000%1"_s.arg(row));
    Ui::click(w->cb_7);
    Ui::settle();
    QVERIFY(Ui::boxes().isEmpty());
    QCOMPARE(db.value(u"SELECT sd_status FROM sendw"_s).toString(), Shipped);
    for (int order = 1; order <= 3; ++order)
        QCOMPARE(line(u"00001"_s, order), u"2600000%1"_s.arg(order));
}

void TstSendEdit::missingRepairOrderFailsShip()
{
    // A stored line whose repair order was removed no longer shows, and still fails the ship.
    addRepair(u"26000001"_s, u"电视"_s);
    addRepair(u"26000002"_s, u"音箱"_s);
    addRepair(u"26000003"_s, u"电脑"_s);
    storeOrder(u"00001"_s, Pending, { u"26000001"_s, u"26000002"_s });
    TestDatabase &db = m_session->db();
    QVERIFY(db.exec(u"DELETE FROM rplreg WHERE rpl_id = '26000002'"_s));
    QPointer<w_send_edit> w = openStored(u"00001"_s);
    QVERIFY(w);
    QCOMPARE(w->dw_2->data()->getItemString(1, u"rpl_id"_s), u"26000001"_s);
    QVERIFY(w->dw_2->data()->item(2, u"rpl_id"_s).isNull());
    Ui::click(w->cb_7);
    Ui::settle();
    QCOMPARE(Ui::boxes().size(), 1);
    // The number comes from the stored line. The name after the tab is empty because there is no
    // repair order to read it from.
    QCOMPARE(Ui::boxes().at(0).text, ShipRefused + u"26000002\t\r"_s);
    QCOMPARE(db.value(u"SELECT sd_status FROM sendw"_s).toString(), Pending);
    // Two of the three are left, 26000001 and 26000003, and neither has moved.
    QCOMPARE(db.value(u"SELECT COUNT(*) FROM rplreg WHERE rpl_status = ?"_s, { Pending }).toInt(), 2);

    // A save whose new line takes that line's number fails on the line key, with the database's
    // report and the save warning: that line was there when the order was read, so this is no
    // change by another desk.
    w = openStored(u"00001"_s);
    QVERIFY(w);
    pickerAnswers(u"26000003"_s);
    Ui::doubleClickObject(w->dw_2, 2, u"rpl_name"_s);
    Ui::click(w->cb_1);
    Ui::settle();
    // One box came from the ship; the save adds the database's report and the warning.
    QCOMPARE(Ui::boxes().size(), 3);
    QCOMPARE(Ui::boxes().last().text, SaveWarning);
    QCOMPARE(line(u"00001"_s, 2), u"26000002"_s);
    w->close();
}

void TstSendEdit::shipRace_data()
{
    QTest::addColumn<QStringList>("otherDesk"); // its transaction, open while this desk ships
    QTest::addColumn<QString>("text");
    // How many repair orders are in repair at the end. The 1 was moved by the other desk; this
    // desk's ship adds none in either row.
    QTest::addColumn<int>("inRepair");
    // Both desks ship orders that share a repair order: the other desk's transaction has moved
    // it and commits while this desk's move waits for the row. It ships once; this desk's
    // order fails and lists it.
    QTest::newRow("the other desk ships a shared repair order")
        << QStringList { u"UPDATE rplreg SET rpl_status = '正在返修' WHERE rpl_id = '26000001' "
                         "AND rpl_status = '等待处理'"_s,
                         u"UPDATE sendw SET sd_status = '已经发货' WHERE sd_id = '00002'"_s }
        << ShipRefused + u"26000001\t电视\r"_s << 1;
    // The other desk saves a line onto this order: this desk's click waits for the order's
    // row, then finds a stored line it does not show, and ships nothing.
    QTest::newRow("the other desk adds a line")
        << QStringList { u"UPDATE sendw SET sd_status = sd_status WHERE sd_id = '00001'"_s,
                         u"INSERT INTO sendw_detail (sd_id, sdd_order, rpl_id) VALUES ('00001', 2, '26000002')"_s }
        << ChangedNotice << 0;
}

void TstSendEdit::shipRace()
{
    if (!TestDatabase::isPostgreSql())
        QSKIP("SQLite lets one writer at a time; the race needs row locks");
    QFETCH(QStringList, otherDesk);
    QFETCH(QString, text);
    QFETCH(int, inRepair);
    addRepair(u"26000001"_s, u"电视"_s);
    addRepair(u"26000002"_s, u"音箱"_s);
    storeOrder(u"00001"_s, Pending, { u"26000001"_s });
    storeOrder(u"00002"_s, Pending, { u"26000001"_s });
    QPointer<w_send_edit> w = openStored(u"00001"_s);
    QVERIFY(w);

    const QString connectString = m_session->db().connectString();
    // The two promises order the threads: ran is set once the other desk's statements have run and
    // hold their locks, done once its transaction has ended. They also carry the results back, so
    // that the checks are made on the test's own thread.
    std::promise<bool> ran;
    std::future<bool> ranFuture = ran.get_future();
    std::promise<bool> done;
    std::future<bool> doneFuture = done.get_future();
    std::thread desk([&] {
        bool ok = false;
        {
            // A QSqlDatabase connection belongs to the thread that created it, so the other desk
            // opens its own. The inner braces destroy conn and the query before removeDatabase,
            // which expects the connection to be out of use.
            QSqlDatabase conn = QSqlDatabase::addDatabase(u"QODBC"_s, u"other-desk"_s);
            conn.setDatabaseName(connectString);
            ok = conn.open() && conn.transaction();
            QSqlQuery q(conn);
            for (const QString &sql : otherDesk)
                ok = ok && q.exec(sql);
            ran.set_value(ok);
            // The transaction stays open for 400 ms after ran is set, so that the click on the
            // main thread runs into the locked row before the commit.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            ok = ok && conn.commit();
            conn.close();
        }
        QSqlDatabase::removeDatabase(u"other-desk"_s);
        done.set_value(ok);
    });
    // Blocks until the other desk's statements have run. If one failed, the click is left out, as
    // there would be no race to test.
    const bool otherRan = ranFuture.get();
    if (otherRan)
        Ui::click(w->cb_7);
    const bool otherCommitted = doneFuture.get();
    // Joined before any QVERIFY: a failing check returns, and destroying a std::thread that was
    // not joined ends the whole program.
    desk.join();
    QVERIFY(otherRan);
    QVERIFY(otherCommitted);
    Ui::settle();
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().at(0).text, text);
    // A changed order keeps the editor open with the stored lines, whereas a refused move closes
    // it.
    QCOMPARE(WindowManager::instance().find<w_send_edit>() != nullptr, text == ChangedNotice);
    TestDatabase &db = m_session->db();
    QCOMPARE(db.value(u"SELECT sd_status FROM sendw WHERE sd_id = '00001'"_s).toString(), Pending);
    QCOMPARE(db.value(u"SELECT COUNT(*) FROM rplreg WHERE rpl_status = '正在返修'"_s).toInt(), inRepair);
    if (w)
        w->close();
}

// Makes the main function with a QApplication. The class is declared in a .cpp file, so the moc
// output has to be included after it for the Q_OBJECT parts to be built.
QTEST_MAIN(TstSendEdit)
#include "tst_send_edit.moc"
