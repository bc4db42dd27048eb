#pragma once

#include "runtime/ui/window.h"

#include <QDate>
#include <QString>

class DataWindowControl;
class QPushButton;

// The repair-order editor: one repair order, new (parameter "new") or stored (the parameter is
// its repair number). It starts, saves, copies and voids orders and moves them through
// 等待处理 → 正在返修 → 等待结单 → 已经结单 where the desk does that by hand.
class w_rpl_edit : public Window
{
    Q_OBJECT
public:
    w_rpl_edit();

    void onOpen() override;
    void onClose() override;

    // The next free repair number of `today`'s year: the two-digit year followed by a six-digit
    // sequence one above the largest stored this year ("000001" for the first). Null when the
    // year's sequence is used up (a number past 999999 does not fit the key).
    static QString wf_new_rpl_id(const QDate &today = QDate::currentDate());

    DataWindowControl *dw_1;
    QPushButton *cb_5; // 客户选择
    QPushButton *cb_3; // 复制开单
    QPushButton *cb_4; // 单据作废
    QPushButton *cb_7; // 返修结单
    QPushButton *cb_6; // 返修收货
    QPushButton *cb_1; // 保存
    QPushButton *cb_2; // 退出

    void cb_1_clicked();
    void cb_3_clicked();
    void cb_4_clicked();
    void cb_5_clicked();
    void cb_6_clicked();
    void cb_7_clicked();

    // Whether a repair order is stored under the number.
    static bool wf_rpl_id_taken(const QString &rplId);

private:
    // False (after the notice) when the year has no number left.
    bool startNewOrder();
    // Reads the order as stored, with the controls its status allows.
    void showStoredOrder(const QString &rplId);
    void protectCustomerColumns(bool protect);
    QString currentStatus() const;
};
