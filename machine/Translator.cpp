// machine/Translator.cpp
#include "machine/Translator.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include "machine/Decoder.h"
#include "machine/GuestCodeRead.h"
#include "machine/PerfMap.h"

namespace machine {
namespace {

constexpr size_t kMaxUnitInstructions = 512;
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

bool TranslatorTranslated(const Op& op, int depth) {
    switch (op.kind) {
    case OpKind::MovRR: case OpKind::MovRM: case OpKind::MovMR: case OpKind::MovRI: case OpKind::MovMI:
    case OpKind::MovM16R: case OpKind::MovR16R:
    case OpKind::MovzxRR16: case OpKind::MovzxRM16: case OpKind::MovsxRR16: case OpKind::MovsxRM16:
    case OpKind::MovzxRM8: case OpKind::Lea:
    case OpKind::AddRR: case OpKind::AddRM: case OpKind::AddRI: case OpKind::AddMI:
    case OpKind::SubRR: case OpKind::SubRM: case OpKind::SubRI: case OpKind::SubMI:
    case OpKind::CmpRR: case OpKind::CmpRM: case OpKind::CmpMR: case OpKind::CmpRI: case OpKind::CmpMI:
    case OpKind::NegR: case OpKind::NegM: case OpKind::ShlRI: case OpKind::ShlMI:
    case OpKind::DecR16: case OpKind::DecM16:
    case OpKind::PushR: case OpKind::PushI: case OpKind::PushM: case OpKind::PopR:
    case OpKind::CallRel: case OpKind::CallR: case OpKind::CallM: case OpKind::Ret:
    case OpKind::Leave: case OpKind::Enter:
    case OpKind::JmpRel: case OpKind::JmpR: case OpKind::JmpM: case OpKind::Jcc:
    case OpKind::Sahf: case OpKind::Wait: case OpKind::CallPop:
        return true;
    case OpKind::MovzxRR8: return op.rm < 4;
    case OpKind::SetccR8: return op.reg < 4;
    case OpKind::SetccM8: return true;
    case OpKind::Fld: case OpKind::Fild: return depth >= 0 && depth < 7;
    case OpKind::Fstp: case OpKind::FcompM: case OpKind::FicompM:
    case OpKind::FaddM: case OpKind::FmulM: case OpKind::FsubM: case OpKind::FdivM:
    case OpKind::FiaddM: case OpKind::FimulM: case OpKind::FisubM: case OpKind::FidivM:
    case OpKind::Fchs:
        return depth >= 1;
    case OpKind::FstpSt: return depth >= 1 && op.cc == 0;
    default: return false;
    }
}

int DepthAfter(const Ins& i) {
    switch (i.op.kind) {
    case OpKind::Fld: case OpKind::Fild: return i.depthIn + 1;
    case OpKind::Fstp: case OpKind::FcompM: case OpKind::FicompM: case OpKind::FstpSt: return i.depthIn - 1;
    case OpKind::CallR: case OpKind::CallM: return i.ends ? i.depthIn : i.resultDepth;
    default: return i.depthIn;
    }
}

// The reals a host function called just before `addr` is expected to leave: 1 when the
// straight code there takes ST0 before it loads anything (the compiler stores or uses a
// real result at once), else 0. Only a guess: the unit checks it when the call returns.
int ResultDepth(uint32_t addr, const GuestBounds& b) {
    constexpr int kLookAhead = 8;
    for (int n = 0; n < kLookAhead; ++n) {
        if (!(addr - b.lo <= b.span && 96 <= b.span - (addr - b.lo))) return 0;
        Op op;
        const int len = Decode(TranslatorHost(addr), addr, op);
        switch (op.kind) {
        case OpKind::Fstp: case OpKind::FstpSt: case OpKind::Fistp: case OpKind::Fchs: case OpKind::Ftst:
        case OpKind::FaddM: case OpKind::FmulM: case OpKind::FsubM: case OpKind::FdivM: case OpKind::FcompM:
        case OpKind::FiaddM: case OpKind::FimulM: case OpKind::FisubM: case OpKind::FidivM: case OpKind::FicompM:
            return 1;
        case OpKind::MovRR: case OpKind::MovRM: case OpKind::MovMR: case OpKind::MovRI: case OpKind::MovMI:
        case OpKind::AddRR: case OpKind::AddRM: case OpKind::AddRI: case OpKind::AddMI:
        case OpKind::SubRR: case OpKind::SubRM: case OpKind::SubRI: case OpKind::SubMI:
        case OpKind::PushR: case OpKind::PushI: case OpKind::PushM: case OpKind::PopR: case OpKind::Lea:
            break;
        default:
            return 0;
        }
        if (len == 0) return 0;
        addr += static_cast<uint32_t>(len);
    }
    return 0;
}

// Flags: whether an instruction reads them, and whether it writes all the ones conditions read.
bool ReadsFlags(const Ins& i) {
    switch (i.op.kind) {
    case OpKind::Jcc: case OpKind::SetccR8: case OpKind::SetccM8: case OpKind::DecR16: case OpKind::DecM16:
    case OpKind::Sahf:
        return true;
    case OpKind::ShlRI: case OpKind::ShlMI:
        return i.op.imm == 0;   // a shift by 0 keeps the flags
    default:
        return i.form == Form::CompareFlags;   // sahf keeps OF
    }
}
bool WritesFlags(const Ins& i) {
    switch (i.op.kind) {
    case OpKind::AddRR: case OpKind::AddRM: case OpKind::AddRI: case OpKind::AddMI:
    case OpKind::SubRR: case OpKind::SubRM: case OpKind::SubRI: case OpKind::SubMI:
    case OpKind::CmpRR: case OpKind::CmpRM: case OpKind::CmpMR: case OpKind::CmpRI: case OpKind::CmpMI:
    case OpKind::NegR: case OpKind::NegM:
        return true;
    case OpKind::ShlRI: case OpKind::ShlMI:
        return i.op.imm != 0;
    default:
        return false;
    }
}

// Whether an instruction leaves every flag the conditions read in the host flags (reading
// the old ones it keeps).
bool WritesAny(const Ins& i) {
    switch (i.op.kind) {
    case OpKind::Sahf: case OpKind::DecR16: case OpKind::DecM16: return true;
    default: return WritesFlags(i) || i.form == Form::CompareFlags;
    }
}

struct Stub {
    std::vector<size_t> jumps;   // rel32 positions that lead here
    UnitExit kind;
    uint32_t next;
    bool nextInEcx = false;      // next comes from ECX
    bool saveFault = false;      // the faulting address is in ESI
    int depth = 0;
    bool storeKept = false;      // the guest flags wait in AH/AL: back into the flags, then the record
    uint64_t pending = 0;        // instructions run and not yet counted when it is taken
    bool storeFlags = false;     // the guest flags, in the host flags only, go to the record first
    size_t label = kNoLabel;     // where it goes on inside the unit (an instruction index)
    bool keptLabel = false;      // the label of the kept copy
    int kept = 0;                // kept reals beneath the guest's x87 stack, dropped first
    static constexpr size_t kNoLabel = SIZE_MAX;
};

class Emitter {
public:
    Emitter(const GuestBounds& b, std::vector<Ins>& ins, const std::vector<KeptLoop>& loops)
        : b_(b), ins_(ins), loops_(loops) {}
    std::vector<uint8_t> Emit();
    size_t Body() const { return body_; }

private:
    // Registers and operands.
    void MovRR32(int dst, int src) { a_.Rex(false, src, 0, dst); a_.B(0x89); a_.RegReg(src, dst); }
    void LoadAddress(int dst, const Op& op);       // the guest address of a memory operand
    void LoadEsi(const Op& op) { LoadAddress(RSI, op); }
    void SaveFlags() { a_.B({0x9F, 0x0F, 0x90, 0xC0}); }       // lahf; seto al
    void RestoreFlags() { a_.B({0x04, 0x7F, 0x9E}); }          // add al, 0x7f; sahf
    // The record's flags (see RecordFlags) into the host flags and back, RAX kept.
    void PopFlags() {                                           // push rax; movzx eax, word [rdi + flags]
        a_.B({0x50, 0x0F, 0xB7, 0x87});
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, flags)));
        RestoreFlags();
        a_.B(0x58);                                             // pop rax
    }
    void FlagsToRecord() {                                      // push rax; lahf; seto al
        a_.B(0x50);
        SaveFlags();
        KeptToRecord();
        a_.B(0x58);                                             // pop rax
    }
    // The flags SaveFlags kept in AX are the record's form already.
    void KeptToRecord() {                                       // mov [rdi + flags], ax
        a_.B({0x66, 0x89, 0x87});
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, flags)));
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
    void Quick(std::vector<size_t>& done);
    void QuickRecorded();
    void EmitRecordedWays();
    // The first two arguments of a call whose record the unit may store in place, where the
    // pushes of its run give them as constants (see PlanPushes).
    struct PushedWords {
        bool firstKnown = false, secondKnown = false;
        uint32_t first = 0, second = 0;
    };
    void RecordStores(uint8_t argAt, std::vector<size_t>& no, std::vector<size_t>& made,
                      const PushedWords& pushed);
    void MoveRecordToRax();
    void DirectCall(const Ins& i, uint32_t after, std::vector<size_t>& done, std::vector<size_t>& ordinary);
    void CompiledInPlace(const Ins& i, uint32_t after, std::vector<size_t>& ordinary);
    void StepOperands(const CompiledCall& g, std::vector<size_t>& ordinary);
    void StepReal(int reg, uint8_t at);
    void StepInPlace(const CompiledCall& g);
    void EmitOrdinaryWays();
    void StoreGuest();                                      // R8..R15 into the state record
    void LoadGuest();                                       // and back
    void MoveGuest(uint8_t opcode, uint32_t registers = 0xFF);   // a bit per guest register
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
    bool mapChecked_ = false;            // the instruction being emitted checked the code map
    bool leaveOpen_ = false;             // the leave just emitted left ESP at the saved EBP for its ret
    bool storeFirst_ = false;            // the branch being emitted stores the flags in line (see Jcc)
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
    // By instruction: a push of a constant, or a call compiled in place's store of its return
    // address, that a later push of its run stores over with nothing between that reads the
    // slot or leaves the unit but the ordinary ways of calls compiled in place. The straight
    // way leaves the store out; each such call up to the push (a call's ordinary way may
    // leave before its own push) owes it (`owed_`, by call: the slot as a displacement from
    // ESP at the call, and the word), and its ordinary way makes it first. Not in a kept
    // copy of a loop, whose ways out differ.
    std::vector<bool> elided_;
    std::vector<std::vector<std::pair<int32_t, uint32_t>>> owed_;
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
        std::vector<std::pair<int32_t, uint32_t>> owed;
        uint32_t retBefore = 0;
    };
    std::vector<OrdinaryWay> ordinaryWays_;
    bool ordinaryOnly_ = false;          // One emits a call's ordinary way alone
    // What a call compiled in place found, while it holds: along straight code after it (its
    // ordinary way leaves the unit) that runs no host code, writes neither `reg` nor memory
    // outside the stack, the guessed register still holds `guess`, the trampoline's field
    // the trampoline, the switches `word` and `byte` (where not null) are clear, and where
    // `keptSame` the trampoline's words hold ESI and EDI.
    struct Known {
        bool valid = false;
        uint8_t reg = 0;
        uint32_t guess = 0, trampolineAt = 0;
        const int32_t* word = nullptr;
        const uint8_t* byte = nullptr;
        bool keptSame = false;
    };
    Known known_;
    bool madeKnown_ = false;             // the instruction just emitted set known_
    std::vector<int> targets_;           // by instruction: the direct branches to it
    std::vector<bool> inLoop_;           // by instruction: in the kept copy of a loop
    bool KeepsKnown(const Ins& i) const;
    size_t exit_ = 0;
    size_t body_ = 0;
    std::vector<size_t> toExit_;   // rel32 positions that lead to the common exit
    void LinkLookup();             // ECX: the guest address; goes on in its unit when linked
};

// Looks the guest address in ECX up in the link table; when it names a unit good in this
// epoch, jumps into that unit's body (the guest flags are in the state record by then).
// Otherwise falls through with every register but RAX and RDX as it was.
void Emitter::LinkLookup() {
    // No unit starts at the host-call stretch's first address, where every outermost call
    // returns to the host: such a return leaves at once.
    size_t host = 0;
    if (b_.hostSpan != 0) {
        a_.B({0x81, 0xF9});                      // cmp ecx, hostLo
        a_.D32(b_.hostLo);
        host = a_.Jcc32(kCcE);
    }
    a_.B({0x89, 0xC8});                          // mov eax, ecx
    a_.B({0x69, 0xC0});                          // imul eax, eax, multiplier
    a_.D32(0x9E3779B1u);
    a_.B({0xC1, 0xE8, static_cast<uint8_t>(32 - kLinkBits)});   // shr eax, 32 - bits
    a_.B({0xC1, 0xE0, 0x05});                    // shl eax, 5 (entries of 32 bytes)
    a_.B({0x48, 0x03, 0x87});                    // add rax, [rdi + links]
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, links)));
    a_.B({0x3B, 0x08});                          // cmp ecx, [rax]
    const size_t miss1 = a_.Jcc32(kCcNE);
    a_.B({0x48, 0x8B, 0x97});                    // mov rdx, [rdi + epoch]; mov rdx, [rdx]
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, epoch)));
    a_.B({0x48, 0x8B, 0x12});
    a_.B({0x48, 0x3B, 0x50, 0x08});              // cmp rdx, [rax + 8]
    const size_t miss2 = a_.Jcc32(kCcNE);
    a_.B({0x48, 0x8B, 0x50, 0x18});              // mov rdx, [rax + 24]; mov [rdi + unit], rdx
    a_.B({0x48, 0x89, 0x97});
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, unit)));
    a_.B({0x48, 0x8B, 0x50, 0x10});              // mov rdx, [rax + 16]
    a_.B({0xFF, 0xE2});                          // jmp rdx
    a_.Bind(miss1, a_.Size());
    a_.Bind(miss2, a_.Size());
    if (b_.hostSpan != 0) a_.Bind(host, a_.Size());
}

void Emitter::StoreFlags() {
    if (!fHost_ || fMem_) return;
    FlagsToRecord();
    fMem_ = true;
}

void Emitter::LoadFlags(const Ins& i) {
    if (fHost_) return;
    const uint32_t flags = static_cast<uint32_t>(offsetof(UnitState, flags));
    if (i.op.kind == OpKind::DecR16 || i.op.kind == OpKind::DecM16) {
        // dec writes all the flags but CF, which it keeps
        a_.B({0x66, 0x0F, 0xBA, 0xA7});   // bt word [rdi + flags], 8
        a_.D32(flags);
        a_.B(0x08);
        return;
    }
    if (i.form == Form::CompareFlags) {
        // sahf writes all the flags but OF: OF alone, from the record's first byte (a
        // signed overflow of 0x7F + 1 when it is set)
        a_.B({0x0F, 0xB6, 0x87});   // movzx eax, byte [rdi + flags]
        a_.D32(flags);
        a_.B({0x04, 0x7F});         // add al, 0x7f
        return;
    }
    PopFlags();
    fHost_ = true;
}

bool Emitter::Guard(bool live, bool readsNext) {
    if (live && readsNext && fHost_) return true;
    if (live) StoreFlags();
    fHost_ = false;
    return false;
}

// The guest registers are the machine's own (UnitState::r points at them): RAX is free
// wherever these run.
void Emitter::StoreGuest() { MoveGuest(0x89); }
void Emitter::LoadGuest() { MoveGuest(0x8B); }

void Emitter::MoveGuest(uint8_t opcode, uint32_t registers) {
    static_assert(offsetof(UnitState, r) == 0);
    a_.B({0x48, 0x8B, 0x07});   // mov rax, [rdi + r]
    for (int g = 0; g < 8; ++g) {
        if (!(registers >> g & 1)) continue;
        a_.Rex(false, G(g), 0, RAX);
        a_.B(opcode);
        a_.B(static_cast<uint8_t>(0x40 | (G(g) & 7) << 3 | RAX));
        a_.B(static_cast<uint8_t>(4 * g));
    }
}

// The return address is pushed and the target is in ECX. A call that reaches a host
// function runs it from here and goes on at `after`: with an empty x87 stack any host
// function, through a fast form of the system function the trampoline names (see
// FastForm) where it has one; with reals on the x87 stack (`held`) only a fast form. Any
// other call leaves the unit for its target.
void Emitter::CallTarget(const Ins& i, uint32_t after) {
    if (i.ends) {
        Exit(UnitExit::Continue, 0, i.depthIn, true);
        return;
    }
    StoreFlags();
    Count();
    const int held = i.depthIn;
    const int results = i.resultDepth - held;
    std::vector<size_t> done, ordinary, toTrampoline;
    if (b_.trampoline != 0) {
        a_.B({0x81, 0xF9});           // cmp ecx, trampoline; jne: the ordinary way
        a_.D32(b_.trampoline);
        ordinary.push_back(a_.Jcc32(kCcNE));
        FindForm(toTrampoline);
        if (results == 0) ReadInPlace(done);
        if (results == 0) Skip(done);
        if (results == 0 && held == 0) Quick(done);
        a_.B({0x48, 0x83, 0x3A, 0x00});   // cmp qword [rdx + call], 0; je: the ordinary way
        static_assert(offsetof(FastForm, call) == 0);
        toTrampoline.push_back(a_.Jcc32(kCcE));
        DirectCall(i, after, done, toTrampoline);
    }
    for (const size_t j : toTrampoline) a_.Bind(j, a_.Size());
    if (b_.trampoline != 0) {
        a_.B(0xB9);                   // mov ecx, trampoline
        a_.D32(b_.trampoline);
    }
    for (const size_t j : ordinary) a_.Bind(j, a_.Size());
    if (held != 0) {
        // Only a fast form goes on in the unit: the call leaves with the reals.
        Stub& s = NewStub(UnitExit::Continue, 0, held);
        s.nextInEcx = true;
        s.jumps.push_back(a_.Jmp32());
        for (const size_t j : done) a_.Bind(j, a_.Size());
        return;
    }
    a_.B({0x8D, 0x91});            // lea edx, [rcx - hostLo]; cmp edx, hostSpan; jae: not a host call
    a_.D32(0u - b_.hostLo);
    a_.B({0x81, 0xFA});
    a_.D32(b_.hostSpan);
    Stub& s = NewStub(UnitExit::Continue, 0, i.depthIn);
    s.nextInEcx = true;
    s.jumps.push_back(a_.Jcc32(0x3));
    SetAfter(after, results, 0);
    StoreGuest();
    // push rdi (the host stack 16-byte aligned at the call); call [rdi + hostCall]; pop rdi
    a_.B({0x57, 0xFF, 0x97});
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, hostCall)));
    a_.B(0x5F);
    static_assert(kLeaveUnit == 1);
    a_.B({0x89, 0xC1, 0x8D, 0x50, 0xFF});   // mov ecx, eax; lea edx, [rax - kLeaveUnit]
    LoadGuest();
    a_.B({0x8B, 0x87});               // mov eax, [rdi + hostCount]; add rbx, rax
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, hostCount)));
    a_.B({0x48, 0x01, 0xC3});
    // The function left the guest flags in the record.
    fHost_ = false;
    fMem_ = true;
    a_.B({0xE3, 0x05});               // jrcxz over the jump: 0 goes on here
    toExit_.push_back(a_.Jmp32());
    for (int k = results; k-- > 0;) {
        a_.B({0xDB, 0xAF});           // fld tword [rdi + spill + 16k]
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, spill) + 16 * k));
    }
    for (const size_t j : done) a_.Bind(j, a_.Size());
    if (recordedOpen_) {
        recorded_.back().done = a_.Size();
        recordedOpen_ = false;
    }
}

// Where the host function goes on: `next` (the target), `after`, the result's reals and
// the reals held over the call.
void Emitter::SetAfter(uint32_t after, int results, int held) {
    a_.B({0x89, 0x8F});               // mov [rdi + next], ecx
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, next)));
    a_.B({0xC7, 0x87});               // mov dword [rdi + after], after
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, after)));
    a_.D32(after);
    a_.B({0xC7, 0x87});               // mov dword [rdi + afterDepth], the result's reals
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, afterDepth)));
    a_.D32(static_cast<uint32_t>(results));
    if (held == 0) return;
    a_.B({0xC7, 0x87});               // mov dword [rdi + held], held
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, held)));
    a_.D32(static_cast<uint32_t>(held));
}

// The fast form of the function the trampoline's field (the guest EAX) names, into RDX;
// where the field lies outside the arena or names no host function, a jump into `no`.
void Emitter::FindForm(std::vector<size_t>& no) {
    a_.B({0x44, 0x89, 0xC0});                    // mov eax, r8d
    a_.B({0x8D, 0x90});                          // lea edx, [rax - lo]; cmp edx, span - 4; ja no
    a_.D32(0u - b_.lo);
    a_.B({0x81, 0xFA});
    a_.D32(b_.span - 4);
    no.push_back(a_.Jcc32(kCcA));
    a_.B({0x8B, 0x00});                          // mov eax, [rax]: the function's host-call address
    a_.B(0x2D);                                  // sub eax, hostLo
    a_.D32(b_.hostLo);
    a_.B({0x48, 0x8B, 0x97});                    // mov rdx, [rdi + formBytes]; cmp eax, [rdx]; jae no
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, formBytes)));
    a_.B({0x3B, 0x02});
    no.push_back(a_.Jcc32(0x3));
    a_.B({0xA8, 0x07});                          // test al, 7; jnz no
    no.push_back(a_.Jcc32(kCcNE));
    a_.B({0x48, 0x8B, 0x97});                    // mov rdx, [rdi + forms]; mov rdx, [rdx]
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, forms)));
    a_.B({0x48, 0x8B, 0x12});
    a_.B({0x48, 0x8D, 0x14, 0xC2});              // lea rdx, [rdx + rax*8]: the entry
}

// The trampoline's words, as it keeps them: the caller's ESI, EDI and return address. ECX.
void Emitter::KeepForTrampoline() {
    a_.B({0x48, 0x8B, 0x87});                    // mov rax, [rdi + kept]; mov [rax], r14d
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, kept)));
    a_.B({0x44, 0x89, 0x30});
    a_.B({0x48, 0x8B, 0x87});                    // mov rax, [rdi + kept + 8]; mov [rax], r15d
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, kept) + 8));
    a_.B({0x44, 0x89, 0x38});
    a_.B({0x41, 0x8B, 0x0C, 0x24});              // mov ecx, [r12]
    a_.B({0x48, 0x8B, 0x87});                    // mov rax, [rdi + kept + 16]; mov [rax], ecx
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, kept) + 16));
    a_.B({0x89, 0x08});
}

// Whether the return address and the `bytes` (the dword at [rdx + field]) of arguments above
// it lie in the arena, as the ordinary way needs them (it pops the one and checks the
// others): else a jump to `no`. EAX.
void Emitter::ArgumentsInArena(uint8_t field, std::vector<size_t>& no) {
    a_.B({0x44, 0x89, 0xE0});                    // mov eax, r12d; sub eax, lo; cmp eax, span; ja no
    a_.B(0x2D);
    a_.D32(b_.lo);
    a_.B(0x3D);
    a_.D32(b_.span);
    no.push_back(a_.Jcc32(kCcA));
    a_.B({0x03, 0x42, field});                   // add eax, [rdx + field]; jc no; add eax, 4; jc no
    no.push_back(a_.Jcc32(0x2));
    a_.B({0x83, 0xC0, 0x04});
    no.push_back(a_.Jcc32(0x2));
    a_.B(0x3D);                                  // cmp eax, span; ja no
    a_.D32(b_.span);
    no.push_back(a_.Jcc32(kCcA));
}

// The guest returns past the call as from the trampoline: the return address popped, the
// call, the function and the return counted, the flags and x87 condition bits as a host
// call gives them back.
void Emitter::ReturnAsFromHost() {
    const auto word = [this](uint64_t w) { a_.B({static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)}); };
    a_.B({0x66, 0x81, 0xA7});                    // and word [rdi + flags], CF PF ZF SF OF
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, flags)));
    word(RecordFlags(0x8C5));
    a_.B({0x66, 0x81, 0x8F});                    // or word [rdi + flags], bit 1
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, flags)));
    word(RecordFlags(0x02));
    a_.B({0x66, 0x81, 0xA7});                    // and word [rdi + status], C0 C1 C2 C3
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, status)));
    a_.B({0x00, 0x47});
    a_.B({0x41, 0x83, 0xC4, 0x04});              // add r12d, 4
    a_.B({0x48, 0x83, 0xC3, 0x03});              // add rbx, 3
}

// A function that does nothing while its two flags are clear, when they are: the call is
// over at once with what the ordinary way would leave. Else it falls through, RDX kept.
void Emitter::Skip(std::vector<size_t>& done) {
    std::vector<size_t> no;
    a_.B({0x83, 0x7A, static_cast<uint8_t>(offsetof(FastForm, skipBytes)), 0x00});   // cmp dword [rdx + skipBytes], 0; je no
    no.push_back(a_.Jcc32(kCcE));
    a_.B({0x48, 0x8B, 0x42, static_cast<uint8_t>(offsetof(FastForm, word))});   // mov rax, [rdx + word]; cmp dword [rax], 0; jne no
    a_.B({0x83, 0x38, 0x00});
    no.push_back(a_.Jcc32(kCcNE));
    a_.B({0x48, 0x8B, 0x42, static_cast<uint8_t>(offsetof(FastForm, byte))});   // mov rax, [rdx + byte]; cmp byte [rax], 0; jne no
    a_.B({0x80, 0x38, 0x00});
    no.push_back(a_.Jcc32(kCcNE));
    ArgumentsInArena(static_cast<uint8_t>(offsetof(FastForm, skipBytes)), no);
    // cmp byte [rdx + skipSetsEax], 0; cmovne r8d, [rdx + skipEax]: the result it gives then
    a_.B({0x80, 0x7A, static_cast<uint8_t>(offsetof(FastForm, skipSetsEax)), 0x00});
    a_.B({0x44, 0x0F, 0x45, 0x42, static_cast<uint8_t>(offsetof(FastForm, skipEax))});
    KeepForTrampoline();
    ReturnAsFromHost();
    done.push_back(a_.Jmp32());
    for (const size_t j : no) a_.Bind(j, a_.Size());
}

// A call compiled in place (see ResolveCompiled), its arguments pushed and the room for
// them and the return address found by the check at the run's first push: where the
// guessed register and both fields are as the unit was made and the ordinary way would
// accept the arguments, the call is over with the effects the ordinary way leaves (the
// host's return address that the trampoline's call of the function leaves below ESP, the
// trampoline's words, the result in EAX, three more instructions counted) and the unit
// goes on with the registers and ESP in place. For a
// gated function both switches must be clear; a result read in place is read here; an
// integrator step is computed here (see StepOperands). Anything else jumps into `ordinary`.
// RAX, RCX (and for a step RDX, XMM0 to XMM2).
void Emitter::CompiledInPlace(const Ins& i, uint32_t after, std::vector<size_t>& ordinary) {
    const CompiledCall& g = i.call;
    const auto absolute = [&](uint8_t opcode, uint8_t digit, uint32_t address) {
        a_.B({opcode, static_cast<uint8_t>(0x04 | digit << 3), 0x25});   // op [disp32]
        a_.D32(address);
    };
    const size_t k = static_cast<size_t>(&i - ins_.data());
    // What a call before it in straight code found still holds (see Known).
    const bool chained = known_.valid && known_.reg == i.guessReg && known_.guess == i.guess &&
                         known_.trampolineAt == i.trampolineAt;
    // cmp guessed, guess; cmp dword [trampoline field], trampoline; cmp dword [field], host
    if (!chained) {
        a_.Rex(false, 0, 0, G(i.guessReg));
        a_.B({0x81, static_cast<uint8_t>(0xF8 | (G(i.guessReg) & 7))});
        a_.D32(i.guess);
        ordinary.push_back(a_.Jcc32(kCcNE));
        absolute(0x81, 7, i.trampolineAt);
        a_.D32(b_.trampoline);
        ordinary.push_back(a_.Jcc32(kCcNE));
    }
    absolute(0x81, 7, i.fieldAt);
    a_.D32(i.host);
    ordinary.push_back(a_.Jcc32(kCcNE));
    // Host words (the byte switch, the trampoline's words) through RAX, set once to the
    // first of them where the others lie within reach of a 32-bit displacement.
    // A call that stores the record reaches them from the record's address where it can, and
    // keeps that in RAX for the stores.
    const bool fromRecord = g.recorded;
    const auto kept = fromRecord ? reinterpret_cast<uintptr_t>(b_.quickRecord) : reinterpret_cast<uintptr_t>(b_.kept[0]);
    bool raxSet = chained && raxKept_ && !fromRecord;
    const auto hostWord = [&](const void* p, uint8_t opcode, uint8_t reg, bool rexR) {
        const auto address = reinterpret_cast<uintptr_t>(p);
        if (address + 4 <= 0x80000000u) {
            if (rexR) a_.B(0x44);
            absolute(opcode, reg, static_cast<uint32_t>(address));
            return;
        }
        const auto base = static_cast<int64_t>(address - kept) == static_cast<int32_t>(address - kept) ? kept : address;
        if (!raxSet || base != kept) {
            a_.B({0x48, 0xB8});                  // mov rax, base
            for (int k = 0; k < 8; ++k) a_.B(static_cast<uint8_t>(static_cast<uint64_t>(base) >> (8 * k)));
            raxSet = base == kept;
        }
        if (rexR) a_.B(0x44);
        a_.B({opcode, static_cast<uint8_t>(0x80 | reg << 3)});   // op [rax + disp32]
        a_.D32(static_cast<uint32_t>(address - base));
    };
    const bool switchesKnown = chained && known_.word == g.word && known_.byte == g.byte;
    if (g.readAt == 0 && g.rule == StepRule::None && !g.recorded && !switchesKnown) {
        // The switches: cmp dword [word], 0; cmp byte [byte], 0
        hostWord(g.word, 0x83, 7, false);
        a_.B(0x00);
        ordinary.push_back(a_.Jcc32(kCcNE));
        hostWord(g.byte, 0x80, 7, false);
        a_.B(0x00);
        ordinary.push_back(a_.Jcc32(kCcNE));
    }
    // Arguments above the run's pushes lie in the arena: lea ecx, [r12 - lo]; cmp ecx, span - bytes; ja
    if (runBytes_[k] < g.argBytes + 4) {
        a_.B({0x41, 0x8D, 0x8C, 0x24});
        a_.D32(0u - b_.lo);
        a_.B({0x81, 0xF9});
        a_.D32(b_.span - g.argBytes);
        ordinary.push_back(a_.Jcc32(kCcA));
    }
    // An address argument is null or names a byte of the arena.
    for (uint32_t slot = 0; slot < 32; ++slot) {
        if (!(g.addressSlots >> slot & 1)) continue;
        a_.B({0x41, 0x8B, 0x8C, 0x24});          // mov ecx, [r12 + 4 slot]
        a_.D32(4 * slot);
        a_.B({0x85, 0xC9, 0x74, 18});            // test ecx, ecx; je over the check
        a_.B({0x81, 0xE9});                      // sub ecx, lo; cmp ecx, span - 1; ja
        a_.D32(b_.lo);
        a_.B({0x81, 0xF9});
        a_.D32(b_.span - 1);
        ordinary.push_back(a_.Jcc32(kCcA));
    }
    if (g.rule != StepRule::None) StepOperands(g, ordinary);
    if (!slotOverwritten_[k] && !(loop_ == nullptr && elided_[k])) {
        // The slot keeps what the trampoline's call of the function pushed over the return
        // address it popped: the host's return address.
        a_.B({0x41, 0xC7, 0x44, 0x24, 0xFC});    // mov dword [r12 - 4], hostLo
        a_.D32(b_.hostLo);
    }
    if (!(chained && known_.keptSame)) {
        hostWord(b_.kept[0], 0x89, R14 & 7, true);   // mov [kept], r14d; r15d
        hostWord(b_.kept[1], 0x89, R15 & 7, true);
    }
    if (!retOverwritten_[k]) {
        hostWord(b_.kept[2], 0xC7, 0, false);    // mov dword [kept], after
        a_.D32(after);
    }
    if (g.recorded) {
        // The record's stores, while it is armed for the unit's state; else the short way
        // and the whole call, as the ordinary way tries them. The stores may reach the
        // arena (the debugger's stack): nothing found before is taken to hold after.
        if (!(fromRecord && raxSet)) MoveRecordToRax();
        std::vector<size_t> made;
        RecordStores(0, ordinary, made, pushedWords_[k]);
        for (const size_t j : made) a_.Bind(j, a_.Size());
        raxKept_ = false;
        known_.valid = false;
        pending_ += 3;   // the trampoline, the function and the return, as the ordinary way counts them
        return;
    }
    if (g.readAt != 0) {
        // The object the record EDI names keeps the word, as ReadInPlace reads it; readNone
        // stays where there is none.
        std::vector<size_t> none;
        a_.B({0x41, 0xB8});                      // mov r8d, readNone
        a_.D32(static_cast<uint32_t>(g.readNone));
        // Where the arena lies above the field's offset, EDI = 0 already puts the field
        // outside it.
        if (!(b_.lo > g.readAt && uint64_t{b_.lo} + b_.span < (uint64_t{1} << 32) + g.readAt + 4)) {
            a_.B({0x45, 0x85, 0xFF});            // test r15d, r15d; jz none
            none.push_back(a_.Jcc32(kCcE));
        }
        a_.B({0x41, 0x8D, 0x87});                // lea eax, [r15 + readAt - lo]; cmp eax, span - 4; ja none
        a_.D32(g.readAt - b_.lo);
        a_.B(0x3D);
        a_.D32(b_.span - 4);
        none.push_back(a_.Jcc32(kCcA));
        a_.B({0x8B, 0x80});                      // mov eax, [rax + lo]: the object's address
        a_.D32(b_.lo);
        a_.B({0x85, 0xC0});                      // test eax, eax; jz none
        none.push_back(a_.Jcc32(kCcE));
        a_.B({0x44, 0x8B, 0x80});                // mov r8d, [rax + readField]; add r8d, readAdd
        a_.D32(g.readField);
        if (g.readAdd != 0) {
            a_.B({0x41, 0x81, 0xC0});
            a_.D32(static_cast<uint32_t>(g.readAdd));
        }
        for (const size_t j : none) a_.Bind(j, a_.Size());
    } else if (g.setsEax) {
        a_.B({0x41, 0xB8});                      // mov r8d, the result
        a_.D32(static_cast<uint32_t>(g.eax));
    }
    raxKept_ = raxSet && g.readAt == 0 && i.depthIn == 0;   // else its ordinary way joins here
    pending_ += 3;   // the trampoline, the function and the return, as the ordinary way counts them
    if (g.rule != StepRule::None) {
        StepInPlace(g);
        // It stores into the arena, where the fields and the switches of later calls may lie.
        known_.valid = false;
        return;
    }
    // Where the ordinary way leaves the unit (with no reals held), what the call found holds
    // after it. The fields and the word are apart from the stack, which straight code that
    // keeps it may write.
    const auto apart = [&](uintptr_t a) { return a + 4 <= b_.stackLo || a >= b_.stackHi; };
    const auto word = reinterpret_cast<uintptr_t>(g.readAt == 0 ? g.word : switchesKnown ? known_.word : nullptr);
    const auto byte = g.readAt == 0 ? g.byte : switchesKnown ? known_.byte : nullptr;
    if (i.depthIn == 0 && apart(i.trampolineAt) && (word == 0 || apart(word))) {
        known_ = Known{true, i.guessReg, i.guess, i.trampolineAt, reinterpret_cast<const int32_t*>(word), byte, true};
        madeKnown_ = true;
    } else {
        known_.valid = false;
    }
}

// An integrator step compiled in place (see StepRule), its arguments found in the arena:
// the new s[0] computed into XMM0 (and, trapezoid rule, the new s[1] into XMM1), the state's
// address in RDX, nothing stored yet. Each operation is the one double operation the function
// makes (no fused multiply-add), so that every result but a NaN is the function's whatever
// the order of operands. Into `ordinary`, as the function itself must run: a state without
// data, shorter than the rule's or not all in the arena, and a NaN result, which every NaN
// operand gives and whose payload the function's own order of operands decides. RCX.
void Emitter::StepOperands(const CompiledCall& g, std::vector<size_t>& ordinary) {
    constexpr uint8_t kBytesAt = 12, kDataAt = 16, kXAt = 20, kHAt = 28;   // argument slots
    static_assert(kHAt + 8 == kStepArgumentBytes);
    const bool trap = g.rule == StepRule::Trapezoid;
    a_.B({0x41, 0x81, 0x7C, 0x24, kBytesAt});   // cmp dword [r12 + byte size], stateBytes; jb
    a_.D32(g.stateBytes);
    ordinary.push_back(a_.Jcc32(kCcB));
    a_.B({0x41, 0x8B, 0x54, 0x24, kDataAt});    // mov edx, [r12 + data]; test edx, edx; jz
    a_.B({0x85, 0xD2});
    ordinary.push_back(a_.Jcc32(kCcE));
    a_.B({0x8D, 0x8A});                         // lea ecx, [rdx - lo]; cmp ecx, span - its bytes; ja
    a_.D32(0u - b_.lo);
    a_.B({0x81, 0xF9});
    a_.D32(b_.span - (trap ? 16 : 8));
    ordinary.push_back(a_.Jcc32(kCcA));
    if (trap) {
        // s[0] + (x + s[1]) * h * 0.5, and x the new s[1]
        StepReal(1, kXAt);                                  // xmm1 = x
        a_.B({0xF2, 0x0F, 0x10, 0x42, 0x08});               // movsd xmm0, [rdx + 8]; addsd xmm0, xmm1
        a_.B({0xF2, 0x0F, 0x58, 0xC1});
        StepReal(2, kHAt);                                  // mulsd xmm0, h
        a_.B({0xF2, 0x0F, 0x59, 0xC2});
        a_.B({0x48, 0xB9});                                 // mov rcx, 0.5; movq xmm2, rcx; mulsd xmm0, xmm2
        constexpr uint64_t kHalf = 0x3FE0000000000000u;
        for (int k = 0; k < 8; ++k) a_.B(static_cast<uint8_t>(kHalf >> (8 * k)));
        a_.B({0x66, 0x48, 0x0F, 0x6E, 0xD1});
        a_.B({0xF2, 0x0F, 0x59, 0xC2});
    } else {
        // s[0] + x * h
        StepReal(0, kXAt);                                  // xmm0 = x; mulsd xmm0, h
        StepReal(2, kHAt);
        a_.B({0xF2, 0x0F, 0x59, 0xC2});
    }
    a_.B({0xF2, 0x0F, 0x58, 0x02});             // addsd xmm0, [rdx]
    a_.B({0x66, 0x0F, 0x2E, 0xC0});             // ucomisd xmm0, xmm0; jp: a NaN
    ordinary.push_back(a_.Jcc32(0xA));
}

// XMM `reg` (0..2) = the real argument `at` bytes above ESP, read as the two words block
// code pushed it as: one load across two stores still on their way to the cache would wait
// until both are there, where each word's load takes its store's value at once. XMM3.
void Emitter::StepReal(int reg, uint8_t at) {
    const auto modrm = [](int r) { return static_cast<uint8_t>(0x44 | r << 3); };
    a_.B({0x66, 0x41, 0x0F, 0x6E, modrm(reg), 0x24, at});                          // movd xmm(reg), [r12 + at]
    a_.B({0x66, 0x41, 0x0F, 0x6E, modrm(3), 0x24, static_cast<uint8_t>(at + 4)});  // movd xmm3, [r12 + at + 4]
    a_.B({0x66, 0x0F, 0x62, static_cast<uint8_t>(0xC3 | reg << 3)});              // punpckldq xmm(reg), xmm3
}

// The state StepOperands computed, stored, and s[0] loaded onto the x87 stack as the
// direct form leaves its result.
void Emitter::StepInPlace(const CompiledCall& g) {
    a_.B({0xF2, 0x0F, 0x11, 0x02});             // movsd [rdx], xmm0
    if (g.rule == StepRule::Trapezoid) a_.B({0xF2, 0x0F, 0x11, 0x4A, 0x08});   // movsd [rdx + 8], xmm1
    a_.B({0xDD, 0x02});                         // fld qword [rdx]
}

// Whether straight code keeps what a call compiled in place found (see Known): the
// instruction runs no host code and stores into the stack alone, where at all.
bool Emitter::KeepsKnown(const Ins& i) const {
    const size_t k = static_cast<size_t>(&i - ins_.data());
    const Op& op = i.op;
    switch (op.kind) {
    case OpKind::MovRR: case OpKind::MovRI: case OpKind::MovRM: case OpKind::MovzxRR16: case OpKind::MovzxRM16:
    case OpKind::MovsxRR16: case OpKind::MovsxRM16: case OpKind::MovzxRR8: case OpKind::MovzxRM8: case OpKind::Lea:
    case OpKind::AddRR: case OpKind::AddRM: case OpKind::AddRI: case OpKind::SubRR: case OpKind::SubRM: case OpKind::SubRI:
    case OpKind::CmpRR: case OpKind::CmpRM: case OpKind::CmpMR: case OpKind::CmpRI: case OpKind::CmpMI:
    case OpKind::NegR: case OpKind::ShlRI: case OpKind::DecR16: case OpKind::SetccR8: case OpKind::PopR:
    case OpKind::Sahf: case OpKind::Wait: case OpKind::Fld: case OpKind::Fild: case OpKind::Fchs: case OpKind::FstpSt:
    case OpKind::FaddM: case OpKind::FmulM: case OpKind::FsubM: case OpKind::FdivM:
    case OpKind::FiaddM: case OpKind::FimulM: case OpKind::FisubM: case OpKind::FidivM:
    case OpKind::FcompM: case OpKind::FicompM:
        return i.form == Form::Plain;
    case OpKind::PushR: case OpKind::PushI: case OpKind::PushM: case OpKind::CallRel:
        return i.form == Form::Plain && k < unchecked_.size() && unchecked_[k];
    case OpKind::CallPop: return i.form == Form::Plain;   // its slot is found inside the stack
    case OpKind::Fstp:
        // Into the frame of the unit's own enter, which lies in the stack.
        return i.form == Form::Plain && op.base == EBP && op.index == kNoReg && i.frame >= 0 &&
               op.disp >= -i.frame && static_cast<int64_t>(op.disp) + 8 <= 4 && b_.stackFree;
    default:
        return false;
    }
}

// A function whose result is read in place (see FastForm), when it has that form: the word
// goes into EAX without a call, and the guest returns past the call as from the trampoline.
// Else it falls through, RDX kept.
void Emitter::ReadInPlace(std::vector<size_t>& done) {
    std::vector<size_t> no, none;
    const auto field = [](size_t offset) { return static_cast<uint8_t>(offset); };
    a_.B({0x80, 0x7A, field(offsetof(FastForm, readAt)), 0x00});   // cmp byte [rdx + readAt], 0; je no
    no.push_back(a_.Jcc32(kCcE));
    // The return address and the byte above it lie in the arena, as the ordinary way checks
    // a call without arguments: mov eax, r12d; sub eax, lo; cmp eax, span - 5; ja no
    a_.B({0x44, 0x89, 0xE0});
    a_.B(0x2D);
    a_.D32(b_.lo);
    a_.B(0x3D);
    a_.D32(b_.span - 5);
    no.push_back(a_.Jcc32(kCcA));
    KeepForTrampoline();
    a_.B({0x44, 0x89, 0xF8, 0x85, 0xC0});        // mov eax, r15d; test eax, eax; jz none
    none.push_back(a_.Jcc32(kCcE));
    a_.B({0x0F, 0xB6, 0x4A, field(offsetof(FastForm, readAt))});   // movzx ecx, byte [rdx + readAt]; add eax, ecx
    a_.B({0x01, 0xC8});
    a_.B(0x2D);                                  // sub eax, lo; cmp eax, span - 4; ja none
    a_.D32(b_.lo);
    a_.B(0x3D);
    a_.D32(b_.span - 4);
    none.push_back(a_.Jcc32(kCcA));
    a_.B(0x05);                                  // add eax, lo; mov eax, [rax]: the object's address
    a_.D32(b_.lo);
    a_.B({0x8B, 0x00, 0x85, 0xC0});              // test eax, eax; jz none
    none.push_back(a_.Jcc32(kCcE));
    a_.B({0x0F, 0xB7, 0x4A, field(offsetof(FastForm, readField))});   // movzx ecx, word [rdx + readField]
    a_.B({0x8B, 0x04, 0x08});                    // mov eax, [rax + rcx]; add eax, [rdx + readAdd]
    a_.B({0x03, 0x42, field(offsetof(FastForm, readAdd))});
    const size_t have = a_.Jmp32();
    for (const size_t j : none) a_.Bind(j, a_.Size());
    a_.B({0x8B, 0x42, field(offsetof(FastForm, readNone))});   // mov eax, [rdx + readNone]
    a_.Bind(have, a_.Size());
    a_.B({0x41, 0x89, 0xC0});                    // mov r8d, eax
    ReturnAsFromHost();
    done.push_back(a_.Jmp32());
    for (const size_t j : no) a_.Bind(j, a_.Size());
}

// A function with a short way (an empty x87 stack, no result): the way runs from here with
// its arguments in place, without storing the guest state; when it says it is done the
// guest returns past the call as from the trampoline. Else it falls through, RDX kept.
void Emitter::Quick(std::vector<size_t>& done) {
    std::vector<size_t> no;
    a_.B({0x48, 0x83, 0x7A, static_cast<uint8_t>(offsetof(FastForm, quick)), 0x00});   // cmp qword [rdx + quick], 0; je no
    no.push_back(a_.Jcc32(kCcE));
    ArgumentsInArena(static_cast<uint8_t>(offsetof(FastForm, quickBytes)), no);
    KeepForTrampoline();
    if (b_.quickRecord != nullptr && b_.executed != nullptr) QuickRecorded();
    // push rdi, rdx, r8..r11 and 8 bytes more (the host stack 16-byte aligned at the call);
    // edi: the arguments
    a_.B({0x57, 0x52, 0x41, 0x50, 0x41, 0x51, 0x41, 0x52, 0x41, 0x53, 0x48, 0x83, 0xEC, 0x08});
    a_.B({0x41, 0x8D, 0x7C, 0x24, 0x04});        // lea edi, [r12 + 4]
    a_.B({0xFF, 0x52, static_cast<uint8_t>(offsetof(FastForm, quick))});   // call [rdx + quick]
    a_.B({0x48, 0x83, 0xC4, 0x08, 0x41, 0x5B, 0x41, 0x5A, 0x41, 0x59, 0x41, 0x58, 0x5A, 0x5F});
    a_.B({0x84, 0xC0});                          // test al, al; jz no
    no.push_back(a_.Jcc32(kCcE));
    ReturnAsFromHost();
    done.push_back(a_.Jmp32());
    for (const size_t j : no) a_.Bind(j, a_.Size());
}

// A call of the short way that keeps the record (see QuickRecord): the record's stores
// may be made in its place, after the unit's body (see EmitRecordedWays), so that the
// calls of every other function pass over a few bytes only. The trampoline's words are
// kept already, and the arguments lie in the arena. RAX, RCX; RDX kept.
void Emitter::QuickRecorded() {
    MoveRecordToRax();
    a_.B({0x48, 0x8B, 0x48, static_cast<uint8_t>(offsetof(QuickRecord, quick))});   // mov rcx, [rax + quick]
    a_.B({0x48, 0x3B, 0x4A, static_cast<uint8_t>(offsetof(FastForm, quick))});      // cmp rcx, [rdx + quick]; je: the record's way
    const size_t in = a_.Jcc32(kCcE);
    recorded_.push_back({in, a_.Size(), 0});
    recordedOpen_ = true;
}

void Emitter::MoveRecordToRax() {
    a_.B({0x48, 0xB8});                          // mov rax, record
    const uint64_t record = reinterpret_cast<uintptr_t>(b_.quickRecord);
    a_.D32(static_cast<uint32_t>(record));
    a_.D32(static_cast<uint32_t>(record >> 32));
}

// The record's way of such a call (RAX the record, RDX the form): while the record is
// armed for the unit's state, the stores it would make, made here, and the guest returns
// past the call as from the trampoline; else back to the short way's call, RDX kept.
void Emitter::EmitRecordedWay(const RecordedWay& way) {
    a_.Bind(way.in, a_.Size());
    std::vector<size_t> no, made;
    RecordStores(4, no, made, PushedWords{});   // above the return address
    for (const size_t j : made) a_.Bind(j, a_.Size());
    ReturnAsFromHost();
    a_.Bind(a_.Jmp32(), way.done);
    for (const size_t j : no) a_.Bind(j, a_.Size());
    a_.Bind(a_.Jmp32(), way.resume);
}

// The stores of the record in RAX (see QuickRecord) for a call whose three arguments lie
// `argAt` bytes above ESP, in the arena: while the record is armed for the unit's state,
// they are made and the code goes on past them (the ways that push or pop through a jump
// into `made`, bound there); else, nothing stored, a jump into `no`. Arguments the call's pushes give as constants (`pushed`) are stored as such,
// and a first one of none of the bits of `firstClear` needs no look at its kind: a
// debugged statement is only its stores. RCX, RDX, RSI.
void Emitter::RecordStores(uint8_t argAt, std::vector<size_t>& no, std::vector<size_t>& made,
                           const PushedWords& pushed) {
    const QuickRecord& record = *b_.quickRecord;
    const auto at = [](size_t offset) { return static_cast<uint8_t>(offset); };
    const uint8_t second = static_cast<uint8_t>(argAt + 4), third = static_cast<uint8_t>(argAt + 8);
    // The count: mov rcx, [rax + its distance] where the record lies within reach of it; else
    // mov rcx, its address; mov rcx, [rcx]
    const int64_t countDistance = reinterpret_cast<intptr_t>(b_.executed) - reinterpret_cast<intptr_t>(&record);
    if (countDistance == static_cast<int32_t>(countDistance)) {
        a_.B({0x48, 0x8B, 0x88});
        a_.D32(static_cast<uint32_t>(countDistance));
    } else {
        a_.B({0x48, 0xB9});
        const uint64_t count = reinterpret_cast<uintptr_t>(b_.executed);
        a_.D32(static_cast<uint32_t>(count));
        a_.D32(static_cast<uint32_t>(count >> 32));
        a_.B({0x48, 0x8B, 0x09});
    }
    static_assert(offsetof(QuickRecord, armedCount) == 0);
    a_.B({0x48, 0x3B, 0x08});                    // cmp rcx, [rax + armedCount]; jne no
    no.push_back(a_.Jcc32(kCcNE));
    a_.B({0x44, 0x3B, 0x78, at(offsetof(QuickRecord, armedEdi))});   // cmp r15d, [rax + armedEdi]; jne no
    no.push_back(a_.Jcc32(kCcNE));
    // The word at [EDI + wordAt], in the arena. Where wordAt lies below the arena, EDI + wordAt
    // cannot wrap into it: lea esi, [r15 + wordAt - lo]; else mov esi, r15d; add esi,
    // [rax + wordAt]; jc no; sub esi, lo. Then cmp esi, span - 4; ja no; mov esi, [rsi + lo];
    // cmp esi, [rax + armedWord]; jne no
    if (record.wordAt < b_.lo) {
        a_.B({0x41, 0x8D, 0xB7});
        a_.D32(record.wordAt - b_.lo);
    } else {
        a_.B({0x44, 0x89, 0xFE});
        a_.B({0x03, 0x70, at(offsetof(QuickRecord, wordAt))});
        no.push_back(a_.Jcc32(kCcB));
        a_.B({0x81, 0xEE});
        a_.D32(b_.lo);
    }
    a_.B({0x81, 0xFE});
    a_.D32(b_.span - 4);
    no.push_back(a_.Jcc32(kCcA));
    a_.B({0x8B, 0xB6});
    a_.D32(b_.lo);
    a_.B({0x3B, 0x70, at(offsetof(QuickRecord, armedWord))});
    no.push_back(a_.Jcc32(kCcNE));
    const bool plainFirst = pushed.firstKnown && (pushed.first & record.firstClear) == 0;
    if (!plainFirst) {
        // The first argument's kind: mov ecx, [r12 + first]; mov esi, ecx; and esi, [rax + firstClear]; jz: the stores
        a_.B({0x41, 0x8B, 0x4C, 0x24, argAt});
        a_.B({0x89, 0xCE});
        a_.B({0x23, 0x70, at(offsetof(QuickRecord, firstClear))});
        const size_t stores = a_.Jcc32(kCcE);
        // A push: cmp esi, [rax + pushKindA]; jne B; bits A; jmp; B: cmp esi, [rax + pushKindB]; jne no; bits B
        // (and ecx, [rax + firstKeep]; or ecx, [rax + bits]: the second word)
        a_.B({0x3B, 0x70, at(offsetof(QuickRecord, pushKindA))});
        const size_t notA = a_.Jcc32(kCcNE);
        a_.B({0x23, 0x48, at(offsetof(QuickRecord, firstKeep))});
        a_.B({0x0B, 0x48, at(offsetof(QuickRecord, pushBitsA))});
        const size_t toPush = a_.Jmp32();
        a_.Bind(notA, a_.Size());
        a_.B({0x3B, 0xB0});                          // cmp esi, [rax + popKind]; je: the pop
        a_.D32(static_cast<uint32_t>(offsetof(QuickRecord, popKind)));
        const size_t pop = a_.Jcc32(kCcE);
        a_.B({0x3B, 0x70, at(offsetof(QuickRecord, pushKindB))});
        no.push_back(a_.Jcc32(kCcNE));
        a_.B({0x23, 0x48, at(offsetof(QuickRecord, firstKeep))});
        a_.B({0x0B, 0x48, at(offsetof(QuickRecord, pushBitsB))});
        a_.Bind(toPush, a_.Size());
        // The count, not negative, with room for four: mov rsi, [rax + copyFrom]; mov esi, [rsi];
        // test esi, esi; js no; add esi, 4; cmp esi, [rax + pushRoom]; jg no
        a_.B({0x48, 0x8B, 0x70, at(offsetof(QuickRecord, copyFrom)), 0x8B, 0x36});
        a_.B({0x85, 0xF6});
        no.push_back(a_.Jcc32(0x8));
        a_.B({0x83, 0xC6, 0x04});
        a_.B({0x3B, 0x70, at(offsetof(QuickRecord, pushRoom))});
        no.push_back(a_.Jcc32(0xF));
        // From here the call is made in place: rdx = the four slots,
        // mov rdx, [rax + pushBase]; lea rdx, [rdx + rsi*8 - 32]
        a_.B({0x48, 0x8B, 0x50, at(offsetof(QuickRecord, pushBase))});
        a_.B({0x48, 0x8D, 0x54, 0xF2, 0xE0});
        a_.B({0x48, 0x63, 0xC9, 0x48, 0x89, 0x4A, 0x08});   // movsxd rcx, ecx; mov [rdx + 8], rcx
        a_.B({0x48, 0x63, 0x48, at(offsetof(QuickRecord, pushWord0)), 0x48, 0x89, 0x0A});   // movsxd rcx, [rax + pushWord0]; mov [rdx], rcx
        a_.B({0x49, 0x63, 0x4C, 0x24, second, 0x48, 0x89, 0x4A, 0x10});   // movsxd rcx, [r12 + second]; mov [rdx + 16], rcx
        a_.B({0x49, 0x63, 0x4C, 0x24, third, 0x48, 0x89, 0x4A, 0x18});    // movsxd rcx, [r12 + third]; mov [rdx + 24], rcx
        a_.B({0x48, 0x8B, 0x48, at(offsetof(QuickRecord, copyFrom)), 0x89, 0x31});   // mov rcx, [rax + copyFrom]; mov [rcx], esi
        made.push_back(a_.Jmp32());
        // The pop. The count, from eight up to the room: mov rsi, [rax + copyFrom]; mov esi, [rsi];
        // cmp esi, 8; jl no; cmp esi, [rax + pushRoom]; jg no
        a_.Bind(pop, a_.Size());
        a_.B({0x48, 0x8B, 0x70, at(offsetof(QuickRecord, copyFrom)), 0x8B, 0x36});
        a_.B({0x83, 0xFE, 0x08});
        no.push_back(a_.Jcc32(0xC));
        a_.B({0x3B, 0x70, at(offsetof(QuickRecord, pushRoom))});
        no.push_back(a_.Jcc32(0xF));
        // rcx = past the top slot: mov rcx, [rax + pushBase]; lea rcx, [rcx + rsi*8]. A B record on
        // top goes first: mov esi, [rcx - 24]; and esi, [rax + firstClear]; cmp esi, [rax + pushBitsB];
        // jne A; sub rcx, 32
        a_.B({0x48, 0x8B, 0x48, at(offsetof(QuickRecord, pushBase))});
        a_.B({0x48, 0x8D, 0x0C, 0xF1});
        a_.B({0x8B, 0x71, 0xE8});
        a_.B({0x23, 0x70, at(offsetof(QuickRecord, firstClear))});
        a_.B({0x3B, 0x70, at(offsetof(QuickRecord, pushBitsB))});
        const size_t noB = a_.Jcc32(kCcNE);
        a_.B({0x48, 0x83, 0xE9, 0x20});
        a_.Bind(noB, a_.Size());
        // The A record beneath, its second word with the bits A pushes (else the call goes its own
        // way): mov esi, [rcx - 24]; and esi, [rax + firstClear]; cmp esi, [rax + pushBitsA]; jne no
        a_.B({0x8B, 0x71, 0xE8});
        a_.B({0x23, 0x70, at(offsetof(QuickRecord, firstClear))});
        a_.B({0x3B, 0x70, at(offsetof(QuickRecord, pushBitsA))});
        no.push_back(a_.Jcc32(kCcNE));
        // The count below it: sub rcx, [rax + pushBase]; shr rcx, 3; sub ecx, 4;
        // mov rsi, [rax + copyFrom]; mov [rsi], ecx
        a_.B({0x48, 0x2B, 0x48, at(offsetof(QuickRecord, pushBase))});
        a_.B({0x48, 0xC1, 0xE9, 0x03});
        a_.B({0x83, 0xE9, 0x04});
        a_.B({0x48, 0x8B, 0x70, at(offsetof(QuickRecord, copyFrom)), 0x89, 0x0E});
        made.push_back(a_.Jmp32());
        a_.Bind(stores, a_.Size());
    }
    // The stores, each into the word a fixed field names: mov [rax + the word's distance], where
    // the record lies within reach of it; else mov rsi, [rax + field]; mov [rsi]. A value in
    // ECX (RCX for the pointer), or a constant.
    const auto storeTo = [&](size_t field, const void* to, bool wide, std::optional<uint32_t> constant) {
        const int64_t distance = reinterpret_cast<intptr_t>(to) - reinterpret_cast<intptr_t>(&record);
        const bool near = distance == static_cast<int32_t>(distance);
        if (!near) a_.B({0x48, 0x8B, 0x70, at(field)});   // mov rsi, [rax + field]
        if (wide) a_.B(0x48);
        a_.B(constant ? 0xC7 : 0x89);
        if (near) {
            a_.B(constant ? 0x80 : 0x88);                // [rax + disp32] (ecx)
            a_.D32(static_cast<uint32_t>(distance));
        } else {
            a_.B(constant ? 0x06 : 0x0E);                // [rsi] (ecx)
        }
        if (constant) a_.D32(*constant);
    };
    if (plainFirst) {
        storeTo(offsetof(QuickRecord, firstTo), record.firstTo, false, pushed.first & record.firstKeep);
    } else {
        a_.B({0x23, 0x48, at(offsetof(QuickRecord, firstKeep))});   // and ecx, [rax + firstKeep]
        storeTo(offsetof(QuickRecord, firstTo), record.firstTo, false, std::nullopt);
    }
    if (pushed.secondKnown) {
        storeTo(offsetof(QuickRecord, secondTo), record.secondTo, false, pushed.second);
    } else {
        a_.B({0x41, 0x8B, 0x4C, 0x24, second});  // mov ecx, [r12 + second]
        storeTo(offsetof(QuickRecord, secondTo), record.secondTo, false, std::nullopt);
    }
    a_.B({0x41, 0x8B, 0x4C, 0x24, third});       // mov ecx, [r12 + third]
    storeTo(offsetof(QuickRecord, thirdTo), record.thirdTo, false, std::nullopt);
    a_.B({0x48, 0x8B, 0x70, at(offsetof(QuickRecord, copyFrom)), 0x8B, 0x0E});   // mov rsi, [rax + copyFrom]; mov ecx, [rsi]
    storeTo(offsetof(QuickRecord, copyTo), record.copyTo, false, std::nullopt);
    a_.B({0x48, 0x8B, 0x48, at(offsetof(QuickRecord, pointer))});   // mov rcx, [rax + pointer]
    storeTo(offsetof(QuickRecord, pointerTo), record.pointerTo, true, std::nullopt);
}

void Emitter::EmitRecordedWays() {
    for (const RecordedWay& way : recorded_) EmitRecordedWay(way);
}

// The function's direct form (RDX the form, which has one), with the guest state in the
// record and the held reals in the spill area from the second slot on. Where it runs and
// the unit goes on, a jump into `done`; where the unit must leave, to the common exit;
// where the ordinary way must run, into `ordinary` (RDX lost) with the held reals back.
void Emitter::DirectCall(const Ins& i, uint32_t after, std::vector<size_t>& done, std::vector<size_t>& ordinary) {
    const int held = i.depthIn;
    const int results = i.resultDepth - held;
    a_.B({0x48, 0x89, 0x97});         // mov [rdi + form], rdx
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, form)));
    a_.B(0xB9);                       // mov ecx, trampoline
    a_.D32(b_.trampoline);
    SetAfter(after, results, held);
    // A direct form reads ESP, ESI, EDI and EBP, and changes none but EAX, ESP, ESI, EDI
    // (and EBP, where the unit then leaves): only these go through the record.
    constexpr uint32_t kDirectRegisters = 1u << EAX | 1u << ESP | 1u << EBP | 1u << ESI | 1u << EDI;
    MoveGuest(0x89, kDirectRegisters);
    for (int k = 0; k < held; ++k) {
        a_.B({0xDB, 0xBF});           // fstp tword [rdi + spill + 16 (k + 1)]
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, spill) + 16 * (k + 1)));
    }
    // The function is host code: it may use the scratch registers R9..R11, which hold the
    // guest's ECX, EDX and EBX, so they are kept on the host stack over the call (the fifth
    // push keeps the host stack 16-byte aligned at the call).
    // push rdi; push r9; push r10; push r11; push rdi; call [rdx + call];
    // pop rdi; pop r11; pop r10; pop r9; pop rdi
    a_.B({0x57, 0x41, 0x51, 0x41, 0x52, 0x41, 0x53, 0x57, 0xFF, 0x12});
    a_.B({0x5F, 0x41, 0x5B, 0x41, 0x5A, 0x41, 0x59, 0x5F});
    if (held != 0) {
        a_.B({0xC7, 0x87});           // mov dword [rdi + held], 0
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, held)));
        a_.D32(0);
    }
    a_.B({0x89, 0xC1, 0x8D, 0x50, 0xFF});   // mov ecx, eax; lea edx, [rax - kLeaveUnit]
    MoveGuest(0x8B, kDirectRegisters);
    fHost_ = false;
    fMem_ = true;
    const auto reloadHeld = [&] {
        for (int k = held; k-- > 0;) {
            a_.B({0xDB, 0xAF});       // fld tword [rdi + spill + 16 (k + 1)]
            a_.D32(static_cast<uint32_t>(offsetof(UnitState, spill) + 16 * (k + 1)));
        }
    };
    a_.B({0x81, 0xF9});               // cmp ecx, kNotDirect; je: the ordinary way
    a_.D32(kNotDirect);
    const size_t notDirect = a_.Jcc32(kCcE);
    a_.B({0x48, 0x8D, 0x5B, 0x01});   // lea rbx, [rbx + 1]: a direct form that answers ran
    size_t asDouble = 0;
    if (results == 1) {
        a_.B({0x81, 0xF9});           // cmp ecx, kGoOnDouble; je: a double result
        a_.D32(kGoOnDouble);
        asDouble = a_.Jcc32(kCcE);
    }
    a_.B({0xE3, 0x05});               // jrcxz over the jump: 0 goes on here
    toExit_.push_back(a_.Jmp32());    // the held reals are the machine's by now
    reloadHeld();
    for (int k = results; k-- > 0;) {
        a_.B({0xDB, 0xAF});           // fld tword [rdi + spill + 16k]
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, spill) + 16 * k));
    }
    done.push_back(a_.Jmp32());
    if (results == 1) {
        a_.Bind(asDouble, a_.Size());
        reloadHeld();
        a_.B({0xDD, 0x87});           // fld qword [rdi + spill]
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, spill)));
        done.push_back(a_.Jmp32());
    }
    a_.Bind(notDirect, a_.Size());
    reloadHeld();
    ordinary.push_back(a_.Jmp32());
}

void Emitter::Count() {
    if (pending_ == 0) return;
    // lea rbx, [rbx + n]: the flags stay the guest's.
    a_.B({0x48, 0x8D, 0x9B});
    a_.D32(static_cast<uint32_t>(pending_));
    pending_ = 0;
}

void Emitter::LoadAddress(int dst, const Op& op) {
    if (op.base == kNoReg && op.index == kNoReg) {
        a_.Rex(false, 0, 0, dst);
        a_.B(static_cast<uint8_t>(0xB8 | (dst & 7)));
        a_.D32(static_cast<uint32_t>(op.disp));
        return;
    }
    // lea dst, [base + index << scale + disp32], 32-bit: wraps as the guest's address does.
    const int base = op.base == kNoReg ? -1 : G(op.base);
    const int index = op.index == kNoReg ? -1 : G(op.index);
    a_.Rex(false, dst, index < 0 ? 0 : index, base < 0 ? 0 : base);
    a_.B(0x8D);
    if (base < 0) {
        a_.B(static_cast<uint8_t>(0x04 | (dst & 7) << 3));
        a_.B(static_cast<uint8_t>(op.scale << 6 | (index & 7) << 3 | 5));
    } else {
        a_.B(static_cast<uint8_t>(0x84 | (dst & 7) << 3));
        a_.B(static_cast<uint8_t>(op.scale << 6 | (index < 0 ? 4 : index & 7) << 3 | (base & 7)));
    }
    a_.D32(static_cast<uint32_t>(op.disp));
}

void Emitter::NeedEsi(uint32_t n, const Ins& i, bool live) {
    const bool keep = Guard(live, ReadsFlags(i));
    if (keep) SaveFlags();
    // lea ecx, [rsi - lo]; cmp ecx, span - n; ja outside
    a_.B({0x8D, 0x8E});
    a_.D32(0u - b_.lo);
    a_.B({0x81, 0xF9});
    a_.D32(b_.span - n);
    const size_t j = a_.Jcc32(kCcA);
    Stub& s = NewStub(UnitExit::Outside, i.addr, i.depthIn);
    s.saveFault = true;
    s.jumps.push_back(j);
    if (keep) RestoreFlags();
}

void Emitter::StackSlot(const Ins& i, bool live, int depth) {
    // lea esi, [r12 - 4]
    a_.B({0x41, 0x8D, 0xB4, 0x24});
    a_.D32(static_cast<uint32_t>(-4));
    const bool keep = Guard(live, ReadsFlags(i));
    if (keep) SaveFlags();
    Stub& s = NewStub(UnitExit::Overrun, i.addr, depth);
    // The slot lies between the stack's limit and the arena's last word. Where the limit
    // lies in the arena, one unsigned compare from the limit up asks both at once.
    const uint64_t arenaEnd = uint64_t{b_.lo} + b_.span;
    if (b_.span >= 4 && arenaEnd < (uint64_t{1} << 32) && b_.stackLo >= b_.lo && b_.stackLo <= arenaEnd - 4) {
        a_.B({0x8D, 0x8E});   // lea ecx, [rsi - stackLo]; cmp ecx, lo + span - 4 - stackLo; ja
        a_.D32(0u - b_.stackLo);
        a_.B({0x81, 0xF9});
        a_.D32(static_cast<uint32_t>(arenaEnd - 4 - b_.stackLo));
        s.jumps.push_back(a_.Jcc32(kCcA));
    } else {
        a_.B({0x81, 0xFE});   // cmp esi, stackLo
        a_.D32(b_.stackLo);
        s.jumps.push_back(a_.Jcc32(kCcB));
        a_.B({0x8D, 0x8E});
        a_.D32(0u - b_.lo);
        a_.B({0x81, 0xF9});
        a_.D32(b_.span - 4);
        s.jumps.push_back(a_.Jcc32(kCcA));
    }
    if (keep) RestoreFlags();
}

void Emitter::PushValue(int reg) {
    if (atEsp_) {
        a_.Rex(false, reg, 0, R12);   // mov [r12 - 4 - deferred], reg
        a_.B({0x89, static_cast<uint8_t>(0x44 | (reg & 7) << 3), 0x24, SlotBelowEsp()});
        PushedAtEsp();
        return;
    }
    a_.Rex(false, reg, 0, 0);
    a_.B(0x89);
    a_.AtRsi(reg);
    MovRR32(R12, RSI);
}

void Emitter::PushImm(uint32_t v) {
    if (atEsp_) {
        if (!skipStore_) {
            a_.B({0x41, 0xC7, 0x44, 0x24, SlotBelowEsp()});   // mov dword [r12 - 4 - deferred], v
            a_.D32(v);
        }
        PushedAtEsp();
        return;
    }
    a_.B({0xC7, 0x06});
    a_.D32(v);
    MovRR32(R12, RSI);
}

// The pushes and calls that push a return address.
bool Pushes(const Ins& i) {
    switch (i.op.kind) {
    case OpKind::PushR: case OpKind::PushI: case OpKind::PushM:
    case OpKind::CallRel: case OpKind::CallR: case OpKind::CallM:
        return i.form == Form::Plain;
    default:
        return false;
    }
}

uint32_t RegistersWritten(const Op& op);

// Runs of pushes in straight code (the arguments of a call and the call), with nothing
// between them that writes ESP or that a branch lands on: where the machine stack holds no
// code and lies in the arena, one check at the run's first instruction finds room for all
// of its slots inside the stack, and its pushes store without a check of their own. Where
// there is no room, the interpreter runs the first push, with every check. A run goes on
// past a call compiled in place with no reals held, and past the `add esp` that drops its
// arguments: where the unit goes on after such a call, ESP is where the call found it.
void Emitter::PlanPushes(const std::vector<size_t>& order, const std::vector<bool>& landing) {
    unchecked_.assign(ins_.size(), false);
    room_.assign(ins_.size(), 0);
    runBytes_.assign(ins_.size(), 0);
    pushedWords_.assign(ins_.size(), {});
    joined_.assign(ins_.size(), false);
    slotOverwritten_.assign(ins_.size(), false);
    retOverwritten_.assign(ins_.size(), false);
    retBefore_.assign(ins_.size(), 0);
    elided_.assign(ins_.size(), false);
    owed_.assign(ins_.size(), {});
    const bool stackInArena = b_.stackLo - b_.lo <= b_.span && b_.stackHi - b_.lo <= b_.span &&
                              b_.stackLo < b_.stackHi;
    if (!b_.stackFree || !stackInArena) return;
    for (size_t n = 0; n < order.size(); ++n) {
        const size_t first = order[n];
        if (!Pushes(ins_[first]) || unchecked_[first]) continue;
        // `depth`: the bytes ESP lies below its value at the run's first; `room`: the most.
        uint32_t depth = 0, room = 0;
        bool inPlace = false;   // the instruction before is a call compiled in place
        // The return address slots of such calls, by depth, not yet stored into by a push;
        // forgotten at anything that may leave the unit or read memory.
        std::vector<std::pair<uint32_t, size_t>> slots;
        size_t callBefore = SIZE_MAX;   // the last call compiled in place, while the run is quiet since
        // Stores of constants not yet stored over (see elided_): the slot's depth, the store,
        // its word, and how many of `calls` came before it.
        struct ConstantStore {
            uint32_t depth;
            size_t at;
            uint32_t word;
            size_t callsBefore;
        };
        std::vector<ConstantStore> constants;
        std::vector<size_t> calls;   // the run's calls compiled in place since `constants` was last cleared
        // The constant each slot of the run holds, by depth, while nothing but a push can
        // have stored into it: what a recorded call finds as its arguments.
        std::map<uint32_t, uint32_t> pushedImm;
        for (size_t m = n; m < order.size(); ++m) {
            const Ins& j = ins_[order[m]];
            if (m > n) {
                const Ins& before = ins_[order[m - 1]];
                if (landing[order[m]] || before.ends || before.addr + before.len != j.addr ||
                    DepthAfter(before) != j.depthIn)
                    break;
            }
            const bool wasInPlace = inPlace;
            inPlace = false;
            const bool quiet = j.op.kind == OpKind::PushI || (j.op.kind == OpKind::PushR && j.op.reg != ESP) ||
                               j.op.kind == OpKind::Lea || j.op.kind == OpKind::MovRI || j.op.kind == OpKind::MovRR ||
                               (wasInPlace && j.op.kind == OpKind::AddRI);
            if (j.op.kind == OpKind::CallM && j.compiled && j.call.recorded && Pushes(j)) {
                PushedWords& w = pushedWords_[order[m]];
                const auto first = pushedImm.find(depth), second = pushedImm.find(depth - 4);
                w.firstKnown = depth >= 4 && first != pushedImm.end();
                w.secondKnown = depth >= 8 && second != pushedImm.end();
                if (w.firstKnown) w.first = first->second;
                if (w.secondKnown) w.second = second->second;
            }
            if (!quiet) {
                slots.clear();
                pushedImm.clear();
                if (!(j.op.kind == OpKind::CallM && j.compiled)) callBefore = SIZE_MAX;
            }
            // A gated call compiled in place reads no guest memory on its straight way and
            // leaves only by its ordinary way, which makes the stores it owes. The record's
            // stores read the arguments.
            const bool gatedCall = j.op.kind == OpKind::CallM && j.compiled && j.form == Form::Plain &&
                                   j.depthIn == 0 && j.call.readAt == 0 && j.call.rule == StepRule::None &&
                                   j.call.addressSlots == 0 && !j.call.recorded;
            if (!quiet && !gatedCall) {
                constants.clear();
                calls.clear();
            }
            if (Pushes(j)) {
                if (depth + 4 > kMaxRunRoom) break;
                depth += 4;
                room = std::max(room, depth);
                unchecked_[order[m]] = true;
                runBytes_[order[m]] = depth;
                // Its ordinary way may leave the unit before it pushes its return address.
                if (gatedCall) calls.push_back(order[m]);
                for (size_t s = 0; s < constants.size(); ++s) {
                    if (constants[s].depth != depth) continue;
                    const ConstantStore& c = constants[s];
                    elided_[c.at] = true;
                    for (size_t q = c.callsBefore; q < calls.size(); ++q)
                        owed_[calls[q]].emplace_back(static_cast<int32_t>(runBytes_[calls[q]] - 4 - c.depth), c.word);
                    constants.erase(constants.begin() + static_cast<std::ptrdiff_t>(s));
                    break;
                }
                if (j.op.kind == OpKind::PushI) constants.push_back({depth, order[m], j.op.imm, calls.size()});
                if (j.op.kind == OpKind::PushI)
                    pushedImm[depth] = j.op.imm;
                else
                    pushedImm.erase(depth);
                for (size_t s = 0; s < slots.size(); ++s) {
                    if (slots[s].first != depth) continue;
                    slotOverwritten_[slots[s].second] = true;
                    slots.erase(slots.begin() + static_cast<std::ptrdiff_t>(s));
                    break;
                }
                const bool call = j.op.kind == OpKind::CallRel || j.op.kind == OpKind::CallR || j.op.kind == OpKind::CallM;
                if (!call) continue;
                if (j.op.kind != OpKind::CallM || !j.compiled || j.depthIn != 0) break;
                // Taken in place it leaves ESP as it was; its ordinary way leaves the unit.
                slots.emplace_back(depth, order[m]);
                if (gatedCall) constants.push_back({depth, order[m], b_.hostLo, calls.size()});   // as the call in place leaves it
                if (callBefore != SIZE_MAX) {
                    retOverwritten_[callBefore] = true;
                    retBefore_[order[m]] = ins_[callBefore].addr + ins_[callBefore].len;
                }
                callBefore = order[m];
                depth -= 4;
                inPlace = true;
            } else if (wasInPlace && j.op.kind == OpKind::AddRI && j.op.reg == ESP && j.form == Form::Plain &&
                       j.op.imm <= depth) {
                depth -= j.op.imm;   // the call's arguments dropped
            } else if (j.form != Form::Plain || j.ends || (RegistersWritten(j.op) >> ESP & 1)) {
                break;
            }
        }
        room_[first] = room;
    }
    // Pushes of a run that follow one another with nothing between them move ESP once (the
    // slots stay within reach of an 8-bit displacement).
    const auto storesOnly = [&](const Ins& j) {   // not push esp: it reads the moved ESP
        return (j.op.kind == OpKind::PushI || (j.op.kind == OpKind::PushR && j.op.reg != ESP)) &&
               j.form == Form::Plain;
    };
    uint32_t together = 0;
    for (size_t n = 0; n + 1 < order.size(); ++n) {
        const size_t k = order[n], next = order[n + 1];
        const bool join = unchecked_[k] && unchecked_[next] && room_[next] == 0 && storesOnly(ins_[k]) &&
                          storesOnly(ins_[next]) && !landing[next] && ins_[k].addr + ins_[k].len == ins_[next].addr &&
                          ins_[k].depthOut == ins_[next].depthIn && together + 8 <= 128;
        joined_[k] = join;
        together = join ? together + 4 : 0;
    }
}

void Emitter::PlanDeadLeas(const std::vector<size_t>& order, const std::vector<bool>& landing) {
    deadLea_.assign(ins_.size(), false);
    leaBefore_.assign(ins_.size(), SIZE_MAX);
    const auto follows = [&](size_t m) {   // order[m] comes straight after order[m - 1], nothing joining
        const Ins& before = ins_[order[m - 1]];
        const Ins& j = ins_[order[m]];
        return !landing[order[m]] && !before.ends && before.addr + before.len == j.addr &&
               DepthAfter(before) == j.depthIn;
    };
    const auto quietPush = [&](size_t x) {   // a push of its run that cannot leave the unit
        const Ins& j = ins_[x];
        return j.form == Form::Plain && unchecked_[x] && room_[x] == 0 &&
               (j.op.kind == OpKind::PushI || (j.op.kind == OpKind::PushR && j.op.reg != EAX && j.op.reg != ESP));
    };
    const auto readsEax = [](const Op& op) { return op.base == EAX || op.index == EAX; };
    for (size_t m = 1; m < order.size(); ++m) {
        const size_t k = order[m], p = order[m - 1];
        const Ins& call = ins_[k];
        const Ins& lea = ins_[p];
        if (call.op.kind != OpKind::CallM || !call.compiled || call.form != Form::Plain || call.depthIn != 0 ||
            !unchecked_[k] || call.call.rule != StepRule::None || !follows(m) || lea.op.kind != OpKind::Lea ||
            lea.form != Form::Plain || lea.op.reg != EAX || readsEax(lea.op))
            continue;
        // The straight way sets EAX itself, or the code after it sets it before it reads it.
        bool dead = call.call.readAt != 0 || call.call.setsEax;
        for (size_t n = m + 1; !dead && n < order.size() && follows(n); ++n) {
            const Ins& j = ins_[order[n]];
            const Op& op = j.op;
            if (j.form != Form::Plain) break;
            if ((op.kind == OpKind::Lea && !readsEax(op)) || op.kind == OpKind::MovRI) {
                if (op.reg == EAX) dead = true;
                continue;
            }
            if ((op.kind == OpKind::AddRI || op.kind == OpKind::SubRI) && op.reg != EAX) continue;
            if (quietPush(order[n])) continue;
            break;
        }
        if (!dead) continue;
        deadLea_[p] = true;
        leaBefore_[k] = p;
    }
}

bool Emitter::Unchecked(const Ins& i) {
    const size_t k = static_cast<size_t>(&i - ins_.data());
    if (k >= unchecked_.size() || !unchecked_[k]) return false;
    if (room_[k] != 0) StackRoom(i, room_[k]);
    atEsp_ = true;
    return true;
}

// Room for `bytes` of pushes from ESP down, inside the stack: ESP - bytes no lower than its
// limit and ESP no higher than its top. Else the interpreter runs the instruction.
void Emitter::StackRoom(const Ins& i, uint32_t bytes) {
    Guard(i.liveIn, false);
    a_.B({0x41, 0x8D, 0x8C, 0x24});   // lea ecx, [r12 - bytes - stackLo]; cmp ecx, room; ja
    a_.D32(0u - bytes - b_.stackLo);
    a_.B({0x81, 0xF9});
    a_.D32(b_.stackHi - b_.stackLo - bytes);
    Stub& s = NewStub(UnitExit::Interpret, i.addr, i.depthIn);
    s.pending -= i.count;
    s.jumps.push_back(a_.Jcc32(kCcA));
}

// The bytes an instruction's memory operand reaches (0: none, or one that is not checked
// as an operand of its own).
uint32_t OperandBytes(const Ins& i) {
    switch (i.op.kind) {
    case OpKind::MovzxRM8: case OpKind::SetccM8: return 1;
    case OpKind::MovM16R: case OpKind::MovzxRM16: case OpKind::MovsxRM16: case OpKind::DecM16: return 2;
    case OpKind::MovRM: case OpKind::MovMR: case OpKind::MovMI:
    case OpKind::AddRM: case OpKind::SubRM: case OpKind::CmpRM: case OpKind::CmpMR:
    case OpKind::AddMI: case OpKind::SubMI: case OpKind::CmpMI: case OpKind::NegM: case OpKind::ShlMI:
    case OpKind::PushM: case OpKind::Fild: case OpKind::FiaddM: case OpKind::FimulM: case OpKind::FisubM: case OpKind::FidivM:
    case OpKind::FicompM:
        return 4;
    case OpKind::Fld: case OpKind::Fstp: case OpKind::FaddM: case OpKind::FmulM: case OpKind::FsubM:
    case OpKind::FdivM: case OpKind::FcompM:
        return 8;
    default:
        return 0;   // calls and jumps through memory read their targets on their own
    }
}

// What an instruction does to the registers known to hold a base plus a constant (see
// PlanGroups): false when none is left.
bool FollowBase(const Ins& i, std::array<int64_t, 8>& offset, std::array<bool, 8>& known) {
    const Op& op = i.op;
    const uint32_t written = RegistersWritten(op);
    if (i.form == Form::Plain) {
        switch (op.kind) {
        case OpKind::AddRI: case OpKind::SubRI:
            if (known[op.reg]) {
                const int64_t imm = static_cast<int32_t>(op.imm);
                offset[op.reg] += op.kind == OpKind::AddRI ? imm : -imm;
                return true;
            }
            break;
        case OpKind::Lea:
            if (op.index == kNoReg && op.base != kNoReg && known[op.base]) {
                offset[op.reg] = offset[op.base] + op.disp;
                known[op.reg] = true;
                return true;
            }
            break;
        case OpKind::MovRR:
            if (known[op.rm]) {
                offset[op.reg] = offset[op.rm];
                known[op.reg] = true;
                return true;
            }
            break;
        default:
            break;
        }
    }
    bool any = false;
    for (int r = 0; r < 8; ++r) {
        if (written >> r & 1) known[r] = false;
        any = any || known[r];
    }
    return any;
}

void Emitter::PlanGroups(const std::vector<size_t>& order, const std::vector<bool>& landing) {
    constexpr int64_t kMaxStretch = 4096;
    groups_.assign(ins_.size(), AccessGroup{});
    if (loop_) return;
    // An access checked on its own: not inside a frame of the unit's enter (needs none).
    auto operand = [&](const Ins& i) -> uint32_t {
        const Op& op = i.op;
        const uint32_t n = i.form == Form::Plain ? OperandBytes(i) : 0;
        if (n == 0 || op.base == kNoReg || op.index != kNoReg) return 0;
        const bool inFrame = op.base == EBP && i.frame >= 0 && op.disp >= -i.frame &&
                             b_.stackLo - b_.lo <= b_.span && static_cast<int64_t>(op.disp) + n <= 4;
        return inFrame ? 0 : n;
    };
    for (size_t n = 0; n < order.size(); ++n) {
        const size_t first = order[n];
        const uint32_t firstBytes = operand(ins_[first]);
        if (firstBytes == 0 || groups_[first].member) continue;
        // The registers known to hold the first's base plus a constant (the base itself, and
        // what add, sub, lea and mov make of it): an access through any of them reaches the
        // base plus that constant plus its displacement, all taken modulo 2^32.
        std::array<int64_t, 8> offset{};
        std::array<bool, 8> known{};
        known[ins_[first].op.base] = true;
        int64_t low = ins_[first].op.disp, high = low + firstBytes;
        std::vector<size_t> members;
        for (size_t m = n + 1; m < order.size(); ++m) {
            const Ins& before = ins_[order[m - 1]];
            const Ins& j = ins_[order[m]];
            // Straight code (a host call may change any register), and no branch: an access
            // a branch may pass over is not checked beforehand.
            if (landing[order[m]] || before.ends || before.hasTarget || before.addr + before.len != j.addr ||
                before.op.kind == OpKind::CallR || before.op.kind == OpKind::CallM || j.form != Form::Plain)
                break;
            if (!FollowBase(before, offset, known)) break;
            const uint32_t bytes = operand(j);
            if (bytes == 0 || !known[j.op.base]) continue;
            const int64_t at = offset[j.op.base] + j.op.disp;
            const int64_t from = std::min<int64_t>(low, at), to = std::max<int64_t>(high, at + int64_t{bytes});
            if (to - from > kMaxStretch || to - from > int64_t{b_.span}) continue;
            low = from;
            high = to;
            members.push_back(order[m]);
        }
        if (members.empty()) continue;
        groups_[first].from = static_cast<int32_t>(low);
        groups_[first].bytes = static_cast<uint32_t>(high - low);
        for (const size_t k : members) groups_[k].member = true;
    }
}

// At a group's first access: the stretch all its accesses reach lies in the arena, or the
// interpreter runs the instruction (and every access after it is checked on its own).
void Emitter::GroupRoom(const Ins& i) {
    const size_t k = static_cast<size_t>(&i - ins_.data());
    if (k >= groups_.size() || groups_[k].bytes == 0) return;
    const AccessGroup& g = groups_[k];
    const bool keep = Guard(i.liveIn, ReadsFlags(i));
    if (keep) SaveFlags();
    Op stretch;
    stretch.base = i.op.base;
    stretch.disp = g.from;
    LoadEsi(stretch);
    a_.B({0x8D, 0x8E});   // lea ecx, [rsi - lo]; cmp ecx, span - bytes; ja: the interpreter's
    a_.D32(0u - b_.lo);
    a_.B({0x81, 0xF9});
    a_.D32(b_.span - g.bytes);
    Stub& s = NewStub(UnitExit::Interpret, i.addr, i.depthIn);
    s.pending -= i.count;
    s.storeKept = keep;
    s.jumps.push_back(a_.Jcc32(kCcA));
    if (keep) RestoreFlags();
}

// A pop from a slot known to lie in the arena: no check, and the flags stay as they are.
void Emitter::PopEcxFromFrame() {
    a_.B({0x41, 0x8B, 0x0C, 0x24});         // mov ecx, [r12]
    a_.B({0x45, 0x8D, 0x64, 0x24, 0x04});   // lea r12d, [r12 + 4]
}

// A `ret` right after the `leave` of a frame the unit's own enter made, where that enter
// found ESP no higher than the stack's top (see Enter) and the word above the top lies in
// the arena: the return address is where ESP was before the enter, inside the arena.
bool Emitter::ReturnsFromFrame(const Ins& i) const {
    const size_t k = static_cast<size_t>(&i - ins_.data());
    return k < framedReturn_.size() && framedReturn_[k];
}

void Emitter::PlanReturns(const std::vector<size_t>& order, const std::vector<bool>& landing) {
    framedReturn_.assign(ins_.size(), false);
    const bool topInArena = b_.stackHi - b_.lo <= b_.span && 4 <= b_.span - (b_.stackHi - b_.lo) &&
                            b_.stackLo - b_.lo <= b_.span;
    if (!b_.stackFree || !topInArena) return;
    for (size_t n = 1; n < order.size(); ++n) {
        const Ins& leave = ins_[order[n - 1]];
        const Ins& ret = ins_[order[n]];
        framedReturn_[order[n]] = ret.op.kind == OpKind::Ret && ret.form == Form::Plain && !landing[order[n]] &&
                                  leave.op.kind == OpKind::Leave && leave.form == Form::Plain && leave.frame >= 0 &&
                                  ret.addr == leave.addr + leave.len && ret.depthIn == leave.depthOut;
    }
}

void Emitter::PopEcx(const Ins& i, bool live) {
    MovRR32(RSI, R12);
    NeedEsi(4, i, live);
    a_.B({0x8B, 0x0E});               // mov ecx, [rsi]
    a_.B({0x44, 0x8D, 0x66, 0x04});   // lea r12d, [rsi + 4]
}

void Emitter::MapCheck(const Ins& i, uint32_t next, bool nextInEcx, bool offsetInEcx) {
    if (WritesAny(i)) Wrote();
    mapChecked_ = true;
    // Flags the next instruction reads stay in the host flags (kept in AH/AL meanwhile).
    const bool keep = Guard(i.liveOut, nextReads_);
    if (keep) SaveFlags();
    if (offsetInEcx && (b_.lo & 15) == 0) {
        // The arena starts a map unit: its byte is [map + (lo >> 4) + (offset >> 4)].
        a_.B({0xC1, 0xE9, 0x04});                  // shr ecx, 4
        a_.B({0x80, 0xBC, 0x0D});                  // cmp byte [rbp + rcx + (lo >> 4)], 0
        a_.D32(b_.lo >> 4);
        a_.B(0x00);
    } else {
        a_.B({0x89, 0xF2, 0xC1, 0xEA, 0x04});      // mov edx, esi; shr edx, 4
        a_.B({0x80, 0x7C, 0x15, 0x00, 0x00});      // cmp byte [rbp + rdx], 0
    }
    Stub& s = NewStub(UnitExit::WroteCode, next, DepthAfter(i));
    s.nextInEcx = nextInEcx;
    s.storeKept = keep;
    s.jumps.push_back(a_.Jcc32(kCcNE));
    if (keep) RestoreFlags();
}

void Emitter::AtRsi(std::initializer_list<uint8_t> prefix, std::initializer_list<uint8_t> op, int reg, bool w) {
    a_.B(prefix);
    a_.Rex(w, reg, 0, 0);
    a_.B(op);
    a_.AtRsi(reg);
}

void Emitter::AtOperand(std::initializer_list<uint8_t> prefix, std::initializer_list<uint8_t> op, int reg,
                        const Op& at) {
    if (!direct_) {
        AtRsi(prefix, op, reg);
        return;
    }
    const int base = G(at.base);
    a_.B(0x67);
    a_.B(prefix);
    a_.Rex(false, reg, 0, base);
    a_.B(op);
    a_.B(static_cast<uint8_t>(0x80 | (reg & 7) << 3 | (base & 7)));   // [base + disp32]
    if ((base & 7) == 4) a_.B(0x24);                                   // R12 needs its SIB byte
    a_.D32(static_cast<uint32_t>(at.disp));
}

void Emitter::JumpTo(uint32_t target, int depth, int cc) {
    const auto it = at_.find(target);
    const bool inside = it != at_.end() && ins_[it->second].depthIn == depth;
    // Out of the kept copy: to the plain copy of the target.
    if (inside && loop_ && !loop_->in[it->second]) {
        Leave(it->second, depth, cc);
        return;
    }
    // Labels and exits take the guest flags from the record, but for a kept copy's header,
    // which takes them in the host flags (a conditional jump has them there).
    // A conditional jump stores them in a stub on its way, so that the path not taken does
    // not pay for it.
    const bool keptHead = inside && loop_ && it->second == loop_->header && ins_[it->second].liveIn;
    if (keptHead && !fHost_) PopFlags();
    const bool needsRecord = !inside || (ins_[it->second].liveIn && !keptHead);
    if (cc >= 0 && needsRecord && fHost_ && !fMem_ && storeFirst_) StoreFlags();
    if (cc >= 0 && needsRecord && fHost_ && !fMem_) {
        Stub& s = NewStub(UnitExit::Continue, target, depth);
        s.storeFlags = true;
        if (inside) {
            s.label = it->second;
            s.keptLabel = loop_ != nullptr;
            s.kept = 0;
        }
        s.jumps.push_back(a_.Jcc32(static_cast<uint8_t>(cc)));
        return;
    }
    if (needsRecord) StoreFlags();
    const size_t rel = cc < 0 ? a_.Jmp32() : a_.Jcc32(static_cast<uint8_t>(cc));
    if (inside) {
        Label(rel, it->second, loop_ != nullptr);
    } else {
        Stub& s = NewStub(UnitExit::Continue, target, depth);
        s.jumps.push_back(rel);
    }
}

// Kept mode ends: the kept reals beneath the guest's `depth` reals come off the host x87
// stack (the guest's own go through the spill area and back, exactly, as extended reals).
void Emitter::DropKept(int depth, int kept) {
    for (int k = 0; k < depth; ++k) {
        a_.B({0xDB, 0xBF});   // fstp tword [rdi + spill + 16k]
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, spill) + 16 * k));
    }
    for (int k = 0; k < kept; ++k) a_.B({0xDD, 0xD8});   // fstp st(0)
    for (int k = depth; k-- > 0;) {
        a_.B({0xDB, 0xAF});   // fld tword [rdi + spill + 16k]
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, spill) + 16 * k));
    }
}

// From the kept copy to the plain copy's label of instruction `k` (a landing there), the
// count up to date.
void Emitter::Leave(size_t k, int depth, int cc) {
    Stub& s = NewStub(UnitExit::Continue, ins_[k].addr, depth);
    s.label = k;
    s.storeFlags = ins_[k].liveIn && fHost_ && !fMem_;
    s.jumps.push_back(cc < 0 ? a_.Jmp32() : a_.Jcc32(static_cast<uint8_t>(cc)));
}

// Compares the guest's precision control with 64 bits (`je` when a register would keep
// more than memory). EDX; the control word is stored in the unit state on the way.
void ComparePrecisionWith64Bits(HostAsm& a) {
    const uint32_t control = static_cast<uint32_t>(offsetof(UnitState, control));
    a.B({0xD9, 0xBF});                                // fnstcw [rdi + control]
    a.D32(control);
    a.B({0x0F, 0xB7, 0x97});                          // movzx edx, word [rdi + control]
    a.D32(control);
    a.B({0x81, 0xE2, 0x00, 0x03, 0x00, 0x00});        // and edx, 0x300
    a.B({0x81, 0xFA, 0x00, 0x03, 0x00, 0x00});        // cmp edx, 0x300
}

// Whether the double at [rsi] is one a register keeps exactly: its biased exponent lies in
// [2, 0x7fd]. Below, a result may have been rounded into or out of the denormals; in the
// top binade, one past the largest double may have been stored as the largest (rounding
// toward zero). Leaves the host flags set for `ja` when it is not. EDX.
void CheckPlain(HostAsm& a) {
    a.B({0x8B, 0x56, 0x04});                          // mov edx, [rsi + 4]
    a.B({0x81, 0xE2, 0x00, 0x00, 0xF0, 0x7F});        // and edx, 0x7ff00000
    a.B({0x81, 0xEA, 0x00, 0x00, 0x20, 0x00});        // sub edx, 2 << 20
    a.B({0x81, 0xFA, 0x00, 0x00, 0xB0, 0x7F});        // cmp edx, 0x7fb << 20
}

// Enters the kept copy when it is exact to: the precision control rounds results to a
// double or less (with 64 bits a register keeps what memory loses), every kept location
// lies in the arena and holds a plain double (so that the register operand raises no flag
// the memory operand would not), and no store of the loop whose address the loop does not
// change reaches one. Otherwise goes on in the plain copy. The host flags are free here.
void Emitter::EmitSwitch(const KeptLoop& loop) {
    std::vector<size_t> stay;
    ComparePrecisionWith64Bits(a_);
    stay.push_back(a_.Jcc32(kCcE));   // 64 bits
    auto place = [&](size_t slot) {
        Op op;
        op.base = loop.places[slot].base;
        op.disp = loop.places[slot].disp;
        LoadEsi(op);
    };
    for (size_t slot = 0; slot < loop.places.size(); ++slot) {
        place(slot);
        a_.B({0x8D, 0x8E});   // lea ecx, [rsi - lo]; cmp ecx, span - 8; ja
        a_.D32(0u - b_.lo);
        a_.B({0x81, 0xF9});
        a_.D32(b_.span - 8);
        stay.push_back(a_.Jcc32(kCcA));
        CheckPlain(a_);
        stay.push_back(a_.Jcc32(kCcA));
    }
    for (const AliasCheck& c : loop.checks) {
        // Apart when the store starts 8 or more past the location, and ends before it.
        LoadEsi(c.at);
        MovRR32(RCX, RSI);
        place(c.slot);
        a_.B({0x89, 0xCA, 0x29, 0xF2});   // mov edx, ecx; sub edx, esi
        a_.B({0x83, 0xFA, 0x08});         // cmp edx, 8
        stay.push_back(a_.Jcc32(kCcB));
        a_.B({0x89, 0xF2, 0x29, 0xCA});   // mov edx, esi; sub edx, ecx
        a_.B({0x81, 0xFA});               // cmp edx, n
        a_.D32(c.n);
        stay.push_back(a_.Jcc32(kCcB));
    }
    for (size_t slot = loop.places.size(); slot-- > 0;) {
        place(slot);
        a_.B({0xDD, 0x06});   // fld qword [rsi]
    }
    if (ins_[loop.header].liveIn) PopFlags();
    Label(a_.Jmp32(), loop.header, true);
    for (const size_t j : stay) a_.Bind(j, a_.Size());
}

// After `fst` to a kept location and the kept register replaced by ST0: a double that a
// register does not keep exactly leaves for the plain copy of the next instruction.
void Emitter::KeptStore(const Ins& i) {
    const bool keep = Guard(i.liveOut, nextReads_);
    if (keep) SaveFlags();
    CheckPlain(a_);
    const int depth = DepthAfter(i);
    const auto it = at_.find(i.addr + i.len);
    Stub& s = NewStub(UnitExit::Continue, i.addr + i.len, depth);
    s.storeKept = keep;
    if (it != at_.end() && ins_[it->second].depthIn == depth) s.label = it->second;
    s.jumps.push_back(a_.Jcc32(kCcA));
    if (keep) RestoreFlags();
}

void Emitter::One(Ins& i) {
    const Op& op = i.op;
    const uint32_t after = i.addr + i.len;
    if (i.form == Form::Interpret) {
        Count();
        Exit(UnitExit::Interpret, i.addr, i.depthIn);
        return;
    }
    mapChecked_ = false;
    const bool leaveOpen = leaveOpen_;
    leaveOpen_ = false;
    pending_ += i.count;
    GroupRoom(i);
    const bool keepIn = i.liveIn;
    const int reg = G(op.reg);
    // The ALU forms by x86 opcode: r/m, reg.
    auto aluRR = [&](uint8_t opcode, int dst, int src) { a_.Rex(false, src, 0, dst); a_.B(opcode); a_.RegReg(src, dst); };
    auto aluRI = [&](int digit, int dst, uint32_t imm) { a_.Rex(false, 0, 0, dst); a_.B(0x81); a_.RegReg(digit, dst); a_.D32(imm); };
    // An access below EBP inside a frame the unit's `enter` made (EBP + 4 and EBP - size
    // were checked then) is inside the arena: it needs no check of its own.
    const bool inFrame = op.base == EBP && op.index == kNoReg && i.frame >= 0 && op.disp >= -i.frame &&
                         b_.stackLo - b_.lo <= b_.span;
    // Checks need no count of their own: an exit adds what is pending when it is taken.
    const size_t self = static_cast<size_t>(&i - ins_.data());
    const bool groupChecked = self < groups_.size() && (groups_[self].member || groups_[self].bytes != 0);
    // A group's first whose operand is the stretch's start finds its address in ESI already.
    const bool esiSet = self < groups_.size() && groups_[self].bytes != 0 && groups_[self].from == op.disp;
    bool arenaChecked = false;   // ECX holds the operand's address less the arena's start
    // An operand that needs no check of its own, of an instruction that reads it once and
    // stores nothing the code map must be asked about, is addressed from its base register
    // itself (32 bits wide, wrapping as the guest's address does), without ESI.
    const bool frameStore = inFrame && static_cast<int64_t>(op.disp) + 8 <= 4 && b_.stackFree;
    bool directForm = false;
    switch (op.kind) {
    case OpKind::MovRM: case OpKind::MovzxRM16: case OpKind::MovsxRM16: case OpKind::MovzxRM8:
    case OpKind::AddRM: case OpKind::SubRM: case OpKind::CmpRM: case OpKind::CmpMR: case OpKind::PushM:
    case OpKind::Fild: case OpKind::FiaddM: case OpKind::FimulM: case OpKind::FisubM: case OpKind::FidivM:
    case OpKind::FicompM:
        directForm = true;
        break;
    case OpKind::Fld: case OpKind::FaddM: case OpKind::FmulM: case OpKind::FsubM: case OpKind::FdivM:
    case OpKind::FcompM:
        directForm = !(loop_ && i.keptSlot >= 0);
        break;
    case OpKind::Fstp: case OpKind::MovMR: case OpKind::MovMI:
        directForm = frameStore && !(loop_ && i.keptSlot >= 0);
        break;
    default:
        break;
    }
    directForm = directForm && op.base != kNoReg && op.index == kNoReg;
    direct_ = false;
    auto mem = [&](uint32_t n) {
        if (!groupChecked && (!inFrame || static_cast<int64_t>(op.disp) + n > 4)) {
            if (!esiSet) LoadEsi(op);
            NeedEsi(n, i, keepIn);
            arenaChecked = true;
        } else if (directForm && !esiSet) {
            direct_ = true;
        } else if (!esiSet) {
            LoadEsi(op);
        }
    };
    // A store of n bytes: one inside such a frame, in a stack that holds no code, cannot
    // reach code. The stores that call it leave ECX as the arena check left it.
    auto stored = [&](uint32_t n) {
        if (!(inFrame && static_cast<int64_t>(op.disp) + n <= 4 && b_.stackFree))
            MapCheck(i, after, false, arenaChecked);
    };
    // In a kept copy, a real operand at a kept location is the register that keeps it.
    const bool kept = loop_ && i.keptSlot >= 0;
    const uint8_t st = static_cast<uint8_t>(kept ? i.depthIn + i.keptSlot : 0);
    auto real = [&](uint8_t modrm, uint8_t onSt) {
        if (kept) {
            a_.B({0xD8, static_cast<uint8_t>(onSt + st)});
        } else {
            mem(8);
            AtOperand({}, {0xDC}, modrm >> 3, op);
        }
    };
    switch (op.kind) {
    case OpKind::MovRR: MovRR32(G(op.reg), G(op.rm)); break;
    case OpKind::MovRI: a_.Rex(false, 0, 0, reg); a_.B(static_cast<uint8_t>(0xB8 | (reg & 7))); a_.D32(op.imm); break;
    case OpKind::MovRM: mem(4); AtOperand({}, {0x8B}, reg, op); break;
    case OpKind::MovMR: mem(4); AtOperand({}, {0x89}, reg, op); stored(4); break;
    case OpKind::MovMI: mem(4); AtOperand({}, {0xC7}, 0, op); a_.D32(op.imm); stored(4); break;
    case OpKind::MovM16R: mem(2); AtRsi({0x66}, {0x89}, reg); stored(2); break;
    case OpKind::MovR16R: a_.B(0x66); aluRR(0x89, G(op.rm), reg); break;
    case OpKind::MovzxRR16: a_.Rex(false, reg, 0, G(op.rm)); a_.B({0x0F, 0xB7}); a_.RegReg(reg, G(op.rm)); break;
    case OpKind::MovsxRR16: a_.Rex(false, reg, 0, G(op.rm)); a_.B({0x0F, 0xBF}); a_.RegReg(reg, G(op.rm)); break;
    case OpKind::MovzxRR8: a_.Rex(false, reg, 0, G(op.rm)); a_.B({0x0F, 0xB6}); a_.RegReg(reg, G(op.rm)); break;
    case OpKind::MovzxRM16: mem(2); AtOperand({}, {0x0F, 0xB7}, reg, op); break;
    case OpKind::MovsxRM16: mem(2); AtOperand({}, {0x0F, 0xBF}, reg, op); break;
    case OpKind::MovzxRM8: mem(1); AtOperand({}, {0x0F, 0xB6}, reg, op); break;
    case OpKind::Lea:
        if (!(loop_ == nullptr && deadLea_[self])) LoadAddress(reg, op);
        break;
    case OpKind::AddRR: aluRR(0x01, reg, G(op.rm)); break;
    case OpKind::SubRR: aluRR(0x29, reg, G(op.rm)); break;
    case OpKind::CmpRR: aluRR(0x39, reg, G(op.rm)); break;
    case OpKind::AddRI: aluRI(0, reg, op.imm); break;
    case OpKind::SubRI: aluRI(5, reg, op.imm); break;
    case OpKind::CmpRI: aluRI(7, reg, op.imm); break;
    case OpKind::AddRM: mem(4); AtOperand({}, {0x03}, reg, op); break;
    case OpKind::SubRM: mem(4); AtOperand({}, {0x2B}, reg, op); break;
    case OpKind::CmpRM: mem(4); AtOperand({}, {0x3B}, reg, op); break;
    case OpKind::CmpMR: mem(4); AtOperand({}, {0x39}, reg, op); break;
    case OpKind::AddMI: mem(4); a_.B({0x81, 0x06}); a_.D32(op.imm); stored(4); break;
    case OpKind::SubMI: mem(4); a_.B({0x81, 0x2E}); a_.D32(op.imm); stored(4); break;
    case OpKind::CmpMI: mem(4); a_.B({0x81, 0x3E}); a_.D32(op.imm); break;
    case OpKind::NegR: a_.Rex(false, 0, 0, reg); a_.B(0xF7); a_.RegReg(3, reg); break;
    case OpKind::NegM: mem(4); a_.B({0xF7, 0x1E}); stored(4); break;
    case OpKind::ShlRI:
    case OpKind::ShlMI: {
        const bool inMem = op.kind == OpKind::ShlMI;
        if (inMem) mem(4);
        if (ReadsFlags(i)) LoadFlags(i);   // a shift by 0
        if (inMem) {
            a_.B({0xC1, 0x26, static_cast<uint8_t>(op.imm)});
        } else {
            a_.Rex(false, 0, 0, reg);
            a_.B(0xC1);
            a_.RegReg(4, reg);
            a_.B(static_cast<uint8_t>(op.imm));
        }
        if (op.imm > 1 && i.liveOut) {
            // OF after a shift of more than one: the result's sign against CF, as the
            // machine defines it (the processor leaves it undefined); not made where no
            // instruction reads it.
            a_.B(0x9F);                                    // lahf
            arenaChecked = false;
            if (inMem) a_.B({0x8B, 0x0E});                 // mov ecx, [rsi]
            else MovRR32(RCX, reg);
            a_.B({0xC1, 0xE9, 0x1F});                      // shr ecx, 31
            a_.B({0x88, 0xE0, 0x24, 0x01, 0x30, 0xC8});    // mov al, ah; and al, 1; xor al, cl
            RestoreFlags();
        }
        if (inMem) stored(4);
        break;
    }
    case OpKind::DecR16: LoadFlags(i); a_.B(0x66); a_.Rex(false, 0, 0, reg); a_.B(0xFF); a_.RegReg(1, reg); break;
    case OpKind::DecM16: mem(2); LoadFlags(i); a_.B({0x66, 0xFF, 0x0E}); stored(2); break;
    case OpKind::PushR:
    case OpKind::PushI: {
        const bool unchecked = Unchecked(i);
        joinNext_ = unchecked && joined_[static_cast<size_t>(&i - ins_.data())];
        if (!unchecked) StackSlot(i, keepIn, i.depthIn);
        skipStore_ = unchecked && loop_ == nullptr && elided_[static_cast<size_t>(&i - ins_.data())];
        if (op.kind == OpKind::PushR) PushValue(reg);
        else PushImm(op.imm);
        skipStore_ = false;
        joinNext_ = false;
        if (!unchecked) MapCheck(i, after, false);
        break;
    }
    case OpKind::PushM: {
        const size_t k = static_cast<size_t>(&i - ins_.data());
        if (k < room_.size() && room_[k] != 0) StackRoom(i, room_[k]);
        mem(4);
        AtOperand({}, {0x8B}, RDX, op);   // mov edx, [operand]
        const bool unchecked = k < unchecked_.size() && unchecked_[k];
        if (unchecked) {
            atEsp_ = true;
        } else {
            StackSlot(i, keepIn, i.depthIn);
        }
        PushValue(RDX);
        if (!unchecked) MapCheck(i, after, false);
        break;
    }
    case OpKind::PopR:
        PopEcx(i, keepIn);
        MovRR32(reg, RCX);
        break;
    case OpKind::CallRel: {
        const bool unchecked = Unchecked(i);
        if (!unchecked) StackSlot(i, keepIn, i.depthIn);
        PushImm(after);
        if (!unchecked) MapCheck(i, op.imm, false);
        Count();
        JumpTo(op.imm, i.depthIn);
        break;
    }
    case OpKind::CallPop:
        // The return address stored below ESP as the call stores it, the register given it
        // as the pop gives it, ESP where it was.
        StackRoom(i, 4);
        a_.Rex(false, 0, 0, reg);
        a_.B(static_cast<uint8_t>(0xB8 | (reg & 7)));
        a_.D32(op.imm);
        a_.B({0x41, 0xC7, 0x44, 0x24, 0xFC});   // mov dword [r12 - 4], imm
        a_.D32(op.imm);
        break;
    case OpKind::CallR: {
        MovRR32(RDX, reg);
        const bool unchecked = Unchecked(i);
        if (!unchecked) StackSlot(i, keepIn, i.depthIn);
        PushImm(after);
        MovRR32(RCX, RDX);
        if (!unchecked) MapCheck(i, 0, true);
        CallTarget(i, after);
        break;
    }
    case OpKind::CallM: {
        const size_t k = static_cast<size_t>(&i - ins_.data());
        if (!ordinaryOnly_ && k < room_.size() && room_[k] != 0) StackRoom(i, room_[k]);
        // A call compiled in place goes on past the call; its ordinary way is emitted after
        // the unit's code (see EmitOrdinaryWays).
        if (!ordinaryOnly_ && i.compiled && k < unchecked_.size() && unchecked_[k]) {
            if (i.liveOut) StoreFlags();
            OrdinaryWay w{k, after, pending_, 0, 0, {}, SIZE_MAX, {}, retBefore_[k]};
            if (loop_ == nullptr) {
                w.lea = leaBefore_[k];
                w.owed = owed_[k];
            }
            CompiledInPlace(i, after, w.ordinary);
            w.inPlacePending = pending_;
            w.join = a_.Size();
            ordinaryWays_.push_back(std::move(w));
            // The checks took the host flags; what the guest may still read is in the record.
            fHost_ = false;
            fMem_ = true;
            break;
        }
        raxKept_ = false;
        mem(4);
        a_.B({0x8B, 0x16});   // mov edx, [rsi]
        const bool unchecked = k < unchecked_.size() && unchecked_[k];
        if (unchecked) {
            atEsp_ = true;
        } else {
            StackSlot(i, keepIn, i.depthIn);
        }
        PushImm(after);
        MovRR32(RCX, RDX);
        if (!unchecked) MapCheck(i, 0, true);
        CallTarget(i, after);
        break;
    }
    case OpKind::Ret:
        if (ReturnsFromFrame(i) && leaveOpen) {
            a_.B({0x41, 0x8B, 0x4C, 0x24, 0x04});   // mov ecx, [r12 + 4]; lea r12d, [r12 + 8]
            a_.B({0x45, 0x8D, 0x64, 0x24, 0x08});
        } else if (ReturnsFromFrame(i)) {
            PopEcxFromFrame();
        } else {
            PopEcx(i, keepIn);
        }
        if (loop_) Exit(UnitExit::Continue, 0, i.depthIn, true);
        else ReturnExit(i.depthIn);
        break;
    case OpKind::Leave:
        MovRR32(R12, R13);
        // The old EBP lies at [EBP], inside a frame the unit's enter made: read straight into EBP.
        if (i.frame >= 0 && b_.stackLo - b_.lo <= b_.span) {
            a_.B({0x45, 0x8B, 0x2C, 0x24});         // mov r13d, [r12]
            // A ret from the frame right after moves ESP past both words at once.
            const auto next = at_.find(after);
            leaveOpen_ = next != at_.end() && ReturnsFromFrame(ins_[next->second]);
            if (!leaveOpen_) a_.B({0x45, 0x8D, 0x64, 0x24, 0x04});   // lea r12d, [r12 + 4]
        } else {
            PopEcx(i, keepIn);
            MovRR32(R13, RCX);
        }
        break;
    case OpKind::Enter: {
        const uint64_t arenaEnd = uint64_t{b_.lo} + b_.span;
        const uint64_t below = uint64_t{b_.stackLo} + 4 + op.imm;   // the least ESP the frame fits under
        if (b_.stackFree && b_.stackLo >= b_.lo && b_.stackHi <= arenaEnd && below <= b_.stackHi) {
            // One compare asks everything: ESP no higher than the stack's top, and the saved
            // EBP and the frame below it inside the stack. Anything else (an ESP above the
            // stack, where the frame may hold code, or a frame that does not fit) is the
            // interpreter's, which faults where the stack gives out.
            Guard(keepIn, false);
            a_.B({0x41, 0x8D, 0x8C, 0x24});   // lea ecx, [r12 - below]; cmp ecx, stackHi - below; ja
            a_.D32(static_cast<uint32_t>(0u - below));
            a_.B({0x81, 0xF9});
            a_.D32(static_cast<uint32_t>(b_.stackHi - below));
            Stub& s = NewStub(UnitExit::Interpret, i.addr, i.depthIn);
            s.pending -= i.count;
            s.jumps.push_back(a_.Jcc32(kCcA));
            a_.B({0x45, 0x89, 0x6C, 0x24, 0xFC});   // mov [r12 - 4], r13d
            a_.B({0x45, 0x8D, 0x6C, 0x24, 0xFC});   // lea r13d, [r12 - 4]
            a_.B({0x45, 0x8D, 0xA4, 0x24});         // lea r12d, [r12 - 4 - size]
            a_.D32(static_cast<uint32_t>(0u - 4u - op.imm));
            break;
        }
        if (b_.stackFree) {
            // A frame above the machine stack (ESP moved elsewhere) may hold code: such an
            // enter is the interpreter's, and what follows it checks every store.
            Guard(keepIn, false);
            a_.B({0x41, 0x81, 0xFC});   // cmp r12d, stackHi
            a_.D32(b_.stackHi);
            Stub& s = NewStub(UnitExit::Interpret, i.addr, i.depthIn);
            s.pending -= i.count;
            s.jumps.push_back(a_.Jcc32(kCcA));
        }
        StackSlot(i, keepIn, i.depthIn);
        PushValue(R13);
        MovRR32(R13, R12);
        // The push found ESP no lower than the stack's limit: an empty frame needs no check,
        // and one no larger than the limit's address cannot wrap.
        if (op.imm != 0) {
            // lea ecx, [r12 - size]; below the stack's limit or wrapped: overrun
            a_.B({0x41, 0x8D, 0x8C, 0x24});
            a_.D32(0u - op.imm);
            const bool keep = Guard(keepIn, false);
            if (keep) SaveFlags();
            Stub& s = NewStub(UnitExit::Overrun, i.addr, i.depthIn);
            a_.B({0x81, 0xF9});   // cmp ecx, stackLo
            a_.D32(b_.stackLo);
            s.jumps.push_back(a_.Jcc32(kCcB));
            if (op.imm > b_.stackLo) {
                a_.B({0x44, 0x39, 0xE1});   // cmp ecx, r12d
                stubs_.back().jumps.push_back(a_.Jcc32(kCcA));
            }
            if (keep) RestoreFlags();
            MovRR32(R12, RCX);
        }
        // The old EBP went just below an ESP found inside the stack.
        if (!b_.stackFree) MapCheck(i, after, false);
        break;
    }
    case OpKind::JmpRel:
        Count();
        JumpTo(op.imm, i.depthIn);
        break;
    case OpKind::Jcc: {
        Count();
        LoadFlags(i);
        // Where the way past the branch stores the flags before anything reads them (a call
        // through a register or memory, a ret or an indirect jump does), they are stored
        // before the branch, and the branch needs no stub to store them on its way.
        const auto next = at_.find(after);
        if (next != at_.end()) {
            const Ins& j = ins_[next->second];
            switch (j.op.kind) {
            case OpKind::CallR: case OpKind::Ret: case OpKind::JmpR: case OpKind::JmpM:
                storeFirst_ = j.depthIn == i.depthIn;
                break;
            case OpKind::CallM:
                storeFirst_ = j.depthIn == i.depthIn && !j.compiled;
                break;
            default:
                break;
            }
        }
        JumpTo(op.imm, i.depthIn, op.cc);
        storeFirst_ = false;
        break;
    }
    case OpKind::JmpR:
        Count();
        MovRR32(RCX, reg);
        Exit(UnitExit::Continue, 0, i.depthIn, true);
        break;
    case OpKind::JmpM:
        mem(4);
        a_.B({0x8B, 0x0E});   // mov ecx, [rsi]
        Exit(UnitExit::Continue, 0, i.depthIn, true);
        break;
    case OpKind::SetccR8:
        LoadFlags(i);
        a_.Rex(false, 0, 0, reg, true);
        a_.B({0x0F, static_cast<uint8_t>(0x90 | op.cc)});
        a_.RegReg(0, reg);
        break;
    case OpKind::SetccM8:
        mem(1);
        LoadFlags(i);
        a_.B({0x0F, static_cast<uint8_t>(0x90 | op.cc), 0x06});
        stored(1);
        break;
    case OpKind::Sahf: LoadFlags(i); a_.B({0x44, 0x89, 0xC0, 0x9E}); break;   // mov eax, r8d; sahf
    case OpKind::Wait: break;
    case OpKind::Fld:
        if (kept) {
            a_.B({0xD9, static_cast<uint8_t>(0xC0 + st)});   // fld st(k)
        } else {
            mem(8);
            AtOperand({}, {0xDD}, 0, op);
        }
        break;
    case OpKind::Fild: mem(4); AtOperand({}, {0xDB}, 0, op); break;
    case OpKind::Fstp:
        mem(8);
        if (kept) {
            // fst qword [rsi]; fstp st(k): memory written as ever, the value kept
            a_.B({0xDD, 0x16, 0xDD, static_cast<uint8_t>(0xD8 + st)});
            stored(8);
            KeptStore(i);
        } else {
            AtOperand({}, {0xDD}, 3, op);
            stored(8);
        }
        break;
    case OpKind::FaddM: real(0x06, 0xC0); break;
    case OpKind::FmulM: real(0x0E, 0xC8); break;
    case OpKind::FsubM: real(0x26, 0xE0); break;
    case OpKind::FdivM: real(0x36, 0xF0); break;
    case OpKind::FiaddM: mem(4); AtOperand({}, {0xDA}, 0, op); break;
    case OpKind::FimulM: mem(4); AtOperand({}, {0xDA}, 1, op); break;
    case OpKind::FisubM: mem(4); AtOperand({}, {0xDA}, 4, op); break;
    case OpKind::FidivM: mem(4); AtOperand({}, {0xDA}, 6, op); break;
    case OpKind::Fchs: a_.B({0xD9, 0xE0}); break;
    case OpKind::FstpSt: a_.B({0xDD, 0xD8}); break;
    case OpKind::FcompM:
    case OpKind::FicompM: {
        if (op.kind == OpKind::FcompM) {
            real(0x1E, 0xD8);
        } else {
            mem(4);
            AtOperand({}, {0xDA}, 3, op);
        }
        if (i.form == Form::CompareFlags) {
            // push eax (the slot keeps EAX; ESP comes back with the pop)
            StackSlot(i, keepIn, DepthAfter(i));
            a_.B({0x44, 0x89, 0x06});   // mov [rsi], r8d
            LoadFlags(i);
        }
        a_.B({0xDF, 0xE0});                                          // fnstsw ax
        a_.B({0x66, 0x89, 0x87});                                    // mov [rdi + status], ax
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, status)));
        if (i.form == Form::CompareFlags) {
            a_.B(0x9E);   // sahf: OF stays
            MapCheck(i, after, false);
        }
        break;
    }
    default:
        break;
    }
    if (WritesAny(i) && !mapChecked_) Wrote();
}

void Emitter::EmitOrdinaryWays() {
    ordinaryOnly_ = true;
    for (const OrdinaryWay& w : ordinaryWays_) {
        for (const size_t j : w.ordinary) a_.Bind(j, a_.Size());
        Ins& i = ins_[w.k];
        if (w.retBefore != 0) {
            // The call before left the trampoline's return word to this one.
            const auto address = reinterpret_cast<uintptr_t>(b_.kept[2]);
            if (address + 4 <= 0x80000000u) {
                a_.B({0xC7, 0x04, 0x25});        // mov dword [address], after
                a_.D32(static_cast<uint32_t>(address));
            } else {
                a_.B({0x48, 0xB8});              // mov rax, address; mov dword [rax], after
                for (int b = 0; b < 8; ++b) a_.B(static_cast<uint8_t>(static_cast<uint64_t>(address) >> (8 * b)));
                a_.B({0xC7, 0x00});
            }
            a_.D32(w.retBefore);
        }
        {
            // What the straight way left out up to the call: the guest EAX, then the stores.
            if (w.lea != SIZE_MAX) LoadAddress(G(ins_[w.lea].op.reg), ins_[w.lea].op);
            for (const auto& [disp, word] : w.owed) {
                if (disp == static_cast<int8_t>(disp)) {
                    a_.B({0x41, 0xC7, 0x44, 0x24, static_cast<uint8_t>(disp)});   // mov dword [r12 + disp8], word
                } else {
                    a_.B({0x41, 0xC7, 0x84, 0x24});                               // mov dword [r12 + disp32], word
                    a_.D32(static_cast<uint32_t>(disp));
                }
                a_.D32(word);
            }
        }
        pending_ = w.pending - i.count;   // One counts the call again
        fHost_ = false;
        fMem_ = true;
        One(i);
        if (i.depthIn == 0 && !i.call.recorded) {
            // It leaves the unit, so that what the call in place finds holds after it. The
            // record's call finds nothing that holds after it: both ways meet, and the code
            // after it is not made again as a unit of its own.
            Count();
            Exit(UnitExit::Continue, w.after, DepthAfter(i));
            continue;
        }
        // Both ways meet with the instructions since the last count not yet counted.
        Count();
        a_.B({0x48, 0x8D, 0x9B});   // lea rbx, [rbx - pending]
        a_.D32(static_cast<uint32_t>(-static_cast<int32_t>(w.inPlacePending)));
        a_.Bind(a_.Jmp32(), w.join);
    }
    ordinaryOnly_ = false;
}

// What a ret's exit stub and the common exit do, in line: every block's handler ends so.
void Emitter::ReturnExit(int depth) {
    StoreFlags();
    if (pending_ != 0) {
        a_.B({0x48, 0x8D, 0x9B});   // lea rbx, [rbx + pending]
        a_.D32(static_cast<uint32_t>(pending_));
    }
    if (depth == 0) LinkLookup();
    a_.B({0x89, 0x8F});             // mov [rdi + next], ecx
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, next)));
    for (int k = 0; k < depth; ++k) {
        a_.B({0xDB, 0xBF});         // fstp tword [rdi + spill + 16k]
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, spill) + 16 * k));
    }
    a_.B({0xC7, 0x87});             // mov dword [rdi + depth], depth
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, depth)));
    a_.D32(static_cast<uint32_t>(depth));
    StoreGuest();
    a_.B({0x48, 0x89, 0x9F});       // mov [rdi + count], rbx
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, count)));
    static_assert(static_cast<uint32_t>(UnitExit::Continue) == 0);
    a_.B({0x31, 0xC0});             // xor eax, eax: Continue
    a_.B({0x41, 0x5F, 0x41, 0x5E, 0x41, 0x5D, 0x41, 0x5C, 0x5D, 0x5B, 0xC3});
}

void Emitter::EmitStubs() {
    for (Stub& s : stubs_) {
        const size_t here = a_.Size();
        for (size_t j : s.jumps) a_.Bind(j, here);
        if (s.kept > 0) DropKept(s.depth, s.kept);
        if (s.storeFlags) FlagsToRecord();
        if (s.storeKept && s.label != Stub::kNoLabel) KeptToRecord();
        if (s.label != Stub::kNoLabel) {
            // Labels are reached with the count up to date.
            if (s.pending != 0) {
                a_.B({0x48, 0x8D, 0x9B});   // lea rbx, [rbx + pending]
                a_.D32(static_cast<uint32_t>(s.pending));
            }
            Label(a_.Jmp32(), s.label, s.keptLabel);
            continue;
        }
        if (s.pending != 0) {
            a_.B({0x48, 0x8D, 0x9B});   // lea rbx, [rbx + pending]
            a_.D32(static_cast<uint32_t>(s.pending));
        }
        if (s.storeKept) KeptToRecord();
        if (s.kind == UnitExit::Continue && s.depth == 0) {
            if (!s.nextInEcx) {
                a_.B(0xB9);   // mov ecx, next
                a_.D32(s.next);
                s.nextInEcx = true;
            }
            LinkLookup();
        }
        if (s.saveFault) {
            a_.B({0x89, 0xB7});   // mov [rdi + fault], esi
            a_.D32(static_cast<uint32_t>(offsetof(UnitState, fault)));
        }
        if (s.nextInEcx) {
            a_.B({0x89, 0x8F});   // mov [rdi + next], ecx
            a_.D32(static_cast<uint32_t>(offsetof(UnitState, next)));
        } else {
            a_.B({0xC7, 0x87});
            a_.D32(static_cast<uint32_t>(offsetof(UnitState, next)));
            a_.D32(s.next);
        }
        for (int k = 0; k < s.depth; ++k) {
            a_.B({0xDB, 0xBF});   // fstp tword [rdi + spill + 16k]
            a_.D32(static_cast<uint32_t>(offsetof(UnitState, spill) + 16 * k));
        }
        a_.B({0xC7, 0x87});
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, depth)));
        a_.D32(static_cast<uint32_t>(s.depth));
        a_.B(0xBA);   // mov edx, kind
        a_.D32(static_cast<uint32_t>(s.kind));
        a_.Bind(a_.Jmp32(), exit_);
    }
}

void Emitter::Copy(const std::vector<size_t>& order, const std::vector<bool>& landing) {
    PlanPushes(order, landing);
    PlanDeadLeas(order, landing);
    PlanReturns(order, landing);
    PlanGroups(order, landing);
    bool fellThrough = false;   // the instruction before in address order goes on here
    for (size_t n = 0; n < order.size(); ++n) {
        Ins& i = ins_[order[n]];
        if (landing[order[n]] || (n > 0 && ins_[order[n - 1]].depthOut != i.depthIn)) Count();
        // Where branches land the guest flags are in the record.
        if (landing[order[n]] || !fellThrough) {
            if (fellThrough && i.liveIn) StoreFlags();
            fHost_ = false;
            fMem_ = true;
        }
        // A kept copy's header has them in the host flags: its back edges carry them there.
        if (loop_ && order[n] == loop_->header && i.liveIn) {
            fHost_ = true;
            fMem_ = false;
        }
        (loop_ ? i.keptLabel : i.label) = a_.Size();
        if (!loop_ && i.headOf >= 0) EmitSwitch(loops_[static_cast<size_t>(i.headOf)]);
        nextReads_ = n + 1 < order.size() && ins_[order[n + 1]].addr == i.addr + i.len &&
                     ReadsFlags(ins_[order[n + 1]]);
        // Straight code: reached only by falling through, or from the call over a constant just
        // before it (the compiler's way to the constant's address).
        const Ins* before = n > 0 ? &ins_[order[n - 1]] : nullptr;
        const bool fromCall = before != nullptr && before->op.kind == OpKind::CallRel && before->target == i.addr &&
                              before->target > before->addr && targets_[order[n]] == 1 && !inLoop_[order[n]] &&
                              order[n] != 0;
        if (loop_ || ((landing[order[n]] || !fellThrough) && !fromCall)) known_.valid = false;
        madeKnown_ = false;
        // What RAX holds survives instructions whose host code leaves it alone, in straight code.
        const bool leavesRax =
            fellThrough && !landing[order[n]] && i.form == Form::Plain &&
            (i.op.kind == OpKind::Lea || i.op.kind == OpKind::MovRI || i.op.kind == OpKind::MovRR ||
             i.op.kind == OpKind::AddRI ||
             ((i.op.kind == OpKind::PushI || i.op.kind == OpKind::PushR) && unchecked_[order[n]] && room_[order[n]] == 0));
        if (!leavesRax && !(i.op.kind == OpKind::CallM && i.compiled)) raxKept_ = false;
        One(i);
        if (!madeKnown_ && !KeepsKnown(i)) known_.valid = false;
        const uint32_t written = RegistersWritten(i.op);
        if (written >> known_.reg & 1) known_.valid = false;
        if (written & (1u << ESI | 1u << EDI)) known_.keptSame = false;
        fellThrough = false;
        if (i.ends) continue;
        const uint32_t after = i.addr + i.len;
        const int depth = DepthAfter(i);
        const bool adjacent = n + 1 < order.size() && ins_[order[n + 1]].addr == after &&
                              ins_[order[n + 1]].depthIn == depth;
        if (adjacent) {
            fellThrough = true;
            continue;
        }
        Count();
        JumpTo(after, depth);
    }
}

std::vector<uint8_t> Emitter::Emit() {
    for (size_t k = 0; k < ins_.size(); ++k) at_[ins_[k].addr] = k;
    // Prologue: the host's callee-saved registers, then the guest state.
    a_.B({0x53, 0x55, 0x41, 0x54, 0x41, 0x55, 0x41, 0x56, 0x41, 0x57});
    LoadGuest();
    a_.B({0x48, 0x8B, 0xAF});   // mov rbp, [rdi + map]
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, map)));
    a_.B({0x31, 0xDB});         // xor ebx, ebx
    // Where units that go on in this one come in: the guest state is in place, the flags
    // in the record.
    body_ = a_.Size();
    std::vector<size_t> order(ins_.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return ins_[x].addr < ins_[y].addr; });
    // The entry is the first instruction in address order only by chance: else jump to it.
    if (order[0] != 0) Label(a_.Jmp32(), 0, false);
    // Where branches land: only there must the instruction count be brought up to date
    // before the instruction (everywhere else it is brought up to date before any exit).
    // The kept copies of loops leave for the plain copy at landings too.
    auto landings = [&](const std::vector<size_t>& seq, const std::vector<bool>& in) {
        std::vector<bool> landing(ins_.size(), false);
        auto land = [&](uint32_t addr) {
            if (const auto it = at_.find(addr); it != at_.end()) landing[it->second] = true;
        };
        for (size_t n = 0; n < seq.size(); ++n) {
            const Ins& i = ins_[seq[n]];
            if (i.hasTarget) land(i.target);
            if (!i.ends && !(n + 1 < seq.size() && ins_[seq[n + 1]].addr == i.addr + i.len)) land(i.addr + i.len);
        }
        for (size_t k = 0; k < landing.size(); ++k) landing[k] = landing[k] && in[k];
        return landing;
    };
    std::vector<bool> landing = landings(order, std::vector<bool>(ins_.size(), true));
    targets_.assign(ins_.size(), 0);
    inLoop_.assign(ins_.size(), false);
    for (const Ins& i : ins_) {
        if (!i.hasTarget) continue;
        if (const auto it = at_.find(i.target); it != at_.end()) ++targets_[it->second];
    }
    for (const KeptLoop& loop : loops_) {
        for (size_t k = 0; k < ins_.size(); ++k) inLoop_[k] = inLoop_[k] || loop.in[k];
    }
    landing[0] = true;
    for (const KeptLoop& loop : loops_) {
        for (size_t k = 0; k < ins_.size(); ++k) {
            if (!loop.in[k]) continue;
            const Ins& i = ins_[k];
            auto leaveTo = [&](uint32_t addr) {
                if (const auto it = at_.find(addr); it != at_.end() && !loop.in[it->second]) landing[it->second] = true;
            };
            if (!i.ends) leaveTo(i.addr + i.len);
            if (i.hasTarget) leaveTo(i.target);
            // A store to a kept location may leave for the instruction after it.
            if (i.keptSlot >= 0 && i.op.kind == OpKind::Fstp) {
                if (const auto it = at_.find(i.addr + i.len); it != at_.end()) landing[it->second] = true;
            }
        }
    }
    Copy(order, landing);
    for (const KeptLoop& loop : loops_) {
        std::vector<size_t> body;
        for (const size_t k : order) {
            if (loop.in[k]) body.push_back(k);
        }
        std::vector<bool> keptLanding = landings(body, loop.in);
        keptLanding[loop.header] = true;
        loop_ = &loop;
        Copy(body, keptLanding);
        loop_ = nullptr;
    }
    EmitOrdinaryWays();
    // The common exit: the guest registers back into the machine (the flags are in the
    // record already).
    exit_ = a_.Size();
    StoreGuest();
    for (size_t j : toExit_) a_.Bind(j, exit_);
    a_.B({0x48, 0x89, 0x9F});   // mov [rdi + count], rbx
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, count)));
    a_.B({0x89, 0xD0});         // mov eax, edx
    a_.B({0x41, 0x5F, 0x41, 0x5E, 0x41, 0x5D, 0x41, 0x5C, 0x5D, 0x5B, 0xC3});
    EmitStubs();
    EmitRecordedWays();
    for (const LabelJump& j : labelJumps_) a_.Bind(j.rel, j.kept ? ins_[j.k].keptLabel : ins_[j.k].label);
    return a_.Bytes();
}

// Reads the unit's instructions from `entry`: every instruction reachable through
// fall-through and direct branches, each with the x87 depth it is reached with.
std::vector<Ins> Discover(uint32_t entry, const GuestBounds& b) {
    std::vector<Ins> ins;
    std::map<uint32_t, size_t> seen;
    std::vector<std::pair<uint32_t, int>> work{{entry, 0}};
    auto codeAt = [&](uint32_t a) {
        return a != 0 && !(a - b.hostLo < b.hostSpan) && a - b.lo <= b.span && 96 <= b.span - (a - b.lo);
    };
    const bool stackFree = b.stackFree && b.stackLo - b.lo <= b.span && b.stackHi - b.lo <= b.span &&
                           b.stackLo < b.stackHi;
    while (!work.empty() && ins.size() < kMaxUnitInstructions) {
        const auto [addr, depth] = work.back();
        work.pop_back();
        if (seen.count(addr) || !codeAt(addr)) continue;
        Ins i;
        i.addr = addr;
        i.depthIn = depth;
        const int len = Decode(TranslatorHost(addr), addr, i.op);
        if (len == 0 || !TranslatorTranslated(i.op, depth)) {
            i.form = Form::Interpret;
            i.ends = true;
            if (ins.empty()) return {};
            seen[addr] = ins.size();
            ins.push_back(i);
            continue;
        }
        i.len = static_cast<uint32_t>(len);
        // A call over a constant to the pop of its address, in a stack that holds no code
        // and lies in the arena: one instruction that gives the register the address.
        Op pop;
        int popLen = 0;
        if (i.op.kind == OpKind::CallRel && stackFree && i.op.imm - (addr + i.len) <= kMaxCallOver &&
            codeAt(i.op.imm) && (popLen = Decode(TranslatorHost(i.op.imm), i.op.imm, pop)) != 0 &&
            pop.kind == OpKind::PopR && pop.reg != ESP) {
            i.op.kind = OpKind::CallPop;
            i.op.reg = pop.reg;
            i.len = i.op.imm + static_cast<uint32_t>(popLen) - addr;
            i.op.imm = addr + 5;
            i.count = 2;
        }
        if ((i.op.kind == OpKind::FcompM || i.op.kind == OpKind::FicompM) &&
            SameGuestCode(TranslatorHost(addr + i.len), kTranslatorToFlags, sizeof kTranslatorToFlags)) {
            i.form = Form::CompareFlags;
            i.len += sizeof kTranslatorToFlags;
            i.count = 6;
        }
        i.depthOut = DepthAfter(i);
        switch (i.op.kind) {
        case OpKind::Jcc: i.hasTarget = true; i.target = i.op.imm; break;
        case OpKind::JmpRel: case OpKind::CallRel: i.hasTarget = true; i.target = i.op.imm; i.ends = true; break;
        case OpKind::Ret: case OpKind::JmpR: case OpKind::JmpM: i.ends = true; break;
        // A call through a register or memory goes on after it when it reaches a host function;
        // with reals on the guest's x87 stack, only a system function's direct form does.
        case OpKind::CallR: case OpKind::CallM:
            i.ends = b.hostSpan == 0 || (depth != 0 && (b.trampoline == 0 || depth > kMaxHeld));
            if (!i.ends) i.depthOut = i.resultDepth = depth + ResultDepth(addr + i.len, b);
            break;
        default: break;
        }
        seen[addr] = ins.size();
        ins.push_back(i);
        if (!i.ends) work.emplace_back(addr + i.len, i.depthOut);
        if (i.hasTarget) work.emplace_back(i.target, i.depthIn);
    }
    return ins;
}

// The guest registers an instruction writes, as a mask.
uint32_t RegistersWritten(const Op& op) {
    constexpr uint32_t esp = 1u << ESP, ebp = 1u << EBP;
    switch (op.kind) {
    case OpKind::MovRR: case OpKind::MovRM: case OpKind::MovRI:
    case OpKind::MovzxRR16: case OpKind::MovzxRM16: case OpKind::MovsxRR16: case OpKind::MovsxRM16:
    case OpKind::MovzxRR8: case OpKind::MovzxRM8: case OpKind::Lea:
    case OpKind::AddRR: case OpKind::AddRM: case OpKind::AddRI:
    case OpKind::SubRR: case OpKind::SubRM: case OpKind::SubRI:
    case OpKind::NegR: case OpKind::ShlRI: case OpKind::DecR16: case OpKind::SetccR8:
        return 1u << op.reg;
    case OpKind::MovR16R: return 1u << op.rm;
    case OpKind::PopR: case OpKind::CallPop: return 1u << op.reg | esp;
    case OpKind::Leave: case OpKind::Enter: return ebp | esp;
    // A host function may change any register, but the unit goes on after it only when
    // EBP is as it was.
    case OpKind::PushR: case OpKind::PushI: case OpKind::PushM:
    case OpKind::CallRel: case OpKind::CallR: case OpKind::CallM: case OpKind::Ret:
        return esp;
    default:
        return 0;   // the compare-to-flags sequence pushes and pops EAX: both come back
    }
}

// The frames EBP heads: after the unit's own `enter` of a known size, until EBP is written.
// Unknown at the unit's entry and wherever paths with different frames meet.
void Frames(std::vector<Ins>& ins) {
    std::map<uint32_t, size_t> at;
    for (size_t k = 0; k < ins.size(); ++k) at[ins[k].addr] = k;
    for (Ins& i : ins) i.frame = kFrameUnseen;
    ins[0].frame = kFrameUnknown;
    auto flow = [&](uint32_t addr, int depth, int64_t frame, bool& changed) {
        const auto it = at.find(addr);
        if (it == at.end() || ins[it->second].depthIn != depth) return;
        int64_t& f = ins[it->second].frame;
        const int64_t met = f == kFrameUnseen || f == frame ? frame : kFrameUnknown;
        if (met != f) {
            f = met;
            changed = true;
        }
    };
    for (bool changed = true; changed;) {
        changed = false;
        for (Ins& i : ins) {
            if (i.form == Form::Interpret || i.frame == kFrameUnseen) continue;
            const bool writesEbp = RegistersWritten(i.op) >> EBP & 1;
            const int64_t out = i.op.kind == OpKind::Enter ? static_cast<int64_t>(i.op.imm)
                                : writesEbp                ? kFrameUnknown
                                                           : i.frame;
            if (!i.ends) flow(i.addr + i.len, i.depthOut, out, changed);
            if (i.hasTarget) flow(i.target, i.depthIn, i.frame, changed);
        }
    }
}

// The calls of system functions that the unit compiles in place (see Ins::compiled):
// `lea eax, [r + f]; call [r + t]`, the two adjacent and nothing branching to the call,
// where the value r is taken to hold (the `mov r, imm` before them in straight code, else
// the machine's register when the unit is made) names a trampoline field that holds the
// trampoline and a function field that holds such a function. The unit checks that r and
// both fields are still so before it takes the call in place.
void ResolveCompiled(std::vector<Ins>& ins, const GuestBounds& b) {
    if (b.compiledAt == nullptr || b.trampoline == 0 || b.kept[0] == nullptr || b.kept[1] == nullptr ||
        b.kept[2] == nullptr)
        return;
    std::map<uint32_t, size_t> byEnd;
    std::vector<bool> landing(ins.size(), false);
    std::map<uint32_t, size_t> at;
    for (size_t k = 0; k < ins.size(); ++k) at[ins[k].addr] = k;
    for (size_t k = 0; k < ins.size(); ++k) {
        if (ins[k].form == Form::Interpret) continue;
        byEnd[ins[k].addr + ins[k].len] = k;
        if (ins[k].hasTarget) {
            if (const auto it = at.find(ins[k].target); it != at.end()) landing[it->second] = true;
        }
    }
    // A 4-byte field the unit may address absolutely.
    const auto field = [&](uint32_t a) {
        return a - b.lo <= b.span && 4 <= b.span - (a - b.lo) && a + 4 <= 0x80000000u;
    };
    const auto word = [&](uint32_t a) {
        uint32_t v;
        std::memcpy(&v, TranslatorHost(a), 4);
        return v;
    };
    for (size_t k = 0; k < ins.size(); ++k) {
        Ins& call = ins[k];
        const Op& c = call.op;
        if (call.op.kind != OpKind::CallM || call.form != Form::Plain || call.ends || landing[k] ||
            c.base == kNoReg || c.base == ESP || c.index != kNoReg)
            continue;
        const auto before = byEnd.find(call.addr);
        if (before == byEnd.end()) continue;
        const Op& lea = ins[before->second].op;
        if (lea.kind != OpKind::Lea || lea.reg != EAX || lea.base != c.base || lea.index != kNoReg) continue;
        // What the base register holds: back through straight code to the instruction that
        // wrote it last.
        bool known = b.registers != nullptr;
        uint32_t guess = known ? b.registers[c.base] : 0;
        size_t j = before->second;
        for (size_t n = 0; n < kMaxUnitInstructions; ++n) {
            const Ins& w = ins[j];
            if (w.addr != call.addr && (RegistersWritten(w.op) >> c.base & 1)) {
                known = w.op.kind == OpKind::MovRI && w.op.reg == c.base;
                guess = w.op.imm;
                break;
            }
            const auto prev = byEnd.find(w.addr);
            if (landing[j] || prev == byEnd.end()) break;
            j = prev->second;
        }
        const uint32_t trampolineAt = guess + static_cast<uint32_t>(c.disp);
        const uint32_t fieldAt = guess + static_cast<uint32_t>(lea.disp);
        CompiledCall compiled;
        if (!known || !field(trampolineAt) || !field(fieldAt) || word(trampolineAt) != b.trampoline ||
            !b.compiledAt(word(fieldAt), compiled))
            continue;
        // An integrator step gives a real, which the code after the call takes at once; the
        // others give none.
        const int results = compiled.rule != StepRule::None ? 1 : 0;
        if (call.resultDepth != call.depthIn + results) continue;
        // The record's stores are made where its short way would be tried: with no reals held.
        if (compiled.recorded && (b.quickRecord == nullptr || b.executed == nullptr || call.depthIn != 0)) continue;
        call.compiled = true;
        call.call = compiled;
        call.guessReg = c.base;
        call.guess = guess;
        call.trampolineAt = trampolineAt;
        call.fieldAt = fieldAt;
        call.host = word(fieldAt);
    }
}

// Flags liveness: whether the guest flags an instruction sees (liveIn) or leaves
// (liveOut) can still be read; an exit counts as a reader.
void Liveness(std::vector<Ins>& ins) {
    std::map<uint32_t, size_t> at;
    for (size_t k = 0; k < ins.size(); ++k) at[ins[k].addr] = k;
    auto liveAt = [&](uint32_t addr, int depth) {
        const auto it = at.find(addr);
        if (it == at.end() || ins[it->second].depthIn != depth) return true;
        return ins[it->second].liveIn;
    };
    for (Ins& i : ins) i.liveIn = i.form == Form::Interpret;
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t k = ins.size(); k-- > 0;) {
            Ins& i = ins[k];
            if (i.form == Form::Interpret) continue;
            bool out = false;
            const OpKind kind = i.op.kind;
            // A call compiled in place goes on like an ordinary instruction that keeps the
            // flags: the guest sees them again only after it.
            if (kind == OpKind::Ret || kind == OpKind::JmpR || kind == OpKind::JmpM || kind == OpKind::CallR ||
                (kind == OpKind::CallM && !i.compiled)) {
                out = true;
            } else {
                if (!i.ends) out |= liveAt(i.addr + i.len, i.depthOut);
                if (i.hasTarget) out |= liveAt(i.target, i.depthIn);
            }
            const bool in = ReadsFlags(i) || (!WritesFlags(i) && out);
            if (in != i.liveIn || out != i.liveOut) {
                i.liveIn = in;
                i.liveOut = out;
                changed = true;
            }
        }
    }
}

// The guest memory an instruction stores into: its address operand and byte count.
bool Stores(const Ins& i, Op& at, uint32_t& n) {
    at = i.op;
    switch (i.op.kind) {
    case OpKind::MovMR: case OpKind::MovMI: case OpKind::AddMI: case OpKind::SubMI:
    case OpKind::NegM: case OpKind::ShlMI:
        n = 4;
        return true;
    case OpKind::MovM16R: case OpKind::DecM16: n = 2; return true;
    case OpKind::SetccM8: n = 1; return true;
    case OpKind::Fstp: n = 8; return true;
    case OpKind::PushR: case OpKind::PushI: case OpKind::PushM:
    case OpKind::CallRel: case OpKind::CallR: case OpKind::CallM: case OpKind::Enter: case OpKind::CallPop:
        break;
    default:
        if (i.form != Form::CompareFlags) return false;
        break;
    }
    at = Op{};
    at.base = ESP;
    at.disp = -4;
    n = 4;
    return true;
}

// Whether [a, a + n) and [b, b + m) meet, 32-bit addresses wrapping.
bool Meet(uint32_t a, uint32_t n, uint32_t b, uint32_t m) { return b - a < n || a - b < m; }

// ESP inside a loop's kept copy, as an offset from its value at the header, where every
// path agrees on it and a pass ends where it began (the compiler's pushes and pops, and its
// call to the next instruction that takes a constant's address): empty when not known.
std::vector<int64_t> StackOffsets(const std::vector<Ins>& ins, const KeptLoop& loop,
                                  const std::map<uint32_t, size_t>& at) {
    constexpr int64_t kUnseen = INT64_MIN;
    std::vector<int64_t> esp(ins.size(), kUnseen);
    esp[loop.header] = 0;
    std::vector<size_t> work{loop.header};
    bool known = true;
    auto flow = [&](uint32_t addr, int64_t offset) {
        const auto it = at.find(addr);
        if (it == at.end() || !loop.in[it->second]) return;
        int64_t& e = esp[it->second];
        if (e == kUnseen) {
            e = offset;
            work.push_back(it->second);
        } else {
            known &= e == offset;
        }
    };
    while (!work.empty() && known) {
        const Ins& i = ins[work.back()];
        const int64_t e = esp[work.back()];
        work.pop_back();
        const Op& op = i.op;
        int64_t out = e;
        switch (op.kind) {
        case OpKind::PushR: case OpKind::PushI: case OpKind::PushM: case OpKind::CallRel: out = e - 4; break;
        case OpKind::PopR: out = e + 4; known &= op.reg != ESP; break;
        case OpKind::CallPop: break;
        case OpKind::AddRI: case OpKind::SubRI:
            if (op.reg == ESP) {
                const int64_t imm = static_cast<int32_t>(op.imm);
                out = op.kind == OpKind::AddRI ? e + imm : e - imm;
            }
            break;
        default:
            known &= !(RegistersWritten(op) >> ESP & 1);
            break;
        }
        known &= out > -(int64_t{1} << 24) && out < (int64_t{1} << 24);
        if (!i.ends) flow(i.addr + i.len, out);
        if (i.hasTarget) flow(i.target, op.kind == OpKind::CallRel ? out : e);
    }
    if (!known) esp.clear();
    return esp;
}

bool RealOperand(OpKind kind) {
    switch (kind) {
    case OpKind::Fld: case OpKind::FaddM: case OpKind::FmulM: case OpKind::FsubM: case OpKind::FdivM:
    case OpKind::FcompM:
        return true;
    default:
        return false;
    }
}

// The loops whose reals may stay in host registers (see KeptLoop): a direct branch back to
// an instruction reached with an empty x87 stack heads one, its instructions those between.
// Inner loops are taken first; loops do not overlap.
std::vector<KeptLoop> KeptLoops(std::vector<Ins>& ins) {
    std::map<uint32_t, size_t> at;
    for (size_t k = 0; k < ins.size(); ++k) at[ins[k].addr] = k;
    std::map<size_t, uint32_t> ends;   // header -> its last back edge
    for (const Ins& i : ins) {
        if (!i.hasTarget || (i.op.kind != OpKind::Jcc && i.op.kind != OpKind::JmpRel) || i.target > i.addr) continue;
        const auto it = at.find(i.target);
        if (it == at.end() || ins[it->second].depthIn != 0 || i.depthIn != 0) continue;
        uint32_t& end = ends[it->second];
        end = std::max(end, i.addr);
    }
    std::vector<KeptLoop> loops;
    std::vector<std::pair<size_t, uint32_t>> order(ends.begin(), ends.end());
    std::sort(order.begin(), order.end(), [&](const auto& x, const auto& y) {
        return x.second - ins[x.first].addr < y.second - ins[y.first].addr;
    });
    for (const auto& [header, last] : order) {
        KeptLoop loop;
        loop.header = header;
        loop.from = ins[header].addr;
        loop.to = last;
        bool overlaps = false;
        for (const KeptLoop& l : loops) overlaps |= loop.from <= l.to && l.from <= loop.to;
        if (overlaps) continue;
        // The kept copy: what the header reaches inside the loop, up to a host call (the
        // function runs with the guest's x87 stack alone) or an instruction left to the
        // interpreter.
        loop.in.assign(ins.size(), false);
        std::vector<size_t> work{header};
        auto reach = [&](uint32_t addr, int depth) {
            const auto it = at.find(addr);
            if (it == at.end() || addr < loop.from || addr > loop.to || loop.in[it->second]) return;
            const Ins& i = ins[it->second];
            const bool hostCall = (i.op.kind == OpKind::CallR || i.op.kind == OpKind::CallM) && !i.ends;
            if (i.depthIn != depth || i.form == Form::Interpret || hostCall) return;
            loop.in[it->second] = true;
            work.push_back(it->second);
        };
        loop.in[header] = true;
        bool again = false;   // a pass can come round to the header in the kept copy
        while (!work.empty()) {
            const Ins& i = ins[work.back()];
            work.pop_back();
            if (!i.ends) reach(i.addr + i.len, i.depthOut);
            if (i.hasTarget) reach(i.target, i.depthIn);
            again |= (!i.ends && i.addr + i.len == loop.from) || (i.hasTarget && i.target == loop.from);
        }
        // Else every pass would enter the kept copy only to leave it (a host call on every pass).
        if (!again) continue;
        uint32_t written = 0;
        int depth = 0;
        for (size_t k = 0; k < ins.size(); ++k) {
            if (!loop.in[k]) continue;
            written |= RegistersWritten(ins[k].op);
            depth = std::max({depth, ins[k].depthIn, ins[k].depthOut});
        }
        auto invariant = [&](uint8_t reg) { return reg == kNoReg || !(written >> reg & 1); };
        // Stores through ESP reach fixed addresses when its offset is known everywhere.
        const std::vector<int64_t> esp = StackOffsets(ins, loop, at);
        const size_t room = depth < kX87Room ? std::min<size_t>(kMaxKept, kX87Room - depth) : 0;
        // Candidates: read with a real operand and stored with fstp, through an unchanged base,
        // and apart from every other store of the loop (so from the other kept locations too).
        auto names = [](const Op& op, const KeptPlace& p) {
            return op.base == p.base && op.index == kNoReg && op.disp == p.disp;
        };
        for (size_t k = 0; k < ins.size() && loop.places.size() < room; ++k) {
            const Op& read = ins[k].op;
            if (!loop.in[k] || !RealOperand(read.kind) || read.index != kNoReg || !invariant(read.base)) continue;
            const KeptPlace p{read.base, read.disp};
            bool seen = false, storedTo = false, apart = true;
            for (const KeptPlace& q : loop.places) seen |= q.base == p.base && q.disp == p.disp;
            std::vector<AliasCheck> checks;
            for (size_t j = 0; j < ins.size() && !seen && apart; ++j) {
                Op to;
                uint32_t n;
                if (!loop.in[j] || !Stores(ins[j], to, n)) continue;
                if (ins[j].op.kind == OpKind::Fstp && names(to, p)) {
                    storedTo = true;
                    continue;
                }
                if (to.base == ESP && !esp.empty() && to.index == kNoReg) {
                    to.disp = static_cast<int32_t>(to.disp + esp[j]);
                    checks.push_back({to, n, loop.places.size()});
                } else if (to.base == p.base && to.index == kNoReg) {
                    apart = !Meet(static_cast<uint32_t>(p.disp), 8, static_cast<uint32_t>(to.disp), n);
                } else if (invariant(to.base) && (to.index == kNoReg || invariant(to.index))) {
                    checks.push_back({to, n, loop.places.size()});
                } else {
                    apart = false;
                }
            }
            if (seen || !storedTo || !apart) continue;
            loop.places.push_back(p);
            loop.checks.insert(loop.checks.end(), checks.begin(), checks.end());
        }
        if (loop.places.empty()) continue;
        for (size_t k = 0; k < ins.size(); ++k) {
            if (!loop.in[k] || !(RealOperand(ins[k].op.kind) || ins[k].op.kind == OpKind::Fstp)) continue;
            for (size_t slot = 0; slot < loop.places.size(); ++slot) {
                if (names(ins[k].op, loop.places[slot])) ins[k].keptSlot = static_cast<int>(slot);
            }
        }
        ins[header].headOf = static_cast<int>(loops.size());
        loops.push_back(std::move(loop));
    }
    return loops;
}

}  // namespace

GUEST_CODE_READ bool Unit::SameCode() const {
    // Whole words for a short stretch, where a call of memcmp costs more than the compare;
    // memcmp's wide compares for a long one.
    for (const auto& [addr, bytes] : stretches_) {
        const uint8_t* code = TranslatorHost(addr);
        const size_t n = bytes.size();
        if (n >= 64) {
            if (!SameGuestCode(code, bytes.data(), n)) return false;
            continue;
        }
        uint64_t diff = 0;
        size_t k = 0;
        for (; k + 8 <= n; k += 8) {
            uint64_t a, b;
            std::memcpy(&a, code + k, 8);
            std::memcpy(&b, bytes.data() + k, 8);
            diff |= a ^ b;
        }
        for (; k < n; ++k) diff |= code[k] ^ bytes[k];
        if (diff != 0) return false;
    }
    return true;
}

std::unique_ptr<Unit> Translate(uint32_t entry, const GuestBounds& bounds, HostCodeSpace& space) {
    std::vector<Ins> ins = Discover(entry, bounds);
    if (ins.empty()) return nullptr;
    ResolveCompiled(ins, bounds);
    Liveness(ins);
    Frames(ins);
    const std::vector<KeptLoop> loops = KeptLoops(ins);
    Emitter emitter(bounds, ins, loops);
    auto unit = std::make_unique<Unit>();
    const std::vector<uint8_t> bytes = emitter.Emit();
    unit->code_ = space.Place(bytes);
    if (!unit->code_) return nullptr;
    NoteTranslatedUnit(unit->code_, bytes.size(), entry);
    unit->body_ = emitter.Body();
    unit->entry_ = entry;
    unit->readsFlags_ = ins[0].liveIn;
    // The guest bytes, joined into stretches, kept to be compared in later epochs.
    std::vector<std::pair<uint32_t, uint32_t>> spans;
    for (const Ins& i : ins) {
        if (i.form == Form::Interpret) continue;
        spans.emplace_back(i.addr, i.addr + i.len);
        unit->instructions_ += i.count;
    }
    std::sort(spans.begin(), spans.end());
    for (const auto& [from, to] : spans) {
        if (!unit->stretches_.empty()) {
            auto& last = unit->stretches_.back();
            const uint32_t lastEnd = last.first + static_cast<uint32_t>(last.second.size());
            if (from <= lastEnd) {
                if (to > lastEnd) {
                    last.second.resize(last.second.size() + (to - lastEnd));
                    CopyGuestCode(last.second.data() + (lastEnd - last.first), TranslatorHost(lastEnd), to - lastEnd);
                }
                continue;
            }
        }
        std::vector<uint8_t> bytes(to - from);
        CopyGuestCode(bytes.data(), TranslatorHost(from), bytes.size());
        unit->stretches_.emplace_back(from, std::move(bytes));
    }
    return unit;
}

}  // namespace machine
