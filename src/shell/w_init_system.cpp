/*
 * Asks for confirmation and then empties the order tables in one transaction. The constructor lays
 * out the warnings and buttons, and cb_1_clicked does all the database work on the shared sqlca.
 * The window closes after a successful run or on cancel; a declined question or a failure leaves
 * it open.
 */
#include "shell/w_init_system.h"

#include "common/globals.h"
#include "runtime/sql/scoped_transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window_style.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

w_init_system::w_init_system()
    : Window(Kind::Main)
{
    setObjectName(u"w_init_system"_s);
    setWindowTitle(u"系统初始化操作"_s);
    window_style::apply(this, 1646, 960, { .maximizeBox = true, .fontSize = 12 });

    gb_1 = controls::groupBox(this, u"gb_1"_s, u"初始化操作警告"_s, 46, 60, 1550, 600);
    gb_1->setFont(fonts::songti(10));
    // The warning lines lie inside the group box but keep the larger face.
    st_1 = controls::staticText(gb_1, u"st_1"_s, u"1.此操作将删除所有发货单及其相关数据"_s, 50, 130, 1460, 80);
    // The lines are children of gb_1, so their positions count from its corner: 50, 270 here is
    // 96, 330 in the window.
    st_2 = controls::staticText(gb_1, u"st_2"_s, u"2.此操作将删除所有已登记的返修品资料"_s, 50, 270, 1460, 80);
    st_3 = controls::staticText(gb_1, u"st_3"_s, u"3.建议在进行此操作前,关闭其它窗口"_s, 50, 410, 1460, 80);
    // Child widgets inherit the group box's 10-point font, so each line has to be given 12 points
    // itself.
    for (QLabel *line : { st_1, st_2, st_3 })
        line->setFont(fonts::songti(12));

    cb_1 = controls::commandButton(this, u"cb_1"_s, u"确定"_s, 46, 740, 343, 108);
    cb_2 = controls::commandButton(this, u"cb_2"_s, u"取消"_s, 1253, 740, 343, 108);
    setTabOrders({ { cb_1, 10 }, { cb_2, 10 } });

    connect(cb_1, &QPushButton::clicked, this, &w_init_system::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &w_init_system::cb_2_clicked);
}

void w_init_system::onOpen()
{
    units::centerOnScreen(this);
}

void w_init_system::cb_1_clicked()
{
    // An answer of 2 is the second button, No: it is acknowledged and nothing is deleted.
    if (message_box::show(u"警告"_s, u"此操作将删除所有单据,您要继续吗?"_s, MessageIcon::Question,
                          MessageButtons::YesNo, 2)
        == 2) {
        message_box::show(u"提示"_s, u"此操作已被取消"_s);
        return;
    }

    // The three deletes stand or fall together; an empty table (result 100) is no failure.
    // The message comes once the transaction has ended, and tells what the COMMIT gave.
    bool cleared = false;
    {
        ScopedTransaction transaction(sqlca);
        // Detail rows go before the orders they belong to, so no statement leaves lines without
        // their order, and a foreign key between the two would not be violated.
        for (const QString &sql : { u"DELETE FROM sendw_detail"_s, u"DELETE FROM sendw"_s,
                                    u"DELETE FROM rplreg"_s })
            transaction.execute(sql);
        cleared = transaction.commit();
    }
    // The result of commit() alone decides which message appears. After a failure the window
    // stays, so the user can try again.
    if (!cleared) {
        message_box::show(u"警告"_s, u"在清理单据时产生错误,操作失败"_s);
        return;
    }
    message_box::show(u"提示"_s, u"所有单据已被清除"_s);
    close();
}

void w_init_system::cb_2_clicked()
{
    close();
}
