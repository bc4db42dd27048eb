// Benchmarks of the DataWindow control on the screen: painting the view and scrolling a grid
// by a page, at 10 000 and 100 000 rows. Only the rows in view are painted, so the time per
// view should not grow with the number of rows.
#include "runtime/ui/datawindow/datawindow_control.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {

// setItem() in Grid addresses the columns by their position in this list, counting from 1, so
// reordering them here means changing the numbers there. The two values of the rpl_status list are
// the ones Grid fills in.
const QString gridSyntax = uR"json({
  "style": "grid",
  "table": { "columns": [
    { "name": "rpl_id", "type": "char(8)", "tab": 10 },
    { "name": "rpl_name", "type": "char(20)", "tab": 20 },
    { "name": "rpl_status", "type": "char(8)", "tab": 30,
      "edit": { "style": "ddlb", "values": [["等待处理", "等待处理"], ["正在返修", "正在返修"]] } },
    { "name": "rpl_ldate", "type": "date", "edit": { "format": "yy-mm-dd" } } ] },
  "bands": { "header": 76, "detail": 72 },
  "objects": [
    { "type": "text", "name": "rpl_id_t", "band": "header", "x": 9, "y": 4, "width": 300, "height": 64, "text": "返修编号" },
    { "type": "text", "name": "rpl_name_t", "band": "header", "x": 318, "y": 4, "width": 500, "height": 64, "text": "返修品名" },
    { "type": "text", "name": "rpl_status_t", "band": "header", "x": 827, "y": 4, "width": 300, "height": 64, "text": "返修状态" },
    { "type": "text", "name": "rpl_ldate_t", "band": "header", "x": 1136, "y": 4, "width": 300, "height": 64, "text": "受理日期" },
    { "type": "column", "name": "rpl_id", "column": "rpl_id", "x": 9, "y": 4, "width": 300, "height": 64 },
    { "type": "column", "name": "rpl_name", "column": "rpl_name", "x": 318, "y": 4, "width": 500, "height": 64 },
    { "type": "column", "name": "rpl_status", "column": "rpl_status", "x": 827, "y": 4, "width": 300, "height": 64 },
    { "type": "column", "name": "rpl_ldate", "column": "rpl_ldate", "x": 1136, "y": 4, "width": 300, "height": 64 }
  ]
})json"_s;

struct Grid
{
    DataWindowControl dw;
    explicit Grid(int rows)
    {
        dw.resize(640, 480);
        dw.data()->create(gridSyntax);
        // Redrawing stays off while up to 100 000 rows go in and comes back on once the data is
        // complete.
        dw.setRedraw(false);
        for (int r = 1; r <= rows; ++r) {
            dw.data()->insertRow(0);
            // Padded to the eight characters of the column: row 42 gets 00000042.
            dw.data()->setItem(r, 1, u"%1"_s.arg(r, 8, 10, QLatin1Char('0')));
            dw.data()->setItem(r, 2, u"返修品%1"_s.arg(r));
            dw.data()->setItem(r, 3, r % 2 ? u"等待处理"_s : u"正在返修"_s);
            // The dates repeat after 365 rows: row 1 gets 2 January 2024, row 365 gets 1 January
            // again.
            dw.data()->setItem(r, 4, QDate(2024, 1, 1).addDays(r % 365));
        }
        dw.setRedraw(true);
        // Qt holds back the resize event of a hidden widget until it is shown, so this has to come
        // before the benchmarks read the viewport's size and the scroll bar's range.
        dw.show();
    }
};

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}

// Paints the view with the middle of the rows in it.
void BM_PaintView(benchmark::State &state)
{
    Grid grid(int(state.range(0)));
    QScrollBar *bar = grid.dw.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    // Painting goes to an image of the viewport's size, in the premultiplied format that Qt's
    // raster painting handles fastest.
    QImage image(grid.dw.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        // render() paints at once, without waiting for a paint event from the event loop, so the
        // whole cost falls inside the round.
        grid.dw.viewport()->render(&painter);
    }
}

// Scrolls by a page and paints, over and over, as a user holding the page key does.
void BM_ScrollPageAndPaint(benchmark::State &state)
{
    Grid grid(int(state.range(0)));
    QScrollBar *bar = grid.dw.verticalScrollBar();
    QImage image(grid.dw.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const int next = bar->value() + bar->pageStep();
        // Past the end the view jumps back to the top: at value 90 with a page of 20 and a maximum
        // of 100, 110 is too far and the bar goes to 0.
        bar->setValue(next > bar->maximum() ? 0 : next);
        QPainter painter(&image);
        grid.dw.viewport()->render(&painter);
    }
}

BENCHMARK(BM_PaintView)->Apply(sizes);
BENCHMARK(BM_ScrollPageAndPaint)->Apply(sizes);

} // namespace

int main(int argc, char **argv)
{
    // QApplication picks its platform plugin when it is constructed, so the variable must be set
    // before. The offscreen plugin needs no display; a platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
