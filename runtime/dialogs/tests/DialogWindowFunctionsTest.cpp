// runtime/dialogs/tests/DialogWindowFunctionsTest.cpp
// Compiled block code and its dialog window and tables, seen through a recording dialog
// view: opening its own dialog, making it modal, hiding and disabling items, asking
// whether an item shows, binding tables to dynamic and global arrays, the selection, and
// the run-time errors of wrong names, kinds and arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "model/blocks/BlockDataConversion.h"
#include "model/blocks/BlockDialogView.h"
#include "model/globalarrays/KvDB.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "runtime/dialogs/DialogVariables.h"
#include "runtime/arrays/TableLinks.h"
#include "runtime/dialogs/DynamicDTCells.h"
#include "testsupport/TempPath.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "runtime/dialogs/tests/DialogFixture.h"

namespace dialogtest {
namespace {

// Each test compiles block code, sends the block a message that runs one of its handlers, and
// checks three things: the block's static variables, the table links stored with the block, and
// what the dialog view was asked to do. The view is a recorder whose answers come from fields the
// test sets beforehand, so a dialog can be open or closed without a window. Static variables are
// read by byte offset in declaration order, four bytes to an INTEGER, so changing a declaration in
// a source string moves the offsets below it. Handlers expected to fail are sent separately, with
// the error record cleared in between.
constexpr int16_t kWindowCallSimulate = 6, kCheckData = 3, kEndSim = 7;

// Items: number field, data table 3 x 2, text table 2 x 3, static text.
const std::vector<modeltest::MstaItem> kWindowCallItems = {
    {5, 1, "amount"}, {7, 2, "grid", 3, 2}, {13, 3, "names", 2, 3}, {9, 4, "caption"}};

// Takes the place of the window side: each override notes its arguments or answers from a field.
// The dialog starts closed, and either CreateDialog or the test itself opens it.
struct Recorder : BlockDialogView {
    Boolean DialogOpen(CBlock*) override { return open; }
    void CreateDialog(CBlock*) override { ++created; open = true; }
    void ShowDialog(CBlock*, Boolean) override { ++shown; }
    void SetDialogModal(CBlock*, Boolean m) override { modal = m; }
    void AffectItemPane(CBlock*, int16_t item, int16_t what, Boolean on) override {
        affected.push_back({item, what, on});
    }
    Boolean ItemPaneVisible(CBlock*, int16_t item) override { return item == visibleItem; }
    void SetItemTableArray(CBlock*, ConstStr255Param name, int32_t array, int32_t rows, int32_t columns,
                           int32_t size, Boolean global) override {
        bound.push_back({FromPascal(name), array, rows, columns, size, global != 0});
    }
    int32_t GetItemTableSelection(CBlock*, int16_t item, int32_t sel[4]) override {
        // Three answers are kept apart: -1 for a closed dialog, 0 for an item other than the grid,
        // and 1 once the four numbers have been copied. The output array is written in the last
        // case only.
        if (!open) return -1;
        if (item != 2) return 0;
        std::memcpy(sel, selection, 16);
        return 1;
    }
    int32_t SetItemTableSelection(CBlock*, int16_t item, int32_t t, int32_t l, int32_t b, int32_t r,
                                  Boolean edit) override {
        // A closed dialog answers before anything is recorded, so setCalls holds only the calls
        // made while it was open.
        if (!open) return -1;
        setCalls.push_back({item, t, l, b, r, edit != 0});
        return 1;
    }
    void SetItemTableLabels(CBlock*, ConstStr255Param name, ConstStr255Param text, Boolean corner) override {
        // One list serves several overrides, each entry led by a word for its kind, so a single
        // comparison checks both the arguments and the order of the calls.
        calls.push_back((corner ? "corner " : "labels ") + FromPascal(name) + " " + FromPascal(text));
    }
    void ScrollItemTable(CBlock*, ConstStr255Param name, int32_t row, int32_t column) override {
        calls.push_back("scroll " + FromPascal(name) + " " + std::to_string(row) + " " + std::to_string(column));
    }
    void SetItemTableRowStart(CBlock*, ConstStr255Param name, int32_t start) override {
        calls.push_back("rowstart " + FromPascal(name) + " " + std::to_string(start));
    }
    void SetItemTableTabbing(CBlock*, ConstStr255Param name, Boolean moves) override {
        calls.push_back("tabbing " + FromPascal(name) + " " + std::to_string(moves != 0));
    }
    Boolean RefreshItemTableCells(CBlock*, int16_t item, ConstStr255Param, int32_t t, int32_t l, int32_t b,
                                  int32_t r) override {
        calls.push_back("refresh " + std::to_string(item) + " " + std::to_string(t) + " " + std::to_string(l) + " " +
                        std::to_string(b) + " " + std::to_string(r));
        return open;
    }
    int32_t ItemTableOffset(CBlock*, int16_t item, ConstStr255Param, int32_t view, Boolean rows) override {
        // Packs the arguments into one number so that the block's result shows what arrived: item
        // 3, view index 1 and rows true give 300 + 10 + 1 = 311.
        return item * 100 + view * 10 + (rows ? 1 : 0);
    }
    Boolean SetItemTableColumnWidth(CBlock*, int16_t item, ConstStr255Param, int32_t column, int32_t width,
                                    Boolean clones) override {
        calls.push_back("width " + std::to_string(item) + " " + std::to_string(column) + " " + std::to_string(width) +
                        " " + std::to_string(clones != 0));
        return open;
    }
    void StopTableEditing() override { calls.push_back("stop"); }
    // Any non-null pointer will do as the pane here, so the recorder returns itself. Closed, it
    // finds no pane whatever paneItem says.
    void* FindItemPane(CBlock*, int16_t item) override { return open && item == paneItem ? this : nullptr; }
    void SetItemPicture(CBlock*, int16_t item, PicHandle picture, Boolean fit, Boolean isResource) override {
        // Only whether a picture came is kept, not its handle, because the handle may be killed on
        // the next line.
        pictures.push_back({item, picture != nullptr, fit != 0, isResource != 0});
        if (picture != nullptr && !isResource) KillPicture(picture);   // the converted one is ours here
    }
    struct Picture { int16_t item; bool given, fit, resource; };
    std::vector<Picture> pictures;
    // Item numbers count from 1 in kWindowCallItems, so 0 matches none of those items until a test
    // sets it. The same goes for visibleItem.
    int16_t paneItem = 0;
    std::vector<std::string> calls;
    // In what, 0 is the hiding call and 1 the disabling call; on tells whether the state is set or
    // taken back.
    struct Affect { int16_t item, what; Boolean on; };
    // The rows and columns arrive one larger than the array's own: an array of 15 rows is bound
    // with 16.
    struct Bound { std::string name; int32_t array, rows, columns, size; bool global; };
    struct SetCall { int16_t item; int32_t t, l, b, r; bool edit; };
    bool open = false, modal = false;
    int created = 0, shown = 0;
    int16_t visibleItem = 0;
    int32_t selection[4] = {0, 0, 0, 0};
    std::vector<Affect> affected;
    std::vector<Bound> bound;
    std::vector<SetCall> setCalls;
};

// Only null is assigned to this pointer here. Its address is what gets handed out, so a database
// made through that address ends up here, where TearDown disposes it.
KvDB* gDatabase = nullptr;
KvDB** Database() { return &gDatabase; }

class DialogWindowFunctions : public CompiledBlocks {
protected:
    // The earlier database source is kept so that TearDown can put it back, and no later test sees
    // a pointer belonging to this fixture.
    void SetUp() override {
        CompiledBlocks::SetUp();
        SetBlockDialogView(view_);
        previousSource_ = SetActiveModelDatabaseSource(&Database);
    }
    void TearDown() override {
        // The database goes while its source is still installed, and the pointer is cleared at
        // once so that the next test starts without one. The base class is torn down last,
        // mirroring SetUp.
        DisposeKvDB(gDatabase);
        gDatabase = nullptr;
        SetActiveModelDatabaseSource(previousSource_);
        ResetBlockDialogView();
        CompiledBlocks::TearDown();
    }
    // Every block here gets the same four items, so the item numbers in the checks are positions
    // in that list: amount 1, grid 2, names 3, caption 4.
    CBlock* Compile(const std::string& source) {
        AddCompiled("Dlg", source, kWindowCallItems);
        Ready();
        return PlaceBlock("Dlg");
    }
    // Reads one 8-byte real straight from the array's storage. The index counts elements row by
    // row, so row 9, column 1 of a two-column array is 9 * 2 + 1 = 19. It is not checked against
    // the array's size and must lie within it.
    static double Cell(CBlock* b, int16_t array, int32_t index) {
        double v;
        std::memcpy(&v, *b->DataHandle(array) + 8 * index, 8);
        return v;
    }
    Recorder view_;
    ActiveModelDatabaseSource previousSource_ = nullptr;
};

// The order in the handler matters: openDialogBox makes the recorder report an open dialog, and
// only then do the modal and item calls get through to it.
TEST_F(DialogWindowFunctions, BlockCodeOpensItsDialogMakesItModalAndHidesItems) {
    CBlock* b = Compile(
        "INTEGER shows, gone;\r"
        "on simulate {\r"
        "  openDialogBox(); MakeDialogModal(0, 1);\r"
        "  KvHideDialogItem(\"AMOUNT\", 1); KvHideDialogItem(\"amount\", 0); DisableDialogItem(\"grid\", 1);\r"
        "  KvHideDialogItem(\"nothing\", 1);\r"
        "  shows = DialogItemVisible(0, \"grid\", 0); gone = DialogItemVisible(0, \"amount\", 0);\r"
        "}\r"
        "on checkdata { MakeDialogModal(0, 0); MakeDialogModal(5, 1); }\r");
    // Makes the grid the one item that shows, so the two DialogItemVisible calls must give
    // different answers, 1 for the grid and 0 for amount.
    view_.visibleItem = 2;
    ASSERT_FALSE(Send(b, kWindowCallSimulate));
    EXPECT_TRUE(errors_.None());
    EXPECT_EQ(view_.created, 1);
    EXPECT_EQ(view_.shown, 1);
    EXPECT_TRUE(view_.modal);
    ASSERT_EQ(view_.affected.size(), 3u) << "a name that is no item changes nothing";
    // The block wrote AMOUNT and the item is named amount, so reaching item 1 shows that letter
    // case is ignored.
    EXPECT_EQ(view_.affected[0].item, 1);
    EXPECT_EQ(view_.affected[0].what, 0);
    EXPECT_TRUE(view_.affected[0].on);
    EXPECT_FALSE(view_.affected[1].on);
    EXPECT_EQ(view_.affected[2].item, 2);
    EXPECT_EQ(view_.affected[2].what, 1);
    EXPECT_EQ(Static<int32_t>(b, 0), 1);
    EXPECT_EQ(Static<int32_t>(b, 4), 0);
    ASSERT_FALSE(Send(b, kCheckData));
    // The handler first turns modal off for block 0 and then asks for it on block 5. The flag
    // staying false shows that the second request never reached this view.
    EXPECT_FALSE(view_.modal);
}

// With the dialog closed, requests are dropped without an error. An empty item name is tolerated
// too, while a name that belongs to no item is an error even when closed.
TEST_F(DialogWindowFunctions, ClosedDialogIsLeftAloneAndAnUnknownItemIsARuntimeError) {
    CBlock* b = Compile(
        "INTEGER shows;\r"
        "on simulate { MakeDialogModal(0, 1); KvHideDialogItem(\"amount\", 1);\r"
        "  shows = DialogItemVisible(0, \"amount\", 0) + DialogItemVisible(-1, \"amount\", 0)\r"
        "        + DialogItemVisible(9, \"amount\", 0) + DialogItemVisible(0, \"\", 0); }\r"
        "on checkdata { shows = DialogItemVisible(0, \"missing\", 0); shows = 7; }\r");
    // The recorder would report amount as showing without looking at its open flag, so the 0 below
    // must come from the caller checking for an open dialog first.
    view_.visibleItem = 1;
    ASSERT_FALSE(Send(b, kWindowCallSimulate));
    EXPECT_TRUE(errors_.None());
    EXPECT_FALSE(view_.modal);
    EXPECT_TRUE(view_.affected.empty());
    // The sum covers a closed dialog, block numbers -1 and 9, and an empty name; each has to
    // contribute nothing.
    EXPECT_EQ(Static<int32_t>(b, 0), 0);
    Send(b, kCheckData);
    EXPECT_EQ(errors_.Only(), 232);
}

// The block code sets dyn[9][1] again after the first binding because that binding blanks the rows
// new to the table, which are then all ten. The second binding treats only the rows added since as
// new.
TEST_F(DialogWindowFunctions, TablesBindToDynamicArraysAndNewRowsAreBlanked) {
    CBlock* b = Compile(
        "INTEGER r1, r2, r3, r4;\r"
        "REAL dyn[][2]; STR15 words[][3]; REAL fixed[3][2];\r"
        "on simulate {\r"
        "  makeArray(dyn, 10); dyn[9][1] = 4.5;\r"
        "  r1 = dynamicDataTable(0, \"grid\", dyn);\r"
        "  dyn[9][1] = 4.5; makeArray(dyn, 15); dyn[9][1] = 6.5;\r"
        "  r2 = dynamicDataTable(0, \"GRID\", dyn);\r"
        "  makeArray(words, 2); r3 = dynamicDataTable(0, \"names\", words);\r"
        "  r4 = dynamicDataTable(3, \"grid\", dyn) + 10 * dynamicDataTable(0, \"none\", dyn);\r"
        "}\r"
        "on checkdata { r1 = dynamicDataTable(0, \"names\", dyn); r1 = 9; }\r"
        "on endsim { r1 = dynamicDataTable(0, \"grid\", fixed); r1 = 9; }\r");
    ASSERT_FALSE(Send(b, kWindowCallSimulate));
    EXPECT_TRUE(errors_.None());
    EXPECT_EQ(Static<int32_t>(b, 0), 0);
    EXPECT_EQ(Static<int32_t>(b, 4), 0);
    EXPECT_EQ(Static<int32_t>(b, 8), 0);
    // Each failed call answers 1, so block 3 and the item none together give 1 + 10 * 1 = 11.
    EXPECT_EQ(Static<int32_t>(b, 12), 11) << "a missing block or item binds nothing";

    std::vector<runtime::TableLink> links = runtime::ReadTableLinks(b);
    ASSERT_EQ(links.size(), 2u) << "binding again updates the entry";
    // The entry keeps the spelling of the first binding, although the second one wrote GRID; the
    // view gets the name as each call spells it.
    EXPECT_EQ(FromPascal(links[0].name), "grid");
    // The link counts one row and one column more than the array has: 15 x 2 is stored as 16 x 3,
    // and the words array of 2 x 3 as 3 x 4.
    EXPECT_EQ(links[0].rows, 16);
    EXPECT_EQ(links[0].columns, 3);
    EXPECT_EQ(links[0].elementSize, 8);
    EXPECT_EQ(links[0].linked, 1);
    EXPECT_EQ(links[0].global, 0);
    EXPECT_EQ(links[1].rows, 3);
    EXPECT_EQ(links[1].columns, 4);
    // An STR15 takes a length byte and 15 characters.
    EXPECT_EQ(links[1].elementSize, 16);

    // Rows 0-9 keep their values on the second binding; rows 10-14 are blank.
    const int16_t dyn = static_cast<int16_t>(links[0].array);
    EXPECT_EQ(Cell(b, dyn, 9 * 2 + 1), 6.5);
    EXPECT_TRUE(IsCellNaN(Cell(b, dyn, 10 * 2)));
    EXPECT_TRUE(IsCellNaN(Cell(b, dyn, 14 * 2 + 1)));

    // Three successful bindings reached the view; the two failed calls behind r4 did not.
    ASSERT_EQ(view_.bound.size(), 3u);
    EXPECT_EQ(view_.bound[1].name, "GRID");
    EXPECT_EQ(view_.bound[1].rows, 16);
    EXPECT_FALSE(view_.bound[1].global);

    // A text table and an array of reals; a fixed array, which has no storage to follow.
    Send(b, kCheckData);
    EXPECT_EQ(errors_.Only(), 187);
    // Only() is meant for a single error, so the first one is cleared before the next handler is
    // sent.
    errors_.Clear();
    Send(b, kEndSim);
    EXPECT_EQ(errors_.Only(), 210);
    // Both kinds of mismatch are refused before the view is called, so the count has not moved.
    EXPECT_EQ(view_.bound.size(), 3u);
}

// Disposing an array unlinks the tables that show it, whether or not a dialog window is
// open: the entry stays for a later binding, and cells by item name no longer reach it.
TEST_F(DialogWindowFunctions, DisposingAnArrayUnlinksTheTablesThatShowIt) {
    // Two arrays are made but only dyn is bound, so disposing the other first shows that unlinking
    // goes by array and does not clear every link.
    CBlock* b = Compile(
        "INTEGER r1; REAL dyn[][2], other[][2];\r"
        "on simulate { makeArray(dyn, 4); makeArray(other, 4); r1 = dynamicDataTable(0, \"grid\", dyn); }\r"
        "on checkdata { disposeArray(other); }\r"
        "on endsim { disposeArray(dyn); }\r");
    ASSERT_FALSE(Send(b, kWindowCallSimulate));
    ASSERT_TRUE(errors_.None());
    // A Pascal string, with its length of 4 in front. The hex escape stops at the g because g is
    // no hex digit; a name starting with a to f would be swallowed into it and need splitting.
    const unsigned char grid[] = "\x04grid";
    // The answer is the position of the linked entry, 0 for the first, and -1 when no linked entry
    // has the name.
    ASSERT_EQ(runtime::FindDynamicDT(b, grid), 0);
    Send(b, kCheckData);
    EXPECT_EQ(runtime::FindDynamicDT(b, grid), 0) << "another array leaves the table linked";
    Send(b, kEndSim);
    EXPECT_TRUE(errors_.None());
    const std::vector<runtime::TableLink> links = runtime::ReadTableLinks(b);
    ASSERT_EQ(links.size(), 1u) << "the entry stays";
    // An entry alone does not make a table linked: the linked field decides, which is why the
    // lookup below fails while the entry is still there.
    EXPECT_EQ(links[0].linked, 0);
    EXPECT_EQ(runtime::FindDynamicDT(b, grid), -1);
}

// Reading and writing a cell by item name goes to the array the table shows: the
// element size cuts a text, and a cell outside the array is error 153 and stores nothing.
TEST_F(DialogWindowFunctions, LinkedTableCellsAreTheArraysElements) {
    // Numeric cells are fitted to their field in the current port's font.
    InitGraf(&qd.thePort);
    GWorldPtr world = nullptr;
    Rect bounds = {0, 0, 20, 20};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);
    CBlock* b = Compile(
        "STRING got, word; REAL dyn[][2]; STR15 words[][3];\r"
        "on simulate {\r"
        "  makeArray(dyn, 3); dynamicDataTable(0, \"grid\", dyn);\r"
        "  SetDialogVariableNoMsg(0, \"GRID\", \"7,25\", 2, 1); got = GetDialogVariable(0, \"grid\", 2, 1);\r"
        "  makeArray(words, 2); dynamicDataTable(0, \"names\", words);\r"
        "  SetDialogVariableNoMsg(0, \"names\", \"a name longer than fifteen\", 1, 2);\r"
        "  word = GetDialogVariable(0, \"names\", 1, 2);\r"
        "}\r"
        "on checkdata { SetDialogVariableNoMsg(0, \"grid\", \"1\", 3, 0); }\r"
        "on endsim { got = GetDialogVariable(0, \"grid\", 0, 2); }\r");
    ASSERT_FALSE(Send(b, kWindowCallSimulate));
    EXPECT_TRUE(errors_.None());
    // The text went in with a decimal comma and comes back with a point, so the cell holds a
    // number, not the characters. Writing through GRID and reading through grid reach the same
    // cell.
    EXPECT_EQ(StaticText(b, 0), "7.25");
    // A STRING variable takes 256 bytes, length byte included, which puts word right behind got.
    // The text is cut to the 15 characters an STR15 holds.
    EXPECT_EQ(StaticText(b, 256), "a name longer t");
    const std::vector<runtime::TableLink> links = runtime::ReadTableLinks(b);
    ASSERT_EQ(links.size(), 2u);
    // Row 2, column 1 of two columns is element 5 of the array itself, so the write went to the
    // array's own storage.
    EXPECT_EQ(Cell(b, static_cast<int16_t>(links[0].array), 2 * 2 + 1), 7.25);

    Send(b, kCheckData);
    EXPECT_EQ(errors_.Only(), kErrTableCell) << "row 3 of a three-row array";
    errors_.Clear();
    Send(b, kEndSim);
    EXPECT_EQ(errors_.Only(), kErrTableCell) << "column 2 of a two-column array";
    // The failed read does not leave the earlier 7.25 in got.
    EXPECT_EQ(StaticText(b, 0), "");
    DisposeGWorld(world);
}

// Global arrays use the same link entries as dynamic ones, but the entry is marked global and its
// array field holds the index that GACreate returned.
TEST_F(DialogWindowFunctions, TablesBindToGlobalArrays) {
    CBlock* b = Compile(
        "INTEGER ix, sx, r1, r2, r3, r4;\r"
        "on simulate {\r"
        "  ix = GACreate(\"Levels\", 1, 2); GAResizeByIndex(ix, 4);\r"
        "  sx = GACreate(\"Labels\", 4, 1);\r"
        "  r1 = GADataTable(0, \"grid\", ix); r2 = GADataTable(0, \"nothing\", ix);\r"
        "  r3 = GADataTable(0, \"grid\", 7);\r"
        "}\r"
        "on checkdata { r4 = GADataTable(0, \"names\", ix); r4 = 9; }\r"
        "on endsim { r4 = GADataTable(0, \"amount\", sx); r4 = 9; }\r");
    ASSERT_FALSE(Send(b, kWindowCallSimulate));
    EXPECT_EQ(Static<int32_t>(b, 8), 0);
    // An unknown item answers 1 without an error. The unknown array index in r3 both answers -2
    // and raises an error, and that is the only error of this handler.
    EXPECT_EQ(Static<int32_t>(b, 12), 1);
    EXPECT_EQ(Static<int32_t>(b, 16), -2);
    EXPECT_EQ(errors_.Only(), 181) << "a bad index";
    errors_.Clear();

    std::vector<runtime::TableLink> links = runtime::ReadTableLinks(b);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].global, 1);
    EXPECT_EQ(links[0].array, Static<int32_t>(b, 0));
    // As with dynamic arrays, the counts are one larger than the array: four rows after the resize
    // and two columns become 5 and 3.
    EXPECT_EQ(links[0].rows, 5);
    EXPECT_EQ(links[0].columns, 3);
    ASSERT_EQ(view_.bound.size(), 1u);
    EXPECT_TRUE(view_.bound[0].global);

    Send(b, kCheckData);
    // The same mismatch of kinds has its own number for global arrays; a dynamic array gives 187.
    EXPECT_EQ(errors_.Only(), 214) << "a text table and an array of reals";
    errors_.Clear();
    Send(b, kEndSim);
    EXPECT_EQ(errors_.Only(), 220) << "a number field is no table";
    EXPECT_EQ(view_.bound.size(), 1u);
}

// The same handler is sent twice, first to a closed dialog and then to an open one. The 77 and 55
// it stores beforehand show whether a refused call has touched the caller's array.
TEST_F(DialogWindowFunctions, SelectionOfTheOpenDialogsTable) {
    CBlock* b = Compile(
        "INTEGER r1, r2, r3, r4, r5, r6; INTEGER sel[4]; INTEGER small[3];\r"
        "on simulate {\r"
        "  small[0] = 77; sel[0] = 55;\r"
        "  r1 = SetDataTableSelection(\"grid\", 0, 0, 2, 1, 257);\r"
        "  r2 = SetDataTableSelection(\"amount\", 0, 0, 1, 1, 0);\r"
        "  r3 = GetDataTableSelection(\"grid\", small);\r"
        "  r4 = GetDataTableSelection(\"caption\", sel);\r"
        "  r5 = GetDataTableSelection(\"grid\", sel);\r"
        "}\r");
    // Closed: both answer -1 and nothing is written.
    ASSERT_FALSE(Send(b, kWindowCallSimulate));
    EXPECT_EQ(Static<int32_t>(b, 0), -1);
    EXPECT_EQ(Static<int32_t>(b, 16), -1);
    EXPECT_TRUE(view_.setCalls.empty());
    // sel starts at byte 24, behind the six integers, and small at byte 40, behind the four
    // elements of sel.
    EXPECT_EQ(Static<int32_t>(b, 24), 55);

    // The test opens the recorder directly, since this block code never calls openDialogBox.
    view_.open = true;
    const int32_t shown[4] = {4, 6, 0, 1};
    std::memcpy(view_.selection, shown, 16);
    ASSERT_FALSE(Send(b, kWindowCallSimulate));
    EXPECT_TRUE(errors_.None());
    // The view's 1 for success becomes 0 for the block code.
    EXPECT_EQ(Static<int32_t>(b, 0), 0);
    EXPECT_EQ(Static<int32_t>(b, 4), -1) << "a number field is no table";
    EXPECT_EQ(Static<int32_t>(b, 8), -1) << "an array of three integers";
    // The array is refused because the selection takes four integers, and its first element is
    // left alone.
    EXPECT_EQ(Static<int32_t>(b, 40), 77);
    EXPECT_EQ(Static<int32_t>(b, 12), -1);
    EXPECT_EQ(Static<int32_t>(b, 16), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Static<int32_t>(b, 24 + 4 * i), shown[i]);
    // Just the grid's call reached the view; the one for amount was turned down before it.
    ASSERT_EQ(view_.setCalls.size(), 1u);
    EXPECT_EQ(view_.setCalls[0].item, 2);
    EXPECT_EQ(view_.setCalls[0].b, 2);
    EXPECT_EQ(view_.setCalls[0].r, 1);
    // The block passed 257, which is 1 * 256 + 1, so the low byte is 1.
    EXPECT_TRUE(view_.setCalls[0].edit) << "the edit flag's low byte";
}

// Block code reaches the table functions with its own arguments: the pane calls they make,
// and the answers to names that are no table.
TEST_F(DialogWindowFunctions, TableFunctionsOfBlockCodeReachTheTablePanes) {
    CBlock* b = Compile(
        "INTEGER r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12;\r"
        "on simulate {\r"
        "  r1 = SetDataTableLabels(\"grid\", \"A;B\"); r2 = SetDataTableCornerLabel(\"GRID\", \"Hour\");\r"
        "  r3 = ScrollDTTo(0, \"grid\", 4, 1); r4 = GetDTOffset(0, \"names\", 1, 1);\r"
        "  r5 = SetDTRowStart(0, \"grid\", 1); r6 = RefreshDatatableCells(0, \"grid\", 0, 1, 2, 3);\r"
        "  r7 = SetDTColumnWidth(0, \"grid\", 0, 40, 1); r8 = DisableDTTabbing(0, \"names\", 1);\r"
        "  r9 = DTHasDDELink(0, \"grid\"); StopDataTableEditing();\r"
        "  r10 = SetDTColumnWidth(0, \"grid\", 1, 2, 0);\r"
        "  r11 = ScrollDTTo(0, \"amount\", 1, 1) + 10 * SetDataTableLabels(\"caption\", \"x\");\r"
        "  r12 = GetDTOffset(0, \"amount\", 0, 0) * 10 + GetDTOffset(4, \"grid\", 0, 0);\r"
        "}\r"
        "on checkdata { r1 = ResizeDTDuringRead(\"grid\", 4, 3); StringToStaticDuringRead(\"caption\"); }\r");
    view_.open = true;
    ASSERT_FALSE(Send(b, kWindowCallSimulate));
    EXPECT_TRUE(errors_.None());
    // The combined results read as digits. r11 is 1 + 10 * 1, a 1 from each item that is no table.
    // r12 is -1 * 10 - 2, with -1 for the number field and -2 for the unknown block. r10 is -1
    // because a width of 2 is refused.
    const int32_t expected[] = {0, 0, 0, 311, 0, 0, 0, 0, 0, -1, 11, -12};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(Static<int32_t>(b, 4 * i), expected[i]) << "r" << i + 1;
    // Column 0 of the width call arrives as column 1, while the scroll and refresh positions pass
    // unchanged. Disabling tabbing arrives as moves = 0. The refused calls leave no entry, so
    // there is only one width.
    const std::vector<std::string> calls = {
        "labels grid A;B", "corner GRID Hour", "scroll grid 4 1", "rowstart grid 1", "refresh 2 0 1 2 3",
        "width 2 1 40 1", "tabbing names 0", "stop"};
    EXPECT_EQ(view_.calls, calls);

    // Both functions of the handler append to shared global lists, so the count is zeroed first to
    // make grid entry 0, and again at the end so that nothing carries over into another test.
    gHowManyDataTables = 0;
    ASSERT_FALSE(Send(b, kCheckData));
    EXPECT_EQ(Static<int32_t>(b, 0), 0);
    ASSERT_EQ(gHowManyDataTables, 2);
    EXPECT_EQ(FromPascal(TableNames[0]), "grid");
    EXPECT_EQ(oldSizes[0], 12);
    EXPECT_EQ(FromPascal(TableNames[1]), "caption");
    EXPECT_EQ(oldSizes[1], 0);
    gHowManyDataTables = 0;
}

}  // namespace
}  // namespace dialogtest

namespace dialogtest {
namespace {

// A 2 x 2 bitmap file of 24 bits a pixel.
void WriteBitmap(const std::string& path) {
    // The headers take 14 + 40 = 54 bytes. A row of two pixels is 6 bytes, padded to 8 because
    // bitmap rows end on a multiple of four, so the file is 70 bytes long.
    std::vector<unsigned char> b(54 + 2 * 8, 0x80);
    // Writes the low n bytes of v, lowest first, as the format requires: 54 in four bytes becomes
    // 54, 0, 0, 0.
    auto put = [&b](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
    };
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()), 4);
    put(6, 0, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, 2, 4);
    put(22, 2, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    // The buffer was filled with 0x80 for the pixels, so the remaining header fields have to be
    // cleared; a compression field of 0 means plain pixels.
    for (size_t at = 30; at < 54; ++at) b[at] = 0;
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // block code opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

TEST_F(DialogWindowFunctions, PicturesGoIntoAStaticTextOfTheOpenDialog) {
    const testsupport::TempFolder folder{"dlgpict"};
    WriteBitmap(folder.Path("chart.bmp"));
    // The suffix is dropped and the bitmap converter puts its own back.
    const std::string file = folder.Path("chart.pic");
    CBlock* b = Compile(
        "INTEGER closed, shown, missing;\r"
        "on simulate { closed = DialogPicture(\"caption\", \"" + file + "\", 1); openDialogBox();\r"
        "  shown = DialogPicture(\"CAPTION\", \"" + file + "\", 1);\r"
        "  missing = DialogPicture(\"caption\", \"no such picture\", 0) + 5; }\r"
        "on checkdata { shown = DialogPicture(\"amount\", \"x\", 0); }\r"
        "on endsim { shown = DialogPicture(\"gone\", \"x\", 0); }\r");
    // Lets the recorder find the caption's pane, but only once openDialogBox has run. The first
    // DialogPicture call comes before that.
    view_.paneItem = 4;
    ASSERT_FALSE(Send(b, kWindowCallSimulate));
    EXPECT_TRUE(errors_.None());
    EXPECT_EQ(Static<int32_t>(b, 0), 1) << "a closed dialog takes no picture";
    EXPECT_EQ(Static<int32_t>(b, 4), 0);
    // The block adds 5 so that an answer of 0 can be told from a variable that was never assigned.
    EXPECT_EQ(Static<int32_t>(b, 8), 5);
    // The call on the closed dialog is not among them: entry 0 is the converted bitmap and entry 1
    // the name without a picture.
    ASSERT_EQ(view_.pictures.size(), 2u);
    EXPECT_EQ(view_.pictures[0].item, 4);
    EXPECT_TRUE(view_.pictures[0].given) << "converted from the bitmap file";
    EXPECT_TRUE(view_.pictures[0].fit);
    EXPECT_FALSE(view_.pictures[0].resource);
    EXPECT_FALSE(view_.pictures[1].given) << "a name that names nothing clears the picture";

    // An item that is no static text, or has no such name, is run-time error 194.
    Send(b, kCheckData);
    EXPECT_EQ(errors_.Only(), 194);
    errors_.Clear();
    Send(b, kEndSim);
    EXPECT_EQ(errors_.Only(), 194);
    // Neither failing call got as far as the view.
    EXPECT_EQ(view_.pictures.size(), 2u);
}

}  // namespace
}  // namespace dialogtest
