#pragma once

#include "common/order_list.h"

// The form of the lists of current and of closed repair orders: keyed by the repair number,
// a header sort in the " A" form, a row opening in the repair-order editor, and 打印列表.
OrderList::Form repairOrderList(const QString &dataObject, const QStringList &searchColumns,
                                int windowHeight);
