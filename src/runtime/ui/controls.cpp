/*
 * Builds the widgets of a window on the parent passed in and returns them for further setup. The
 * visible ones go through placed(), which names them and leaves the conversion of layout units to
 * units::place(), while the hidden DataWindow gets a name but no geometry.
 */
#include "runtime/ui/controls.h"

#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/input_limit.h"
#include "runtime/ui/units.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace controls {

namespace {
// Returns the widget under its own type W, so that the callers can go on configuring it without a
// cast.
template<class W>
W *placed(W *widget, const QString &name, int x, int y, int width, int height)
{
    widget->setObjectName(name);
    units::place(widget, x, y, width, height);
    return widget;
}
} // namespace

QLineEdit *singleLineEdit(QWidget *parent, const QString &name, int x, int y, int width, int height)
{
    auto *edit = placed(new QLineEdit(parent), name, x, y, width, height);
    input_limit::setGbkLimit(edit, 0);
    return edit;
}

QPushButton *commandButton(QWidget *parent, const QString &name, const QString &text, int x, int y,
                           int width, int height)
{
    auto *button = placed(new QPushButton(text, parent), name, x, y, width, height);
    // Qt makes a push button in a dialog auto-default, which would let Enter press it; both flags
    // are cleared to prevent that.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLabel *staticText(QWidget *parent, const QString &name, const QString &text, int x, int y,
                   int width, int height)
{
    QLabel *label = placed(new QLabel(text, parent), name, x, y, width, height);
    // The substitute CJK faces have a taller line than the boxes were made for: a box lower
    // than the line grows evenly above and below, so that descenders are not cut off.
    const int extra = label->fontMetrics().height() - label->height();
    // With a line of 21 pixels in a box of 16, extra is 5: the top moves up 2 and the bottom down
    // 3, so the odd pixel goes below.
    if (extra > 0)
        label->setGeometry(label->geometry().adjusted(0, -extra / 2, 0, extra - extra / 2));
    return label;
}

QGroupBox *groupBox(QWidget *parent, const QString &name, const QString &text, int x, int y,
                    int width, int height)
{
    return placed(new QGroupBox(text, parent), name, x, y, width, height);
}

QRadioButton *radioButton(QWidget *parent, const QString &name, const QString &text, int x, int y,
                          int width, int height)
{
    return placed(new QRadioButton(text, parent), name, x, y, width, height);
}

DataWindowControl *dataWindow(QWidget *parent, const QString &name, const QString &dataObject, int x,
                              int y, int width, int height, Qt::ScrollBarPolicy horizontal,
                              Qt::ScrollBarPolicy vertical)
{
    auto *dw = placed(new DataWindowControl(parent), name, x, y, width, height);
    dw->setBorderStyle(dw::Border::Lowered);
    dw->setHorizontalScrollBarPolicy(horizontal);
    dw->setVerticalScrollBarPolicy(vertical);
    dw->setDataObject(dataObject);
    return dw;
}

DataWindowControl *hiddenDataWindow(QWidget *parent, const QString &name, const QString &dataObject)
{
    auto *dw = new DataWindowControl(parent);
    dw->setObjectName(name);
    dw->setDataObject(dataObject);
    // An explicitly hidden child stays hidden when its parent is shown.
    dw->hide();
    return dw;
}

void useButtonFace(QWidget *window)
{
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    // Only the Window role changes, the one the automatic background fill paints with by default.
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    window->setPalette(pal);
}

} // namespace controls
