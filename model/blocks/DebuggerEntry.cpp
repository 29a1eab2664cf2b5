// model/blocks/DebuggerEntry.cpp
#include "model/blocks/DebuggerEntry.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "blockcall/BlockMessages.h"
#include "blockcall/ErrorContext.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/Trampoline.h"
#include "framework/core/CFastStack.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "machine/HostCall.h"
#include "machine/Machine.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/CBreakPointList.h"
#include "model/blocks/DebuggedEntries.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/RunFlags.h"
#include "model/blocktypes/DebugInfo.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/DebuggerWindows.h"
#include "toolbox/events/Events.h"
#include "toolbox/text/MacRoman.h"
#include "toolbox/text/PascalStrings.h"

CBlock* gDebuggerLastBlock = nullptr;
int32_t gDebuggerLastLineNum = 0;
int32_t gDebuggerLastIncludeIndex = 0;
int32_t gDebuggerLastFramePointer = 0;
int16_t gStopDebugging = 0;
CDebuggerChore* gDebuggerChore = nullptr;

DEFINE_CLASS_INFO(CDebuggerChore, CChore)

DebuggedEntryState gDebuggedEntries;

namespace {
// Translated code compiled with debugging calls DebuggerCall before every statement: it
// takes the short way and makes the whole host call only where it may stop. Where the
// short way leaves nothing for the next statement to do but record the last point, it
// arms this record, and the next statements of the same code record it in place.
machine::QuickRecord& sStatementRecord = gDebuggedEntries.record;

bool TellShortWay() {
    sStatementRecord.pointerTo = reinterpret_cast<void**>(&gDebuggerLastBlock);
    sStatementRecord.firstTo = &gDebuggerLastLineNum;
    sStatementRecord.firstKeep = static_cast<uint32_t>(kDebugLineMask);
    sStatementRecord.firstClear = static_cast<uint32_t>(kDebugKindMask);   // statements only
    sStatementRecord.secondTo = &gDebuggerLastIncludeIndex;
    sStatementRecord.thirdTo = &gDebuggerLastFramePointer;
    sStatementRecord.copyTo = &gDebuggerLastStackNumItems;
    sStatementRecord.wordAt = kContextBlockAt;
    // Function entries push their frame record in place, and calls their call record while
    // the request stays as it is across a call; returns take them off.
    sStatementRecord.pushKindB = static_cast<uint32_t>(kDebugFunctionEntry) << kDebugKindShift;
    sStatementRecord.pushBitsB = static_cast<uint32_t>(kDebugFrameRecord) << kDebugKindShift;
    machine::SetQuickWay<&DebuggerCall, &DebuggerCallWithoutStop>(sStatementRecord);
    return true;
}
[[maybe_unused]] const bool kShortWayTold = TellShortWay();

void DisarmStatementRecord();
}  // namespace

namespace {

constexpr int16_t kErrBreakpointNotDebugging = 233;
// Item 233 of the run-time error list belongs to the simulation order; this use of the
// number shows its own text.
constexpr const char* kBreakpointNotDebuggingText =
    "DebuggerBreakpoint was called in a block type not compiled with debugging.";

CFastStack* EntryDebuggerStack() {
    return gActiveModelWorkSht != nullptr ? gActiveModelWorkSht->blockCallStack : nullptr;
}

// Code compiled with debugging pushes and pops at every call: the words go straight into
// the stack's slots while they have room (the stack has no dependents to tell).
void PushWord(CFastStack* stack, int32_t word) {
    if (stack->numItems < stack->slots) {
        stack->Slot(stack->numItems++) = reinterpret_cast<CObject*>(static_cast<intptr_t>(word));
        return;
    }
    stack->Push(reinterpret_cast<void*>(static_cast<intptr_t>(word)));
}

int32_t PopWord(CFastStack* stack) {   // an empty stack pops 0
    if (stack->numItems <= 0) return 0;
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(stack->Slot(--stack->numItems)));
}

// One record of four words: {global index, line with kind bits, include, frame pointer}.
struct DebugRecord {
    int32_t index, lineWord, include, frame;
};

CObject* AsSlot(int32_t word) { return reinterpret_cast<CObject*>(static_cast<intptr_t>(word)); }
int32_t FromSlot(CObject* slot) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(slot)); }

[[gnu::always_inline]] inline void PushRecord(CFastStack* stack, const DebugRecord& r) {
    const int32_t n = stack->numItems;
    if (n >= 0 && n + kDebugRecordWords <= stack->slots) {   // the usual case: room for all four
        stack->Slot(n) = AsSlot(r.index);
        stack->Slot(n + 1) = AsSlot(r.lineWord);
        stack->Slot(n + 2) = AsSlot(r.include);
        stack->Slot(n + 3) = AsSlot(r.frame);
        stack->numItems = n + kDebugRecordWords;
        return;
    }
    PushWord(stack, r.index);
    PushWord(stack, r.lineWord);
    PushWord(stack, r.include);
    PushWord(stack, r.frame);
}

[[gnu::always_inline]] inline DebugRecord PopRecord(CFastStack* stack) {
    const int32_t n = stack->numItems;
    if (n >= kDebugRecordWords) {
        stack->numItems = n - kDebugRecordWords;
        return {FromSlot(stack->Slot(n - 4)), FromSlot(stack->Slot(n - 3)), FromSlot(stack->Slot(n - 2)),
                FromSlot(stack->Slot(n - 1))};
    }
    DebugRecord r{};
    r.frame = PopWord(stack);
    r.include = PopWord(stack);
    r.lineWord = PopWord(stack);
    r.index = PopWord(stack);
    return r;
}

int32_t KindOf(int32_t word) { return (word & kDebugKindMask) >> kDebugKindShift; }
int32_t WithKind(int32_t line, int32_t kindBits) { return (line & kDebugLineMask) | (kindBits & kDebugKindMask); }

// The block whose code may stop here, or null when the call must be ignored: no block
// code runs, the debugger is quiet, there is no model or call stack, the program is
// quitting, or the block cannot be debugged (no type, reading, or no source). `stack`: the
// debugger's call stack, read once for the caller.
[[gnu::always_inline]] inline CBlock* DebuggableBlock(const machine::Machine& machine, CFastStack*& stack) {
    const uint32_t context = myEveryRa4;
    stack = EntryDebuggerStack();
    if (context == 0 || gStopDebugging != 0 || stack == nullptr)
        return nullptr;
    if (TheBlockCallApplication().Quitting())
        return nullptr;
    // CurrentBlock, read here: this runs before every statement.
    CBlock* block = reinterpret_cast<CBlock*>(static_cast<uintptr_t>(machine.Read32(context + kContextBlockAt)));
    if (block == nullptr || block->itsVocab == nullptr || block->currentMessage == BLOCKREAD)
        return nullptr;
    if (block->itsVocab->Res(kVocabVORL) == nullptr)
        return nullptr;
    return block;
}

// Puts the last point back after opening the debugger, which may run other block code.
class LastPointKept {
public:
    LastPointKept() : block_(gDebuggerLastBlock), line_(gDebuggerLastLineNum), include_(gDebuggerLastIncludeIndex) {}
    ~LastPointKept() {
        gDebuggerLastBlock = block_;
        gDebuggerLastLineNum = line_;
        gDebuggerLastIncludeIndex = include_;
    }
    LastPointKept(const LastPointKept&) = delete;
    LastPointKept& operator=(const LastPointKept&) = delete;

private:
    CBlock* block_;
    int32_t line_, include_;
};

void AfterCall(CFastStack* stack) {
    const int32_t request = gDebugState;
    // The callee's frame record, when it pushed one, comes off first; then the call's
    // record gives back the request the caller had.
    DebugRecord r;
    const int32_t n = stack->numItems;
    if (n >= 2 * kDebugRecordWords) {   // the usual case: both records whole on the stack
        const int32_t top = KindOf(FromSlot(stack->Slot(n - 3))) == kDebugFrameRecord ? n - kDebugRecordWords : n;
        stack->numItems = top - kDebugRecordWords;
        r.lineWord = FromSlot(stack->Slot(top - 3));
    } else {
        r = PopRecord(stack);
        if (KindOf(r.lineWord) != kDebugFrameRecord)
            PushRecord(stack, r);
        r = PopRecord(stack);
    }
    gDebugState = r.lineWord & kDebugKindMask;
    if (request == kDebugContinue)
        gDebugState = kDebugContinue;
    else if (request == kDebugStepOut || request == kDebugStep)
        gDebugState = kDebugStep;
}

}  // namespace

namespace {

void RecordLastPoint(CBlock* block, const CFastStack* stack, int32_t line, int32_t includeNumber, int32_t framePointer) {
    gDebuggerLastBlock = block;
    gDebuggerLastLineNum = line;
    gDebuggerLastIncludeIndex = includeNumber;
    gDebuggerLastFramePointer = framePointer;
    gDebuggerLastStackNumItems = stack->numItems;
}

bool Stepping() { return gDebugState == kDebugStep || gDebugState == kDebugStepInto; }

// After a short way that answered true: the next calls of this block's code, while no
// host function but a direct form runs, only record the last point (a statement), push a
// record (a function entry, a call) or take a call's records off (its return) when it is
// not stepping; a statement on a line some list holds a breakpoint of this block for goes
// the short way, which looks at it (the record holds only while the context names the
// block); the other conditions (the block, its model, the debugger's quiet,
// where the stack's slots are, the lists) change only where a host function runs. A call
// and its return change the request when stepping out.
void ArmStatementRecord(CBlock* block, CFastStack* stack, uint64_t count) {
    if (Stepping()) return;
    // Statements on the lines the block's breakpoints are on go the short way, which looks.
    sStatementRecord.stopLines = BreakpointLinesFor(block->globalIndex);
    sStatementRecord.armedEdi = myEveryRa4;
    sStatementRecord.armedWord = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block));
    sStatementRecord.pointer = block;
    sStatementRecord.copyFrom = &stack->numItems;
    sStatementRecord.pushBase = &stack->Slot(0);
    sStatementRecord.pushRoom = stack->slots;
    sStatementRecord.pushWord0 = block->globalIndex;
    sStatementRecord.pushEmpty = 0;   // only a run's entry vouches for the stack (DebuggedCallWords)
    // Stepping out, a call's record changes the request, and so does its return; else a
    // return takes its call's record off in place where that gives back the request there is.
    const bool steppingOut = gDebugState == kDebugStepOut;
    sStatementRecord.pushKindA = steppingOut ? 0 : static_cast<uint32_t>(kDebugBeforeCall) << kDebugKindShift;
    sStatementRecord.pushBitsA = static_cast<uint32_t>(gDebugState & kDebugKindMask);
    sStatementRecord.popKind = steppingOut ? 0 : static_cast<uint32_t>(kDebugAfterCall) << kDebugKindShift;
    sStatementRecord.armedCount = count;
}

// The block the last short way found it could debug, on the same grounds as the record:
// while the machine's instruction count, the context and the context's block word are
// the same, nothing DebuggableBlock reads can have changed.
struct SeenDebuggableBlock {
    uint64_t& count = gDebuggedEntries.seenCount;
    uint32_t context = 0;
    CBlock* block = nullptr;
    CFastStack* stack = nullptr;
};
SeenDebuggableBlock sSeenBlock;

[[gnu::always_inline]] inline CBlock* DebuggableBlockSeenAt(const machine::Machine& machine, uint64_t count,
                                                            CFastStack*& stack) {
    const uint32_t context = myEveryRa4;
    if (count == sSeenBlock.count && context == sSeenBlock.context && context != 0 &&
        machine.Read32(context + kContextBlockAt) ==
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(sSeenBlock.block))) {
        stack = sSeenBlock.stack;
        return sSeenBlock.block;
    }
    CBlock* block = DebuggableBlock(machine, stack);
    sSeenBlock.count = block != nullptr ? count : ~uint64_t{0};
    sSeenBlock.context = context;
    sSeenBlock.block = block;
    sSeenBlock.stack = stack;
    return block;
}

// Anything but a short way itself may change what the record and the seen block stand on. A
// push translated code left out is made first, while the record still stands as it was
// armed: what disarms it may look at the stack.
void DisarmStatementRecord() {
    machine::Machine::Get().MakeDeferredPush();
    sStatementRecord.armedCount = ~uint64_t{0};
    sStatementRecord.pushEmpty = 0;
    sSeenBlock.count = ~uint64_t{0};
}

// The calls that keep the debugger's call stack (every kind but a statement).
[[gnu::always_inline]] inline void KeepCallStack(CBlock* block, CFastStack* stack, int32_t kind, int32_t line, int32_t includeNumber,
                   int32_t framePointer) {
    switch (kind) {
    case kDebugBeforeCall:
        PushRecord(stack, {block->globalIndex, WithKind(line, gDebugState), includeNumber, framePointer});
        if (gDebugState == kDebugStep || gDebugState == kDebugStepOut)
            gDebugState = kDebugRunToReturn;
        else if (gDebugState == kDebugStepInto)
            gDebugState = kDebugStep;
        break;
    case kDebugFunctionEntry:
        PushRecord(stack, {block->globalIndex, WithKind(line, kDebugFrameRecord << kDebugKindShift), includeNumber,
                           framePointer});
        break;
    case kDebugAfterCall:
        AfterCall(stack);
        break;
    default:
        break;
    }
}

}  // namespace

void DebuggerCall(int32_t lineAndKind, int32_t includeNumber, int32_t framePointer) {
    DisarmStatementRecord();
    CFastStack* stack = nullptr;
    CBlock* block = DebuggableBlock(machine::Machine::Get(), stack);
    if (block == nullptr)
        return;
    const int32_t kind = KindOf(lineAndKind);
    const int32_t line = lineAndKind & kDebugLineMask;
    if (kind != kDebugStatement) {
        KeepCallStack(block, stack, kind, line, includeNumber, framePointer);
        return;
    }
    RecordLastPoint(block, stack, line, includeNumber, framePointer);
    if (Stepping() || (EnabledBreakpointMayBeAt(block->globalIndex, line, includeNumber) &&
                       block->LineIsBreakPoint(line, includeNumber, true, framePointer) > 0))
        OpenLastDebuggerPoint();
}

namespace {

// A statement's short way: translated code reaches it only where its record was not armed,
// which is seldom (the calls that reach the host are mostly a block's function entry and the
// return after a system function), so it keeps out of the way of theirs.
[[gnu::noinline]] bool StatementWithoutStop(CBlock* block, CFastStack* stack, int32_t line, int32_t includeNumber,
                                            int32_t framePointer, uint64_t count) noexcept {
    // A stop may be due: stepping, or an enabled breakpoint on this line. Its earliest time
    // and condition are weighed here where they can be, so that a breakpoint that lets a
    // line of a loop pass every time does not send every pass the whole way.
    if (Stepping() || (EnabledBreakpointMayBeAt(block->globalIndex, line, includeNumber) &&
                       !block->BreakPointLetsPass(line, includeNumber, framePointer)))
        return false;
    RecordLastPoint(block, stack, line, includeNumber, framePointer);
    ArmStatementRecord(block, stack, count);
    return true;
}

}  // namespace

void BreakpointListsChanged() noexcept {
    // Only the lines change: a push left out is still the unit's to take back.
    sStatementRecord.armedCount = ~uint64_t{0};
}

bool DebuggerCallWithoutStop(int32_t lineAndKind, int32_t includeNumber, int32_t framePointer) noexcept {
    machine::Machine::Get().MakeDeferredPush();
    sStatementRecord.armedCount = ~uint64_t{0};
    const machine::Machine& machine = machine::Machine::Get();
    const uint64_t count = machine.InstructionCount();
    CFastStack* stack = nullptr;
    CBlock* block = DebuggableBlockSeenAt(machine, count, stack);
    if (block == nullptr)
        return true;
    const int32_t kind = KindOf(lineAndKind);
    const int32_t line = lineAndKind & kDebugLineMask;
    if (kind == kDebugStatement)
        return StatementWithoutStop(block, stack, line, includeNumber, framePointer, count);
    // A record that would make the stack grow (which may fail) goes the whole way.
    if (stack->numItems < 0 || stack->numItems + kDebugRecordWords > stack->slots)
        return false;
    KeepCallStack(block, stack, kind, line, includeNumber, framePointer);
    ArmStatementRecord(block, stack, count);
    return true;
}

namespace {

// What the entries of a stretch into debugged code share (DebuggedEntries.h). The first
// finds it; the next keeps it while the entry before it ended warm (no host code ran in it,
// and only the caller's own stores since: machine::EntryStretch::Warm) and its record came
// off in place at the count the machine is at: the program is not quitting, the model
// shows no debugger window, and the record's fields for the stack, and for the request
// where it was kDebugRunToBreakpoint then and is still, stand as ArmStatementRecord set them.
DebuggedEntryState& sEntryFacts = gDebuggedEntries;

// DebuggerRecordForEntry's whole way, for the first entry of a stretch: DebuggableBlock's
// grounds and ArmStatementRecord's, with the caller's block.
[[gnu::noinline]] machine::QuickRecord* RecordForFirstEntry(CBlock* block, CFastStack* stack) noexcept {
    if (stack == nullptr || gStopDebugging != 0 || Stepping() || TheBlockCallApplication().Quitting())
        return nullptr;
    ArmStatementRecord(block, stack, ~uint64_t{0});   // the machine arms it with the entry's count
    CWorkSht* const model = gActiveModelWorkSht;
    sEntryFacts.holds = model != nullptr && model->blockCallStack == stack && model->TopWorkSht()->debuggerWindow == nullptr;
    return &sStatementRecord;
}

}  // namespace

machine::QuickRecord* DebuggerRecordForEntryWhole(CBlock* block, CFastStack* stack) noexcept {
    DisarmStatementRecord();
    sEntryFacts.holds = false;
    // The record holds only while the context's block word is the caller's block, and the
    // entry's message is not a read.
    if (myEveryRa4 == 0 || block == nullptr || block->itsVocab == nullptr || block->currentMessage == BLOCKREAD ||
        block->itsVocab->Res(kVocabVORL) == nullptr)
        return nullptr;
    // The stretch's facts do not stand (DebuggerRecordForEntry makes the entry where they do).
    return RecordForFirstEntry(block, stack);
}

namespace {

int32_t sWaitDepth = 0;
bool sStopAsked = false;

// Counts a waiting stop for as long as it waits, also when a failure ends it.
class WaitingStop {
public:
    WaitingStop() { ++sWaitDepth; }
    ~WaitingStop() { --sWaitDepth; }
    WaitingStop(const WaitingStop&) = delete;
    WaitingStop& operator=(const WaitingStop&) = delete;
};

// The window shows the stop; then the program's events are served until a command, the
// window's closing, the debugger's shutting or the program's quitting ends the wait. Event
// handlers may run other block code, so the block call's globals are put back after each.
void WaitAtStop(CWorkSht* top, CObject* debugger, const DebugStop& stop) {
    WaitingStop waiting;
    // Time spent at the stop is no time of the run: the time-left estimate leaves it out,
    // as it leaves out a pause.
    const uint32_t runTicksAtStop = startTicks, stoppedAt = TickCount();
    const uint32_t ra3 = myEveryRa3, ra4 = myEveryRa4, ret = saveReturn;
    auto restore = [&] {
        myEveryRa3 = ra3;
        myEveryRa4 = ra4;
        saveReturn = ret;
    };
    const Boolean inAbort = gInAbort;
    gDebugState = kDebugRunToBreakpoint;
    sStopAsked = false;
    TheDebuggerWindows().ShowStep(debugger, stop);
    restore();
    BlockCallApplication& application = TheBlockCallApplication();
    // An event may close the model whose debugger shows the stop (its document refuses
    // while code waits here, but a model may go other ways, and the stopped block may be
    // another model's): the worksheet is read only while it is still there.
    auto modelThere = [&] { return CWorkSht::HoldsCallStack(top); };
    while (gStopDebugging == 0 && gDebugState == kDebugRunToBreakpoint && !sStopAsked && application.HasEventLoop() &&
           !application.Quitting() && modelThere() && top->debuggerWindow == debugger) {
        gInAbort = false;
        messageCount = 0;
        gDebugStepLoop = true;
        myAbortPoll();
        restore();
    }
    gDebugStepLoop = false;
    gInAbort = inAbort;
    if (gSimulation) startTicks = runTicksAtStop + (TickCount() - stoppedAt);
    TheDebuggerWindows().StepLoopEnded(modelThere() && top->debuggerWindow == debugger ? debugger : nullptr);
    if (sStopAsked) {
        sStopAsked = false;
        AbandonRunSilently();
    }
}

// Without a debugger window: the points where the code would have stopped, each named as
// "source:line" text (the block type, and the include file when the line is in one) with
// the block's number, in the order first passed.
struct UnshownStop {
    std::string where;
    int32_t line = 0;
    int32_t blockNumber = 0;
    double firstTime = 0;
    uint64_t passes = 0;
};
std::vector<UnshownStop> sUnshownStops;

bool ModalDialogInFront() {
    Boolean shown = false;
    if (gDesktop != nullptr) gDesktop->GetLastModal(&shown);
    return shown;
}

void CountUnshownStop(const DebugStop& stop) {
    if (stop.block == nullptr) return;
    std::string source = "?";
    if (stop.block->itsVocab != nullptr) source = PStringToUtf8(stop.block->itsVocab->vocabName);
    std::string where = "\"" + source + "\"";
    if (stop.include > 0 && stop.block->itsVocab != nullptr) {
        Str255 name = {0};
        GetIncludeFileName(stop.block->itsVocab->Res(kVocabDBUG), stop.include, name);
        where = "\"" + (name[0] != 0 ? PStringToUtf8(name) : "include " + std::to_string(stop.include)) +
                "\" (included by \"" + source + "\")";
    }
    const int32_t number = stop.block->globalIndex - 1;
    for (UnshownStop& seen : sUnshownStops)
        if (seen.line == stop.line && seen.blockNumber == number && seen.where == where) {
            ++seen.passes;
            return;
        }
    sUnshownStops.push_back({where, stop.line, number, globals.CURRENTTIME, 1});
}

}  // namespace

void OpenLastDebuggerPoint() {
    // A stop may come from inside a direct form, which leaves the record armed; what the
    // user does at the stop may change what the record stands on.
    DisarmStatementRecord();
    CWorkSht* worksheet = gActiveModelWorkSht;
    if (worksheet == nullptr)
        return;
    // Code run from idle time while a modal dialog is up would wait in a window the user
    // cannot reach: it runs on, and a pass after the dialog has closed stops.
    if (ModalDialogInFront())
        return;
    {
        LastPointKept kept;
        worksheet->ShowDebugger(false);
    }
    const DebugStop stop{gDebuggerLastBlock, gDebuggerLastLineNum, gDebuggerLastIncludeIndex, gDebuggerLastFramePointer};
    CWorkSht* top = worksheet->TopWorkSht();
    CObject* debugger = top->debuggerWindow;
    if (debugger == nullptr) {
        CountUnshownStop(stop);
        return;   // this program shows no debugger: the code goes on
    }
    TheRunStatusView().UpdateStatusBar();
    WaitAtStop(top, debugger, stop);
}

void ReportUnshownStops() {
    for (const UnshownStop& s : sUnshownStops)
        std::fprintf(stderr,
                     "%s:%d: block %d would have stopped here in the debugger %llu time%s, first at time %.10g; "
                     "without a display the run went on\n",
                     s.where.c_str(), s.line, s.blockNumber, static_cast<unsigned long long>(s.passes),
                     s.passes == 1 ? "" : "s", s.firstTime);
    sUnshownStops.clear();
}

void ResumeDebugger(int32_t request) {
    DisarmStatementRecord();
    gDebugState = request & kDebugKindMask;
}

void StopDebuggedRun() {
    if (sWaitDepth > 0) sStopAsked = true;
}

int32_t DebuggerWaitDepth() { return sWaitDepth; }

void ResetDebuggerForRun() {
    DisarmStatementRecord();
    if (sWaitDepth > 0) return;   // a run started from an event served at a stop
    gStopDebugging = 0;
    gDebugState = kDebugRunToBreakpoint;
    sStopAsked = false;
    gDebuggerLastBlock = nullptr;
    gDebuggerLastLineNum = gDebuggerLastIncludeIndex = gDebuggerLastFramePointer = 0;
    gDebuggerLastStackNumItems = 0;
}

void DebuggerBreakpoint(int32_t condition) {
    if (condition == 0)
        return;
    if (CompiledForDebugging(CurrentBlock())) {
        OpenLastDebuggerPoint();
        return;
    }
    Str255 text;
    ToPascal(kBreakpointNotDebuggingText, text);
    postError(kErrBreakpointNotDebugging, text);
}

void CDebuggerChore::Perform(int32_t*) {
    if (gStopDebugging > 0)
        --gStopDebugging;
    else
        gStopDebugging = 0;
}
