#pragma once

#include "runtime/ui/window.h"

class DataWindowControl;
class QPushButton;

// The user editor: one userinfo row, new (parameter "^^^^" or none) or stored (the parameter
// is its login name).
class w_useredit : public Window
{
    Q_OBJECT
public:
    w_useredit();

    void onOpen() override;

    DataWindowControl *dw_1;
    QPushButton *cb_1; // 确定
    QPushButton *cb_2; // 取消

    void cb_1_clicked();

private:
    // Reads the user as stored, with the password field empty.
    void showStoredUser(const QString &name);

    bool m_newUser = false;
};
