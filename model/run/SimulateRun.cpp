// model/run/SimulateRun.cpp
#include "model/run/SimulateRun.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "blockcall/BlockMessages.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/Trampoline.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/run/ResolvedCalls.h"
#include "toolbox/memory/MasterPointers.h"

Boolean gSimulateRuns = std::getenv("KORVAN_CALL_LOOP") == nullptr;

namespace {

using machine::RunWord;

// The slots the run keeps a call's words in as it begins, for a hand back after the entry.
enum Slot : uint64_t { kMessage, kExecuting, kReport, kTrace };

template <typename T>
RunWord Word(RunWord::Kind kind, const T& at, uint64_t value = 0) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    return RunWord{kind, static_cast<uint8_t>(sizeof(T)), &at, value};
}

// What QuietSimulateCalls::Simulate<false> and the stretch's loop do for a call, in their
// order. Every check that hands the call back comes before the first change the loop would
// not make again itself (it names the current block again).
std::vector<RunWord> CallWords(uint64_t epoch, CWorkShtObj* obj, const ResolvedBlockCall& call,
                               CWorkShtObj** current, const BlockCallWords& words,
                               const QuietSimulateCalls& quiet) {
    std::vector<RunWord> list;
    list.push_back(Word(RunWord::kBackUnless, gAddressChanges, epoch));
    CBlock* const block = call.block;
    if (block == nullptr) {
        list.push_back({RunWord::kBack});
        return list;
    }
    list.push_back(Word(RunWord::kSet, *current, reinterpret_cast<uintptr_t>(obj)));
    list.push_back(Word(RunWord::kSkipWhenZero, block->simulateFlag));
    if (call.code == 0) {
        list.push_back({RunWord::kBack});
        return list;
    }
    list.push_back(Word(RunWord::kBackUnlessPositive, globals.abortCountdown));
    list.push_back(Word(RunWord::kBackUnless, *words.reserveUsed, 0));
    list.push_back({RunWord::kEntryChecks});
    list.push_back(Word(RunWord::kDecrement, globals.abortCountdown));
    list.push_back(Word(RunWord::kKeep, block->currentMessage, kMessage));
    list.push_back(Word(RunWord::kKeep, block->executing, kExecuting));
    list.push_back(Word(RunWord::kKeep, globals.SYSGLOBAL0_9[1], kReport));
    list.push_back(Word(RunWord::kKeep, globals.SYSGLOBAL0_9[2], kTrace));
    list.push_back(Word(RunWord::kSet, block->currentMessage, static_cast<uint16_t>(SIMULATE)));
    list.push_back(Word(RunWord::kSet, block->executing, 1));
    list.push_back(Word(RunWord::kSet, *quiet.EnteredSlot(), reinterpret_cast<uintptr_t>(block)));
    list.push_back(Word(RunWord::kSet, myEveryRa3, quiet.GlobalsAddress()));
    list.push_back(Word(RunWord::kSet, myEveryRa4, call.context));
    list.push_back(Word(RunWord::kSet, globalError, 0));
    list.push_back({RunWord::kEntry});
    list.push_back(Word(RunWord::kSet, globalError, 0));
    list.push_back(Word(RunWord::kGiveBack, block->executing, kExecuting));
    list.push_back(Word(RunWord::kGiveBack, block->currentMessage, kMessage));
    return list;
}

bool SamePlan(const machine::Machine::EntryPlan& a, const machine::Machine::EntryPlan& b) {
    return a.address == b.address && a.message == b.message && a.stamp == b.stamp && a.unit == b.unit &&
           a.word == b.word && a.flags == b.flags;
}

}  // namespace

bool SimulateRun::Ready(const ResolvedCalls& calls, int32_t count, CWorkShtObj** current,
                        const BlockCallWords& words, const QuietSimulateCalls& quiet) {
    const Key key{calls.Resolutions(), count, current, words.reserveUsed, quiet.EnteredSlot(), quiet.GlobalsAddress()};
    if (!stale_ && key == key_ && run_.Made()) [[likely]]
        return true;
    if (!stale_) {
        stale_ = true;
        staleAt_ = steps_;
    }
    if (triedThisStep_ || steps_ - staleAt_ < wait_) return false;
    triedThisStep_ = true;
    if (!Make(calls, count, current, words, quiet)) return false;
    key_ = key;
    return true;
}

bool SimulateRun::Make(const ResolvedCalls& calls, int32_t count, CWorkShtObj** current,
                       const BlockCallWords& words, const QuietSimulateCalls& quiet) {
    // A run that went stale in the step after it was made waits longer each time.
    if (makes_ > 0) wait_ = staleAt_ - madeAt_ <= 1 ? std::min<int64_t>(wait_ * 2 + 1, 1024) : 0;
    // Calls worked out in an earlier state would hand back at once: made at a later step.
    const uint64_t epoch = BlockCallEpoch();
    const ResolvedCalls::Call* const c = calls.calls_.data();
    for (int32_t k = 0; k < count; ++k) {
        if (c[k].epoch != epoch) return false;
    }
    std::vector<machine::RunCall> list(static_cast<size_t>(count));
    epochs_.resize(static_cast<size_t>(count));
    plans_.resize(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k) {
        machine::RunCall& call = list[static_cast<size_t>(k)];
        call.plan = c[k].plan;
        call.context = c[k].resolved.context;
        call.globals = quiet.GlobalsAddress();
        call.words = CallWords(c[k].epoch, c[k].obj, c[k].resolved, current, words, quiet);
        // An entry whose plan was never worked out is handed back whole.
        if (call.plan.unit == nullptr && call.words.back().kind != RunWord::kBack) {
            call.words.resize(1);
            call.words.push_back({RunWord::kBack});
        }
        epochs_[static_cast<size_t>(k)] = c[k].epoch;
        plans_[static_cast<size_t>(k)] = c[k].plan;
    }
    if (!run_.Make(list)) return false;
    ++makes_;
    madeAt_ = steps_;
    stale_ = false;
    return true;
}

SimulateRun::Went SimulateRun::Go(ResolvedCalls& calls, int32_t& i, machine::EntryStretch& entries,
                                  QuietSimulateCalls& quiet) {
    const machine::EntryRunOutcome out = entries.Run(run_, i);
    i = out.at;
    switch (out.kind) {
    case machine::EntryRunOutcome::kDone:
        return Went::kDone;
    case machine::EntryRunOutcome::kBefore:
        return Went::kHandedBack;
    case machine::EntryRunOutcome::kAfter:
        break;
    }
    CBlock* const block = calls.calls_[static_cast<size_t>(i)].resolved.block;
    const QuietSimulateCalls::Outcome made = quiet.FinishHandedBack(
            block, out, static_cast<int16_t>(run_.Kept(kMessage)), static_cast<uint8_t>(run_.Kept(kExecuting)),
            std::bit_cast<double>(run_.Kept(kReport)), std::bit_cast<double>(run_.Kept(kTrace)));
    return made == QuietSimulateCalls::Outcome::kLast ? Went::kLast : Went::kMade;
}

void SimulateRun::AfterHandedBack(const ResolvedCalls& calls, int32_t i) {
    const ResolvedCalls::Call& call = calls.calls_[static_cast<size_t>(i)];
    if (stale_ || i >= static_cast<int32_t>(plans_.size())) return;
    if (call.epoch != epochs_[static_cast<size_t>(i)] || !SamePlan(call.plan, plans_[static_cast<size_t>(i)])) {
        stale_ = true;
        staleAt_ = steps_;
    }
}
