/*
 * Sets up a Picker over dw_select_cust with cust_id as its key column.
 */
#include "repair/w_select_cust.h"

using namespace Qt::StringLiterals;

w_select_cust::w_select_cust()
    : Picker({ u"dw_select_cust"_s, u"cust_id"_s, 10, 2272, 1188, Qt::ScrollBarAlwaysOff })
{
    setObjectName(u"w_select_cust"_s);
    setWindowTitle(u"销售客户列表--双击有效行选择客户"_s);
}
