#include "runtime/ui/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWindow>

#include <algorithm>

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

void Window::setTabOrders(const QList<std::pair<QWidget *, int>> &tabs)
{
    QList<std::pair<QWidget *, int>> ordered;
    for (const auto &t : tabs) {
        if (t.second == 0)
            t.first->setFocusPolicy(Qt::NoFocus);
        else
            ordered.append(t);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    for (int i = 1; i < ordered.size(); ++i)
        setTabOrder(ordered[i - 1].first, ordered[i].first);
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
