// machine/TranslatorUnit.h
#pragma once
// The pieces a translated unit is made from, shared by the translator's files: the guest
// instructions as the unit sees them, the loops that keep reals in host registers, the exits
// and the emitter, with the planning steps that come before it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "machine/Decoder.h"
#include "machine/Translator.h"

namespace machine::translation {

constexpr size_t kMaxUnitInstructions = 2048;
constexpr int kDepthUnknown = -1;
constexpr int64_t kFrameUnknown = -1, kFrameUnseen = -2;

// Host condition numbers used by the checks.
constexpr uint8_t kCcB = 0x2, kCcE = 0x4, kCcNE = 0x5, kCcA = 0x7;

inline const uint8_t* TranslatorHost(uint32_t a) { return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(a)); }
inline int G(int reg) { return R8 + reg; }   // the host register of a guest register

// The bytes pushed eax; wait; fnstsw ax; sahf; pop eax that follow a compare in the
// templates: the unit runs them as one step with the compare.
constexpr uint8_t kTranslatorToFlags[] = {0x50, 0x9B, 0xDF, 0xE0, 0x9E, 0x58};

// How the unit handles an instruction.
enum class Form : uint8_t { Plain, CompareFlags, Interpret };

struct Ins {
    uint32_t addr = 0;
    Op op;
    uint32_t len = 0;          // bytes, with the flags sequence of CompareFlags
    uint32_t count = 1;        // guest instructions it stands for
    Form form = Form::Plain;
    int depthIn = kDepthUnknown;
    int depthOut = kDepthUnknown;
    bool ends = false;         // no fall-through (jmp, ret, indirect, interpret)
    bool hasTarget = false;    // a direct branch target (jcc, jmp, call)
    uint32_t target = 0;
    bool liveIn = false, liveOut = false;
    int resultDepth = 0;       // after a call that goes on in the unit: the x87 depth, with the reals it returns
    int64_t frame = kFrameUnknown;   // the size of the frame EBP is known to head, on arrival
    size_t label = 0;
    // In a loop that keeps reals in host registers (see KeptLoop): the loop it heads, where
    // its kept copy places it, and the kept real its x87 memory operand names.
    int headOf = -1;
    size_t keptLabel = 0;
    int keptSlot = -1;
    // A call of a system function through the trampoline, compiled in place (see
    // ResolveCompiled): made while the register `guessReg` holds `guess`, the trampoline's
    // field at `trampolineAt` holds the trampoline and the function's field at `fieldAt`
    // holds `host`.
    bool compiled = false;
    CompiledCall call;
    uint8_t guessReg = 0;
    uint32_t guess = 0, trampolineAt = 0, fieldAt = 0, host = 0;
    // The instruction after a call of a function whose code the unit holds, reached from the
    // function's return (see Discover): the unit goes on there, as at a branch's landing.
    bool returnSite = false;
    // A return of such a function: the return sites it may go back to, each reached with
    // this return's x87 depth.
    std::vector<uint32_t> returnsTo;
};

// A loop whose reals stay in host x87 registers across its back edge. The unit emits it
// twice: the plain copy, and a kept copy in which x87 operands naming a kept location use
// the register beneath the guest's x87 stack, and every store to it still writes memory.
// The plain copy's header enters the kept copy when every kept location holds a double
// that a register keeps exactly (see EmitSwitch); the kept copy leaves for the plain copy
// of the same instruction wherever that may stop being so, or the loop is left.
struct KeptPlace {
    uint8_t base;   // never written inside the loop (kNoReg: an absolute address)
    int32_t disp;
};
// A store the loop's code cannot tell apart from a kept location by its operands: its
// address does not change inside the loop, so it is compared once, on entering the kept copy.
struct AliasCheck {
    Op at;          // base, index, scale and disp of the store's address
    uint32_t n;     // bytes stored
    size_t slot;
};
struct KeptLoop {
    size_t header = 0;
    uint32_t from = 0, to = 0;        // the loop's addresses: header to back edge
    std::vector<bool> in;             // the instructions of the kept copy
    std::vector<KeptPlace> places;    // by slot: slot s lies s registers below the guest's stack
    std::vector<AliasCheck> checks;
};
constexpr size_t kMaxKept = 3;
// The guest's x87 depth plus the kept reals stay within what the unit's loads allow.
constexpr int kX87Room = 7;
// The reals a direct call keeps for the guest in spill[1..], beneath room for its result.
constexpr int kMaxHeld = 6;
// The most room one check at a run of pushes finds for it (see PlanPushes).
constexpr uint32_t kMaxRunRoom = 4096;
// The most bytes a call to the pop of a constant's address passes over (a double's 8).
constexpr uint32_t kMaxCallOver = 8;

// The guest registers a unit's code may read and may write, a bit each (TranslatorRegisters.cpp).
struct UnitRegisters {
    uint32_t read = 0xFF, written = 0xFF;   // `read` holds `written`
};
UnitRegisters RegistersUsed(const std::vector<Ins>& ins);

struct Stub {
    std::vector<size_t> jumps;   // rel32 positions that lead here
    UnitExit kind;
    uint32_t next;
    bool nextInEcx = false;      // next comes from ECX
    bool saveFault = false;      // the faulting address is in ESI
    bool faultInEcx = false;     // less the arena's start, in ECX (ESI not set)
    int depth = 0;
    bool storeKept = false;      // the guest flags wait in AH/AL: back into the flags, then the record
    uint64_t pending = 0;        // instructions run and not yet counted when it is taken
    bool storeFlags = false;     // the guest flags, in the host flags only, go to the record first
    bool raxFree = false;        // and RAX may be lost on the way (see raxFree_)
    size_t label = kNoLabel;     // where it goes on inside the unit (an instruction index)
    bool keptLabel = false;      // the label of the kept copy
    int kept = 0;                // kept reals beneath the guest's x87 stack, dropped first
    static constexpr size_t kNoLabel = SIZE_MAX;
};

class Emitter {
public:
    // `ofLive`: by instruction, whether OF can be read after it (SplitLiveness).
    Emitter(const GuestBounds& b, std::vector<Ins>& ins, const std::vector<KeptLoop>& loops, std::vector<bool> ofLive)
        : b_(b), ins_(ins), loops_(loops), ofLive_(std::move(ofLive)) {}
    std::vector<uint8_t> Emit();
    size_t Body() const { return body_; }
    size_t FromRun() const { return fromRun_; }

private:
    // Registers and operands.
    void MovRR32(int dst, int src) { a_.Rex(false, src, 0, dst); a_.B(0x89); a_.RegReg(src, dst); }
    void LoadAddress(int dst, const Op& op);       // the guest address of a memory operand
    void LoadEsi(const Op& op) { LoadAddress(RSI, op); }
    void SaveFlags() { a_.B({0x9F, 0x0F, 0x90, 0xC0}); }       // lahf; seto al
    void RestoreFlags() { a_.B({0x04, 0x7F, 0x9E}); }          // add al, 0x7f; sahf
    // The record's flags (see RecordFlags) into the host flags and back, RAX kept.
    void PopFlags() {                                           // push rax; movzx eax, word [rdi + flags]
        a_.B({0x50, 0x0F, 0xB7});
        AtRdi(RAX, offsetof(UnitState, flags));
        RestoreFlags();
        a_.B(0x58);                                             // pop rax
    }
    void FlagsToRecord(bool raxFree = false) {                 // push rax; lahf; seto al
        if (!raxFree) a_.B(0x50);
        SaveFlags();
        KeptToRecord();
        if (!raxFree) a_.B(0x58);                               // pop rax
    }
    // The flags SaveFlags kept in AX are the record's form already.
    void KeptToRecord() {                                       // mov [rdi + flags], ax
        a_.B({0x66, 0x89});
        AtRdi(RAX, offsetof(UnitState, flags));
    }
    // The ModRM of [rdi + offset] with `reg`, and the displacement: a byte's where it reaches.
    void AtRdi(int reg, size_t offset) {
        const auto r = static_cast<uint8_t>((reg & 7) << 3 | 7);
        if (offset < 128) {
            a_.B({static_cast<uint8_t>(0x40 | r), static_cast<uint8_t>(offset)});
        } else {
            a_.B(static_cast<uint8_t>(0x80 | r));
            a_.D32(static_cast<uint32_t>(offset));
        }
    }
    // The guest flags live in the host flags, in the state record, or in both. Units begin,
    // link, call host functions and end with them in the record; an instruction that
    // writes them leaves them in the host flags only, from where they are stored once,
    // before anything changes the host flags while they can still be read.
    void StoreFlags();
    void LoadFlags(const Ins& i);                    // before an instruction that reads them
    bool Guard(bool live, bool readsNext);   // before a check; true: keep them in AH/AL
    void Wrote() { fHost_ = true; fMem_ = false; }
    void Count();
    // Checks: ESI holds the guest address.
    // `live`: whether the guest flags must outlive the check.
    void NeedEsi(uint32_t n, const Ins& i, bool live);
    void NeedOperand(uint32_t n, const Ins& i, bool live);
    bool InOwnFrame(const Ins& i) const;
    bool StackInArenaWithoutCode() const;
    bool AddressedDirectly(const Ins& i) const;
    void StackSlot(const Ins& i, bool live, int depth);   // ESI = ESP - 4, checked for a push
    // A push whose slot a check before it found inside the stack: stored at ESP - 4 unchecked
    // by the next PushValue or PushImm.
    // Such a run of pushes (see PlanPushes) has its room checked once, at its first.
    bool Unchecked(const Ins& i);
    void PlanPushes(const std::vector<size_t>& order, const std::vector<bool>& landing);
    void StackRoom(const Ins& i, uint32_t bytes);
    void PushValue(int reg);                   // [ESI] = reg, ESP = ESI
    void PushImm(uint32_t v);
    // A push that a check before it found room for stores below ESP and moves it, without
    // ESI (set by Unchecked).
    bool atEsp_ = false;
    // Pushes of registers and immediates one after another in such a run store at their
    // slots below ESP and move it once, at the last (see PlanPushes): none of them can
    // leave the unit, so nothing sees ESP between them. `deferred_`: the bytes stored below
    // ESP so far; `joinNext_`: the push being emitted is followed by one more.
    std::vector<bool> joined_;           // by instruction: its push and the next move ESP together
    uint32_t deferred_ = 0;
    bool joinNext_ = false;
    uint8_t SlotBelowEsp() const { return static_cast<uint8_t>(0u - 4u - deferred_); }   // disp8 of the next slot
    void PushedAtEsp() {
        atEsp_ = false;
        if (joinNext_) {
            deferred_ += 4;
            return;
        }
        a_.B({0x45, 0x8D, 0x64, 0x24, SlotBelowEsp()});   // lea r12d, [r12 - 4 - deferred]
        deferred_ = 0;
    }
    void PopEcx(const Ins& i, bool live);
    void PopEcxFromFrame();
    bool ReturnsFromFrame(const Ins& i) const;
    void PlanReturns(const std::vector<size_t>& order, const std::vector<bool>& landing);
    // Accesses through one base register in straight code, the register unchanged between
    // them: the first checks the stretch they all reach at once (see GroupRoom), the others
    // need no check of their own.
    void PlanGroups(const std::vector<size_t>& order, const std::vector<bool>& landing);
    // A real stored into the unit's frame and loaded straight back (the compiler's temporary):
    // the store keeps it on the x87 stack, and the load only checks that the register holds
    // what memory does, loading it where it does not (see TranslatorReload.cpp).
    void PlanReloads(const std::vector<size_t>& order, const std::vector<bool>& landing);
    void ReloadChecked(const Ins& i);
    std::vector<bool> keepsStored_;      // by instruction: an fstp whose load follows (fst instead)
    std::vector<bool> reloads_;          // by instruction: that load
    void GroupRoom(const Ins& i);
    // `offsetInEcx`: ECX still holds the stored address less the arena's start, as the
    // arena check before the store left it.
    void MapCheck(const Ins& i, uint32_t next, bool nextInEcx, bool offsetInEcx = false);
    // Memory forms: opcode bytes with [rsi] and a register field.
    void AtRsi(std::initializer_list<uint8_t> prefix, std::initializer_list<uint8_t> op, int reg, bool w = false);
    // The same with the guest operand `at`: [rsi], or where `direct_` [base + disp] reckoned
    // 32 bits wide (0x67), as the guest reckons it.
    void AtOperand(std::initializer_list<uint8_t> prefix, std::initializer_list<uint8_t> op, int reg, const Op& at);
    bool direct_ = false;   // the instruction being emitted addresses its operand directly
    void Exit(UnitExit kind, uint32_t next, int depth, bool nextInEcx = false) {
        StoreFlags();
        const size_t at = a_.Jmp32();
        Stub& s = NewStub(kind, next, depth);
        s.nextInEcx = nextInEcx;
        s.jumps.push_back(at);
    }
    Stub& NewStub(UnitExit kind, uint32_t next, int depth) {
        stubs_.push_back(Stub{});
        Stub& s = stubs_.back();
        s.kind = kind;
        s.next = next;
        s.depth = depth;
        s.pending = pending_;
        s.kept = loop_ ? static_cast<int>(loop_->places.size()) : 0;
        return s;
    }
    void JumpTo(uint32_t target, int depth, int cc = -1);   // a branch to a label or an exit
    void CallTarget(const Ins& i, uint32_t after);          // a call through ECX
    // The fast forms of a system function (see FastForm and there).
    void SetAfter(uint32_t after, int results, int held);
    void FindForm(std::vector<size_t>& no);
    void KeepForTrampoline();
    void ArgumentsInArena(uint8_t field, std::vector<size_t>& no);
    void ReturnAsFromHost();
    void ReadInPlace(std::vector<size_t>& done);
    void Skip(std::vector<size_t>& done);
    void Quick(std::vector<size_t>& done, bool recordedWay = true);
    void QuickRecorded();
    void EmitRecordedWays();
    // The first two arguments of a call whose record the unit may store in place, where the
    // pushes of its run give them as constants (see PlanPushes), and the guest register the
    // third was pushed from, where the run writes it no more before the call (-1: none).
    struct PushedWords {
        bool firstKnown = false, secondKnown = false;
        uint32_t first = 0, second = 0;
        int thirdReg = -1;
    };
    // What the statement whose call made ready_ true stored that the next one may store again:
    // its second argument (where a constant) and the register its third came from (while
    // straight code writes it no more). The pointer and the copied word are the same while
    // no host code runs. `statement`: that statement's call is the last of the record's calls
    // made in place along straight code, so that while armedKnown_ holds its stores outside
    // the arena hold too.
    struct StatementStored {
        bool secondKnown = false;
        uint32_t second = 0;
        int thirdReg = -1;
        bool statement = false;
    };
    StatementStored stored_;
    void RecordStores(uint8_t argAt, std::vector<size_t>& no, std::vector<size_t>& made, const PushedWords& pushed,
                      const StatementStored* before = nullptr, bool armedKnown = false, bool ready = false,
                      bool wordKnown = false);
    // The pushed words of a debugged statement's call that may be made in place (outside a kept
    // loop, with no reals held); null for any other call.
    const PushedWords* RecordedCallWords(const Ins& i) const;
    bool StatementCall(const Ins& i) const;
    bool RecordCall(const Ins& i) const;
    // A recorded call whose way in place reads none of its arguments back from the stack.
    bool RecordReadsNoSlot(const Ins& i, const PushedWords& pushed) const;
    void MoveRecordToRax();
    void ArmedForCountAndEdi(std::vector<size_t>& no);
    // RecordStores' look at whether the record in RAX is armed for the unit's state.
    void ArmedForState(std::vector<size_t>& no, bool armedKnown, bool ready);
    // A push left out until something looks (TranslatorDeferred.cpp).
    void PlanDeferredPushes(const std::vector<size_t>& order, const std::vector<bool>& landing);
    void DeferPush(const PushedWords& pushed, std::vector<size_t>& no, bool armedKnown, bool ready);
    void TakeBackDeferredPush(std::vector<size_t>& made);
    void MakeDeferredPushCall(const Ins& i);
    std::vector<size_t> deferredPush_;   // by instruction: at such a push, its pop (SIZE_MAX: none)
    std::vector<bool> deferredCall_;     // by instruction: the call between them
    std::vector<bool> deferredPop_;      // by instruction: the pop
    void DirectCall(const Ins& i, uint32_t after, std::vector<size_t>& done, std::vector<size_t>& ordinary);
    void CompiledInPlace(const Ins& i, uint32_t after, std::vector<size_t>& ordinary);
    void StepOperands(const CompiledCall& g, std::vector<size_t>& ordinary);
    void StepReal(int reg, uint8_t at);
    void StepInPlace(const CompiledCall& g);
    void EmitOrdinaryWays();
    // The unit keeps in R8..R15 only the guest registers it may use (regs_): its entry loads
    // regs_.read, and the record holds the others; its ways out store regs_.written.
    void StoreGuest();                                      // R8..R15 into the state record
    void LoadGuest();                                       // and back
    // A bit per guest register; stores only those the unit may have written. `recordInRax`:
    // the record's address is in RAX already.
    void MoveGuest(uint8_t opcode, uint32_t registers = 0xFF, bool recordInRax = false);
    // Before going on in another unit, which finds every guest register in R8..R15 and the
    // record holding the ones it does not write: the ones this unit wrote into the record,
    // the ones it never loaded out of it.
    void BeforeLink();
    UnitRegisters regs_;
    void One(Ins& i);
    void EmitStubs();
    void ReturnExit(int depth);   // a ret's way out of the unit, ECX the return address
    // Emits the instructions `order` names (ascending addresses), `landing` marking where
    // branches land; into the kept copy of `loop_` when it is set.
    void Copy(const std::vector<size_t>& order, const std::vector<bool>& landing);
    void EmitSwitch(const KeptLoop& loop);             // at the plain copy's loop header
    void Leave(size_t k, int depth, int cc);           // from the kept copy to the plain one
    void DropKept(int depth, int kept);                // pops the kept reals beneath `depth`
    void KeptStore(const Ins& i);                      // after a store to a kept location
    void Label(size_t rel, size_t k, bool kept) { labelJumps_.push_back({rel, k, kept}); }

    const GuestBounds& b_;
    std::vector<Ins>& ins_;
    const std::vector<KeptLoop>& loops_;
    const KeptLoop* loop_ = nullptr;    // the loop whose kept copy is being emitted
    std::map<uint32_t, size_t> at_;   // guest address -> index in ins_
    struct LabelJump {
        size_t rel, k;
        bool kept;
    };
    std::vector<LabelJump> labelJumps_;
    std::vector<Stub> stubs_;
    // Calls that may be a short way's armed record (see QuickRecorded): the jump to its
    // stores after the unit's body, where the call goes on when they may not be made, and
    // where it is over when they are (set once the call is emitted).
    struct RecordedWay {
        size_t in, resume, done;
    };
    std::vector<RecordedWay> recorded_;
    bool recordedOpen_ = false;   // the last of them waits for its `done`
    void EmitRecordedWay(const RecordedWay& way);
    HostAsm a_;
    bool fHost_ = false, fMem_ = true;   // where the guest flags are
    std::vector<bool> ofLive_;
    bool mapChecked_ = false;            // the instruction being emitted checked the code map
    bool leaveOpen_ = false;             // the leave just emitted left ESP at the saved EBP for its ret
    bool storeFirst_ = false;            // the branch being emitted stores the flags in line (see Jcc)
    // Nothing after the branch being emitted reads what RAX holds (see raxKept_): the flags go
    // to the record through AX without keeping it.
    bool raxFree_ = false;
    std::vector<bool> unchecked_;        // by instruction: a push of a run checked at its first
    std::vector<uint32_t> room_;         // by instruction: at a run's first, the bytes it pushes
    std::vector<uint32_t> runBytes_;     // by instruction: the bytes its run pushes up to it
    std::vector<PushedWords> pushedWords_;   // by instruction: a recorded call's constant arguments
    // By instruction: a call compiled in place whose return address slot the pushes after it
    // in its run store into before anything can see the slot (the call in place leaves it).
    std::vector<bool> slotOverwritten_;
    // By instruction: a call compiled in place whose store of the trampoline's return word
    // the next such call in its run makes again, with nothing between that leaves the unit
    // or runs host code; that call's ordinary way stores the word first (`retBefore_`, the
    // return address of the call before, else 0).
    std::vector<bool> retOverwritten_;
    std::vector<uint32_t> retBefore_;
    // By instruction: a push of a constant or of EBP, or a call compiled in place's store of
    // its return address, that a later push of its run stores over with nothing between that
    // reads the slot or leaves the unit but the ordinary ways of calls compiled in place. The
    // straight way leaves the store out; each such call up to the push (a call's ordinary way
    // may leave before its own push) owes it (`owed_`, by call), and its ordinary way makes it
    // first. Not in a kept copy of a loop, whose ways out differ.
    struct OwedStore {
        int32_t disp;    // the slot, from ESP at the call
        uint32_t word;   // the constant, where `reg` is -1
        int reg;         // else the guest register pushed, which holds the same at the call
    };
    std::vector<bool> elided_;
    std::vector<std::vector<OwedStore>> owed_;
    bool skipStore_ = false;             // the push being emitted leaves out its store
    // By instruction: the `lea eax` before a call compiled in place whose value nothing on the
    // straight way reads: EAX is written again before anything reads it or the unit can be
    // left, but by the call's ordinary way, which computes it first.
    std::vector<bool> deadLea_;
    std::vector<size_t> leaBefore_;      // by call: the index of such a lea before it (SIZE_MAX: none)
    void PlanDeadLeas(const std::vector<size_t>& order, const std::vector<bool>& landing);
    // RAX holds the trampoline's first kept word's address, as the last call compiled in
    // place left it, and nothing since has used RAX.
    bool raxKept_ = false;
    std::vector<bool> framedReturn_;     // by instruction: a ret whose slot needs no check (see ReturnsFromFrame)
    struct AccessGroup {
        int32_t from = 0;      // the lowest displacement
        uint32_t bytes = 0;    // from there to the end of the highest access; 0: not a group's first
        bool member = false;   // an access of a group whose first checked the stretch
    };
    std::vector<AccessGroup> groups_;    // by instruction
    bool nextReads_ = false;             // the instruction after it reads the flags
    uint64_t pending_ = 0;
    // The ordinary ways of the calls compiled in place, emitted after the unit's code: where
    // the checks jump (`ordinary`), the call's instructions not yet counted there and where
    // the code that compiles it in place goes on (`join`, with `inPlacePending` not counted).
    struct OrdinaryWay {
        size_t k;
        uint32_t after;
        uint64_t pending, inPlacePending;
        size_t join;
        std::vector<size_t> ordinary;
        // What the straight way left out and the ordinary way makes first: the lea before
        // the call (SIZE_MAX: none), the stores the call owes (see elided_) and the return
        // word of the call before (see retBefore_). Kept here: each copy of the unit plans
        // its own, and the ordinary ways are emitted after the last copy.
        size_t lea = SIZE_MAX;
        std::vector<OwedStore> owed;
        uint32_t retBefore = 0;
        bool leaves = false;   // a statement's call (see StatementCall)
        bool pushesOrPops = false;   // a call that pushes or pops the record's stack (see RecordCall)
        bool takesBack = false;      // a call or pop after a push that may have been left out (see PlanDeferredPushes)
    };
    std::vector<OrdinaryWay> ordinaryWays_;
    bool ordinaryOnly_ = false;          // One emits a call's ordinary way alone
    // What a call compiled in place found, while it holds: along straight code after it (its
    // ordinary way leaves the unit) that runs no host code and writes no `reg`, the guessed
    // register still holds `guess`, and where `keptSame` the trampoline's words (outside the
    // arena) hold ESI and EDI. Where that code writes no memory outside the stack either, the
    // trampoline's field holds the trampoline and the switches `word` and `byte` (where not
    // null) are clear; after a store elsewhere, or a push or pop of the record's stack, which
    // may store anywhere in the arena, they do not (`fieldHolds` false). After a debugged
    // statement's call, whose way in place stores nothing into the arena, the function's
    // field at `fieldAt` (not 0, apart from the stack) holds `host` too.
    struct Known {
        bool valid = false;
        uint8_t reg = 0;
        uint32_t guess = 0, trampolineAt = 0;
        const int32_t* word = nullptr;
        const uint8_t* byte = nullptr;
        bool keptSame = false;
        bool fieldHolds = true;
        uint32_t fieldAt = 0, host = 0;
    };
    Known known_;
    bool madeKnown_ = false;             // the instruction just emitted set known_
    // The record is armed for the unit's state: along straight code after a debugged
    // statement's call made in place (see StatementCall) that runs no host code, writes
    // neither EDI nor memory outside the stack, the count, EDI and the context's word are
    // as its checks found them.
    bool ready_ = false;
    bool madeReady_ = false;             // the instruction just emitted set ready_
    // Weaker: along straight code after such a call that runs no host code and writes no EDI,
    // but may store anywhere, the count and EDI are as its checks found them; the context's
    // word is looked at again.
    bool armedKnown_ = false;
    // Between the two: the count, EDI and the context's word are as the checks found them,
    // but no statement's stores are known to hold: after a push or pop of the record's stack
    // made in place, which stores apart from the word (see QuickRecord). Holds where ready_
    // holds, and no longer.
    bool wordKnown_ = false;
    std::vector<int> targets_;           // by instruction: the direct branches to it
    // What holds where forward branches of the plain copy land (see ready_): met by as many
    // branches as land there (`count`), it holds there as it held at all of them and, where
    // code falls through, before. Not where the kept copy of a loop may come (`spoiled_`).
    struct LandState {
        int count = 0;
        bool ready = true, armedKnown = true;
        StatementStored stored;
        Known known;
    };
    std::vector<LandState> landIn_;
    std::vector<bool> spoiled_;
    std::vector<size_t> jumpsOut_;       // the labels the instruction being emitted jumps to
    void MeetAt(LandState& at) const;    // what holds now, met into `at`
    bool KeepsReady(const Ins& i) const;
    std::vector<bool> inLoop_;           // by instruction: in the kept copy of a loop
    bool KeepsKnown(const Ins& i) const;
    size_t exit_ = 0;
    size_t body_ = 0;
    size_t fromRun_ = 0;
    // The entry a run of entries (EntryRun) calls: every guest register in its host register,
    // as a unit that goes on in this one finds them, and no host register saved: the common
    // exit's pops find the caller's own words below its stack.
    void EmitFromRun();
    std::vector<size_t> toExit_;   // rel32 positions that lead to the common exit
    // ECX: the guest address; goes on in its unit when linked. `host`: where an address that
    // is the host's return leaves (a rel32 for the caller to bind); else it falls through.
    void LinkLookup(size_t* host = nullptr);
    void ReturnToSites(const Ins& i);
    std::vector<size_t> toRun_;    // rel32 positions of returns to the host that go back to a run
};

// Planning (TranslatorPlan.cpp).
bool TranslatorTranslated(const Op& op, int depth);
int DepthAfter(const Ins& i);
int ResultDepth(uint32_t addr, const GuestBounds& b);
bool Pushes(const Ins& i);
uint32_t OperandBytes(const Ins& i);
bool FollowBase(const Ins& i, std::array<int64_t, 8>& offset, std::array<bool, 8>& known);
std::vector<Ins> Discover(uint32_t entry, const GuestBounds& b);
uint32_t RegistersWritten(const Op& op);
void Frames(std::vector<Ins>& ins);
void ResolveCompiled(std::vector<Ins>& ins, const GuestBounds& b);
void Liveness(std::vector<Ins>& ins);
std::vector<bool> SplitLiveness(std::vector<Ins>& ins);
bool Stores(const Ins& i, Op& at, uint32_t& n);
bool Meet(uint32_t a, uint32_t n, uint32_t b, uint32_t m);
std::vector<int64_t> StackOffsets(const std::vector<Ins>& ins, const KeptLoop& loop,
                                  const std::map<uint32_t, size_t>& at);
bool RealOperand(OpKind kind);
std::vector<KeptLoop> KeptLoops(std::vector<Ins>& ins);

// The guest flags (TranslatorFlags.cpp).
bool ReadsFlags(const Ins& i);
bool WritesFlags(const Ins& i);
bool WritesAny(const Ins& i);

// Emitting (TranslatorEmit.cpp).
void ComparePrecisionWith64Bits(HostAsm& a);
void CheckPlain(HostAsm& a);

}  // namespace machine::translation
