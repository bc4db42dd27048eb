#pragma once

#include "runtime/dw/definition.h"
#include "runtime/ui/datawindow/layout.h"

#include <QMarginsF>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace dw {
class DataStore;
}

// Pagination of a DataWindow for the print preview and the printer: which bands of which rows
// go on which page. Every measure here is in inches, so the preview on the screen and the
// printer at its own resolution break the pages at the same rows.
namespace dwui {

// The paper of a printout and the margins inside it, in inches.
struct PageGeometry
{
    QSizeF paper { 8.27, 11.69 };   // as it lies: width and height after the orientation
    QMarginsF margins;
    QPageSize pageSize { QPageSize::A4 };
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

    QRectF body() const
    {
        return QRectF(margins.left(), margins.top(), paper.width() - margins.left() - margins.right(),
                      paper.height() - margins.top() - margins.bottom());
    }
    bool operator==(const PageGeometry &) const = default;
};

// The paper a definition's paper-size code names (1 letter, 5 legal, 8 A3, 9 A4, 11 A5, 13 B5),
// or `fallback` for 0 (the printer's default) and codes not known here.
QPageSize paperOf(int paperSizeCode, const QPageSize &fallback);
// The page geometry a definition asks for: its paper and orientation (where it leaves them to
// the printer, the printer's: `printerPaper` and `printerOrientation`) and its print margins.
PageGeometry geometryOf(const dw::Definition &definition,
                        const QPageSize &printerPaper = QPageSize(QPageSize::A4),
                        QPageLayout::Orientation printerOrientation = QPageLayout::Portrait);

// A band placed on a page: its kind, the row it shows (0 for the header and footer) and the
// distance of its top from the paper's top edge, in inches.
struct PlacedBand
{
    BandRef band;
    int row = 0;
    double y = 0;
};

// The pages of a DataWindow as its rows stand now: the header at the top of every page, then
// group headers, detail rows and group trailers as they fit, the summary after the last row,
// and the footer at the bottom of every page. A group whose definition asks for a new page
// starts one. A band taller than the whole page body still gets a page of its own.
//
// Without groups the pages are worked out arithmetically, so building one takes the same time
// for ten rows as for a hundred thousand; with groups it walks the rows once.
class Pagination
{
public:
    Pagination(const dw::DataStore &store, const PageGeometry &geometry);

    // At least 1: a DataWindow without rows prints one page with its header, summary and footer.
    int pageCount() const { return m_pageCount; }
    // The page that holds a row; rows before the first count as the first row, rows past the
    // last as the last row.
    int pageOfRow(int row) const;
    // The first and last row shown on a page, 0 when the page holds no detail row.
    int firstRowOf(int page) const;
    int lastRowOf(int page) const;
    // The bands of a page, top to bottom (the footer last); empty for a page that does not exist.
    QList<PlacedBand> bandsOn(int page) const;

    const PageGeometry &geometry() const { return m_geometry; }
    int rowCount() const { return m_rows; }

private:
    void walkGroups(const dw::DataStore &store);

    PageGeometry m_geometry;
    int m_rows = 0;
    int m_pageCount = 1;
    double m_header = 0, m_detail = 0, m_summary = 0, m_footer = 0;
    double m_bodyTop = 0;     // top of the rows, below the header
    double m_footerTop = 0;
    // Without groups: rows per page, and whether the summary needs a page of its own.
    bool m_grouped = false;
    int m_perPage = 0;
    bool m_summaryAlone = false;
    // With groups: the bands of every page in one list, where each page's bands start, and the
    // page of every row (index 0 unused).
    std::vector<PlacedBand> m_bands;
    std::vector<int> m_pageStart;
    std::vector<int> m_rowPage;
};

// A DataWindow as a printed document: the pagination of one DataStore, kept up to date as its
// rows, content scale or print layout change, and the page()/pagecount() answers of its
// expressions (describe("evaluate('page()',row)") and computed fields in headers and footers).
// The store must outlive the document; the document removes its answers when it goes.
class PrintDocument : public QObject
{
    Q_OBJECT
public:
    explicit PrintDocument(dw::DataStore *store, QObject *parent = nullptr);
    ~PrintDocument() override;

    dw::DataStore *store() const { return m_store; }

    // The paper the printer offers where the definition leaves paper and orientation open.
    void setPrinterPaper(const QPageSize &paper, QPageLayout::Orientation orientation);
    PageGeometry geometry() const;

    // The pagination as the store stands now (rebuilt only after a change that moves rows).
    const Pagination &pagination() const;
    int pageCount() const { return pagination().pageCount(); }
    int pageOfRow(int row) const { return pagination().pageOfRow(row); }

    // While an object of this class lives, page() answers `page` for every row, so that the
    // header, footer and summary painted on a page show that page's own number.
    class PaintingPage
    {
    public:
        PaintingPage(const PrintDocument &document, int page);
        ~PaintingPage();
        PaintingPage(const PaintingPage &) = delete;
        PaintingPage &operator=(const PaintingPage &) = delete;

    private:
        const PrintDocument &m_document;
        int m_previous;
    };

    // Works the pages out again on next use: for changes the store does not signal (group
    // breaks recomputed by groupCalc).
    void invalidate();

signals:
    // The pages changed: a repaint of the preview is due.
    void changed();

private:
    void onDefinitionChanged();

    dw::DataStore *m_store;
    QPageSize m_printerPaper { QPageSize::A4 };
    QPageLayout::Orientation m_printerOrientation = QPageLayout::Portrait;
    mutable std::optional<Pagination> m_pagination;
    mutable int m_paintingPage = 0;
    // What of the definition moves rows between pages, as of the last pagination.
    struct Shape
    {
        dw::Bands bands;
        QList<dw::GroupDef> groups;
        dw::Units units = dw::Units::Layout;
        int zoom = 100;
        int margins[4] = {};
        int orientation = 0;
        int paperSize = 0;
        bool operator==(const Shape &) const = default;
    };
    Shape shapeOf() const;
    Shape m_shape;
};

} // namespace dwui
