/*
 * Fills a customer list on opening, narrows it by class and passes the code of the current row, or
 * "new", to the editor window. The list holds no edited data itself: openEditor makes this window
 * active again afterwards, and onActivate then re-reads the rows by cust_id. A delete goes
 * straight to the customer table and is followed by a fresh read. Reading, filtering and sorting
 * all pass the same blank-row count to ListWindow.
 */
#include "repair/w_cust_list.h"

#include "common/globals.h"
#include "common/list_window.h"
#include "printing/gf_dw_printpreview.h"
#include "repair/w_cust_edit.h"
#include "runtime/dw/expression.h"
#include "runtime/sql/scoped_transaction.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window_style.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int blankRows = 20;
// Identifies a row for the re-read, the delete and the edit; a null value marks a row without a
// customer.
const QString keyColumn = u"cust_id"_s;

} // namespace

w_cust_list::w_cust_list()
    : Window(Kind::Popup)
{
    setObjectName(u"w_cust_list"_s);
    setWindowTitle(u"往来客户列表--双击对应栏标题可排序"_s);
    window_style::apply(this, 3616, 1784);

    st_1 = controls::staticText(this, u"st_1"_s, u"往来客户选择:"_s, 37, 36, 393, 64);

    ddlb_1 = new QComboBox(this);
    ddlb_1->setObjectName(u"ddlb_1"_s);
    // A fixed choice keeps the text one of the three entries, which the filter compares literally.
    ddlb_1->setEditable(false);
    // Listed sorted, in the order of their GBK codes.
    ddlb_1->addItems({ u"供货商家"_s, u"全部客户"_s, u"销售客户"_s });
    units::place(ddlb_1, 439, 24, 480, 400);
    // Replaces the height of 400 units given by the placement above.
    ddlb_1->setFixedHeight(units::toPixelsY(88));

    cb_1 = controls::commandButton(this, u"cb_1"_s, u"新增客户"_s, 1006, 20, 343, 92);
    cb_2 = controls::commandButton(this, u"cb_2"_s, u"删除客户"_s, 1381, 20, 343, 92);
    cb_3 = controls::commandButton(this, u"cb_3"_s, u"修改客户"_s, 1756, 20, 343, 92);
    cb_4 = controls::commandButton(this, u"cb_4"_s, u"打印列表"_s, 2131, 20, 343, 92);
    cb_5 = controls::commandButton(this, u"cb_5"_s, u"关闭窗口"_s, 2506, 20, 343, 92);

    dw_1 = controls::dataWindow(this, u"dw_1"_s, u"dw_cust_list"_s, 9, 136, 3580, 1640,
                                Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOn);

    setTabOrders({ { ddlb_1, 10 }, { cb_1, 20 }, { cb_2, 30 }, { cb_3, 30 }, { cb_4, 40 }, { cb_5, 50 },
                   { dw_1, 10 } });

    // activated fires only on a user's choice, so setting the text in onOpen does not run the
    // filter.
    connect(ddlb_1, &QComboBox::activated, this, &w_cust_list::ddlb_1_selectionchanged);
    connect(cb_1, &QPushButton::clicked, this, &w_cust_list::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &w_cust_list::cb_2_clicked);
    connect(cb_3, &QPushButton::clicked, this, &w_cust_list::cb_3_clicked);
    connect(cb_4, &QPushButton::clicked, this, &w_cust_list::cb_4_clicked);
    connect(cb_5, &QPushButton::clicked, this, &QWidget::close);
    connect(dw_1, &DataWindowControl::doubleClicked, this,
            [this](int, int, int row, const DwObject &object) { dw_1_doubleclicked(row, object); });
}

void w_cust_list::onOpen()
{
    ListWindow::read(dw_1, blankRows);
    // The box would otherwise show its first entry, 供货商家, above a list that has not been filtered
    // by it.
    ddlb_1->setCurrentText(u"全部客户"_s);
    units::centerOnScreen(this);
}

void w_cust_list::onActivate()
{
    // The open event has just read the rows.
    if (activationFollowsOpen())
        return;
    ListWindow::reread(dw_1, keyColumn, blankRows, true);
}

void w_cust_list::ddlb_1_selectionchanged()
{
    const QString choice = ddlb_1->currentText();
    // 全部客户 becomes a null expression instead of a comparison; 销售客户 becomes cust_class= followed by
    // that text in quotes.
    const QString expression = choice == u"全部客户"_s ? QString() : u"cust_class="_s + dw::quoted(choice);
    ListWindow::filterBy(dw_1, expression, blankRows);
}

void w_cust_list::openEditor(const QString &parameter)
{
    WindowManager::instance().open<w_cust_edit>(parameter);
    // The list becomes the active window again and re-reads; asking for it covers window
    // systems that leave no window active after a modal one.
    if (!isClosing())
        activateWindow();
}

void w_cust_list::cb_1_clicked()
{
    openEditor(u"new"_s);
}

void w_cust_list::cb_2_clicked()
{
    // The null check also guards the getRow() below, which needs a current row to take the name
    // from.
    const QVariant code = ListWindow::currentKey(dw_1, keyColumn);
    if (code.isNull()) {
        message_box::show(u"提示"_s, u"请选择非空客户资料行"_s);
        return;
    }
    const dw::DataStore *ds = dw_1->data();
    const QString name = ds->getItemString(ds->getRow(), u"cust_name"_s);
    // The name serves the question only, as the delete goes by code; any answer but 1 leaves the
    // customer stored.
    if (message_box::show(u"提示"_s, u"您真的要删除下列名称的客户资料吗?\r\n<"_s + name + u">"_s,
                          MessageIcon::Question, MessageButtons::YesNo, 1)
        != 1)
        return;
    // The outcome is not reported: the re-read shows a customer that could not be deleted.
    ScopedTransaction::executeAlone(sqlca, u"DELETE FROM customer WHERE cust_id = ?"_s, { code.toString() });
    ListWindow::read(dw_1, blankRows, true);
}

// Works on the current row, whether reached by the button or by a double-click, so a
// double-clicked blank row ends in the same notice.
void w_cust_list::cb_3_clicked()
{
    const QVariant code = ListWindow::currentKey(dw_1, keyColumn);
    if (code.isNull()) {
        message_box::show(u"提示"_s, u"请选择非空客户资料行"_s);
        return;
    }
    openEditor(code.toString());
}

void w_cust_list::cb_4_clicked()
{
    // The list prints itself, blank rows included.
    gf_dw_printpreview(dw_1);
}

void w_cust_list::dw_1_doubleclicked(int row, const DwObject &object)
{
    // Row 0 with a text object is a heading, which sorts; a column in a row above 0 opens the
    // editor. Other double-clicks do nothing.
    if (object.isText() && row == 0) {
        // An empty result means the heading belongs to no column, and the order stays as it is.
        const QString column = ListWindow::headerColumn(dw_1, object.name);
        if (!column.isEmpty())
            ListWindow::sortByColumn(dw_1, column, ListWindow::SortForm::Bare, blankRows);
    } else if (object.isColumn() && row > 0) {
        cb_3_clicked();
    }
}
