// machine/RunUnit.cpp
// The handler's unit for runs (see RunUnit.h): a first pass works out, instruction by
// instruction in address order, what the unit knows of the guest state there (which
// registers hold constants or the context plus a constant, where the flags are, which stack
// words hold what), meeting the paths where forward branches land; a second pass emits the
// host code with the same reasoning, each branch bringing what it knows into the form its
// landing takes, and every way back to the machine out of line after the body.
//
// Host registers: R8..R11, RSI, R13..R15 hold the guest registers EAX..EDI wherever the unit
// does not know them (R15 keeps the context the unit was entered with while EDI holds it),
// RDI the unit's record; RAX, RCX and RDX are scratch. RBP (the machine), RBX and R12 are the
// run's and stay as they are.
#include "machine/RunUnit.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "machine/GuestCodeRead.h"
#include "machine/PerfMap.h"
#include "machine/TranslatorUnit.h"

namespace machine {

bool gRunUnits = std::getenv("KORVAN_NO_RUN_UNITS") == nullptr;

namespace runs {

using namespace translation;

// A call through the trampoline that a unit made for runs makes itself: an integrator's
// step, the short way that keeps the record, a test of a real for no value, and a gated
// function with no address arguments. Such a call leaves the trampoline's words (the caller's
// ESI, EDI and return address) as they were: only host code reads them, and in a run only
// after storing them itself (the trampoline, a host call), or after the run's way back and its
// end, which set ESI's and EDI's for the call (RunWord::hostOnly), and the stretch's close
// puts back all three.
bool MadeInPlace(const Ins& i) {
    if (i.op.kind != OpKind::CallM || !i.compiled) return false;
    const CompiledCall& g = i.call;
    return g.rule != StepRule::None || g.recorded || g.noValueTest ||
           (g.word != nullptr && g.byte != nullptr && g.readAt == 0 && g.addressSlots == 0);
}

// A guest register's value as the unit knows it: in its host register, a constant, or the
// context the unit was entered with plus a constant.
struct Val {
    enum Kind : uint8_t { kHome, kConst, kContext };
    Kind kind = kHome;
    uint32_t c = 0;
    bool operator==(const Val&) const = default;
};
constexpr Val Home() { return {Val::kHome, 0}; }
constexpr Val Const(uint32_t c) { return {Val::kConst, c}; }
constexpr Val Context(uint32_t c) { return {Val::kContext, c}; }

// Where the guest flags are.
enum class Flags : uint8_t {
    kRecord,      // in the record alone (or nowhere, where nothing reads them)
    kHost,        // in the host flags alone
    kBoth,        // in both
    kKnown,       // worked out: State::known, in the record's form (RecordFlags)
    kAgain,       // those of cmp r14d, State::known32, which R14 keeps the operand for
    kAgainHost,   // the same, and in the host flags too
};
// Where the host flags hold the guest's.
bool InHost(Flags f) { return f == Flags::kHost || f == Flags::kBoth || f == Flags::kAgainHost; }

// A stack word whose value the unit knows (pushed, or stored by the unit's own calls): a
// constant, the context plus one, or (`home` not -1) what that guest register's host register
// holds, which it has held since the store.
struct Slot {
    uint32_t at;
    Val v;
    int8_t home = -1;
    bool operator==(const Slot&) const = default;
};

struct State {
    bool reached = false;
    Val r[8];
    uint8_t held = 0;         // bit g: guest register g's host register holds its known value too
    void Put(int g, Val v) {
        r[g] = v;
        held = static_cast<uint8_t>(held & ~(1u << g));
        dead = static_cast<uint8_t>(dead & ~(1u << g));
    }
    // Bit g: where paths meet, guest register g holds what they brought in, which the
    // instruction there writes before anything can read it: no path brings it home (see DeadAt).
    uint8_t dead = 0;
    bool Held(int g) const { return r[g].kind == Val::kHome || (held >> g & 1) || (g == EDI && r[g] == Context(0)); }
    Flags flags = Flags::kRecord;
    uint16_t known = 0;
    uint32_t again = 0;       // kAgain: the compare's immediate
    bool ccWritten = false;   // the record holds the x87 condition bits of a compare the unit made
    // Doubles pushed as two words whose 8 bytes an XMM register holds too: the low word's
    // stack address, and the register (4 or 5).
    struct Pair {
        uint32_t at;
        int xmm;
        bool operator==(const Pair&) const = default;
    };
    std::vector<Pair> pairs;
    // Instructions run since the entry, less what paths added to the machine's count as they
    // brought theirs into the count their landing takes (see Reconcile).
    uint32_t pending = 0;
    std::vector<Slot> slots;
    // The real an fstp stored into the frame word at `keptAt` (not 0), which the load of that
    // word right after it takes back: kept on the host's x87 stack above the guest's (see
    // KeepsStored), so that the load need not wait for the store.
    uint32_t keptAt = 0;
    // The XMM register (-1: none) that holds the double the host's ST0 holds (the kept real,
    // where one is kept), exactly, where loading that double raised whatever it raises (a
    // denormal's flag) already.
    int8_t real = -1;
    // The XMM register (-1: none) whose double the same arithmetic as ST0's (the kept real's)
    // made since ST0 was loaded, in SSE: the double ST0 is where the two come out the same,
    // which the load after ST0's store checks (see `twin`). Where `real` is set, that register.
    int8_t shadow = -1;
    // The XMM register (-1: none) whose double may be the one in the frame word at `twinAt`,
    // which an fstp stored there for the load right after it (see Step).
    int8_t twin = -1;
    uint32_t twinAt = 0;
    // ST0 is 0, not a number, infinite or at least 2^low in magnitude: never a denormal of the
    // 80-bit format where low is at least kNoDenormal (see LowAfter).
    int32_t low = kLowUnknown;
    static constexpr int32_t kLowUnknown = -100000, kNoDenormal = -16382;
    // The short way's record (see QuickRecord) is armed for the unit's state: a call of it made
    // in place found the count and EDI, which only host code changes, and the context's word,
    // which no store since can have reached.
    bool armed = false;
    // The record was found armed for the unit's state on every path here: the count the unit
    // began at and EDI hold still, and only the context's word may have changed since.
    bool armedHere = false;
    // Some path here added to the machine's count on its way (Reconcile): the count no longer
    // tells the one the unit began at.
    bool countMoved = false;
    // What the statements' calls made in place stored outside the arena that holds still (only
    // host code changes those words): the block's pointer and the copied count of the record's
    // stack (`copied`, until a push or pop moves it), and the second and third words (bits 0
    // and 1 of `stored`).
    bool copied = false;
    // The count of the record's stack is the frame record's alone, which the unit's entry
    // pushed: the first statement copies the constant, not the word it has just stored.
    bool countFour = false;
    uint8_t stored = 0;
    uint32_t storedSecond = 0, storedThird = 0;
    // The breakpoint lists mark no line of the unit's statements, looked at once on every path
    // here (only host code changes them, and the unit runs none but what it makes in place).
    bool linesClear = false;
    // A call record's push the unit left out (its first word, not 0; see QuickRecord's
    // deferredFirst): the pop that follows takes it back with nothing made, and every way out
    // before it leaves the push in the record, for whatever looks at the stack to make. The
    // third word is in the record already where it is no constant (`deferredThirdStored`).
    uint32_t deferredFirst = 0, deferredSecond = 0, deferredThird = 0;
    bool deferredThirdStored = false;
    // Words below the machine stack a compare of the unit found holding these values (the
    // trampoline's field and a function's, before calls it makes in place), which no store
    // since can have reached: stores into the stack or the context, which lies above it, never
    // do.
    std::vector<std::pair<uint32_t, uint32_t>> checked;
    // RAX holds the short way's record: a call made in place loaded it, and on one path after it
    // only instructions whose code leaves RAX as it is (see Step).
    bool raxRecord = false;
    // The word below the entry's stack, which the entry stub's call leaves there (its return
    // address, the facts' EBX), not stored yet: the run leaves it to the unit, whose first push
    // mostly writes over it at once. Stored on any way out before that, and before any
    // instruction that may read it.
    bool stubOwed = false;
};

// The flags of `op a, b` (sub for cmp) in the record's form.
uint16_t FlagsOf(OpKind op, uint32_t a, uint32_t b) {
    uint16_t ax;
    switch (op) {
    case OpKind::AddRR: case OpKind::AddRI:
        asm("addl %2, %1\n\tlahf\n\tseto %%al" : "=&a"(ax), "+r"(a) : "r"(b) : "cc");
        break;
    case OpKind::NegR:
        asm("negl %1\n\tlahf\n\tseto %%al" : "=&a"(ax), "+r"(a) : : "cc");
        break;
    default:
        asm("subl %2, %1\n\tlahf\n\tseto %%al" : "=&a"(ax), "+r"(a) : "r"(b) : "cc");
        break;
    }
    return static_cast<uint16_t>(RecordFlags(ImageFlags(static_cast<uint64_t>((ax & 0xD701) | 0x0200))));
}

// Whether condition `cc` holds for flags in the record's form.
bool Holds(uint8_t cc, uint16_t record) {
    const uint32_t image = ImageFlags(record);
    const bool cf = image & 0x1, pf = image & 0x4, zf = image & 0x40, sf = image & 0x80, of = image & 0x800;
    bool v = false;
    switch (cc >> 1) {
    case 0: v = of; break;
    case 1: v = cf; break;
    case 2: v = zf; break;
    case 3: v = cf || zf; break;
    case 4: v = sf; break;
    case 5: v = pf; break;
    case 6: v = sf != of; break;
    case 7: v = zf || sf != of; break;
    }
    return (cc & 1) ? !v : v;
}

uint32_t Result(OpKind op, uint32_t a, uint32_t b) {
    switch (op) {
    case OpKind::AddRR: case OpKind::AddRI: return a + b;
    case OpKind::NegR: return 0u - a;
    default: return a - b;
    }
}

// A memory operand as the unit works it out: a constant address, the entry context plus a
// constant, or one reckoned and checked at run time.
struct Where {
    enum Kind : uint8_t { kConst, kContext, kDynamic };
    Kind kind;
    uint32_t c = 0;
};

// A host memory operand: [base + index * scale + disp], no base and no index being an
// absolute address; `addr32` reckons it 32 bits wide.
struct HostMem {
    int base = -1, index = -1;
    uint8_t scale = 0;
    int32_t disp = 0;
    bool addr32 = false;
};

// A way back to the machine, emitted after the body: the guest state it finds and how it
// leaves.
struct Way {
    std::vector<size_t> jumps;
    State state;
    UnitExit kind = UnitExit::Continue;
    uint32_t next = 0;
    bool nextInEcx = false;   // next is ECX, less `nextLess`
    uint32_t nextLess = 0;
    uint32_t nextFrom = 0;    // not 0: ECX is loaded from this guest word first (a return address)
    int depth = 0;
    bool liveFlags = true;
};

// Branches that bring their state into their landing's form on the way, out of line.
struct Bridge {
    size_t jump;
    State from;
    size_t to;
};

// ST0's least magnitude but 0 (see State::low) after an x87 instruction that leaves a value
// there, from what it was: a loaded double is at least 2^-1074, an integer 1; a product or
// quotient by a double at least the bounds' product or quotient (a power of two, which every
// rounding keeps); a nonzero sum a multiple of the smaller unit in the last place of the two,
// that of an 80-bit real at least 2^-63 of the real.
int32_t LowAfter(OpKind kind, int32_t low) {
    int32_t to = State::kLowUnknown;
    switch (kind) {
    case OpKind::Fld: to = -1074; break;
    case OpKind::Fild: to = 0; break;
    case OpKind::FaddM: case OpKind::FsubM: to = std::min(low - 63, -1074); break;
    case OpKind::FiaddM: case OpKind::FisubM: to = std::min(low - 63, 0); break;
    case OpKind::FmulM: to = low - 1074; break;
    case OpKind::FimulM: to = low; break;
    case OpKind::FdivM: to = low - 1024; break;
    case OpKind::FidivM: to = low - 31; break;
    default: break;
    }
    return std::max(to, State::kLowUnknown);
}

static_assert(offsetof(UnitState, map) < 128 && offsetof(UnitState, status) < 128 && offsetof(UnitState, count) < 128,
              "a unit made for runs reaches these with a byte's displacement");

class Maker {
public:
    Maker(const GuestBounds& b, const RunFacts& f, std::vector<Ins>& ins, Unit* unit)
        : b_(b), f_(f), ins_(ins), unit_(unit) {}
    // False where the unit cannot be made: instructions overlap, it leaves at its entry, or no
    // way through it comes back to the run.
    bool Plan();
    std::vector<uint8_t> Emit();
    uint32_t Reach() const { return reach_; }
    size_t Body() const { return body_; }
    // Reached, or taken in with one reached before it (its code is the unit's too).
    bool Reached(size_t k) const { return in_[k].reached || folded_[k]; }

private:
    // What an instruction does to the state, and in the second pass its code.
    struct Out {
        bool falls = false;   // goes on at the next instruction
        int cc = -1;          // also branches to `target` on this host condition
        bool jumps = false;   // branches to `target` always
        uint32_t target = 0;
        uint32_t fallAt = 0;  // where it goes on, where not after the instruction
        const State* taken = nullptr;   // the branch's own state, where not the same
    };
    Out Step(size_t k, State& s);
    void Flow(size_t k, State s, const Out& o);
    void Branch(size_t k, int cc, uint32_t addr, State b);
    size_t After(size_t k, uint32_t addr) const;
    void JumpTo(size_t k) {   // jmp to instruction k's label
        if (!emit_) return;
        jumpAt_[a_.Size()] = k;
        toLabel_.push_back({a_.Jmp32(), k});
    }
    size_t Thread(size_t to, State& s) const;
    void Meet(size_t to, const State& s);
    bool DeadAt(size_t to, int g, const State& t) const;
    void Reconcile(const State& from, size_t to);
    bool Known(size_t to, const State& s) const;

    // Registers.
    static int H(int g) { return g == ESP ? RSI : R8 + g; }
    void Mat(State& s, int g);
    // `written`: the host register is written too (Set only changes what the unit knows).
    void BeforeWrite(State& s, int g, bool written = true);
    void Set(State& s, int g, Val v) {
        BeforeWrite(s, g, false);
        s.Put(g, v);
    }
    // Before guest register g's host register is written: nothing taken to be in it holds.
    static void Clobber(State& s, int g) {
        std::erase_if(s.slots, [g](const Slot& o) { return o.home == g; });
    }
    // The stack word at `at` made to hold `v` (in guest register g's host register where it is
    // none the unit knows), unless it is known to hold it already.
    void StoreVal(const HostMem& at, const Val& v, int home);
    void StoreSlot(State& s, uint32_t at, Val v, int g);
    static void ForgetPairs(State& s, uint32_t at, uint32_t n) {
        std::erase_if(s.pairs, [&](const State::Pair& p) { return p.at + 8 > at && p.at < at + n; });
    }
    // A double pushed as two words (see Step).
    bool PushPair(size_t k, State& s, Out& o, size_t lea = SIZE_MAX);
    bool PushConstants(size_t k, State& s, Out& o);
    // The word below the entry's stack (State::stubOwed): whether instruction k leaves it alone
    // or writes it whole, and the store of it.
    bool LeavesStubWordAlone(size_t k, const State& s) const;
    void PayStubWord(State& s);
    // A real constant of the code copied into the frame, and a real compared with such a
    // copy of 0 (see Step).
    bool CopyConstant(size_t k, State& s, Out& o);
    bool CompareWithZero(size_t k, State& s, Out& o);
    size_t NextPlain(size_t k, Form form) const;
    bool InUnitCode(size_t k, uint32_t a, uint32_t n) const;
    // Reals stored into the frame and loaded straight back (see State::keptAt).
    bool KeepsStored(size_t k, int8_t real, int32_t low) const;
    size_t ReloadOf(size_t k) const;
    bool ShadowWorth(size_t k) const;
    bool ShadowGoesOn(size_t k) const;
    static constexpr int kShadowXmm = 6;
    bool KeepsKept(size_t k, const State& s) const;
    void DropKept(State& s) {   // fstp st(0): the kept real goes
        if (emit_) a_.B({0xDD, 0xD8});
        s.keptAt = 0;
        s.real = -1;
        s.shadow = -1;
        s.low = State::kLowUnknown;
    }
    // Where a kept real is not the double its word holds, or an SSE result not the double a
    // load took: the jumps there, the word, and where the load's code goes on.
    struct Reload {
        std::vector<size_t> jumps;
        std::vector<size_t> shadowJumps;   // where the SSE result is not the kept real
        int shadow = -1;
        HostMem at;
        size_t back = 0;
    };
    std::vector<Reload> reloads_;
    void EmitReloads();
    void Fold(const Ins* j) { folded_[static_cast<size_t>(j - ins_.data())] = true; }
    void MovImm32(int reg, uint32_t v) {
        if (!emit_) return;
        a_.Rex(false, 0, 0, reg);
        a_.B(static_cast<uint8_t>(0xB8 | (reg & 7)));
        a_.D32(v);
    }
    void Lea32(int dst, int base, int32_t disp) {   // lea dst32, [base + disp]
        if (!emit_) return;
        Mem({0x8D}, dst, HostMem{base, -1, 0, disp}, false);
    }
    void MovRR32(int dst, int src) {
        if (!emit_ || dst == src) return;
        a_.Rex(false, src, 0, dst);
        a_.B(0x89);
        a_.RegReg(src, dst);
    }
    // An ALU op of a guest register (in its home) with another or an immediate.
    void AluRR(uint8_t opcode, int dst, int src) {
        if (!emit_) return;
        a_.Rex(false, src, 0, dst);
        a_.B(opcode);
        a_.RegReg(src, dst);
    }
    void AluRI(int digit, int dst, uint32_t imm) {
        if (!emit_) return;
        const bool small = static_cast<int32_t>(imm) == static_cast<int8_t>(imm);
        a_.Rex(false, 0, 0, dst);
        a_.B(small ? 0x83 : 0x81);
        a_.RegReg(digit, dst);
        if (small) a_.B(static_cast<uint8_t>(imm));
        else a_.D32(imm);
    }

    // Memory.
    void Mem(std::initializer_list<uint8_t> opcode, int reg, const HostMem& m, bool w = false,
             std::initializer_list<uint8_t> prefix = {});
    Where Evaluate(const State& s, const Op& op) const;
    bool InArena(uint32_t a, uint32_t n) const { return a - b_.lo <= b_.span && n <= b_.span - (a - b_.lo); }
    bool InStack(uint32_t a, uint32_t n) const {
        return a >= b_.stackLo && uint64_t{a} + n <= b_.stackHi && b_.stackFree;
    }
    // The host operand of an access of `n` bytes at `w` for instruction `k`: checked where it
    // must be (a failed check leaves for the interpreter at `k`); false where the access
    // always fails (the unit leaves for the interpreter at `k` then, having jumped there).
    // `low`, where not 0: the access must lie at or above it too (in the arena above the
    // machine stack), else it leaves. `op`: the operand as the access reckons it.
    bool Access(size_t k, State& s, const Op& op, const Where& w, uint32_t n, HostMem& m, uint32_t low = 0);
    // After a store of `n` bytes at `w` (`m` as Access gave it): where the code map holds
    // code there, the unit leaves for the machine after the instruction.
    void Stored(size_t k, State& after, const Where& w, uint32_t n, const HostMem& m, bool dynamicInEcx);

    // Flags.
    void ClobberFlags(State& s, bool live);
    void FlagsToHost(State& s);            // the host flags hold the guest's (loaded from the record)
    void OfToHost(State& s);               // the host OF holds the guest's; nothing else is kept
    void StoreFlags(State& s);             // the record holds them
    void Again(const State& s);
    void LoseAgain(State& s);
    void LahfStore() {
        if (!emit_) return;
        a_.B({0x9F, 0x0F, 0x90, 0xC0});    // lahf; seto al
        a_.B({0x66, 0x89, 0x47, static_cast<uint8_t>(offsetof(UnitState, flags))});   // mov [rdi + flags], ax
    }

    // Ways out.
    Way& NewStub(const State& s, UnitExit kind, uint32_t next, int depth, bool liveFlags);
    void Leave(size_t k, const State& s, UnitExit kind, uint32_t next, int depth, bool liveFlags, int cc = -1);
    void LeaveHere(size_t k, const State& s) {   // for the interpreter, at instruction `k`
        Leave(k, s, UnitExit::Interpret, ins_[k].addr, ins_[k].depthIn, ins_[k].liveIn);
    }
    void EmitStub(Way& st);
    bool AlwaysLeaves(size_t k) const;
    void UsualEnd(State& s);
    // add qword [rbp + executed], n; where the host flags hold the guest's for what follows,
    // through RCX instead, which keeps them.
    void AddToExecuted(int32_t n, bool keepFlags = false);
    void StepCall(size_t k, State& s);
    void GatedCall(size_t k, State& s);
    void RecordedCall(size_t k, State& s);
    bool InPlaceCallFollows(size_t k) const;
    // cmp dword [at], value; jne: into `leave` (not called where the unit knows the word holds it).
    template <typename Leave>
    void CheckWord(State& s, uint32_t at, uint32_t value, Leave leave) {
        const std::pair<uint32_t, uint32_t> word{at, value};
        if (std::find(s.checked.begin(), s.checked.end(), word) != s.checked.end()) return;
        if (emit_) {
            Mem({0x81}, 7, HostMem{-1, -1, 0, static_cast<int32_t>(at)});
            a_.D32(value);
        }
        leave(kCcNE);
        if (at >= b_.lo && uint64_t{at} + 4 <= b_.stackLo && b_.stackLo < b_.stackHi) {
            std::erase_if(s.checked, [at](const auto& w) { return w.first + 4 > at && w.first < at + 4; });
            s.checked.push_back(word);
        }
    }
    // cmp register, guess; jne: into `leave` (where the unit does not know the register holds it).
    template <typename Leave>
    void CheckGuess(State& s, const Ins& i, Leave leave) {
        if (s.r[i.guessReg] == Const(i.guess)) return;
        Mat(s, i.guessReg);
        AluRI(7, H(i.guessReg), i.guess);
        leave(kCcNE);
    }
    // How far `p` lies from the machine, which RBP holds, where its `bytes` are all within a
    // 32-bit displacement of it.
    std::optional<int32_t> FromMachine(const void* p, uint64_t bytes) const {
        if (f_.machine == nullptr) return std::nullopt;
        const int64_t d = reinterpret_cast<intptr_t>(p) - reinterpret_cast<intptr_t>(f_.machine);
        if (d < INT32_MIN || d + static_cast<int64_t>(bytes) > INT32_MAX) return std::nullopt;
        return static_cast<int32_t>(d);
    }
    // A call through the trampoline: the trampoline's field and the function's, as CheckWord.
    template <typename Leave>
    void CheckCallWords(State& s, const Ins& i, Leave leave) {
        CheckWord(s, i.trampolineAt, b_.trampoline, leave);
        CheckWord(s, i.fieldAt, i.host, leave);
    }
    // After a store of `n` bytes at `w`: the checked words it may reach are no longer known.
    static void ForgetChecked(State& s, const Where& w, uint32_t n, bool apartFromStack) {
        if (w.kind == Where::kContext || apartFromStack) return;
        if (w.kind != Where::kConst) {
            s.checked.clear();
            return;
        }
        std::erase_if(s.checked, [&](const auto& c) { return c.first + 4 > w.c && c.first < w.c + n; });
    }

    const GuestBounds& b_;
    const RunFacts& f_;
    std::vector<Ins>& ins_;
    Unit* unit_;
    std::vector<size_t> order_;       // by address
    std::vector<size_t> position_;    // instruction index -> position in order_
    std::vector<State> in_;
    std::vector<int> preds_;          // branches and falls that reach each instruction
    std::vector<bool> skip_;          // emitted already with the branch before it
    bool emit_ = false;
    HostAsm a_;
    std::vector<size_t> labels_;
    std::vector<std::pair<size_t, size_t>> toLabel_;   // rel32 -> instruction
    std::vector<Way> stubs_;
    std::vector<Bridge> bridges_;
    uint32_t reach_ = 0;
    size_t body_ = 0;
    int usualEnds_ = 0;               // the handler's returns to the run the unit makes
    State taken_;                     // Out::taken
    std::vector<uint32_t> landings_;  // the targets of the unit's branches, sorted
    bool refused_ = false;            // a call of the short way's record the unit always leaves at
    uint64_t statementLines_ = 0;     // bit line % 64 of each statement the unit records (the first pass finds all)
    bool raxRecordIn_ = false;        // State::raxRecord as the instruction Step makes began
    std::vector<bool> ofLive_;        // by instruction: OF can be read after it
    std::vector<bool> folded_;        // by instruction: made as part of one before it
    std::map<size_t, size_t> jumpAt_; // where an unconditional jump to an instruction lies -> the instruction
};

void Maker::Mem(std::initializer_list<uint8_t> opcode, int reg, const HostMem& m, bool w,
                std::initializer_list<uint8_t> prefix) {
    if (!emit_) return;
    if (m.addr32) a_.B(0x67);
    a_.B(prefix);
    a_.Rex(w, reg, m.index < 0 ? 0 : m.index, m.base < 0 ? 0 : m.base);
    a_.B(opcode);
    const auto r = static_cast<uint8_t>((reg & 7) << 3);
    if (m.base < 0 && m.index < 0) {
        a_.B({static_cast<uint8_t>(0x04 | r), 0x25});   // [disp32]
        a_.D32(static_cast<uint32_t>(m.disp));
        return;
    }
    if (m.index >= 0) {
        // [base + index * scale + disp32], or with no base [index * scale + disp32]
        a_.B(static_cast<uint8_t>((m.base < 0 ? 0x04 : 0x84) | r));
        a_.B(static_cast<uint8_t>(m.scale << 6 | (m.index & 7) << 3 | (m.base < 0 ? 5 : m.base & 7)));
        a_.D32(static_cast<uint32_t>(m.disp));
        return;
    }
    const bool small = m.disp == static_cast<int8_t>(m.disp);
    a_.B(static_cast<uint8_t>((small ? 0x40 : 0x80) | r | (m.base & 7)));
    if ((m.base & 7) == RSP_) a_.B(0x24);
    if (small) a_.B(static_cast<uint8_t>(m.disp));
    else a_.D32(static_cast<uint32_t>(m.disp));
}

// ---- registers ----

void Maker::Mat(State& s, int g) {
    const Val v = s.r[g];
    // EDI's host register holds the context the unit was entered with.
    if (s.Held(g)) return;
    if (g == ESI) LoseAgain(s);
    Clobber(s, g);
    if (g == EDI && v.kind == Val::kContext) {
        // R15 is what every context value is reckoned from: those come home first, and EDI
        // holds a value of its own from now on.
        for (int o = 0; o < 8; ++o)
            if (o != EDI && s.r[o].kind == Val::kContext) Mat(s, o);
        for (int o = 0; o < 8; ++o)
            if (o != EDI && s.r[o].kind == Val::kContext) s.Put(o, Home());
        Lea32(R15, R15, static_cast<int32_t>(v.c));
        s.Put(EDI, Home());
        return;
    }
    if (v.kind == Val::kConst) MovImm32(H(g), v.c);
    else Lea32(H(g), R15, static_cast<int32_t>(v.c));
    s.held = static_cast<uint8_t>(s.held | 1u << g);
}

// Before the guest register `g` is written: where it is EDI and leaves the context, every
// value reckoned from the context comes home first.
void Maker::BeforeWrite(State& s, int g, bool written) {
    if (g == ESI) LoseAgain(s);
    if (written) Clobber(s, g);
    if (g != EDI || s.r[EDI] != Context(0)) return;
    for (int o = 0; o < 8; ++o) {
        if (o == EDI || s.r[o].kind != Val::kContext) continue;
        Mat(s, o);
        s.Put(o, Home());
    }
}

// mov dword [at], v: a constant, a context's address (R15 plus the offset) or what host
// register `home` holds.
void Maker::StoreVal(const HostMem& at, const Val& v, int home) {
    if (v.kind == Val::kConst) {
        Mem({0xC7}, 0, at);
        a_.D32(v.c);
    } else if (v.kind == Val::kContext && v.c != 0) {
        Lea32(RCX, R15, static_cast<int32_t>(v.c));
        Mem({0x89}, RCX, at);
    } else {
        Mem({0x89}, v.kind == Val::kContext ? R15 : home, at);
    }
}

void Maker::StoreSlot(State& s, uint32_t at, Val v, int g) {
    if (at == f_.stackTop - 4) s.stubOwed = false;
    const int home = v.kind == Val::kHome ? g : -1;
    for (const Slot& o : s.slots)
        if (o.at == at && o.v == v && o.home == home && (home >= 0 || v.kind != Val::kHome)) return;
    if (emit_) StoreVal(HostMem{-1, -1, 0, static_cast<int32_t>(at)}, v, home >= 0 ? H(home) : -1);
    std::erase_if(s.slots, [at](const Slot& o) { return o.at + 4 > at && o.at < at + 4; });
    ForgetPairs(s, at, 4);
    s.slots.push_back({at, v, static_cast<int8_t>(home)});
}

// ---- memory ----

Where Maker::Evaluate(const State& s, const Op& op) const {
    uint32_t c = static_cast<uint32_t>(op.disp);
    bool context = false;
    const auto part = [&](uint8_t reg, uint8_t scale) {
        if (reg == kNoReg) return true;
        const Val v = s.r[reg];
        if (v.kind == Val::kConst) {
            c += v.c << scale;
            return true;
        }
        if (v.kind == Val::kContext && scale == 0 && !context && s.r[EDI] == Context(0)) {
            c += v.c;
            context = true;
            return true;
        }
        return false;
    };
    if (!part(op.base, 0) || !part(op.index, op.scale)) return {Where::kDynamic};
    if (!context) return {Where::kConst, c};
    return {Where::kContext, c};
}

bool Maker::Access(size_t k, State& s, const Op& op, const Where& w, uint32_t n, HostMem& m, uint32_t low) {
    const Ins& i = ins_[k];
    if (low == 0) low = b_.lo;
    if (w.kind == Where::kConst) {
        if (!InArena(w.c, n) || w.c + n > 0x80000000u || w.c < low) {
            LeaveHere(k, s);
            return false;
        }
        m = HostMem{-1, -1, 0, static_cast<int32_t>(w.c)};
        return true;
    }
    if (w.kind == Where::kContext && static_cast<int32_t>(w.c) >= 0 && uint64_t{w.c} + n <= kMaxContextReach) {
        reach_ = std::max(reach_, w.c + n);
        m = HostMem{R15, -1, 0, static_cast<int32_t>(w.c)};
        return true;
    }
    // lea ecx, [base + index * scale + disp - low]; cmp ecx, lo + span - low - n; ja: the interpreter's
    HostMem at;
    at.disp = static_cast<int32_t>(static_cast<uint32_t>(op.disp) - low);
    if (w.kind == Where::kContext) {
        at.base = R15;
        at.disp = static_cast<int32_t>(w.c - low);
    } else {
        uint32_t constant = 0;
        for (const auto& [reg, scale, isBase] : {std::tuple{op.base, uint8_t{0}, true}, {op.index, op.scale, false}}) {
            if (reg == kNoReg) continue;
            if (s.r[reg].kind == Val::kConst) {
                constant += s.r[reg].c << scale;
                continue;
            }
            if (s.r[reg].kind == Val::kContext && s.r[EDI] == Context(0) && isBase) {
                constant += s.r[reg].c;
                at.base = R15;
                continue;
            }
            Mat(s, reg);
            if (isBase) at.base = H(reg);
            else {
                at.index = H(reg);
                at.scale = scale;
            }
        }
        at.disp = static_cast<int32_t>(static_cast<uint32_t>(at.disp) + constant);
    }
    ClobberFlags(s, i.liveIn);
    Mem({0x8D}, RCX, at);   // lea ecx, [...]
    if (emit_) {
        a_.B({0x81, 0xF9});   // cmp ecx, lo + span - low - n
        a_.D32(b_.lo + b_.span - low - n);
    }
    Leave(k, s, UnitExit::Interpret, i.addr, i.depthIn, i.liveIn, kCcA);
    m = HostMem{RCX, -1, 0, static_cast<int32_t>(low)};
    return true;
}

void Maker::Stored(size_t k, State& s, const Where& w, uint32_t n, const HostMem& m, bool dynamicInEcx) {
    const Ins& i = ins_[k];
    // The machine stack holds no code (GuestBounds::stackFree).
    if (w.kind == Where::kConst && InStack(w.c, n)) return;
    ClobberFlags(s, i.liveOut);
    if (emit_) {
        // mov rax, map; the address's byte of it
        a_.B({0x48, 0xB8});
        const auto map = reinterpret_cast<uintptr_t>(f_.map);
        for (int k = 0; k < 8; ++k) a_.B(static_cast<uint8_t>(map >> (8 * k)));
        if (w.kind == Where::kConst) {
            a_.B({0x80, 0xB8});   // cmp byte [rax + (a >> 4)], 0
            a_.D32(w.c >> 4);
            a_.B(0x00);
        } else {
            // ECX: the address less `from` (a multiple of the map's unit).
            const uint32_t from = dynamicInEcx ? static_cast<uint32_t>(m.disp) : b_.lo;
            if (!dynamicInEcx) Mem({0x8D}, RCX, HostMem{m.base, m.index, m.scale, m.disp - static_cast<int32_t>(from)});
            a_.B({0xC1, 0xE9, 0x04});   // shr ecx, 4; cmp byte [rax + rcx + (from >> 4)], 0
            a_.B({0x80, 0xBC, 0x08});
            a_.D32(from >> 4);
            a_.B(0x00);
        }
    }
    Leave(k, s, UnitExit::WroteCode, i.addr + i.len, DepthAfter(i), i.liveOut, kCcNE);
}

// ---- flags ----

// Before host code that writes the host flags: guest flags still wanted are put in the record.
void Maker::ClobberFlags(State& s, bool live) {
    if (s.flags == Flags::kHost && live) LahfStore();
    if (s.flags == Flags::kHost || s.flags == Flags::kBoth) s.flags = Flags::kRecord;
    if (s.flags == Flags::kAgainHost) s.flags = Flags::kAgain;
}

// The compare the flags are made again from, where they are: cmp r14d, imm.
void Maker::Again(const State& s) {
    if (emit_) AluRI(7, R14, s.again);
}

void Maker::StoreFlags(State& s) {
    if (s.flags == Flags::kAgain) {
        Again(s);
        s.flags = Flags::kAgainHost;
    }
    if (s.flags == Flags::kHost || s.flags == Flags::kAgainHost) {
        LahfStore();
        s.flags = Flags::kBoth;
    } else if (s.flags == Flags::kKnown && emit_) {
        a_.B({0x66, 0xC7, 0x47, static_cast<uint8_t>(offsetof(UnitState, flags))});   // mov word [rdi + flags], known
        a_.B(static_cast<uint8_t>(s.known));
        a_.B(static_cast<uint8_t>(s.known >> 8));
    }
}

void Maker::FlagsToHost(State& s) {
    if (InHost(s.flags)) return;
    if (s.flags == Flags::kAgain) {
        Again(s);
        s.flags = Flags::kAgainHost;
        return;
    }
    if (emit_) {
        if (s.flags == Flags::kKnown) {
            a_.B({0x66, 0xB8});   // mov ax, known
            a_.B(static_cast<uint8_t>(s.known));
            a_.B(static_cast<uint8_t>(s.known >> 8));
        } else {
            a_.B({0x0F, 0xB7, 0x47, static_cast<uint8_t>(offsetof(UnitState, flags))});   // movzx eax, word [rdi + flags]
        }
        a_.B({0x04, 0x7F, 0x9E});   // add al, 0x7f; sahf
    }
    s.flags = s.flags == Flags::kKnown ? Flags::kHost : Flags::kBoth;
}

void Maker::OfToHost(State& s) {
    if (InHost(s.flags)) return;
    if (s.flags == Flags::kAgain) {
        Again(s);
        return;
    }
    if (emit_) {
        if (s.flags == Flags::kKnown) {
            a_.B({0xB0, static_cast<uint8_t>(s.known & 1)});   // mov al, of
        } else {
            a_.B({0x0F, 0xB6, 0x47, static_cast<uint8_t>(offsetof(UnitState, flags))});   // movzx eax, byte [rdi + flags]
        }
        a_.B({0x04, 0x7F});   // add al, 0x7f
    }
}

// Before R14 is written: flags made again from it are made now, in the host flags where they
// are there, else in the record.
void Maker::LoseAgain(State& s) {
    if (s.flags == Flags::kAgainHost) s.flags = Flags::kHost;
    if (s.flags == Flags::kAgain) StoreFlags(s);
}

// ---- ways out ----

Way& Maker::NewStub(const State& s, UnitExit kind, uint32_t next, int depth, bool liveFlags) {
    stubs_.push_back(Way{});
    Way& st = stubs_.back();
    st.state = s;
    st.kind = kind;
    st.next = next;
    st.depth = depth;
    st.liveFlags = liveFlags;
    return st;
}

void Maker::Leave(size_t, const State& s, UnitExit kind, uint32_t next, int depth, bool liveFlags, int cc) {
    if (!emit_) return;
    Way& st = NewStub(s, kind, next, depth, liveFlags);
    st.jumps.push_back(cc < 0 ? a_.Jmp32() : a_.Jcc32(static_cast<uint8_t>(cc)));
}

void Maker::EmitStub(Way& st) {
    for (const size_t j : st.jumps) a_.Bind(j, a_.Size());
    State& s = st.state;
    PayStubWord(s);
    if (s.deferredFirst != 0) {
        // The call record's push left out goes into the record, its first word last (the push
        // stands once that is there), for whatever looks at the stack to make: mov rax, record;
        // mov dword [rax + field], word. The host flags and ECX are kept.
        const auto at = reinterpret_cast<uintptr_t>(b_.quickRecord);
        a_.B({0x48, 0xB8});
        for (int n = 0; n < 8; ++n) a_.B(static_cast<uint8_t>(at >> (8 * n)));
        const auto store = [&](size_t field, uint32_t word) {
            Mem({0xC7}, 0, HostMem{RAX, -1, 0, static_cast<int32_t>(field)});
            a_.D32(word);
        };
        store(offsetof(QuickRecord, deferredSecond), s.deferredSecond);
        if (!s.deferredThirdStored) store(offsetof(QuickRecord, deferredThird), s.deferredThird);
        store(offsetof(QuickRecord, deferredFirst), s.deferredFirst);
    }
    if (s.keptAt != 0) a_.B({0xDD, 0xD8});   // fstp st(0): the kept real is none of the guest's
    // The next address first: ECX may be needed for a register.
    if (st.nextFrom != 0) Mem({0x8B}, RCX, HostMem{-1, -1, 0, static_cast<int32_t>(st.nextFrom)});
    if (st.nextInEcx) {
        if (st.nextLess != 0) Lea32(RCX, RCX, static_cast<int32_t>(st.nextLess));
        a_.B({0x89, 0x4F, static_cast<uint8_t>(offsetof(UnitState, next))});   // mov [rdi + next], ecx
    } else {
        a_.B({0xC7, 0x47, static_cast<uint8_t>(offsetof(UnitState, next))});   // mov dword [rdi + next], next
        a_.D32(st.next);
    }
    if (st.liveFlags) StoreFlags(s);
    a_.B({0x48, 0x8B, 0x07});   // mov rax, [rdi + r]
    for (int g = 0; g < 8; ++g) {
        const Val v = s.r[g];
        const auto at = static_cast<uint8_t>(4 * g);
        if (v.kind == Val::kHome) {
            a_.Rex(false, H(g), 0, RAX);
            a_.B({0x89, static_cast<uint8_t>(0x40 | (H(g) & 7) << 3), at});   // mov [rax + 4g], home
        } else if (v.kind == Val::kConst) {
            a_.B({0xC7, 0x40, at});   // mov dword [rax + 4g], c
            a_.D32(v.c);
        } else {
            Lea32(RCX, R15, static_cast<int32_t>(v.c));
            a_.B({0x89, 0x48, at});   // mov [rax + 4g], ecx
        }
    }
    if (!s.ccWritten) {
        // The machine's condition bits, as the unit found them: movzx eax, word [cc]; mov [rdi + status], ax
        a_.B({0x48, 0xB8});
        const auto cc = reinterpret_cast<uintptr_t>(f_.cc);
        for (int k = 0; k < 8; ++k) a_.B(static_cast<uint8_t>(cc >> (8 * k)));
        a_.B({0x0F, 0xB7, 0x00, 0x66, 0x89, 0x47, static_cast<uint8_t>(offsetof(UnitState, status))});
    }
    for (int k = 0; k < st.depth; ++k) {
        a_.B({0xDB, 0xBF});   // fstp tword [rdi + spill + 16k]
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, spill) + 16 * k));
    }
    a_.B({0xC7, 0x47, static_cast<uint8_t>(offsetof(UnitState, depth))});
    a_.D32(static_cast<uint32_t>(st.depth));
    a_.B({0x48, 0xC7, 0x47, static_cast<uint8_t>(offsetof(UnitState, count))});   // mov qword [rdi + count], pending
    a_.D32(s.pending);
    // The calls it leaves early are counted (see Unit::leftEarly), and the record names it.
    a_.B({0x48, 0xB8});   // mov rax, unit; inc dword [rax + leftEarly]; mov [rdi + unit], rax
    const auto unit = reinterpret_cast<uintptr_t>(unit_);
    for (int k = 0; k < 8; ++k) a_.B(static_cast<uint8_t>(unit >> (8 * k)));
    Mem({0xFF}, 0, HostMem{RAX, -1, 0,
                            static_cast<int32_t>(reinterpret_cast<const char*>(&unit_->leftEarly) -
                                                 reinterpret_cast<const char*>(unit_))});
    Mem({0x89}, RAX, HostMem{RDI, -1, 0, static_cast<int32_t>(offsetof(UnitState, unit))}, true);
    a_.B(0xB8);   // mov eax, kind
    a_.D32(static_cast<uint32_t>(st.kind));
    // The run's words below its stack: pop r15; pop r14; pop r13; past R12's; pop rbp; pop rbx; ret
    a_.B({0x48, 0x83, 0xEC, 0x30});   // sub rsp, 48
    a_.B({0x41, 0x5F, 0x41, 0x5E, 0x41, 0x5D, 0x48, 0x8D, 0x64, 0x24, 0x08, 0x5D, 0x5B, 0xC3});
}

void Maker::AddToExecuted(int32_t n, bool keepFlags) {
    if (!emit_) return;
    const HostMem executed{RBP, -1, 0, f_.executedAt};
    if (keepFlags) {
        // mov rcx, [rbp + executed]; lea rcx, [rcx + n]; mov [rbp + executed], rcx
        Mem({0x8B}, RCX, executed, true);
        Mem({0x8D}, RCX, HostMem{RCX, -1, 0, n}, true);
        Mem({0x89}, RCX, executed, true);
        return;
    }
    if (n == static_cast<int8_t>(n)) {
        Mem({0x83}, 0, executed, true);
        a_.B(static_cast<uint8_t>(n));
    } else {
        Mem({0x81}, 0, executed, true);
        a_.D32(static_cast<uint32_t>(n));
    }
}

// An instruction the unit always leaves for the machine at.
bool Maker::AlwaysLeaves(size_t k) const {
    const Ins& i = ins_[k];
    if (i.form == Form::Interpret) return true;
    switch (i.op.kind) {
    case OpKind::CallM:
        return !MadeInPlace(i) || (i.call.rule != StepRule::None && i.call.argBytes != kStepArgumentBytes) ||
               (i.call.recorded && b_.quickRecord == nullptr);
    case OpKind::CallR: case OpKind::CallRel: case OpKind::JmpR: case OpKind::JmpM:
        return true;
    default:
        return false;
    }
}

// The handler's return to the host: the machine's EAX and count made (the entry stub's
// instructions and the return's among it), and back to the run with ZF set.
void Maker::UsualEnd(State& s) {
    if (!emit_) return;
    const HostMem eax{RBP, -1, 0, f_.eaxAt};
    if (s.r[EAX].kind == Val::kConst) {
        Mem({0xC7}, 0, eax);   // mov dword [rbp + eax], c
        a_.D32(s.r[EAX].c);
    } else {
        Mat(s, EAX);
        Mem({0x89}, H(EAX), eax);
    }
    AddToExecuted(static_cast<int32_t>(s.pending + kEntryStubInstructions + 1));
    a_.B({0x31, 0xC0, 0xC3});   // xor eax, eax (ZF set); ret
}

// ---- the instructions ----

// An integrator step called through the trampoline (see StepRule): done here where the
// function's fields are as the unit was made, its arguments are what the function takes and
// the result is no NaN; else the machine makes the call.
void Maker::StepCall(size_t k, State& s) {
    const Ins& i = ins_[k];
    const CompiledCall& g = i.call;
    const bool trap = g.rule == StepRule::Trapezoid;
    const uint32_t esp = s.r[ESP].c;
    // The slots: the array's number, type, bytes per row, byte size and data, then x and h.
    const auto slot = [&](uint32_t offset) -> const Val* {
        for (const Slot& o : s.slots)
            if (o.at == esp + offset) return &o.v;
        return nullptr;
    };
    ClobberFlags(s, i.liveIn);
    if (s.real >= 0 && s.real <= 3) s.real = -1;   // the step's work writes XMM0 to XMM3
    if (s.shadow >= 0 && s.shadow <= 3) s.shadow = -1;
    const State before = s;
    const auto ordinary = [&](int cc) { Leave(k, before, UnitExit::Interpret, i.addr, i.depthIn, i.liveIn, cc); };
    if (!InStack(esp - 4, kStepArgumentBytes + 4)) {
        ordinary(-1);
        s.reached = false;
        return;
    }
    CheckGuess(s, i, ordinary);
    CheckCallWords(s, i, ordinary);
    // The byte size: at least the rule's state.
    const Val* bytes = slot(12);
    if (bytes != nullptr && bytes->kind == Val::kConst) {
        if (bytes->c < g.stateBytes) {
            ordinary(-1);
            s.reached = false;
            return;
        }
    } else if (emit_) {
        Mem({0x81}, 7, HostMem{-1, -1, 0, static_cast<int32_t>(esp + 12)});
        a_.D32(g.stateBytes);
        ordinary(kCcB);
    }
    // The state's data: in RDX where it is reckoned at run time, else addressed straight.
    const uint32_t used = trap ? 16 : 8;
    const Val* data = slot(16);
    HostMem state;
    if (data != nullptr && data->kind == Val::kContext && s.r[EDI] == Context(0) &&
        static_cast<int32_t>(data->c) >= 0 && uint64_t{data->c} + g.stateBytes <= kMaxContextReach) {
        reach_ = std::max(reach_, data->c + g.stateBytes);
        state = HostMem{R15, -1, 0, static_cast<int32_t>(data->c)};
    } else if (data != nullptr && data->kind == Val::kConst) {
        if (data->c == 0 || !InArena(data->c, g.stateBytes) || data->c + g.stateBytes > 0x80000000u) {
            ordinary(-1);
            s.reached = false;
            return;
        }
        state = HostMem{-1, -1, 0, static_cast<int32_t>(data->c)};
    } else {
        if (emit_) {
            Mem({0x8B}, RDX, HostMem{-1, -1, 0, static_cast<int32_t>(esp + 16)});   // mov edx, [data]
            a_.B({0x85, 0xD2});   // test edx, edx
        }
        ordinary(kCcE);
        if (emit_) {
            a_.B({0x8D, 0x8A});   // lea ecx, [rdx - lo]; cmp ecx, span - used
            a_.D32(0u - b_.lo);
            a_.B({0x81, 0xF9});
            a_.D32(b_.span - used);
        }
        ordinary(kCcA);
        state = HostMem{RDX, -1, 0, 0};
    }
    // The XMM register that holds the double in the two argument words at `offset`: where it
    // was pushed from one that still holds it, that one; else `scratch`, the words read into it
    // one by one (each takes its push's store at once, where one load across both would wait
    // for both).
    const auto real = [&](uint32_t offset, int scratch) {
        for (const State::Pair& p : s.pairs)
            if (p.at == esp + offset) return p.xmm;
        Mem({0x0F, 0x6E}, scratch, HostMem{-1, -1, 0, static_cast<int32_t>(esp + offset)}, false, {0x66});   // movd
        Mem({0x0F, 0x6E}, 3, HostMem{-1, -1, 0, static_cast<int32_t>(esp + offset + 4)}, false, {0x66});
        if (emit_) a_.B({0x66, 0x0F, 0x62, static_cast<uint8_t>(0xC3 | scratch << 3)});   // punpckldq xmm(scratch), xmm3
        return scratch;
    };
    const auto sse = [&](uint8_t opcode, int to, int from) {   // addsd, mulsd or movapd xmm(to), xmm(from)
        if (emit_) a_.B({opcode == 0x28 ? uint8_t{0x66} : uint8_t{0xF2}, 0x0F, opcode, static_cast<uint8_t>(0xC0 | to << 3 | from)});
    };
    int x = 0;   // the register x is in, for the trapezoid's store of it
    if (trap) {
        // s[0] + (x + s[1]) * h * 0.5, and x the new s[1]
        x = real(20, 1);
        Mem({0x0F, 0x10}, 0, HostMem{state.base, -1, 0, state.disp + 8}, false, {0xF2});   // movsd xmm0, [s + 8]
        sse(0x58, 0, x);
        sse(0x59, 0, real(28, 2));
        if (emit_) {
            a_.B({0x48, 0xB9});   // mov rcx, 0.5; movq xmm2, rcx; mulsd xmm0, xmm2
            constexpr uint64_t kHalf = 0x3FE0000000000000u;
            for (int n = 0; n < 8; ++n) a_.B(static_cast<uint8_t>(kHalf >> (8 * n)));
            a_.B({0x66, 0x48, 0x0F, 0x6E, 0xD1});
        }
        sse(0x59, 0, 2);
    } else {
        // s[0] + x * h
        const int from = real(20, 0);
        if (from != 0) sse(0x28, 0, from);
        sse(0x59, 0, real(28, 2));
    }
    Mem({0x0F, 0x58}, 0, state, false, {0xF2});   // addsd xmm0, [s]
    if (emit_) a_.B({0x66, 0x0F, 0x2E, 0xC0});     // ucomisd xmm0, xmm0; jp: a NaN, whose payload the function decides
    ordinary(0xA);
    // The call is over as the trampoline leaves it: the host's return address in the slot
    // below ESP, the state, and the result on the x87 stack (its words: see MadeInPlace).
    if (emit_) {
        Mem({0xC7}, 0, HostMem{-1, -1, 0, static_cast<int32_t>(esp - 4)});   // mov dword [esp - 4], hostLo
        a_.D32(b_.hostLo);
    }
    if (emit_) {
        Mem({0x0F, 0x11}, 0, state, false, {0xF2});      // movsd [s], xmm0
        if (trap) Mem({0x0F, 0x11}, x, HostMem{state.base, -1, 0, state.disp + 8}, false, {0xF2});
        Mem({0xDD}, 0, state);                           // fld qword [s]
    }
    // The step stores its state, which may lie anywhere in the arena (looked at before the
    // slots change: `data` points into them).
    if (!(data != nullptr && data->kind == Val::kContext && s.r[EDI] == Context(0) && b_.quickRecord != nullptr &&
          (data->c + g.stateBytes <= b_.quickRecord->wordAt || data->c >= b_.quickRecord->wordAt + 4)))
        s.armed = false;
    if (data != nullptr && data->kind == Val::kContext && s.r[EDI] == Context(0)) {
    } else if (data != nullptr && data->kind == Val::kConst) {
        ForgetChecked(s, Where{Where::kConst, data->c}, g.stateBytes, false);
    } else {
        s.checked.clear();
    }
    // XMM0 holds the result the load took.
    s.real = s.shadow = 0;
    s.low = LowAfter(OpKind::Fld, s.low);
    std::erase_if(s.slots, [&](const Slot& o) { return o.at + 4 > esp - 4 && o.at < esp; });
    s.slots.push_back({esp - 4, Const(b_.hostLo)});
    s.pending += 3;   // the trampoline, the function and the return, as the machine counts them
}

// A gated call while its switches are clear (see SkipWhileClear), or a test of a real for no
// value (see RegisterNoValueTest), made here where the function's fields are as the unit was
// made and its arguments lie in the stack; else the machine makes the call. Either leaves
// what the trampoline's call leaves in the guest's state: the host's return address in the
// slot below ESP and the result in EAX.
void Maker::GatedCall(size_t k, State& s) {
    const Ins& i = ins_[k];
    const CompiledCall& g = i.call;
    const uint32_t esp = s.r[ESP].c;
    ClobberFlags(s, i.liveIn);
    const State before = s;
    const auto ordinary = [&](int cc) { Leave(k, before, UnitExit::Interpret, i.addr, i.depthIn, i.liveIn, cc); };
    if (!InStack(esp - 4, g.argBytes + 4)) {
        ordinary(-1);
        s.reached = false;
        return;
    }
    CheckGuess(s, i, ordinary);
    CheckCallWords(s, i, ordinary);
    if (g.noValueTest) {
        // The real's exponent all ones: mov ecx, [esp + 4]; and ecx, 7FF00000h; cmp ecx,
        // 7FF00000h; sete cl; movzx eax, cl
        Mem({0x8B}, RCX, HostMem{-1, -1, 0, static_cast<int32_t>(esp + 4)});
        AluRI(4, RCX, 0x7FF00000u);
        AluRI(7, RCX, 0x7FF00000u);
        if (emit_) {
            a_.B({0x0F, 0x94, 0xC1});   // sete cl
            a_.Rex(false, H(EAX), 0, RCX);
            a_.B({0x0F, 0xB6});
            a_.RegReg(H(EAX), RCX);
        }
        s.Put(EAX, Home());
    } else {
        // The switches, both clear: cmp dword [word], 0; jne; cmp byte [byte], 0; jne (through RAX
        // where one lies beyond a 32-bit address)
        const auto clear = [&](const void* p, uint8_t opcode) {
            const auto address = reinterpret_cast<uintptr_t>(p);
            if (address + 4 <= 0x80000000u) {
                Mem({opcode}, 7, HostMem{-1, -1, 0, static_cast<int32_t>(address)});
            } else {
                if (emit_) {
                    a_.B({0x48, 0xB8});   // mov rax, address
                    for (int n = 0; n < 8; ++n) a_.B(static_cast<uint8_t>(address >> (8 * n)));
                }
                s.raxRecord = false;
                Mem({opcode}, 7, HostMem{RAX, -1, 0, 0});
            }
            if (emit_) a_.B(0x00);
            ordinary(kCcNE);
        };
        clear(g.word, 0x83);
        clear(g.byte, 0x80);
        if (g.setsEax) s.Put(EAX, Const(static_cast<uint32_t>(g.eax)));
    }
    // The call is over as the trampoline leaves it (its words: see MadeInPlace).
    StoreSlot(s, esp - 4, Const(b_.hostLo), -1);
    s.raxRecord = false;
    s.pending += 3;   // the trampoline, the function and the return, as the machine counts them
}

// Whether the next call after instruction `k`, in straight code with nothing a branch lands on
// between, is one the unit makes in place that runs no host code: an integrator's step
// (see StepCall), a gated call or a test for no value (see GatedCall).
bool Maker::InPlaceCallFollows(size_t k) const {
    for (size_t n = position_[k] + 1; n < order_.size(); ++n) {
        const size_t j = order_[n];
        const Ins& i = ins_[j];
        if (i.addr != ins_[order_[n - 1]].addr + ins_[order_[n - 1]].len ||
            std::binary_search(landings_.begin(), landings_.end(), i.addr))
            return false;
        if (i.op.kind == OpKind::CallM)
            return !AlwaysLeaves(j) && !i.call.recorded;
        if (i.form == Form::Interpret || i.ends || i.hasTarget) return false;
    }
    return false;
}

// A call of the short way that keeps the record (see QuickRecord) with words the call's pushes
// give as constants (the third may be a register's): a debugged statement's, whose stores lie
// outside the arena, or the frame record's push at a handler's entry that the run vouches for
// (pushEmpty). Made here as the record's way in place makes it, while the record is armed for
// the unit's state and the statement's line is none a breakpoint list marks; else the machine
// makes the call, which looks for a breakpoint, evaluates its condition or stops.
void Maker::RecordedCall(size_t k, State& s) {
    constexpr uint32_t kFrameWords = 4;   // the frame record's words, the stack's count after its push
    const Ins& i = ins_[k];
    const QuickRecord& record = *b_.quickRecord;
    const uint32_t esp = s.r[ESP].c;
    // RAX holds the record still where no flags are kept on the way (lahf writes AH).
    const bool raxHolds = raxRecordIn_ && !(s.flags == Flags::kHost && i.liveIn);
    const auto recordAt = reinterpret_cast<uintptr_t>(&record);
    // The record from RBP, where it lies near the machine: no move of its address first.
    const std::optional<int32_t> near = FromMachine(&record, sizeof(QuickRecord));
    ClobberFlags(s, i.liveIn);
    const State before = s;
    const auto ordinary = [&](int cc) { Leave(k, before, UnitExit::Interpret, i.addr, i.depthIn, i.liveIn, cc); };
    const auto outside = [&](const void* p, uint64_t bytes) {
        const auto address = reinterpret_cast<uintptr_t>(p);
        return address + bytes <= b_.lo || address >= uint64_t{b_.lo} + b_.span;
    };
    if (!InStack(esp - 4, 16) || i.depthIn != 0 || s.r[EDI] != Context(0) ||
        record.wordAt + uint64_t{4} > kMaxContextReach) {
        refused_ = true;
        ordinary(-1);
        s.reached = false;
        return;
    }
    CheckGuess(s, i, ordinary);
    // The words pushed: a constant, or (`home`) what a guest register's host register holds.
    struct Word {
        bool known = false;
        uint32_t c = 0;
        int home = -1;
    };
    const auto word = [&](uint32_t offset) {
        Word w;
        for (const Slot& o : s.slots) {
            if (o.at != esp + offset) continue;
            if (o.v.kind == Val::kConst) w = {true, o.v.c, -1};
            else if (o.v.kind == Val::kHome && o.home >= 0) w = {true, 0, o.home};
        }
        return w;
    };
    const Word first = word(0), second = word(4), third = word(8);
    const uint32_t kind = first.c & record.firstClear;
    const bool frame = record.pushKindB != 0 && kind == record.pushKindB;
    const bool statement = kind == 0 && outside(record.pointerTo, sizeof(void*)) && outside(record.firstTo, 4) &&
                           outside(record.secondTo, 4) && outside(record.thirdTo, 4) && outside(record.copyTo, 4);
    // A call's record pushed (kind A) and popped, as the record pushes and pops them as the unit
    // is made; neither is ever B's kind.
    const bool kindsApart = record.pushKindA != 0 && record.popKind != 0 && record.pushKindA != record.popKind &&
                            record.pushKindA != record.pushKindB && record.popKind != record.pushKindB;
    const bool push = kindsApart && kind == record.pushKindA;
    const bool pop = kindsApart && kind == record.popKind;
    if (!first.known || first.home >= 0 || !second.known || !third.known || (!frame && !statement && !push && !pop) ||
        (pop && s.deferredFirst == 0)) {
        // A call the unit cannot make: it would leave at every run that reaches it, and the
        // run's entry would go the whole way from there on.
        refused_ = true;
        ordinary(-1);
        s.reached = false;
        return;
    }
    if (push && !InPlaceCallFollows(k)) {
        // The call after the push is one the unit leaves at: the machine's way from the push,
        // which pushes the record and arms it for the code that makes the call.
        ordinary(-1);
        s.reached = false;
        return;
    }
    if (s.deferredFirst != 0 && !pop) {
        // Another call while a push is left out: the machine's way, which makes the push first.
        ordinary(-1);
        s.reached = false;
        return;
    }
    if (pop) {
        // Nothing has run since the push was left out but the unit's own code, which neither
        // looks at the stack nor arms the record again: the pop takes it back, nothing made.
        CheckCallWords(s, i, ordinary);
        s.deferredFirst = s.deferredSecond = s.deferredThird = 0;
        s.deferredThirdStored = false;
        StoreSlot(s, esp - 4, Const(b_.hostLo), -1);
        s.raxRecord = raxHolds;
        s.pending += 3;
        return;
    }
    if (!frame && !s.armed && !s.armedHere && s.countMoved) {
        // The count the unit began at is not known here (a path brought its count into the
        // machine's on the way): the machine's way.
        ordinary(-1);
        s.reached = false;
        return;
    }
    CheckCallWords(s, i, ordinary);
    const auto field = [](size_t offset) { return static_cast<int32_t>(offset); };
    const auto inRecord = [&](size_t offset) {
        return near ? HostMem{RBP, -1, 0, *near + field(offset)} : HostMem{RAX, -1, 0, field(offset)};
    };
    // The record armed for the unit's state, where the unit does not know it is: the count the
    // unit began at (the entry stub's instructions past the machine's) and EDI, where no path
    // here found them, and the context's word.
    const auto checkArmed = [&] {
        if (s.armed) return;
        if (!s.armedHere) {
            // mov rcx, [rbp + executed]; add rcx, stub; cmp rcx, [rax + armedCount]; jne
            Mem({0x8B}, RCX, HostMem{RBP, -1, 0, f_.executedAt}, true);
            if (emit_) a_.B({0x48, 0x83, 0xC1, static_cast<uint8_t>(kEntryStubInstructions)});
            Mem({0x3B}, RCX, inRecord(offsetof(QuickRecord, armedCount)), true);
            ordinary(kCcNE);
            Mem({0x3B}, R15, inRecord(offsetof(QuickRecord, armedEdi)));   // cmp r15d, [rax + armedEdi]; jne
            ordinary(kCcNE);
        }
        // mov ecx, [r15 + wordAt]; cmp ecx, [rax + armedWord]; jne
        Mem({0x8B}, RCX, HostMem{R15, -1, 0, static_cast<int32_t>(record.wordAt)});
        reach_ = std::max(reach_, record.wordAt + 4);
        Mem({0x3B}, RCX, inRecord(offsetof(QuickRecord, armedWord)));
        ordinary(kCcNE);
    };
    if (emit_ && !raxHolds && !near) {
        a_.B({0x48, 0xB8});   // mov rax, record
        for (int n = 0; n < 8; ++n) a_.B(static_cast<uint8_t>(recordAt >> (8 * n)));
    }
    // A word into the slot or host word `to`: mov [to], constant (sign-extended where `wide`), or
    // the register's (movsxd rcx, it where wide).
    const auto put = [&](const HostMem& to, const Word& w, bool wide) {
        if (!emit_) return;
        if (w.home < 0) {
            Mem({0xC7}, 0, to, wide);
            a_.D32(w.c);
        } else if (wide) {
            a_.Rex(true, RCX, 0, H(w.home));
            a_.B(0x63);
            a_.RegReg(RCX, H(w.home));
            Mem({0x89}, RCX, to, true);
        } else {
            Mem({0x89}, H(w.home), to);
        }
    };
    if (push) {
        // Left out where the record is armed for the unit's state and pushes and pops as the
        // unit was made for: cmp dword [rax + pushKindA], kind; jne; cmp dword [rax + popKind],
        // pop; jne. A third word no constant goes into the record now (mov [rax + deferredThird]).
        checkArmed();
        Mem({0x81}, 7, inRecord(offsetof(QuickRecord, pushKindA)));
        if (emit_) a_.D32(kind);
        ordinary(kCcNE);
        Mem({0x81}, 7, inRecord(offsetof(QuickRecord, popKind)));
        if (emit_) a_.D32(record.popKind);
        ordinary(kCcNE);
        s.deferredFirst = first.c;
        s.deferredSecond = second.c;
        s.deferredThird = third.c;
        s.deferredThirdStored = third.home >= 0;
        if (third.home >= 0) put(inRecord(offsetof(QuickRecord, deferredThird)), third, false);
    } else if (frame) {
        // Vouched for (cmp dword [rax + pushEmpty], 0; je: the machine's way): the four words go
        // into the first four slots and the count becomes four, none of it looked at.
        Mem({0x83}, 7, inRecord(offsetof(QuickRecord, pushEmpty)));
        if (emit_) a_.B(0x00);
        ordinary(kCcE);
        if (emit_) {
            Mem({0xC7}, 0, inRecord(offsetof(QuickRecord, pushEmpty)));   // mov dword [rax + pushEmpty], 0
            a_.D32(0);
            Mem({0x8B}, RCX, inRecord(offsetof(QuickRecord, copyFrom)), true);   // mov rcx, [rax + copyFrom]
            Mem({0xC7}, 0, HostMem{RCX, -1, 0, 0});                              // mov dword [rcx], 4
            a_.D32(kFrameWords);
            Mem({0x8B}, RDX, inRecord(offsetof(QuickRecord, pushBase)), true);   // mov rdx, [rax + pushBase]
            Mem({0x63}, RCX, inRecord(offsetof(QuickRecord, pushWord0)), true);  // movsxd rcx, [rax + pushWord0]
            Mem({0x89}, RCX, HostMem{RDX, -1, 0, 0}, true);                      // mov [rdx], rcx
        }
        put(HostMem{RDX, -1, 0, 8}, Word{true, (first.c & record.firstKeep) | record.pushBitsB, -1}, true);
        put(HostMem{RDX, -1, 0, 16}, second, true);
        put(HostMem{RDX, -1, 0, 24}, third, true);
        s.copied = false;
        s.countFour = true;
    } else {
        checkArmed();
        // A breakpoint list that marks any line of the unit's statements sends the first statement
        // the machine's way, which stops at the marked one: mov rcx, lines; test [stopLines], rcx; jnz
        const uint32_t line = first.c & record.firstKeep;
        statementLines_ |= uint64_t{1} << (line % 64);
        if (!s.linesClear) {
            if (emit_) {
                a_.B({0x48, 0xB9});
                for (int n = 0; n < 8; ++n) a_.B(static_cast<uint8_t>(statementLines_ >> (8 * n)));
            }
            Mem({0x85}, RCX, inRecord(offsetof(QuickRecord, stopLines)), true);
            ordinary(kCcNE);
            s.linesClear = true;
        }
        // The stores, into words a 32-bit displacement reaches from the record (from the machine
        // where the record is reached so), else through the field that names them (mov rdx, [field]).
        const auto to = [&](size_t offset, const void* p) {
            const int64_t distance = reinterpret_cast<intptr_t>(p) - reinterpret_cast<intptr_t>(&record);
            if (near) {
                if (const std::optional<int32_t> d = FromMachine(p, sizeof(void*))) return HostMem{RBP, -1, 0, *d};
            } else if (distance == static_cast<int32_t>(distance)) {
                return HostMem{RAX, -1, 0, static_cast<int32_t>(distance)};
            }
            Mem({0x8B}, RDX, inRecord(offset), true);
            return HostMem{RDX, -1, 0, 0};
        };
        put(to(offsetof(QuickRecord, firstTo), record.firstTo), Word{true, line, -1}, false);
        if (!(s.stored & 1) || second.home >= 0 || s.storedSecond != second.c)
            put(to(offsetof(QuickRecord, secondTo), record.secondTo), second, false);
        if (!(s.stored & 2) || third.home >= 0 || s.storedThird != third.c)
            put(to(offsetof(QuickRecord, thirdTo), record.thirdTo), third, false);
        if (!s.copied && emit_) {
            const HostMem count = to(offsetof(QuickRecord, copyTo), record.copyTo);
            if (s.countFour) {
                Mem({0xC7}, 0, count);   // mov dword [copyTo], 4
                a_.D32(kFrameWords);
            } else {
                Mem({0x8B}, RCX, inRecord(offsetof(QuickRecord, copyFrom)), true);   // mov rcx, [rax + copyFrom]; mov ecx, [rcx]
                Mem({0x8B}, RCX, HostMem{RCX, -1, 0, 0});
                Mem({0x89}, RCX, count);
            }
            Mem({0x8B}, RCX, inRecord(offsetof(QuickRecord, pointer)), true);    // mov rcx, [rax + pointer]
            Mem({0x89}, RCX, to(offsetof(QuickRecord, pointerTo), record.pointerTo), true);
        }
        s.copied = true;
        s.stored = static_cast<uint8_t>((second.home < 0 ? 1 : 0) | (third.home < 0 ? 2 : 0));
        s.storedSecond = second.c;
        s.storedThird = third.c;
    }
    s.armed = true;
    s.armedHere = true;
    // The call is over as the trampoline leaves it: the host's return address in the slot below
    // ESP (its words: see MadeInPlace).
    StoreSlot(s, esp - 4, Const(b_.hostLo), -1);
    s.raxRecord = !near;
    s.pending += 3;   // the trampoline, the function and the return, as the machine counts them
}

// push [r + d]; add r, -4; push [r + d] (the compiler's push of a real, high word first):
// the double at r + d - 4 read once into an XMM register and stored below ESP at once, where it
// cannot be one of the words pushed (a constant address apart from them, or one checked to lie
// above the machine stack), r left 4 lower, and the register kept for the call that takes the
// real (see StepCall). False, nothing done, where the instructions are otherwise.
bool Maker::PushPair(size_t k, State& s, Out& o, size_t lea) {
    const Ins& i = ins_[k];
    const Op& op = i.op;
    if (op.base == kNoReg || op.base == ESP || op.index != kNoReg || i.form != Form::Plain) return false;
    // Where the lea before it is taken in, the unit leaves for the machine at the lea.
    const size_t at = lea != SIZE_MAX ? lea : k;
    const int32_t extra = lea != SIZE_MAX ? ins_[lea].op.disp : 0;
    const auto plainAt = [&](uint32_t addr) -> const Ins* {
        if (std::binary_search(landings_.begin(), landings_.end(), addr)) return nullptr;
        const size_t j = After(k, addr);
        return j != SIZE_MAX && ins_[j].form == Form::Plain ? &ins_[j] : nullptr;
    };
    const Ins* less = plainAt(i.addr + i.len);
    if (less == nullptr || less->op.reg != op.base || less->liveOut ||
        !((less->op.kind == OpKind::AddRI && less->op.imm == 0xFFFFFFFCu) ||
          (less->op.kind == OpKind::SubRI && less->op.imm == 4u)))
        return false;
    const Ins* second = plainAt(less->addr + less->len);
    if (second == nullptr || second->op.kind != OpKind::PushM || second->op.base != op.base ||
        second->op.index != kNoReg || second->op.disp != op.disp)
        return false;
    const uint32_t esp = s.r[ESP].c;
    if (!InStack(esp - 8, 8)) return false;
    Op low = op;
    low.disp = static_cast<int32_t>(static_cast<uint32_t>(op.disp) + static_cast<uint32_t>(extra) - 4);
    const Where w = Evaluate(s, low);
    if (w.kind == Where::kConst && w.c + 8 > esp - 8 && w.c < esp) return false;   // one of the words pushed
    HostMem m;
    // A constant address is apart from the words pushed (above); the context lies above the
    // machine stack; any other is checked to.
    if (!Access(at, s, low, w, 8, m, w.kind == Where::kDynamic ? b_.stackHi + 16 : 0)) {
        s.reached = false;
        o.falls = false;
        return true;
    }
    int xmm = 4;
    for (const State::Pair& p : s.pairs)
        if (p.xmm == xmm) xmm = 5;
    if (s.real == xmm) s.real = -1;
    if (s.shadow == xmm) s.shadow = -1;
    if (emit_) {
        Mem({0x0F, 0x7E}, xmm, m, false, {0xF3});   // movq xmm, [the double]
        Mem({0x0F, 0xD6}, xmm, HostMem{-1, -1, 0, static_cast<int32_t>(esp - 8)}, false, {0x66});   // movq [esp - 8], xmm
    }
    std::erase_if(s.slots, [&](const Slot& o2) { return o2.at + 4 > esp - 8 && o2.at < esp; });
    ForgetPairs(s, esp - 8, 8);
    std::erase_if(s.pairs, [&](const State::Pair& p) { return p.xmm == xmm; });
    s.pairs.push_back({esp - 8, xmm});
    s.Put(ESP, Const(esp - 8));
    // r less 4 (plus the lea's), the flags left as they are (nothing reads the add's)
    const Val r = s.r[op.base];
    const int32_t by = extra - 4;
    if (r.kind == Val::kHome) {
        if (by != 0) {
            BeforeWrite(s, op.base);
            Lea32(H(op.base), H(op.base), by);
            s.Put(op.base, Home());
        }
    } else {
        Set(s, op.base, Val{r.kind, r.c + static_cast<uint32_t>(by)});
    }
    s.flags = Flags::kRecord;   // the add's, which nothing reads
    s.pending += i.count + less->count + second->count;
    if (lea != SIZE_MAX) {
        s.pending += ins_[lea].count;
        Fold(&ins_[k]);
    }
    Fold(less);
    Fold(second);
    o.falls = true;
    o.fallAt = second->addr + second->len;
    return true;
}

// Two pushes of constants in a row (a register among them that holds one), as the compiler
// pushes an array's number, type and sizes before a call: both words in one store, for the
// same number of instructions. False, nothing done, where the instructions are otherwise or
// a branch lands on the second.
bool Maker::PushConstants(size_t k, State& s, Out& o) {
    const Ins& i = ins_[k];
    const auto constant = [&](const Ins& j, uint32_t& v) {
        if (j.form != Form::Plain) return false;
        if (j.op.kind == OpKind::PushI) v = j.op.imm;
        else if (j.op.kind == OpKind::PushR && j.op.reg != ESP && s.r[j.op.reg].kind == Val::kConst) v = s.r[j.op.reg].c;
        else return false;
        return true;
    };
    uint32_t high = 0, low = 0;
    if (!constant(i, high) || std::binary_search(landings_.begin(), landings_.end(), i.addr + i.len)) return false;
    const size_t j = After(k, i.addr + i.len);
    const uint32_t esp = s.r[ESP].c;
    if (j == SIZE_MAX || !constant(ins_[j], low) || !InStack(esp - 8, 8)) return false;
    const auto holds = [&](uint32_t at, uint32_t v) {
        return std::any_of(s.slots.begin(), s.slots.end(), [&](const Slot& w) { return w.at == at && w.v == Const(v); });
    };
    if (!(holds(esp - 4, high) && holds(esp - 8, low)) && emit_) {
        const uint64_t both = uint64_t{high} << 32 | low;
        a_.B({0x48, 0xB9});   // mov rcx, both; mov [esp - 8], rcx
        for (int n = 0; n < 8; ++n) a_.B(static_cast<uint8_t>(both >> (8 * n)));
        Mem({0x89}, RCX, HostMem{-1, -1, 0, static_cast<int32_t>(esp - 8)}, true);
    }
    std::erase_if(s.slots, [&](const Slot& w) { return w.at + 4 > esp - 8 && w.at < esp; });
    ForgetPairs(s, esp - 8, 8);
    if (esp == f_.stackTop) s.stubOwed = false;
    s.slots.push_back({esp - 4, Const(high)});
    s.slots.push_back({esp - 8, Const(low)});
    s.Put(ESP, Const(esp - 8));
    s.pending += i.count + ins_[j].count;
    Fold(&ins_[j]);
    o.falls = true;
    o.fallAt = ins_[j].addr + ins_[j].len;
    return true;
}

bool Maker::LeavesStubWordAlone(size_t k, const State& s) const {
    const Ins& i = ins_[k];
    if (i.form != Form::Plain) return false;
    const Op& op = i.op;
    switch (op.kind) {
    case OpKind::MovRR: case OpKind::MovRI: case OpKind::Lea: case OpKind::AddRR: case OpKind::AddRI:
    case OpKind::SubRR: case OpKind::SubRI: case OpKind::CmpRR: case OpKind::CmpRI: case OpKind::Jcc:
    case OpKind::JmpRel:
        return true;
    case OpKind::PushR: case OpKind::PushI: case OpKind::Enter:
        return s.r[ESP] == Const(f_.stackTop);   // the first push: the whole word, written
    case OpKind::MovRM: case OpKind::CmpRM: case OpKind::CmpMR: case OpKind::CmpMI: {
        // A read of a word apart from it: the context lies above the machine stack.
        const Where w = Evaluate(s, op);
        return w.kind == Where::kContext ||
               (w.kind == Where::kConst && (uint64_t{w.c} + 8 <= f_.stackTop - 4 || w.c >= f_.stackTop));
    }
    default:
        return false;
    }
}

void Maker::PayStubWord(State& s) {
    if (!s.stubOwed) return;
    s.stubOwed = false;
    if (!emit_) return;
    Mem({0xC7}, 0, HostMem{-1, -1, 0, static_cast<int32_t>(f_.stackTop - 4)});   // mov dword [top - 4], stub's
    a_.D32(f_.ebx);
}

// The instruction right after instruction k, where no branch lands on it and it has the form
// `form` (SIZE_MAX: none).
size_t Maker::NextPlain(size_t k, Form form) const {
    const Ins& i = ins_[k];
    if (std::binary_search(landings_.begin(), landings_.end(), i.addr + i.len)) return SIZE_MAX;
    const size_t j = After(k, i.addr + i.len);
    return j != SIZE_MAX && ins_[j].form == form ? j : SIZE_MAX;
}

// Whether the `n` bytes at `a` lie inside an instruction of the unit before instruction k (a
// constant the code carries): the unit keeps those bytes, and is made anew where they change,
// as where any of its instructions does. Only instructions before k count, whose being reached
// is settled when k is made, in either pass.
bool Maker::InUnitCode(size_t k, uint32_t a, uint32_t n) const {
    for (size_t j = 0; j < ins_.size(); ++j) {
        const Ins& c = ins_[j];
        if (c.form != Form::Interpret && c.addr < ins_[k].addr && Reached(j) && a - c.addr < c.len &&
            n <= c.len - (a - c.addr))
            return true;
    }
    return false;
}

// fld [constant]; fstp [frame] (the compiler's copy of a real constant of its code into a
// temporary): where the constant is 0 or a normal double, which neither the load nor the store
// changes or raises a flag for, the two words stored as constants, known to the unit (see
// CompareWithZero). False, nothing done, where the instructions are otherwise.
bool Maker::CopyConstant(size_t k, State& s, Out& o) {
    const Ins& i = ins_[k];
    if (i.form != Form::Plain || i.depthIn >= 8) return false;
    const Where from = Evaluate(s, i.op);
    if (from.kind != Where::kConst || !InUnitCode(k, from.c, 8)) return false;
    const size_t j = NextPlain(k, Form::Plain);
    if (j == SIZE_MAX || ins_[j].op.kind != OpKind::Fstp) return false;
    const Where to = Evaluate(s, ins_[j].op);
    if (to.kind != Where::kConst || !InStack(to.c, 8)) return false;
    uint64_t bits;
    std::memcpy(&bits, TranslatorHost(from.c), 8);
    const uint32_t exponent = static_cast<uint32_t>(bits >> 52) & 0x7FF;
    if ((bits << 1) != 0 && (exponent == 0 || exponent == 0x7FF)) return false;
    if (static_cast<int64_t>(bits) == static_cast<int32_t>(bits)) {
        // One store: mov qword [to], imm32 (sign-extended)
        Mem({0xC7}, 0, HostMem{-1, -1, 0, static_cast<int32_t>(to.c)}, true);
        if (emit_) a_.D32(static_cast<uint32_t>(bits));
        std::erase_if(s.slots, [&](const Slot& o2) { return o2.at + 4 > to.c && o2.at < to.c + 8; });
        ForgetPairs(s, to.c, 8);
        s.slots.push_back({to.c, Const(static_cast<uint32_t>(bits))});
        s.slots.push_back({to.c + 4, Const(static_cast<uint32_t>(bits >> 32))});
    } else {
        StoreSlot(s, to.c, Const(static_cast<uint32_t>(bits)), -1);
        StoreSlot(s, to.c + 4, Const(static_cast<uint32_t>(bits >> 32)), -1);
    }
    s.pending += i.count + ins_[j].count;
    Fold(&ins_[j]);
    o.falls = true;
    o.fallAt = ins_[j].addr + ins_[j].len;
    return true;
}

// fld [x]; fcomp [frame word]; push eax; wait; fnstsw ax; sahf; pop eax, where the word holds
// 0 (see CopyConstant): where x is 0 as well, a branch past the compare with what it leaves
// known (equal, no flag raised, the slot below ESP holding EAX), which the compiler's test of
// the result after it then follows to where it leads (Thread); otherwise the compare, made.
bool Maker::CompareWithZero(size_t k, State& s, Out& o) {
    const Ins& i = ins_[k];
    if (i.form != Form::Plain || i.depthIn >= 8) return false;
    const size_t j = NextPlain(k, Form::CompareFlags);
    if (j == SIZE_MAX || ins_[j].op.kind != OpKind::FcompM) return false;
    const Ins& compare = ins_[j];
    const Where word = Evaluate(s, compare.op);
    const auto holds = [&](uint32_t at, uint32_t mask) {
        for (const Slot& o2 : s.slots)
            if (o2.at == at && o2.v.kind == Val::kConst) return (o2.v.c & mask) == 0;
        return false;
    };
    if (word.kind != Where::kConst || !holds(word.c, 0xFFFFFFFFu) || !holds(word.c + 4, 0x7FFFFFFFu)) return false;
    if (s.r[ESP].kind != Val::kConst || !InStack(s.r[ESP].c - 4, 4)) return false;
    // sahf keeps OF: where it is read after, it must be known.
    if (ofLive_[j] && s.flags != Flags::kKnown) return false;
    const uint16_t of = ofLive_[j] ? s.known & 1 : 0;
    ClobberFlags(s, i.liveIn);
    const Where w = Evaluate(s, i.op);
    HostMem m;
    if (!Access(k, s, i.op, w, 8, m)) {
        s.reached = false;
        o.falls = false;
        return true;
    }
    // What the compare leaves on either way: EAX in the slot below ESP, and its condition
    // bits in the record (the compare made on the other way writes its own).
    StoreSlot(s, s.r[ESP].c - 4, s.r[EAX], EAX);
    if (emit_) {
        a_.B({0x66, 0xC7, 0x47, static_cast<uint8_t>(offsetof(UnitState, status)), 0x00, 0x40});   // C3
        Mem({0x8B}, RAX, m, true);     // mov rax, [x]
        a_.B({0x48, 0x01, 0xC0});      // add rax, rax: 0 where x is 0 or -0
    }
    s.pending += i.count;
    State equal = s;
    equal.pending += compare.count;
    equal.ccWritten = true;
    // sahf of the status of an equal compare with every exception masked: ZF alone, OF kept
    equal.flags = Flags::kKnown;
    equal.known = static_cast<uint16_t>(RecordFlags(0x40 | static_cast<uint32_t>(of) << 11));
    Branch(k, kCcE, compare.addr + compare.len, equal);
    // The other way: the load, and the compare after it.
    Mem({0xDD}, 0, m);   // fld qword [x]
    s.real = s.shadow = -1;
    s.low = LowAfter(OpKind::Fld, s.low);
    o.falls = true;
    return true;
}

// The instructions a real kept for its load may wait over: they neither touch the x87 stack nor
// store, and where one leaves the unit, the way out drops the kept real first (EmitStub).
bool QuietForKept(const Ins& i) {
    switch (i.op.kind) {
    case OpKind::MovRM: case OpKind::MovzxRM16: case OpKind::MovsxRM16: case OpKind::MovzxRM8:
    case OpKind::MovRI: case OpKind::MovRR: case OpKind::Lea: case OpKind::Wait:
        return i.form == Form::Plain;
    default:
        return false;
    }
}

// Whether the real that the fstp at instruction k stores into a frame word is kept for the
// load of that word after it: in straight code (no branch lands on the way), over at most a
// few quiet instructions that leave the word's address as it is, where the real is a double an
// XMM register holds, or else one the load's check can compare (never a denormal of the 80-bit
// format, whose compare would raise a flag the load does not), and the host's x87 stack has
// room for it and, for the check, a copy.
bool Maker::KeepsStored(size_t k, int8_t real, int32_t low) const {
    if (real < 0 && low < State::kNoDenormal) return false;
    const size_t j = ReloadOf(k);
    return j != SIZE_MAX && (real >= 0 || DepthAfter(ins_[j]) + 1 <= kX87Room);
}

// The load that takes back the real the fstp at instruction k stores into its word, over at
// most a few quiet instructions that leave the word's address as it is, in straight code (no
// branch lands on the way); SIZE_MAX: none.
size_t Maker::ReloadOf(size_t k) const {
    constexpr int kMaxBetween = 4;
    const Ins& store = ins_[k];
    if (store.op.kind != OpKind::Fstp || store.form != Form::Plain) return SIZE_MAX;
    uint32_t address = 0;
    if (store.op.base != kNoReg) address |= 1u << store.op.base;
    if (store.op.index != kNoReg) address |= 1u << store.op.index;
    size_t j = k;
    for (int n = 0; n <= kMaxBetween; ++n) {
        const Ins& before = ins_[j];
        j = After(j, before.addr + before.len);
        if (j == SIZE_MAX || std::binary_search(landings_.begin(), landings_.end(), ins_[j].addr)) return SIZE_MAX;
        const Ins& i = ins_[j];
        if (i.op.kind == OpKind::Fld) {
            const bool same = i.form == Form::Plain && i.op.base == store.op.base && i.op.index == store.op.index &&
                              i.op.scale == store.op.scale && i.op.disp == store.op.disp;
            return same ? j : SIZE_MAX;
        }
        if (!QuietForKept(i) || (RegistersWritten(i.op) & address) != 0) return SIZE_MAX;
    }
    return SIZE_MAX;
}

// The SSE instruction (its third opcode byte after F2 0F) that makes what an x87 instruction
// with a double operand makes of ST0; 0: none.
uint8_t SseOf(const Ins& i) {
    if (i.form != Form::Plain) return 0;
    switch (i.op.kind) {
    case OpKind::FaddM: return 0x58;
    case OpKind::FmulM: return 0x59;
    case OpKind::FsubM: return 0x5C;
    case OpKind::FdivM: return 0x5E;
    default: return 0;
    }
}

// Whether the SSE result of ST0's arithmetic goes on with the arithmetic after the load at
// instruction k, in place of a check there.
bool Maker::ShadowGoesOn(size_t k) const {
    const size_t next = NextPlain(k, Form::Plain);
    return next != SIZE_MAX && SseOf(ins_[next]) != 0 && ShadowWorth(next);
}

// Whether ST0's arithmetic from instruction k on is worth making in SSE as well: it leads, in
// straight code, to a store whose real is loaded straight back (where the two are compared),
// which goes on with the SSE result in place of a memory round trip.
bool Maker::ShadowWorth(size_t k) const {
    size_t j = k;
    bool arithmetic = SseOf(ins_[k]) != 0;
    for (int n = 0; n < 8; ++n) {
        const Ins& i = ins_[j];
        if (std::binary_search(landings_.begin(), landings_.end(), i.addr + i.len)) return false;
        j = After(j, i.addr + i.len);
        if (j == SIZE_MAX) return false;
        if (SseOf(ins_[j]) != 0) {
            arithmetic = true;
            continue;
        }
        return arithmetic && ReloadOf(j) != SIZE_MAX;
    }
    return false;
}

// Whether instruction k leaves a kept real where it is: a quiet one, or the load it is kept for.
bool Maker::KeepsKept(size_t k, const State& s) const {
    const Ins& i = ins_[k];
    if (QuietForKept(i)) return true;
    if (i.op.kind != OpKind::Fld || i.form != Form::Plain) return false;
    const Where w = Evaluate(s, i.op);
    return w.kind == Where::kConst && w.c == s.keptAt;
}

// Where the kept real is not the double its word holds: it gives way to the load.
void Maker::EmitReloads() {
    for (const Reload& r : reloads_) {
        if (!r.jumps.empty()) {
            for (const size_t j : r.jumps) a_.Bind(j, a_.Size());
            a_.B({0xDD, 0xD8});      // fstp st(0)
            Mem({0xDD}, 0, r.at);    // fld qword [word]
        }
        if (r.shadow >= 0) {
            // The SSE result gives way to the word's double.
            for (const size_t j : r.shadowJumps) a_.Bind(j, a_.Size());
            Mem({0x0F, 0x10}, r.shadow, r.at, false, {0xF2});   // movsd xmm, [word]
        }
        a_.Bind(a_.Jmp32(), r.back);
    }
}

Maker::Out Maker::Step(size_t k, State& s) {
    Ins& i = ins_[k];
    const Op& op = i.op;
    Out o;
    if (s.stubOwed && !LeavesStubWordAlone(k, s)) PayStubWord(s);
    raxRecordIn_ = s.raxRecord;
    // Pushes, a constant put into a register of the first four and ESP moved by one make no code
    // that uses RAX (ESI's and EDI's may keep the flags or bring values home on the way).
    if (!(i.form == Form::Plain &&
          (op.kind == OpKind::PushI || op.kind == OpKind::PushR ||
           (op.kind == OpKind::MovRI && op.reg <= EBX) ||
           (op.kind == OpKind::Lea && op.reg <= EBX && Evaluate(s, op).kind == Where::kConst) ||
           ((op.kind == OpKind::AddRI || op.kind == OpKind::SubRI) && op.reg == ESP && s.r[ESP].kind == Val::kConst))))
        s.raxRecord = false;
    if (AlwaysLeaves(k)) {
        LeaveHere(k, s);
        return o;
    }
    if (s.keptAt != 0 && !KeepsKept(k, s)) DropKept(s);
    if (s.twin >= 0 && !QuietForKept(i)) {
        const Where w = i.op.kind == OpKind::Fld && i.form == Form::Plain ? Evaluate(s, i.op) : Where{Where::kDynamic};
        if (w.kind != Where::kConst || w.c != s.twinAt) s.twin = -1;
    }
    s.pending += i.count;
    const auto leaveBefore = [&] {
        s.pending -= i.count;
        LeaveHere(k, s);
        return Out{};
    };
    o.falls = !i.ends;
    const auto reg = [&](int g) { return H(g); };
    // An instruction with a memory operand of `n` bytes: false where it left the unit.
    HostMem m;
    Where w{};
    bool inEcx = false;
    const auto operand = [&](uint32_t n) {
        State at = s;
        at.pending -= i.count;
        w = Evaluate(s, op);
        if (!Access(k, at, op, w, n, m)) return false;
        inEcx = w.kind == Where::kDynamic || (w.kind == Where::kContext && m.base == RCX);
        // Access may have brought registers home and stored the flags.
        for (int g = 0; g < 8; ++g) s.r[g] = at.r[g];
        s.held = at.held;
        s.flags = at.flags;
        return true;
    };
    const auto forget = [&](const Where& at, uint32_t n) {   // a store's slots
        // The record stays armed where the store cannot reach the context's word it stands on.
        if (s.armed && b_.quickRecord != nullptr) {
            const uint32_t word = b_.quickRecord->wordAt;
            const bool apart = at.kind == Where::kContext ? at.c + n <= word || at.c >= word + 4
                                                          : at.kind == Where::kConst && InStack(at.c, n);
            if (!apart) s.armed = false;
        }
        ForgetChecked(s, at, n, false);
        if (at.kind == Where::kContext) return;   // the context lies above the machine stack
        if (at.kind != Where::kConst) {
            s.slots.clear();
            s.pairs.clear();
            return;
        }
        std::erase_if(s.slots, [&](const Slot& o2) { return o2.at + 4 > at.c && o2.at < at.c + n; });
        ForgetPairs(s, at.c, n);
    };
    switch (op.kind) {
    case OpKind::MovRR:
        if (s.r[op.rm].kind == Val::kHome) {
            BeforeWrite(s, op.reg);
            MovRR32(reg(op.reg), reg(op.rm));
            s.Put(op.reg, Home());
        } else {
            Set(s, op.reg, s.r[op.rm]);
        }
        break;
    case OpKind::MovRI: Set(s, op.reg, Const(op.imm)); break;
    case OpKind::Lea: {
        // lea r, [r + c] before the push of a real through r: taken into it (see PushPair).
        if (op.base == op.reg && op.index == kNoReg && s.r[op.reg].kind == Val::kHome &&
            s.r[ESP].kind == Val::kConst && InStack(s.r[ESP].c - 4, 4)) {
            const size_t j = NextPlain(k, Form::Plain);
            if (j != SIZE_MAX && ins_[j].op.kind == OpKind::PushM && ins_[j].op.base == op.reg) {
                s.pending -= i.count;
                if (PushPair(j, s, o, k)) return o;
                s.pending += i.count;
            }
        }
        const Where at = Evaluate(s, op);
        if (at.kind == Where::kConst) {
            Set(s, op.reg, Const(at.c));
        } else if (at.kind == Where::kContext) {
            Set(s, op.reg, Context(at.c));
        } else {
            // Its parts in host registers: lea dst, [base + index * scale + disp]
            HostMem lm{-1, -1, 0, op.disp};
            uint32_t constant = 0;
            for (const auto& [r, scale, isBase] : {std::tuple{op.base, uint8_t{0}, true}, {op.index, op.scale, false}}) {
                if (r == kNoReg) continue;
                if (s.r[r].kind == Val::kConst) {
                    constant += s.r[r].c << scale;
                    continue;
                }
                Mat(s, r);
                if (isBase) lm.base = H(r);
                else {
                    lm.index = H(r);
                    lm.scale = scale;
                }
            }
            lm.disp = static_cast<int32_t>(static_cast<uint32_t>(lm.disp) + constant);
            if (lm.base < 0 && lm.index >= 0 && lm.scale == 0) std::swap(lm.base, lm.index);
            BeforeWrite(s, op.reg);
            if (lm.base < 0 && lm.index < 0) {
                s.Put(op.reg, Const(static_cast<uint32_t>(lm.disp)));
            } else {
                Mem({0x8D}, reg(op.reg), lm);
                s.Put(op.reg, Home());
            }
        }
        break;
    }
    case OpKind::MovRM: case OpKind::MovzxRM16: case OpKind::MovsxRM16: case OpKind::MovzxRM8: {
        const uint32_t n = op.kind == OpKind::MovRM ? 4 : op.kind == OpKind::MovzxRM8 ? 1 : 2;
        if (!operand(n)) return leaveBefore();
        BeforeWrite(s, op.reg);
        switch (op.kind) {
        case OpKind::MovRM: Mem({0x8B}, reg(op.reg), m); break;
        case OpKind::MovzxRM16: Mem({0x0F, 0xB7}, reg(op.reg), m); break;
        case OpKind::MovsxRM16: Mem({0x0F, 0xBF}, reg(op.reg), m); break;
        default: Mem({0x0F, 0xB6}, reg(op.reg), m); break;
        }
        s.Put(op.reg, Home());
        break;
    }
    case OpKind::MovMR: case OpKind::MovMI: case OpKind::MovM16R: {
        const uint32_t n = op.kind == OpKind::MovM16R ? 2 : 4;
        if (op.kind != OpKind::MovMI) Mat(s, op.reg);
        if (!operand(n)) return leaveBefore();
        if (op.kind == OpKind::MovMR) {
            Mem({0x89}, reg(op.reg), m);
        } else if (op.kind == OpKind::MovM16R) {
            Mem({0x89}, reg(op.reg), m, false, {0x66});
        } else {
            Mem({0xC7}, 0, m);
            if (emit_) a_.D32(op.imm);
        }
        forget(w, n);
        if (w.kind == Where::kConst && op.kind == OpKind::MovMI && n == 4) s.slots.push_back({w.c, Const(op.imm)});
        Stored(k, s, w, n, m, inEcx);
        break;
    }
    case OpKind::MovR16R: case OpKind::MovzxRR16: case OpKind::MovsxRR16: case OpKind::MovzxRR8: {
        const int dst = op.kind == OpKind::MovR16R ? op.rm : op.reg;
        const int src = op.kind == OpKind::MovR16R ? op.reg : op.rm;
        const Val a = s.r[dst], b = s.r[src];
        if (b.kind == Val::kConst && (op.kind != OpKind::MovR16R || a.kind == Val::kConst)) {
            uint32_t v = 0;
            switch (op.kind) {
            case OpKind::MovR16R: v = (a.c & 0xFFFF0000u) | (b.c & 0xFFFF); break;
            case OpKind::MovzxRR16: v = b.c & 0xFFFF; break;
            case OpKind::MovsxRR16: v = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(b.c))); break;
            default: v = b.c & 0xFF; break;
            }
            Set(s, dst, Const(v));
            break;
        }
        Mat(s, src);
        Mat(s, dst);
        BeforeWrite(s, dst);
        if (emit_) {
            switch (op.kind) {
            case OpKind::MovR16R: a_.B(0x66); AluRR(0x89, reg(dst), reg(src)); break;
            case OpKind::MovzxRR16: a_.Rex(false, reg(dst), 0, reg(src)); a_.B({0x0F, 0xB7}); a_.RegReg(reg(dst), reg(src)); break;
            case OpKind::MovsxRR16: a_.Rex(false, reg(dst), 0, reg(src)); a_.B({0x0F, 0xBF}); a_.RegReg(reg(dst), reg(src)); break;
            default: a_.Rex(false, reg(dst), 0, reg(src)); a_.B({0x0F, 0xB6}); a_.RegReg(reg(dst), reg(src)); break;
            }
        }
        s.Put(dst, Home());
        break;
    }
    case OpKind::AddRR: case OpKind::SubRR: case OpKind::CmpRR:
    case OpKind::AddRI: case OpKind::SubRI: case OpKind::CmpRI: case OpKind::NegR: {
        const bool withReg = op.kind == OpKind::AddRR || op.kind == OpKind::SubRR || op.kind == OpKind::CmpRR;
        const Val a = s.r[op.reg];
        const Val b = withReg ? s.r[op.rm] : Const(op.imm);
        const bool compare = op.kind == OpKind::CmpRR || op.kind == OpKind::CmpRI;
        if (a.kind == Val::kConst && b.kind == Val::kConst) {
            s.flags = Flags::kKnown;
            s.known = FlagsOf(op.kind, a.c, b.c);
            if (!compare) Set(s, op.reg, Const(Result(op.kind, a.c, b.c)));
            break;
        }
        // The context plus a constant, where nothing reads the flags: still known.
        if (!i.liveOut && a.kind == Val::kContext && b.kind == Val::kConst && op.kind != OpKind::NegR) {
            if (!compare) Set(s, op.reg, Context(Result(op.kind, a.c, b.c)));
            s.flags = Flags::kRecord;
            break;
        }
        if (compare && !i.liveOut) {
            s.flags = Flags::kRecord;
            break;
        }
        Mat(s, op.reg);
        if (b.kind != Val::kConst) Mat(s, op.rm);
        if (!compare) BeforeWrite(s, op.reg);
        const uint8_t rr = op.kind == OpKind::AddRR || op.kind == OpKind::AddRI   ? 0x01
                           : op.kind == OpKind::SubRR || op.kind == OpKind::SubRI ? 0x29
                                                                                  : 0x39;
        const int digit = rr == 0x01 ? 0 : rr == 0x29 ? 5 : 7;
        if (op.kind == OpKind::NegR) {
            if (emit_) {
                a_.Rex(false, 0, 0, reg(op.reg));
                a_.B(0xF7);
                a_.RegReg(3, reg(op.reg));
            }
        } else if (b.kind == Val::kConst) {
            AluRI(digit, reg(op.reg), b.c);
        } else {
            AluRR(rr, reg(op.reg), reg(op.rm));
        }
        if (!compare) s.Put(op.reg, Home());
        s.flags = Flags::kHost;
        break;
    }
    case OpKind::AddRM: case OpKind::SubRM: case OpKind::CmpRM: case OpKind::CmpMR: case OpKind::CmpMI: {
        // cmp [m], r with r known: cmp [m], imm
        const bool immediate = op.kind == OpKind::CmpMI || (op.kind == OpKind::CmpMR && s.r[op.reg].kind == Val::kConst);
        const uint32_t imm = op.kind == OpKind::CmpMI ? op.imm : s.r[op.reg].c;
        if (!immediate) Mat(s, op.reg);
        if (!operand(4)) return leaveBefore();
        if (immediate && !i.liveOut) {
            // Nothing reads what it sets: the operand's check was all.
            if (s.flags == Flags::kHost || s.flags == Flags::kAgainHost) s.flags = Flags::kRecord;
            break;
        }
        if (immediate && s.r[ESI].kind == Val::kConst) {
            // mov r14d, [m]; cmp r14d, imm: R14 (ESI's, which the unit knows) keeps the operand, and
            // the flags can be made again from it wherever they are wanted.
            LoseAgain(s);
            Clobber(s, ESI);
            Mem({0x8B}, R14, m);
            s.held = static_cast<uint8_t>(s.held & ~(1u << ESI));
            s.again = imm;
            Again(s);
            s.flags = Flags::kAgainHost;
            break;
        }
        switch (op.kind) {
        case OpKind::AddRM: BeforeWrite(s, op.reg); Mem({0x03}, reg(op.reg), m); s.Put(op.reg, Home()); break;
        case OpKind::SubRM: BeforeWrite(s, op.reg); Mem({0x2B}, reg(op.reg), m); s.Put(op.reg, Home()); break;
        case OpKind::CmpRM: Mem({0x3B}, reg(op.reg), m); break;
        default:
            if (!immediate) {
                Mem({0x39}, reg(op.reg), m);
                break;
            }
            Mem({0x81}, 7, m);
            if (emit_) a_.D32(imm);
            break;
        }
        s.flags = Flags::kHost;
        break;
    }
    case OpKind::SetccR8: {
        // setcc r8; movzx r, r8; cmp r, 0; je or jne (the compiler's test of a comparison): one
        // branch on the condition, with the register and the flags known on either way.
        const auto plainAt = [&](uint32_t addr, OpKind kind) -> const Ins* {
            if (std::binary_search(landings_.begin(), landings_.end(), addr)) return nullptr;
            const size_t j = After(k, addr);
            return j != SIZE_MAX && ins_[j].op.kind == kind && ins_[j].form == Form::Plain ? &ins_[j] : nullptr;
        };
        const Ins* widen = plainAt(i.addr + i.len, OpKind::MovzxRR8);
        const Ins* test = widen != nullptr && widen->op.reg == op.reg && widen->op.rm == op.reg
                                  ? plainAt(widen->addr + widen->len, OpKind::CmpRI)
                                  : nullptr;
        const Ins* jump = test != nullptr && test->op.reg == op.reg && test->op.imm == 0
                                  ? plainAt(test->addr + test->len, OpKind::Jcc)
                                  : nullptr;
        if (s.flags != Flags::kKnown && jump != nullptr && (jump->op.cc == 4 || jump->op.cc == 5)) {
            FlagsToHost(s);
            s.pending += widen->count + test->count + jump->count;
            Fold(widen);
            Fold(test);
            Fold(jump);
            const uint32_t takenBit = jump->op.cc == 4 ? 0 : 1;
            Set(s, op.reg, Const(takenBit));
            s.flags = Flags::kKnown;
            s.known = FlagsOf(OpKind::CmpRI, takenBit, 0);
            taken_ = s;
            s.Put(op.reg, Const(1 - takenBit));
            s.known = FlagsOf(OpKind::CmpRI, 1 - takenBit, 0);
            o.cc = jump->op.cc == 4 ? op.cc ^ 1 : op.cc;
            o.target = jump->op.imm;
            o.taken = &taken_;
            o.fallAt = jump->addr + jump->len;
            break;
        }
        if (s.flags == Flags::kKnown) {
            const uint32_t bit = Holds(op.cc, s.known) ? 1 : 0;
            if (s.r[op.reg].kind == Val::kConst) {
                Set(s, op.reg, Const((s.r[op.reg].c & ~0xFFu) | bit));
                break;
            }
            Mat(s, op.reg);
            BeforeWrite(s, op.reg);
            if (emit_) {
                a_.Rex(false, 0, 0, reg(op.reg), true);
                a_.B({static_cast<uint8_t>(0xB0 | (reg(op.reg) & 7)), static_cast<uint8_t>(bit)});   // mov r8b, bit
            }
            s.Put(op.reg, Home());
            break;
        }
        Mat(s, op.reg);
        FlagsToHost(s);
        BeforeWrite(s, op.reg);
        if (emit_) {
            a_.Rex(false, 0, 0, reg(op.reg), true);
            a_.B({0x0F, static_cast<uint8_t>(0x90 | op.cc)});
            a_.RegReg(0, reg(op.reg));
        }
        s.Put(op.reg, Home());
        break;
    }
    case OpKind::PushR: case OpKind::PushI: case OpKind::PushM: {
        if (s.r[ESP].kind != Val::kConst || !InStack(s.r[ESP].c - 4, 4)) return leaveBefore();
        s.pending -= i.count;
        if (op.kind == OpKind::PushM ? PushPair(k, s, o) : PushConstants(k, s, o)) return o;
        s.pending += i.count;
        const uint32_t at = s.r[ESP].c - 4;
        const HostMem slotAt{-1, -1, 0, static_cast<int32_t>(at)};
        Val pushed = Home();
        if (op.kind == OpKind::PushI) {
            pushed = Const(op.imm);
        } else if (op.kind == OpKind::PushR) {
            pushed = op.reg == ESP ? s.r[ESP] : s.r[op.reg];
        } else {
            if (!operand(4)) return leaveBefore();
            Mem({0x8B}, RDX, m);   // mov edx, [operand]
        }
        if (op.kind == OpKind::PushM) {
            Mem({0x89}, RDX, slotAt);
            std::erase_if(s.slots, [&](const Slot& o2) { return o2.at + 4 > at && o2.at < at + 4; });
            ForgetPairs(s, at, 4);
        } else {
            StoreSlot(s, at, pushed, op.reg == ESP ? -1 : op.reg);
        }
        s.Put(ESP, Const(at));
        break;
    }
    case OpKind::PopR: {
        if (s.r[ESP].kind != Val::kConst || !InStack(s.r[ESP].c, 4) || op.reg == ESP) return leaveBefore();
        const uint32_t at = s.r[ESP].c;
        BeforeWrite(s, op.reg);
        Mem({0x8B}, reg(op.reg), HostMem{-1, -1, 0, static_cast<int32_t>(at)});
        s.Put(op.reg, Home());
        s.Put(ESP, Const(at + 4));
        break;
    }
    case OpKind::CallPop: {
        if (s.r[ESP].kind != Val::kConst || !InStack(s.r[ESP].c - 4, 4)) return leaveBefore();
        StoreSlot(s, s.r[ESP].c - 4, Const(op.imm), -1);
        Set(s, op.reg, Const(op.imm));
        break;
    }
    case OpKind::Enter: {
        const Val sp = s.r[ESP];
        if (sp.kind != Val::kConst || op.imm2 != 0 || !InStack(sp.c - 4 - op.imm, op.imm + 4)) return leaveBefore();
        const uint32_t at = sp.c - 4;
        // The frame's words below the saved EBP are the frame's own: nothing known of them.
        std::erase_if(s.slots, [&](const Slot& o2) { return o2.at + 4 > at - op.imm && o2.at < at; });
        StoreSlot(s, at, s.r[EBP], EBP);
        // EBP's host register keeps the saved EBP: not written by setting EBP to a constant.
        s.Put(EBP, Const(at));
        s.Put(ESP, Const(at - op.imm));
        break;
    }
    case OpKind::Leave: {
        const Val ebp = s.r[EBP];
        if (ebp.kind != Val::kConst || !InStack(ebp.c, 4)) return leaveBefore();
        s.Put(ESP, Const(ebp.c + 4));
        const Slot* saved = nullptr;
        for (const Slot& o2 : s.slots)
            if (o2.at == ebp.c) saved = &o2;
        if (saved != nullptr && saved->home == EBP) {
            // EBP's host register holds the saved EBP still.
            s.Put(EBP, Home());
        } else if (saved != nullptr && saved->home < 0 &&
                   (saved->v.kind == Val::kConst || s.r[EDI] == Context(0))) {
            Set(s, EBP, saved->v);
        } else {
            BeforeWrite(s, EBP);
            Mem({0x8B}, reg(EBP), HostMem{-1, -1, 0, static_cast<int32_t>(ebp.c)});
            s.Put(EBP, Home());
        }
        break;
    }
    case OpKind::Ret: {
        const Val sp = s.r[ESP];
        if (sp.kind != Val::kConst || !InStack(sp.c, 4)) return leaveBefore();
        if (s.deferredFirst != 0) refused_ = true;   // a push left out with no pop after it
        const uint32_t at = sp.c;
        s.Put(ESP, Const(at + 4));
        o.falls = false;
        const HostMem address{-1, -1, 0, static_cast<int32_t>(at)};
        if (at == f_.stackTop && i.depthIn == 0 && !InHost(s.flags)) {
            // cmp dword [esp], hostLo; jne: back to the run, the return address read again on
            // any other way (the guest flags are not in the host's, which the compare writes)
            Mem({0x81}, 7, address);
            if (emit_) {
                a_.D32(b_.hostLo);
                Way& st = NewStub(s, UnitExit::Continue, 0, 0, true);
                st.nextInEcx = true;
                st.nextFrom = at;
                st.jumps.push_back(a_.Jcc32(kCcNE));
            }
            ++usualEnds_;
            UsualEnd(s);
            break;
        }
        // mov ecx, [esp]: the return address
        Mem({0x8B}, RCX, address);
        if (at != f_.stackTop || i.depthIn != 0) {
            if (emit_) {
                Way& st = NewStub(s, UnitExit::Continue, 0, i.depthIn, true);
                st.nextInEcx = true;
                st.jumps.push_back(a_.Jmp32());
            }
            break;
        }
        // lea ecx, [rcx - hostLo]; jrcxz: back to the run; the flags kept for any other way
        Lea32(RCX, RCX, static_cast<int32_t>(0u - b_.hostLo));
        if (emit_) {
            a_.B({0xE3, 0x05});   // jrcxz over the jump
            Way& st = NewStub(s, UnitExit::Continue, 0, 0, true);
            st.nextInEcx = true;
            st.nextLess = b_.hostLo;
            st.jumps.push_back(a_.Jmp32());
        }
        ++usualEnds_;
        UsualEnd(s);
        break;
    }
    case OpKind::JmpRel:
        o.falls = false;
        if (op.imm > i.addr && position_.size() > 0) {
            o.jumps = true;
            o.target = op.imm;
        } else {
            Leave(k, s, UnitExit::Continue, op.imm, i.depthIn, true);
        }
        break;
    case OpKind::Jcc: {
        if (s.flags == Flags::kKnown) {
            const bool taken = Holds(op.cc, s.known);
            if (!taken) break;
            o.falls = false;
            if (op.imm > i.addr) {
                o.jumps = true;
                o.target = op.imm;
            } else {
                Leave(k, s, UnitExit::Continue, op.imm, i.depthIn, true);
            }
            break;
        }
        FlagsToHost(s);
        if (op.imm > i.addr) {
            o.cc = op.cc;
            o.target = op.imm;
        } else {
            Leave(k, s, UnitExit::Continue, op.imm, i.depthIn, true, op.cc);
        }
        break;
    }
    case OpKind::Sahf:
        Mat(s, EAX);
        if (ofLive_[k]) OfToHost(s);
        if (emit_) a_.B({0x44, 0x89, 0xC0, 0x9E});   // mov eax, r8d; sahf
        s.flags = Flags::kHost;
        break;
    case OpKind::Wait: break;
    case OpKind::Fld: case OpKind::Fild: case OpKind::FaddM: case OpKind::FmulM: case OpKind::FsubM:
    case OpKind::FdivM: case OpKind::FiaddM: case OpKind::FimulM: case OpKind::FisubM: case OpKind::FidivM:
    case OpKind::Fstp: case OpKind::FcompM: case OpKind::FicompM: {
        const bool integer = op.kind == OpKind::Fild || op.kind == OpKind::FiaddM || op.kind == OpKind::FimulM ||
                             op.kind == OpKind::FisubM || op.kind == OpKind::FidivM || op.kind == OpKind::FicompM;
        const bool compareFlags = i.form == Form::CompareFlags;
        if (compareFlags && (s.r[ESP].kind != Val::kConst || !InStack(s.r[ESP].c - 4, 4))) return leaveBefore();
        if (op.kind == OpKind::Fld && s.keptAt == 0) {
            s.pending -= i.count;
            if (CopyConstant(k, s, o) || CompareWithZero(k, s, o)) return o;
            s.pending += i.count;
        }
        if (!operand(integer ? 4 : 8)) return leaveBefore();
        const int8_t real = s.real, shadow = s.shadow, twin = s.twin;
        const int32_t low = s.low;
        s.real = -1;
        s.shadow = -1;
        s.twin = -1;
        s.low = LowAfter(op.kind, low);
        if (op.kind == OpKind::Fstp) {
            const bool frame = w.kind == Where::kConst && InStack(w.c, 8);
            // Where the SSE result is to stand for the load of it, stored and loaded as the code
            // does, and that result compared with the load (see the load's `twin`): the load
            // waits for the store, but nothing waits for the load. Where the SSE result goes on
            // with the arithmetic after the load instead, the real is kept (below): the compare
            // at the end waits for the x87's arithmetic, and the sooner the x87 has it done, the
            // fewer instructions wait to be retired behind it.
            const size_t reload = frame && shadow >= 0 && real < 0 ? ReloadOf(k) : SIZE_MAX;
            if (reload != SIZE_MAX && !ShadowGoesOn(reload)) {
                Mem({0xDD}, 3, m);   // fstp qword [m]
                forget(w, 8);
                s.twin = shadow;
                s.twinAt = w.c;
                Stored(k, s, w, 8, m, inEcx);
                break;
            }
            // Kept for the load that takes it back: stored without the pop. A real an XMM
            // register holds is stored from there, off the x87 stack's way.
            const bool keep = frame && KeepsStored(k, real, low);
            if (real >= 0) {
                Mem({0x0F, 0x11}, real, m, false, {0xF2});   // movsd [m], xmm
                if (!keep && emit_) a_.B({0xDD, 0xD8});      // fstp st(0)
            } else {
                Mem({0xDD}, keep ? 2 : 3, m);                // fst or fstp qword [m]
            }
            forget(w, 8);
            if (keep) {
                s.keptAt = w.c;
                s.real = real;
                s.shadow = shadow;
                s.low = low;
            }
            Stored(k, s, w, 8, m, inEcx);
            break;
        }
        if (op.kind == OpKind::Fld && s.keptAt != 0) {
            // The load of the word the kept real was stored into (see Step's beginning).
            s.keptAt = 0;
            s.real = s.shadow = real;
            if (real >= 0) break;   // that real is the double the word holds: it is the load
            // The kept real where it is the double the word holds (the store rounded nothing),
            // compared with a copy loaded from it and dropped; else it gives way to the load
            // (see EmitReloads). Either way the registers, the memory and the flags raised are
            // those the load leaves: the compare raises only what the load raises (a
            // denormal's flag; the kept real is never a denormal of its own format, and never a
            // signalling not-a-number, which no arithmetic gives), and C1, which the compare
            // clears as the load does. A not-a-number compares unordered, which the kept one
            // passes: every real of a unit comes of doubles, integers and arithmetic on them,
            // so that the low 11 bits of a not-a-number's fraction are 0 and the store keeps
            // it whole.
            ClobberFlags(s, i.liveIn);
            Mem({0xDD}, 0, m);                // fld qword [m]
            if (emit_) {
                a_.B({0xDF, 0xE9});           // fucomip st(0), st(1)
                Reload r;
                r.jumps = {a_.Jcc32(kCcNE)};  // not the same
                r.at = m;
                r.back = a_.Size();
                reloads_.push_back(r);
            }
            // The SSE result, where there is one, goes on with the arithmetic after it (see
            // the store's choice), and is compared later.
            s.shadow = shadow;
            break;
        }
        uint8_t opcode = integer ? 0xDA : 0xDC;
        int digit = 0;
        switch (op.kind) {
        case OpKind::Fld: opcode = 0xDD; digit = 0; break;
        case OpKind::Fild: opcode = 0xDB; digit = 0; break;
        case OpKind::FaddM: case OpKind::FiaddM: digit = 0; break;
        case OpKind::FmulM: case OpKind::FimulM: digit = 1; break;
        case OpKind::FcompM: case OpKind::FicompM: digit = 3; break;
        case OpKind::FsubM: case OpKind::FisubM: digit = 4; break;
        default: digit = 6; break;
        }
        Mem({opcode}, digit, m);
        // ST0's arithmetic made in SSE as well, where it is worth it (see ShadowWorth): from a
        // load, in the register the load's double is taken into, which ST0 then is.
        if (op.kind == OpKind::Fld && twin >= 0) {
            // The load of the word the SSE result may stand for: where it is the word's double,
            // bit for bit, it is the real loaded; else it gives way to the word's double (see
            // EmitReloads).
            ClobberFlags(s, i.liveIn);
            if (emit_) {
                a_.B({0x66, 0x48, 0x0F, 0x7E, static_cast<uint8_t>(0xC0 | twin << 3)});   // movq rax, xmm
                Mem({0x3B}, RAX, m, true);                                                 // cmp rax, [m]
                Reload r;
                r.shadowJumps = {a_.Jcc32(kCcNE)};
                r.shadow = twin;
                r.at = m;
                r.back = a_.Size();
                reloads_.push_back(r);
            }
            s.real = s.shadow = twin;
        } else if (op.kind == OpKind::Fld && ShadowWorth(k)) {
            Mem({0x0F, 0x10}, kShadowXmm, m, false, {0xF2});   // movsd xmm, [m]
            s.real = s.shadow = kShadowXmm;
        } else if (const uint8_t sse = SseOf(i); sse != 0 && shadow >= 0 && ShadowWorth(k)) {
            Mem({0x0F, sse}, shadow, m, false, {0xF2});        // addsd, mulsd, subsd or divsd xmm, [m]
            s.shadow = shadow;
        }
        if (op.kind != OpKind::FcompM && op.kind != OpKind::FicompM) break;
        if (compareFlags) {
            // push eax; wait; fnstsw ax; sahf; pop eax: EAX in the slot below ESP, the status
            // in the flags but OF, which stays
            StoreSlot(s, s.r[ESP].c - 4, s.r[EAX], EAX);
            if (ofLive_[k]) OfToHost(s);
        }
        if (emit_) {
            a_.B({0xDF, 0xE0});   // fnstsw ax; mov [rdi + status], ax
            a_.B({0x66, 0x89, 0x47, static_cast<uint8_t>(offsetof(UnitState, status))});
            if (compareFlags) a_.B(0x9E);   // sahf
        }
        s.ccWritten = true;
        if (compareFlags) s.flags = Flags::kHost;
        break;
    }
    case OpKind::Fchs:
        if (emit_) a_.B({0xD9, 0xE0});
        s.real = s.shadow = -1;
        break;
    case OpKind::FstpSt:
        if (op.cc != 0) return leaveBefore();
        if (emit_) a_.B({0xDD, 0xD8});
        s.real = s.shadow = -1;
        s.low = State::kLowUnknown;
        break;
    case OpKind::CallM:
        if (s.r[ESP].kind != Val::kConst) return leaveBefore();
        s.pending -= i.count;
        if (i.call.recorded) RecordedCall(k, s);
        else if (i.call.rule != StepRule::None) StepCall(k, s);
        else GatedCall(k, s);
        s.pending += i.count;
        if (!s.reached) {
            s.reached = true;
            o.falls = false;
        }
        break;
    default:
        return leaveBefore();
    }
    return o;
}

// ---- paths ----

// The state `s` meets what reaches instruction `to` already.
void Maker::Meet(size_t to, const State& s) {
    State& t = in_[to];
    ++preds_[to];
    const bool live = ins_[to].liveIn;
    if (!t.reached) {
        t = s;
        t.reached = true;
        if (!live) t.flags = Flags::kRecord;
        return;
    }
    const State was = t;
    t.raxRecord = false;   // the ways in may bring their state into the landing's form with RAX
    // A push left out on one path and not on another, or another push: no form both can take.
    if (t.deferredFirst != s.deferredFirst || t.deferredSecond != s.deferredSecond ||
        t.deferredThird != s.deferredThird || t.deferredThirdStored != s.deferredThirdStored)
        refused_ = true;
    std::erase_if(t.checked, [&](const auto& w) { return std::find(s.checked.begin(), s.checked.end(), w) == s.checked.end(); });
    t.stubOwed = t.stubOwed && s.stubOwed;   // a way that owes it pays on its way in (Reconcile)
    t.held &= s.held;
    t.armed = t.armed && s.armed;
    t.armedHere = t.armedHere && s.armedHere;
    t.countMoved = t.countMoved || s.countMoved || t.pending != s.pending;
    t.copied = t.copied && s.copied;
    t.countFour = t.countFour && s.countFour;
    t.linesClear = t.linesClear && s.linesClear;
    if (t.storedSecond != s.storedSecond) t.stored &= ~1u;
    if (t.storedThird != s.storedThird) t.stored &= ~2u;
    t.stored &= s.stored;
    t.ccWritten = t.ccWritten && s.ccWritten;
    for (int g = 0; g < 8; ++g)
        if (!(t.r[g] == s.r[g])) t.Put(g, Home());
    if (!(t.r[EDI] == Context(0))) {
        for (int g = 0; g < 8; ++g)
            if (t.r[g].kind == Val::kContext) t.Put(g, Home());
    }
    // A register the paths bring in otherwise, or that none had to bring, where the instruction
    // there writes it before anything can read it: none brings it home.
    for (int g = EAX; g <= EBX; ++g) {
        const bool differ = !(was.r[g] == s.r[g]) || (was.dead >> g & 1);
        t.dead = static_cast<uint8_t>(t.dead & ~(1u << g));
        if (differ && t.r[g].kind == Val::kHome && DeadAt(to, g, t)) t.dead = static_cast<uint8_t>(t.dead | 1u << g);
    }
    // A register some path's Reconcile may write no longer holds what a slot took from it.
    for (int g = 0; g < 8; ++g)
        if (!(was.r[g] == s.r[g] && t.r[g] == was.r[g] && (was.held >> g & 1) == (s.held >> g & 1)))
            Clobber(t, g);
    // The first path in keeps its count; the others bring theirs into it (Reconcile).
    std::erase_if(t.slots, [&](const Slot& a) { return std::find(s.slots.begin(), s.slots.end(), a) == s.slots.end(); });
    std::erase_if(t.pairs, [&](const State::Pair& a) { return std::find(s.pairs.begin(), s.pairs.end(), a) == s.pairs.end(); });
    // A kept real that some path does not keep is dropped on the ways that do (Reconcile).
    if (t.keptAt != s.keptAt) {
        t.keptAt = 0;
        t.real = -1;
        t.shadow = -1;
        t.low = State::kLowUnknown;
    }
    if (t.real != s.real) t.real = -1;
    if (t.shadow != s.shadow) t.shadow = -1;
    if (t.twin != s.twin || t.twinAt != s.twinAt) t.twin = -1;
    t.low = std::min(t.low, s.low);
    const auto again = [](Flags f) { return f == Flags::kAgain || f == Flags::kAgainHost; };
    if (!live) {
        t.flags = Flags::kRecord;
    } else if (t.flags == Flags::kKnown && s.flags == Flags::kKnown && t.known == s.known) {
    } else if (again(t.flags) && again(s.flags) && t.again == s.again) {
        t.flags = t.flags == Flags::kAgainHost && s.flags == Flags::kAgainHost ? Flags::kAgainHost : Flags::kAgain;
    } else if (InHost(t.flags) && InHost(s.flags)) {
        t.flags = t.flags == Flags::kBoth && s.flags == Flags::kBoth ? Flags::kBoth : Flags::kHost;
    } else {
        t.flags = Flags::kRecord;
    }
}

// Whether instruction `to`, reached in the state `t`, writes guest register g whole before
// anything can read it or leave the unit: a constant put into it, or a load of the context or of
// a constant address, which needs no check.
bool Maker::DeadAt(size_t to, int g, const State& t) const {
    const Ins& i = ins_[to];
    if (i.form != Form::Plain || AlwaysLeaves(to) || i.op.reg != g) return false;
    uint32_t n = 0;
    switch (i.op.kind) {
    case OpKind::MovRI: return true;
    case OpKind::MovRM: n = 4; break;
    case OpKind::MovzxRM16: case OpKind::MovsxRM16: n = 2; break;
    case OpKind::MovzxRM8: n = 1; break;
    default: return false;
    }
    if (i.op.base == g || i.op.index == g) return false;
    const Where w = Evaluate(t, i.op);
    if (w.kind == Where::kContext) return static_cast<int32_t>(w.c) >= 0 && uint64_t{w.c} + n <= kMaxContextReach;
    return w.kind == Where::kConst && InArena(w.c, n) && w.c + n <= 0x80000000u && w.c >= b_.lo;
}

// Whether `s` is already in the form instruction `to` is reached in (no code on the way).
bool Maker::Known(size_t to, const State& s) const {
    const State& t = in_[to];
    for (int g = 0; g < 8; ++g)
        if ((t.r[g].kind == Val::kHome || (t.held >> g & 1)) && !(t.dead >> g & 1) && !s.Held(g)) return false;
    if (t.pending != s.pending || t.keptAt != s.keptAt || (s.stubOwed && !t.stubOwed)) return false;
    if (t.flags == Flags::kRecord && s.flags != Flags::kRecord && s.flags != Flags::kBoth && ins_[to].liveIn)
        return false;
    if (t.flags == Flags::kAgainHost && s.flags == Flags::kAgain) return false;
    return true;
}

// Brings `from` into the form instruction `to` is reached in.
void Maker::Reconcile(const State& from, size_t to) {
    const State& t = in_[to];
    State s = from;
    if (!t.stubOwed) PayStubWord(s);
    if (s.keptAt != t.keptAt) DropKept(s);
    if (t.flags == Flags::kRecord && ins_[to].liveIn && s.flags != Flags::kRecord && s.flags != Flags::kBoth)
        StoreFlags(s);
    if (t.flags == Flags::kAgainHost && s.flags == Flags::kAgain) FlagsToHost(s);
    // EDI last: every other value reckoned from the context first.
    const auto wanted = [&](int g) { return (t.r[g].kind == Val::kHome || (t.held >> g & 1)) && !(t.dead >> g & 1); };
    for (int g = 0; g < 8; ++g)
        if (g != EDI && wanted(g)) Mat(s, g);
    if (wanted(EDI)) Mat(s, EDI);
    // Added to the machine's count on the way, which every way out adds the rest to: one
    // instruction where the path passes, where a register to keep it in would take three at
    // every call (cleared as the unit begins, added at its end, and given back to the run).
    // The landing may read the guest's flags from the host's, which the add must leave.
    if (t.pending != s.pending)
        AddToExecuted(static_cast<int32_t>(s.pending - t.pending), InHost(t.flags) && ins_[to].liveIn);
}

// The instruction at `addr` after instruction `k` in address order (SIZE_MAX: none).
size_t Maker::After(size_t k, uint32_t addr) const {
    for (size_t n = position_[k] + 1; n < order_.size(); ++n) {
        const Ins& j = ins_[order_[n]];
        if (j.addr == addr) return order_[n];
        if (j.addr > addr) break;
    }
    return SIZE_MAX;
}

// Where a path lands on code whose way it knows, it goes on where that code goes, what the code
// does known and its instructions counted: a compare of values it knows and a conditional
// branch right after it (the compiler's test of the 0 or 1 a comparison made), a conditional
// branch on flags it knows, a jump, and a constant put into a register of the four whose host
// registers nothing else is reckoned from.
size_t Maker::Thread(size_t to, State& s) const {
    for (int n = 0; n < 8 && to != SIZE_MAX; ++n) {
        const Ins& c = ins_[to];
        if (c.form != Form::Plain) break;
        if (c.op.kind == OpKind::Jcc || c.op.kind == OpKind::JmpRel) {
            if (c.op.kind == OpKind::Jcc && s.flags != Flags::kKnown) break;
            const bool taken = c.op.kind == OpKind::JmpRel || Holds(c.op.cc, s.known);
            const size_t t = After(to, taken ? c.op.imm : c.addr + c.len);
            if (t == SIZE_MAX) break;
            s.pending += c.count;
            to = t;
            continue;
        }
        if (c.op.kind == OpKind::MovRI && c.op.reg <= EBX) {
            const size_t t = After(to, c.addr + c.len);
            if (t == SIZE_MAX) break;
            s.Put(c.op.reg, Const(c.op.imm));
            s.pending += c.count;
            to = t;
            continue;
        }
        if (c.op.kind != OpKind::CmpRI && c.op.kind != OpKind::CmpRR) break;
        const Val a = s.r[c.op.reg], b = c.op.kind == OpKind::CmpRI ? Const(c.op.imm) : s.r[c.op.rm];
        if (a.kind != Val::kConst || b.kind != Val::kConst) break;
        const size_t j = After(to, c.addr + c.len);
        if (j == SIZE_MAX || ins_[j].op.kind != OpKind::Jcc || ins_[j].form != Form::Plain) break;
        const Ins& jcc = ins_[j];
        const uint16_t flags = FlagsOf(OpKind::CmpRR, a.c, b.c);
        const size_t t = After(j, Holds(jcc.op.cc, flags) ? jcc.op.imm : jcc.addr + jcc.len);
        if (t == SIZE_MAX) break;
        s.pending += c.count + jcc.count;
        s.flags = Flags::kKnown;
        s.known = flags;
        to = t;
    }
    return to;
}

// A branch from instruction k to the guest address `addr` on host condition `cc` (-1: always),
// with the state `b`.
void Maker::Branch(size_t k, int cc, uint32_t addr, State b) {
    size_t target = After(k, addr);
    if (target != SIZE_MAX) target = Thread(target, b);
    if (!emit_) {
        if (target != SIZE_MAX) Meet(target, b);
    } else if (target == SIZE_MAX) {
        // A branch out of the unit's code.
        Leave(k, b, UnitExit::Continue, addr, ins_[k].depthIn, true, cc);
    } else if (cc < 0) {
        Reconcile(b, target);
        JumpTo(target);
    } else if (Known(target, b)) {
        toLabel_.push_back({a_.Jcc32(static_cast<uint8_t>(cc)), target});
    } else {
        bridges_.push_back({a_.Jcc32(static_cast<uint8_t>(cc)), b, target});
    }
}

void Maker::Flow(size_t k, State s, const Out& o) {
    const Ins& i = ins_[k];
    const uint32_t fallAt = o.fallAt != 0 ? o.fallAt : i.addr + i.len;
    const size_t next = o.falls ? After(k, fallAt) : SIZE_MAX;
    if (o.cc >= 0 || o.jumps) Branch(k, o.jumps ? -1 : o.cc, o.target, o.taken != nullptr ? *o.taken : s);
    if (!o.falls) return;
    if (next == SIZE_MAX) {
        if (emit_) Leave(k, s, UnitExit::Continue, fallAt, DepthAfter(i), true);
        return;
    }
    const size_t to = Thread(next, s);
    if (!emit_) {
        Meet(to, s);
        return;
    }
    Reconcile(s, to);
    // Straight on only to the next reached instruction in address order, whose code comes next.
    size_t after = SIZE_MAX;
    for (size_t n = position_[k] + 1; n < order_.size(); ++n) {
        if (!in_[order_[n]].reached) continue;
        after = order_[n];
        break;
    }
    if (to != after) JumpTo(to);
}

bool Maker::Plan() {
    ofLive_ = SplitLiveness(ins_);
    folded_.assign(ins_.size(), false);
    for (const Ins& i : ins_)
        if (i.hasTarget) landings_.push_back(i.target);
    std::sort(landings_.begin(), landings_.end());
    order_.resize(ins_.size());
    for (size_t k = 0; k < ins_.size(); ++k) order_[k] = k;
    std::sort(order_.begin(), order_.end(), [&](size_t x, size_t y) { return ins_[x].addr < ins_[y].addr; });
    position_.assign(ins_.size(), 0);
    for (size_t n = 0; n < order_.size(); ++n) position_[order_[n]] = n;
    for (size_t n = 1; n < order_.size(); ++n) {
        const Ins& a = ins_[order_[n - 1]];
        if (a.form != Form::Interpret && a.addr + a.len > ins_[order_[n]].addr) return false;
    }
    in_.assign(ins_.size(), State{});
    preds_.assign(ins_.size(), 0);
    State& entry = in_[0];
    entry.reached = true;
    entry.r[EAX] = Const(f_.eax);
    entry.r[ECX] = Const(f_.ecx);
    entry.r[EBX] = Const(f_.ebx);
    entry.r[ESP] = Const(f_.stackTop);
    entry.r[ESI] = Const(f_.globals);
    entry.r[EDI] = Context(0);
    entry.flags = Flags::kKnown;
    entry.known = f_.flags;
    entry.stubOwed = true;
    for (const size_t k : order_) {
        if (!in_[k].reached) continue;
        State s = in_[k];
        const Out o = Step(k, s);
        if (s.reached) Flow(k, s, o);
    }
    return !AlwaysLeaves(0) && usualEnds_ > 0 && !refused_;
}

std::vector<uint8_t> Maker::Emit() {
    emit_ = true;
    reach_ = 0;
    body_ = 0;
    labels_.assign(ins_.size(), SIZE_MAX);
    skip_.assign(ins_.size(), false);
    // The entry is the first instruction; where one reached lies before it, jump to it.
    if (position_[0] != 0 &&
        std::any_of(order_.begin(), order_.begin() + static_cast<std::ptrdiff_t>(position_[0]),
                    [&](size_t k) { return in_[k].reached; }))
        toLabel_.push_back({a_.Jmp32(), 0});
    for (size_t n = 0; n < order_.size(); ++n) {
        const size_t k = order_[n];
        if (!in_[k].reached) continue;
        labels_[k] = a_.Size();
        if (skip_[k]) continue;
        State s = in_[k];
        const Ins& i = ins_[k];
        // A conditional branch over an instruction the unit always leaves at, to the one after
        // it: the branch taken the other way leaves there, and the code goes straight on.
        if (i.op.kind == OpKind::Jcc && s.flags != Flags::kKnown && n + 2 < order_.size()) {
            const size_t over = order_[n + 1], to = order_[n + 2];
            const Ins& j = ins_[over];
            State threaded = s;
            if (j.addr == i.addr + i.len && i.op.imm == j.addr + j.len && ins_[to].addr == i.op.imm &&
                AlwaysLeaves(over) && in_[over].reached && preds_[over] == 1 && preds_[to] == 1 &&
                Thread(to, threaded) == to) {
                s.pending += i.count;
                FlagsToHost(s);
                State at = s;
                Way& st = NewStub(at, UnitExit::Interpret, j.addr, j.depthIn, j.liveIn);
                st.jumps.push_back(a_.Jcc32(static_cast<uint8_t>(i.op.cc ^ 1)));
                skip_[over] = true;
                Reconcile(s, to);
                continue;
            }
        }
        const Out o = Step(k, s);
        if (s.reached) Flow(k, s, o);
    }
    for (Bridge& br : bridges_) {
        a_.Bind(br.jump, a_.Size());
        Reconcile(br.from, br.to);
        JumpTo(br.to);
    }
    EmitReloads();
    for (Way& st : stubs_) EmitStub(st);
    // A branch to a label whose code is a jump goes where that jump goes.
    for (const auto& [rel, k] : toLabel_) {
        size_t at = labels_[k];
        for (int n = 0; n < 8; ++n) {
            const auto it = jumpAt_.find(at);
            if (it == jumpAt_.end()) break;
            at = labels_[it->second];
        }
        a_.Bind(rel, at);
    }
    return a_.Bytes();
}

}  // namespace runs

namespace runs {

// Whether every call of the handler leaves the unit before it could return: from the entry, in
// address order, straight code and forward branches reach an instruction that the unit always
// leaves at with no branch landing past it and no return before it. The unit's plan would find
// no usual end there, only after working out the whole handler.
bool LeavesBeforeAnyReturn(const std::vector<translation::Ins>& ins) {
    using namespace translation;
    constexpr size_t kMostLooked = 64;
    std::vector<size_t> order(ins.size());
    for (size_t k = 0; k < ins.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return ins[x].addr < ins[y].addr; });
    const auto first = std::find(order.begin(), order.end(), size_t{0});
    uint32_t furthest = ins[0].addr;   // the furthest address a branch seen so far lands on
    uint32_t at = ins[0].addr;
    for (auto it = first; it != order.end() && it - first < static_cast<std::ptrdiff_t>(kMostLooked); ++it) {
        const Ins& i = ins[*it];
        if (i.addr != at || i.form == Form::Interpret) return false;
        at = i.addr + i.len;
        const OpKind kind = i.op.kind;
        const bool leaves = (kind == OpKind::CallM && !MadeInPlace(i)) ||
                            kind == OpKind::CallR || kind == OpKind::CallRel || kind == OpKind::JmpR ||
                            kind == OpKind::JmpM;
        if (leaves) {
            if (furthest <= i.addr) return true;
            continue;
        }
        if (kind == OpKind::Ret) return false;
        if (i.hasTarget && i.target > i.addr) furthest = std::max(furthest, i.target);
    }
    return false;
}

}  // namespace runs

class RunUnitMaker {
public:
    static std::unique_ptr<Unit> Make(uint32_t handler, const RunFacts& facts, const GuestBounds& bounds,
                                      HostCodeSpace& space) {
        using namespace translation;
        if (!bounds.stackFree || facts.stackTop - bounds.stackLo >= bounds.stackHi - bounds.stackLo ||
            (bounds.lo & 15) != 0 || bounds.hostSpan == 0)
            return nullptr;
        // The registers as the run gives them: ESI the globals base, whatever the machine's
        // registers hold now.
        GuestBounds b = bounds;
        uint32_t registers[9] = {};
        if (b.registers != nullptr) std::memcpy(registers, b.registers, sizeof registers);
        registers[ESI] = facts.globals;
        registers[ESP] = facts.stackTop;
        b.registers = registers;
        std::vector<Ins> ins = Discover(handler, b);
        if (ins.empty()) return nullptr;
        ResolveCompiled(ins, b);
        if (runs::LeavesBeforeAnyReturn(ins)) return nullptr;
        Liveness(ins);
        auto unit = std::make_unique<Unit>();
        runs::Maker maker(b, facts, ins, unit.get());
        if (!maker.Plan()) return nullptr;
        const std::vector<uint8_t> bytes = maker.Emit();
        unit->code_ = space.Place(bytes);
        if (!unit->code_) return nullptr;
        NoteTranslatedUnit(unit->code_, bytes.size(), handler, "for runs");
        unit->fromRun_ = 0;
        unit->body_ = 0;
        unit->entry_ = handler;
        unit->forRuns_ = true;
        unit->contextReach_ = maker.Reach();
        unit->readsFlags_ = ins[0].liveIn;
        std::vector<std::pair<uint32_t, uint32_t>> spans;
        for (size_t k = 0; k < ins.size(); ++k) {
            const Ins& i = ins[k];
            if (i.form == Form::Interpret || !maker.Reached(k)) continue;
            spans.emplace_back(i.addr, i.addr + i.len);
            unit->instructions_ += i.count;
        }
        unit->KeepStretches(std::move(spans));
        return unit;
    }
};

std::unique_ptr<Unit> TranslateForRuns(uint32_t handler, const RunFacts& facts, const GuestBounds& bounds,
                                       HostCodeSpace& space) {
    return RunUnitMaker::Make(handler, facts, bounds, space);
}

}  // namespace machine
