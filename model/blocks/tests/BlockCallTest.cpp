// model/blocks/tests/BlockCallTest.cpp
// Hand-assembled block code receiving messages through CallMod: message limits and the
// handler table, nesting, failures in and out of a run, polling and profiling.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Failure.h"
#include "machine/HostCall.h"
#include "model/blocks/BlockCallState.h"
#include "blockcall/EmitTemplates.h"
#include "blockcall/ErrorContext.h"
#include "model/blocks/ErrorReporter.h"
#include "blockcall/RuntimeErrors.h"
#include "testsupport/ProgramResources.h"
#include "model/blocks/HandlerTable.h"
#include "model/blocks/ResolvedBlockCall.h"
#include "machine/Machine.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "blockcall/BlockMessages.h"
#include "model/blocktypes/RunFlags.h"
#include "shell/ErrorState.h"
#include "testsupport/Failures.h"
#include "toolbox/memory/Arena.h"

namespace {

using testsupport::MessageCallCode;

using namespace blocktest;
using namespace testasm;

constexpr int kRecordSlot = 200, kNestSlot = 201, kFailSlot = 202, kStepSlot = 203;

struct Call {
    CBlock* block;
    int32_t message;
    uint32_t context;
    Boolean inBlock;
    uint8_t executing;
    int16_t current;
};
std::vector<Call> gCalls;
CBlock* gNestTarget = nullptr;
int32_t gNestMessage = 0;
struct Seen { uint32_t ra3, ra4, ret; Boolean result; };
std::vector<Seen> gAfterNest;

void Record(CBlock* block, int32_t message) {
    gCalls.push_back({block, message, myEveryRa4, gInBlock, block->executing, block->currentMessage});
}
void Nest(CBlock*, int32_t) {
    Boolean r = gNestTarget->CallMod(static_cast<int16_t>(gNestMessage), gSimulation, false);
    gAfterNest.push_back({myEveryRa3, myEveryRa4, saveReturn, r});
}
void Fail() { Failure(5, 0); }
double gProposedStep = 0;
void ProposeStep(CBlock*, int32_t) {
    globals.DELTATIME = gProposedStep;
    globals.NUMSTEPS = 999;   // a block cannot change the step count here
}



class BlockCalls : public BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        SetSlotTarget(44, CallEveryOneAddress());
        SetSlotTarget(kRecordSlot, machine::RegisterHostCall(machine::Native<&Record>, "Record"));
        SetSlotTarget(kNestSlot, machine::RegisterHostCall(machine::Native<&Nest>, "Nest"));
        SetSlotTarget(kFailSlot, machine::RegisterHostCall(machine::Native<&Fail>, "Fail"));
        SetSlotTarget(kStepSlot, machine::RegisterHostCall(machine::Native<&ProposeStep>, "ProposeStep"));
        gCalls.clear();
        gAfterNest.clear();
        gSimulation = false;
        gInBlock = false;
        globalError = 0;
    }
    void TearDown() override {
        gSimulation = false;
        gUseProfile = false;
        profile = nullptr;
        ResetBlockCallApplication();
        BlockFixture::TearDown();
    }
    void AddCoded(const std::string& name, int msgLimit, std::vector<uint8_t> code) {
        BlockTypeDescription s;
        s.name = name;
        s.msgLimit = msgLimit;
        s.items = {{5, 1, "V"}};
        s.code = std::move(code);
        AddType(s);
    }
};

TEST_F(BlockCalls, MessageLimitsAndTheHandlerTable) {
    // Messages 0-4 in the table; the block type knows 3 system messages.
    AddCoded("Lim", 3, MessageCallCode(5, {{1, kRecordSlot}, {3, kRecordSlot}, {4, kRecordSlot}}));
    Read();
    CBlock* b = Place("Lim");
    EXPECT_FALSE(HandlerTableHolds(Type("Lim")->Res(kVocabMCOD), 0));   // not loaded yet
    struct Case { int16_t message; Boolean check; bool delivered; };
    const Case cases[] = {
        {-1, false, false},
        {1, true, true},
        {3, true, false},    // at the limit: a system message the block does not know
        {3, false, true},    // its first dialog item's message
        {4, false, true},
        {5, false, false},   // past the handler table
        {200, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.message << " check " << int(c.check));
        gCalls.clear();
        EXPECT_FALSE(b->CallMod(c.message, false, c.check));
        ASSERT_EQ(gCalls.size(), c.delivered ? 1u : 0u);
        if (c.delivered) {
            EXPECT_EQ(gCalls[0].block, b);
            EXPECT_EQ(gCalls[0].message, c.message);
            EXPECT_EQ(gCalls[0].context, arena::AddressOf(b->BlockContext()));
            EXPECT_TRUE(gCalls[0].inBlock);
            EXPECT_EQ(gCalls[0].executing, 1);
            EXPECT_EQ(gCalls[0].current, c.message);
        }
        EXPECT_EQ(b->loadCount, 0);   // loaded and unloaded around the call
        EXPECT_FALSE(gInBlock);
        EXPECT_EQ(b->currentMessage, -1);
    }
    // SIMULATE to a block whose simulate flag is off is not sent, and nothing is loaded.
    b->simulateFlag = 0;
    EXPECT_FALSE(b->CallMod(SIMULATE, false, true));
    EXPECT_EQ(Type("Lim")->loadCount, 0);
    b->Dispose();
}

TEST_F(BlockCalls, HandlerTableEndsAtTheFirstHandler) {
    for (int size : {1, 4, 84, 120}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> code = MessageCallCode(size, {{0, kRecordSlot}});
        EXPECT_EQ(HandlerTableSize(code.data(), static_cast<int32_t>(code.size())), size);
        EXPECT_EQ(HandlerTableSize(code.data(), static_cast<int32_t>(code.size()), 3), size < 3 ? size : 3);
    }
    std::vector<uint8_t> stub(20, 0);
    EXPECT_EQ(HandlerTableSize(stub.data(), 20), 0);
}

// In a run the code stays loaded, and what its handler table holds is worked out once;
// a reload or a resize of the code is seen at the next call.
TEST_F(BlockCalls, TheHandlerTableIsLookedAtAgainAfterAReloadOrAResize) {
    AddCoded("Tab", 84, MessageCallCode(5, {{1, kRecordSlot}, {3, kRecordSlot}, {4, kRecordSlot}}));
    Read();
    CBlock* b = Place("Tab");
    CVocab* type = Type("Tab");
    Handle code = type->Res(kVocabMCOD);
    gSimulation = true;
    ASSERT_EQ(b->LoadMod(0), 0);
    const auto delivered = [&](int16_t message) {
        gCalls.clear();
        b->CallMod(message, true, false);
        return gCalls.size() == 1;
    };
    EXPECT_TRUE(delivered(4));
    EXPECT_TRUE(delivered(3));

    // Reloaded with other code in the same block, of the same size: entry 2 now leads
    // back into the stub, which ends the table there.
    const Ptr block = *code;
    const Size size = GetHandleSize(code);
    int32_t entry2, entry4;
    std::memcpy(&entry2, *code + kEntryStubLength + 8, 4);
    std::memcpy(&entry4, *code + kEntryStubLength + 16, 4);
    type->MCODUnload(true);
    const int32_t intoTheStub = 0;
    std::memcpy(*code + kEntryStubLength + 8, &intoTheStub, 4);
    ASSERT_EQ(type->MCODLoad(0), 0);
    ASSERT_EQ(*code, block);
    ASSERT_EQ(GetHandleSize(code), size);
    EXPECT_FALSE(delivered(4));
    EXPECT_FALSE(delivered(3));
    EXPECT_TRUE(delivered(1));

    // Put back, then cut short before the handler of message 4: the table ends before it.
    type->MCODUnload(true);
    std::memcpy(*code + kEntryStubLength + 8, &entry2, 4);
    ASSERT_EQ(type->MCODLoad(0), 0);
    EXPECT_TRUE(delivered(4));
    SetHandleSize(code, kEntryStubLength + entry4);
    ASSERT_EQ(MemError(), noErr);
    ASSERT_EQ(*code, block);   // locked: shrunk where it stands
    EXPECT_FALSE(delivered(4));
    EXPECT_TRUE(delivered(3));

    gSimulation = false;
    b->UnloadMod(true);
    b->Dispose();
}

TEST_F(BlockCalls, NestedCallsRestoreTheGlobals) {
    AddCoded("Outer", 84, MessageCallCode(10, {{1, kNestSlot}}));
    AddCoded("Inner", 84, MessageCallCode(10, {{2, kRecordSlot}, {3, kFailSlot}}));
    Read();
    CBlock* a = Place("Outer");
    CBlock* b = Place("Inner");
    gNestTarget = b;
    gNestMessage = 2;
    myEveryRa3 = 0;
    myEveryRa4 = 0x2222;
    saveReturn = 0x3333;
    EXPECT_FALSE(a->CallMod(1, false, true));
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].block, b);
    EXPECT_EQ(gCalls[0].context, arena::AddressOf(b->BlockContext()));
    ASSERT_EQ(gAfterNest.size(), 1u);
    EXPECT_EQ(gAfterNest[0].ra4, arena::AddressOf(a->BlockContext()));   // back to the outer block's
    EXPECT_EQ(gAfterNest[0].ra3, GlobalsAddress());
    EXPECT_EQ(myEveryRa3, 0u);
    EXPECT_EQ(myEveryRa4, 0x2222u);
    EXPECT_EQ(saveReturn, 0x3333u);
    EXPECT_FALSE(gInBlock);
    EXPECT_EQ(a->executing, 0);

    // A failure caught in the nested call makes the outer call's result true as well.
    gNestMessage = 3;
    gAfterNest.clear();
    EXPECT_TRUE(a->CallMod(1, false, true));
    ASSERT_EQ(gAfterNest.size(), 1u);
    EXPECT_TRUE(gAfterNest[0].result);
    EXPECT_EQ(myEveryRa4, 0x2222u);
    a->Dispose();
    b->Dispose();
}

TEST_F(BlockCalls, FailureOutsideARunIsReturnedInsideARunPassesOn) {
    AddCoded("Fails", 84, MessageCallCode(10, {{3, kFailSlot}}));
    Read();
    CBlock* b = Place("Fails");
    Handle code = Type("Fails")->Res(kVocabMCOD);
    gInBlock = false;
    b->currentMessage = -1;
    EXPECT_TRUE(b->CallMod(3, false, true));
    EXPECT_EQ(globalError, 1);
    EXPECT_FALSE(gInBlock);
    EXPECT_EQ(b->executing, 0);
    EXPECT_EQ(b->currentMessage, -1);
    EXPECT_EQ(b->loadCount, 0);
    EXPECT_EQ(HGetState(code) & kHandleLockedBit, 0);   // the code was unloaded

    // During a run the run loop has loaded the code and handles the failure itself.
    gSimulation = true;
    ASSERT_EQ(b->LoadMod(0), 0);
    EXPECT_NE(testsupport::FailureOf([&] { b->CallMod(3, true, true); }), 0);
    gSimulation = false;
    b->UnloadMod(true);
    b->Dispose();
}

TEST_F(BlockCalls, StepSizeKeepsTheSmallestPositiveProposal) {
    AddCoded("Step", 84, MessageCallCode(10, {{STEPSIZE, kStepSlot}}));
    Read();
    CBlock* b = Place("Step");
    gSimulation = true;
    b->LoadMod(0);
    struct Case { double proposed; double smallest; };
    const Case cases[] = {{0.5, 0.5}, {2.0, 1.0}, {0.0, 1.0}, {-1.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposed);
        double smallest = 1.0;
        gProposedStep = c.proposed;
        globals.NUMSTEPS = 10;
        b->DoStepSizeMsg(1.0, &smallest);
        EXPECT_EQ(smallest, c.smallest);
        EXPECT_EQ(globals.NUMSTEPS, 10);
    }
    gSimulation = false;
    b->UnloadMod(true);
    b->Dispose();
}

TEST_F(BlockCalls, RunTimeErrorsNameTheBlockAndEndItsCall) {
    const int16_t program = OpenResFileAtPath(testsupport::ProgramResourcePath(), 1);
    ASSERT_GT(program, 0);
    InstallRuntimeErrorReporting();
    SetSlotTarget(kRecordSlot, UndefinedAddress());   // run-time error 2
    AddCoded("Faulty", 84, MessageCallCode(10, {{CHECKDATA, kRecordSlot}}));
    Read();
    CBlock* b = Place("Faulty");
    dialogs::ClearAlertLog();
    EXPECT_TRUE(b->CallMod(CHECKDATA, false, true));
    EXPECT_FALSE(gInBlock);
    const std::string shown = testsupport::LastAlertText();
    EXPECT_NE(shown.find("[0]Faulty"), std::string::npos) << shown;
    EXPECT_NE(shown.find("CHECKDATA"), std::string::npos) << shown;
    EXPECT_EQ(gAbortedBlock, b);
    b->Dispose();
    EXPECT_EQ(gAbortedBlock, nullptr);
    machine::SetErrorReporter(nullptr);
    ResetErrorAlertContext();
    CloseResFile(program);
}

int64_t gClock = 0;

TEST_F(BlockCalls, RunCallsPollWhenTheCountdownRunsOutAndAreProfiled) {
    AddCoded("Run", 84, MessageCallCode(10, {{SIMULATE, kRecordSlot}}));
    Read();
    CBlock* b = Place("Run");
    // A clock that moves on by 10 at every reading.
    class SteppingClock : public BlockCallApplication {
    public:
        int64_t ProfileGetTime() override { return gClock += 10; }
    } application;
    SetBlockCallApplication(application);
    gSimulation = true;
    b->LoadMod(0);
    globals.abortCountdown = 1;
    b->CallMod(SIMULATE, true, true);
    EXPECT_EQ(globals.abortCountdown, 0);   // no poll yet
    b->CallMod(SIMULATE, true, true);
    EXPECT_GT(globals.abortCountdown, 0);   // the poll loaded the countdown afresh

    double times[4] = {};
    profile = times;
    totalIndex = 3;
    gUseProfile = true;
    deep = 0;
    b->CallMod(SIMULATE, true, true);
    EXPECT_EQ(times[b->globalIndex - 1], 10.0);
    EXPECT_EQ(times[3], 10.0);
    EXPECT_EQ(deep, 0);
    // At the depth bound a call is not profiled.
    deep = kProfileDepth - 1;
    b->CallMod(SIMULATE, true, true);
    EXPECT_EQ(times[3], 10.0);
    EXPECT_EQ(deep, kProfileDepth - 1);
    deep = 0;
    EXPECT_EQ(gCalls.size(), 4u);
    gSimulation = false;
    b->UnloadMod(true);
    b->Dispose();
}

// A message whose entry leads to the code generator's handler of unhandled messages
// (mov eax, 0; ret) is polled for as any handled one, but no block code runs: in a run and
// out of one, by CallMod and by a phase pass's resolved call, which leaves the block's state
// as the whole call gives it back.
TEST_F(BlockCalls, AMessageReachingTheEmptyHandlerIsPolledForButNotEntered) {
    AddCoded("Some", 84, MessageCallCode(10, {{SIMULATE, kRecordSlot}}));
    Read();
    CBlock* b = Place("Some");
    Handle code = Type("Some")->Res(kVocabMCOD);
    gSimulation = true;
    ASSERT_EQ(b->LoadMod(0), 0);
    EXPECT_TRUE(HandlerIsEmpty(code, INITSIM));
    EXPECT_FALSE(HandlerIsEmpty(code, SIMULATE));
    {
        // A damaged table entry that leads far before the code: no byte outside it is read.
        char* entry = *code + kEntryStubLength + 4 * INITSIM;
        int32_t kept;
        std::memcpy(&kept, entry, 4);
        const int32_t far = INT32_MIN;
        std::memcpy(entry, &far, 4);
        EXPECT_FALSE(HandlerIsEmpty(code, INITSIM));
        std::memcpy(entry, &kept, 4);
    }
    {
        // Where each message leads, kept for the load: a table changed under a later load (a
        // block type compiled again) is read again.
        const uint32_t load = Type("Some")->codeLoad;
        EXPECT_EQ(ReachOf(code, INITSIM, load), HandlerReach::kEmpty);
        EXPECT_EQ(ReachOf(code, SIMULATE, load), HandlerReach::kHandler);
        EXPECT_EQ(ReachOf(code, 10, load), HandlerReach::kNone);   // past the table
        EXPECT_EQ(ReachOf(code, -1, load), HandlerReach::kNone);
        char* entry = *code + kEntryStubLength + 4 * INITSIM;
        int32_t kept;
        std::memcpy(&kept, entry, 4);
        std::memcpy(entry, *code + kEntryStubLength + 4 * SIMULATE, 4);
        EXPECT_EQ(ReachOf(code, INITSIM, load + 1), HandlerReach::kHandler);
        std::memcpy(entry, &kept, 4);
        EXPECT_EQ(ReachOf(code, INITSIM, load + 2), HandlerReach::kEmpty);
    }
    const auto instructions = [] { return machine::Machine::Get().InstructionCount(); };
    const auto call = [&](const char* way, int16_t message) {
        SCOPED_TRACE(way);
        globals.abortCountdown = 5;
        messageCount = 7;
        const uint64_t before = instructions();
        if (std::string(way) == "resolved") {
            const BlockCallWords words = BlockCallWords::Now();
            machine::EntryStretch entries;
            EXPECT_FALSE(CallPhaseResolved(b, message, words, entries));
        } else {
            EXPECT_FALSE(b->CallMod(message, std::string(way) == "in a run", true));
        }
        if (std::string(way) != "out of a run") EXPECT_EQ(globals.abortCountdown, 4);
        EXPECT_FALSE(gInBlock);
        EXPECT_EQ(b->currentMessage, -1);
        EXPECT_EQ(b->executing, 0);
        EXPECT_EQ(messageCount, 0);
        return instructions() - before;
    };
    for (const char* way : {"in a run", "out of a run", "resolved"}) {
        gCalls.clear();
        EXPECT_EQ(call(way, INITSIM), 0u);
        EXPECT_GT(call(way, SIMULATE), 0u);
        EXPECT_EQ(gCalls.size(), 1u);
    }
    // Where the countdown runs out, the call polls all the same.
    globals.abortCountdown = 0;
    {
        const BlockCallWords words = BlockCallWords::Now();
        machine::EntryStretch entries;
        EXPECT_FALSE(CallPhaseResolved(b, INITSIM, words, entries));
    }
    EXPECT_GT(globals.abortCountdown, 0);
    gSimulation = false;
    b->UnloadMod(true);
    b->Dispose();
}

}  // namespace

namespace {

TEST_F(BlockCalls, TheContextFollowsItsHandle) {
    AddCoded("Ctx", 84, MessageCallCode(10, {{1, kRecordSlot}}));
    Read();
    CBlock* b = Place("Ctx");
    Handle data0 = b->DataHandle(0);
    ASSERT_NE(data0, nullptr);
    auto contextSeen = [&] {
        gCalls.clear();
        EXPECT_FALSE(b->CallMod(1, false, true));
        return gCalls.size() == 1 ? gCalls[0].context : 0u;
    };
    EXPECT_EQ(contextSeen(), arena::AddressOf(*data0));

    // Grown well past its neighbours, the block context moves: the call sees it there.
    const Ptr before = *data0;
    void* neighbour = arena::Allocate(16, true);   // no room to grow where it stands
    SetHandleSize(data0, GetHandleSize(data0) + 256 * 1024);
    ASSERT_EQ(MemError(), noErr);
    ASSERT_NE(*data0, before);
    EXPECT_EQ(contextSeen(), arena::AddressOf(*data0));

    // Another handle in the same place: its block, not the old one's.
    Handle copy = data0;
    ASSERT_EQ(HandToHand(&copy), noErr);
    reinterpret_cast<uint32_t*>(*b->dataHandles)[0] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(copy));
    DisposeHandle(data0);
    EXPECT_EQ(contextSeen(), arena::AddressOf(*copy));
    arena::Free(neighbour);
    b->Dispose();
}

}  // namespace

namespace {

// Cleaning a block's code data clears the (address, size) pair of each variable without a
// handle and leaves a variable's with one as it was; a pair past the context's end is not
// written at all.
TEST_F(BlockCalls, CleaningClearsThePairsOfVariablesWithoutAHandle) {
    BlockTypeDescription s;
    s.name = "Vars";
    s.variables = 4;
    s.items = {{5, 1, "V"}};
    s.code = MessageCallCode(5, {{1, kRecordSlot}});
    AddType(s);
    Read();
    CBlock* b = Place("Vars");
    ASSERT_EQ(b->numVars, 4);
    ASSERT_NE(b->DataHandle(0), nullptr);
    // Variable 1 has a handle of its own; 2 and 3 none.
    auto* handles = reinterpret_cast<uint32_t*>(*b->dataHandles);
    for (int i = 2; i < 4; ++i) {
        if (Handle h = b->DataHandle(i)) DisposeHandle(h);
        handles[i] = 0;
    }
    if (b->DataHandle(1) == nullptr) {
        Handle own = NewHandle(24);
        ASSERT_NE(own, nullptr);
        handles[1] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(own));
    }
    Handle data0 = b->DataHandle(0);
    const auto pair = [&](int i) {
        return std::pair{parm::Get32(*data0, kData0Fixed + 8 * i), parm::Get32(*data0, kData0Fixed + 8 * i + 4)};
    };
    const auto stale = [&](int i) {
        parm::Put32(*data0, kData0Fixed + 8 * i, 0x1234 + i);
        parm::Put32(*data0, kData0Fixed + 8 * i + 4, 0x40 + i);
    };

    for (int i = 1; i < 4; ++i) stale(i);
    b->simulateFlag = 0;
    b->messageGuard = 1;
    b->CleanMod();
    EXPECT_EQ(b->simulateFlag, 1);
    EXPECT_EQ(b->messageGuard, 0);
    EXPECT_EQ(pair(1), std::pair(0x1234 + 1, 0x40 + 1));
    EXPECT_EQ(pair(2), std::pair(0, 0));
    EXPECT_EQ(pair(3), std::pair(0, 0));

    // Cut to end inside variable 3's pair: 2 is cleared, the 4 bytes left of 3 are not.
    for (int i = 1; i < 4; ++i) stale(i);
    SetHandleSize(data0, kData0Fixed + 8 * 3 + 4);
    ASSERT_EQ(MemError(), noErr);
    b->CleanMod();
    EXPECT_EQ(pair(2), std::pair(0, 0));
    EXPECT_EQ(parm::Get32(*data0, kData0Fixed + 8 * 3), 0x1234 + 3);

    b->Dispose();
}

}  // namespace
