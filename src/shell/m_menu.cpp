/*
 * Builds the frame's menu as one tree of MenuItem actions and shows that tree twice, as a menu bar
 * and as a toolbar. create_m_menu makes the items, marks those that get a button and connects
 * their actions; the two fill functions then only read the tree. Menu entries without children are
 * the items themselves, while toolbar buttons are separate actions that forward to them, so a
 * command is connected once and its enabled flag governs both places.
 */
#include "shell/m_menu.h"

#include "common/globals.h"
#include "repair/w_curr_rpllist.h"
#include "repair/w_cust_list.h"
#include "repair/w_past_rpllist.h"
#include "repair/w_rpl_edit.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/stock_pictures.h"
#include "runtime/ui/window.h"
#include "shell/w_about.h"
#include "shell/w_help.h"
#include "shell/w_init_system.h"
#include "shell/w_userlist.h"
#include "shipping/w_curr_sendlist.h"
#include "shipping/w_label_set.h"
#include "shipping/w_past_sendlist.h"
#include "shipping/w_send_edit.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// A non-empty picture name is what makes an item a toolbar item: collectToolbarItems looks at
// nothing else.
void setToolbar(MenuItem *item, const QString &picture, const QString &text)
{
    item->toolbaritemname = picture;
    item->toolbaritemtext = text;
}

// The items for new orders: open the editor for a new order and disable the item until the
// editor's close event enables it again. The item is disabled before the open, so that an
// editor that refuses the new order and closes in its open event leaves it enabled.
template<class Editor>
void newOrderClicked(MenuItem *item)
{
    item->setEnabled(false);
    WindowManager::instance().open<Editor>(u"new"_s);
}

// The menu item is created enabled whoever is logged in, so the check is made here, at the click.
// The current user's name is lower-cased first, which makes the comparison ignore case; any other
// name gets the message and no window opens.
void m_初始化系统_clicked()
{
    if (gc_current_user.toLower() == u"kwartz"_s) {
        WindowManager::instance().open<w_init_system>();
        return;
    }
    message_box::show(u"提示"_s, u"您没有操作此功能的权限"_s);
}

// Walks the tree recursively. A leaf is added as itself, so disabling the item greys its menu
// entry. An item with children is only the pattern for a new QMenu that copies its caption and
// object name; a later change to that item does not reach the submenu.
void addItems(QMenu *menu, const QList<MenuItem *> &items)
{
    for (MenuItem *item : items) {
        if (item->items.isEmpty()) {
            menu->addAction(item);
            continue;
        }
        QMenu *sub = menu->addMenu(item->text());
        sub->setObjectName(item->objectName());
        // A QMenu is represented in its parent by a separate QAction; the suffix keeps that
        // action's name distinct from the submenu's own.
        sub->menuAction()->setObjectName(item->objectName() + u"_menu"_s);
        addItems(sub, item->items);
    }
}

// Goes depth first, an item before its children, which gives the buttons their menu order: 未结单返修品,
// 待处理发货单, 新建返修单, 新建发货单, then 退出.
void collectToolbarItems(const QList<MenuItem *> &items, QList<MenuItem *> &out)
{
    for (MenuItem *item : items) {
        if (!item->toolbaritemname.isEmpty())
            out.append(item);
        collectToolbarItems(item->items, out);
    }
}

} // namespace

MenuTree *create_m_menu(Window *frame)
{
    auto *tree = new MenuTree;
    // Top-level items are parented to the frame and appended to the tree, so the order of these
    // calls is the order in the menu bar.
    auto top = [&](const QString &caption) {
        auto *item = new MenuItem(caption, frame);
        tree->items.append(item);
        return item;
    };

    MenuItem *m_往来客户 = top(u"往来客户"_s);
    MenuItem *m_业务处理 = top(u"业务处理"_s);
    MenuItem *m_当前业务 = m_业务处理->add(u"当前业务"_s);
    MenuItem *m_未结单返修品 = m_当前业务->add(u"未结单返修品"_s);
    MenuItem *m_待处理发货单 = m_当前业务->add(u"待处理发货单"_s);
    MenuItem *m_新建返修单 = m_业务处理->add(u"新建返修单"_s);
    MenuItem *m_新建发货单 = m_业务处理->add(u"新建发货单"_s);
    MenuItem *m_工具 = top(u"工具"_s);
    MenuItem *m_查历史返修单 = m_工具->add(u"查历史返修单"_s);
    MenuItem *m_查历史发货单 = m_工具->add(u"查历史发货单"_s);
    MenuItem *m_用户管理 = m_工具->add(u"用户管理"_s);
    MenuItem *m_系统设置 = m_工具->add(u"系统设置"_s);
    MenuItem *m_初始化系统 = m_系统设置->add(u"初始化系统"_s);
    MenuItem *m_发货标签设置 = m_系统设置->add(u"发货标签设置"_s);
    MenuItem *m_帮助 = top(u"帮助"_s);
    MenuItem *m_帮助主题 = m_帮助->add(u"帮助主题"_s);
    MenuItem *m_关于软件 = m_帮助->add(u"关于软件"_s);
    MenuItem *m_退出 = top(u"退出"_s);

    setToolbar(m_未结单返修品, u"Custom004!"_s, u"未结单返修品"_s);
    setToolbar(m_待处理发货单, u"Properties!"_s, u"待处理发货单"_s);
    setToolbar(m_新建返修单, u"CreateTable5!"_s, u"新建返修单"_s);
    setToolbar(m_新建发货单, u"New!"_s, u"新建发货单"_s);
    setToolbar(m_退出, u"Exit!"_s, u"退出"_s);

    // The lambda holds a copy of the item pointer, as the local variable is gone when the signal
    // comes. With the frame as context object, Qt drops the connection when the frame is
    // destroyed.
    QObject::connect(m_新建返修单, &QAction::triggered, frame,
                     [m_新建返修单] { newOrderClicked<w_rpl_edit>(m_新建返修单); });
    QObject::connect(m_新建发货单, &QAction::triggered, frame,
                     [m_新建发货单] { newOrderClicked<w_send_edit>(m_新建发货单); });
    // 往来客户 has no children, so fill_menu_bar puts it straight into the bar and a click on it opens
    // the list at once; 退出 works the same way.
    QObject::connect(m_往来客户, &QAction::triggered, frame, [] { WindowManager::instance().open<w_cust_list>(); });
    QObject::connect(m_未结单返修品, &QAction::triggered, frame, [] { WindowManager::instance().open<w_curr_rpllist>(); });
    QObject::connect(m_待处理发货单, &QAction::triggered, frame,
                     [] { WindowManager::instance().open<w_curr_sendlist>(); });
    QObject::connect(m_查历史返修单, &QAction::triggered, frame, [] { WindowManager::instance().open<w_past_rpllist>(); });
    QObject::connect(m_查历史发货单, &QAction::triggered, frame,
                     [] { WindowManager::instance().open<w_past_sendlist>(); });
    QObject::connect(m_用户管理, &QAction::triggered, frame, [] { WindowManager::instance().open<w_userlist>(); });
    QObject::connect(m_初始化系统, &QAction::triggered, frame, [] { m_初始化系统_clicked(); });
    QObject::connect(m_发货标签设置, &QAction::triggered, frame,
                     [] { WindowManager::instance().open<w_label_set>(); });
    QObject::connect(m_帮助主题, &QAction::triggered, frame, [] { WindowManager::instance().open<w_help>(); });
    QObject::connect(m_关于软件, &QAction::triggered, frame, [] { WindowManager::instance().open<w_about>(); });
    // Closes the frame only. Disconnecting and quitting are left to qurdex::close, which runs on
    // WindowManager::lastWindowClosed.
    QObject::connect(m_退出, &QAction::triggered, frame, [frame] { frame->close(); });
    return tree;
}

// Handles the top level as addItems handles the levels below it: a childless item becomes a
// clickable entry in the bar, the others become drop-down menus.
void fill_menu_bar(const MenuTree &menu, QMenuBar *bar)
{
    for (MenuItem *item : menu.items) {
        if (item->items.isEmpty()) {
            bar->addAction(item);
            continue;
        }
        QMenu *sub = bar->addMenu(item->text());
        sub->setObjectName(item->objectName());
        addItems(sub, item->items);
    }
}

void fill_toolbar(const MenuTree &menu, QToolBar *toolbar)
{
    QList<MenuItem *> items;
    collectToolbarItems(menu.items, items);
    for (MenuItem *item : items) {
        // The button is an action of its own, so that the menu bar keeps showing captions; it
        // follows the item's enabled flag and runs the item's action.
        QAction *button = toolbar->addAction(stock_pictures::icon(item->toolbaritemname), item->toolbaritemtext);
        button->setObjectName(u"tb_"_s + item->objectName());
        button->setToolTip(item->toolbaritemtext);
        button->setEnabled(item->isEnabled());
        // QAction emits changed for any property, so the flag is simply copied each time. When
        // newOrderClicked disables its item, the button goes grey with it. The button is the
        // context object, so the connection ends with it.
        QObject::connect(item, &QAction::changed, button, [item, button] { button->setEnabled(item->isEnabled()); });
        QObject::connect(button, &QAction::triggered, item, [item] { item->trigger(); });
    }
}
