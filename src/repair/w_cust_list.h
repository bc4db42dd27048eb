#pragma once

#include "runtime/ui/window.h"

class DataWindowControl;
class QComboBox;
class QLabel;
class QPushButton;
struct DwObject;

// The customer list: every customer and supplier, filtered by class; adds, edits, deletes and
// prints customers.
class w_cust_list : public Window
{
    Q_OBJECT
public:
    w_cust_list();

    void onOpen() override;
    void onActivate() override;

    QLabel *st_1;
    QComboBox *ddlb_1;  // class filter
    QPushButton *cb_1;  // 新增客户
    QPushButton *cb_2;  // 删除客户
    QPushButton *cb_3;  // 修改客户
    QPushButton *cb_4;  // 打印列表
    QPushButton *cb_5;  // 关闭窗口
    DataWindowControl *dw_1;

    void ddlb_1_selectionchanged();
    void cb_1_clicked();
    void cb_2_clicked();
    void cb_3_clicked();
    void cb_4_clicked();
    void dw_1_doubleclicked(int row, const DwObject &object);

private:
    void openEditor(const QString &parameter);
};
