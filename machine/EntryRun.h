// machine/EntryRun.h
#pragma once
// A run of held entries (EntryStretch::CallHeld) made as one piece of host code: a step's
// calls of block code one after another, each call's own values (its context, the caller's
// object and tag) compiled into a few moves and its entry's plan into a record that the
// calls of that entry share, before a direct call of the part every call shares, which
// makes the entry and calls the unit. What the caller does around each entry is given once
// for the run as a short list of word actions (RunWord), made in order for every call (or a
// few such lists, each call naming its own); the machine knows nothing of what the words mean. Each call's own code is a few dozen bytes:
// a run of many calls stays in the instruction cache beside the units it calls.
//
// The run hands back to its caller on anything it is not made for: a word that does not
// read as it must, an entry whose plan no longer holds, a unit that did not end the usual
// way or ran host code, or a word after a plain entry that says so. The caller goes on from
// there its own way (EntryRunOutcome).
#include <cstdint>
#include <memory>
#include <vector>

#include "machine/HostCode.h"
#include "machine/Machine.h"

namespace machine {

// One action on a word of memory (1, 2, 4 or 8 bytes; a kept one also 16, in two slots from
// `value`), made for every call of a run. The word is at `at`, or `at` bytes into the call's
// object (`inObject`); the value is `value`, or the call's object, tag or context (`from`).
struct RunWord {
    enum Kind : uint8_t {
        kBackUnless,           // hands the call back unless the word is the value
        kBackUnlessPositive,   // hands the call back unless the word, signed, is above 0
        kSkipWhenZero,         // the call is over where the word is 0; the next one begins
        kEntryChecks,          // hands the call back unless the held entry can be made (no word);
                               // the machine's code stamp is looked at once, as the run begins
        kDecrement,            // the word one less
        kKeep,                 // the word kept in slot `value` (EntryRun::Kept) for a hand back
        kSet,                  // the word becomes the value
        kSettle,               // kSet for a word that mostly is the value already: only where it is not
        kEntry,                // the entry itself (no word)
        kGiveBack,             // the word becomes what slot `value` kept
        kMadeUnless,           // after the entry: hands the call back, made up to this word
                               // (EntryRunOutcome::kMade), unless the word is the value
        kDecrementUnlessSpent, // kBackUnlessPositive and kDecrement in one: the word, signed,
                               // one less unless it is not above 0, when the call is handed back
        kBackUnlessAsBegins,   // looked at once, as the run begins: hands back its first call
                               // unless the word is the value (EntryRunOutcome::word -1). For a
                               // word that the calls' own words leave at the value, which only
                               // what runs between two runs can change
        kOnlyWhileSet,         // the next `value` words (before the entry, each one that looks at
                               // or sets a word) are made only where this word is not 0
        kSkipWhenZeroByCall,   // kSkipWhenZero for the byte at `at` plus the call's index: a
                               // copy by call, kept by the caller, of a byte of each call's
                               // object (a run of records only)
        kPending,              // the call's object named as the one whose words wait to be
                               // made (Machine::MakePending, through the run's PendingMaker;
                               // no word). In every list of the run or in none
        kOverUnlessMade,       // after the entry: where the call's words still wait, they are
                               // made no more and the call is over; the words after this one
                               // are made only where host code made them (no word). The
                               // object stays named until the next call names its own, or
                               // the run hands back or ends
    };
    // kCount: the machine's instruction count plus `value` (just before the entry word,
    // plus the stub's instructions, the count the entry's unit begins at); kObjectWord: the
    // word of the same size `value` bytes into the call's object (kSet only); kWordAt: the
    // word of the same size at the address `value`, as it stands at each call (kBackUnless
    // only).
    enum From : uint8_t { kValue, kObject, kTag, kContext, kCount, kObjectWord, kWordAt };
    Kind kind;
    uint8_t bytes = 0;
    bool inObject = false;
    From from = kValue;
    uintptr_t at = 0;
    uint64_t value = 0;
    // A word outside the arena (kSet, kSettle) that, while the run runs, only host code reads,
    // and its caller only for a call handed back after its entry (it makes a call handed back
    // before it whole, and gives the word back once the run is over). A call of a handler's
    // unit made for runs, which runs no host code, makes it only on its ways back after the
    // entry, where its value is at hand there (a value, or the call's object).
    bool hostOnly = false;
};

// One call of a run: its entry (the plan as it stands when the run is made), the context,
// and the caller's object and tag (32-bit addresses, in the arena). `handBack`: the run
// hands the call back at once, for the caller to make whole. `words`: which of the run's
// lists of words the call is made with.
struct RunCall {
    Machine::EntryPlan plan;
    uint32_t context = 0;
    uint32_t object = 0;
    uint32_t tag = 0;
    bool handBack = false;
    uint8_t words = 0;
    // The code the run calls for the entry (Machine::RunCode), and whether it is a handler's
    // unit made for runs (called as TranslateForRuns says): worked out by EntryRun::Make.
    const void* code = nullptr;
    bool forRuns = false;
};

// How a run lays out its calls. kCode: each call a few moves of its own values and a call of
// its body, the fastest way while the run's code stays in the instruction cache. kInline:
// each call's body made in line after its own values, its entry's plan in it, and its ways
// back out of line beside it: a few hundred bytes a call, for a short run. kRecords:
// each call a record of its values, walked by one short loop, so that the code is the same
// few hundred bytes however many calls the run has; the loop asks for the lines named by
// the run's RunFetch list some calls ahead of the one it makes.
enum class RunForm : uint8_t { kCode, kRecords, kInline };

// A line that a call reads, asked for ahead of it by a run of records: `offset` bytes into
// the call's object, or into its context (`inContext`); `write`: the call writes it.
struct RunFetch {
    bool inContext = false;
    int32_t offset = 0;
    bool write = false;
};

class EntryRun {
public:
    static constexpr int kKeptSlots = 8;
    EntryRun() = default;
    EntryRun(const EntryRun&) = delete;
    EntryRun& operator=(const EntryRun&) = delete;

    // Makes the run of `calls`, each made with `words` in order, its entry that of `message`
    // with `globals`. Every word that hands a call back must come before any that changes
    // more than what the caller sets again when it makes the call itself: a call handed
    // back before its entry is made whole by the caller. A call whose plan does not hold
    // now (or is of another message) is handed back. False where the run cannot be made
    // (no memory for its code), and nothing is made then.
    bool Make(const std::vector<RunCall>& calls, const std::vector<RunWord>& words, uint32_t message,
              uint32_t globals);
    // The same, each call made with the list of `wordLists` it names (RunCall::words).
    // `form`: as RunForm says; `fetch`, for a run of records.
    bool Make(const std::vector<RunCall>& calls, const std::vector<std::vector<RunWord>>& wordLists,
              uint32_t message, uint32_t globals, RunForm form = RunForm::kCode,
              const std::vector<RunFetch>& fetch = {});
    // The same, each call's code (RunCall::code, forRuns) worked out in `calls` itself: a
    // caller that keeps a large run's calls spares them a copy.
    bool MakeInPlace(std::vector<RunCall>& calls, const std::vector<std::vector<RunWord>>& wordLists,
                     uint32_t message, uint32_t globals, RunForm form = RunForm::kCode,
                     const std::vector<RunFetch>& fetch = {});
    void Clear();
    bool Made() const { return code_ != nullptr; }
    int32_t Count() const { return count_; }
    // What slot `k` kept for the call last handed back after its entry.
    uint64_t Kept(int k) const { return state_.kept[k]; }
    // Who makes a call's words where they wait (RunWord::kPending), while the run runs; what
    // it keeps for the words given back after the entry goes into slot `k` by Keep.
    void SetPendingMaker(Machine::PendingMaker maker, void* owner) {
        maker_ = maker;
        owner_ = owner;
    }
    void Keep(int k, uint64_t value) { state_.kept[k] = value; }

    // Where the run's code finds the machine's words (their offsets from the machine).
    struct MachineWords {
        uintptr_t machine;
        int32_t r, epoch, unitsGone, executed, cc, hostRuns, pending;
        uint32_t hostLo;
        uint64_t stamp;   // the machine's code stamp as the run is made
    };

private:
    friend class EntryStretch;
    // What the run's code writes for its caller (it addresses the fields by offset).
    struct State {
        int32_t at;
        uint32_t kind;
        uint32_t why;
        int32_t word;
        uint64_t hostRuns;
        uint64_t kept[kKeptSlots];
        uint32_t heldEdx, heldEbp;   // what the hold gives back of EDX and EBP, as the run began
    };
    using Code = void (*)(State* state, UnitState* unit, const uint32_t* held, int64_t from);
    // Inline: a step makes one, and the outcome's words are read where they are wanted.
    EntryRunOutcome Run(int32_t from, UnitState& unit, const uint32_t* held);

    // A run of records: four words a call (its object, tag and context, and where its entry's
    // plan record lies from the start of the run's code), and copies of the last call's after
    // them for the loop's asking ahead. Each word is written as the run is made, so the
    // storage is not cleared first.
    struct Records {
        std::unique_ptr<uint32_t[]> words;
        size_t room = 0;
        // Room for `count` words, what it held not kept.
        uint32_t* Room(size_t count);
    };

    HostCodeSpace space_;
    Records records_;
    Code code_ = nullptr;
    int32_t count_ = 0;
    uint32_t stackHi_ = 0;   // the machine's stack top the frames were made for
    State state_{};
    Machine::PendingMaker maker_ = nullptr;
    void* owner_ = nullptr;
};

inline EntryRunOutcome EntryRun::Run(int32_t from, UnitState& unit, const uint32_t* held) {
    // Its frames were made for the machine's stack as it stood.
    // No record waits to be armed by the next entry (EntryStretch::CallHeld with one): only
    // a debugged stretch's entries arm one, and nothing the run calls sets it.
    Machine& m = Machine::Get();
    if (m.stackHi_ != stackHi_ || m.entryRecord_ != nullptr) [[unlikely]]
        return EntryRunOutcome{from, EntryRunOutcome::kBefore};
    // A run made in the host code of another's call may have named its own maker since.
    m.pendingMaker_ = maker_;
    m.pendingOwner_ = owner_;
    code_(&state_, &unit, held, from);
    // A call handed back after its entry is ended by the caller, who finds its words made.
    m.MakePending();
    EntryRunOutcome out;
    out.at = state_.at;
    out.kind = static_cast<EntryRunOutcome::Kind>(state_.kind);
    out.why = static_cast<UnitExit>(state_.why);
    out.hostRuns = state_.hostRuns;
    out.word = state_.word;
    return out;
}

inline EntryRunOutcome EntryStretch::Run(EntryRun& run, int32_t from) { return run.Run(from, record_.unit, record_.r); }

}  // namespace machine
