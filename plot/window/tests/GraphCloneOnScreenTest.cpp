// The notebook on the real display (SDL2, under Xvfb when there is no display) with two
// clones dragged onto it by the mouse with the clone tool: the Tank's initial level from
// its dialog and the plotter's graph from its window; the notebook shows the level's
// digits and the graph with the run's level trace. Clicks on the graph clone's palette
// hide the plot's key and show the clone's trace window.
#if KORVAN_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/CKorvanDlgPane.h"
#include "dialogs/CNotebookDoc.h"
#include "dialogs/CNotebookPane.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "framework/core/CKorvanArray.h"
#include "framework/windows/CWindow.h"
#include "host/display/sdl/SdlDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CloneClientList.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CWorkShtDoc.h"
#include "plot/model/CGrafData.h"
#include "plot/pane/CPlotPane.h"
#include "plot/utilities/PlotUtilities.h"
#include "plot/window/CPlotBox.h"
#include "plot/window/CPlotPalette.h"
#include "plot/window/CPlotWindow.h"
#include "plot/window/CSignalBox.h"
#include "plot/window/CSignalKey.h"
#include "shell/Preferences.h"
#include "testsupport/PixelCounts.h"
#include "testsupport/ProgramOnScreen.h"
#include "testsupport/SdlInput.h"
#include "testsupport/SdlScreen.h"
#include "testsupport/TempPath.h"
#include "testsupport/XServer.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int kCloneScreenWidth = 800, kCloneScreenHeight = 600;
constexpr int16_t kCloneScreenLevelField = 3;
constexpr int32_t kCloneScreenRunCommand = 6000, kNotebookCommand = 1401;

uint32_t CloneScreenShown(int16_t constant) {
    const RGBColor c = RGBTab(constant);
    return static_cast<uint32_t>((c.red >> 8) << 16 | (c.green >> 8) << 8 | (c.blue >> 8));
}

using testsupport::PaneOnScreen;

TEST(GraphCloneOnScreen, TheNotebookShowsALevelAndAGraphClone) {
    testsupport::ProgramOnScreen screen("gcos");
    if (!screen.HasDisplay()) GTEST_SKIP() << "no display and no Xvfb";
    const std::string started = screen.Start(kCloneScreenWidth, kCloneScreenHeight);
    ASSERT_TRUE(started.empty()) << started;
    CKorvan2App* app = screen.App();
    CWorkShtDoc* model = screen.OpenTank();
    ASSERT_NE(model, nullptr);
    model->document.doc.generateReport = 0;   // its text window would cover the plot
    host::SdlDisplay& frame = screen.Frame();
    auto pump = [&](int turns) { screen.Pump(turns); };
    auto pumpUntil = [&](auto done, int turns) {
        for (int turn = 0; turn < turns && !done(); ++turn) screen.Pump(1);
    };
    CBlock* tankBlock = sample::FindBlock(model->worksheet, "Tank");
    ASSERT_NE(tankBlock, nullptr);
    app->DoCommand(kCloneScreenRunCommand);   // the run opens the plotter's window
    CGrafData* plot = nullptr;
    CWorkSht* ws = model->worksheet;
    for (int32_t i = 1; i <= ws->objects->GetNumItems() && plot == nullptr; ++i)
        if (CObject* o = ws->objects->NthItem(i); member(o, CBlock) && static_cast<CBlock*>(o)->plotters[0] != nullptr)
            plot = static_cast<CGrafData*>(static_cast<CBlock*>(o)->plotters[0]);
    ASSERT_NE(plot, nullptr);
    ASSERT_NE(plot->plotWindow, nullptr);
    auto* box = static_cast<CPlotBox*>(plot->plotWindow);
    static_cast<CBureaucrat*>(model->mainPane)->DoCommand(kNotebookCommand);
    auto* book = static_cast<CNotebook*>(model->worksheet->notebook);
    ASSERT_NE(book, nullptr);
    ASSERT_TRUE(member(book->itsDoc, CNotebookDoc));
    auto* doc = static_cast<CNotebookDoc*>(book->itsDoc);
    model->window->Move(10, 60);
    model->window->ChangeSize(380, 240);
    box->plotWindow->Move(420, 60);
    box->plotWindow->ChangeSize(340, 230);
    box->HideData();
    doc->window->Move(10, 330);
    doc->window->ChangeSize(770, 260);
    pump(3);

    // A press on `pane` with the clone tool, moves over the notebook and a release that
    // put the pane's top-left corner at `corner` (v, h), as a person drags it.
    auto drag = [&](CPane* pane, Point corner, int clones) {
        testsupport::DragPaneTo(frame, pane, corner);
        pumpUntil([&] { return GetClientCount(book->cloneList) == clones; }, 40);
    };
    const Point levelAt{350, 40}, graphAt{350, 150};   // (v, h); the page is about 510 wide
    tankBlock->DoubleClick(Point{0, 0}, 0, 1, false);
    ASSERT_TRUE(member(tankBlock->openDoc, CKorvanDlgDoc));
    auto* dialogDoc = static_cast<CKorvanDlgDoc*>(tankBlock->openDoc);
    dialogDoc->itsDialog->Move(420, 60);
    gDrawTool = kCloneTool;
    pump(3);
    auto* field = static_cast<CPane*>(dialogDoc->itsDialog->FindViewByID(kCloneScreenLevelField));
    ASSERT_NE(field, nullptr);
    drag(field, levelAt, 1);
    ASSERT_EQ(GetClientCount(book->cloneList), 1);
    dialogDoc->DlgOK(true);
    pump(3);
    box->plotWindow->Select();
    pump(3);
    drag(box->plotPane, graphAt, 2);
    gDrawTool = 1;
    doc->window->Select();
    pump(5);
    ASSERT_EQ(GetClientCount(book->cloneList), 2);

    std::vector<uint32_t> shown;
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    ASSERT_EQ(shown.size(), static_cast<size_t>(kCloneScreenWidth * kCloneScreenHeight));
    const std::string shot = testsupport::ScreenshotPath("notebook-graph-clone.png");
    WriteScreenPNG(shot.c_str());
    std::printf("screenshot: %s\n", shot.c_str());
    auto at = [&](int h, int v) { return shown[static_cast<size_t>(v * kCloneScreenWidth + h)] & 0xFFFFFF; };
    const Rect page = PaneOnScreen(static_cast<CPane*>(doc->itsPane));

    CloneClientRec rec;
    ASSERT_TRUE(GetClientRecord(book->cloneList, 0, &rec));
    ASSERT_TRUE(member(rec.pane, CDialogTextKorvan));
    const Rect level = PaneOnScreen(static_cast<CPane*>(rec.pane));
    EXPECT_LE(std::abs(level.left - levelAt.h), 4);
    EXPECT_LE(std::abs(level.top - levelAt.v), 4);
    const testsupport::FieldInk digits = testsupport::FieldInkOf(shown, kCloneScreenWidth, level);
    EXPECT_GT(digits.dark, 5) << "the level's digits";
    EXPECT_GT(digits.white, digits.dark) << "on the field's white";

    ASSERT_TRUE(GetClientRecord(book->cloneList, 1, &rec));
    ASSERT_TRUE(member(rec.pane, CPlotPane));
    auto* graph = static_cast<CPlotPane*>(rec.pane);
    const Rect g = PaneOnScreen(graph);
    EXPECT_LE(std::abs(g.left - graphAt.h), 4);
    EXPECT_LE(std::abs(g.top - graphAt.v), 4);
    EXPECT_GE(g.left, page.left);
    EXPECT_LE(g.bottom, page.bottom);
    // The level trace in the clone's plot area, about every other column inked.
    graph->AdjustRect(true);
    const Rect p = plot->axes.plotRect;
    const Rect area{static_cast<int16_t>(g.top + p.top + 1), static_cast<int16_t>(g.left + p.left + 1),
                    static_cast<int16_t>(g.top + p.bottom - 1), static_cast<int16_t>(g.left + p.right - 1)};
    const testsupport::Ink trace =
        testsupport::CountInk(shown, kCloneScreenWidth, area, [](uint32_t pixel) { return pixel == CloneScreenShown(409); });
    EXPECT_GT(trace.pixels, 50) << "the graph clone shows the level trace";
    EXPECT_GT(trace.columns, (p.right - p.left) / 3) << "across the plot";
    // The clone's frame: its plot area is edged in black.
    EXPECT_EQ(at(g.left + (p.left + p.right) / 2, g.top + p.bottom), 0u);

    // The clone's palette, centred at its top: a click on the key button hides the key,
    // one on the first button shows the clone's trace window with a row per trace.
    ASSERT_TRUE(graph->palette != nullptr && graph->signalBox != nullptr);
    auto* palette = static_cast<CPlotPalette*>(graph->palette);
    auto* traces = static_cast<CSignalBox*>(graph->signalBox);
    const Rect strip = PaneOnScreen(palette);
    EXPECT_EQ(strip.left - g.left, (graph->width - palette->width) / 2);
    auto click = [&](int16_t cell) {
        const Rect c = palette->CellBox(cell);
        const int h = strip.left + (c.left + c.right) / 2, v = strip.top + (c.top + c.bottom) / 2;
        testsupport::PushMouse(frame, SDL_MOUSEMOTION, h, v);
        testsupport::PushMouse(frame, SDL_MOUSEBUTTONDOWN, h, v);
        testsupport::PushMouse(frame, SDL_MOUSEBUTTONUP, h, v);
    };
    ASSERT_TRUE(plot->showKey);
    click(4);
    pumpUntil([&] { return !plot->showKey; }, 40);
    EXPECT_FALSE(plot->showKey);
    click(0);
    pumpUntil([&] { return traces->shown; }, 40);
    ASSERT_TRUE(traces->shown);
    pump(5);
    events::PresentScreen(true);
    ASSERT_TRUE(frame.ReadShown(shown));
    const std::string toolsShot = testsupport::ScreenshotPath("notebook-graph-clone-traces.png");
    WriteScreenPNG(toolsShot.c_str());
    std::printf("screenshot: %s\n", toolsShot.c_str());
    EXPECT_EQ(palette->ShownCommand(4), 3013) << "the key button shows the key hidden";
    // The key's first row: the trace's colour in its colour cell.
    const Rect key = PaneOnScreen(traces->key);
    EXPECT_GT(key.left, 0);
    EXPECT_EQ(at(key.left + 51 + 7, key.top + 1 + 7), CloneScreenShown(409)) << "the level trace's colour";
    // Each trace has a row; the box shows them all.
    EXPECT_EQ(traces->key->rows, plot->signalCount);
    const Rect keyArea = PaneOnScreen(traces->key);
    EXPECT_GE(PaneOnScreen(traces->scrollPane).bottom - keyArea.top, 16 * std::min<int>(plot->signalCount, 8) - 1);
    // ... and draws every row: the last shown trace's name has its ink.
    const int lastRow = std::min<int>(plot->signalCount, 8) - 1;
    int nameInk = 0;
    for (int v = keyArea.top + 16 * lastRow + 1; v < keyArea.top + 16 * (lastRow + 1); ++v)
        for (int h = keyArea.left + 2; h < keyArea.left + 49; ++h) nameInk += at(h, v) == 0u;
    EXPECT_GT(nameInk, 10) << "the last row shows its trace's name";
}

}  // namespace
#endif
