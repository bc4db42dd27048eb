/*
 * Turns the state of a DataStore into scroll ranges and painted bands. The store's signals, a new
 * data object and a resize lead to updateScrollBars, which derives the ranges from the layout and
 * the row count; paintEvent reads the scroll positions back as pixel offsets. Both build the
 * layout afresh from the current definition, so the control caches no geometry, but they must
 * count the band heights alike or the last rows could not be scrolled into view.
 */
#include "runtime/ui/datawindow_control.h"

#include "runtime/ui/dw_layout.h"
#include "runtime/ui/dw_painter.h"
#include "runtime/ui/fonts.h"

#include <QPainter>
#include <QScrollBar>

#include <cmath>

using namespace Qt::StringLiterals;

// The store is a child of the control, so Qt deletes it along with the control, and pointers from
// data() end there.
DataWindowControl::DataWindowControl(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_store(new dw::DataStore(this))
{
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // paintEvent fills the whole viewport itself, so a background filled beforehand would be
    // wasted.
    viewport()->setAutoFillBackground(false);
    auto refresh = [this] {
        updateScrollBars();
        viewport()->update();
    };
    connect(m_store, &dw::DataStore::definitionChanged, this, refresh);
    connect(m_store, &dw::DataStore::rowsChanged, this, refresh);
    connect(m_store, &dw::DataStore::currentRowChanged, this, refresh);
}

DataWindowControl::~DataWindowControl() = default;

int DataWindowControl::setDataObject(const QString &name)
{
    const int result = m_store->setDataObject(name);
    updateScrollBars();
    viewport()->update();
    return result;
}

void DataWindowControl::setBorderStyle(dw::Border border)
{
    // A border without a case of its own leaves the control without a frame.
    switch (border) {
    case dw::Border::Lowered: setFrameStyle(QFrame::StyledPanel | QFrame::Sunken); break;
    case dw::Border::Raised: setFrameStyle(QFrame::StyledPanel | QFrame::Raised); break;
    case dw::Border::Box: setFrameStyle(QFrame::Box | QFrame::Plain); break;
    default: setFrameStyle(QFrame::NoFrame); break;
    }
}

void DataWindowControl::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void DataWindowControl::scrollContentsBy(int, int)
{
    // Shifting the pixels already painted would carry the fixed header and footer along, so
    // everything is repainted.
    viewport()->update();
}

void DataWindowControl::updateScrollBars()
{
    const dwui::Layout layout = dwui::Layout::forScreen(m_store->definition());
    const double fixed = layout.headerHeight() + layout.footerHeight();
    const double content = m_store->rowCount() * layout.detailHeight() + layout.summaryHeight();
    // Header and footer do not scroll and are taken off the view. With 50 for both, a viewport of
    // 300 and 40 rows of 18 plus a summary of 25, visible is 250, content 745 and the range ends
    // at 495. Where they fill the viewport, visible stops at 0.
    const int visible = qMax(0, viewport()->height() - int(fixed));
    verticalScrollBar()->setRange(0, qMax(0, int(std::ceil(content)) - visible));
    verticalScrollBar()->setPageStep(visible);
    verticalScrollBar()->setSingleStep(qMax(1, int(layout.detailHeight())));
    const int width = int(std::ceil(layout.contentWidth()));
    horizontalScrollBar()->setRange(0, qMax(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void DataWindowControl::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    const dw::Definition &def = m_store->definition();
    painter.fillRect(viewport()->rect(), Colors::fromNumber(def.color));
    const dwui::Layout layout = dwui::Layout::forScreen(def);
    const double left = -horizontalScrollBar()->value();
    const double top = -verticalScrollBar()->value();
    const double header = layout.headerHeight();
    const double detail = layout.detailHeight();
    const double footer = layout.footerHeight();
    const double bodyBottom = viewport()->height() - footer;

    // Rows first, clipped to the body, so the header and footer stay on top of them.
    painter.save();
    painter.setClipRect(QRectF(0, header, viewport()->width(), qMax(0.0, bodyBottom - header)));
    const int rows = m_store->rowCount();
    if (detail > 0 && rows > 0) {
        // Starts at the first row that reaches into the body: scrolled by 45 with rows of 18,
        // int(2.5) + 1 gives row 3, whose top lies 9 above the body and is clipped. The check on
        // detail above also keeps this division from a zero height.
        const int first = qMax(1, int((-top) / detail) + 1);
        for (int row = first; row <= rows; ++row) {
            const double y = header + top + (row - 1) * detail;
            if (y > bodyBottom)
                break;
            dwui::PaintOptions options;
            options.selected = m_store->isSelected(row);
            dwui::paintBand(painter, *m_store, layout, { dwui::Band::Detail }, row, QPointF(left, y), options);
        }
    }
    const double summaryTop = header + top + rows * detail;
    if (summaryTop < bodyBottom)
        dwui::paintBand(painter, *m_store, layout, { dwui::Band::Summary }, rows, QPointF(left, summaryTop));
    painter.restore();

    // Painted after restore(), since the body's clip would cut them off. They follow the
    // horizontal scroll to stay aligned with the columns, but not the vertical one.
    dwui::paintBand(painter, *m_store, layout, { dwui::Band::Header }, 0, QPointF(left, 0));
    if (footer > 0)
        dwui::paintBand(painter, *m_store, layout, { dwui::Band::Footer }, 0, QPointF(left, bodyBottom));
}
