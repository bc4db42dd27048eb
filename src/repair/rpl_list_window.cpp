/*
 * Builds a repair-order list window and passes its events on to the ListWindow functions. Rows are
 * read on opening and again on a later activation, so changes made in the editor show up when the
 * user returns. Search, sorting and row opening work on the visible dw_1, and printing also uses
 * the hidden dw_2. Derived windows supply the query arguments and may change how a header label
 * maps to a column.
 */
#include "repair/rpl_list_window.h"

#include "common/globals.h"
#include "repair/list_window.h"
#include "repair/w_rpl_edit.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow_control.h"
#include "runtime/ui/fonts.h"
#include "runtime/ui/units.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

const QString keyColumn = u"rpl_id"_s;

} // namespace

RepairOrderList::RepairOrderList(const QString &dataObject, const QStringList &searchColumns)
    : Window(Kind::Popup)
    , m_dataObject(dataObject)
    , m_searchColumns(searchColumns)
{
    // Replaces the whole set of flags, and the maximize button is left out: the controls have
    // fixed places, and nothing here moves them on a resize.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    Controls::useButtonFace(this);

    st_1 = Controls::staticText(this, u"st_1"_s, u"查找:"_s, 73, 76, 187, 64);
    sle_1 = Controls::singleLineEdit(this, u"sle_1"_s, 270, 64, 709, 92);
    cb_1 = Controls::commandButton(this, u"cb_1"_s, u"打印列表"_s, 2533, 64, 302, 92);
    cb_2 = Controls::commandButton(this, u"cb_2"_s, u"关闭窗口"_s, 2921, 64, 302, 92);
    for (QWidget *w : std::initializer_list<QWidget *> { st_1, sle_1, cb_1, cb_2 })
        w->setFont(Fonts::songti(10));

    dw_1 = ListWindow::createList(this, dataObject, 55, 180, 3273, 1200);

    dw_2 = new DataWindowControl(this);
    dw_2->setObjectName(u"dw_2"_s);
    // Has the same data object as dw_1, so both have the same columns and layout.
    dw_2->setDataObject(dataObject);
    dw_2->hide();

    // Only a changed text counts, when the user presses Enter or leaves the box.
    ListWindow::onModified(sle_1, [this] { sle_1_modified(); });
    connect(cb_1, &QPushButton::clicked, this, &RepairOrderList::cb_1_clicked);
    connect(cb_2, &QPushButton::clicked, this, &QWidget::close);
    connect(dw_1, &DataWindowControl::doubleClicked, this,
            [this](int, int, int row, const DwObject &object) { dw_1_doubleclicked(row, object); });
}

void RepairOrderList::onOpen()
{
    // readArguments() is virtual, so the first read belongs here: called from the constructor, it
    // would run this class's version and not the derived one.
    ListWindow::read(dw_1, blankRows, false, readArguments());
    Units::centerOnScreen(this);
}

void RepairOrderList::onActivate()
{
    // The open event has just read the rows.
    if (activationFollowsOpen())
        return;
    ListWindow::read(dw_1, blankRows, true, readArguments());
}

void RepairOrderList::sle_1_modified()
{
    ListWindow::search(dw_1, m_searchColumns, sle_1->text());
}

void RepairOrderList::cb_1_clicked()
{
    ListWindow::printCopy(dw_1, dw_2, keyColumn);
}

QString RepairOrderList::headerColumn(const QString &label) const
{
    return ListWindow::headerColumn(dw_1, label);
}

void RepairOrderList::dw_1_doubleclicked(int row, const DwObject &object)
{
    // Row 0 means a click outside the data rows, where a text can be a column header. A text that
    // heads no column gives an empty name and sorts nothing.
    if (object.isText() && row == 0) {
        const QString column = headerColumn(object.name);
        if (!column.isEmpty())
            ListWindow::sortByColumn(dw_1, column, ListWindow::SortForm::Ascending, blankRows,
                                     readArguments());
    } else if (object.isColumn() && row > 0) {
        // The editor opens beside the list; the list re-reads when it is active again.
        ListWindow::openCurrentRow(dw_1, keyColumn, [](const QString &number) {
            // Receives the rpl_id of the row, the column named by keyColumn.
            WindowManager::instance().open<w_rpl_edit>(number);
        });
    }
}
