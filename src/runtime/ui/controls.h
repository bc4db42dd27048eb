#pragma once

#include <QString>
#include <Qt>

class DataWindowControl;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The window controls, made with their object name and placed in layout units on their
// parent. Buttons are never a window's default button unless the window says so.
namespace controls {

QLineEdit *singleLineEdit(QWidget *parent, const QString &name, int x, int y, int width, int height);
QPushButton *commandButton(QWidget *parent, const QString &name, const QString &text, int x, int y,
                           int width, int height);
QLabel *staticText(QWidget *parent, const QString &name, const QString &text, int x, int y,
                   int width, int height);
QGroupBox *groupBox(QWidget *parent, const QString &name, const QString &text, int x, int y,
                    int width, int height);
QRadioButton *radioButton(QWidget *parent, const QString &name, const QString &text, int x, int y,
                          int width, int height);

// A DataWindow control showing `dataObject`, with a lowered border and the scroll bars asked
// for (a form's panel has none).
DataWindowControl *dataWindow(QWidget *parent, const QString &name, const QString &dataObject, int x,
                              int y, int width, int height,
                              Qt::ScrollBarPolicy horizontal = Qt::ScrollBarAlwaysOff,
                              Qt::ScrollBarPolicy vertical = Qt::ScrollBarAlwaysOff);
// A DataWindow control that is never shown: a list's copy to print from, or the object that
// holds a print layout.
DataWindowControl *hiddenDataWindow(QWidget *parent, const QString &name, const QString &dataObject);

// Paints a window in the system's button-face colour.
void useButtonFace(QWidget *window);

} // namespace controls
