/*
 * Builds the widgets of a shipping-order list and wires them to its handlers, while the caller's
 * data object and a subclass's readArguments() decide which rows it shows. Opening reads the rows
 * and centres the window; a later activation reads them again, so an order changed in the editor
 * shows its new state on return. The find box and the double-clicks work on the same dw_1, and a
 * header sort passes the same blankRows and readArguments() as the reads.
 */
#include "shipping/send_list_window.h"

#include "repair/list_window.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow_control.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/units.h"
#include "shipping/w_send_edit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

const QString keyColumn = u"sd_id"_s;

} // namespace

ShippingOrderList::ShippingOrderList(const QString &dataObject, const QString &findLabel,
                                     int labelWidth)
    : Window(Kind::Popup)
    , m_dataObject(dataObject)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    Controls::useButtonFace(this);

    // The label starts at 73 and the find box at 873, so a labelWidth of up to 800 ends before the
    // box.
    st_1 = Controls::staticText(this, u"st_1"_s, findLabel, 73, 84, labelWidth, 52);
    sle_1 = Controls::singleLineEdit(this, u"sle_1"_s, 873, 64, 709, 92);
    cb_2 = Controls::commandButton(this, u"cb_2"_s, u"关闭窗口"_s, 2921, 64, 302, 92);
    for (QWidget *w : std::initializer_list<QWidget *> { st_1, sle_1, cb_2 })
        w->setFont(Fonts::songti(10));

    dw_1 = ListWindow::createList(this, dataObject, 55, 180, 3273, 1232);

    setTabOrder(sle_1, dw_1);
    setTabOrder(dw_1, cb_2);

    // Only a changed text counts, when the user presses Enter or leaves the box.
    ListWindow::onModified(sle_1, [this] { sle_1_modified(); });
    connect(cb_2, &QPushButton::clicked, this, &QWidget::close);
    connect(dw_1, &DataWindowControl::doubleClicked, this,
            [this](int, int, int row, const DwObject &object) { dw_1_doubleclicked(row, object); });
}

void ShippingOrderList::onOpen()
{
    // The virtual readArguments() is called from here because a call in the constructor would
    // reach the base version, not the subclass's.
    ListWindow::read(dw_1, blankRows, false, readArguments());
    Units::centerOnScreen(this);
}

void ShippingOrderList::onActivate()
{
    // The open event has just read the rows.
    if (activationFollowsOpen())
        return;
    ListWindow::read(dw_1, blankRows, true, readArguments());
}

void ShippingOrderList::sle_1_modified()
{
    ListWindow::search(dw_1, { u"sd_id"_s, u"sd_name"_s }, sle_1->text());
}

void ShippingOrderList::dw_1_doubleclicked(int row, const DwObject &object)
{
    // A text object in row 0 is taken as a column heading, a column object in row 1 or later as a
    // cell of an order. Other pairs, such as a text inside a row, do nothing.
    if (object.isText() && row == 0) {
        const QString column = ListWindow::headerColumn(dw_1, object.name);
        // An empty name means that no column belongs to the heading, and the order of the rows
        // stays as it is.
        if (!column.isEmpty())
            ListWindow::sortByColumn(dw_1, column, ListWindow::SortForm::Bare, blankRows,
                                     readArguments());
    } else if (object.isColumn() && row > 0) {
        // The editor opens beside the list; the list re-reads when it is active again.
        ListWindow::openCurrentRow(dw_1, keyColumn, [](const QString &number) {
            WindowManager::instance().open<w_send_edit>(number);
        });
    }
}
