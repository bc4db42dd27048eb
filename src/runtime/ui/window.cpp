#include "runtime/ui/window.h"

#include "runtime/ui/datawindow/datawindow_control.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

// Sees a button's click before the button does: the release of the mouse button or of the
// space bar that makes a pressed button emit clicked. The window's entries are taken in first;
// a refused entry swallows the release and lets the button up without a click.
class EntryGate : public QObject
{
public:
    using QObject::QObject;

    static void install()
    {
        static QPointer<EntryGate> gate;
        if (!gate && qApp) {
            gate = new EntryGate(qApp);
            qApp->installEventFilter(gate);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::KeyRelease)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || !button->isDown())
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton || !button->rect().contains(mouse->position().toPoint()))
                return false;
        } else {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() != Qt::Key_Space || key->isAutoRepeat())
                return false;
        }
        auto *window = qobject_cast<Window *>(button->window());
        if (!window)
            return false;
        const QPointer<QAbstractButton> guard(button);
        const bool accepted = window->acceptEntries();
        if (!guard)
            return true;
        if (accepted && guard->isEnabled() && guard->isVisible())
            return false;
        // Refused, or the entry's own handling took the button away: no click.
        guard->setDown(false);
        return true;
    }
};

} // namespace

// Popups and response windows are dialogs to the window system: the X11 window manager learns
// a window's transient parent, which keeps it in front of that parent, only for a dialog.
Window::Window(Kind kind, QWidget *parent)
    : QWidget(parent, kind == Kind::Main ? Qt::Window : Qt::Dialog)
    , m_kind(kind)
{
    setAttribute(Qt::WA_DeleteOnClose);
    EntryGate::install();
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

bool Window::acceptEntries()
{
    // An itemChanged handler may do anything, even remove a control.
    QList<QPointer<DataWindowControl>> controls;
    for (DataWindowControl *dw : findChildren<DataWindowControl *>())
        controls.append(dw);
    for (const QPointer<DataWindowControl> &dw : std::as_const(controls)) {
        if (!dw || dw->acceptText() == 1)
            continue;
        if (dw->isVisible() && dw->isEnabled())
            dw->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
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
    m_firstTabStop = ordered.isEmpty() ? nullptr : ordered.first().first;
}

void Window::focusFirstTabStop()
{
    if (!focusWidget() && m_firstTabStop && m_firstTabStop->isEnabled()
        && m_firstTabStop->focusPolicy() != Qt::NoFocus)
        m_firstTabStop->setFocus(Qt::TabFocusReason);
}

bool Window::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && !m_closing) {
        const bool fromOwnDialog = m_away == Away::OwnDialog;
        m_away = Away::Undecided;
        const QScopedValueRollback<bool> followsOpen(m_activationFollowsOpen, m_openingActivation);
        m_openingActivation = false;
        // Back from its own message box the window stays as the user left it (the row chosen,
        // a search's mark); a read that failed is not repeated, so its report comes once.
        if (!fromOwnDialog)
            onActivate();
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
    window->focusFirstTabStop();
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
