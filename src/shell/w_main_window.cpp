#include "shell/w_main_window.h"

#include "common/globals.h"
#include "common/menu_item.h"
#include "runtime/io/line_file.h"
#include "runtime/ui/menu_keys.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window_style.h"
#include "shell/m_menu.h"
#include "shell/qurdex.h"
#include "shell/w_user_login.h"

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

using namespace Qt::StringLiterals;

w_main_window::w_main_window()
    : Window(Kind::Main)
{
    setObjectName(u"w_main_window"_s);
    setWindowTitle(u"Orlenqa"_s);
    window_style::apply(this, 1705, 512, { .buttonFace = false });

    m_tree = create_m_menu(this);
    m_menu = m_tree;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(u"m_menu"_s);
    fill_menu_bar(*m_tree, menuBar);
    layout->setMenuBar(menuBar);
    menu_keys::enable(menuBar);

    // The toolbar stands in a toolbar area of its own, from which the user can drag it off
    // the frame to float, and back.
    m_toolBarHost = new QMainWindow(this);
    m_toolBarHost->setWindowFlags(Qt::Widget);   // a main window is a window of its own unless told
    m_toolBarHost->setObjectName(u"toolbar_area"_s);
    layout->addWidget(m_toolBarHost, 1);
    toolBar = new QToolBar(m_toolBarHost);
    toolBar->setObjectName(u"toolbar"_s);
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->setAllowedAreas(Qt::TopToolBarArea);
    fill_toolbar(*m_tree, toolBar);
    m_toolBarHost->addToolBar(Qt::TopToolBarArea, toolBar);
    toolBar->installEventFilter(this);

    auto *client = new QWidget(m_toolBarHost);
    auto *clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    gb_1 = new QFrame(client);
    gb_1->setObjectName(u"gb_1"_s);
    gb_1->setFrameShape(QFrame::HLine);
    gb_1->setFrameShadow(QFrame::Sunken);
    clientLayout->addWidget(gb_1);

    mdi_1 = new QMdiArea(client);
    mdi_1->setObjectName(u"mdi_1"_s);
    mdi_1->setBackground(palette().color(QPalette::Dark));
    // The client area never holds a sheet: it takes the height left under the toolbar and
    // asks for none, so that the frame keeps its size.
    mdi_1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    clientLayout->addWidget(mdi_1, 1);
    m_toolBarHost->setCentralWidget(client);
}

bool w_main_window::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != toolBar)
        return Window::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_toolBarPress = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        break;
    case QEvent::MouseButtonRelease: {
        // The toolbar handles the drop first: it docks where it opened a gap, or floats.
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        if ((at - m_toolBarPress).manhattanLength() >= QApplication::startDragDistance())
            QMetaObject::invokeMethod(this, [this, at] { toolBar_dropped(at); }, Qt::QueuedConnection);
        break;
    }
    case QEvent::Show:
        // A toolbar being dragged off is a bare window the window manager leaves alone;
        // dropped off the frame, it shows again as a frameless floating window, which then
        // gets its title bar.
        if (toolBar->isWindow() && !toolBar->windowFlags().testFlag(Qt::X11BypassWindowManagerHint)
            && toolBar->windowFlags().testFlag(Qt::FramelessWindowHint))
            QMetaObject::invokeMethod(this, &w_main_window::toolBar_settled, Qt::QueuedConnection);
        break;
    case QEvent::Close:
        // The floating toolbar's title bar has no command that would lose the toolbar.
        event->ignore();
        return true;
    default:
        break;
    }
    return Window::eventFilter(watched, event);
}

void w_main_window::toolBar_settled()
{
    // A floating toolbar is a small window with a title bar that carries the application's
    // title for it, 1980 units wide, where the user dropped it. The width is the floating
    // window's own: the frame, which held the toolbar, keeps its size.
    if (!toolBar->isWindow() || !toolBar->windowFlags().testFlag(Qt::FramelessWindowHint))
        return;
    const QPoint at = toolBar->pos();
    const int height = toolBar->height();
    if (qurdex *app = qurdex::current())
        toolBar->setWindowTitle(app->toolbarframetitle);
    // The window is told its new flags as it stands: setWindowFlags() would hide it and show
    // it again while the window manager is still taking it on, and a window manager that
    // gets the second map before it has let go of the first window leaves it unmapped (seen
    // on a loaded machine: the toolbar gone from the screen).
    const Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    toolBar->overrideWindowFlags(flags);
    if (QWindow *window = toolBar->windowHandle())
        window->setFlags(flags);
    toolBar->setGeometry(QRect(at, QSize(units::toPixelsX(1980), height)));
    toolBar->show();
}

void w_main_window::toolBar_dropped(QPoint at)
{
    // A floating toolbar dropped anywhere on the frame docks again along its top edge.
    if (!toolBar->isWindow() || !frameGeometry().contains(at))
        return;
    m_toolBarHost->addToolBar(Qt::TopToolBarArea, toolBar);
    toolBar->show();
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
    line_file::writeReplacing(QDir::current().filePath(gc_exename + u".dat"_s), gc_current_user);
}
