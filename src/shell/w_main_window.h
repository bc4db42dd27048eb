#pragma once

#include "runtime/ui/window.h"

class MenuTree;
class QFrame;
class QMainWindow;
class QMdiArea;
class QMenuBar;
class QToolBar;

// The main frame: a launcher bar with the menu and toolbar from which every other window is
// opened. Closing it closes the popups it opened and records the login name for the next start.
class w_main_window : public Window
{
    Q_OBJECT
public:
    w_main_window();
    ~w_main_window() override;

    void onOpen() override;
    void onClose() override;

    QMenuBar *menuBar;
    QToolBar *toolBar;
    QMdiArea *mdi_1;
    QFrame *gb_1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toolBar_settled();
    void toolBar_dropped(QPoint at);

    MenuTree *m_tree;
    QMainWindow *m_toolBarHost;
    QPoint m_toolBarPress;   // where the user took the toolbar, in screen coordinates
};
