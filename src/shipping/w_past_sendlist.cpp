#include "shipping/w_past_sendlist.h"

#include "common/list_window.h"
#include "runtime/sql/like_pattern.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/input_limit.h"
#include "runtime/ui/units.h"
#include "shipping/shipping_order_list.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The shipped orders print with their copy sorted by the list's sort criterion, and narrow to a
// consignee or carrier.
OrderList::Form printedShippingList()
{
    OrderList::Form form = shippingOrderList(u"dw_past_sendlist"_s, u"货单编号或收货单位查找:"_s, 699, 1644);
    form.printable = true;
    form.printSorted = true;
    // The consignee or the carrier contains the text. The user's % and _ keep their LIKE
    // meaning; every other character (the escape character too) matches itself. An emptied box
    // still reads through the condition: it brings back the orders whose consignee or carrier
    // is set.
    form.filter = OrderList::Filter { { u"sendw.sd_name"_s, u"sendw.sd_carry"_s }, like_pattern::Wildcards::Kept };
    return form;
}

} // namespace

w_past_sendlist::w_past_sendlist()
    : OrderList(printedShippingList())
{
    setObjectName(u"w_past_sendlist"_s);
    setWindowTitle(u"已经完成发货单列表--双击对应栏标题可排序 双击有效明细行可激活此单据"_s);

    units::place(st_1, 73, 72, 699, 52);
    units::place(sle_1, 759, 52, 933, 92);
    units::place(cb_2, 3026, 1436, 302, 92);

    st_2 = controls::staticText(this, u"st_2"_s, u"筛选收货单位或承运商:"_s, 1746, 72, 640, 52);
    sle_2 = controls::singleLineEdit(this, u"sle_2"_s, 2386, 52, 933, 92);
    input_limit::setGbkLimit(sle_2, 30);
    units::place(cb_1, 2638, 1436, 302, 92);

    setTabOrders({ { sle_1, 10 }, { sle_2, 20 }, { dw_1, 10 }, { cb_1, 50 }, { cb_2, 40 } });

    // Only a changed text counts, when the user presses Enter or leaves the box.
    ListWindow::onModified(sle_2, [this] { sle_2_modified(); });
}

void w_past_sendlist::sle_2_modified()
{
    filterBy(sle_2->text());
}
