// model/blocks/tests/ConnectorMessagesTest.cpp
// Connector messages: own handlers, the emulation's order on a chain and on a loop, and
// the bound on handlers that send on to each other around a loop.
#include <gtest/gtest.h>

#include "toolbox/events/Events.h"

#include <string>
#include <vector>

#include "machine/HostCall.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/ConnectorMessages.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "blockcall/BlockMessages.h"
#include "model/worksheet/CNetList.h"
#include "shell/ErrorState.h"

namespace {

using namespace blocktest;
using namespace testasm;

constexpr int kLogSlot = 210, kSendOnSlot = 211;

struct Heard {
    CBlock* block;
    int32_t message;
};
std::vector<Heard> gHeard;
int gSendOnCount = 0;

void Log(CBlock* block, int32_t message) { gHeard.push_back({block, message}); }
// A connector handler that sends on from the block's output (its last connector).
void SendOn(CBlock* block, int32_t) {
    ++gSendOnCount;
    block->SendConnectorMsg(kToInputs, static_cast<uint8_t>(block->numCons - 1));
}


class ConnectorMessages : public BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        SetSlotTarget(44, CallEveryOneAddress());
        SetSlotTarget(kLogSlot, machine::RegisterHostCall(machine::Native<&Log>, "Log"));
        SetSlotTarget(kSendOnSlot, machine::RegisterHostCall(machine::Native<&SendOn>, "SendOn"));
        gHeard.clear();
        gSendOnCount = 0;
        gActiveModelWorkSht = ws_;
        ws_->conMsgSimulation = 1;
        gSimulateMsgsPhase = true;
        gInBlock = false;
    }
    void TearDown() override {
        gActiveModelWorkSht = nullptr;
        gSimulateMsgsPhase = false;
        BlockFixture::TearDown();
    }
    // An emulated block type (no connector handlers) that logs SIMULATE.
    void AddEmulated(const std::string& name, std::vector<Connector> cons) {
        BlockTypeDescription s;
        s.name = name;
        s.cons = std::move(cons);
        s.items = {{5, 1, "V"}};
        s.code = RecordingCode(84, {SIMULATE}, kLogSlot);
        AddType(s);
    }
    std::string Order() {
        std::string s;
        for (const Heard& h : gHeard) {
            Str255 label;
            h.block->GetLabel(label);
            s += ToString(label);
        }
        return s;
    }
    CBlock* Named(const std::string& type, const char* label) {
        CBlock* b = Place(type);
        Str255 l;
        std::memcpy(l, PStr(label).s, std::strlen(label) + 1);
        b->SetLabel(l);
        return b;
    }
};

TEST_F(ConnectorMessages, EmulationPullsSimulatesAndPushesAlongAChain) {
    AddEmulated("Source", {{1, 15}});
    AddEmulated("Join", {{0, 15}, {0, 15}, {1, 15}});
    AddEmulated("Sink", {{0, 15}});
    Read();
    CBlock* a = Named("Source", "A");
    CBlock* d = Named("Source", "D");
    CBlock* b = Named("Join", "B");
    CBlock* c = Named("Sink", "C");
    ASSERT_EQ(Connect(a, 0, b, 0), 1);
    ASSERT_EQ(Connect(d, 0, b, 1), 1);
    ASSERT_EQ(Connect(b, 2, c, 0), 1);

    // A tells its inputs: B pulls D (which simulates), simulates, and pushes on to C.
    a->SendConnectorMsg(kToInputs, 0);
    EXPECT_EQ(Order(), "DBC");
    for (CBlock* x : {a, b, c, d}) EXPECT_EQ(x->messageGuard, 0);

    // Outside the SIMULATE phase the emulation still pulls and pushes but simulates nothing.
    gHeard.clear();
    gSimulateMsgsPhase = false;
    a->SendConnectorMsg(kToInputs, 0);
    EXPECT_EQ(Order(), "");

    // With the model's connector-message flag cleared, nothing reacts.
    gSimulateMsgsPhase = true;
    ws_->conMsgSimulation = 0;
    a->SendConnectorMsg(kToInputs, 0);
    EXPECT_EQ(Order(), "");
    for (CBlock* x : {a, b, c, d}) x->Dispose();
}

TEST_F(ConnectorMessages, ALoopEndsWhenTheMessageComesBack) {
    AddEmulated("Pass", {{0, 15}, {1, 15}});
    Read();
    CBlock* a = Named("Pass", "A");
    CBlock* b = Named("Pass", "B");
    ASSERT_EQ(Connect(a, 1, b, 0), 1);
    ASSERT_EQ(Connect(b, 1, a, 0), 1);
    // The message arrives at A's input: A simulates and pushes to B, B to A, and A, still
    // propagating, is simulated once more without sending anything further.
    a->ReceiveConnectorMsg(kToInputs, 0);
    EXPECT_EQ(Order(), "ABA");
    EXPECT_EQ(a->messageGuard, 0);
    EXPECT_EQ(b->messageGuard, 0);
    a->Dispose();
    b->Dispose();
}

TEST_F(ConnectorMessages, OwnHandlersAreCalledWhateverTheRouting) {
    BlockTypeDescription s;
    s.name = "Own";
    s.cons = {{0, 15}, {1, 15}};
    s.conMsgBase = 90;
    s.items = {{5, 1, "V"}};
    s.code = RecordingCode(92, {90, 91, SIMULATE}, kLogSlot);
    AddType(s);
    AddEmulated("Source", {{1, 15}});
    Read();
    CBlock* src = Named("Source", "S");
    CBlock* own = Named("Own", "O");
    ASSERT_EQ(Connect(src, 0, own, 0), 1);
    src->SendConnectorMsg(kToInputs, 0);
    src->SendConnectorMsg(kToAll, 0);
    ASSERT_EQ(gHeard.size(), 2u);
    EXPECT_EQ(gHeard[0].message, 90);   // message base + connector 0; never SIMULATE
    EXPECT_EQ(gHeard[1].message, 90);
    // A connector without a net sends nothing.
    own->SendConnectorMsg(kToInputs, 1);
    EXPECT_EQ(gHeard.size(), 2u);
    src->Dispose();
    own->Dispose();
}

TEST_F(ConnectorMessages, ABlockAskingToBeServedFirstIs) {
    AddEmulated("Source", {{1, 15}});
    AddEmulated("Sink", {{0, 15}});
    Read();
    CBlock* a = Named("Source", "A");
    CBlock* b = Named("Sink", "B");
    CBlock* c = Named("Sink", "C");
    ASSERT_EQ(Connect(a, 0, b, 0), 1);
    ASSERT_EQ(Connect(a, 0, c, 0), 1);
    a->SendConnectorMsg(kToInputs, 0);
    EXPECT_EQ(Order(), "BC");
    gHeard.clear();
    c->GetConMsgsFirst(0);
    a->SendConnectorMsg(kToInputs, 0);
    EXPECT_EQ(Order(), "CB");
    for (CBlock* x : {a, b, c}) x->Dispose();
}

TEST_F(ConnectorMessages, ShownMessagesSelectTheBlockWhileItPropagates) {
    AddEmulated("Source", {{1, 15}});
    AddEmulated("Sink", {{0, 15}});
    Read();
    CBlock* a = Named("Source", "A");
    CBlock* b = Named("Sink", "B");
    ASSERT_EQ(Connect(a, 0, b, 0), 1);
    // Each poll serves one event; the clock moves on past the poll period with every
    // event, so that no poll is cut short as too soon after the one before.
    class CountingEventLoop : public BlockCallApplication {
    public:
        Boolean HasEventLoop() override { return true; }
        void ProcessOneEvent() override {
            ++polls;
            events::AdvanceFakeClock(20);
        }
        int polls = 0;
    } application;
    events::UseFakeClock(1000);
    events::AdvanceFakeClock(100);
    SetBlockCallApplication(application);
    gShowBlockMessages = true;
    a->SendConnectorMsg(kToInputs, 0);
    gShowBlockMessages = false;
    ResetBlockCallApplication();
    events::UseRealClock();
    EXPECT_EQ(Order(), "B");
    EXPECT_EQ(application.polls, 2);   // a shown call polls, and makes its own poll step poll too
    EXPECT_EQ(b->selected, 0);     // and is deselected afterwards
    a->Dispose();
    b->Dispose();
}

TEST_F(ConnectorMessages, HandlersSendingRoundALoopAreBounded) {
    BlockTypeDescription s;
    s.name = "Echo";
    s.cons = {{0, 15}, {1, 15}};
    s.conMsgBase = 90;
    s.items = {{5, 1, "V"}};
    s.code = RecordingCode(92, {90}, kSendOnSlot);
    AddType(s);
    Read();
    CBlock* a = Named("Echo", "A");
    CBlock* b = Named("Echo", "B");
    ASSERT_EQ(Connect(a, 1, b, 0), 1);
    ASSERT_EQ(Connect(b, 1, a, 0), 1);
    a->SendConnectorMsg(kToInputs, 1);
    EXPECT_EQ(gSendOnCount, kMaxConnectorMsgDepth);
    EXPECT_EQ(ConnectorMessageDepth(), 0);
    EXPECT_FALSE(gInBlock);
    EXPECT_FALSE(AlertTexts().empty());   // the stack error was reported
    a->Dispose();
    b->Dispose();
}

}  // namespace
