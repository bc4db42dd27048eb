#pragma once

#include "common/menu_item.h"

class QMenuBar;
class QToolBar;
class Window;

// Builds the main frame's menu m_menu: every item with its caption in display order, the
// toolbar items' pictures and texts, and each item's action. The tree belongs to `frame`.
MenuTree *create_m_menu(Window *frame);
// Shows the tree as the frame's menu bar, and its toolbar items as buttons in menu order.
void fill_menu_bar(const MenuTree &menu, QMenuBar *bar);
void fill_toolbar(const MenuTree &menu, QToolBar *toolbar);
