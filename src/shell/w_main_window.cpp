#include "shell/w_main_window.h"

#include "common/globals.h"
#include "common/menu_item.h"
#include "runtime/io/line_file.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/units.h"
#include "shell/m_menu.h"
#include "shell/w_user_login.h"

#include <QDir>
#include <QFrame>
#include <QMdiArea>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

w_main_window::w_main_window()
    : Window(Kind::Main)
{
    setObjectName(u"w_main_window"_s);
    setWindowTitle(u"Orlenqa"_s);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(Fonts::songti(10));
    Units::resize(this, 1705, 512);

    m_tree = create_m_menu(this);
    m_menu = m_tree;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(u"m_menu"_s);
    fill_menu_bar(*m_tree, menuBar);
    layout->setMenuBar(menuBar);

    toolBar = new QToolBar(this);
    toolBar->setObjectName(u"toolbar"_s);
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    fill_toolbar(*m_tree, toolBar);
    layout->addWidget(toolBar);

    gb_1 = new QFrame(this);
    gb_1->setObjectName(u"gb_1"_s);
    gb_1->setFrameShape(QFrame::HLine);
    gb_1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(gb_1);

    mdi_1 = new QMdiArea(this);
    mdi_1->setObjectName(u"mdi_1"_s);
    mdi_1->setBackground(palette().color(QPalette::Dark));
    layout->addWidget(mdi_1, 1);
}

w_main_window::~w_main_window()
{
    if (m_menu == m_tree)
        m_menu = nullptr;
    delete m_tree;
}

void w_main_window::onOpen()
{
    if (Window *login = WindowManager::instance().find<w_user_login>())
        login->close();
    setWindowTitle(gc_appname + u"--当前登录用户:"_s + gc_current_user);
}

void w_main_window::onClose()
{
    // The popups opened from the menu close with the frame, each through its own close event;
    // windows of their own (system initialisation) stay.
    const QList<Window *> windows = WindowManager::instance().openWindows();
    for (Window *w : windows) {
        if (w != this && w->kind() == Kind::Popup)
            w->close();
    }
    // A failed write is not reported: the next start then offers an empty name field.
    LineFile::writeReplacing(QDir::current().filePath(gc_exename + u".dat"_s), gc_current_user);
}
