#include "repair/w_rpl_edit.h"

#include "common/globals.h"
#include "common/menu_item.h"
#include "common/status_words.h"
#include "common/store_record.h"
#include "repair/w_select_cust.h"
#include "runtime/io/blanks.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/failure_notice.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window_style.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// What an order that has left 等待处理 keeps fixed: its customer, the staff member who took it
// and the item itself.
const QStringList fixedAfterWaiting = { u"cust_name"_s, u"cust_addr"_s, u"cust_tele"_s, u"cust_fax"_s,
                                        u"cust_lman"_s, u"rpl_name"_s,  u"rpl_specs"_s, u"rpl_prdid"_s };

const QStringList customerColumns = { u"cust_name"_s, u"cust_addr"_s, u"cust_tele"_s, u"cust_fax"_s };

const QString numbersUsedUpText = u"本年度的返修单编号已经用完,不能再新建返修单"_s;

constexpr int sequenceDigits = 6;
constexpr int largestSequence = 999999;

} // namespace

w_rpl_edit::w_rpl_edit()
    : Window(Kind::Popup)
{
    setObjectName(u"w_rpl_edit"_s);
    setWindowTitle(u"返修单"_s);
    window_style::apply(this, 2523, 1348, { .fixedSize = true });

    dw_1 = controls::dataWindow(this, u"dw_1"_s, u"dw_rpl_edit"_s, 14, 16, 2482, 1000);

    // One row of buttons under the panel, left to right.
    constexpr int y = 1080, w = 320, h = 108, step = 352;
    int x = 14;
    auto button = [&](const QString &name, const QString &caption) {
        QPushButton *b = controls::commandButton(this, name, caption, x, y, w, h);
        x += step;
        return b;
    };
    cb_5 = button(u"cb_5"_s, u"客户选择"_s);
    cb_3 = button(u"cb_3"_s, u"复制开单"_s);
    cb_4 = button(u"cb_4"_s, u"单据作废"_s);
    cb_7 = button(u"cb_7"_s, u"返修结单"_s);
    cb_6 = button(u"cb_6"_s, u"返修收货"_s);
    cb_1 = button(u"cb_1"_s, u"保存"_s);
    cb_2 = button(u"cb_2"_s, u"退出"_s);

    setTabOrders({ { dw_1, 10 }, { cb_6, 20 }, { cb_1, 20 }, { cb_7, 30 }, { cb_2, 30 }, { cb_3, 40 },
                   { cb_4, 50 }, { cb_5, 60 } });

    connect(cb_1, &QPushButton::clicked, this, &w_rpl_edit::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &QWidget::close);
    connect(cb_3, &QPushButton::clicked, this, &w_rpl_edit::cb_3_clicked);
    connect(cb_4, &QPushButton::clicked, this, &w_rpl_edit::cb_4_clicked);
    connect(cb_5, &QPushButton::clicked, this, &w_rpl_edit::cb_5_clicked);
    connect(cb_6, &QPushButton::clicked, this, &w_rpl_edit::cb_6_clicked);
    connect(cb_7, &QPushButton::clicked, this, &w_rpl_edit::cb_7_clicked);
}

QString w_rpl_edit::wf_new_rpl_id(const QDate &today)
{
    const QString prefix = QString::number(today.year()).right(2);
    QVariantList into;
    // The outcome is not examined: a failed read starts the year's sequence.
    // A range on the key, so that the database reads the year's end of its key index.
    sqlca.selectInto(u"SELECT max(rpl_id) FROM rplreg WHERE rpl_id >= ? AND rpl_id <= ?"_s,
                     { prefix + u"000000"_s, prefix + u"999999"_s }, &into);
    const QVariant largest = into.value(0);
    if (largest.isNull() || largest.toString().isEmpty())
        return prefix + u"000001"_s;
    const int sequence = largest.toString().right(sequenceDigits).toInt() + 1;
    if (sequence > largestSequence)
        return QString();
    return prefix + u"%1"_s.arg(sequence, sequenceDigits, 10, QLatin1Char('0'));
}

void w_rpl_edit::onOpen()
{
    const QString parameter = message.text_arg;
    dw::DataStore *ds = dw_1->data();
    ds->setTransObject(&sqlca);
    if (parameter == u"new"_s) {
        if (!startNewOrder()) {
            close();
            return;
        }
    } else {
        setWindowTitle(u"编辑返修单"_s);
        cb_5->setEnabled(false);
        showStoredOrder(parameter);
        // A record that could not be read because the connection was lost is not left open as
        // an empty form: opened again, it is read again.
        if (sqlca.sqlCause() == Transaction::Cause::ConnectionLost) {
            close();
            return;
        }
    }
    units::centerOnScreen(this);
}

void w_rpl_edit::showStoredOrder(const QString &rplId)
{
    dw_1->data()->retrieve({ rplId });
    const QString status = currentStatus();
    protectCustomerColumns(!status.isNull() && status != RepairStatus::Waiting);
    const bool closed = status == RepairStatus::Closed;
    dw_1->setEnabled(!closed);
    for (QPushButton *b : { cb_4, cb_6, cb_7 })
        b->setEnabled(!closed);
}

bool w_rpl_edit::wf_rpl_id_taken(const QString &rplId)
{
    QVariantList into;
    return sqlca.selectInto(u"SELECT rpl_id FROM rplreg WHERE rpl_id = ?"_s, { rplId }, &into)
        == Transaction::Success;
}

void w_rpl_edit::onClose()
{
    if (m_menu) {
        if (MenuItem *item = m_menu->item(u"m_业务处理.m_新建返修单"_s))
            item->setEnabled(true);
    }
}

// A new order in the panel: title, number and the values of a new order; nothing is written
// before the save. A year whose numbers are used up is refused before anything is typed.
bool w_rpl_edit::startNewOrder()
{
    const QString number = wf_new_rpl_id();
    if (number.isNull()) {
        message_box::show(u"提示"_s, numbersUsedUpText);
        return false;
    }
    setWindowTitle(u"新建返修单"_s);
    dw::DataStore *ds = dw_1->data();
    const int row = ds->insertRow(0);
    ds->setItem(row, u"rpl_id"_s, number);
    ds->setItem(row, u"rpl_way"_s, u"免费保修"_s);
    ds->setItem(row, u"rpl_status"_s, RepairStatus::Waiting);
    ds->setItem(row, u"rpl_ldate"_s, QDate::currentDate());
    cb_3->setEnabled(false);
    return true;
}

void w_rpl_edit::protectCustomerColumns(bool protect)
{
    const QString value = protect ? u"1"_s : u"0"_s;
    QStringList assignments;
    for (const QString &column : fixedAfterWaiting)
        assignments.append(column + u".protect="_s + value);
    dw_1->data()->modify(assignments.join(u' '));
}

// The status of the current row; null when there is none or it has no value.
QString w_rpl_edit::currentStatus() const
{
    const dw::DataStore *ds = dw_1->data();
    const int row = ds->getRow();
    if (row <= 0)
        return QString();
    const QVariant status = ds->item(row, u"rpl_status"_s);
    return status.isNull() ? QString() : status.toString();
}

// 保存: the four required entries, then the write; the window closes when it succeeded.
void w_rpl_edit::cb_1_clicked()
{
    dw::DataStore *ds = dw_1->data();
    dw_1->acceptText();
    const int row = ds->getRow();
    const struct {
        QString column;
        QString text;
    } required[] = {
        { u"rpl_name"_s, u"请填写返修品名称"_s },
        { u"rpl_specs"_s, u"请填写规格型号"_s },
        { u"cust_lman"_s, u"请填写业务受理人"_s },
        { u"cust_name"_s, u"请填写客户名称"_s },
    };
    // Only a missing value is refused; blanks and an empty text are entries.
    for (const auto &check : required) {
        if (row <= 0 || ds->item(row, check.column).isNull()) {
            message_box::show(u"提示"_s, check.text);
            return;
        }
    }
    // The number of a new order is a proposal until it is stored: one that another desk
    // took meanwhile moves the order to the next free number of the same year.
    const dw::ItemStatus rowStatus = ds->getItemStatus(row, 0);
    const bool isNew = rowStatus == dw::ItemStatus::New || rowStatus == dw::ItemStatus::NewModified;
    const QString rplId = ds->getItemString(row, u"rpl_id"_s);
    ProposedNumber number;
    number.number = rplId;
    number.taken = &w_rpl_edit::wf_rpl_id_taken;
    number.next = [](const QString &taken) {
        const int year = 2000 + taken.left(2).toInt();
        QString next = wf_new_rpl_id(QDate(year, 1, 1));
        while (!next.isNull() && next <= taken)
            next = next.left(2) + QString::number(next.right(sequenceDigits).toInt() + 1).rightJustified(sequenceDigits, u'0');
        return next.size() == taken.size() ? next : QString();
    };
    number.renumber = [ds, row](const QString &id) { ds->setItem(row, u"rpl_id"_s, id); };
    // A stored order is written only while it is stored in the status this editor read: once
    // another desk moved it on (shipped it, say), its customer and item are fixed, and what
    // this desk typed must not land on it. The status joins the UPDATE, and so its WHERE,
    // whenever anything is written.
    if (!isNew && rowStatus == dw::ItemStatus::DataModified)
        ds->setItemStatus(row, ds->columnNumber(u"rpl_status"_s), dw::Buffer::Primary, dw::ItemStatus::DataModified);
    // The panel's own database-error report comes first, then this message.
    switch (storeRecord(sqlca, { ds }, isNew ? &number : nullptr)) {
    case StoreResult::Stored:
        if (isNew)
            tellStoredNumber(rplId, number.number);
        close();
        return;
    case StoreResult::Conflict:
        showChangedOrder(this, dw_1->data(), [&] { showStoredOrder(rplId); });
        return;
    case StoreResult::Failed:
        break;
    }
    if (!failure_notice::tell(sqlca))
        message_box::show(u"警告"_s, u"在保存数据时产生错误,请与开发商联系"_s);
}

// 复制开单: a new order for the customer of the order shown, in the state of a new order.
void w_rpl_edit::cb_3_clicked()
{
    // A used-up year refuses the copy before the order shown is touched.
    if (wf_new_rpl_id().isNull()) {
        message_box::show(u"提示"_s, numbersUsedUpText);
        return;
    }
    dw::DataStore *ds = dw_1->data();
    const int row = ds->getRow();
    QVariantList kept;
    for (const QString &column : customerColumns)
        kept.append(row > 0 ? ds->item(row, column) : QVariant());

    dw_1->setEnabled(true);
    for (QPushButton *b : { cb_4, cb_5, cb_6, cb_7 })
        b->setEnabled(true);
    protectCustomerColumns(false);

    // Reading no order empties the panel; unsaved changes of the order shown are dropped.
    ds->retrieve({ QString(u""_s) });
    startNewOrder();
    const int newRow = ds->getRow();
    for (int i = 0; i < customerColumns.size(); ++i)
        ds->setItem(newRow, customerColumns.at(i), kept.at(i));
}

// 单据作废: only an order still waiting is deleted, written at once.
void w_rpl_edit::cb_4_clicked()
{
    if (currentStatus() != RepairStatus::Waiting) {
        message_box::show(u"提示"_s, u"只有处于<等待处理>状态的单据才可以作废"_s);
        return;
    }
    dw::DataStore *ds = dw_1->data();
    const int row = ds->getRow();
    const QString rplId = ds->item(row, ds->columnNumber(u"rpl_id"_s), dw::Buffer::Primary, true).toString();
    // The delete compares the order as it was read, so an order that another desk moved on
    // meanwhile stays. On any failure the panel shows the order as stored again.
    ds->deleteRow(row);
    switch (storeRecord(sqlca, { ds })) {
    case StoreResult::Stored:
        close();
        return;
    case StoreResult::Conflict:
        showChangedOrder(this, dw_1->data(), [&] { showStoredOrder(rplId); });
        return;
    case StoreResult::Failed:
        break;
    }
    showStoredOrder(rplId);
    message_box::show(u"警告"_s, u"删除失败,请与开发商联系"_s);
}

// 客户选择: copies the picked customer's name, address, telephone and fax into the order.
void w_rpl_edit::cb_5_clicked()
{
    WindowManager::instance().open<w_select_cust>();
    const QString code = message.text_arg;
    if (code.isEmpty())
        return;
    QVariantList into;
    // A code that no longer exists leaves four empty texts.
    if (sqlca.selectInto(u"SELECT cust_name, cust_addr, cust_tele, cust_fax FROM customer WHERE cust_id = ?"_s,
                         { code }, &into)
        != Transaction::Success)
        into = { u""_s, u""_s, u""_s, u""_s };
    dw::DataStore *ds = dw_1->data();
    const int row = ds->getRow();
    for (int i = 0; i < customerColumns.size(); ++i)
        ds->setItem(row, customerColumns.at(i), into.value(i));
}

// 返修收货: the item is back from the supplier.
void w_rpl_edit::cb_6_clicked()
{
    dw_1->acceptText();
    if (currentStatus() != RepairStatus::InRepair) {
        message_box::show(u"提示"_s, u"非正在返修状态,按键无效"_s);
        return;
    }
    dw::DataStore *ds = dw_1->data();
    const int row = ds->getRow();
    ds->setItem(row, u"rpl_rdate"_s, QDate::currentDate());
    ds->setItem(row, u"rpl_status"_s, RepairStatus::WaitingToClose);
    cb_1_clicked();
}

// 返修结单: the customer has collected the item.
void w_rpl_edit::cb_7_clicked()
{
    dw_1->acceptText();
    if (currentStatus() != RepairStatus::WaitingToClose) {
        message_box::show(u"提示"_s, u"非等待结单状态,按键无效"_s);
        return;
    }
    dw::DataStore *ds = dw_1->data();
    const int row = ds->getRow();
    if (blanks::trim(ds->getItemString(row, u"cust_tman"_s)).isEmpty()) {
        message_box::show(u"提示"_s, u"请填写取货人"_s);
        return;
    }
    ds->setItem(row, u"rpl_status"_s, RepairStatus::Closed);
    cb_1_clicked();
}
