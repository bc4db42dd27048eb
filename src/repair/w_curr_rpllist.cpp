/*
 * Sets up the list of repair orders not yet closed on top of the shared order list, and adds a
 * drop-down that narrows the rows already in dw_1 to one status.
 */
#include "repair/w_curr_rpllist.h"

#include "common/list_window.h"
#include "common/status_words.h"
#include "repair/repair_order_list.h"
#include "runtime/dw/expression.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/units.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

w_curr_rpllist::w_curr_rpllist()
    : OrderList(repairOrderList(u"dw_curr_rpllist"_s,
                                { u"rpl_id"_s, u"rpl_name"_s, u"rpl_specs"_s, u"rpl_way"_s,
                                  u"cust_name"_s, u"cust_lman"_s }, 1548))
{
    setObjectName(u"w_curr_rpllist"_s);
    setWindowTitle(u"未结单返修品列表--双击对应栏标题可排序 双击有效明细行可激活此单据"_s);

    st_2 = controls::staticText(this, u"st_2"_s, u"单据筛选:"_s, 1033, 76, 320, 64);
    ddlb_1 = new QComboBox(this);
    ddlb_1->setObjectName(u"ddlb_1"_s);
    ddlb_1->setEditable(false);
    // The entries are also the values compared with rpl_status, so their wording must match the
    // stored status words.
    ddlb_1->addItems({ u"全部单据"_s, RepairStatus::Waiting, RepairStatus::InRepair, RepairStatus::WaitingToClose });
    ddlb_1->setCurrentIndex(-1); // starts empty: no filter
    units::place(ddlb_1, 1362, 64, 600, 400);
    // Comes after place(), so the closed box is 92 units high and not the 400 given there.
    ddlb_1->setFixedHeight(units::toPixelsY(92));

    setTabOrders({ { sle_1, 10 }, { ddlb_1, 20 }, { cb_1, 30 }, { cb_2, 40 }, { dw_1, 10 } });

    // Qt emits activated only for a choice by the user, so setting the index in code starts no
    // filter.
    connect(ddlb_1, &QComboBox::activated, this, &w_curr_rpllist::ddlb_1_selectionchanged);
}

void w_curr_rpllist::ddlb_1_selectionchanged()
{
    sle_1->clear();
    sle_1->setModified(false);
    const QString choice = ddlb_1->currentText();
    // The first entry gives an empty expression and so shows all orders; another gives rpl_status=
    // followed by the quoted status.
    ListWindow::filterBy(dw_1, choice == u"全部单据"_s ? QString() : u"rpl_status="_s + dw::quoted(choice),
                         blankRows);
}
