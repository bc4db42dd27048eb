#include "runtime/ui/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

// Popups and response windows are dialogs to the window system: the X11 window manager learns
// a window's transient parent, which keeps it in front of that parent, only for a dialog.
Window::Window(Kind kind, QWidget *parent)
    : QWidget(parent, kind == Kind::Main ? Qt::Window : Qt::Dialog)
    , m_kind(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
    if (kind == Kind::Response)
        setWindowModality(Qt::ApplicationModal);
    // Another window that becomes active after this one has shown, and before this one did,
    // makes this window's first activation a later one.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focus) {
        if (m_openingActivation && isVisible() && focus && focus != windowHandle())
            m_openingActivation = false;
    });
}

Window::~Window() = default;

void Window::closeWithReturn(const QString &text)
{
    message.text_arg = text;
    close();
}

void Window::closeWithReturn(double number)
{
    message.number_arg = number;
    close();
}

bool Window::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && !m_closing) {
        m_activationFollowsOpen = m_openingActivation;
        m_openingActivation = false;
        onActivate();
        m_activationFollowsOpen = false;
    }
    return QWidget::event(event);
}

void Window::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    onClose();
    event->accept();
    emit closed();
}

WindowManager &WindowManager::instance()
{
    static WindowManager manager;
    return manager;
}

Window *WindowManager::find(const char *className) const
{
    for (const QPointer<Window> &w : m_windows) {
        if (w && !w->isClosing() && qstrcmp(w->metaObject()->className(), className) == 0)
            return w;
    }
    return nullptr;
}

QList<Window *> WindowManager::openWindows() const
{
    QList<Window *> out;
    for (const QPointer<Window> &w : m_windows) {
        if (w && !w->isClosing())
            out.append(w);
    }
    return out;
}

void WindowManager::bringToFront(Window *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

void WindowManager::forget(Window *window)
{
    m_windows.removeAll(QPointer<Window>(window));
    m_windows.removeAll(QPointer<Window>());
    if (openWindows().isEmpty())
        emit lastWindowClosed();
}

QWidget *WindowManager::ownerOf(const Window *window) const
{
    // A response window belongs to the window the user was in (past an open menu), which waits
    // for it.
    if (window->kind() == Window::Kind::Response) {
        QWidget *active = QApplication::activeWindow();
        while (active && active->windowType() == Qt::Popup)
            active = active->parentWidget() ? active->parentWidget()->window() : nullptr;
        if (active && active != window)
            return active;
    }
    // A popup belongs to the main frame, the first main window still open, whichever window
    // opened it: it stays in front of the frame even when its opener has closed.
    for (const QPointer<Window> &w : m_windows) {
        if (w && w != window && w->kind() == Window::Kind::Main && !w->isClosing())
            return w;
    }
    return nullptr;
}

bool WindowManager::start(Window *window)
{
    m_windows.append(window);
    connect(window, &Window::closed, this, [this, window] { forget(window); });
    window->onOpen();
    // The open event may have closed the window already (an editor that finds nothing to show).
    if (window->isClosing())
        return true;
    // A popup or response window stays in front of its owner: the window manager learns so
    // from the transient parent, set on the native window before it maps.
    if (window->kind() != Window::Kind::Main) {
        if (QWidget *owner = ownerOf(window)) {
            window->winId();
            if (window->windowHandle() && owner->windowHandle())
                window->windowHandle()->setTransientParent(owner->windowHandle());
        }
    }
    window->show();
    window->raise();
    window->activateWindow();

    if (window->kind() != Window::Kind::Response)
        return false;
    QPointer<Window> guard(window);
    QEventLoop loop;
    connect(window, &Window::closed, &loop, &QEventLoop::quit);
    connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (!m_drivers.isEmpty()) {
        auto driver = m_drivers.takeFirst();
        QTimer::singleShot(0, window, [window, driver] { driver(window); });
    }
    if (guard && !guard->isClosing())
        loop.exec();
    return true;
}
