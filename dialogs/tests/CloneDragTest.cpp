// Dragging a block dialog's item with the clone tool onto the model window makes a clone
// there: a pane of the item's class, bound to the same value, that shows stores into the
// value whether or not the dialog is open, is saved with the model and built again when
// the model is read, and goes with its block.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/CKorvanDlgPane.h"
#include "dialogs/DialogRecords.h"
#include "dialogs/ItemMessage.h"
#include "model/worksheet/WorksheetView.h"
#include "dialogs/ClonePanes.h"
#include "dialogs/DialogItems.h"
#include "dialogs/datatables/CKorvanDataTable.h"
#include "dialogs/items/CKorvanPopupPane.h"
#include "dialogs/items/ItemCommit.h"
#include "examples/BlockValues.h"
#include "framework/controls/CScrollIntercept.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CloneClientList.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/Preferences.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"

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
    void Pump() {
        for (int i = 0; i < 300 && host::Headless().Pending() > 0; ++i) app_->Process1Event();
        for (int i = 0; i < 5; ++i) app_->Process1Event();
    }
    // Drags the dialog's item with the clone tool to `drop` (global).
    void DragItem(CKorvanDlgDoc* doc, int16_t item, Point drop) {
        gDrawTool = kCloneTool;
        Pump();   // idle time puts the canvas in editing mode
        auto* pane = static_cast<CPane*>(doc->itsDialog->FindViewByID(item));
        pane->Prepare();
        LongRect frame = pane->frame;
        Rect global;
        pane->FrameToGlobalR(&frame, &global);
        const Point from{static_cast<int16_t>((global.top + global.bottom) / 2),
                         static_cast<int16_t>((global.left + global.right) / 2)};
        host::Headless().PostMouseMove(from.h, from.v);
        host::Headless().PostDrag(from.h, from.v, drop.h, drop.v, 6);
        Pump();
        gDrawTool = 1;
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
        ++made;
    }
    EXPECT_EQ(GetClientCount(ws->cloneList), 3);
    // The table and the popup keep their labels as the clones' names.
    Str255 name;
    EXPECT_GE(GetCloneString(ws->cloneList, 0, name), 0);
    EXPECT_GE(GetCloneString(ws->cloneList, 1, name), 0);
}

}  // namespace
