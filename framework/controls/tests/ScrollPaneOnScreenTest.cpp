// A scroll pane holding a panorama on the real display (SDL2, under Xvfb when there is
// no display): a scripted drag of the vertical thumb scrolls the content, and the band
// drawn in the content moves up by the units scrolled while the thumb moves down.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/controls/CScrollPane.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "host/display/sdl/SdlDisplay.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int kScrollShotWidth = 640, kScrollShotHeight = 480;
constexpr int32_t kBandTop = 100, kBandBottom = 140;   // content rows painted black

// Content of 600 rows with one black band.
class BandPanorama : public CPanorama {
public:
    void Draw(Rect*) override {
        Rect all{};
        FrameToQDR(&frame, &all);
        EraseRect(&all);
        LongRect band{kBandTop, frame.left, kBandBottom, frame.right};
        Rect r{};
        FrameToQDR(&band, &r);
        PaintRect(&r);
    }
};

TEST(ScrollPaneOnScreen, DraggingTheThumbScrollsThePanorama) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    host::SdlDisplay frame;
    ASSERT_TRUE(testsupport::StartSdlScreen(frame, kScrollShotWidth, kScrollShotHeight)) << frame.Error();
    viewtest::ScratchResources res("scrollpane-onscreen.rsrc");
    {
        // 'CNTL' 300 as the Control Manager reads it: bounds, value, visible, max, min, procID, refCon, empty title.
        std::vector<unsigned char> cntl;
        for (int w : {0, 0, 16, 100, 0, 1, 0, 0, int{scrollBarProc}, 0, 0}) {
            const int16_t v = static_cast<int16_t>(w);
            const unsigned char* p = reinterpret_cast<const unsigned char*>(&v);
            cntl.insert(cntl.end(), p, p + 2);
        }
        cntl.push_back(0);
        res.Add('CNTL', kScrollBarCNTL, cntl);
    }

    Rect bounds{60, 40, 400, 440};
    WindowPtr window = NewWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x06Scroll"), true,
                                 documentProc, reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
    MacSetPort(window);
    EraseRect(&window->portRect);
    auto* root = new viewtest::WindowView;
    root->IWindowView(window);
    CView::ForceNextPrepare();
    auto* scroll = new CScrollPane;
    scroll->IScrollPane(root, root, 300, 300, 20, 20, sizFIXEDLEFT, sizFIXEDTOP, false, true, false);
    auto* pano = new BandPanorama;
    pano->IPanorama(scroll, scroll, 283, 298, 1, 1, sizELASTIC, sizELASTIC, true, false);
    const LongRect content{0, 0, 600, 283};
    pano->SetBounds(&content);
    scroll->InstallPanorama(pano);
    // The front window's panes are active: its bars show arrows and thumb.
    for (CView* v : {static_cast<CView*>(scroll), static_cast<CView*>(scroll->vertBar), static_cast<CView*>(pano)})
        v->Activate();
    auto drawAll = [&] {
        CView::ForceNextPrepare();
        scroll->Prepare();
        Rect r{};
        scroll->FrameToQDR(&scroll->frame, &r);
        scroll->DrawAll(&r);
    };
    drawAll();

    // Global point of a window point.
    auto screenAt = [&](int16_t h, int16_t v) {
        Point p{v, h};
        MacSetPort(window);
        SetOrigin(0, 0);
        LocalToGlobal(&p);
        CView::ForceNextPrepare();
        return p;
    };
    Rect bar{};
    scroll->vertBar->FrameToWindR(&scroll->vertBar->frame, &bar);
    const int16_t barH = static_cast<int16_t>((bar.left + bar.right) / 2);
    const Point from = screenAt(barH, static_cast<int16_t>(bar.top + 16 + 8));   // the thumb at value 0
    const Point to = screenAt(barH, static_cast<int16_t>(from.v - bounds.top + 50));
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, from.h, from.v);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, from.h, from.v);
    for (int step = 1; step <= 6; ++step)
        testsupport::PushMouse(frame, SDL_MOUSEMOTION, from.h, from.v + (to.v - from.v) * step / 6);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, to.h, to.v);

    bool clicked = false;
    const uint32_t until = TickCount() + 5 * 60;
    while (!clicked && TickCount() < until) {
        EventRecord ev;
        if (!WaitNextEvent(mDownMask, &ev, 1, nullptr)) continue;
        MacSetPort(window);
        SetOrigin(0, 0);
        GlobalToLocal(&ev.where);
        CView::ForceNextPrepare();
        root->DispatchClick(&ev);   // through the scroll pane to its bar
        clicked = true;
    }
    ASSERT_TRUE(clicked);
    const int32_t scrolled = pano->position.v;
    EXPECT_GT(scrolled, 40) << "the thumb dragged 50 pixels down scrolls well past the band's height";
    EXPECT_LT(scrolled, kBandTop);
    EXPECT_EQ(scroll->vertBar->GetValue(), scrolled);
    // Whatever the scroll uncovered is drawn now, as the next update would.
    drawAll();

    events::PresentScreen(true);
    std::vector<uint32_t> shown;
    ASSERT_TRUE(frame.ReadShown(shown));
    const std::string shot = testsupport::ScreenshotPath("scrollpane-thumb-drag.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    // The content's top-left in global coordinates: the panorama sits 1 pixel inside.
    const Point origin = screenAt(21, 21);
    auto at = [&](int h, int v) { return shown[static_cast<size_t>(v * kScrollShotWidth + h)] & 0xFFFFFF; };
    auto rowIs = [&](int32_t contentRow, uint32_t colour) {
        const int v = origin.v + static_cast<int>(contentRow - scrolled);
        for (int h = origin.h + 2; h < origin.h + 250; ++h)
            if (at(h, v) != colour) return false;
        return true;
    };
    EXPECT_TRUE(rowIs(kBandTop + 1, 0x000000));
    EXPECT_TRUE(rowIs(kBandBottom - 1, 0x000000));
    EXPECT_TRUE(rowIs(kBandTop - 3, 0xFFFFFF));
    EXPECT_TRUE(rowIs(kBandBottom + 3, 0xFFFFFF));
    // The thumb left the top of the track: just below the up arrow is track, not thumb.
    const Point trackTop = screenAt(barH, static_cast<int16_t>(bar.top + 16 + 2));
    const Point thumbWas = screenAt(barH, static_cast<int16_t>(bar.top + 16 + 8));
    EXPECT_EQ(at(trackTop.h, trackTop.v), at(thumbWas.h, thumbWas.v));

    root->Dispose();
    CView::ForceNextPrepare();
    host::SetDisplay(nullptr);
    frame.Close();
}

}  // namespace
#endif
