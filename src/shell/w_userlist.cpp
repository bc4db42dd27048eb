#include "shell/w_userlist.h"

#include "common/globals.h"
#include "common/list_window.h"
#include "runtime/sql/scoped_transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window_style.h"
#include "shell/w_useredit.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int blankRows = 10;

// Opens the editor over the list. When it closes the list becomes the active window again;
// asking for that explicitly covers window systems that leave no window active, and costs
// nothing where the list is already active again.
void openEditor(w_userlist *list, const QString &parameter)
{
    WindowManager::instance().open<w_useredit>(parameter);
    if (!list->isClosing())
        list->activateWindow();
}

// Whether a login name is the current user's own: the two names compared lower-cased.
bool isOwnName(const QString &name)
{
    return name.toLower() == gc_current_user.toLower();
}

} // namespace

w_userlist::w_userlist()
    : Window(Kind::Response)
{
    setObjectName(u"w_userlist"_s);
    window_style::apply(this, 2080, 756, { .fixedSize = true });

    dw_1 = controls::dataWindow(this, u"dw_1"_s, u"dw_userlist"_s, 14, 16, 1618, 712,
                                Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOn);

    cb_1 = controls::commandButton(this, u"cb_1"_s, u"详细资料"_s, 1682, 60, 343, 108);
    cb_2 = controls::commandButton(this, u"cb_2"_s, u"添加使用者"_s, 1682, 224, 343, 108);
    cb_3 = controls::commandButton(this, u"cb_3"_s, u"删除使用者"_s, 1682, 388, 343, 108);
    cb_4 = controls::commandButton(this, u"cb_4"_s, u"关闭"_s, 1682, 552, 343, 108);

    setTabOrders({ { dw_1, 20 }, { cb_1, 10 }, { cb_2, 10 }, { cb_3, 10 }, { cb_4, 10 } });

    connect(cb_1, &QPushButton::clicked, this, &w_userlist::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &w_userlist::cb_2_clicked);
    connect(cb_3, &QPushButton::clicked, this, &w_userlist::cb_3_clicked);
    connect(cb_4, &QPushButton::clicked, this, &QWidget::close);
}

void w_userlist::onOpen()
{
    setWindowTitle(gc_appname + u"--"_s + u"系统用户管理"_s);
    readRows();
    units::centerOnScreen(this);
}

void w_userlist::onActivate()
{
    // Right after the opening the open event has just read the rows. Coming back (from the
    // editor) the user's row stays current.
    if (!activationFollowsOpen())
        ListWindow::reread(dw_1, u"name"_s, blankRows, false);
    if (gc_current_user != u"kwartz"_s) {
        cb_2->setEnabled(false);
        cb_3->setEnabled(false);
    }
}

void w_userlist::readRows()
{
    ListWindow::read(dw_1, blankRows);
    dw_1->data()->setRow(1);
    dw_1->data()->scrollToRow(1);
}

QVariant w_userlist::currentName() const
{
    const dw::DataStore *ds = dw_1->data();
    return ds->getRow() > 0 ? ds->item(ds->getRow(), u"name"_s) : QVariant();
}

void w_userlist::cb_1_clicked()
{
    const QVariant name = currentName();
    if (name.isNull())
        return;
    const QString lname = name.toString();
    if (gc_current_user == u"principalrole"_s || isOwnName(lname)) {
        openEditor(this, lname);
        return;
    }
    message_box::show(u"提示"_s, u"对不起,您无权查看他人的资料"_s);
}

void w_userlist::cb_2_clicked()
{
    openEditor(this, u"^^^^"_s);
}

void w_userlist::cb_3_clicked()
{
    const QVariant name = currentName();
    if (name.isNull() || gc_current_user != u"kwartz"_s || name.toString() == u"kwartz"_s)
        return;
    if (ScopedTransaction::executeAlone(sqlca, u"DELETE FROM userinfo WHERE name = ?"_s, { name.toString() }) < 0) {
        message_box::show(u"提示"_s, u"在进行删除操作时产生错误,删除失败"_s);
        return;
    }
    readRows();
}
