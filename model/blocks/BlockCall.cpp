// model/blocks/BlockCall.cpp
// Loading a block's code, and the one door through which every message enters it.
#include <cstdlib>
#include <cstring>

#include "blockcall/ErrorContext.h"
#include "blockcall/Trampoline.h"
#include "framework/core/CFastStack.h"
#include "framework/core/Failure.h"
#include "framework/views/CView.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/blocks/ResolvedBlockCall.h"
#include "model/blocks/SimulateFlag.h"
#include "model/blocks/HandlerTable.h"
#include "model/blocktypes/BlockHeader.h"
#include "blockcall/BlockMessages.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "model/blocks/ErrorReporter.h"
#include "blockcall/GlobalsRecord.h"
#include "shell/ErrorState.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "machine/Machine.h"

namespace {

constexpr int16_t kErrMemoryReserve = 142;
// The x87 control word's six exception-mask bits: block code runs with all of them set.
constexpr uint16_t kAllExceptionsMasked = 0x3F;

CBlock* sEnteredBlock = nullptr;   // the block of the innermost call under way

// The globals base that block code receives: the running code's, or the record's.
uint32_t GlobalsBase() { return myEveryRa3 != 0 ? myEveryRa3 : GlobalsAddress(); }

CFastStack* DebuggerStack() {
    return gActiveModelWorkSht != nullptr ? gActiveModelWorkSht->blockCallStack : nullptr;
}

// The count a call cuts the debugger's stack back to when it ends: with a push that
// translated code left out made first, for the call runs on top of it.
int32_t DebuggerStackDepth() {
    machine::Machine::Get().MakeDeferredPush();
    return DebuggerStack() != nullptr ? DebuggerStack()->GetNumItems() : 0;
}

// The run's pause and poll before a block call.
void PauseAndPoll(int16_t message) {
    if (gSimPauseAtMCOD || (gSimPauseBeginning && !gAlreadyPaused && message == SIMULATE)) {
        gAlreadyPaused = true;
        gSimPause = true;
        myAbort();
    } else if (gSimStepMode) {
        myAbort();
    } else if (--globals.abortCountdown < 0) {
        myAbort();
    }
}

// What a block call changes and gives back on every way out, a failure included: the
// trampoline's three globals, the block's current message and executing flag, gInBlock,
// and, while reports or traces are written, SYSGLOBAL1 and SYSGLOBAL2.
class SavedCall {
public:
    explicit SavedCall(CBlock* block)
        : block_(block), message_(block->currentMessage), executing_(block->executing), inBlock_(gInBlock),
          entered_(sEnteredBlock), report_(globals.SYSGLOBAL0_9[1]), trace_(globals.SYSGLOBAL0_9[2]) {}
    ~SavedCall() {
        gInBlock = inBlock_;
        sEnteredBlock = entered_;
        block_->executing = executing_;
        block_->currentMessage = message_;
        if (gReportOn)
            globals.SYSGLOBAL0_9[1] = report_;
        if (gTraceOn)
            globals.SYSGLOBAL0_9[2] = trace_;
    }
    SavedCall(const SavedCall&) = delete;
    SavedCall& operator=(const SavedCall&) = delete;

    // The block runs `message`.
    void Enter(int16_t message) {
        block_->currentMessage = message;
        block_->executing = 1;
        gInBlock = true;
        sEnteredBlock = block_;
        messageCount = 0;
    }

private:
    SavedBlockCall trampoline_;   // myEveryRa3, myEveryRa4, saveReturn
    CBlock* block_;
    int16_t message_;
    uint8_t executing_;
    Boolean inBlock_;
    CBlock* entered_;
    double report_, trace_;
};

void CutNonEmptyDebuggerStack(CWorkSht* model, CFastStack* stack, int32_t depth);

// Cuts the debugger's call stack of `model`, the model active when the call began, back to
// `depth` after the call: block code may make another model active meanwhile (open or
// activate one), whose stack is not the call's. A model closed meanwhile has none left.
inline void CutDebuggerStack(CWorkSht* model, int32_t depth) {
    if (model != gActiveModelWorkSht && !CWorkSht::HoldsCallStack(model))
        return;
    CFastStack* stack = model != nullptr ? model->blockCallStack : nullptr;
    // Read as a field: this runs after every block call, and a stack's count is its own.
    if (stack != nullptr && stack->numItems != 0)
        CutNonEmptyDebuggerStack(model, stack, depth);
}

[[gnu::noinline]] void CutNonEmptyDebuggerStack(CWorkSht* model, CFastStack* stack, int32_t depth) {
    gDebuggerLastStackNumItems = stack->numItems;
    // Cut back by the count alone: the words above it stay as they were, so that a Debug
    // answer to the abort alert between block calls shows the frames of the last point.
    if (depth >= 0 && depth < stack->numItems)
        stack->numItems = depth;
    if (depth == 0) {
        gDebugState = 0;
        // Hiding with no debugger window shown only empties the stack, which is empty.
        if (model->TopWorkSht()->debuggerWindow != nullptr)
            TheBlockCallApplication().HideDebugger(model);
    }
}

}  // namespace

int32_t DebuggerStackDepth(CWorkSht* model) {
    machine::Machine::Get().MakeDeferredPush();   // as a call notes its depth
    const CFastStack* stack = model != nullptr ? model->blockCallStack : nullptr;
    return stack != nullptr ? stack->numItems : 0;
}

void CutDebuggerStackAfterFailure(CWorkSht* model, int32_t depth) { CutDebuggerStack(model, depth); }

void StopDebuggingAtError() {
    gDebugState = 0;
    CWorkSht* model = gActiveModelWorkSht;
    if (model == nullptr) return;
    CutDebuggerStack(model, 0);
    if (model->TopWorkSht()->debuggerWindow != nullptr) TheBlockCallApplication().HideDebugger(model);
}

CBlock* BlockAtFault() {
    if (!gInBlock) return nullptr;
    return sEnteredBlock != nullptr ? sEnteredBlock : CurrentBlock();
}

// Shows which block receives a message: selected, its window in front when asked, its
// pane scrolled to it and the block drawn.
void CBlock::ShowBlockCall() {
    SelectWkObj(false, false);
    if (itsWorkSht == nullptr || itsWorkSht->pane == nullptr)
        return;
    WorksheetView& view = TheWorksheetView();
    if (gAutoScrollToBlock && itsWorkSht->windowDoc != nullptr)
        view.ActivateWindow(itsWorkSht->windowDoc);
    view.PreparePane(itsWorkSht->pane);
    view.ScrollToSelection(itsWorkSht->pane);
    Rect r;
    GetModWhere(&r, true, false);
    view.DrawArea(itsWorkSht->pane, &r);
}

Boolean gLoadLeavesRelinking = false;

int16_t CBlock::LoadMod(int16_t message) {
    objKind = kObjLibraryBlock;
    if (++loadCount >= 2)
        return 0;
    executing = messageGuard = 0;
    currentMessage = -1;
    loadCount = 1;
    if (Handle data0 = DataHandle(0)) {
        const int32_t size0 = GetHandleSize(data0);
        for (int32_t i = 0; i < numVars; ++i) {
            const int32_t pair = kData0Fixed + 8 * i;
            Handle h = DataHandle(i);
            uint32_t address = 0;
            int32_t size = 0;
            if (h != nullptr) {
                HUnlock(h);
                if (gSimulation)
                    MoveHHi(h);
                HLock(h);
                address = arena::AddressOf(*h);
                size = GetHandleSize(h);
            }
            if (pair + 8 <= size0) {   // data handle 0 may move while it is locked here
                parm::Put32(*data0, pair, static_cast<int32_t>(address));
                parm::Put32(*data0, pair + 4, size);
            }
        }
        if (!gLoadLeavesRelinking) RelinkAllNodes();
    }
    int16_t result = itsVocab != nullptr ? itsVocab->MCODLoad(message) : 1;
    if (result != 0) {
        UnloadMod(true);
        SelectWkObj(false, false);
        return result;
    }
    return 0;
}

void CBlock::UnloadMod(Boolean force) {
    if (!force && loadCount - 1 >= 1) {
        --loadCount;
        return;
    }
    const uint8_t wasExecuting = executing;
    executing = messageGuard = 0;
    currentMessage = -1;
    loadCount = 0;
    if (wasExecuting != 0)
        return;   // the running code keeps its code and data until it returns
    if (itsVocab != nullptr)
        itsVocab->MCODUnload(force);
    CleanMod();
    for (int32_t i = 0; i < numVars; ++i)
        if (Handle h = DataHandle(i))
            HUnlock(h);
}

void CBlock::CleanMod() {
    SetSimulateFlag(*this, 1);
    messageGuard = 0;
    Handle data0 = DataHandle(0);
    if (data0 == nullptr)
        return;
    // The context's size only where a variable has no handle: most blocks have one for
    // each, and in a large model the size is a line from memory per block for nothing.
    int32_t size0 = -1;
    for (int32_t i = 0; i < numVars; ++i) {
        if (DataHandle(i) != nullptr) continue;
        if (size0 < 0) size0 = GetHandleSize(data0);
        const int32_t pair = kData0Fixed + 8 * i;
        if (pair + 8 <= size0) {
            parm::Put32(*data0, pair, 0);
            parm::Put32(*data0, pair + 4, 0);
        }
    }
}

namespace {

// Whether CallMod sends `message` to `block` at all.
bool TakesMessage(const CBlock* block, int16_t message, bool checkLimit) {
    return message >= 0 && (!checkLimit || message < block->msgLimit) &&
           (message != SIMULATE || block->simulateFlag != 0);
}

// The block's code where its handler table reaches `message`, else null: a message the table
// does not reach is not sent, as the entry stub would jump through whatever lies past it.
Handle CodeReaching(const CBlock* block, int16_t message) {
    Handle code = block->itsVocab != nullptr ? block->itsVocab->Res(kVocabMCOD) : nullptr;
    return code != nullptr && HandlerTableHolds(code, message, block->itsVocab->codeLoad) ? code : nullptr;
}

}  // namespace

Boolean CBlock::CallMod(int16_t message, Boolean inRun, Boolean checkLimit) {
    if (!TakesMessage(this, message, checkLimit))
        return false;
    CWorkSht* const model = gActiveModelWorkSht;
    const int32_t stackDepth = DebuggerStackDepth();
    {
        SavedCall saved(this);
        ShowReportAndTrace(*this);
        if (!gSimulation)
            LoadMod(message);
        saved.Enter(message);
        // The context's address is for the block's code and what runs before it (the shown
        // call, the poll): a message that shows nothing and reaches no handler leaves it
        // unread, and so is not made to find it (three lines from memory in a large model,
        // whose phase messages mostly reach none).
        bool contextSet = false;
        if (gShowBlockMessages) {
            myEveryRa4 = ContextAddress();
            contextSet = true;
            ShowBlockCall();
            myAbort();
            globals.abortCountdown = -1;
        }

        Handle code = CodeReaching(this, message);
        const bool reached = code != nullptr;
        if (reached && !contextSet) myEveryRa4 = ContextAddress();
        if (!reached) {
            globalError = 0;
        } else if (inRun) {
            PauseAndPoll(message);
            globalError = 0;
            if (TheBlockCallApplication().ReserveUsed()) {
                globals.stopFlag = 1;
                globals.abortCountdown = gResetCmdAbort;
                gInAbort = false;
                CView::ForceNextPrepare();
                postErrorJmp(kErrMemoryReserve, nullptr);
            }
            const bool profiled = gUseProfile && profile != nullptr && deep + 1 < kProfileDepth;
            int64_t start = 0;
            if (profiled) {
                ++deep;
                start = TheBlockCallApplication().ProfileGetTime();
            }
            if (ReachOf(code, message, itsVocab->codeLoad) != HandlerReach::kEmpty)
                CallBlockCode(arena::AddressOf(*code), message, myEveryRa4, GlobalsBase());
            globalError = 0;
            if (profiled) {
                const int64_t elapsed = std::llabs(TheBlockCallApplication().ProfileGetTime() - start);
                const int64_t child = inside[deep + 1];
                if (elapsed > child) {
                    profile[globalIndex - 1] += static_cast<double>(elapsed - child);
                    profile[totalIndex] += static_cast<double>(elapsed - child);
                }
                if (deep > 1)
                    inside[deep] += elapsed;
                inside[deep + 1] = 0;
                --deep;
            }
        } else {
            TRY {
                PauseAndPoll(message);
                globalError = 0;
                if (ReachOf(code, message, itsVocab->codeLoad) != HandlerReach::kEmpty)
                    CallBlockCode(arena::AddressOf(*code), message, myEveryRa4, GlobalsBase());
            } CATCH {
                globalError = 1;
                NO_PROPAGATE;
            } ENDTRY
        }
    }

    if (!gSimulation)
        UnloadMod(false);
    if (!gInBlock && TheBlockCallApplication().AbortDialogOpen())
        TheBlockCallApplication().DisposeAbortDialog();
    if (gShowBlockMessages && executing == 0) {
        selected = 0;
        RefreshArea(0, false);
    }
    CutDebuggerStack(model, stackDepth);
    return static_cast<uint8_t>(globalError & 0xFF);
}

namespace {

// The applications that keep their answers in memory: a few at most (the program's own,
// the headless default).
struct KeptWords {
    const BlockCallApplication* application;
    BlockCallWordsSource source;
};
KeptWords sKeptWords[4] = {};

// The headless default answers no, always.
const Boolean kNever = false;
CAbortDialog* const kNoDialog = nullptr;
[[maybe_unused]] const bool kDefaultKept =
    (KeepBlockCallWords(TheBlockCallApplication(), {[] { return &kNever; }, [] { return &kNoDialog; }}), true);

// CallBlockCode for a caller whose own SavedCall gives the trampoline's globals back, as
// one of a stretch of entries.
void CallGuardedBlockCode(uint32_t code, int16_t message, uint32_t context, uint32_t globalsBase,
                          machine::EntryStretch& entries) {
    myEveryRa3 = globalsBase;
    myEveryRa4 = context;
    machine::Machine& m = entries.Owner();
    if ((m.ControlWord() & kAllExceptionsMasked) != kAllExceptionsMasked)
        m.SetControlWord(static_cast<uint16_t>(m.ControlWord() | kAllExceptionsMasked));
    entries.Call(code, static_cast<uint16_t>(message), context, globalsBase);
}

}  // namespace

void KeepBlockCallWords(const BlockCallApplication& application, BlockCallWordsSource source) {
    for (KeptWords& kept : sKeptWords) {
        if (kept.application == nullptr || kept.application == &application) {
            kept = {&application, source};
            return;
        }
    }
}

BlockCallWords BlockCallWords::Now() {
    const BlockCallApplication* app = &TheBlockCallApplication();
    for (const KeptWords& kept : sKeptWords)
        if (kept.application == app) return {kept.source.reserveUsed(), kept.source.abortDialog()};
    return {nullptr, nullptr};
}

namespace {

// CallMod's call of `block` with `message` (in a run, limit checked) past the message's own
// checks, for a call with no report, trace, profile, shown messages or debugger stack:
// `code` is 0 where the handler table does not reach the message; `empty`, where it reaches
// an empty handler (HandlerIsEmpty), which is polled for as a handler but not entered.
Boolean CallResolved(CBlock* block, int16_t message, uint32_t code, uint32_t context, const BlockCallWords& words,
                     machine::EntryStretch& entries, bool empty = false) {
    CWorkSht* const model = gActiveModelWorkSht;
    {
        SavedCall saved(block);
        ShowReportAndTrace(*block);
        saved.Enter(message);
        myEveryRa4 = context;
        if (code == 0) {
            globalError = 0;
        } else {
            PauseAndPoll(message);
            globalError = 0;
            if (words.reserveUsed != nullptr ? *words.reserveUsed != 0 : TheBlockCallApplication().ReserveUsed()) {
                globals.stopFlag = 1;
                globals.abortCountdown = gResetCmdAbort;
                gInAbort = false;
                CView::ForceNextPrepare();
                postErrorJmp(kErrMemoryReserve, nullptr);
            }
            if (!empty) CallGuardedBlockCode(code, message, context, GlobalsBase(), entries);
            globalError = 0;
        }
    }
    if (!gInBlock &&
        (words.abortDialog != nullptr ? *words.abortDialog != nullptr : TheBlockCallApplication().AbortDialogOpen()))
        TheBlockCallApplication().DisposeAbortDialog();
    CutDebuggerStack(model, 0);
    return static_cast<uint8_t>(globalError & 0xFF);
}

}  // namespace

void ShowReportAndTrace(const CBlock& block) {
    if (gReportOn)
        globals.SYSGLOBAL0_9[1] = block.reportOn != 0 ? gReportRefNum : 0;
    if (gTraceOn)
        globals.SYSGLOBAL0_9[2] = block.traceOn != 0 ? gTraceRefNum : 0;
}

Boolean CallSimulateResolved(const ResolvedBlockCall& call, const BlockCallWords& words,
                             machine::EntryStretch& entries) {
    if (call.block->simulateFlag == 0)
        return false;
    return CallResolved(call.block, SIMULATE, call.code, call.context, words, entries);
}

namespace {

// CallResolved of a message that runs no block code (`polled`: one reaching an empty handler,
// which is polled for), made as the words it changes alone where its poll would not call the
// program (no pause or step asked for, the countdown not run out), the memory reserve is
// whole and no abort dialog is open: the block's state it saves and gives back is left as it
// is, and its context is not looked up. False, nothing changed, where it cannot be so made.
bool CalledWithoutCode(int16_t message, bool polled, const BlockCallWords& words) {
    if (words.reserveUsed == nullptr || *words.reserveUsed != 0) return false;
    if (words.abortDialog == nullptr || *words.abortDialog != nullptr) return false;
    if (polled) {
        if (gSimPauseAtMCOD || (gSimPauseBeginning && !gAlreadyPaused && message == SIMULATE) || gSimStepMode ||
            globals.abortCountdown <= 0)
            return false;
        --globals.abortCountdown;
    }
    messageCount = 0;
    globalError = 0;
    CutDebuggerStack(gActiveModelWorkSht, 0);
    return true;
}

}  // namespace

Boolean CallPhaseResolved(CBlock* block, int16_t message, const BlockCallWords& words, machine::EntryStretch& entries) {
    if (!TakesMessage(block, message, true))
        return false;
    // As in CallMod: the context is worked out only for a message that reaches a handler.
    Handle code = block->itsVocab != nullptr ? block->itsVocab->Res(kVocabMCOD) : nullptr;
    const HandlerReach reach = code != nullptr ? ReachOf(code, message, block->itsVocab->codeLoad) : HandlerReach::kNone;
    if (reach == HandlerReach::kNone)
        return CalledWithoutCode(message, false, words) ? false : CallResolved(block, message, 0, 0, words, entries);
    // Most blocks handle few of the phase messages: the rest reach the empty handler.
    const bool empty = reach == HandlerReach::kEmpty;
    if (empty && CalledWithoutCode(message, true, words))
        return false;
    return CallResolved(block, message, arena::AddressOf(*code), block->ContextAddress(), words, entries, empty);
}

QuietSimulateCalls::QuietSimulateCalls(const BlockCallWords& words, machine::EntryStretch& entries)
    : entries_(entries), words_(words), enteredSlot_(&sEnteredBlock) {
    // Whatever ran since the stretch's last entry may have touched the machine.
    entries.Cool();
    // PauseAndPoll's pauses and stepping, the memory reserve, the abort dialog and the
    // debugger's stack: only host code changes them.
    if (gSimPauseAtMCOD || (gSimPauseBeginning && !gAlreadyPaused) || gSimStepMode) return;
    if (words.reserveUsed == nullptr || *words.reserveUsed != 0) return;
    if (words.abortDialog == nullptr || *words.abortDialog != nullptr) return;
    model_ = gActiveModelWorkSht;
    stack_ = DebuggerStack();
    if (stack_ != nullptr && stack_->numItems != 0) return;
    open_ = true;
    inBlock_ = gInBlock;
    entered_ = sEnteredBlock;
    ra3_ = myEveryRa3;
    ra4_ = myEveryRa4;
    return_ = saveReturn;
    globalsBase_ = GlobalsBase();
    hostRuns_ = entries.HostRuns();
    filesOn_ = gReportOn || gTraceOn;
    filesOutside_[0] = globals.SYSGLOBAL0_9[1];
    filesOutside_[1] = globals.SYSGLOBAL0_9[2];
    // What SavedCall::Enter and CallGuardedBlockCode set for every call alike.
    gInBlock = true;
    messageCount = 0;
    myEveryRa3 = globalsBase_;
}

void QuietSimulateCalls::Close() {
    entries_.Release();
    open_ = false;
    gInBlock = inBlock_;
    sEnteredBlock = entered_;
    myEveryRa3 = ra3_;
    myEveryRa4 = ra4_;
    saveReturn = return_;
}

void QuietSimulateCalls::GiveBackReportAndTrace(double report, double trace) {
    if (gReportOn)
        globals.SYSGLOBAL0_9[1] = report;
    if (gTraceOn)
        globals.SYSGLOBAL0_9[2] = trace;
}

QuietSimulateCalls::Outcome QuietSimulateCalls::AfterHostCodeOrRecords() {
    // No host code ran: the stack is the active model's still, and the debugger's records
    // are all that is left to cut. Hiding a shown debugger is host code.
    if (entries_.HostRuns() == hostRuns_ && model_->TopWorkSht()->debuggerWindow == nullptr) {
        entries_.Release();
        CutNonEmptyDebuggerStack(model_, stack_, 0);
        return Outcome::kMade;
    }
    // Host code ran: the rest of the call as CallSimulateResolved ends it, and the stretch
    // ends with it.
    Close();
    if (!gInBlock && *words_.abortDialog != nullptr)
        TheBlockCallApplication().DisposeAbortDialog();
    CutDebuggerStack(model_, 0);
    return Outcome::kLast;
}

Boolean CBlock::CallModDirectly(int16_t message, Boolean, Boolean checkLimit) {
    if (message < 0 || itsVocab == nullptr || objKind == kObjHBlock)
        return false;
    if (checkLimit && message >= itsVocab->MessageBase())
        return false;
    CWorkSht* const model = gActiveModelWorkSht;
    const int32_t stackDepth = DebuggerStackDepth();
    {
        SavedCall saved(this);
        itsVocab->MCODLoad(message);
        saved.Enter(message);
        myEveryRa4 = 0;
        Handle code = itsVocab->Res(kVocabMCOD);
        // A stale result of an earlier call must not make this one look failed.
        globalError = 0;
        if (HandlerTableHolds(code, message, itsVocab->codeLoad)) {
            TRY {
                CallBlockCode(arena::AddressOf(*code), message, 0, GlobalsBase());
            } CATCH {
                globalError = 1;
                NO_PROPAGATE;
            } ENDTRY
        }
        itsVocab->MCODUnload(static_cast<Boolean>(message & 0xFF));
    }
    CutDebuggerStack(model, stackDepth);
    return static_cast<uint8_t>(globalError & 0xFF);
}

namespace {

// The step-size message around its call (`call`): the block may propose a smaller step, and
// keeps the run's count of steps as it was.
template <typename Call>
void StepSizeAround(CBlock* block, double step, double* smallest, Call call) {
    globals.DELTATIME = step;
    const int32_t steps = globals.NUMSTEPS;
    call();
    const double proposed = globals.DELTATIME;
    if (proposed > 0 && proposed < *smallest)
        *smallest = proposed;
    globals.NUMSTEPS = steps;
    block->UpdateAllTables();
}

}  // namespace

void CBlock::DoStepSizeMsg(double step, double* smallest) {
    StepSizeAround(this, step, smallest, [this] { CallMod(STEPSIZE, true, true); });
}

void StepSizeResolved(CBlock* block, double step, double* smallest, const BlockCallWords& words,
                      machine::EntryStretch& entries) {
    StepSizeAround(block, step, smallest, [&] { CallPhaseResolved(block, STEPSIZE, words, entries); });
}

void CBlock::DoResumeSim() {
    const Boolean show = gShowBlockMessages, scroll = gAutoScrollToBlock, movie = gMovieOn,
                  animation = gAnimationOn;
    gShowBlockMessages = false;
    gAutoScrollToBlock = false;
    gAnimationOn = true;
    gMovieOn = true;
    const Boolean failed = CallMod(RESUMESIM, false, true);
    gShowBlockMessages = show;
    gAutoScrollToBlock = scroll;
    gMovieOn = movie;
    gAnimationOn = animation;
    if (failed)
        userAbort();
}

QuietSimulateCalls::Outcome QuietSimulateCalls::FinishHandedBack(CBlock* block, const machine::EntryRunOutcome& out,
                                                                 int16_t message, uint8_t executing,
                                                                 bool debuggedCode, bool debugged) {
    bool plain;
    {
        // With neither the report nor the trace on, the file numbers have nothing to be given
        // back (GiveBackReportAndTrace); with either, they go back to what every call of the
        // stretch leaves them at.
        BlockBack back(block, message, executing, filesOn_ ? filesOutside_[0] : globals.SYSGLOBAL0_9[1],
                       filesOn_ ? filesOutside_[1] : globals.SYSGLOBAL0_9[2]);
        if (out.kind != machine::EntryRunOutcome::kMade) {
            entries_.FinishHandedBack(out);
            if (debugged && entries_.HostRuns() == hostRuns_) DebuggerCutEntryRecord(stack_, entries_);
        } else if (debugged) {
            // The run made the entry but not the cut: the code left records of its own.
            gDebuggedEntries.afterCount = ~uint64_t{0};
        }
        globalError = 0;
        plain = entries_.HostRuns() == hostRuns_;
        back.plain = plain && !filesOn_;
    }
    if (plain && (!debuggedCode || stack_ == nullptr || stack_->numItems == 0)) return Outcome::kMade;
    return AfterHostCodeOrRecords();
}
