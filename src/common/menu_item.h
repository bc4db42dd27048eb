#pragma once

#include <QAction>
#include <QList>
#include <QString>

// An item of the main frame's menu: its caption, its enabled flag (which greys its menu entry
// and its toolbar button together), its sub-items and, for toolbar items, the toolbar picture
// and text. Its object name is "m_" followed by the caption.
class MenuItem : public QAction
{
    Q_OBJECT
public:
    MenuItem(const QString &caption, QObject *parent);

    QString toolbaritemname; // stock picture name, empty when the item has no toolbar button
    QString toolbaritemtext;
    QList<MenuItem *> items;

    MenuItem *add(const QString &caption);
    MenuItem *item(const QString &name) const;
};

// The menu tree, as windows anywhere in the program reach it: an item by its dotted path of
// names below the menu, for example "m_业务处理.m_新建返修单".
class MenuTree
{
public:
    QList<MenuItem *> items;
    MenuItem *item(const QString &path) const;
};

// The main frame's menu while the frame exists; nullptr before and after.
extern MenuTree *m_menu;
