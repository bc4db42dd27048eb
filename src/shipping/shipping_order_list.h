#pragma once

#include "common/order_list.h"

// The form of the lists of pending and of shipped orders: keyed by the order number, searched
// by number or consignee, a header sort in the bare form, a row opening in the shipping-order
// editor. The search box's label is the list's own, `labelWidth` layout units wide.
OrderList::Form shippingOrderList(const QString &dataObject, const QString &findLabel, int labelWidth,
                                  int windowHeight);
