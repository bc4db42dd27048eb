#include "repair/w_select_cust.h"

#include "common/list_window.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow_control.h"
#include "runtime/ui/units.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int blankRows = 10;

} // namespace

w_select_cust::w_select_cust()
    : Window(Kind::Response)
{
    setObjectName(u"w_select_cust"_s);
    setWindowTitle(u"销售客户列表--双击有效行选择客户"_s);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    Units::resize(this, 2272, 1188);
    setFixedSize(size());

    // The list fills the window.
    dw_1 = Controls::dataWindow(this, u"dw_1"_s, u"dw_select_cust"_s, 0, 0, 2272, 1188,
                                Qt::ScrollBarAlwaysOff, Qt::ScrollBarAlwaysOn);

    connect(dw_1, &DataWindowControl::doubleClicked, this,
            [this](int, int, int row, const DwObject &object) { dw_1_doubleclicked(row, object); });
}

void w_select_cust::onOpen()
{
    // Closed without a choice, the picker answers with no value, not with what the message
    // object held before.
    message.text_arg = QString();
    ListWindow::read(dw_1, blankRows);
    Units::centerOnScreen(this);
}

void w_select_cust::dw_1_doubleclicked(int row, const DwObject &object)
{
    if (row <= 0 || !object.isColumn())
        return;
    const QVariant code = ListWindow::currentKey(dw_1, u"cust_id"_s);
    if (code.isNull())
        return;
    closeWithReturn(code.toString());
}
