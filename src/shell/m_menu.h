#pragma once

#include "common/menu_item.h"

#include <QString>

#include <functional>

class QMenuBar;
class QToolBar;
class Window;

// Builds the main frame's menu m_menu: every item with its caption in display order, the
// toolbar items' pictures and texts, and each item's action. The tree belongs to `frame`.
MenuTree *create_m_menu(Window *frame);
// Shows the tree as the frame's menu bar, and its toolbar items as buttons in menu order.
void fill_menu_bar(const MenuTree &menu, QMenuBar *bar);
void fill_toolbar(const MenuTree &menu, QToolBar *toolbar);

// How the items 新建返修单 and 新建发货单 open their order editor with the parameter "new":
// set once the editor window exists (by the editor's library, or a test's stand-in). An item
// whose editor is not set opens nothing and stays enabled.
using EditorOpener = std::function<void(const QString &parameter)>;
void set_editor_opener(const QString &itemName, EditorOpener opener);
