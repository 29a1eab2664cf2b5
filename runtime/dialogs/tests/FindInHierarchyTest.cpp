// runtime/dialogs/tests/FindInHierarchyTest.cpp
// Compiled block code finding blocks by name, label and dialog value, and asking for the
// text label of a net, hiding a block and adding one to the clipboard.
#include <gtest/gtest.h>

#include "model/worksheet/CTextBlock.h"
#include "runtime/dialogs/FindInHierarchy.h"
#include "runtime/messages/BlockNumbers.h"
#include "runtime/dialogs/tests/DialogFixture.h"
#include "shell/ScrapItems.h"
#include "toolbox/memory/Arena.h"

namespace dialogtest {
namespace {

constexpr int16_t kFinderSimulate = 6;

class FindInHierarchyTest : public CompiledBlocks {
protected:
    void SetUp() override {
        CompiledBlocks::SetUp();
        AddCompiled("Tank", "INTEGER unused;\ron simulate { unused = 1; }", {{5, 1, "level"}});
        AddCompiled("Finder",
                    "INTEGER f[6]; INTEGER label, hidden, copied;\r"
                    "on simulate {\r"
                    "  f[0] = FindInHierarchy(\"Tank\", \"Upper tank\", \"\", 0);\r"
                    "  f[1] = FindInHierarchy(\"Tank\", \"\", \"\", 0);\r"
                    "  f[2] = FindInHierarchy(\"tank\", \"\", \"level:4\", 1);\r"
                    "  f[3] = FindInHierarchy(\"Tank\", \"upper TANK\", \"level:4\", 2);\r"
                    "  f[4] = FindInHierarchy(\"Tank\", \"Lower tank\", \"level:4\", 2);\r"
                    "  f[5] = FindInHierarchy(\"Tank\", \"\", \"\", 3);\r"
                    "  label = GetConnectedTextBlock(1, 0);\r"
                    "  hidden = MakeBlockInvisible(2, 1) * 10 + MakeBlockInvisible(9, 1);\r"
                    "  copied = AddBlockToClipboard(4) * 10 + AddBlockToClipboard(1);\r"
                    "}",
                    {});
        Ready();
    }
};

TEST_F(FindInHierarchyTest, BlockCodeFindsBlocksAndTheirLabels) {
    CBlock* finder = PlaceBlock("Finder");   // 0
    CBlock* upper = PlaceBlock("Tank");      // 1
    CBlock* lower = PlaceBlock("Tank");      // 2
    upper->SetLabel(PText("Upper tank").s);
    lower->SetLabel(PText("Lower tank").s);
    double four = 4.0, three = 3.0;
    std::memcpy(upper->BlockContext() + 20, &four, 8);   // the number field "level"
    std::memcpy(lower->BlockContext() + 20, &three, 8);
    // A text label wired to the upper tank's connector.
    auto* text = new CTextBlock;
    const Rect frame = {0, 0, 20, 100};
    text->ITextBlock(&frame, ws_);
    text->PutInBlockLists(false);   // 3
    CTextBlock* spare = new CTextBlock;
    spare->ITextBlock(&frame, ws_);
    spare->PutInBlockLists(false);  // 4: not a library block

    // The tank's type has no connector: it gets none, so the label is asked of a type
    // with one below. Here: no connector 0 is error 198 and -1.
    gScrapHandle = nullptr;
    ASSERT_FALSE(Send(finder, kFinderSimulate));
    const int32_t f = 20;   // the array f of the finder's statics
    const std::vector<int32_t> expected = {1, -1, 1, 1, -1, -2};
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(At<int32_t>(finder->BlockContext(), f + 4 * static_cast<int32_t>(i)), expected[i]);
    }
    EXPECT_EQ(At<int32_t>(finder->BlockContext(), f + 24), -1);
    EXPECT_EQ(errors_.Only(), 198);
    EXPECT_EQ(At<int32_t>(finder->BlockContext(), f + 28), -1);   // 0 * 10 - 1
    EXPECT_EQ(lower->invisible, 1);
    // With no scrap being built the block alone is selected (the copy itself is the
    // worksheet window's); a text object is no library block.
    EXPECT_EQ(At<int32_t>(finder->BlockContext(), f + 32), 10);
    EXPECT_EQ(upper->selected, 1);
    EXPECT_EQ(lower->selected, 0);
    text->Dispose();
    spare->Dispose();
}

// A stand-in hierarchical block (number 0) whose inner worksheet shares the model's
// global list: the search looks in the caller's own level first, then outward, and lifts
// candidates when no level has one.
TEST_F(FindInHierarchyTest, TheCallersOwnLevelComesFirst) {
    CBlock* h = PlaceBlock("Tank");   // 0
    h->objKind = kObjHBlock;
    CBlock* top = PlaceBlock("Tank");            // 1
    CBlock* topFinder = PlaceBlock("Finder");    // 2
    auto* inner = new CWorkSht;
    inner->IWorkSht(nullptr, nullptr, ws_->valueStore, ws_->nodeTrack, ws_->globalBlocks);
    inner->parentBlock = reinterpret_cast<CHBlock*>(h);
    auto placeInside = [&](const char* type) {
        auto* b = new CBlock;
        b->IBlock(Type(type), inner, Point{0, 0});
        b->PutInBlockLists(false);
        return b;   // the inner worksheet disposes it
    };
    CBlock* shared = placeInside("Tank");        // 3
    CBlock* deep = placeInside("Tank");          // 4
    CBlock* innerFinder = placeInside("Finder"); // 5
    top->SetLabel(PText("Upper tank").s);
    shared->SetLabel(PText("Upper tank").s);
    deep->SetLabel(PText("Deep").s);

    struct Case {
        CBlock* caller;
        const char* label;
        int32_t found;
    };
    const Case cases[] = {
        {topFinder, "Upper tank", 1}, {innerFinder, "Upper tank", 3},
        {topFinder, "Deep", 4},       {innerFinder, "Deep", 4},
        {innerFinder, "", -1},        // two tanks inside: the nearest level is ambiguous
        {topFinder, "", 1},
        {topFinder, "None", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.caller->globalIndex - 1 << " " << c.label);
        myEveryRa4 = arena::AddressOf(c.caller->BlockContext());
        EXPECT_EQ(FindInHierarchy(PText("Tank").s, PText(c.label).s, PText("").s, 0), c.found);
    }
    myEveryRa4 = arena::AddressOf(innerFinder->BlockContext());
    EXPECT_EQ(GetEnclosingHBlockNum(), 0);
    myEveryRa4 = arena::AddressOf(topFinder->BlockContext());
    EXPECT_EQ(GetEnclosingHBlockNum(), -1);
    EXPECT_EQ(GetEnclosingHBlockNum2(4), 0);
    EXPECT_EQ(GetEnclosingHBlockNum2(1), -1);
    EXPECT_EQ(GetEnclosingHBlockNum2(9), -1);
    myEveryRa4 = 0;
    inner->parentBlock = nullptr;
    inner->Dispose();
}

}  // namespace
}  // namespace dialogtest
