// model/run/SimulateRun.h
#pragma once
// A step's quiet stretch of plain SIMULATE calls (QuietSimulateCalls) made as one piece of
// host code (machine::EntryRun), made from the resolved calls and kept while they hold:
// each call's block, context, entry plan and its unit's code compiled in, the checks the
// stretch makes before each call made the same way, and anything unusual handed back to the
// stretch's own loop, which goes on from there (see ResolvedCalls::SendSimulate).
#include <cstdint>
#include <vector>

#include "machine/EntryRun.h"
#include "model/blocks/ResolvedBlockCall.h"
#include "model/run/DebuggedRunWords.h"
#include "toolbox/MacTypes.h"

class CFastStack;
class CWorkShtObj;
class ResolvedCalls;

class SimulateRun {
public:
    // A new step begins (the run is made at most once a step).
    void BeginStep() {
        ++steps_;
        triedThisStep_ = false;
    }
    // The run is not made in this step (it would hand back every call).
    void WaitForNextStep() { triedThisStep_ = true; }
    // Whether the run can make the calls from here on: made for these resolved calls as they
    // stand, and for the stretch's words; made now where it is due and the calls are all
    // worked out in this state.
    // `debugged`: the stretch may have code compiled with debugging, whose calls the run
    // makes with the debugger's words around them (DebuggedRunWords.h).
    // Inline (ResolvedCalls.h): a step asks once, and mostly finds the run as it was.
    inline bool Ready(const ResolvedCalls& calls, int32_t count, CWorkShtObj** current, const BlockCallWords& words,
                      const QuietSimulateCalls& quiet, bool debugged = false);
    // A new step begins right after the run made every call of the step before it in the
    // same stretch, nothing but the loop's own work in line run between the two: the run is
    // ready for it as it was for the last (only a simulate flag changed since is read).
    // Inline (ResolvedCalls.h).
    inline void NextStepInLine(const ResolvedCalls& calls);
    // Makes the calls of the open stretch `quiet` from `i` on until one is handed back or
    // the stretch ends; `i` and the outcome as the stretch's loop goes on with them.
    // Answers false where call `i` is left to the loop whole.
    enum class Went : uint8_t { kHandedBack, kMade, kLast, kDone };
    Went Go(ResolvedCalls& calls, int32_t& i, machine::EntryStretch& entries, QuietSimulateCalls& quiet) {
        // Host code may have run since the run's last call: its first call looks again at the
        // words only host code changes (CallWords), and its debugged calls at their facts.
        machine::Machine::Get().FastFormsRan() = 1;
        const machine::EntryRunOutcome out = entries.Run(run_, i);
        i = out.at;
        if (out.kind == machine::EntryRunOutcome::kDone) [[likely]]
            return Went::kDone;
        return HandedBack(calls, out, entries, quiet);
    }
    // After the loop made call `i` that the run handed back: where what the run compiled in
    // for it no longer holds, the run is made again at a later step.
    void AfterHandedBack(const ResolvedCalls& calls, int32_t i);
    // Runs made so far (for tests).
    int64_t Makes() const { return makes_; }
    // Why a run handed a call back to the stretch's loop.
    enum class HandBack : uint8_t {
        kLoopCall,       // one the run leaves to the loop: the general path's, a block without a
                         // SIMULATE handler, an entry whose plan did not hold as the run was made
        kStateChanged,   // what the calls were worked out in changed (BlockCallEpoch)
        kPollDue,        // the poll's countdown ran out
        kReserveUsed,    // the memory reserve is taken
        kPlan,           // the entry's plan no longer holds
        kUnusualEnd,     // the unit did not end the usual way
        kHostCode,       // host code ran in the call
        kDebuggerFacts,  // what the debugger's record stands on for a debugged call does not stand
        kRecords,        // the code left records on the debugger's stack other than its own
        kSimulateFlag,   // a block's simulate flag changed since the run's copy was read
        kCount
    };
    // Calls handed back so far by every run, by why (for tests).
    static int64_t HandedBack(HandBack why);

private:
    // Go's call `out.at`, handed back.
    Went HandedBack(ResolvedCalls& calls, const machine::EntryRunOutcome& out, machine::EntryStretch& entries,
                    QuietSimulateCalls& quiet);
    // Ready's way where the run is not made for the calls as they stand.
    bool ReadyAgain(const ResolvedCalls& calls, int32_t count, CWorkShtObj** current, const BlockCallWords& words,
                    const QuietSimulateCalls& quiet, bool debugged);
    // Reads the blocks' simulate flags into the run's copy again (gSimulateFlagChanges).
    [[gnu::cold, gnu::noinline]] void SimulateFlagsChanged(const ResolvedCalls& calls);
    bool Make(const ResolvedCalls& calls, int32_t count, CWorkShtObj** current, const BlockCallWords& words,
              const QuietSimulateCalls& quiet, bool debugged);
    // What the run was made for, beside the calls themselves.
    struct Key {
        int64_t resolutions = -1;
        int32_t count = 0;
        CWorkShtObj** current = nullptr;
        const Boolean* reserveUsed = nullptr;
        CBlock* const* entered = nullptr;
        uint32_t globalsBase = 0;
        CFastStack* stack = nullptr;   // a run with debugged calls: the debugger's stack
        bool records = false;          // a run of records (gCodeRunLongest)
        uint64_t breakpoints = 0;      // a run with debugged calls: the breakpoint lists' change count
        // With the report or the trace on (QuietSimulateCalls::FilesOn): the marks' change
        // count, and the file numbers each call shows and gives back.
        bool files = false;
        uint64_t marks = 0;
        double shown[2] = {}, outside[2] = {};
        bool operator==(const Key&) const = default;
    };
    // The key of the calls as they stand (ResolvedCalls.h).
    static inline Key KeyNow(const ResolvedCalls& calls, int32_t count, CWorkShtObj** current,
                             const BlockCallWords& words, const QuietSimulateCalls& quiet, bool debugged);
    machine::EntryRun run_;
    std::vector<std::vector<HandBack>> reasons_;   // by list and word: why it hands a call back
    std::vector<uint8_t> lists_;                   // by call: its list of words (plain or a debugged one)
    Key key_;
    bool stale_ = true;
    // Each call as compiled in (its plan among it); every call was worked out in `epoch_`.
    std::vector<machine::RunCall> calls_;
    uint64_t epoch_ = 0;
    // A run of records (not debugged): its calls' blocks' simulate flags by call, as
    // gSimulateFlagChanges stood when they were read.
    std::vector<uint8_t> simulate_;
    uint64_t flagsSeen_ = 0;
    // A run that went stale within a step of being made waits twice as many steps as the
    // last before it is made again: a model whose calls keep changing keeps to the loop.
    int64_t steps_ = 0, madeAt_ = 0, staleAt_ = 0, wait_ = 0;
    bool triedThisStep_ = false;
    int64_t makes_ = 0;
};

// Off, a step's quiet stretches of plain calls go through the stretch's loop alone: the
// results are the same. On unless KORVAN_CALL_LOOP is set in the environment.
extern Boolean gSimulateRuns;
// The longest step whose run gives each call code of its own; a longer step's run is one of
// records (machine::RunForm). The results are the same either way.
extern int32_t gCodeRunLongest;
// The longest step whose run makes each call's code whole in line (machine::RunForm::kInline).
// The results are the same either way.
extern int32_t gInlineRunLongest;
