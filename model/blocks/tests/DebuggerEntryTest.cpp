// model/blocks/tests/DebuggerEntryTest.cpp
// Block code compiled with debugging: the debugger's call stack records, the stepping
// requests around calls and returns, the stops at the last point, the calls that are
// ignored, the breakpoint function, and compiled code that runs the same with and
// without debugging.
#include "model/blocks/DebuggerEntry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "blockcall/BlockMessages.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/Trampoline.h"
#include "blockcall/math/RealMath.h"
#include "devtools/compiler/Prototypes.h"
#include "devtools/driver/tests/RunBlock.h"
#include "framework/core/CFastStack.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "machine/HostCall.h"
#include "machine/Machine.h"
#include "machine/RunUnit.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/BlockDebugging.h"
#include "model/blocks/CBreakPointList.h"
#include "model/blocks/DebuggedEntries.h"
#include "model/blocks/DebuggedEntries.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "model/blocktypes/CVocab.h"
#include "toolbox/memory/Arena.h"
#include "model/blocks/ResolvedBlockCall.h"
#include "model/blocktypes/BlockHeader.h"
#include "model/run/ResolvedCalls.h"
#include "model/run/SimulateRun.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/DebuggerWindows.h"
#include "model/worksheet/ModelDocuments.h"
#include "shell/ErrorAlert.h"
#include "shell/ErrorState.h"
#include "testsupport/ProgramResources.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t K(int32_t kind, int32_t line) { return (kind << kDebugKindShift) | line; }

// The model's debugger window: each stop is recorded and ends at once, as if the user
// had chosen the command in `resume` (0 leaves the request as the window set it).
class StopLog : public DebuggerWindows {
public:
    CObject* NewDebuggerWindow(CWorkSht*) override {
        if (!hasWindow) return nullptr;
        auto* window = new CList;
        window->IList();
        return window;
    }
    void ShowStep(CObject*, const DebugStop& stop) override {
        stops.push_back({stop.frame, stop.block, stop.line, stop.include});
        blockWords.emplace_back(stop.block != nullptr ? stop.block->currentMessage : -2,
                                stop.block != nullptr ? stop.block->executing : 2);
        if (atStop) atStop(stop);
        if (resume != 0) ResumeDebugger(resume);
    }
    struct Stop {
        int32_t frame;
        CBlock* block;
        int32_t line, include;
        bool operator==(const Stop&) const = default;
    };
    bool hasWindow = true;
    int32_t resume = 0;
    std::function<void(const DebugStop&)> atStop;   // what the user does while stopped
    std::vector<Stop> stops;
    std::vector<std::pair<int16_t, uint8_t>> blockWords;   // the stopped block's message and executing flag
};

class DebuggerEntry : public testsupport::ProgramResourcesFirst, public blocktest::BlockFixture {
protected:
    void SetUp() override {
        ASSERT_GT(program, 0);
        BlockFixture::SetUp();
        SetDebuggerWindows(windows_);
        gActiveModelWorkSht = ws_;
        gDebugState = 0;
        gStopDebugging = 0;
        ClearLastDebuggerPoint();
    }
    void TearDown() override {
        for (CBlock* b : placed_) b->Dispose();
        myEveryRa4 = 0;
        gInBlock = false;
        gActiveModelWorkSht = nullptr;
        gDebugState = 0;
        gStopDebugging = 0;
        ClearLastDebuggerPoint();
        RemoveRuntimeErrorReporting();
        ResetDebuggerWindows();
        BlockFixture::TearDown();
    }
    // No statement has recorded a last point.
    static void ClearLastDebuggerPoint() {
        gDebuggerLastBlock = nullptr;
        gDebuggerLastLineNum = gDebuggerLastIncludeIndex = gDebuggerLastFramePointer = 0;
        gDebuggerLastStackNumItems = 0;
    }
    // Compiles `source` with debugging into `code` (against the program's own system
    // functions when `programPrototypes`), declares it as "Traced", places a block of it and
    // reports run-time errors as a run does; null when it does not compile.
    CBlock* PlaceDebugged(const std::string& source, vorl::CompiledBlock& code, bool programPrototypes = false) {
        if (!CompileSource(source, true, code, programPrototypes)) return nullptr;
        Declare("Traced", source, &code);
        Read();
        CBlock* block = PlaceType("Traced", true);
        BindJumpTables();
        InstallRuntimeErrorReporting();
        return block;
    }
    // Compiles `source` into `code`, with debugging as asked (against the program's own
    // system functions when `programPrototypes`); false when it does not compile.
    static bool CompileSource(const std::string& source, bool debugging, vorl::CompiledBlock& code,
                              bool programPrototypes) {
        BindJumpTables();
        vorl::BlockSource src;
        src.text = reinterpret_cast<const unsigned char*>(source.data());
        src.size = static_cast<int32_t>(source.size());
        src.debugging = debugging;
        vorl::CompileErrorReport error;
        const Handle prototypes = vorl::gPrototypeTable;
        if (programPrototypes) vorl::gPrototypeTable = vorl::LoadPrototypeTable();
        const int32_t errors =
            !programPrototypes || vorl::gPrototypeTable != nullptr ? vorl::Compile(src, code, &error) : -1;
        if (programPrototypes) {
            DisposeHandle(vorl::gPrototypeTable);
            vorl::gPrototypeTable = prototypes;
        }
        if (errors != 0) ADD_FAILURE() << "does not compile: " << error.message;
        return errors == 0;
    }
    // A block type with its source (none when `source` is empty) and its code and debug
    // information when given.
    void Declare(const std::string& name, const std::string& source, const vorl::CompiledBlock* compiled = nullptr) {
        blocktest::BlockTypeDescription s;
        s.name = name;
        if (compiled != nullptr) {
            s.variables = compiled->numDataHandles;
            s.staticSize = compiled->dataSize - vorl::test::kFirstStatic;
            const auto* p = reinterpret_cast<const uint8_t*>(*compiled->code);
            s.code.assign(p, p + GetHandleSize(compiled->code));
        }
        AddType(s);
        if (!source.empty()) lib_.Add('VORL', name, Bytes(source.begin(), source.end()));
        if (compiled != nullptr && compiled->dbug != nullptr) {   // as a library keeps it with the code
            const auto* p = reinterpret_cast<const uint8_t*>(*compiled->dbug);
            lib_.Add('DBUG', name, Bytes(p, p + GetHandleSize(compiled->dbug)));
        }
    }
    // A block of a declared type (after Read), the header's debugging flag as asked.
    CBlock* PlaceType(const std::string& name, bool debugging) {
        CBlock* block = Place(name);
        Handle header = block->itsVocab->blockHeader;
        if (GetHandleSize(header) > parm::kDebugCode) (*header)[parm::kDebugCode] = debugging ? 1 : 0;
        placed_.push_back(block);
        return block;
    }
    // The block's code is running a message, as the block call makes it.
    void Running(CBlock* block, int16_t message = SIMULATE) {
        block->currentMessage = message;
        myEveryRa4 = block->ContextAddress();
        gInBlock = true;
    }
    // Runs `way(seen, translated, pass)` interpreted and then translated, `passes` times each
    // (a later pass enters with the record armed and the code made into units), each pass
    // seeing afresh, and expects both ways' last passes to have seen the same. Translating is
    // on again after.
    template <typename Seen, typename Way>
    void ExpectTheSameBothWays(int passes, Way way) {
        machine::Machine& m = machine::Machine::Get();
        Seen seen[2];
        for (const bool translated : {false, true}) {
            SCOPED_TRACE(translated ? "translated" : "interpreted");
            m.SetTranslating(translated);
            Seen& s = seen[translated ? 1 : 0];
            for (int pass = 0; pass < passes; ++pass) {
                SCOPED_TRACE(pass);
                s = Seen{};
                way(s, translated, pass);
            }
        }
        EXPECT_EQ(seen[1], seen[0]);
        m.SetTranslating(true);
    }
    // One way of a case of a run's steps made ready: the machine translating and making units
    // for runs or not, the block's statics cleared, the breakpoints as `before` lists them, each
    // stop resumed with `resume` and the debugger's stack kept at it in `stacks`, and the
    // debugger, its last point and the time as a run finds them.
    void BeginWay(bool translated, bool runUnits, CBlock* block, int32_t statics, CBreakPointList& list,
                  const std::function<void()>& before, int32_t resume, std::vector<std::vector<int32_t>>& stacks) {
        machine::Machine::Get().SetTranslating(translated);
        machine::gRunUnits = runUnits;
        std::memset(block->BlockContext() + vorl::test::kFirstStatic, 0, static_cast<size_t>(statics));
        list.DisposeItems();
        if (before) before();
        windows_.stops.clear();
        windows_.resume = resume;
        windows_.atStop = [this, &stacks](const DebugStop&) { stacks.push_back(StackWords()); };
        gDebugState = kDebugRunToBreakpoint;
        gStopDebugging = 0;
        ClearLastDebuggerPoint();
        globals.CURRENTTIME = 0;
    }
    // What one way of a case of a run's steps showed: the lines stopped at, the debugger's
    // stack at each, its last point and count, the block's statics after the steps and, where
    // translated, the instructions they took.
    struct WaySeen {
        std::vector<int32_t> lines;
        std::vector<std::vector<int32_t>> stacks;
        int32_t lastLine = 0, lastCount = 0;
        std::vector<uint8_t> statics;
        uint64_t instructions = 0;
        bool operator==(const WaySeen&) const = default;
    };
    // The way's steps over, counted from `before`: what they showed, into `s`.
    void EndWay(WaySeen& s, bool translated, uint64_t before, CBlock* block, int32_t statics) {
        s.instructions = translated ? machine::Machine::Get().InstructionCount() - before : 0;
        windows_.atStop = nullptr;
        for (const auto& stop : windows_.stops) s.lines.push_back(stop.line);
        s.lastLine = gDebuggerLastLineNum;
        s.lastCount = gDebuggerLastStackNumItems;
        const auto* p = reinterpret_cast<const uint8_t*>(block->BlockContext() + vorl::test::kFirstStatic);
        s.statics.assign(p, p + statics);
    }
    // Every case's ways over: the calls' order gone, the machine as it was, the block's code
    // unloaded and the model's documents as before the test.
    void EndWays(CList* order, bool runUnits, CBlock* block, vorl::CompiledBlock& code) {
        order->Dispose();
        machine::gRunUnits = runUnits;
        block->UnloadMod(false);
        machine::Machine::Get().SetTranslating(true);
        code.Dispose();
        ResetModelDocuments();
    }
    std::vector<int32_t> StackWords() const {
        std::vector<int32_t> words;
        CFastStack* stack = ws_->blockCallStack;
        for (int32_t d = stack->GetNumItems(); d >= 1; --d)
            words.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(stack->TopOfStack(d))));
        return words;
    }
    // The stack's words back to the last count a statement saw, where it is empty: what the
    // abort alert's Debug between block calls shows.
    std::vector<int32_t> KeptWords() const {
        CFastStack* stack = ws_->blockCallStack;
        const int32_t n = stack->GetNumItems();
        if (n != 0) return {};
        stack->numItems = gDebuggerLastStackNumItems;
        std::vector<int32_t> words = StackWords();
        stack->numItems = n;
        return words;
    }
    // What the stops of one SIMULATE call of `block` show: the stack at each and their lines.
    struct StopsSeen {
        std::vector<std::vector<int32_t>> stacks;
        std::vector<int32_t> lines;
        bool operator==(const StopsSeen&) const = default;
    };
    // That call, from running to a breakpoint, with the error prompt's Debug pressed at any
    // error; the mark that a system function ran directly starts clear.
    void CallOpeningTheDebuggerAtErrors(CBlock* block, StopsSeen& s) {
        windows_.stops.clear();
        dialogs::ClearAlertLog();
        windows_.atStop = [&](const DebugStop&) { s.stacks.push_back(StackWords()); };
        gDebugState = kDebugRunToBreakpoint;
        gStopDebugging = 0;
        machine::Machine::Get().FastFormsRan() = 0;
        dialogs::QueueAlertAnswer(kErrorItemOpenDebugger);
        block->CallMod(SIMULATE, false, true);
        windows_.atStop = nullptr;
        for (const auto& stop : windows_.stops) s.lines.push_back(stop.line);
    }
    // One SIMULATE call of `block` from running to a breakpoint, with no error: the lines it
    // stopped at and the debugger's last point after it go into `s`.
    template <typename Seen>
    void CallRunningToBreakpoints(CBlock* block, Seen& s) {
        gDebugState = kDebugRunToBreakpoint;
        gStopDebugging = 0;
        EXPECT_FALSE(block->CallMod(SIMULATE, false, true));
        windows_.atStop = nullptr;
        for (const auto& stop : windows_.stops) s.lines.push_back(stop.line);
        s.lastLine = gDebuggerLastLineNum;
        s.lastCount = gDebuggerLastStackNumItems;
    }

    StopLog windows_;
    std::vector<CBlock*> placed_;
};

TEST_F(DebuggerEntry, FrameAndCallRecordsAreFourWordsInPushOrder) {
    Declare("Traced", "on simulate {}");
    Read();
    CBlock* block = PlaceType("Traced", true);
    block->globalIndex = 7;
    Running(block);
    DebuggerCall(K(kDebugFunctionEntry, 12), 0, 0x5000);
    DebuggerCall(K(kDebugStatement, 13), 0, 0x5000);
    EXPECT_EQ(gDebuggerLastStackNumItems, 4);
    gDebugState = kDebugStepOut;
    DebuggerCall(K(kDebugBeforeCall, 14), 2, 0x5000);
    EXPECT_EQ(StackWords(), (std::vector<int32_t>{7, 0x5000000C, 0, 0x5000, 7, 0x4000000E, 2, 0x5000}));
    EXPECT_EQ(gDebugState, kDebugRunToReturn);
    // The callee's statement records the last point with the stack's count.
    DebuggerCall(K(kDebugFunctionEntry, 30), 1, 0x4F00);
    DebuggerCall(K(kDebugStatement, 31), 1, 0x4F00);
    EXPECT_EQ(gDebuggerLastBlock, block);
    EXPECT_EQ(gDebuggerLastLineNum, 31);
    EXPECT_EQ(gDebuggerLastIncludeIndex, 1);
    EXPECT_EQ(gDebuggerLastFramePointer, 0x4F00);
    EXPECT_EQ(gDebuggerLastStackNumItems, 12);
    // The return takes off the callee's frame record and the call record.
    DebuggerCall(K(kDebugAfterCall, 14), 2, 0x5000);
    EXPECT_EQ(StackWords(), (std::vector<int32_t>{7, 0x5000000C, 0, 0x5000}));
    EXPECT_EQ(gDebugState, kDebugStepOut);   // the call made meanwhile gives Step Out back
    EXPECT_TRUE(windows_.stops.empty());
}

// The request after each call of a sequence: kinds 1 and 2 around callees that do or do
// not push a frame record, and commands given while the code is inside the callee.
TEST_F(DebuggerEntry, RequestsAcrossCallsAndReturns) {
    struct Step {
        int32_t kind;
        int32_t setBefore;   // -1: the request is left as it is
        int32_t expected;
    };
    struct Case {
        const char* name;
        int32_t start;
        std::vector<Step> steps;
    };
    const int32_t keep = -1;
    const Case cases[] = {
        {"step over a call", kDebugStep,
         {{kDebugBeforeCall, keep, kDebugRunToReturn}, {kDebugFunctionEntry, keep, kDebugRunToReturn},
          {kDebugAfterCall, keep, kDebugStep}}},
        {"step into a call", kDebugStepInto,
         {{kDebugBeforeCall, keep, kDebugStep}, {kDebugFunctionEntry, keep, kDebugStep},
          {kDebugAfterCall, keep, kDebugStep}}},
        {"step into, continued inside", kDebugStepInto,
         {{kDebugBeforeCall, keep, kDebugStep}, {kDebugAfterCall, kDebugRunToBreakpoint, kDebugStepInto}}},
        {"step out across a nested call", kDebugRunToBreakpoint,
         {{kDebugBeforeCall, keep, kDebugRunToBreakpoint},
          {kDebugFunctionEntry, keep, kDebugRunToBreakpoint},
          {kDebugBeforeCall, kDebugStepOut, kDebugRunToReturn},
          {kDebugFunctionEntry, keep, kDebugRunToReturn},
          {kDebugAfterCall, keep, kDebugStepOut},
          {kDebugAfterCall, keep, kDebugStep}}},
        {"continue survives returns", kDebugStep,
         {{kDebugBeforeCall, keep, kDebugRunToReturn},
          {kDebugFunctionEntry, keep, kDebugRunToReturn},
          {kDebugBeforeCall, kDebugStep, kDebugRunToReturn},
          {kDebugAfterCall, kDebugContinue, kDebugContinue},
          {kDebugAfterCall, keep, kDebugContinue}}},
        {"a return with nothing on the stack", kDebugStepInto, {{kDebugAfterCall, keep, kDebugRunToBreakpoint}}},
        {"a stepped return with nothing on the stack", kDebugStep, {{kDebugAfterCall, keep, kDebugStep}}},
    };
    Declare("Traced", "on simulate {}");
    Read();
    CBlock* block = PlaceType("Traced", true);
    Running(block);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ws_->blockCallStack->numItems = 0;
        gDebugState = c.start;
        int32_t line = 10;
        for (const Step& s : c.steps) {
            if (s.setBefore != keep) gDebugState = s.setBefore;
            DebuggerCall(K(s.kind, ++line), 0, 0x6000);
            EXPECT_EQ(gDebugState, s.expected) << "at line " << line;
            EXPECT_EQ(ws_->blockCallStack->GetNumItems() % kDebugRecordWords, 0);
        }
        EXPECT_TRUE(windows_.stops.empty());   // no statement call came
    }
}

TEST_F(DebuggerEntry, StatementsStopOnStepRequestsAtTheLastPoint) {
    Declare("Traced", "on simulate {}");
    Read();
    CBlock* block = PlaceType("Traced", true);
    Running(block);
    struct Case {
        int32_t request;
        bool stops;
    };
    for (const Case& c : {Case{kDebugRunToBreakpoint, false}, Case{kDebugRunToReturn, false}, Case{kDebugStep, true},
                          Case{kDebugStepInto, true}, Case{kDebugStepOut, false}, Case{kDebugContinue, false}}) {
        SCOPED_TRACE(c.request);
        windows_.stops.clear();
        gDebugState = c.request;
        DebuggerCall(K(kDebugStatement, 21), 3, 0x7000);
        if (c.stops)
            EXPECT_EQ(windows_.stops, (std::vector<StopLog::Stop>{{0x7000, block, 21, 3}}));
        else
            EXPECT_TRUE(windows_.stops.empty());
    }
    EXPECT_NE(ws_->debuggerWindow, nullptr);   // opened by the first stop
    // Without a debugger window the code goes on, the last point kept.
    ws_->HideDebugger();
    windows_.hasWindow = false;
    windows_.stops.clear();
    gDebugState = kDebugStep;
    DebuggerCall(K(kDebugStatement, 22), 0, 0x7000);
    EXPECT_TRUE(windows_.stops.empty());
    EXPECT_EQ(gDebuggerLastLineNum, 22);
}

// Calls that do nothing: no record, no last point, no stop.
TEST_F(DebuggerEntry, CallsThatAreIgnored) {
    Declare("Traced", "on simulate {}");
    Declare("Saved", "");
    Read();
    CBlock* withSource = PlaceType("Traced", true);
    CBlock* noSource = PlaceType("Saved", true);
    struct Case {
        const char* name;
        CBlock* block;
        int16_t message;
        int16_t stopDebugging;
        bool model;
    };
    const Case cases[] = {
        {"no source", noSource, SIMULATE, 0, true},
        {"reading the block", withSource, BLOCKREAD, 0, true},
        {"the debugger is quiet", withSource, SIMULATE, 3, true},
        {"no active model", withSource, SIMULATE, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Running(c.block, c.message);
        gStopDebugging = c.stopDebugging;
        gActiveModelWorkSht = c.model ? ws_ : nullptr;
        gDebugState = kDebugStepInto;
        gDebuggerLastLineNum = 0;
        DebuggerCall(K(kDebugFunctionEntry, 5), 0, 0x100);
        DebuggerCall(K(kDebugStatement, 6), 0, 0x100);
        DebuggerCall(K(kDebugBeforeCall, 7), 0, 0x100);
        EXPECT_EQ(ws_->blockCallStack->GetNumItems(), 0);
        EXPECT_EQ(gDebuggerLastLineNum, 0);
        EXPECT_EQ(gDebugState, kDebugStepInto);
        EXPECT_TRUE(windows_.stops.empty());
    }
    // No block code runs.
    gActiveModelWorkSht = ws_;
    gStopDebugging = 0;
    myEveryRa4 = 0;
    DebuggerCall(K(kDebugStatement, 6), 0, 0x100);
    EXPECT_EQ(gDebuggerLastLineNum, 0);
}

struct DebuggerEntryOneModel : ModelDocuments {
    CBreakPointList* BreakpointsOf(CObject*, Boolean) override { return list.get(); }
    std::shared_ptr<CBreakPointList> list = NewModelBreakpoints();
};

// What a debugger call may change.
struct DebugTrace {
    std::vector<int32_t> stack;
    int32_t request, line, include, frame, stackCount;
    CBlock* block;
    size_t stops;
    bool operator==(const DebugTrace&) const = default;
};

// Translated code's short way: where it answers true it did just what DebuggerCall does;
// where the code may stop, or the call stack would grow, it changes nothing and leaves
// the call to DebuggerCall.
TEST_F(DebuggerEntry, TheShortWayDoesWhatTheCallDoesOrLeavesItTheCall) {
    DebuggerEntryOneModel model;
    SetModelDocuments(model);
    Declare("Traced", "on simulate {}");
    Read();
    CBlock* block = PlaceType("Traced", true);
    Running(block);
    model.list->AppendBreakpoint(block->globalIndex, 30, 0);
    Handle off = model.list->AppendBreakpoint(block->globalIndex, 31, 0);
    (*off)[breakpoint::kEnabled] = 0;
    Handle never = model.list->AppendBreakpoint(block->globalIndex, 32, 0);   // a condition that fails
    (*never)[breakpoint::kLeft] = 11;
    std::memcpy(*never + breakpoint::kLeft + 1, "CURRENTTIME", 11);
    (*never)[breakpoint::kCompare] = breakpoint::kLess;
    (*never)[breakpoint::kRightKind] = breakpoint::kRightIsLiteral;
    (*never)[breakpoint::kRightLiteral] = 2;
    std::memcpy(*never + breakpoint::kRightLiteral + 1, "-1", 2);
    Handle always = model.list->AppendBreakpoint(block->globalIndex, 33, 0);   // one that holds
    std::memcpy(*always + breakpoint::kLeft, *never + breakpoint::kLeft, breakpoint::kRightLiteral + 3 - breakpoint::kLeft);
    (*always)[breakpoint::kCompare] = breakpoint::kGreater;
    (*always)[breakpoint::kRightKind] = breakpoint::kRightIsLiteral;

    CFastStack* stack = ws_->blockCallStack;
    struct Case {
        const char* name;
        int32_t kind, line, request;
        bool fullStack;   // the stack has no room for another record
        bool shortWay;
    };
    const Case cases[] = {
        {"a statement", kDebugStatement, 20, kDebugRunToBreakpoint, false, true},
        {"a statement stepping over a call", kDebugStatement, 20, kDebugRunToReturn, false, true},
        {"a statement stepping out", kDebugStatement, 20, kDebugStepOut, false, true},
        {"a statement when stepping", kDebugStatement, 20, kDebugStep, false, false},
        {"a statement when stepping in", kDebugStatement, 20, kDebugStepInto, false, false},
        {"a breakpoint", kDebugStatement, 30, kDebugRunToBreakpoint, false, false},
        {"a disabled breakpoint", kDebugStatement, 31, kDebugRunToBreakpoint, false, true},
        {"a breakpoint whose condition fails", kDebugStatement, 32, kDebugRunToBreakpoint, false, true},
        {"a breakpoint whose condition holds", kDebugStatement, 33, kDebugRunToBreakpoint, false, false},
        {"a call", kDebugBeforeCall, 21, kDebugStep, false, true},
        {"a call into", kDebugBeforeCall, 21, kDebugStepInto, false, true},
        {"a function entry", kDebugFunctionEntry, 22, kDebugRunToBreakpoint, false, true},
        {"a return", kDebugAfterCall, 21, kDebugStepOut, false, true},
        {"a call on a full stack", kDebugBeforeCall, 21, kDebugStep, true, false},
        {"a function entry on a full stack", kDebugFunctionEntry, 22, kDebugStep, true, false},
    };
    auto trace = [&] {
        DebugTrace t{{}, gDebugState, gDebuggerLastLineNum, gDebuggerLastIncludeIndex, gDebuggerLastFramePointer,
                     gDebuggerLastStackNumItems, gDebuggerLastBlock, windows_.stops.size()};
        t.stack = StackWords();
        return t;
    };
    auto start = [&](const Case& c) {
        stack->numItems = 0;
        // Two records: a call and the callee's frame.
        for (const int32_t w : {block->globalIndex, K(kDebugRunToReturn >> kDebugKindShift, 9), 0, 0x100,
                                block->globalIndex, K(kDebugFrameRecord, 10), 0, 0xF0})
            stack->Push(reinterpret_cast<void*>(static_cast<intptr_t>(w)));
        if (c.fullStack)
            while (stack->numItems < stack->slots) stack->Push(nullptr);
        else
            while (stack->numItems + kDebugRecordWords > stack->slots) stack->numItems -= kDebugRecordWords;
        gDebugState = c.request;
        ClearLastDebuggerPoint();
        windows_.stops.clear();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c);
        const DebugTrace before = trace();
        const bool done = DebuggerCallWithoutStop(K(c.kind, c.line), 0, 0xF0);
        EXPECT_EQ(done, c.shortWay);
        // Translated code pushes a function entry's record with the frame record's kind and
        // bits as they were told, looking at neither the call's kind nor the return's: under
        // every request the record is armed for, those never become the frame record's.
        const machine::QuickRecord& record = gDebuggedEntries.record;
        EXPECT_EQ(record.pushKindB, static_cast<uint32_t>(kDebugFunctionEntry) << kDebugKindShift);
        EXPECT_EQ(record.pushBitsB, static_cast<uint32_t>(kDebugFrameRecord) << kDebugKindShift);
        EXPECT_NE(record.pushKindA, record.pushKindB);
        EXPECT_NE(record.popKind, record.pushKindB);
        // An armed record's stack and count lie above the machine stack, where the program's
        // globals do not, and apart from the context's word: translated code takes a push or
        // pop to leave the slots' fields and the word as they are.
        if (record.armedCount != ~uint64_t{0}) {
            EXPECT_GE(reinterpret_cast<uintptr_t>(record.pushBase), machine::Stack().high);
            EXPECT_GE(reinterpret_cast<uintptr_t>(record.copyFrom), machine::Stack().high);
            const uintptr_t word = uintptr_t{record.armedEdi} + record.wordAt;
            const auto slots = reinterpret_cast<uintptr_t>(record.pushBase);
            const auto count = reinterpret_cast<uintptr_t>(record.copyFrom);
            EXPECT_TRUE(word + 4 <= slots || word >= slots + sizeof(void*) * static_cast<uint32_t>(record.pushRoom));
            EXPECT_TRUE(word + 4 <= count || word >= count + 4);
            EXPECT_LE(reinterpret_cast<uintptr_t>(&globals) + sizeof(globRec), machine::Stack().low);
        }
        const DebugTrace afterShort = trace();
        start(c);
        DebuggerCall(K(c.kind, c.line), 0, 0xF0);
        const DebugTrace afterCall = trace();
        if (done) {
            EXPECT_EQ(afterShort, afterCall);
            EXPECT_EQ(afterCall.stops, 0u);
        } else {
            EXPECT_EQ(afterShort, before);
        }
    }
    // The stops the short way left to the call.
    start(cases[4]);
    DebuggerCall(K(kDebugStatement, 30), 0, 0xF0);
    EXPECT_EQ(windows_.stops.size(), 1u);
    ResetModelDocuments();
}

// The breakpoints that the statement calls look for follow every change of the lists made
// between two statements: set, turned off and on, deleted, in another include file or
// block, a list replaced or gone.
TEST_F(DebuggerEntry, StatementsFollowTheBreakpointsAsTheyChange) {
    DebuggerEntryOneModel model;
    SetModelDocuments(model);
    Declare("Traced", "on simulate {}");
    Read();
    CBlock* block = PlaceType("Traced", true);
    Running(block);
    const int32_t index = block->globalIndex;
    Handle set = nullptr;
    struct Step {
        const char* what;
        std::function<void()> change;
        bool stops;
    };
    const Step steps[] = {
        {"no breakpoint", [] {}, false},
        {"one set on the line", [&] { set = model.list->AppendBreakpoint(index, 30, 0); }, true},
        {"turned off", [&] { (*set)[breakpoint::kEnabled] = 0; }, false},
        {"turned on", [&] { (*set)[breakpoint::kEnabled] = 1; }, true},
        {"deleted", [&] { model.list->DeleteRecord(1); }, false},
        {"one on the next line", [&] { model.list->AppendBreakpoint(index, 31, 0); }, false},
        {"one in an include file", [&] { model.list->AppendBreakpoint(index, 30, 2); }, false},
        {"one of another block", [&] { model.list->AppendBreakpoint(index + 1, 30, 0); }, false},
        {"a new list with one on the line",
         [&] {
             model.list = NewModelBreakpoints();
             model.list->AppendBreakpoint(index, 30, 0);
         },
         true},
        {"its records freed", [&] { model.list->DisposeItems(); }, false},
        {"one set again", [&] { model.list->AppendBreakpoint(index, 30, 0); }, true},
        {"the list gone", [&] { model.list.reset(); }, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        gDebugState = kDebugRunToBreakpoint;
        windows_.stops.clear();
        EXPECT_EQ(DebuggerCallWithoutStop(K(kDebugStatement, 30), 0, 0xF0), !s.stops);
        DebuggerCall(K(kDebugStatement, 30), 0, 0xF0);
        EXPECT_EQ(windows_.stops.size(), s.stops ? 1u : 0u);
    }
    ResetModelDocuments();
}

// Translated code records a statement in place, without a host call, only while the record
// is armed; a block without a breakpoint of its own has it armed whatever other blocks have.
// A breakpoint turned off keeps it unarmed too: it may be turned on without the list changing.
// The record is armed whatever breakpoints there are; the lines of the block's own, turned
// on or off, in any include, are left to the short way.
TEST_F(DebuggerEntry, TheRecordIsArmedWithTheLinesOfTheBlocksOwnBreakpoints) {
    DebuggerEntryOneModel model;
    SetModelDocuments(model);
    Declare("Traced", "on simulate {}");
    Read();
    CBlock* block = PlaceType("Traced", true);
    Running(block);
    const int32_t index = block->globalIndex;
    struct Case {
        const char* name;
        std::function<void()> set;
        uint64_t stopLines;
    };
    const Case cases[] = {
        {"no breakpoint", [] {}, 0},
        {"one of another block", [&] { model.list->AppendBreakpoint(index + 1, 30, 0); }, 0},
        {"one of its own on another line", [&] { model.list->AppendBreakpoint(index, 31, 0); }, uint64_t{1} << 31},
        {"one of its own turned off",
         [&] { (*model.list->AppendBreakpoint(index, 31, 0))[breakpoint::kEnabled] = 0; },
         uint64_t{1} << 31},
        {"one in an include file it reads", [&] { model.list->AppendBreakpoint(index, 30, 2); }, uint64_t{1} << 30},
        {"two whose lines share a bit, and one more",
         [&] {
             model.list->AppendBreakpoint(index, 5, 0);
             model.list->AppendBreakpoint(index, 69, 0);
             model.list->AppendBreakpoint(index, 63, 0);
         },
         (uint64_t{1} << 5) | (uint64_t{1} << 63)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model.list->DisposeItems();
        c.set();
        gDebugState = kDebugRunToBreakpoint;
        ws_->blockCallStack->numItems = 0;
        machine::EntryStretch entries;
        const machine::QuickRecord* record = DebuggerRecordForEntry(block, ws_->blockCallStack, entries);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->stopLines, c.stopLines);
        // The statement's short way answers true either way (nothing stops at line 20), and
        // arms the record with the same lines.
        EXPECT_TRUE(DebuggerCallWithoutStop(K(kDebugStatement, 20), 0, 0xF0));
        EXPECT_EQ(record->stopLines, c.stopLines);
    }
    ResetModelDocuments();
}

// Block code may wait in a host function it called while the user sets or clears a
// breakpoint (its events reach the debugger window): every change of a list disarms the
// record, and the next statement takes the short way, which arms it with the lines as they
// are now.
TEST_F(DebuggerEntry, AChangeOfTheBreakpointListsDisarmsTheRecord) {
    DebuggerEntryOneModel model;
    SetModelDocuments(model);
    Declare("Traced", "on simulate {}");
    Read();
    CBlock* block = PlaceType("Traced", true);
    Running(block);
    const int32_t index = block->globalIndex;
    const machine::QuickRecord& record = gDebuggedEntries.record;
    const auto armed = [&] { return record.armedCount == machine::Machine::Get().InstructionCount(); };
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"one set", [&] { model.list->AppendBreakpoint(index, 30, 0); }},
        {"another set", [&] { model.list->AppendBreakpoint(index, 31, 0); }},
        {"one deleted", [&] { model.list->DeleteRecord(1); }},
        {"all freed", [&] { model.list->DisposeItems(); }},
    };
    gDebugState = kDebugRunToBreakpoint;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(DebuggerCallWithoutStop(K(kDebugStatement, 20), 0, 0xF0));
        ASSERT_TRUE(armed());
        c.make();
        EXPECT_FALSE(armed());
        EXPECT_TRUE(DebuggerCallWithoutStop(K(kDebugStatement, 20), 0, 0xF0));
        EXPECT_TRUE(armed());
        EXPECT_EQ(record.stopLines, BreakpointLinesFor(index));
    }
    ResetModelDocuments();
}

TEST_F(DebuggerEntry, TheChoreEndsTheQuietPeriod) {
    CDebuggerChore chore;
    gStopDebugging = 3;
    for (int16_t expected : {2, 1, 0, 0}) {
        chore.Perform(nullptr);
        EXPECT_EQ(gStopDebugging, expected);
    }
    gStopDebugging = -2;
    chore.Perform(nullptr);
    EXPECT_EQ(gStopDebugging, 0);
}

TEST_F(DebuggerEntry, BreakpointFunction) {
    InstallRuntimeErrorReporting();
    Declare("Traced", "on simulate {}");
    Declare("Plain", "on simulate {}");
    Read();
    CBlock* debugged = PlaceType("Traced", true);
    CBlock* plain = PlaceType("Plain", false);
    Running(debugged);
    DebuggerCall(K(kDebugStatement, 40), 0, 0x9000);
    DebuggerBreakpoint(0);
    EXPECT_TRUE(windows_.stops.empty());
    DebuggerBreakpoint(1);
    EXPECT_EQ(windows_.stops, (std::vector<StopLog::Stop>{{0x9000, debugged, 40, 0}}));
    EXPECT_TRUE(dialogs::AlertLog().empty());

    windows_.stops.clear();
    Running(plain);
    DebuggerBreakpoint(0);
    EXPECT_TRUE(dialogs::AlertLog().empty());
    DebuggerBreakpoint(-1);   // reported, and the code goes on
    EXPECT_TRUE(windows_.stops.empty());
    EXPECT_NE(testsupport::LastAlertText().find("not compiled with debugging"), std::string::npos)
        << testsupport::LastAlertText();
    EXPECT_TRUE(gInBlock);
}

// A block type with functions and loops, compiled with and without debugging and sent the
// same messages: the same results, and the call stack back to empty after each message.
TEST_F(DebuggerEntry, CodeCompiledWithDebuggingRunsTheSame) {
    const std::string source =
        "REAL total, level;\rINTEGER i, calls;\r"
        "REAL Half(REAL x) {\r calls = calls + 1;\r return(x / 2);\r}\r"
        "REAL Fill(REAL x) {\r REAL y;\r y = Half(x) + Half(x + 2);\r return(y);\r}\r"
        "on initsim { total = 0; level = 1; }\r"
        "on simulate {\r for (i = 0; i < 5; i++) {\r  level = Fill(level) + 1;\r  total = total + level;\r }\r}";
    vorl::CompiledBlock plainCode, debugCode;
    BindJumpTables();
    for (bool debugging : {false, true}) {
        vorl::BlockSource src;
        src.text = reinterpret_cast<const unsigned char*>(source.data());
        src.size = static_cast<int32_t>(source.size());
        src.debugging = debugging;
        vorl::CompileErrorReport error;
        ASSERT_EQ(vorl::Compile(src, debugging ? debugCode : plainCode, &error), 0) << error.message;
    }
    Declare("Plain", source, &plainCode);
    Declare("Traced", source, &debugCode);
    Read();
    CBlock* plain = PlaceType("Plain", false);
    CBlock* debugged = PlaceType("Traced", true);
    BindJumpTables();
    InstallRuntimeErrorReporting();
    auto statics = [](CBlock* b) {
        std::vector<double> v(2);
        std::memcpy(v.data(), b->BlockContext() + vorl::test::kFirstStatic, 16);
        return v;
    };
    for (int16_t message : {INITSIM, SIMULATE, SIMULATE}) {
        SCOPED_TRACE(message);
        EXPECT_FALSE(plain->CallMod(message, false, true));
        gDebuggerLastBlock = nullptr;
        EXPECT_FALSE(debugged->CallMod(message, false, true));
        EXPECT_EQ(statics(debugged), statics(plain));
        EXPECT_EQ(gDebuggerLastBlock, debugged);   // its statements were reached
        EXPECT_EQ(gDebuggerLastStackNumItems % kDebugRecordWords, 0);
        EXPECT_EQ(ws_->blockCallStack->GetNumItems(), 0);
    }
    EXPECT_TRUE(dialogs::AlertLog().empty()) << testsupport::LastAlertText();
    EXPECT_GT(statics(debugged)[0], 5.0);

    // Stepping into every statement stops at each one, and the code still gives the same.
    windows_.resume = kDebugStepInto;
    gDebugState = kDebugStepInto;
    EXPECT_FALSE(plain->CallMod(SIMULATE, false, true));
    EXPECT_FALSE(debugged->CallMod(SIMULATE, false, true));
    EXPECT_EQ(statics(debugged), statics(plain));
    EXPECT_GT(windows_.stops.size(), 5u * 4u);
    for (const auto& s : windows_.stops) EXPECT_EQ(s.block, debugged);
    EXPECT_EQ(gDebugState, 0);   // the end of the outermost call clears the request
    plainCode.Dispose();
    debugCode.Dispose();
}

// A function that gives a real returns with it on the x87 stack, where translated code does
// not begin: the caller's store of it runs interpreted, and translated code takes over from
// there. Around two such calls the code gives what is worked out here, a breakpoint after
// the sum and a step over it stop at the next line, and the stops, the stack at each and the
// last point are the same translated and interpreted.
TEST_F(DebuggerEntry, CallsOfAFunctionThatGivesARealStopAndStepAsInterpreted) {
    DebuggerEntryOneModel model;
    SetModelDocuments(model);
    const std::string source =
        "REAL a, b;\r"
        "REAL Half(REAL x) {\r return(x / 2);\r}\r"
        "on simulate {\r a = 6;\r b = Half(a) + Half(a + 2);\r a = b * 3;\r}";
    constexpr int32_t kSumLine = 7, kNextLine = 8;
    // b = 6 / 2 + 8 / 2, a = 3 b.
    const std::vector<double> results = {21.0, 7.0};
    vorl::CompiledBlock code;
    CBlock* block = PlaceDebugged(source, code);
    ASSERT_NE(block, nullptr);
    const int32_t index = block->globalIndex;
    struct Seen {
        std::vector<int32_t> lines;
        std::vector<std::vector<int32_t>> stacks;   // at each stop
        int32_t lastLine = 0, lastCount = 0;
        std::vector<double> values;                 // a, b
        bool operator==(const Seen&) const = default;
    };
    struct Case {
        const char* name;
        int32_t breakpointLine;   // 0: none
        int32_t atSum;            // the command given at a stop on the sum's line (0: none)
        std::vector<int32_t> stops;
    };
    const Case cases[] = {
        {"no breakpoint", 0, 0, {}},
        {"a breakpoint after the sum", kNextLine, 0, {kNextLine}},
        {"a step over the sum", kSumLine, kDebugStep, {kSumLine, kNextLine}},
    };
    windows_.resume = kDebugRunToBreakpoint;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The later passes enter with the record armed and the block's code made into units.
        ExpectTheSameBothWays<Seen>(3, [&](Seen& s, bool, int) {
            model.list->DisposeItems();
            if (c.breakpointLine != 0) model.list->AppendBreakpoint(index, c.breakpointLine, 0);
            windows_.stops.clear();
            windows_.atStop = [&](const DebugStop& stop) {
                s.stacks.push_back(StackWords());
                if (stop.line == kSumLine && c.atSum != 0) ResumeDebugger(c.atSum);
            };
            CallRunningToBreakpoints(block, s);
            s.values.resize(2);
            std::memcpy(s.values.data(), block->BlockContext() + vorl::test::kFirstStatic, 16);
            EXPECT_EQ(s.lines, c.stops);
            EXPECT_EQ(s.values, results);
            EXPECT_EQ(ws_->blockCallStack->GetNumItems(), 0);
        });
    }
    model.list->DisposeItems();
    EXPECT_TRUE(dialogs::AlertLog().empty()) << testsupport::LastAlertText();
    code.Dispose();
    ResetModelDocuments();
}

// Straight-line statements run as one stretch of translated code, which records the last
// point in place between the debugger's calls: a breakpoint set while stopped at one of
// them is hit further on, clearing the last one lets the code run to its end, stepping
// stops at the next statement, and the stops and the last point are the same translated
// and interpreted.
TEST_F(DebuggerEntry, BreakpointsSetOrClearedWhileStoppedTakeEffectAtTheNextStatement) {
    DebuggerEntryOneModel model;
    SetModelDocuments(model);
    const std::string source =
        "REAL a, b, c, d, e;\r"
        "on simulate {\r a = 1;\r b = a + 1;\r c = b + 1;\r d = c + 1;\r e = d + 1;\r}";
    vorl::CompiledBlock code;
    CBlock* block = PlaceDebugged(source, code);
    ASSERT_NE(block, nullptr);
    const int32_t index = block->globalIndex;
    machine::Machine& m = machine::Machine::Get();

    // The statements' lines, in the order they run.
    windows_.resume = kDebugStepInto;
    gDebugState = kDebugStepInto;
    ASSERT_FALSE(block->CallMod(SIMULATE, false, true));
    std::vector<int32_t> lines;
    for (const auto& s : windows_.stops) lines.push_back(s.line);
    ASSERT_GE(lines.size(), 5u);   // the five assignments, and the handler's end
    windows_.resume = kDebugRunToBreakpoint;

    struct LastPoint {
        CBlock* block;
        int32_t line, include, frame, stackCount;
        bool operator==(const LastPoint&) const = default;
    };
    struct Seen {
        std::vector<int32_t> stops;
        LastPoint last;
    };
    auto run = [&] {
        windows_.stops.clear();
        gDebugState = kDebugRunToBreakpoint;
        gDebuggerLastBlock = nullptr;
        EXPECT_FALSE(block->CallMod(SIMULATE, false, true));
        Seen seen;
        for (const auto& s : windows_.stops) seen.stops.push_back(s.line);
        seen.last = {gDebuggerLastBlock, gDebuggerLastLineNum, gDebuggerLastIncludeIndex, gDebuggerLastFramePointer,
                     gDebuggerLastStackNumItems};
        return seen;
    };
    struct Case {
        const char* name;
        std::function<void(const DebugStop&)> atStop;
        std::vector<int32_t> stops;   // indices into `lines`
    };
    const Case cases[] = {
        {"a breakpoint set further on", [&](const DebugStop& stop) {
             if (stop.line == lines[0]) model.list->AppendBreakpoint(index, lines[3], 0);
         }, {0, 3}},
        {"the last breakpoint cleared", [&](const DebugStop&) {
             while (model.list->Count() > 0) model.list->DeleteRecord(model.list->Count());
         }, {0}},
        {"a step", [&](const DebugStop& stop) {
             if (stop.line == lines[0]) ResumeDebugger(kDebugStep);
         }, {0, 1}},
        {"a breakpoint turned off", [&](const DebugStop& stop) {
             if (stop.line == lines[0]) (*model.list->Record(2))[breakpoint::kEnabled] = 0;
         }, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen[2];
        for (const bool translated : {false, true}) {
            SCOPED_TRACE(translated ? "translated" : "interpreted");
            m.SetTranslating(translated);
            model.list->DisposeItems();
            model.list->AppendBreakpoint(index, lines[0], 0);
            model.list->AppendBreakpoint(index, lines[2], 0);
            if (std::string(c.name) != "a breakpoint turned off") model.list->DeleteRecord(2);
            windows_.atStop = c.atStop;
            seen[translated ? 1 : 0] = run();
            windows_.atStop = nullptr;
            std::vector<int32_t> expected;
            for (const int32_t k : c.stops) expected.push_back(lines[static_cast<size_t>(k)]);
            EXPECT_EQ(seen[translated ? 1 : 0].stops, expected);
            // The code went on to its last statement, which is the last point.
            EXPECT_EQ(seen[translated ? 1 : 0].last.block, block);
            EXPECT_EQ(seen[translated ? 1 : 0].last.line, lines.back());
        }
        EXPECT_EQ(seen[1].last, seen[0].last);
    }
    // With no breakpoint left the code runs through, the last point recorded as before.
    model.list->DisposeItems();
    for (const bool translated : {false, true}) {
        m.SetTranslating(translated);
        const Seen seen = run();
        EXPECT_TRUE(seen.stops.empty());
        EXPECT_EQ(seen.last.line, lines.back());
    }
    // A breakpoint on a later line only, with a condition (CurrentTime < limit): the
    // statements before it take no stop, and it stops there only where its condition holds.
    for (const char* limit : {"-1", "1000000"}) {
        SCOPED_TRACE(limit);
        const std::vector<int32_t> expected =
            std::string(limit) == "-1" ? std::vector<int32_t>{} : std::vector<int32_t>{lines[3]};
        for (const bool translated : {false, true}) {
            SCOPED_TRACE(translated ? "translated" : "interpreted");
            m.SetTranslating(translated);
            model.list->DisposeItems();
            Handle h = model.list->AppendBreakpoint(index, lines[3], 0);
            (*h)[breakpoint::kLeft] = 11;
            std::memcpy(*h + breakpoint::kLeft + 1, "CURRENTTIME", 11);
            (*h)[breakpoint::kCompare] = breakpoint::kLess;
            (*h)[breakpoint::kRightKind] = breakpoint::kRightIsLiteral;
            (*h)[breakpoint::kRightLiteral] = static_cast<char>(std::strlen(limit));
            std::memcpy(*h + breakpoint::kRightLiteral + 1, limit, std::strlen(limit));
            for (int pass = 0; pass < 3; ++pass) {   // the later passes enter with the record armed
                const Seen seen = run();
                EXPECT_EQ(seen.stops, expected);
                EXPECT_EQ(seen.last.line, lines.back());
            }
        }
    }
    model.list->DisposeItems();
    m.SetTranslating(true);
    EXPECT_TRUE(dialogs::AlertLog().empty()) << testsupport::LastAlertText();
    code.Dispose();
    ResetModelDocuments();
}

// A condition on a loop's variables is weighed at every pass with their values then:
// translated code weighs it in place (the short way) and stops at the same passes as the
// interpreter, which weighs it the whole way.
TEST_F(DebuggerEntry, AConditionInALoopStopsAtThePassesWhereItHolds) {
    DebuggerEntryOneModel model;
    SetModelDocuments(model);
    const std::string source =
        "REAL total;\r"
        "on simulate {\r INTEGER i;\r total = 0;\r for (i = 0; i < 6; i++)\r  total = total + i;\r total = total * 2;\r}";
    constexpr int32_t kLoopLine = 6;
    vorl::CompiledBlock code;
    CBlock* block = PlaceDebugged(source, code);
    ASSERT_NE(block, nullptr);
    windows_.resume = kDebugRunToBreakpoint;
    struct Case { const char* left; uint8_t compare; const char* literal; size_t stops; };
    const Case cases[] = {
        {"i", breakpoint::kEqual, "3", 1},         // a local
        {"TOTAL", breakpoint::kGreater, "5", 2},   // a static: 6 and 10, before the last two passes
        {"i", breakpoint::kGreater, "9", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.left) + " against " + c.literal);
        model.list->DisposeItems();
        Handle h = model.list->AppendBreakpoint(block->globalIndex, kLoopLine, 0);
        (*h)[breakpoint::kLeft] = static_cast<char>(std::strlen(c.left));
        std::memcpy(*h + breakpoint::kLeft + 1, c.left, std::strlen(c.left));
        (*h)[breakpoint::kCompare] = static_cast<char>(c.compare);
        (*h)[breakpoint::kRightKind] = breakpoint::kRightIsLiteral;
        (*h)[breakpoint::kRightLiteral] = static_cast<char>(std::strlen(c.literal));
        std::memcpy(*h + breakpoint::kRightLiteral + 1, c.literal, std::strlen(c.literal));
        ExpectTheSameBothWays<std::vector<StopLog::Stop>>(3, [&](std::vector<StopLog::Stop>& s, bool, int) {
            windows_.stops.clear();
            gDebugState = kDebugRunToBreakpoint;
            EXPECT_FALSE(block->CallMod(SIMULATE, false, true));
            s = windows_.stops;
            EXPECT_EQ(s.size(), c.stops);
            for (const auto& stop : s) EXPECT_EQ(stop.line, kLoopLine);
        });
    }
    model.list->DisposeItems();
    code.Dispose();
    ResetModelDocuments();
}

// Calls between the stops: the call and frame records pushed on the way to a stop inside a
// function that asks for it (no breakpoint is set, so translated code pushes them in
// place) are the same translated and interpreted, and so is the stack after.
TEST_F(DebuggerEntry, TheCallStackAtAStopInAFunctionIsTheSameBothWays) {
    const std::string source =
        "REAL a, b;\r"
        "REAL Twice(REAL x) {\r DebuggerBreakpoint(1);\r return(x * 2);\r}\r"
        "on simulate {\r a = 1;\r b = Twice(a);\r a = Twice(b) + 1;\r}";
    vorl::CompiledBlock code;
    // Against the program's own system functions.
    CBlock* block = PlaceDebugged(source, code, true);
    ASSERT_NE(block, nullptr);
    windows_.resume = kDebugRunToBreakpoint;
    struct Seen {
        std::vector<std::vector<int32_t>> stacks;   // at each stop
        std::vector<int32_t> lines;
        int32_t lastLine, lastCount;
        bool operator==(const Seen&) const = default;
    };
    ExpectTheSameBothWays<Seen>(1, [&](Seen& s, bool, int) {
        windows_.stops.clear();
        windows_.atStop = [&](const DebugStop&) { s.stacks.push_back(StackWords()); };
        CallRunningToBreakpoints(block, s);
        ASSERT_EQ(s.stacks.size(), 2u);
        // The block's frame, the call of the function, its frame, the call that stops.
        for (const auto& stack : s.stacks) EXPECT_EQ(stack.size(), 4u * kDebugRecordWords);
        EXPECT_EQ(ws_->blockCallStack->GetNumItems(), 0);
    });
    EXPECT_TRUE(dialogs::AlertLog().empty()) << testsupport::LastAlertText();
    code.Dispose();
}

// A system function that translated code runs directly may raise a run-time error while it
// runs: the error prompt's Debug opens the debugger from inside the function, where the
// call's record must already be on the stack, though the function alone never reads it.
TEST_F(DebuggerEntry, AnErrorRaisedInADirectlyRunSystemFunctionSeesItsCallRecord) {
    // The state array is too small for the integrator, which says so.
    const std::string source =
        "REAL st[2], a;\r"
        "on simulate {\r a = 1;\r integrateInit(st, a);\r a = 2;\r}";
    constexpr int32_t kCallLine = 4;
    vorl::CompiledBlock code;
    CBlock* block = PlaceDebugged(source, code, true);
    ASSERT_NE(block, nullptr);
    machine::Machine& m = machine::Machine::Get();
    windows_.resume = kDebugRunToBreakpoint;
    // The later passes enter with the record armed and the block's code made into units.
    ExpectTheSameBothWays<StopsSeen>(3, [&](StopsSeen& s, bool translated, int pass) {
        CallOpeningTheDebuggerAtErrors(block, s);
        ASSERT_EQ(s.stacks.size(), 1u) << (dialogs::AlertLog().empty() ? "" : testsupport::LastAlertText());
        EXPECT_EQ(s.lines, std::vector<int32_t>{kCallLine});
        // The handler's frame and the call of the function, the call's line in its record.
        ASSERT_EQ(s.stacks[0].size(), 2u * kDebugRecordWords);
        EXPECT_EQ(s.stacks[0][kDebugRecordWords + 1] & kDebugLineMask, kCallLine);
        ws_->blockCallStack->numItems = 0;
        // The last pass ran the function directly where it could.
        if (pass == 2) {
            EXPECT_EQ(m.FastFormsRan(), translated ? 1 : 0);
        }
    });
    code.Dispose();
}

// Translated code leaves out the call record of a system function it runs directly, where
// nothing looks at the stack before its return, and makes it where anything does: the stops
// after such calls and the error prompt's Debug inside one, in a function and in the
// handler, see the stacks the interpreter leaves, with the record armed and without.
TEST_F(DebuggerEntry, ACallRunDirectlyShowsItsRecordOnlyToWhatLooks) {
    // Stops at a breakpoint in a function after such a call, at one in the handler after
    // another, and at the error a third raises in a function (a state array too small for
    // an integrator's step, which the unit makes in place where it can).
    const std::string source =
        "REAL st[4], sm[2], a;\r"
        "REAL Init(REAL x) {\r integrateInit(st, x);\r DebuggerBreakpoint(1);\r return(x);\r}\r"
        "REAL Fail(REAL x) {\r x = integrateEuler(sm, x, 1.0);\r return(x);\r}\r"
        "on simulate {\r a = 1;\r a = Init(a);\r integrateInit(st, a);\r DebuggerBreakpoint(1);\r"
        " a = Fail(a);\r}";
    const std::vector<int32_t> lines = {4, 15, 8};
    // The records at each stop (the handler's frame, a call, the function's frame, a call),
    // and the line in the top one.
    const std::vector<size_t> records = {4, 2, 4};
    vorl::CompiledBlock code;
    CBlock* block = PlaceDebugged(source, code, true);
    ASSERT_NE(block, nullptr);
    machine::Machine& m = machine::Machine::Get();
    windows_.resume = kDebugRunToBreakpoint;
    // The later passes enter with the record armed and the block's code made into units.
    ExpectTheSameBothWays<StopsSeen>(3, [&](StopsSeen& s, bool translated, int pass) {
        CallOpeningTheDebuggerAtErrors(block, s);
        EXPECT_EQ(s.lines, lines) << (dialogs::AlertLog().empty() ? "" : testsupport::LastAlertText());
        ASSERT_EQ(s.stacks.size(), records.size());
        for (size_t k = 0; k < s.stacks.size(); ++k) {
            SCOPED_TRACE(k);
            ASSERT_EQ(s.stacks[k].size(), records[k] * kDebugRecordWords);
            EXPECT_EQ(s.stacks[k][(records[k] - 1) * kDebugRecordWords + 1] & kDebugLineMask, lines[k]);
        }
        ws_->blockCallStack->numItems = 0;
        if (pass == 2) {
            EXPECT_EQ(m.FastFormsRan(), translated ? 1 : 0);
        }
    });
    code.Dispose();
}

// Statements after a comparison of reals, which stores into the stack, record their point
// in place without storing again what the statement before stored (the include file, the
// frame, the block): a stop asked for by such a statement, one after a call of a function
// whose statements recorded their own frame, and a run-time error raised in one see the
// same last point translated and interpreted.
TEST_F(DebuggerEntry, StatementsAfterAComparisonOfRealsRecordTheirWholePoint) {
    const std::string source =
        "REAL a, b, c, arr[2];\r"
        "INTEGER k;\r"
        "REAL Twice(REAL x) {\r REAL y;\r y = x;\r if (y < 0) y = 0;\r return(y * 2);\r}\r"
        "on simulate {\r a = 1;\r if (a < b) a = 2;\r c = a + 1;\r if (c > a) DebuggerBreakpoint(1);\r"
        " b = Twice(a);\r if (b > a) DebuggerBreakpoint(1);\r k = 5;\r if (a < b) arr[k] = c;\r c = 0;\r}";
    constexpr int32_t kFirstStop = 13, kSecondStop = 15, kIndexLine = 17;
    vorl::CompiledBlock code;
    CBlock* block = PlaceDebugged(source, code, true);
    ASSERT_NE(block, nullptr);
    windows_.resume = kDebugRunToBreakpoint;
    struct Seen {
        std::vector<StopLog::Stop> stops;
        std::vector<int32_t> counts;   // the debugger's stack as each stop recorded it
        int32_t lastLine, lastInclude, lastFrame;
        CBlock* lastBlock;
        std::string alert;
        bool operator==(const Seen&) const = default;
    };
    // The later passes enter with the record armed.
    ExpectTheSameBothWays<Seen>(3, [&](Seen& s, bool, int) {
        windows_.stops.clear();
        dialogs::ClearAlertLog();
        ClearLastDebuggerPoint();
        windows_.atStop = [&](const DebugStop&) { s.counts.push_back(gDebuggerLastStackNumItems); };
        gDebugState = kDebugRunToBreakpoint;
        EXPECT_TRUE(block->CallMod(SIMULATE, false, true));   // the index error ends the call
        windows_.atStop = nullptr;
        s.stops = windows_.stops;
        s.lastLine = gDebuggerLastLineNum;
        s.lastInclude = gDebuggerLastIncludeIndex;
        s.lastFrame = gDebuggerLastFramePointer;
        s.lastBlock = gDebuggerLastBlock;
        s.alert = dialogs::AlertLog().empty() ? "" : testsupport::LastAlertText();
        ASSERT_EQ(s.stops.size(), 2u);
        EXPECT_EQ(s.stops[0].line, kFirstStop);
        EXPECT_EQ(s.stops[1].line, kSecondStop);
        // Both stops are in the handler's own frame, not the function's.
        EXPECT_EQ(s.stops[1].frame, s.stops[0].frame);
        for (const auto& stop : s.stops) EXPECT_EQ(stop.block, block);
        EXPECT_EQ(s.lastBlock, block);
        EXPECT_EQ(s.lastLine, kIndexLine);
        EXPECT_NE(s.alert.find("Array index out of range"), std::string::npos) << s.alert;
        EXPECT_NE(s.alert.find("line " + std::to_string(kIndexLine)), std::string::npos) << s.alert;
        ws_->blockCallStack->numItems = 0;
    });
    code.Dispose();
}

// Block code may make another model active during its call (activating a worksheet,
// opening a model): the call's end cuts the debugger's call stack of the model it began
// in, not the records of the model now active.
TEST_F(DebuggerEntry, ACallCutsTheStackOfTheModelItBeganIn) {
    DebuggerEntryOneModel model;
    SetModelDocuments(model);
    const std::string source = "REAL a, b;\ron simulate {\r a = 1;\r b = a + 1;\r}";
    vorl::CompiledBlock code;
    CBlock* block = PlaceDebugged(source, code);
    ASSERT_NE(block, nullptr);
    auto* other = new CWorkSht;
    other->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    struct Case {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"a message", [&] { EXPECT_FALSE(block->CallMod(SIMULATE, false, true)); }},
        {"a run's resolved call", [&] {
             // Loaded as a run loads it.
             block->LoadMod(SIMULATE);
             const ResolvedBlockCall resolved{block, arena::AddressOf(*block->itsVocab->Res(kVocabMCOD)),
                                              block->ContextAddress()};
             {
                 machine::EntryStretch entries;
                 EXPECT_FALSE(CallSimulateResolved(resolved, BlockCallWords::Now(), entries));
             }
             block->UnloadMod(false);
         }},
        {"a step's quiet stretch", [&] {
             block->LoadMod(SIMULATE);
             const ResolvedBlockCall resolved{block, arena::AddressOf(*block->itsVocab->Res(kVocabMCOD)),
                                              block->ContextAddress()};
             {
                 machine::EntryStretch entries;
                 const BlockCallWords words = BlockCallWords::Now();
                 QuietSimulateCalls stretch(words, entries);
                 ASSERT_TRUE(stretch.Open());
                 machine::Machine::EntryPlan plan(resolved.code, SIMULATE);
                 EXPECT_EQ(stretch.Simulate(resolved, plan), QuietSimulateCalls::Outcome::kLast);
             }
             block->UnloadMod(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gActiveModelWorkSht = ws_;
        ws_->blockCallStack->numItems = 0;
        // The other model's own record, as a stop in its code left it.
        other->blockCallStack->numItems = 0;
        for (const int32_t w : {3, K(kDebugFrameRecord, 9), 0, 0x200})
            other->blockCallStack->Push(reinterpret_cast<void*>(static_cast<intptr_t>(w)));
        // Stopped at the first statement, the code makes the other model active.
        model.list->DisposeItems();
        windows_.stops.clear();
        windows_.atStop = [&](const DebugStop&) {
            model.list->DisposeItems();
            gActiveModelWorkSht = other;
        };
        windows_.resume = kDebugRunToBreakpoint;
        gDebugState = kDebugStepInto;
        gStopDebugging = 0;   // not quiet after the debugger window the last call hid
        c.call();
        windows_.atStop = nullptr;
        EXPECT_EQ(windows_.stops.size(), 1u);
        EXPECT_EQ(ws_->blockCallStack->GetNumItems(), 0) << "the frame record of the call is cut";
        EXPECT_EQ(other->blockCallStack->GetNumItems(), kDebugRecordWords) << "the other model keeps its record";
    }
    // The model the call began in closed meanwhile: nothing of it is touched.
    auto* closing = new CWorkSht;
    closing->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    gActiveModelWorkSht = closing;
    windows_.atStop = [&](const DebugStop&) {
        gActiveModelWorkSht = other;
        closing->Dispose();
    };
    gDebugState = kDebugStepInto;
    gStopDebugging = 0;
    windows_.stops.clear();
    EXPECT_FALSE(block->CallMod(SIMULATE, false, true));
    windows_.atStop = nullptr;
    EXPECT_EQ(windows_.stops.size(), 1u);
    EXPECT_EQ(other->blockCallStack->GetNumItems(), kDebugRecordWords);
    EXPECT_FALSE(CWorkSht::HoldsCallStack(closing));
    EXPECT_TRUE(CWorkSht::HoldsCallStack(other));
    gActiveModelWorkSht = ws_;
    other->Dispose();
    EXPECT_TRUE(dialogs::AlertLog().empty()) << testsupport::LastAlertText();
    code.Dispose();
    ResetModelDocuments();
}

// A call's end takes the records its code pushed off the stack by the count, and leaves
// the records below it (a caller's, when the call is nested) as they were. The words cut
// off stay in their slots: the abort alert's Debug between block calls shows them.
TEST_F(DebuggerEntry, ACallsEndCutsOnlyTheRecordsItsCodePushed) {
    const std::string source = "REAL a;\ron simulate {\r a = 1;\r}";
    vorl::CompiledBlock code;
    CBlock* block = PlaceDebugged(source, code);
    ASSERT_NE(block, nullptr);
    CFastStack* stack = ws_->blockCallStack;
    const auto word = [&](int32_t at) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(stack->Slot(at))); };
    for (const int32_t below : {0, 1, 2}) {
        SCOPED_TRACE(below);
        stack->numItems = 0;
        for (int32_t r = 0; r < below; ++r)
            for (const int32_t w : {5 + r, K(kDebugBeforeCall, 20 + r), 0, 0x300})
                stack->Push(reinterpret_cast<void*>(static_cast<intptr_t>(w)));
        const int32_t depth = below * kDebugRecordWords;
        gDebugState = kDebugRunToBreakpoint;
        gStopDebugging = 0;
        EXPECT_FALSE(block->CallMod(SIMULATE, false, true));
        EXPECT_EQ(gDebuggerLastStackNumItems, depth + kDebugRecordWords) << "the code's frame record was on the stack";
        ASSERT_EQ(stack->GetNumItems(), depth);
        for (int32_t r = 0; r < below; ++r) {
            EXPECT_EQ(word(r * kDebugRecordWords), 5 + r);
            EXPECT_EQ(word(r * kDebugRecordWords + 1), K(kDebugBeforeCall, 20 + r));
        }
        EXPECT_EQ(word(depth), block->globalIndex) << "the code's frame record stays past the count";
        EXPECT_EQ((word(depth + 1) & kDebugKindMask) >> kDebugKindShift, kDebugFrameRecord);
        stack->numItems = gDebuggerLastStackNumItems;   // as the abort alert's Debug does
        EXPECT_EQ(word(stack->numItems - kDebugRecordWords), block->globalIndex);
    }
    EXPECT_TRUE(windows_.stops.empty());
    EXPECT_TRUE(dialogs::AlertLog().empty()) << testsupport::LastAlertText();
    code.Dispose();
}

// A run's entry vouches that the record is armed for the one frame record its code pushes
// first and that the debugger's stack is empty, and the code then stores it without looking
// at the record's arming or the stack's count. Code entered any other way while that word
// stands (a handler reached from inside another call, the unit of a run's entry having gone
// out before its record) pushes its records above those below it, its function's too, and
// its call's end leaves those as they were.
TEST_F(DebuggerEntry, OnlyARunsEntryPushesItsFrameRecordUnlooked) {
    const std::string source = "REAL a;\rINTEGER Twice(INTEGER x) {\r return(x + x);\r}\ron simulate {\r a = Twice(2);\r}";
    vorl::CompiledBlock code;
    CBlock* block = PlaceDebugged(source, code);
    ASSERT_NE(block, nullptr);
    CFastStack* stack = ws_->blockCallStack;
    const auto word = [&](int32_t at) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(stack->Slot(at))); };
    // Later passes enter with the record armed and the code made into units.
    for (int pass = 0; pass < 3; ++pass) {
        for (const int32_t below : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << ", records below " << below);
            stack->numItems = 0;
            for (int32_t r = 0; r < below; ++r)
                for (const int32_t w : {5 + r, K(kDebugBeforeCall, 20 + r), 0, 0x300})
                    stack->Push(reinterpret_cast<void*>(static_cast<intptr_t>(w)));
            const int32_t depth = below * kDebugRecordWords;
            gDebugState = kDebugRunToBreakpoint;
            gStopDebugging = 0;
            // As a run's entry into other code left the record: armed for that code's push,
            // which it vouches for. A way in from the host takes that down before the code runs.
            gDebuggedEntries.record.pushEmpty = 1;
            gDebuggedEntries.record.pushWord0 = block->globalIndex + 7;
            EXPECT_FALSE(block->CallMod(SIMULATE, false, true));
            EXPECT_EQ(gDebuggedEntries.record.pushEmpty, 0u);
            EXPECT_EQ(gDebuggerLastStackNumItems, depth + kDebugRecordWords) << "the handler's last statement";
            ASSERT_EQ(stack->GetNumItems(), depth);
            for (int32_t r = 0; r < below; ++r) {
                EXPECT_EQ(word(r * kDebugRecordWords), 5 + r);
                EXPECT_EQ(word(r * kDebugRecordWords + 1), K(kDebugBeforeCall, 20 + r));
            }
            double a = 0;
            std::memcpy(&a, block->BlockContext() + vorl::test::kFirstStatic, sizeof a);
            EXPECT_EQ(a, 4.0);
        }
    }
    EXPECT_TRUE(windows_.stops.empty());
    EXPECT_TRUE(dialogs::AlertLog().empty()) << testsupport::LastAlertText();
    code.Dispose();
}

// A step's quiet stretch of calls of debugged code whose returns follow the direct forms of
// system functions and a compiled function: the stops, the debugger's stack at each stop,
// the last point and the results are the same translated and interpreted, with nothing to
// stop at, with a breakpoint set or a step asked for between two calls of the stretch, and
// with the stack's slots all but full where a record is pushed.
TEST_F(DebuggerEntry, AQuietStretchOfDebuggedCallsRunsTheSameBothWays) {
    DebuggerEntryOneModel model;
    SetModelDocuments(model);
    const std::string source =
        "REAL a, b, c;\r"
        "INTEGER Twice(INTEGER x) {\r return(x + x);\r}\r"
        "on simulate {\r a = sqrt(16);\r b = Twice(3);\r c = sqrt(b * 6) + a;\r}";
    constexpr int32_t kThirdLine = 8;   // c = sqrt(b * 6) + a
    vorl::CompiledBlock code;
    CBlock* block = PlaceDebugged(source, code, true);   // sqrt has a direct form
    ASSERT_NE(block, nullptr);
    const int32_t index = block->globalIndex;
    block->LoadMod(SIMULATE);
    const ResolvedBlockCall resolved{block, arena::AddressOf(*block->itsVocab->Res(kVocabMCOD)),
                                     block->ContextAddress()};
    machine::Machine& m = machine::Machine::Get();
    CFastStack* const modelStack = ws_->blockCallStack;
    struct Seen {
        std::vector<int32_t> stops;                 // their lines
        std::vector<std::vector<int32_t>> stacks;   // at each stop
        int32_t lastLine, lastCount, request, count;
        std::vector<int32_t> kept;   // the words back to the last count, as the abort alert's Debug shows them
        std::vector<double> statics;
        bool operator==(const Seen&) const = default;
    };
    struct Case {
        const char* name;
        int32_t slots;                  // the stack's; 0: the model's own
        std::function<void()> between;   // between the first call and the second
        std::vector<int32_t> stops;
    };
    const Case cases[] = {
        {"nothing to stop at", 0, nullptr, {}},
        {"a breakpoint set", 0, [&] { model.list->AppendBreakpoint(index, kThirdLine, 0); }, {kThirdLine, kThirdLine}},
        {"a breakpoint of another block", 0, [&] { model.list->AppendBreakpoint(index + 1, kThirdLine, 0); }, {}},
        {"a step asked for", 0, [&] { gDebugState = kDebugStep; }, {5}},
        {"room for the frame record only", 6, nullptr, {}},
        {"room for the frame and the call", 10, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen[2];
        for (const bool translated : {false, true}) {
            SCOPED_TRACE(translated ? "translated" : "interpreted");
            m.SetTranslating(translated);
            Seen& s = seen[translated ? 1 : 0];
            model.list->DisposeItems();
            CFastStack* small = nullptr;
            if (c.slots > 0) {
                small = new CFastStack;
                small->IFastStack(c.slots);
                ws_->blockCallStack = small;
            }
            windows_.stops.clear();
            windows_.resume = kDebugRunToBreakpoint;
            windows_.atStop = [&](const DebugStop&) { s.stacks.push_back(StackWords()); };
            gDebugState = kDebugRunToBreakpoint;
            gStopDebugging = 0;
            ClearLastDebuggerPoint();
            std::vector<QuietSimulateCalls::Outcome> outcomes;
            {
                machine::HeldControlWord held;   // as a run holds it
                machine::EntryStretch entries;
                const BlockCallWords words = BlockCallWords::Now();
                std::optional<QuietSimulateCalls> stretch;
                machine::Machine::EntryPlan plan(resolved.code, SIMULATE);
                for (int call = 0; call < 3; ++call) {
                    if (call == 1 && c.between) c.between();
                    if (!stretch || !stretch->Open()) stretch.emplace(words, entries);
                    ASSERT_TRUE(stretch->Open());
                    outcomes.push_back(stretch->Simulate(resolved, plan, true));
                    if (outcomes.back() != QuietSimulateCalls::Outcome::kMade) stretch.reset();
                }
            }
            windows_.atStop = nullptr;
            for (const auto& stop : windows_.stops) s.stops.push_back(stop.line);
            s.lastLine = gDebuggerLastLineNum;
            s.lastCount = gDebuggerLastStackNumItems;
            s.request = gDebugState;
            s.count = ws_->blockCallStack->GetNumItems();
            s.kept = KeptWords();
            s.statics.resize(3);
            std::memcpy(s.statics.data(), block->BlockContext() + vorl::test::kFirstStatic, 24);
            EXPECT_EQ(s.stops, c.stops);
            for (const auto& stack : s.stacks) {
                // The block's frame record alone: every call's records came off.
                ASSERT_EQ(stack.size(), static_cast<size_t>(kDebugRecordWords));
                EXPECT_EQ(stack[0], index);
                EXPECT_EQ(stack[1] & kDebugKindMask, kDebugFrameRecord << kDebugKindShift);
            }
            EXPECT_EQ(s.statics, (std::vector<double>{4, 6, 10}));
            EXPECT_EQ(s.lastCount, kDebugRecordWords) << "the frame record alone under the last statement";
            EXPECT_EQ(s.count, 0);
            // The call's end cut its frame record off by the count: its words stay.
            ASSERT_EQ(s.kept.size(), static_cast<size_t>(kDebugRecordWords));
            EXPECT_EQ(s.kept[0], index);
            EXPECT_EQ(s.kept[1] & kDebugKindMask, kDebugFrameRecord << kDebugKindShift);
            // Translated code with nothing to stop at and room on the stack runs no host code,
            // whatever breakpoints other blocks have: the stretch goes on.
            if (m.Translating() && c.stops.empty() && c.slots == 0) {
                EXPECT_EQ(outcomes, std::vector<QuietSimulateCalls::Outcome>(3, QuietSimulateCalls::Outcome::kMade));
            }
            if (small != nullptr) {
                ws_->blockCallStack = modelStack;
                small->Dispose();
            }
        }
        EXPECT_EQ(seen[1], seen[0]);
    }
    block->UnloadMod(false);
    m.SetTranslating(true);
    EXPECT_TRUE(dialogs::AlertLog().empty()) << testsupport::LastAlertText();
    code.Dispose();
    ResetModelDocuments();
}

// The square root as the run-time library computes it, for block code to call instead: at
// its `gSqrtCallsBefore`-th call it first runs `gSqrtHook`. Called directly, as the
// library's is, it changes what it changes with no host code run.
std::function<void()> gSqrtHook;
int gSqrtCallsBefore = -1;
double HookedSqrt(double x) {
    if (gSqrtCallsBefore >= 0 && gSqrtCallsBefore-- == 0) gSqrtHook();
    return runtime::sqrtExtended(x);
}

// A run's steps of calls of three blocks of debugged code, a block of code compiled
// without debugging after the first, made as a step's quiet stretches make them
// (translated and interpreted) and each the whole way: the stops, the stopped block's message and executing flag, the debugger's stack at each stop, the
// last point, the request, the stack's count, the results, an error's alert and the
// machine's instruction count are the same, with nothing to stop at, a breakpoint set, a
// step asked for, a debugger window shown or a poll due during a step, an error raised
// inside a debugged call, and breakpoints listed before the steps that never stop. The same again for four steps of a run's resolved calls, which
// make the debugged calls through a run of host code from the second step on, against
// four steps the whole way, each change made in the third step from the square root that
// `second` calls directly, with no host code run: the run makes the call of `third` after
// it where what its record stands on still holds, and hands it back where it does not (a
// later change is made in `third`'s square root).
TEST_F(DebuggerEntry, StepsOfDebuggedAndPlainCallsRunAsTheWholeWay) {
    DebuggerEntryOneModel model;
    SetModelDocuments(model);
    const std::string source =
        "REAL a, b, arr[2];\r"
        "INTEGER k;\r"
        "INTEGER Twice(INTEGER x) {\r return(x + x);\r}\r"
        "on simulate {\r a = sqrt(16) + a;\r k = Twice(2);\r if (CurrentTime > 5) arr[k] = a;\r b = a + k;\r}";
    constexpr int32_t kEntryLine = 6, kFirstLine = 7, kIndexLine = 9, kLastLine = 10;
    constexpr int32_t kDeclarationLine = 2;   // no statement: a breakpoint there never stops
    constexpr int16_t kNoPollDue = 32767;
    vorl::CompiledBlock debugCode, plainCode;
    ASSERT_TRUE(CompileSource(source, true, debugCode, true));   // sqrt has a direct form
    ASSERT_TRUE(CompileSource("REAL c;\ron simulate {\r c = c + 1;\r}", false, plainCode, false));
    Declare("Traced", source, &debugCode);
    Declare("Plain", "", &plainCode);
    Read();
    CBlock* first = PlaceType("Traced", true);
    CBlock* plain = PlaceType("Plain", false);
    CBlock* second = PlaceType("Traced", true);
    CBlock* third = PlaceType("Traced", true);
    BindJumpTables();
    InstallRuntimeErrorReporting();
    std::vector<ResolvedBlockCall> step;
    for (CBlock* block : {first, plain, second, third}) {
        block->LoadMod(SIMULATE);
        step.push_back({block, arena::AddressOf(*block->itsVocab->Res(kVocabMCOD)), block->ContextAddress()});
    }
    const auto staticsOf = [](CBlock* block, int32_t bytes) {
        std::vector<uint8_t> v(static_cast<size_t>(bytes));
        std::memcpy(v.data(), block->BlockContext() + vorl::test::kFirstStatic, v.size());
        return v;
    };
    const int32_t debugStatics = debugCode.dataSize - vorl::test::kFirstStatic;
    const int32_t plainStatics = plainCode.dataSize - vorl::test::kFirstStatic;
    machine::Machine& m = machine::Machine::Get();
    struct Seen {
        std::vector<StopLog::Stop> stops;
        std::vector<std::pair<int16_t, uint8_t>> blockWords;   // at each stop
        std::vector<std::vector<int32_t>> stacks;   // at each stop
        CBlock* lastBlock;
        int32_t lastLine, lastCount, request, count;
        std::vector<int32_t> kept;   // the words back to the last count, as the abort alert's Debug shows them
        bool unwound, windowShown;
        std::string alert;
        uint64_t instructions;
        uint32_t polls;
        std::vector<std::vector<uint8_t>> statics;
        bool operator==(const Seen&) const = default;
    };
    struct Case {
        const char* name;
        std::function<void()> during;   // after the first step's call of `second`
        std::vector<std::pair<CBlock*, int32_t>> stops;
        bool unwinds;
        uint32_t polls = 0;
        std::function<void()> later = nullptr;   // right after it; a step after it through a run
        std::function<void()> before = nullptr;  // before the first step
    };
    // A breakpoint on the last line of `block`'s code that holds where CurrentTime is less
    // than `literal`.
    const auto lessThan = [&](CBlock* block, const char* literal) {
        Handle h = model.list->AppendBreakpoint(block->globalIndex, kLastLine, 0);
        (*h)[breakpoint::kLeft] = 11;
        std::memcpy(*h + breakpoint::kLeft + 1, "CURRENTTIME", 11);
        (*h)[breakpoint::kCompare] = breakpoint::kLess;
        (*h)[breakpoint::kRightKind] = breakpoint::kRightIsLiteral;
        (*h)[breakpoint::kRightLiteral] = static_cast<char>(std::strlen(literal));
        std::memcpy(*h + breakpoint::kRightLiteral + 1, literal, std::strlen(literal));
    };
    const Case cases[] = {
        {"nothing to stop at", nullptr, {}, false},
        {"breakpoints set",
         [&] {
             model.list->AppendBreakpoint(second->globalIndex, kLastLine, 0);
             model.list->AppendBreakpoint(third->globalIndex, kFirstLine, 0);
         },
         {{third, kFirstLine}, {second, kLastLine}, {third, kFirstLine}}, false},
        {"a step asked for", [&] { gDebugState = kDebugStep; }, {{third, kEntryLine}}, false},
        {"a step into asked for", [&] { gDebugState = kDebugStepInto; }, {{third, kEntryLine}}, false},
        // CurrentTime is 0: the first condition holds, the second does not.
        {"breakpoints with conditions set",
         [&] {
             lessThan(second, "1");
             lessThan(third, "-1");
         },
         {{second, kLastLine}}, false},
        // The step's first call comes right after the last one's: through a run, its record's
        // facts stand but for what these change.
        {"a breakpoint set in the step's first block",
         [&] { model.list->AppendBreakpoint(first->globalIndex, kLastLine, 0); }, {{first, kLastLine}}, false},
        {"a condition that holds in the step's first block", [&] { lessThan(first, "1"); }, {{first, kLastLine}}, false},
        {"a condition that does not hold in the step's first block", [&] { lessThan(first, "-1"); }, {}, false},
        {"the debugger asked to be quiet", [&] { gStopDebugging = 1; }, {}, false},
        {"a debugger window shown, then hidden", [&] { ws_->ShowDebugger(false); }, {}, false, 0,
         [&] { ws_->HideDebugger(); }},
        // The poll's countdown runs out before the next call, and inside its code.
        {"a poll due at a call", [&] { globals.abortCountdown = 0; }, {}, false, 1},
        {"a poll due in a call's code", [&] { globals.abortCountdown = 1; }, {}, false, 1},
        {"a debugger window shown", [&] { ws_->ShowDebugger(false); }, {}, false},
        {"an error raised", [&] { globals.CURRENTTIME = 10; }, {}, true},
        // Breakpoints listed before the steps that never stop: on a line of no statement, and
        // with a condition that does not hold. A run makes the debugged calls all the same, and
        // hands back a call of a block it was making once a breakpoint is set in it.
        {"a breakpoint listed on a line of no statement", nullptr, {}, false, 0, nullptr,
         [&] { model.list->AppendBreakpoint(second->globalIndex, kDeclarationLine, 0); }},
        {"a breakpoint listed whose condition does not hold", nullptr, {}, false, 0, nullptr,
         [&] { lessThan(second, "-1"); }},
        {"a breakpoint listed on a line of no statement, then one set",
         [&] { model.list->AppendBreakpoint(third->globalIndex, kFirstLine, 0); },
         {{third, kFirstLine}, {third, kFirstLine}}, false, 0, nullptr,
         [&] { model.list->AppendBreakpoint(third->globalIndex, kDeclarationLine, 0); }},
    };
    const uint32_t sqrtSlot = SlotTarget(32);
    SetSlotTarget(32, machine::RegisterHostCall(machine::Native<&HookedSqrt>, "test sqrt"));
    machine::BindDirect<&HookedSqrt>();
    CList* order = new CList;
    order->IList();
    for (CBlock* block : {first, plain, second, third}) order->Append(block);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen[2][2];   // [translated][the whole way]
        Seen runSeen[2];   // [the whole way]: four steps, the change in the third
        // Through a run, a step's calls are made as the run's step makes them; the calls are
        // worked out in the first step and go through a run from the second on.
        struct Way {
            bool translated, whole, run;
        };
        constexpr Way kWays[] = {{true, false, false}, {true, true, false}, {false, false, false},
                                 {false, true, false}, {true, false, true}, {true, true, true}};
        for (const Way way : kWays) {
            const bool translated = way.translated, whole = way.whole;
            SCOPED_TRACE(translated ? "translated" : "interpreted");
            SCOPED_TRACE(whole ? "the whole way" : way.run ? "a run's steps" : "quiet stretches");
            m.SetTranslating(translated);
            Seen& s = way.run ? runSeen[whole] : seen[translated][whole];
            const int steps = way.run ? 4 : 2;
            ResolvedCalls calls;
            // Through a run, in `second`'s call of the third step (the square root's eighth).
            bool duringMade = false;
            gSqrtCallsBefore = way.run && c.during ? 7 : -1;
            gSqrtHook = [&] {
                if (duringMade) {
                    c.later();
                    return;
                }
                duringMade = true;
                c.during();
                if (c.later) gSqrtCallsBefore = 0;
            };
            const int64_t factsBefore = SimulateRun::HandedBack(SimulateRun::HandBack::kDebuggerFacts);
            for (CBlock* block : {first, second, third})
                std::memset(block->BlockContext() + vorl::test::kFirstStatic, 0, static_cast<size_t>(debugStatics));
            std::memset(plain->BlockContext() + vorl::test::kFirstStatic, 0, static_cast<size_t>(plainStatics));
            model.list->DisposeItems();
            if (c.before) c.before();
            EnabledBreakpointIndexedAt(0, 0, 0);   // indexed as a run's first statement finds it
            windows_.stops.clear();
            windows_.blockWords.clear();
            windows_.resume = kDebugRunToBreakpoint;
            windows_.atStop = [&](const DebugStop&) { s.stacks.push_back(StackWords()); };
            dialogs::ClearAlertLog();
            globals.CURRENTTIME = 0;
            gDebugState = kDebugRunToBreakpoint;
            gStopDebugging = 0;
            ClearLastDebuggerPoint();
            // Every way starts with the same countdown to the next poll, and a period that
            // outlasts the step: block code's own poll is a call the count includes, and the
            // period a poll reloads follows the clock.
            globals.abortCountdown = kNoPollDue;
            gResetCmdAbortPeriod = kMaxAbortPeriod;
            s.unwound = false;
            const uint32_t pollsBefore = gAbortPolls;
            const uint64_t before = m.InstructionCount();
            {
                machine::HeldControlWord held;   // as a run holds it
                machine::EntryStretch entries;
                const BlockCallWords words = BlockCallWords::Now();
                bool during = c.during != nullptr;
                for (int n = 0; n < steps && !s.unwound; ++n) {
                    std::optional<QuietSimulateCalls> stretch;
                    TRY {
                        if (way.run && !whole) {
                            const Boolean simulation = gSimulation;
                            gSimulation = true;
                            CWorkShtObj* current = nullptr;
                            calls.SendSimulate(order, static_cast<int32_t>(step.size()), &current);
                            gSimulation = simulation;
                        }
                        for (size_t i = 0; i < step.size() && !(way.run && !whole); ++i) {
                            const bool debugged = step[i].block != plain;
                            if (whole) {
                                EXPECT_FALSE(CallSimulateResolved(step[i], words, entries));
                            } else {
                                if (!stretch || !stretch->Open()) stretch.emplace(words, entries);
                                ASSERT_TRUE(stretch->Open());
                                machine::Machine::EntryPlan plan(step[i].code, SIMULATE);
                                const QuietSimulateCalls::Outcome made = stretch->Simulate(step[i], plan, debugged);
                                if (made == QuietSimulateCalls::Outcome::kNotMade) {
                                    stretch.reset();
                                    EXPECT_FALSE(CallSimulateResolved(step[i], words, entries));
                                } else if (made == QuietSimulateCalls::Outcome::kLast) {
                                    stretch.reset();
                                }
                            }
                            if (during && step[i].block == second && !way.run) {
                                during = false;
                                c.during();
                                if (c.later) c.later();
                            }
                        }

                    } CATCH {
                        NO_PROPAGATE;
                        s.unwound = true;
                    } ENDTRY
                }
            }
            s.instructions = m.InstructionCount() - before;
            s.polls = gAbortPolls - pollsBefore;
            windows_.atStop = nullptr;
            s.stops = windows_.stops;
            s.blockWords = windows_.blockWords;
            s.lastBlock = gDebuggerLastBlock;
            s.lastLine = gDebuggerLastLineNum;
            s.lastCount = gDebuggerLastStackNumItems;
            s.request = gDebugState;
            s.count = ws_->blockCallStack->GetNumItems();
            s.kept = KeptWords();
            s.windowShown = ws_->debuggerWindow != nullptr;
            s.alert = dialogs::AlertLog().empty() ? "" : testsupport::LastAlertText();
            s.statics = {staticsOf(first, debugStatics), staticsOf(plain, plainStatics), staticsOf(second, debugStatics),
                         staticsOf(third, debugStatics)};
            std::vector<std::pair<CBlock*, int32_t>> stops;
            for (const auto& stop : s.stops) stops.emplace_back(stop.block, stop.line);
            if (way.run && c.during) EXPECT_EQ(gSqrtCallsBefore, -1) << "the change was made";
            if (!way.run) {
                EXPECT_EQ(stops, c.stops);
                EXPECT_EQ(s.blockWords, (std::vector<std::pair<int16_t, uint8_t>>(c.stops.size(), {SIMULATE, 1})))
                        << "a stop inside a block's call sees the call's message";
                EXPECT_EQ(s.polls, c.polls);
            } else if (!whole && c.during == nullptr) {
                // The debugged calls went through the run: one after the plain call hands back,
                // the record's facts not standing after another entry, and the others are made.
                EXPECT_GT(calls.RunsMade(), 0);
                EXPECT_GT(SimulateRun::HandedBack(SimulateRun::HandBack::kDebuggerFacts), factsBefore);
            }
            EXPECT_EQ(s.unwound, c.unwinds);
            // A quiet debugger records no point after it is asked to be.
            if (gStopDebugging == 0 && !way.run) EXPECT_EQ(s.lastBlock, third);
            if (c.unwinds) {
                EXPECT_EQ(s.lastLine, kIndexLine);
                EXPECT_NE(s.alert.find("Array index out of range"), std::string::npos) << s.alert;
            } else {
                EXPECT_EQ(s.lastLine, kLastLine);
                EXPECT_EQ(s.count, 0);
                EXPECT_EQ(s.alert, "");
                // The last call's end cut its frame record off by the count: its words stay.
                if (gStopDebugging == 0) {
                    ASSERT_EQ(s.kept.size(), static_cast<size_t>(kDebugRecordWords));
                    EXPECT_EQ(s.kept[0], s.lastBlock->globalIndex);
                    EXPECT_EQ(s.kept[1] & kDebugKindMask, kDebugFrameRecord << kDebugKindShift);
                }
            }
            // The stopped block's frame record alone at each stop.
            ASSERT_EQ(s.stacks.size(), s.stops.size());
            for (size_t i = 0; i < s.stacks.size(); ++i) {
                ASSERT_EQ(s.stacks[i].size(), static_cast<size_t>(kDebugRecordWords));
                EXPECT_EQ(s.stacks[i][0], s.stops[i].block->globalIndex);
                EXPECT_EQ(s.stacks[i][1] & kDebugKindMask, kDebugFrameRecord << kDebugKindShift);
            }
            if (ws_->debuggerWindow != nullptr) ws_->HideDebugger();
            ws_->blockCallStack->numItems = 0;
        }
        EXPECT_EQ(seen[0][0], seen[0][1]);
        EXPECT_EQ(seen[1][0], seen[1][1]);
        // Where an error ends a call, the count differs interpreted and translated (the
        // machine's own way of counting such an end); both ways of making the calls share it.
        if (c.unwinds) seen[0][0].instructions = seen[1][0].instructions;
        EXPECT_EQ(seen[1][0], seen[0][0]);
        EXPECT_EQ(runSeen[0], runSeen[1]) << "a run's steps against the whole way";
    }
    order->Dispose();
    gSqrtHook = nullptr;
    gSqrtCallsBefore = -1;
    machine::RegisterDirect(&machine::Native<&HookedSqrt>, nullptr);
    SetSlotTarget(32, sqrtSlot);
    globals.CURRENTTIME = 0;
    gResetCmdAbortPeriod = kInitialAbortPeriod;
    for (CBlock* block : {first, plain, second, third}) block->UnloadMod(false);
    m.SetTranslating(true);
    debugCode.Dispose();
    plainCode.Dispose();
    ResetModelDocuments();
}

// The ways a run's calls are made: interpreted, translated with the handlers' own units, and
// translated with units made for runs.
struct RunUnitsWay {
    const char* name;
    bool translated, runUnits;
};
constexpr RunUnitsWay kRunUnitsWays[] = {
        {"interpreted", false, false}, {"translated", true, false}, {"units made for runs", true, true}};

// One step's simulate calls of the first `count` blocks of `order`, made as a run makes
// them: true where an error ended the step.
bool StepUnwinds(ResolvedCalls& calls, CList* order, int32_t count) {
    bool unwound = false;
    TRY {
        const Boolean simulation = gSimulation;
        gSimulation = true;
        CWorkShtObj* current = nullptr;
        calls.SendSimulate(order, count, &current);
        gSimulation = simulation;
    } CATCH {
        NO_PROPAGATE;
        unwound = true;
    } ENDTRY
    return unwound;
}

// `block`'s simulate handler has a unit made for runs, which a run's entry calls.
void ExpectUnitMadeForRuns(CBlock* block) {
    machine::Machine& m = machine::Machine::Get();
    machine::Machine::EntryPlan plan(arena::AddressOf(*block->itsVocab->Res(kVocabMCOD)), SIMULATE);
    ASSERT_TRUE(m.WorkOutPlan(plan));
    EXPECT_NE(m.RunCode(plan, block->ContextAddress(), GlobalsAddress()), plan.unit->FromRun());
}

// Debugged code with no call of its own, which a run's steps make through units made for
// runs (the debugger's calls made in their place): three steps of the calls of two debugged
// blocks through a run, the second raising an error in the third step, interpreted,
// translated with the handlers' own units, and translated with units made for runs. The
// stops and the debugger's stack at each, the last point (the statement that raised the
// error, the first block's frame record taken off), the stack's count, the alert and the
// results are the same every way, and the instruction count the same both ways translated,
// with nothing to stop at, a breakpoint set between the second step and the third on a line
// the unit passes, and one listed before the steps whose condition does not hold.
TEST_F(DebuggerEntry, StatementsMadeInAUnitForRunsStopAndRecordTheirPointAsInterpreted) {
    DebuggerEntryOneModel model;
    SetModelDocuments(model);
    const std::string quietSource = "REAL a;\ron simulate {\r a = a + 1;\r a = a * 2;\r}";
    const std::string source =
        "REAL a, arr[3];\r"
        "INTEGER k;\r"
        "on simulate {\r a = a + 1;\r k = k + 1;\r if (k > 2) arr[k] = a;\r a = a * 2;\r}";
    constexpr int32_t kFirstLine = 4, kCountLine = 5, kIndexLine = 6;   // k is 3, out of range, in the third step
    vorl::CompiledBlock quietCode, code;
    ASSERT_TRUE(CompileSource(quietSource, true, quietCode, false));
    ASSERT_TRUE(CompileSource(source, true, code, false));
    Declare("Quiet", quietSource, &quietCode);
    Declare("Traced", source, &code);
    Read();
    CBlock* quiet = PlaceType("Quiet", true);
    CBlock* traced = PlaceType("Traced", true);
    BindJumpTables();
    InstallRuntimeErrorReporting();
    const std::pair<CBlock*, int32_t> blocks[] = {{quiet, quietCode.dataSize - vorl::test::kFirstStatic},
                                                  {traced, code.dataSize - vorl::test::kFirstStatic}};
    for (const auto& [block, statics] : blocks) block->LoadMod(SIMULATE);
    machine::Machine& m = machine::Machine::Get();
    const bool runUnits = machine::gRunUnits;
    struct Seen {
        std::vector<std::pair<CBlock*, int32_t>> stops;
        std::vector<std::vector<int32_t>> stacks;   // at each stop
        CBlock* lastBlock;
        int32_t lastLine, lastCount, count;
        bool unwound;
        std::string alert;
        std::vector<uint8_t> statics;
        uint64_t instructions;
        bool operator==(const Seen&) const = default;
    };
    struct Case {
        const char* name;
        std::function<void()> before, between;   // before the steps; before the third
        std::vector<std::pair<CBlock*, int32_t>> stops;
    };
    const Case cases[] = {
        {"nothing to stop at", nullptr, nullptr, {}},
        {"a breakpoint set between steps", nullptr,
         [&] { model.list->AppendBreakpoint(traced->globalIndex, kCountLine, 0); }, {{traced, kCountLine}}},
        {"a breakpoint listed whose condition does not hold",
         [&] {
             // CurrentTime < -1, CurrentTime being 0.
             Handle h = model.list->AppendBreakpoint(traced->globalIndex, kFirstLine, 0);
             (*h)[breakpoint::kLeft] = 11;
             std::memcpy(*h + breakpoint::kLeft + 1, "CURRENTTIME", 11);
             (*h)[breakpoint::kCompare] = breakpoint::kLess;
             (*h)[breakpoint::kRightKind] = breakpoint::kRightIsLiteral;
             (*h)[breakpoint::kRightLiteral] = 2;
             std::memcpy(*h + breakpoint::kRightLiteral + 1, "-1", 2);
         },
         nullptr, {}},
    };
    CList* order = new CList;
    order->IList();
    for (const auto& [block, statics] : blocks) order->Append(block);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen[3];
        for (size_t w = 0; w < 3; ++w) {
            const RunUnitsWay way = kRunUnitsWays[w];
            SCOPED_TRACE(way.name);
            m.SetTranslating(way.translated);
            machine::gRunUnits = way.runUnits;
            Seen& s = seen[w];
            for (const auto& [block, statics] : blocks)
                std::memset(block->BlockContext() + vorl::test::kFirstStatic, 0, static_cast<size_t>(statics));
            model.list->DisposeItems();
            if (c.before) c.before();
            windows_.stops.clear();
            windows_.resume = kDebugRunToBreakpoint;
            windows_.atStop = [&](const DebugStop&) { s.stacks.push_back(StackWords()); };
            dialogs::ClearAlertLog();
            gDebugState = kDebugRunToBreakpoint;
            gStopDebugging = 0;
            ClearLastDebuggerPoint();
            globals.CURRENTTIME = 0;
            s.unwound = false;
            ResolvedCalls calls;
            const uint64_t before = m.InstructionCount();
            {
                machine::HeldControlWord held;   // as a run holds it
                for (int n = 0; n < 3 && !s.unwound; ++n) {
                    if (n == 2 && c.between) c.between();
                    s.unwound = StepUnwinds(calls, order, 2);
                }
            }
            s.instructions = way.translated ? m.InstructionCount() - before : 0;
            windows_.atStop = nullptr;
            for (const auto& stop : windows_.stops) s.stops.emplace_back(stop.block, stop.line);
            s.lastBlock = gDebuggerLastBlock;
            s.lastLine = gDebuggerLastLineNum;
            s.lastCount = gDebuggerLastStackNumItems;
            s.count = ws_->blockCallStack->GetNumItems();
            s.alert = dialogs::AlertLog().empty() ? "" : testsupport::LastAlertText();
            for (const auto& [block, statics] : blocks) {
                const auto* p = reinterpret_cast<const uint8_t*>(block->BlockContext() + vorl::test::kFirstStatic);
                s.statics.insert(s.statics.end(), p, p + statics);
            }
            EXPECT_EQ(s.stops, c.stops);
            // The stopped block's frame record alone at each stop.
            ASSERT_EQ(s.stacks.size(), s.stops.size());
            for (const auto& stack : s.stacks) {
                ASSERT_EQ(stack.size(), static_cast<size_t>(kDebugRecordWords));
                EXPECT_EQ(stack[0], traced->globalIndex);
            }
            EXPECT_TRUE(s.unwound);
            EXPECT_EQ(s.lastBlock, traced);
            EXPECT_EQ(s.lastLine, kIndexLine);
            EXPECT_EQ(s.lastCount, kDebugRecordWords) << "the frame record alone under the statement";
            EXPECT_NE(s.alert.find("Array index out of range"), std::string::npos) << s.alert;
            if (way.translated) EXPECT_GT(calls.RunsMade(), 0);
            if (way.runUnits) {
                // Both handlers have units made for runs, which the run called.
                for (const auto& [block, statics] : blocks) ExpectUnitMadeForRuns(block);
            }
            if (ws_->debuggerWindow != nullptr) ws_->HideDebugger();
            ws_->blockCallStack->numItems = 0;
        }
        EXPECT_EQ(seen[1], seen[2]);
        // Where an error ends a call, the count differs interpreted and translated (the
        // machine's own way of counting such an end).
        seen[0].instructions = seen[1].instructions;
        EXPECT_EQ(seen[0], seen[1]);
    }
    order->Dispose();
    machine::gRunUnits = runUnits;
    for (const auto& [block, statics] : blocks) block->UnloadMod(false);
    m.SetTranslating(true);
    quietCode.Dispose();
    code.Dispose();
    ResetModelDocuments();
}

// A handler whose code calls functions, each call wrapped in a push and a pop of its record:
// an integrator's step, which translated code makes in place, at every step; a function of
// the block's own where CurrentTime is set; and in the third step a step whose state array
// is too small, whose error the prompt's Debug opens the debugger at. Interpreted, translated
// with the handler's own unit and with the unit made for runs, the stops and the debugger's
// stack at each (the call's record under the function's frame, and under the error), the
// last point, the stack's count, the alert and the results are the same, with nothing to stop
// at, with a breakpoint inside the function set between the second step and the third (run
// on from, or stepped out of), and with one listed after the calls whose condition does not
// hold.
TEST_F(DebuggerEntry, CallsMadeInAUnitForRunsKeepTheirRecordsAsInterpreted) {
    DebuggerEntryOneModel model;
    SetModelDocuments(model);
    const std::string source =
        "REAL a, st[4], sm[2];\r"
        "INTEGER k;\r"
        "REAL Inner(REAL x) {\r x = x + 1;\r return(x);\r}\r"
        "on simulate {\r k = k + 1;\r a = integrateEuler(st, a + 1, 0.5);\r if (CURRENTTIME > 0) a = Inner(a);\r"
        " if (k > 2) a = integrateEuler(sm, a, 1.0);\r a = a * 2;\r}";
    constexpr int32_t kInnerLine = 4, kInnerCallLine = 10, kFailLine = 11, kLastLine = 12;
    vorl::CompiledBlock code;
    CBlock* traced = PlaceDebugged(source, code, true);
    ASSERT_NE(traced, nullptr);
    const int32_t statics = code.dataSize - vorl::test::kFirstStatic;
    traced->LoadMod(SIMULATE);
    machine::Machine& m = machine::Machine::Get();
    const bool runUnits = machine::gRunUnits;
    struct Seen : WaySeen {
        bool unwound = false;
        std::string alert;
        bool operator==(const Seen&) const = default;
    };
    struct Case {
        const char* name;
        std::function<void()> before, between;   // before the steps; before the third
        std::vector<int32_t> lines;
        std::vector<size_t> records;   // on the stack at each stop
        int32_t resume = kDebugRunToBreakpoint;   // the command at each stop
    };
    // The function is called from the third step on where CurrentTime is set before it.
    const auto callAndStopInside = [&] {
        globals.CURRENTTIME = 1;
        model.list->AppendBreakpoint(traced->globalIndex, kInnerLine, 0);
    };
    const Case cases[] = {
        {"nothing to stop at", nullptr, nullptr, {kFailLine}, {2}},
        {"a breakpoint inside the function set between steps", nullptr, callAndStopInside, {kInnerLine, kFailLine},
         {3, 2}},
        // Out of the function to the handler's next statement, and out of the handler from there.
        {"the same breakpoint, stepped out of", nullptr, callAndStopInside, {kInnerLine, kFailLine, kFailLine},
         {3, 1, 2}, kDebugStepOut},
        {"a breakpoint after the calls whose condition does not hold",
         [&] {
             // CurrentTime < -1, CurrentTime being 0.
             Handle h = model.list->AppendBreakpoint(traced->globalIndex, kLastLine, 0);
             (*h)[breakpoint::kLeft] = 11;
             std::memcpy(*h + breakpoint::kLeft + 1, "CURRENTTIME", 11);
             (*h)[breakpoint::kCompare] = breakpoint::kLess;
             (*h)[breakpoint::kRightKind] = breakpoint::kRightIsLiteral;
             (*h)[breakpoint::kRightLiteral] = 2;
             std::memcpy(*h + breakpoint::kRightLiteral + 1, "-1", 2);
         },
         nullptr, {kFailLine}, {2}},
    };
    CList* order = new CList;
    order->IList();
    order->Append(traced);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Seen seen[3];
        for (size_t w = 0; w < 3; ++w) {
            const RunUnitsWay way = kRunUnitsWays[w];
            SCOPED_TRACE(way.name);
            Seen& s = seen[w];
            BeginWay(way.translated, way.runUnits, traced, statics, *model.list, c.before, c.resume, s.stacks);
            dialogs::ClearAlertLog();
            s.unwound = false;
            ResolvedCalls calls;
            const uint64_t before = m.InstructionCount();
            {
                machine::HeldControlWord held;   // as a run holds it
                for (int n = 0; n < 3 && !s.unwound; ++n) {
                    if (n == 2 && c.between) c.between();
                    if (n == 2) dialogs::QueueAlertAnswer(kErrorItemOpenDebugger);
                    s.unwound = StepUnwinds(calls, order, 1);
                }
            }
            EndWay(s, way.translated, before, traced, statics);
            s.alert = dialogs::AlertLog().empty() ? "" : testsupport::LastAlertText();
            EXPECT_EQ(s.lines, c.lines) << s.alert;
            // The handler's frame at the bottom; over it the record of the call the stop is
            // inside (the function's, under its frame, or the failing step's).
            ASSERT_EQ(s.stacks.size(), c.records.size());
            for (size_t k = 0; k < s.stacks.size(); ++k) {
                SCOPED_TRACE(k);
                ASSERT_EQ(s.stacks[k].size(), c.records[k] * kDebugRecordWords);
                EXPECT_EQ(s.stacks[k][0], traced->globalIndex);
                if (c.records[k] > 1) {
                    EXPECT_EQ(s.stacks[k][kDebugRecordWords + 1] & kDebugLineMask,
                              c.lines[k] == kInnerLine ? kInnerCallLine : kFailLine);
                }
            }
            EXPECT_TRUE(s.unwound);
            EXPECT_EQ(s.lastLine, kFailLine);
            EXPECT_EQ(s.lastCount, kDebugRecordWords) << "the frame record alone under the statement";
            EXPECT_FALSE(s.alert.empty());
            if (way.runUnits) {
                // The handler has a unit made for runs, which the run called.
                ExpectUnitMadeForRuns(traced);
            }
            if (ws_->debuggerWindow != nullptr) ws_->HideDebugger();
            ws_->blockCallStack->numItems = 0;
        }
        // Both translated ways count the same instructions; where an error ends a call, the
        // interpreter counts its end its own way.
        EXPECT_EQ(seen[1], seen[2]);
        seen[0].instructions = seen[1].instructions;
        EXPECT_EQ(seen[0], seen[1]);
    }
    EndWays(order, runUnits, traced, code);
}

// A handler whose unit made for runs leaves in its middle, at the call of a system function
// it does not make itself (one the handler's own unit makes directly): the machine goes on
// there with the handler's own unit, the debugger's record as the run's entry armed it. Three
// steps through a run, interpreted, translated with the handlers' own units and with units
// made for runs: the stops, the debugger's stack at each, the last point, the results and
// the instruction count (both ways translated) are the same, with nothing to stop at, with a
// breakpoint listed before the steps on the statement after the call, with one set there
// between the second step and the third, and with a step asked for at a stop before the call.
TEST_F(DebuggerEntry, StatementsAfterAUnitForRunsLeftInTheMiddleStopAsInterpreted) {
    DebuggerEntryOneModel model;
    SetModelDocuments(model);
    const std::string source =
        "REAL a, b;\r"
        "on simulate {\r a = a + 1;\r if (a > 0.5)\r {\r  if (sqrt(b) > 100.0) a = a + 2;\r  b = a * 2;\r }\r"
        " a = a - 1;\r}";
    // The unit made for runs has a way to the handler's end that passes no call (as a is 0).
    constexpr int32_t kFirstLine = 3, kTestLine = 4, kCallLine = 6, kAfterLine = 7, kLastLine = 9;
    vorl::CompiledBlock code;
    CBlock* traced = PlaceDebugged(source, code, true);
    ASSERT_NE(traced, nullptr);
    const int32_t statics = code.dataSize - vorl::test::kFirstStatic;
    traced->LoadMod(SIMULATE);
    machine::Machine& m = machine::Machine::Get();
    const bool runUnits = machine::gRunUnits;

    struct Case {
        const char* name;
        std::function<void()> before, between;   // before the steps; before the third
        std::vector<int32_t> lines;
        int32_t resume = kDebugRunToBreakpoint;   // the command at each stop
    };
    const auto breakAt = [&](int32_t line) { return [&, line] { model.list->AppendBreakpoint(traced->globalIndex, line, 0); }; };
    const Case cases[] = {
        {"nothing to stop at", nullptr, nullptr, {}},
        {"a breakpoint after the call listed before the steps", breakAt(kAfterLine), nullptr,
         {kAfterLine, kAfterLine, kAfterLine}},
        {"a breakpoint after the call set between steps", nullptr, breakAt(kAfterLine), {kAfterLine}},
        // From the stop before the call, a step over it and on, statement by statement.
        {"steps from before the call", nullptr, breakAt(kFirstLine),
         {kFirstLine, kTestLine, kCallLine, kAfterLine, kLastLine}, kDebugStep},
    };
    CList* order = new CList;
    order->IList();
    order->Append(traced);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaySeen seen[3];
        for (size_t w = 0; w < 3; ++w) {
            const RunUnitsWay way = kRunUnitsWays[w];
            SCOPED_TRACE(way.name);
            WaySeen& s = seen[w];
            BeginWay(way.translated, way.runUnits, traced, statics, *model.list, c.before, c.resume, s.stacks);
            ResolvedCalls calls;
            const int64_t leftEarly = SimulateRun::HandedBack(SimulateRun::HandBack::kUnusualEnd);
            const uint64_t before = m.InstructionCount();
            {
                machine::HeldControlWord held;   // as a run holds it
                for (int n = 0; n < 3; ++n) {
                    if (n == 2 && c.between) c.between();
                    EXPECT_FALSE(StepUnwinds(calls, order, 1));
                }
            }
            EndWay(s, way.translated, before, traced, statics);
            EXPECT_EQ(s.lines, c.lines);
            // The handler's frame record alone at each stop, the call's taken off after it.
            ASSERT_EQ(s.stacks.size(), c.lines.size());
            for (const auto& stack : s.stacks) {
                ASSERT_EQ(stack.size(), static_cast<size_t>(kDebugRecordWords));
                EXPECT_EQ(stack[0], traced->globalIndex);
            }
            EXPECT_EQ(s.lastLine, kLastLine);
            if (way.runUnits) {
                // The run called the unit made for runs, which left at the call; a block with a
                // breakpoint listed before the steps has its calls made by the loop.
                ExpectUnitMadeForRuns(traced);
                if (!c.before) EXPECT_GT(SimulateRun::HandedBack(SimulateRun::HandBack::kUnusualEnd), leftEarly);
            }
            if (ws_->debuggerWindow != nullptr) ws_->HideDebugger();
            ws_->blockCallStack->numItems = 0;
        }
        EXPECT_EQ(seen[1], seen[2]);
        seen[0].instructions = seen[1].instructions;
        EXPECT_EQ(seen[0], seen[1]);
    }
    EndWays(order, runUnits, traced, code);
}

}  // namespace
