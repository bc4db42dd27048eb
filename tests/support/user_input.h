#pragma once

#include <QPoint>
#include <QString>

class DataWindowControl;
class QWidget;

// Mouse and keyboard input as a user's arrives: a click goes to a point of the screen and
// reaches whatever widget lies under it then (an editor the first click made, an open
// drop-down list, a modal window in front), through the window system's path with its
// double-click detection, focus and modality; keys go to the window that has the focus.
namespace User {

// The top-level window that a user would see at a point of the screen (an open popup list
// first, then a modal window, then the active one), and the widget of it under the point.
QWidget *widgetAt(QPoint global);

void click(QPoint global);
void doubleClick(QPoint global);

// The screen point at the centre of a widget; of an object of a row of a DataWindow control
// (row 0 for a header object); of the arrow at the right end of a drop-down.
QPoint centreOf(const QWidget *widget);
QPoint pointOf(DataWindowControl *dw, int row, const QString &object);
QPoint arrowOf(const QWidget *dropDown);
// The point of an entry of the open drop-down list (0-based), or a null point.
QPoint popupEntry(int index);

void clickAt(DataWindowControl *dw, int row, const QString &object);
void doubleClickAt(DataWindowControl *dw, int row, const QString &object);
void clickAt(const QWidget *widget);

// Typed where the focus is: printable ASCII as key strokes, anything else as text committed
// by an input method.
void type(const QString &text);
void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace User
