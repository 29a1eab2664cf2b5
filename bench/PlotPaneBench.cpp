// bench/PlotPaneBench.cpp
// A time-line plot of 4 signals fed at every step of a 100,000-step run: the cost of the
// model's plotting alone, and with a 630 x 350 plot pane on the (headless) screen drawing
// each new point as it comes; their difference is the drawing's cost per step. Also the
// full drawing of the finished plot (400,000 points) and its replay from the picture.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "framework/views/tests/ViewTestSupport.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "plot/model/CGrafData.h"
#include "plot/pane/CPlotPane.h"

namespace {

constexpr int kSteps = 100000;
constexpr int kSignals = 4;

// A block with one array per signal, its plot model, and a window holding its pane.
class PlotRun : public blocktest::BlockFixture {
public:
    void TestBody() override {}

    void Start(bool withPane) {
        BlockFixture::SetUp();
        blocktest::BlockTypeDescription type;
        type.name = "Plotter";
        type.variables = kSignals + 1;
        AddType(type);
        Read();
        block_ = Place("Plotter");
        plot_ = new CGrafData;
        plot_->IGrafData(nullptr, block_, 0);
        block_->plotters[0] = plot_;
        OGPSetXRealWorldBounds(0, kSteps, &plot_->axes);
        OGPSetYRealWorldBounds(-1, 1, &plot_->axes);
        for (int n = 0; n < kSignals; ++n) {
            Handle h = NewHandleClear(8 * (kSteps + 1));
            reinterpret_cast<uint32_t*>(*block_->dataHandles)[n + 1] =
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
            unsigned char name[] = "\x05Trace";
            plot_->InstallArray(n, name, 0, kSteps, 0, false, 0, 33, n + 1, 0);
        }
        plot_->timeStep = 1.0;
        if (!withPane) return;
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        Rect bounds{30, 5, 470, 635};
        window_ = NewWindow(nullptr, &bounds, testsupport::P("Plot"), true, documentProc,
                            reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
        MacSetPort(window_);
        root_ = new viewtest::WindowView;
        root_->IWindowView(window_);
        CView::ForceNextPrepare();
        pane_ = new CPlotPane;
        pane_->IPlotPane(root_, root_, 630, 350, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, block_, plot_, nullptr, nullptr,
                         false);
        pane_->Prepare();
        pane_->Draw(nullptr);
    }
    void Stop() {
        if (root_ != nullptr) {
            root_->Dispose();
            CView::ForceNextPrepare();
            testsupport::StopHeadlessDesktop();
        }
        BlockFixture::TearDown();
    }
    // One step of the run: each signal gets its point, and the pane draws it.
    void Step(int i) {
        for (int n = 0; n < kSignals; ++n) {
            plot_->PlotNewPoint(n, i, std::sin(i * 1e-3 + n));
            if (pane_ != nullptr) pane_->drawOnePt(n);
        }
    }
    void Finish() {
        if (pane_ != nullptr)
            for (int n = 0; n < kSignals; ++n) pane_->finishPlot(n);
    }

    CBlock* block_ = nullptr;
    CGrafData* plot_ = nullptr;
    WindowPtr window_ = nullptr;
    viewtest::WindowView* root_ = nullptr;
    CPlotPane* pane_ = nullptr;
};

void RunSteps(benchmark::State& state, bool withPane) {
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<PlotRun>();
        run->Start(withPane);
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) run->Step(i);
        run->Finish();
        state.PauseTiming();
        run->Stop();
        state.ResumeTiming();
    }
    state.counters["ns_per_step"] =
        benchmark::Counter(static_cast<double>(kSteps) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PlotModelOnly(benchmark::State& state) { RunSteps(state, false); }
void BM_PlotWithPaneDrawing(benchmark::State& state) { RunSteps(state, true); }

// The update of the finished plot: recorded anew (all traces decimated), or replayed.
void BM_FullPlot(benchmark::State& state) {
    const bool record = state.range(0) != 0;
    PlotRun run;
    run.Start(true);
    for (int i = 0; i < kSteps; ++i) run.Step(i);
    run.Finish();
    for (auto _ : state) {
        run.pane_->pictureStale = record;
        run.pane_->Prepare();
        run.pane_->Draw(nullptr);
    }
    run.Stop();
}

BENCHMARK(BM_PlotModelOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlotWithPaneDrawing)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FullPlot)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
