/*
 * Turns screen points and text into Qt test events sent to native windows, so that Qt itself picks
 * the receiving widget. Clicks on an object or a widget first become a global point, then go
 * through one routine that finds the window there, activates it if allowed and sends the event.
 * Keys skip the point lookup and go to the open popup or the window with the focus. Input ends
 * with Ui::settle(), so a later call sees the focus, popups and editors that the earlier one
 * caused.
 */
#include "user_input.h"

#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/window.h"
#include "ui_driver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWindow>

namespace User {

namespace {

// The first match in the candidate list wins, so the order stands for what lies in front, and a
// window listed twice does no harm. The first three entries can be null. A native handle is
// required because the events are sent to the QWindow.
QWidget *windowAt(QPoint global)
{
    QList<QWidget *> candidates { QApplication::activePopupWidget(), QApplication::activeModalWidget(),
                                  QApplication::activeWindow() };
    // Then the program's windows, the one opened last in front.
    const QList<Window *> open = WindowManager::instance().openWindows();
    for (auto it = open.crbegin(); it != open.crend(); ++it)
        candidates.append(*it);
    candidates += QApplication::topLevelWidgets();
    for (QWidget *w : candidates) {
        if (w && w->isVisible() && w->windowHandle() && w->geometry().contains(global))
            return w;
    }
    return nullptr;
}

// Sends a click or double-click at a screen point through the window there.
void mouse(QPoint global, bool twice)
{
    QWidget *window = windowAt(global);
    // On failure this returns from this helper only, not from the test function that called it.
    QVERIFY2(window, "no window at the point");
    // A click on a window brings it to the front with the focus, as a window manager does;
    // a window that a modal one blocks stays as it is.
    QWidget *modal = QApplication::activeModalWidget();
    // An open popup keeps its place: no window is activated under it.
    if (!QApplication::activePopupWidget() && QApplication::activeWindow() != window
        && (!modal || modal == window)) {
        window->activateWindow();
        Ui::settle();
        // Falls back to setting the active window directly where the request had no effect after
        // the events ran.
        if (QApplication::activeWindow() != window)
            QApplication::setActiveWindow(window);
    }
    const QPoint pos = window->mapFromGlobal(global);
    if (twice)
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, pos);
    else
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, pos);
    Ui::settle();
}

// Looked up anew for each key, since the previous one may have moved the focus or opened a popup.
QWindow *focusWindow()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->windowHandle();
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->window()->windowHandle() : QGuiApplication::focusWindow();
}

} // namespace

QWidget *widgetAt(QPoint global)
{
    QWidget *window = windowAt(global);
    if (!window)
        return nullptr;
    QWidget *child = window->childAt(window->mapFromGlobal(global));
    return child ? child : window;
}

void click(QPoint global)
{
    mouse(global, false);
}

void doubleClick(QPoint global)
{
    mouse(global, true);
}

QPoint centreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

QPoint pointOf(DataWindowControl *dw, int row, const QString &object)
{
    QRect r = dw->objectRect(row, object);
    if (r.isEmpty())
        qWarning("no object %s in row %d", qPrintable(object), row);
    // An object out of view is scrolled to first, as a user does with the scroll bars.
    const QRect view = dw->viewport()->rect();
    // Only the centre has to be in view, as that is the point clicked.
    if (!r.isEmpty() && !view.contains(r.center())) {
        if (r.center().x() < 0 || r.center().x() >= view.width()) {
            QScrollBar *bar = dw->horizontalScrollBar();
            // Brings the centre to the middle of the view: with a bar at 100, a view 400 wide and
            // a centre at 650, the bar goes to 550 and the centre to 200. The bar limits the value
            // to its range, so near an end the object lands off the middle.
            bar->setValue(bar->value() + r.center().x() - view.width() / 2);
        }
        if (row > 0 && (r.center().y() < 0 || r.center().y() >= view.height())) {
            QScrollBar *bar = dw->verticalScrollBar();
            bar->setValue(bar->value() + r.center().y() - view.height() / 2);
        }
        Ui::settle();
        // Scrolling moved the object, so the earlier rectangle no longer holds.
        r = dw->objectRect(row, object);
    }
    return dw->viewport()->mapToGlobal(r.center());
}

QPoint arrowOf(const QWidget *dropDown)
{
    const auto *combo = qobject_cast<const QComboBox *>(dropDown);
    if (!combo)
        return {};
    // The style places the arrow by these options, so they must match how the combo box is drawn.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    const QRect arrow = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
    return combo->mapToGlobal(arrow.center());
}

QPoint popupEntry(int index)
{
    QWidget *popup = QApplication::activePopupWidget();
    auto *view = popup ? popup->findChild<QAbstractItemView *>() : nullptr;
    if (!view || index < 0 || index >= view->model()->rowCount())
        return {};
    const QRect r = view->visualRect(view->model()->index(index, 0));
    return view->viewport()->mapToGlobal(r.center());
}

void clickAt(DataWindowControl *dw, int row, const QString &object)
{
    click(pointOf(dw, row, object));
}

void doubleClickAt(DataWindowControl *dw, int row, const QString &object)
{
    doubleClick(pointOf(dw, row, object));
}

void clickAt(const QWidget *widget)
{
    click(centreOf(widget));
}

void type(const QString &text)
{
    for (const QChar c : text) {
        // For example, "A" (0x41) is a key stroke, while "é" (0xE9) is committed as text straight
        // to the focus widget.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            QTest::keyClick(focusWindow(), char(c.unicode()));
            continue;
        }
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        if (QWidget *focus = QApplication::focusWidget())
            QApplication::sendEvent(focus, &commit);
    }
    Ui::settle();
}

void key(int key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(focusWindow(), Qt::Key(key), modifiers);
    Ui::settle();
}

} // namespace User
