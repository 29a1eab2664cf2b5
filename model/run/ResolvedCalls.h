// model/run/ResolvedCalls.h
#pragma once
// The run's SIMULATE messages through calls worked out once: for each position of the
// simulation order, the block, its code's entry, its context address, whether its handler
// table reaches SIMULATE and the machine's way through the entry to that handler, kept in
// one array in order. An entry is worked out again when anything it depends on may have
// changed (a block added or removed, any block code loaded, released or recompiled, any
// handle moved or disposed); a block whose call needs the general path (a hierarchical
// block, a control, a run with a report, trace, profile, shown messages or the debugger's
// stack) gets CallMod as before. Runs of calls that need none of the checks between calls
// go as one quiet stretch (QuietSimulateCalls): the checks are made when it begins and
// again after any call in which host code ran; the entry's state is compared at every call.
#include <cstdint>
#include <vector>

#include "model/blocks/CBreakPointList.h"
#include "model/blocks/ResolvedBlockCall.h"
#include "model/blocks/SimulateFlag.h"
#include "model/run/SimulateRun.h"
#include "toolbox/MacTypes.h"

class CBlock;
class CList;
class CWorkShtObj;

class ResolvedCalls {
public:
    // A large model's calls take megabytes: the storage of the last calls worked out is kept
    // for the next, which would otherwise have every page of it cleared afresh as it is
    // first written. Nothing worked out is kept: every call is worked out again.
    ResolvedCalls();
    ~ResolvedCalls();
    ResolvedCalls(const ResolvedCalls&) = delete;
    ResolvedCalls& operator=(const ResolvedCalls&) = delete;
    // What the run loop does between two steps, made in line where a step's calls all went
    // through a run and the stretch they went in is still open: `go` does it and answers
    // true where none of it runs host code (no status or trace line due, no clock read, not
    // the last step); else it answers false having done nothing, and the loop does it.
    struct BetweenSteps {
        bool (*go)(void* loop);
        void* loop;   // `go` is null where there is no loop to ask
    };
    // Sends SIMULATE to positions 1..count of `order`, as the step loop does with
    // CallMod(SIMULATE, in run, limit checked); `*current` names the block being called.
    // Where `between` goes on, the next step's calls follow in the same stretch, as many
    // steps as it lets go: the results are those of a call for each step.
    void SendSimulate(CList* order, int32_t count, CWorkShtObj** current, BetweenSteps between = {});
    // Entries worked out again so far (for tests).
    int64_t Resolutions() const { return resolutions_; }
    // Runs of calls made as one piece of host code so far (for tests).
    int64_t RunsMade() const { return run_.Makes(); }
    // Steps whose calls followed the step before them in its stretch, so far, by every
    // ResolvedCalls (for tests).
    static int64_t StepsInLine();

private:
    friend class SimulateRun;
    // One cache line each, in the order's order: a step reads them one after the other.
    struct alignas(64) Call {
        uint64_t epoch;              // the state it was worked out in; 0 never
        CWorkShtObj* obj;            // the order's entry
        ResolvedBlockCall resolved;  // block null where the general path serves obj
        // The way through the block's entry stub to its SIMULATE handler, as the machine
        // last worked it out; the machine tells when it no longer holds.
        machine::Machine::EntryPlan plan;
    };
    static_assert(sizeof(Call) == 64);
    // The storage the last ResolvedCalls gave back.
    struct Kept;
    static Kept& TheKept();
    // Each answers whether the entries of the calls it worked out are worked out too (see
    // Machine::WorkOutPlan), where they have code.
    bool Resolve(Call& call, CList* order, int32_t position, uint64_t epoch);
    bool ResolveAll(CList* order, int32_t from, int32_t count, uint64_t epoch);
    void SetDebugged(int32_t position, bool debugged);
    static void Prefetch(const Call* calls, int32_t i, int32_t count);

    std::vector<Call> calls_;
    // By position, apart from the calls: whether the block's code was compiled with
    // debugging; and how many were, where none spares the others the look.
    std::vector<uint8_t> debugged_;
    int32_t debuggedCount_ = 0;
    int64_t resolutions_ = 0;
    // The plain calls of a step as one piece of host code, where they can go that way.
    SimulateRun run_;
};

inline SimulateRun::Key SimulateRun::KeyNow(const ResolvedCalls& calls, int32_t count, CWorkShtObj** current,
                                            const BlockCallWords& words, const QuietSimulateCalls& quiet,
                                            bool debugged) {
    Key key{calls.Resolutions(), count, current, words.reserveUsed, quiet.EnteredSlot(), quiet.GlobalsAddress(),
            debugged ? quiet.Stack() : nullptr, count > gCodeRunLongest, debugged ? gBreakpointListChanges : 0};
    if (quiet.FilesOn()) [[unlikely]] {
        key.files = true;
        key.marks = gReportMarkChanges;
        key.shown[0] = gReportOn ? gReportRefNum : 0.0;
        key.shown[1] = gTraceOn ? gTraceRefNum : 0.0;
        key.outside[0] = quiet.FileNumberOutside(1);
        key.outside[1] = quiet.FileNumberOutside(2);
    }
    return key;
}

inline bool SimulateRun::Ready(const ResolvedCalls& calls, int32_t count, CWorkShtObj** current,
                               const BlockCallWords& words, const QuietSimulateCalls& quiet, bool debugged) {
    // Debugged calls are made only with the stack their records go on.
    if (debugged && quiet.Stack() == nullptr) return false;
    if (!stale_ && KeyNow(calls, count, current, words, quiet, debugged) == key_ && run_.Made()) [[likely]] {
        if (gSimulateFlagChanges != flagsSeen_) [[unlikely]]
            SimulateFlagsChanged(calls);
        return true;
    }
    return ReadyAgain(calls, count, current, words, quiet, debugged);
}

inline void SimulateRun::NextStepInLine(const ResolvedCalls& calls) {
    BeginStep();
    if (gSimulateFlagChanges != flagsSeen_) [[unlikely]]
        SimulateFlagsChanged(calls);
}

// The step loop sends SIMULATE through the resolved calls; off, through CallMod for every
// block. The results are the same.
extern Boolean gResolvedBlockCalls;

// Whether a block call now needs what the resolved path leaves out of CallMod (shown
// messages, a profile, the debugger's stack, a call outside a run). The report and trace
// file numbers a block is shown are set on both paths alike.
bool GeneralPathNeeded();

// What the resolved calls depend on: changes whenever a block is added or removed, code is
// loaded or released, or a master pointer changes.
uint64_t BlockCallEpoch();
