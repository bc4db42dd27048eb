#pragma once

#include "runtime/ui/window.h"

class DataWindowControl;
class QPushButton;

// The customer editor: one customer row, new (parameter "new") or stored (the parameter is its
// code). A stored customer keeps its code and name.
class w_cust_edit : public Window
{
    Q_OBJECT
public:
    w_cust_edit();

    void onOpen() override;

    DataWindowControl *dw_1;
    QPushButton *cb_1; // 保存
    QPushButton *cb_2; // 退出

    void cb_1_clicked();
};
