/*
 * Provides the framed panel window behind both the splash and the about box, and the splash
 * itself. The base constructor styles the window and places the panel; each derived onOpen then
 * sets the texts and centres it.
 */
#include "shell/w_flash.h"

#include "common/globals.h"
#include "runtime/dw/expression.h"
#include "runtime/ui/colour.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window_style.h"

#include <QPainter>
#include <qdrawutil.h>

using namespace Qt::StringLiterals;

FlashPanelWindow::FlashPanelWindow(bool stayOnTop)
    : Window(Kind::Popup)
{
    window_style::apply(this, 1573, 900,
                        { .fixedSize = true, .titleBar = false, .stayOnTop = stayOnTop,
                          .background = dwui::toQColor(dw::Colour::rgb(0, 128, 128)) });

    // The panel is a little smaller than the window: it ends at 5 + 1536 = 1541 of 1573 units
    // across and 4 + 868 = 872 of 900 down, so the teal background shows around it.
    dw_1 = controls::dataWindow(this, u"dw_1"_s, u"dw_flash"_s, 5, 4, 1536, 868);
}

void FlashPanelWindow::paintEvent(QPaintEvent *event)
{
    Window::paintEvent(event);
    // The sunken edge of the window's client area.
    QPainter painter(this);
    // Drawn after the base class has painted, so that the edge lies on top.
    qDrawShadePanel(&painter, rect(), palette(), true, 2);
}

void FlashPanelWindow::showTitle()
{
    // The product title and the version run together, with nothing between them.
    dw_1->data()->modify(u"appname.text="_s + dw::quoted(gc_appname + gc_appvertion));
}

w_flash::w_flash()
{
    setObjectName(u"w_flash"_s);
}

void w_flash::onOpen()
{
    showTitle();
    dw_1->data()->modify(u"wait.text="_s + dw::quoted(u"系统正在加载,请稍候..."_s));
    units::centerOnScreen(this);
}
