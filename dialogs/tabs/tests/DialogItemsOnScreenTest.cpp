// dialogs/tabs/tests/DialogItemsOnScreenTest.cpp
// A tab strip, a slider, a meter and a switch drawn in a window on the real display
// (SDL2, under Xvfb when there is no display); the screenshot is checked at pixels that
// only come out right when each item draws its parts where they belong.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/items/CGaugeKorvan.h"
#include "dialogs/items/CSliderKorvan.h"
#include "dialogs/items/CSwitchKorvan.h"
#include "dialogs/tabs/CTabGrid.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/tests/ModelTestSupport.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

TEST(DialogItemsOnScreen, TabsSliderMeterAndSwitch) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    host::SdlDisplay frame;
    ASSERT_TRUE(testsupport::StartSdlScreen(frame, kWidth, kHeight)) << frame.Error();
    const int16_t program = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
    ASSERT_GT(program, 0);

    // A block type with three tabs, its names read from its header.
    auto* vocab = new CVocab;
    const modeltest::Bytes parm = modeltest::MakePARM(2800, {}, 0, {"Kind", "Main", "Options", "Results"});
    vocab->blockHeader = NewHandle(static_cast<Size>(parm.size()));
    std::memcpy(*vocab->blockHeader, parm.data(), parm.size());

    Rect bounds{60, 40, 360, 440};
    WindowPtr window = NewWindow(nullptr, &bounds, testsupport::P("Block"), true, documentProc,
                                 reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
    MacSetPort(window);
    EraseRect(&window->portRect);
    auto* root = new viewtest::WindowView;
    root->IWindowView(window);
    CView::ForceNextPrepare();

    auto* strip = new CTabGrid;
    strip->ITabGrid(root, root, vocab, nullptr, nullptr, nullptr);
    strip->ChangeSelection(2);
    const Rect unchanged{0, 0, 0, 0};
    strip->AdjustToEnclosure(&unchanged);   // as the window does: the strip takes its rows' height
    auto* slider = new CSliderKorvan;
    slider->ISliderKorvan(20, 60, root, root);
    const double sliderValues[3] = {0.0, 10.0, 5.0};
    slider->SetPValue(sliderValues, false);
    auto* meter = new CGaugeKorvan;
    meter->IGaugeKorvan(120, 70, root, root);
    auto* toggle = new CSwitchKorvan;
    toggle->ISwitchKorvan(240, 80, root, root);
    toggle->SetValue(1);

    CView::ForceNextPrepare();
    for (CPane* p : {static_cast<CPane*>(strip), static_cast<CPane*>(slider), static_cast<CPane*>(meter),
                     static_cast<CPane*>(toggle)}) {
        p->Prepare();
        Rect r{};
        p->FrameToQDR(&p->frame, &r);
        p->Draw(&r);
        CView::ForceNextPrepare();
    }
    const double meterValues[3] = {0.0, 1.0, 0.5};
    meter->SetPValue(meterValues, true);   // the needle swings to the middle

    events::PresentScreen(true);
    std::vector<uint32_t> shown;
    ASSERT_TRUE(frame.ReadShown(shown));
    const std::string shot = testsupport::ScreenshotPath("dialog-items.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());

    // Global position of a pane's frame point.
    auto screen = [&](CPane* p, int h, int v) {
        LongPt f{v, h};
        Point w{};
        p->FrameToWind(&f, &w);
        MacSetPort(window);
        SetOrigin(0, 0);
        LocalToGlobal(&w);
        CView::ForceNextPrepare();
        return w;
    };
    auto at = [&](CPane* p, int h, int v) {
        const Point g = screen(p, h, v);
        return shown[static_cast<size_t>(g.v * kWidth + g.h)] & 0xFFFFFF;
    };

    // Tabs: the line under the strip runs past the last tab; the current tab opens onto
    // the items (no line under it) and the others sit on the darker strip.
    const int16_t line = static_cast<int16_t>(strip->rowCount * kTabRowHeight + 1);
    EXPECT_EQ(at(strip, 380, line), 0x000000u);
    const Rect& current = strip->tabRects[2];
    EXPECT_NE(at(strip, (current.left + current.right) / 2, line), 0x000000u);
    EXPECT_EQ(at(strip, current.left, current.top + 9), 0x000000u);   // its rounded side
    EXPECT_NE(at(strip, 380, 5), 0xFFFFFFu);                          // the strip's background

    // Slider: the track's frame, the thumb's top edge at value 5 of 0 .. 10.
    EXPECT_EQ(slider->thumbPos, 50);
    EXPECT_EQ(at(slider, 43, 30), 0x000000u);
    EXPECT_EQ(at(slider, 47, 30), 0xFFFFFFu);
    EXPECT_EQ(at(slider, 30, slider->thumbRect.top), 0x000000u);
    EXPECT_EQ(at(slider, 30, slider->thumbRect.top - 2), 0xFFFFFFu);

    // Meter: the needle straight up from the pivot, in the dial window; the gray readout.
    EXPECT_EQ(meter->needlePos, 56);
    EXPECT_EQ(at(meter, 43, 12), 0x000000u);
    EXPECT_EQ(at(meter, 30, 12), 0xFFFFFFu);
    EXPECT_EQ(at(meter, meter->readoutRect.left + 1, meter->readoutRect.top + 2), 0xAAAAAAu);

    // Switch: on, its lever to the right.
    EXPECT_EQ(at(toggle, 25, 11), 0x000000u);
    EXPECT_EQ(at(toggle, 10, 11), 0xFFFFFFu);

    root->Dispose();
    gGopher = nullptr;
    vocab->Dispose();
    CView::ForceNextPrepare();
    CloseResFile(program);
    host::SetDisplay(nullptr);
    frame.Close();
}

}  // namespace
#endif
