#pragma once

#include "runtime/ui/window.h"

class DataWindowControl;
class QPushButton;

// The user list: every row of userinfo by login name and full name. "kwartz" adds and deletes
// users from here; every user opens his own record, "principalrole" everybody's.
class w_userlist : public Window
{
    Q_OBJECT
public:
    w_userlist();

    void onOpen() override;
    void onActivate() override;

    DataWindowControl *dw_1;
    QPushButton *cb_1; // 详细资料
    QPushButton *cb_2; // 添加使用者
    QPushButton *cb_3; // 删除使用者
    QPushButton *cb_4; // 关闭

    void cb_1_clicked();
    void cb_2_clicked();
    void cb_3_clicked();

private:
    // Reads every user again and appends the list's blank rows; the first row becomes current.
    void readRows();
    // The login name of the current row; null on a blank row.
    QVariant currentName() const;
};
