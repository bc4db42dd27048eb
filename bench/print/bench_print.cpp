// Benchmarks of the print path: the first page of a preview against the number of rows, and
// the memory a long printout to PDF takes. See bench/README.md.
#include "print_fixture.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/datawindow/print_document.h"
#include "runtime/ui/datawindow/print_renderer.h"
#include "runtime/ui/fonts.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Resident memory of the process now, in bytes.
double residentBytes()
{
    QFile f(u"/proc/self/statm"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096 : 0;
}

// One list store per row count, made once.
dw::DataStore &listOf(int rows)
{
    static std::map<int, std::unique_ptr<dw::DataStore>> stores;
    auto &s = stores[rows];
    if (!s) {
        s = std::make_unique<dw::DataStore>();
        s->create(printfixture::listSyntax());
        printfixture::fillRows(*s, rows);
        s->scrollToRow(1);
    }
    return *s;
}

// What the preview does before its first page shows, once it holds its copy: the pages, the
// page counter (page count and page of the current row) and the picture of page 1 at 75% of a
// 96 dpi screen.
void BM_PreviewFirstPage(benchmark::State &state)
{
    dw::DataStore &store = listOf(int(state.range(0)));
    for (auto _ : state) {
        dwui::PrintDocument document(&store);
        benchmark::DoNotOptimize(store.describe(u"evaluate('pagecount()',1)"_s));
        benchmark::DoNotOptimize(store.describe(u"evaluate('page()',1)"_s));
        QImage page = dwui::renderPageImage(document, 1, 72);
        benchmark::DoNotOptimize(page.bits());
    }
}
BENCHMARK(BM_PreviewFirstPage)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// For comparison: the copy the preview makes when it opens (the caller's definition and rows,
// the values shared, then the sort), which grows with the rows by its nature.
void BM_PreviewCopy(benchmark::State &state)
{
    dw::DataStore &store = listOf(int(state.range(0)));
    for (auto _ : state) {
        dw::DataStore copy;
        copy.copyFrom(store);
        copy.sort();
        benchmark::DoNotOptimize(copy.rowCount());
    }
}
BENCHMARK(BM_PreviewCopy)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A printer that notes the resident memory at every page break.
class SamplingPrinter : public QPrinter
{
public:
    SamplingPrinter() : QPrinter(QPrinter::HighResolution) {}
    bool newPage() override
    {
        peak = std::max(peak, residentBytes());
        return QPrinter::newPage();
    }
    double peak = 0;
};

// Prints N pages (49 rows each) to a PDF file. Counters: resident memory when the print starts,
// the highest resident memory seen at a page break, and the growth between the two.
void BM_PrintPdf(benchmark::State &state)
{
    const int pages = int(state.range(0));
    dw::DataStore &store = listOf(pages * 49 - 2);   // the summary closes the last page
    QTemporaryDir dir;
    double start = 0;
    double peak = 0;
    for (auto _ : state) {
        dwui::PrintDocument document(&store);
        if (document.pageCount() != pages)
            state.SkipWithError("unexpected page count");
        SamplingPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(u"out.pdf"_s));
        start = residentBytes();
        printer.peak = start;
        const dwui::PrintResult r = dwui::printDocument(printer, document, 1, QString());
        if (!r.ok)
            state.SkipWithError("print failed");
        peak = std::max(peak, printer.peak);
    }
    state.counters["rss_start_MB"] = start / 1048576.0;
    state.counters["rss_peak_MB"] = peak / 1048576.0;
    state.counters["rss_growth_MB"] = (peak - start) / 1048576.0;
    state.counters["pdf_MB"] = QFileInfo(dir.filePath(u"out.pdf"_s)).size() / 1048576.0;
}
BENCHMARK(BM_PrintPdf)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fonts::installForApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
