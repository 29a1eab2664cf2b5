// model/run/SimulateRun.cpp
#include "model/run/SimulateRun.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdlib>

#include "blockcall/BlockMessages.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/Trampoline.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/CBreakPointList.h"
#include "model/blocks/SimulateFlag.h"
#include "model/blocktypes/CVocab.h"
#include "model/run/DebuggedRunWords.h"
#include "model/run/ResolvedCalls.h"
#include "toolbox/memory/MasterPointers.h"

Boolean gSimulateRuns = std::getenv("KORVAN_CALL_LOOP") == nullptr;
// Past about a thousand calls, code of each call's own (a few dozen bytes) no longer stays in
// the cache beside the calls' blocks and contexts, and a run of records is the faster (a step
// of 2,001 calls takes a sixth less time, one of 1,401 a fifteenth; one of 801 is a little
// slower).
int32_t gCodeRunLongest = 1024;
// Up to a few dozen calls, each call's code whole in line (a few hundred bytes a call) stays
// in the cache beside the calls' units and spares each call its way into and out of a
// shared body.
int32_t gInlineRunLongest = 32;

namespace {

using machine::RunWord;

// The slots the run keeps a call's words in as it begins, for a hand back after the entry.
// The report and trace file numbers need none: every call leaves them as the stretch found
// them (QuietSimulateCalls::FileNumberOutside).
enum Slot : uint64_t { kMessage, kExecuting };

// The lists of words a call is made with: a debugged call's list is one of those after
// kDebuggedList, one for each set of lines its block's breakpoints are on. With the report
// or the trace on (no call debugged), a plain call's list is kPlainList plus 1 where its
// block is marked for the report and 2 where for the trace.
enum List : uint8_t { kPlainList, kDebuggedList };
constexpr size_t kMostLists = 256;

template <typename T>
RunWord Word(RunWord::Kind kind, const T& at, uint64_t value = 0, RunWord::From from = RunWord::kValue) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    return RunWord{kind, static_cast<uint8_t>(sizeof(T)), false, from, reinterpret_cast<uintptr_t>(&at), value};
}

// A word that, while the run runs, only host code reads (RunWord::hostOnly).
RunWord HostOnly(RunWord w) {
    w.hostOnly = true;
    return w;
}

// The loop's current object, the call's tag: read by host code, and by the loop's caller
// once the step is over.
RunWord CurrentWord(CWorkShtObj** current) { return HostOnly(Word(RunWord::kSet, *current, 0, RunWord::kTag)); }

// A word of the call's block.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define BLOCK_WORD(kind, field, ...) \
    RunWord{kind, static_cast<uint8_t>(sizeof(CBlock::field)), true, RunWord::kValue, offsetof(CBlock, field), __VA_ARGS__}

// What the stretch's loop and QuietSimulateCalls::Simulate<false> do for a call, in their
// order, for every call of the run: the call's object is its block, its tag the order's
// entry. Every check that hands the call back comes before the first change the loop would
// not make again itself (it names the current block again).
//
// A call's block's message and executing flag are set only where host code runs in the
// call (the machine asks MakeBlockWords first), which alone can see them, the debugger's
// stops and short ways in debugged code too; where none runs they are given back as they
// were, so they are left alone.
// A run of records touches no line of the block besides: the block's simulate flag is read
// from the run's copy by call (`simulate`, read as the flags' count stood at `seen`: a call
// after a change, which a system function called directly may make too, is handed back).
std::vector<RunWord> CallWords(uint64_t epoch, CWorkShtObj** current, const BlockCallWords& words,
                               const QuietSimulateCalls& quiet, bool gated, const uint8_t* simulate = nullptr,
                               const uint64_t* seen = nullptr) {
    // Keep the reasons in WordReasons in step.
    // What the calls were worked out in, the simulate flags' count and the memory reserve:
    // words only host code changes. Where `gated` (a run with no debugged calls) they are
    // looked at as the run begins (SimulateRun::Go) and after a call in which a fast form of
    // a system function ran (the rest of host code hands the call back): the fast forms flag,
    // cleared here once they are, says so. A run with debugged calls keeps that flag for the
    // stretch's facts (DebuggedCallWords), and looks at these at every call.
    std::vector<RunWord> hostWords = {Word(RunWord::kBackUnless, gAddressChanges, epoch)};
    if (simulate != nullptr)
        hostWords.push_back(
                Word(RunWord::kBackUnless, gSimulateFlagChanges, reinterpret_cast<uintptr_t>(seen), RunWord::kWordAt));
    hostWords.push_back(Word(RunWord::kBackUnless, *words.reserveUsed, 0));
    std::vector<RunWord> list;
    uint8_t& ran = machine::Machine::Get().FastFormsRan();
    if (gated) {
        list.push_back(Word(RunWord::kOnlyWhileSet, ran, hostWords.size() + 1));
        list.insert(list.end(), hostWords.begin(), hostWords.end());
        list.push_back(Word(RunWord::kSet, ran, 0));
        list.push_back(CurrentWord(current));
    } else {
        list = {hostWords.front(), CurrentWord(current)};   // no copy by call
    }
    if (simulate != nullptr) {
        list.push_back(
                RunWord{RunWord::kSkipWhenZeroByCall, 1, false, RunWord::kValue, reinterpret_cast<uintptr_t>(simulate), 0});
    } else {
        list.push_back(BLOCK_WORD(RunWord::kSkipWhenZero, simulateFlag, 0));
    }
    if (!gated) list.push_back(hostWords.back());
    list.insert(list.end(), {
        {RunWord::kEntryChecks},
        // Last of the checks: a call handed back for any of them goes the loop's way whole,
        // which makes the same checks, so their order does not matter.
        Word(RunWord::kDecrementUnlessSpent, globals.abortCountdown),
    });
    list.push_back({RunWord::kPending});
    list.insert(list.end(), {
        // The block entered: read only by host code in the call.
        HostOnly(Word(RunWord::kSet, *quiet.EnteredSlot(), 0, RunWord::kObject)),
        // The trampoline's globals and context: read only by host code (a unit's step in place
        // writes them as the trampoline would, and reads neither).
        HostOnly(Word(RunWord::kSettle, myEveryRa3, quiet.GlobalsAddress())),
        HostOnly(Word(RunWord::kSet, myEveryRa4, 0, RunWord::kContext)),
        // Every call the run makes leaves the error 0 after its entry, and no block code runs
        // before the next one's: only the first call of the run can find it otherwise.
        Word(RunWord::kBackUnlessAsBegins, globalError, 0),
        {RunWord::kEntry},
        Word(RunWord::kSettle, globalError, 0),
    });
    list.push_back({RunWord::kOverUnlessMade});
    list.insert(list.end(), {
        BLOCK_WORD(RunWord::kGiveBack, executing, kExecuting),
        BLOCK_WORD(RunWord::kGiveBack, currentMessage, kMessage),
    });
    return list;
}
#undef BLOCK_WORD
#pragma GCC diagnostic pop

// The machine's way into host code in a call of a run not debugged: the block's words set as
// the loop sets them for the call, what they were kept for the run to give back.
void MakeBlockWords(void* owner, uint32_t object) {
    auto* const run = static_cast<machine::EntryRun*>(owner);
    CBlock* const block = reinterpret_cast<CBlock*>(static_cast<uintptr_t>(object));
    run->Keep(kMessage, static_cast<uint16_t>(block->currentMessage));
    run->Keep(kExecuting, block->executing);
    block->currentMessage = SIMULATE;
    block->executing = 1;
}

// `plain` for a call with the report or the trace on: the file numbers of those that are on
// shown just before the entry, as its block is marked for them (`marked`, List's bits), and
// put back right after it to what they are outside the calls (`outside`, looked at as the
// run begins), as CallMod shows and gives them back.
RunWordList FileCallWords(const RunWordList& plain, uint8_t marked, const double outside[2]) {
    struct File {
        bool on;
        double number;
        uint8_t mark;
    };
    const File files[2] = {{gReportOn != 0, gReportRefNum, 1}, {gTraceOn != 0, gTraceRefNum, 2}};
    const auto at = [](int which) {   // SYSGLOBAL1, SYSGLOBAL2: the globals are packed
        return reinterpret_cast<uintptr_t>(&globals) + offsetof(globRec, SYSGLOBAL0_9) + 8 * static_cast<size_t>(which);
    };
    RunWordList list;
    const auto add = [&list](const RunWord& w, uint8_t why = static_cast<uint8_t>(SimulateRun::HandBack::kLoopCall)) {
        list.words.push_back(w);
        list.reasons.push_back(why);
    };
    for (size_t k = 0; k < plain.words.size(); ++k) {
        const bool entry = plain.words[k].kind == RunWord::kEntry;
        for (int f = 0; entry && f < 2; ++f) {
            if (!files[f].on) continue;
            const double shown = (marked & files[f].mark) != 0 ? files[f].number : 0.0;
            add({RunWord::kBackUnlessAsBegins, 8, false, RunWord::kValue, at(f + 1), std::bit_cast<uint64_t>(outside[f])});
            add({RunWord::kSet, 8, false, RunWord::kValue, at(f + 1), std::bit_cast<uint64_t>(shown)});
        }
        add(plain.words[k], plain.reasons[k]);
        for (int f = 0; entry && f < 2; ++f) {
            // Stored whole: a settled word after the entry is one only host code changes, which
            // a unit made for runs leaves out (block code may store into these).
            if (files[f].on)
                add({RunWord::kSet, 8, false, RunWord::kValue, at(f + 1), std::bit_cast<uint64_t>(outside[f])});
        }
    }
    return list;
}

// Why each of CallWords' words hands a call back (the loop's call for those that do not).
std::vector<SimulateRun::HandBack> WordReasons(const std::vector<RunWord>& words) {
    using HandBack = SimulateRun::HandBack;
    std::vector<HandBack> reasons;
    for (size_t k = 0; k < words.size(); ++k) {
        switch (words[k].kind) {
        case RunWord::kBackUnless:
            reasons.push_back(words[k].at == reinterpret_cast<uintptr_t>(&gAddressChanges)        ? HandBack::kStateChanged
                              : words[k].at == reinterpret_cast<uintptr_t>(&gSimulateFlagChanges) ? HandBack::kSimulateFlag
                                                                                                  : HandBack::kReserveUsed);
            break;
        case RunWord::kDecrementUnlessSpent: reasons.push_back(HandBack::kPollDue); break;
        case RunWord::kEntryChecks: reasons.push_back(HandBack::kPlan); break;
        case RunWord::kEntry: reasons.push_back(HandBack::kHostCode); break;
        default: reasons.push_back(HandBack::kLoopCall);
        }
    }
    return reasons;
}

std::array<int64_t, static_cast<size_t>(SimulateRun::HandBack::kCount)> gHandedBack{};

// What a call reads that a run of records asks for ahead, where `block` (a run that reads the
// block's fields in place): the line of them the call reads and writes (ResolvedCalls::Prefetch),
// and the context's first two lines (its header and first variables, which a block's code reads
// first). A run that reads its copy of the simulate flags asks for nothing: the contexts lie in
// the order of the calls (LayContextsInOrder), as do the records and the copy, and the
// processor fetches such streams ahead by itself; asking as well only cost each call the
// instructions (a step of 100,000 calls took 2 to 5 percent longer with them).
std::vector<machine::RunFetch> CallLines(bool block) {
    if (!block) return {};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    return {{false, static_cast<int32_t>(offsetof(CBlock, executing)), true}, {true, 0, false}, {true, 64, false}};
#pragma GCC diagnostic pop
}

bool SamePlan(const machine::Machine::EntryPlan& a, const machine::Machine::EntryPlan& b) {
    return a.address == b.address && a.message == b.message && a.stamp == b.stamp && a.unit == b.unit &&
           a.word == b.word && a.flags == b.flags;
}

// A 32-bit address, as the run takes its calls' objects and tags; 0 where it is none.
uint32_t Address32(const void* p) {
    const auto address = reinterpret_cast<uintptr_t>(p);
    return address <= 0xFFFFFFFFu ? static_cast<uint32_t>(address) : 0;
}

}  // namespace

bool SimulateRun::ReadyAgain(const ResolvedCalls& calls, int32_t count, CWorkShtObj** current,
                             const BlockCallWords& words, const QuietSimulateCalls& quiet, bool debugged) {
    // Debugged calls are made only with the stack their records go on.
    if (debugged && quiet.Stack() == nullptr) return false;
    const Key key = KeyNow(calls, count, current, words, quiet, debugged);
    if (!stale_) {
        stale_ = true;
        staleAt_ = steps_;
    }
    if (triedThisStep_ || steps_ - staleAt_ < wait_) return false;
    triedThisStep_ = true;
    if (!Make(calls, count, current, words, quiet, debugged)) return false;
    key_ = key;
    return true;
}

bool SimulateRun::Make(const ResolvedCalls& calls, int32_t count, CWorkShtObj** current,
                       const BlockCallWords& words, const QuietSimulateCalls& quiet, bool debugged) {
    // A run that went stale in the step after it was made waits longer each time.
    if (makes_ > 0) wait_ = staleAt_ - madeAt_ <= 1 ? std::min<int64_t>(wait_ * 2 + 1, 1024) : 0;
    // Calls worked out in an earlier state would hand back at once: made at a later step.
    const uint64_t epoch = BlockCallEpoch();
    const ResolvedCalls::Call* const c = calls.calls_.data();
    for (int32_t k = 0; k < count; ++k) {
        if (c[k].epoch != epoch) return false;
    }
    // A step of many calls: each call's code of its own would stream from memory with its
    // block and context; as records the run's code stays small, and the lines the calls read
    // are asked for ahead, as the loop asks for them. A debugged call's body is several times
    // a plain one's, and so is its units' code: made whole in line for every call, the run
    // outgrows the processor's code caches with them (the tank model's debugged step took a
    // third longer so), and debugged calls share one body.
    const machine::RunForm form = count > gCodeRunLongest                   ? machine::RunForm::kRecords
                                  : count <= gInlineRunLongest && !debugged ? machine::RunForm::kInline
                                                                             : machine::RunForm::kCode;
    // The report and trace file numbers are shown by plain calls only (ResolvedCalls).
    const bool files = quiet.FilesOn();
    if (files && debugged) return false;
    // Debugged calls read their block's number from the block: a copy of its simulate flag
    // by call spares them no line.
    const bool byCall = form == machine::RunForm::kRecords && !debugged;
    // One pass over the calls: each one's record, list of words and simulate flag are
    // written once, with no storage cleared first.
    calls_.clear();
    lists_.clear();
    simulate_.clear();
    calls_.reserve(static_cast<size_t>(count));
    lists_.reserve(static_cast<size_t>(count));
    if (byCall) simulate_.reserve(static_cast<size_t>(count));
    epoch_ = epoch;
    flagsSeen_ = gSimulateFlagChanges;
    // The lines of the debugged calls' breakpoints, by list from kDebuggedList on.
    std::vector<uint64_t> stopLines{0};
    for (int32_t k = 0; k < count; ++k) {
        machine::RunCall& call = calls_.emplace_back();
        call.plan = c[k].plan;
        call.context = c[k].resolved.context;
        call.object = Address32(c[k].resolved.block);
        call.tag = Address32(c[k].obj);
        // The general path's calls, and a block without a SIMULATE handler, go the loop's way.
        call.handBack = c[k].resolved.block == nullptr || c[k].resolved.code == 0 || call.object == 0 || call.tag == 0;
        uint8_t list = kPlainList;
        // A debugged call whose code the debugger cannot follow takes the loop's whole way.
        if (!call.handBack && debugged && calls.debugged_[static_cast<size_t>(k)] != 0) {
            CVocab* const vocab = c[k].resolved.block->itsVocab;
            call.handBack = call.context == 0 || vocab == nullptr || vocab->Res(kVocabVORL) == nullptr;
            const uint64_t lines = BreakpointLinesFor(c[k].resolved.block->globalIndex);
            size_t at = static_cast<size_t>(std::find(stopLines.begin(), stopLines.end(), lines) - stopLines.begin());
            if (at == stopLines.size()) stopLines.push_back(lines);
            // A model with breakpoints on more sets of lines than the run has lists for: the
            // calls beyond go the loop's way.
            call.handBack = call.handBack || kDebuggedList + at >= kMostLists;
            list = static_cast<uint8_t>(std::min(kDebuggedList + at, kMostLists - 1));
        }
        if (files && !call.handBack) {
            const CBlock* const block = c[k].resolved.block;
            list = static_cast<uint8_t>(kPlainList + (gReportOn && block->reportOn != 0 ? 1 : 0) +
                                        (gTraceOn && block->traceOn != 0 ? 2 : 0));
        }
        call.words = list;
        lists_.push_back(list);
        if (byCall) {
            constexpr int32_t kAhead = 16;
            if (k + kAhead < count && c[k + kAhead].resolved.block != nullptr)
                __builtin_prefetch(&c[k + kAhead].resolved.block->simulateFlag);
            simulate_.push_back(c[k].resolved.block != nullptr ? c[k].resolved.block->simulateFlag : 1);
        }
    }
    run_.SetPendingMaker(&MakeBlockWords, &run_);
    RunWordList plain;
    plain.words = byCall ? CallWords(epoch, current, words, quiet, !debugged, simulate_.data(), &flagsSeen_)
                         : CallWords(epoch, current, words, quiet, !debugged);
    for (const HandBack why : WordReasons(plain.words)) plain.reasons.push_back(static_cast<uint8_t>(why));
    std::vector<RunWordList> lists{plain};
    if (files) {
        const double outside[2] = {quiet.FileNumberOutside(1), quiet.FileNumberOutside(2)};
        lists.clear();
        for (uint8_t marked = 0; marked < 4; ++marked) lists.push_back(FileCallWords(plain, marked, outside));
    } else if (debugged) {
        const auto facts = static_cast<uint8_t>(HandBack::kDebuggerFacts);
        const auto records = static_cast<uint8_t>(HandBack::kRecords);
        lists = {PlainCallWordsBesideDebugged(plain, quiet.Stack(), records)};
        for (const uint64_t lines : stopLines) {
            if (lists.size() == kMostLists) break;
            lists.push_back(DebuggedCallWords(plain, quiet.Stack(), lines, facts, records));
        }
    }
    std::vector<std::vector<RunWord>> wordLists;
    reasons_.clear();
    for (const RunWordList& l : lists) {
        wordLists.push_back(l.words);
        reasons_.emplace_back();
        for (const uint8_t why : l.reasons) reasons_.back().push_back(static_cast<HandBack>(why));
    }
    if (!run_.MakeInPlace(calls_, wordLists, SIMULATE, quiet.GlobalsAddress(), form, CallLines(!byCall))) return false;
    ++makes_;
    madeAt_ = steps_;
    stale_ = false;
    return true;
}

SimulateRun::Went SimulateRun::HandedBack(ResolvedCalls& calls, const machine::EntryRunOutcome& out,
                                          machine::EntryStretch& entries, QuietSimulateCalls& quiet) {
    const int32_t i = out.at;
    const uint8_t list = lists_[static_cast<size_t>(i)];
    HandBack why = out.word >= 0 && out.word < static_cast<int32_t>(reasons_[list].size())
                           ? reasons_[list][static_cast<size_t>(out.word)]
                           : HandBack::kLoopCall;
    if (out.word == machine::EntryRunOutcome::kStampChanged) why = HandBack::kPlan;
    // After the entry: host code ran in a unit that ended the usual way, else the unit ended
    // another way.
    if (out.kind == machine::EntryRunOutcome::kAfter &&
        (out.why != machine::UnitExit::Continue || entries.HostRuns() == out.hostRuns))
        why = HandBack::kUnusualEnd;
    ++gHandedBack[static_cast<size_t>(why)];
    if (out.kind == machine::EntryRunOutcome::kBefore) return Went::kHandedBack;
    CBlock* const block = calls.calls_[static_cast<size_t>(i)].resolved.block;
    const QuietSimulateCalls::Outcome made = quiet.FinishHandedBack(
            block, out, static_cast<int16_t>(run_.Kept(kMessage)), static_cast<uint8_t>(run_.Kept(kExecuting)),
            key_.stack != nullptr, list >= kDebuggedList);
    return made == QuietSimulateCalls::Outcome::kLast ? Went::kLast : Went::kMade;
}

void SimulateRun::SimulateFlagsChanged(const ResolvedCalls& calls) {
    // Where the calls' state changed, every call hands back before it reads the copy, and the
    // run is made again (with a copy read afresh) before it makes one.
    if (simulate_.empty() || BlockCallEpoch() != epoch_) return;
    flagsSeen_ = gSimulateFlagChanges;
    const ResolvedCalls::Call* const c = calls.calls_.data();
    for (size_t k = 0; k < simulate_.size(); ++k) {
        if (c[k].resolved.block != nullptr) simulate_[k] = c[k].resolved.block->simulateFlag;
    }
}

void SimulateRun::AfterHandedBack(const ResolvedCalls& calls, int32_t i) {
    const ResolvedCalls::Call& call = calls.calls_[static_cast<size_t>(i)];
    if (stale_ || i >= static_cast<int32_t>(calls_.size())) return;
    if (call.epoch != epoch_ || !SamePlan(call.plan, calls_[static_cast<size_t>(i)].plan)) {
        stale_ = true;
        staleAt_ = steps_;
    }
}

int64_t SimulateRun::HandedBack(HandBack why) { return gHandedBack[static_cast<size_t>(why)]; }
