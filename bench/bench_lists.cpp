// The list paths of a desk as the user meets them, through the real closed-order list
// w_past_rpllist on the benchmark databases (half of the orders are closed, so the list holds
// half of them): opening until it is ready, the re-read at an activation, a header sort, a
// search, and the print preview until its first page is painted. Names:
// BM_List_<what>/<engine>/<rows of rplreg>.
#include "bench_data.h"

#include "common/globals.h"
#include "printing/w_dw_print_preview.h"
#include "repair/w_past_rpllist.h"
#include "runtime/dw/datastore.h"
#include "runtime/ui/datawindow/datawindow_control.h"
#include "runtime/ui/datawindow/datawindow_preview.h"
#include "runtime/ui/message_box.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Params
{
    BenchData::Engine engine = BenchData::Engine::Sqlite;
    int rows = 0;
};
Params current;

bool connect(benchmark::State &state)
{
    BenchData::Database &db = BenchData::database(current.engine, current.rows);
    if (!db.ok) {
        state.SkipWithError("no database");
        return false;
    }
    if (sqlca.isConnected())
        sqlca.disconnect();
    sqlca.dbms = db.trans.dbms;
    sqlca.dbParm = db.trans.dbParm;
    if (sqlca.connect() != 0) {
        state.SkipWithError("no connection");
        return false;
    }
    return true;
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Opens the list as the menu does and lets its activation run.
w_past_rpllist *openList()
{
    w_past_rpllist *list = WindowManager::instance().open<w_past_rpllist>();
    settle();
    return list;
}

void closeList(w_past_rpllist *list)
{
    if (list)
        list->close();
    settle();
}

// The heap the list's rows take, from a list opened on the present database.
double listBytes()
{
    const std::size_t before = BenchData::heapInUse();
    w_past_rpllist *list = openList();
    const double bytes = double(BenchData::heapInUse() - before);
    closeList(list);
    return bytes;
}

// For comparison: one retrieve of the list's rows into a store of its definition.
void BM_List_Retrieve(benchmark::State &state)
{
    if (!connect(state))
        return;
    for (auto _ : state) {
        dw::DataStore ds;
        ds.setDataObject(u"dw_past_rpllist"_s);
        ds.setTransObject(&sqlca);
        if (ds.retrieve({}) < current.rows / 2)   // no keyword: the closed orders, no condition
            state.SkipWithError("retrieve failed");
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
}

void BM_List_Open(benchmark::State &state)
{
    if (!connect(state))
        return;
    double bytes = 0;
    for (auto _ : state) {
        const std::size_t before = BenchData::heapInUse();
        w_past_rpllist *list = openList();
        state.PauseTiming();
        bytes = double(BenchData::heapInUse() - before);
        if (!list || list->dw_1->data()->rowCount() < current.rows / 2)
            state.SkipWithError("the list did not open");
        closeList(list);
        state.ResumeTiming();
    }
    state.counters["list_bytes"] = bytes;
}

// Coming back to the list: the re-read; counter peak_ratio: the highest heap in use during it
// over the list's own.
void BM_List_Reread(benchmark::State &state)
{
    if (!connect(state))
        return;
    const double bytes = listBytes();
    w_past_rpllist *list = openList();
    double ratio = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto peak = std::make_unique<BenchData::PeakHeap>();
        state.ResumeTiming();
        list->onActivate();
        state.PauseTiming();
        ratio = (peak->growth() + bytes) / bytes;
        peak.reset();
        state.ResumeTiming();
    }
    state.counters["peak_ratio"] = ratio;
    closeList(list);
}

// A double-click on the header "受理日期": the re-read and the sort by the accepting date.
void BM_List_HeaderSort(benchmark::State &state)
{
    if (!connect(state))
        return;
    w_past_rpllist *list = openList();
    const DwObject header{u"text"_s, u"rpl_ldate_t"_s};
    for (auto _ : state)
        list->dw_1_doubleclicked(0, header);
    closeList(list);
}

// Enter in the search box with the number of the last closed order read.
void BM_List_Search(benchmark::State &state)
{
    if (!connect(state))
        return;
    w_past_rpllist *list = openList();
    dw::DataStore *ds = list->dw_1->data();
    const int last = ds->rowCount() - 20;
    list->sle_1->setText(ds->getItemString(last, u"rpl_id"_s));
    for (auto _ : state) {
        list->sle_1_modified();
        if (ds->getRow() != last)
            state.SkipWithError("search failed");
    }
    closeList(list);
}

// "打印列表" until the preview has painted its first page; counters growth_bytes: the highest
// heap growth meanwhile, growth_ratio: that over the list's own heap, held_ratio: the heap the
// list window holds once it has printed and read again (coming back to it) over the list's own.
void BM_List_PreviewFirstPage(benchmark::State &state)
{
    if (!connect(state))
        return;
    const double bytes = listBytes();
    const std::size_t empty = BenchData::heapInUse();
    w_past_rpllist *list = openList();
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto peak = std::make_unique<BenchData::PeakHeap>();
        bool painted = false;
        WindowManager::instance().driveNextResponse([&](Window *w) {
            if (auto *preview = qobject_cast<w_dw_print_preview *>(w)) {
                preview->dw_print->grab();
                painted = true;
                state.PauseTiming();
                growth = peak->growth();
                state.ResumeTiming();
            }
            w->close();
        });
        state.ResumeTiming();
        list->cb_1_clicked();
        state.PauseTiming();
        if (!painted)
            state.SkipWithError("no preview");
        peak.reset();
        settle();
        state.ResumeTiming();
    }
    state.counters["growth_bytes"] = growth;
    state.counters["growth_ratio"] = growth / bytes;
    list->onActivate();
    settle();
    state.counters["held_ratio"] = double(BenchData::heapInUse() - empty) / bytes;
    closeList(list);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A box would wait for an answer; none is expected, and any that comes is answered at once.
    MessageService::instance().setScripted(true);
    using Fn = void (*)(benchmark::State &);
    const std::pair<const char *, Fn> all[] = {
        {"List_Retrieve", BM_List_Retrieve},   {"List_Open", BM_List_Open},
        {"List_Reread", BM_List_Reread},       {"List_HeaderSort", BM_List_HeaderSort},
        {"List_Search", BM_List_Search},       {"List_PreviewFirstPage", BM_List_PreviewFirstPage},
    };
    for (BenchData::Engine engine : BenchData::engines()) {
        const std::string e = BenchData::engineName(engine).toStdString();
        for (int rows : BenchData::rowCounts()) {
            for (const auto &[name, fn] : all) {
                auto *b = benchmark::RegisterBenchmark(
                    (std::string("BM_") + name + "/" + e + "/" + std::to_string(rows)).c_str(),
                    [fn = fn, engine, rows](benchmark::State &st) {
                        current = {engine, rows};
                        fn(st);
                    });
                b->Unit(benchmark::kMillisecond);
                // The open is judged against one retrieve by the medians of five runs each: a
                // single run of either varies by a fifth on a shared machine.
                if (fn == BM_List_Open || fn == BM_List_Retrieve)
                    b->Repetitions(5)->ReportAggregatesOnly(true);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (sqlca.isConnected())
        sqlca.disconnect();
    BenchData::closeAll();
    return 0;
}
