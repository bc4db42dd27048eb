#include "shipping/w_curr_sendlist.h"

#include "runtime/ui/units.h"

using namespace Qt::StringLiterals;

w_curr_sendlist::w_curr_sendlist()
    : ShippingOrderList(u"dw_curr_sendlist"_s, u"根据货单编号或收货单位查找:"_s, 818)
{
    setObjectName(u"w_curr_sendlist"_s);
    setWindowTitle(u"待处理发货单列表--双击对应栏标题可排序 双击有效明细行可激活此单据"_s);
    Units::resize(this, 3415, 1548);
}
