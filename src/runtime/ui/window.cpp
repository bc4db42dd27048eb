#include "runtime/ui/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

Window::Window(Kind kind, QWidget *parent)
    : QWidget(parent, Qt::Window)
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
        noteFocus(focus);
    });
}

void Window::noteFocus(QWindow *focus)
{
    // No window of the program (between two windows, or another program in front) and the
    // menus and drop-down lists, which open inside a window, decide nothing.
    if (!focus || focus == windowHandle() || focus->type() == Qt::Popup || focus->type() == Qt::ToolTip)
        return;
    if (m_away == Away::Elsewhere)
        return;
    if (isOwnDialog(focus))
        m_away = Away::OwnDialog;
    else
        m_away = Away::Elsewhere;
}

bool Window::isOwnDialog(const QWindow *focus) const
{
    // A modal dialog over this window that is not a window of the application's own (those
    // are opened through WindowManager and may change what this window shows): a message box.
    if (focus->modality() == Qt::NonModal)
        return false;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() == focus && qobject_cast<Window *>(w))
            return false;
    }
    for (const QWindow *owner = focus->transientParent(); owner; owner = owner->transientParent()) {
        if (owner == windowHandle())
            return true;
    }
    return false;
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
        const bool fromOwnDialog = m_away == Away::OwnDialog;
        m_away = Away::Undecided;
        m_activationFollowsOpen = m_openingActivation;
        m_openingActivation = false;
        // Back from its own message box the window stays as the user left it (the row chosen,
        // a search's mark); a read that failed is not repeated, so its report comes once.
        if (!fromOwnDialog)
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

QWidget *WindowManager::openerOf(const Window *window) const
{
    // The window the user was in (past an open menu), else the main frame.
    QWidget *active = QApplication::activeWindow();
    while (active && active->windowType() == Qt::Popup)
        active = active->parentWidget() ? active->parentWidget()->window() : nullptr;
    if (active && active != window)
        return active;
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
    // A popup or response window stays in front of its opener: the window manager learns so
    // from the transient parent, set on the native window before it maps.
    if (window->kind() != Window::Kind::Main) {
        if (QWidget *opener = openerOf(window)) {
            window->winId();
            if (window->windowHandle() && opener->windowHandle())
                window->windowHandle()->setTransientParent(opener->windowHandle());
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
