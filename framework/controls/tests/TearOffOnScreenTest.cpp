// A palette menu torn off on the real display (SDL2, under Xvfb when there is no
// display): a scripted press opens the palette's pop-up menu over its grid, a drag far to
// the right and a release there tear it off, and the palette's floating window comes up
// with the same grid. The screenshot is checked at the window's frame and the cells.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/controls/CGridSelector.h"
#include "framework/controls/CSelectorMDEF.h"
#include "framework/controls/CTearOffMenu.h"
#include "framework/core/UrgentChores.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CFWDesktop.h"
#include "framework/windows/CWindow.h"
#include "host/display/sdl/SdlDisplay.h"
#include "testsupport/SdlInput.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/resources/Resources.h"

namespace {

constexpr int kTearOffShotWidth = 640, kTearOffShotHeight = 480;
constexpr int16_t kShotPaletteWIND = 3001;
constexpr int16_t kShotPaletteMDEF = 74;
constexpr int16_t kShotPaletteMenu = 300;
constexpr RGBColor kColours[] = {{0xFFFF, 0, 0}, {0, 0xFFFF, 0}, {0, 0, 0xFFFF}, {0xFFFF, 0xFFFF, 0}, {0, 0, 0}, {0xFFFF, 0, 0xFFFF}};

class ColourGrid : public CGridSelector {
public:
    void DrawItem(int16_t item, Rect* box) override {
        RGBForeColor(&kColours[item - 1]);
        PaintRect(box);
        ForeColor(blackColor);
    }
};

class TearOffShotPalette : public CTearOffMenu {
public:
    void IPalette(CDirectorOwner* owner) {
        ITearOffMenu(owner, kShotPaletteWIND);
        grid = new ColourGrid;
        grid->IGridSelector(window, this, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, 0, 102, 2, 3, 24, 24);
        menuPane = grid;
    }
    ColourGrid* grid = nullptr;
};

class TopOwner : public CDirectorOwner {};

TEST(TearOffOnScreen, DraggingThePaletteMenuAwayTearsItOffIntoItsWindow) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    host::SdlDisplay frame;
    ASSERT_TRUE(testsupport::StartSdlScreen(frame, kTearOffShotWidth, kTearOffShotHeight)) << frame.Error();
    const std::string path = testsupport::TempPath("tearoff-onscreen.rsrc");
    std::remove(path.c_str());
    ASSERT_EQ(CreateResFileAtPath(path), noErr);
    int16_t file = OpenResFileAtPath(path, 3);
    {
        // The palette's 'WIND' as it is in memory: bounds, procID, visible, goAway, refCon, title.
        std::vector<unsigned char> b(18);
        const Rect bounds{260, 380, 309, 451};   // content 71 by 47: the grid
        const int16_t procID = documentProc, visible = 0, goAway = 1;
        std::memcpy(&b[0], &bounds, 8);
        std::memcpy(&b[8], &procID, 2);
        std::memcpy(&b[10], &visible, 2);
        std::memcpy(&b[12], &goAway, 2);
        const char* title = "\x07" "Colours";
        b.insert(b.end(), title, title + 8);
        b.push_back(0);
        Handle h = NewHandle(static_cast<Size>(b.size()));
        std::memcpy(*h, b.data(), b.size());
        AddResource(h, 'WIND', kShotPaletteWIND, nullptr);
        CloseResFile(file);
        file = OpenResFileAtPath(path, 3);
    }
    InitMenus();
    auto* owner = new TopOwner;
    owner->IDirectorOwner(nullptr);
    gGopher = owner;
    auto* desktop = new CFWDesktop;
    gDesktop = desktop;
    desktop->IFWDesktop(owner);
    gDecorator = new CDecorator;
    gDecorator->IDecorator();

    auto* palette = new TearOffShotPalette;
    palette->IPalette(owner);
    auto* mdef = new CPopSelectorMDEF;
    mdef->IPopSelectorMDEF(kShotPaletteMDEF, palette->grid, palette);
    MenuHandle menu = NewMenu(kShotPaletteMenu, reinterpret_cast<const unsigned char*>("\x07" "Colours"));
    SetMenuDefID(menu, kShotPaletteMDEF);
    InsertMenu(menu, hierMenu);

    // Press over cell 2 of the menu that opens at (100, 120), drag 100 pixels right and
    // 40 down, let go there.
    const int16_t left = 100, top = 120;
    const int pressH = left + 30, pressV = top + 10;
    testsupport::PushMouse(frame, SDL_MOUSEMOTION, pressH, pressV);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, pressH, pressV);
    for (int step = 1; step <= 5; ++step)
        testsupport::PushMouse(frame, SDL_MOUSEMOTION, pressH + step * 20, pressV + step * 8);
    testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, pressH + 100, pressV + 40);
    // The press reaches the event state before the menu opens, as a click on a palette
    // button would.
    const uint32_t until = TickCount() + 5 * 60;
    while (!Button() && TickCount() < until) host::Display().WaitForEvent(10);
    ASSERT_TRUE(Button());
    const int32_t chosen = PopUpMenuSelect(menu, top, left, 1);
    EXPECT_EQ(chosen, 0);   // torn off, nothing chosen
    ASSERT_EQ(CountUrgentChores(), 1);
    EXPECT_EQ(palette->tornOffPoint.h, pressH + 100);
    EXPECT_EQ(palette->tornOffPoint.v, pressV + 40);
    PerformUrgentChores();
    ASSERT_TRUE(palette->window->visible);

    // The palette window shows the grid.
    CView::ForceNextPrepare();
    palette->grid->Prepare();
    Rect all{};
    palette->grid->FrameToWindR(&palette->grid->frame, &all);
    palette->grid->DrawAll(&all);
    events::PresentScreen(true);
    std::vector<uint32_t> shown;
    ASSERT_TRUE(frame.ReadShown(shown));
    const std::string shot = testsupport::ScreenshotPath("tearoff-palette.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    auto at = [&](int h, int v) { return shown[static_cast<size_t>(v * kTearOffShotWidth + h)] & 0xFFFFFF; };
    const Rect content = (**reinterpret_cast<WindowPeek>(palette->GetMacWindow())->contRgn).rgnBBox;
    EXPECT_EQ(content.left, 380);
    EXPECT_EQ(content.top, 260);
    for (int item = 1; item <= 6; ++item) {
        SCOPED_TRACE(item);
        const int row = (item - 1) / 3, column = (item - 1) % 3;
        const RGBColor& c = kColours[item - 1];
        const uint32_t expected = (uint32_t{c.red} >> 8) << 16 | (uint32_t{c.green} >> 8) << 8 | (c.blue >> 8);
        EXPECT_EQ(at(content.left + column * 24 + 12, content.top + row * 24 + 12), expected);
    }
    EXPECT_EQ(at(content.left + 23, content.top + 5), 0u);   // the grid line between cells 1 and 2
    // The window's frame just outside its content, and the title bar above it.
    EXPECT_EQ(at(content.left - 1, content.top + 10), 0u);
    int dark = 0;
    for (int h = content.left; h < content.right; ++h) dark += at(h, content.top - 10) < 0x404040;
    EXPECT_GT(dark, 0);
    // The menu is gone from the screen: what it covered is the desktop's again.
    EXPECT_NE(at(left + 12, top + 12), 0xFF0000u);

    DeleteMenu(kShotPaletteMenu);
    DisposeMenu(menu);
    mdef->Dispose();
    owner->Dispose();
    __ForgetObject(gDesktop);
    __ForgetObject(gDecorator);
    gGopher = nullptr;
    CView::ForceNextPrepare();
    CloseResFile(file);
    std::remove(path.c_str());
    host::SetDisplay(nullptr);
    frame.Close();
}

}  // namespace
#endif
