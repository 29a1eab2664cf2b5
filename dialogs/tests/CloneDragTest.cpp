// Dragging a block dialog's item with the clone tool onto the model window makes a clone
// there: a pane of the item's class, bound to the same value, that shows stores into the
// value whether or not the dialog is open, is saved with the model and built again when
// the model is read, and goes with its block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/CKorvanDlgPane.h"
#include "dialogs/CNotebookDoc.h"
#include "dialogs/CNotebookPane.h"
#include "dialogs/DialogRecords.h"
#include "dialogs/ItemMessage.h"
#include "model/worksheet/WorksheetView.h"
#include "dialogs/ClonePanes.h"
#include "dialogs/CloneDragFeedback.h"
#include "model/blocktypes/BlockHeader.h"
#include "toolbox/events/EventSources.h"
#include "dialogs/DialogItems.h"
#include "dialogs/datatables/CKorvanDataTable.h"
#include "dialogs/items/CKorvanPopupPane.h"
#include "model/blocks/BlockDialogView.h"
#include "dialogs/items/ItemCommit.h"
#include "examples/BlockValues.h"
#include "framework/controls/CScrollIntercept.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/StandardCommands.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/VocabTables.h"
#include "model/run/RunWindowApplication.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CloneClientList.h"
#include "dialogs/PlotClonePanes.h"
#include "framework/views/CPanorama.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/Preferences.h"
#include "testsupport/CloneSteps.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "modelwindow/WorksheetClones.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/Screen.h"
#include "draw/CDrawObj.h"
#include "draw/CDrawList.h"
#include "draw/DrawTools.h"
#include "toolbox/scrap/Scrap.h"
#include "toolbox/resources/Resources.h"
#include "framework/core/Failure.h"
#include "shell/ErrorAlert.h"
#include "toolbox/dialogs/AlertLog.h"

namespace {

constexpr int16_t kNumberItem = 4;

class CloneDrags : public testing::Test {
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
    }
    void TearDown() override {
        gDrawTool = 1;
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
    }
    static CWorkShtDoc* Model() { return gActiveModelDoc; }
    static CBlock* Tank() {
        CKorvanArray* objects = Model()->worksheet->objects;
        for (int32_t i = 1; i <= objects->GetNumItems(); ++i) {
            CObject* o = objects->NthItem(i);
            if (!member(o, CBlock)) continue;
            Str255 name;
            static_cast<CBlock*>(o)->GetName(name);
            if (std::string(reinterpret_cast<char*>(name + 1), name[0]) == "Tank") return static_cast<CBlock*>(o);
        }
        return nullptr;
    }
    static CKorvanDlgDoc* Open(CBlock* block) {
        block->DoubleClick(Point{0, 0}, 0, 1, false);
        return member(block->openDoc, CKorvanDlgDoc) ? static_cast<CKorvanDlgDoc*>(block->openDoc) : nullptr;
    }
    static std::string Text(CEditText* field) {
        Handle h = field->GetTextHandle();
        return h == nullptr ? std::string() : std::string(*h, *h + GetHandleSize(h));
    }
    // The clone panes on the model's worksheet pane.
    static CDialogTextKorvan* NumberClone() {
        CList* subviews = Model()->pane->subviews;
        for (int32_t i = 1; subviews != nullptr && i <= subviews->GetNumItems(); ++i)
            if (CObject* v = subviews->NthItem(i); member(v, CDialogTextKorvan))
                return static_cast<CDialogTextKorvan*>(v);
        return nullptr;
    }
    void Pump() { testsupport::TakeInput(app_); }
    // Drags the dialog's item with the clone tool to `drop` (global).
    void DragItem(CKorvanDlgDoc* doc, int16_t item, Point drop) {
        gDrawTool = kCloneTool;
        Pump();   // idle time puts the canvas in editing mode
        testsupport::PostDragFromMiddle(static_cast<CPane*>(doc->itsDialog->FindViewByID(item)), drop);
        Pump();
        gDrawTool = 1;
        Pump();
    }
    // Drops the Tank's number field onto the worksheet and closes the dialog; answers the clone.
    CDialogTextKorvan* CloneTankField() {
        Model()->window->Move(10, 60);
        Model()->window->ChangeSize(300, 380);
        CKorvanDlgDoc* doc = Open(Tank());
        if (doc == nullptr) return nullptr;
        doc->itsDialog->Move(330, 60);
        DragItem(doc, kNumberItem, Point{300, 120});
        doc->DlgOK(true);
        Pump();
        return NumberClone();
    }
    // The clone's rectangle on the screen (global).
    static Rect GlobalRect(CPane* pane) { return testsupport::PaneOnScreen(pane); }
    // A click near the clone's left edge, where a person picks it.
    static void ClickClone(CPane* clone, int inset = 10) { testsupport::PostClickIn(clone, inset); }
    // Drags the clone by (dh, dv), pressed near its left edge.
    void DragCloneBy(CPane* clone, int dh, int dv) {
        testsupport::PostDragBy(clone, dh, dv);
        Pump();
    }
    // Drags the corner box of the one selected clone by (dh, dv), in four moves and a pause.
    void DragCornerBy(CPane* clone, int dh, int dv) {
        testsupport::PostCornerDragBy(clone, dh, dv);
        Pump();
    }
    static Rect Stored(int32_t index = 0) {
        CloneClientRec rec;
        GetClientRecord(Model()->worksheet->cloneList, index, &rec);
        return rec.rect;
    }
    static Rect Placed(CView* pane) {
        LongRect f = static_cast<CPane*>(pane)->frame;
        static_cast<CPane*>(pane)->FrameToEnclR(&f);
        return Rect{int16_t(f.top), int16_t(f.left), int16_t(f.bottom), int16_t(f.right)};
    }
    static bool Same(Rect a, Rect b) { return EqualRect(&a, &b); }
    void Undo() {
        Model()->DoCommand(cmdUndo);
        Pump();
    }
    double StoreNumber(CBlock* tank, int32_t offset, double value) {
        std::memcpy(DialogValueAt(tank, offset, 8), &value, 8);
        RunItemAction(tank, nullptr, kNumberItem, kMstaNumber, offset, 8);   // as a store by block code
        return value;
    }

    testsupport::TempFolder config_{"cdconfig"};
    testsupport::TempFolder folder_{"cdmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
    std::string model_;
};

TEST_F(CloneDrags, AnItemDroppedOnTheWorksheetBecomesALiveClone) {
    CBlock* tank = Tank();
    ASSERT_NE(tank, nullptr);
    Model()->window->Move(10, 60);
    Model()->window->ChangeSize(300, 380);
    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    doc->itsDialog->Move(330, 60);
    auto* field = static_cast<CDialogTextKorvan*>(doc->itsDialog->FindViewByID(kNumberItem));
    ASSERT_TRUE(member(field, CDialogTextKorvan));
    const int32_t offset = field->dataOffset;

    DragItem(doc, kNumberItem, Point{300, 120});
    ASSERT_EQ(GetClientCount(Model()->worksheet->cloneList), 1);
    CDialogTextKorvan* clone = NumberClone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->itsBlock, tank);
    EXPECT_EQ(clone->dataOffset, offset);
    EXPECT_EQ(clone->dmItem1, kNumberItem);
    EXPECT_EQ(clone->itemIndex, tank->globalIndex);
    EXPECT_EQ(clone->GetSupervisor(), static_cast<CBureaucrat*>(Model()->pane)) << "the canvas commands its clones";
    EXPECT_EQ(Text(clone), Text(field));
    EXPECT_TRUE(Model()->worksheet->dirty || Model()->dirty);

    // A store into the value shows in the dialog and in the clone, and still in the clone
    // once the dialog is closed.
    StoreNumber(tank, offset, 42.5);
    EXPECT_EQ(Text(field), "42.5");
    EXPECT_EQ(Text(clone), "42.5");
    doc->DlgOK(true);
    StoreNumber(tank, offset, 7.25);
    EXPECT_EQ(Text(clone), "7.25");

    // The clone is saved with the model and built again when the model is read.
    ASSERT_TRUE(Model()->DoSave());
    Model()->Dispose();
    ASSERT_TRUE(app_->OpenModelPath(model_));
    ASSERT_EQ(GetClientCount(Model()->worksheet->cloneList), 1);
    CDialogTextKorvan* reread = NumberClone();
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->itsBlock, Tank());
    EXPECT_EQ(reread->GetSupervisor(), static_cast<CBureaucrat*>(Model()->pane));
    EXPECT_EQ(Text(reread), "7.25");
    CloneClientRec rec;
    ASSERT_TRUE(GetClientRecord(Model()->worksheet->cloneList, 0, &rec));
    EXPECT_EQ(rec.pane, reread);
    StoreNumber(Tank(), offset, 3.5);
    EXPECT_EQ(Text(reread), "3.5");
}

TEST_F(CloneDrags, ADropOutsideEveryWindowMakesNoClone) {
    CBlock* tank = Tank();
    Model()->window->Move(10, 60);
    Model()->window->ChangeSize(300, 380);
    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    doc->itsDialog->Move(330, 60);
    DragItem(doc, kNumberItem, Point{470, 5});   // below the menu bar, on no window
    EXPECT_EQ(Model()->worksheet->cloneList, nullptr);
    EXPECT_EQ(NumberClone(), nullptr);
    doc->DlgOK(true);
}

// While items are dragged, the block under the mouse in the model window is framed when
// it takes dropped clones; the frame follows the mouse and goes when the drag ends.
TEST_F(CloneDrags, TheBlockUnderADraggedItemIsFramed) {
    CBlock* tank = Tank();
    Model()->window->Move(10, 60);
    Model()->window->ChangeSize(300, 380);
    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    doc->itsDialog->Move(330, 60);
    Handle header = tank->itsVocab->blockHeader;
    ASSERT_GT(GetHandleSize(header), parm::kHasDragCloneMsg);
    const char had = (*header)[parm::kHasDragCloneMsg];
    (*header)[parm::kHasDragCloneMsg] = 1;   // the block takes dropped clones
    Model()->pane->Prepare();
    const LongRect where{tank->modWhere.top, tank->modWhere.left, tank->modWhere.bottom, tank->modWhere.right};
    Rect global;
    Model()->pane->FrameToGlobalR(&where, &global);
    struct Step { Point mouse; uint8_t framed; bool framing; };
    const Step steps[] = {
        {Point{int16_t((global.top + global.bottom) / 2), int16_t((global.left + global.right) / 2)}, 1, true},
        {Point{int16_t(global.bottom + 60), int16_t(global.left)}, 0, true},   // bare worksheet
        {Point{int16_t((global.top + global.bottom) / 2), int16_t((global.left + global.right) / 2)}, 1, true},
        {Point{200, 400}, 0, false},   // over the dialog
    };
    for (const Step& s : steps) {
        events::SetMouseGlobal(s.mouse);
        FrameBlockUnderMouse();
        EXPECT_EQ(tank->highlight, s.framed) << s.mouse.h << "," << s.mouse.v;
        EXPECT_EQ(FramingWorkSht() != nullptr, s.framing);
    }
    events::SetMouseGlobal(steps[0].mouse);
    FrameBlockUnderMouse();
    EndBlockFraming();
    EXPECT_EQ(tank->highlight, 0);
    EXPECT_EQ(FramingWorkSht(), nullptr);
    (*header)[parm::kHasDragCloneMsg] = had;
    doc->DlgOK(true);
}

// Keeps every frame shown from the release of a drag until the program looks at its input
// again: what it draws once the button is up.
class FramesAfterTheDrop : public host::DisplayBackend {
public:
    bool NextEvent(host::HostEvent& event) override {
        if (released_) closed_ = true;
        const bool got = host::Headless().NextEvent(event);
        if (got && event.kind == host::HostEventKind::kMouseUp) released_ = true;
        return got;
    }
    void WaitForEvent(uint32_t milliseconds) override { host::Headless().WaitForEvent(milliseconds); }
    bool Live() const override { return false; }
    void Present(const uint32_t* pixels, int width, int height) override {
        if (released_ && !closed_) frames.emplace_back(pixels, pixels + static_cast<size_t>(width) * height);
    }
    void SetCursorImage(const host::CursorImage& cursor) override { host::Headless().SetCursorImage(cursor); }
    std::string ClipboardText() override { return host::Headless().ClipboardText(); }
    void SetClipboardText(const std::string& utf8) override { host::Headless().SetClipboardText(utf8); }

    std::vector<std::vector<uint32_t>> frames;

private:
    bool released_ = false, closed_ = false;
};

// Pixels of `frame` that differ from `base` in a band two pixels either side of the
// rectangle's edges.
int ChangedAlongEdges(const std::vector<uint32_t>& frame, const std::vector<uint32_t>& base, Rect r) {
    int changed = 0;
    for (int v = r.top - 2; v <= r.bottom + 2; ++v)
        for (int h = r.left - 2; h <= r.right + 2; ++h) {
            if (h < 0 || v < 0 || h >= ScreenWidth() || v >= ScreenHeight()) continue;
            const bool nearEdge = v <= r.top + 2 || v >= r.bottom - 2 || h <= r.left + 2 || h >= r.right - 2;
            const size_t at = static_cast<size_t>(v) * ScreenWidth() + h;
            changed += nearEdge && frame[at] != base[at];
        }
    return changed;
}

// An item dropped where no window takes it springs back: its outline is shown a quarter of
// the way back at a time, from the drop to where the drag began.
TEST_F(CloneDrags, AnItemDroppedWhereNoWindowTakesItSpringsBack) {
    Model()->window->Move(10, 60);
    Model()->window->ChangeSize(300, 380);
    CKorvanDlgDoc* doc = Open(Tank());
    ASSERT_NE(doc, nullptr);
    doc->itsDialog->Move(330, 60);
    auto* field = static_cast<CPane*>(doc->itsDialog->FindViewByID(kNumberItem));
    ASSERT_NE(field, nullptr);
    const Point drop{470, 330};   // the bare desk below the dialog
    WindowPtr under = nullptr;
    ASSERT_EQ(FindWindow(drop, &under), inDesk);
    gDrawTool = kCloneTool;
    Pump();
    const Rect item = testsupport::PaneOnScreen(field);
    const int dh = drop.h - (item.left + item.right) / 2, dv = drop.v - (item.top + item.bottom) / 2;
    FramesAfterTheDrop shown;
    host::SetDisplay(&shown);
    testsupport::PostDragFromMiddle(field, drop);
    Pump();
    host::SetDisplay(nullptr);
    gDrawTool = 1;
    Pump();
    EXPECT_EQ(Model()->worksheet->cloneList, nullptr) << "no clone was made";
    ASSERT_GE(shown.frames.size(), 2u);
    const std::vector<uint32_t>& after = shown.frames.back();
    const int perimeter = 2 * ((item.right - item.left) + (item.bottom - item.top));
    size_t seenAt = 0;
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        Rect at = item;
        OffsetRect(&at, static_cast<int16_t>(dh - dh * step / 4), static_cast<int16_t>(dv - dv * step / 4));
        size_t found = 0;
        for (size_t f = seenAt; f + 1 < shown.frames.size() && found == 0; ++f)
            if (ChangedAlongEdges(shown.frames[f], after, at) >= perimeter / 8) found = f + 1;
        EXPECT_GT(found, seenAt) << "the outline shows there, after the step before";
        seenAt = found;
    }
    doc->DlgOK(true);
}

// Entering editing mode deactivates the item last used (the gopher), whatever kind of
// item it is: a field typed into as well as a popup just chosen, which would not go
// inactive merely by giving up the focus.
TEST_F(CloneDrags, EnteringEditingModeDeactivatesTheItemInUse) {
    CBlock* lookup = sample::PlaceBlock(Model()->worksheet, "Lookup", Point{300, 400}, "Lookup");
    ASSERT_NE(lookup, nullptr);
    struct Case { const char* what; CBlock* block; int16_t item; bool typed; };
    const Case cases[] = {
        {"a number field typed into", Tank(), kNumberItem, true},
        {"a popup just chosen", lookup, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKorvanDlgDoc* doc = Open(c.block);
        ASSERT_NE(doc, nullptr);
        doc->itsDialog->Move(330, 60);
        auto* pane = static_cast<CPane*>(doc->itsDialog->FindViewByID(c.item));
        ASSERT_NE(pane, nullptr);
        if (pane->tabNumber != 0) {
            doc->itsDialog->itsContent->SetTabView(pane->tabNumber);   // the item's tab in front
            Pump();
        }
        if (c.typed) testsupport::PostTyping(pane, "12");
        else testsupport::PostClickIn(pane, (testsupport::PaneOnScreen(pane).right - testsupport::PaneOnScreen(pane).left) / 2);
        Pump();
        ASSERT_EQ(gGopher, static_cast<CBureaucrat*>(pane)) << "the item is in use";
        ASSERT_TRUE(pane->IsActive());
        gDrawTool = kCloneTool;
        Pump();
        CKorvanDlgPane* canvas = doc->itsDialog->itsContent;
        EXPECT_TRUE(canvas->editMode);
        EXPECT_EQ(gGopher, static_cast<CBureaucrat*>(canvas));
        EXPECT_FALSE(pane->IsActive());
        gDrawTool = 1;
        Pump();
        EXPECT_TRUE(pane->IsActive()) << "leaving editing mode gives it back";
        doc->DlgOK(true);
        Pump();
    }
}

TEST_F(CloneDrags, ACloneGoesWithItsBlock) {
    CBlock* tank = Tank();
    Model()->window->Move(10, 60);
    Model()->window->ChangeSize(300, 380);
    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    doc->itsDialog->Move(330, 60);
    DragItem(doc, kNumberItem, Point{300, 120});
    doc->DlgOK(true);
    ASSERT_NE(NumberClone(), nullptr);
    tank->DisposeClientPanes();
    EXPECT_EQ(NumberClone(), nullptr);
    CloneClientRec rec;
    ASSERT_TRUE(GetClientRecord(Model()->worksheet->cloneList, 0, &rec));
    EXPECT_EQ(rec.blockIndex, 0);   // dead: dropped when the panes are built next
    EXPECT_EQ(rec.pane, nullptr);
}

// Each kind of item makes its own kind of clone, bound to the item's value: a table, a
// popup, a radio button, a static text that keeps its title as the clone's name.
TEST_F(CloneDrags, EachKindOfItemMakesItsOwnPane) {
    CWorkSht* ws = Model()->worksheet;
    CBlock* lookup = sample::PlaceBlock(ws, "Lookup", Point{300, 400}, "Lookup");
    ASSERT_NE(lookup, nullptr);
    CBlock* integrator = nullptr;
    CKorvanArray* objects = ws->objects;
    for (int32_t i = 1; i <= objects->GetNumItems() && integrator == nullptr; ++i) {
        CObject* o = objects->NthItem(i);
        if (!member(o, CBlock)) continue;
        Str255 name;
        static_cast<CBlock*>(o)->GetName(name);
        if (std::string(reinterpret_cast<char*>(name + 1), name[0]) == "Integrator") integrator = static_cast<CBlock*>(o);
    }
    ASSERT_NE(integrator, nullptr);
    struct Case {
        CBlock* block;
        int16_t item;
        bool (*isRightPane)(CView*);
    } cases[] = {
        {lookup, 3, [](CView* v) {
             return member(v, CScrollIntercept) && member(static_cast<CScrollIntercept*>(v)->panorama, CKorvanDataTable);
         }},
        {lookup, 4, [](CView* v) { return member(v, CKorvanPopupPane); }},
        {integrator, 0, [](CView* v) { return member(v, CRadioButtonKorvan); }},
    };
    int16_t made = 0;
    for (const Case& c : cases) {
        CKorvanDlgDoc* doc = Open(c.block);
        ASSERT_NE(doc, nullptr);
        int16_t item = c.item;
        if (item == 0)   // the first radio button of the dialog
            for (int16_t i = 1; doc->itsDialog->FindViewByID(i) != nullptr && item == 0; ++i)
                if (member(doc->itsDialog->FindViewByID(i), CRadioButtonKorvan)) item = i;
        CView* source = doc->itsDialog->FindViewByID(item);
        ASSERT_NE(source, nullptr) << item;
        EXPECT_EQ(TheBlockDialogView().CloneOwner(source, nullptr), nullptr) << "a dialog's item is no clone";
        const int16_t index =
            AddClientItem(&ws->cloneList, source, c.block, Point{static_cast<int16_t>(20 + 60 * made), 20});
        doc->DlgOK(true);
        CView* clone = BuildClientItemPane(ws->cloneList, index, Model()->pane, Model(), ws->TopWorkSht()->globalBlocks,
                                           ws, 0);
        ASSERT_NE(clone, nullptr) << item;
        EXPECT_TRUE(c.isRightPane(clone)) << item;
        EXPECT_EQ(clone->dmItem1, item);
        EXPECT_EQ(clone->itemIndex, c.block->globalIndex);
        EXPECT_GE(c.block->GetServerIndex(clone), 0) << "the block knows its clone";
        // The worksheet's list owns the clone (a popup clone draws on white, as the
        // worksheet does).
        EXPECT_EQ(TheBlockDialogView().CloneOwner(clone, nullptr), ws) << item;
        ++made;
    }
    EXPECT_EQ(GetClientCount(ws->cloneList), 3);
    // The table and the popup keep their labels as the clones' names.
    Str255 name;
    EXPECT_GE(GetCloneString(ws->cloneList, 0, name), 0);
    EXPECT_GE(GetCloneString(ws->cloneList, 1, name), 0);
}

// A clone of a plotter's graph, as a model file's clone list holds it, is built as a live
// plot pane (the plot windows make it) that the block knows as its clone.
TEST_F(CloneDrags, APlottersGraphCloneIsALivePlotPane) {
    CWorkSht* ws = Model()->worksheet;
    Model()->RunSimulation();   // the plotter block makes its graph in the run
    CBlock* plotting = nullptr;
    int16_t slot = -1;
    for (int32_t i = 1; i <= ws->objects->GetNumItems() && plotting == nullptr; ++i) {
        CObject* o = ws->objects->NthItem(i);
        if (!member(o, CBlock)) continue;
        auto* block = static_cast<CBlock*>(o);
        for (int16_t k = 0; k < 4 && plotting == nullptr; ++k)
            if (block->plotters[k] != nullptr) plotting = block, slot = k;
    }
    ASSERT_NE(plotting, nullptr) << "the tank model plots its level";
    CloneClientRec rec;
    rec.blockIndex = plotting->globalIndex;
    rec.item = slot;
    rec.kind = kClonePlotKind;
    rec.created = plotting->createdStamp;
    rec.rect = Rect{40, 40, 240, 340};
    const int16_t index = AppendClientRecord(&ws->cloneList, rec, nullptr);
    CView* clone = BuildClientItemPane(ws->cloneList, index, Model()->pane, Model(), ws->TopWorkSht()->globalBlocks, ws, 0);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(member(clone, CPanorama)) << "a plot pane scrolls its graph";
    EXPECT_EQ(clone->dmItem1, slot);
    EXPECT_GE(plotting->GetServerIndex(clone), 0);
    ASSERT_TRUE(GetClientRecord(ws->cloneList, index, &rec));
    EXPECT_EQ(rec.pane, clone);

    // Without the plot windows there is no graph to show, and no pane.
    const PlotClonePaneMaker maker = ThePlotClonePaneMaker();
    SetPlotClonePaneMaker(nullptr);
    rec.pane = nullptr;
    const int16_t second = AppendClientRecord(&ws->cloneList, rec, nullptr);
    EXPECT_EQ(BuildClientItemPane(ws->cloneList, second, Model()->pane, Model(), ws->TopWorkSht()->globalBlocks, ws, 0),
              nullptr);
    SetPlotClonePaneMaker(maker);
}

// With the clone tool a clone on the worksheet is dragged to a new place and resized by its
// corner; each change is undone by Undo, and the record follows the pane.
TEST_F(CloneDrags, AWorksheetCloneMovesAndResizesUndoably) {
    CDialogTextKorvan* clone = CloneTankField();
    ASSERT_NE(clone, nullptr);
    const Rect first = Stored();
    EXPECT_TRUE(Same(first, Placed(clone)));

    gDrawTool = kCloneTool;
    Pump();
    DragCloneBy(clone, 48, 32);
    const Rect moved = Stored();
    EXPECT_GE(moved.left - first.left, 40) << moved.left;
    EXPECT_GE(moved.top - first.top, 24) << moved.top;
    EXPECT_EQ(moved.right - moved.left, first.right - first.left);
    EXPECT_TRUE(Same(moved, Placed(clone)));
    Undo();
    EXPECT_TRUE(Same(first, Stored()));
    EXPECT_TRUE(Same(first, Placed(clone)));

    // The corner of the one selected clone resizes it.
    DragCornerBy(clone, 40, 20);
    const Rect bigger = Stored();
    EXPECT_EQ(bigger.left, first.left);
    EXPECT_EQ(bigger.top, first.top);
    EXPECT_EQ(bigger.right - first.right, 40);
    EXPECT_EQ(bigger.bottom - first.bottom, 20);
    EXPECT_TRUE(Same(bigger, Placed(clone)));
    Undo();
    EXPECT_TRUE(Same(first, Stored()));
    EXPECT_TRUE(Same(first, Placed(clone)));
}

// A double click on a worksheet clone opens its block's dialog, with the clone tool and with
// the arrow, as on the notebook.
TEST_F(CloneDrags, ADoubleClickOnAWorksheetCloneOpensItsBlocksDialog) {
    CDialogTextKorvan* clone = CloneTankField();
    ASSERT_NE(clone, nullptr);
    CBlock* tank = Tank();
    for (const int16_t tool : {kCloneTool, kMoveResizeTool}) {
        SCOPED_TRACE(tool);
        ASSERT_EQ(tank->openDoc, nullptr);
        gDrawTool = tool;
        Pump();
        ClickClone(clone);
        ClickClone(clone);
        Pump();
        ASSERT_TRUE(member(tank->openDoc, CKorvanDlgDoc)) << "the block's dialog opened";
        static_cast<CKorvanDlgDoc*>(tank->openDoc)->DlgOK(true);
        gDrawTool = 1;
        Pump();
    }
}

// The arrow of both moves a clone as one of the worksheet's objects: with a selected block
// the two go by the same step; one undo puts both back.
TEST_F(CloneDrags, TheArrowOfBothMovesAWorksheetCloneWithTheSelectedBlocks) {
    CDialogTextKorvan* clone = CloneTankField();
    ASSERT_NE(clone, nullptr);
    CBlock* tank = Tank();
    const Rect first = Stored();
    const Rect tankWas = tank->modWhere;

    gDrawTool = kMoveResizeTool;
    Pump();
    ClickClone(clone);
    Pump();
    ASSERT_NE(Model()->pane->cloneSelection, nullptr);
    ASSERT_EQ(Model()->pane->cloneSelection->GetNumItems(), 1);
    tank->SelectWkObj(false, false);
    DragCloneBy(clone, 48, 32);
    const Rect moved = Stored();
    const int dh = moved.left - first.left, dv = moved.top - first.top;
    EXPECT_GE(dh, 40);
    EXPECT_GE(dv, 24);
    EXPECT_EQ(moved.right - moved.left, first.right - first.left);
    EXPECT_TRUE(Same(moved, Placed(clone)));
    EXPECT_EQ(tank->modWhere.left - tankWas.left, dh) << "the block moved with its clone";
    EXPECT_EQ(tank->modWhere.top - tankWas.top, dv);
    EXPECT_TRUE(Model()->dirty || Model()->worksheet->dirty);
    Undo();
    EXPECT_TRUE(Same(first, Stored()));
    EXPECT_TRUE(Same(first, Placed(clone)));
    EXPECT_EQ(tank->modWhere.left, tankWas.left);
    EXPECT_EQ(tank->modWhere.top, tankWas.top);
}

// Zoomed, the live clones are parked 32,000 pixels to the left while their records keep
// their places; back at normal size they are where they were, and the zoom is undoable.
TEST_F(CloneDrags, ClonesKeepTheirPlacesThroughAZoom) {
    CDialogTextKorvan* clone = CloneTankField();
    ASSERT_NE(clone, nullptr);
    const Rect place = Stored();
    CWorkShtPane* pane = Model()->pane;
    // Scrolled, the clone moves with the worksheet and keeps its place on it.
    const Rect before = GlobalRect(clone);
    const LongPt to{40, 30};
    pane->ScrollTo(&to, true);
    Pump();
    const Rect after = GlobalRect(clone);
    EXPECT_EQ(after.left, before.left - 30);
    EXPECT_EQ(after.top, before.top - 40);
    EXPECT_TRUE(Same(place, Placed(clone)));
    const LongPt home{0, 0};
    pane->ScrollTo(&home, true);
    pane->DoCommand(2007);   // zoom out: 50 %
    Pump();
    ASSERT_EQ(pane->GetScale(), 50);
    EXPECT_EQ(Placed(clone).left, place.left - kParkShift);
    EXPECT_TRUE(Same(place, Stored()));
    // The clone's box is drawn at half its place.
    pane->Prepare();
    const Rect half{int16_t(place.top / 2), int16_t(place.left / 2), int16_t(place.bottom / 2), int16_t(place.right / 2)};
    LongRect box{half.top, half.left, half.bottom, half.right};
    Rect onScreen;
    pane->FrameToGlobalR(&box, &onScreen);
    Pump();
    auto pixel = [](int h, int v) { return ScreenPixels()[v * ScreenWidth() + h] & 0xFFFFFF; };
    EXPECT_EQ(pixel(onScreen.left + 3, onScreen.top + 3), 0xC0C0C0u) << "the grey box of the parked clone";
    EXPECT_EQ(pixel(onScreen.left, onScreen.top + 3), 0u) << "its frame";
    pane->DoCommand(2010);   // normal size
    Pump();
    EXPECT_EQ(pane->GetScale(), 0);
    EXPECT_TRUE(Same(place, Placed(clone)));
    pane->DoCommand(2007);
    Pump();
    Undo();
    EXPECT_EQ(pane->GetScale(), 0);
    EXPECT_TRUE(Same(place, Placed(clone)));
    EXPECT_TRUE(Same(place, Stored()));
}

// Printing a zoomed worksheet puts its clones on paper at their places, a cloned data
// table drawn whole through its scroll frame; afterwards they are parked again and the
// table draws itself.
TEST_F(CloneDrags, PrintingAZoomedWorksheetShowsItsClonesAndTablesWhole) {
    CDialogTextKorvan* field = CloneTankField();
    ASSERT_NE(field, nullptr);
    CWorkSht* ws = Model()->worksheet;
    CBlock* lookup = sample::PlaceBlock(ws, "Lookup", Point{300, 400}, "Lookup");
    ASSERT_NE(lookup, nullptr);
    CKorvanDlgDoc* doc = Open(lookup);
    ASSERT_NE(doc, nullptr);
    const int16_t index = AddClientItem(&ws->cloneList, doc->itsDialog->FindViewByID(3), lookup, Point{20, 200});
    doc->DlgOK(true);
    CView* table = BuildClientItemPane(ws->cloneList, index, Model()->pane, Model()->pane,
                                       ws->TopWorkSht()->globalBlocks, ws, 0);
    ASSERT_TRUE(member(table, CScrollIntercept));
    auto* scroll = static_cast<CScrollIntercept*>(table);
    ASSERT_TRUE(scroll->printPanoramaOnly);
    CWorkShtPane* pane = Model()->pane;
    pane->DoCommand(2007);   // zoom out: 50 %
    Pump();
    ASSERT_EQ(pane->GetScale(), 50);
    const Rect place = Stored();
    ASSERT_EQ(Placed(field).left, place.left - kParkShift);

    int16_t first = 1, last = 1;
    pane->AboutToPrint(&first, &last);
    EXPECT_TRUE(Same(place, Placed(field))) << "on paper the clone stands at its place";
    EXPECT_EQ(Placed(table).left, 200);
    EXPECT_FALSE(scroll->printPanoramaOnly);
    pane->DonePrinting();
    EXPECT_EQ(Placed(field).left, place.left - kParkShift);
    EXPECT_EQ(Placed(table).left, 200 - kParkShift);
    EXPECT_TRUE(scroll->printPanoramaOnly);
    EXPECT_TRUE(Same(place, Stored()));
}

// A selected clone is deleted with the Delete key and comes back, bound as before, with
// Undo; the deletion that stands is saved.
TEST_F(CloneDrags, ADeletedCloneComesBackOnUndo) {
    CDialogTextKorvan* clone = CloneTankField();
    ASSERT_NE(clone, nullptr);
    gDrawTool = kCloneTool;
    Pump();
    ClickClone(clone);
    Pump();
    ASSERT_TRUE(TheWorksheetClones().AnyCloneSelected(Model()->pane));
    host::Headless().PostKey(0x33, 8);   // backspace
    Pump();
    EXPECT_EQ(Model()->worksheet->cloneList, nullptr);
    EXPECT_FALSE(clone->IsVisible());
    EXPECT_LT(Tank()->GetServerIndex(clone), 0);
    Undo();
    ASSERT_EQ(GetClientCount(Model()->worksheet->cloneList), 1);
    EXPECT_TRUE(clone->IsVisible());
    EXPECT_GE(Tank()->GetServerIndex(clone), 0);
    CloneClientRec rec;
    GetClientRecord(Model()->worksheet->cloneList, 0, &rec);
    EXPECT_EQ(rec.pane, clone);
    StoreNumber(Tank(), clone->dataOffset, 12.5);
    EXPECT_EQ(Text(clone), "12.5");
    // Redo deletes it again; saved so, the model reopens without it.
    Model()->DoCommand(cmdUndo);
    Pump();
    EXPECT_EQ(Model()->worksheet->cloneList, nullptr);
    ASSERT_TRUE(Model()->DoSave());
    Model()->Dispose();
    ASSERT_TRUE(app_->OpenModelPath(model_));
    EXPECT_EQ(Model()->worksheet->cloneList, nullptr);
    EXPECT_EQ(NumberClone(), nullptr);
}

// Deleting the block hides its clone; Undo brings the block and its clone back.
TEST_F(CloneDrags, ACloneGoesWithItsDeletedBlockAndComesBackOnUndo) {
    CDialogTextKorvan* clone = CloneTankField();
    ASSERT_NE(clone, nullptr);
    CBlock* tank = Tank();
    Model()->worksheet->UnselectAll();
    tank->SelectWkObj(false, false);
    Model()->pane->DoCommand(21);   // clear
    Pump();
    EXPECT_EQ(Tank(), nullptr);
    EXPECT_FALSE(clone->IsVisible());
    Undo();
    ASSERT_EQ(Tank(), tank);
    EXPECT_TRUE(clone->IsVisible());
    EXPECT_GE(tank->GetServerIndex(clone), 0);
    StoreNumber(tank, clone->dataOffset, 2.25);
    EXPECT_EQ(Text(clone), "2.25");
}

// With the arrow of both, Clear takes the selected clone and the selected blocks together;
// one Undo brings both back and Redo deletes both again.
TEST_F(CloneDrags, ClearTakesTheSelectedBlocksAndClonesAsOneTask) {
    CDialogTextKorvan* clone = CloneTankField();
    ASSERT_NE(clone, nullptr);
    CBlock* tank = Tank();
    gDrawTool = kMoveResizeTool;
    Pump();
    ClickClone(clone);
    Pump();
    ASSERT_TRUE(TheWorksheetClones().AnyCloneSelected(Model()->pane));
    tank->SelectWkObj(false, false);
    Model()->pane->DoCommand(21);   // clear
    Pump();
    EXPECT_EQ(Tank(), nullptr) << "the block goes";
    EXPECT_EQ(Model()->worksheet->cloneList, nullptr) << "and so does the clone's record";
    EXPECT_FALSE(clone->IsVisible());
    Undo();
    ASSERT_EQ(Tank(), tank);
    ASSERT_EQ(GetClientCount(Model()->worksheet->cloneList), 1);
    EXPECT_TRUE(clone->IsVisible());
    EXPECT_GE(tank->GetServerIndex(clone), 0);
    StoreNumber(tank, clone->dataOffset, 4.5);
    EXPECT_EQ(Text(clone), "4.5");
    Model()->DoCommand(cmdUndo);   // redo
    Pump();
    EXPECT_EQ(Tank(), nullptr);
    EXPECT_EQ(Model()->worksheet->cloneList, nullptr);
    gDrawTool = 1;
}

// The clones of the Tank's initial level and of a display's title, dropped on the
// worksheet, take typed values as the dialog would; the run uses them and its report shows
// the title; saved and reopened, the clones are there, bound to the same values.
TEST_F(CloneDrags, ValuesTypedIntoClonesReachTheRunTheReportAndTheSavedModel) {
    constexpr int16_t kLevelField = 3, kDisplayTitle = 3;
    CBlock* tank = Tank();
    CBlock* display = nullptr;
    for (int32_t i = 1; i <= Model()->worksheet->objects->GetNumItems() && display == nullptr; ++i)
        if (CObject* o = Model()->worksheet->objects->NthItem(i); member(o, CBlock)) {
            Str255 type;
            static_cast<CBlock*>(o)->GetName(type);
            if (std::string(reinterpret_cast<char*>(type + 1), type[0]) == "Display") display = static_cast<CBlock*>(o);
        }
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(display, nullptr);
    Model()->window->Move(10, 60);
    Model()->window->ChangeSize(300, 380);
    for (auto [block, item, drop] : {std::tuple{tank, kLevelField, Point{300, 120}},
                                     std::tuple{display, kDisplayTitle, Point{340, 120}}}) {
        CKorvanDlgDoc* doc = Open(block);
        ASSERT_NE(doc, nullptr);
        doc->itsDialog->Move(330, 60);
        DragItem(doc, item, drop);
        doc->DlgOK(true);
        Pump();
    }
    ASSERT_EQ(GetClientCount(Model()->worksheet->cloneList), 2);
    auto cloneOf = [](CBlock* block) -> CDialogTextKorvan* {
        CList* subviews = Model()->pane->subviews;
        for (int32_t i = 1; subviews != nullptr && i <= subviews->GetNumItems(); ++i)
            if (CObject* v = subviews->NthItem(i);
                member(v, CDialogTextKorvan) && static_cast<CDialogTextKorvan*>(v)->itsBlock == block)
                return static_cast<CDialogTextKorvan*>(v);
        return nullptr;
    };
    auto typeInto = [&](CDialogTextKorvan* field, const std::string& text) {
        testsupport::PostTyping(field, text);
        Pump();
    };
    CDialogTextKorvan* level = cloneOf(tank);
    CDialogTextKorvan* title = cloneOf(display);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(title, nullptr);
    const int32_t levelOffset = level->dataOffset, titleOffset = title->dataOffset;
    typeInto(level, "7.5\r");
    typeInto(title, "Via clone\r");
    double stored = 0;
    std::memcpy(&stored, DialogValueAt(tank, levelOffset, 8), 8);
    EXPECT_EQ(stored, 7.5);

    struct ReportFile : RunWindowApplication {
        std::string path;
        std::string ChooseReportFile(const char*, const char*) override { return path; }
    } chooser;
    chooser.path = folder_.Path() + "/Report.txt";
    SetRunWindowApplication(chooser);
    display->SetReportOn(true);
    Model()->document.doc.generateReport = 1;
    Model()->RunSimulation();
    ResetRunWindowApplication();
    std::ifstream in(chooser.path, std::ios::binary);
    std::stringstream report;
    report << in.rdbuf();
    EXPECT_NE(report.str().find("Via clone\t"), std::string::npos) << report.str();
    in.close();
    std::filesystem::remove(chooser.path);

    ASSERT_TRUE(Model()->DoSave());
    Model()->Dispose();
    ASSERT_TRUE(app_->OpenModelPath(model_));
    ASSERT_EQ(GetClientCount(Model()->worksheet->cloneList), 2);
    tank = Tank();
    CDialogTextKorvan* levelAgain = nullptr;
    CDialogTextKorvan* titleAgain = nullptr;
    CList* subviews = Model()->pane->subviews;
    for (int32_t i = 1; i <= subviews->GetNumItems(); ++i)
        if (CObject* v = subviews->NthItem(i); member(v, CDialogTextKorvan)) {
            auto* f = static_cast<CDialogTextKorvan*>(v);
            (f->itsBlock == tank ? levelAgain : titleAgain) = f;
        }
    ASSERT_NE(levelAgain, nullptr);
    ASSERT_NE(titleAgain, nullptr);
    EXPECT_EQ(levelAgain->dataOffset, levelOffset);
    EXPECT_EQ(titleAgain->dataOffset, titleOffset);
    EXPECT_EQ(Text(levelAgain), "7.5");
    EXPECT_EQ(Text(titleAgain), "Via clone");
    // Still bound: a store into the value by block code shows in the clone.
    const double stored2 = 4.25;
    std::memcpy(DialogValueAt(tank, levelOffset, 8), &stored2, 8);
    RunItemAction(tank, nullptr, kLevelField, kMstaNumber, levelOffset, 8);
    EXPECT_EQ(Text(levelAgain), "4.25");
}

// Copied with its block, a clone is pasted with the pasted block, bound to it and moved
// as far as the block; a block copied alone brings no clone.
TEST_F(CloneDrags, ClonesArePastedOnlyWithTheirBlocks) {
    CDialogTextKorvan* clone = CloneTankField();
    ASSERT_NE(clone, nullptr);
    CBlock* tank = Tank();
    const Rect place = Stored();
    Model()->worksheet->UnselectAll();
    tank->SelectWkObj(false, false);
    Model()->pane->DoCommand(19);   // copy
    Model()->pane->DoCommand(20);   // paste
    Pump();
    ASSERT_EQ(GetClientCount(Model()->worksheet->cloneList), 2);
    CloneClientRec pasted;
    ASSERT_TRUE(GetClientRecord(Model()->worksheet->cloneList, 1, &pasted));
    ASSERT_TRUE(member(pasted.pane, CDialogTextKorvan));
    CBlock* copy = static_cast<CDialogTextKorvan*>(pasted.pane)->itsBlock;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, tank);
    EXPECT_EQ(pasted.blockIndex, copy->globalIndex);
    Rect was, now;
    tank->GetModWhere(&was, true, false);
    copy->GetModWhere(&now, true, false);
    EXPECT_EQ(pasted.rect.left - place.left, now.left - was.left);
    EXPECT_EQ(pasted.rect.top - place.top, now.top - was.top);

    // Another block copied alone: the clones stay two.
    Model()->worksheet->UnselectAll();
    CKorvanArray* objects = Model()->worksheet->objects;
    for (int32_t i = 1; i <= objects->GetNumItems(); ++i)
        if (CObject* o = objects->NthItem(i); member(o, CBlock) && o != tank && o != copy) {
            static_cast<CBlock*>(o)->SelectWkObj(false, false);
            break;
        }
    Model()->pane->DoCommand(19);
    Model()->pane->DoCommand(20);
    Pump();
    EXPECT_EQ(GetClientCount(Model()->worksheet->cloneList), 2);
}

// Cancel puts the block's old values back; its clones show them again, still bound.
TEST_F(CloneDrags, ACancelledDialogShowsTheOldValueInItsClones) {
    CDialogTextKorvan* clone = CloneTankField();
    ASSERT_NE(clone, nullptr);
    CBlock* tank = Tank();
    const int32_t offset = clone->dataOffset;
    StoreNumber(tank, offset, 3.5);
    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    StoreNumber(tank, offset, 42.5);
    EXPECT_EQ(Text(clone), "42.5");
    ASSERT_TRUE(doc->DlgCancel());
    Pump();
    double value = 0;
    std::memcpy(&value, DialogValueAt(tank, offset, 8), 8);
    ASSERT_EQ(value, 3.5);
    EXPECT_EQ(Text(clone), "3.5");
    EXPECT_EQ(clone->dataOffset, offset);
    EXPECT_GE(tank->GetServerIndex(clone), 0);
    StoreNumber(tank, offset, 6.25);
    EXPECT_EQ(Text(clone), "6.25");
}

// The notebook takes clones as the worksheet does: the Tank's initial level and a
// display's title dropped on the notebook, the level on the worksheet too, values typed
// into the notebook's clones reach the block, the other clone, the run and its report;
// saved and reopened, the notebook's clones come back with its window, bound as before.
class NotebookClones : public CloneDrags {
protected:
    static constexpr int16_t kLevelField = 3, kDisplayTitle = 3;
    static CNotebook* Book() { return static_cast<CNotebook*>(Model()->worksheet->notebook); }
    static CNotebookDoc* OpenNotebook() {
        static_cast<CBureaucrat*>(Model()->mainPane)->DoCommand(1401);
        return Book() != nullptr && member(Book()->itsDoc, CNotebookDoc) ? static_cast<CNotebookDoc*>(Book()->itsDoc)
                                                                         : nullptr;
    }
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
    // The notebook's text clone of `block`'s item.
    static CDialogTextKorvan* NotebookField(CBlock* block) {
        CNotebook* book = Book();
        for (int32_t i = 0; book != nullptr && i < GetClientCount(book->cloneList); ++i) {
            CloneClientRec rec;
            GetClientRecord(book->cloneList, i, &rec);
            if (member(rec.pane, CDialogTextKorvan) && static_cast<CDialogTextKorvan*>(rec.pane)->itsBlock == block)
                return static_cast<CDialogTextKorvan*>(rec.pane);
        }
        return nullptr;
    }
    void Arrange(CNotebookDoc* book) {
        Model()->window->Move(10, 60);
        Model()->window->ChangeSize(300, 200);
        book->window->Move(10, 290);
        book->window->ChangeSize(300, 170);
        Pump();
    }
    void DragOnto(CBlock* block, int16_t item, Point drop) {
        CKorvanDlgDoc* doc = Open(block);
        ASSERT_NE(doc, nullptr);
        doc->itsDialog->Move(330, 60);
        DragItem(doc, item, drop);
        doc->DlgOK(true);
        Pump();
    }
    // A store into the Tank's level by block code.
    static void StoreLevel(CBlock* tank, int32_t offset, double value) {
        std::memcpy(DialogValueAt(tank, offset, 8), &value, 8);
        RunItemAction(tank, nullptr, kLevelField, kMstaNumber, offset, 8);
    }
    void TypeInto(CPane* field, const std::string& text) {
        testsupport::PostTyping(field, text);
        Pump();
    }
};

TEST_F(NotebookClones, ClonesOnTheNotebookReachTheRunTheReportAndTheSavedModel) {
    CBlock* tank = Tank();
    CBlock* display = Named("Display");
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(display, nullptr);
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    DragOnto(tank, kLevelField, Point{320, 40});
    DragOnto(display, kDisplayTitle, Point{370, 40});
    DragOnto(tank, kLevelField, Point{120, 60});   // and onto the worksheet
    ASSERT_EQ(GetClientCount(Book()->cloneList), 2);
    ASSERT_EQ(GetClientCount(Model()->worksheet->cloneList), 1);
    EXPECT_TRUE(Model()->dirty || Model()->worksheet->dirty);
    CDialogTextKorvan* level = NotebookField(tank);
    CDialogTextKorvan* title = NotebookField(display);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(level->GetTCLWindow(), static_cast<CView*>(book->window));
    EXPECT_GE(tank->GetServerIndex(level), 0) << "the block knows its notebook clone";
    const int32_t levelOffset = level->dataOffset, titleOffset = title->dataOffset;

    TypeInto(level, "7.5\r");
    TypeInto(title, "Via notebook\r");
    double stored = 0;
    std::memcpy(&stored, DialogValueAt(tank, levelOffset, 8), 8);
    EXPECT_EQ(stored, 7.5);
    EXPECT_EQ(Text(NumberClone()), "7.5") << "the worksheet's clone of the same value follows";

    struct ReportFile : RunWindowApplication {
        std::string path;
        std::string ChooseReportFile(const char*, const char*) override { return path; }
    } chooser;
    chooser.path = folder_.Path() + "/Report.txt";
    SetRunWindowApplication(chooser);
    display->SetReportOn(true);
    Model()->document.doc.generateReport = 1;
    Model()->RunSimulation();
    ResetRunWindowApplication();
    std::ifstream in(chooser.path, std::ios::binary);
    std::stringstream report;
    report << in.rdbuf();
    EXPECT_NE(report.str().find("Via notebook\t"), std::string::npos) << report.str();
    in.close();
    std::filesystem::remove(chooser.path);

    ASSERT_TRUE(Model()->DoSave());
    Model()->Dispose();
    ASSERT_TRUE(app_->OpenModelPath(model_));
    ASSERT_NE(Book(), nullptr);
    ASSERT_EQ(GetClientCount(Book()->cloneList), 2);
    EXPECT_EQ(GetClientCount(Model()->worksheet->cloneList), 1);
    book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    tank = Tank();
    display = Named("Display");
    CDialogTextKorvan* levelAgain = NotebookField(tank);
    CDialogTextKorvan* titleAgain = NotebookField(display);
    ASSERT_NE(levelAgain, nullptr);
    ASSERT_NE(titleAgain, nullptr);
    EXPECT_EQ(levelAgain->GetTCLWindow(), static_cast<CView*>(book->window));
    EXPECT_EQ(levelAgain->dataOffset, levelOffset);
    EXPECT_EQ(titleAgain->dataOffset, titleOffset);
    EXPECT_EQ(Text(levelAgain), "7.5");
    EXPECT_EQ(Text(titleAgain), "Via notebook");
    StoreLevel(tank, levelOffset, 4.25);
    EXPECT_EQ(Text(levelAgain), "4.25");
    EXPECT_EQ(Text(NumberClone()), "4.25");

    // Closed, the notebook's clones leave their blocks; a store then touches no dead pane.
    book->Close(false);
    EXPECT_EQ(Book()->itsDoc, nullptr);
    StoreLevel(tank, levelOffset, 1.5);
    EXPECT_EQ(Text(NumberClone()), "1.5");
    EXPECT_EQ(GetClientCount(Book()->cloneList), 2);
}

// A block dialog shows a caret only in the field that takes the keys: when it opens, when it
// comes to the front again after its value was typed into a clone on the notebook (the
// canvas kept the keys when the clone tool was put down: no field shows one), and after a
// click into its value field. Its static texts and its label field show none.
TEST_F(NotebookClones, TheDialogOfAnEditedCloneShowsOneCaretWhereTheKeysGo) {
    CBlock* constant = Named("Constant");
    ASSERT_NE(constant, nullptr);
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    CKorvanDlgDoc* doc = Open(constant);
    ASSERT_NE(doc, nullptr);
    doc->itsDialog->Move(330, 60);
    Pump();
    // The texts of the dialog's window, and those showing a caret or a selection.
    std::vector<CEditText*> texts;
    std::function<void(CView*)> collect = [&](CView* v) {
        if (auto* t = dynamic_cast<CEditText*>(v)) texts.push_back(t);
        for (int32_t i = 1; v->subviews != nullptr && i <= v->subviews->GetNumItems(); ++i)
            collect(static_cast<CView*>(v->subviews->NthItem(i)));
    };
    collect(doc->itsDialog);
    ASSERT_GE(texts.size(), 3u) << "a static text, the value and the label";
    // The texts showing a caret or a selection; each must be the one that takes the keys.
    auto shownAtTheGopher = [&](const char* when) {
        SCOPED_TRACE(when);
        std::vector<CEditText*> shown;
        for (CEditText* t : texts) {
            if (t->macTE == nullptr || (*t->macTE)->active == 0) continue;
            shown.push_back(t);
            EXPECT_EQ(static_cast<CBureaucrat*>(t), gGopher) << "a caret in \"" << Text(t) << "\", which takes no keys";
        }
        return shown;
    };
    EXPECT_EQ(shownAtTheGopher("opened").size(), 1u) << "the value field, selected";

    CDialogTextKorvan* value = nullptr;
    for (CEditText* t : texts)
        if (auto* f = dynamic_cast<CDialogTextKorvan*>(t); f != nullptr && f->itsBlock == constant) value = f;
    ASSERT_NE(value, nullptr);
    DragItem(doc, value->viewID, Point{320, 40});
    CDialogTextKorvan* clone = NotebookField(constant);
    ASSERT_NE(clone, nullptr);
    TypeInto(clone, "0.45\r");
    EXPECT_EQ(Text(value), "0.45") << "the dialog's field follows its clone";

    doc->itsDialog->Select();   // as a click on its title
    Pump();
    ASSERT_TRUE(doc->itsDialog->IsActive());
    EXPECT_LE(shownAtTheGopher("in front again").size(), 1u);
    testsupport::PostClickIn(value, 5);
    Pump();
    EXPECT_EQ(gGopher, static_cast<CBureaucrat*>(value));
    const std::vector<CEditText*> shown = shownAtTheGopher("the value field clicked");
    EXPECT_EQ(shown, std::vector<CEditText*>{value});
    doc->DlgOK(true);
    Pump();
}

// On the notebook the arrow of both drags the selected clones by their outline, with a
// drawing that joins them; undo puts the clone and its record back. The corner of the one
// selected clone resizes it instead.
TEST_F(NotebookClones, TheArrowOfBothMovesAndResizesNotebookClonesUndoably) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    CBlock* tank = Tank();
    DragOnto(tank, kLevelField, Point{320, 40});
    CDialogTextKorvan* level = NotebookField(tank);
    ASSERT_NE(level, nullptr);
    auto stored = [] {
        CloneClientRec rec;
        GetClientRecord(Book()->cloneList, 0, &rec);
        return rec.rect;
    };
    const Rect first = stored();
    ASSERT_TRUE(Same(first, Placed(level)));

    gDrawTool = kMoveResizeTool;
    Pump();
    DragCloneBy(level, 40, 24);
    ASSERT_EQ(book->itsPane->selection->GetNumItems(), 1);
    const Rect moved = stored();
    EXPECT_GE(moved.left - first.left, 36);
    EXPECT_GE(moved.top - first.top, 20);
    EXPECT_EQ(moved.right - moved.left, first.right - first.left);
    EXPECT_TRUE(Same(moved, Placed(level)));
    book->DoCommand(cmdUndo);
    Pump();
    EXPECT_TRUE(Same(first, stored()));
    EXPECT_TRUE(Same(first, Placed(level)));

    // A press in the corner box of the one selected clone resizes it, whatever is selected
    // in the model window: the notebook's moves never take the worksheet's objects along.
    Model()->worksheet->UnselectAll();
    tank->SelectWkObj(false, false);
    DragCornerBy(level, 40, 20);
    ASSERT_TRUE(tank->selected) << "the block stays selected";
    const Rect bigger = stored();
    EXPECT_EQ(bigger.left, first.left);
    EXPECT_EQ(bigger.top, first.top);
    EXPECT_GE(bigger.right - first.right, 36);
    EXPECT_EQ(bigger.bottom - bigger.top, 16) << "a number field keeps to one line";
    EXPECT_TRUE(Same(bigger, Placed(level)));
    book->DoCommand(cmdUndo);
    Pump();
    EXPECT_TRUE(Same(first, stored()));
    EXPECT_TRUE(Same(first, Placed(level)));
    gDrawTool = 1;
    Pump();
}

// A selected item on the page that fails while it is drawn for the clipboard.
class UndrawableItem : public CPane {
public:
    void Draw(Rect*) override { Failure(memFullErr, 0); }
};

// Cut and Copy on the notebook run under their failure handlers: a failure shows the
// command's own message, the undo is cleared and nothing is lost; the next command works.
TEST_F(NotebookClones, AFailedCopyOrCutTellsWhichAndLosesNothing) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    CBlock* tank = Tank();
    DragOnto(tank, kLevelField, Point{320, 40});
    CDialogTextKorvan* level = NotebookField(tank);
    ASSERT_NE(level, nullptr);
    CNotebookPane* page = book->itsPane;
    auto* bad = new UndrawableItem;
    bad->IPane(page, page, 40, 20, 200, 10, sizFIXEDLEFT, sizFIXEDTOP);
    bad->itemType = 9;   // a static text, of no block
    bad->Show();
    gDrawTool = kCloneTool;
    Pump();
    struct Case { int32_t command; int16_t message; };
    for (const Case c : {Case{19, 18}, Case{18, 16}}) {
        SCOPED_TRACE(c.command);
        page->SelectObject(level);
        page->SelectObject(bad);
        ASSERT_EQ(page->selection->GetNumItems(), 2);
        dialogs::ClearAlertLog();
        page->DoCommand(c.command);
        Str255 expected;
        GetIndString(expected, kErrorMessageList, c.message);
        ASSERT_EQ(dialogs::AlertLog().size(), 1u);
        std::string shown;
        for (const dialogs::AlertItem& item : dialogs::AlertLog().back().alert.items) shown += item.text;
        EXPECT_NE(shown.find(std::string(reinterpret_cast<char*>(expected + 1), expected[0])), std::string::npos);
        EXPECT_EQ(GetClientCount(Book()->cloneList), 1) << "the clone stays";
        EXPECT_TRUE(level->IsVisible());
        page->UnselectAll();
    }
    // Without the failing item the copy goes through.
    bad->Dispose();
    dialogs::ClearAlertLog();
    page->SelectObject(level);
    ZeroScrap();
    page->DoCommand(19);
    EXPECT_TRUE(dialogs::AlertLog().empty());
    int32_t offset = 0;
    EXPECT_GT(GetScrap(nullptr, 'PICT', &offset), 0);
    gDrawTool = 1;
}

// The frontmost window that is not a floating one (the Tools window).
WindowPtr FrontDocument() {
    for (auto w = reinterpret_cast<WindowPeek>(FrontWindow()); w != nullptr; w = w->nextWindow) {
        CWindow* window = CWindow::FromMacWindow(reinterpret_cast<WindowPtr>(w));
        if (w->visible && (window == nullptr || !window->IsFloating())) return reinterpret_cast<WindowPtr>(w);
    }
    return nullptr;
}

// Escape closes a block dialog opened from the model window, and the model window is in
// front again, not the notebook behind it: the model window's commands reach it.
TEST_F(NotebookClones, EscapeOnABlockDialogBringsBackTheModelWindow) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    DragOnto(Tank(), kLevelField, Point{320, 40});   // the notebook holds something
    ASSERT_NE(NotebookField(Tank()), nullptr);
    Model()->window->Select();
    Pump();
    ASSERT_EQ(FrontDocument(), reinterpret_cast<WindowPtr>(Model()->window->GetMacPort()));
    // Finding the block selects it in the model window, which stays in front.
    Tank()->SelectAndScrollTo(true, false);
    Pump();
    EXPECT_EQ(FrontDocument(), reinterpret_cast<WindowPtr>(Model()->window->GetMacPort()));
    CKorvanDlgDoc* doc = Open(Tank());
    ASSERT_NE(doc, nullptr);
    Pump();
    ASSERT_EQ(FrontDocument(), reinterpret_cast<WindowPtr>(doc->itsDialog->GetMacPort()));
    host::Headless().PostKey(0x35, 27);   // Escape
    Pump();
    EXPECT_EQ(Tank()->openDoc, nullptr) << "Escape closed the dialog";
    EXPECT_EQ(FrontDocument(), reinterpret_cast<WindowPtr>(Model()->window->GetMacPort()));
    EXPECT_EQ(gActiveModelDoc, Model());
}

// Copied on the notebook, the selected clones reach the clipboard as a picture of them as
// they print, which pastes as a drawing showing the clone; Cut takes the clone away
// undoably.
TEST_F(NotebookClones, CopiedClonesReachTheClipboardAsTheirPicture) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    CBlock* tank = Tank();
    DragOnto(tank, kLevelField, Point{320, 40});
    CDialogTextKorvan* level = NotebookField(tank);
    ASSERT_NE(level, nullptr);
    StoreLevel(tank, level->dataOffset, 888888);
    CNotebookPane* page = book->itsPane;

    gDrawTool = kCloneTool;
    Pump();
    ClickClone(level);
    Pump();
    ASSERT_EQ(page->selection->GetNumItems(), 1);
    ZeroScrap();
    page->DoCommand(19);   // copy
    int32_t offset = 0;
    EXPECT_GT(GetScrap(nullptr, 'PICT', &offset), 0);
    EXPECT_EQ(GetClientCount(Book()->cloneList), 1) << "a copy leaves the clone";

    // Pasted with the arrow, the picture is a drawing of the clone's size that shows it.
    gDrawTool = 1;
    page->UnselectAll();
    page->lastClickPt = Point{70, 150};
    page->DoCommand(20);
    CDrawList* draws = Book()->drawList;
    ASSERT_EQ(draws->GetNumItems(), 1);
    const Rect pasted = draws->ObjectAt(1)->bounds;
    const Rect clone = Placed(level);
    EXPECT_GE(pasted.right - pasted.left, clone.right - clone.left);
    EXPECT_GE(pasted.bottom - pasted.top, clone.bottom - clone.top);
    page->Prepare();
    const LongRect inPage{pasted.top, pasted.left, pasted.bottom, pasted.right};
    Rect onScreen;
    page->FrameToGlobalR(&inPage, &onScreen);
    page->Refresh();
    Pump();
    int dark = 0;
    for (int v = onScreen.top; v < onScreen.bottom; ++v)
        for (int h = onScreen.left; h < onScreen.right; ++h)
            if ((ScreenPixels()[v * ScreenWidth() + h] & 0xFFFFFF) == 0) ++dark;
    EXPECT_GT(dark, 30) << "the clone's frame and digits are in the picture";

    gDrawTool = kCloneTool;
    Pump();
    ClickClone(level);
    Pump();
    ASSERT_EQ(page->selection->GetNumItems(), 1);
    page->DoCommand(18);   // cut
    EXPECT_EQ(Book()->cloneList, nullptr);
    EXPECT_FALSE(level->IsVisible());
    book->DoCommand(cmdUndo);
    Pump();
    EXPECT_EQ(GetClientCount(Book()->cloneList), 1);
    EXPECT_TRUE(level->IsVisible());
    gDrawTool = 1;
    Pump();
}

// A clone and a drawing selected together on the notebook go in one Cut or Clear: one
// undo brings both back and the redo takes both away again.
TEST_F(NotebookClones, ACloneAndADrawingDeletedTogetherAreOneUndoableTask) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    CBlock* tank = Tank();
    DragOnto(tank, kLevelField, Point{320, 40});
    CDialogTextKorvan* level = NotebookField(tank);
    ASSERT_NE(level, nullptr);
    CNotebookPane* page = book->itsPane;
    CDrawList* draws = Book()->drawList;
    // A rectangle dragged out on the page, right of the clone.
    gDrawTool = kToolRect;
    page->Prepare();
    const LongRect box{60, 200, 100, 280};
    Rect g;
    page->FrameToGlobalR(&box, &g);
    host::Headless().PostMouseMove(g.left, g.top);
    host::Headless().PostDrag(g.left, g.top, g.right, g.bottom, 6);
    Pump();
    ASSERT_EQ(draws->GetNumItems(), 1);

    for (const int32_t command : {18, 21}) {   // cut, clear
        SCOPED_TRACE(command);
        gDrawTool = kMoveResizeTool;
        Pump();
        page->DoCommand(23);   // select all: the clone and the drawing
        ASSERT_EQ(page->selection->GetNumItems(), 1);
        ASSERT_EQ(draws->SetNumSelected(), 1);
        page->DoCommand(command);
        EXPECT_EQ(draws->GetNumItems(), 0);
        EXPECT_EQ(Book()->cloneList, nullptr);
        EXPECT_FALSE(level->IsVisible());
        for (int round = 0; round < 2; ++round) {
            book->DoCommand(cmdUndo);
            Pump();
            EXPECT_EQ(draws->GetNumItems(), 1) << "undo brings the drawing back";
            EXPECT_EQ(GetClientCount(Book()->cloneList), 1) << "and the clone";
            EXPECT_TRUE(level->IsVisible());
            book->DoCommand(cmdUndo);   // redo
            Pump();
            EXPECT_EQ(draws->GetNumItems(), 0);
            EXPECT_EQ(Book()->cloneList, nullptr);
            EXPECT_FALSE(level->IsVisible());
        }
        book->DoCommand(cmdUndo);
        Pump();
        ASSERT_EQ(draws->GetNumItems(), 1);
        ASSERT_EQ(GetClientCount(Book()->cloneList), 1);
    }
    StoreLevel(tank, level->dataOffset, 3.75);
    EXPECT_EQ(Text(level), "3.75") << "the clone that came back is bound to its value";
    gDrawTool = 1;
    Pump();
}

// A notebook clone is selected with the clone tool and deleted with the Delete key; Undo
// brings it back bound. Deleting its block hides it, and Undo shows it again.
TEST_F(NotebookClones, ANotebookCloneIsDeletedUndoablyAndGoesWithItsBlock) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    CBlock* tank = Tank();
    DragOnto(tank, kLevelField, Point{320, 40});
    CDialogTextKorvan* level = NotebookField(tank);
    ASSERT_NE(level, nullptr);

    gDrawTool = kCloneTool;
    Pump();
    ClickClone(level);
    Pump();
    ASSERT_EQ(book->itsPane->selection->GetNumItems(), 1);
    host::Headless().PostKey(0x33, 8);   // backspace
    Pump();
    EXPECT_EQ(Book()->cloneList, nullptr);
    EXPECT_FALSE(level->IsVisible());
    EXPECT_LT(tank->GetServerIndex(level), 0);
    book->DoCommand(cmdUndo);
    Pump();
    ASSERT_EQ(GetClientCount(Book()->cloneList), 1);
    EXPECT_TRUE(level->IsVisible());
    StoreLevel(tank, level->dataOffset, 12.5);
    EXPECT_EQ(Text(level), "12.5");
    gDrawTool = 1;
    Pump();

    Model()->worksheet->UnselectAll();
    tank->SelectWkObj(false, false);
    Model()->pane->DoCommand(21);   // clear the block
    Pump();
    EXPECT_EQ(Tank(), nullptr);
    EXPECT_FALSE(level->IsVisible());
    Undo();
    ASSERT_EQ(Tank(), tank);
    EXPECT_TRUE(level->IsVisible());
    StoreLevel(tank, level->dataOffset, 2.25);
    EXPECT_EQ(Text(level), "2.25");
}

// Clones deleted on the notebook are kept for undo outside their blocks' lists; when the
// deletion stands after their blocks went (the model closed, or the blocks cleared and
// the clear kept), the panes are disposed without reaching the blocks or the plotter.
TEST_F(NotebookClones, ClonesDeletedOnTheNotebookOutliveTheirBlocksSafely) {
    for (const bool blocksClearedFirst : {false, true}) {
        SCOPED_TRACE(blocksClearedFirst);
        CNotebookDoc* book = OpenNotebook();
        ASSERT_NE(book, nullptr);
        Arrange(book);
        CBlock* tank = Tank();
        DragOnto(tank, kLevelField, Point{320, 40});
        ASSERT_NE(NotebookField(tank), nullptr);
        // A clone of the plotter's graph beside it, as a model file's list holds it.
        Model()->RunSimulation();
        CBlock* plotting = nullptr;
        int16_t slot = -1;
        CKorvanArray* objects = Model()->worksheet->objects;
        for (int32_t i = 1; i <= objects->GetNumItems() && plotting == nullptr; ++i)
            if (CObject* o = objects->NthItem(i); member(o, CBlock))
                for (int16_t k = 0; k < 4 && plotting == nullptr; ++k)
                    if (static_cast<CBlock*>(o)->plotters[k] != nullptr) plotting = static_cast<CBlock*>(o), slot = k;
        ASSERT_NE(plotting, nullptr);
        CloneClientRec rec;
        rec.blockIndex = plotting->globalIndex;
        rec.item = slot;
        rec.kind = kClonePlotKind;
        rec.created = plotting->createdStamp;
        rec.rect = Rect{20, 120, 120, 280};
        const int16_t index = AppendClientRecord(&Book()->cloneList, rec, nullptr);
        CView* graph = BuildClientItemPane(Book()->cloneList, index, book->itsPane, book->itsPane,
                                           Model()->worksheet->TopWorkSht()->globalBlocks, Book(), 0);
        ASSERT_NE(graph, nullptr);

        gDrawTool = kMoveResizeTool;
        Pump();
        book->itsPane->DoCommand(23);   // select all
        ASSERT_EQ(book->itsPane->selection->GetNumItems(), 2);
        book->itsPane->DoCommand(21);   // clear: the deletion stays the notebook's last task
        Pump();
        ASSERT_EQ(Book()->cloneList, nullptr);
        gDrawTool = 1;
        Pump();
        if (blocksClearedFirst) {
            Model()->worksheet->UnselectAll();
            tank->SelectWkObj(false, false);
            plotting->SelectWkObj(true, false);
            Model()->pane->DoCommand(21);
            Pump();
            ASSERT_EQ(Tank(), nullptr);
            Model()->NotifyClean(nullptr);   // the clear stands: the blocks are disposed
        }
        Model()->Dispose();
        ASSERT_TRUE(app_->OpenModelPath(model_)) << "the program goes on";
    }
}

// A double click on a notebook clone with the clone tool opens its block's dialog with the
// clone's item selected there, ready to be dragged out again.
TEST_F(NotebookClones, ADoubleClickOnACloneOpensItsBlocksDialogWithTheItemSelected) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    CBlock* tank = Tank();
    DragOnto(tank, kLevelField, Point{320, 40});
    CDialogTextKorvan* level = NotebookField(tank);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(tank->openDoc, nullptr);

    gDrawTool = kCloneTool;
    Pump();
    ClickClone(level);
    ClickClone(level);
    Pump();
    ASSERT_TRUE(member(tank->openDoc, CKorvanDlgDoc)) << "the block's dialog opened";
    CKorvanDlgPane* canvas = static_cast<CKorvanDlgDoc*>(tank->openDoc)->itsDialog->itsContent;
    EXPECT_EQ(gDrawTool, kCloneTool);
    EXPECT_TRUE(canvas->editMode);
    ASSERT_EQ(canvas->selection->GetNumItems(), 1);
    CView* selected = canvas->GetOneSelected();
    EXPECT_EQ(selected->viewID, level->viewID);
    EXPECT_EQ(selected, static_cast<CKorvanDlgDoc*>(tank->openDoc)->itsDialog->FindViewByID(kLevelField));
    static_cast<CKorvanDlgDoc*>(tank->openDoc)->DlgOK(true);
    gDrawTool = 1;
    Pump();
}

// With the clone tool or the arrow of both, a band dragged over the notebook's clones
// selects every one it meets, and none of those it misses.
TEST_F(NotebookClones, ARubberBandSelectsTheClonesItMeets) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    CBlock* tank = Tank();
    CBlock* display = Named("Display");
    DragOnto(tank, kLevelField, Point{310, 60});
    DragOnto(display, kDisplayTitle, Point{390, 60});
    CDialogTextKorvan* level = NotebookField(tank);
    CDialogTextKorvan* title = NotebookField(display);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(title, nullptr);
    const Rect a = GlobalRect(level), b = GlobalRect(title);
    ASSERT_LT(a.bottom, b.top) << "the title's clone lies below the level's";
    CNotebookPane* page = book->itsPane;
    for (const int16_t tool : {kCloneTool, kMoveResizeTool}) {
        SCOPED_TRACE(tool);
        gDrawTool = tool;
        Pump();
        page->UnselectAll();
        // From the page's right of both, up above the first, to the left over both.
        const int16_t right = static_cast<int16_t>(std::max(a.right, b.right) + 12);
        host::Headless().PostMouseMove(right, static_cast<int16_t>(a.top - 6));
        host::Headless().PostDrag(right, static_cast<int16_t>(a.top - 6), static_cast<int16_t>(a.left + 8),
                                  static_cast<int16_t>(b.bottom + 4), 6);
        Pump();
        EXPECT_EQ(page->selection->GetNumItems(), 2);
        // A band over the first alone takes only it.
        host::Headless().PostMouseMove(right, static_cast<int16_t>(a.top - 6));
        host::Headless().PostDrag(right, static_cast<int16_t>(a.top - 6), static_cast<int16_t>(a.left + 8),
                                  static_cast<int16_t>(a.bottom - 2), 6);
        Pump();
        ASSERT_EQ(page->selection->GetNumItems(), 1);
        EXPECT_EQ(page->selection->FirstItem(), static_cast<CObject*>(level));
    }
    gDrawTool = 1;
    Pump();
}

// The drop command marks the model changed only when it placed or moved a clone.
TEST_F(NotebookClones, ADropThatPlacesNothingLeavesTheModelUnchanged) {
    CNotebookDoc* book = OpenNotebook();
    ASSERT_NE(book, nullptr);
    Arrange(book);
    ASSERT_TRUE(Model()->DoSave());
    ASSERT_FALSE(Model()->dirty);
    CObject* const selected = gSelectedList;
    gSelectedList = nullptr;   // nothing was dragged
    book->DoCommand(21001);
    gSelectedList = selected;
    EXPECT_FALSE(Model()->dirty);
    DragOnto(Tank(), kLevelField, Point{320, 40});
    ASSERT_NE(NotebookField(Tank()), nullptr);
    EXPECT_TRUE(Model()->dirty);
}

}  // namespace
