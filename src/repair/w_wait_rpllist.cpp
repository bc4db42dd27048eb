#include "repair/w_wait_rpllist.h"

#include "common/list_window.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow_control.h"
#include "runtime/ui/units.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int blankRows = 20;

} // namespace

w_wait_rpllist::w_wait_rpllist()
    : Window(Kind::Response)
{
    setObjectName(u"w_wait_rpllist"_s);
    setWindowTitle(u"等待处理返修品列表--双击某行选择"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Units::resize(this, 2971, 1264);

    dw_1 = Controls::dataWindow(this, u"dw_1"_s, u"dw_wait_rpllist"_s, 0, 0, 2971, 1264,
                                Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOn);

    connect(dw_1, &DataWindowControl::doubleClicked, this,
            [this](int, int, int row, const DwObject &object) { dw_1_doubleclicked(row, object); });
}

void w_wait_rpllist::onOpen()
{
    // Closed from its control menu, the picker answers with an empty text: no choice.
    message.text_arg.clear();
    ListWindow::read(dw_1, blankRows);
    Units::centerOnScreen(this);
}

void w_wait_rpllist::dw_1_doubleclicked(int row, const DwObject &object)
{
    if (!object.isColumn() || row <= 0)
        return;
    const QVariant number = dw_1->data()->item(row, u"rpl_id"_s);
    if (number.isNull())
        return;
    closeWithReturn(number.toString());
}
