#pragma once

#include "common/order_list.h"

// The shipped orders, narrowed on demand to those whose consignee or carrier contains a text,
// and printed without the blank rows.
class w_past_sendlist : public OrderList
{
    Q_OBJECT
public:
    w_past_sendlist();

    QLabel *st_2;       // "筛选收货单位或承运商:"
    QLineEdit *sle_2;   // filter box

    void sle_2_modified();
};
