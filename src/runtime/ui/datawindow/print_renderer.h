#pragma once

#include "runtime/ui/datawindow/print_document.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class QPainter;
class QPrinter;
class QWidget;

// Pages of a PrintDocument onto any QPainter (the preview's page images, the printer), and
// printing through QPrinter with copies and a page range.
namespace dwui {

// Paints one page with the paper's top-left corner at the painter's origin, for a device of
// dpiX × dpiY dots per inch (the painter's device should report the same resolution, so that
// fonts given in points come out at the size the layout expects). The bands are painted
// through the same code as the screen control.
void renderPage(QPainter &painter, const PrintDocument &document, int page, double dpiX, double dpiY);
// One page as a picture on white paper at `dpi` logical dots per inch; devicePixelRatio makes
// it sharp on a high-resolution screen.
QImage renderPageImage(const PrintDocument &document, int page, double dpi, qreal devicePixelRatio = 1.0);

// The pages a range text names among pageCount pages, ascending, each once, in the grammar of
// PageRange (page_range.h): numbers from 1 and "from-to" spans separated by commas, blanks
// allowed around each. Pages past the end are left out. An empty (or all-blank) text names
// every page. False, with *pages empty, for any other text.
bool parsePageRange(const QString &text, int pageCount, QList<int> *pages);

struct PrintResult
{
    bool ok = false;
    QString error;        // why nothing (or not everything) was printed
    int sheets = 0;       // pages sent to the printer, copies included
};

// Prints the pages of `range` (see parsePageRange) `copies` times (at least once) onto a
// printer the caller has chosen and set up (a device, or a PDF file as its output file name).
// The printer's paper is set to the document's. The printer makes the copies when it can;
// otherwise every page is sent once per copy. One page at a time is painted and let go, so a
// long printout takes no more memory than a short one.
PrintResult printDocument(QPrinter &printer, const PrintDocument &document, int copies, const QString &range);

// How the print path reaches the system, replaceable by tests so that nothing blocks and no
// real printer is used.
struct PrinterHooks
{
    // Shows the system's printer dialog for `printer`; true when the user confirmed. Empty:
    // QPrintDialog.
    std::function<bool(QPrinter *printer, QWidget *parent)> choosePrinter;
    // Whether the system has a printer installed. Empty: asks the print system.
    std::function<bool()> printerInstalled;
    // Where printouts go as PDF files when there is no printer. Empty: the user's documents
    // folder (else the home folder).
    QString fallbackFolder;
};
PrinterHooks &printerHooks();

bool choosePrinter(QPrinter &printer, QWidget *parent);
bool printerInstalled();
// A new file name for a printout in the fallback folder, made of the document name (reduced to
// letters, digits, '-' and '_') and the time.
QString fallbackPdfPath(const QString &documentName);

} // namespace dwui
