// app/tests/ToolsWindowOnScreenTest.cpp
// On the real display (SDL2 under Xvfb): the Tools window across the top beside the
// tank model's worksheet. The mouse picks the oval tool in the strip and drags an oval on
// the worksheet, then opens the colour palette from the strip's colour cell and picks a
// red in it, which the colour cell then shows. A screenshot is written and checked at
// pixels that only a working strip and palette can give. A second run presses on the
// colour cell and drags well away, which tears the palette off into its window, then
// drops the palette down again and lets go on its red.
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
#include "framework/windows/CDesktop.h"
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

constexpr int kToolsWindowFirstTurn = 30;
constexpr int kToolsWindowTurnsPerStep = 25;
// A pure red of the palette (colour table 1001): entry 35, grid item (35 mod 32) x 8 +
// 35 div 32 + 1.
constexpr int16_t kRedItem = 3 * 8 + 1 + 1;

struct ToolsWindowSeen {
    std::string shot;
    bool shotOk = false;
    int16_t toolAfterStripClick = 0;
    bool modelInFront = false;    // after the click on the strip: still the front window
    bool modelActive = false;     // and the active one
    int ovals = 0;
    int ovalInk = 0;              // dark pixels along the oval's middle line
    uint32_t stripPixel = 0;      // the strip's grey, between the rows
    uint32_t colourCell = 0;      // the middle of the colour cell after the pick
    uint32_t palettePick = 0;     // the picked cell of the palette on the screen
    bool paletteShown = false;
    RGBColor drawColor{};
} gToolsWindowSeen;

using testsupport::Dark;
uint32_t ToolsWindowPixel(Point g) { return testsupport::ScreenPixel(g); }

class ToolsChore : public CChore {
public:
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 0;
        ++turns_;
        doc_ = gActiveModelDoc;
        frame_ = dynamic_cast<host::SdlDisplay*>(&host::Display());
        if (doc_ == nullptr || doc_->pane == nullptr || frame_ == nullptr || gToolsDir == nullptr) return;
        if (turns_ < kToolsWindowFirstTurn || (turns_ - kToolsWindowFirstTurn) % kToolsWindowTurnsPerStep != 0) return;
        switch ((turns_ - kToolsWindowFirstTurn) / kToolsWindowTurnsPerStep) {
        case 0: Click(GridPoint(gToolsDir->toolsGrid, CellBoxOfTool(kToolOval))); break;
        case 1:
            gToolsWindowSeen.toolAfterStripClick = gDrawTool;
            gToolsWindowSeen.modelInFront = gDesktop->topWindow == doc_->window;   // the front document
            gToolsWindowSeen.modelActive = doc_->window->IsActive();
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
    Point PanePoint(Point local) { return testsupport::WorksheetToScreen(doc_, local); }
    void Drag(Point a, Point b) { testsupport::PushDrag(*frame_, a.h, a.v, b.h, b.v, 6); }
    void Click(Point a) { testsupport::PushClick(*frame_, a.h, a.v); }
    void Shoot() {
        events::PresentScreen(true);
        gToolsWindowSeen.shot = testsupport::ScreenshotPath("tools-window.png");
        gToolsWindowSeen.shotOk = WriteScreenPNG(gToolsWindowSeen.shot.c_str()) == noErr;
        CDrawList* list = doc_->worksheet->drawList;
        for (int32_t i = 1; i <= list->GetNumItems(); ++i) {
            CDrawObj* o = list->ObjectAt(i);
            if (o->kind != kDrawOval) continue;
            ++gToolsWindowSeen.ovals;
            const int16_t middle = static_cast<int16_t>((o->bounds.top + o->bounds.bottom) / 2);
            gToolsWindowSeen.ovalInk += Dark(ToolsWindowPixel(PanePoint(Point{middle, o->bounds.left}))) ||
                             Dark(ToolsWindowPixel(PanePoint(Point{middle, static_cast<int16_t>(o->bounds.left + 1)})));
            gToolsWindowSeen.ovalInk += Dark(ToolsWindowPixel(PanePoint(Point{middle, static_cast<int16_t>(o->bounds.right - 1)}))) ||
                             Dark(ToolsWindowPixel(PanePoint(Point{middle, static_cast<int16_t>(o->bounds.right - 2)})));
        }
        // Between the file and edit rows the strip shows its own grey.
        CPane* edit = reinterpret_cast<CPane*>(gToolsDir->editTools);
        edit->Prepare();
        Point gap{10, -4};
        LocalToGlobal(&gap);
        gToolsWindowSeen.stripPixel = ToolsWindowPixel(gap);
        const Rect cell = CellBoxOfTool(18);
        gToolsWindowSeen.colourCell = ToolsWindowPixel(GridPoint(gToolsDir->toolsGrid, Rect{static_cast<int16_t>(cell.top + 10), cell.left,
                                                                      static_cast<int16_t>(cell.bottom - 2), cell.right}));
        CColorGrid* grid = gToolsDir->colorDir->grid;
        gToolsWindowSeen.paletteShown = gToolsDir->colorDir->window->IsVisible();
        Rect box;
        grid->FindItemBox(kRedItem, &box);
        gToolsWindowSeen.palettePick = ToolsWindowPixel(GridPoint(grid, Rect{static_cast<int16_t>(box.top + 2), static_cast<int16_t>(box.left + 2),
                                                       static_cast<int16_t>(box.bottom - 2), static_cast<int16_t>(box.right - 2)}));
        gToolsWindowSeen.drawColor = gDrawColor;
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
    // The picks are the program's settings: the next test in this process starts from the
    // program's own (the arrow tool, black).
    gDrawTool = 1;
    gDrawColor = RGBColor{0, 0, 0};
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(gToolsWindowSeen.shotOk);
    std::printf("screenshot: %s\n", gToolsWindowSeen.shot.c_str());
    EXPECT_EQ(gToolsWindowSeen.toolAfterStripClick, kToolOval) << "a click on the strip's oval cell";
    EXPECT_TRUE(gToolsWindowSeen.modelInFront) << "the click left the model window in front";
    EXPECT_TRUE(gToolsWindowSeen.modelActive) << "and active";
    EXPECT_EQ(gToolsWindowSeen.ovals, 1) << "the drag made an oval";
    EXPECT_EQ(gToolsWindowSeen.ovalInk, 2) << "its outline at both sides";
    EXPECT_EQ(gToolsWindowSeen.stripPixel, 0xA8A8A8u) << "the strip's grey";
    EXPECT_TRUE(gToolsWindowSeen.paletteShown);
    EXPECT_EQ(gToolsWindowSeen.palettePick, 0xFF0000u) << "the palette shows its red";
    EXPECT_EQ(gToolsWindowSeen.colourCell, 0xFF0000u) << "the colour cell shows the pick";
    EXPECT_EQ(gToolsWindowSeen.drawColor.red, 0xFFFF);
    EXPECT_EQ(gToolsWindowSeen.drawColor.green, 0);
}

// The second run: the colour palette torn off the strip, then a red picked from its drop-down.
struct TearSeen {
    std::string shot;
    bool shotOk = false;
    bool tornOff = false;         // the palette's window after the first drag
    Point letGo{};                // where the first drag let go
    Point tornOffPoint{};
    Rect content{};               // the palette window's content on the screen
    uint32_t windowItem1 = 0;     // item 1 and the red item in the torn-off window
    uint32_t windowRed = 0;
    RGBColor item1{};
    Point menuRed{};              // where the red lay in the drop-down
    uint32_t afterMenu = 0;       // that place once the menu is gone
    uint32_t colourCell = 0;
    RGBColor drawColor{};
} gTear;

class TearChore : public CChore {
public:
    void Perform(int32_t* maxSleep) override {
        *maxSleep = 0;
        ++turns_;
        auto* frame = dynamic_cast<host::SdlDisplay*>(&host::Display());
        if (gActiveModelDoc == nullptr || frame == nullptr || gToolsDir == nullptr || gToolsDir->colorDir == nullptr) return;
        if (turns_ < kToolsWindowFirstTurn || (turns_ - kToolsWindowFirstTurn) % kToolsWindowTurnsPerStep != 0) return;
        CColorDir* palette = gToolsDir->colorDir;
        const Point cell = CellMiddle(kToolColorCell);
        const Point corner = gToolsDir->PaletteMenuCorner(kToolColorCell);
        switch ((turns_ - kToolsWindowFirstTurn) / kToolsWindowTurnsPerStep) {
        case 0: {
            // Well to the side of the drop-down and below its top: the tear region.
            int16_t width = 0, height = 0;
            palette->grid->GetLengths(&width, &height);
            const int16_t side = corner.h + width + 120 < ScreenWidth() ? static_cast<int16_t>(corner.h + width + 60)
                                                                        : static_cast<int16_t>(corner.h - 60);
            gTear.letGo = Point{static_cast<int16_t>(corner.v + 50), side};
            Drag(*frame, cell, gTear.letGo);
            break;
        }
        case 1: {
            gTear.tornOff = palette->window->IsVisible();
            gTear.tornOffPoint = palette->tornOffPoint;
            Rect box;
            palette->grid->FindItemBox(kRedItem, &box);
            gTear.menuRed = Point{static_cast<int16_t>(corner.v + (box.top + box.bottom) / 2),
                                  static_cast<int16_t>(corner.h + (box.left + box.right) / 2)};
            Drag(*frame, cell, gTear.menuRed);
            break;
        }
        case 2: {
            events::PresentScreen(true);
            gTear.shot = testsupport::ScreenshotPath("palette-torn-off.png");
            gTear.shotOk = WriteScreenPNG(gTear.shot.c_str()) == noErr;
            gTear.content = (**reinterpret_cast<WindowPeek>(palette->GetMacWindow())->contRgn).rgnBBox;
            gTear.windowItem1 = ItemPixel(palette->grid, 1);
            gTear.windowRed = ItemPixel(palette->grid, kRedItem);
            palette->grid->GetColorSelection(1, &gTear.item1);
            gTear.afterMenu = ToolsWindowPixel(gTear.menuRed);
            const Rect c = CellBox(kToolColorCell);
            gToolsDir->toolsGrid->Prepare();
            Point p{static_cast<int16_t>(c.top + 10), static_cast<int16_t>((c.left + c.right) / 2)};
            LocalToGlobal(&p);
            gTear.colourCell = ToolsWindowPixel(p);
            gTear.drawColor = gDrawColor;
            break;
        }
        default:
            if (gActiveModelDoc != nullptr) gActiveModelDoc->dirty = false;
            events::PostHighLevelEvent('aevt', 'quit');
            turns_ = 1 << 30;
            break;
        }
    }

private:
    static Rect CellBox(int16_t tool) {
        Rect box;
        gToolsDir->toolsGrid->FindItemBox(tool, &box);
        return box;
    }
    static Point CellMiddle(int16_t tool) {
        const Rect box = CellBox(tool);
        gToolsDir->toolsGrid->Prepare();
        Point p{static_cast<int16_t>((box.top + box.bottom) / 2), static_cast<int16_t>((box.left + box.right) / 2)};
        LocalToGlobal(&p);
        return p;
    }
    // The middle of an item of the palette's grid in its window, on the screen.
    static uint32_t ItemPixel(CColorGrid* grid, int16_t item) {
        Rect box;
        grid->FindItemBox(item, &box);
        grid->Prepare();
        Point p{static_cast<int16_t>((box.top + box.bottom) / 2), static_cast<int16_t>((box.left + box.right) / 2)};
        LocalToGlobal(&p);
        return ToolsWindowPixel(p);
    }
    // Pressed at `a`, moved in steps as a hand moves, let go at `b`.
    static void Drag(host::SdlDisplay& frame, Point a, Point b) { testsupport::PushDrag(frame, a.h, a.v, b.h, b.v, 8); }

    int turns_ = 0;
};

uint32_t ToolsWindowRgb(const RGBColor& c) { return uint32_t{c.red} >> 8 << 16 | uint32_t{c.green} >> 8 << 8 | c.blue >> 8; }

TEST(ToolsWindowOnScreen, ADragAwayFromTheColourCellTearsThePaletteOffAndItsDropDownPicks) {
    testsupport::XServer x;
    if (!x.Start()) GTEST_SKIP() << "no display and no Xvfb";
    testsupport::TempFolder home("tearscreen");
    const std::string tank = home.Path() + "/Tank.mok";
    std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", tank);
    setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.Path() + "/config").c_str(), 1);
    StartupSwitches switches;
    switches.documents = {tank};
    const testsupport::StoppedClock startUpClock;
    const int status = RunKorvanWindowed(BuiltProgramFolder(KORVAN_BUILD_DIR), switches, [](CKorvan2App* app) {
        events::ResumeRealClock();
        app->AssignIdleChore(new TearChore);
    });
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CONFIG_HOME");
    // The picks are the program's settings: the next test in this process starts from the
    // program's own (the arrow tool, black).
    gDrawTool = 1;
    gDrawColor = RGBColor{0, 0, 0};
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(gTear.shotOk);
    std::printf("screenshot: %s\n", gTear.shot.c_str());
    EXPECT_TRUE(gTear.tornOff) << "the drag away tore the palette off";
    EXPECT_EQ(gTear.tornOffPoint.h, gTear.letGo.h);
    EXPECT_EQ(gTear.tornOffPoint.v, gTear.letGo.v);
    EXPECT_FALSE(EmptyRect(&gTear.content));
    EXPECT_EQ(gTear.windowItem1, ToolsWindowRgb(gTear.item1)) << "the torn-off window shows the palette";
    EXPECT_EQ(gTear.windowRed, 0xFF0000u);
    EXPECT_EQ(gTear.colourCell, 0xFF0000u) << "the red let go on in the drop-down is the colour";
    EXPECT_EQ(gTear.drawColor.red, 0xFFFF);
    EXPECT_EQ(gTear.drawColor.green, 0);
    const bool underWindow = MacPtInRect(gTear.menuRed, &gTear.content);
    if (!underWindow) EXPECT_NE(gTear.afterMenu, 0xFF0000u) << "the drop-down is gone";
}

}  // namespace
