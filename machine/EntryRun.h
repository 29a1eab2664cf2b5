// machine/EntryRun.h
#pragma once
// A run of held entries (EntryStretch::CallHeld) made as one piece of host code: a step's
// calls of block code one after another, each entry's constants (its plan, context and
// globals) compiled in and its unit called directly, so that what a loop over the entries
// reads, compares and stores again at every call is done once, when the run is made.
// What the caller does around each entry is given as a short list of word actions
// (RunWord), made in order; the machine knows nothing of what the words mean.
//
// The run hands back to its caller on anything it is not made for: a word that does not
// read as it must, an entry whose plan no longer holds, a unit that did not end the usual
// way or ran host code. The caller goes on from there its own way (EntryRunOutcome).
#include <cstdint>
#include <vector>

#include "machine/HostCode.h"
#include "machine/Machine.h"

namespace machine {

// One action on a word of memory (1, 2, 4 or 8 bytes at `at`) in a call's list.
struct RunWord {
    enum Kind : uint8_t {
        kBack,            // hands the call back (no word read)
        kBackUnless,      // hands the call back unless the word is `value`
        kBackUnlessPositive,   // hands the call back unless the word, signed, is above 0
        kSkipWhenZero,    // the call is over where the word is 0; the next one begins
        kEntryChecks,     // hands the call back unless the held entry can be made (no word)
        kDecrement,       // the word one less
        kKeep,            // the word kept in slot `value` (EntryRun::Kept) for a hand back
        kSet,             // the word becomes `value`
        kEntry,           // the entry itself (no word)
        kGiveBack,        // the word becomes what slot `value` kept
    };
    Kind kind;
    uint8_t bytes = 0;
    const void* at = nullptr;
    uint64_t value = 0;
};

// One call of a run: its entry (the plan as it stands when the run is made) and its words.
// Every action that hands the call back must come before any that changes more than a word
// the caller sets again when it makes the call itself: a call handed back before its entry
// is made whole by the caller.
struct RunCall {
    Machine::EntryPlan plan;
    uint32_t context = 0;
    uint32_t globals = 0;
    std::vector<RunWord> words;
};

class EntryRun {
public:
    static constexpr int kKeptSlots = 8;
    EntryRun() = default;
    EntryRun(const EntryRun&) = delete;
    EntryRun& operator=(const EntryRun&) = delete;

    // Makes the run of `calls`, each plan worked out by the machine (held entries are made
    // only where their plan holds); false where it cannot (no memory for its code), and
    // nothing is made then.
    bool Make(const std::vector<RunCall>& calls);
    void Clear();
    bool Made() const { return code_ != nullptr; }
    int32_t Count() const { return count_; }
    // What slot `k` kept for the call last handed back after its entry.
    uint64_t Kept(int k) const { return state_.kept[k]; }

    // Where the run's code finds the machine's words (their offsets from the machine).
    struct MachineWords {
        uintptr_t machine;
        int32_t r, epoch, unitsGone, entryRecord, executed, cc, hostRuns;
        uint32_t hostLo;
    };

private:
    friend class EntryStretch;
    // What the run's code writes for its caller (it addresses the fields by offset).
    struct State {
        int32_t at;
        uint32_t kind;
        uint32_t why;
        uint32_t unused;
        uint64_t hostRuns;
        uint64_t kept[kKeptSlots];
    };
    using Code = void (*)(State* state, UnitState* unit, const uint32_t* held, int64_t from);
    EntryRunOutcome Run(int32_t from, UnitState& unit, const uint32_t* held);

    HostCodeSpace space_;
    Code code_ = nullptr;
    int32_t count_ = 0;
    uint32_t stackHi_ = 0;   // the machine's stack top the frames were made for
    State state_{};
};

}  // namespace machine
