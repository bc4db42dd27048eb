// Printing to PDF and what lands on the pages, read back with pdftotext and pdftoppm: the header
// and page number on every page, the rows in order, the rows the filter holds back left out,
// copies and page ranges, the PDF fallback without a printer, and one page as a picture.
#include "print_fixture.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/datawindow/datawindow_preview.h"
#include "runtime/ui/datawindow/print_document.h"
#include "runtime/ui/datawindow/print_renderer.h"
#include "runtime/ui/fonts.h"
#include "ui_driver.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The item ids of the rows ("12    项目R012 …") in the order they stand in a text; a row
// counts when its name carries its id too.
QStringList itemsIn(const QString &text)
{
    QStringList out;
    // The back-reference repeats the captured id and 0* skips the zero padding, so "12" matches
    // R012. "1" does not match R12, because the closing word boundary demands that the number ends
    // there. The multiline option lets ^ match at the start of each line.
    static const QRegularExpression item(u"^\\s*(\\d+)\\s+项目R0*\\1\\b"_s, QRegularExpression::MultilineOption);
    for (auto it = item.globalMatch(text); it.hasNext();)
        out.append(it.next().captured(1));
    return out;
}

// Gives the ids from 1 to rows in ascending order, as strings so that they compare directly with
// what itemsIn() returns.
QStringList expectedItems(int rows, const QList<int> &without)
{
    QStringList out;
    for (int i = 1; i <= rows; ++i) {
        if (!without.contains(i))
            out.append(QString::number(i));
    }
    return out;
}

} // namespace

class TestPrintPdf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void listOnPdf();
    void copiesAndRange_data();
    void copiesAndRange();
    void pageAsPicture();
    void previewFallsBackToPdf();
    void previewPrintsToChosenPrinter();
    void previewRefusesRangeWithoutPages();

private:
    void makeList(dw::DataStore &store);
    // Holds the printouts and is deleted with the test object, so the files last only for the run.
    QTemporaryDir m_dir;
};

void TestPrintPdf::initTestCase()
{
    fonts::installForApplication();
    // A skip in initTestCase() skips all the test functions, not just this one.
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QVERIFY(m_dir.isValid());
}

// Runs before each test function and each data row. Replacing the hooks drops a printer chooser
// left by an earlier test, and reporting no printer leads the preview to the PDF fallback even on
// a machine that has one.
void TestPrintPdf::init()
{
    Ui::scriptMessages();
    dwui::printerHooks() = {};
    dwui::printerHooks().printerInstalled = [] { return false; };
    dwui::printerHooks().fallbackFolder = m_dir.path();
}

// 100 rows with rows 3 and 60 held back by the filter: 98 rows, two full pages and the summary
// on a third.
void TestPrintPdf::makeList(dw::DataStore &store)
{
    QCOMPARE(store.create(printfixture::listSyntax()), 1);
    printfixture::fillRows(store, 100);
    QCOMPARE(store.setFilter(u"item_id <> 3 and item_id <> 60"_s), 1);
    QCOMPARE(store.filter(), 1);
    QCOMPARE(store.rowCount(), 98);
}

void TestPrintPdf::listOnPdf()
{
    dw::DataStore store;
    makeList(store);
    dwui::PrintDocument document(&store);
    QCOMPARE(document.pageCount(), 3);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = m_dir.filePath(u"list.pdf"_s);
    printer.setOutputFileName(file);
    // One copy and an empty range, which stands for all pages.
    const dwui::PrintResult result = dwui::printDocument(printer, document, 1, QString());
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.sheets, 3);

    const QStringList pages = printfixture::pdfPages(file);
    QCOMPARE(pages.size(), 3);
    for (int i = 0; i < pages.size(); ++i) {
        QVERIFY2(pages[i].contains(u"返修品清单"_s), qPrintable(pages[i]));
        QVERIFY(pages[i].contains(u"编号"_s));
        QVERIFY(pages[i].contains(u"名称"_s));
        QVERIFY2(pages[i].contains(u"第%1页 共3页"_s.arg(i + 1)), qPrintable(pages[i].right(300)));
    }
    // Joining the pages checks the order across page breaks as well as within a page.
    QCOMPARE(itemsIn(pages.join(u'\n')), expectedItems(100, { 3, 60 }));
    QCOMPARE(itemsIn(pages[0]).size(), 49);
    // With id 3 left out, the 49 rows of page 1 run from 1 to 50.
    QCOMPARE(itemsIn(pages[0]).last(), u"50"_s);
    // Ids 51 to 100 without 60 are 49 rows and fill page 2, so the summary has page 3 to itself.
    QVERIFY(itemsIn(pages[2]).isEmpty());
    QVERIFY(pages[2].contains(u"清单结束"_s));
    QVERIFY(!pages[1].contains(u"清单结束"_s));
}

void TestPrintPdf::copiesAndRange_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QList<int>>("printed");
    QTest::newRow("all, once") << 1 << u""_s << QList<int> { 1, 2, 3 };
    // Copies are collated: the whole range comes out once before it repeats.
    QTest::newRow("two copies of 2-3") << 2 << u"2-3"_s << QList<int> { 2, 3, 2, 3 };
    // Pages print in ascending order, whatever order the range names them in.
    QTest::newRow("pages 3 and 1") << 1 << u"3,1"_s << QList<int> { 1, 3 };
    QTest::newRow("zero copies print once") << 0 << u"2"_s << QList<int> { 2 };
}

void TestPrintPdf::copiesAndRange()
{
    QFETCH(int, copies);
    QFETCH(QString, range);
    QFETCH(QList<int>, printed);
    dw::DataStore store;
    makeList(store);
    dwui::PrintDocument document(&store);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The data tag keeps the files of the data rows apart, so a new tag has to be usable in a file
    // name.
    const QString file = m_dir.filePath(u"range-%1.pdf"_s.arg(QString::fromUtf8(QTest::currentDataTag())));
    printer.setOutputFileName(file);
    const dwui::PrintResult result = dwui::printDocument(printer, document, copies, range);
    QVERIFY2(result.ok, qPrintable(result.error));
    const QStringList pages = printfixture::pdfPages(file);
    QCOMPARE(pages.size(), printed.size());
    // A sheet shows its number within the whole document: printing page 2 alone still reads page 2
    // of 3.
    for (int i = 0; i < printed.size(); ++i)
        QVERIFY2(pages[i].contains(u"第%1页 共3页"_s.arg(printed[i])), qPrintable(pages[i]));
}

void TestPrintPdf::pageAsPicture()
{
    if (QStandardPaths::findExecutable(u"pdftoppm"_s).isEmpty())
        QSKIP("pdftoppm is not installed");
    dw::DataStore store;
    makeList(store);
    dwui::PrintDocument document(&store);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = m_dir.filePath(u"picture.pdf"_s);
    printer.setOutputFileName(file);
    QVERIFY(dwui::printDocument(printer, document, 1, u"1"_s).ok);
    const QString base = m_dir.filePath(u"page"_s);
    // With -singlefile the output is exactly page.png, without a page number in the name.
    QCOMPARE(QProcess::execute(u"pdftoppm"_s, { u"-png"_s, u"-r"_s, u"60"_s, u"-singlefile"_s, file, base }), 0);
    QImage image(base + u".png"_s);
    QVERIFY(!image.isNull());
    // A4 at 60 dpi.
    QVERIFY(qAbs(image.width() - 496) <= 2);
    // 21.0 and 29.7 cm at 60 dots per 2.54 cm give 496.1 and 701.6 pixels; two pixels of slack
    // cover the rounding.
    QVERIFY(qAbs(image.height() - 702) <= 2);
    // Ink in the title line (1.1-1.9 cm from the top) and in the first rows, none in the margin.
    auto inkIn = [&](QRect r) {
        // Counts the pixels darker than mid grey. QRect's bottom() and right() still belong to the
        // rectangle, hence the <= in both loops.
        int dark = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    const double perCm = 60 / 2.54;
    QVERIFY(inkIn(QRect(int(perCm), int(1.1 * perCm), int(19 * perCm), int(0.8 * perCm))) > 50);
    // The body starts at 3 cm, below the 1 cm margin and the 2 cm header, so this 2 cm strip
    // covers the first four rows.
    QVERIFY(inkIn(QRect(int(perCm), int(3 * perCm), int(8 * perCm), int(2 * perCm))) > 50);
    // The strip ends 0.1 cm above the header, so a pixel blurred at the header's edge does not
    // count.
    QCOMPARE(inkIn(QRect(0, 0, image.width(), int(0.9 * perCm))), 0);
    const QString shots = qEnvironmentVariable("QURDEX_SCREENSHOTS");
    // A copy of the picture is kept only when the variable names a folder; the one in m_dir goes
    // away with it.
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        image.save(QDir(shots).filePath(u"print_page1.png"_s));
    }
}

void TestPrintPdf::previewFallsBackToPdf()
{
    DataWindowPreview preview;
    makeList(*preview.data());
    // Two copies of page 1 alone make the two PDF pages counted below.
    QCOMPARE(preview.data()->modify(u"datawindow.print.copies=2 datawindow.print.page.range='1'"_s), QString());
    QCOMPARE(preview.print(), 1);
    const QString file = preview.lastOutputFile();
    QVERIFY(file.startsWith(m_dir.path()));
    QVERIFY(QFileInfo(file).fileName().startsWith(u"测试清单-"_s));
    QCOMPARE(Ui::boxes().size(), 1);
    QCOMPARE(Ui::boxes().first().title, u"提示"_s);
    // The box shows the path in the platform's notation, so the Qt path is converted before the
    // comparison.
    QVERIFY(Ui::lastBoxText().contains(QDir::toNativeSeparators(file)));
    QCOMPARE(printfixture::pdfPages(file).size(), 2);
    // A second printout gets a file of its own.
    QCOMPARE(preview.print(), 1);
    QVERIFY(preview.lastOutputFile() != file);
}

void TestPrintPdf::previewPrintsToChosenPrinter()
{
    const QString file = m_dir.filePath(u"chosen.pdf"_s);
    // Captures the path by value, because the hook stays installed after this function and its
    // locals are gone.
    dwui::printerHooks().choosePrinter = [file](QPrinter *printer, QWidget *) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(file);
        return true;
    };
    DataWindowPreview preview;
    makeList(*preview.data());
    QVERIFY(preview.choosePrinter());
    QCOMPARE(preview.print(), 1);
    QCOMPARE(preview.lastOutputFile(), file);
    // init() still reports no installed printer, yet a chosen printer is used directly and no
    // notice appears.
    QVERIFY(Ui::boxes().isEmpty());
    QCOMPARE(itemsIn(printfixture::pdfPages(file).join(u'\n')), expectedItems(100, { 3, 60 }));
}

void TestPrintPdf::previewRefusesRangeWithoutPages()
{
    DataWindowPreview preview;
    makeList(*preview.data());
    QCOMPARE(preview.data()->setAttribute(u"datawindow.print.page.range"_s, u"7-9"_s), QString());
    // The list has three pages, so 7-9 is well formed but selects none; print() must fail, name no
    // output file and tell the user once.
    QCOMPARE(preview.print(), -1);
    QVERIFY(preview.lastOutputFile().isEmpty());
    QCOMPARE(Ui::boxes().size(), 1);
    QVERIFY(Ui::lastBoxText().startsWith(u"打印失败"_s));
}

// Drawing text on a QPrinter needs a GUI application object, which this main creates.
QTEST_MAIN(TestPrintPdf)
#include "tst_print_pdf.moc"
