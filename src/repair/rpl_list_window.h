#pragma once

#include "runtime/ui/window.h"

#include <QStringList>
#include <QVariantList>

class DataWindowControl;
class QLabel;
class QLineEdit;
class QPushButton;
struct DwObject;

// What the current and the closed repair-order lists have alike: the list `dw_1` with its
// hidden print copy `dw_2`, 20 blank rows, the re-read on activation, the search box `sle_1`,
// the header sort in the " A" form, opening a row's order in the repair-order editor, and the
// buttons "打印列表" and "关闭窗口".
class RepairOrderList : public Window
{
    Q_OBJECT
public:
    void onOpen() override;
    void onActivate() override;

    QLabel *st_1;       // "查找:"
    QLineEdit *sle_1;   // search box
    QPushButton *cb_1;  // 打印列表
    QPushButton *cb_2;  // 关闭窗口
    DataWindowControl *dw_1;
    DataWindowControl *dw_2; // hidden copy for printing

    void sle_1_modified();
    void cb_1_clicked();
    void dw_1_doubleclicked(int row, const DwObject &object);

    static constexpr int blankRows = 20;

protected:
    RepairOrderList(const QString &dataObject, const QStringList &searchColumns);

    // The retrieval arguments of the list's query.
    virtual QVariantList readArguments() const { return {}; }
    // The column a header label of the list heads; empty for none.
    virtual QString headerColumn(const QString &label) const;

    const QString m_dataObject;

private:
    const QStringList m_searchColumns;
};
