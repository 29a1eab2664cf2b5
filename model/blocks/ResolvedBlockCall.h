// model/blocks/ResolvedBlockCall.h
#pragma once
#include <cstdint>

#include "blockcall/BlockMessages.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/Trampoline.h"
#include "framework/core/CFastStack.h"
#include "machine/Machine.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/DebuggedEntries.h"
#include "model/blocks/DebuggerEntry.h"
#include "toolbox/MacTypes.h"

class BlockCallApplication;
class CAbortDialog;
class CBlock;
class CWorkSht;
namespace machine {
class EntryStretch;
}

// A plain library block's SIMULATE call with what CallMod would work out for it each time
// worked out beforehand (model/run/ResolvedCalls.h).
struct ResolvedBlockCall {
    CBlock* block;
    uint32_t code;      // the code's address; 0 when its handler table does not reach SIMULATE
    uint32_t context;   // the block context's address
};

// What the installed BlockCallApplication answers to ReserveUsed (a byte, nonzero) and
// AbortDialogOpen (a pointer, non-null), read where it stands for a stretch of calls (one
// step of a run) instead of asked at each call.
struct BlockCallWords {
    const Boolean* reserveUsed;          // null: ask ReserveUsed
    CAbortDialog* const* abortDialog;    // null: ask AbortDialogOpen
    static BlockCallWords Now();
};
// An application that keeps those answers in memory says once where they stand at a given
// moment; while it is the installed one, each stretch of calls asks `source` instead.
struct BlockCallWordsSource {
    const Boolean* (*reserveUsed)();
    CAbortDialog* const* (*abortDialog)();
};
void KeepBlockCallWords(const BlockCallApplication& application, BlockCallWordsSource source);

// block->CallMod(SIMULATE, in run, limit checked) for a call with no report, trace,
// profile, shown messages or debugger stack, as one of a stretch of such calls with nothing
// else of the machine's between them (a step's): `entries` makes what they share ready once.
Boolean CallSimulateResolved(const ResolvedBlockCall& call, const BlockCallWords& words,
                             machine::EntryStretch& entries);
// block->CallMod(message, in run, limit checked) of a plain library block (not one of its
// subclasses) under the same conditions, for one of a pass of a run's phase messages: the
// pass's entries share what `entries` makes ready, each entry checked as a first one.
Boolean CallPhaseResolved(CBlock* block, int16_t message, const BlockCallWords& words, machine::EntryStretch& entries);

// For the length of a call of `block`, the report and trace file numbers it is marked for
// (SYSGLOBAL1 and SYSGLOBAL2), else 0; each only while its file is on.
void ShowReportAndTrace(const CBlock& block);
// block->DoStepSizeMsg(step, smallest) with its call made so.
void StepSizeResolved(CBlock* block, double step, double* smallest, const BlockCallWords& words,
                      machine::EntryStretch& entries);

// A stretch of a step's SIMULATE calls made while nothing that the checks between two calls
// look at can change: when it begins there is no pause, stepping, memory reserve in use,
// abort dialog or debugger stack (the caller has seen to profile and shown messages), and
// it lasts while block code runs no host code but the fast forms of system functions. Those
// compute, store plotted points or keep the debugger's stack: what they can change (memory,
// and so the memory reserve and the entries' epoch, and the debugger's stack) is looked at
// around each call; the rest only host code changes, so it is checked once. What every call
// sets alike (the block-code flag, the globals base, the message count) is set once and
// given back when the stretch ends, on every way out; so is what the machine sets alike for
// every entry (EntryStretch::CallHeld). While the report or the trace is on, each call
// shows its block the file numbers it is marked for, and gives back what was there before,
// as CallMod does.
class QuietSimulateCalls {
public:
    QuietSimulateCalls(const BlockCallWords& words, machine::EntryStretch& entries);
    ~QuietSimulateCalls() {
        if (open_) Close();
    }
    QuietSimulateCalls(const QuietSimulateCalls&) = delete;
    QuietSimulateCalls& operator=(const QuietSimulateCalls&) = delete;

    bool Open() const { return open_; }
    enum class Outcome : uint8_t {
        kMade,      // made as CallSimulateResolved makes it; the stretch goes on
        kNotMade,   // nothing done (a poll is due, or no handler): the checked way makes it
        kLast,      // made, but host code ran in it: the stretch is over, its checks made
    };
    // The open stretch's next call: block->CallMod(SIMULATE, in run, limit checked), of
    // code compiled with debugging where `debugged`; `plan` is the caller's for the call's
    // entry (its code with SIMULATE), kept from step to step. Inline: a step makes one for
    // each block. `kDebuggedCode`: code compiled with debugging may run in the stretch; where
    // none does, only host code puts records on the debugger's stack, and a call in which
    // none ran needs no look at it.
    template <bool kDebuggedCode = true>
    Outcome Simulate(const ResolvedBlockCall& call, machine::Machine::EntryPlan& plan, bool debugged = false);

    // What a run of the stretch's calls as one piece of host code (model/run/SimulateRun.h)
    // makes alike for every call, where it stands.
    CBlock* const* EnteredSlot() const { return enteredSlot_; }
    uint32_t GlobalsAddress() const { return globalsBase_; }
    // The active model's debugger call stack (null: none) as the stretch found it.
    CFastStack* Stack() const { return stack_; }
    // Whether calls may go through such a run now: the stretch is open, its entries held, and
    // no host code ran in it.
    bool RunMayGo() const { return open_ && entries_.Held() && entries_.HostRuns() == hostRuns_; }
    // The report or the trace was on as the stretch opened: each call shows its block's file
    // numbers (a run of the calls with them in its words), and gives back what they were as
    // the stretch opened (FileNumberOutside), which every call of it leaves them at.
    bool FilesOn() const { return filesOn_; }
    double FileNumberOutside(int which) const { return filesOutside_[which - 1]; }   // 1 report, 2 trace
    // The rest of a call that such a run handed back after its entry (`out`): as Simulate
    // ends it, with what the run kept as the call began (the block's message and executing
    // flag); or the rest of a call it handed back made through its entry
    // (machine::EntryRunOutcome::kMade). `debuggedCode`, `debugged`: as for Simulate.
    Outcome FinishHandedBack(CBlock* block, const machine::EntryRunOutcome& out, int16_t message, uint8_t executing,
                             bool debuggedCode = false, bool debugged = false);

private:
    // SavedCall's part that differs from call to call, given back on every way out: the
    // report and trace file references only where host code may have switched reports or
    // traces on (they were off when the stretch began).
    struct BlockBack {
        // Made field by field: an aggregate's padding would be cleared too.
        explicit BlockBack(CBlock* b)
            : block(b), message(b->currentMessage), executing(b->executing), report(globals.SYSGLOBAL0_9[1]),
              trace(globals.SYSGLOBAL0_9[2]) {}
        BlockBack(CBlock* b, int16_t m, uint8_t e, double r, double t)
            : block(b), message(m), executing(e), report(r), trace(t) {}
        CBlock* const block;
        const int16_t message;
        const uint8_t executing;
        const double report, trace;
        bool plain = false;
        ~BlockBack() {
            block->executing = executing;
            block->currentMessage = message;
            if (!plain) [[unlikely]]
                GiveBackReportAndTrace(report, trace);
        }
    };
    void Close();
    // The rest of a call in which host code ran, as CallSimulateResolved ends it; or of one
    // in which none ran but debugged code left its records on the debugger's stack, cut as
    // CallSimulateResolved cuts them, the stretch going on unless that shows the debugger.
    [[gnu::noinline]] Outcome AfterHostCodeOrRecords();
    // SavedCall's giving back of the report and trace file references a call found.
    [[gnu::cold, gnu::noinline]] static void GiveBackReportAndTrace(double report, double trace);

    machine::EntryStretch& entries_;
    const BlockCallWords& words_;
    bool open_ = false;
    bool filesOn_ = false;
    double filesOutside_[2] = {};
    CBlock** enteredSlot_;   // the block of the innermost call under way, as BlockAtFault reads it
    Boolean inBlock_ = false;
    CBlock* entered_ = nullptr;
    CWorkSht* model_ = nullptr;   // the active model: no host code has run to change it
    CFastStack* stack_ = nullptr;
    uint32_t globalsBase_ = 0;
    uint32_t ra3_ = 0, ra4_ = 0, return_ = 0;   // the trampoline's words
    uint64_t hostRuns_ = 0;
};

// Always inline: with the machine's entry inline in it, the compiler would rather not.
template <bool kDebuggedCode>
[[gnu::always_inline]] inline QuietSimulateCalls::Outcome
QuietSimulateCalls::Simulate(const ResolvedBlockCall& call, machine::Machine::EntryPlan& plan, bool debugged) {
    CBlock* const block = call.block;
    if (block->simulateFlag == 0)
        return Outcome::kMade;
    // A poll due before the call (PauseAndPoll's countdown running out), or the memory
    // reserve taken by a fast form in the call before, takes the checked way.
    if (call.code == 0 || globals.abortCountdown <= 0 || *words_.reserveUsed != 0) [[unlikely]]
        return Outcome::kNotMade;
    --globals.abortCountdown;
    bool plain;   // no host code ran in the call
    {
        BlockBack back = filesOn_ ? BlockBack(block, block->currentMessage, block->executing, filesOutside_[0],
                                              filesOutside_[1])
                                  : BlockBack(block);
        if (filesOn_) [[unlikely]]
            ShowReportAndTrace(*block);
        block->currentMessage = SIMULATE;
        block->executing = 1;
        *enteredSlot_ = block;
        // A fast form of a system function writes the trampoline's words (the caller's ESI,
        // EDI and return address): each call gets them afresh, as from SavedCall.
        myEveryRa3 = globalsBase_;
        myEveryRa4 = call.context;
        globalError = 0;
        // Block code runs with every x87 exception masked. After a warm entry the machine is
        // as that entry checked it: block code alone cannot change the control word.
        machine::Machine& m = entries_.Owner();
        if (!entries_.Warm() && (m.ControlWord() & 0x3F) != 0x3F) [[unlikely]] {
            entries_.Cool();
            m.SetControlWord(static_cast<uint16_t>(m.ControlWord() | 0x3F));
        }
        // Code compiled with debugging calls the debugger first: its record is armed as the
        // code begins, so that the call is made in place. Between two plain calls of the
        // stretch only this loop's own stores run.
        if (kDebuggedCode && debugged) {
            entries_.CallHeld(plan, call.context, globalsBase_, DebuggerRecordForEntry(block, stack_, entries_));
            // Its entry's record comes off here where no host code ran.
            if (entries_.HostRuns() == hostRuns_) DebuggerCutEntryRecord(stack_, entries_);
        } else
            entries_.CallHeld(plan, call.context, globalsBase_);
        globalError = 0;
        plain = entries_.HostRuns() == hostRuns_;
        // Block code may have written the file numbers: given back unless neither file is on.
        back.plain = plain && !filesOn_;
    }
    if (plain && (!kDebuggedCode || stack_ == nullptr || stack_->numItems == 0)) [[likely]]
        return Outcome::kMade;
    return AfterHostCodeOrRecords();
}
