/*
 * Builds the menu as a tree of actions and finds entries by their object names. Each item is the
 * QObject parent of those it adds, so they are deleted with it.
 */
#include "common/menu_item.h"

using namespace Qt::StringLiterals;

MenuTree *m_menu = nullptr;

MenuItem::MenuItem(const QString &caption, QObject *parent)
    : QAction(caption, parent)
{
    setObjectName(u"m_"_s + caption);
}

MenuItem *MenuItem::add(const QString &caption)
{
    auto *child = new MenuItem(caption, this);
    items.append(child);
    return child;
}

MenuItem *MenuItem::item(const QString &name) const
{
    for (MenuItem *child : items) {
        if (child->objectName() == name)
            return child;
    }
    return nullptr;
}

MenuItem *MenuTree::item(const QString &path) const
{
    // "m_A.m_B" becomes two names: the first is sought among the top items, the second among that
    // item's sub-items. One name without a match ends the walk with nullptr.
    const QStringList names = path.split(u'.');
    MenuItem *current = nullptr;
    for (const QString &name : names) {
        if (!current) {
            for (MenuItem *top : items) {
                if (top->objectName() == name)
                    current = top;
            }
        } else {
            current = current->item(name);
        }
        if (!current)
            return nullptr;
    }
    return current;
}
