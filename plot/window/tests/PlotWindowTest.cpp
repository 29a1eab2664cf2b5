// The plot window of the tank model's plotter: opened by the run, its split, closing,
// the square window, the graph's regions, zoom, slide, hand drawing, undo, popups and
// printing into a PDF file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "host/display/HeadlessDisplay.h"
#include "examples/SampleProgram.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/CWorksheetPrinter.h"
#include "plot/model/CGrafData.h"
#include "plot/model/PlotViews.h"
#include "plot/pane/CPlotPane.h"
#include "plot/pane/CPlotEditBox.h"
#include "plot/pane/PlotPopups.h"
#include "plot/pane/PlotTasks.h"
#include "plot/series/OGPData.h"
#include "plot/utilities/PlotDrawing.h"
#include "framework/core/CKorvanArray.h"
#include "plot/window/CDataSelector.h"
#include "plot/window/CPlotBox.h"
#include "plot/window/CPlotPalette.h"
#include "plot/window/CPlotWindow.h"
#include "plot/window/CPlotterParts.h"
#include "dialogs/CKorvanDlgPane.h"
#include "framework/docs/CDocument.h"
#include "framework/menus/CBartender.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/scrap/Scrap.h"
#include "model/worksheet/WorksheetView.h"
#include "plot/window/CSignalBox.h"
#include "plot/window/CSignalKey.h"
#include "shell/Preferences.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/PrintToPdf.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/events/Events.h"
#include "toolbox/sound/Sound.h"

namespace {

// A block that only notes the messages it is sent.
class RecordingBlock : public CBlock {
public:
    Boolean CallMod(int16_t message, Boolean, Boolean) override {
        heard.push_back(message);
        return true;
    }
    std::vector<int16_t> heard;
};

// The text of one page of a PDF file, as pdftotext lays it out.
std::string PdfText(const std::string& pdf, int page) {
    const std::string n = std::to_string(page);
    std::string out;
    if (FILE* p = popen(("pdftotext -layout -f " + n + " -l " + n + " '" + pdf + "' -").c_str(), "r")) {
        char buf[512];
        while (size_t got = fread(buf, 1, sizeof buf, p)) out.append(buf, got);
        pclose(p);
    }
    return out;
}

CGrafData* PlotterOf(CWorkSht* worksheet) {
    for (int32_t i = 1; i <= worksheet->objects->GetNumItems(); ++i) {
        CObject* o = worksheet->objects->NthItem(i);
        if (o == nullptr || !member(o, CBlock)) continue;
        CBlock* b = static_cast<CBlock*>(o);
        if (b->plotters[0] != nullptr) return static_cast<CGrafData*>(b->plotters[0]);
    }
    return nullptr;
}

class PlotWindow : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        const std::string tank = folder_.Path() + "/Tank.mok";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", tank);
        ASSERT_TRUE(app_->OpenModelPath(tank));
        gActiveModelDoc->document.doc.generateReport = 0;   // its text window would cover the plot
        app_->DoCommand(6000);   // the run opens the plotter's window
        plot_ = PlotterOf(gActiveModelDoc->worksheet);
        ASSERT_NE(plot_, nullptr);
        ASSERT_NE(plot_->plotWindow, nullptr);
        box_ = static_cast<CPlotBox*>(plot_->plotWindow);
        pane_ = box_->plotPane;
    }
    void TearDown() override {
        SetPopupChooser(nullptr);
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
    }
    bool palette_visible() const { return box_->palette->IsVisible(); }
    void Limits(double x0, double x1, double y0, double y1) {
        plot_->axes.xMin = x0;
        plot_->axes.xMax = x1;
        plot_->axes.yMin = y0;
        plot_->axes.yMax = y1;
    }

    testsupport::TempFolder config_{"pwconfig"};
    testsupport::TempFolder folder_{"pwmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
    CGrafData* plot_ = nullptr;
    CPlotBox* box_ = nullptr;
    CPlotPane* pane_ = nullptr;
};

TEST_F(PlotWindow, TheRunOpensTheWindowWithTheLevelTrace) {
    EXPECT_TRUE(box_->plotWindow->IsVisible());
    EXPECT_EQ(plot_->graphPane, pane_);
    EXPECT_GT(plot_->Signal(0)->pointCount, 50) << "the level was plotted as the run went on";
    Str255 title;
    box_->plotWindow->GetTitle(title);
    EXPECT_NE(std::string(reinterpret_cast<char*>(title + 1), title[0]).find("Plotter"), std::string::npos);
}

TEST_F(PlotWindow, TableColumnWidthsSurviveSavingAndReopeningTheModel) {
    auto* table = static_cast<CDataSelector*>(box_->dataTable);
    table->SetColumnWidth(2, 123);
    table->SetColumnWidth(1, 90);
    EXPECT_EQ(table->GetColumnWidth(2), 123);
    ASSERT_TRUE(gActiveModelDoc->DoSave());
    while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();

    ASSERT_TRUE(app_->OpenModelPath(folder_.Path() + "/Tank.mok"));
    gActiveModelDoc->document.doc.generateReport = 0;   // its text window would cover the plot
    CGrafData* plot = PlotterOf(gActiveModelDoc->worksheet);
    ASSERT_NE(plot, nullptr);
    plot->ShowPlot(plot->title);
    ASSERT_NE(plot->plotWindow, nullptr);
    auto* reopened = static_cast<CDataSelector*>(static_cast<CPlotBox*>(plot->plotWindow)->dataTable);
    EXPECT_GT(reopened->widthEntry, 0) << "the table found the block's record of its widths";
    EXPECT_EQ(reopened->GetColumnWidth(2), 123);
    EXPECT_EQ(reopened->GetColumnWidth(1), 90);
    EXPECT_EQ(reopened->GetColumnWidth(3), kPlotTableColumnWidth) << "a column never resized keeps the usual width";
}

// Closing the plot window keeps the plotter and its points; opening the block shows them
// again, and so it does in the model saved and opened again.
TEST_F(PlotWindow, OpeningThePlotterBlockShowsItsGraphAgain) {
    CBlock* block = plot_->itsBlock;
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(plot_->Signal(0)->pointCount, 101);
    const double lastLevel = plot_->GetPt(0, 100);
    box_->Close(false);
    ASSERT_EQ(plot_->plotWindow, nullptr);
    block->DoubleClick(Point{0, 0}, 0, 0, false);
    EXPECT_NE(plot_->plotWindow, nullptr) << "the window is back";

    ASSERT_TRUE(gActiveModelDoc->DoSave());
    while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
    ASSERT_TRUE(app_->OpenModelPath(folder_.Path() + "/Tank.mok"));
    CGrafData* plot = PlotterOf(gActiveModelDoc->worksheet);
    ASSERT_NE(plot, nullptr) << "the plotter was saved with the model";
    ASSERT_EQ(plot->plotWindow, nullptr);
    plot->itsBlock->DoubleClick(Point{0, 0}, 0, 0, false);
    ASSERT_NE(plot->plotWindow, nullptr) << "the reopened model's graph is shown";
    ASSERT_EQ(plot->Signal(0)->pointCount, 101);
    EXPECT_EQ(plot->GetPt(0, 100), lastLevel);
}

TEST_F(PlotWindow, AGraphCloneDrawsOnWhiteOnAWorksheetAndOnTheWindowColourElsewhere) {
    struct Place {
        CView* enclosure;
        bool systemColour;
    };
    const Place places[] = {
        {gActiveModelDoc->pane, false},    // a worksheet
        {box_->mainPlotPane, true},        // any other pane, as a dialog's
    };
    for (const Place& place : places) {
        CPlotPane* clone = new CPlotPane;
        clone->IPlotPane(place.enclosure, box_, 300, 200, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, plot_->itsBlock, plot_,
                         nullptr, nullptr, true);
        EXPECT_EQ(clone->OnSystemBackground(), place.systemColour);
        clone->printing = true;
        EXPECT_FALSE(clone->OnSystemBackground()) << "a printed clone is on white";
        clone->Dispose();
    }
    EXPECT_FALSE(pane_->OnSystemBackground()) << "the window's own graph is not a clone";
}

TEST_F(PlotWindow, WithTheCloneToolTheDialogPaneAroundAGraphCloneTakesTheClicks) {
    CKorvanDlgPane* host = new CKorvanDlgPane;
    host->IKorvanDlgPane(box_->mainPlotPane, box_, 400, 300, 0, 0, sizFIXEDLEFT, sizFIXEDTOP,
                         gActiveModelWorkSht);
    CPlotPane* clone = new CPlotPane;
    clone->IPlotPane(host, box_, 300, 200, 0, 0, sizFIXEDLEFT, sizFIXEDTOP, plot_->itsBlock, plot_, nullptr, nullptr,
                     true);
    const int16_t tool = gDrawTool;
    int32_t sleep = 1000;
    gDrawTool = 17;
    clone->Dawdle(&sleep);
    EXPECT_EQ(sleep, 20);
    EXPECT_TRUE(host->editMode);
    EXPECT_EQ(gGopher, host);
    gDrawTool = 1;
    clone->Dawdle(&sleep);
    EXPECT_FALSE(host->editMode) << "another tool lets go of the pane";
    gDrawTool = tool;
    box_->BecomeGopher(true);
    clone->Dispose();
    host->Dispose();
}

// A click in the window reaches the graph's palette through the window's main pane: the
// key button hides the key.
TEST_F(PlotWindow, AClickOnThePaletteReachesTheGraph) {
    auto pump = [&] {
        for (int i = 0; i < 100 && host::Headless().Pending() > 0; ++i) app_->Process1Event();
        for (int i = 0; i < 5; ++i) app_->Process1Event();
    };
    box_->plotWindow->Select();
    pump();
    plot_->showKey = true;
    CPlotPalette* palette = box_->palette;
    palette->Prepare();
    const Rect cell = palette->CellBox(4);
    const LongRect local{cell.top, cell.left, cell.bottom, cell.right};
    Rect global;
    palette->FrameToGlobalR(&local, &global);
    host::Headless().PostMouseMove((global.left + global.right) / 2, (global.top + global.bottom) / 2);
    host::Headless().PostClick((global.left + global.right) / 2, (global.top + global.bottom) / 2);
    pump();
    EXPECT_FALSE(plot_->showKey);
    EXPECT_EQ(palette->ShownCommand(4), 3013);
}

TEST_F(PlotWindow, BringingTheWindowForwardMakesItsModelActive) {
    CWorkShtDoc* tank = gActiveModelDoc;
    CWorkSht* ws = gActiveModelWorkSht;
    gActiveModelDoc = nullptr;
    gActiveModelWorkSht = nullptr;
    box_->Activate();
    EXPECT_EQ(gActiveModelDoc, tank);
    EXPECT_EQ(gActiveModelWorkSht, ws);
}

TEST_F(PlotWindow, TheSplitBarHidesTheTableNearTheBottomAndTheGraphNearTheTop) {
    box_->GetWindowInfo();
    const int16_t H = box_->contentHeight;
    struct Case { int16_t graph; int16_t hidden; };
    const Case cases[] = {
        {static_cast<int16_t>(H - 45), 2},   // within 45 of the bottom
        {static_cast<int16_t>(H - 46), 0},
        {86, 0},
        {85, 1},                             // above 86 from the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "graph height " << c.graph);
        box_->AdaptOrDie(c.graph);
        EXPECT_EQ(plot_->hiddenPart, c.hidden);
    }
    box_->AdaptOrDie(static_cast<int16_t>(H - 10));
    EXPECT_EQ(box_->dataHeight, 20);
    EXPECT_EQ(box_->graphHeight, H - 20);
    box_->AdaptOrDie(20);
    EXPECT_EQ(box_->graphHeight, 5);
    box_->AdaptOrDie(static_cast<int16_t>(H / 2));
    EXPECT_EQ(plot_->hiddenPart, 0);
    EXPECT_DOUBLE_EQ(box_->graphFraction, static_cast<double>(H / 2) / H);
    EXPECT_EQ(pane_->height, H / 2);
}

TEST_F(PlotWindow, ClosingPlotTwoSendsMessageTwentyOne) {
    RecordingBlock* recorder = new RecordingBlock;
    CBlock* owner = plot_->itsBlock;
    plot_->itsBlock = recorder;
    plot_->plotNumber = 2;
    box_->Close(false);
    plot_->itsBlock = owner;
    ASSERT_EQ(recorder->heard.size(), 1u);
    EXPECT_EQ(recorder->heard[0], 21);
    EXPECT_EQ(plot_->plotWindow, nullptr) << "the plotter forgets its window";
    // A plotter going away with its block closes its window without a message.
    plot_->ShowPlot(nullptr);
    ASSERT_NE(plot_->plotWindow, nullptr);
    plot_->itsBlock = recorder;
    CObject* window = plot_->plotWindow;
    plot_->plotWindow = nullptr;
    ThePlotViews().DisposeWindow(window);
    plot_->itsBlock = owner;
    EXPECT_EQ(recorder->heard.size(), 1u);
    recorder->CObject::Dispose();
}

TEST_F(PlotWindow, ASquareWindowIsAtLeast220High) {
    box_->Close(false);
    plot_->squarePlot = 1;
    plot_->ShowPlot(nullptr);
    CPlotBox* square = static_cast<CPlotBox*>(plot_->plotWindow);
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->plotWindow->sizeRect.top, 220);
    square->plotWindow->ChangeSize(400, 100);
    square->GetWindowInfo();
    EXPECT_EQ(square->contentHeight, 220);
}

TEST_F(PlotWindow, RegionsOfTheGraph) {
    const Rect grow{0, 0, static_cast<int16_t>(300 - pane_->height), static_cast<int16_t>(400 - pane_->width)};
    pane_->ChangeSize(&grow, false);
    ASSERT_EQ(pane_->width, 400);
    ASSERT_EQ(pane_->height, 300);
    struct Case { int16_t h, v, region; };
    const Case cases[] = {
        {64, 39, 8}, {63, 39, 3}, {10, 290, 7}, {60, 255, 1}, {330, 255, 2}, {10, 250, 4},
        {340, 40, 5}, {340, 240, 6}, {200, 275, 9}, {30, 25, 10}, {340, 25, 11}, {200, 30, 12}, {200, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h " << c.h << " v " << c.v);
        EXPECT_EQ(pane_->whatRegion(Point{c.v, c.h}, false), c.region);
    }
    EXPECT_EQ(pane_->whatRegion(Point{39, 63}, true), 0) << "the readout knows only the plot area";
}

TEST_F(PlotWindow, ZoomOutQuadruplesTheRangesAndUndoTwiceIsRedo) {
    Limits(0, 10, 0, 10);
    ASSERT_TRUE(pane_->backOff());
    EXPECT_DOUBLE_EQ(plot_->axes.xMin, -15);
    EXPECT_DOUBLE_EQ(plot_->axes.xMax, 25);
    // The command records the limits from before for undo.
    Limits(0, 10, 0, 10);
    gActiveModelDoc->dirty = false;
    pane_->DoCommand(3010);
    ASSERT_NE(box_->lastTask, nullptr);
    // The change is the model's, which asks about it by its own name; the window asks nothing.
    EXPECT_FALSE(box_->dirty);
    EXPECT_TRUE(gActiveModelDoc->dirty);
    box_->lastTask->Undo();
    EXPECT_DOUBLE_EQ(plot_->axes.xMin, 0);
    box_->lastTask->Undo();
    EXPECT_DOUBLE_EQ(plot_->axes.xMin, -15);
    EXPECT_DOUBLE_EQ(plot_->axes.xMax, 25);
}

TEST_F(PlotWindow, ASlideMovesTheRangesAgainstTheDrag) {
    Limits(0, 100, 0, 100);
    pane_->AdjustRect(true);
    const Rect p = plot_->axes.plotRect;
    CSlide* slide = new CSlide;
    slide->ISlide(31, pane_, plot_);
    LongPt start{100, 150}, current{100, 150 + (p.right - p.left) / 10}, previous = start;
    slide->EndTracking(&current, &previous, &start);
    EXPECT_NEAR(plot_->axes.xMin, -10, 1.0) << "dragging right shows earlier times";
    EXPECT_NEAR(plot_->axes.xMax, 90, 1.0);
    slide->Undo();
    EXPECT_DOUBLE_EQ(plot_->axes.xMin, 0);
    slide->Undo();
    EXPECT_NEAR(plot_->axes.xMin, -10, 1.0);
    // A slide released where it began changes nothing.
    Limits(0, 100, 0, 100);
    pane_->zoomMode = true;
    slide->EndTracking(&start, &start, &start);
    EXPECT_DOUBLE_EQ(plot_->axes.xMin, 0);
    EXPECT_FALSE(pane_->zoomMode);
    slide->Dispose();
}

TEST_F(PlotWindow, HandDrawingStoresTheStrokeAndUndoGivesItBack) {
    PlotSignalRec* s = plot_->Signal(0);
    ASSERT_GT(s->pointCount, 20);
    plot_->startTime = 0;
    plot_->timeStep = 1;
    Limits(0, s->pointCount - 1, 0, 100);
    pane_->AdjustRect(true);
    const double before5 = plot_->GetPt(0, 5), before10 = plot_->GetPt(0, 10);
    CDrawPlot* draw = new CDrawPlot;
    draw->IDrawPlot(34, pane_, plot_, 0);
    // From index 5 to index 10 at the height of value 50.
    double x = 0, y = 0;
    const Rect p = plot_->axes.plotRect;
    const int16_t v50 = static_cast<int16_t>((p.top + p.bottom) / 2);
    auto hOf = [&](double index) {
        return static_cast<int32_t>(p.left + (p.right - p.left) * index / (s->pointCount - 1) + 0.5);
    };
    LongPt from{v50, hOf(5)}, to{v50, hOf(10)};
    pane_->PointFreak(from, to, 0);
    pane_->y1Series->ScreenToRealWorld(static_cast<int16_t>(to.h), v50, &x, &y, &plot_->axes);
    EXPECT_DOUBLE_EQ(plot_->GetPt(0, 5), before5) << "the left end keeps its value";
    EXPECT_NEAR(plot_->GetPt(0, 10), y, 1e-9);
    EXPECT_NEAR(plot_->GetPt(0, 7), y, 1.0);
    draw->Undo();
    EXPECT_DOUBLE_EQ(plot_->GetPt(0, 10), before10);
    draw->Undo();
    EXPECT_NEAR(plot_->GetPt(0, 10), y, 1e-9);
    draw->Dispose();
}

TEST_F(PlotWindow, PopupsSetTheGridTheDrawingSignalAndTheLogAxes) {
    std::vector<PlotPopup> shown;
    int32_t answer = 0;
    SetPopupChooser([&](const PlotPopup& p) {
        shown.push_back(p);
        return answer;
    });
    answer = 8002;
    pane_->DoCommand(3004);
    EXPECT_EQ(plot_->grid, 2);
    plot_->plotType = kStripChart;
    answer = 8001;
    pane_->DoCommand(3004);
    EXPECT_EQ(plot_->grid, 0) << "a strip chart has no grid";
    plot_->plotType = kTimeLine;

    answer = 8021;
    pane_->DoCommand(3011);
    ASSERT_EQ(shown.back().items.size(), static_cast<size_t>(plot_->signalCount));
    EXPECT_EQ(shown.back().items[0].text, "1");
    EXPECT_EQ(shown.back().items[0].command, 8020);
    EXPECT_EQ(pane_->drawingSignal, 2);

    // The popups show the items of the program's menus 66 and 68.
    answer = 0;
    pane_->DoCommand(3004);
    ASSERT_EQ(shown.back().menuID, 66);
    ASSERT_EQ(shown.back().items.size(), 3u);
    EXPECT_EQ(shown.back().items[2].command, 8002);
    EXPECT_TRUE(shown.back().items[0].checked) << "the grid is none";
    pane_->DoCommand(3002);
    ASSERT_EQ(shown.back().menuID, 68);
    std::vector<int32_t> commands;
    for (const PlotPopupItem& item : shown.back().items) commands.push_back(item.command);
    EXPECT_EQ(commands, (std::vector<int32_t>{8011, 8012, 8013, 0, 8015, 8016}));
    plot_->plotType = kBarPlot;
    pane_->DoCommand(3002);
    EXPECT_FALSE(shown.back().items[0].enabled) << "bars have no logarithmic axes";
    EXPECT_TRUE(shown.back().items[4].enabled) << "all linear stays";
    EXPECT_FALSE(shown.back().items[5].enabled);
    plot_->plotType = kTimeLine;

    answer = 8011;
    const uint8_t wasLog = plot_->axes.xLog;
    pane_->DoCommand(3002);
    EXPECT_NE(plot_->axes.xLog, wasLog);
    answer = 0;   // dismissed
    pane_->DoCommand(3002);
    EXPECT_NE(plot_->axes.xLog, wasLog);
}

TEST_F(PlotWindow, EachPopupOpensUnderItsOwnButton) {
    CPlotPalette* palette = box_->palette;
    ASSERT_NE(palette, nullptr);
    std::vector<PlotPopup> shown;
    SetPopupChooser([&](const PlotPopup& p) {
        shown.push_back(p);
        return 0;
    });
    for (int32_t command : {3002, 3004, 3011}) {
        SCOPED_TRACE(testing::Message() << "button " << command);
        pane_->DoCommand(command);
        ASSERT_FALSE(shown.empty());
        const Rect cell = palette->CellBox(static_cast<int16_t>(command - 3001));
        LongRect frame{cell.top, cell.left, cell.bottom, cell.right};
        Rect button;
        palette->FrameToGlobalR(&frame, &button);
        const Point where = shown.back().where;
        EXPECT_GE(where.h, button.left);
        EXPECT_LT(where.h, button.right) << "the menu's left edge lies under the button";
        EXPECT_GE(where.v, button.bottom);
        EXPECT_LE(where.v, button.bottom + 8) << "the menu hangs just below the button";
    }
}

// The ink of the palette in the window's port: black pixels in a rectangle of its frame.
int Ink(CPlotPalette* palette, const Rect& r) {
    palette->Prepare();
    int n = 0;
    for (int16_t v = r.top; v < r.bottom; ++v)
        for (int16_t h = r.left; h < r.right; ++h) n += GetPixel(h, v) ? 1 : 0;
    return n;
}

TEST_F(PlotWindow, ThePaletteIsLaidOutByItsGridAndDrawsItsPictures) {
    CPlotPalette* palette = box_->palette;
    EXPECT_EQ(palette->CellCount(), 12);
    EXPECT_EQ(palette->width, 12 * 20 - 1);
    EXPECT_EQ(palette->height, 14 - 1);
    EXPECT_EQ(palette->CellAt(Point{5, 45}), 2);
    plot_->showKey = true;
    palette->Prepare();
    palette->Draw(nullptr);
    for (int16_t cell = 0; cell < palette->CellCount(); ++cell) {
        SCOPED_TRACE(cell);
        const Rect box = palette->CellBox(cell);
        EXPECT_GT(Ink(palette, box), 4) << "the cell shows its picture";
    }
    // A triangle hangs under the cells that open a popup, and under no other.
    auto triangle = [&](int16_t cell) {
        const Rect box = palette->CellBox(cell);
        return Ink(palette, Rect{static_cast<int16_t>(box.bottom + 2), static_cast<int16_t>(box.left + 3),
                                 static_cast<int16_t>(box.bottom + 8), static_cast<int16_t>(box.left + 14)});
    };
    EXPECT_GT(triangle(1), 10);
    EXPECT_GT(triangle(3), 10);
    EXPECT_GT(triangle(10), 10);
    EXPECT_EQ(triangle(4), 0);

    const Rect keyCell = palette->CellBox(4);
    const int shownKey = Ink(palette, keyCell);
    pane_->DoCommand(3005);   // the key hides: its cell shows the picture of 3013
    ASSERT_FALSE(plot_->showKey);
    EXPECT_EQ(palette->ShownCommand(4), 3013);
    EXPECT_NE(Ink(palette, keyCell), shownKey);
}

// With the graph in front, File's Save and Revert are the model's: enabled by its changes
// and its file, and carried out on it, as the menu sends them to the gopher.
TEST_F(PlotWindow, SaveAndRevertFromTheGraphActOnTheModel) {
    auto enabled = [](int32_t command) {
        int16_t menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        return menu != nullptr && (((*menu)->enableFlags >> item) & 1) != 0;
    };
    CWorkShtDoc* model = gActiveModelDoc;
    const std::string file = folder_.Path() + "/Tank.mok";
    const auto savedSize = std::filesystem::file_size(file);
    ASSERT_TRUE(model->dirty) << "the run changed the model";
    box_->plotWindow->Select();
    pane_->BecomeGopher(true);
    ASSERT_EQ(gGopher, pane_);
    gBartender->UpdateAllMenus();
    EXPECT_TRUE(enabled(cmdSave));
    EXPECT_TRUE(enabled(cmdSaveAs));
    EXPECT_TRUE(enabled(cmdRevert)) << "the model was read from its file";

    gGopher->DoCommand(cmdSave);
    EXPECT_FALSE(model->dirty) << "the model was saved";
    EXPECT_GT(std::filesystem::file_size(file), savedSize) << "with the run's points";
    gBartender->UpdateAllMenus();
    EXPECT_FALSE(enabled(cmdSave));
    EXPECT_FALSE(enabled(cmdRevert));

    const Boolean savedKey = plot_->showKey;
    gGopher->DoCommand(3005);   // the key button: a change of the model
    ASSERT_TRUE(model->dirty);
    gBartender->UpdateAllMenus();
    EXPECT_TRUE(enabled(cmdSave));
    EXPECT_TRUE(enabled(cmdRevert));
    dialogs::QueueAlertAnswer(1);   // Revert
    gGopher->DoCommand(cmdRevert);
    ASSERT_NE(gActiveModelDoc, nullptr);
    EXPECT_FALSE(gActiveModelDoc->dirty) << "the model was read again";
    CGrafData* plot = PlotterOf(gActiveModelDoc->worksheet);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->showKey, savedKey) << "as it was saved";
}

TEST_F(PlotWindow, TheGraphNamesTheEditItemsAndPublishingDropsTheUndo) {
    auto text = [](int32_t command) {
        Str255 t;
        gBartender->GetCmdText(command, t);
        return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
    };
    pane_->UpdateMenus();
    EXPECT_EQ(text(19), "Copy Picture");
    EXPECT_EQ(text(21), "Clear Plot and Data") << "on the live plot";
    pane_->page = 2;
    pane_->UpdateMenus();
    EXPECT_EQ(text(21), "Clear Picture");
    EXPECT_EQ(text(18), "Cut Picture");
    pane_->page = 1;

    CRescaleTask* task = new CRescaleTask;
    task->IRescaleTask(29, pane_, plot_, 0, 1, 0, 1, 0, 1);
    box_->Notify(task);
    ASSERT_NE(box_->lastTask, nullptr);
    pane_->DoCommand(9000);
    EXPECT_EQ(box_->lastTask, nullptr) << "publishing drops the undo";
    EXPECT_EQ(pane_->sectionState, 0);
}

TEST_F(PlotWindow, PrintingShrinksAWidePaneIntoThePageAndWritesAPDF) {
    pane_->printPageWidth = 500;
    pane_->printPageHeight = 700;
    const Rect wide{0, 0, static_cast<int16_t>(300 - pane_->height), static_cast<int16_t>(600 - pane_->width)};
    pane_->ChangeSize(&wide, false);
    int16_t first = 1, last = 1;
    pane_->AboutToPrint(&first, &last);
    EXPECT_EQ(pane_->width, 499);
    EXPECT_EQ(pane_->height, static_cast<int16_t>(499.0 / 600 * 300 - 1.0));
    pane_->DonePrinting();
    EXPECT_EQ(pane_->width, 600);
    EXPECT_EQ(pane_->height, 300);

    const std::string pdf = folder_.Path() + "/plot.pdf";
    ASSERT_TRUE(box_->PrintToPDF(pdf.c_str()));
    std::ifstream in(pdf, std::ios::binary);
    std::string head(5, '\0');
    in.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    EXPECT_EQ(pane_->width, 600) << "the size comes back after printing";

    // Every page carries the plot's title as its header and the window's name with the
    // page number as its footer; the header stands above the graph.
    const std::string title(reinterpret_cast<const char*>(plot_->title + 1), plot_->title[0]);
    Str255 windowTitle;
    box_->plotWindow->GetTitle(windowTitle);
    // The text's layout may close up runs of spaces.
    auto single = [](std::string t) {
        for (size_t at; (at = t.find("  ")) != std::string::npos;) t.erase(at, 1);
        return t;
    };
    const std::string name = single(std::string(reinterpret_cast<const char*>(windowTitle + 1), windowTitle[0]));
    const std::string page1 = single(PdfText(pdf, 1));
    const size_t header = page1.find(title);
    ASSERT_NE(header, std::string::npos) << page1;
    EXPECT_NE(page1.find(name + " - 1"), std::string::npos) << page1;
    EXPECT_LT(header, page1.find(name + " - 1"));
    EXPECT_TRUE(palette_visible()) << "the palette comes back after printing";
}

// The data print on pages of their own after the graph, a band of rows on each, under the
// page's header: every row of the run's 101 (times 0 to 50 by 0.5) once, none lost between
// two pages, none printed over the footer.
TEST_F(PlotWindow, TheDataPagesPrintEveryRowOnce) {
    const std::string pdf = folder_.Path() + "/data.pdf";
    ASSERT_TRUE(box_->PrintToPDF(pdf.c_str()));
    const std::vector<testsupport::PdfWord> words = testsupport::PdfWords(pdf);
    std::map<std::string, int> times;
    int dataPages = 0;
    for (const testsupport::PdfWord& header : words) {
        // The column's title runs into the next column's signal number; page 1 holds the
        // graph, whose axis is named Time too.
        if (header.text.rfind("Time", 0) != 0 || header.page == 1) continue;
        ++dataPages;
        double footerTop = 0.0;   // the footer is the page's lowest line
        for (const testsupport::PdfWord& w : words)
            if (w.page == header.page) footerTop = std::max(footerTop, w.yMin);
        for (const testsupport::PdfWord& w : words) {
            // The times stand right-justified under the title, left of the next column.
            if (w.page != header.page || &w == &header || w.yMin < header.yMax || w.yMin >= footerTop - 1.0 ||
                w.xMax < header.xMin || w.xMax > header.xMax)
                continue;
            ++times[w.text];
            for (const testsupport::PdfWord& f : words) {
                if (f.page == w.page && f.yMin >= footerTop - 1.0) {
                    EXPECT_FALSE(testsupport::PrintedOver(w, f)) << "row " << w.text << " over the footer";
                }
            }
        }
    }
    EXPECT_GE(dataPages, 2);
    std::map<std::string, int> every;
    for (int half = 0; half <= 100; ++half) {
        char t[16];
        std::snprintf(t, sizeof t, "%g", half * 0.5);
        every[t] = 1;
    }
    EXPECT_EQ(times, every);
}

// Printed from the front through the model's printer, the plot window prints its data
// only when the print options ask for the plots' data.
TEST_F(PlotWindow, TheModelsPrintOptionsDecideWhetherTheDataPrint) {
    auto* printer = dynamic_cast<CWorksheetPrinter*>(gActiveModelDoc->printer);
    ASSERT_NE(printer, nullptr);
    box_->plotWindow->Select();
    ASSERT_EQ(printer->who(), 1) << "the plot window in front";
    int pages[2] = {0, 0};
    for (int withData = 0; withData < 2; ++withData) {
        printer->printPlotTables = withData == 1;
        printer->printPlotPages = false;
        const std::string pdf = folder_.Path() + "/front" + std::to_string(withData) + ".pdf";
        testsupport::PrintModelToPdf(printer, pdf);
        for (const testsupport::PdfWord& w : testsupport::PdfWords(pdf)) pages[withData] = std::max(pages[withData], w.page);
    }
    EXPECT_EQ(pages[0], 1) << "the graph alone";
    EXPECT_GT(pages[1], 1) << "the graph, then the data";
}

TEST_F(PlotWindow, EditingLimitsRefusesBadValuesAndTabCyclesThroughTheAxes) {
    Limits(0, 10, 0, 10);
    plot_->axes.y2InUse = 0;
    // A click on the X maximum opens its editor and keeps the limits for undo.
    pane_->DoClick(Point{static_cast<int16_t>(pane_->height - 45), static_cast<int16_t>(pane_->width - 60)}, 0, 0);
    ASSERT_TRUE(pane_->editing);
    EXPECT_EQ(pane_->editedRegion, 2);
    const int32_t beeps = SysBeepCount();
    pane_->Adapt(-5, true, 0);   // maximum not above the minimum: refused, the editor moves on
    EXPECT_DOUBLE_EQ(plot_->axes.xMax, 10);
    EXPECT_GT(SysBeepCount(), beeps);
    EXPECT_EQ(pane_->editedRegion, 3);
    pane_->editedRegion = 4;
    pane_->Adapt(2, true, 0);    // Tab on the last limit of four wraps to the X minimum
    EXPECT_DOUBLE_EQ(plot_->axes.yMin, 2);
    EXPECT_EQ(pane_->editedRegion, 1);
    pane_->Adapt(std::nan(""), true, kEditKeyLeft);   // blank: error 103, nothing stored
    EXPECT_DOUBLE_EQ(plot_->axes.xMin, 0);
    EXPECT_EQ(pane_->editedRegion, 4) << "left from region 0 goes to the last limit";
    pane_->Adapt(1, false, 0);
    EXPECT_FALSE(pane_->editing);
    EXPECT_DOUBLE_EQ(plot_->axes.yMin, 1);
    ASSERT_NE(box_->lastTask, nullptr);
    box_->lastTask->Undo();
    EXPECT_DOUBLE_EQ(plot_->axes.yMin, 0) << "the limits from before the editing come back";
}

TEST_F(PlotWindow, LabelsTabAroundAndTheTitleRetitlesTheWindow) {
    plot_->axes.y2InUse = 0;
    pane_->ChangeLabel(10);
    pane_->newLabel(reinterpret_cast<ConstStr255Param>("\x05Level"), true, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(plot_->y1Name + 1), plot_->y1Name[0]), "Level");
    EXPECT_EQ(pane_->editedRegion, 12) << "without a Y2 axis the Y1 label moves to the title";
    pane_->newLabel(reinterpret_cast<ConstStr255Param>("\x04Tank"), true, 0);
    EXPECT_EQ(pane_->editedRegion, 9) << "after the title comes the X label";
    Str255 title;
    box_->plotWindow->GetTitle(title);
    EXPECT_NE(std::string(reinterpret_cast<char*>(title + 1), title[0]).find("Tank"), std::string::npos);
    pane_->newLabel(reinterpret_cast<ConstStr255Param>("\x01t"), false, 0);
    EXPECT_FALSE(pane_->editing);
    box_->lastTask->Undo();
    EXPECT_EQ(plot_->xName[0], 4) << "undo gives the X label its old text";
}

TEST_F(PlotWindow, TheCornerFlipsThroughTheFourPages) {
    pane_->flipPage(Point{10, 5});    // h < v: back one page
    EXPECT_EQ(pane_->page, 4);
    pane_->flipPage(Point{5, 10});    // h >= v: forward
    EXPECT_EQ(pane_->page, 1);
    pane_->flipPage(Point{5, 10});
    EXPECT_EQ(pane_->page, 2);
    EXPECT_FALSE(box_->palette->visible) << "the palette shows on page 1 only";
    pane_->flipPage(Point{10, 5});
    EXPECT_EQ(pane_->page, 1);
    EXPECT_TRUE(box_->palette->visible);
    ASSERT_NE(pane_->corner, nullptr);
    EXPECT_EQ(static_cast<CPane*>(pane_->corner)->vertEncl, pane_->height - 20) << "the corner sits bottom left";
}

// A model of three runs keeps each earlier run's graph as a page: the last run is the
// graph, the second and the first the two newest pages, each a picture of its own run.
TEST_F(PlotWindow, EveryRunOfSeveralKeepsItsGraphAsAPage) {
    while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
    const std::string runs = folder_.Path() + "/TankRuns.mok";
    std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/TankRuns.mok", runs);
    ASSERT_TRUE(app_->OpenModelPath(runs));
    gActiveModelDoc->document.doc.generateReport = 0;   // its text window would cover the plot
    ASSERT_EQ(gActiveModelDoc->document.doc.numRuns, 3);
    app_->DoCommand(6000);
    CGrafData* plot = PlotterOf(gActiveModelDoc->worksheet);
    ASSERT_NE(plot, nullptr);
    ASSERT_NE(plot->plotWindow, nullptr);
    ASSERT_NE(plot->pictures[1], nullptr) << "the second run's graph";
    ASSERT_NE(plot->pictures[2], nullptr) << "the first run's graph";
    EXPECT_EQ(plot->pictures[3], nullptr) << "the last run is the graph itself, not a page";
    const auto bytes = [](PicHandle p) {
        return std::string(reinterpret_cast<const char*>(*p), static_cast<size_t>(GetHandleSize(reinterpret_cast<Handle>(p))));
    };
    EXPECT_NE(bytes(plot->pictures[1]), bytes(plot->pictures[2])) << "the runs' graphs differ";
    // The page corner turns to them: page 2 shows the newest pushed picture (the run before
    // the last), page 3 the one before it, and nothing hides either.
    auto* pane = static_cast<CPlotBox*>(plot->plotWindow)->plotPane;
    pane->flipPage(Point{5, 10});
    EXPECT_EQ(pane->page, 2);
    EXPECT_EQ(pane->PagePicture(), plot->pictures[1]) << "the second run's graph";
    pane->flipPage(Point{5, 10});
    EXPECT_EQ(pane->page, 3);
    EXPECT_EQ(pane->PagePicture(), plot->pictures[2]) << "the first run's graph";
}

TEST_F(PlotWindow, ClearingTheLivePlotDropsItsData) {
    ASSERT_GT(plot_->Signal(0)->pointCount, 0);
    plot_->PushPicButton();
    ASSERT_NE(plot_->pictures[1], nullptr);
    pane_->DoCommand(21);
    for (PicHandle p : plot_->pictures) EXPECT_EQ(p, nullptr);
    EXPECT_EQ(plot_->Signal(0)->pointCount, 0);
}

TEST_F(PlotWindow, TheTableHasAColumnPerSignalAndARowPerPoint) {
    CDataSelector* table = static_cast<CDataSelector*>(box_->dataTable);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(plot_->dataTable, table);
    EXPECT_EQ(table->plotPane, pane_);
    const int16_t savedCount = plot_->signalCount;
    const int32_t saved[3] = {plot_->Signal(0)->pointCount, plot_->Signal(1)->pointCount, plot_->Signal(2)->pointCount};
    plot_->signalCount = 3;
    plot_->Signal(0)->pointCount = 10;
    plot_->Signal(1)->pointCount = 25;
    plot_->Signal(2)->pointCount = 0;
    table->refreshBounds();
    EXPECT_EQ(table->numCols, 4);
    EXPECT_EQ(table->numRows, 27);
    int16_t format = -1;
    EXPECT_EQ(isItNanD(table->getValue(13, 2, 13, false, &format)), kCellBlank) << "below the first signal's last point";
    EXPECT_DOUBLE_EQ(table->getValue(12, 2, 12, false, &format), plot_->GetPt(0, 9));
    EXPECT_EQ(isItNanD(table->getValue(3, 4, 3, false, &format)), kCellBlank) << "a signal without points";
    // The time column: the time of the point on a time line, the point number on an XY plot.
    EXPECT_DOUBLE_EQ(table->getValue(5, 1, 5, false, &format), plot_->GetTimeValue(2));
    EXPECT_EQ(format, 0);
    plot_->plotType = kXYLine;
    EXPECT_DOUBLE_EQ(table->getValue(5, 1, 5, false, &format), 2);
    EXPECT_EQ(format, 2);
    plot_->plotType = kTimeLine;
    plot_->signalCount = savedCount;
    for (int i = 0; i < 3; ++i) plot_->Signal(i)->pointCount = saved[i];
}

// Long numbers in the table keep to their cells in the table's own font: fewer digits
// (an exponent kept whole) with room before the next cell, and a value that fits in no
// form is cut with an ellipsis, never cut unmarked.
TEST_F(PlotWindow, TableNumbersFitTheirCellsOrShowTheCut) {
    CDataSelector* table = static_cast<CDataSelector*>(box_->dataTable);
    ASSERT_NE(table, nullptr);
    table->Prepare();
    fixFont(1);
    struct Case { double value; int16_t width; const char* mustShow; bool cut; };
    const Case cases[] = {
        {10.732406616223, 76, nullptr, false},
        {22.96481323242, 76, nullptr, false},
        {5.0e254, 76, "e+254", false},
        {-1.2345678901234e-200, 76, "e-200", false},
        {123456789012345.0, 76, "e+", false},
        {5.0e254, 24, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.width << " pixels");
        const Rect cell{0, 0, table->cellHeight, c.width};
        Str255 text;
        table->FitValueText(c.value, 0, &cell, text);
        ASSERT_GT(text[0], 0);
        EXPECT_LE(StringWidth(text), c.width - 3) << "room before the next cell";
        const std::string shown(reinterpret_cast<char*>(text + 1), text[0]);
        EXPECT_EQ(shown.back() == '\xC9', c.cut) << shown;
        if (c.mustShow != nullptr) {
            EXPECT_NE(shown.find(c.mustShow), std::string::npos) << shown;
        }
        if (!c.cut) {
            EXPECT_NEAR(std::strtod(shown.c_str(), nullptr) / c.value, 1.0, 1e-2) << shown;
        }
    }
}

// The time column is data like the signals beside it: a selection that starts there copies
// it, and the Edit menu names the table's commands while its cells are selected.
TEST_F(PlotWindow, CopyingFromTheTimeColumnKeepsTheTimes) {
    CDataSelector* table = static_cast<CDataSelector*>(box_->dataTable);
    ASSERT_NE(table, nullptr);
    table->setSelection(1, 2, 3, 4, false, false, false);   // time and the first signal, two points
    table->BecomeGopher(true);
    gBartender->UpdateAllMenus();
    Str255 item;
    gBartender->GetCmdText(19, item);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(item + 1), item[0]), "Copy");
    table->DoCommand(19);
    Handle h = NewHandle(0);
    int32_t offset = 0;
    const int32_t n = GetScrap(h, 'TEXT', &offset);
    ASSERT_GT(n, 0);
    const std::string copied(*h, *h + n);
    DisposeHandle(h);
    const std::string firstLine = copied.substr(0, copied.find('\r'));
    ASSERT_NE(firstLine.find('\t'), std::string::npos) << copied;
    EXPECT_NEAR(std::stod(firstLine.substr(0, firstLine.find('\t'))), plot_->GetTimeValue(0), 1e-9) << copied;
    EXPECT_NEAR(std::stod(firstLine.substr(firstLine.find('\t') + 1)), plot_->GetPt(0, 0), 1e-6) << copied;

    // Select All, from the cell editor the selection opened, takes every point of every
    // signal with its time.
    ASSERT_NE(table->itsEditBox, nullptr);
    table->itsEditBox->DoCommand(23);
    EXPECT_EQ(table->selLeft, 1);
    EXPECT_EQ(table->selRight, table->numCols);
    EXPECT_EQ(table->selTop, table->titleRows + 1);
    EXPECT_EQ(table->selBottom, table->numRows);
    table->DoCommand(19);
    h = NewHandle(0);
    offset = 0;
    const int32_t all = GetScrap(h, 'TEXT', &offset);
    ASSERT_GT(all, 0);
    const std::string every(*h, *h + all);
    DisposeHandle(h);
    int lines = 0;
    for (char c : every) lines += c == '\n';
    EXPECT_EQ(lines, table->numRows - table->titleRows) << "a line per point";
}

TEST_F(PlotWindow, TypingUnderTheLastValueAppendsIt) {
    CDataSelector* table = static_cast<CDataSelector*>(box_->dataTable);
    PlotSignalRec* s = plot_->Signal(0);
    const int32_t n = s->pointCount;
    table->setValue(7.5, n + 3 + 1, 2);   // two cells below the last: nothing
    EXPECT_EQ(s->pointCount, n);
    table->setValue(7.5, n + 3, 2);
    EXPECT_EQ(plot_->Signal(0)->pointCount, n + 1);
    EXPECT_DOUBLE_EQ(plot_->GetPt(0, n), 7.5);
    EXPECT_TRUE(table->dataGrown);
    table->setValue(1.25, 3, 2);
    EXPECT_DOUBLE_EQ(plot_->GetPt(0, 0), 1.25);
}

// Selecting cells of the table by a click and a shift-click (the Shift key pressed as a
// person does), in either order along a column or a row, changes no value: the cell editor
// the click opened takes no keystroke from Shift, and the plot keeps every point.
TEST_F(PlotWindow, ClickAndShiftClickInTheTableLeaveEveryValue) {
    CDataSelector* table = static_cast<CDataSelector*>(box_->dataTable);
    ASSERT_NE(table, nullptr);
    auto pump = [&] {
        for (int i = 0; i < 100 && host::Headless().Pending() > 0; ++i) app_->Process1Event();
        for (int i = 0; i < 5; ++i) app_->Process1Event();
    };
    box_->plotWindow->Select();
    pump();
    // The screen point of a cell's centre: data row `point` (0 the first point), column `col`
    // (1 the time, 2 the first signal).
    auto cellCentre = [&](int32_t point, int32_t col) {
        table->Prepare();
        const int32_t absRow = point + 3;   // under the titles and the readout row
        Rect box{};
        table->FindItemBox(absRow - table->vpos(), col, absRow, &box);
        const LongRect local{box.top, box.left, box.bottom, box.right};
        Rect global;
        table->FrameToGlobalR(&local, &global);
        return Point{static_cast<int16_t>((global.top + global.bottom) / 2), static_cast<int16_t>((global.left + global.right) / 2)};
    };
    std::vector<double> before;
    for (int32_t k = 0; k < 4; ++k) before.push_back(plot_->GetPt(0, k)), before.push_back(plot_->GetPt(1, k));
    struct Case { int32_t firstPoint, firstCol, secondPoint, secondCol; };
    const Case cases[] = {{0, 2, 3, 2}, {3, 2, 0, 2}, {1, 2, 1, 3}, {2, 3, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.firstPoint << " column " << c.firstCol << ", then point "
                                        << c.secondPoint << " column " << c.secondCol);
        const Point first = cellCentre(c.firstPoint, c.firstCol);
        host::Headless().PostMouseMove(first.h, first.v);
        host::Headless().PostClick(first.h, first.v);
        pump();
        const Point second = cellCentre(c.secondPoint, c.secondCol);
        host::Headless().PostMouseMove(second.h, second.v);
        // Shift goes down and up as a person's key, around the click.
        host::HostEvent shift;
        shift.kind = host::HostEventKind::kKeyDown;
        shift.keyCode = 0x38;
        shift.modifiers = shiftKey;
        host::Headless().Post(shift);
        host::Headless().PostClick(second.h, second.v, shiftKey);
        shift.kind = host::HostEventKind::kKeyUp;
        shift.modifiers = 0;
        host::Headless().Post(shift);
        pump();
        EXPECT_EQ(table->selTop, std::min(c.firstPoint, c.secondPoint) + 3);
        EXPECT_EQ(table->selBottom, std::max(c.firstPoint, c.secondPoint) + 3);
        for (int32_t k = 0; k < 4; ++k) {
            EXPECT_DOUBLE_EQ(plot_->GetPt(0, k), before[size_t(2 * k)]) << "point " << k;
            EXPECT_DOUBLE_EQ(plot_->GetPt(1, k), before[size_t(2 * k + 1)]) << "point " << k;
        }
        // A click elsewhere ends the selection, as a person would before the next try.
        table->Deselect();
    }
}

TEST_F(PlotWindow, TheReadoutRowComesAndGoes) {
    CDataSelector* table = static_cast<CDataSelector*>(box_->dataTable);
    table->showPoint(10, 0, 0);
    EXPECT_TRUE(table->pointShown);
    table->clearPoint();
    EXPECT_FALSE(table->pointShown);
    table->clearPoint();   // a second clear does nothing
    EXPECT_FALSE(table->pointShown);
    plot_->hiddenPart = 2;
    table->showPoint(10, 0, 0);
    EXPECT_FALSE(table->pointShown) << "a hidden table shows no readout";
    plot_->hiddenPart = 0;
}

// The mouse put at a point of a pane's frame; answers the point in window coordinates.
Point MouseOver(CPane* pane, LongPt at) {
    Point wind;
    pane->Prepare();
    pane->FrameToWind(&at, &wind);
    Point global = wind;
    LocalToGlobal(&global);
    host::Headless().PostMouseMove(global.h, global.v);
    Point ignored;
    GetMouse(&ignored);
    return wind;
}

// Selected cells are shown inverted; when the selection goes, each cell is drawn again
// whole, the margins beside the time column's numbers too.
TEST_F(PlotWindow, ASelectionThatGoesLeavesTheTimeColumnWhite) {
    CDataSelector* table = static_cast<CDataSelector*>(box_->dataTable);
    box_->plotWindow->Select();
    table->DoCommand(kCmdSelectAll);
    for (int i = 0; i < 5; ++i) app_->Process1Event();
    ASSERT_GT(table->selTop, 0);
    // The black pixels of the first two points' time cells, left of their numbers.
    auto marginInk = [&] {
        table->Prepare();
        int n = 0;
        for (int32_t absRow = 3; absRow <= 4; ++absRow) {
            Rect box{};
            table->FindItemBox(absRow - table->vpos(), 1, absRow, &box);
            for (int16_t v = static_cast<int16_t>(box.top + 1); v < box.bottom - 1; ++v)
                for (int16_t h = static_cast<int16_t>(box.left + 1); h < box.left + 10; ++h) n += GetPixel(h, v) ? 1 : 0;
        }
        return n;
    };
    EXPECT_GT(marginInk(), 0) << "the selection is shown";
    table->Deselect();
    for (int i = 0; i < 5; ++i) app_->Process1Event();
    EXPECT_EQ(marginInk(), 0);
}

// The readout line follows the mouse over the graph. A redraw of the graph, whole or in
// part, takes it down first: the next move leaves nothing where it stood.
TEST_F(PlotWindow, TheReadoutLineLeavesNothingBehindARedraw) {
    box_->plotWindow->Select();
    const Rect p = plot_->axes.plotRect;
    const int16_t middle = static_cast<int16_t>((p.top + p.bottom) / 2);
    const int16_t a = static_cast<int16_t>(p.left + (p.right - p.left) / 3);
    const int16_t b = static_cast<int16_t>(p.left + 2 * (p.right - p.left) / 3);
    auto column = [&](int16_t h) {
        pane_->Prepare();
        std::vector<bool> ink;
        for (int16_t v = static_cast<int16_t>(p.top + 1); v < p.bottom; ++v) ink.push_back(GetPixel(h, v));
        return ink;
    };
    auto mouseTo = [&](int16_t h) {
        MouseOver(pane_, LongPt{middle, h});
        int32_t sleep = 600;
        pane_->Dawdle(&sleep);
    };
    // As the window redraws what it is told to: an update of the area, erased first.
    auto redraw = [&](const Rect* area) {
        pane_->pictureStale = true;
        pane_->Prepare();
        if (area != nullptr) pane_->RefreshRect(area);
        else pane_->Refresh();
        for (int i = 0; i < 5; ++i) app_->Process1Event();
    };
    redraw(nullptr);
    const std::vector<bool> clean = column(a);
    mouseTo(a);
    ASSERT_TRUE(pane_->stickShown);
    ASSERT_NE(column(a), clean) << "the line stands under the mouse";
    redraw(nullptr);
    mouseTo(b);
    EXPECT_EQ(column(a), clean) << "after a whole redraw";

    mouseTo(a);
    ASSERT_NE(column(a), clean);
    const Rect upperHalf{p.top, p.left, middle, p.right};
    redraw(&upperHalf);
    mouseTo(b);
    EXPECT_EQ(column(a), clean) << "after a redraw of the upper half";
}

std::string Caption() {
    return std::string(reinterpret_cast<const char*>(gCpChore->captionText + 1), gCpChore->captionText[0]);
}

// The palette's cells and the trace table's columns name themselves in tips; a closed tip
// makes the palette (and the graph, over its arrow regions) redraw the triangles it hid;
// bringing the plot window forward closes a shown tip.
TEST_F(PlotWindow, PaletteAndTraceTableTips) {
    ASSERT_NE(gCpChore, nullptr);
    RgnHandle rgn = NewRgn();
    CPlotPalette* palette = box_->palette;
    const Rect cell = palette->CellBox(1);   // the second cell: logarithmic axes
    const Point wind = MouseOver(palette, LongPt{(cell.top + cell.bottom) / 2, (cell.left + cell.right) / 2});
    gCaptionErased = true;
    for (int pass = 0; pass < 6; ++pass) {
        palette->AdjustCursor(wind, rgn);
        events::AdvanceFakeClock(31);
        int32_t sleep = 600;
        gCpChore->Perform(&sleep);
    }
    EXPECT_FALSE(gCaptionErased) << "the palette redrew its triangles";
    ASSERT_NE(gCpChore->captionWindow, nullptr);
    EXPECT_EQ(gCpChore->strListID, 139);
    EXPECT_EQ(gCpChore->strIndex, 2);
    EXPECT_EQ(Caption(), "Logarithmic axes");
    box_->Activate();
    EXPECT_EQ(gCpChore->captionWindow, nullptr);
    EXPECT_TRUE(gCaptionErased);

    // Over the graph only the arrow regions (0 and 7) take the flag.
    LongRect frame = pane_->frame;
    Point arrowAt{}, crossAt{};
    bool arrow = false, cross = false;
    for (int32_t v = frame.top; v < frame.bottom && !(arrow && cross); v += 3)
        for (int32_t h = frame.left; h < frame.right && !(arrow && cross); h += 3) {
            const int16_t region = pane_->whatRegion(Point{static_cast<int16_t>(v), static_cast<int16_t>(h)}, false);
            if (!arrow && (region == 0 || region == 7)) arrowAt = MouseOver(pane_, LongPt{v, h}), arrow = true;
            if (!cross && region == 8) crossAt = MouseOver(pane_, LongPt{v, h}), cross = true;
        }
    ASSERT_TRUE(arrow && cross);
    pane_->AdjustCursor(crossAt, rgn);
    EXPECT_TRUE(gCaptionErased);
    pane_->AdjustCursor(arrowAt, rgn);
    EXPECT_FALSE(gCaptionErased);

    // The table's columns: the format's two columns share a caption, the rest follow it.
    CSignalKey* key = box_->signalBox->key;
    struct Case {
        int16_t column;
        int16_t caption;
        const char* text;
    };
    const Case cases[] = {{1, 1, "Trace name"}, {7, 7, "Number format"}, {8, 7, "Number format"}, {9, 8, "Drawn against the Y2 axis"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column);
        const int32_t h = c.column == 1 ? 20 : 51 + (c.column - 2) * kKeyColumnWidth + 8;
        const Point at = MouseOver(key, LongPt{8, h});
        key->AdjustCursor(at, rgn);   // the mouse arrived: noted
        key->AdjustCursor(at, rgn);
        EXPECT_EQ(gCpChore->strListID, 141);
        EXPECT_EQ(gCpChore->strIndex, c.caption);
        EXPECT_EQ(Caption(), c.text);
    }
    DisposeRgn(rgn);
}

}  // namespace
