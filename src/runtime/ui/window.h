#pragma once

#include "runtime/ui/message.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

// A window of the application. Subclasses fill in the events they handle:
//   onOpen      once, after the controls exist and before the window shows; reads `message`
//   onActivate  each time the window becomes the active window, except when it comes back
//               from a dialog of its own: a modal window over it that WindowManager did not
//               open, such as a message box
//   onClose     when the window closes, before it is destroyed
// Windows are opened through WindowManager, which keeps one instance per window class.
//
// A click on a button of a window (with the mouse or the space bar) first takes the entries
// still being typed in the window's DataWindow controls into their rows, as acceptEntries()
// does: the button's action then reads what the screen shows, and what it puts into a row is
// not overwritten afterwards by an entry that was open when it ran. An entry the control
// refuses cancels the click.
class Window : public QWidget
{
    Q_OBJECT
public:
    enum class Kind {
        Main,     // a window of its own, not modal
        Popup,    // opened over its opener; the call returns at once
        Response, // modal; the opening call returns only when it has closed
    };

    explicit Window(Kind kind, QWidget *parent = nullptr);
    ~Window() override;

    Kind kind() const { return m_kind; }
    bool isClosing() const { return m_closing; }

    // Closes the window with a result that the opener reads from `message`.
    void closeWithReturn(const QString &text);
    void closeWithReturn(double number);

    // Takes the entry being typed in each of the window's DataWindow controls into its row,
    // with the control's checks and itemChanged. False when one was refused: its message has
    // been shown, the focus is back in its cell, and the entries after it are still open.
    bool acceptEntries();

    virtual void onOpen() {}
    virtual void onActivate() {}
    virtual void onClose() {}

signals:
    void closed();

protected:
    // True inside onActivate for the activation that follows the opening at once, before any
    // other window became active: what the open event read is still what it would read now.
    bool activationFollowsOpen() const { return m_activationFollowsOpen; }

    // Chains the focus through the controls in the order of their tab values: a control with
    // the value 0 takes no focus, and controls with equal values follow one another in the
    // order listed. The window opens with the focus on the first of them, unless its open
    // event put the focus elsewhere.
    void setTabOrders(const QList<std::pair<QWidget *, int>> &tabs);

    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Where the focus went while this window was not active. A window that becomes active
    // again after only a dialog of its own had the focus (a message box it showed) has nothing
    // new to show: what the user did there was answer the window itself.
    enum class Away { Undecided, OwnDialog, Elsewhere };
    void noteFocus(QWindow *focus);
    bool isOwnDialog(const QWindow *focus) const;

    // Gives the first tab stop the focus when the open event left it to nobody: the window's
    // focus chain starts with the control made first, which need not be the first stop.
    void focusFirstTabStop();
    friend class WindowManager;

    Kind m_kind;
    QPointer<QWidget> m_firstTabStop;
    Away m_away = Away::Undecided;
    bool m_closing = false;
    bool m_openingActivation = true;    // the next activation is the first after the opening
    bool m_activationFollowsOpen = false;
};

// Opens windows and keeps at most one instance of each window class. Opening a window that is
// already open brings it to the front and activates it; its open event does not run again and
// the parameter is not read. open() returns the window while it is open, so nullptr for a
// response window (it has closed when the call returns) or one that closed in its open event.
class WindowManager : public QObject
{
    Q_OBJECT
public:
    static WindowManager &instance();

    // A plain open: the message object is left as it is.
    template<class W>
    W *open()
    {
        if (W *existing = find<W>()) {
            bringToFront(existing);
            return existing;
        }
        return start(new W) ? nullptr : find<W>();
    }

    // An open with a string parameter, which the window reads from message.text_arg.
    template<class W>
    W *open(const QString &parameter)
    {
        if (W *existing = find<W>()) {
            bringToFront(existing);
            return existing;
        }
        message.text_arg = parameter;
        return start(new W) ? nullptr : find<W>();
    }

    // An open with an object parameter, which the window reads from message.object_arg. A
    // window that also takes the object typed gets it through its constructor (`args`); an
    // open that finds the window open uses neither.
    template<class W, class... Args>
    W *openWithObject(QObject *object, Args &&...args)
    {
        if (W *existing = find<W>()) {
            bringToFront(existing);
            return existing;
        }
        message.object_arg = object;
        return start(new W(std::forward<Args>(args)...)) ? nullptr : find<W>();
    }

    template<class W>
    W *find() const
    {
        return qobject_cast<W *>(find(W::staticMetaObject.className()));
    }
    Window *find(const char *className) const;
    QList<Window *> openWindows() const;

    // For tests: called (once, then forgotten) for each response window right after it shows,
    // from inside its modal loop, to drive it to a close.
    void driveNextResponse(std::function<void(Window *)> driver) { m_drivers.append(std::move(driver)); }

signals:
    // The last open window has closed.
    void lastWindowClosed();

private:
    // Runs the open event and shows the window; for a response window it returns only when the
    // window has closed, with true.
    bool start(Window *window);
    void bringToFront(Window *window);
    QWidget *ownerOf(const Window *window) const;
    void forget(Window *window);

    QList<QPointer<Window>> m_windows;
    QList<std::function<void(Window *)>> m_drivers;
};

