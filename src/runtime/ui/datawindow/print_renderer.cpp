/*
 * Paints the pages of a paginated DataWindow and carries them to an image or a printer. Both ways
 * go through renderPage and differ only in the resolution they pass, because the pagination
 * already fixed the page breaks in inches. printDocument settles the page range before it touches
 * the printer, then sets layout and copies, opens the painter and sends page after page. Choosing
 * a printer, looking for one and naming a PDF file consult the shared hooks first and turn to the
 * system where a hook is empty.
 */
#include "runtime/ui/datawindow/print_renderer.h"

#include "runtime/ui/page_range.h"

#include "runtime/dw/datastore.h"
#include "runtime/ui/colour.h"
#include "runtime/ui/datawindow/painter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace dwui {

void renderPage(QPainter &painter, const PrintDocument &document, int page, double dpiX, double dpiY)
{
    const dw::DataStore &store = *document.store();
    const Pagination &pages = document.pagination();
    if (page < 1 || page > pages.pageCount())
        return;
    const dw::Definition &def = store.definition();
    const Layout layout(def, dpiX, dpiY, def.zoom);
    const QRectF body = pages.geometry().body();
    const QRectF bodyPx(body.left() * dpiX, body.top() * dpiY, body.width() * dpiX, body.height() * dpiY);

    // Must stay alive while the bands are painted: page() in their expressions answers with this
    // page's number only until it is destroyed.
    const PrintDocument::PaintingPage painting(document, page);
    // printDocument paints all pages with one painter, so the clip set here must not outlast the
    // page.
    painter.save();
    painter.setClipRect(bodyPx);
    if (!dw::Colour::isSystem(def.color) && def.color != 16777215)
        painter.fillRect(bodyPx, dwui::toQColor(def.color));
    // Header and footer show the columns of the page's first row, as they do on the screen; a
    // page without rows (the summary alone) shows the last row's.
    int firstRow = pages.firstRowOf(page);
    // With no rows at all rowCount() is 0 too, and the header and footer are painted for row 0.
    if (firstRow == 0)
        firstRow = pages.rowCount();
    for (const PlacedBand &b : pages.bandsOn(page)) {
        // The pagination places header and footer with row 0, so they take firstRow instead. Band
        // tops come in inches: 1.5 at 96 dpi lands on dot 144.
        const bool pageBand = b.band.band == Band::Header || b.band.band == Band::Footer;
        paintBand(painter, store, layout, b.band, pageBand ? firstRow : b.row,
                  QPointF(bodyPx.left(), b.y * dpiY));
    }
    painter.restore();
}

QImage renderPageImage(const PrintDocument &document, int page, double dpi, qreal devicePixelRatio)
{
    // Fonts follow the image's own resolution, which is whole dots per meter: keep the two equal.
    const double logical = std::max(1.0, std::round(dpi));
    const QSizeF paper = document.pagination().geometry().paper;
    // Real pixels, rounded up so that a partial dot at the edge is kept: A4's 8.27 inches at 96
    // dpi and ratio 1 are 793.92, so 794 pixels.
    const QSize size(std::max(1, int(std::ceil(paper.width() * logical * devicePixelRatio))),
                     std::max(1, int(std::ceil(paper.height() * logical * devicePixelRatio))));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int dpm = int(std::lround(logical / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    // From here the painter counts in logical dots and Qt scales them up, which is why renderPage
    // gets a resolution without the ratio.
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // 96 dpi becomes 3780 dots per meter, which is 96.012 dpi when turned back; the layout has to
    // use that figure.
    const double exact = dpm * 0.0254;
    renderPage(painter, document, page, exact, exact);
    return image;
}


bool parsePageRange(const QString &text, int pageCount, QList<int> *pages)
{
    pages->clear();
    if (text.trimmed().isEmpty()) {
        for (int p = 1; p <= pageCount; ++p)
            pages->append(p);
        return true;
    }
    const PageRange range = PageRange::parse(text);
    if (!range.isValid())
        return false;
    *pages = range.pages(pageCount);
    // True does not promise a page: "9" for a three-page document is a valid range with an empty
    // list, which printDocument reports with a message of its own.
    return true;
}

PrintResult printDocument(QPrinter &printer, const PrintDocument &document, int copies, const QString &range)
{
    PrintResult result;
    const Pagination &pagination = document.pagination();
    QList<int> pages;
    if (!parsePageRange(range, pagination.pageCount(), &pages)) {
        result.error = u"页码范围“%1”无效"_s.arg(range);
        return result;
    }
    if (pages.isEmpty()) {
        result.error = u"页码范围“%1”中没有可打印的页"_s.arg(range);
        return result;
    }
    copies = std::max(1, copies);
    const PageGeometry &geometry = pagination.geometry();
    // The margins are already part of the band positions, so the printer's origin goes to the
    // paper's corner and its own margins to zero; otherwise they would count twice.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(geometry.pageSize, geometry.orientation, QMarginsF()));
    printer.setPrintRange(QPrinter::AllPages);
    const QString name = document.store()->definition().print.documentName;
    if (!name.isEmpty())
        printer.setDocName(name);
    int passes = 1;
    if (printer.supportsMultipleCopies()) {
        printer.setCopyCount(copies);
    } else {
        // The whole list is repeated for each copy, so the copies come out collated: pages 1 and 2
        // three times go out as 1, 2, 1, 2, 1, 2.
        printer.setCopyCount(1);
        passes = copies;
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        result.error = printer.outputFileName().isEmpty()
            ? u"打印机“%1”不能开始打印"_s.arg(printer.printerName())
            : u"不能写入文件“%1”"_s.arg(QDir::toNativeSeparators(printer.outputFileName()));
        return result;
    }
    const double dpiX = printer.logicalDpiX();
    const double dpiY = printer.logicalDpiY();
    bool first = true;
    for (int pass = 0; pass < passes; ++pass) {
        for (int page : std::as_const(pages)) {
            // begin() has already opened the first sheet, so newPage() is due before every later
            // one, also across passes; calling it for the first would leave a blank sheet.
            if (!first && !printer.newPage()) {
                painter.end();
                result.error = u"打印在第%1页中断"_s.arg(page);
                return result;
            }
            first = false;
            renderPage(painter, document, page, dpiX, dpiY);
            ++result.sheets;
        }
    }
    painter.end();
    // A job can fail without newPage() reporting it, so the printer's state is asked once more
    // before the result counts as ok.
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted) {
        result.error = u"打印失败"_s;
        return result;
    }
    result.ok = true;
    return result;
}

PrinterHooks &printerHooks()
{
    // One object for the whole process: a hook set through the returned reference stays in force
    // until it is replaced.
    static PrinterHooks hooks;
    return hooks;
}

bool choosePrinter(QPrinter &printer, QWidget *parent)
{
    if (printerHooks().choosePrinter)
        return printerHooks().choosePrinter(&printer, parent);
    QPrintDialog dialog(&printer, parent);
    // Pages and copies are chosen in the program's own print options.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}

bool printerInstalled()
{
    if (printerHooks().printerInstalled)
        return printerHooks().printerInstalled();
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

QString fallbackPdfPath(const QString &documentName)
{
    QString folder = printerHooks().fallbackFolder;
    // A folder from the hook is taken as it is. The documents folder is checked because Qt may
    // name one that does not exist.
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            folder = QDir::homePath();
    }
    // The document name comes from the DataWindow definition: keep only what is safe in a
    // file name, so that it can never point into another folder.
    QString base;
    // Letters of every script stay, so Chinese names remain readable, while "a/b.c" becomes
    // "a_b_c".
    for (QChar c : documentName.trimmed()) {
        if (c.isLetterOrNumber() || c == u'-' || c == u'_')
            base += c;
        else
            base += u'_';
    }
    base = base.left(60);
    // Only a blank name ends up here, since any other character leaves at least an underscore.
    if (base.isEmpty())
        base = u"printout"_s;
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-hhmmss"_s);
    const QDir dir(folder);
    QString path = dir.filePath(base + u'-' + stamp + u".pdf"_s);
    // If the name for this second is taken, "-2" is tried, then "-3" and so on. The file itself is
    // not created here.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(base + u'-' + stamp + u'-' + QString::number(n) + u".pdf"_s);
    return path;
}

} // namespace dwui
