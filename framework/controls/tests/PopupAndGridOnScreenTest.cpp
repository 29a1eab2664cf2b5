// A standard popup and a grid selector on the real display (SDL2, under Xvfb when there is
// no display): a scripted press on the popup's box opens its menu, the release on the
// second item chooses it, and the box then shows that item; a scripted click on a cell of
// the grid selects and inverts it. The screenshot is checked at known pixels.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/controls/CGridSelector.h"
#include "framework/controls/CKorvanStdPopup.h"
#include "framework/controls/tests/PopupTestSupport.h"
#include "framework/menus/CBartender.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "host/display/sdl/SdlDisplay.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/SdlInput.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int kPopupGridShotWidth = 640, kPopupGridShotHeight = 480;

class PopupGridShotRecorder : public CBureaucrat {
public:
    void DoCommand(int32_t cmd) override { commands.push_back(cmd); }
    std::vector<int32_t> commands;
};

// Cells filled with a grey that darkens with the item number.
class ShadeGrid : public CGridSelector {
public:
    void DrawItem(int16_t item, Rect* box) override {
        const uint16_t level = static_cast<uint16_t>(0xFFFF - item * 0x1000);
        const RGBColor c{level, level, level};
        RGBForeColor(&c);
        PaintRect(box);
        ForeColor(blackColor);
    }
};

TEST(PopupAndGridOnScreen, ChoosingInThePopupAndClickingACell) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    host::SdlDisplay frame;
    ASSERT_TRUE(testsupport::StartSdlScreen(frame, kPopupGridShotWidth, kPopupGridShotHeight)) << frame.Error();
    {
        // The menus' file stands where the program's resource file stands; the program's
        // file above it gives the popup's arrow icon.
        popuptest::MenuFile menus({{'MBAR', 1, viewtest::Words({0})},
                                   {'MENU', 300,
                                    popuptest::MenuBytes(300, "Shape", {{"Square#301"}, {"Circle#302"}, {"Line#303"}})}});
        const int16_t program = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        ASSERT_GT(program, 0);
        InitMenus();
        auto* bar = new CBartender;
        gBartender = bar;
        bar->IBartender(1);

        Rect bounds{60, 40, 400, 440};
        WindowPtr window = NewWindow(nullptr, &bounds, reinterpret_cast<const unsigned char*>("\x06Panes"), true,
                                     documentProc, reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
        MacSetPort(window);
        EraseRect(&window->portRect);
        auto* root = new viewtest::WindowView;
        root->IWindowView(window);
        CView::ForceNextPrepare();
        auto* boss = new PopupGridShotRecorder;
        boss->IBureaucrat(nullptr);

        auto* pop = new CKorvanStdPopup;
        pop->IKorvanStdPopup(300, root, boss, 0, 0, 20, 20);
        pop->Activate();
        auto* grid = new ShadeGrid;
        grid->IGridSelector(root, boss, 20, 80, sizFIXEDLEFT, sizFIXEDTOP, 1, 40, 3, 4, 30, 20);
        grid->Activate();
        auto drawAll = [&] {
            MacSetPort(window);
            SetOrigin(0, 0);
            ClipRect(&window->portRect);
            EraseRect(&window->portRect);
            CView::ForceNextPrepare();
            for (CPane* p : {static_cast<CPane*>(pop), static_cast<CPane*>(grid)}) {
                Rect r{};
                p->FrameToWindR(&p->frame, &r);
                p->DrawAll(&r);
            }
        };
        drawAll();

        auto screenAt = [&](int16_t h, int16_t v) {
            Point p{v, h};
            MacSetPort(window);
            SetOrigin(0, 0);
            LocalToGlobal(&p);
            CView::ForceNextPrepare();
            return p;
        };
        auto clickThrough = [&] {
            const uint32_t until = TickCount() + 5 * 60;
            while (TickCount() < until) {
                EventRecord ev;
                if (!WaitNextEvent(mDownMask, &ev, 1, nullptr)) continue;
                MacSetPort(window);
                SetOrigin(0, 0);
                GlobalToLocal(&ev.where);
                CView::ForceNextPrepare();
                root->DispatchClick(&ev);
                return true;
            }
            return false;
        };

        // Press on the box, move one item down in the menu that opens over it, release.
        const Point press = screenAt(static_cast<int16_t>(20 + pop->popupPoint.h + 20), 20 + 8);
        testsupport::PushMouse(frame, SDL_MOUSEMOTION, press.h, press.v);
        testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, press.h, press.v);
        testsupport::PushMouse(frame, SDL_MOUSEMOTION, press.h + 5, press.v + 8);
        testsupport::PushMouse(frame, SDL_MOUSEMOTION, press.h + 5, press.v + 18);
        testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, press.h + 5, press.v + 18);
        ASSERT_TRUE(clickThrough());
        EXPECT_EQ(boss->commands, std::vector<int32_t>{302});
        EXPECT_EQ(pop->popupMenu->GetHighlightSelection(), 2);

        // A click on the grid's cell 7 (row 2, column 3).
        const Point cell = screenAt(20 + 2 * 30 + 10, 80 + 20 + 10);
        testsupport::PushMouse(frame, SDL_MOUSEMOTION, cell.h, cell.v);
        testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, cell.h, cell.v);
        testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, cell.h, cell.v);
        gClicks = 1;
        ASSERT_TRUE(clickThrough());
        EXPECT_EQ(grid->GetSelection(), 7);
        EXPECT_EQ(boss->commands.back(), -(40 * 65536 + 7));

        drawAll();
        events::PresentScreen(true);
        std::vector<uint32_t> shown;
        ASSERT_TRUE(frame.ReadShown(shown));
        const std::string shot = testsupport::ScreenshotPath("popup-and-grid.png");
        WriteScreenPNG(shot.c_str());
        std::printf("screenshot: %s\n", shot.c_str());
        auto at = [&](Point p) { return shown[static_cast<size_t>(p.v * kPopupGridShotWidth + p.h)] & 0xFFFFFF; };
        auto dark = [&](int16_t h, int16_t v, int16_t w, int16_t hgt) {
            int n = 0;
            for (int16_t y = v; y < v + hgt; ++y)
                for (int16_t xx = h; xx < h + w; ++xx) n += at(screenAt(xx, y)) < 0x404040;
            return n;
        };
        // The box's frame is black along its left edge; the current item's text is in it.
        const int16_t boxLeft = static_cast<int16_t>(20 + pop->titleWidth + 6);
        EXPECT_GE(dark(static_cast<int16_t>(boxLeft - 2), 22, 4, 12), 12);
        EXPECT_EQ(dark(static_cast<int16_t>(boxLeft + 3), 22, 8, 12), 0);   // white between frame and text
        EXPECT_GT(dark(static_cast<int16_t>(boxLeft + 14), 22, 40, 14), 15);
        EXPECT_GT(dark(20, 22, pop->titleWidth, 14), 15);   // the title
        // The grid: lines at each cell's last pixel; cell 7 inverted, cell 6 not.
        EXPECT_EQ(at(screenAt(20 + 29, 80 + 5)), 0x000000u);
        EXPECT_EQ(at(screenAt(20 + 5, 80 + 19)), 0x000000u);
        const uint32_t cell6 = at(screenAt(20 + 30 + 10, 80 + 20 + 10));
        const uint32_t cell7 = at(screenAt(20 + 60 + 10, 80 + 20 + 10));
        EXPECT_GT(cell6 & 0xFF, 0x80u);   // light grey
        EXPECT_LT(cell7 & 0xFF, 0x80u);   // its light grey inverted
        // The first cell is no longer highlighted.
        EXPECT_GT(at(screenAt(20 + 10, 80 + 10)) & 0xFF, 0x80u);

        root->Dispose();
        boss->Dispose();
        bar->Dispose();
        gBartender = nullptr;
        CView::ForceNextPrepare();
        CloseResFile(program);
    }
    host::SetDisplay(nullptr);
    frame.Close();
}

}  // namespace
#endif
