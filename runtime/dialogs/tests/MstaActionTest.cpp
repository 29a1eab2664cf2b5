// runtime/dialogupdates/tests/MstaActionTest.cpp
// Stores of compiled block code into dialog items: the radio groups kept in the block's
// data while the dialog is closed, and what the open dialog, the clones and the hot links
// are told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/dialogs/tests/DialogFixture.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/MstaAction.h"
#include "toolbox/memory/Arena.h"

namespace dialogtest {
namespace {

// Drives one compiled block type whose handler does a single store, picked by the static `which`,
// and compares the dialog data and the recorded calls with the expected ones. Run plants `which`
// and sends the message; the store then reaches the recording view installed by the fixture, which
// appends to gTold. The record keeps growing until a test or the next SetUp clears it, so a test
// with two runs sees both. The later tests skip the block code and call the update functions and
// the cell arithmetic directly.
constexpr int16_t kActionSimulate = 6;

// Radio buttons 1-3 of group 2, 4 and 5 of group 1, a 2 x 3 data table and a number field.
const std::vector<modeltest::MstaItem> kActionItems = {
    {3, 1, "rA"}, {3, 2, "rB"}, {3, 3, "rC"}, {3, 4, "rD"}, {3, 5, "rE"}, {7, 6, "grid", 2, 3}, {5, 7, "amount"},
};
constexpr int kGroups[] = {2, 2, 2, 1, 1};
// Offsets of the values from the start of the dialog data.
constexpr int32_t kRadio[] = {0, 2, 4, 6, 8};
// The five radio values take two bytes each, so the grid starts at 5 * 2 = 10; its 2 * 3 reals of
// eight bytes end at 10 + 48 = 58, where the amount lies.
constexpr int32_t kActionGrid = 10, kAmount = 58;

const char* const kActionSource =
    "INTEGER which;\r"
    "on simulate {\r"
    "  if (which == 1) rA = 1;\r"
    "  if (which == 2) rA = 0;\r"
    "  if (which == 3) rD = 1;\r"
    "  if (which == 4) grid[0][0] = 7.5;\r"
    "  if (which == 5) amount = 3;\r"
    "  if (which == 6) rB = 5;\r"
    "}";

// What the dialog, clone and link hooks were told.
struct Told {
    std::vector<std::pair<void*, void*>> refreshed;   // pane, value
    std::vector<std::pair<int16_t, void*>> clones;    // item, value
    std::vector<std::string> links;
    bool open = false;
};
Told gTold;

// The dialog window, its panes (each pane the item number), the clones and the links.
class RecordingDialogs : public BlockDialogView {
public:
    Boolean DialogOpen(CBlock*) override { return gTold.open; }
    // The item number itself serves as the pane pointer, so a test can tell from the recorded pane
    // which item was looked up; it must not be dereferenced.
    void* FindItemPane(CBlock*, int16_t item) override { return reinterpret_cast<void*>(intptr_t{item}); }
    void RefreshPane(void* pane, void* value) override { gTold.refreshed.emplace_back(pane, value); }
    Boolean HasLinks(CBlock*) override { return true; }
    void CheckLink(CBlock*, ConstStr255Param name) override { gTold.links.push_back(Text(name)); }
    void UpdatePaneList(CBlock*, int16_t item, void* value) override { gTold.clones.emplace_back(item, value); }
};

class MstaActionTest : public CompiledBlocks {
protected:
    void SetUp() override {
        CompiledBlocks::SetUp();
        gTold = {};
        AddCompiled("Radios", kActionSource, kActionItems);
        Ready();
        b_ = PlaceBlock("Radios");
        // Needs the placed block, through which the item list is reached, and has to come before a
        // run for the stores to see the groups.
        SetRadioGroups();
        SetBlockDialogView(dialogs_);
    }
    void TearDown() override {
        ResetBlockDialogView();
        // One test points this global at its own local array; left set, it would dangle into later
        // tests.
        gActiveClonePane = nullptr;
        CompiledBlocks::TearDown();
    }
    // The in-memory item list carries the radio groups in byte 1 of each record.
    void SetRadioGroups() {
        Handle msta = b_->itsVocab->Res(kVocabMSTA);
        ASSERT_NE(msta, nullptr);
        for (int16_t item = 1; item <= 5; ++item) {
            const unsigned char* record = nullptr;
            ASSERT_NE(GetMstaItem(msta, item, &record, nullptr, nullptr), 0);
            // Item 4 takes kGroups[3], which is group 1. The cast is needed because the lookup
            // hands out a read-only pointer into the list.
            const_cast<unsigned char*>(record)[1] = static_cast<unsigned char>(kGroups[item - 1]);
        }
    }
    // The first four bytes of the block's data hold the offset at which the dialog values begin.
    Ptr Dialog() const {
        int32_t header;
        std::memcpy(&header, b_->BlockContext(), 4);
        return b_->BlockContext() + header;
    }
    int16_t Radio(int i) const { return At<int16_t>(Dialog(), kRadio[i]); }
    void SetRadios(std::vector<int16_t> on) {
        for (int i = 0; i < 5; ++i) std::memcpy(Dialog() + kRadio[i], &on[i], 2);
    }
    void Run(int32_t which) {
        int32_t header, dialog;
        std::memcpy(&header, b_->BlockContext(), 4);
        // The second 32-bit word of the MSTT resource is added to the dialog's start to reach the
        // statics, whose first variable is `which`.
        std::memcpy(&dialog, *b_->itsVocab->Res(kVocabMSTT) + 4, 4);
        std::memcpy(b_->BlockContext() + header + dialog, &which, 4);
        ASSERT_FALSE(Send(b_, kActionSimulate));
        EXPECT_TRUE(errors_.None());
    }
    CBlock* b_ = nullptr;
    RecordingDialogs dialogs_;
};

TEST_F(MstaActionTest, ClosedDialogKeepsTheRadioGroupsInTheBlocksData) {
    struct Case {
        const char* what;
        int32_t which;
        std::vector<int16_t> before, after;
    };
    // Storing 5 in rB turns group 2 from {1, 0, 1} into {0, 5, 0}: the other buttons are cleared
    // as they are for a 1, while a stored 0 leaves them alone.
    const Case cases[] = {
        {"A on switches B and C of its group off", 1, {0, 1, 1, 1, 0}, {1, 0, 0, 1, 0}},
        {"A off changes no other button", 2, {1, 1, 1, 1, 1}, {0, 1, 1, 1, 1}},
        {"D on switches E off, group 2 keeps its values", 3, {1, 1, 0, 0, 1}, {1, 1, 0, 1, 0}},
        {"a value other than 1 stays as stored", 6, {1, 0, 1, 0, 0}, {0, 5, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetRadios(c.before);
        gTold = {};
        Run(c.which);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Radio(i), c.after[i]) << "button " << i + 1;
        EXPECT_TRUE(gTold.refreshed.empty());
        EXPECT_TRUE(gTold.links.empty());   // radio buttons publish no link
        ASSERT_EQ(gTold.clones.size(), 1u);
        // The clones are passed the address of the stored button: rD for case 3, rB for case 6, rA
        // for cases 1 and 2.
        EXPECT_EQ(gTold.clones[0].second, Dialog() + kRadio[c.which == 3 ? 3 : c.which == 6 ? 1 : 0]);
    }
}

TEST_F(MstaActionTest, OpenDialogShowsTheValueInItsPaneAndLeavesTheGroupToIt) {
    gTold.open = true;
    SetRadios({0, 1, 1, 0, 0});
    Run(1);
    EXPECT_EQ(Radio(1), 1);   // the dialog's buttons switch themselves off
    ASSERT_EQ(gTold.refreshed.size(), 1u);
    EXPECT_EQ(gTold.refreshed[0].first, reinterpret_cast<void*>(intptr_t{1}));
    EXPECT_EQ(gTold.refreshed[0].second, Dialog() + kRadio[0]);
    ASSERT_EQ(gTold.clones.size(), 1u);
    EXPECT_EQ(gTold.clones[0].first, 1);
}

TEST_F(MstaActionTest, NumberAndTableStoresAdviseTheLinksAndTellTheClones) {
    Run(4);
    EXPECT_EQ(At<double>(Dialog(), kActionGrid), 7.5);
    ASSERT_EQ(gTold.clones.size(), 1u);
    EXPECT_EQ(gTold.clones[0].first, 6);
    EXPECT_EQ(gTold.clones[0].second, Dialog() + kActionGrid);
    Run(5);
    EXPECT_EQ(At<double>(Dialog(), kAmount), 3.0);
    EXPECT_EQ(gTold.links, (std::vector<std::string>{"grid", "amount"}));
    EXPECT_TRUE(gTold.refreshed.empty());
}

TEST_F(MstaActionTest, CallMstaActionComparesItemNumbersOnTheirLowTenBits) {
    myEveryRa4 = arena::AddressOf(b_->BlockContext());
    // 6 | (7 << 10) is 7174, whose low ten bits are 6, so the clones hear of item 6. The address
    // is that of the grid's cell (0, 1), eight bytes past the first.
    CallMstaAction(6 | (7 << 10), 0, Dialog() + kActionGrid + 8);
    CallMstaAction(7, kMstaNumber, Dialog() + kAmount);
    myEveryRa4 = 0;
    CallMstaAction(7, kMstaNumber, Dialog() + kAmount);   // no block code context: nothing
    ASSERT_EQ(gTold.clones.size(), 2u);
    EXPECT_EQ(gTold.clones[0].first, 6);
    EXPECT_EQ(gTold.clones[0].second, Dialog() + kActionGrid + 8);
    EXPECT_EQ(gTold.clones[1].first, 7);
    // Kind 0 finds the table's record, which publishes its name like a passed kind 7.
    EXPECT_EQ(gTold.links, (std::vector<std::string>{"grid", "amount"}));
}

TEST_F(MstaActionTest, ThePaneThatMadeTheChangeIsNotRefreshed) {
    int panes[3];
    gActiveClonePane = &panes[1];
    for (void* pane : {static_cast<void*>(&panes[0]), static_cast<void*>(&panes[1]), static_cast<void*>(nullptr),
                       static_cast<void*>(&panes[2])})
        UpdateDlgPane(pane, Dialog());
    // Four calls give two refreshes: the pane named in gActiveClonePane and the null pane are
    // skipped.
    ASSERT_EQ(gTold.refreshed.size(), 2u);
    EXPECT_EQ(gTold.refreshed[0].first, &panes[0]);
    EXPECT_EQ(gTold.refreshed[1].first, &panes[2]);
}

TEST(TableCellOfValue, DataCellsFromZeroAreTableCellsFromTwo) {
    struct Case {
        const char* what;
        int32_t offset, cellSize, totalColumns;
        bool found;
        int32_t row, column;
    };
    const Case cases[] = {
        {"cell (0, 0) of reals", 0, 8, 4, true, 2, 2},
        {"cell (1, 2) of reals", 40, 8, 4, true, 3, 4},
        {"cell (2, 0) of texts", 96, 16, 4, true, 4, 2},
        {"inside a text cell", 100, 16, 4, true, 4, 2},
        {"before the data", -8, 8, 4, false, 0, 0},
        {"a table without data columns", 0, 8, 1, false, 0, 0},
    };
    char data[256];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t row = 0, column = 0;
        // Starting 16 bytes in keeps the offset of -8 inside the array. Of four columns three hold
        // data: offset 40 is cell 40 / 8 = 5, row 5 / 3 = 1 and column 5 % 3 = 2, reported as (3,
        // 4).
        EXPECT_EQ(TableCellOfValue(data + 16, data + 16 + c.offset, c.cellSize, c.totalColumns, &row, &column) != 0,
                  c.found);
        if (c.found) {
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(column, c.column);
        }
    }
}

}  // namespace
}  // namespace dialogtest
