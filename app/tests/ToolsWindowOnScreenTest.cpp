// app/tests/ToolsWindowOnScreenTest.cpp
// On the real display (SDL2 under Xvfb): the Tools window across the top beside the
// tank model's worksheet. The mouse picks the oval tool in the strip and drags an oval on
// the worksheet, then opens the colour palette from the strip's colour cell and picks a
// red in it, which the colour cell then shows. A screenshot is written and checked at
// pixels that only a working strip and palette can give.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "app/WindowedStart.h"
#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/DrawTools.h"
#include "draw/tools/CColorDir.h"
#include "draw/tools/CToolsDir.h"
#include "examples/SampleProgram.h"
#include "framework/core/CChore.h"
#include "framework/windows/CWindow.h"
#include "host/display/DisplayBackend.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/DrawColor.h"
#include "testsupport/EventTurns.h"
#include "testsupport/SdlInput.h"
#include "testsupport/TempPath.h"
#include "testsupport/WindowedProgram.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int kFirstTurn = 30;
constexpr int kTurnsPerStep = 25;
// A pure red of the palette (colour table 1001): entry 35, grid item (35 mod 32) x 8 +
// 35 div 32 + 1.
constexpr int16_t kRedItem = 3 * 8 + 1 + 1;

struct Seen {
    std::string shot;
    bool shotOk = false;
    int16_t toolAfterStripClick = 0;
    int ovals = 0;
    int ovalInk = 0;              // dark pixels along the oval's middle line
    uint32_t stripPixel = 0;      // the strip's grey, between the rows
    uint32_t colourCell = 0;      // the middle of the colour cell after the pick
    uint32_t palettePick = 0;     // the picked cell of the palette on the screen
    bool paletteShown = false;
    RGBColor drawColor{};
} gSeen;

uint32_t Pixel(Point g) { return ScreenPixels()[g.v * ScreenWidth() + g.h] & 0xFFFFFF; }
bool Dark(uint32_t p) { return ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60; }

class ToolsChore : public CChore {
public:
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 0;
        ++turns_;
        doc_ = gActiveModelDoc;
        frame_ = dynamic_cast<host::SdlDisplay*>(&host::Display());
        if (doc_ == nullptr || doc_->pane == nullptr || frame_ == nullptr || gToolsDir == nullptr) return;
        if (turns_ < kFirstTurn || (turns_ - kFirstTurn) % kTurnsPerStep != 0) return;
        switch ((turns_ - kFirstTurn) / kTurnsPerStep) {
        case 0: Click(GridPoint(gToolsDir->toolsGrid, CellBoxOfTool(kToolOval))); break;
        case 1:
            gSeen.toolAfterStripClick = gDrawTool;
            Drag(PanePoint(Point{330, 60}), PanePoint(Point{380, 160}));
            break;
        case 2: Click(GridPoint(gToolsDir->toolsGrid, CellBoxOfTool(18))); break;   // the colour cell
        case 3: {
            CColorGrid* grid = gToolsDir->colorDir->grid;
            Rect box;
            grid->FindItemBox(kRedItem, &box);
            Click(GridPoint(grid, box));
            break;
        }
        case 4: Shoot(); break;
        default: Quit(); break;
        }
    }

private:
    static Rect CellBoxOfTool(int16_t tool) {
        Rect box;
        gToolsDir->toolsGrid->FindItemBox(tool, &box);
        return box;
    }
    // The global middle of a box of a pane.
    static Point GridPoint(CPane* pane, Rect box) {
        pane->Prepare();
        Point p{static_cast<int16_t>((box.top + box.bottom) / 2), static_cast<int16_t>((box.left + box.right) / 2)};
        LocalToGlobal(&p);
        return p;
    }
    Point PanePoint(Point local) {
        const LongPt framePt = {local.v, local.h};
        Point wind;
        doc_->pane->Prepare();
        doc_->pane->FrameToWind(&framePt, &wind);
        doc_->window->Prepare();
        LocalToGlobal(&wind);
        return wind;
    }
    void Drag(Point a, Point b) {
        testsupport::PushMouse(*frame_, SDL_MOUSEMOTION, a.h, a.v);
        testsupport::PushMouse(*frame_, SDL_MOUSEBUTTONDOWN, a.h, a.v);
        for (int k = 1; k <= 6; ++k)
            testsupport::PushMouse(*frame_, SDL_MOUSEMOTION, a.h + (b.h - a.h) * k / 6, a.v + (b.v - a.v) * k / 6);
        testsupport::PushMouse(*frame_, SDL_MOUSEBUTTONUP, b.h, b.v);
    }
    void Click(Point a) {
        testsupport::PushMouse(*frame_, SDL_MOUSEMOTION, a.h, a.v);
        testsupport::PushMouse(*frame_, SDL_MOUSEBUTTONDOWN, a.h, a.v);
        testsupport::PushMouse(*frame_, SDL_MOUSEBUTTONUP, a.h, a.v);
    }
    void Shoot() {
        events::PresentScreen(true);
        gSeen.shot = testsupport::ScreenshotPath("tools-window.png");
        gSeen.shotOk = WriteScreenPNG(gSeen.shot.c_str()) == noErr;
        CDrawList* list = doc_->worksheet->drawList;
        for (int32_t i = 1; i <= list->GetNumItems(); ++i) {
            CDrawObj* o = list->ObjectAt(i);
            if (o->kind != kDrawOval) continue;
            ++gSeen.ovals;
            const int16_t middle = static_cast<int16_t>((o->bounds.top + o->bounds.bottom) / 2);
            gSeen.ovalInk += Dark(Pixel(PanePoint(Point{middle, o->bounds.left}))) ||
                             Dark(Pixel(PanePoint(Point{middle, static_cast<int16_t>(o->bounds.left + 1)})));
            gSeen.ovalInk += Dark(Pixel(PanePoint(Point{middle, static_cast<int16_t>(o->bounds.right - 1)}))) ||
                             Dark(Pixel(PanePoint(Point{middle, static_cast<int16_t>(o->bounds.right - 2)})));
        }
        // Between the file and edit rows the strip shows its own grey.
        CPane* edit = reinterpret_cast<CPane*>(gToolsDir->editTools);
        edit->Prepare();
        Point gap{10, -4};
        LocalToGlobal(&gap);
        gSeen.stripPixel = Pixel(gap);
        const Rect cell = CellBoxOfTool(18);
        gSeen.colourCell = Pixel(GridPoint(gToolsDir->toolsGrid, Rect{static_cast<int16_t>(cell.top + 10), cell.left,
                                                                      static_cast<int16_t>(cell.bottom - 2), cell.right}));
        CColorGrid* grid = gToolsDir->colorDir->grid;
        gSeen.paletteShown = gToolsDir->colorDir->window->IsVisible();
        Rect box;
        grid->FindItemBox(kRedItem, &box);
        gSeen.palettePick = Pixel(GridPoint(grid, Rect{static_cast<int16_t>(box.top + 2), static_cast<int16_t>(box.left + 2),
                                                       static_cast<int16_t>(box.bottom - 2), static_cast<int16_t>(box.right - 2)}));
        gSeen.drawColor = gDrawColor;
    }
    void Quit() {
        if (gActiveModelDoc != nullptr) gActiveModelDoc->dirty = false;
        events::PostHighLevelEvent('aevt', 'quit');
        turns_ = 1 << 30;
    }

    int turns_ = 0;
    CWorkShtDoc* doc_ = nullptr;
    host::SdlDisplay* frame_ = nullptr;
};

TEST(ToolsWindowOnScreen, StripPicksATooAndATornOffPalettePicksAColour) {
    testsupport::WindowedProgram program("toolsscreen");
    if (!program.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    const std::string tank = program.CopyTank();
    StartupSwitches switches;
    switches.documents = {tank};
    const int status = program.Run(switches, [](CKorvan2App* app) {
        app->AssignIdleChore(new ToolsChore);
    });
    gDrawTool = 1;
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(gSeen.shotOk);
    std::printf("screenshot: %s\n", gSeen.shot.c_str());
    EXPECT_EQ(gSeen.toolAfterStripClick, kToolOval) << "a click on the strip's oval cell";
    EXPECT_EQ(gSeen.ovals, 1) << "the drag made an oval";
    EXPECT_EQ(gSeen.ovalInk, 2) << "its outline at both sides";
    EXPECT_EQ(gSeen.stripPixel, 0xA8A8A8u) << "the strip's grey";
    EXPECT_TRUE(gSeen.paletteShown);
    EXPECT_EQ(gSeen.palettePick, 0xFF0000u) << "the palette shows its red";
    EXPECT_EQ(gSeen.colourCell, 0xFF0000u) << "the colour cell shows the pick";
    EXPECT_EQ(gSeen.drawColor.red, 0xFFFF);
    EXPECT_EQ(gSeen.drawColor.green, 0);
}

}  // namespace
