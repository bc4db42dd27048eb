#include "repair/w_cust_edit.h"

#include "common/globals.h"
#include "common/store_record.h"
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

// NULL, or nothing but blanks.
bool isBlank(const QVariant &value)
{
    return value.isNull() || blanks::trim(value.toString()).isEmpty();
}

} // namespace

w_cust_edit::w_cust_edit()
    : Window(Kind::Response)
{
    setObjectName(u"w_cust_edit"_s);
    setWindowTitle(u"客户资料编辑"_s);
    window_style::apply(this, 2185, 1016, { .fixedSize = true });

    dw_1 = controls::dataWindow(this, u"dw_1"_s, u"dw_cust_edit"_s, 14, 16, 2144, 784);
    // A refused entry is dropped without a message; a refused write is reported by the save.
    dw_1->itemError = [](int, const QString &, const QString &) { return 1; };
    dw_1->dbError = [](const dw::DbError &) { return 1; };

    cb_1 = controls::commandButton(this, u"cb_1"_s, u"保存"_s, 1390, 840, 343, 108);
    cb_2 = controls::commandButton(this, u"cb_2"_s, u"退出"_s, 1786, 840, 343, 108);
    setTabOrders({ { dw_1, 10 }, { cb_1, 20 }, { cb_2, 30 } });

    connect(cb_1, &QPushButton::clicked, this, &w_cust_edit::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &QWidget::close);
}

void w_cust_edit::onOpen()
{
    const QString parameter = message.text_arg;
    dw::DataStore *ds = dw_1->data();
    ds->setTransObject(&sqlca);
    if (parameter == u"new"_s) {
        setWindowTitle(u"新增客户资料"_s);
        const int row = ds->insertRow(0);
        ds->setItem(row, u"cust_class"_s, u"供货商家"_s);
    } else {
        setWindowTitle(u"修改客户资料"_s);
        ds->retrieve({ parameter });
        // A record that could not be read because the connection was lost is not left open as
        // an empty form: opened again, it is read again.
        if (sqlca.sqlCause() == Transaction::Cause::ConnectionLost) {
            close();
            return;
        }
        ds->modify(u"cust_id.protect=1 cust_name.protect=1"_s);
    }
    units::centerOnScreen(this);
}

void w_cust_edit::cb_1_clicked()
{
    dw::DataStore *ds = dw_1->data();
    dw_1->acceptText();

    const int row = ds->getRow();
    if (row <= 0 || isBlank(ds->item(row, u"cust_id"_s))) {
        message_box::show(u"提示"_s, u"请填写客户编码"_s);
        return;
    }
    if (isBlank(ds->item(row, u"cust_name"_s))) {
        message_box::show(u"提示"_s, u"请填写客户名称"_s);
        return;
    }
    // Code and name are stored as their unique keys compare them, without trailing blanks: a
    // new "C1 " is the customer "C1", and the database refuses it as a duplicate.
    const dw::ItemStatus rowStatus = ds->getItemStatus(row, 0);
    if (rowStatus == dw::ItemStatus::New || rowStatus == dw::ItemStatus::NewModified) {
        for (const QString &column : { u"cust_id"_s, u"cust_name"_s }) {
            const QString typed = ds->getItemString(row, column);
            if (blanks::trimTrailing(typed) != typed)
                ds->setItem(row, column, blanks::trimTrailing(typed));
        }
    }
    switch (storeRecord(sqlca, { ds })) {
    case StoreResult::Stored:
        close();
        return;
    case StoreResult::Conflict:
        // Another desk changed or deleted the customer since it was read: its stored state
        // is shown, or the editor closes.
        ds->retrieve({ ds->item(row, ds->columnNumber(u"cust_id"_s), dw::Buffer::Primary, true) });
        if (!tellRecordChanged(ds->rowCount(), customerChangedText, customerRemovedText))
            close();
        return;
    case StoreResult::Failed:
        break;
    }
    if (!failure_notice::tell(sqlca))
        message_box::show(u"警告"_s, u"在保存客户资料时产生错误,保存失败\r\n错误原因:相关客户编码或名称已经存在"_s);
}
