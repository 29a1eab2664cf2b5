// A plotter's graph dragged out of its window with the clone tool: the window's canvas
// picks the graph up as an item, and a drop on the notebook or the worksheet makes a live
// clone of it that draws the plot, follows the next run, and comes back with the model;
// with the Tank's level cloned beside it, a value typed into a clone reaches the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "blockcall/Trampoline.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/CKorvanDlgPane.h"
#include "dialogs/CNotebookDoc.h"
#include "dialogs/CNotebookPane.h"
#include "dialogs/ItemMessage.h"
#include "draw/CDrawAnimation.h"
#include "draw/CDrawList.h"
#include "dialogs/items/ItemCommit.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/StandardCommands.h"
#include "framework/views/CCorner.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/VocabTables.h"
#include "model/run/RunWindowApplication.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CloneClientList.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "plot/model/CGrafData.h"
#include "plot/functions/PlotterFunctions.h"
#include "plot/pane/CPlotPane.h"
#include "plot/pane/PlotPopups.h"
#include "plot/pane/PlotTasks.h"
#include "plot/utilities/PlotUtilities.h"
#include "framework/controls/CScrollIntercept.h"
#include "plot/window/CDataSelector.h"
#include "plot/window/CPlotBox.h"
#include "plot/window/CPlotPalette.h"
#include "plot/window/CPlotWindow.h"
#include "plot/window/CPlotterParts.h"
#include "plot/window/PlotWindowViews.h"
#include "plot/window/CSignalBox.h"
#include "plot/window/CSignalKey.h"
#include "runtime/animation/AnimationFunctions.h"
#include "shell/Preferences.h"
#include "testsupport/CloneSteps.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/PixelCounts.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/Screen.h"

namespace {

constexpr int16_t kGraphCloneLevelField = 3;   // the Tank's initial level
constexpr int32_t kGraphCloneRunCommand = 6000;
constexpr int32_t kOpenNotebook = 1401;
constexpr int32_t kLivePaneOffset = 26;   // in a 38-byte clone record

uint32_t GraphCloneShown(int16_t constant) {
    const RGBColor c = RGBTab(constant);
    return static_cast<uint32_t>((c.red >> 8) << 16 | (c.green >> 8) << 8 | (c.blue >> 8));
}

class GraphClones : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        model_ = folder_.Path() + "/Tank.mok";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", model_);
        ASSERT_TRUE(app_->OpenModelPath(model_));
        gActiveModelDoc->document.doc.generateReport = 0;   // its text window would cover the plot
        app_->DoCommand(kGraphCloneRunCommand);   // the run opens the plotter's window
        ASSERT_NE(Plot(), nullptr);
        ASSERT_NE(Plot()->plotWindow, nullptr);
    }
    void TearDown() override {
        gDrawTool = 1;
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
    }

    static CWorkShtDoc* Model() { return gActiveModelDoc; }
    static CBlock* Named(const char* wanted) {
        CKorvanArray* objects = Model()->worksheet->objects;
        for (int32_t i = 1; i <= objects->GetNumItems(); ++i)
            if (CObject* o = objects->NthItem(i); member(o, CBlock)) {
                Str255 name;
                static_cast<CBlock*>(o)->GetName(name);
                if (std::string(reinterpret_cast<char*>(name + 1), name[0]) == wanted) return static_cast<CBlock*>(o);
            }
        return nullptr;
    }
    static CGrafData* Plot() {
        CKorvanArray* objects = Model()->worksheet->objects;
        for (int32_t i = 1; i <= objects->GetNumItems(); ++i)
            if (CObject* o = objects->NthItem(i); member(o, CBlock) && static_cast<CBlock*>(o)->plotters[0] != nullptr)
                return static_cast<CGrafData*>(static_cast<CBlock*>(o)->plotters[0]);
        return nullptr;
    }
    static CPlotBox* Box() { return static_cast<CPlotBox*>(Plot()->plotWindow); }
    static CNotebook* Book() { return static_cast<CNotebook*>(Model()->worksheet->notebook); }
    static CNotebookDoc* OpenNotebook() {
        static_cast<CBureaucrat*>(Model()->mainPane)->DoCommand(kOpenNotebook);
        return Book() != nullptr && member(Book()->itsDoc, CNotebookDoc) ? static_cast<CNotebookDoc*>(Book()->itsDoc)
                                                                         : nullptr;
    }
    void Pump() { testsupport::TakeInput(app_); }
    static Rect GlobalRect(CPane* pane) { return testsupport::PaneOnScreen(pane); }
    // Where a block's icon lies on the screen (`GetModWhere` with `first` as given); its
    // frame in the pane's coordinates comes back in `icon`.
    static Rect IconOnScreen(CWorkShtPane* sheet, CBlock* block, bool first, Rect* icon) {
        block->GetModWhere(icon, first, false);
        sheet->Prepare();
        const LongRect frame{icon->top, icon->left, icon->bottom, icon->right};
        Rect onScreen;
        sheet->FrameToGlobalR(&frame, &onScreen);
        return onScreen;
    }
    // The screen's pixels in `r` once the screen is presented.
    static std::vector<uint32_t> PresentedPixels(const Rect& r) {
        events::PresentScreen(true);
        std::vector<uint32_t> seen;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) seen.push_back(ScreenPixels()[v * ScreenWidth() + h] & 0xFFFFFF);
        return seen;
    }
    // The model window above left, the plot window above right showing only its graph,
    // the notebook below them across the screen.
    void Arrange(CNotebookDoc* book) {
        Model()->window->Move(10, 60);
        Model()->window->ChangeSize(300, 180);
        Box()->plotWindow->Move(330, 60);
        Box()->plotWindow->ChangeSize(300, 190);
        Box()->HideData();
        book->window->Move(10, 275);
        book->window->ChangeSize(620, 195);
        Pump();
    }
    // A press in the middle of `pane` with the clone tool and a drag that puts the
    // pane's top-left corner at `corner` (global).
    void CloneDrag(CPane* pane, Point corner) {
        gDrawTool = kCloneTool;
        Pump();   // idle time puts the canvas in editing mode
        const Rect g = GlobalRect(pane);
        testsupport::PostDragFromMiddle(pane, Point{static_cast<int16_t>(corner.v + (g.top + g.bottom) / 2 - g.top),
                                                    static_cast<int16_t>(corner.h + (g.left + g.right) / 2 - g.left)});
        Pump();
        gDrawTool = 1;
        Pump();
    }
    void DragGraph(Point corner) {
        Box()->plotWindow->Select();
        Pump();
        CloneDrag(Box()->plotPane, corner);
    }
    void DragLevel(Point corner) {
        CBlock* tank = Named("Tank");
        tank->DoubleClick(Point{0, 0}, 0, 1, false);
        ASSERT_TRUE(member(tank->openDoc, CKorvanDlgDoc));
        auto* doc = static_cast<CKorvanDlgDoc*>(tank->openDoc);
        doc->itsDialog->Move(330, 60);
        Pump();
        CloneDrag(static_cast<CPane*>(doc->itsDialog->FindViewByID(kGraphCloneLevelField)), corner);
        doc->DlgOK(true);
        Pump();
    }
    // The graph clone of a list.
    static CPlotPane* GraphIn(Handle list) {
        for (int32_t i = 0; i < GetClientCount(list); ++i) {
            CloneClientRec rec;
            GetClientRecord(list, i, &rec);
            if (member(rec.pane, CPlotPane)) return static_cast<CPlotPane*>(rec.pane);
        }
        return nullptr;
    }
    // The table clone of a list: its scroll frame.
    static CScrollIntercept* TableIn(Handle list) {
        for (int32_t i = 0; i < GetClientCount(list); ++i) {
            CloneClientRec rec;
            GetClientRecord(list, i, &rec);
            if (member(rec.pane, CScrollIntercept) &&
                member(static_cast<CScrollIntercept*>(rec.pane)->panorama, CDataSelector))
                return static_cast<CScrollIntercept*>(rec.pane);
        }
        return nullptr;
    }
    // Black (text) pixels in the data cells of a table clone, below its two title rows and
    // right of its time column, as the screen shows them.
    static int TextInk(CScrollIntercept* frame) {
        events::PresentScreen(true);
        Rect g = GlobalRect(static_cast<CPane*>(frame->panorama));
        g.top = static_cast<int16_t>(g.top + 2 * kPlotTableRowHeight + 2);
        g.left = static_cast<int16_t>(g.left + kPlotTableColumnWidth + 2);
        const Rect shown = GlobalRect(frame);   // the table may reach beyond its frame
        g.bottom = std::min<int16_t>(g.bottom, static_cast<int16_t>(shown.bottom - 2));
        g.right = std::min<int16_t>(g.right, static_cast<int16_t>(shown.right - 2));
        return testsupport::CountInk(ScreenPixels(), ScreenWidth(), ScreenHeight(), g,
                                     [](uint32_t pixel) { return pixel == 0; })
            .pixels;
    }
    static std::string Text(CEditText* field) {
        Handle h = field->GetTextHandle();
        return h == nullptr ? std::string() : std::string(*h, *h + GetHandleSize(h));
    }
    // The text clone of the Tank's level in a list.
    static CDialogTextKorvan* LevelIn(Handle list) {
        for (int32_t i = 0; i < GetClientCount(list); ++i) {
            CloneClientRec rec;
            GetClientRecord(list, i, &rec);
            if (member(rec.pane, CDialogTextKorvan)) return static_cast<CDialogTextKorvan*>(rec.pane);
        }
        return nullptr;
    }
    void TypeInto(CPane* field, const std::string& text) {
        testsupport::PostTyping(field, text);
        Pump();
    }
    static double Level(CBlock* tank, int32_t offset) {
        double value = 0;
        std::memcpy(&value, DialogValueAt(tank, offset, 8), 8);
        return value;
    }
    // The list's bytes with the run-time pane field of each record cleared.
    static std::string Stored(Handle list) {
        if (list == nullptr) return {};
        std::string bytes(*list, *list + GetHandleSize(list));
        for (int32_t i = 0; i < GetClientCount(list); ++i)
            std::memset(bytes.data() + kCloneHeaderSize + i * kCloneRecordSize + kLivePaneOffset, 0, 4);
        return bytes;
    }
    // Pixels of the trace's colour inside the clone's plot area, as the screen shows them.
    static int TraceInk(CPlotPane* clone) {
        clone->AdjustRect(true);   // the plot area of this pane
        const Rect p = clone->plotModel->axes.plotRect;
        clone->Prepare();
        const LongRect local{p.top + 1, p.left + 1, p.bottom - 1, p.right - 1};
        Rect g;
        clone->FrameToGlobalR(&local, &g);
        return testsupport::CountInk(ScreenPixels(), ScreenWidth(), ScreenHeight(), g,
                                     [](uint32_t pixel) { return pixel == GraphCloneShown(409); })
            .pixels;
    }

    // A click in the middle of a cell of a graph's palette, as the user makes it.
    void ClickCell(CPlotPalette* palette, int16_t cell) {
        palette->Prepare();
        const Rect c = palette->CellBox(cell);
        const LongRect local{c.top, c.left, c.bottom, c.right};
        Rect g;
        palette->FrameToGlobalR(&local, &g);
        host::Headless().PostMouseMove((g.left + g.right) / 2, (g.top + g.bottom) / 2);
        host::Headless().PostClick((g.left + g.right) / 2, (g.top + g.bottom) / 2);
        Pump();
    }
    // Pixels that are not white in a global rectangle, as the screen shows them.
    static int Ink(const Rect& g, uint32_t background = 0xFFFFFF) {
        events::PresentScreen(true);
        int ink = 0;
        for (int v = std::max<int>(g.top, 0); v < std::min<int>(g.bottom, ScreenHeight()); ++v)
            for (int h = std::max<int>(g.left, 0); h < std::min<int>(g.right, ScreenWidth()); ++h)
                ink += (ScreenPixels()[v * ScreenWidth() + h] & 0xFFFFFF) != background;
        return ink;
    }

    testsupport::TempFolder config_{"gcconfig"};
    testsupport::TempFolder folder_{"gcmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
    std::string model_;
};

// The plot windows as the program has them, noting the trace ink of one clone when the
// run has plotted `midPoints` points: the clone drew them while the run went on.
class MidRunInk : public PlotWindowViews {
public:
    void DrawOnePtInClones(CGrafData* plot, int32_t signal) override {
        PlotWindowViews::DrawOnePtInClones(plot, signal);
        if (inkSeen >= 0 || signal != 0 || plot->Signal(0)->pointCount < midPoints) return;
        events::PresentScreen(true);
        inkSeen = ink();

    }
    std::function<int()> ink;
    int32_t midPoints = 40;
    int inkSeen = -1;
};

TEST_F(GraphClones, TheCloneToolDragsTheGraphOntoTheNotebookAndTheWorksheet) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    CGrafData* plot = Plot();
    CPlotPane* graph = Box()->plotPane;
    const LongRect graphFrame = graph->frame;

    // The window's canvas takes the graph as its one item, only with the clone tool.
    gDrawTool = kMoveResizeTool;
    Box()->plotWindow->Select();
    Pump();
    EXPECT_FALSE(Box()->mainPlotPane->editMode) << "the graph never moves in its own window";
    DragGraph(Point{285, 300});
    ASSERT_EQ(GetClientCount(Book()->cloneList), 1);
    EXPECT_FALSE(Box()->mainPlotPane->editMode) << "another tool ends editing";
    EXPECT_EQ(gGopher, static_cast<CBureaucrat*>(graph)) << "the keys go back to the graph";
    DragGraph(Point{64, 14});
    ASSERT_EQ(GetClientCount(Model()->worksheet->cloneList), 1);
    EXPECT_EQ(GetClientCount(Book()->cloneList), 1);
    EXPECT_TRUE(graph->frame.left == graphFrame.left && graph->frame.top == graphFrame.top &&
                graph->frame.right == graphFrame.right && graph->frame.bottom == graphFrame.bottom)
        << "the window's graph stays where it was";

    struct Place {
        const char* name;
        Handle list;
        CView* canvas;
    };
    const Place places[] = {{"notebook", Book()->cloneList, book->itsPane},
                            {"worksheet", Model()->worksheet->cloneList, Model()->pane}};
    std::vector<CPlotPane*> clones;
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        CloneClientRec rec;
        ASSERT_TRUE(GetClientRecord(place.list, 0, &rec));
        EXPECT_EQ(rec.kind, kClonePlotKind);
        EXPECT_EQ(rec.item, plot->plotNumber);
        EXPECT_EQ(rec.blockIndex, plot->itsBlock->globalIndex);
        EXPECT_EQ(rec.record, 0);
        EXPECT_EQ(rec.rect.right - rec.rect.left, graphFrame.right - graphFrame.left) << "the clone has the graph's size";
        ASSERT_TRUE(member(rec.pane, CPlotPane));
        auto* clone = static_cast<CPlotPane*>(rec.pane);
        EXPECT_TRUE(clone->clone);
        EXPECT_EQ(clone->plotModel, plot);
        EXPECT_EQ(clone->enclosure, place.canvas);
        EXPECT_GE(plot->itsBlock->GetServerIndex(clone), 0) << "the block knows its clone";
        Pump();
        EXPECT_GT(TraceInk(clone), 30) << "the clone shows the level trace";
        clones.push_back(clone);
    }

    // The next run clears the plot and draws it again in the clones as it goes (the
    // worksheet's clone: the run's progress window covers part of the notebook).
    MidRunInk views;
    views.ink = [&] { return TraceInk(clones[1]); };
    SetPlotViews(&views);
    app_->DoCommand(kGraphCloneRunCommand);
    InstallPlotWindows();
    Pump();
    const int end = TraceInk(clones[1]);
    ASSERT_GE(views.inkSeen, 0) << "the run reached the clone's points";
    EXPECT_GT(views.inkSeen, 5);
    EXPECT_LT(views.inkSeen, end) << "the clone's trace grew with the run";
    EXPECT_GT(TraceInk(clones[0]), 30);

    // Saved and read again, both lists come back byte for byte with live graph clones.
    const std::string notebookBytes = Stored(Book()->cloneList), worksheetBytes = Stored(Model()->worksheet->cloneList);
    ASSERT_TRUE(Model()->DoSave());
    Model()->Dispose();
    ASSERT_TRUE(app_->OpenModelPath(model_));
    gActiveModelDoc->document.doc.generateReport = 0;   // its text window would cover the plot
    EXPECT_EQ(Stored(Model()->worksheet->cloneList), worksheetBytes);
    ASSERT_NE(Book(), nullptr);
    EXPECT_EQ(Stored(Book()->cloneList), notebookBytes);
    auto* onWorksheet = GraphIn(Model()->worksheet->cloneList);
    ASSERT_NE(onWorksheet, nullptr);
    EXPECT_EQ(onWorksheet->plotModel, Plot());
    ASSERT_NE(OpenNotebook(), nullptr);
    auto* onNotebook = GraphIn(Book()->cloneList);
    ASSERT_NE(onNotebook, nullptr);
    EXPECT_EQ(onNotebook->plotModel, Plot());

    // Block code asks for the automatic X tick count with the plot window closed: the
    // count comes from the scale a clone drew, not the stored 0.
    if (Plot()->plotWindow != nullptr) Plot()->Close(0);
    ASSERT_EQ(Plot()->plotWindow, nullptr);
    Pump();
    Plot()->xTicks = 0;
    myEveryRa4 = Plot()->itsBlock->ContextAddress();
    EXPECT_GT(plot::GetTickCount(0, 0), 0);
    myEveryRa4 = 0;

    // A plotter that block code disposes takes its clones along; their records stay.
    CBlock* plotting = Plot()->itsBlock;
    Plot()->disposePlots(nullptr);
    EXPECT_LT(plotting->GetServerIndex(onWorksheet), 0);
    EXPECT_LT(plotting->GetServerIndex(onNotebook), 0);
    EXPECT_EQ(GraphIn(Model()->worksheet->cloneList), nullptr);
    EXPECT_EQ(GraphIn(Book()->cloneList), nullptr);
    EXPECT_EQ(GetClientCount(Model()->worksheet->cloneList), 1);
}

// The plot window's data table dragged onto the notebook with the clone tool: a framed
// live table of the plotter that shows the run's values as they arrive, also while the
// window hides its own table, comes back with the model and goes with the plotter.
TEST_F(GraphClones, TheCloneToolDragsTheDataTableOntoTheNotebook) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Model()->window->Move(10, 60);
    Model()->window->ChangeSize(300, 180);
    Box()->plotWindow->Move(330, 40);
    Box()->plotWindow->ChangeSize(300, 420);
    book->window->Move(10, 275);
    book->window->ChangeSize(310, 195);
    Pump();
    CGrafData* plot = Plot();
    CScrollIntercept* source = Box()->scrollPane;
    ASSERT_TRUE(source->IsVisible());
    Box()->plotWindow->Select();
    Pump();
    CloneDrag(source, Point{290, 20});
    ASSERT_EQ(GetClientCount(Book()->cloneList), 1);
    EXPECT_EQ(Box()->scrollPane, source) << "the window keeps its table";

    CloneClientRec rec;
    ASSERT_TRUE(GetClientRecord(Book()->cloneList, 0, &rec));
    EXPECT_EQ(rec.kind, kClonePlotTableKind);
    EXPECT_EQ(rec.item, plot->plotNumber);
    EXPECT_EQ(rec.blockIndex, plot->itsBlock->globalIndex);
    EXPECT_EQ(rec.record, 0);
    EXPECT_EQ(rec.rect.right - rec.rect.left, source->width);
    ASSERT_NE(TableIn(Book()->cloneList), nullptr);
    CScrollIntercept* frame = TableIn(Book()->cloneList);
    auto* table = static_cast<CDataSelector*>(frame->panorama);
    EXPECT_EQ(frame->enclosure, book->itsPane);
    EXPECT_TRUE(table->clone);
    EXPECT_GE(plot->itsBlock->GetServerIndex(frame), 0) << "the block knows its clone";
    EXPECT_EQ(table->numRows, plot->Signal(0)->pointCount + 2) << "the clone has a row for each point";
    Pump();
    EXPECT_GT(TextInk(frame), 200) << "the clone shows the values";

    // A run with the window's table hidden: the clone still follows each point.
    Box()->HideData();
    Pump();
    struct RowsMidRun : PlotWindowViews {
        void DrawOnePtInClones(CGrafData* p, int32_t signal) override {
            PlotWindowViews::DrawOnePtInClones(p, signal);
            if (signal == 0 && p->Signal(0)->pointCount == 20) rowsAt20 = table->numRows;
        }
        CDataSelector* table = nullptr;
        int32_t rowsAt20 = -1;
    } views;
    views.table = table;
    SetPlotViews(&views);
    app_->DoCommand(kGraphCloneRunCommand);
    InstallPlotWindows();
    Pump();
    EXPECT_EQ(views.rowsAt20, 22) << "the clone grew with the run";
    const int32_t points = Plot()->Signal(0)->pointCount;
    ASSERT_GT(points, 20);
    EXPECT_EQ(table->numRows, points + 2);
    int16_t format = 0;
    EXPECT_EQ(table->getValue(0, 2, points + 2, false, &format), Plot()->GetPt(0, points - 1))
        << "the last row holds the run's last level";
    EXPECT_GT(TextInk(frame), 200);

    // Saved and read again, the list comes back byte for byte with a live table clone.
    const std::string bytes = Stored(Book()->cloneList);
    ASSERT_TRUE(Model()->DoSave());
    Model()->Dispose();
    ASSERT_TRUE(app_->OpenModelPath(model_));
    gActiveModelDoc->document.doc.generateReport = 0;   // its text window would cover the plot
    ASSERT_NE(Book(), nullptr);
    EXPECT_EQ(Stored(Book()->cloneList), bytes);
    ASSERT_NE(OpenNotebook(), nullptr);
    frame = TableIn(Book()->cloneList);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(static_cast<CDataSelector*>(frame->panorama)->plot, Plot());
    EXPECT_TRUE(static_cast<CDataSelector*>(frame->panorama)->clone);

    // Block code disposing of the plotter takes the clone along; its record stays.
    CBlock* plotting = Plot()->itsBlock;
    Plot()->disposePlots(Plot()->graphPane);
    EXPECT_LT(plotting->GetServerIndex(frame), 0);
    EXPECT_EQ(TableIn(Book()->cloneList), nullptr);
    EXPECT_EQ(GetClientCount(Book()->cloneList), 1);
}

// A graph clone dropped over a block hides it: the clone's pixels are the same with the
// block under it as without it.
TEST_F(GraphClones, AGraphCloneOverABlockHidesTheBlock) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    CBlock* tank = Named("Tank");
    ASSERT_NE(tank, nullptr);
    auto* sheet = static_cast<CWorkShtPane*>(Model()->pane);
    Rect icon;
    const Rect iconOnScreen = IconOnScreen(sheet, tank, false, &icon);
    ASSERT_TRUE(iconOnScreen.left > 14 && iconOnScreen.top > 64);
    DragGraph(Point{64, 14});
    CPlotPane* clone = GraphIn(Model()->worksheet->cloneList);
    ASSERT_NE(clone, nullptr);
    const Rect cloneOnScreen = GlobalRect(clone);
    Rect over;
    ASSERT_TRUE(SectRect(&iconOnScreen, &cloneOnScreen, &over)) << "the clone lies over the block";
    ASSERT_GT(over.bottom - over.top, 4);

    auto pixels = [&] {
        sheet->Refresh();
        Pump();
        events::PresentScreen(true);
        std::vector<uint32_t> seen;
        for (int v = over.top; v < over.bottom; ++v)
            for (int h = over.left; h < over.right; ++h) seen.push_back(ScreenPixels()[v * ScreenWidth() + h] & 0xFFFFFF);
        return seen;
    };
    const std::vector<uint32_t> withBlock = pixels();
    tank->invisible = 1;
    const std::vector<uint32_t> withoutBlock = pixels();
    tank->invisible = 0;
    EXPECT_TRUE(withBlock == withoutBlock) << "the block's icon shows through the clone";
}

// A block under a graph clone drawn alone, outside a full redraw (selected, its area
// drawn again, drawn on the prepared pane), leaves the clone's pixels as they were.
TEST_F(GraphClones, ABlockDrawnAloneUnderAGraphCloneLeavesTheCloneAlone) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    CBlock* tank = Named("Tank");
    ASSERT_NE(tank, nullptr);
    DragGraph(Point{64, 14});
    CPlotPane* clone = GraphIn(Model()->worksheet->cloneList);
    ASSERT_NE(clone, nullptr);
    auto* sheet = static_cast<CWorkShtPane*>(Model()->pane);
    Rect icon;
    const Rect iconOnScreen = IconOnScreen(sheet, tank, true, &icon);
    const Rect cloneOnScreen = GlobalRect(clone);
    Rect over;
    ASSERT_TRUE(SectRect(&iconOnScreen, &cloneOnScreen, &over)) << "the clone lies over the block";
    ASSERT_GT(over.bottom - over.top, 4);

    auto pixels = [&] { return PresentedPixels(over); };
    struct Case {
        const char* name;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"selected", [&] { tank->SelectWkObj(true, true); }},
        {"its area drawn again", [&] { TheWorksheetView().DrawArea(sheet, &icon); }},
        {"drawn on the prepared pane", [&] {
             TheWorksheetView().PreparePane(sheet);
             tank->DrawBlock(nullptr, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model()->worksheet->UnselectAll();
        sheet->Refresh();
        Pump();
        const std::vector<uint32_t> before = pixels();
        c.draw();
        EXPECT_TRUE(pixels() == before) << "the block drew over the clone";
    }
}

// The Tank's initial level and the plotter's graph, each cloned onto the notebook and onto
// the worksheet; a level typed into a clone reaches the block, its other clone and the
// run; saved and reopened, all four clones are back, bound to the same values.
TEST_F(GraphClones, LevelAndGraphClonesCarryAValueIntoTheRunAndThroughSaving) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    DragGraph(Point{285, 300});
    DragGraph(Point{64, 14});
    DragLevel(Point{300, 40});
    DragLevel(Point{200, 200});
    ASSERT_EQ(GetClientCount(Book()->cloneList), 2);
    ASSERT_EQ(GetClientCount(Model()->worksheet->cloneList), 2);
    CBlock* tank = Named("Tank");
    CDialogTextKorvan* level = LevelIn(Book()->cloneList);
    CDialogTextKorvan* levelOnSheet = LevelIn(Model()->worksheet->cloneList);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(levelOnSheet, nullptr);
    ASSERT_EQ(level->itsBlock, tank);
    const int32_t offset = level->dataOffset;
    EXPECT_EQ(levelOnSheet->dataOffset, offset);

    // The first plotted level is the initial one after a step, the same step each run.
    const double firstLevel = Level(tank, offset), firstPoint = Plot()->GetPt(0, 0);
    ASSERT_NE(firstLevel, 7.5);
    TypeInto(level, "7.5\r");
    EXPECT_EQ(Level(tank, offset), 7.5);
    EXPECT_EQ(Text(levelOnSheet), "7.5") << "the worksheet's clone of the same value follows";

    struct ReportFile : RunWindowApplication {
        std::string path;
        std::string ChooseReportFile(const char*, const char*) override { return path; }
    } chooser;
    chooser.path = folder_.Path() + "/Report.txt";
    SetRunWindowApplication(chooser);
    Model()->document.doc.generateReport = 1;
    app_->DoCommand(kGraphCloneRunCommand);
    ResetRunWindowApplication();
    Pump();
    CGrafData* plot = Plot();
    ASSERT_GT(plot->Signal(0)->pointCount, 2);
    EXPECT_NEAR(plot->GetPt(0, 0) - 7.5, firstPoint - firstLevel, 1e-9)
        << "the tank's level starts the run at the value typed into the clone";
    std::ifstream in(chooser.path, std::ios::binary);
    std::stringstream report;
    report << in.rdbuf();
    in.close();
    std::filesystem::remove(chooser.path);
    const double last = plot->GetPt(0, plot->Signal(0)->pointCount - 1);
    const size_t line = report.str().find("Level\t");
    ASSERT_NE(line, std::string::npos) << report.str();
    EXPECT_NEAR(std::stod(report.str().substr(line + 6)), last, 1e-9 * std::abs(last))
        << "the report's level is the run's last one";
    for (CPlotPane* clone : {GraphIn(Book()->cloneList), GraphIn(Model()->worksheet->cloneList)}) {
        ASSERT_NE(clone, nullptr);
        EXPECT_GT(TraceInk(clone), 30) << "each graph clone shows the run";
    }

    ASSERT_TRUE(Model()->DoSave());
    Model()->Dispose();
    ASSERT_TRUE(app_->OpenModelPath(model_));
    gActiveModelDoc->document.doc.generateReport = 0;   // its text window would cover the plot
    tank = Named("Tank");
    ASSERT_EQ(GetClientCount(Model()->worksheet->cloneList), 2);
    levelOnSheet = LevelIn(Model()->worksheet->cloneList);
    ASSERT_NE(levelOnSheet, nullptr);
    EXPECT_EQ(levelOnSheet->itsBlock, tank);
    EXPECT_EQ(levelOnSheet->dataOffset, offset);
    EXPECT_EQ(Text(levelOnSheet), "7.5");
    EXPECT_EQ(Level(tank, offset), 7.5);
    ASSERT_NE(GraphIn(Model()->worksheet->cloneList), nullptr);
    EXPECT_EQ(GraphIn(Model()->worksheet->cloneList)->plotModel, Plot());
    ASSERT_NE(OpenNotebook(), nullptr);
    ASSERT_EQ(GetClientCount(Book()->cloneList), 2);
    level = LevelIn(Book()->cloneList);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->itsBlock, tank);
    EXPECT_EQ(Text(level), "7.5");
    ASSERT_NE(GraphIn(Book()->cloneList), nullptr);
    EXPECT_EQ(GraphIn(Book()->cloneList)->plotModel, Plot());
    // Still bound: a store by block code shows in both level clones.
    const double stored = 4.25;
    std::memcpy(DialogValueAt(tank, offset, 8), &stored, 8);
    RunItemAction(tank, nullptr, kGraphCloneLevelField, kMstaNumber, offset, 8);
    EXPECT_EQ(Text(level), "4.25");
    EXPECT_EQ(Text(levelOnSheet), "4.25");
}

}  // namespace

namespace {

// A graph clone has the window graph's palette, page corner and trace window: the palette
// sits centred at its top and the corner at its bottom left, a click on a palette button
// in the clone changes the plotter as the same click in the window does, the trace button
// shows the clone's own trace window, and the window goes with the clone.
TEST_F(GraphClones, AGraphCloneHasThePaletteCornerAndTraceWindowOfTheGraph) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    DragGraph(Point{285, 300});
    DragGraph(Point{64, 14});
    CPlotPane* onNotebook = GraphIn(Book()->cloneList);
    CPlotPane* onWorksheet = GraphIn(Model()->worksheet->cloneList);
    ASSERT_NE(onNotebook, nullptr);
    ASSERT_NE(onWorksheet, nullptr);

    struct Graph {
        const char* name;
        CPlotPane* pane;
        CObject* owner;   // of its trace window
    };
    const Graph graphs[] = {{"window", Box()->plotPane, Box()},
                            {"worksheet clone", onWorksheet, Model()},
                            {"notebook clone", onNotebook, book}};
    for (const Graph& graph : graphs) {
        SCOPED_TRACE(graph.name);
        CPlotPane* pane = graph.pane;
        ASSERT_TRUE(pane->palette != nullptr && member(pane->palette, CPlotPalette));
        ASSERT_TRUE(pane->corner != nullptr && member(pane->corner, CCorner));
        ASSERT_TRUE(pane->signalBox != nullptr && member(pane->signalBox, CSignalBox));
        auto* palette = static_cast<CPlotPalette*>(pane->palette);
        auto* corner = static_cast<CCorner*>(pane->corner);
        auto* box = static_cast<CSignalBox*>(pane->signalBox);
        EXPECT_EQ(box->supervisor, graph.owner);
        EXPECT_EQ(box->plotPane, pane);
        EXPECT_FALSE(box->shown) << "the trace window starts hidden";

        // Placed: the palette centred at the top, the corner at the bottom left; drawn there.
        if (graph.pane->enclosure != Box()->mainPlotPane) Model()->pane->Refresh();
        book->itsPane->Refresh();
        Box()->plotWindow->Select();   // the window's graph drawn in front of the notebook
        Pump();
        const Rect graphOnScreen = GlobalRect(pane), stripOnScreen = GlobalRect(palette);
        EXPECT_EQ(stripOnScreen.left - graphOnScreen.left, (pane->width - palette->width) / 2);
        const Rect cornerOnScreen = GlobalRect(corner);
        EXPECT_EQ(cornerOnScreen.left, graphOnScreen.left);
        EXPECT_EQ(cornerOnScreen.bottom, graphOnScreen.bottom);
        if (pane->clone) {
            for (int16_t cell : {0, 4, 11}) {
                Rect c = palette->CellBox(cell);
                OffsetRect(&c, stripOnScreen.left, stripOnScreen.top);
                EXPECT_GT(Ink(c), 4) << "cell " << cell << " shows its picture";
            }
            const Rect left{stripOnScreen.top, static_cast<int16_t>(graphOnScreen.left + 4), stripOnScreen.bottom,
                            static_cast<int16_t>(stripOnScreen.left - 2)};
            const uint32_t background = ScreenPixels()[left.top * ScreenWidth() + left.left] & 0xFFFFFF;
            EXPECT_EQ(Ink(left, background), 0) << "nothing of the strip left of its centred place";
            const uint32_t plain = ScreenPixels()[(graphOnScreen.bottom - 3) * ScreenWidth() + cornerOnScreen.right + 3] & 0xFFFFFF;
            EXPECT_GT(Ink(cornerOnScreen, plain), 10) << "the corner shows its triangle and page number";
        }

        // The key button (the fifth) hides and shows the key, the first the trace window.
        if (pane->clone) {
            (pane->enclosure == book->itsPane ? book->window : Model()->window)->Select();
            Pump();
        }
        Plot()->showKey = true;
        for (CPlotPane* other : {Box()->plotPane, onWorksheet, onNotebook}) other->pictureStale = false;
        ClickCell(palette, 4);
        EXPECT_FALSE(Plot()->showKey);
        EXPECT_EQ(palette->ShownCommand(4), 3013);
        for (CPlotPane* other : {Box()->plotPane, onWorksheet, onNotebook})
            EXPECT_TRUE(other->pictureStale) << "every graph of the plotter draws its key again";
        ClickCell(palette, 4);
        EXPECT_TRUE(Plot()->showKey);
        ClickCell(palette, 0);
        EXPECT_TRUE(box->shown);
        EXPECT_TRUE(box->window->IsVisible());
        ClickCell(palette, 0);
        EXPECT_FALSE(box->shown);
    }

    // The push button acts only while the plotter has a window of its own.
    PicHandle pushed = Plot()->pictures[1];
    auto* clonePalette = static_cast<CPlotPalette*>(onWorksheet->palette);
    Box()->Close(false);
    Pump();
    ASSERT_EQ(Plot()->plotWindow, nullptr);
    Model()->pane->Refresh();
    Model()->window->Select();
    Pump();
    EXPECT_EQ(clonePalette->ShownCommand(11), 3016);
    ClickCell(clonePalette, 11);
    EXPECT_EQ(Plot()->pictures[1], pushed) << "no picture pushed without the window";

    // The trace windows go with their clones.
    auto directors = [](CDirectorOwner* owner) { return owner->directors != nullptr ? owner->directors->GetNumItems() : 0; };
    const int32_t modelBefore = directors(Model()), bookBefore = directors(book);
    Plot()->disposePlots(nullptr);
    EXPECT_EQ(directors(Model()), modelBefore - 1);
    EXPECT_EQ(directors(book), bookBefore - 1);
}

}  // namespace

namespace {

// Block code of `block` calling DisposePlot(n): the block context names the block.
void DisposePlotAsBlockCode(CBlock* block, int32_t n) {
    Ptr context = NewPtrClear(16);
    const auto self = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block));
    std::memcpy(context + 8, &self, 4);
    const uint32_t saved = myEveryRa4;
    myEveryRa4 = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(context));
    plot::disposePlot(n);
    myEveryRa4 = saved;
    DisposePtr(context);
}

// An undoable change made in a graph clone (a trace's width picked in the clone's trace
// window, a zoom out of the clone's graph) is kept by the canvas's document and undoes
// and redoes there; when block code disposes of the plotter, taking the clone and its
// trace window along, the document drops the change, and Undo and Redo reach nothing.
TEST_F(GraphClones, AChangeMadeInACloneGoesWithItsPlotter) {
    struct Case {
        const char* name;
        bool onNotebook;
        bool inTraceWindow;
    };
    const Case cases[] = {{"a trace width in the worksheet clone's trace window", false, true},
                          {"a trace width in the notebook clone's trace window", true, true},
                          {"a zoom out of the worksheet clone", false, false}};
    constexpr int32_t kWidthThree = 7013, kZoomOut = 3010;
    SetPopupChooser([](const PlotPopup&) { return kWidthThree; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (Plot() == nullptr) {   // the last case disposed of it: the model afresh
            Model()->Dispose();
            ASSERT_TRUE(app_->OpenModelPath(model_));
            gActiveModelDoc->document.doc.generateReport = 0;   // its text window would cover the plot
            app_->DoCommand(kGraphCloneRunCommand);
            ASSERT_NE(Plot(), nullptr);
        }
        CNotebookDoc* book = OpenNotebook();
        ASSERT_NE(book, nullptr);
        Arrange(book);
        DragGraph(c.onNotebook ? Point{285, 300} : Point{64, 14});
        CPlotPane* clone = GraphIn(c.onNotebook ? Book()->cloneList : Model()->worksheet->cloneList);
        ASSERT_NE(clone, nullptr);
        CDocument* keeper = c.onNotebook ? static_cast<CDocument*>(book) : Model();
        CGrafData* plot = Plot();
        const int16_t widthBefore = plot->Signal(0)->width;
        const double xMaxBefore = plot->axes.xMax;
        ASSERT_NE(widthBefore, 3);

        if (c.inTraceWindow) {
            (c.onNotebook ? book->window : Model()->window)->Select();
            Pump();
            ClickCell(static_cast<CPlotPalette*>(clone->palette), 0);
            auto* box = static_cast<CSignalBox*>(clone->signalBox);
            ASSERT_TRUE(box->shown);
            const Rect key = GlobalRect(box->key);   // the width cell of the first trace
            host::Headless().PostClick(static_cast<int16_t>(key.left + 75), static_cast<int16_t>(key.top + 8));
            Pump();
            ASSERT_EQ(plot->Signal(0)->width, 3) << "the click in the key picked the width";
            ASSERT_TRUE(member(keeper->lastTask, CChangeTask));
        } else {
            clone->DoCommand(kZoomOut);
            ASSERT_GT(plot->axes.xMax, xMaxBefore);
            ASSERT_TRUE(member(keeper->lastTask, CRescaleTask));
        }
        keeper->DoCommand(cmdUndo);
        EXPECT_EQ(plot->Signal(0)->width, widthBefore);
        EXPECT_EQ(plot->axes.xMax, xMaxBefore);
        keeper->DoCommand(cmdUndo);
        EXPECT_NE(plot->Signal(0)->width == widthBefore && plot->axes.xMax == xMaxBefore, true) << "redone";

        CBlock* plotting = plot->itsBlock;
        DisposePlotAsBlockCode(plotting, plot->plotNumber);
        ASSERT_EQ(plotting->plotters[0], nullptr) << "the block code disposed of the plotter";
        EXPECT_EQ(GraphIn(c.onNotebook ? Book()->cloneList : Model()->worksheet->cloneList), nullptr);
        ASSERT_EQ(keeper->lastTask, nullptr) << "the change went with the clone";
        keeper->DoCommand(cmdUndo);
        keeper->DoCommand(cmdUndo);
    }
    SetPopupChooser(nullptr);
}

}  // namespace

namespace {

// Each trace has its row in the trace window, the plot window's and a clone's alike: the
// name cell of every row shows the name's ink, and the rows below the last stay blank.
TEST_F(GraphClones, TheTraceWindowDrawsARowForEveryTrace) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    DragGraph(Point{285, 300});
    CPlotPane* clone = GraphIn(Book()->cloneList);
    ASSERT_NE(clone, nullptr);
    const int32_t traces = Plot()->signalCount;
    ASSERT_GE(traces, 3) << "the tank's plotter has several traces";
    struct Graph {
        const char* name;
        CPlotPane* pane;
        CWindow* front;
    };
    const Graph graphs[] = {{"window", Box()->plotPane, Box()->plotWindow}, {"notebook clone", clone, book->window}};
    for (const Graph& graph : graphs) {
        SCOPED_TRACE(graph.name);
        graph.front->Select();
        Pump();
        ClickCell(static_cast<CPlotPalette*>(graph.pane->palette), 0);
        auto* box = static_cast<CSignalBox*>(graph.pane->signalBox);
        ASSERT_TRUE(box->shown);
        Pump();
        events::PresentScreen(true);
        const Rect key = GlobalRect(box->key);
        EXPECT_GE(key.bottom - key.top, traces * kKeyRowHeight) << "the key is as high as its rows";
        for (int32_t row = 0; row < traces; ++row) {
            const Rect name{static_cast<int16_t>(key.top + kKeyRowHeight * row + 1), static_cast<int16_t>(key.left + 2),
                            static_cast<int16_t>(key.top + kKeyRowHeight * (row + 1)), static_cast<int16_t>(key.left + 49)};
            const int ink = testsupport::CountInk(ScreenPixels(), ScreenWidth(), ScreenHeight(), name,
                                                  [](uint32_t pixel) { return (pixel & 0xFFFFFF) == 0; })
                                .pixels;
            EXPECT_GT(ink, 10) << "row " << row + 1 << " shows its trace's name";
        }
        ClickCell(static_cast<CPlotPalette*>(graph.pane->palette), 0);
        EXPECT_FALSE(box->shown);
    }
}

// The key button of a graph clone on the notebook's grey hides the key: the band where it
// was is left as a full redraw without the key draws it, with no dot of the key left.
TEST_F(GraphClones, HidingTheKeyOfANotebookCloneLeavesNothingOfIt) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    DragGraph(Point{285, 300});
    CPlotPane* clone = GraphIn(Book()->cloneList);
    ASSERT_NE(clone, nullptr);
    book->window->Select();
    Plot()->showKey = true;
    clone->pictureStale = true;
    book->itsPane->Refresh();
    Pump();
    // The bottom band of the clone, right of its page corner, where the key is drawn.
    const Rect g = GlobalRect(clone);
    const Rect band{static_cast<int16_t>(g.bottom - 32), static_cast<int16_t>(g.left + 21),
                    static_cast<int16_t>(g.bottom - 1), static_cast<int16_t>(g.right - 1)};
    auto pixels = [&] {
        events::PresentScreen(true);
        std::vector<uint32_t> seen;
        for (int v = band.top; v < band.bottom; ++v)
            for (int h = band.left; h < band.right; ++h) seen.push_back(ScreenPixels()[v * ScreenWidth() + h] & 0xFFFFFF);
        return seen;
    };
    const std::vector<uint32_t> withKey = pixels();
    ClickCell(static_cast<CPlotPalette*>(clone->palette), 4);
    ASSERT_FALSE(Plot()->showKey);
    const std::vector<uint32_t> erased = pixels();
    clone->pictureStale = true;
    book->itsPane->Refresh();
    Pump();
    const std::vector<uint32_t> redrawn = pixels();
    EXPECT_TRUE(withKey != redrawn) << "the key showed in the band";
    size_t left = 0;
    for (size_t i = 0; i < erased.size(); ++i) left += erased[i] != redrawn[i];
    EXPECT_EQ(left, 0u) << "pixels of the key stay after it was erased";
}

}  // namespace

namespace {

// Block code animating an object of a block that a graph clone covers draws it at once
// (outside a full redraw): the clone's pixels stay as they were, where the same frames
// with the clone hidden change the block's pixels.
TEST_F(GraphClones, ABlockAnimatedUnderAGraphCloneLeavesTheCloneAlone) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    CBlock* tank = Named("Tank");
    ASSERT_NE(tank, nullptr);
    DragGraph(Point{64, 14});
    CPlotPane* clone = GraphIn(Model()->worksheet->cloneList);
    ASSERT_NE(clone, nullptr);
    auto* sheet = static_cast<CWorkShtPane*>(Model()->pane);
    Rect icon;
    const Rect iconOnScreen = IconOnScreen(sheet, tank, false, &icon);
    const Rect cloneOnScreen = GlobalRect(clone);
    Rect over;
    ASSERT_TRUE(SectRect(&iconOnScreen, &cloneOnScreen, &over)) << "the clone lies over the block";
    ASSERT_GT(over.bottom - over.top, 4);

    // One animation object over the whole icon, in place of the objects its type gives it.
    if (tank->drawList != nullptr) static_cast<CDrawList*>(tank->drawList)->DisposeAll();
    tank->drawList = nullptr;
    auto* list = new CDrawList;
    list->IDrawList(nullptr, sheet, tank, false);
    auto* object = static_cast<CDrawAnimation*>(list->MakeObject(kDrawAnimation));
    object->bounds = Rect{0, 0, static_cast<int16_t>(icon.bottom - icon.top), static_cast<int16_t>(icon.right - icon.left)};
    object->objNum = 1;
    list->Append(object);
    tank->drawList = list;

    auto pixels = [&] { return PresentedPixels(over); };
    Ptr context = NewPtrClear(16);
    const auto self = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(tank));
    std::memcpy(context + 8, &self, 4);
    myEveryRa4 = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(context));
    gAnimationOn = true;
    struct Case {
        const char* name;
        bool cloneShown;
    };
    for (const Case& c : {Case{"under the clone", true}, Case{"with the clone hidden", false}}) {
        SCOPED_TRACE(c.name);
        runtime::animationHide(1, 0);
        if (c.cloneShown) clone->Show(); else clone->Hide();
        sheet->Refresh();
        Pump();
        const std::vector<uint32_t> before = pixels();
        runtime::animationRectangle(1);
        runtime::animationColor(1, 0, 100, 100, 0);   // a filled red rectangle
        runtime::animationShow(1);
        runtime::animationLevel(1, 0.5);
        const std::vector<uint32_t> after = pixels();
        if (c.cloneShown)
            EXPECT_TRUE(after == before) << "the animation drew over the clone";
        else
            EXPECT_FALSE(after == before) << "the frames drew the block's object";
    }
    gAnimationOn = false;
    myEveryRa4 = 0;
    DisposePtr(context);
}

}  // namespace
