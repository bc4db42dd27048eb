#pragma once

#include "shipping/send_list_window.h"

// The pending shipping orders: every order not yet shipped.
class w_curr_sendlist : public ShippingOrderList
{
    Q_OBJECT
public:
    w_curr_sendlist();
};
