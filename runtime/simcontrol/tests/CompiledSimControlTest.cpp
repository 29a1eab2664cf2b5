// runtime/simcontrol/tests/CompiledSimControlTest.cpp
// Compiled block code reaching the simulation-control functions through their slots.
#include <gtest/gtest.h>

#include "devtools/driver/tests/ProgramPrototypes.h"
#include "devtools/driver/tests/RunBlock.h"
#include "blockcall/BlockMessages.h"
#include "model/run/ContextOrder.h"
#include "runtime/simcontrol/SimControl.h"
#include "runtime/simcontrol/tests/SimControlFixture.h"
#include "toolbox/memory/Arena.h"

namespace {

using simtest::FakeDocument;
using vorl::test::kFirstStatic;
using vorl::test::RunBlock;

class CompiledSimControl : public testing::Test {
protected:
    void SetUp() override {
        InitGlobals();
        BindJumpTables();
        ASSERT_TRUE(prototypes_.Open());
        FakeDocument::Install();
    }
    void TearDown() override {
        FakeDocument::Remove();
        prototypes_.Close();
    }
    vorl::test::ProgramPrototypes prototypes_;
};

TEST_F(CompiledSimControl, TimeUnitsAndRunParametersFromBlockCode) {
    RunBlock b("REAL h, w; INTEGER r, u;\r"
               "on simulate { setTimeUnits(6); h = convertTimeUnits(2, 6, 5); r = SetRunParameters(10, 0, 1, 101);"
               " u = GetTimeUnits(); w = DELTATIME; }");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    b.Send(6);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    EXPECT_EQ(b.At<double>(kFirstStatic), 48.0);
    EXPECT_DOUBLE_EQ(b.At<double>(kFirstStatic + 8), 0.1);
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 16), 0);
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 20), 6);
    EXPECT_EQ(FakeDocument::record.numSteps, 101);
}

// A block whose code asks for a run while the model opens: the run waits.
class CompiledOpenModel : public blocktest::BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        ASSERT_TRUE(prototypes_.Open());
        FakeDocument::Install();
        gActiveModelWorkSht = ws_;
        gOpenModelRun = gOpenModelDlg = false;
        gForceUnload = true;
    }
    void TearDown() override {
        if (block_ != nullptr) block_->Dispose();
        FakeDocument::Remove();
        gActiveModelWorkSht = nullptr;
        gOpenModelRun = gOpenModelDlg = false;
        prototypes_.Close();
        BlockFixture::TearDown();
    }
    // Places a block of a type compiled from `source`.
    void PlaceCompiled(const RunBlock& compiled) {
        blocktest::BlockTypeDescription s;
        s.name = "Compiled";
        s.variables = compiled.block.numDataHandles;
        s.staticSize = compiled.block.dataSize - kFirstStatic;
        const auto* code = reinterpret_cast<const uint8_t*>(*compiled.block.code);
        s.code.assign(code, code + GetHandleSize(compiled.block.code));
        AddType(s);
        Read();
        block_ = Place("Compiled");
        BindJumpTables();   // the fixture's fresh globals record has empty jump tables
    }
    int32_t Static(int32_t offset) const { return At<int32_t>(block_->BlockContext(), kFirstStatic + offset); }
    vorl::test::ProgramPrototypes prototypes_;
    CBlock* block_ = nullptr;
};

TEST_F(CompiledOpenModel, ARunAskedForFromOpenModelWaitsForTheModel) {
    RunBlock compiled("INTEGER r, after;\ron openmodel { r = vorlRunSimulation(1); after = 7; }");
    ASSERT_EQ(compiled.errors, 0) << compiled.error.message;
    PlaceCompiled(compiled);
    EXPECT_FALSE(block_->CallMod(OPENMODEL, false, true));
    EXPECT_EQ(Static(0), 1);
    EXPECT_EQ(Static(4), 7);   // the handler went on
    EXPECT_TRUE(FakeDocument::calls.empty());   // neither the setup nor the run yet
    EXPECT_TRUE(gOpenModelRun);
    EXPECT_TRUE(gOpenModelDlg);
}

// The block's own click runs the whole model, itself included, inside its call.
TEST_F(CompiledOpenModel, BlockCodeRunsTheModelItBelongsTo) {
    RunBlock compiled("INTEGER r, steps, after;\r"
                      "on dialogclick { r = vorlRunSimulation(0); after = steps; }\r"
                      "on simulate { steps += 1; }");
    ASSERT_EQ(compiled.errors, 0) << compiled.error.message;
    PlaceCompiled(compiled);
    RunSetupValues setup;
    setup.numSteps = 3;
    FakeDocument::runLoopSetup = &setup;
    const uint32_t ra3 = myEveryRa3;
    EXPECT_FALSE(block_->CallMod(DIALOGCLICK, false, true));
    EXPECT_EQ(Static(0), 1);
    EXPECT_EQ(Static(4), 3);
    EXPECT_EQ(Static(8), 3);   // the click handler went on after the run
    EXPECT_EQ(FakeDocument::calls, (std::vector<std::string>{"run"}));
    EXPECT_TRUE(gForceUnload);
    EXPECT_FALSE(gSimulation);
    EXPECT_FALSE(gInBlock);
    EXPECT_EQ(myEveryRa3, ra3);
    EXPECT_EQ(myEveryRa4, 0u);
}

// A model large enough for a run to lay its blocks' variable areas side by side: a run that
// block code starts moves none of them, for the code that started it goes on with its own
// where it was; a run started from outside lays them in order.
TEST_F(CompiledOpenModel, ARunStartedFromBlockCodeLeavesEveryBlocksDataWhereItIs) {
    RunBlock compiled("INTEGER r, steps, after;\r"
                      "on dialogclick { r = vorlRunSimulation(0); after = steps; }\r"
                      "on simulate { steps += 1; }");
    ASSERT_EQ(compiled.errors, 0) << compiled.error.message;
    PlaceCompiled(compiled);
    std::vector<CBlock*> others;
    for (int32_t i = 0; i < kLargeStep; ++i)
        others.push_back(Place("Compiled", {static_cast<int16_t>(i % 50 * 60), static_cast<int16_t>(i / 50 * 60)}));
    const auto contexts = [&] {
        std::vector<uint32_t> at{arena::AddressOf(block_->BlockContext())};
        for (CBlock* b : others) at.push_back(arena::AddressOf(b->BlockContext()));
        return at;
    };
    const std::vector<uint32_t> before = contexts();
    RunSetupValues setup;
    setup.numSteps = 3;
    FakeDocument::runLoopSetup = &setup;
    EXPECT_FALSE(block_->CallMod(DIALOGCLICK, false, true));
    EXPECT_EQ(Static(4), 3);
    EXPECT_EQ(Static(8), 3);   // written after the run, where the click's code has its data
    EXPECT_EQ(contexts(), before);

    ASSERT_FALSE(RunSimulation(ws_, setup));
    EXPECT_EQ(Static(4), 6);
    EXPECT_NE(contexts(), before);
    for (CBlock* b : others) b->Dispose();
}

}  // namespace
