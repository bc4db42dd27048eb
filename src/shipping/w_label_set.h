#pragma once

#include "runtime/ui/window.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The label sender settings: the sender address and telephone that the shipping label and the
// shipping list print, kept in the settings row (id 1) of system_status. Reads the row when it
// opens; "保存" writes it and closes, "退出" closes without writing. Returns no result.
class w_label_set : public Window
{
    Q_OBJECT
public:
    w_label_set();

    void onOpen() override;

    QLabel *st_3;      // heading
    QPushButton *cb_2; // 退出
    QPushButton *cb_1; // 保存
    QLabel *st_2;
    QLabel *st_1;
    QLineEdit *sle_2;  // sender telephone
    QLineEdit *sle_1;  // sender address

    void cb_1_clicked();
    void cb_2_clicked();
};
