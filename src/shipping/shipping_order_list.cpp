/*
 * Fills in the settings that the shipping lists share; the caller supplies the data object, label
 * and window height, and may extend the returned form, as the shipped list does for printing and
 * filtering.
 */
#include "shipping/shipping_order_list.h"

#include "shipping/w_send_edit.h"

using namespace Qt::StringLiterals;

OrderList::Form shippingOrderList(const QString &dataObject, const QString &findLabel, int labelWidth,
                                  int windowHeight)
{
    OrderList::Form form;
    form.dataObject = dataObject;
    form.keyColumn = u"sd_id"_s;
    form.searchColumns = { u"sd_id"_s, u"sd_name"_s };
    form.sortForm = ListWindow::SortForm::Bare;
    // Captures nothing, so the form can be copied and can outlive this call.
    form.openEditor = [](const QString &number) { WindowManager::instance().open<w_send_edit>(number); };
    form.findLabel = findLabel;
    form.findLabelBox = QRect(73, 84, labelWidth, 52);
    form.findBoxX = 873;
    form.listHeight = 1232;
    form.windowHeight = windowHeight;
    return form;
}
