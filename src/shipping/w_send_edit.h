#pragma once

#include "common/store_record.h"
#include "runtime/ui/window.h"

class DataWindowControl;
class QLabel;
class QPushButton;
namespace dw {
struct DbError;
}

// The shipping-order editor: one order's header (dw_1) and its lines (dw_2, always 20 while
// the order is open: the stored lines followed by blank ones). Opened with "new" for a new
// order or with the number of a stored one; a shipped order is shown read-only.
class w_send_edit : public Window
{
    Q_OBJECT
public:
    w_send_edit();

    void onOpen() override;
    void onClose() override;

    DataWindowControl *dw_4; // print buffer of the shipping list
    DataWindowControl *dw_3; // print buffer of the shipping label
    QPushButton *cb_7;       // 发货完成
    QPushButton *cb_6;       // 打印标签
    QPushButton *cb_4;       // 单据作废
    QPushButton *cb_2;       // 退出
    QPushButton *cb_1;       // 保存
    DataWindowControl *dw_1; // header
    DataWindowControl *dw_2; // lines
    QLabel *st_1;

    // The number for a new order: one more than the largest stored number, five digits.
    static QString wf_new_sd_id();
    // Whether an order or lines are stored under the number.
    static bool wf_sd_id_taken(const QString &sdId);
    // The first free number after a taken one (at least the number for a new order); empty
    // when five digits no longer hold it.
    static QString wf_next_free_sd_id(const QString &taken);
    // Drops the lines without a repair order and numbers the rest 1 to n, in their order.
    void wf_clean_lines();

    void cb_1_clicked();
    void cb_4_clicked();
    void cb_7_clicked();
    // Prints the label and, unless the order has exactly one line, the list.
    void cb_6_clicked();

private:
    // How the ship's second transaction ended.
    enum class ShipOutcome {
        Shipped, // committed
        Changed, // another desk changed the order or its lines; nothing written
        Refused, // lines that cannot move, listed in errstr; nothing written
        Aborted, // the database refused a statement or the COMMIT (failure says why); nothing written
    };
    // Marks the stored order shipped and moves the repair orders of its stored lines, in one
    // transaction, all or nothing.
    ShipOutcome shipOrder(int lrow, QString *errstr, QString *failure);
    // Whether a failed insert of a line met a line that another desk stored under its number
    // after this editor read the order.
    bool lineTakenMeanwhile(const dw::DbError &error) const;
    int dw_1_itemChanged(int row, const QString &column, const QString &data);
    int dw_2_itemChanged(int row, const QString &column, const QString &data);
    void dw_2_doubleClicked(int row, const QString &objectType);
    // Writes header and lines in one transaction (rolled back when either failed).
    StoreResult storeOrder();
    // Reads the order as stored, read-only when it is shipped.
    void showStoredOrder(const QString &sdId);
    // The save: takes the entries in, requires a consignee, cleans the lines and stores the
    // order, with the notice or warning when it cannot. The header row, or 0.
    int saveOrder();

    bool m_lineTakenMeanwhile = false; // the last save's lines update met such a line
};
