/*
 * Configures the shared shipping form for pending orders, with a find label 818 units wide and a
 * window height of 1548, then sets title and tab order.
 */
#include "shipping/w_curr_sendlist.h"

#include "runtime/ui/datawindow/datawindow_control.h"
#include "shipping/shipping_order_list.h"

#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

w_curr_sendlist::w_curr_sendlist()
    : OrderList(shippingOrderList(u"dw_curr_sendlist"_s, u"根据货单编号或收货单位查找:"_s, 818, 1548))
{
    setObjectName(u"w_curr_sendlist"_s);
    setWindowTitle(u"待处理发货单列表--双击对应栏标题可排序 双击有效明细行可激活此单据"_s);
    setTabOrders({ { sle_1, 10 }, { cb_2, 40 }, { dw_1, 10 } });
}
