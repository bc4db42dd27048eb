/*
 * Runs a list window driven by the Form it is given. Opening reads the rows, later activations
 * read them again, and the search box only moves to a match among the rows already read. A filter
 * leaves its pattern in m_pattern, which re-reads and header sorts pass on through
 * readArguments().
 */
#include "common/order_list.h"

#include "runtime/dw/datastore.h"
#include "runtime/io/blanks.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/units.h"
#include "runtime/ui/window_style.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

// m_dataObject is taken from m_form because the parameter has been moved away, so m_form must be
// declared before it.
OrderList::OrderList(Form form)
    : Window(Kind::Popup)
    , m_form(std::move(form))
    , m_dataObject(m_form.dataObject)
{
    // The filter reloads the print copy too.
    Q_ASSERT(!m_form.filter || m_form.printable);
    window_style::apply(this, 3415, m_form.windowHeight, { .fixedSize = true });

    const QRect &label = m_form.findLabelBox;
    st_1 = controls::staticText(this, u"st_1"_s, m_form.findLabel, label.x(), label.y(),
                                label.width(), label.height());
    sle_1 = controls::singleLineEdit(this, u"sle_1"_s, m_form.findBoxX, 64, 709, 92);
    if (m_form.printable)
        cb_1 = controls::commandButton(this, u"cb_1"_s, u"打印列表"_s, 2533, 64, 302, 92);
    cb_2 = controls::commandButton(this, u"cb_2"_s, u"关闭窗口"_s, 2921, 64, 302, 92);

    dw_1 = controls::dataWindow(this, u"dw_1"_s, m_dataObject, 55, 180, 3273, m_form.listHeight,
                                Qt::ScrollBarAlwaysOn, Qt::ScrollBarAlwaysOn);
    if (m_form.printable) {
        dw_2 = controls::hiddenDataWindow(this, u"dw_2"_s, m_dataObject);
        connect(cb_1, &QPushButton::clicked, this, &OrderList::cb_1_clicked);
    }

    // Only a changed text counts, when the user presses Enter or leaves the box.
    ListWindow::onModified(sle_1, [this] { sle_1_modified(); });
    connect(cb_2, &QPushButton::clicked, this, &QWidget::close);
    connect(dw_1, &DataWindowControl::doubleClicked, this,
            [this](int, int, int row, const DwObject &object) { dw_1_doubleclicked(row, object); });
}

void OrderList::onOpen()
{
    ListWindow::read(dw_1, blankRows, false, readArguments());
    units::centerOnScreen(this);
}

void OrderList::onActivate()
{
    // The open event has just read the rows.
    if (activationFollowsOpen())
        return;
    ListWindow::reread(dw_1, m_form.keyColumn, blankRows, true, readArguments());
}

void OrderList::sle_1_modified()
{
    ListWindow::search(dw_1, m_form.searchColumns, sle_1->text());
}

void OrderList::cb_1_clicked()
{
    ListWindow::printCopy(dw_1, dw_2, m_form.keyColumn, m_form.printSorted);
}

// The text is appended to the end of a select, which must therefore already have a WHERE clause
// and nothing after it. The parentheses make the AND apply to the column tests as a whole. The
// pattern itself travels as the argument :pattern, not as query text.
QString OrderList::filterCondition(const Filter &filter)
{
    return u" AND ("_s + like_pattern::anyLike(filter.columns, u":pattern"_s) + u')';
}

// Needs a form with a filter, and so a printable one: the reload also touches dw_2, which exists
// only then.
void OrderList::filterBy(const QString &text)
{
    const Filter &filter = *m_form.filter;
    const QString trimmed = blanks::trim(text);
    m_pattern = like_pattern::contains(trimmed, filter.wildcards);
    // Only blank text together with emptyReadsAll drops the condition; without that flag, blank
    // text still filters by its pattern.
    const bool withCondition = !(trimmed.isEmpty() && filter.emptyReadsAll);
    ListWindow::rereadFresh(dw_1, dw_2, m_dataObject, readArguments(), blankRows,
                            [&filter, withCondition](dw::DataStore *list) {
                                // This runs after the definition is loaded anew and before the
                                // read, so a second filter replaces the first condition instead of
                                // adding to it.
                                if (withCondition)
                                    list->setAttribute(u"datawindow.table.select"_s,
                                                       list->definition().table.select + filterCondition(filter));
                            });
}

QVariantList OrderList::readArguments() const
{
    // With a filter in the form the pattern is passed even when the select has no condition, as
    // after blank text with emptyReadsAll.
    return m_form.filter ? QVariantList { m_pattern } : QVariantList {};
}

QString OrderList::headerColumn(const QString &label) const
{
    return ListWindow::headerColumn(dw_1, label);
}

// Row 0 is where header labels are hit: "code_t" sorts by "code" if that column exists, and other
// texts do nothing. On a data row the key comes from the list's current row, not from `row`.
void OrderList::dw_1_doubleclicked(int row, const DwObject &object)
{
    if (object.isText() && row == 0) {
        const QString column = headerColumn(object.name);
        if (!column.isEmpty())
            ListWindow::sortByColumn(dw_1, column, m_form.sortForm, blankRows, readArguments());
    } else if (object.isColumn() && row > 0) {
        // The editor opens beside the list; the list re-reads when it is active again.
        ListWindow::openCurrentRow(dw_1, m_form.keyColumn, m_form.openEditor);
    }
}
