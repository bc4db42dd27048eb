/*
 * Shows a data store's rows in a scrolling viewport and edits them through at most one cell editor
 * at a time. Key, mouse and focus events choose the current cell: the store holds the row, the
 * control holds the column, and syncEditor makes the editor match the two. A pending entry passes
 * through acceptEntry and applyEntry, which ask the itemError or itemChanged callback before the
 * store is written; moving to another cell goes through this first, so a refused entry stops the
 * move. Signals from the store come back to refresh scroll bars, editor and painting. The flags
 * m_accepting, m_hidingEditor and m_takingFocus mark steps under way, because those steps raise
 * events that re-enter the control.
 */
#include "runtime/ui/datawindow/datawindow_control.h"

#include "runtime/dw/attributes.h"
#include "runtime/ui/colour.h"
#include "runtime/ui/failure_notice.h"
#include "runtime/ui/datawindow/cell_editor.h"
#include "runtime/ui/datawindow/grid.h"
#include "runtime/ui/datawindow/layout.h"
#include "runtime/ui/datawindow/painter.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/units.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString errorTitle = u"DataWindow Error"_s;

// Trims and ignores case, then takes everything except an empty text, 0, false and no as true: "
// No " is false, "2" is true.
bool isTrue(const QString &text)
{
    const QString t = text.trimmed().toLower();
    return !t.isEmpty() && t != u"0"_s && t != u"false"_s && t != u"no"_s;
}

// A fixed value is tested as it stands; with an expression the store is asked for the text on this
// row. objectAt passes row 0 for objects outside the detail band.
bool visibleOn(const dw::DataStore &store, const dw::ObjectDef &object, int row)
{
    if (object.visible.expression.isEmpty())
        return isTrue(object.visible.value);
    return isTrue(store.attributeText(object.visible, row));
}

// Whether `widget` is `ancestor` or lies within it, across window borders: the open list of a
// drop-down is a window of its own, a child of the editor.
bool holds(const QWidget *ancestor, const QWidget *widget)
{
    // A null ancestor or a null widget (nothing has the focus) ends the loop at once and gives
    // false.
    for (const QWidget *w = widget; w && ancestor; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

// The word for the expected type in applyEntry's message; Char shares the fallback after the
// switch.
QString typeWord(dw::ColumnType type)
{
    switch (type) {
    case dw::ColumnType::Long: return u"整数"_s;
    case dw::ColumnType::Number: return u"数字"_s;
    case dw::ColumnType::Date: return u"日期"_s;
    case dw::ColumnType::DateTime: return u"日期时间"_s;
    case dw::ColumnType::Char: break;
    }
    return u"文字"_s;
}

} // namespace

DataWindowControl::DataWindowControl(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_store(new dw::DataStore(this))
{
    setFrameStyle(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // paintEvent fills the whole viewport with the definition's colour, so Qt need not fill it
    // first.
    viewport()->setAutoFillBackground(false);
    // Without tracking, mouseMoveEvent would come only while a button is down and the split cursor
    // could not show over a grid boundary.
    viewport()->setMouseTracking(true);

    connect(m_store, &dw::DataStore::definitionChanged, this, [this] {
        // The new definition may have fewer columns. Column 0 means that none is current;
        // focusInEvent and onCurrentRowChanged then choose the first tab stop.
        if (m_column > m_store->columnCount())
            m_column = 0;
        refresh();
        if (m_accepting)
            return;
        // The column's edit style may be another now: an editor without a pending entry is
        // made anew.
        if (m_editor && !m_editor->hasPendingEntry())
            removeEditor();
        syncEditor();
    });
    connect(m_store, &dw::DataStore::rowsChanged, this, &DataWindowControl::onRowsChanged);
    connect(m_store, &dw::DataStore::currentRowChanged, this, &DataWindowControl::onCurrentRowChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DataWindowControl::scrollVertical);

    // Lets the store have the entry still being typed taken in, with the same 1 or -1 that
    // acceptText gives.
    m_store->setAcceptTextHandler([this] { return acceptText(); });
    m_store->setDbErrorHandler([this](const dw::DbError &error) { return reportDbError(error); });
}

DataWindowControl::~DataWindowControl()
{
    // The store and the editor outlive this part of the control briefly while the children
    // are destroyed: they must not call back into it.
    m_store->setAcceptTextHandler({});
    m_store->setDbErrorHandler({});
    disconnect(m_store, nullptr, this, nullptr);
    if (m_editor)
        m_editor->dismiss();
}

int DataWindowControl::setDataObject(const QString &name)
{
    // The editor is tied to a column of the old definition, so it goes before the store changes; a
    // pending entry is dropped, not accepted.
    removeEditor();
    // With no current column, the next current row picks the first stop of the new definition.
    m_column = 0;
    const int result = m_store->setDataObject(name);
    refresh();
    return result;
}

// A border other than these three shows as no frame.
void DataWindowControl::setBorderStyle(dw::Border border)
{
    switch (border) {
    case dw::Border::Lowered: setFrameStyle(QFrame::StyledPanel | QFrame::Sunken); break;
    case dw::Border::Raised: setFrameStyle(QFrame::StyledPanel | QFrame::Raised); break;
    case dw::Border::Box: setFrameStyle(QFrame::Box | QFrame::Plain); break;
    default: setFrameStyle(QFrame::NoFrame); break;
    }
}

// While redraw is off, refresh and placeEditor return early. Turning it on again makes up for
// that: scroll bars, the editor's place and its cell are all brought up to date.
int DataWindowControl::setRedraw(bool redraw)
{
    if (redraw == m_redraw)
        return 1;
    m_redraw = redraw;
    viewport()->setUpdatesEnabled(redraw);
    if (redraw) {
        refresh();
        syncEditor();
    }
    return 1;
}

// Gives 1 also when nothing is pending, and when itemChanged answered 2 and the old value was put
// back; -1 is only for a refused entry.
int DataWindowControl::acceptText()
{
    return acceptEntry() == Entry::Accepted ? 1 : -1;
}

// Fails without a current row, for a column that is no tab stop on that row, or when the pending
// entry is refused. On success moveToCell also brings the keyboard focus into the control.
int DataWindowControl::setColumn(int column)
{
    const int row = m_store->getRow();
    if (row < 1 || !canFocus(row, column))
        return -1;
    return moveToCell(row, column) ? 1 : -1;
}

int DataWindowControl::setColumn(const QString &column)
{
    return setColumn(m_store->columnNumber(column));
}

// Null also while an editor exists but is hidden, as when its cell is scrolled out of view. Code
// that needs the entry itself must look at m_editor instead.
QWidget *DataWindowControl::editor() const
{
    return m_editor && m_editor->widget() && m_editor->widget()->isVisible() ? m_editor->widget() : nullptr;
}

// ---- geometry ----

dwui::Layout DataWindowControl::layout() const
{
    // Asked for anew on each call, so the geometry follows the store's present definition; longer
    // methods keep a local copy.
    return dwui::Layout::forScreen(m_store->definition());
}

void DataWindowControl::refresh()
{
    if (!m_redraw)
        return;
    // Scroll bars come first: the editor is placed by their values.
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

// The header stays at the top of the viewport and does not scroll, so the rows' area starts right
// below it.
double DataWindowControl::bodyTop() const
{
    return layout().headerHeight();
}

double DataWindowControl::bodyBottom() const
{
    return viewport()->height() - layout().footerHeight();
}

// In viewport pixels. With a header of 40, a scroll value of 30 and rows 20 high, row 3 starts at
// 40 - 30 + 2 * 20 = 50. The row after the last one gives the place of the summary, which rectOf
// relies on.
double DataWindowControl::rowTop(int row) const
{
    return bodyTop() - verticalScrollBar()->value() + (row - 1) * layout().detailHeight();
}

void DataWindowControl::ensureRowVisible(int row)
{
    if (row < 1)
        return;
    // A scroll bar clamps its value to its range, so the range must count a newly added row before
    // the value is set.
    updateScrollBars();
    const double detail = layout().detailHeight();
    const double top = (row - 1) * detail;
    const double visible = bodyBottom() - bodyTop();
    QScrollBar *bar = verticalScrollBar();
    // Scrolls no further than needed. With rows 20 high, 100 visible and the bar at 0, row 8 spans
    // 140 to 160, so the bar goes to 60 and the row ends at the lower edge. For a row higher than
    // the view the qMin picks its top, so its beginning is what shows.
    if (top < bar->value())
        bar->setValue(int(std::floor(top)));
    else if (top + detail > bar->value() + visible)
        bar->setValue(int(std::ceil(qMin(top, top + detail - visible))));
}

// Scroll positions are not added: the result stays relative to the viewport's corner.
QPoint DataWindowControl::layoutUnits(QPoint viewportPos) const
{
    return { units::fromPixelsX(viewportPos.x()), units::fromPixelsY(viewportPos.y()) };
}

void DataWindowControl::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // rowTop and placeEditor below read the scroll bars, so these are adjusted to the new size
    // first.
    updateScrollBars();
    // A current row that was in full view stays so when the view gets lower (as when the
    // horizontal scroll bar comes up).
    const int row = m_store->getRow();
    if (row > 0 && event->oldSize().height() > event->size().height()) {
        const double top = rowTop(row);
        const double bottom = top + layout().detailHeight();
        const double oldBottom = event->oldSize().height() - layout().footerHeight();
        // True only for a row that fitted the old height and is now cut off below. Without a
        // footer, going from 240 to 220 high, a row ending at 235 is scrolled up; one that was
        // already partly hidden is left alone.
        if (top >= bodyTop() && bottom <= oldBottom && bottom > bodyBottom())
            ensureRowVisible(row);
    }
    placeEditor();
}

// Header and footer stand still while the rows move, so the view is painted anew rather than
// shifted, and the editor is put over its cell's new place.
void DataWindowControl::scrollContentsBy(int, int)
{
    placeEditor();
    viewport()->update();
}

// The vertical range is what does not fit between header and footer. Ten rows of 20 without a
// summary make 200; a viewport of 150 with 50 of header and footer shows 100, so the range is 0 to
// 100. Setting a range can clamp the value, which calls scrollContentsBy before the next line
// runs.
void DataWindowControl::updateScrollBars()
{
    const dwui::Layout layout = this->layout();
    const double fixed = layout.headerHeight() + layout.footerHeight();
    const double content = m_store->rowCount() * layout.detailHeight() + layout.summaryHeight();
    // Not below 0 when header and footer alone are higher than the viewport.
    const int visible = qMax(0, viewport()->height() - int(fixed));
    verticalScrollBar()->setRange(0, qMax(0, int(std::ceil(content)) - visible));
    verticalScrollBar()->setPageStep(visible);
    // One step scrolls one row, and at least a pixel where the detail band has no height.
    verticalScrollBar()->setSingleStep(qMax(1, int(layout.detailHeight())));
    const int width = int(std::ceil(layout.contentWidth()));
    horizontalScrollBar()->setRange(0, qMax(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

QRect DataWindowControl::objectRect(int row, const QString &object) const
{
    const dw::Definition &def = m_store->definition();
    const int index = def.objectIndex(object);
    // An object's own name wins; otherwise the name is tried as a column's, giving the object that
    // shows it. An unknown name gives an empty rectangle.
    if (index >= 0)
        return rectOf(row, def.objects.at(index));
    const dw::ObjectDef *o = def.columnObject(object);
    return o ? rectOf(row, *o) : QRect();
}

// Viewport pixels. The horizontal scroll shifts every band, the vertical one only detail and
// summary; `row` matters for the detail band alone. An empty rectangle means there is no such row,
// or a band that is not placed here.
QRect DataWindowControl::rectOf(int row, const dw::ObjectDef &o) const
{
    const dwui::Layout layout = this->layout();
    const double left = -horizontalScrollBar()->value();
    QPointF origin(left, 0);
    switch (dwui::bandOf(o.band).band) {
    case dwui::Band::Header:
        break;
    case dwui::Band::Footer:
        origin.setY(bodyBottom());
        break;
    case dwui::Band::Summary:
        // The summary follows the last row, where the next row would start.
        origin.setY(rowTop(m_store->rowCount() + 1));
        break;
    case dwui::Band::Detail:
        if (row < 1 || row > m_store->rowCount())
            return {};
        origin.setY(rowTop(row));
        break;
    default:
        return {};
    }
    return layout.objectRect(o).translated(origin).toRect();
}

// Sets `row` to the detail row under the point even when no object is hit there, and to 0 in the
// other bands.
DwObject DataWindowControl::objectAt(QPoint viewportPos, int *row) const
{
    const dw::Definition &def = m_store->definition();
    const dwui::Layout layout = this->layout();
    const QPointF p(viewportPos.x() + horizontalScrollBar()->value(), viewportPos.y());
    *row = 0;

    // The band under the point, and the point relative to that band's top-left corner.
    dwui::BandRef band { dwui::Band::Header };
    int bandRow = 0;
    QPointF at = p;
    const double top = bodyTop();
    const double bottom = bodyBottom();
    // Header and footer are tested before the rows because scrolled rows pass underneath them.
    if (p.y() < top) {
        band = { dwui::Band::Header };
    } else if (layout.footerHeight() > 0 && p.y() >= bottom) {
        band = { dwui::Band::Footer };
        at.ry() -= bottom;
    } else {
        // The distance down the scrolled content. With a header of 40, a scroll value of 30 and
        // rows 20 high, a point at 55 gives 45: row 3, 5 pixels below its top.
        const double y = p.y() - top + verticalScrollBar()->value();
        const double detail = layout.detailHeight();
        const int rows = m_store->rowCount();
        // The test of `detail` also guards the division below.
        if (detail > 0 && y < rows * detail) {
            band = { dwui::Band::Detail };
            bandRow = int(y / detail) + 1;
            at.setY(y - (bandRow - 1) * detail);
            *row = bandRow;
        } else {
            band = { dwui::Band::Summary };
            at.setY(y - rows * detail);
            // Below the summary there is only background.
            if (at.y() >= layout.summaryHeight())
                return {};
        }
    }
    const QList<int> &objects = layout.objectsIn(band);
    // The object drawn last lies on top.
    for (auto it = objects.crbegin(); it != objects.crend(); ++it) {
        const dw::ObjectDef &o = def.objects.at(*it);
        // A hidden object lets the one beneath it answer.
        if (!visibleOn(*m_store, o, bandRow))
            continue;
        QRectF r = layout.objectRect(o);
        // A straight line's rectangle may have no width or height and would contain no point; 2
        // pixels on each side make it possible to hit.
        if (o.kind == dw::ObjectKind::Line)
            r.adjust(-2, -2, 2, 2);
        if (!r.contains(at))
            continue;
        DwObject found;
        found.type = dw::enumText(o.kind);
        // A column's object is reported under the column's name, which mousePressEvent passes to
        // columnNumber.
        found.name = o.kind == dw::ObjectKind::Column ? o.column : o.name;
        return found;
    }
    return {};
}

// ---- painting ----

void DataWindowControl::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const dw::Definition &def = m_store->definition();
    painter.fillRect(viewport()->rect(), dwui::toQColor(def.color));
    const dwui::Layout layout = this->layout();
    const bool grid = def.style == dw::Style::Grid;
    const QList<dwui::GridColumn> columns = grid ? dwui::gridColumns(layout) : QList<dwui::GridColumn>();
    const double left = -horizontalScrollBar()->value();
    const double top = -verticalScrollBar()->value();
    const double header = layout.headerHeight();
    const double detail = layout.detailHeight();
    const double footer = layout.footerHeight();
    const double bodyBottom = viewport()->height() - footer;

    const bool editing = editor() != nullptr;
    // The editor covers the cell it stands over; a cell's border stays drawn around it.
    int editIndex = editing ? columnObjectIndex(m_editor->column()) : -1;
    // -1 matches no object, so a bordered cell is painted whole and the editor lies within its
    // border.
    if (editIndex >= 0 && def.objects.at(editIndex).border != dw::Border::None)
        editIndex = -1;

    // Rows first, clipped to the body, so the header and footer stay on top of them.
    painter.save();
    painter.setClipRect(QRectF(0, header, viewport()->width(), qMax(0.0, bodyBottom - header)));
    const int rows = m_store->rowCount();
    if (detail > 0 && rows > 0) {
        // Skips the rows scrolled out above: at a scroll value of 45 with rows 20 high, painting
        // starts with row 3, as row 2 ends at 40.
        const int first = qMax(1, int((-top) / detail) + 1);
        for (int row = first; row <= rows; ++row) {
            const double y = header + top + (row - 1) * detail;
            // Together with the starting row this ties the cost of painting to the rows in view,
            // not to the row count.
            if (y > bodyBottom)
                break;
            dwui::PaintOptions options;
            options.selected = m_store->isSelected(row);
            if (editing && row == m_editor->row())
                options.skipObject = editIndex;
            dwui::paintBand(painter, *m_store, layout, { dwui::Band::Detail }, row, QPointF(left, y), options);
            if (grid)
                dwui::paintGridLines(painter, layout, columns, { dwui::Band::Detail }, QPointF(left, y));
        }
    }
    const double summaryTop = header + top + rows * detail;
    if (summaryTop < bodyBottom)
        dwui::paintBand(painter, *m_store, layout, { dwui::Band::Summary }, rows, QPointF(left, summaryTop));

    // The current cell (or, where no column takes the focus, the current row) while the
    // control has the focus and no editor stands over it.
    const int current = m_store->getRow();
    if (!editing && current > 0 && hasFocusWithin()) {
        QRectF mark;
        // canFocus has already found the column's object, so columnObject cannot be null here.
        if (m_column > 0 && canFocus(current, m_column))
            mark = QRectF(rectOf(current, *columnObject(m_column)));
        else if (def.style != dw::Style::FreeForm)
            mark = QRectF(left, header + top + (current - 1) * detail, layout.contentWidth(), detail);
        if (!mark.isEmpty()) {
            // A pen of width 0 draws one pixel wide whatever the scale.
            painter.setPen(QPen(dwui::toQColor(dw::Colour::WindowText), 0, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            // The half pixels put the line's centre on pixels inside the cell: a cell from 10 to
            // 30 is outlined from 10.5 to 28.5.
            painter.drawRect(mark.adjusted(0.5, 0.5, -1.5, -1.5));
        }
    }
    // Ends the clipping to the body, which would otherwise cut off header and footer.
    painter.restore();

    dwui::paintBand(painter, *m_store, layout, { dwui::Band::Header }, 0, QPointF(left, 0));
    if (grid)
        dwui::paintGridLines(painter, layout, columns, { dwui::Band::Header }, QPointF(left, 0));
    if (footer > 0)
        dwui::paintBand(painter, *m_store, layout, { dwui::Band::Footer }, 0, QPointF(left, bodyBottom));
}

// ---- focus and tab order ----

int DataWindowControl::columnObjectIndex(int column) const
{
    // Columns count from 1, the definition's list from 0.
    if (column < 1 || column > m_store->columnCount())
        return -1;
    const dw::Definition &def = m_store->definition();
    const QString &name = def.table.columns.at(column - 1).name;
    for (int i = 0; i < def.objects.size(); ++i) {
        const dw::ObjectDef &o = def.objects.at(i);
        // The first object that shows the column decides: if it lies outside the detail band, the
        // answer is -1 and the search ends.
        if (o.kind == dw::ObjectKind::Column && o.column.compare(name, Qt::CaseInsensitive) == 0)
            return dwui::bandOf(o.band).band == dwui::Band::Detail ? i : -1;
    }
    return -1;
}

// The pointer leads into the store's definition: use it at once and do not keep it across a change
// of definition.
const dw::ObjectDef *DataWindowControl::columnObject(int column) const
{
    const int index = columnObjectIndex(column);
    return index >= 0 ? &m_store->definition().objects.at(index) : nullptr;
}

// Whether the cell is a tab stop on this row: it needs a detail object, a tab order above 0, and
// to be visible and unprotected there.
bool DataWindowControl::canFocus(int row, int column) const
{
    if (row < 1 || row > m_store->rowCount())
        return false;
    const dw::ObjectDef *o = columnObject(column);
    // The object is tested first: a null one also stands for a column number out of range, which
    // must not reach the list access.
    if (!o || m_store->definition().table.columns.at(column - 1).tabOrder <= 0)
        return false;
    if (!visibleOn(*m_store, *o, row))
        return false;
    // A display-only column keeps its tab stop; a protected one has none.
    return !isTrue(m_store->attributeText(o->protect, row));
}

// Stricter than canFocus: a cell may take the focus and still get only a read-only editor.
bool DataWindowControl::canEdit(int row, int column) const
{
    return isEnabled() && canFocus(row, column) && !m_store->isProtected(row, column);
}

// The columns that can be stops at all; whether one is hidden or protected on a given row is left
// to canFocus.
QList<int> DataWindowControl::tabColumns() const
{
    const QList<dw::ColumnDef> &columns = m_store->definition().table.columns;
    QList<int> order;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).tabOrder > 0 && columnObject(i + 1))
            order.append(i + 1);
    }
    // Stable, so equal tab orders keep the definition's order: orders 30, 10, 0, 10 give columns
    // 2, 4, 1.
    std::stable_sort(order.begin(), order.end(), [&columns](int a, int b) {
        return columns.at(a - 1).tabOrder < columns.at(b - 1).tabOrder;
    });
    return order;
}

// Gives 0 when the row has no further stop. With the order 2, 4, 1, going on from 4 finds 1 and
// going back finds 2. A column that is not in the order starts the search at the first stop, or at
// the last one going back.
int DataWindowControl::nextStop(int row, int column, bool forward) const
{
    const QList<int> order = tabColumns();
    const qsizetype at = order.indexOf(column);
    if (forward) {
        for (qsizetype i = at < 0 ? 0 : at + 1; i < order.size(); ++i) {
            if (canFocus(row, order.at(i)))
                return order.at(i);
        }
    } else {
        for (qsizetype i = at < 0 ? order.size() - 1 : at - 1; i >= 0; --i) {
            if (canFocus(row, order.at(i)))
                return order.at(i);
        }
    }
    return 0;
}

int DataWindowControl::firstStop(int row, bool forward) const
{
    // Column 0 is never in the tab order, so the search starts from the end of the row that fits
    // the direction.
    return nextStop(row, 0, forward);
}

bool DataWindowControl::hasFocusWithin() const
{
    return holds(this, QApplication::focusWidget());
}

bool DataWindowControl::tabMove(bool forward)
{
    // True without a move: the key is used up and the focus stays with the refused entry.
    if (acceptEntry() == Entry::Rejected)
        return true;
    // Read after the entry is accepted, since its handler may have changed the current row.
    const int row = m_store->getRow();
    if (row < 1 || tabColumns().isEmpty())
        return leaveControl(forward);
    const int next = nextStop(row, m_column, forward);
    if (next > 0)
        return moveToCell(row, next);
    // On to the first stop of the next row (the last stop of the previous one going back).
    const int step = forward ? 1 : -1;
    // Rows whose stops are all hidden or protected are passed over.
    for (int r = row + step; r >= 1 && r <= m_store->rowCount(); r += step) {
        const int stop = firstStop(r, forward);
        if (stop > 0)
            return moveToCell(r, stop);
    }
    return leaveControl(forward);
}

bool DataWindowControl::leaveControl(bool forward)
{
    // The focus chain runs through the control, not through its editor.
    takeFocusFromEditor(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Calls the base class directly to move along the window's focus chain.
    QAbstractScrollArea::focusNextPrevChild(forward);
    return true;
}

bool DataWindowControl::focusNextPrevChild(bool next)
{
    if (m_hidingEditor) {
        // The editor is being hidden with the focus in it: the control keeps the focus.
        takeFocusFromEditor(Qt::OtherFocusReason);
        // True tells Qt that the focus has found its place, so it looks no further.
        return true;
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

bool DataWindowControl::moveToRow(int row)
{
    // Tested before the entry is accepted: Up on the first row leaves the entry pending.
    if (row < 1 || row > m_store->rowCount())
        return false;
    if (row == m_store->getRow())
        return true;
    if (acceptEntry() == Entry::Rejected)
        return false;
    // The store's signal runs onCurrentRowChanged, which gives the new row its editor; the lines
    // below only hand it the focus.
    m_store->setRow(row);
    if (editor() && hasFocusWithin())
        editor()->setFocus(Qt::OtherFocusReason);
    return true;
}

// Gives false only when the pending entry is refused, and then neither row nor column has changed.
// Choosing the current cell again does not accept its entry.
bool DataWindowControl::moveToCell(int row, int column)
{
    if (row == m_store->getRow() && column == m_column) {
        syncEditor();
    } else {
        if (acceptEntry() == Entry::Rejected)
            return false;
        // Set before the row, because onCurrentRowChanged makes the editor for whatever column is
        // current then.
        m_column = column;
        // Staying on the same row brings no signal, so the editor is matched directly.
        if (row != m_store->getRow())
            m_store->setRow(row);
        else
            syncEditor();
    }
    if (QWidget *widget = editor()) {
        widget->setFocus(Qt::TabFocusReason);
        m_editor->selectAll();
    } else if (!hasFocus()) {
        // A cell without an editor, such as an editable check box, leaves the focus on the
        // control, where keyPressEvent sees the space bar.
        setFocus(Qt::OtherFocusReason);
    }
    viewport()->update();
    return true;
}

// ---- the editor ----

void DataWindowControl::syncEditor()
{
    // Decides from the present state whether the current cell should have an editor, then keeps,
    // replaces or removes it. It can be called at any time; callers change row, column, focus or
    // enabled state first.
    const int row = m_store->getRow();
    const bool sameCell = m_editor && m_editor->row() == row && m_editor->column() == m_column;
    const bool pending = sameCell && m_editor->hasPendingEntry();
    const dw::ColumnDef *column = m_column > 0 && m_column <= m_store->columnCount()
        ? &m_store->definition().table.columns.at(m_column - 1) : nullptr;
    // A pending entry keeps its editor even after the focus has left the control, or the typed
    // text would be lost. An editable check box is toggled in place and needs no editor.
    const bool wanted = isEnabled() && column && canFocus(row, m_column)
        && (hasFocusWithin() || pending)
        && (column->edit.kind != dw::EditKind::CheckBox || !canEdit(row, m_column));
    if (!wanted) {
        removeEditor();
        viewport()->update();
        return;
    }
    if (sameCell && m_editor->isEditable() == canEdit(row, m_column)) {
        // Loading over a pending entry would wipe out what was typed.
        if (!pending)
            m_editor->load();
        placeEditor();
        return;
    }
    removeEditor();
    createEditor();
    placeEditor();
    // Removing the old editor moved the focus to the control, so the new one takes it from there.
    if (hasFocusWithin() && editor())
        editor()->setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

void DataWindowControl::removeEditor()
{
    if (!m_editor)
        return;
    dwui::CellEditor *old = m_editor;
    // Cleared first, so that events raised while the old editor gives up the focus and hides find
    // no current editor.
    m_editor = nullptr;
    if (holds(old->widget(), QApplication::focusWidget())) {
        // Take the focus over first, or hiding the editor would pass it on to the next control.
        takeFocusFromEditor(Qt::OtherFocusReason);
    }
    // Should Qt still look for another widget to focus during the hiding, focusNextPrevChild sees
    // the flag and keeps the focus here.
    const QScopedValueRollback<bool> hiding(m_hidingEditor, true);
    old->dismiss();
}

// The current cell must have passed canFocus, which ensures that it has an object.
void DataWindowControl::createEditor()
{
    const int row = m_store->getRow();
    auto *editor = new dwui::CellEditor(m_store, row, m_column, canEdit(row, m_column), columnObject(m_column),
                                        layout(), viewport());
    editor->keyPressed = [this](QKeyEvent *key) { return editorKeyPressed(key); };
    editor->doubleClicked = [this](QPoint pos) { reportDoubleClick(pos); };
    editor->focusLost = [this] { editorFocusLost(); };
    // A choice from a drop-down's list is accepted at once rather than on leaving the cell.
    editor->chosen = [this] { acceptEntry(); };
    editor->load();
    // Assigned last: whatever loading sets off does not yet find this editor as the current one.
    m_editor = editor;
}

void DataWindowControl::placeEditor()
{
    // With redraw off the editor stays where it is until setRedraw catches up.
    if (!m_editor || !m_redraw)
        return;
    const dw::ObjectDef *object = columnObject(m_editor->column());
    QRect r = object ? rectOf(m_editor->row(), *object) : QRect();
    // Only a cell wholly inside the rows' area carries its editor.
    if (!object || r.isEmpty() || r.top() < int(bodyTop()) || r.bottom() > int(bodyBottom())) {
        // Hidden, not removed: the entry is kept and shows again when the cell scrolls back into
        // view.
        const QScopedValueRollback<bool> hiding(m_hidingEditor, true);
        m_editor->hide();
        return;
    }
    // Leaves the painted border visible around the editor: 2 pixels for a lowered or raised one, 1
    // for a box, and the bottom pixel in a grid for its line.
    if (object->border == dw::Border::Lowered || object->border == dw::Border::Raised)
        r.adjust(2, 2, -2, -2);
    else if (object->border == dw::Border::Box)
        r.adjust(1, 1, -1, -1);
    else if (m_store->definition().style == dw::Style::Grid)
        r.adjust(0, 0, 0, -1);
    m_editor->place(r, *object, layout(), int(std::ceil(bodyTop())));
    QWidget *widget = m_editor->widget();
    // While the editor was hidden the control kept the focus; it now goes back to the editor.
    if (widget && !widget->isVisible()) {
        widget->show();
        if (hasFocus())
            widget->setFocus(Qt::OtherFocusReason);
    }
}

void DataWindowControl::takeFocusFromEditor(Qt::FocusReason reason)
{
    // The flag stops focusInEvent, which would hand the focus straight back to the editor, and
    // keeps editorFocusLost from reacting to the change.
    const QScopedValueRollback<bool> taking(m_takingFocus, true);
    setFocus(reason);
}

// True means that the key is used up and the editor must not see it. Home, End and keys not
// handled here stay with the editor.
bool DataWindowControl::editorKeyPressed(QKeyEvent *key)
{
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
        // Shift+Tab may come as Backtab or as Tab with Shift; both go back.
        tabMove(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter takes the entry in and stays in the cell.
        acceptEntry();
        return true;
    }
    // Up and down move between rows, except in a drop-down, where they choose.
    const bool dropDown = m_editor && m_editor->isDropDown();
    if (!dropDown && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down
                      || key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)) {
        keyPressEvent(key);
        return true;
    }
    return false;
}

void DataWindowControl::editorFocusLost()
{
    // A drop-down's open list holds the focus within the control.
    if (m_takingFocus || hasFocusWithin())
        return;
    // Without a pending entry this removes the editor; with one the editor stays.
    syncEditor();
    viewport()->update();
}

// Nothing to take in counts as accepted, so callers need to stop only on Rejected.
DataWindowControl::Entry DataWindowControl::acceptEntry()
{
    // A handler run by applyEntry may ask for the text to be accepted again; that nested call must
    // not process the same entry twice.
    if (m_accepting || !m_editor || !m_editor->isEditable())
        return Entry::Accepted;
    // The editor's row may have been deleted since it was opened.
    if (m_editor->row() < 1 || m_editor->row() > m_store->rowCount())
        return Entry::Accepted;
    if (!m_editor->hasPendingEntry())
        return Entry::Accepted;
    // Done before applyEntry, so that itemChanged finds the child row matching the entry.
    m_editor->selectChildRow();
    return applyEntry(m_editor->row(), m_editor->column(), m_editor->data());
}

// Converts the text, asks the callback and writes the store. Used for typed entries and for check
// boxes, so there may be no editor over the cell.
DataWindowControl::Entry DataWindowControl::applyEntry(int row, int column, const QString &data)
{
    // A copy, because the callbacks may change the definition while this still needs the column.
    const dw::ColumnDef def = m_store->definition().table.columns.at(column - 1);
    QVariant value;
    // An empty entry in such a column is not converted: `value` stays invalid and is stored as
    // null.
    const bool converts = (data.isEmpty() && def.edit.nilIsNull) || dw::coerceValue(data, def.type, &value);
    // Asked again after the callbacks, which may have moved or removed the editor.
    const auto inCell = [this, row, column] {
        return m_editor && m_editor->row() == row && m_editor->column() == column;
    };
    bool rejected = false;
    {
        // Holds only for this block: signals raised by the callbacks or by setItem leave the
        // editor alone until the outcome is known.
        const QScopedValueRollback<bool> accepting(m_accepting, true);
        if (!converts) {
            // An answer of 1 only suppresses the message; text that does not convert is refused
            // either way.
            const int answer = itemError ? itemError(row, def.name, data) : 0;
            if (answer != 1)
                message_box::show(errorTitle, u"输入的值“%1”不是有效的%2。"_s.arg(data, typeWord(def.type)),
                                  MessageIcon::Exclamation);
            rejected = true;
        } else {
            // 1 refuses the entry and keeps the user in the cell, 2 drops the entry but lets the
            // user go on, and other answers store it.
            const int answer = itemChanged ? itemChanged(row, def.name, data) : 0;
            rejected = answer == 1;
            // The callback may have deleted rows, so the row is checked again.
            if (!rejected && answer != 2 && row <= m_store->rowCount())
                m_store->setItem(row, column, value);
        }
    }
    if (rejected) {
        // The focus stays in the cell.
        if (inCell()) {
            // A message box may have taken the focus away from the editor.
            if (hasFocusWithin() && editor())
                editor()->setFocus(Qt::OtherFocusReason);
            m_editor->selectAll();
        }
        return Entry::Rejected;
    }
    // Accepted, or refused with the previous value put back: the editor shows the row's value.
    if (inCell())
        m_editor->load();
    syncEditor();
    viewport()->update();
    return Entry::Accepted;
}

// A value other than the "on" value counts as off: with Y and N, Y becomes N, while N or an empty
// value becomes Y. It goes through applyEntry, so itemChanged can refuse it.
void DataWindowControl::toggleCheckBox(int row, int column)
{
    const dw::ColumnDef &def = m_store->definition().table.columns.at(column - 1);
    const bool on = m_store->getItemString(row, column) == def.edit.onValue;
    applyEntry(row, column, on ? def.edit.offValue : def.edit.onValue);
}

void DataWindowControl::reportDoubleClick(QPoint viewportPos)
{
    int row = 0;
    const DwObject object = objectAt(viewportPos, &row);
    const QPoint units = layoutUnits(viewportPos);
    // Queued, so it runs after the mouse event has returned; row and object are those under the
    // pointer at the time of the click. If the control is destroyed first, the call is dropped.
    QMetaObject::invokeMethod(this, [this, units, row, object] {
        // What the window does on a double-click (a picker that fills the row) comes after
        // the entry being typed has been taken in, so that the entry cannot overwrite it
        // later; a refused entry cancels the double-click.
        if (acceptEntry() == Entry::Rejected)
            return;
        emit doubleClicked(units.x(), units.y(), row, object);
    }, Qt::QueuedConnection);
}

// ---- the store's signals ----

void DataWindowControl::onCurrentRowChanged(int row)
{
    // The first column in tab order is current until another is chosen.
    if (row > 0 && m_column == 0)
        m_column = firstStop(row, true);
    // Scrolls first, because only a cell in full view can carry its editor.
    ensureRowVisible(row);
    if (!m_accepting)
        syncEditor();
    viewport()->update();
    // Sent last, when the editor and the current column already match the new row.
    emit rowFocusChanged(row);
}

void DataWindowControl::onRowsChanged()
{
    refresh();
    // During applyEntry the editor must not be reloaded midway; applyEntry sees to it at the end.
    if (!m_accepting)
        syncEditor();
}

int DataWindowControl::reportDbError(const dw::DbError &error)
{
    // An answer of 1 suppresses every message here; the answer goes back to the store in each
    // case.
    const int answer = dbError ? dbError(error) : 0;
    if (answer == 1)
        return answer;
    // A lost connection or a lock that another desk holds is told once, in words of its own.
    Transaction *trans = m_store->transObject();
    if (trans && failure_notice::tell(*trans, error.cause))
        return answer;
    message_box::show(errorTitle, error.text.isEmpty() ? u"数据库操作失败。"_s : error.text, MessageIcon::StopSign);
    return answer;
}

// ---- grid columns ----

int DataWindowControl::gridBoundaryAt(QPoint viewportPos) const
{
    // Boundaries can be grabbed only in the header of a grid.
    if (m_store->definition().style != dw::Style::Grid || viewportPos.y() >= bodyTop())
        return -1;
    const QList<dwui::GridColumn> columns = dwui::gridColumns(layout());
    const double x = viewportPos.x() + horizontalScrollBar()->value();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Up to 3 pixels on either side count: a boundary at 120 answers from 117 to 123.
        if (std::abs(x - columns.at(i).boundary) <= 3)
            return int(i);
    }
    return -1;
}

// Widens or narrows a column in the definition's units and shifts what lies to its right by the
// same amount.
void DataWindowControl::resizeGridColumn(int boundary, int newWidthPixels)
{
    const dwui::Layout layout = this->layout();
    const QList<dwui::GridColumn> columns = dwui::gridColumns(layout);
    // layout.x(1) is the number of pixels in one unit and divides below, so it must be above 0.
    if (boundary < 0 || boundary >= columns.size() || layout.x(1) <= 0)
        return;
    const dw::Definition &def = m_store->definition();
    const dwui::GridColumn &c = columns.at(boundary);
    const dw::ObjectDef &cell = def.objects.at(c.detail);
    const int width = qMax(1, int(std::lround(newWidthPixels / layout.x(1))));
    const int delta = width - cell.width;
    // Changes are addressed by object name, so a nameless cell cannot be resized.
    if (delta == 0 || cell.name.isEmpty())
        return;
    // The old right edge. For a cell at 100 that grows from 200 to 250 wide it is 300: an object
    // at 300 moves to 350, one at 299 stays.
    const int edge = cell.x + cell.width;
    QStringList assignments { cell.name + u".width="_s + QString::number(width) };
    if (c.header >= 0 && !def.objects.at(c.header).name.isEmpty()) {
        const dw::ObjectDef &head = def.objects.at(c.header);
        assignments << head.name + u".width="_s + QString::number(qMax(1, head.width + delta));
    }
    // The columns to the right move along.
    for (int i = 0; i < def.objects.size(); ++i) {
        const dw::ObjectDef &o = def.objects.at(i);
        if (i == c.detail || i == c.header || o.name.isEmpty() || o.x < edge)
            continue;
        // A line has two ends; the second moves only if it too lies at or beyond the edge.
        if (o.kind == dw::ObjectKind::Line) {
            assignments << o.name + u".x1="_s + QString::number(o.x + delta);
            if (o.x2 >= edge)
                assignments << o.name + u".x2="_s + QString::number(o.x2 + delta);
        } else {
            assignments << o.name + u".x="_s + QString::number(o.x + delta);
        }
    }
    m_store->modify(assignments.join(u' '));
}

// ---- input ----

bool DataWindowControl::event(QEvent *event)
{
    // Tab is caught here because QWidget::event would use it to change the focus before
    // keyPressEvent saw it. This serves the control itself; the editor's keys come through
    // editorKeyPressed.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            tabMove(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void DataWindowControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const int boundary = gridBoundaryAt(pos);
    // A press on a boundary starts a drag and is not reported as a click. Start position and width
    // are kept for mouseMoveEvent.
    if (boundary >= 0) {
        const dwui::GridColumn c = dwui::gridColumns(layout()).at(boundary);
        m_dragBoundary = boundary;
        m_dragStartX = pos.x();
        m_dragStartWidth = c.right - c.left;
        return;
    }
    int row = 0;
    const DwObject object = objectAt(pos, &row);
    if (!hasFocusWithin())
        setFocus(Qt::MouseFocusReason);
    const QPoint units = layoutUnits(pos);
    emit clicked(units.x(), units.y(), row, object);
    // Checked after the signal, whose handler may have removed rows; row 0 is a click outside the
    // detail band.
    if (row < 1 || row > m_store->rowCount())
        return;
    const int column = object.isColumn() ? m_store->columnNumber(object.name) : 0;
    if (column > 0 && canFocus(row, column)) {
        if (!moveToCell(row, column))
            return;
        const dw::ColumnDef &def = m_store->definition().table.columns.at(column - 1);
        // A check box is toggled by the same click that makes it current. In a text field the
        // cursor goes to the clicked place, which undoes moveToCell's selection.
        if (def.edit.kind == dw::EditKind::CheckBox && canEdit(row, column))
            toggleCheckBox(row, column);
        else if (QLineEdit *edit = editor() && !m_editor->isDropDown() ? m_editor->lineEdit() : nullptr)
            edit->setCursorPosition(edit->cursorPositionAt(edit->mapFrom(viewport(), pos)));
    } else {
        // A click beside the tab stops still makes its row current.
        moveToRow(row);
    }
}

void DataWindowControl::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragBoundary >= 0 && (event->buttons() & Qt::LeftButton)) {
        // Measured from the start of the drag, so rounding does not add up. From a width of 80
        // grabbed at 200, moving to 230 gives 110; moving to 100 would give -20 and is held at 4.
        resizeGridColumn(m_dragBoundary, int(std::lround(qMax(4.0, m_dragStartWidth + pos.x() - m_dragStartX))));
        return;
    }
    if (gridBoundaryAt(pos) >= 0)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
    QAbstractScrollArea::mouseMoveEvent(event);
}

void DataWindowControl::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragBoundary = -1;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void DataWindowControl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || gridBoundaryAt(event->position().toPoint()) >= 0) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    reportDoubleClick(event->position().toPoint());
}

void DataWindowControl::keyPressEvent(QKeyEvent *event)
{
    const int row = m_store->getRow();
    const double detail = layout().detailHeight();
    // The number of whole rows in the body, at least 1: a body of 210 with rows 20 high pages by
    // 10.
    const int page = detail > 0 ? qMax(1, int((bodyBottom() - bodyTop()) / detail)) : 1;
    switch (event->key()) {
    // moveToRow ignores a row outside the range, so single steps need no limits; the paging keys
    // clamp theirs to land on the first or last row.
    case Qt::Key_Up: moveToRow(row - 1); return;
    case Qt::Key_Down: moveToRow(row + 1); return;
    case Qt::Key_PageUp: moveToRow(qMax(1, row - page)); return;
    case Qt::Key_PageDown: moveToRow(qMin(m_store->rowCount(), row + page)); return;
    case Qt::Key_Home:
        // Without Ctrl, Home and End go to the base class.
        if (event->modifiers() & Qt::ControlModifier) {
            moveToRow(1);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            moveToRow(m_store->rowCount());
            return;
        }
        break;
    case Qt::Key_Space:
        // canEdit also proves the column number in range for the access that follows.
        if (row > 0 && m_column > 0 && canEdit(row, m_column)
            && m_store->definition().table.columns.at(m_column - 1).edit.kind == dw::EditKind::CheckBox) {
            toggleCheckBox(row, m_column);
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void DataWindowControl::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (m_takingFocus)
        return;
    const int row = m_store->getRow();
    // Picks a stop when there is none yet or the current one cannot take the focus on this row; if
    // the row has no stop, the column stays as it is.
    if (row > 0 && (m_column == 0 || !canFocus(row, m_column))) {
        const int first = firstStop(row, true);
        if (first > 0)
            m_column = first;
    }
    syncEditor();
    // The control only receives the focus for its editor and passes it on with the same reason.
    if (QWidget *widget = editor())
        widget->setFocus(event->reason());
    viewport()->update();
}

void DataWindowControl::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // Focus that moved to the editor or its open list is still within the control.
    if (!m_takingFocus && !hasFocusWithin())
        syncEditor();
    viewport()->update();
}

void DataWindowControl::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    // Enabling or disabling changes whether an editor is wanted at all.
    if (event->type() == QEvent::EnabledChange) {
        syncEditor();
        viewport()->update();
    }
}
