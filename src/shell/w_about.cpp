/*
 * Shows the about box on the panel it shares with the splash. The constructor adds the button and
 * asks the base class to stay on top; onOpen adapts the panel and centres the window.
 */
#include "shell/w_about.h"

#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/units.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

w_about::w_about()
    : FlashPanelWindow(true)
{
    setObjectName(u"w_about"_s);
    cb_ok = controls::commandButton(this, u"cb_ok"_s, u"ok"_s, 1271, 24, 251, 92);
    setTabOrders({ { dw_1, 10 }, { cb_ok, 20 } });
    connect(cb_ok, &QPushButton::clicked, this, &w_about::cb_ok_clicked);
}

void w_about::onOpen()
{
    setWindowTitle(u"关于"_s);
    cb_ok->setText(u"关闭"_s);
    // Hides the line in which the splash shows its loading text.
    dw_1->data()->modify(u"wait.visible=false"_s);
    showTitle();
    units::centerOnScreen(this);
}

void w_about::cb_ok_clicked()
{
    close();
}
