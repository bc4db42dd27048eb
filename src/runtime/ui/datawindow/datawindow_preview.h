#pragma once

#include "runtime/dw/datastore.h"
#include "runtime/ui/datawindow/print_document.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>

#include <memory>

class QPrinter;

// A DataWindow control in print-preview mode: its own DataStore shown as printed pages, one
// below the other, at the preview zoom (datawindow.print.preview.zoom), with rulers in
// centimetres when datawindow.print.preview.rulers is on. Only the pages in view are painted.
//
// The current row and the page shown follow each other: the page moves cause the first row of
// the new page to become current, scrollToRow shows the page of the row, and scrolling the view
// makes the first row of the page at its top current. print() prints through QPrinter with the
// store's datawindow.print.copies and datawindow.print.page.range.
class DataWindowPreview : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit DataWindowPreview(QWidget *parent = nullptr);
    ~DataWindowPreview() override;

    dw::DataStore *data() const { return m_store; }
    const dwui::PrintDocument &document() const { return *m_document; }

    int pageCount() const { return m_document->pageCount(); }
    // The page at the top of the view, as the scroll position shows it.
    int shownPage() const;

    // Recomputes the group breaks of the store (DataStore::groupCalc) and the pages with them.
    int groupCalc();

    // Scrolls to a row and makes it current (0: the first row, past the end: the last row, and
    // the last page is shown).
    int scrollToRow(int row);
    int scrollPriorPage();
    int scrollNextPage();

    // The system's printer dialog; a later print() goes to the printer chosen there. True when
    // the user confirmed.
    bool choosePrinter();
    // Prints the pages of the page range with the copies set on the store. Without an installed
    // (or chosen) printer the printout is written to a PDF file and a message tells where.
    // Failures are reported in a message. 1 when the printout was made, -1 when not.
    int print();
    // The output file of the last print to a PDF file, empty when it went to a printer.
    QString lastOutputFile() const { return m_lastOutputFile; }

signals:
    // After every vertical scroll of the view (the page moves included), and when new page
    // breaks change the number of pages.
    void scrollVertical(int position);
    void rowFocusChanged(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class Ruler;
    double screenDpi() const;
    double previewScale() const;   // pixels per inch of paper in the view
    QSizeF pageSizePx() const;
    double pageTop(int page) const;
    int pageAtTop() const;
    void showPage(int page);
    void refresh();
    void updateScrollBars();
    void updateRulers();
    QPrinter &printer();
    const QImage &pageImage(int page);

    dw::DataStore *m_store;
    dwui::PrintDocument *m_document;
    std::unique_ptr<QPrinter> m_printer;
    bool m_printerChosen = false;
    QString m_lastOutputFile;
    int m_shownPage = 1;
    int m_pageCount = 0;           // as last shown
    double m_pageStep = 0;         // a page and its gap in pixels, as last shown
    bool m_moving = false;         // a scroll made by the control itself
    QHash<int, QImage> m_pages;    // page images in view, at the current zoom
    Ruler *m_top;
    Ruler *m_left;
};
