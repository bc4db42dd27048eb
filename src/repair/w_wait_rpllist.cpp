/*
 * Sets up a Picker over dw_wait_rpllist, keyed by rpl_id, its scroll bar always shown.
 */
#include "repair/w_wait_rpllist.h"

using namespace Qt::StringLiterals;

w_wait_rpllist::w_wait_rpllist()
    : Picker({ u"dw_wait_rpllist"_s, u"rpl_id"_s, 20, 2971, 1264, Qt::ScrollBarAlwaysOn })
{
    setObjectName(u"w_wait_rpllist"_s);
    setWindowTitle(u"等待处理返修品列表--双击某行选择"_s);
}
