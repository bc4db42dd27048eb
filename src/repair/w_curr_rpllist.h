#pragma once

#include "common/order_list.h"

class QComboBox;

// The current repair orders: every order not yet closed, narrowed to one status on demand.
class w_curr_rpllist : public OrderList
{
    Q_OBJECT
public:
    w_curr_rpllist();

    QLabel *st_2;       // "单据筛选:"
    QComboBox *ddlb_1;  // status filter

    void ddlb_1_selectionchanged();
};
