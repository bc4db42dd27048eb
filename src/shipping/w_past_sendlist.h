#pragma once

#include "shipping/send_list_window.h"

// The shipped orders, narrowed on demand to those whose consignee or carrier contains a text,
// and printed without the blank rows.
class w_past_sendlist : public ShippingOrderList
{
    Q_OBJECT
public:
    w_past_sendlist();

    QLabel *st_2;       // "筛选收货单位或承运商:"
    QLineEdit *sle_2;   // filter box
    QPushButton *cb_1;  // 打印列表
    DataWindowControl *dw_2; // hidden copy for printing

    void sle_2_modified();
    void cb_1_clicked();

protected:
    QVariantList readArguments() const override { return { m_pattern }; }

private:
    QString m_pattern; // the LIKE pattern of the filter in force; unused without one
};
