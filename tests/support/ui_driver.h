#pragma once

#include "runtime/ui/message_box.h"
#include "runtime/ui/window.h"

#include <QPointer>
#include <QString>

#include <functional>

class DataWindowControl;
class QAbstractButton;
class QLineEdit;
class QWidget;

// What a test does as a user: type into fields, click buttons, answer message boxes (all
// scripted through MessageService, so nothing blocks), and look at what was shown.
namespace Ui {

// Message boxes are recorded and answered without showing; clears what earlier tests saw.
void scriptMessages();
const QList<MessageService::Shown> &boxes();
QString lastBoxText();

// While it lives, every scripted box also takes the focus for a moment, as a shown one does: a
// modal dialog over the active window shows and becomes active, then closes, and the window
// under it becomes active again as the window manager makes it. Past `limit` boxes, as when each activation brings another box, the boxes stop
// taking the focus, so that a test ends and can count them.
class BoxesTakeFocus
{
public:
    explicit BoxesTakeFocus(int limit = 5);
    ~BoxesTakeFocus();
    BoxesTakeFocus(const BoxesTakeFocus &) = delete;
    BoxesTakeFocus &operator=(const BoxesTakeFocus &) = delete;

private:
    int m_count = 0;
};

// Replaces the field's text by typing `text` into it, as from the keyboard.
void type(QLineEdit *edit, const QString &text);
// Types text where the widget's focus is, key by key, without clearing anything.
void typeKeys(QWidget *widget, const QString &text);
void click(QAbstractButton *button);
// Lets posted events (focus, selection) run.
void settle();

// Closes every window the program has open and waits for them to go.
void closeAllWindows();

// Saves a picture of the widget as it is on screen, for a person to look at
// (to $QURDEX_SCREENSHOTS/<name>.png when that variable is set).
void grab(QWidget *widget, const QString &name);

// Clicks (or double-clicks) an object of a row of a DataWindow control, as with the mouse; row
// 0 for a header object.
void clickObject(DataWindowControl *dw, int row, const QString &object);
void doubleClickObject(DataWindowControl *dw, int row, const QString &object);
// Clicks a field of the first row of a form and types its new text.
void typeInto(DataWindowControl *dw, const QString &column, const QString &text);

// A driver for the next response window (WindowManager::driveNextResponse): runs `body` when it
// is a W, then closes the window if the body left it open; *ran says whether it was a W. The
// body gets the window in a QPointer: a window that closed has been deleted once the events
// ran, and the pointer is then null.
template<class W>
std::function<void(Window *)> driver(std::function<void(QPointer<W>)> body, bool *ran)
{
    *ran = false;
    return [body = std::move(body), ran](Window *w) {
        const QPointer<Window> window(w);
        const QPointer<W> typed(qobject_cast<W *>(w));
        *ran = !typed.isNull();
        if (typed) {
            settle();
            body(typed);
        }
        if (window && !window->isClosing())
            window->close();
    };
}

} // namespace Ui
