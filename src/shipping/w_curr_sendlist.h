#pragma once

#include "common/order_list.h"

// The pending shipping orders: every order not yet shipped.
class w_curr_sendlist : public OrderList
{
    Q_OBJECT
public:
    w_curr_sendlist();
};
