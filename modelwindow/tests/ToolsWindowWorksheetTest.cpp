// The Tools window with the tank model's worksheet, driven by scripted clicks where a
// person clicks: each tool chosen in the strip draws its kind on the worksheet, the text
// tool types a text, the window's activation and lock set the tools offered, and a slider
// placed from the Model menu's Controls drives a block in a run.
#include <cstring>
#include <filesystem>

#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/DrawTools.h"
#include "draw/tools/CColorDir.h"
#include "draw/tools/CPatternsDir.h"
#include "draw/tools/CToolsDir.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CTextEdBox.h"
#include "framework/windows/CFWDesktop.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/NetRec2.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/controls/ControlBlocks.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "shell/DrawColor.h"
#include "shell/ShellGlue.h"
#include "draw/tools/CButtonToolsGrid.h"
#include "toolbox/windows/Windows.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int16_t kSliderCommand = 1301, kMeterCommand = 1303, kLockCommand = 2028;

class ToolsOnWorksheet : public ModelWindow {
protected:
    void SetUp() override {
        ModelWindow::SetUp();
        gDrawTool = 1;
        doc_ = OpenTank();
        ASSERT_NE(doc_, nullptr);
        ASSERT_NE(gToolsDir, nullptr) << "the program makes its Tools window at start";
        pane_ = doc_->pane;
        ws_ = doc_->worksheet;
        doc_->window->Select();
        Pump();
    }
    void TearDown() override {
        gDrawTool = 1;
        if (doc_ != nullptr) doc_->dirty = false;
        ModelWindow::TearDown();
    }
    void Pump() {
        for (int i = 0; i < 300 && host::Headless().Pending() > 0; ++i) app_->Process1Event();
        for (int i = 0; i < 5; ++i) app_->Process1Event();
    }
    // The global middle of a tool's cell of the strip.
    Point CellCentre(int16_t tool) {
        CToolsGrid* grid = gToolsDir->toolsGrid;
        grid->Prepare();
        Rect box;
        grid->FindItemBox(tool, &box);
        Point p{static_cast<int16_t>((box.top + box.bottom) / 2), static_cast<int16_t>((box.left + box.right) / 2)};
        LocalToGlobal(&p);
        return p;
    }
    // A click on a tool's cell of the strip.
    void ClickTool(int16_t tool) {
        const Point p = CellCentre(tool);
        host::Headless().PostClick(p.h, p.v);
        Pump();
    }
    Point Global(Point local) {
        pane_->Prepare();
        LocalToGlobal(&local);
        return local;
    }
    void Drag(Point from, Point to) {
        const Point a = Global(from), b = Global(to);
        gLastViewHit = nullptr;
        host::Headless().PostMouseMove(a.h, a.v);
        host::Headless().PostDrag(a.h, a.v, b.h, b.v, 6);
        Pump();
    }
    // A place in view where nothing lies within 40 pixels.
    Point EmptyPoint() {
        for (int16_t v = 60; v < 300; v += 10)
            for (int16_t h = 40; h < 400; h += 10) {
                bool clear = true;
                for (int16_t dv = -40; dv <= 40 && clear; dv += 5)
                    for (int16_t dh = -40; dh <= 80 && clear; dh += 5) {
                        CWorkShtObj* o = nullptr;
                        uint8_t con;
                        NetRec2 w;
                        clear = ws_->WhatMod(true, Point{int16_t(v + dv), int16_t(h + dh)}, &o, &con, &w, nullptr) == 0;
                    }
                if (clear) return Point{v, h};
            }
        ADD_FAILURE() << "no empty place";
        return Point{0, 0};
    }
    bool Enabled(int32_t command) {
        gBartender->UpdateAllMenus();
        int16_t menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        return menu != nullptr && ((*menu)->enableFlags & (1u << item)) != 0;
    }

    CWorkShtDoc* doc_ = nullptr;
    CWorkShtPane* pane_ = nullptr;
    CWorkSht* ws_ = nullptr;
};

TEST_F(ToolsOnWorksheet, EachDrawingToolChosenInTheStripDrawsItsKind) {
    const int16_t tools[] = {kToolRect, kToolRndRect, kToolOval, kToolLine, kToolStraightLine};
    int16_t top = 40;
    for (int16_t tool : tools) {
        SCOPED_TRACE(testing::Message() << "tool " << tool);
        ClickTool(tool);
        ASSERT_EQ(gDrawTool, tool);
        EXPECT_TRUE(doc_->window->IsActive()) << "the strip leaves the model window active";
        const int32_t before = ws_->drawList->GetNumItems();
        Drag(Point{top, 300}, Point{static_cast<int16_t>(top + 30), 370});
        ASSERT_EQ(ws_->drawList->GetNumItems(), before + 1);
        EXPECT_EQ(ws_->drawList->ObjectAt(before + 1)->kind, tool);
        // The strip shows the drawing arrow again.
        EXPECT_EQ(gDrawTool, kToolDrawArrow);
        EXPECT_EQ(gToolsDir->toolsGrid->GetSelection(), kToolDrawArrow);
        top = static_cast<int16_t>(top + 40);
    }
}

// Clicks in the Tools window never take the model window's place as the front document;
// and only the file row's open and save buttons activate the Tools window, which brings it
// in front of the other floating windows (here the colour palette). The save button's
// command still reaches the model.
TEST_F(ToolsOnWorksheet, OnlyTheOpenAndSaveButtonsActivateTheToolsWindow) {
    WindowPtr tools = gToolsDir->window->GetMacPort();
    ASSERT_EQ(gToolsHWND, tools) << "the Tools window is recorded when it is made";
    gToolsDir->ShowColorPalette();
    Pump();
    // The Tools window's place among the floating windows against the palette's (tool
    // tips float above them all).
    CWindow* palette = gToolsDir->colorDir->window;
    auto toolsOverPalette = [&] {
        CList* floats = static_cast<CFWDesktop*>(gDesktop)->floats;
        return floats->FindIndex(gToolsDir->window) < floats->FindIndex(palette);
    };
    ASSERT_FALSE(toolsOverPalette());
    ASSERT_EQ(gDesktop->topWindow, doc_->window);
    CBureaucrat* gopher = gGopher;
    auto clickButton = [&](CButtonToolsGrid* grid, int16_t item) {
        grid->Prepare();
        Rect box;
        grid->FindItemBox(item, &box);
        Point p{static_cast<int16_t>((box.top + box.bottom) / 2), static_cast<int16_t>((box.left + box.right) / 2)};
        LocalToGlobal(&p);
        host::Headless().PostClick(p.h, p.v);
        Pump();
    };
    auto modelInFront = [&]() {
        EXPECT_EQ(gDesktop->topWindow, doc_->window);
        EXPECT_TRUE(doc_->window->IsActive());
        EXPECT_EQ(gGopher, gopher) << "the model's menus stay";
    };

    ClickTool(kToolOval);
    ASSERT_EQ(gDrawTool, kToolOval);
    EXPECT_FALSE(toolsOverPalette()) << "a tool's click does not activate the Tools window";
    modelInFront();
    clickButton(gToolsDir->editTools, 2);   // nor an edit button's
    EXPECT_FALSE(toolsOverPalette());
    modelInFront();

    doc_->dirty = true;
    ASSERT_TRUE(Enabled(5));
    clickButton(gToolsDir->fileTools, 3);   // save
    EXPECT_TRUE(toolsOverPalette()) << "the save button activates the Tools window";
    modelInFront();
    EXPECT_FALSE(doc_->dirty) << "and the model was saved";
    EXPECT_TRUE(dialogs::AlertLog().empty()) << LastAlertText();
}

TEST_F(ToolsOnWorksheet, TheTextToolTypesATextAndTheCloneToolReachesThePane) {
    ClickTool(kToolText);
    ASSERT_EQ(gDrawTool, kToolText);
    Point at = Global(EmptyPoint());
    gLastViewHit = nullptr;
    host::Headless().PostClick(at.h, at.v);
    Pump();
    ASSERT_NE(ws_->textEditor, nullptr) << "a box opens where the text tool clicks";
    for (char c : std::string("Note")) {
        EventRecord ev{};
        ev.what = keyDown;
        ev.message = static_cast<uint8_t>(c);
        ws_->textEditor->DoKeyDown(static_cast<unsigned char>(c), 0, &ev);
    }
    ws_->UnselectAll();
    bool found = false;
    for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i) {
        CObject* o = ws_->objects->NthItem(i);
        if (!member(o, CTextBlock)) continue;
        auto* t = static_cast<CTextBlock*>(o);
        if (t->text != nullptr && GetHandleSize(t->text) == 4 &&
            std::memcmp(*t->text, "Note", 4) == 0)
            found = true;
    }
    EXPECT_TRUE(found);

    ClickTool(kToolOperating);
    EXPECT_EQ(gDrawTool, kToolOperating);
    EXPECT_EQ(pane_->lastArrowTool, kToolOperating) << "the pane took the tool's command";
}

TEST_F(ToolsOnWorksheet, LockingTheModelTakesTheDrawingToolsAway) {
    ClickTool(kToolOval);
    ASSERT_EQ(gDrawTool, kToolOval);
    pane_->DoCommand(kLockCommand);
    EXPECT_FALSE(gToolsDir->switches.drawing);
    EXPECT_EQ(gDrawTool, 1);
    ClickTool(kToolOval);
    EXPECT_EQ(gDrawTool, 1) << "an offered tool only";
    pane_->DoCommand(kLockCommand);
    EXPECT_TRUE(gToolsDir->switches.drawing);
    ClickTool(kToolOval);
    EXPECT_EQ(gDrawTool, kToolOval);
}

TEST_F(ToolsOnWorksheet, ANewConnectionTakesTheToolsColourWhenTheModelAsks) {
    CWorkShtObj* from = nullptr;
    uint8_t fromCon = 0;
    for (int32_t i = 1; i <= ws_->objects->GetNumItems() && from == nullptr; ++i)
        if (auto* o = static_cast<CWorkShtObj*>(ws_->objects->NthItem(i)); o != nullptr && o->objKind == kObjLibraryBlock)
            for (uint8_t c = 0; c < o->numCons && from == nullptr; ++c)
                if (o->GetConInOut(c) != 0) {
                    from = o;
                    fromCon = c;
                }
    ASSERT_NE(from, nullptr);
    // Item 2 of the colour palette picked, and the model's connections asked to take it.
    ASSERT_NE(gToolsDir->colorDir, nullptr);
    gToolsDir->colorDir->grid->ChangeSelection(2);
    doc_->document.doc.connectionsTakeToolColour = 1;
    Rect r;
    from->GetConRect(fromCon, &r, false);
    const Point start{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
    const Point empty = EmptyPoint();
    Drag(start, empty);
    CNetList* net = from->GetNetList(fromCon);
    ASSERT_NE(net, nullptr);
    bool found = false;
    for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
        NetRec2 w{};
        net->GetNet(i, &w);
        if (member(w.objA, CDotBlock) || member(w.objB, CDotBlock)) {
            found = true;
            EXPECT_EQ(netattr::ColorIndex(w.attributes), 2) << "the new connection is in the Tools window's colour";
        }
    }
    EXPECT_TRUE(found) << "dropped on empty space, the wire ends at a new dot";
}

TEST_F(ToolsOnWorksheet, PalettesDropDownFromTheirCellsAndTheNextDrawingTakesThePicks) {
    ASSERT_NE(gToolsDir->colorDir, nullptr);
    // A press on the cell held and let go on a cell of the palette that dropped down.
    auto pickFromMenu = [&](int16_t tool, CGridSelector* grid, int16_t item) {
        const Point cell = CellCentre(tool);
        const Point corner = gToolsDir->PaletteMenuCorner(tool);
        Rect box;
        grid->FindItemBox(item, &box);
        const Point target{static_cast<int16_t>(corner.v + (box.top + box.bottom) / 2),
                           static_cast<int16_t>(corner.h + (box.left + box.right) / 2)};
        host::Headless().PostMouseMove(cell.h, cell.v);
        host::Headless().PostDrag(cell.h, cell.v, target.h, target.v, 6);
        Pump();
    };
    constexpr int16_t kColourItem = 2, kPatternItem = 10;
    const RGBColor before = gDrawColor;
    pickFromMenu(kToolColorCell, gToolsDir->colorDir->grid, kColourItem);
    EXPECT_EQ(gToolsDir->colorDir->grid->GetSelection(), kColourItem);
    const RGBColor& picked = gRGBColors[kColourItem];
    ASSERT_FALSE(before.red == picked.red && before.green == picked.green && before.blue == picked.blue);
    EXPECT_EQ(gDrawColor.red, picked.red);
    EXPECT_EQ(gDrawColor.green, picked.green);
    EXPECT_EQ(gDrawColor.blue, picked.blue);
    EXPECT_FALSE(gToolsDir->colorDir->window->IsVisible()) << "a pick from the menu shows no palette window";

    pickFromMenu(kToolPatternCell, gToolsDir->patternsDir->grid, kPatternItem);
    const int16_t number = PatternNumberOf(gToolsDir->patternsDir->grid, kPatternItem);
    EXPECT_EQ(gPatternID, number);
    EXPECT_EQ(gToolsDir->patternsDir->grid->GetSelection(), kPatternItem);

    // The next rectangle drawn takes both.
    ClickTool(kToolRect);
    const int32_t count = ws_->drawList->GetNumItems();
    Drag(Point{60, 300}, Point{90, 370});
    ASSERT_EQ(ws_->drawList->GetNumItems(), count + 1);
    CDrawObj* rect = ws_->drawList->ObjectAt(count + 1);
    EXPECT_EQ(rect->color.red, picked.red);
    EXPECT_EQ(rect->color.green, picked.green);
    EXPECT_EQ(rect->color.blue, picked.blue);
    EXPECT_EQ(rect->patternNum, number);
}

// Each model keeps its own drawing colour: the colour picked in one model is that model's,
// and another model, opened or brought to the front, shows and draws with its own, in
// the Tools window's cell and its palette alike.
TEST_F(ToolsOnWorksheet, EachModelDrawsWithItsOwnColour) {
    ASSERT_NE(gToolsDir->colorDir, nullptr);
    CGridSelector* palette = gToolsDir->colorDir->grid;
    const std::string other = folder_.Path() + "/Other.mok";
    std::filesystem::copy_file(tank_, other);
    auto same = [](const RGBColor& a, const RGBColor& b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue;
    };
    auto modelColour = [](CWorkShtDoc* doc) {
        const auto& c = doc->document.doc.drawColor;
        return RGBColor{c[0], c[1], c[2]};
    };
    // The colour cell's middle on the screen shows the current colour.
    auto cellShows = [&](const RGBColor& c) {
        const Point p = CellCentre(kToolColorCell);
        const uint32_t pixel = ScreenPixels()[p.v * ScreenWidth() + p.h] & 0xFFFFFF;
        return pixel == ((uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8));
    };
    const RGBColor saved = modelColour(doc_);

    // A pick from the colour menu in the tank model.
    constexpr int16_t kColourItem = 3;
    const Point cell = CellCentre(kToolColorCell);
    const Point corner = gToolsDir->PaletteMenuCorner(kToolColorCell);
    Rect box;
    palette->FindItemBox(kColourItem, &box);
    host::Headless().PostMouseMove(cell.h, cell.v);
    host::Headless().PostDrag(cell.h, cell.v, static_cast<int16_t>(corner.h + (box.left + box.right) / 2),
                              static_cast<int16_t>(corner.v + (box.top + box.bottom) / 2), 6);
    Pump();
    const RGBColor picked = gRGBColors[kColourItem];
    ASSERT_FALSE(same(picked, saved));
    EXPECT_TRUE(same(gDrawColor, picked));
    EXPECT_TRUE(same(modelColour(doc_), picked)) << "the model takes the colour picked";

    // The second model opens with the colour it was saved with.
    ASSERT_TRUE(app_->OpenModelPath(other));
    CWorkShtDoc* second = gActiveModelDoc;
    ASSERT_NE(second, doc_);
    Pump();
    EXPECT_TRUE(same(modelColour(second), saved));
    EXPECT_TRUE(same(gDrawColor, saved));
    EXPECT_NE(palette->GetSelection(), kColourItem);
    EXPECT_TRUE(cellShows(saved));
    // It draws with it.
    ClickTool(kToolRect);
    pane_ = second->pane;
    Drag(Point{60, 300}, Point{90, 370});
    pane_ = doc_->pane;
    CDrawList* drawings = second->worksheet->drawList;
    ASSERT_GE(drawings->GetNumItems(), 1);
    EXPECT_TRUE(same(drawings->ObjectAt(drawings->GetNumItems())->color, saved));

    // The tank model in front again: its own colour comes back.
    doc_->window->Select();
    Pump();
    EXPECT_TRUE(same(gDrawColor, picked));
    EXPECT_EQ(palette->GetSelection(), kColourItem);
    EXPECT_TRUE(cellShows(picked));
    second->dirty = false;
}

TEST_F(ToolsOnWorksheet, AClickShowsThePaletteAndADragAwayTearsItOff) {
    CColorDir* palette = gToolsDir->colorDir;
    ASSERT_NE(palette, nullptr);
    const Point cell = CellCentre(kToolColorCell);
    // A click on the cell: the palette window.
    host::Headless().PostMouseMove(cell.h, cell.v);
    host::Headless().PostClick(cell.h, cell.v);
    Pump();
    EXPECT_TRUE(palette->window->IsVisible());
    palette->CloseWind(palette->window);
    ASSERT_FALSE(palette->window->IsVisible());
    // Let go beside the menu but not far enough: nothing.
    const Point corner = gToolsDir->PaletteMenuCorner(kToolColorCell);
    int16_t width = 0, height = 0;
    palette->grid->GetLengths(&width, &height);
    const int16_t selected = palette->grid->GetSelection();
    host::Headless().PostMouseMove(cell.h, cell.v);
    host::Headless().PostDrag(cell.h, cell.v, static_cast<int16_t>(corner.h + width + 6),
                              static_cast<int16_t>(corner.v + 30), 6);
    Pump();
    EXPECT_FALSE(palette->window->IsVisible());
    EXPECT_EQ(palette->grid->GetSelection(), selected);
    // Dragged well away: torn off, the window comes up where the mouse let go.
    const Point away{static_cast<int16_t>(corner.v + 40), static_cast<int16_t>(corner.h + width + 60)};
    host::Headless().PostMouseMove(cell.h, cell.v);
    host::Headless().PostDrag(cell.h, cell.v, away.h, away.v, 6);
    Pump();
    ASSERT_TRUE(palette->window->IsVisible());
    EXPECT_EQ(palette->tornOffPoint.h, away.h);
    EXPECT_EQ(palette->tornOffPoint.v, away.v);
    EXPECT_EQ(palette->grid->GetSelection(), selected) << "tearing off picks nothing";
    palette->CloseWind(palette->window);
}

TEST_F(ToolsOnWorksheet, ASliderFromTheControlsMenuDrivesAMeter) {
    ASSERT_TRUE(Enabled(kSliderCommand)) << "the Controls submenu offers the slider";
    const int32_t before = ws_->objects->GetNumItems();
    gGopher->DoCommand(kSliderCommand);   // as the menu bar hands over the choice
    gGopher->DoCommand(kMeterCommand);
    ASSERT_EQ(ws_->objects->GetNumItems(), before + 2);
    auto* slider = dynamic_cast<CBlockSlider*>(static_cast<CObject*>(ws_->objects->NthItem(before + 1)));
    auto* meter = dynamic_cast<CBlockMeter*>(static_cast<CObject*>(ws_->objects->NthItem(before + 2)));
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(meter, nullptr);
    reinterpret_cast<SliderValues*>(slider->Values())->value = 0.25;
    meter->Move(200, 0, false);
    ws_->UnselectAll();
    NetRec2 w = {kPlainConnection, slider, meter, 2, 2, 0};
    ASSERT_TRUE(ws_->MakeCon(&w, false));
    RunSetupValues setup;
    setup.endTime = 2;
    setup.numSteps = 3;
    setup.randomSeed = 1;
    EXPECT_FALSE(RunSimulation(ws_, setup));
    EXPECT_EQ(reinterpret_cast<MeterValues*>(meter->Values())->value, 0.25);
    // Not while the model is locked.
    pane_->DoCommand(kLockCommand);
    EXPECT_FALSE(Enabled(kSliderCommand));
    pane_->DoCommand(kLockCommand);
}

}  // namespace
