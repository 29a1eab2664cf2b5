// runtime/messages/tests/BlockMessagesTest.cpp
// Block numbers and messages between blocks on a worksheet of three wired blocks.
#include <gtest/gtest.h>

#include <vector>

#include "machine/HostCall.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "model/blocktypes/BlockMessages.h"
#include "model/blocktypes/RunFlags.h"
#include "model/run/SimOrder.h"
#include "runtime/messages/BlockMessages.h"
#include "runtime/messages/BlockNumbers.h"
#include "runtime/math/tests/ErrorRecorder.h"
#include "shell/ErrorState.h"

namespace {

using namespace blocktest;

constexpr int kLogSlot = 210;

struct Heard {
    CBlock* block;
    int32_t message;
    uint32_t context;
};
std::vector<Heard> gHeard;

void Log(CBlock* block, int32_t message) { gHeard.push_back({block, message, myEveryRa4}); }

uint32_t Addr(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// A -> B -> C: a source, a pass-through and a sink, each logging SIMULATE and its
// connector message 90.
class BlockMessagesTest : public BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        SetSlotTarget(44, CallEveryOneAddress());
        SetSlotTarget(kLogSlot, machine::RegisterHostCall(machine::Native<&Log>, "Log"));
        gHeard.clear();
        gActiveModelWorkSht = ws_;
        gInBlock = false;
        gSimulation = false;
        gSimulationPhase = 0;
        gRestrictConnectorMsgs = 0;
        Add("Source", {{1, 15}});
        Add("Pass", {{0, 15}, {1, 15}});
        Add("Sink", {{0, 15}});
        Read();
        a_ = Place("Source");
        b_ = Place("Pass");
        c_ = Place("Sink");
        ASSERT_EQ(Connect(a_, 0, b_, 0), 1);
        ASSERT_EQ(Connect(b_, 1, c_, 0), 1);
    }
    void TearDown() override {
        for (CBlock* x : {a_, b_, c_})
            if (x != nullptr) x->Dispose();
        gActiveModelWorkSht = nullptr;
        gRestrictConnectorMsgs = 0;
        gSimulationPhase = 0;
        gInBlock = false;
        myEveryRa4 = 0;
        BlockFixture::TearDown();
    }
    void Add(const std::string& name, std::vector<Connector> cons) {
        BlockTypeSpec s;
        s.name = name;
        s.cons = std::move(cons);
        s.items = {{5, 1, "V"}};
        s.conMsgBase = 90;
        s.code = RecordingCode(92, {SIMULATE, 90}, kLogSlot);
        AddType(s);
    }
    void RunAs(CBlock* b) { myEveryRa4 = Addr(b->BlockContext()); }
    CBlock* a_ = nullptr;
    CBlock* b_ = nullptr;
    CBlock* c_ = nullptr;
};

TEST_F(BlockMessagesTest, BlockNumbersFollowTheGlobalList) {
    EXPECT_EQ(getNumBlocks(), 3);
    RunAs(b_);
    EXPECT_EQ(myBlockNumber(), 1);
    EXPECT_EQ(MyLocalBlockNumber(), 1);
    EXPECT_EQ(LocalNumBlocks(), 3);
    EXPECT_EQ(__LocalToGlobal(2), 2);
    EXPECT_EQ(__LocalToGlobal(3), -1);
    EXPECT_EQ(__LocalToGlobal(-1), -1);
    EXPECT_EQ(GetNumCons(1), 2);
    EXPECT_EQ(GetNumCons(7), 0);

    // Deleting a block in the middle leaves the count; deleting the last drops it.
    b_->RemoveFromBlockLists();
    EXPECT_EQ(getNumBlocks(), 3);
    EXPECT_EQ(GetNumCons(1), 0);
    c_->RemoveFromBlockLists();
    EXPECT_EQ(getNumBlocks(), 1);

    gActiveModelWorkSht = nullptr;
    EXPECT_EQ(getNumBlocks(), 0);
    myEveryRa4 = 0;
    EXPECT_EQ(myBlockNumber(), -1);
}

TEST_F(BlockMessagesTest, SendMsgToBlockRunsTheOtherBlocksCodeAndRestoresTheGlobals) {
    RunAs(a_);
    const uint32_t ra3 = myEveryRa3;
    const uint32_t ret = saveReturn;
    SendMsgToBlock(2, SIMULATE);
    ASSERT_EQ(gHeard.size(), 1u);
    EXPECT_EQ(gHeard[0].block, c_);
    EXPECT_EQ(gHeard[0].message, SIMULATE);
    EXPECT_EQ(gHeard[0].context, Addr(c_->BlockContext()));
    EXPECT_EQ(myEveryRa4, Addr(a_->BlockContext()));
    EXPECT_EQ(myEveryRa3, ra3);
    EXPECT_EQ(saveReturn, ret);

    // No such object, or a message at the receiver's limit: nothing happens.
    gHeard.clear();
    SendMsgToBlock(3, SIMULATE);
    SendMsgToBlock(-1, SIMULATE);
    SendMsgToBlock(1, 90);
    EXPECT_TRUE(gHeard.empty());
    EXPECT_TRUE(dialogs::AlertLog().empty());   // nothing reported
}

TEST_F(BlockMessagesTest, RestrictedConnectorMessagesReportError221OutsidePhases045) {
    struct Case {
        int16_t phase;
        bool restricted;
        bool sent;
    };
    const Case cases[] = {{0, true, true},  {1, true, false}, {2, true, false}, {3, true, false},
                          {4, true, true},  {5, true, true},  {3, false, true}};
    runtime::test::ErrorRecorder errors;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << c.phase << " restricted " << c.restricted);
        gHeard.clear();
        errors.Clear();
        gSimulationPhase = c.phase;
        RestrictConnectorMsgs(c.restricted ? 1 : 0);
        RunAs(b_);
        SendMsgToInputs(1);
        EXPECT_EQ(gHeard.size(), c.sent ? 1u : 0u);
        if (c.sent && !gHeard.empty()) {
            EXPECT_EQ(gHeard[0].block, c_);
            EXPECT_EQ(gHeard[0].message, 90);
        }
        EXPECT_EQ(errors.Only(), c.sent ? -1 : kErrRestrictedConMsg);
    }
}

}  // namespace
