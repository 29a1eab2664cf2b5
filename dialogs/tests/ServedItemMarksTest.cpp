// Items that a partner on the session bus advises, in the running program with the tank
// model open: the open dialog's field of the item and the item's tables (the dialog's and
// a clone on the worksheet) carry the served mark with the advised range; a table that
// another program feeds keeps its own mark; the marks stay when the partners stop. A
// field's context menu offers Paste Link while a link is on the clipboard.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "framework/app/CApplication.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/ClonePanes.h"
#include "dialogs/datatables/CKorvanDataTable.h"
#include "examples/BlockValues.h"
#include "examples/SampleModels.h"
#include "examples/SampleProgram.h"
#include "framework/controls/CScrollIntercept.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/UrgentChores.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CloneRecords.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "runtime/links/AdviseSlots.h"
#include "runtime/links/DDELinks.h"
#include "shell/Preferences.h"
#include "testsupport/CloneSteps.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/LinkPartner.h"
#include "testsupport/PaneOnScreen.h"
#include "testsupport/PrivateBus.h"
#include "testsupport/TempPath.h"

namespace {

constexpr int16_t kLookupTableItem = 3;
constexpr uint16_t kRightClickModifier = 0x1000;

struct PText {
    explicit PText(const std::string& s) : bytes(1, static_cast<unsigned char>(s.size())) {
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    operator const unsigned char*() const { return bytes.data(); }
    std::vector<unsigned char> bytes;
};

class ServedMarks : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus_.Ready());
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        ASSERT_EQ(runtime::DDEEnabled, 1);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        const std::string model = folder_.Path() + "/Tank.mok";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", model);
        ASSERT_TRUE(app_->OpenModelPath(model));
    }
    void TearDown() override {
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
    }
    static CKorvanDlgDoc* Open(CBlock* block) {
        block->DoubleClick(Point{0, 0}, 0, 1, false);
        return member(block->openDoc, CKorvanDlgDoc) ? static_cast<CKorvanDlgDoc*>(block->openDoc) : nullptr;
    }
    static CKorvanDataTable* TableIn(CView* pane) {
        if (pane == nullptr || !member(pane, CScrollIntercept)) return nullptr;
        CView* inner = static_cast<CScrollIntercept*>(pane)->panorama;
        return member(inner, CKorvanDataTable) ? static_cast<CKorvanDataTable*>(inner) : nullptr;
    }
    // The open dialog's number field of the item called `name`.
    static CDialogTextKorvan* Field(CKorvanDlgDoc* doc, const std::string& name) {
        for (int16_t id = 1; id < 64; ++id) {
            CView* v = doc->itsDialog->FindViewByID(id);
            if (v == nullptr || !member(v, CDialogTextKorvan)) continue;
            auto* field = static_cast<CDialogTextKorvan*>(v);
            if (std::string(reinterpret_cast<char*>(field->msgName + 1), field->msgName[0]) == name) return field;
        }
        return nullptr;
    }
    // The event loop's part in a partner's call: the bus served and the chores performed.
    static std::function<void()> Serve() {
        return [] {
            runtime::ServeLinks(10);
            PerformUrgentChores();
        };
    }
    static std::string Item(const std::string& name, CBlock* block, const std::string& range) {
        return name + ":#" + std::to_string(runtime::BlockNumberOf(block)) + ":" + range;
    }
    struct Mark {
        int kind, border, state, range[4];
    };
    static Mark MarkOf(CKorvanDataTable* t) {
        return {t->linkKind, t->linkBorderKind, t->linkState,
                {t->linkRange[0], t->linkRange[1], t->linkRange[2], t->linkRange[3]}};
    }
    static void ExpectMark(CKorvanDataTable* t, const Mark& want, const char* which) {
        const Mark got = MarkOf(t);
        EXPECT_EQ(got.kind, want.kind) << which;
        EXPECT_EQ(got.border, want.border) << which;
        EXPECT_EQ(got.state, want.state) << which;
        if (want.kind != 1) return;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(got.range[i], want.range[i]) << which << " range " << i;
    }

    testsupport::TempFolder folder_{"servedmarks"};
    testsupport::TempFolder config_{"servedconfig"};
    testsupport::PrivateBus bus_{folder_.Path()};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
};

TEST_F(ServedMarks, AnAdvisedItemMarksItsDialogPaneAndClonesAndTheMarksStay) {
    CWorkShtDoc* model = gActiveModelDoc;
    ASSERT_NE(model, nullptr);
    CWorkSht* ws = model->worksheet;
    CBlock* tank = sample::FindBlock(ws, sample::kTank);
    ASSERT_NE(tank, nullptr);
    CBlock* lookup = sample::PlaceBlock(ws, "Lookup", Point{300, 400}, "Lookup");
    ASSERT_NE(lookup, nullptr);

    // A clone of the lookup's table on the worksheet, then both dialogs open.
    CKorvanDlgDoc* lookupDialog = Open(lookup);
    ASSERT_NE(lookupDialog, nullptr);
    const int16_t index =
        AddClientItem(&ws->cloneList, lookupDialog->itsDialog->FindViewByID(kLookupTableItem), lookup, Point{20, 200});
    CKorvanDataTable* clone = TableIn(BuildClientItemPane(ws->cloneList, index, model->pane, model->pane,
                                                           ws->TopWorkSht()->globalBlocks, ws, 0));
    ASSERT_NE(clone, nullptr);
    CKorvanDataTable* table = TableIn(lookupDialog->itsDialog->FindViewByID(kLookupTableItem));
    ASSERT_NE(table, nullptr);
    CKorvanDlgDoc* tankDialog = Open(tank);
    ASSERT_NE(tankDialog, nullptr);
    CDialogTextKorvan* level = Field(tankDialog, "InitialLevel");
    ASSERT_NE(level, nullptr);
    CDialogTextKorvan* capacity = Field(tankDialog, "Capacity");
    ASSERT_NE(capacity, nullptr);

    Str255 name;
    ws->GetName(name);
    const std::string topic(reinterpret_cast<char*>(name + 1), name[0]);
    const std::string rows2to3 = Item("LookupTable", lookup, "2:2:3:3:");
    const std::string rows2to5 = Item("LookupTable", lookup, "2:2:5:3:");
    testsupport::LinkPartner first(Serve()), second(Serve());
    ASSERT_TRUE(first.Ready());

    // The first partner's advise of the table range marks the dialog's table and its clone.
    ASSERT_TRUE(first.Advise(topic, rows2to3));
    ExpectMark(table, {1, 1, 1, {2, 3, 2, 3}}, "the dialog's table");
    ExpectMark(clone, {1, 1, 1, {2, 3, 2, 3}}, "the clone");
    EXPECT_EQ(static_cast<CPane*>(lookupDialog->itsDialog->FindViewByID(kLookupTableItem))->linkState, 1) << "the table's scroll pane";

    // A single value marks the open dialog's field of that item, and no other: a served
    // field takes no link that would feed it.
    runtime::DDECopyLink(name, PText(Item("Capacity", tank, "0:0:0:0:")));
    ASSERT_TRUE(level->PasteLinkAllowed());
    ASSERT_TRUE(first.Advise(topic, Item("InitialLevel", tank, "0:0:0:0:")));
    EXPECT_EQ(level->linkState, 1);
    EXPECT_EQ(capacity->linkState, 0);
    EXPECT_FALSE(level->PasteLinkAllowed());
    EXPECT_TRUE(capacity->PasteLinkAllowed());

    // A second partner watches another range of the table: the marks show it. The
    // partners' stops leave the marks as they are.
    ASSERT_TRUE(second.Advise(topic, rows2to5));
    ExpectMark(clone, {1, 1, 1, {2, 5, 2, 3}}, "the clone, second range");
    ASSERT_TRUE(first.Call(topic, "StopAdvise", rows2to3));
    ASSERT_TRUE(second.Call(topic, "StopAdvise", rows2to5));
    ExpectMark(table, {1, 1, 1, {2, 5, 2, 3}}, "the dialog's table after the stops");
    ExpectMark(clone, {1, 1, 1, {2, 5, 2, 3}}, "the clone after the stops");
    ASSERT_TRUE(first.Call(topic, "StopAdvise", Item("InitialLevel", tank, "0:0:0:0:")));
    EXPECT_EQ(level->linkState, 1);

    // A table that another program feeds keeps its own mark through an advise and its stop.
    clone->linkKind = 2;
    clone->linkBorderKind = 2;
    ASSERT_TRUE(first.Advise(topic, rows2to3));
    ExpectMark(table, {1, 1, 1, {2, 3, 2, 3}}, "the dialog's table, watched again");
    EXPECT_EQ(clone->linkKind, 2);
    EXPECT_EQ(clone->linkBorderKind, 2);
    ASSERT_TRUE(first.Call(topic, "StopAdvise", rows2to3));
    EXPECT_EQ(clone->linkKind, 2);
    clone->linkKind = 0;
    clone->linkBorderKind = 0;
    tankDialog->DlgOK(true);
    lookupDialog->DlgOK(true);
}

// A field copied offers its link beside its text; the context menu of another field then
// offers Paste Link, and choosing it makes that field fed by the link.
TEST_F(ServedMarks, AFieldsContextMenuPastesTheLinkOnTheClipboard) {
    CBlock* tank = sample::FindBlock(gActiveModelDoc->worksheet, sample::kTank);
    ASSERT_NE(tank, nullptr);
    CKorvanDlgDoc* dialog = Open(tank);
    ASSERT_NE(dialog, nullptr);
    CDialogTextKorvan* level = Field(dialog, "InitialLevel");
    CDialogTextKorvan* capacity = Field(dialog, "Capacity");
    ASSERT_NE(level, nullptr);
    ASSERT_NE(capacity, nullptr);
    capacity->SetSelection(0, 32000, true);
    capacity->DoCommand(cmdCopy);
    ASSERT_TRUE(level->PasteLinkAllowed());

    // The right button pressed on the field and let go on the menu's seventh item, Paste Link.
    const Rect field = testsupport::PaneOnScreen(level);
    const int16_t h = static_cast<int16_t>(field.left + 10), v = static_cast<int16_t>((field.top + field.bottom) / 2);
    const int16_t itemH = static_cast<int16_t>(h + 20), itemV = static_cast<int16_t>(v + 4 + 6 * 16);
    host::Headless().PostClick(h, v);   // the dialog comes to the front
    testsupport::TakeInput(app_);
    host::Headless().PostMouseMove(h, v);
    host::Headless().PostMouseDown(h, v, kRightClickModifier);
    host::Headless().PostMouseMove(h, v);   // the menu opens where the button went down
    host::Headless().PostMouseMove(itemH, static_cast<int16_t>(itemV - 30));
    host::Headless().PostMouseMove(itemH, itemV);
    host::Headless().PostMouseUp(itemH, itemV, kRightClickModifier);
    testsupport::TakeInput(app_);
    EXPECT_EQ(level->linkState, 2) << "the field is fed by the capacity";
    EXPECT_TRUE(runtime::HasAdviseList(tank));
    level->DoCommand(kRemoveLinkCmd);
    EXPECT_EQ(level->linkState, 0);
    dialog->DlgOK(true);
}

}  // namespace
