// The Tools window, headless: its cells and tools, the modes that windows set, clicks on
// the tool grid and the button rows as the desktop hands them over, and the colour and
// pattern palettes with the globals their picks set.
#include <gtest/gtest.h>

#include <vector>

#include "draw/DrawTools.h"
#include "draw/tools/CButtonToolsGrid.h"
#include "draw/tools/CColorDir.h"
#include "draw/tools/CPatternsDir.h"
#include "draw/tools/CToolsDir.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/tests/WindowTestSupport.h"
#include "shell/DrawColor.h"
#include "shell/ResourceSwap.h"
#include "shell/ShellGlue.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/sound/Sound.h"

namespace {

// The window above the Tools window: whether a run goes on or the model is locked.
class FakeHost : public DrawHost {
public:
    Boolean Simulating() override { return simulating; }
    Boolean ActiveModelLocked() override { return locked; }
    Boolean simulating = false;
    Boolean locked = false;
};

// The gopher: records the commands it gets and enables the run command.
class Gopher : public CBureaucrat {
public:
    void DoCommand(int32_t theCommand) override { commands.push_back(theCommand); }
    void UpdateMenus() override { gBartender->EnableCmd(6000); }
    std::vector<int32_t> commands;
};

int32_t ToolCommand(int16_t tool) { return -(102 * 65536 + tool); }

class ToolsWindow : public windowtest::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        InitMenus();
        InstallResourceSwap();
        SetDrawHost(host_);
        bar_ = new CBartender;
        gBartender = bar_;
        bar_->IBartender(128);
        gopher_ = new Gopher;
        gopher_->IBureaucrat(nullptr);
        gDrawTool = 1;
        gDrawColor = RGBColor{0, 0, 0};
        auto* tools = new CToolsDir;
        tools->IToolsDir(owner_);
        tools_ = tools;
        gGopher = gopher_;
        tools_->window->Update();   // the window's first update
    }
    void TearDown() override {
        gGopher = owner_;
        gopher_->Dispose();
        bar_->Dispose();
        gBartender = nullptr;
        ResetDrawHost();
        DesktopTest::TearDown();
        EXPECT_EQ(gToolsDir, nullptr);   // disposed with the application's directors
    }
    // A click at the middle of an item's box of a grid, as the desktop gets it.
    void ClickItem(CGridSelector* grid, int16_t item) {
        grid->Prepare();
        Rect box;
        grid->FindItemBox(item, &box);
        LongRect frame;
        grid->QDToFrameR(&box, &frame);
        Rect wind;
        grid->FrameToWindR(&frame, &wind);
        Point p{static_cast<int16_t>((wind.top + wind.bottom) / 2), static_cast<int16_t>((wind.left + wind.right) / 2)};
        grid->GetTCLWindow()->Prepare();
        LocalToGlobal(&p);
        EventRecord e = Down(p.h, p.v);
        gDesktop->DispatchClick(&e);
    }
    // The screen pixel of a tool's cell a few pixels below its top, at its middle or
    // `right` pixels from its left.
    uint32_t CellPixel(int16_t tool, int16_t down, int16_t right = -1) {
        CToolsGrid* grid = tools_->toolsGrid;
        grid->Prepare();
        Rect box;
        grid->FindItemBox(tool, &box);
        Point p{static_cast<int16_t>(box.top + down),
                static_cast<int16_t>(right < 0 ? (box.left + box.right) / 2 : box.left + right)};
        LocalToGlobal(&p);
        return ScreenPixels()[p.v * ScreenWidth() + p.h] & 0xFFFFFF;
    }
    // Pixels of a tool's cell that are not white.
    int CellInk(int16_t tool) {
        CToolsGrid* grid = tools_->toolsGrid;
        grid->Prepare();
        Rect box;
        grid->FindItemBox(tool, &box);
        Point tl{box.top, box.left};
        LocalToGlobal(&tl);
        int ink = 0;
        // The cells' last line lies below the pane: the grid's height leaves it out.
        for (int v = tl.v; v < tl.v + (box.bottom - box.top) - 1; ++v)
            for (int h = tl.h; h < tl.h + (box.right - box.left); ++h)
                ink += (ScreenPixels()[v * ScreenWidth() + h] & 0xFFFFFF) != 0xFFFFFF;
        return ink;
    }
    void Redraw() {
        CToolsGrid* grid = tools_->toolsGrid;
        grid->Prepare();
        Rect all;
        LongToQDRect(&grid->frame, &all);
        grid->Draw(&all);
    }

    testsupport::ProgramResourcesFirst program_;
    FakeHost host_;
    CBartender* bar_ = nullptr;
    Gopher* gopher_ = nullptr;
    CToolsDir* tools_ = nullptr;
};

TEST(ToolCells, MapBothWays) {
    struct Case {
        int16_t cell, tool;
    };
    const Case cases[] = {{1, 1}, {2, 2}, {3, 17}, {4, 3}, {5, 18}, {6, 19}, {7, 4}, {14, 11}, {15, 12}, {19, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.cell);
        EXPECT_EQ(ToolOfCell(c.cell), c.tool);
        EXPECT_EQ(CellOfTool(c.tool), c.cell);
    }
    EXPECT_EQ(ToolOfCell(0), 0);
    EXPECT_EQ(ToolOfCell(20), 0);
}

TEST(ToolCells, AvailabilityDuringARunAndBySwitch) {
    ToolSwitches all{true, true, true, true, true};
    for (int16_t tool = 1; tool <= 19; ++tool) {
        SCOPED_TRACE(tool);
        EXPECT_EQ(ToolAvailable(all, tool, true), tool == 1 || tool == 17);
        EXPECT_TRUE(ToolAvailable(all, tool, false));
    }
    const ToolSwitches none{false, false, false, false, false};
    for (int16_t tool = 1; tool <= 19; ++tool) {
        SCOPED_TRACE(tool);
        // The pointer and the colour and pattern cells stay; every switch takes its tools.
        EXPECT_EQ(ToolAvailable(none, tool, false), tool == 1 || tool == 18 || tool == 19);
    }
}

TEST_F(ToolsWindow, StripUnderTheMenuBarWithRoomLeftForIt) {
    EXPECT_EQ(gToolsDir, tools_);
    EXPECT_EQ(gToolsDirHeight, 25);
    const Rect s = windowtest::Structure(tools_->window);
    EXPECT_GE(s.top, GetMBarHeight());
    EXPECT_LT(s.top, GetMBarHeight() + 5);
    const Rect port = tools_->window->GetMacPort()->portRect;
    EXPECT_EQ(port.right - port.left, 640) << "as wide as the desktop";
    EXPECT_EQ(port.bottom - port.top, 25);
    // The rows lie left to right with 8 pixels between them, then the tools.
    EXPECT_EQ(tools_->fileTools->horizEncl, 0);
    EXPECT_EQ(tools_->editTools->horizEncl, 104 + 8);
    EXPECT_EQ(tools_->runTools->horizEncl, 2 * 104 + 16);
    EXPECT_EQ(tools_->toolsGrid->horizEncl, 3 * 104 + 24);
    // The colour cell shows the drawing colour: black here, under a stripe of red, yellow
    // and blue dashes.
    EXPECT_EQ(CellPixel(18, 12), 0x000000u);
    EXPECT_EQ(CellPixel(18, 2, 3), 0xFF0000u);
    EXPECT_EQ(CellPixel(18, 2, 8), 0xFFFF00u);
    EXPECT_EQ(CellPixel(18, 2, 13), 0x0000FFu);
    EXPECT_EQ(gPatternID, 1);
}

TEST_F(ToolsWindow, ClickingAToolChoosesItAndTellsTheGopher) {
    ClickItem(tools_->toolsGrid, 5);   // rectangle
    EXPECT_EQ(gDrawTool, 5);
    EXPECT_EQ(tools_->toolsGrid->GetSelection(), 5);
    ASSERT_EQ(gopher_->commands.size(), 1u);
    EXPECT_EQ(gopher_->commands[0], ToolCommand(5));
    // The chosen tool shows its chosen picture: inverted, dark in the middle of the cell.
    EXPECT_NE(CellPixel(5, 2), 0xFFFFFFu);
    ClickItem(tools_->toolsGrid, 5);   // the same tool again sends nothing
    EXPECT_EQ(gopher_->commands.size(), 1u);
}

TEST_F(ToolsWindow, DuringARunOnlyThePointerAndOperatingToolAnswer) {
    host_.simulating = true;
    Redraw();
    ClickItem(tools_->toolsGrid, 7);
    EXPECT_EQ(gDrawTool, 1);
    EXPECT_TRUE(gopher_->commands.empty());
    EXPECT_EQ(CellInk(7), 0);     // the oval tool is not drawn
    EXPECT_GT(CellInk(18), 50);   // the colour cell still is
    ClickItem(tools_->toolsGrid, 17);
    EXPECT_EQ(gDrawTool, 17);
    host_.simulating = false;
    Redraw();
    EXPECT_GT(CellInk(7), 20);
}

TEST_F(ToolsWindow, ModesSetTheToolsWindowsOffer) {
    struct Case {
        const char* name;
        void (CToolsDir::*mode)();
        int16_t toolBefore, toolAfter;
        bool drawing, connectors, arrow2;
    };
    const Case cases[] = {
        {"worksheet", &CToolsDir::WorkshtMode, 5, 5, true, false, true},
        {"hierarchical structure", &CToolsDir::HStructureMode, 14, 14, true, true, true},
        {"dialog keeps the operating tool", &CToolsDir::DlgBoxMode, 17, 17, false, false, false},
        {"dialog drops a drawing tool", &CToolsDir::DlgBoxMode, 5, 1, false, false, false},
        {"notebook", &CToolsDir::NotebookMode, 7, 1, true, false, false},
        {"structure", &CToolsDir::StructureMode, 17, 1, true, true, false},
        {"dialog editor", &CToolsDir::DlgEditMode, 17, 1, false, false, false},
        {"no drawing", &CToolsDir::NoDrawMode, 3, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tools_->WorkshtMode();
        tools_->SelectTool(c.toolBefore);
        (tools_->*c.mode)();
        EXPECT_EQ(gDrawTool, c.toolAfter);
        EXPECT_EQ(tools_->toolsGrid->GetSelection(), c.toolAfter);
        EXPECT_EQ(tools_->switches.drawing, c.drawing);
        EXPECT_EQ(tools_->switches.connectors, c.connectors);
        EXPECT_EQ(tools_->switches.arrow2, c.arrow2);
    }
}

TEST_F(ToolsWindow, ALockedModelKeepsTheNoDrawingModeUntilUnlocked) {
    tools_->SelectTool(6);
    host_.locked = true;
    tools_->NoDrawMode();
    tools_->WorkshtMode();   // another window of the locked model comes forward
    EXPECT_FALSE(tools_->switches.drawing);
    EXPECT_EQ(gDrawTool, 1);
    host_.locked = false;
    tools_->WorkshtMode();
    EXPECT_TRUE(tools_->switches.drawing);
}

TEST_F(ToolsWindow, ColourCellOpensThePaletteEvenWithDrawingOff) {
    tools_->DlgBoxMode();
    Redraw();
    EXPECT_EQ(CellInk(18), 0);   // drawn empty
    ASSERT_NE(tools_->colorDir, nullptr);
    EXPECT_FALSE(tools_->colorDir->window->IsVisible());
    ClickItem(tools_->toolsGrid, 18);
    EXPECT_TRUE(tools_->colorDir->window->IsVisible());
    EXPECT_TRUE(gopher_->commands.empty());
    // Closing the palette hides it; it lives on.
    tools_->colorDir->CloseWind(tools_->colorDir->window);
    EXPECT_FALSE(tools_->colorDir->window->IsVisible());
}

TEST_F(ToolsWindow, ColourPicksReachTheGopherAndTheColourCell) {
    CColorDir* palette = tools_->colorDir;
    ASSERT_NE(palette, nullptr);
    tools_->ShowColorPalette();
    ClickItem(palette->grid, 2);   // palette entry 32
    ASSERT_EQ(gopher_->commands.size(), 1u);
    EXPECT_EQ(gopher_->commands[0], -(3100 * 65536 + 2));
    RGBColor c{};
    tools_->GetCmdColor(gopher_->commands[0], &c);
    const RGBColor& expected = gRGBColors[2];
    EXPECT_EQ(c.red, expected.red);
    EXPECT_EQ(c.green, expected.green);
    EXPECT_EQ(c.blue, expected.blue);
    EXPECT_EQ(tools_->CurrentColorIndex(), 2);
}

TEST_F(ToolsWindow, ColourPaletteMapsItemsAndPicksTheNearestColour) {
    struct Case {
        int16_t item, entry;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 32}, Case{9, 1}, Case{256, 255}, Case{10, 33}}) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(PaletteEntryOfItem(c.item), c.entry);
        EXPECT_EQ(ItemOfPaletteEntry(c.entry), c.item);
    }
    CColorGrid* grid = tools_->colorDir->grid;
    const RGBColor* entries = reinterpret_cast<const RGBColor*>(*grid->GetPaletteHandle());
    tools_->SelectColor(entries[33]);
    EXPECT_EQ(grid->GetSelection(), 10);
    RGBColor item5{};
    tools_->GetCmdColor(-(3100 * 65536 + 5), &item5);
    EXPECT_EQ(item5.red, entries[PaletteEntryOfItem(5)].red);
    EXPECT_EQ(item5.blue, entries[PaletteEntryOfItem(5)].blue);
    // A colour between two entries takes the nearer; a tie the lower entry.
    const RGBColor pair[2] = {{0, 0, 0}, {0x1000, 0x1000, 0x1000}};
    EXPECT_EQ(NearestEntry(pair, 2, RGBColor{0x0C00, 0x0C00, 0x0C00}), 1);
    EXPECT_EQ(NearestEntry(pair, 2, RGBColor{0x0800, 0x0800, 0x0800}), 0);
    EXPECT_EQ(gRGBColors[0].red, 0);
}

TEST_F(ToolsWindow, PatternPicksSetTheCurrentPattern) {
    CPatternsDir* palette = tools_->patternsDir;
    tools_->ShowPatternPalette();
    EXPECT_TRUE(palette->window->IsVisible());
    ClickItem(palette->grid, 10);
    EXPECT_EQ(gPatternID, 10);
    EXPECT_EQ(std::memcmp(&gPattern, PaletteEntry(10), sizeof(Pattern)), 0);
    // The quick patterns' item 4 takes the pick.
    EXPECT_EQ(PatternNumberOf(tools_->patsGrid, 4), 10);
    EXPECT_EQ(tools_->patsGrid->GetSelection(), 4);
    ASSERT_FALSE(gopher_->commands.empty());
    EXPECT_EQ(gopher_->commands.back(), -(73 * 65536 + 10));
    // A pattern the quick patterns show already selects its first cell there.
    ClickItem(palette->grid, 3);
    EXPECT_EQ(gPatternID, 3);
    EXPECT_EQ(tools_->patsGrid->GetSelection(), 2);
}

TEST_F(ToolsWindow, SelectingAPatternNumberNeitherGridHasLeavesNone) {
    tools_->SelectPatternID(99);
    EXPECT_EQ(gPatternID, 0);
    EXPECT_EQ(tools_->patsGrid->GetSelection(), 0);
    // A number only the palette has: the palette sets it.
    tools_->SelectPatternID(30);
    EXPECT_EQ(tools_->patsGrid->GetSelection(), 0);
    EXPECT_EQ(gPatternID, 30);
    EXPECT_EQ(std::memcmp(&gPattern, PaletteEntry(30), sizeof(Pattern)), 0);
}

TEST_F(ToolsWindow, QuickPatternsPaletteCellOpensThePaletteOnly) {
    const int16_t before = gPatternID;
    tools_->patsGrid->DoClick(Point{8, static_cast<int16_t>(7 * 16 + 8)}, 0, 0);
    EXPECT_TRUE(tools_->patternsDir->window->IsVisible());
    EXPECT_EQ(gPatternID, before);
}

TEST_F(ToolsWindow, ButtonsSendTheirCommandOnlyWhenItsMenuItemIsEnabled) {
    const int32_t beeps = SysBeepCount();
    ClickItem(tools_->fileTools, 3);   // save: disabled with no document
    EXPECT_EQ(SysBeepCount(), beeps + 1);
    EXPECT_TRUE(gopher_->commands.empty());
    const uint32_t start = TickCount();
    ClickItem(tools_->runTools, 2);    // run simulation
    ASSERT_EQ(gopher_->commands.size(), 1u);
    EXPECT_EQ(gopher_->commands[0], 6000);
    EXPECT_GE(TickCount() - start, 4u);   // shown pressed first
    EXPECT_EQ(tools_->runTools->GetSelection(), 0);   // and released
    EXPECT_EQ(SysBeepCount(), beeps + 1);
}

TEST_F(ToolsWindow, ButtonRowsNameTheirCommands) {
    struct Case {
        CButtonToolsGrid* row;
        int32_t commands[4];
    };
    const Case cases[] = {{tools_->fileTools, {2, 3, 5, 9}},
                          {tools_->editTools, {18, 19, 20, 16}},
                          {tools_->runTools, {1401, 6000, 6002, 30000}}};
    for (const Case& c : cases)
        for (int16_t item = 1; item <= 4; ++item) EXPECT_EQ(c.row->GetCommandFromItem(item), c.commands[item - 1]);
    EXPECT_EQ(tools_->runTools->GetCommandFromItem(5), 0);
}

}  // namespace
