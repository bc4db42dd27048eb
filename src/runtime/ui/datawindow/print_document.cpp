/*
 * Divides the rows of a store into printed pages and keeps that division current. geometryOf
 * settles paper, orientation and margins in inches. Pagination fits the bands between header and
 * footer, by arithmetic without groups and by a walk over the rows with them. PrintDocument builds
 * the pagination on first use, drops it when rows, paper or layout change, and answers the store's
 * questions about page numbers. The store must outlive the document, whose destructor still calls
 * it.
 */
#include "runtime/ui/datawindow/print_document.h"

#include "runtime/dw/datastore.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace dwui {

namespace {
// Band heights are sums of doubles; this much slack keeps a band that fits exactly on its page.
constexpr double slack = 1e-9;
} // namespace

// A code not listed here means the printer's own paper.
QPageSize paperOf(int code, const QPageSize &fallback)
{
    switch (code) {
    case 1: return QPageSize(QPageSize::Letter);
    case 5: return QPageSize(QPageSize::Legal);
    case 8: return QPageSize(QPageSize::A3);
    case 9: return QPageSize(QPageSize::A4);
    case 11: return QPageSize(QPageSize::A5);
    case 13: return QPageSize(QPageSize::B5);
    default: return fallback;
    }
}

PageGeometry geometryOf(const dw::Definition &definition, const QPageSize &printerPaper,
                        QPageLayout::Orientation printerOrientation)
{
    const QPageSize paper = paperOf(definition.print.paperSize, printerPaper);
    // Millimetres are exact for the metric papers (inches come rounded to two places).
    QSizeF size = paper.size(QPageSize::Millimeter) / 25.4;
    QPageLayout::Orientation orientation = printerOrientation;
    if (definition.print.orientation == 1)
        orientation = QPageLayout::Landscape;
    else if (definition.print.orientation == 2)
        orientation = QPageLayout::Portrait;
    // Paper sizes are given upright, so landscape swaps the sides: A4 becomes about 11.69 by 8.27
    // inches.
    if (orientation == QPageLayout::Landscape)
        size.transpose();
    // Margins are in the definition's units and do not follow the content scale.
    const Layout units(definition, 1.0, 1.0, 100);
    PageGeometry g;
    g.paper = size;
    g.pageSize = paper;
    g.orientation = orientation;
    // At one dot per inch a Layout gives inches, the unit of the paper size: a margin of 1000 in
    // ThousandthInch is 1.
    g.margins = QMarginsF(units.x(definition.print.marginLeft), units.y(definition.print.marginTop),
                          units.x(definition.print.marginRight), units.y(definition.print.marginBottom));
    return g;
}

Pagination::Pagination(const dw::DataStore &store, const PageGeometry &geometry)
    : m_geometry(geometry)
    , m_rows(store.rowCount())
{
    const dw::Definition &def = store.definition();
    const Layout layout(def, 1.0, 1.0, def.zoom);
    m_header = layout.headerHeight();
    m_detail = layout.detailHeight();
    m_summary = layout.summaryHeight();
    m_footer = layout.footerHeight();
    const QRectF body = geometry.body();
    m_bodyTop = body.top() + m_header;
    m_footerTop = body.bottom() - m_footer;
    m_grouped = !def.groups.isEmpty();
    if (m_grouped) {
        walkGroups(store);
        return;
    }
    const double room = m_footerTop - m_bodyTop;
    // Rows without height share one page. The minimum of 1 puts a row taller than the room on a
    // page of its own and keeps the division below from dividing by zero.
    if (m_detail <= 0)
        m_perPage = std::max(1, m_rows);
    else
        m_perPage = std::max(1, int(std::floor((room + slack) / m_detail)));
    // Rounds up: with 9 inches of room and rows of 0.25, 36 rows fit, and 100 rows take (100 + 35)
    // / 36 = 3 pages with 28 on the last.
    const int rowPages = m_rows == 0 ? 1 : (m_rows + m_perPage - 1) / m_perPage;
    const int onLast = m_rows - (rowPages - 1) * m_perPage;
    const double used = m_detail > 0 ? onLast * m_detail : 0;
    // Those 28 rows use 7 of the 9 inches: a summary of 2 still fits below them, one of 2.5 gets a
    // page to itself. A store without rows keeps its single page.
    m_summaryAlone = m_rows > 0 && m_summary > 0 && used + m_summary > room + slack;
    m_pageCount = rowPages + (m_summaryAlone ? 1 : 0);
}

void Pagination::walkGroups(const dw::DataStore &store)
{
    const dw::Definition &def = store.definition();
    const Layout layout(def, 1.0, 1.0, def.zoom);
    const int levels = int(def.groups.size());
    // The outermost group level that starts at each row (levels are 0-based here; `levels`
    // means none). A break of an outer group is a break of every inner one.
    std::vector<int> breakLevel(std::size_t(m_rows) + 2, levels);
    // From the innermost level outwards, so that the outer level overwrites the inner one on a row
    // where both start.
    for (int l = levels - 1; l >= 0; --l) {
        for (int start : store.groupStarts(l + 1)) {
            if (start >= 1 && start <= m_rows)
                breakLevel[std::size_t(start)] = l;
        }
    }
    // The first row opens all levels, whatever starts the store reports.
    if (m_rows > 0)
        breakLevel[1] = 0;

    // m_rowPage is indexed by row and its entry 0 stands for no row. m_pageStart holds the index
    // in m_bands of the first band of a page, so its size is also the number of the page being
    // filled.
    m_rowPage.assign(std::size_t(m_rows) + 1, 1);
    m_pageStart.assign(1, 0);
    const double room = m_footerTop - m_bodyTop;
    double y = 0;
    bool pageHasBody = false;
    auto newPage = [&] {
        m_pageStart.push_back(int(m_bands.size()));
        y = 0;
        pageHasBody = false;
    };
    auto place = [&](BandRef band, int row, double height) {
        if (height <= 0)
            return;
        // An empty page accepts a band of whatever height; otherwise one taller than the room
        // would leave a blank page before it.
        if (pageHasBody && y + height > room + slack)
            newPage();
        m_bands.push_back({ band, row, m_bodyTop + y });
        y += height;
        pageHasBody = true;
    };
    for (int row = 1; row <= m_rows; ++row) {
        const int first = breakLevel[std::size_t(row)];
        bool breakPage = false;
        for (int l = first; l < levels; ++l)
            breakPage = breakPage || def.groups.at(l).newPage;
        if (breakPage && pageHasBody && row > 1)
            newPage();
        for (int l = first; l < levels; ++l)
            place({ Band::GroupHeader, l + 1 }, row, layout.bandHeight({ Band::GroupHeader, l + 1 }));
        place({ Band::Detail }, row, m_detail);
        // Read after the detail is placed, because placing it may open a new page. The group
        // headers can then be on the page before their row.
        m_rowPage[std::size_t(row)] = int(m_pageStart.size());
        // Trailers close from the innermost level out to the one the next row starts, and the last
        // row closes all. With levels 0 to 2 and a next row that starts level 1, the trailers of 2
        // and 1 are placed.
        const int next = row == m_rows ? 0 : breakLevel[std::size_t(row) + 1];
        for (int l = levels - 1; l >= next; --l)
            place({ Band::GroupTrailer, l + 1 }, row, layout.bandHeight({ Band::GroupTrailer, l + 1 }));
    }
    place({ Band::Summary }, m_rows, m_summary);
    m_pageCount = int(m_pageStart.size());
}

int Pagination::pageOfRow(int row) const
{
    if (m_rows == 0)
        return 1;
    row = std::clamp(row, 1, m_rows);
    if (m_grouped)
        return m_rowPage[std::size_t(row)];
    // With 36 rows to a page, row 36 is on page 1 and row 37 on page 2.
    return (row - 1) / m_perPage + 1;
}

int Pagination::firstRowOf(int page) const
{
    if (page < 1 || page > m_pageCount || m_rows == 0)
        return 0;
    if (!m_grouped) {
        const int first = (page - 1) * m_perPage + 1;
        // A page that holds just the summary lies past the last row and has no first row.
        return first <= m_rows ? first : 0;
    }
    for (const PlacedBand &b : bandsOn(page)) {
        if (b.band.band == Band::Detail)
            return b.row;
    }
    return 0;
}

int Pagination::lastRowOf(int page) const
{
    const int first = firstRowOf(page);
    if (first == 0)
        return 0;
    if (!m_grouped)
        return std::min(m_rows, first + m_perPage - 1);
    const QList<PlacedBand> bands = bandsOn(page);
    for (auto it = bands.crbegin(); it != bands.crend(); ++it) {
        if (it->band.band == Band::Detail)
            return it->row;
    }
    return first;
}

QList<PlacedBand> Pagination::bandsOn(int page) const
{
    QList<PlacedBand> out;
    if (page < 1 || page > m_pageCount)
        return out;
    // Asked only without groups: with them firstRowOf calls this method, and the two would call
    // each other without end.
    const int firstRow = m_grouped ? 0 : firstRowOf(page);
    if (m_header > 0)
        out.append({ { Band::Header }, 0, m_geometry.body().top() });
    if (m_grouped) {
        const std::size_t from = std::size_t(m_pageStart[std::size_t(page) - 1]);
        const std::size_t to = std::size_t(page) < m_pageStart.size()
            ? std::size_t(m_pageStart[std::size_t(page)]) : m_bands.size();
        for (std::size_t i = from; i < to; ++i)
            out.append(m_bands[i]);
    } else {
        double y = m_bodyTop;
        if (firstRow > 0 && m_detail > 0) {
            const int last = std::min(m_rows, firstRow + m_perPage - 1);
            for (int row = firstRow; row <= last; ++row, y += m_detail)
                out.append({ { Band::Detail }, row, y });
        }
        // The summary follows the last row, or opens the last page when it did not fit.
        if (m_summary > 0 && page == m_pageCount)
            out.append({ { Band::Summary }, m_rows, m_summaryAlone ? m_bodyTop : y });
    }
    if (m_footer > 0)
        out.append({ { Band::Footer }, 0, m_footerTop });
    return out;
}

// ---- PrintDocument ----

PrintDocument::PrintDocument(dw::DataStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    m_shape = shapeOf();
    // Page headers and footers are listed with row 0, for which pageOfRow gives page 1 on whatever
    // page they stand. While a PaintingPage exists, its page is the answer instead. Both functions
    // capture this, so the destructor has to take them back from the store.
    store->setPageFunctions({
        [this](int row) { return m_paintingPage > 0 ? m_paintingPage : pageOfRow(row); },
        [this] { return pageCount(); },
    });
    connect(store, &dw::DataStore::rowsChanged, this, &PrintDocument::invalidate);
    connect(store, &dw::DataStore::definitionChanged, this, &PrintDocument::onDefinitionChanged);
}

PrintDocument::~PrintDocument()
{
    m_store->setPageFunctions({});
}

void PrintDocument::setPrinterPaper(const QPageSize &paper, QPageLayout::Orientation orientation)
{
    if (paper.isEquivalentTo(m_printerPaper) && orientation == m_printerOrientation)
        return;
    m_printerPaper = paper;
    m_printerOrientation = orientation;
    invalidate();
}

PageGeometry PrintDocument::geometry() const
{
    return geometryOf(m_store->definition(), m_printerPaper, m_printerOrientation);
}

const Pagination &PrintDocument::pagination() const
{
    // Built on demand, so several changes in a row cost one pagination. The returned reference is
    // valid until the next reset and must not be kept across a change.
    if (!m_pagination)
        m_pagination.emplace(*m_store, geometry());
    return *m_pagination;
}

// A setting that moves page breaks has to be copied here, or a change of it would keep the old
// pagination.
PrintDocument::Shape PrintDocument::shapeOf() const
{
    const dw::Definition &d = m_store->definition();
    Shape s;
    s.bands = d.bands;
    s.groups = d.groups;
    s.units = d.units;
    s.zoom = d.zoom;
    s.margins[0] = d.print.marginLeft;
    s.margins[1] = d.print.marginTop;
    s.margins[2] = d.print.marginRight;
    s.margins[3] = d.print.marginBottom;
    s.orientation = d.print.orientation;
    s.paperSize = d.print.paperSize;
    return s;
}

void PrintDocument::onDefinitionChanged()
{
    // Only a change that moves rows between pages costs a new pagination; every change of
    // the definition (texts, colours, the preview's own zoom) asks for a repaint.
    Shape now = shapeOf();
    if (!(now == m_shape)) {
        m_shape = std::move(now);
        m_pagination.reset();
    }
    emit changed();
}

void PrintDocument::invalidate()
{
    m_pagination.reset();
    emit changed();
}

// Remembers the page set before, so that these objects can be nested; the destructor puts it back,
// also when painting is left early.
PrintDocument::PaintingPage::PaintingPage(const PrintDocument &document, int page)
    : m_document(document)
    , m_previous(document.m_paintingPage)
{
    document.m_paintingPage = page;
}

PrintDocument::PaintingPage::~PaintingPage()
{
    m_document.m_paintingPage = m_previous;
}

} // namespace dwui
