#pragma once

#include "runtime/ui/window.h"

#include <QVariantList>

class DataWindowControl;
class QLabel;
class QLineEdit;
class QPushButton;
struct DwObject;

// What the pending and the shipped shipping-order lists have alike: the list `dw_1` with 20
// blank rows, the re-read on activation, the find box `sle_1` (number or consignee), the header
// sort, opening a row's order in the shipping-order editor and the button "关闭窗口".
class ShippingOrderList : public Window
{
    Q_OBJECT
public:
    void onOpen() override;
    void onActivate() override;

    QLabel *st_1;       // label of the find box
    QLineEdit *sle_1;   // find box
    QPushButton *cb_2;  // 关闭窗口
    DataWindowControl *dw_1;

    void sle_1_modified();
    void dw_1_doubleclicked(int row, const DwObject &object);

    static constexpr int blankRows = 20;

protected:
    ShippingOrderList(const QString &dataObject, const QString &findLabel, int labelWidth);

    // The retrieval arguments of the list's query.
    virtual QVariantList readArguments() const { return {}; }

    const QString m_dataObject;
};
