#pragma once

#include <QString>

// The words stored as an order's status and shown and chosen as they are: rplreg.rpl_status
// for a repair order, sendw.sd_status for a shipping order.
namespace RepairStatus {
inline const QString Waiting = QStringLiteral("等待处理");
inline const QString InRepair = QStringLiteral("正在返修");
inline const QString WaitingToClose = QStringLiteral("等待结单");
inline const QString Closed = QStringLiteral("已经结单");
} // namespace RepairStatus

namespace ShippingStatus {
inline const QString Pending = QStringLiteral("等待处理");
inline const QString Shipped = QStringLiteral("已经发货");
} // namespace ShippingStatus
