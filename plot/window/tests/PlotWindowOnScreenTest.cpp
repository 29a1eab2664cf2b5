// The tank model's plot window on the real display (SDL2, under Xvfb when there is no
// display): the run chosen from the menu opens it, and the frame shows the level trace
// growing while the run goes on and complete at its end.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "framework/core/CKorvanArray.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "plot/model/CGrafData.h"
#include "plot/pane/CPlotPane.h"
#include "plot/utilities/PlotUtilities.h"
#include "plot/window/CDataSelector.h"
#include "plot/window/CPlotBox.h"
#include "plot/window/CPlotWindow.h"
#include "plot/window/PlotWindowViews.h"
#include "testsupport/PixelCounts.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlScreen.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"

namespace {

constexpr int kPlotScreenWidth = 800, kPlotScreenHeight = 600;
// The screen value of a classic colour constant.
uint32_t PlotScreenShown(int16_t constant) {
    const RGBColor c = RGBTab(constant);
    return static_cast<uint32_t>((c.red >> 8) << 16 | (c.green >> 8) << 8 | (c.blue >> 8));
}

// The plot windows as the program has them, which also take a picture of the screen once
// the watched signal has `midPoints` points: the run is then still going on.
class MidRunViews : public PlotWindowViews {
public:
    void DrawOnePt(CObject* pane, int32_t signal) override {
        PlotWindowViews::DrawOnePt(pane, signal);
        if (taken || pane == nullptr || !member(pane, CPlotPane) || signal != 0) return;
        CGrafData* plot = static_cast<CPlotPane*>(pane)->plotModel;
        if (plot->Signal(0)->pointCount < midPoints) return;
        taken = true;
        events::PresentScreen(true);
        ok = frame->ReadShown(shown);
        WriteScreenPNG(path.c_str());
    }
    host::SdlDisplay* frame = nullptr;
    int32_t midPoints = 0;
    std::string path;
    bool taken = false, ok = false;
    std::vector<uint32_t> shown;
};

CGrafData* TankPlotter() {
    CWorkSht* ws = gActiveModelDoc->worksheet;
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i) {
        CObject* o = ws->objects->NthItem(i);
        if (o != nullptr && member(o, CBlock) && static_cast<CBlock*>(o)->plotters[0] != nullptr)
            return static_cast<CGrafData*>(static_cast<CBlock*>(o)->plotters[0]);
    }
    return nullptr;
}

TEST(PlotWindowOnScreen, TheTankRunShowsTheLevelTraceGrowing) {
    testsupport::ProgramOnScreen screen("pws");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    const std::string started = screen.Start(kPlotScreenWidth, kPlotScreenHeight);
    ASSERT_TRUE(started.empty()) << started;
    CKorvan2App* app = screen.App();
    host::SdlDisplay& frame = screen.Frame();
    ASSERT_NE(screen.OpenTank(), nullptr);
    gActiveModelDoc->document.doc.generateReport = 0;   // its text window would cover the plot
    MidRunViews views;
    struct ViewsGuard {
        ~ViewsGuard() { InstallPlotWindows(); }
    } viewsGuard;
    views.frame = &frame;
    views.midPoints = 30;
    views.path = testsupport::ScreenshotPath("plot-window-mid-run.png");
    SetPlotViews(&views);
    app->DoCommand(6000);   // Run Simulation, as the Run menu sends it
    ASSERT_TRUE(views.taken) << "the run plotted past " << views.midPoints << " points";
    ASSERT_TRUE(views.ok) << frame.Error();
    std::printf("mid-run screenshot: %s\n", views.path.c_str());
    CGrafData* plot = TankPlotter();
    ASSERT_NE(plot, nullptr);
    ASSERT_NE(plot->plotWindow, nullptr) << "the run opened the plot window";
    CPlotBox* box = static_cast<CPlotBox*>(plot->plotWindow);
    screen.Pump(20);

    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    ASSERT_EQ(shown.size(), static_cast<size_t>(kPlotScreenWidth * kPlotScreenHeight));
    const std::string shot = testsupport::ScreenshotPath("plot-window.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    const Rect content = (**reinterpret_cast<WindowPeek>(box->plotWindow->GetMacPort())->contRgn).rgnBBox;
    const Rect p = plot->axes.plotRect;
    // The trace's ink in the plot area: its pixels and the columns that hold any.
    const Rect area{static_cast<int16_t>(content.top + p.top), static_cast<int16_t>(content.left + p.left),
                    static_cast<int16_t>(content.top + p.bottom), static_cast<int16_t>(content.left + p.right)};
    auto inkOf = [&](const std::vector<uint32_t>& picture) {
        return testsupport::CountInk(picture, kPlotScreenWidth, area, [](uint32_t pixel) { return pixel == PlotScreenShown(409); });
    };
    const testsupport::Ink end = inkOf(shown), mid = inkOf(views.shown);
    // The trace is drawn in a dotted pen pattern: about every other column has ink.
    EXPECT_GT(end.columns, (p.right - p.left) / 3) << "the level trace runs across the plot";
    EXPECT_GT(end.pixels, 50);
    EXPECT_GT(mid.pixels, 5) << "part of the trace was drawn while the run went on";
    EXPECT_LT(mid.pixels, end.pixels) << "the trace grew after the mid-run picture";
    EXPECT_LT(mid.columns, end.columns);
    auto at = [&](int h, int v) { return shown[static_cast<size_t>(v * kPlotScreenWidth + h)] & 0xFFFFFF; };
    EXPECT_EQ(at(content.left + 100, content.top + box->graphHeight + 1), PlotScreenShown(205)) << "the split bar";
    // The cells the run filled in are white: the left of a right-justified value.
    auto* table = static_cast<CDataSelector*>(box->dataTable);
    Rect cell{};
    table->FindItemBox(3, 4, 3, &cell);
    const LongRect frameCell{cell.top, cell.left, cell.bottom, cell.right};
    Rect onScreen{};
    table->FrameToGlobalR(&frameCell, &onScreen);
    EXPECT_EQ(at(onScreen.left + 4, onScreen.top + 4), PlotScreenShown(30)) << "the first point's row";
}

}  // namespace
#endif
