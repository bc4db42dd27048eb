#include "shell/w_help.h"

#include "runtime/dw/datastore.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window_style.h"

using namespace Qt::StringLiterals;

w_help::w_help()
    : Window(Kind::Popup)
{
    setObjectName(u"w_help"_s);
    setWindowTitle(u"系统帮助"_s);
    window_style::apply(this, 2862, 1596, { .fixedSize = true });

    dw_1 = controls::dataWindow(this, u"dw_1"_s, u"dw_help"_s, 32, 28, 2775, 1448,
                                Qt::ScrollBarAsNeeded, Qt::ScrollBarAlwaysOn);
}

void w_help::onOpen()
{
    // The page lies in the detail band, so it is drawn once for the one empty row.
    dw_1->data()->insertRow(0);
    units::centerOnScreen(this);
}
