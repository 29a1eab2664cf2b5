// The tank model's plot window on the real display (SDL2, under Xvfb when there is no
// display): the run chosen from the menu opens it, and the frame shows the level trace
// growing while the run goes on and complete at its end.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "framework/core/CKorvanArray.h"
#include "plot/window/CPlotPalette.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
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
#include "testsupport/SdlInput.h"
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

// The split bar dragged up by 20 pixels with the mouse moves up by as much: the graph
// and the table both stay, and the bar is drawn between them, below the graph's tool row.
TEST(PlotWindowOnScreen, TheSplitBarDraggedUpLeavesBothPanes) {
    testsupport::ProgramOnScreen screen("pwsplit");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kPlotScreenWidth, kPlotScreenHeight), "");
    CKorvan2App* app = screen.App();
    host::SdlDisplay& frame = screen.Frame();
    ASSERT_NE(screen.OpenTank(), nullptr);
    gActiveModelDoc->document.doc.generateReport = 0;   // its text window would cover the plot
    app->DoCommand(6000);
    CGrafData* plot = TankPlotter();
    ASSERT_NE(plot, nullptr);
    ASSERT_NE(plot->plotWindow, nullptr);
    CPlotBox* box = static_cast<CPlotBox*>(plot->plotWindow);
    box->plotWindow->Select();
    screen.Pump(20);
    const Rect content = (**reinterpret_cast<WindowPeek>(box->plotWindow->GetMacPort())->contRgn).rgnBBox;
    const int16_t before = box->graphHeight;
    const int h = content.left + 150, v = content.top + before + 2;   // on the bar
    testsupport::PushDrag(frame, h, v, h, v - 20, 5);
    screen.Pump(40);
    EXPECT_EQ(plot->hiddenPart, 0) << "neither pane hidden";
    EXPECT_NEAR(box->graphHeight, before - 20, 2);
    EXPECT_TRUE(box->plotPane->IsVisible());
    EXPECT_TRUE(box->scrollPane->IsVisible());

    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    const std::string shot = testsupport::ScreenshotPath("plot-window-split.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    auto at = [&](int x, int y) { return shown[static_cast<size_t>(y * kPlotScreenWidth + x)] & 0xFFFFFF; };
    // The bar's red line within its band, where it was dropped and not where it was.
    auto redIn = [&](int top) {
        int n = 0;
        for (int y = top; y < top + kSplitHeight; ++y) n += at(h, y) == PlotScreenShown(205);
        return n;
    };
    EXPECT_GT(redIn(content.top + box->graphHeight), 0) << "the bar where it was dropped";
    EXPECT_EQ(redIn(content.top + before), 0) << "not where it was";
    // The graph's axes and traces above it: the plot area's frame still drawn.
    const Rect p = plot->axes.plotRect;
    ASSERT_LT(p.bottom, box->graphHeight);
    int dark = 0;
    for (int x = content.left + p.left; x < content.left + p.right; ++x) dark += (at(x, content.top + p.bottom) & 0xFF) < 0x60;
    EXPECT_GT(dark, (p.right - p.left) / 2) << "the plot area's bottom edge is drawn";
    // The tool row at the top keeps its buttons: no bar's red line across it.
    int widest = 0;
    for (int y = content.top; y < content.top + 20; ++y) {
        int red = 0;
        for (int x = content.left; x < content.left + 300; ++x) red += at(x, y) == PlotScreenShown(205);
        widest = std::max(widest, red);
    }
    EXPECT_LT(widest, 50);
}

// With the model's window in front, one click on the Block dialog button of the plot window
// beside it brings the plot forward and opens the plotter block's dialog: the click is not
// spent on bringing the window forward.
TEST(PlotWindowOnScreen, TheBlockDialogButtonOfAWindowBehindOpensTheDialogAtTheFirstClick) {
    testsupport::ProgramOnScreen screen("pwbutton");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    ASSERT_EQ(screen.Start(kPlotScreenWidth, kPlotScreenHeight), "");
    CKorvan2App* app = screen.App();
    host::SdlDisplay& frame = screen.Frame();
    CWorkShtDoc* model = screen.OpenTank();
    ASSERT_NE(model, nullptr);
    model->document.doc.generateReport = 0;   // its text window would cover the plot
    app->DoCommand(6000);
    CGrafData* plot = TankPlotter();
    ASSERT_NE(plot, nullptr);
    ASSERT_NE(plot->plotWindow, nullptr);
    CPlotBox* box = static_cast<CPlotBox*>(plot->plotWindow);
    CBlock* owner = plot->itsBlock;
    ASSERT_NE(owner, nullptr);
    ASSERT_EQ(owner->openDoc, nullptr) << "no dialog before the click";
    // Side by side: the model at the left and in front, the plot at the right.
    model->window->Move(5, 50);
    model->window->ChangeSize(330, 400);
    box->plotWindow->Move(360, 80);
    model->window->Select();
    screen.Pump(30);
    ASSERT_FALSE(box->plotWindow->IsActive()) << "the plot window is behind";

    CPlotPalette* palette = box->palette;
    ASSERT_NE(palette, nullptr);
    const Rect cell = palette->CellBox(2);   // the third button: the block's dialog
    const LongRect frameCell{cell.top, cell.left, cell.bottom, cell.right};
    Rect button{};
    palette->FrameToGlobalR(&frameCell, &button);
    testsupport::PushClick(frame, (button.left + button.right) / 2, (button.top + button.bottom) / 2);
    for (int turn = 0; turn < 60 && owner->openDoc == nullptr; ++turn) screen.Pump(1);
    ASSERT_NE(owner->openDoc, nullptr) << "the first click opened the plotter's dialog";
    screen.Pump(20);
    CWindow* dialog = gDesktop->topWindow;
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog, box->plotWindow) << "the dialog is in front";

    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    const std::string shot = testsupport::ScreenshotPath("plot-window-block-dialog.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    auto at = [&](int h, int v) { return shown[static_cast<size_t>(v * kPlotScreenWidth + h)] & 0xFFFFFF; };
    // The dialog's frame line at its window's content edge, on the screen.
    const Rect content = (**reinterpret_cast<WindowPeek>(dialog->GetMacPort())->contRgn).rgnBBox;
    const Rect outline = (**reinterpret_cast<WindowPeek>(dialog->GetMacPort())->strucRgn).rgnBBox;
    ASSERT_LT(outline.left, content.left);
    int dark = 0;
    for (int v = content.top + 2; v < content.bottom - 2; ++v) dark += (at(outline.left, v) & 0xFF) < 0x60;
    EXPECT_GT(dark, (content.bottom - content.top) / 2) << "the dialog window's left frame line is drawn";
}

}  // namespace
#endif
