/*
 * Fills in the settings that the repair-order lists share and leaves the DataWindow, the searched
 * columns and the window height to the caller.
 */
#include "repair/repair_order_list.h"

#include "repair/w_rpl_edit.h"

using namespace Qt::StringLiterals;

OrderList::Form repairOrderList(const QString &dataObject, const QStringList &searchColumns,
                                int windowHeight)
{
    OrderList::Form form;
    form.dataObject = dataObject;
    form.keyColumn = u"rpl_id"_s;
    form.searchColumns = searchColumns;
    form.sortForm = ListWindow::SortForm::Ascending;
    form.openEditor = [](const QString &number) { WindowManager::instance().open<w_rpl_edit>(number); };
    form.findLabel = u"查找:"_s;
    // The label ends at 73 + 187 = 260, ten units before the search box.
    form.findLabelBox = QRect(73, 76, 187, 64);
    form.findBoxX = 270;
    form.listHeight = 1200;
    form.windowHeight = windowHeight;
    form.printable = true;
    return form;
}
