// model/run/ResolvedCalls.cpp
#include "model/run/ResolvedCalls.h"

#include <cstddef>

#include "blockcall/BlockMessages.h"
#include "framework/core/CList.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocks/HandlerTable.h"
#include "model/blocks/PrefetchBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocks/ResolvedBlockCall.h"
#include "model/run/ContextOrder.h"
#include "model/run/DebuggedRunWords.h"
#include "model/run/OrderItems.h"
#include "toolbox/memory/MasterPointers.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CWorkSht.h"
#include "framework/core/CFastStack.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "machine/Machine.h"

uint64_t BlockCallEpoch() {
    // One word that the three counts note their changes in as well (BlockCallsChanged,
    // NextCodeLoad, the master pointers'): the step's loop compares it before every call.
    // Never 0, the epoch of an entry not yet worked out.
    return gAddressChanges;
}

namespace {

// How many calls ahead a call's block and context are fetched, in a step of at least
// kLargeStep calls: the blocks and contexts of a smaller model stay in the cache. A call
// takes far less time than a line takes to come from memory, so the lines of many calls
// are on their way at once.
constexpr int32_t kAhead = 16;
// The calls' own records lie in order, one line each: fetched further ahead still, so that
// the record a call's fetching reads is there when it reads it.
constexpr int32_t kRecordsAhead = 32;
constexpr int32_t kFetchAheadFrom = kLargeStep;

int64_t gStepsInLine = 0;

}  // namespace

int64_t ResolvedCalls::StepsInLine() { return gStepsInLine; }

bool GeneralPathNeeded() {
    if (gShowBlockMessages || !gSimulation) return true;
    if (gUseProfile && profile != nullptr) return true;
    CFastStack* stack = gActiveModelWorkSht != nullptr ? gActiveModelWorkSht->blockCallStack : nullptr;
    return stack != nullptr && stack->numItems != 0;   // a stack's count is its own field
}

namespace {

// GCC leaves __builtin_prefetch out of the step's loop as it is built now; an instruction
// of our own stays.
inline void ResolvedPrefetch(const void* at) {
    __asm__ volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(at)));
}
// For a line the call writes: fetched to be written, it needs no second asking when it is.
inline void ResolvedPrefetchToWrite(const void* at) {
    __asm__ volatile("prefetchw %0" : : "m"(*static_cast<const char*>(at)));
}

}  // namespace

// Objects are 16-byte aligned in the arena: fields that sit within one 16-byte stretch of
// the object sit within one line.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CBlock, executing) < offsetof(CBlock, simulateFlag) &&
              offsetof(CBlock, simulateFlag) < offsetof(CBlock, currentMessage) &&
              offsetof(CBlock, executing) / 16 == (offsetof(CBlock, currentMessage) + 1) / 16);
#pragma GCC diagnostic pop

// The block and context of a call some way ahead are on their way into the cache meanwhile:
// the line of the block's fields that the call reads and writes, and the context's first
// two lines (its header and first variables, which a block's code reads first).
inline void ResolvedCalls::Prefetch(const Call* calls, int32_t i, int32_t count) {
    if (i + kRecordsAhead < count) ResolvedPrefetch(&calls[i + kRecordsAhead]);
    if (i + kAhead >= count) return;
    const Call& ahead = calls[i + kAhead];
    if (CBlock* block = ahead.resolved.block) {
        ResolvedPrefetchToWrite(&block->executing);   // and the other fields beside it
        const auto* context = reinterpret_cast<const char*>(static_cast<uintptr_t>(ahead.resolved.context));
        ResolvedPrefetch(context);
        ResolvedPrefetch(context + 64);
    }
}

// A run started from block code makes its own meanwhile: the larger of the two is kept.
struct ResolvedCalls::Kept {
    std::vector<Call> calls;
    std::vector<uint8_t> debugged;
};

ResolvedCalls::Kept& ResolvedCalls::TheKept() {
    static Kept kept;
    return kept;
}

ResolvedCalls::ResolvedCalls() {
    calls_.swap(TheKept().calls);
    debugged_.swap(TheKept().debugged);
    // Of what it held only the room is kept: the first step finds no call and works out all.
    calls_.clear();
    debugged_.clear();
}

ResolvedCalls::~ResolvedCalls() {
    if (calls_.capacity() >= TheKept().calls.capacity()) {
        calls_.swap(TheKept().calls);
        debugged_.swap(TheKept().debugged);
    }
}

void ResolvedCalls::SetDebugged(int32_t position, bool debugged) {
    uint8_t& flag = debugged_[static_cast<size_t>(position - 1)];
    debuggedCount_ += (debugged ? 1 : 0) - flag;
    flag = debugged ? 1 : 0;
}

bool ResolvedCalls::Resolve(Call& call, CList* order, int32_t position, uint64_t epoch) {
    ++resolutions_;
    call = Call{epoch, OrderItem(order, position), {nullptr, 0, 0}, {}};
    SetDebugged(position, false);
    CWorkShtObj* obj = call.obj;
    // Only a plain library block: its subclasses have calls of their own.
    if (obj == nullptr || obj->KorvanGetClassInfo() != &CBlock::classCBlock) return true;
    auto* block = static_cast<CBlock*>(obj);
    if (SIMULATE >= block->msgLimit) return true;   // CallMod sends nothing; it says so itself
    Handle code = block->itsVocab != nullptr ? block->itsVocab->Res(kVocabMCOD) : nullptr;
    const bool handles = code != nullptr && HandlerTableHolds(code, SIMULATE, block->itsVocab->codeLoad);
    call.resolved = {block, handles ? arena::AddressOf(*code) : 0, block->ContextAddress()};
    call.plan = machine::Machine::EntryPlan(call.resolved.code, SIMULATE);
    // Worked out now, not at the call's first entry through the stretch: a call made another
    // way first (the step's first, or one after a poll) would leave it unworked, and the run
    // made from the calls hand that call back and be made again a step later.
    const bool planned = !handles || machine::Machine::Get().WorkOutPlan(call.plan);
    SetDebugged(position, CompiledForDebugging(block) != 0);
    return planned;
}

// The first step's calls, worked out one pass ahead of them: the run of them is made at the
// first step, not the second, and a large model's blocks are asked for some way ahead of
// the one worked out. Each call still compares the state before it is made, as one worked
// out at an earlier step does. Only in the first step: a model whose calls change the state
// would have the rest of the step worked out again after every call.
bool ResolvedCalls::ResolveAll(CList* order, int32_t from, int32_t count, uint64_t epoch) {
    constexpr int32_t kResolveAhead = 8;
    bool planned = true;
    // The context's address is worked out through its block's data handles.
    BlockDataAhead ahead([order, count](int32_t k) { return k <= count ? OrderItem(order, k) : nullptr; },
                         &PrefetchBlockForContext, false);
    for (int32_t i = from; i < count; ++i) {
        if (count >= kFetchAheadFrom) {
            if (i + kResolveAhead < count) PrefetchBlockForMessage(OrderItem(order, i + kResolveAhead + 1));
            ahead.Ahead(i + 1);
        }
        if (calls_[static_cast<size_t>(i)].epoch != epoch)
            planned = Resolve(calls_[static_cast<size_t>(i)], order, i + 1, epoch) && planned;
    }
    return planned;
}

void ResolvedCalls::SendSimulate(CList* order, int32_t count, CWorkShtObj** current, BetweenSteps between) {
    if (static_cast<int32_t>(calls_.size()) != count) {
        calls_.assign(static_cast<size_t>(count), Call{});
        debugged_.assign(static_cast<size_t>(count), 0);
        debuggedCount_ = 0;
    }
    // The application object stays for the step: where its answers stand is asked once.
    const BlockCallWords words = BlockCallWords::Now();
    // The step's entries into block code share what the machine makes ready for them.
    machine::EntryStretch entries;
    Call* const calls = calls_.data();
    const bool fetchAhead = count >= kFetchAheadFrom;
    const bool useRun = gSimulateRuns;
    if (useRun) run_.BeginStep();
    // The first step's calls are worked out before its first call, which the stretch then
    // makes as it makes the rest: where every entry's way is worked out too (its code was
    // run before), the run is made at this step, else at the next, once the stretch's calls
    // have worked them out (one made now would hand every call back).
    if (resolutions_ == 0 && count > 0 && !GeneralPathNeeded()) {
        const bool planned = ResolveAll(order, 0, count, BlockCallEpoch());
        if (useRun && !planned) run_.WaitForNextStep();
    }
    int32_t i = 0;
    // As many calls as can go without the checks between them. Code compiled with debugging
    // has the debugger's record armed as it begins; a step without any keeps to plain calls.
    const auto quietStretch = [&]<bool kDebugged>() {
        QuietSimulateCalls quiet(words, entries);
        if (!quiet.Open()) return;
        // Debugged calls go through the run where what their records stand on may hold; looked
        // at once a stretch, as the loop is right whatever changes in it. A run shows the
        // report and trace file numbers in its plain calls only.
        const bool runMayGo = useRun && (!kDebugged || (!quiet.FilesOn() && DebuggedRunMayGo(quiet.Stack())));
        // Held before its first call, the stretch's run makes that call too.
        if (runMayGo) entries.Hold();
        for (; i < count; ++i) {
            // Calls with the entries held go through the run while it holds; it hands
            // back here a call that needs the loop, or the stretch's end.
            bool handedBack = false;
            if (runMayGo && quiet.RunMayGo() && run_.Ready(*this, count, current, words, quiet, kDebugged)) {
                SimulateRun::Went went;
                while ((went = run_.Go(*this, i, entries, quiet)) == SimulateRun::Went::kDone) {
                    // The next step goes on in this stretch where nothing between the two runs
                    // host code: what the stretch found as it opened still holds, the entries
                    // stay held, and the run that made every call is ready for the next. Its
                    // debugged calls look at the debugger's facts again as the run goes on.
                    if (between.go == nullptr || !between.go(between.loop)) return;
                    ++gStepsInLine;
                    run_.NextStepInLine(*this);
                    i = 0;
                }
                switch (went) {
                case SimulateRun::Went::kDone:
                    return;
                case SimulateRun::Went::kLast:
                    ++i;
                    return;
                case SimulateRun::Went::kMade:
                    continue;
                case SimulateRun::Went::kHandedBack:
                    handedBack = true;
                    break;
                }
            }
            // Read before every call, not once for the stretch: a fast form of a system function
            // runs without counting as host code, and may have moved memory (a plotter's points
            // growing) or even changed the model in the call before.
            Call& call = calls[i];
            if (call.epoch != BlockCallEpoch() || call.resolved.block == nullptr) break;
            if (fetchAhead) Prefetch(calls, i, count);
            *current = call.obj;
            const QuietSimulateCalls::Outcome made =
                    kDebugged ? quiet.Simulate(call.resolved, call.plan, debugged_[static_cast<size_t>(i)] != 0)
                              : quiet.Simulate<false>(call.resolved, call.plan);
            if (handedBack) run_.AfterHandedBack(*this, i);
            if (made == QuietSimulateCalls::Outcome::kNotMade) break;
            if (made == QuietSimulateCalls::Outcome::kLast) {
                ++i;
                break;
            }
        }
    };
    while (i < count) {
        // The call that needs the checks goes the checked way below, and a stretch may begin
        // again after it.
        if (!GeneralPathNeeded()) {
            if (debuggedCount_ > 0)
                quietStretch.template operator()<true>();
            else
                quietStretch.template operator()<false>();
        }
        if (i == count) break;
        // The checked way, for one call.
        const uint64_t epoch = BlockCallEpoch();
        Call& call = calls[i];
        if (call.epoch != epoch) {
            if (resolutions_ == 0)
                ResolveAll(order, i, count, epoch);
            else
                Resolve(call, order, i + 1, epoch);
        }
        if (fetchAhead) Prefetch(calls, i, count);
        *current = call.obj;
        if (call.obj != nullptr) {
            if (call.resolved.block != nullptr && !GeneralPathNeeded())
                CallSimulateResolved(call.resolved, words, entries);
            else
                call.obj->CallMod(SIMULATE, true, true);
        }
        ++i;
    }
}
