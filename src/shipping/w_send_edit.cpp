#include "shipping/w_send_edit.h"

#include "common/globals.h"
#include "common/menu_item.h"
#include "common/status_words.h"
#include "common/store_record.h"
#include "printing/gf_dw_printpreview.h"
#include "repair/w_wait_rpllist.h"
#include "runtime/io/blanks.h"
#include "runtime/sql/scoped_transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/failure_notice.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/redraw_guard.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window_style.h"

#include <QDate>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

constexpr int LinesPerOrder = 20;
constexpr int NumberDigits = 5;

// The first line of every warning of a failed ship.
const QString shipFailedText = QStringLiteral("在进行发货业务提交处理时产生错误,\r");

// Adds blank lines numbered from the last shown line up to 20.
void fillBlankLines(dw::DataStore *lines, const QString &sdId)
{
    const int rows = lines->rowCount();
    for (int i = 1; i <= LinesPerOrder - rows; ++i) {
        const int row = lines->insertRow(0);
        lines->setItem(row, u"sd_id"_s, sdId);
        lines->setItem(row, u"sdd_order"_s, qlonglong(i + rows));
    }
}

} // namespace

w_send_edit::w_send_edit()
    : Window(Kind::Popup)
{
    setObjectName(u"w_send_edit"_s);
    setWindowTitle(u"发货单"_s);
    window_style::apply(this, 2546, 1732, { .fixedSize = true });

    dw_4 = controls::hiddenDataWindow(this, u"dw_4"_s, u"dw_prt_senddetail"_s);
    units::place(dw_4, 398, 1492, 283, 96);
    dw_3 = controls::hiddenDataWindow(this, u"dw_3"_s, u"dw_prt_sendlabel"_s);
    units::place(dw_3, 50, 1500, 283, 96);
    cb_7 = controls::commandButton(this, u"cb_7"_s, u"发货完成"_s, 1166, 1508, 302, 92);
    cb_6 = controls::commandButton(this, u"cb_6"_s, u"打印标签"_s, 1509, 1508, 288, 92);
    cb_4 = controls::commandButton(this, u"cb_4"_s, u"单据作废"_s, 837, 1508, 288, 92);
    cb_2 = controls::commandButton(this, u"cb_2"_s, u"退出"_s, 2167, 1508, 288, 92);
    cb_1 = controls::commandButton(this, u"cb_1"_s, u"保存"_s, 1838, 1508, 288, 92);

    dw_1 = controls::dataWindow(this, u"dw_1"_s, u"dw_send_edit"_s, 37, 32, 2441, 1432);
    dw_2 = controls::dataWindow(this, u"dw_2"_s, u"dw_send_detail"_s, 87, 536, 2341, 800,
                                Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOn);
    dw_2->raise();

    st_1 = controls::staticText(this, u"st_1"_s,
                                u"双击返修品名称栏对应单元格可从列表中选择返修品,清此名称栏某单元格内容可删除此行"_s,
                                69, 1364, 2363, 52);
    st_1->setAutoFillBackground(true);
    QPalette palette = st_1->palette();
    palette.setColor(QPalette::Window, QColor(0, 128, 0));
    palette.setColor(QPalette::WindowText, Qt::white);
    st_1->setPalette(palette);
    st_1->setFocusPolicy(Qt::NoFocus);
    st_1->raise();

    setTabOrders({ { cb_7, 81 }, { cb_6, 82 }, { cb_4, 80 }, { cb_2, 84 }, { cb_1, 83 }, { dw_1, 10 },
                   { dw_2, 40 } });

    dw_1->itemChanged = [this](int row, const QString &column, const QString &data) {
        return dw_1_itemChanged(row, column, data);
    };
    dw_2->itemChanged = [this](int row, const QString &column, const QString &data) {
        return dw_2_itemChanged(row, column, data);
    };
    // Two desks that picked onto the same blank line: the second save meets the first one's
    // line under its number. The order changed, and the save says so instead of showing the
    // database's key error.
    dw_2->dbError = [this](const dw::DbError &error) {
        m_lineTakenMeanwhile = lineTakenMeanwhile(error);
        return m_lineTakenMeanwhile ? 1 : 0;
    };
    connect(dw_2, &DataWindowControl::doubleClicked, this,
            [this](int, int, int row, const DwObject &object) { dw_2_doubleClicked(row, object.type); });

    connect(cb_1, &QPushButton::clicked, this, &w_send_edit::cb_1_clicked);
    connect(cb_4, &QPushButton::clicked, this, &w_send_edit::cb_4_clicked);
    connect(cb_7, &QPushButton::clicked, this, &w_send_edit::cb_7_clicked);
    connect(cb_2, &QPushButton::clicked, this, &QWidget::close);
    connect(cb_6, &QPushButton::clicked, this, &w_send_edit::cb_6_clicked);
}

QString w_send_edit::wf_new_sd_id()
{
    // A failed read or an empty table leaves the text empty, which counts as 0.
    QString maxId;
    QVariantList values;
    if (sqlca.selectInto(u"SELECT MAX(sd_id) FROM sendw"_s, {}, &values) == Transaction::Success
        && !values.isEmpty())
        maxId = values.at(0).toString();
    bool ok = false;
    qlonglong number = maxId.right(6).toLongLong(&ok);
    if (!ok)
        number = 0;
    QString text = QString::number(number + 1);
    if (text.size() < 5)
        text.prepend(QString(5 - text.size(), u'0'));
    return text;
}

bool w_send_edit::wf_sd_id_taken(const QString &sdId)
{
    // Lines left without their header count too: an order stored under their number would
    // inherit them, and its own lines would meet their keys.
    QVariantList values;
    return sqlca.selectInto(u"SELECT sd_id FROM sendw WHERE sd_id = ? UNION ALL "
                            "SELECT sd_id FROM sendw_detail WHERE sd_id = ?"_s,
                            { sdId, sdId }, &values)
        == Transaction::Success;
}

QString w_send_edit::wf_next_free_sd_id(const QString &taken)
{
    QString candidate = wf_new_sd_id();
    if (candidate.size() == NumberDigits && candidate <= taken)
        candidate = QString::number(taken.toLongLong() + 1).rightJustified(NumberDigits, u'0');
    while (candidate.size() == NumberDigits && wf_sd_id_taken(candidate))
        candidate = QString::number(candidate.toLongLong() + 1).rightJustified(NumberDigits, u'0');
    return candidate.size() == NumberDigits ? candidate : QString();
}

void w_send_edit::onOpen()
{
    const QString parameter = message.text_arg;
    dw::DataStore *header = dw_1->data();
    dw::DataStore *lines = dw_2->data();
    header->setTransObject(&sqlca);
    lines->setTransObject(&sqlca);

    if (parameter == u"new"_s) {
        setWindowTitle(u"新建发货单"_s);
        const QString sdId = wf_new_sd_id();
        // Past five digits no number fits the order: refused before anything is typed.
        if (sdId.size() > NumberDigits) {
            message_box::show(u"提示"_s, u"发货单编号已经用完,不能再新建发货单"_s);
            close();
            return;
        }
        const int row = header->insertRow(0);
        header->setItem(row, u"sd_id"_s, sdId);
        header->setItem(row, u"sd_pmark"_s, u"否"_s);
        header->setItem(row, u"sd_status"_s, ShippingStatus::Pending);
        header->setItem(row, u"sd_date"_s, QDate::currentDate());
        fillBlankLines(lines, sdId);
    } else {
        setWindowTitle(u"编辑发货单"_s);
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

void w_send_edit::showStoredOrder(const QString &sdId)
{
    dw::DataStore *header = dw_1->data();
    dw::DataStore *lines = dw_2->data();
    header->retrieve({ sdId });
    lines->retrieve({ sdId });
    fillBlankLines(lines, sdId);
    if (header->getItemString(header->getRow(), u"sd_status"_s) == ShippingStatus::Shipped) {
        dw_1->setEnabled(false);
        lines->modify(u"rpl_name.protect=1 sdd_rmk.protect=1"_s);
        cb_1->setEnabled(false);
        cb_4->setEnabled(false);
        cb_7->setEnabled(false);
    }
}

void w_send_edit::onClose()
{
    if (m_menu) {
        if (MenuItem *item = m_menu->item(u"m_业务处理.m_新建发货单"_s))
            item->setEnabled(true);
    }
}

int w_send_edit::dw_1_itemChanged(int row, const QString &, const QString &data)
{
    dw::DataStore *child = dw_1->data()->getChild(u"sd_name"_s);
    if (!child)
        return 0;
    const QVariant custId = child->item(child->getRow(), u"cust_id"_s);
    if (custId.isNull())
        return 0;
    QString name;
    QVariant addr = u""_s, tele = u""_s, lman = u""_s;
    QVariantList values;
    if (sqlca.selectInto(u"SELECT cust_name, cust_addr, cust_tele, cust_lman FROM customer "
                         "WHERE cust_id = ? AND cust_class = ?"_s,
                         { custId, u"供货商家"_s }, &values)
            == Transaction::Success
        && values.size() == 4) {
        if (values.at(0).isNull())
            return 0;
        name = values.at(0).toString();
        addr = values.at(1);
        tele = values.at(2);
        lman = values.at(3);
    }
    if (data != name)
        return 0;
    dw::DataStore *header = dw_1->data();
    header->setItem(row, u"sd_addr"_s, addr);
    header->setItem(row, u"sd_tele"_s, tele);
    header->setItem(row, u"sd_lman"_s, lman);
    return 0;
}

int w_send_edit::dw_2_itemChanged(int row, const QString &column, const QString &data)
{
    if (column != u"rpl_name"_s)
        return 0;
    dw::DataStore *lines = dw_2->data();
    const QVariant rplId = lines->item(row, u"rpl_id"_s);
    if (!rplId.isNull() && blanks::trim(data).isEmpty()) {
        for (const QString &c : { u"rpl_id"_s, u"rpl_name"_s, u"rpl_specs"_s, u"sdd_rmk"_s })
            lines->setItem(row, c, QVariant());
        return 0;
    }
    return 2;
}

void w_send_edit::dw_2_doubleClicked(int row, const QString &objectType)
{
    if (objectType != u"column"_s || row <= 0)
        return;
    if (!cb_1->isEnabled())
        return;
    // A picker closed without a choice must not leave an earlier answer behind.
    message.text_arg.clear();
    WindowManager::instance().open<w_wait_rpllist>();
    dw_2->setFocus();
    const QString rplId = message.text_arg;
    if (rplId.isEmpty())
        return;
    QVariant name = u""_s, specs = u""_s;
    QVariantList values;
    if (sqlca.selectInto(u"SELECT rpl_name, rpl_specs FROM rplreg WHERE rpl_id = ?"_s, { rplId }, &values)
            == Transaction::Success
        && values.size() == 2) {
        name = values.at(0);
        specs = values.at(1);
    }
    dw::DataStore *lines = dw_2->data();
    lines->setItem(row, u"rpl_id"_s, rplId);
    lines->setItem(row, u"rpl_name"_s, name);
    lines->setItem(row, u"rpl_specs"_s, specs);
    lines->setItem(row, u"sdd_rmk"_s, u""_s);
}

bool w_send_edit::lineTakenMeanwhile(const dw::DbError &error) const
{
    if (!error.statement.startsWith(u"INSERT"_s, Qt::CaseInsensitive))
        return false;
    // Asked once the failed save has rolled back: the line stored now under the number of
    // the line that failed, when it names a repair order (a line whose repair order is gone
    // was there when the order was read, though not shown, and fails the save as it did).
    dw::DataStore *lines = dw_2->data();
    const QVariant order = lines->item(error.row, u"sdd_order"_s, error.buffer);
    QVariantList values;
    if (sqlca.selectInto(u"SELECT d.rpl_id FROM sendw_detail d JOIN rplreg r ON r.rpl_id = d.rpl_id "
                         "WHERE d.sd_id = ? AND d.sdd_order = ?"_s,
                         { lines->item(error.row, u"sd_id"_s, error.buffer), order }, &values)
        != Transaction::Success)
        return false;
    // The line this editor read under that number, back after the rollback (the save had moved
    // or deleted it before its insert): no other desk's line, the insert failed for another
    // reason.
    const QString rplId = blanks::trim(values.value(0).toString());
    const int orderColumn = lines->columnNumber(u"sdd_order"_s);
    const int rplColumn = lines->columnNumber(u"rpl_id"_s);
    for (const dw::Buffer buffer : { dw::Buffer::Primary, dw::Buffer::Filter, dw::Buffer::Delete }) {
        for (int row = 1; row <= lines->rowCount(buffer); ++row) {
            const dw::ItemStatus status = lines->getItemStatus(row, 0, buffer);
            if (status == dw::ItemStatus::New || status == dw::ItemStatus::NewModified)
                continue;
            if (lines->item(row, orderColumn, buffer, true) == order
                && blanks::trim(lines->item(row, rplColumn, buffer, true).toString()) == rplId)
                return false;
        }
    }
    return true;
}

void w_send_edit::wf_clean_lines()
{
    dw::DataStore *lines = dw_2->data();
    const RedrawGuard held(dw_2);
    for (int row = lines->rowCount(); row >= 1; --row) {
        if (lines->item(row, u"rpl_id"_s).isNull())
            lines->deleteRow(row);
    }
    // Numbered in the order shown, whatever order the stored numbers had: the update moves
    // lines whose numbers swap places without meeting the line key.
    for (int row = 1; row <= lines->rowCount(); ++row)
        lines->setItem(row, u"sdd_order"_s, qlonglong(row));
}

StoreResult w_send_edit::storeOrder()
{
    dw::DataStore *header = dw_1->data();
    dw::DataStore *lines = dw_2->data();
    const int hrow = header->getRow();
    const dw::ItemStatus status = header->getItemStatus(hrow, 0);
    const bool isNew = status == dw::ItemStatus::New || status == dw::ItemStatus::NewModified;
    // The number of a new order is a proposal until it is stored: one that another desk took
    // meanwhile moves the order, with its lines, to the next free number.
    ProposedNumber number;
    number.number = header->getItemString(hrow, u"sd_id"_s);
    number.taken = &w_send_edit::wf_sd_id_taken;
    number.next = &w_send_edit::wf_next_free_sd_id;
    number.renumber = [header, lines, hrow](const QString &sdId) {
        header->setItem(hrow, u"sd_id"_s, sdId);
        for (int row = 1; row <= lines->rowCount(); ++row)
            lines->setItem(row, u"sd_id"_s, sdId);
    };
    // A stored order is written only while it is stored as pending still: its status goes
    // into the header's UPDATE and so into its WHERE, whatever else was changed.
    if (!isNew)
        header->setItemStatus(hrow, header->columnNumber(u"sd_status"_s), dw::Buffer::Primary,
                              dw::ItemStatus::DataModified);
    // The rows stay marked as changed until the COMMIT, so a repeated attempt after a
    // rollback writes the whole order again.
    return storeRecord(sqlca, { header, lines }, isNew ? &number : nullptr);
}

int w_send_edit::saveOrder()
{
    dw_1->acceptText();
    dw_2->acceptText();
    dw::DataStore *header = dw_1->data();
    const int lrow = header->getRow();
    if (header->item(lrow, u"sd_name"_s).isNull()) {
        message_box::show(u"提示"_s, u"请填写收货单位"_s);
        return 0;
    }
    wf_clean_lines();
    const QString sdId = header->getItemString(lrow, u"sd_id"_s);
    m_lineTakenMeanwhile = false;
    switch (storeOrder()) {
    case StoreResult::Stored:
        tellStoredNumber(sdId, header->getItemString(lrow, u"sd_id"_s));
        return lrow;
    case StoreResult::Conflict:
        showChangedOrder(this, dw_1->data(), [&] { showStoredOrder(sdId); });
        return 0;
    case StoreResult::Failed:
        if (m_lineTakenMeanwhile) {
            showChangedOrder(this, dw_1->data(), [&] { showStoredOrder(sdId); });
            return 0;
        }
        break;
    }
    if (!failure_notice::tell(sqlca))
        message_box::show(u"警告"_s, u"在保存数据时产生错误,请与开发商联系"_s);
    return 0;
}

void w_send_edit::cb_1_clicked()
{
    if (saveOrder() > 0)
        close();
}

void w_send_edit::cb_4_clicked()
{
    dw::DataStore *header = dw_1->data();
    const int lrow = header->getRow();
    const QVariant status = header->item(lrow, u"sd_status"_s);
    if (!status.isNull() && status.toString() != ShippingStatus::Pending) {
        message_box::show(u"提示"_s, u"只有处于<等待处理>状态的单据才可以作废"_s);
        return;
    }
    if (message_box::show(u"提示"_s, u"您真的要作废此单据吗?"_s, MessageIcon::Question, MessageButtons::YesNo, 2) != 1)
        return;
    // The delete compares the order as it was read, so an order that another desk shipped
    // meanwhile stays, and so do its lines. The lines go with their header, so that a later
    // order with the same number does not inherit them. On any failure the editor shows the
    // order as stored again.
    const dw::ItemStatus rowStatus = header->getItemStatus(lrow, 0);
    if (rowStatus == dw::ItemStatus::New || rowStatus == dw::ItemStatus::NewModified) {
        // Never stored: there is nothing to delete.
        close();
        return;
    }
    const QString sdId = header->getItemString(lrow, u"sd_id"_s);
    header->deleteRow(0);
    bool voided = false;
    bool changed = false;
    {
        ScopedTransaction transaction(sqlca);
        transaction.holdReport();
        changed = header->update() != 1 && header->lastDbError().code == dw::DbError::RowChanged;
        transaction.execute(u"DELETE FROM sendw_detail WHERE sd_id = ?"_s, { sdId });
        voided = transaction.commit();
        if (changed)
            transaction.dropReport();
    }
    if (voided) {
        close();
    } else if (changed) {
        showChangedOrder(this, dw_1->data(), [&] { showStoredOrder(sdId); });
    } else {
        showStoredOrder(sdId);
        message_box::show(u"警告"_s, u"删除失败,请与开发商联系"_s);
    }
}

void w_send_edit::cb_7_clicked()
{
    dw::DataStore *header = dw_1->data();
    dw::DataStore *lines = dw_2->data();
    int lrow = header->getRow();
    // The click has taken the entries being typed in: the check reads what will be stored.
    if (header->item(lrow, u"sd_carry"_s).isNull() || header->item(lrow, u"sd_hand"_s).isNull()
        || lines->item(1, u"rpl_id"_s).isNull()) {
        message_box::show(u"提示"_s, u"发货作业提交必须填写承运商,经办人和返修品明细"_s);
        return;
    }
    // First the order is stored as the save stores it, then shipped in a second transaction.
    lrow = saveOrder();
    if (lrow <= 0)
        return;

    const QString sdId = header->getItemString(lrow, u"sd_id"_s);
    QString errstr;
    QString failure;
    switch (shipOrder(lrow, &errstr, &failure)) {
    case ShipOutcome::Shipped:
        break;
    case ShipOutcome::Changed:
        showChangedOrder(this, dw_1->data(), [&] { showStoredOrder(sdId); });
        return;
    case ShipOutcome::Refused:
        if (!failure_notice::tell(sqlca))
            message_box::show(u"警告"_s, shipFailedText + u"错误单号列表如下:\r"_s + errstr);
        break;
    case ShipOutcome::Aborted:
        // A lost connection or a held lock is told as such; any other refusal with the
        // database's own words.
        if (!failure_notice::tell(sqlca))
            message_box::show(u"警告"_s, shipFailedText + u"数据库中止了此次发货处理,单据和返修品均未改变:\r"_s + failure);
        break;
    }
    close();
}

w_send_edit::ShipOutcome w_send_edit::shipOrder(int lrow, QString *errstr, QString *failure)
{
    dw::DataStore *header = dw_1->data();
    dw::DataStore *lines = dw_2->data();
    ScopedTransaction transaction(sqlca);
    transaction.holdReport();
    const auto aborted = [&] {
        *failure = transaction.errorText();
        return ShipOutcome::Aborted;
    };
    header->setItem(lrow, u"sd_status"_s, ShippingStatus::Shipped);
    const QDate sdt = header->getItemDate(lrow, u"sd_date"_s);
    const QString sdId = header->getItemString(lrow, u"sd_id"_s);
    // The header's update requires the order to be stored as pending still, and holds its row
    // to the end: a desk's save of the order writes its header before its lines, so the lines
    // read below stay as read until this transaction ends.
    if (header->update() != 1) {
        if (header->lastDbError().code != dw::DbError::RowChanged)
            return aborted();
        transaction.dropReport();
        return ShipOutcome::Changed;
    }

    // What ships is the order as stored: its lines must be the ones the editor shows (it does
    // not show a line whose repair order no longer exists).
    QList<QVariantList> stored;
    if (transaction.selectRows(u"SELECT d.sdd_order, d.rpl_id, r.rpl_id, r.rpl_status FROM sendw_detail d "
                               "LEFT JOIN rplreg r ON r.rpl_id = d.rpl_id WHERE d.sd_id = ? ORDER BY d.sdd_order"_s,
                               { sdId }, &stored)
        == Transaction::Failure)
        return aborted();
    QStringList names; // each stored line's item name as the editor shows it
    int shown = 0;
    for (const QVariantList &line : stored) {
        if (line.at(2).isNull()) {
            names.append(QString());
            continue;
        }
        ++shown;
        if (shown > lines->rowCount() || lines->item(shown, u"sdd_order"_s).toLongLong() != line.at(0).toLongLong()
            || blanks::trim(lines->getItemString(shown, u"rpl_id"_s)) != blanks::trim(line.at(1).toString()))
            return ShipOutcome::Changed;
        names.append(lines->getItemString(shown, u"rpl_name"_s));
    }
    if (shown != lines->rowCount())
        return ShipOutcome::Changed;

    // Every line that cannot move is listed: its repair order is gone, is no longer waiting,
    // or stands on an earlier line of the order (it moves there and cannot move again).
    QSet<QString> seen;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QVariantList &line = stored.at(i);
        const QString rplId = blanks::trim(line.at(1).toString());
        const bool waiting = !line.at(2).isNull() && blanks::trim(line.at(3).toString()) == RepairStatus::Waiting;
        if (!waiting || seen.contains(rplId))
            *errstr += rplId + u'\t' + names.at(i) + u'\r';
        seen.insert(rplId);
    }
    if (!errstr->isEmpty())
        return ShipOutcome::Refused;

    // The move itself requires the waiting status: a repair order that another desk shipped
    // meanwhile (its transaction held the row until it committed) moves no row and is listed.
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QVariantList &line = stored.at(i);
        const int code = transaction.execute(
            u"UPDATE rplreg SET rpl_status = ?, rpl_sdate = ? WHERE rpl_id = ? AND rpl_status = ?"_s,
            { RepairStatus::InRepair, sdt, line.at(1), RepairStatus::Waiting });
        if (code == Transaction::NotFound)
            *errstr += blanks::trim(line.at(1).toString()) + u'\t' + names.at(i) + u'\r';
        else if (code != Transaction::Success)
            return aborted();
    }
    if (!errstr->isEmpty())
        return ShipOutcome::Refused;

    // All or nothing: every stored line of the order now names a repair order in repair since
    // the order's date, and no line came or went since they were read.
    QVariantList counts;
    if (transaction.selectInto(u"SELECT COUNT(*), COUNT(r.rpl_id) FROM sendw_detail d LEFT JOIN rplreg r "
                               "ON r.rpl_id = d.rpl_id AND r.rpl_status = ? AND r.rpl_sdate = ? WHERE d.sd_id = ?"_s,
                               { RepairStatus::InRepair, sdt, sdId }, &counts)
        != Transaction::Success)
        return aborted();
    if (counts.value(0).toLongLong() != stored.size() || counts.value(1).toLongLong() != stored.size())
        return ShipOutcome::Changed;
    if (!transaction.commit())
        return aborted();
    return ShipOutcome::Shipped;
}

void w_send_edit::cb_6_clicked()
{
    dw::DataStore *header = dw_1->data();
    dw::DataStore *label = dw_3->data();
    dw::DataStore *list = dw_4->data();
    const int hrow = header->getRow();
    const QString sdId = header->getItemString(hrow, u"sd_id"_s);

    // Both layouts read the stored order; what is only on the screen does not print on them.
    label->setTransObject(&sqlca);
    label->reset();
    list->setTransObject(&sqlca);
    list->reset();
    label->retrieve({ sdId });
    list->retrieve({ sdId });

    // The list's header texts come from the screen, saved or not.
    const QString hand = header->getItemString(hrow, u"sd_hand"_s);
    const QString name = header->getItemString(hrow, u"sd_name"_s);
    const QString tele = header->getItemString(hrow, u"sd_tele"_s);
    const QString lman = header->getItemString(hrow, u"sd_lman"_s);
    const QDate date = header->getItemDate(hrow, u"sd_date"_s);
    const QString dateText = date.isValid() ? date.toString(u"yy-MM-dd"_s) : QString();

    // A missing settings row, a failed read or NULL values leave the sender texts empty.
    QString senderAddr, senderTele;
    QVariantList values;
    if (sqlca.selectInto(u"SELECT label_addr, label_tele FROM system_status WHERE id = ?"_s, { 1 }, &values)
            == Transaction::Success
        && values.size() == 2) {
        senderAddr = values.at(0).toString();
        senderTele = values.at(1).toString();
    }

    const auto setText = [](dw::DataStore *store, const QString &object, const QString &text) {
        store->setAttribute(object + u".text"_s, text);
    };
    setText(label, u"t_sname"_s, u"发货单位:"_s + gc_username);
    setText(label, u"t_saddr"_s, u"发货地址:"_s + senderAddr);
    setText(label, u"t_stele"_s, u"联系电话:"_s + senderTele);

    const int lines = list->rowCount();
    if (lines == 1) {
        // One line: its item goes onto the label (and its remark into the printed copy only),
        // and no list is printed.
        const int lrow = list->getRow();
        setText(label, u"t_rplid"_s, u"返修编号:"_s + list->getItemString(lrow, u"rpl_id"_s));
        setText(label, u"t_rplname"_s, u"产品名称:"_s + list->getItemString(lrow, u"rpl_name"_s));
        setText(label, u"t_rplspecs"_s, u"规格型号:"_s + list->getItemString(lrow, u"rpl_specs"_s));
        setText(label, u"t_rpldescrip"_s, u"返修原因:"_s + list->getItemString(lrow, u"rpl_descrip"_s));
        label->setItem(label->getRow(), u"sd_rmk"_s, list->item(lrow, u"sdd_rmk"_s));
        gf_dw_printpreview(dw_3);
        return;
    }

    for (const QString &object : { u"t_rplid"_s, u"t_rplname"_s, u"t_rplspecs"_s, u"t_rpldescrip"_s })
        setText(label, object, QString());
    gf_dw_printpreview(dw_3);

    // The list always shows 20 numbered, boxed rows.
    for (int i = 1; i <= LinesPerOrder - lines; ++i) {
        const int row = list->insertRow(0);
        list->setItem(row, u"sdd_order"_s, qlonglong(lines + i));
    }
    setText(list, u"t_bname"_s, u"发货单位:"_s + gc_username);
    setText(list, u"t_btele"_s, u"联系电话:"_s + senderTele);
    setText(list, u"t_blman"_s, u"经办人:"_s + hand);
    setText(list, u"t_aname"_s, u"收货单位:"_s + name);
    setText(list, u"t_atele"_s, u"联系电话:"_s + tele);
    setText(list, u"t_alman"_s, u"收货人:"_s + lman);
    setText(list, u"t_date"_s, u"发货日期:"_s + dateText);
    setText(list, u"t_sdid"_s, u"发货单号:"_s + sdId);
    gf_dw_printpreview(dw_4);
}
