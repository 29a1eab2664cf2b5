// runtime/modelstate/tests/ModelStateTest.cpp
// The last key, the changed flag, selection and the simulation order from block code.
#include <gtest/gtest.h>

#include "framework/core/AppHooks.h"
#include "framework/core/CList.h"
#include "blockcall/BlockMessages.h"
#include "model/blocks/ErrorReporter.h"
#include "runtime/modelstate/ModelState.h"
#include "runtime/simcontrol/tests/SimControlFixture.h"
#include "shell/ResourceSwap.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/dialogs/AlertLog.h"

namespace {

using simtest::FakeDocument;

// Five blocks, numbers 0 to 4.
class ModelStateTest : public simtest::SimControlFixture {
protected:
    // The fixture is set up first because a_, b_ and ws_ come from it. The program's resource file
    // is opened so that a test can read the alert's text.
    void SetUp() override {
        SimControlFixture::SetUp();
        InstallResourceSwap();
        program_ = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
        blocks_ = {a_, b_, Place("Step"), Place("Step"), Place("Step")};
        // Each test starts from an unchanged worksheet, so a later 1 comes from the call under
        // test.
        ws_->dirty = 0;
    }
    void TearDown() override {
        // Starts at 2 because only the blocks placed in SetUp are disposed of here; a_ and b_ are
        // left to the fixture.
        for (size_t i = 2; i < blocks_.size(); ++i) blocks_[i]->Dispose();
        if (program_ > 0) CloseResFile(program_);
        SimControlFixture::TearDown();
    }
    int16_t program_ = -1;
    // The blocks by number in the order the worksheet now runs them.
    std::vector<int> RunOrder() {
        std::vector<int> order;
        auto* list = static_cast<CList*>(ws_->simOrder);
        // The list counts from 1 and the vector from 0. A null list gives an empty order, and an
        // item that is not among the five blocks is left out.
        for (int32_t i = 1; list != nullptr && i <= list->GetNumItems(); ++i)
            for (size_t n = 0; n < blocks_.size(); ++n)
                if (list->NthItem(i) == blocks_[n]) order.push_back(static_cast<int>(n));
        return order;
    }
    std::vector<CBlock*> blocks_;
};

TEST_F(ModelStateTest, TheLastKeyIsReportedOnce) {
    gKeyCode = 'q';
    EXPECT_EQ(lastKeyPressed(), 'q');
    EXPECT_EQ(lastKeyPressed(), 0);
}

TEST_F(ModelStateTest, ChangedFlagAndSelection) {
    // A flag other than 1 shows that any nonzero value counts and that 1 is what gets stored.
    SetDirty(3);
    EXPECT_EQ(ws_->dirty, 1);
    // Set beforehand so that the false below can only come from SetDirty(0) reaching the document
    // as well as the worksheet.
    FakeDocument::changed = true;
    SetDirty(0);
    EXPECT_EQ(ws_->dirty, 0);
    EXPECT_FALSE(FakeDocument::changed);

    b_->selected = 1;
    struct Case {
        int32_t block, result;
    };
    // With five blocks, 5 is the first number past the end and -1 the first below it.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{5, -1}, Case{-1, -1}}) {
        SCOPED_TRACE(c.block);
        EXPECT_EQ(isBlockSelected(c.block), c.result);
    }
    // Block 1 is still selected, so -1 here depends on the missing worksheet alone.
    gActiveModelWorkSht = nullptr;
    EXPECT_EQ(isBlockSelected(1), -1);
    SetDirty(1);   // no model: nothing
    EXPECT_EQ(ws_->dirty, 0);
}

TEST_F(ModelStateTest, TheModelsOrderKind) {
    struct Case {
        bool running, model;
        int32_t order, result;
        int16_t stored;
    };
    // Each case starts from kind 2, so a refused one must still show 2 as stored. The refused
    // kinds 1, -1 and 4 lie between and just outside the accepted ones.
    const Case cases[] = {
        {false, true, 1, kOrderBadKind, 2},   {false, true, -1, kOrderBadKind, 2}, {false, true, 4, kOrderBadKind, 2},
        {true, true, 0, kOrderDuringRun, 2},  {false, false, 0, kOrderNoModel, 2}, {false, true, 0, kOrderSet, 0},
        {false, true, 3, kOrderSet, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << " running " << c.running << " model " << c.model);
        FakeDocument::record.simOrder = kOrderFlow;
        FakeDocument::active = c.model;
        gSimulation = c.running;
        ws_->dirty = 0;
        EXPECT_EQ(SetModelSimulationOrder(c.order), c.result);
        // The document and the run flag are put back before the checks, so no case leaves its
        // state behind.
        FakeDocument::active = true;
        gSimulation = false;
        EXPECT_EQ(FakeDocument::record.simOrder, c.stored);
        EXPECT_EQ(ws_->dirty, c.result == kOrderSet ? 1 : 0);
        if (c.result == kOrderSet) {
            // Whichever kind was chosen, the recomputed order must hold all five blocks; their
            // sequence is not checked here.
            EXPECT_EQ(RunOrder().size(), 5u);
        }
    }
}

TEST_F(ModelStateTest, ABlocksPlaceInACustomOrder) {
    FakeDocument::record.simOrder = kOrderCustom;
    // Writes the keys directly, without a recomputation, so each move below starts from known
    // positions whatever the one before it left.
    auto place = [&](std::vector<int32_t> positions) {
        for (size_t n = 0; n < positions.size(); ++n) blocks_[n]->simIndex = positions[n];
    };
    // The block at 1 moves to 3: positions -1, 3, 1, 2, 4 run as blocks 0, 2, 3, 1, 4.
    place({0, 1, 2, 3, 4});
    EXPECT_EQ(SetBlockSimulationOrder(1, 3), kOrderSet);
    EXPECT_EQ(RunOrder(), (std::vector<int>{0, 2, 3, 1, 4}));
    EXPECT_EQ(ws_->dirty, 1);
    // Moving earlier: the block at 4 to 1.
    place({0, 1, 2, 3, 4});
    // Blocks 1, 2 and 3 go up to 2, 3 and 4 and block 4 takes 1, so the keys by block are 0, 2, 3,
    // 4, 1.
    EXPECT_EQ(SetBlockSimulationOrder(4, 1), kOrderSet);
    EXPECT_EQ(RunOrder(), (std::vector<int>{0, 4, 1, 2, 3}));

    // The block's own position: nothing changes, not even the changed flag.
    place({0, 1, 2, 3, 4});
    ws_->dirty = 0;
    EXPECT_EQ(SetBlockSimulationOrder(2, 2), kOrderSet);
    // Blocks 0 and 4 are the ends that a shift in either direction would have moved: downward
    // changes keys up to 2, upward those from 2.
    EXPECT_EQ(blocks_[0]->simIndex, 0);
    EXPECT_EQ(blocks_[4]->simIndex, 4);
    EXPECT_EQ(ws_->dirty, 0);

    EXPECT_EQ(SetBlockSimulationOrder(7, 1), kOrderNoBlock);
    EXPECT_EQ(SetBlockSimulationOrder(1, -1), kOrderBadPosition);
    gSimulation = true;
    // Block 1 and position 2 would be accepted otherwise, so the run alone causes this refusal;
    // the next one likewise depends only on the missing model.
    EXPECT_EQ(SetBlockSimulationOrder(1, 2), kOrderDuringRun);
    gSimulation = false;
    FakeDocument::active = false;
    EXPECT_EQ(SetBlockSimulationOrder(1, 2), kOrderNoModel);
    // The refusals so far answer with a code only; the alert belongs to the order that is not
    // custom.
    EXPECT_TRUE(dialogs::AlertLog().empty());

    // Not a custom order: an alert, and nothing changes.
    FakeDocument::active = true;
    FakeDocument::record.simOrder = kOrderLeftToRight;
    place({0, 1, 2, 3, 4});
    RunAs(a_, DIALOGCLICK);
    EXPECT_EQ(SetBlockSimulationOrder(1, 3), kOrderNotCustom);
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);
    // GetIndString searches from the current resource file, so the program's file is made current
    // first. A missing string would come back with length byte 0.
    UseResFile(program_);
    Str255 message;
    GetIndString(message, kRuntimeErrorList, kMsgNotCustomOrder);
    EXPECT_GT(message[0], 0);
    // The kind is checked before any key is shifted, so block 1 keeps its place.
    EXPECT_EQ(blocks_[1]->simIndex, 1);
    EXPECT_TRUE(errors_.None());   // an alert, not a run-time error
}

}  // namespace
