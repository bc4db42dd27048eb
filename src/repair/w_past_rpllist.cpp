#include "repair/w_past_rpllist.h"

#include "common/list_window.h"
#include "repair/repair_order_list.h"
#include "runtime/sql/like_pattern.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/fonts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The seven columns the search box and the keyword look in, in the order of the hint below the
// list.
const QStringList searchedColumns { u"rpl_id"_s, u"rpl_name"_s, u"rpl_specs"_s, u"rpl_way"_s,
                                    u"cust_name"_s, u"cust_lman"_s, u"rpl_prdid"_s };

// The keyword's wildcards and escape character match themselves. The order number is never
// NULL, so an empty keyword would find every order: the list then reads without the condition.
OrderList::Filter keywordFilter()
{
    QStringList columns;
    for (const QString &column : searchedColumns)
        columns << u"\"rplreg\".\""_s + column + u'"';
    return { columns, like_pattern::Wildcards::Literal, true };
}

OrderList::Form closedRepairList()
{
    OrderList::Form form = repairOrderList(u"dw_past_rpllist"_s, searchedColumns, 1596);
    form.filter = keywordFilter();
    return form;
}

} // namespace

w_past_rpllist::w_past_rpllist()
    : OrderList(closedRepairList())
{
    setObjectName(u"w_past_rpllist"_s);
    setWindowTitle(u"已结单返修品列表--双击对应栏标题可排序 双击有效明细行可激活此单据"_s);

    st_2 = controls::staticText(this, u"st_2"_s, u"特征字筛选:"_s, 1033, 76, 320, 64);
    sle_2 = controls::singleLineEdit(this, u"sle_2"_s, 1362, 64, 951, 92);
    st_3 = controls::staticText(
        this, u"st_3"_s,
        u"特征字筛选范围:返修编号,返修品名,规格型号,返修方式,客户名称,业务受理人,产品识别码"_s, 210,
        1408, 2981, 76);
    st_3->setFont(fonts::songti(12));
    st_3->setFrameShape(QFrame::Box);
    st_3->setAutoFillBackground(true);
    QPalette palette = st_3->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    palette.setColor(QPalette::Window, QColor(128, 128, 128));
    st_3->setPalette(palette);

    setTabOrders({ { sle_1, 10 }, { dw_1, 10 }, { cb_1, 30 }, { cb_2, 40 }, { sle_2, 50 } });

    // Only a changed text counts, when the user presses Enter or leaves the box.
    ListWindow::onModified(sle_2, [this] { sle_2_modified(); });
}

QString w_past_rpllist::keywordCondition()
{
    return filterCondition(keywordFilter());
}

QString w_past_rpllist::headerColumn(const QString &label) const
{
    // The header over the product code bears a name of its own.
    return label == u"t_1"_s ? u"rpl_prdid"_s : OrderList::headerColumn(label);
}

void w_past_rpllist::sle_2_modified()
{
    filterBy(sle_2->text());
}
