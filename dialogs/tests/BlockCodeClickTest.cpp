// Block code and the user's clicks in its dialog, driven as a person does: a DIALOGCLICK
// handler learns the item and the table cell clicked; a wait of block code keeps the
// program answering a click; a menu built from an array answers the item chosen; the
// labels of a popup item set from code; a dialog opened at an item with its text selected.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "blockcall/Trampoline.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/datatables/CDataTable.h"
#include "dialogs/items/CKorvanPopupPane.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CBureaucrat.h"
#include "framework/core/CKorvanArray.h"
#include "framework/views/CPane.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "runtime/dialogs/DialogVariables.h"
#include "runtime/dialogs/DialogWindowFunctions.h"
#include "shell/Preferences.h"
#include "shell/ShellGlue.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/PascalStrings.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"
#include "tools/vorlc/LibraryWriter.h"

namespace {

constexpr const char* kClickerSource =
    "string clicked, label;\r"
    "integer row, col, chosen, waited, bad, filled, count, thirdKind;\r"
    "string names[], third;\r"
    "integer kinds[];\r"
    "string items[3];\r"
    "on dialogclick\r{\r"
    "    clicked = WhichDialogItemClicked();\r"
    "    row = WhichDTCellClicked(0);\r"
    "    col = WhichDTCellClicked(1);\r"
    "}\r"
    "on Wait\r{\r"
    "    WaitNTicks(20);\r"
    "    waited = waited + 1;\r"
    "}\r"
    "on Pick\r{\r"
    "    items[0] = \"Red\";\r"
    "    items[1] = \"Green\";\r"
    "    items[2] = \"Blue\";\r"
    "    chosen = PopupMenuArray(items, chosen);\r"
    "}\r"
    "on Relabel\r{\r"
    "    SetPopupLabels(\"Mode\", \"Alpha;Beta\");\r"
    "    bad = AppendPopupLabels(\"Mode\", \";Gamma\") + 10 * SetPopupLabels(\"Rate\", \"x\");\r"
    "}\r"
    "on List\r{\r"
    "    count = GetDialogNames(MyBlockNumber(), names, kinds);\r"
    "    third = names[2];\r"
    "    thirdKind = kinds[2];\r"
    "}\r"
    "on GAFill\r{\r"
    "    integer ga;\r"
    "    ga = GACreate(\"Names\", 4, 1);\r"
    "    GAResize(\"Names\", 3);\r"
    "    GASetString15(\"First\", ga, 0, 0);\r"
    "    GASetString15(\"\", ga, 1, 0);\r"
    "    GASetString15(\"Third\", ga, 2, 0);\r"
    "    filled = GAPopupMenu(ga, \"Mode\", 3, 0, 0) + 1;\r"
    "    filled = GAPopupMenu(ga, \"Mode\", 4, 0, 0);\r"
    "}\r";

class BlockCodeClicks : public testing::Test {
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

        vorlc::BlockTypeFiles clicker;
        clicker.libraryPath = folder_.Path("Clicker.lik");
        clicker.blockName = "Clicker";
        clicker.source = kClickerSource;
        clicker.sourceName = "Clicker.vorl";
        for (const char* text : {"number:Rate:Rate", "table:Points:Points:3:2", "popup:Mode:One;Two",
                                 "check:Wait:Wait", "check:Pick:Pick", "check:Relabel:Relabel", "check:GAFill:GAFill", "check:List:List"}) {
            vorlc::DialogItem item;
            ASSERT_TRUE(vorlc::ParseDialogItem(text, item)) << text;
            clicker.items.push_back(item);
        }
        ASSERT_EQ(vorlc::CompileIntoLibrary(clicker), "");
        ASSERT_NE(sample::OpenSampleLibrary(clicker.libraryPath), nullptr);
        gInitializing = 0;   // the event loop of a running program
    }
    void TearDown() override {
        myEveryRa4 = 0;
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
        dialogs::ClearAlertLog();
    }
    // A new clicker block in the open model: its block-code number.
    int32_t PlaceClicker(int16_t v) {
        CBlock* b = sample::PlaceBlock(gActiveModelDoc->worksheet, "Clicker", Point{v, 400}, "Clicker");
        EXPECT_NE(b, nullptr);
        return b != nullptr ? b->globalIndex - 1 : -1;
    }
    static CBlock* Block(int32_t n) { return static_cast<CBlock*>(gActiveModelDoc->worksheet->globalBlocks->NthItem(n + 1)); }
    static CKorvanDlgDoc* Open(CBlock* b) {
        b->DoubleClick(Point{0, 0}, 0, 1, false);
        return member(b->openDoc, CKorvanDlgDoc) ? static_cast<CKorvanDlgDoc*>(b->openDoc) : nullptr;
    }
    static std::string Var(int32_t n, const char* name) {
        Str255 result;
        return testsupport::Text(GetDialogVariable(result, n, testsupport::PName(name).s, 0, 0));
    }
    // The pane of item `item` of the open dialog (a scroll pane's inner one).
    static CPane* ItemPane(CKorvanDlgDoc* doc, int16_t item) {
        CView* v = doc->itsDialog->FindViewByID(item);
        if (v != nullptr && member(v, CScrollPane)) v = static_cast<CScrollPane*>(v)->panorama;
        return static_cast<CPane*>(v);
    }
    // A click where a person would make it: `offset` from the pane's top-left.
    void ClickAt(CPane* pane, Point offset) {
        for (int i = 0; i < 3; ++i) app_->Process1Event();   // activate and update events first
        Rect global;
        pane->FrameToGlobalR(&pane->frame, &global);
        const Point where{static_cast<int16_t>(global.top + offset.v), static_cast<int16_t>(global.left + offset.h)};
        PostClick(where);
        Serve();
    }
    static void PostClick(Point where) {
        CView::ForceNextPrepare();
        host::Headless().PostMouseMove(where.h, where.v);
        host::Headless().PostMouseDown(where.h, where.v, 0);
        host::Headless().PostMouseUp(where.h, where.v, 0);
    }
    void Serve() {
        for (int i = 0; i < 200 && host::Headless().Pending() > 0; ++i) app_->Process1Event();
        for (int i = 0; i < 3; ++i) app_->Process1Event();
    }
    static void SetCheck(int32_t n, const char* name) {
        SetDialogVariable(n, testsupport::PName(name).s, testsupport::PName("1").s, 0, 0);
    }

    testsupport::TempFolder config_{"clickconfig"};
    testsupport::TempFolder folder_{"clickmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
};

TEST_F(BlockCodeClicks, TheDialogClickHandlerLearnsTheItemAndTheTableCell) {
    const int32_t n = PlaceClicker(40);
    CKorvanDlgDoc* doc = Open(Block(n));
    ASSERT_NE(doc, nullptr);
    CPane* rate = ItemPane(doc, 3);   // items 1 and 2 are OK and Cancel
    ASSERT_NE(rate, nullptr);
    ClickAt(rate, Point{4, 4});
    EXPECT_EQ(Var(n, "clicked"), "Rate");
    EXPECT_EQ(Var(n, "row"), "0");
    EXPECT_EQ(Var(n, "col"), "0");

    CPane* pane = ItemPane(doc, 4);
    ASSERT_TRUE(pane != nullptr && member(pane, CDataTable));
    auto* table = static_cast<CDataTable*>(pane);
    const int16_t h = table->cellHeight;
    const int16_t firstColumn = static_cast<int16_t>(table->GetColumnWidth(1) + table->GetColumnWidth(2) + 4);
    struct Case {
        const char* what;
        Point at;
        const char* row;
        const char* col;
    };
    const Case cases[] = {
        {"second row, second column", {static_cast<int16_t>(2 * h + h / 2), firstColumn}, "1", "1"},
        {"the title row", {static_cast<int16_t>(h / 2), firstColumn}, "-1", "1"},
        {"the row numbers", {static_cast<int16_t>(h + h / 2), 3}, "0", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClickAt(table, c.at);
        EXPECT_EQ(Var(n, "clicked"), "Points");
        EXPECT_EQ(Var(n, "row"), c.row);
        EXPECT_EQ(Var(n, "col"), c.col);
    }
    // Outside a click the memory is empty.
    Str255 name;
    EXPECT_EQ(testsupport::Text(WhichDialogItemClicked(name)), "");
    EXPECT_EQ(WhichDTCellClicked(0), 0);
    doc->DlgOK(true);
}

// The block's dialog items by number: OK and Cancel, then the items in their order.
TEST_F(BlockCodeClicks, GetDialogNamesListsTheItemsNamesAndKinds) {
    const int32_t n = PlaceClicker(40);
    SetCheck(n, "List");
    EXPECT_EQ(Var(n, "count"), "10");
    EXPECT_EQ(Var(n, "third"), "Rate");
    EXPECT_EQ(Var(n, "thirdKind"), "5");
}

TEST_F(BlockCodeClicks, AWaitOfBlockCodeServesAClickInAnotherDialog) {
    const int32_t waiting = PlaceClicker(40);
    const int32_t other = PlaceClicker(140);
    CKorvanDlgDoc* doc = Open(Block(other));
    ASSERT_NE(doc, nullptr);
    for (int i = 0; i < 3; ++i) app_->Process1Event();
    CPane* rate = ItemPane(doc, 3);
    Rect global;
    rate->FrameToGlobalR(&rate->frame, &global);
    PostClick(Point{static_cast<int16_t>(global.top + 4), static_cast<int16_t>(global.left + 4)});
    SetCheck(waiting, "Wait");   // the waiting block's code runs the wait
    EXPECT_EQ(Var(waiting, "waited"), "1");
    EXPECT_EQ(host::Headless().Pending(), 0u) << "the click was taken during the wait";
    EXPECT_EQ(Var(other, "clicked"), "Rate") << "and served: the other block's handler ran";
    doc->DlgOK(true);
}

TEST_F(BlockCodeClicks, AMenuFromAnArrayAnswersTheItemChosen) {
    const int32_t n = PlaceClicker(40);
    // The menu opens 3 pixels above and left of the mouse, the current item (none: the
    // first) there, 16 pixels an item. A click on the second label chooses it.
    const Point mouse{200, 300};
    host::Headless().PostMouseMove(mouse.h, mouse.v);
    Serve();
    const int16_t top = static_cast<int16_t>(mouse.v - 3);
    host::Headless().PostPause(1);   // the mouse rests while the menu opens
    host::Headless().PostMouseDown(static_cast<int16_t>(mouse.h + 10), static_cast<int16_t>(top + 16 + 8), 0);
    host::Headless().PostMouseUp(static_cast<int16_t>(mouse.h + 10), static_cast<int16_t>(top + 16 + 8), 0);
    SetCheck(n, "Pick");
    EXPECT_EQ(Var(n, "chosen"), "2");
    // A click outside the menu chooses nothing: the item shown as current comes back.
    host::Headless().PostPause(1);
    host::Headless().PostMouseDown(20, 20, 0);
    host::Headless().PostMouseUp(20, 20, 0);
    SetCheck(n, "Pick");
    EXPECT_EQ(Var(n, "chosen"), "2");
}

TEST_F(BlockCodeClicks, PopupLabelsSetFromCodeAndADialogOpenedAtAnItem) {
    const int32_t n = PlaceClicker(40);
    CKorvanDlgDoc* doc = Open(Block(n));
    ASSERT_NE(doc, nullptr);
    CPane* mode = ItemPane(doc, 5);
    ASSERT_TRUE(mode != nullptr && member(mode, CKorvanPopupPane));
    dialogs::ClearAlertLog();
    SetCheck(n, "Relabel");
    Str255 labels;
    static_cast<CKorvanPopupPane*>(mode)->GetLabels(labels);
    EXPECT_EQ(testsupport::Text(labels), "Alpha;Beta;Gamma");
    EXPECT_EQ(Var(n, "bad"), "10") << "appended with room; Rate is no popup";
    EXPECT_EQ(dialogs::AlertLog().size(), 1u) << "the wrong name was shown";

    // The non-empty cells of a global array of short strings, each ended by ';'; asking
    // for more cells than the array's rows is a run-time error that ends the code.
    SetCheck(n, "GAFill");
    static_cast<CKorvanPopupPane*>(mode)->GetLabels(labels);
    EXPECT_EQ(testsupport::Text(labels), "First;Third;");
    EXPECT_EQ(Var(n, "filled"), "1");
    EXPECT_EQ(dialogs::AlertLog().size(), 2u) << "the error of the second call was shown";
    doc->DlgOK(true);
    ASSERT_EQ(Block(n)->openDoc, nullptr);

    OpenAndSelectDialogItem(n, testsupport::PName("rate").s);
    doc = member(Block(n)->openDoc, CKorvanDlgDoc) ? static_cast<CKorvanDlgDoc*>(Block(n)->openDoc) : nullptr;
    ASSERT_NE(doc, nullptr);
    CPane* rate = ItemPane(doc, 3);
    ASSERT_TRUE(member(rate, CDialogTextKorvan));
    EXPECT_EQ(gGopher, rate);
    auto* field = static_cast<CDialogTextKorvan*>(rate);
    int32_t start = -1, end = -1;
    field->GetSelection(&start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, field->GetLength());
    doc->DlgOK(true);
}

}  // namespace
