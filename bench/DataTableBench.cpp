// bench/DataTableBench.cpp
// A numeric data table of 100,000 rows by 20 columns in a 600 x 400 window on the
// (headless) screen: the redraw after scrolling down by one page. The goal is a redraw
// within one frame (16 ms); the time is reported, not checked.
#include <benchmark/benchmark.h>

#include "dialogs/datatables/CDataTable.h"
#include "framework/views/tests/ViewTestSupport.h"

namespace {

constexpr int32_t kRows = 100000, kColumns = 20;

// A grid whose cells are computed, so that the cost measured is the grid's own.
class ComputedTable : public CDataTable {
public:
    double getValue(int32_t visRow, int32_t col, int32_t absRow, Boolean drawing, int16_t* format) override {
        *format = 0;
        if (drawing && visRow == 1) return CellCode(kCellText);
        if ((drawing && col == hpos() + 1) || (!drawing && col == 1)) return absRow - 2;
        return (absRow - 2) * 0.5 + col;
    }
    void getTitle(int32_t, int32_t col, Str255 text, Boolean) override {
        text[0] = 1;
        text[1] = static_cast<unsigned char>('A' + col % 26);
    }
};

void BM_ScrollOnePage(benchmark::State& state) {
    testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
    Rect bounds{40, 10, 440, 610};
    WindowPtr window = NewWindow(nullptr, &bounds, testsupport::P("Table"), true, documentProc,
                                 reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
    MacSetPort(window);
    auto* root = new viewtest::WindowView;
    root->IWindowView(window);
    CView::ForceNextPrepare();
    auto* table = new ComputedTable;
    table->IDataTable(root, root, nullptr, 0, 0, kRows, kColumns, 76, 12, 1, 1, false);
    table->Prepare();
    Rect all{};
    table->FrameToQDR(&table->aperture, &all);
    table->Draw(&all);
    int16_t hSpan, vSpan;
    table->GetFrameSpan(&hSpan, &vSpan);
    const int32_t page = vSpan - table->titleRows;
    for (auto _ : state) {
        LongPt next{table->vpos() + page, 0};
        if (next.v + page > kRows) next.v = 0;
        table->ScrollTo(&next, true);
        benchmark::DoNotOptimize(table->vpos());
    }
    state.counters["rows per page"] = page;
    root->Dispose();
    CView::ForceNextPrepare();
    testsupport::StopHeadlessDesktop();
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond);

}  // namespace
