/*
 * Shows the pages of a print document one below the other, scaled by the definition's preview
 * zoom, and prints that same document. A data store holds the rows, the document breaks them into
 * pages, and its changed signal leads to refresh, which recomputes scroll ranges, rulers and
 * position. Painting renders the pages in view and caches their images by page number. The shown
 * page and the current row follow each other: a scroll moves the row, while scrolling from code
 * sets m_moving so that the row stays under the caller's control.
 */
#include "runtime/ui/datawindow/datawindow_preview.h"

#include "runtime/ui/datawindow/print_renderer.h"
#include "runtime/ui/message_box.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
constexpr int gap = 16;          // pixels around and between the pages
constexpr int rulerSize = 20;    // thickness of a ruler
constexpr int minZoom = 5;
constexpr int maxZoom = 500;     // a page image at 500% of a screen inch is about 40 MB
} // namespace

// A ruler along the top or the left edge of the view, in centimetres from the paper's edge.
class DataWindowPreview::Ruler : public QWidget
{
public:
    // Keeps a plain pointer to the preview, which is also the parent widget and so outlives the
    // ruler.
    Ruler(Qt::Orientation orientation, DataWindowPreview *preview)
        : QWidget(preview), m_orientation(orientation), m_preview(preview)
    {
    }
    // Where the paper's edge lies along the ruler, in the ruler's pixels.
    void setOrigin(double origin)
    {
        m_origin = origin;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        p.setPen(palette().color(QPalette::WindowText));
        QFont f = font();
        f.setPixelSize(9);
        p.setFont(f);
        const bool across = m_orientation == Qt::Horizontal;
        const int length = across ? width() : height();
        // The scale is in pixels per inch, so 96 gives about 3.78 pixels per millimetre.
        const double perMm = m_preview->previewScale() / 25.4;
        if (perMm <= 0)
            return;
        // The range covers the whole ruler, also before the paper's edge: with the origin at 16
        // and 3.78 pixels per millimetre it starts at -5.
        const int firstMm = int(std::floor(-m_origin / perMm));
        const int lastMm = int(std::ceil((length - m_origin) / perMm));
        for (int mm = firstMm; mm <= lastMm; ++mm) {
            const double at = m_origin + mm * perMm;
            const bool cm = mm % 10 == 0;
            const bool half = mm % 5 == 0;
            // Below 2.5 pixels per millimetre the finer ticks would run together, so the
            // half-centimetre ticks go too and the centimetres alone remain.
            if (!cm && perMm < 2.5)
                continue;
            const int tick = cm ? rulerSize / 2 : (half ? rulerSize / 3 : rulerSize / 5);
            if (across)
                p.drawLine(QPointF(at, rulerSize - tick), QPointF(at, rulerSize));
            else
                p.drawLine(QPointF(rulerSize - tick, at), QPointF(rulerSize, at));
            // Zero carries no label. Under 1.5 pixels per millimetre only every fifth centimetre
            // is labelled, which leaves room for the digits.
            if (cm && mm != 0 && (perMm >= 1.5 || mm % 50 == 0)) {
                // Positions before the paper's edge have negative millimetres but are labelled
                // without a sign: -20 reads 2.
                const QString label = QString::number(std::abs(mm / 10));
                if (across)
                    p.drawText(QPointF(at + 2, 10), label);
                else
                    p.drawText(QPointF(2, at + 10), label);
            }
        }
        if (across)
            p.drawLine(0, rulerSize - 1, length, rulerSize - 1);
        else
            p.drawLine(rulerSize - 1, 0, rulerSize - 1, length);
    }

private:
    Qt::Orientation m_orientation;
    DataWindowPreview *m_preview;
    double m_origin = 0;
};

DataWindowPreview::DataWindowPreview(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_store(new dw::DataStore(this))
    , m_document(new dwui::PrintDocument(m_store, this))
    , m_top(new Ruler(Qt::Horizontal, this))
    , m_left(new Ruler(Qt::Vertical, this))
{
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // paintEvent fills the whole viewport itself, so a background fill by Qt would be wasted.
    viewport()->setAutoFillBackground(false);
    connect(m_document, &dwui::PrintDocument::changed, this, &DataWindowPreview::refresh);
    connect(m_store, &dw::DataStore::currentRowChanged, this, &DataWindowPreview::rowFocusChanged);
    m_top->hide();
    m_left->hide();
}

DataWindowPreview::~DataWindowPreview()
{
    // The document answers the store's page() until it goes; it goes first.
    delete m_document;
    m_document = nullptr;
}

double DataWindowPreview::screenDpi() const
{
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}

double DataWindowPreview::previewScale() const
{
    // A zoom of zero or less counts as 100; other values are clamped. At 96 dots per inch a zoom
    // of 50 gives 48 pixels per inch, and a zoom of 2 is drawn as 5.
    int zoom = m_store->definition().print.previewZoom;
    if (zoom <= 0)
        zoom = 100;
    return screenDpi() * std::clamp(zoom, minZoom, maxZoom) / 100.0;
}

QSizeF DataWindowPreview::pageSizePx() const
{
    const QSizeF paper = m_document->pagination().geometry().paper;
    const double s = previewScale();
    // The paper size is in inches. Rounding up to whole pixels keeps page tops, and with them the
    // scroll positions, on whole pixels.
    return QSizeF(std::ceil(paper.width() * s), std::ceil(paper.height() * s));
}

double DataWindowPreview::pageTop(int page) const
{
    // Pages count from 1. With pages 1000 pixels high, page 1 starts at 16 and page 2 at 1032,
    // measured from the top of the content.
    return gap + (page - 1) * (pageSizePx().height() + gap);
}

int DataWindowPreview::pageAtTop() const
{
    const double step = pageSizePx().height() + gap;
    // Half a gap of tolerance lets a page count as the top one slightly early: with a step of
    // 1016, page 2 takes over at scroll value 1008, although its own position is 1016. With no
    // pages the result is 1.
    const int atTop = int(std::floor((verticalScrollBar()->value() + gap / 2.0) / step)) + 1;
    return std::clamp(atTop, 1, std::max(1, m_document->pageCount()));
}

int DataWindowPreview::shownPage() const
{
    return pageAtTop();
}

void DataWindowPreview::updateScrollBars()
{
    const QSizeF page = pageSizePx();
    const int count = m_document->pageCount();
    // Three pages of 1000 pixels total 3064. In a view 1200 high that alone would stop the scroll
    // at 1864, short of the 2032 that page 3 needs, so the larger value wins.
    const int total = int(std::ceil(gap + count * (page.height() + gap)));
    // The last page can always be brought to the top of the view.
    const int max = std::max(int(pageTop(count)) - gap, total - viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, max));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    const int width = int(std::ceil(page.width())) + 2 * gap;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void DataWindowPreview::updateRulers()
{
    const bool on = m_store->definition().print.rulers;
    setViewportMargins(on ? rulerSize : 0, on ? rulerSize : 0, 0, 0);
    m_top->setVisible(on);
    m_left->setVisible(on);
    if (!on)
        return;
    // Read after the margins are set, because they move the viewport and the rulers lie in the
    // strip they free.
    const QRect vp = viewport()->geometry();
    m_top->setGeometry(vp.left(), vp.top() - rulerSize, vp.width(), rulerSize);
    m_left->setGeometry(vp.left() - rulerSize, vp.top(), rulerSize, vp.height());
    const double pageWidth = pageSizePx().width();
    // Must match the x used in paintEvent, or the ruler's zero leaves the paper's edge. A page 800
    // wide in a view of 1000 starts at 100; a wider page starts at the gap, less the scroll.
    const double x = std::max<double>(gap, (viewport()->width() - pageWidth) / 2) - horizontalScrollBar()->value();
    m_top->setOrigin(x);
    m_left->setOrigin(pageTop(m_shownPage) - verticalScrollBar()->value());
}

void DataWindowPreview::refresh()
{
    // The images are cached by page number alone, so any change of scale or content has to drop
    // them.
    m_pages.clear();
    const int count = m_document->pageCount();
    // New page sizes (a zoom) or new page breaks (a content scale, other rows) move neither the
    // current row nor the view away from its page: the view shows the page of the current row,
    // the page the counter names and "current page" prints, at the same place within it.
    const int row = m_store->getRow();
    int page = row > 0 ? m_document->pageOfRow(row) : m_shownPage;
    // A last page that holds only the summary stays shown with the last row current.
    if (row == m_store->rowCount() && m_shownPage == count)
        page = count;
    page = std::clamp(page, 1, std::max(1, count));
    double within = 0;
    // The offset is kept as a fraction of the old step, since the step may have changed. At value
    // 2250 with an old step of 1000, page 3 is a quarter scrolled; a new step of 1500 gives 3000 +
    // 375. Another page starts at its top.
    if (page == m_shownPage && m_pageStep > 0)
        within = std::clamp((verticalScrollBar()->value() - (page - 1) * m_pageStep) / m_pageStep, 0.0, 1.0);
    m_shownPage = page;
    {
        // Changing the range or value can call scrollContentsBy, which would otherwise move the
        // current row.
        const QScopedValueRollback<bool> moving(m_moving, true);
        updateScrollBars();
        const double step = pageSizePx().height() + gap;
        verticalScrollBar()->setValue(int(std::lround(pageTop(page) - gap + within * step)));
    }
    m_pageStep = pageSizePx().height() + gap;
    updateRulers();
    viewport()->update();
    // New page breaks move the display as a scroll does (a content scale, other rows).
    if (count != m_pageCount) {
        m_pageCount = count;
        emit scrollVertical(verticalScrollBar()->value());
    }
}

void DataWindowPreview::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The ranges come first: a smaller range can change the scroll values from which the rulers
    // take their origin.
    updateScrollBars();
    updateRulers();
}

void DataWindowPreview::scrollContentsBy(int, int dy)
{
    viewport()->update();
    if (dy != 0) {
        // Only a vertical scroll can change the page. When firstRowOf gives no row for it, the
        // current row stays as it is.
        m_shownPage = pageAtTop();
        // A scroll by the user makes the page at the top the current one.
        if (!m_moving && m_document->pageOfRow(m_store->getRow()) != m_shownPage) {
            const int first = m_document->pagination().firstRowOf(m_shownPage);
            if (first > 0)
                m_store->setRow(first);
        }
    }
    updateRulers();
    if (dy != 0)
        emit scrollVertical(verticalScrollBar()->value());
}

void DataWindowPreview::showPage(int page)
{
    page = std::clamp(page, 1, m_document->pageCount());
    const int before = verticalScrollBar()->value();
    {
        const QScopedValueRollback<bool> moving(m_moving, true);
        verticalScrollBar()->setValue(int(pageTop(page)) - gap);
    }
    // Set here as well because scrollContentsBy does not run when the bar already stands at the
    // target.
    m_shownPage = page;
    updateRulers();
    // A scroll that moved the bar has already been reported by scrollContentsBy; this reports the
    // call that moved nothing.
    if (verticalScrollBar()->value() == before)
        emit scrollVertical(before);
}

int DataWindowPreview::groupCalc()
{
    const int result = m_store->groupCalc();
    // Page breaks depend on the groups, so the pagination is discarded whatever result the store
    // returned.
    m_document->invalidate();
    return result;
}

int DataWindowPreview::scrollToRow(int row)
{
    const int result = m_store->scrollToRow(row);
    // Past the last row the last page is shown, also when it holds only the summary.
    showPage(row > m_store->rowCount() ? m_document->pageCount() : m_document->pageOfRow(m_store->getRow()));
    return result;
}

int DataWindowPreview::scrollPriorPage()
{
    // On page 1 the page stays, but the current row still goes to that page's first row. showPage
    // leaves the row alone, hence the explicit setRow after it.
    const int page = std::max(1, m_shownPage - 1);
    showPage(page);
    const int first = m_document->pagination().firstRowOf(page);
    if (first > 0)
        m_store->setRow(first);
    return 1;
}

int DataWindowPreview::scrollNextPage()
{
    const int page = std::min(m_document->pageCount(), m_shownPage + 1);
    showPage(page);
    const int first = m_document->pagination().firstRowOf(page);
    if (first > 0)
        m_store->setRow(first);
    return 1;
}

// The reference points into m_pages and holds only until that hash is next changed.
const QImage &DataWindowPreview::pageImage(int page)
{
    auto it = m_pages.find(page);
    if (it == m_pages.end())
        it = m_pages.insert(page, dwui::renderPageImage(*m_document, page, previewScale(), devicePixelRatioF()));
    return it.value();
}

void DataWindowPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    const QSizeF size = pageSizePx();
    const double step = size.height() + gap;
    const int top = verticalScrollBar()->value();
    const double x = std::max<double>(gap, (viewport()->width() - size.width()) / 2) - horizontalScrollBar()->value();
    const int count = m_document->pageCount();
    QHash<int, QImage> kept;
    // The first candidate may lie just above the view: at scroll value 2040 with a step of 1016 it
    // is page 2, whose bottom is at -8, and the loop skips it.
    for (int page = std::max(1, int((top - gap) / step) + 1); page <= count; ++page) {
        const double y = pageTop(page) - top;
        if (y > viewport()->height())
            break;
        if (y + size.height() < 0)
            continue;
        const QRectF r(x, y, size.width(), size.height());
        painter.fillRect(r.translated(3, 3), palette().color(QPalette::Shadow));
        const QImage &image = pageImage(page);
        painter.drawImage(r.topLeft(), image);
        // QImage shares its pixels, so keeping a copy costs no second picture.
        kept.insert(page, image);
    }
    // Only the pages in view keep their pictures.
    m_pages = std::move(kept);
}

QPrinter &DataWindowPreview::printer()
{
    // Created on first use and then kept, so the settings made in the printer dialog last for
    // later printouts.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool DataWindowPreview::choosePrinter()
{
    QPrinter &p = printer();
    if (!dwui::choosePrinter(p, window()))
        return false;
    m_printerChosen = true;
    // The document must learn the chosen paper, since preview and printout share its pagination.
    m_document->setPrinterPaper(p.pageLayout().pageSize(), p.pageLayout().orientation());
    return true;
}

int DataWindowPreview::print()
{
    QPrinter &p = printer();
    // Cleared first, so that after a failed printout no earlier file name remains.
    m_lastOutputFile.clear();
    bool toFallback = !m_printerChosen && !dwui::printerInstalled();
    if (p.outputFormat() == QPrinter::PdfFormat && p.outputFileName().isEmpty())
        toFallback = true;
    const dw::PrintDef &print = m_store->definition().print;
    if (toFallback) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(dwui::fallbackPdfPath(print.documentName));
    }
    // Taken before the fallback name is reset below; it stays empty when the output goes to a
    // printer.
    const QString file = p.outputFormat() == QPrinter::PdfFormat ? p.outputFileName() : QString();
    const dwui::PrintResult result = dwui::printDocument(p, *m_document, print.copies, print.pageRange);
    if (toFallback)
        p.setOutputFileName({});   // the next printout gets a file of its own
    if (!result.ok) {
        message_box::show(u"提示"_s, u"打印失败：%1"_s.arg(result.error), MessageIcon::Exclamation);
        return -1;
    }
    m_lastOutputFile = file;
    if (toFallback) {
        message_box::show(u"提示"_s, u"没有安装打印机，打印内容已保存到文件：\n%1"_s.arg(QDir::toNativeSeparators(file)),
                          MessageIcon::Information);
    }
    return 1;
}
