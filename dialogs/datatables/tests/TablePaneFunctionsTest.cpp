// Block code's table functions on real tables of a placed block: a "dialog" pane and a
// clone of the item, labels, scrolling, row numbers, redrawn cells, column widths, Tab
// movement and the edit in progress; the answers to wrong names and blocks; the binding
// a table takes from the block's list when it is made, and the link its saved slots give.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/text/CEditBox.h"
#include "dialogs/datatables/CDataTableTask.h"
#include "dialogs/datatables/CKorvanDataTable.h"
#include "dialogs/datatables/DynamicDataTables.h"
#include "dialogs/datatables/TableDialogView.h"
#include "framework/views/tests/ViewTestSupport.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "model/worksheet/RecordFile.h"
#include "runtime/arrays/DynamicTables.h"
#include "runtime/dialogs/LinkSlots.h"
#include "runtime/arrays/TableLinks.h"
#include "runtime/dialogs/TablePaneFunctions.h"
#include "runtime/dialogs/DialogItemLookup.h"
#include "blockcall/Trampoline.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"

namespace {

// The dialog shows item 2 in `dialogTable` while it is open.
struct OneDialog : TableDialogView {
    Boolean DialogOpen(CBlock*) override { return open; }
    void* FindItemPane(CBlock*, int16_t item) override { return open && item == 2 ? dialogTable : nullptr; }
    void CheckLink(CBlock*, ConstStr255Param) override { ++checkedLinks; }
    bool open = true;
    CDataTable* dialogTable = nullptr;
    int checkedLinks = 0;
};

// Keeps the last task a table posts, as a document would.
class TablePaneTaskSink : public CBureaucrat {
public:
    void Notify(CTask* task) override { Keep(task); }
    void NotifyClean(CTask* task) override { Keep(task); }
    void Keep(CTask* task) {
        if (last != nullptr) last->Dispose();
        last = task;
    }
    CTask* last = nullptr;
};

unsigned char* P(const char* s) {
    static std::vector<std::vector<unsigned char>> keep;
    std::vector<unsigned char> p(1 + std::strlen(s));
    p[0] = static_cast<unsigned char>(std::strlen(s));
    std::memcpy(p.data() + 1, s, p[0]);
    keep.push_back(p);
    return keep.back().data();
}

class TablePaneFunctions : public blocktest::BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        blocktest::BlockTypeDescription type;
        type.name = "Grid";
        type.variables = 3;
        type.items = {{5, 1, "amount"}, {7, 2, "Data", 40, 6}};
        AddType(type);
        Read();
        block_ = Place("Grid");
        gActiveModelWorkSht = ws_;
        for (int32_t n = 0; n < 16 && number_ < 0; ++n)
            if (runtime::LibraryBlock(n) == block_) number_ = n;
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        Rect bounds{40, 10, 440, 610};
        window_ = NewWindow(nullptr, &bounds, testsupport::P("Grid"), true, documentProc,
                            reinterpret_cast<WindowPtr>(intptr_t{-1}), false, 0);
        MacSetPort(window_);
        root_ = new viewtest::WindowView;
        root_->IWindowView(window_);
        CView::ForceNextPrepare();
        sink_.IBureaucrat(nullptr);
        gGopher = nullptr;   // no keyboard target is left from an earlier desktop
        SetBlockDialogView(view_);
        InstallDynamicDataTables();
    }
    void TearDown() override {
        sink_.Keep(nullptr);
        root_->Dispose();
        // A disposed gopher hands the role to its supervisor, which goes with the fixture.
        gGopher = nullptr;
        CView::ForceNextPrepare();
        testsupport::StopHeadlessDesktop();
        RemoveDynamicDataTables();
        ResetBlockDialogView();
        gActiveModelWorkSht = nullptr;
        BlockFixture::TearDown();
    }
    CKorvanDataTable* Make(const char* name = "Data") {
        auto* t = new CKorvanDataTable;
        t->IKorvanDataTable(root_, &sink_, block_, P("A;B"), 6, 40, false, P(name));
        const Rect delta{0, 0, static_cast<int16_t>(120 - t->height), static_cast<int16_t>(400 - t->width)};
        t->ChangeSize(&delta, false);
        return t;
    }
    // The dialog's pane and one clone of the item.
    void MakeBoth() {
        dialog_ = Make();
        clone_ = Make();
        view_.dialogTable = dialog_;
    }
    void GiveArray(int n, int32_t bytes) {
        Handle h = NewHandleClear(bytes);
        reinterpret_cast<uint32_t*>(*block_->dataHandles)[n] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
    }

    CBlock* block_ = nullptr;
    int32_t number_ = -1;
    WindowPtr window_ = nullptr;
    viewtest::WindowView* root_ = nullptr;
    TablePaneTaskSink sink_;
    OneDialog view_;
    CKorvanDataTable* dialog_ = nullptr;
    CKorvanDataTable* clone_ = nullptr;
};

// A name that is no table (a number field, or no item at all) and a block that is not
// there answer with each function's own result and change nothing.
TEST_F(TablePaneFunctions, WrongNamesAndBlocksAnswerWithoutChangingAPane) {
    ASSERT_GE(number_, 0);
    MakeBoth();
    struct Case {
        const char* what;
        int32_t (*call)(int32_t block, unsigned char* name);
        int32_t notATable, noBlock;
    };
    const Case cases[] = {
        {"ScrollDTTo", [](int32_t b, unsigned char* n) { return ScrollDTTo(b, n, 5, 1); }, 1, 0},
        {"GetDTOffset", [](int32_t b, unsigned char* n) { return GetDTOffset(b, n, 0, 1); }, -1, -2},
        {"SetDTRowStart", [](int32_t b, unsigned char* n) { return SetDTRowStart(b, n, 7); }, 1, 0},
        {"RefreshDatatableCells", [](int32_t b, unsigned char* n) { return RefreshDatatableCells(b, n, 0, 0, 1, 1); },
         1, 0},
        {"SetDTColumnWidth", [](int32_t b, unsigned char* n) { return SetDTColumnWidth(b, n, 1, 40, 1); }, 1, 0},
        {"DisableDTTabbing", [](int32_t b, unsigned char* n) { return DisableDTTabbing(b, n, 1); }, 1, 0},
        {"DTHasDDELink", [](int32_t b, unsigned char* n) { return DTHasDDELink(b, n); }, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(number_, P("amount")), c.notATable) << c.what << ": a number field";
        EXPECT_EQ(c.call(number_, P("nothing")), c.notATable) << c.what << ": no such item";
        EXPECT_EQ(c.call(number_ + 50, P("Data")), c.noBlock) << c.what << ": no such block";
        EXPECT_EQ(c.call(-1, P("Data")), c.noBlock) << c.what << ": a negative block number";
    }
    for (CKorvanDataTable* t : {dialog_, clone_}) {
        EXPECT_EQ(t->vpos(), 0);
        EXPECT_EQ(t->rowStart, 0);
        EXPECT_TRUE(t->tabMoves);
        EXPECT_EQ(t->GetColumnWidth(2), 76);
    }
    EXPECT_EQ(view_.checkedLinks, 0);
    EXPECT_EQ(SetDTColumnWidth(number_, P("Data"), 1, 2, 0), -1) << "narrower than 3 pixels";
    EXPECT_EQ(SetDTColumnWidth(number_ + 50, P("Data"), 1, 2, 0), -1) << "the width is tested first";
}

TEST_F(TablePaneFunctions, EveryPaneScrollsNumbersItsRowsAndStopsTabbing) {
    MakeBoth();
    EXPECT_EQ(ScrollDTTo(number_, P("DATA"), 12, 2), 0);
    for (CKorvanDataTable* t : {dialog_, clone_}) {
        EXPECT_EQ(t->vpos(), 12);
        EXPECT_EQ(t->hpos(), 2);
    }
    // A negative position is row 0; one past the table stops at its rows and columns.
    EXPECT_EQ(ScrollDTTo(number_, P("Data"), -4, 900), 0);
    EXPECT_EQ(dialog_->vpos(), 0);
    EXPECT_EQ(dialog_->hpos(), dialog_->numCols);
    ScrollDTTo(number_, P("Data"), 30, 1);
    const LongPt cloneAt{5, 3};
    clone_->ScrollTo(&cloneAt, false);
    EXPECT_EQ(GetDTOffset(number_, P("Data"), 0, 1), 30) << "the dialog's rows";
    EXPECT_EQ(GetDTOffset(number_, P("Data"), 0, 0), 1);
    EXPECT_EQ(GetDTOffset(number_, P("Data"), 1, 1), 5) << "the clone's rows";
    EXPECT_EQ(GetDTOffset(number_, P("Data"), 1, 0), 3);

    EXPECT_EQ(SetDTRowStart(number_, P("Data"), 1), 0);
    Str255 text;
    clone_->getTitle(2, 1, text, false);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "1") << "data row 0 shows the row start";

    EXPECT_EQ(DisableDTTabbing(number_, P("Data"), 1), 0);
    EXPECT_FALSE(dialog_->tabMoves);
    EXPECT_FALSE(clone_->tabMoves);
    EXPECT_EQ(DisableDTTabbing(number_, P("Data"), 0), 0);
    EXPECT_TRUE(clone_->tabMoves);

    // Closing the dialog disposes its pane; the clone stays.
    view_.open = false;
    dialog_->Dispose();
    EXPECT_EQ(GetDTOffset(number_, P("Data"), 0, 1), -2) << "the dialog is closed";
    EXPECT_EQ(GetDTOffset(number_, P("Data"), 1, 1), 5);
    clone_->Dispose();
    EXPECT_EQ(GetDTOffset(number_, P("Data"), 1, 1), -2) << "no clone either";
}

TEST_F(TablePaneFunctions, LabelsAndCornerLabelGoToEveryPaneOfTheRunningBlock) {
    MakeBoth();
    Make("Other");
    myEveryRa4 = arena::AddressOf(block_->BlockContext());
    EXPECT_EQ(SetDataTableLabels(P("data"), P("Level;Rate")), 0);
    EXPECT_EQ(SetDataTableCornerLabel(P("Data"), P("Hour")), 0);
    EXPECT_EQ(SetDataTableLabels(P("amount"), P("x")), 1);
    EXPECT_EQ(SetDataTableCornerLabel(P("none"), P("x")), 1);
    myEveryRa4 = 0;
    for (CKorvanDataTable* t : {dialog_, clone_}) {
        Str255 title;
        t->getTitle(1, 3, title, false);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Rate");
        t->getTitle(1, 1, title, false);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Hour");
    }
}

TEST_F(TablePaneFunctions, ColumnWidthsGoToTheOpenPaneOrToTheBlock) {
    MakeBoth();
    // Column 0 is the row-number column; the clones follow only when asked.
    EXPECT_EQ(SetDTColumnWidth(number_, P("Data"), 0, 50, 0), 0);
    EXPECT_EQ(dialog_->GetColumnWidth(1), 50);
    EXPECT_EQ(SetDTColumnWidth(number_, P("Data"), 2, 90, 1), 0);
    EXPECT_EQ(dialog_->GetColumnWidth(3), 90);
    EXPECT_EQ(clone_->GetColumnWidth(3), 90);
    // Closed: the block keeps the width for the next pane.
    view_.open = false;
    EXPECT_EQ(SetDTColumnWidth(number_, P("Data"), 3, 120, 0), 0);
    CKorvanDataTable* later = Make();
    EXPECT_EQ(later->GetColumnWidth(4), 120);
    EXPECT_EQ(later->GetColumnWidth(3), 90);
    // A column no table has changes nothing.
    EXPECT_EQ(SetDTColumnWidth(number_, P("Data"), 70000, 40, 1), 0);
    EXPECT_EQ(SetDTColumnWidth(number_, P("Data"), -3, 40, 1), 0);
    EXPECT_EQ(later->GetColumnWidth(1), 50);
}

TEST_F(TablePaneFunctions, RefreshedCellsAreAdvisedOnceOrByTheBlockWhenNoPaneShowsThem) {
    // A served link (kind 1) advises through the block's link check, which a block with a
    // link list makes.
    KeptRecordsOf(block_->keptRecords)->AppendChunk(kKeptAdvise, '*ADL', std::vector<uint8_t>(28, 0));
    MakeBoth();
    dialog_->linkKind = clone_->linkKind = 1;
    EXPECT_EQ(RefreshDatatableCells(number_, P("Data"), 0, 0, 2000000000, 2000000000), 0)
        << "a rectangle far beyond the table costs no more than the table";
    EXPECT_EQ(view_.checkedLinks, 1) << "one advise for both panes";
    dialog_->Dispose();
    clone_->Dispose();
    view_.dialogTable = nullptr;
    EXPECT_EQ(RefreshDatatableCells(number_, P("Data"), 3, 0, 1, 0), 0);
    EXPECT_EQ(view_.checkedLinks, 2) << "no pane: the block tells its links";
    static_cast<CKeptRecords*>(block_->keptRecords)->Drop(kKeptAdvise);
}

TEST_F(TablePaneFunctions, StopEditingTakesTheTypedValueIn) {
    GiveArray(1, 8 * 40 * 6);
    MakeBoth();
    dialog_->SetArray(1, 41, 7, 8, false);
    dialog_->setSelection(3, 3, 2, 2, false, false, true);
    ASSERT_TRUE(dialog_->isEditing);
    dialog_->itsEditBox->SetTextString(testsupport::P("7.5"));
    dialog_->itsEditBox->typed = true;
    StopDataTableEditing();
    EXPECT_FALSE(dialog_->isEditing);
    double cell;
    std::memcpy(&cell, *block_->DataHandle(1) + 8, 8);
    EXPECT_EQ(cell, 7.5);
    StopDataTableEditing();   // nothing in edit: nothing happens
}

// The block's list binds the item while no pane shows it; a pane made later shows the
// array, and forgets it once the array is disposed.
TEST_F(TablePaneFunctions, ATableMadeLaterTakesTheBindingOfTheBlocksList) {
    GiveArray(1, 8 * 10 * 3);
    reinterpret_cast<double*>(*block_->DataHandle(1))[4] = 2.25;
    runtime::TableLink link;
    link.name[0] = 4;
    std::memcpy(link.name + 1, "DATA", 4);
    link.array = 1;
    link.elementSize = 8;
    link.rows = 11;
    link.columns = 4;
    link.linked = 1;
    runtime::TableLink unused = link;
    unused.array = 2;
    unused.linked = 0;
    runtime::WriteTableLinks(block_, {link, unused});

    CKorvanDataTable* t = Make();
    EXPECT_EQ(t->arrayNumber, 1) << "an entry no longer in use binds nothing";
    EXPECT_EQ(t->numRows, 11);
    EXPECT_EQ(t->numCols, 4);
    int16_t format;
    EXPECT_EQ(t->getValue(3, 3, 3, false, &format), 2.25);
    t->Dispose();

    // As disposeArray does: the block's links, then the open tables.
    runtime::DisposeDynamicDataTables(block_, 1);
    TheDynamicTables().DisposeDynamicDataTables(block_, 1);
    EXPECT_EQ(runtime::ReadTableLinks(block_)[0].linked, 0);
    t = Make();
    EXPECT_EQ(t->arrayNumber, 0);
    EXPECT_EQ(t->numRows, 41) << "the item's own rows";
}

// Saved hot-link slots: the table takes the first active slot of its name and block,
// block code is told the item has a link whatever the slot's state, and the link that
// feeds a table is removed from the slots.
TEST_F(TablePaneFunctions, SavedLinkSlotsGiveTheTableItsLink) {
    auto slot = [&](const char* name, int32_t block, int32_t kind, uint8_t active, uint8_t oneBased,
                    int32_t firstRow) {
        std::vector<uint8_t> bytes(484, 0);
        std::memcpy(&bytes[4], &block, 4);
        const int32_t range[4] = {firstRow, 3, firstRow + 4, 5};
        std::memcpy(&bytes[8], range, 16);
        std::memcpy(&bytes[40], &kind, 4);
        bytes[48] = static_cast<uint8_t>(std::strlen(name));
        std::memcpy(&bytes[49], name, bytes[48]);
        bytes[464] = active;
        bytes[470] = oneBased;
        return bytes;
    };
    CKeptRecords* kept = KeptRecordsOf(block_->keptRecords);
    kept->AppendChunk(kKeptAdvise, '*ADL', std::vector<uint8_t>(28, 0));
    const int32_t index = block_->globalIndex;
    kept->AppendChunk(kKeptAdvise, '*ADI', slot("data", index, 1, 0, 0, 2));        // stopped
    kept->AppendChunk(kKeptAdvise, '*ADI', slot("data", index + 7, 1, 1, 0, 3));    // another block
    kept->AppendChunk(kKeptAdvise, '*ADI', slot("Data", index + 1, 2, 1, 1, 4));    // counted from 1
    kept->AppendChunk(kKeptAdvise, '*ADI', slot("Data", index, 1, 1, 0, 5));

    CKorvanDataTable* t = Make();
    EXPECT_EQ(t->linkKind, 2);
    EXPECT_EQ(t->linkBorderKind, 2);
    EXPECT_TRUE(t->linkBlockBase);
    EXPECT_EQ(t->linkRange[0], 4);
    EXPECT_EQ(t->linkRange[1], 8);
    EXPECT_EQ(t->linkRange[2], 3);
    EXPECT_EQ(t->linkRange[3], 5);
    EXPECT_EQ(Make("Other")->linkKind, 0);

    EXPECT_EQ(DTHasDDELink(number_, P("DATA")), 1);
    EXPECT_EQ(DTHasDDELink(number_, P("amount")), 0);

    // Removing the link that feeds the table stops its slot; the served link stays, and
    // a table made now takes that one.
    t->DoCommand(kCmdRemoveLink);
    EXPECT_EQ(t->linkKind, 0);
    EXPECT_EQ(t->linkBorderKind, 0);
    EXPECT_FALSE(t->linkBlockBase);
    std::vector<runtime::LinkSlot> slots = runtime::ReadLinkSlots(block_);
    ASSERT_EQ(slots.size(), 4u);
    EXPECT_EQ(slots[2].kind, 0);
    EXPECT_EQ(slots[2].active, 0);
    EXPECT_EQ(DTHasDDELink(number_, P("Data")), 1) << "whatever the slot's state";
    CKorvanDataTable* served = Make();
    EXPECT_EQ(served->linkKind, 1);
    EXPECT_EQ(served->linkRange[0], 5);
    served->DoCommand(kCmdRemoveLink);
    EXPECT_EQ(served->linkKind, 1) << "only a link that feeds the table is removed";

    // With no slot left in use, the block lets its slots go.
    kept->Drop(kKeptAdvise);
    kept->AppendChunk(kKeptAdvise, '*ADL', std::vector<uint8_t>(28, 0));
    kept->AppendChunk(kKeptAdvise, '*ADI', slot("Data", index, 2, 1, 0, 2));
    CKorvanDataTable* fed = Make();
    ASSERT_EQ(fed->linkKind, 2);
    fed->DoCommand(kCmdRemoveLink);
    EXPECT_EQ(fed->linkKind, 0);
    EXPECT_TRUE(runtime::ReadLinkSlots(block_).empty());
    EXPECT_EQ(DTHasDDELink(number_, P("Data")), 0) << "a block without slots";
}

}  // namespace
