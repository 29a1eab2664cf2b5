// machine/EntryRun.cpp
// The host code of a run of held entries: for each call, its own values moved into
// registers, its entry's plan record named, and a direct call of the body, which makes the run's words in order, the entry
// among them as Machine::RunEntry<true> makes it for a plan that holds. Each way back to
// the caller is a stub out of line.
//
// Registers across the run (the host's callee-saved ones, which a unit's way out pops back
// from words the run lays below its stack, or the run takes back itself): RBX the run's
// State, RBP the machine, R12 the call's object; R14 and R15 the call's tag and context, up
// to its entry (the words a unit's way out pops into them: the
// registers the hold gives back at its end, which the prologue copies what the run needs of
// into the State, and the machine's count of host code runs as the run began, which holds
// for every call the run makes, as a call in which host code ran hands back). RDI, where a
// unit finds its record, the units' record throughout: a unit keeps it there on every way
// back, and nothing else the run calls is given it.
#include "machine/EntryRun.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include "machine/PerfMap.h"

namespace machine {

namespace {

// The state's fields as the code addresses them.
constexpr int32_t kAt = 0, kKind = 4, kWhy = 8, kWord = 12, kHostRuns = 16, kKept = 24, kHeldEdx = 88, kHeldEbp = 92;

// An entry's plan lies in a record after the code that the calls of that entry share (the
// blocks of one type): a call's code moves in only its own values and names the record, for
// the body to load the rest. Each call's code is run once a step, and moved in whole, the
// plan's two 64-bit words among it, it took twice the bytes to bring in and decode.
constexpr int32_t kPlanAddress = 0, kPlanWord = 4, kPlanFlags = 8, kPlanUnit = 16, kPlanCode = 24, kPlanBytes = 32;
// A run of records finds each call's body through its plan record: where the body lies from
// the record (the calls of one plan share a record, and so a body, as their code would).
constexpr int32_t kPlanBody = 12;
// A run of records: the words of a call's record, and how many calls ahead the loop asks
// for the lines a call reads (RunFetch). A call takes far less time than a line takes to
// come from memory, so the lines of many calls are on their way at once.
constexpr int32_t kRecordObject = 0, kRecordTag = 4, kRecordContext = 8, kRecordPlan = 12, kRecordWords = 4;
constexpr int32_t kRecordsAhead = 16;
// The most bodies a run of code gives plans of their own (RunEmitter::Emit): a body is a few
// hundred bytes, and each one stays in the instruction cache beside the calls' code.
constexpr size_t kPlannedBodiesMost = 8;

constexpr uint8_t kNe = 0x5, kE = 0x4, kL = 0xC, kLe = 0xE;

// Where a unit called from the body pops the run's registers from (Unit::FromRun): below the
// body's stack, under the unit's return address, RBX's highest.
constexpr int8_t kPoppedRbx = -16, kPoppedRbp = -24, kPoppedR12 = -32, kPoppedR13 = -40, kPoppedR14 = -48,
                 kPoppedR15 = -56;

int32_t UnitOffset(size_t offset) { return static_cast<int32_t>(offset); }

// The words before the entry that a call of a handler's unit made for runs makes only where
// it is handed back, with the call's own values (RunWord::hostOnly), and, for `end`, those
// that the run's end makes for its last call too: the unit runs no host code, which alone
// reads them, and it leaves them alone. The object named as the one whose words wait goes
// there too, where the list's kOverUnlessMade would be the only word after the entry to read
// it (the run's end clears it). None that a gate passes over; at the end, none that comes
// after a word that can end the call before it.
std::vector<bool> LeftToWaysBack(const std::vector<RunWord>& words, bool end = false) {
    std::vector<bool> left(words.size(), false);
    const bool over = std::any_of(words.begin(), words.end(),
                                  [](const RunWord& w) { return w.kind == RunWord::kOverUnlessMade; });
    size_t gatedUpTo = 0;
    bool early = false;
    for (size_t k = 0; k < words.size(); ++k) {
        const RunWord& w = words[k];
        if (w.kind == RunWord::kEntry) break;
        if (w.kind == RunWord::kOnlyWhileSet) gatedUpTo = std::max<size_t>(gatedUpTo, k + w.value);
        if (w.kind == RunWord::kSkipWhenZero || w.kind == RunWord::kSkipWhenZeroByCall) early = true;
        if (k <= gatedUpTo && gatedUpTo != 0) continue;
        if (w.kind == RunWord::kPending) {
            left[k] = over && !end;
        } else if (w.hostOnly && (w.kind == RunWord::kSet || w.kind == RunWord::kSettle) && !w.inObject &&
                   w.from != RunWord::kCount && w.from != RunWord::kObjectWord && w.from != RunWord::kWordAt) {
            left[k] = !(end && early);
        }
    }
    return left;
}

bool HasWord(const std::vector<RunWord>& words, RunWord::Kind kind) {
    return std::any_of(words.begin(), words.end(), [kind](const RunWord& w) { return w.kind == kind; });
}
bool HasWord(const std::vector<std::vector<RunWord>>& wordLists, RunWord::Kind kind) {
    return std::any_of(wordLists.begin(), wordLists.end(),
                       [kind](const std::vector<RunWord>& words) { return HasWord(words, kind); });
}

// Where a word is: a 32-bit absolute address (the arena lies below 2 GiB), or a base register
// and a displacement (the host's words near the run's host base, R12; any other through RAX).
struct At {
    int base;   // -1: absolute
    int32_t disp;
};

class RunEmitter {
public:
    explicit RunEmitter(const EntryRun::MachineWords& m, bool direct) : m_(m), direct_(direct) {}
    // The calls made straight (`call rel32`): where their displacement lies in the code, and
    // the address called, for the code to be made for where it will lie.
    struct Direct {
        size_t rel;
        uintptr_t to;
    };
    const std::vector<Direct>& Directs() const { return directs_; }

    // op with a memory operand, reg in the reg field.
    void Mem(bool w, std::initializer_list<uint8_t> opcode, int reg, At at, bool word16 = false) {
        if (word16) a_.B(0x66);
        a_.Rex(w, reg, 0, at.base < 0 ? 0 : at.base);
        a_.B(opcode);
        if (at.base < 0) {
            a_.B(static_cast<uint8_t>(0x04 | (reg & 7) << 3));
            a_.B(0x25);
        } else {
            a_.B(static_cast<uint8_t>(0x80 | (reg & 7) << 3 | (at.base & 7)));
            if ((at.base & 7) == RSP_) a_.B(0x24);
        }
        a_.D32(static_cast<uint32_t>(at.disp));
    }
    void Mem(bool w, std::initializer_list<uint8_t> opcode, int reg, int base, int32_t disp, bool word16 = false) {
        Mem(w, opcode, reg, At{base, disp}, word16);
    }
    void MovImm(int reg, uint64_t value) {
        a_.Rex(value > 0xFFFFFFFFu, 0, 0, reg);   // a 32-bit move zero-extends
        a_.B(static_cast<uint8_t>(0xB8 | (reg & 7)));
        a_.D32(static_cast<uint32_t>(value));
        if (value > 0xFFFFFFFFu) a_.D32(static_cast<uint32_t>(value >> 32));
    }
    // Where a word is: in the call's object; in the arena, by its absolute address; near the
    // machine, from RBP; else through RAX, set to it here.
    At Aim(const RunWord& w) {
        if (w.inObject) return At{R12, static_cast<int32_t>(w.at)};
        if (w.at < 0x80000000u) return At{-1, static_cast<int32_t>(w.at)};
        const int64_t fromMachine = static_cast<int64_t>(w.at - m_.machine);
        if (fromMachine == static_cast<int32_t>(fromMachine)) return At{RBP, static_cast<int32_t>(fromMachine)};
        MovImm(RAX, w.at);
        return At{RAX, 0};
    }
    static At Guest(uint32_t address) { return At{-1, static_cast<int32_t>(address)}; }
    // mov [at], imm of `bytes` (an 8-byte value that does not fit a sign-extended 32-bit
    // immediate goes through RCX).
    void StoreImm(At at, uint8_t bytes, uint64_t value) {
        switch (bytes) {
        case 1:
            Mem(false, {0xC6}, 0, at);
            a_.B(static_cast<uint8_t>(value));
            break;
        case 2:
            Mem(false, {0xC7}, 0, at, true);
            a_.B(static_cast<uint8_t>(value));
            a_.B(static_cast<uint8_t>(value >> 8));
            break;
        case 4:
            Mem(false, {0xC7}, 0, at);
            a_.D32(static_cast<uint32_t>(value));
            break;
        default:
            if (static_cast<int64_t>(value) == static_cast<int32_t>(value)) {
                Mem(true, {0xC7}, 0, at);
                a_.D32(static_cast<uint32_t>(value));
            } else {
                MovImm(RCX, value);
                Mem(true, {0x89}, RCX, at);
            }
        }
    }
    void StoreImm(int base, int32_t disp, uint8_t bytes, uint64_t value) { StoreImm(At{base, disp}, bytes, value); }
    // `reg` = the word at `at`, zero- or sign-extended.
    void Load(At at, uint8_t bytes, bool signedWord = false, int reg = RCX) {
        switch (bytes) {
        case 1: Mem(signedWord, {0x0F, static_cast<uint8_t>(signedWord ? 0xBE : 0xB6)}, reg, at); break;
        case 2: Mem(signedWord, {0x0F, static_cast<uint8_t>(signedWord ? 0xBF : 0xB7)}, reg, at); break;
        case 4: Mem(signedWord, {static_cast<uint8_t>(signedWord ? 0x63 : 0x8B)}, reg, at); break;
        default: Mem(true, {0x8B}, reg, at);
        }
    }
    void Load(int base, int32_t disp, uint8_t bytes, int reg = RCX) { Load(At{base, disp}, bytes, false, reg); }
    // [at] = `reg`'s low `bytes`.
    void Store(At at, uint8_t bytes, int reg = RCX) {
        switch (bytes) {
        case 1: Mem(false, {0x88}, reg, at, false); break;
        case 2: Mem(false, {0x89}, reg, at, true); break;
        case 4: Mem(false, {0x89}, reg, at); break;
        default: Mem(true, {0x89}, reg, at);
        }
    }
    void Store(int base, int32_t disp, uint8_t bytes, int reg = RCX) { Store(At{base, disp}, bytes, reg); }
    // cmp word, value; false where the value does not fit the instruction's immediate
    // (nothing is made then).
    bool CompareImm(At at, uint8_t bytes, uint64_t value) {
        if (value > 0x7FFFFFFFu && bytes == 8) return false;
        switch (bytes) {
        case 1: Mem(false, {0x80}, 7, at); a_.B(static_cast<uint8_t>(value)); break;
        case 2:
            Mem(false, {0x81}, 7, at, true);
            a_.B(static_cast<uint8_t>(value));
            a_.B(static_cast<uint8_t>(value >> 8));
            break;
        case 4: Mem(false, {0x81}, 7, at); a_.D32(static_cast<uint32_t>(value)); break;
        default: Mem(true, {0x81}, 7, at); a_.D32(static_cast<uint32_t>(value));
        }
        return true;
    }
    // [at] = the value, or `reg`'s low `bytes`, for a word that mostly holds it already: only
    // compared in line, the store itself out of line (a branch taken at every call, over the
    // store, would cost more than the store).
    void SettleImm(At at, uint8_t bytes, uint64_t value) {
        if (!CompareImm(at, bytes, value)) {
            StoreImm(at, bytes, value);
            return;
        }
        settles_.push_back({a_.Jcc32(kNe), a_.Size(), at, bytes, value, -1});
    }
    void Settle(At at, uint8_t bytes, int reg) {
        Mem(bytes == 8, {static_cast<uint8_t>(bytes == 1 ? 0x38 : 0x39)}, reg, at, bytes == 2);   // cmp [at], reg
        settles_.push_back({a_.Jcc32(kNe), a_.Size(), at, bytes, 0, reg});
    }
    // cmp word, 0 (the flags as for the word, signed)
    void CompareWithZero(At at, uint8_t bytes) {
        if (bytes == 1) {
            Mem(false, {0x80}, 7, at);
        } else {
            Mem(bytes == 8, {0x83}, 7, at, bytes == 2);
        }
        a_.B(0x00);
    }

    // `inlined`: each call's body made in line after its own values (RunForm::kInline).
    std::vector<uint8_t> Emit(const std::vector<RunCall>& calls, const std::vector<std::vector<RunWord>>& wordLists,
                              uint32_t message, uint32_t globals, uint32_t stackHi, bool inlined = false);
    // The same calls as a run of records (RunForm::kRecords), into `records` (room for
    // (calls + kRecordsAhead) * kRecordWords words, each one written here), which stays where
    // it is for as long as the code does.
    std::vector<uint8_t> EmitRecords(const std::vector<RunCall>& calls,
                                     const std::vector<std::vector<RunWord>>& wordLists,
                                     const std::vector<RunFetch>& fetch, uint32_t message, uint32_t globals,
                                     uint32_t stackHi, uint32_t* records);

private:
    struct Back {
        size_t rel;
        int32_t at;
        const RunCall* call = nullptr;   // a call of a unit made for runs, whose ways back make its words left to them
    };
    void Word(const RunWord& w, int32_t index);
    // The words `left` marks, with the call's values (LeftToWaysBack). Keeps EAX.
    void MakeLeft(const std::vector<RunWord>& words, const std::vector<bool>& left, const RunCall& call);
    // The same in a run of records, with the values of the call `at` names, from its record.
    void MakeLeftFromRecord(const std::vector<RunWord>& words, const std::vector<bool>& left);
    // How many words from `k` on set 8-byte words one after another in memory to 0, none of
    // them where a gated stretch ends but the last; ClearWords makes them, 16 bytes a store.
    size_t ZeroRun(const std::vector<RunWord>& words, size_t k) const;
    void ClearWords(const RunWord& first, size_t count);
    // A way back before the entry, at the word `index`.
    void BackIf(uint8_t cc, int32_t index) { before_.push_back({a_.Jcc32(cc), index}); }
    // inc (`op` 0) or dec (1) the word.
    void Step(At word, uint8_t bytes, int op) {
        switch (bytes) {
        case 1: Mem(false, {0xFE}, op, word); break;
        case 2: Mem(false, {0xFF}, op, word, true); break;
        case 4: Mem(false, {0xFF}, op, word); break;
        default: Mem(true, {0xFF}, op, word);
        }
    }
    // RCX = the machine's instruction count plus `add`.
    void Count(uint64_t add) {
        Load(RBP, m_.executed, 8);
        if (add != 0) {
            a_.B({0x48, 0x81, 0xC1});   // add rcx, imm32
            a_.D32(static_cast<uint32_t>(add));
        }
    }
    void Entry(int32_t index);
    void LeanEntry(int32_t index);
    // `ungated`: the list's first gate and the words it passes over are left out (see GatesAsBegins).
    void Body(const std::vector<RunWord>& words, const RunCall* call = nullptr, int32_t at = -1, bool ungated = false);
    // The body's way back to the call's code with EAX how it is handed back, and ZF clear (a
    // call made or over comes back with ZF set, EAX 0); in line, the call's own way out (its
    // index stored, for the run's way out to find).
    void Return() {
        if (inlineAt_ < 0) {
            // A run of records has one way back for all its calls: a body leaves its words there.
            if (records_ != nullptr && lean_ && ownBacks_) MakeLeftFromRecord(*inlineWords_, LeftToWaysBack(*inlineWords_));
            a_.B({0x85, 0xC0, 0xC3});   // test eax, eax; ret
            return;
        }
        if (lean_ && ownBacks_) MakeLeft(*inlineWords_, LeftToWaysBack(*inlineWords_), *inlineCall_);
        StoreImm(RBX, kAt, 4, static_cast<uint32_t>(inlineAt_));
        outs_.push_back(a_.Jmp32());
    }
    void Prologue(uint32_t message, uint32_t globals, uint32_t stackHi);
    void BeginChecks(const std::vector<std::vector<RunWord>>& wordLists);
    void GateAsBegins(const std::vector<RunWord>& words);
    void BeginBacks(size_t out);
    void GiveBackHeld();
    // The record's held reals and x87 depth, which an entry begins with at 0, set to 0 as the
    // run begins and where a unit went out its own way: a unit that returns to the run the
    // usual way (Unit::FromRun) leaves both as it found them. Only its exits write the depth,
    // and a direct call puts the held count back to 0 before the unit goes on or leaves; the
    // host code of an ordinary call, which sets them otherwise, hands the call back, and the
    // run begins anew after it.
    void ZeroHeldAndDepth(int record) {
        StoreImm(record, UnitOffset(offsetof(UnitState, held)), 4, 0);
        StoreImm(record, UnitOffset(offsetof(UnitState, depth)), 4, 0);
    }
    void Epilogue() { a_.B({0x41, 0x5F, 0x41, 0x5E, 0x41, 0x5D, 0x41, 0x5C, 0x5D, 0x5B, 0xC3}); }   // pop r15 .. rbx; ret
    bool Plain(const RunCall& call) const;
    // A body for each kind of call (see Emit): bit 0 the flags kept for the unit (a unit made
    // for runs knows them), bit 1 a unit made for runs.
    static int BodyKind(const RunCall& call) {
        return call.forRuns ? 2 : call.plan.flags != 0 ? 1 : 0;
    }

    const EntryRun::MachineWords& m_;
    // A body whose plan is in its code calls a unit made for runs straight, not through RSI.
    const bool direct_;
    uintptr_t directTo_ = 0;   // the unit the body being made calls so
    std::vector<Direct> directs_;
    HostAsm a_;
    uint32_t message_ = 0, globals_ = 0, sp_ = 0;
    bool flags_ = false;   // the body being made stores the flags
    // The body being made calls a handler's unit made for runs (see LeanEntry).
    bool lean_ = false;
    bool pending_ = false;   // a call's words may wait to be made (RunWord::kPending)
    // Each call's ways back are its own (not a run of records): a call of a unit made for runs
    // leaves words to them (LeftToWaysBack).
    bool ownBacks_ = false;
    const uint32_t* records_ = nullptr;   // a run of records: its calls' records
    int32_t inlineAt_ = -1;       // the call whose body is made in line (RunForm::kInline); -1: a shared body
    // The entry's plan whose words go into the body's code: the call's in line, or the one
    // plan of the calls that share the body; null: the body loads them from the plan record.
    const Machine::EntryPlan* inlinePlan_ = nullptr;
    uint32_t inlineObject_ = 0;                        // and its object
    const RunCall* inlineCall_ = nullptr;              // and the call
    const std::vector<RunWord>* inlineWords_ = nullptr;   // and its words
    bool entered_ = false;                             // the words being made come after the entry
    std::vector<size_t> outs_;    // in line: the calls' ways to the run's way out
    std::vector<size_t> next_;    // in line: the ways from a call made or over to the next call
    struct Before {
        size_t rel;
        int32_t word;
    };
    std::vector<Before> before_;    // the body's ways back before the entry (kBefore)
    std::vector<Before> made_;      // the body's ways back after an entry made (kMade)
    struct Spent {
        size_t rel;
        int32_t word;
        At at;
        uint8_t bytes;
    };
    std::vector<Spent> spent_;      // the body's ways back from a countdown that was spent
    std::vector<size_t> skipped_;   // the body's ways out of a call that is over
    struct Gated {
        size_t rel;
        int32_t last;   // the last word it passes over
    };
    std::vector<Gated> gated_;      // the body's ways past words made only while a word is set
    std::vector<size_t> begins_;    // the ways back as the run begins (BeginChecks)
    std::vector<Before> beginGate_;   // and those of the gate made as the run begins (GatesAsBegins)
    std::vector<size_t> stamp_;     // the way back as the run begins where the code stamp changed
    struct Unusual {
        std::vector<size_t> rels;
        int32_t word;
    };
    std::vector<Unusual> unusual_;   // the body's ways back after an entry that ended unusually
    // Each entry's ways out of line after its unit (FromUnitsOutOfLine): where the unit went
    // out its own way, where a return to the host is not the usual end, where they go back to.
    struct FromUnit {
        size_t viaExit;
        std::vector<size_t> unusual;
        size_t back;
        int32_t index;
        bool lean = false;   // the entry stub's instructions are not counted yet (LeanEntry)
    };
    std::vector<FromUnit> fromUnits_;
    void FromUnitsOutOfLine();
    // The body's stores of settled words, out of line: where from, where back to, and the store.
    struct SettleStore {
        size_t rel, back;
        At at;
        uint8_t bytes;
        uint64_t value;
        int reg;   // -1: the value
    };
    std::vector<SettleStore> settles_;
    // The body's ways out of line (the settled words' stores, the ways back, the ways from its
    // unit), made after its code; in line, a call's are kept to be made after the run's end, so
    // that a call made or over goes straight on into the next call's code.
    void OutOfLine();
    struct Deferred {
        int32_t at;
        const Machine::EntryPlan* plan;
        const RunCall* call;
        const std::vector<RunWord>* words;
        bool lean;
        std::vector<SettleStore> settles;
        std::vector<Before> before, made;
        std::vector<Spent> spent;
        std::vector<FromUnit> fromUnits;
    };
    std::vector<Deferred> deferred_;
    void MakeDeferred();
    // The body made: its call's values and its ways out are let go.
    void EndBody();
    // 16-byte constants the code loads from past its end: where each load's displacement
    // lies, and the four words (PlaceConstants).
    struct Constant {
        size_t rel;
        std::array<uint32_t, 4> words;
    };
    std::vector<Constant> constants_;
    // movdqu xmm0, the four words.
    void LoadConstant(const std::array<uint32_t, 4>& words) {
        a_.B({0xF3, 0x0F, 0x6F, 0x05});   // movdqu xmm0, [rip + constant]
        constants_.push_back({a_.Size(), words});
        a_.D32(0);
    }
    // The constants after the code, 16-byte aligned, each one once.
    void PlaceConstants();
};

// The register a value from the call comes in (see Body).
int FromRegister(RunWord::From from) {
    switch (from) {
    case RunWord::kObject: return R12;
    case RunWord::kTag: return R14;
    case RunWord::kCount:
    case RunWord::kObjectWord: return RCX;   // loaded there first
    default: return R15;   // the context
    }
}

void RunEmitter::Word(const RunWord& w, int32_t index) {
    // In line, the call's object comes back into R12 only for a word after the entry that
    // reads it (see Entry).
    if (inlineAt_ >= 0 && entered_ && (w.inObject || w.from == RunWord::kObject || w.from == RunWord::kObjectWord))
        MovImm(R12, inlineObject_);
    const uint64_t mask = w.bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * w.bytes)) - 1;
    switch (w.kind) {
    case RunWord::kBackUnless:
    case RunWord::kMadeUnless: {
        std::vector<Before>& backs = w.kind == RunWord::kMadeUnless ? made_ : before_;
        if (w.from == RunWord::kCount || w.from == RunWord::kWordAt) {
            if (w.from == RunWord::kCount) {
                Count(w.value);
            } else {
                MovImm(RCX, w.value);
                Load(At{RCX, 0}, w.bytes, false, RCX);
            }
            Mem(w.bytes == 8, {static_cast<uint8_t>(w.bytes == 1 ? 0x38 : 0x39)}, RCX, Aim(w), w.bytes == 2);
            backs.push_back({a_.Jcc32(kNe), index});
            break;
        }
        const uint64_t value = w.value & mask;
        const At word = Aim(w);
        if (!CompareImm(word, w.bytes, value)) {
            Load(word, w.bytes);
            MovImm(RAX, value);
            a_.B({0x48, 0x39, 0xC1});   // cmp rcx, rax
        }
        backs.push_back({a_.Jcc32(kNe), index});
        break;
    }
    case RunWord::kBackUnlessPositive:
        CompareWithZero(Aim(w), w.bytes);
        BackIf(kLe, index);
        break;
    case RunWord::kSkipWhenZero:
        CompareWithZero(Aim(w), w.bytes);
        skipped_.push_back(a_.Jcc32(kE));
        break;
    case RunWord::kEntryChecks:
        // The plan holds (Machine::PlanHolds): the handler-table word, read at the entry plus
        // the stub's offset, which block code may store into; the code stamp, which every
        // call's plan was made in, is looked at as the run begins (BeginChecks).
        if (inlinePlan_ != nullptr) {
            CompareImm(Guest(inlinePlan_->address + 0x25 + ((message_ & 0xFFFF) << 2)), 4, inlinePlan_->word);
        } else {
            Mem(false, {0x39}, R9, R8, static_cast<int32_t>(0x25 + ((message_ & 0xFFFF) << 2)));   // cmp [table], r9d
        }
        BackIf(kNe, index);
        break;
    case RunWord::kDecrement:
        Step(Aim(w), w.bytes, 1);
        break;
    case RunWord::kDecrementUnlessSpent: {
        // Less than 0 after the decrement (overflow counted) is not above 0 before it: the
        // way back puts the one back first (the word's address stays in RAX, where it is).
        const At word = Aim(w);
        Step(word, w.bytes, 1);
        spent_.push_back({a_.Jcc32(kL), index, word, w.bytes});
        break;
    }
    case RunWord::kKeep: {
        // Stored whole at every call: a compare with what the call before kept, and the store
        // out of line, takes more instructions than the store.
        const At kept{RBX, kKept + 8 * static_cast<int32_t>(w.value)};
        if (w.bytes == 16) {
            const At word = Aim(w);   // before the prefix: it may set RAX
            a_.B(0xF3);
            Mem(false, {0x0F, 0x6F}, 0, word);   // movdqu xmm0, [word]
            a_.B(0xF3);
            Mem(false, {0x0F, 0x7F}, 0, kept);   // movdqu [kept], xmm0
            break;
        }
        Load(Aim(w), w.bytes);
        Store(kept, 8, RCX);
        break;
    }
    case RunWord::kSet:
        if (w.from == RunWord::kCount) Count(w.value);
        if (w.from == RunWord::kObjectWord) Load(At{R12, static_cast<int32_t>(w.value)}, w.bytes);
        if (w.from == RunWord::kValue)
            StoreImm(Aim(w), w.bytes, w.value & mask);
        else
            Store(Aim(w), w.bytes, FromRegister(w.from));
        break;
    case RunWord::kSettle:
        if (w.from == RunWord::kCount) Count(w.value);
        if (w.from == RunWord::kValue)
            SettleImm(Aim(w), w.bytes, w.value & mask);
        else
            Settle(Aim(w), w.bytes, FromRegister(w.from));
        break;
    case RunWord::kEntry:
        if (lean_) LeanEntry(index);
        else Entry(index);
        entered_ = true;
        break;
    case RunWord::kGiveBack:
        Load(RBX, kKept + 8 * static_cast<int32_t>(w.value), 8);
        Store(Aim(w), w.bytes);
        break;
    case RunWord::kBackUnlessAsBegins:
        break;   // BeginChecks
    case RunWord::kOnlyWhileSet:
        CompareWithZero(Aim(w), w.bytes);
        gated_.push_back({a_.Jcc32(kE), index + static_cast<int32_t>(w.value)});
        break;
    case RunWord::kSkipWhenZeroByCall:
        Load(RBX, kAt, 4, RAX);
        MovImm(RCX, w.at);
        a_.B({0x80, 0x3C, 0x01, 0x00});   // cmp byte [rcx + rax], 0
        skipped_.push_back(a_.Jcc32(kE));
        break;
    case RunWord::kPending:
        Store(RBP, m_.pending, 4, R12);
        break;
    case RunWord::kOverUnlessMade:
        // Left as it is: where the words still wait, the next call's kPending names its own
        // object before anything can make them, and the run's way out clears it (GiveBackHeld).
        CompareWithZero(At{RBP, m_.pending}, 4);
        skipped_.push_back(a_.Jcc32(kNe));
        break;
    }
}

void RunEmitter::MakeLeft(const std::vector<RunWord>& words, const std::vector<bool>& left, const RunCall& call) {
    if (std::none_of(left.begin(), left.end(), [](bool l) { return l; })) return;
    a_.B({0x89, 0xC2});   // mov edx, eax: the way back's outcome, which Aim may take RAX from
    for (size_t k = 0; k < words.size(); ++k) {
        if (!left[k]) continue;
        const RunWord& w = words[k];
        if (w.kind == RunWord::kPending) {
            StoreImm(RBP, m_.pending, 4, call.object);
            continue;
        }
        const uint64_t mask = w.bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * w.bytes)) - 1;
        const uint64_t value = w.from == RunWord::kObject ? call.object
                               : w.from == RunWord::kTag  ? call.tag
                               : w.from == RunWord::kContext ? call.context
                                                              : w.value & mask;
        StoreImm(Aim(w), w.bytes, value);
    }
    a_.B({0x89, 0xD0});   // mov eax, edx
}

void RunEmitter::MakeLeftFromRecord(const std::vector<RunWord>& words, const std::vector<bool>& left) {
    if (std::none_of(left.begin(), left.end(), [](bool l) { return l; })) return;
    a_.B({0x89, 0xC2});   // mov edx, eax: the way back's outcome, which Aim may take RAX from
    Load(RBX, kAt, 4, RAX);
    a_.B({0x48, 0xC1, 0xE0, 0x04});   // shl rax, 4: the record's offset
    MovImm(R8, reinterpret_cast<uintptr_t>(records_));
    a_.B({0x49, 0x01, 0xC0});         // add r8, rax
    for (size_t k = 0; k < words.size(); ++k) {
        if (!left[k]) continue;
        const RunWord& w = words[k];
        if (w.kind == RunWord::kPending) {
            Load(R8, kRecordObject, 4);
            Store(RBP, m_.pending, 4);
            continue;
        }
        const int32_t from = w.from == RunWord::kObject ? kRecordObject
                             : w.from == RunWord::kTag  ? kRecordTag
                             : w.from == RunWord::kContext ? kRecordContext
                                                            : -1;
        if (from >= 0) {
            Load(R8, from, 4);   // zero-extended into RCX, as a word of 8 bytes takes it
            Store(Aim(w), w.bytes, RCX);
        } else {
            const uint64_t mask = w.bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * w.bytes)) - 1;
            StoreImm(Aim(w), w.bytes, w.value & mask);
        }
    }
    a_.B({0x89, 0xD0});   // mov eax, edx
}

// Whether a call's body made with `words` reads the call's tag (R14): a call of a unit made
// for runs leaves some words to its ways back, which have the tag as a value.
bool ReadsTag(const std::vector<RunWord>& words, bool forRuns) {
    const std::vector<bool> left = forRuns ? LeftToWaysBack(words) : std::vector<bool>(words.size(), false);
    for (size_t k = 0; k < words.size(); ++k)
        if (words[k].from == RunWord::kTag && !left[k]) return true;
    return false;
}

size_t RunEmitter::ZeroRun(const std::vector<RunWord>& words, size_t k) const {
    // Each word reached as the first is (see Aim), from the same base.
    const auto reach = [this](uintptr_t at) {
        if (at + 8 <= 0x80000000u) return 0;
        const int64_t fromMachine = static_cast<int64_t>(at - m_.machine);
        return fromMachine >= INT32_MIN && fromMachine + 8 <= INT32_MAX ? 1 : 2;
    };
    const auto zero = [&](const RunWord& w) {
        return w.kind == RunWord::kSet && w.bytes == 8 && w.from == RunWord::kValue && w.value == 0 && !w.inObject &&
               !w.hostOnly && reach(w.at) == reach(words[k].at);
    };
    size_t n = 0;
    while (k + n < words.size() && zero(words[k + n]) && words[k + n].at == words[k].at + 8 * n) {
        const auto index = static_cast<int32_t>(k + n);
        ++n;
        if (std::any_of(gated_.begin(), gated_.end(), [index](const Gated& g) { return g.last == index; })) break;
    }
    return n;
}

// Zeroed words are a run's clearing of a stack's slots: a pair costs one 16-byte store
// (xorps xmm0, xmm0; movups [at], xmm0), not two 12-byte ones.
void RunEmitter::ClearWords(const RunWord& first, size_t count) {
    const At at = Aim(first);
    a_.B({0x0F, 0x57, 0xC0});
    size_t k = 0;
    for (; k + 2 <= count; k += 2) Mem(false, {0x0F, 0x11}, 0, At{at.base, at.disp + static_cast<int32_t>(8 * k)});
    if (k < count) StoreImm(At{at.base, at.disp + static_cast<int32_t>(8 * k)}, 8, 0);
}

// The words looked at once as the run begins, with the call `from` in the state's `at`
// already: where one does not read as it must, that call is handed back whole (BeginBacks).
void RunEmitter::BeginChecks(const std::vector<std::vector<RunWord>>& wordLists) {
    // The machine's code stamp, which every call's plan was made in: the run goes on from a
    // call only where it ended the usual way with no host code run, which leaves the stamp as
    // it found it (only host code, the interpreter and a direct form, which ends its unit
    // another way where it changes the stamp, change it).
    const bool entryChecks = std::any_of(wordLists.begin(), wordLists.end(), [](const std::vector<RunWord>& words) {
        return std::any_of(words.begin(), words.end(),
                           [](const RunWord& w) { return w.kind == RunWord::kEntryChecks; });
    });
    if (entryChecks) {
        Mem(true, {0x8B}, RAX, RBP, m_.epoch);
        Mem(true, {0x03}, RAX, RBP, m_.unitsGone);
        if (m_.stamp <= 0x7FFFFFFFu) {
            a_.B({0x48, 0x3D});   // cmp rax, imm32
            a_.D32(static_cast<uint32_t>(m_.stamp));
        } else {
            MovImm(RCX, m_.stamp);
            a_.B({0x48, 0x39, 0xC8});   // cmp rax, rcx
        }
        stamp_.push_back(a_.Jcc32(kNe));
    }
    // The lists mostly share their words: each word is looked at once.
    std::vector<const RunWord*> checked;
    for (const std::vector<RunWord>& words : wordLists) {
        for (const RunWord& w : words) {
            if (w.kind != RunWord::kBackUnlessAsBegins) continue;
            const auto same = [&w](const RunWord* c) {
                return c->at == w.at && c->bytes == w.bytes && c->value == w.value;
            };
            if (std::any_of(checked.begin(), checked.end(), same)) continue;
            checked.push_back(&w);
            const uint64_t mask = w.bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * w.bytes)) - 1;
            const At word = Aim(w);
            if (!CompareImm(word, w.bytes, w.value & mask)) {
                Load(word, w.bytes);
                MovImm(RAX, w.value & mask);
                a_.B({0x48, 0x39, 0xC1});   // cmp rcx, rax
            }
            begins_.push_back(a_.Jcc32(kNe));
        }
    }
}

// A run of one list whose first word is a gate over words that read no call's values: the
// gate, made for the call `from` as the run begins, as its body would make it first. A fast
// form that sets the gate's word runs only in a handler's own unit (a unit made for runs calls
// none), so a call after a call of a unit made for runs finds the word as its gate left it:
// clear. Its body leaves the gate out (Emit).
bool GatesAsBegins(const std::vector<std::vector<RunWord>>& wordLists) {
    if (wordLists.size() != 1 || wordLists[0].empty() || wordLists[0][0].kind != RunWord::kOnlyWhileSet) return false;
    const std::vector<RunWord>& words = wordLists[0];
    for (size_t k = 0; k <= words[0].value && k < words.size(); ++k) {
        const RunWord& w = words[k];
        if (w.inObject || (w.from != RunWord::kValue && w.from != RunWord::kWordAt) || w.hostOnly ||
            w.kind == RunWord::kSettle)
            return false;
    }
    return true;
}

void RunEmitter::GateAsBegins(const std::vector<RunWord>& words) {
    CompareWithZero(Aim(words[0]), words[0].bytes);
    const size_t past = a_.Jcc32(kE);
    for (size_t k = 1; k <= words[0].value; ++k) Word(words[k], static_cast<int32_t>(k));
    a_.Bind(past, a_.Size());
    beginGate_ = std::move(before_);
    before_.clear();
}

// BeginChecks' ways back, to `out` (the way out with EAX the outcome).
void RunEmitter::BeginBacks(size_t out) {
    for (const Before& b : beginGate_) {
        a_.Bind(b.rel, a_.Size());
        StoreImm(RBX, kWord, 4, static_cast<uint32_t>(b.word));
        MovImm(RAX, EntryRunOutcome::kBefore);
        a_.Bind(a_.Jmp32(), out);
    }
    beginGate_.clear();
    for (const auto& [rels, word] : {std::pair{&begins_, -1}, {&stamp_, EntryRunOutcome::kStampChanged}}) {
        if (rels->empty()) continue;
        for (const size_t rel : *rels) a_.Bind(rel, a_.Size());
        StoreImm(RBX, kWord, 4, static_cast<uint32_t>(word));
        MovImm(RAX, EntryRunOutcome::kBefore);
        a_.Bind(a_.Jmp32(), out);
        rels->clear();
    }
}

// Machine::RunEntry<true> for a plan that holds, held: what it puts only where it differs is
// put here always (the same values). The unit is called at its entry for runs (Unit::FromRun)
// with the registers in host registers: those the entry sets, and EDX and EBP as the hold
// gives them back, so that the record holds every register as the unit left it once it
// returns, and the run gives EDX and EBP back on its way out (see Emit). A unit that does not
// end the usual way, or ran host code, leaves the body with 2 (kAfter), its answer kept for
// the caller to end the entry.
void RunEmitter::Entry(int32_t index) {
    const uint32_t sp = sp_;
    const uint32_t scaled = (message_ & 0xFFFF) << 2;
    const int32_t r = m_.r;
    // The frame: the return address to the host, the three arguments, and the stub's push.
    StoreImm(Guest(sp), 4, m_.hostLo);
    StoreImm(Guest(sp + 4), 4, message_);
    Store(Guest(sp + 8), 4, R15);
    StoreImm(Guest(sp + 12), 4, globals_);
    if (inlinePlan_ != nullptr)
        MovImm(RCX, inlinePlan_->address + 5u);
    else
        a_.B({0x41, 0x8D, 0x48, 0x05});   // lea ecx, [r8 + 5]: the stub's call 5; pop ebx
    Store(Guest(sp - 4), 4, RCX);
    // The record's held reals and x87 depth are 0 here already (see ZeroHeldAndDepth): a
    // call the run goes on from left them so.
    StoreImm(RDI, UnitOffset(offsetof(UnitState, form)), 8, 0);
    if (flags_) Store(RDI, UnitOffset(offsetof(UnitState, flags)), 8, RDX);
    Mem(true, {0x81}, 0, RBP, m_.executed);   // add qword [rbp + executed_], imm32
    a_.D32(kEntryStubInstructions);
    Load(At{RBP, m_.cc}, 2, false, RAX);
    Store(RDI, UnitOffset(offsetof(UnitState, status)), 2, RAX);
    Store(RDI, UnitOffset(offsetof(UnitState, unit)), 8, R10);
    // The unit's way out pops this call's object into R12 (the run's other words there are
    // laid once a run); in line, the words after the entry that read it move it in again.
    if (inlineAt_ < 0)
        a_.B({0x4C, 0x89, 0x64, 0x24, static_cast<uint8_t>(kPoppedR12)});   // mov [rsp + kPoppedR12], r12
    // The guest registers, R8..R15 for EAX..EDI: EDI is the context already, and ESI takes
    // the tag's place (not read after the entry).
    Load(RBX, kHeldEbp, 4, R13);
    Load(RBX, kHeldEdx, 4, R10);
    MovImm(R14, globals_);            // ESI
    MovImm(R12, sp);                  // ESP
    if (inlinePlan_ != nullptr)
        MovImm(R8, inlinePlan_->address + inlinePlan_->word + 0x25u);
    else
        a_.B({0x47, 0x8D, 0x44, 0x08, 0x25});   // lea r8d, [r8 + r9 + 0x25]: EAX, the handler less `scaled`
    MovImm(R9, scaled);               // ECX
    a_.B({0x41, 0x89, 0xCB});         // mov r11d, ecx: EBX
    a_.B({0xFF, 0xD6});               // call rsi
    // The usual end, no host code run (Machine::AfterEntryUnit), as the guest's return to the
    // host mostly comes back (kBackToRun): the registers and the count in host registers, of
    // which the record takes EAX alone. Whatever reads the others of a held entry's end (the
    // next entry, the hold's end) sets them again first. The run's registers come back
    // from the words below the stack (RBP first, for the checks; the others once the guest's
    // registers are not needed).
    FromUnit from{};
    a_.B({0x83, 0xF8, 0xFF});   // cmp eax, kBackToRun
    static_assert(kBackToRun == 0xFFFFFFFF);
    from.viaExit = a_.Jcc32(kNe);
    Mem(true, {0x8B}, RBP, RSP_, kPoppedRbp);
    a_.B({0x41, 0x81, 0xFC});   // cmp r12d, sp + 4: the guest's ESP
    a_.D32(sp + 4);
    from.unusual.push_back(a_.Jcc32(kNe));
    Mem(true, {0x8B}, RAX, RSP_, kPoppedR15);
    Mem(true, {0x39}, RAX, RBP, m_.hostRuns);   // cmp [rbp + hostRuns_], rax: the count as the run began
    from.unusual.push_back(a_.Jcc32(kNe));
    Store(RBP, r + 4 * EAX, 4, R8);
    a_.B({0x48, 0x8D, 0x43, 0x01});   // lea rax, [rbx + 1]
    Mem(true, {0x01}, RAX, RBP, m_.executed);
    // The run reads on only these: R15 is read only after a unit's own way out, which pops it,
    // and R12 in line only where a word moves it in again.
    Mem(true, {0x8B}, RBX, RSP_, kPoppedRbx);
    if (inlineAt_ < 0) Mem(true, {0x8B}, R12, RSP_, kPoppedR12);
    from.back = a_.Size();
    from.index = index;
    fromUnits_.push_back(std::move(from));
}

// Entry for a handler's unit made for runs (TranslateForRuns), which knows what the stub
// leaves (the registers it sets, its flags), takes the record as it finds it and gives back
// RBX, RBP and R12: the frame, EDX and EBP, and the call. Where the guest returns to the host
// it comes back the usual way (ZF set) with no host code run, ESP where the return leaves it,
// the machine's EAX and count made.
void RunEmitter::LeanEntry(int32_t index) {
    const uint32_t sp = sp_;
    // The entry's four words in one store (the host's return address, the message, the context
    // and the globals): the context among them where the code is the call's own, else put over
    // them. Four stores a call cost more than the load and the store.
    const bool own = inlineAt_ >= 0 && inlineCall_ != nullptr;
    LoadConstant({m_.hostLo, message_, own ? inlineCall_->context : 0u, globals_});
    a_.B(0xF3);
    Mem(false, {0x0F, 0x7F}, 0, Guest(sp));   // movdqu [sp], xmm0
    if (!own) Store(Guest(sp + 8), 4, R15);
    // The stub's push below the frame is the unit's to store (its first push mostly writes over
    // it at once).
    Load(RBX, kHeldEbp, 4, R13);
    Load(RBX, kHeldEdx, 4, R10);
    if (directTo_ != 0) {
        a_.B(0xE8);   // call rel32
        directs_.push_back({a_.Size(), directTo_});
        a_.D32(0);
    } else {
        a_.B({0xFF, 0xD6});   // call rsi
    }
    FromUnit from{};
    from.lean = true;
    from.viaExit = a_.Jcc32(kNe);
    from.back = a_.Size();
    from.index = index;
    fromUnits_.push_back(std::move(from));
}

// The ways of Entry out of line: the unit that went out its own way (its answer in EAX, the
// run's registers popped), and the return to the host that is not the usual end after all,
// made what the unit's own way would have made for the caller to end the entry.
void RunEmitter::FromUnitsOutOfLine() {
    const int32_t r = m_.r;
    for (const FromUnit& from : fromUnits_) {
        std::vector<size_t> unusual;
        a_.Bind(from.viaExit, a_.Size());
        if (from.lean) {
            Mem(true, {0x81}, 0, RBP, m_.executed);   // add qword [rbp + executed_], the stub's
            a_.D32(kEntryStubInstructions);
        }
        a_.B({0x85, 0xC0});   // test eax, eax
        unusual.push_back(a_.Jcc32(kNe));
        Mem(false, {0x81}, 7, RDI, UnitOffset(offsetof(UnitState, next)));   // cmp dword [rdi + next], hostLo
        a_.D32(m_.hostLo);
        unusual.push_back(a_.Jcc32(kNe));
        Mem(false, {0x81}, 7, RBP, r + 4 * ESP);   // cmp dword [rbp + r_[ESP]], sp + 4
        a_.D32(sp_ + 4);
        unusual.push_back(a_.Jcc32(kNe));
        Mem(true, {0x39}, R15, RBP, m_.hostRuns);   // cmp [rbp + hostRuns_], r15
        unusual.push_back(a_.Jcc32(kNe));
        Mem(true, {0x8B}, RAX, RDI, UnitOffset(offsetof(UnitState, count)));
        a_.B({0x48, 0xFF, 0xC0});   // inc rax
        Mem(true, {0x01}, RAX, RBP, m_.executed);
        ZeroHeldAndDepth(RDI);   // an exit stub leaves the reals it kept counted in the depth
        a_.Bind(a_.Jmp32(), from.back);
        // RDI: the units' record, as the unit leaves it.
        for (const size_t rel : from.unusual) a_.Bind(rel, a_.Size());
        StoreImm(RDI, UnitOffset(offsetof(UnitState, next)), 4, m_.hostLo);
        StoreImm(RDI, UnitOffset(offsetof(UnitState, depth)), 4, 0);
        Store(RDI, UnitOffset(offsetof(UnitState, count)), 8, RBX);
        Mem(true, {0x8B}, RAX, RDI, UnitOffset(offsetof(UnitState, r)));
        for (int g = 0; g < 8; ++g) Store(RAX, 4 * g, 4, R8 + g);
        a_.B({0x31, 0xC0});   // xor eax, eax: Continue
        for (const auto& [reg, at] : {std::pair{RBX, kPoppedRbx}, {R12, kPoppedR12}, {R13, kPoppedR13},
                                      {R14, kPoppedR14}, {R15, kPoppedR15}})
            Mem(true, {0x8B}, reg, RSP_, at);
        unusual.push_back(a_.Jmp32());
        unusual_.push_back({std::move(unusual), from.index});
    }
    fromUnits_.clear();
}

// The part every call shares (two bodies: for entries that keep the flags of the stub's
// last subtraction for their unit, and for the others): in, R12 the call's object, R14D its
// tag, R15D its context and RAX its entry's plan record, from which R8D gets the entry's
// address, R9D its handler-table word, EDX those flags, R10 the unit and RSI its code. Out,
// EAX: 0 where the call is made or over, else how it is handed back (EntryRunOutcome::Kind).
// Made in line for call `at` (RunForm::kInline), its plan's words go into the code where they
// are read, a call made or over goes on to the next call's code, and a call handed back goes
// to the run's way out with its index stored.
void RunEmitter::Body(const std::vector<RunWord>& words, const RunCall* call, int32_t at, bool ungated) {
    const Machine::EntryPlan* const plan = call != nullptr ? &call->plan : nullptr;
    inlineAt_ = at;
    inlinePlan_ = plan;
    inlineObject_ = call != nullptr ? call->object : 0;
    entered_ = false;
    if (plan != nullptr) {
        // The entry's address and handler-table word go into the code where they are read.
        if (flags_) MovImm(RDX, plan->flags);
        if (!lean_) MovImm(R10, reinterpret_cast<uintptr_t>(plan->unit));
        if (lean_ && direct_)
            directTo_ = reinterpret_cast<uintptr_t>(call->code);
        else
            MovImm(RSI, reinterpret_cast<uintptr_t>(call->code));
    } else {
        Load(RAX, kPlanAddress, 4, R8);
        Load(RAX, kPlanWord, 4, R9);
        if (flags_) Load(RAX, kPlanFlags, 4, RDX);
        if (!lean_) Mem(true, {0x8B}, R10, RAX, kPlanUnit);
        Mem(true, {0x8B}, RSI, RAX, kPlanCode);
    }
    // A unit made for runs that ended the usual way ran no host code: the call's words wait
    // still, and are made no more (RunWord::kOverUnlessMade), and the settled words between
    // the entry and that one are words only host code changes. The others there are made
    // still: a debugged call's cut of the frame record its code pushed (DebuggedCallWords).
    const bool overAfter = lean_ && HasWord(words, RunWord::kOverUnlessMade);
    const std::vector<bool> left = lean_ && ownBacks_ ? LeftToWaysBack(words) : std::vector<bool>(words.size(), false);
    inlineCall_ = call;
    inlineWords_ = &words;
    for (size_t k = 0; k < words.size(); ++k) {
        if (overAfter && words[k].kind == RunWord::kOverUnlessMade) break;   // on to where the call is over
        if (ungated && k <= words[0].value) continue;
        if (left[k] || (overAfter && entered_ && words[k].kind == RunWord::kSettle)) {
        } else if (const size_t zeros = ZeroRun(words, k); zeros >= 2) {
            ClearWords(words[k], zeros);
            k += zeros - 1;
        } else {
            Word(words[k], static_cast<int32_t>(k));
        }
        for (const Gated& g : gated_)
            if (g.last == static_cast<int32_t>(k)) a_.Bind(g.rel, a_.Size());
    }
    gated_.clear();
    // A shared body whose last word is a unit made for runs returns as the unit's usual end
    // leaves it (EAX 0, ZF set); an end made the usual way after all goes to the other end.
    if (inlineAt_ < 0 && !fromUnits_.empty() && fromUnits_.back().lean && fromUnits_.back().back == a_.Size()) {
        a_.B(0xC3);
        fromUnits_.back().back = a_.Size();
    }
    for (const size_t rel : skipped_) a_.Bind(rel, a_.Size());
    skipped_.clear();
    if (inlineAt_ >= 0) {
        // On into the next call's code; the ways out of line come after the run's end.
        deferred_.push_back({inlineAt_, inlinePlan_, inlineCall_, inlineWords_, lean_, std::move(settles_),
                             std::move(before_), std::move(made_), std::move(spent_), std::move(fromUnits_)});
    } else {
        a_.B({0x31, 0xC0, 0xC3});   // xor eax, eax; ret
        OutOfLine();
    }
    EndBody();
}

void RunEmitter::EndBody() {
    inlineAt_ = -1;
    inlinePlan_ = nullptr;
    directTo_ = 0;
    inlineCall_ = nullptr;
    inlineWords_ = nullptr;
    before_.clear();
    spent_.clear();
    made_.clear();
    unusual_.clear();
    settles_.clear();
    fromUnits_.clear();
}

void RunEmitter::MakeDeferred() {
    const bool lean = lean_;
    for (Deferred& d : deferred_) {
        inlineAt_ = d.at;
        inlinePlan_ = d.plan;
        inlineCall_ = d.call;
        inlineWords_ = d.words;
        lean_ = d.lean;
        settles_ = std::move(d.settles);
        before_ = std::move(d.before);
        made_ = std::move(d.made);
        spent_ = std::move(d.spent);
        fromUnits_ = std::move(d.fromUnits);
        OutOfLine();
        EndBody();
    }
    deferred_.clear();
    lean_ = lean;
}

void RunEmitter::OutOfLine() {
    for (const SettleStore& o : settles_) {
        a_.Bind(o.rel, a_.Size());
        if (o.reg < 0)
            StoreImm(o.at, o.bytes, o.value);
        else
            Store(o.at, o.bytes, o.reg);
        a_.Bind(a_.Jmp32(), o.back);
    }
    for (const Before& b : before_) {
        a_.Bind(b.rel, a_.Size());
        StoreImm(RBX, kWord, 4, static_cast<uint32_t>(b.word));
        MovImm(RAX, EntryRunOutcome::kBefore);
        Return();
    }
    for (const Spent& b : spent_) {
        a_.Bind(b.rel, a_.Size());
        Step(b.at, b.bytes, 0);
        StoreImm(RBX, kWord, 4, static_cast<uint32_t>(b.word));
        MovImm(RAX, EntryRunOutcome::kBefore);
        Return();
    }
    for (const Before& b : made_) {
        a_.Bind(b.rel, a_.Size());
        StoreImm(RBX, kWord, 4, static_cast<uint32_t>(b.word));
        MovImm(RAX, EntryRunOutcome::kMade);
        Return();
    }
    FromUnitsOutOfLine();
    for (const Unusual& u : unusual_) {
        for (const size_t rel : u.rels) a_.Bind(rel, a_.Size());
        Store(RBX, kWhy, 4, RAX);
        StoreImm(RBX, kWord, 4, static_cast<uint32_t>(u.word));
        MovImm(RAX, EntryRunOutcome::kAfter);
        Return();
    }
    unusual_.clear();
}

void RunEmitter::PlaceConstants() {
    if (constants_.empty()) return;
    while (a_.Size() % 16 != 0) a_.B(0xCC);
    std::vector<std::pair<std::array<uint32_t, 4>, size_t>> placed;
    for (const Constant& c : constants_) {
        auto it = std::find_if(placed.begin(), placed.end(), [&c](const auto& p) { return p.first == c.words; });
        if (it == placed.end()) {
            placed.push_back({c.words, a_.Size()});
            for (const uint32_t w : c.words) a_.D32(w);
            it = placed.end() - 1;
        }
        a_.Bind(c.rel, it->second);
    }
    constants_.clear();
}

// A call the run makes: one whose plan holds in the stamp the run is made in.
bool RunEmitter::Plain(const RunCall& call) const {
    return !call.handBack && call.plan.unit != nullptr && call.plan.stamp == m_.stamp &&
           call.plan.message == message_;
}

std::vector<uint8_t> RunEmitter::Emit(const std::vector<RunCall>& calls,
                                      const std::vector<std::vector<RunWord>>& wordLists, uint32_t message,
                                      uint32_t globals, uint32_t stackHi, bool inlined) {
    pending_ = HasWord(wordLists, RunWord::kPending);
    ownBacks_ = true;
    Prologue(message, globals, stackHi);
    // In line, the calls' code runs where a shared body would: the stack as the body finds it,
    // below a return address, for the words laid under it and the unit's call.
    if (inlined) a_.B({0x48, 0x83, 0xEC, 0x08});   // sub rsp, 8
    Store(RBX, kAt, 4, RCX);          // the call `from`, where a check as the run begins finds it
    BeginChecks(wordLists);
    const bool gateAsBegins = GatesAsBegins(wordLists);
    if (gateAsBegins) GateAsBegins(wordLists[0]);
    // A call after a call of a unit made for runs leaves out its gate.
    const auto ungated = [&](size_t k) {
        return gateAsBegins && k > 0 && Plain(calls[k - 1]) && calls[k - 1].forRuns;
    };
    Load(RBX, kAt, 4, RCX);
    // Into the call `from` (RCX) through a table of offsets from the table.
    a_.B({0x48, 0x8D, 0x05});         // lea rax, [rip + table]
    const size_t tableRel = a_.Size();
    a_.D32(0);
    a_.B({0x48, 0x63, 0x0C, 0x88});   // movsxd rcx, dword [rax + rcx * 4]
    a_.B({0x48, 0x01, 0xC8});         // add rax, rcx
    a_.B({0xFF, 0xE0});               // jmp rax
    std::vector<size_t> starts;
    // The calls of each body, by flags kept and list of words.
    // By kind: bit 0 the flags kept for the unit, bit 1 a unit made for runs.
    std::vector<std::vector<size_t>> toBody[4];
    for (auto& t : toBody) t.resize(wordLists.size());
    struct ToPlan {
        size_t rel, call;
    };
    std::vector<ToPlan> toPlan;
    // Where the calls have few plans, each plan's calls share a body with the plan's words in
    // its code, which a call's code calls straight: no record named and loaded.
    struct PlanBody {
        int kind;
        uint8_t words;
        bool ungated;
        const RunCall* call;
        std::vector<size_t> rels;
    };
    std::vector<PlanBody> planBodies;
    const auto samePlan = [](const RunCall& a, const RunCall& b) {
        return a.plan.address == b.plan.address && a.plan.word == b.plan.word && a.plan.flags == b.plan.flags &&
               a.plan.unit == b.plan.unit && a.code == b.code;
    };
    const auto planBodyFor = [&](const RunCall& call, bool gateOut) {
        return std::find_if(planBodies.begin(), planBodies.end(), [&](const PlanBody& p) {
            return p.kind == BodyKind(call) && p.words == call.words && p.ungated == gateOut && samePlan(*p.call, call);
        });
    };
    for (size_t k = 0; k < calls.size(); ++k) {
        const RunCall& call = calls[k];
        if (inlined || !Plain(call) || planBodyFor(call, ungated(k)) != planBodies.end()) continue;
        planBodies.push_back({BodyKind(call), call.words, ungated(k), &call, {}});
    }
    if (planBodies.size() > kPlannedBodiesMost) planBodies.clear();
    std::vector<Back> backs;
    for (size_t k = 0; k < calls.size(); ++k) {
        const RunCall& call = calls[k];
        const int32_t at = static_cast<int32_t>(k);
        starts.push_back(a_.Size());
        for (const size_t rel : next_) a_.Bind(rel, a_.Size());
        next_.clear();
        if (!Plain(call)) {
            StoreImm(RBX, kAt, 4, static_cast<uint32_t>(at));
            StoreImm(RBX, kWord, 4, static_cast<uint32_t>(-1));
            MovImm(RAX, EntryRunOutcome::kBefore);
            backs.push_back({a_.Jmp32(), -1});
            continue;
        }
        MovImm(R12, call.object);
        if (!ReadsTag(wordLists[call.words], call.forRuns)) {
            // R14 stays as it is: only a word that takes the tag reads it, and the entry sets it.
        } else if (call.tag == call.object) {
            a_.B({0x45, 0x89, 0xE6});   // mov r14d, r12d
        } else {
            MovImm(R14, call.tag);
        }
        MovImm(R15, call.context);
        if (inlined) {
            flags_ = call.plan.flags != 0 && !call.forRuns;
            lean_ = call.forRuns;
            Body(wordLists[call.words], &call, at, ungated(k));
            continue;
        }
        const auto body = planBodyFor(call, ungated(k));
        if (body == planBodies.end()) {
            a_.B({0x48, 0x8D, 0x05});   // lea rax, [rip + the plan's record]
            toPlan.push_back({a_.Size(), k});
            a_.D32(0);
        }
        a_.B(0xE8);   // call rel32: the body, which hands the call back with ZF clear
        (body == planBodies.end() ? toBody[BodyKind(call)][call.words] : body->rels).push_back(a_.Size());
        a_.D32(0);
        backs.push_back({a_.Jcc32(kNe), at, call.forRuns ? &call : nullptr});
    }
    // Every call made.
    for (const size_t rel : next_) a_.Bind(rel, a_.Size());
    next_.clear();
    if (!calls.empty() && Plain(calls.back()) && calls.back().forRuns)
        MakeLeft(wordLists[calls.back().words], LeftToWaysBack(wordLists[calls.back().words], true), calls.back());
    starts.push_back(a_.Size());   // a run from past the last call makes none
    StoreImm(RBX, kAt, 4, calls.size());
    MovImm(RAX, EntryRunOutcome::kDone);
    const size_t out = a_.Size();
    GiveBackHeld();
    Store(RBX, kKind, 4, RAX);
    if (inlined) a_.B({0x48, 0x83, 0xC4, 0x08});   // add rsp, 8
    Epilogue();
    BeginBacks(out);
    MakeDeferred();
    for (const size_t rel : outs_) a_.Bind(rel, out);
    outs_.clear();
    // A call handed back: where, and how (EAX).
    for (const Back& b : backs) {
        a_.Bind(b.rel, a_.Size());
        if (b.call != nullptr) MakeLeft(wordLists[b.call->words], LeftToWaysBack(wordLists[b.call->words]), *b.call);
        if (b.at >= 0) StoreImm(RBX, kAt, 4, static_cast<uint32_t>(b.at));
        a_.Bind(a_.Jmp32(), out);
    }
    for (int kind = 0; kind < 4; ++kind) {
        for (size_t list = 0; list < wordLists.size(); ++list) {
            if (toBody[kind][list].empty()) continue;
            for (const size_t rel : toBody[kind][list]) a_.Bind(rel, a_.Size());
            flags_ = (kind & 1) != 0;
            lean_ = (kind & 2) != 0;
            Body(wordLists[list]);
        }
    }
    for (const PlanBody& p : planBodies) {
        for (const size_t rel : p.rels) a_.Bind(rel, a_.Size());
        flags_ = (p.kind & 1) != 0;
        lean_ = (p.kind & 2) != 0;
        Body(wordLists[p.words], p.call, -1, p.ungated);
    }
    lean_ = false;
    while (a_.Size() % 4 != 0) a_.B(0xCC);
    const size_t table = a_.Size();
    a_.Bind(tableRel, table);
    for (const size_t start : starts) a_.D32(static_cast<uint32_t>(static_cast<int64_t>(start) - static_cast<int64_t>(table)));
    // The plan records, one for each plan the calls have.
    while (a_.Size() % kPlanBytes != 0) a_.B(0xCC);
    const size_t plans = a_.Size();
    std::vector<const RunCall*> planned;
    for (const ToPlan& t : toPlan) {
        const RunCall& call = calls[t.call];
        const Machine::EntryPlan& plan = call.plan;
        const auto same = [&call](const RunCall* p) {
            return p->plan.address == call.plan.address && p->plan.word == call.plan.word &&
                   p->plan.flags == call.plan.flags && p->plan.unit == call.plan.unit && p->code == call.code;
        };
        const auto it = std::find_if(planned.begin(), planned.end(), same);
        a_.Bind(t.rel, plans + static_cast<size_t>(it - planned.begin()) * kPlanBytes);
        if (it != planned.end()) continue;
        planned.push_back(&call);
        a_.D32(plan.address);
        a_.D32(plan.word);
        a_.D32(plan.flags);
        a_.D32(0);
        const auto unit = reinterpret_cast<uintptr_t>(plan.unit), code = reinterpret_cast<uintptr_t>(call.code);
        a_.D32(static_cast<uint32_t>(unit));
        a_.D32(static_cast<uint32_t>(unit >> 32));
        a_.D32(static_cast<uint32_t>(code));
        a_.D32(static_cast<uint32_t>(code >> 32));
    }
    PlaceConstants();
    return a_.Bytes();
}

// On the way out with EAX the outcome: units called on the record go out their own ways
// again, and the hold's EDX and EBP are back in the record, which holds them as the last unit
// left them (see Entry); an entry that ended unusually is ended by the caller, who gives back
// every register.
void RunEmitter::GiveBackHeld() {
    static_assert(EntryRunOutcome::kDone < EntryRunOutcome::kAfter && EntryRunOutcome::kBefore < EntryRunOutcome::kAfter &&
                  EntryRunOutcome::kMade > EntryRunOutcome::kAfter);
    StoreImm(RDI, UnitOffset(offsetof(UnitState, fromRun)), 4, 0);
    a_.B({0x83, 0xF8, static_cast<uint8_t>(EntryRunOutcome::kAfter)});   // cmp eax, kAfter
    const size_t after = a_.Jcc32(kE);
    if (pending_) {
        // Every call made, or one handed back before its entry: the words of a call before it
        // that still wait (kOverUnlessMade leaves them named) are made no more. After an
        // entry, the caller finds the call's own words made (EntryRun::Run).
        const size_t made = a_.Jcc32(0x7);   // ja: kMade
        StoreImm(RBP, m_.pending, 4, 0);
        a_.Bind(made, a_.Size());
    }
    for (const auto& [g, at] : {std::pair{EDX, kHeldEdx}, {EBP, kHeldEbp}}) {
        Load(RBX, at, 4);
        Store(RBP, m_.r + 4 * g, 4);
    }
    a_.Bind(after, a_.Size());
}

void RunEmitter::Prologue(uint32_t message, uint32_t globals, uint32_t stackHi) {
    message_ = message;
    globals_ = globals;
    sp_ = stackHi - 16;
    a_.B({0x53, 0x55, 0x41, 0x54, 0x41, 0x55, 0x41, 0x56, 0x41, 0x57});   // push rbx .. r15
    // Six pushes: the body, called from here, finds the stack 16-byte aligned for its call
    // of the unit.
    a_.B({0x48, 0x89, 0xFB});         // mov rbx, rdi
    a_.B({0x48, 0x89, 0xF7});         // mov rdi, rsi
    a_.B({0x49, 0x89, 0xD6});         // mov r14, rdx
    MovImm(RBP, m_.machine);
    Mem(true, {0x8B}, R15, RBP, m_.hostRuns);
    Mem(true, {0x89}, R15, RBX, kHostRuns);
    for (const auto& [g, at] : {std::pair{EDX, kHeldEdx}, {EBP, kHeldEbp}}) {   // RCX is the call `from`
        Load(R14, 4 * g, 4, RAX);
        Store(RBX, at, 4, RAX);
    }
    // The units return to the host straight back to the run (Unit::FromRun).
    StoreImm(RDI, UnitOffset(offsetof(UnitState, fromRun)), 4, 1);
    ZeroHeldAndDepth(RDI);
    // The words a unit's way out pops back into the run's registers (see Unit::FromRun), laid
    // below the stack once: only units, one call below the body, reach down there. The body
    // finds them 8 bytes further down (under the return address to the call's code).
    for (const auto& [reg, at] : {std::pair{RBX, kPoppedRbx}, {RBP, kPoppedRbp}, {R13, kPoppedR13},
                                  {R14, kPoppedR14}, {R15, kPoppedR15}}) {
        a_.Rex(true, reg, 0, RSP_);
        a_.B({0x89, static_cast<uint8_t>(0x44 | (reg & 7) << 3), 0x24, static_cast<uint8_t>(at - 8)});   // mov [rsp + at - 8], reg
    }
}

// The loop keeps the call it makes in the state's `at` (RBX), where a call handed back is
// found: the body and the plan record are those of the code form, the plan record naming
// its body. A call the run does not make has a record of its own whose body hands it back.
std::vector<uint8_t> RunEmitter::EmitRecords(const std::vector<RunCall>& calls,
                                             const std::vector<std::vector<RunWord>>& wordLists,
                                             const std::vector<RunFetch>& fetch, uint32_t message, uint32_t globals,
                                             uint32_t stackHi, uint32_t* records) {
    const size_t count = calls.size();
    pending_ = HasWord(wordLists, RunWord::kPending);
    ownBacks_ = true;
    records_ = records;
    Prologue(message, globals, stackHi);
    Store(RBX, kAt, 4, RCX);                   // the call `from`
    BeginChecks(wordLists);
    // A run from past the last call makes none, nor the last call's words at the end.
    Load(RBX, kAt, 4, RAX);
    a_.B(0x3D);                                // cmp eax, count
    a_.D32(static_cast<uint32_t>(count));
    const size_t none = a_.Jcc32(0x3);         // jae
    const size_t loop = a_.Size();
    Load(RBX, kAt, 4, RAX);
    a_.B(0x3D);                                // cmp eax, count
    a_.D32(static_cast<uint32_t>(count));
    const size_t done = a_.Jcc32(0x3);         // jae: every call made
    a_.B({0x48, 0xC1, 0xE0, 0x04});            // shl rax, 4: the record's offset
    MovImm(RCX, reinterpret_cast<uintptr_t>(records));
    a_.B({0x48, 0x01, 0xC1});                  // add rcx, rax
    for (const RunFetch& f : fetch) {
        Load(RCX, kRecordsAhead * 4 * kRecordWords + (f.inContext ? kRecordContext : kRecordObject), 4, RDX);
        Mem(false, {0x0F, static_cast<uint8_t>(f.write ? 0x0D : 0x18)}, 1, RDX, f.offset);   // prefetchw / t0
    }
    Load(RCX, kRecordObject, 4, R12);
    Load(RCX, kRecordTag, 4, R14);
    Load(RCX, kRecordContext, 4, R15);
    Load(RCX, kRecordPlan, 4, RAX);
    a_.B({0x48, 0x8D, 0x15});                  // lea rdx, [rip + the code's start]
    const size_t start = a_.Size();
    a_.D32(0);
    a_.Bind(start, 0);
    a_.B({0x48, 0x01, 0xD0});                  // add rax, rdx: the plan record
    a_.B({0x48, 0x63, 0x50, static_cast<uint8_t>(kPlanBody)});   // movsxd rdx, dword [rax + body]
    a_.B({0x48, 0x01, 0xC2});                  // add rdx, rax
    a_.B({0xFF, 0xD2});                        // call rdx
    a_.B({0x85, 0xC0});                        // test eax, eax
    const size_t back = a_.Jcc32(kNe);
    Mem(false, {0xFF}, 0, RBX, kAt);           // inc dword [rbx + at]
    a_.Bind(a_.Jmp32(), loop);
    a_.Bind(done, a_.Size());
    if (!calls.empty() && Plain(calls.back()) && calls.back().forRuns)
        MakeLeft(wordLists[calls.back().words], LeftToWaysBack(wordLists[calls.back().words], true), calls.back());
    a_.Bind(none, a_.Size());
    MovImm(RAX, EntryRunOutcome::kDone);
    a_.Bind(back, a_.Size());
    const size_t out = a_.Size();
    GiveBackHeld();
    Store(RBX, kKind, 4, RAX);
    Epilogue();
    BeginBacks(out);
    // The bodies, by flags kept and list of words, and the body of a call handed back whole.
    std::vector<size_t> bodies[4];
    for (auto& b : bodies) b.assign(wordLists.size(), SIZE_MAX);
    for (const RunCall& call : calls) {
        if (!Plain(call)) continue;
        size_t& body = bodies[BodyKind(call)][call.words];
        if (body != SIZE_MAX) continue;
        body = a_.Size();
        flags_ = (BodyKind(call) & 1) != 0;
        lean_ = call.forRuns;
        Body(wordLists[call.words]);
    }
    lean_ = false;
    const size_t handBack = a_.Size();
    StoreImm(RBX, kWord, 4, static_cast<uint32_t>(-1));
    MovImm(RAX, EntryRunOutcome::kBefore);
    a_.B(0xC3);
    // The plan records: the one of the calls handed back, then one for each plan and body.
    while (a_.Size() % kPlanBytes != 0) a_.B(0xCC);
    const auto planRecord = [&](const RunCall* call, size_t body) {
        const Machine::EntryPlan* const plan = call != nullptr ? &call->plan : nullptr;
        const size_t at = a_.Size();
        const auto unit = plan != nullptr ? reinterpret_cast<uintptr_t>(plan->unit) : 0;
        const auto code = call != nullptr ? reinterpret_cast<uintptr_t>(call->code) : 0;
        a_.D32(plan != nullptr ? plan->address : 0);
        a_.D32(plan != nullptr ? plan->word : 0);
        a_.D32(plan != nullptr ? plan->flags : 0);
        a_.D32(static_cast<uint32_t>(static_cast<int64_t>(body) - static_cast<int64_t>(at)));
        a_.D32(static_cast<uint32_t>(unit));
        a_.D32(static_cast<uint32_t>(unit >> 32));
        a_.D32(static_cast<uint32_t>(code));
        a_.D32(static_cast<uint32_t>(code >> 32));
        return static_cast<uint32_t>(at);
    };
    const uint32_t handBackRecord = planRecord(nullptr, handBack);
    struct Planned {
        const RunCall* call;
        uint8_t words;
        uint32_t at;
    };
    std::vector<Planned> planned;
    for (size_t k = 0; k < count; ++k) {
        const RunCall& call = calls[k];
        uint32_t* const record = &records[k * kRecordWords];
        record[kRecordObject / 4] = call.object;
        record[kRecordTag / 4] = call.tag;
        record[kRecordContext / 4] = call.context;
        if (!Plain(call)) {
            record[kRecordPlan / 4] = handBackRecord;
            continue;
        }
        const Machine::EntryPlan& plan = call.plan;
        const auto same = [&](const Planned& p) {
            return p.words == call.words && p.call->plan.address == plan.address && p.call->plan.word == plan.word &&
                   p.call->plan.flags == plan.flags && p.call->plan.unit == plan.unit && p.call->code == call.code;
        };
        auto it = std::find_if(planned.begin(), planned.end(), same);
        if (it == planned.end()) {
            const size_t body = bodies[BodyKind(call)][call.words];
            planned.push_back({&call, call.words, planRecord(&call, body)});
            it = planned.end() - 1;
        }
        record[kRecordPlan / 4] = it->at;
    }
    // The loop asks ahead past the last call for the last call's lines again.
    // A run of no calls reads none of them: they are only made something known.
    for (size_t k = count; k < count + kRecordsAhead; ++k) {
        if (count > 0) {
            std::copy_n(&records[(count - 1) * kRecordWords], kRecordWords, &records[k * kRecordWords]);
        } else {
            std::fill_n(&records[k * kRecordWords], kRecordWords, 0u);
        }
    }
    PlaceConstants();
    return a_.Bytes();
}

// Whether each word made only while another is set passes over words that the gate can
// leave out: that many of them, all before the entry, each one that looks at or sets a word.
bool GatesHold(const std::vector<RunWord>& words) {
    for (size_t k = 0; k < words.size(); ++k) {
        if (words[k].kind != RunWord::kOnlyWhileSet) continue;
        if (words[k].value == 0 || words[k].value >= words.size() - k) return false;
        for (size_t j = k + 1; j <= k + words[k].value; ++j) {
            switch (words[j].kind) {
            case RunWord::kBackUnless: case RunWord::kBackUnlessPositive: case RunWord::kSet: case RunWord::kSettle:
                break;
            default:
                return false;
            }
        }
        if (std::none_of(words.begin() + static_cast<std::ptrdiff_t>(k + words[k].value + 1), words.end(),
                         [](const RunWord& w) { return w.kind == RunWord::kEntry; }))
            return false;
    }
    return true;
}

}  // namespace

// Field offsets of the machine, taken from the object itself (it is not standard layout).
template <typename T>
int32_t Offset(const Machine& m, const T& field) {
    return static_cast<int32_t>(reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&m));
}

bool EntryRun::Make(const std::vector<RunCall>& calls, const std::vector<RunWord>& words, uint32_t message,
                    uint32_t globals) {
    return Make(calls, std::vector<std::vector<RunWord>>{words}, message, globals);
}

bool EntryRun::Make(const std::vector<RunCall>& calls, const std::vector<std::vector<RunWord>>& wordLists,
                    uint32_t message, uint32_t globals, RunForm form, const std::vector<RunFetch>& fetch) {
    std::vector<RunCall> coded = calls;
    return MakeInPlace(coded, wordLists, message, globals, form, fetch);
}

bool EntryRun::MakeInPlace(std::vector<RunCall>& calls, const std::vector<std::vector<RunWord>>& wordLists,
                           uint32_t message, uint32_t globals, RunForm form, const std::vector<RunFetch>& fetch) {
    static_assert(offsetof(State, at) == kAt && offsetof(State, kind) == kKind && offsetof(State, why) == kWhy &&
                  offsetof(State, word) == kWord &&
                  offsetof(State, hostRuns) == kHostRuns && offsetof(State, kept) == kKept &&
                  offsetof(State, heldEdx) == kHeldEdx && offsetof(State, heldEbp) == kHeldEbp);
    Clear();
    const Machine& m = Machine::Get();
    // The frames are addressed as the arena's words are, by 32-bit absolute addresses.
    if (m.stackHi_ >= 0x80000000u) return false;
    // After the entry only the call's object is still at hand; a call is made up to a word
    // only after its entry.
    for (const std::vector<RunWord>& words : wordLists) {
        bool entered = false;
        for (const RunWord& w : words) {
            if (entered && (w.from == RunWord::kTag || w.from == RunWord::kContext)) return false;
            if (!entered && w.kind == RunWord::kMadeUnless) return false;
            if (w.from == RunWord::kObjectWord && (w.kind != RunWord::kSet || w.value > 0x7FFFFFFF)) return false;
            if (w.from == RunWord::kWordAt && w.kind != RunWord::kBackUnless) return false;
            // Looked at before any call's values are at hand.
            if (w.kind == RunWord::kBackUnlessAsBegins && (w.inObject || w.from != RunWord::kValue)) return false;
            if (w.kind == RunWord::kKeep || w.kind == RunWord::kGiveBack) {
                if (w.value + (w.bytes == 16 ? 1 : 0) >= kKeptSlots) return false;
            }
            // Only a kept word may be of 16 bytes (two slots).
            if (w.bytes == 16 && w.kind != RunWord::kKeep) return false;
            // Only a run of records knows the call's index in its body.
            if (w.kind == RunWord::kSkipWhenZeroByCall && form != RunForm::kRecords) return false;
            if (w.kind == RunWord::kPending && (entered || maker_ == nullptr)) return false;
            if (w.kind == RunWord::kOverUnlessMade && !entered) return false;
            entered = entered || w.kind == RunWord::kEntry;
        }
        if (!GatesHold(words)) return false;
    }
    // A call's words left waiting are named until the next call names its own: every list
    // names its call's, or none does.
    if (HasWord(wordLists, RunWord::kPending) &&
        !std::all_of(wordLists.begin(), wordLists.end(),
                     [](const std::vector<RunWord>& words) { return HasWord(words, RunWord::kPending); }))
        return false;
    for (const RunCall& call : calls) {
        if (call.words >= wordLists.size()) return false;
    }
    // What each call whose plan holds calls: the handler's unit made for runs, or its own;
    // nothing for any other, whatever the call held.
    for (RunCall& call : calls) {
        call.code = nullptr;
        call.forRuns = false;
        if (!call.handBack && call.plan.unit != nullptr && call.plan.stamp == m.epoch_ + m.unitsGone_) {
            call.code = Machine::Get().RunCode(call.plan, call.context, globals);
            call.forRuns = call.code != call.plan.unit->FromRun();
        }
    }
    const MachineWords machine{reinterpret_cast<uintptr_t>(&m), Offset(m, m.r_[0]), Offset(m, m.epoch_),
                               Offset(m, m.unitsGone_), Offset(m, m.executed_),
                               Offset(m, m.cc_), Offset(m, m.hostRuns_), Offset(m, m.pendingObject_), m.hostLo_,
                               m.epoch_ + m.unitsGone_};
    const auto emit = [&](bool direct, std::vector<RunEmitter::Direct>* directs) {
        RunEmitter emitter(machine, direct);
        std::vector<uint8_t> bytes =
                form == RunForm::kRecords
                        ? emitter.EmitRecords(calls, wordLists, fetch, message, globals, m.stackHi_,
                                              records_.Room((calls.size() + kRecordsAhead) * kRecordWords))
                        : emitter.Emit(calls, wordLists, message, globals, m.stackHi_, form == RunForm::kInline);
        if (directs != nullptr) *directs = emitter.Directs();
        return bytes;
    };
    std::vector<RunEmitter::Direct> directs;
    std::vector<uint8_t> bytes = emit(true, &directs);
    // Made for where it will lie; where a unit it calls straight is out of a call's reach from
    // there, made again to call through a register.
    const auto* const at = static_cast<const uint8_t*>(space_.Next(bytes.size()));
    if (at == nullptr) return false;
    const bool reach = std::all_of(directs.begin(), directs.end(), [at](const RunEmitter::Direct& d) {
        const int64_t rel = static_cast<int64_t>(d.to - reinterpret_cast<uintptr_t>(at + d.rel + 4));
        return rel == static_cast<int32_t>(rel);
    });
    if (!reach) bytes = emit(false, nullptr);
    for (const RunEmitter::Direct& d : reach ? directs : std::vector<RunEmitter::Direct>{}) {
        const auto rel = static_cast<uint32_t>(d.to - reinterpret_cast<uintptr_t>(at + d.rel + 4));
        for (int k = 0; k < 4; ++k) bytes[d.rel + static_cast<size_t>(k)] = static_cast<uint8_t>(rel >> (8 * k));
    }
    const void* placed = space_.Place(bytes);
    if (placed == nullptr) return false;
    // Placed where Next said (a second emission, no longer than the first, fits there too).
    if (!directs.empty() && reach && placed != at) return false;
    NoteHostCode(placed, bytes.size(), "entry run");
    code_ = reinterpret_cast<Code>(const_cast<void*>(placed));
    count_ = static_cast<int32_t>(calls.size());
    stackHi_ = m.stackHi_;
    return true;
}

void EntryRun::Clear() {
    code_ = nullptr;
    count_ = 0;
    space_.Clear();
}

uint32_t* EntryRun::Records::Room(size_t count) {
    if (count > room) {
        words.reset();   // given back before the larger is asked for
        words.reset(new uint32_t[count]);   // left as it comes: every word is written
        room = count;
    }
    return words.get();
}

}  // namespace machine
