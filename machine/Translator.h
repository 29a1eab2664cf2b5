// machine/Translator.h
#pragma once
// Translates block code into x86-64 host code, a unit at a time: the instructions reachable
// from an entry address through straight runs and direct branches, up to the first thing
// the unit does not do itself (an instruction outside the translated set, an indirect jump,
// a `ret`, a call of a host function), where it hands the machine back an exact guest state.
//
// Guest registers live in R8..R15 while a unit runs, the guest flags in the host flags
// after an instruction writes them (the guest's instructions are x86 instructions, so the
// host computes the same flags) and in the state record wherever host code would change
// them, and the guest x87 stack on the host x87 stack, its depth known at every instruction.
// Every guest memory access is checked against the arena first; a store into a stretch
// of the code map leaves the unit, so that changed code is looked at again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "machine/HostCode.h"

namespace machine {

class Unit;
struct UnitState;

// Called by a unit that reaches a host-call address (with an empty x87 stack): runs the
// host function with the guest state the unit wrote into the record, and writes the state
// back. Answers 0 when the unit goes on at `after` with the `afterDepth` reals the function
// left (a real result) in `spill`, ST0 first; else kLeaveUnit plus the UnitExit with which
// the unit ends, `next` set.
using UnitHostCall = uint32_t (*)(UnitState*);
constexpr uint32_t kLeaveUnit = 1;
// A system function that translated code may run a short way when it reaches it through
// the trampoline (see SetQuickHostCall): called with the host address of its argument
// slots, it does the whole call and answers true, or answers false having changed nothing.
using QuickHostFn = bool (*)(const uint32_t* args) noexcept;
// What a short way that takes three integer arguments may leave for its next calls from
// translated code (see SetQuickRecord): while the record is armed for the state the unit
// is in, such a call is only these stores, and the unit makes them itself in place of the
// call. It is armed while `armedCount` is the machine's instruction count as the unit
// sees it (no host function but a direct form has run and no unit has ended since the
// short way or an entry armed it), the guest EDI is `armedEdi`, the word at
// [EDI + wordAt] is `armedWord`, and the first argument has none of the bits of
// `firstClear` and, kept by `firstKeep`, is no line `stopLines` marks (bit line % 64; a
// first argument that is no constant of the unit's code only while no bit is set). The stores: *pointerTo = pointer, *firstTo = first & firstKeep,
// *secondTo = second, *thirdTo = third, *copyTo = *copyFrom. A call whose first
// argument's bits of `firstClear` are `pushKindA` (or `pushKindB`, not 0) instead pushes
// four words, each made a pointer-sized slot by sign extension, onto the stack of slots at
// `pushBase` counted by *copyFrom, where the count is not negative and the four fit within
// `pushRoom` slots: pushWord0, (first & firstKeep) | pushBitsA (or B), second, third; the
// count grows by four. A call whose bits are `popKind` (not 0) takes back what such pushes
// left: where the count is at least eight and at most `pushRoom`, the four slots on top go
// when the second of them has the bits B pushes (of its low word, `firstClear`'s), and then
// the four beneath them, whose second has the bits A pushes; else the call goes its own
// way. The count alone changes. The slots and the count lie in the arena above the machine
// stack (its heap) or outside the arena apart from the trampoline's words, and apart from
// the word at [armedEdi + wordAt], wherever the record is armed: a push or pop leaves that
// word and every word of the arena below the stack's top as they were. Where `pushEmpty` is
// not 0 as such a call of B's kind is made by code that does not know the record armed, its
// owner vouches that the record is armed for the state that code is in, the count is 0 and
// the four fit: the words go into the first four slots and the count becomes four, none of
// it looked at, and `pushEmpty` becomes 0, so that it holds for that one push. Whatever arms
// the record for other code clears it, and so does every way into block code from the host
// and every host function a unit reaches (Machine::MakeDeferredPush), before either runs.
// The emitted code addresses the fields by offset. `wordAt`, `firstClear`, `firstKeep`,
// `pushKindB`, `pushBitsB` and the five words stored into (`pointerTo`, `firstTo`,
// `secondTo`, `thirdTo`, `copyTo`) are set before the record is told to the machine
// (SetQuickRecord) and never change: units read them as they are made. `pushKindA` and
// `popKind` may change while it is armed, but never to pushKindB's kind.
struct QuickRecord {
    uint64_t armedCount = ~uint64_t{0};   // never a count: not armed
    uint32_t armedEdi = 0;
    uint32_t armedWord = 0;
    QuickHostFn quick = nullptr;          // the short way the record belongs to
    void* pointer = nullptr;
    int32_t* copyFrom = nullptr;
    uint32_t wordAt = 0;
    uint32_t firstClear = 0;
    uint32_t firstKeep = 0;
    uint32_t pushEmpty = 0;
    void* pushBase = nullptr;
    uint32_t pushKindA = 0, pushBitsA = 0;
    uint32_t pushKindB = 0, pushBitsB = 0;
    int32_t pushWord0 = 0;
    int32_t pushRoom = 0;
    uint64_t stopLines = 0;
    uint32_t popKind = 0;
    // The words stored into, read by the stores only where a word lies out of a 32-bit
    // displacement's reach of the record: past the others, reached with a 32-bit one.
    void** pointerTo = nullptr;
    int32_t* firstTo = nullptr;
    int32_t* secondTo = nullptr;
    int32_t* thirdTo = nullptr;
    int32_t* copyTo = nullptr;
    // A push of kind A left out by a unit (see Emitter::PlanDeferredPushes): its three arguments,
    // while `deferredFirst` is not 0. The unit that left it out takes it back at the pop
    // that follows; anything else that may look at the stack first has it made
    // (Machine::MakeDeferredPush), in place where it fits as the unit would have made it,
    // else through `whole`, the function the short way stands for.
    uint32_t deferredFirst = 0, deferredSecond = 0, deferredThird = 0;
    void (*whole)(int32_t, int32_t, int32_t) = nullptr;
};
// Every debugged statement reads stopLines: translated code is read at the decoders' pace.
static_assert(offsetof(QuickRecord, popKind) + sizeof(uint32_t) <= 128,
              "translated code reaches every field up to popKind with a byte's displacement");
// Answered by the direct call of a system function (`directCall`, tried first where a unit
// calls the trampoline) when the function has no direct form or must take the ordinary way
// this time: the unit then calls `hostCall` as it would have, or, where the guest keeps
// reals on its x87 stack over the call (`held`), leaves for the trampoline with them.
// A direct call with held reals answers 0 with the result's `afterDepth` reals in spill[0]
// and the held ones untouched in spill[1..held]; when it leaves the unit, the held reals
// are on the machine's x87 stack beneath what the function left.
constexpr uint32_t kNotDirect = 0x80000000u;
// Answered by a direct call that goes on like 0, its real result a double in the first
// bytes of spill[0].
constexpr uint32_t kGoOnDouble = 0x40000000u;

// A unit found good in the code epoch `seen`, by its entry address: where a unit leaves
// for another address with an empty x87 stack, it looks the address up here and, when the
// entry holds it for the current epoch, goes on in that unit without leaving host code.
// A direct-mapped table of 2^kLinkBits entries, indexed by LinkIndex.
struct UnitLink {
    uint32_t guest;
    uint32_t stub;      // 1: the unit's code begins with the block entry stub (machine only)
    uint64_t seen;
    const void* body;   // the unit's code after its prologue
    Unit* unit;
};
constexpr int kLinkBits = 12;
inline uint32_t LinkIndex(uint32_t guest) { return (guest * 0x9E3779B1u) >> (32 - kLinkBits); }

// A system function that translated code reaches through the trampoline without the way
// through the machine, in every way it has; one per host-call entry, 64 bytes, which the
// emitted code indexes by 8 times the host-call offset. The unit tries them in this order:
// - read in place: a function without arguments whose result is a word of the block that
//   calls it (see ReadInPlace) gives it without a call;
// - skipped: while the word and the byte are both zero the function does nothing, so the
//   call makes no call at all (with the effects the ordinary way leaves, and `skipEax` in
//   EAX where `skipSetsEax`), where the `skipBytes` of arguments above the return address
//   lie in the arena;
// - quick (with an empty x87 stack and no result expected): called with the host address
//   of its argument slots (`quickBytes` of them), it does the whole call and answers true,
//   or answers false having changed nothing;
// - direct: `call` with the guest state in the record and `form` naming this entry (see
//   kNotDirect), the function's direct form (`direct`, a DirectFn) run from there.
// Anything else takes the ordinary way.
struct FastForm {
    UnitHostCall call = nullptr;
    const int32_t* word = nullptr;
    const uint8_t* byte = nullptr;
    uint32_t skipBytes = 0;      // 0: never skipped
    uint32_t quickBytes = 0;
    QuickHostFn quick = nullptr;
    void (*direct)() = nullptr;  // a DirectFn, kept as a plain function pointer
    int32_t skipEax = 0;
    uint8_t skipSetsEax = 0;
    // Read in place: the 32-bit address of an object lies `readAt` bytes into the record the
    // trampoline's kept EDI names (0: no such form); the result is the 32-bit word `readField`
    // bytes into that object plus `readAdd`, or `readNone` where EDI is 0, that address lies
    // outside the arena, or the object's address is 0.
    uint8_t readAt = 0;
    uint16_t readField = 0;
    int32_t readAdd = 0;
    int32_t readNone = 0;
};
static_assert(sizeof(FastForm) == 64, "translated code indexes the forms by 8 times the host-call offset");

// The guest flags as a unit's record keeps them: SF ZF AF PF CF in the second byte as lahf
// leaves them in AH (bit 1 set), OF in the first as seto leaves it in AL, the rest 0. Units
// store and load them with lahf and sahf, which cost a fraction of pushfq and popfq.
constexpr uint64_t RecordFlags(uint32_t image) {
    return uint64_t{(image & 0xD5) | 0x02} << 8 | (image >> 11 & 1);
}
// The host flags image of a record's flags: OF at bit 11.
constexpr uint32_t ImageFlags(uint64_t record) {
    return static_cast<uint32_t>((record >> 8 & 0xD5) | 0x02 | (record & 1) << 11);
}

// What a unit reads and writes: the emitted code addresses its fields by offset.
struct UnitState {
    uint32_t* r;               // EAX..EDI: the machine's registers
    uint64_t flags;            // the guest flags, as RecordFlags gives them
    uint64_t count;            // instructions run
    uint32_t next;             // where the guest goes on (or the faulting instruction)
    uint32_t fault;            // the address a faulting access reached
    uint32_t depth;            // x87 registers left in `spill`, ST0 first
    uint16_t status;           // the x87 status word after the last compare
    uint16_t control;          // scratch: the x87 control word, read where a loop may keep reals
    const uint8_t* map;        // the code map, biased so that [map + (a >> 4)] is a's byte
    UnitHostCall hostCall;
    void* owner;               // the machine, for hostCall
    Unit* unit;                // the unit that runs
    uint32_t after;            // where a host call returns to
    uint32_t hostCount;        // instructions a host call adds (1 when the function ran)
    uint32_t afterDepth;       // the x87 depth the unit goes on with after a host call
    uint32_t held;             // reals the guest keeps on its x87 stack over a direct call, in spill[1..]
    // Not 0 while a run of entries (EntryRun) calls units on this record: a return to the
    // host with an empty x87 stack goes straight back to the run (see Unit::FromRun).
    uint32_t fromRun;
    UnitLink* links;           // the machine's table of units by entry address
    const uint64_t* epoch;     // the machine's code epoch
    const FastForm* const* forms;   // the fast forms by host-call entry (see FastForm)
    const uint32_t* formBytes;      // 8 times their count: the host-call stretch they cover
    const FastForm* form;           // the form whose `call` the unit makes
    uint32_t* kept[3];         // the trampoline's words: the caller's ESI, EDI and return address
    long double spill[8];
};

// Why a unit ended.
enum class UnitExit : uint32_t {
    Continue,    // the guest goes on at `next`
    Interpret,   // the instruction at `next` is the interpreter's
    Outside,     // the instruction at `next` reached memory outside the arena at `fault`
    Overrun,     // the stack reached its limit
    WroteCode,   // a store reached a stretch of the code map; the guest goes on at `next`
    Stopped,     // a host function called from the unit ended the call of block code
};


// The rule of a one-step integrator whose work a unit does itself in place of its call
// (see RegisterStepRule).
enum class StepRule : uint8_t { None, Euler, Trapezoid };
// Its argument slots above the return address: the array's five (number, type, bytes per
// row, byte size, data), then x and h, a double each.
constexpr uint32_t kStepArgumentBytes = 36;

// A system function whose call through the trampoline a unit compiles in place: one that
// does nothing while a word and a byte are both zero (see SkipWhileClear), one whose
// result is read in place (`readAt` not 0; see FastForm and ReadInPlace), a one-step
// integrator (`rule` not None) whose state must hold at least `stateBytes`, the short
// way that keeps the record (`recorded`; see QuickRecord), whose stores the unit makes
// itself while the record is armed, or a test of a real for no value (`noValueTest`; see
// RegisterNoValueTest).
struct CompiledCall {
    const int32_t* word = nullptr;
    const uint8_t* byte = nullptr;
    uint32_t argBytes = 0;       // at least 1, as the ordinary way checks them
    uint32_t addressSlots = 0;   // bit k: the k-th 4-byte argument slot holds an address
    bool setsEax = false;
    int32_t eax = 0;
    uint8_t readAt = 0;
    uint16_t readField = 0;
    int32_t readAdd = 0;
    int32_t readNone = 0;
    StepRule rule = StepRule::None;
    uint32_t stateBytes = 0;
    bool recorded = false;
    bool noValueTest = false;
};

// The arena and stack the translated code checks against.
struct GuestBounds {
    uint32_t lo, span;         // the arena: [lo, lo + span]
    uint32_t stackLo, stackHi; // the machine stack: [stackLo, stackHi)
    uint32_t hostLo, hostSpan; // the host-call stretch
    // No decoded code lies in the machine stack: a store into a frame the unit's own
    // `enter` made there needs no look at the code map. The machine drops every unit
    // made on this promise when it decodes code in the stack.
    bool stackFree;
    // The host-call address of block code's system-call trampoline (0: none): a call that
    // reaches it tries the function's fast forms first.
    uint32_t trampoline;
    // For calls through the trampoline that the unit compiles in place: the machine's
    // registers when the unit is made (a guess at what they hold inside it, checked where
    // the unit relies on it), the function bound at a host-call address whose call it
    // compiles in place (null: none), and the trampoline's three words.
    const uint32_t* registers = nullptr;
    bool (*compiledAt)(uint32_t address, CompiledCall& out) = nullptr;
    uint32_t* kept[3] = {};
    // The record a short way keeps (see QuickRecord; null: none), and the machine's
    // instruction count that arms it.
    const QuickRecord* quickRecord = nullptr;
    const uint64_t* executed = nullptr;
};

// What a unit called at Unit::FromRun answers where the guest returned to the host (no UnitExit).
constexpr uint32_t kBackToRun = 0xFFFFFFFF;

class Unit {
public:
    UnitExit Run(UnitState& s) const {
        using Fn = uint32_t (*)(UnitState*);
        return static_cast<UnitExit>(reinterpret_cast<Fn>(const_cast<void*>(code_))(&s));
    }
    // Whether the guest bytes the unit was made from are still there.
    bool SameCode() const;
    uint32_t Entry() const { return entry_; }
    // Where Run calls: a function of the UnitState* that answers the UnitExit.
    const void* Code() const { return code_; }
    // Where a unit that goes on in this one jumps: past the prologue, the guest state in
    // host registers.
    const void* Body() const { return static_cast<const uint8_t*>(code_) + body_; }
    // Where a run of entries (EntryRun) calls: the guest registers in R8..R15 (EAX first),
    // RDI the UnitState, the flags in the record, and below the caller's stack, under the
    // return address, the six words the unit's way out pops into RBX, RBP and R12..R15
    // (RBX's highest). The unit saves nothing of the caller's, and ends as Run's call does
    // but where the guest returns to the host with an empty x87 stack while the record's
    // `fromRun` is set: then it comes back with EAX kBackToRun, the guest registers still in
    // R8..R15 and its instruction count in RBX, nothing of them stored and nothing popped.
    const void* FromRun() const { return static_cast<const uint8_t*>(code_) + fromRun_; }
    // Whether the unit reads the guest flags before it writes them (else `flags` is not read).
    bool ReadsFlags() const { return readsFlags_; }
    size_t Instructions() const { return instructions_; }
    // The guest stretches the unit covers: (address, bytes).
    const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& Stretches() const { return stretches_; }
    uint64_t seen = 0;   // the code epoch in which its bytes were last found unchanged

    // A unit made for runs of entries (see TranslateForRuns): called at FromRun alone, with
    // a context whose first ContextReach() bytes lie in the arena above the machine stack.
    bool ForRuns() const { return forRuns_; }
    uint32_t ContextReach() const { return contextReach_; }
    // Of a handler's unit: the unit made from the same code for runs, once asked for (null
    // where none could be made), with the entry (address and message), globals base and stack
    // top it was made for.
    struct ForRunsMade {
        std::unique_ptr<Unit> unit;
        uint32_t entry = 0, message = 0, globals = 0, stackTop = 0;
    };
    std::unique_ptr<ForRunsMade> forRuns;
    // Of a unit made for runs: the calls it left early (not by its return to the run); past a
    // few dozen, runs call the handler's own unit instead (Machine::RunCode).
    uint32_t leftEarly = 0;

private:
    friend std::unique_ptr<Unit> Translate(uint32_t, const GuestBounds&, HostCodeSpace&);
    friend class RunUnitMaker;
    // Keeps the guest bytes of `spans` (from, to), joined into stretches, to be compared in
    // later epochs.
    void KeepStretches(std::vector<std::pair<uint32_t, uint32_t>> spans);
    bool forRuns_ = false;
    uint32_t contextReach_ = 0;
    const void* code_ = nullptr;   // in the machine's code space
    size_t body_ = 0;
    size_t fromRun_ = 0;
    uint32_t entry_ = 0;
    bool readsFlags_ = true;
    size_t instructions_ = 0;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> stretches_;
};

// The unit that starts at `entry`, its host code placed in `space`, or null when its first
// instruction is not translated.
std::unique_ptr<Unit> Translate(uint32_t entry, const GuestBounds& bounds, HostCodeSpace& space);

}  // namespace machine
