// model/run/DebuggedRunWords.cpp
#include "model/run/DebuggedRunWords.h"

#include <algorithm>

#include "framework/core/CFastStack.h"
#include "machine/Decoder.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/CBreakPointList.h"
#include "model/blocks/DebuggedEntries.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/worksheet/CWorkSht.h"

namespace {

using machine::RunWord;

template <typename T>
RunWord Word(RunWord::Kind kind, const T& at, uint64_t value = 0, RunWord::From from = RunWord::kValue) {
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    return RunWord{kind, static_cast<uint8_t>(sizeof(T)), false, from, reinterpret_cast<uintptr_t>(&at), value};
}

// Where the first word of `kind` is in `list`.
size_t Find(const RunWordList& list, RunWord::Kind kind) {
    return static_cast<size_t>(std::find_if(list.words.begin(), list.words.end(),
                                            [kind](const RunWord& w) { return w.kind == kind; }) -
                               list.words.begin());
}

void Insert(RunWordList& list, size_t at, const std::vector<RunWord>& words, uint8_t why) {
    list.words.insert(list.words.begin() + static_cast<std::ptrdiff_t>(at), words.begin(), words.end());
    list.reasons.insert(list.reasons.begin() + static_cast<std::ptrdiff_t>(at), words.size(), why);
}

}  // namespace

RunWordList DebuggedCallWords(const RunWordList& plain, CFastStack* stack, uint64_t stopLines, uint8_t factsWhy,
                              uint8_t recordsWhy) {
    DebuggedEntryState& d = gDebuggedEntries;
    machine::QuickRecord& r = d.record;
    RunWordList list = plain;
    // After the entry: the cut of the call's own record (DebuggerCutEntryRecord), where the
    // code left that one alone. The caller's way takes off any other. Its words and the
    // record's are stored as those functions store them, without a look first, which costs
    // more than the store. The cut goes by the count alone, as a block call's end cuts: the
    // record's words stay in their slots, where the abort alert's Debug shows the stack back
    // to the last count a statement saw. First of all, the vouching for the unit's first push
    // goes, where the unit went out without making it (a message it has no handler for),
    // before other code may push.
    const std::vector<RunWord> after{Word(RunWord::kSet, r.pushEmpty, 0),
                                     Word(RunWord::kMadeUnless, stack->numItems, kDebugRecordWords),
                                     Word(RunWord::kSet, gDebuggerLastStackNumItems, kDebugRecordWords),
                                     Word(RunWord::kSet, stack->numItems, 0),
                                     Word(RunWord::kSet, gDebugState, kDebugRunToBreakpoint),
                                     Word(RunWord::kSet, d.afterCount, 0, RunWord::kCount)};
    Insert(list, Find(list, RunWord::kEntry) + 1, after, recordsWhy);
    // Just before the entry: the record made ready as DebuggerRecordForEntry makes it, and
    // armed with the count the entry's unit begins at, as the machine arms an entry's record.
    // The short way's block seen at a count needs no clearing: the entry moves the machine's
    // count past any the short way saw. Nor does the stretch's word that the entry holds
    // (DebuggedEntryState::holds), which stands wherever the facts' first word does: the
    // loop's cut sets that word only where it stands, the run's only after an entry made
    // while it stood, and an entry that takes it down moves the count.
    // The run vouches that the record is armed for the unit's state as it makes its first
    // push (the words above, which the machine's arming of an entry's record gives too), and
    // that the stack is empty (looked at with the facts) with room for the frame record (a
    // model's stack has kBlockCallStackSize slots at least): the unit's entry pushes it
    // without looking at either (machine::QuickRecord::pushEmpty).
    static_assert(sizeof(r.pushWord0) == sizeof(CBlock::globalIndex));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    const std::vector<RunWord> ready{
            Word(RunWord::kSet, r.stopLines, stopLines),
            Word(RunWord::kSet, r.armedEdi, 0, RunWord::kContext),
            Word(RunWord::kSet, r.armedWord, 0, RunWord::kObject),
            Word(RunWord::kSet, r.pointer, 0, RunWord::kObject),
            Word(RunWord::kSet, r.pushWord0, offsetof(CBlock, globalIndex), RunWord::kObjectWord),
            Word(RunWord::kSet, r.armedCount, machine::kEntryStubInstructions, RunWord::kCount),
            Word(RunWord::kSet, r.pushEmpty, 1),
    };
#pragma GCC diagnostic pop
    Insert(list, Find(list, RunWord::kEntry), ready, recordsWhy);
    // With the other checks: the stretch's facts (DebuggerRecordForEntry's), and the words the
    // plain call looks at before its checks (the addresses' epoch, the reserve), each with its
    // own reason. Only host code changes them, and in a run only the fast forms of system
    // functions run any (the rest hands the call back): they are looked at only after such
    // code, or as the run begins (SimulateRun::Go). The stack's slots stay where the record's
    // pushes put them while the addresses' epoch holds: a handle that moves changes it. The
    // block's lines hold until a list changes. The stack's count, which the unit's entry takes
    // to be 0: between two looks the calls the run makes leave it 0 or are handed back (the
    // cut's check, PlainCallWordsBesideDebugged's). The count the last entry's record came off
    // at: between two calls of a run no block code runs but in a plain call beside them, which
    // sets the flag.
    uint8_t& ran = machine::Machine::Get().FastFormsRan();
    const std::vector<RunWord> facts{
            Word(RunWord::kBackUnless, d.afterCount, 0, RunWord::kCount),
            Word(RunWord::kBackUnless, stack->numItems, 0),
            Word(RunWord::kBackUnless, gBreakpointListChanges, gBreakpointListChanges),
            Word(RunWord::kBackUnless, gDebugState, kDebugRunToBreakpoint),
            Word(RunWord::kBackUnless, r.pushBitsA, 0),
            Word(RunWord::kBackUnless, gStopDebugging, 0),
            Word(RunWord::kBackUnless, r.copyFrom, reinterpret_cast<uintptr_t>(&stack->numItems)),
            Word(RunWord::kSet, ran, 0),
    };
    RunWordList checks;
    for (size_t k = Find(list, RunWord::kEntryChecks); k-- > 0;) {
        if (list.words[k].kind != RunWord::kBackUnless) continue;
        checks.words.insert(checks.words.begin(), list.words[k]);
        checks.reasons.insert(checks.reasons.begin(), list.reasons[k]);
        list.words.erase(list.words.begin() + static_cast<std::ptrdiff_t>(k));
        list.reasons.erase(list.reasons.begin() + static_cast<std::ptrdiff_t>(k));
    }
    Insert(checks, checks.words.size(), facts, factsWhy);
    Insert(checks, 0, {Word(RunWord::kOnlyWhileSet, ran, checks.words.size())}, factsWhy);
    const auto at = static_cast<std::ptrdiff_t>(Find(list, RunWord::kEntryChecks) + 1);
    list.words.insert(list.words.begin() + at, checks.words.begin(), checks.words.end());
    list.reasons.insert(list.reasons.begin() + at, checks.reasons.begin(), checks.reasons.end());
    return list;
}

static_assert(kBlockCallStackSize >= kDebugRecordWords, "a run's entry pushes its frame record with no look at the room");

bool DebuggedRunMayGo(const CFastStack* stack) {
    CWorkSht* const model = gActiveModelWorkSht;
    return gStopDebugging == 0 && gDebugState == kDebugRunToBreakpoint &&
           gDebuggedEntries.record.pushBitsA == 0 && model != nullptr && model->blockCallStack == stack &&
           model->TopWorkSht()->debuggerWindow == nullptr;
}

RunWordList PlainCallWordsBesideDebugged(const RunWordList& plain, CFastStack* stack, uint8_t recordsWhy) {
    RunWordList list = plain;
    // Its block code moves the machine's count: the debugged call after it looks at its facts.
    Insert(list, Find(list, RunWord::kEntry) + 1,
           {Word(RunWord::kMadeUnless, stack->numItems, 0), Word(RunWord::kSet, machine::Machine::Get().FastFormsRan(), 1)},
           recordsWhy);
    return list;
}
