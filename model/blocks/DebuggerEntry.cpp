// model/blocks/DebuggerEntry.cpp
#include "model/blocks/DebuggerEntry.h"

#include <cstdint>

#include "blockcall/BlockMessages.h"
#include "blockcall/ErrorContext.h"
#include "blockcall/Trampoline.h"
#include "framework/core/CFastStack.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocktypes/CVocab.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "toolbox/text/PascalStrings.h"

CBlock* gDebuggerLastBlock = nullptr;
int32_t gDebuggerLastLineNum = 0;
int32_t gDebuggerLastIncludeIndex = 0;
int32_t gDebuggerLastFramePointer = 0;
int16_t gStopDebugging = 0;
CDebuggerChore* gDebuggerChore = nullptr;

DEFINE_CLASS_INFO(CDebuggerChore, CChore)

namespace {

constexpr int16_t kErrBreakpointNotDebugging = 233;
// Item 233 of the run-time error list belongs to the simulation order; this use of the
// number shows its own text.
constexpr const char* kBreakpointNotDebuggingText =
    "DebuggerBreakpoint was called in a block type not compiled with debugging.";

CFastStack* DebuggerStack() {
    return gActiveModelWorkSht != nullptr ? gActiveModelWorkSht->blockCallStack : nullptr;
}

void PushWord(CFastStack* stack, int32_t word) {
    stack->Push(reinterpret_cast<void*>(static_cast<intptr_t>(word)));
}

int32_t PopWord(CFastStack* stack) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(stack->Pop()));
}

// One record of four words: {global index, line with kind bits, include, frame pointer}.
struct DebugRecord {
    int32_t index, lineWord, include, frame;
};

void PushRecord(CFastStack* stack, const DebugRecord& r) {
    PushWord(stack, r.index);
    PushWord(stack, r.lineWord);
    PushWord(stack, r.include);
    PushWord(stack, r.frame);
}

DebugRecord PopRecord(CFastStack* stack) {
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
// quitting, or the block cannot be debugged (no type, reading, or no source).
CBlock* DebuggableBlock() {
    if (myEveryRa4 == 0 || gStopDebugging != 0 || DebuggerStack() == nullptr)
        return nullptr;
    if (TheBlockCallApplication().Quitting())
        return nullptr;
    CBlock* block = CurrentBlock();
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
    DebugRecord r = PopRecord(stack);
    if (KindOf(r.lineWord) != kDebugFrameRecord)
        PushRecord(stack, r);
    r = PopRecord(stack);
    gDebugState = r.lineWord & kDebugKindMask;
    if (request == kDebugContinue)
        gDebugState = kDebugContinue;
    else if (request == kDebugStepOut || request == kDebugStep)
        gDebugState = kDebugStep;
}

}  // namespace

void DebuggerCall(int32_t lineAndKind, int32_t includeNumber, int32_t framePointer) {
    CBlock* block = DebuggableBlock();
    if (block == nullptr)
        return;
    CFastStack* stack = DebuggerStack();
    const int32_t kind = KindOf(lineAndKind);
    const int32_t line = lineAndKind & kDebugLineMask;
    switch (kind) {
    case kDebugStatement:
        gDebuggerLastBlock = block;
        gDebuggerLastLineNum = line;
        gDebuggerLastIncludeIndex = includeNumber;
        gDebuggerLastFramePointer = framePointer;
        gDebuggerLastStackNumItems = stack->GetNumItems();
        if (gDebugState == kDebugStep || gDebugState == kDebugStepInto ||
            block->LineIsBreakPoint(line, includeNumber, true, framePointer) > 0)
            OpenLastDebuggerPoint();
        break;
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

void OpenLastDebuggerPoint() {
    CWorkSht* worksheet = gActiveModelWorkSht;
    if (worksheet == nullptr)
        return;
    {
        LastPointKept kept;
        worksheet->ShowDebugger(false);
    }
    CObject* debugger = worksheet->TopWorkSht()->debuggerWindow;
    if (debugger == nullptr)
        return;   // this model shows no debugger: the code goes on
    TheRunStatusView().UpdateStatusBar();
    TheWorksheetView().ShowDebuggerStep(debugger, gDebuggerLastFramePointer, gDebuggerLastBlock, gDebuggerLastLineNum,
                                        gDebuggerLastIncludeIndex);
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
