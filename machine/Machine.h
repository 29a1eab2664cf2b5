// machine/Machine.h
#pragma once
// The block-code machine: executes compiled block code (the 32-bit x86 vocabulary of the
// emit templates) over addresses in the low arena, with registers EAX..EDI, the flags
// those instructions use and an x87 stack of 80-bit reals. Code is decoded once per
// address and cached. Host calls: every run-time library function has a 32-bit address
// in the arena's host-call stretch; reaching it calls the bound C++ function.
// One machine per program (one thread); calls into it nest.
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "machine/Decoder.h"
#include "machine/Op.h"
#include "machine/Translator.h"

namespace machine {

class Machine;

// Run-time errors of block code that the machine itself finds, and the ones a host
// function raises through Machine::Abandon. The program plugs its run-time error reporter
// in here; a reporter may leave by a failure (an exception), which unwinds through the
// machine. When it returns, the machine ends the call of block code in progress.
using ErrorReporter = void (*)(int16_t number, const char* text);
void SetErrorReporter(ErrorReporter reporter);

// Error numbers the machine raises (the program's run-time error numbers).
constexpr int16_t kErrorUnbound = 2;        // an unbound jump-table slot was called
constexpr int16_t kErrorStackOverrun = 30;  // the stack reached its limit
constexpr int16_t kErrorNoNumber = 0;       // the text says it all

// A host function: called when control reaches its address. An ordinary one reads its
// arguments above the return address at [ESP] and leaves its result in EAX or ST0; the
// machine then returns to the caller. One that steers (`controlsFlow`) sets the next
// instruction address itself (`SetNext`) and pops what it must.
using HostFn = void (*)(Machine&);

// Binds a host function to the next free host-call address and answers that address;
// a function bound before keeps its address.
uint32_t RegisterHostCall(HostFn fn, const char* name, bool controlsFlow = false);
// The name a host-call address was registered with, or nullptr.
const char* HostCallName(uint32_t address);

// The trampoline through which block code calls its system functions: a host function that
// steers, reached with EAX holding the address of a field that names the system function and
// that function's arguments above the return address. It keeps the caller's ESI, EDI and
// return address in three words of the host, calls the function and gives them back. Told
// here, translated code runs a bound host function it reaches this way directly, with the
// same effects.
struct Trampoline {
    HostFn fn = nullptr;
    uint32_t* esi = nullptr;
    uint32_t* edi = nullptr;
    uint32_t* ret = nullptr;
};
void SetTrampoline(const Trampoline& trampoline);

// The direct form of a host function (an intrinsic), which translated code calls in place
// of the way through the trampoline and the machine: it reads the arguments above the return
// address at [ESP] straight from the stack, runs the function and answers true with a real
// result in `real` (`reals` 1) or an integer one in EAX; or answers false without running it
// where the ordinary form must run instead (it would raise an error over its arguments, or
// the state it depends on calls for the ordinary way). The interpreter keeps the ordinary way.
// Translated code hands it EAX, ESP, EBP, ESI and EDI in the machine, and takes back those
// alone: it changes no other register (EBX, ECX and EDX may be out of date while it runs).
struct DirectResult {
    long double real = 0;
    uint32_t reals = 0;
};
// The same for a form compiled into its call (Machine::FastCall), whose function gives a
// double: the real is not made an extended one on the way.
struct DoubleResult {
    double real = 0;
    uint32_t reals = 0;
};
using DirectFn = bool (*)(Machine& m, DirectResult& out);
// Gives the host function `fn` (bound now or later) its direct form; `call`, when given, is
// the unit's call of that form with the form itself compiled in (see Machine::FastCall).
// The direct form, the skip and the short way below are the one fast form of `fn`
// (FastForm) that translated code finds by the host-call address.
void RegisterDirect(HostFn fn, DirectFn direct, UnitHostCall call = nullptr);
// A host function without a result that does nothing at all while the word and the byte
// are both zero, and reads `argBytes` of arguments that are plain values: translated code
// that reaches it through the trampoline then makes no call, with the same effects.
// A function with an integer result gives `result` then (`hasResult`).
struct SkipWhileClear {
    const int32_t* word = nullptr;   // null: never skipped
    const uint8_t* byte = nullptr;
    uint32_t argBytes = 0;
    bool hasResult = false;
    int32_t result = 0;
    // Bit k: the k-th 4-byte argument slot holds an address, which must be null or lie in
    // the arena for the call to be skipped (else the ordinary way raises its error). Such a
    // function is skipped only where translated code compiles its call in place.
    uint32_t addressSlots = 0;
};
// Bound before block code runs: translated code compiles what it finds in.
void RegisterSkip(HostFn fn, const SkipWhileClear& skip);
// A host function without arguments whose result is read from the block code's record
// that the trampoline's kept EDI names: the 32-bit address of an object at `at` bytes into
// that record, and of the object the 32-bit word at `field`, plus `add`; `none` where EDI
// is 0, the address lies outside the arena or the object's address is 0. Translated code
// reads it in place of the call, with the same effects.
struct ReadInPlace {
    uint8_t at = 0;   // 0: none
    uint16_t field = 0;
    int32_t add = 0;
    int32_t none = 0;
};
void RegisterReadInPlace(HostFn fn, const ReadInPlace& read);
// A one-step integrator that translated code computes itself where it compiles the call in
// place: the function takes an array (number, type, bytes per row, byte size, data) and the
// doubles x and h, raises its error for an array without data or of fewer than `stateBytes`
// bytes, and else, s its data, gives s[0] after
//   Euler:     s[0] += x * h
//   Trapezoid: s[0] += (x + s[1]) * h * 0.5; s[1] = x
// computed in double. The unit leaves to the function whatever it would refuse, state that
// is not all in the arena, and a NaN result (whose payload the function's own order of
// operands decides); any other result is the same in every order of operands.
void RegisterStepRule(HostFn fn, StepRule rule, uint32_t stateBytes);
// A function of one double that gives 1 where the double is no value (its exponent all ones:
// not a number, or infinite) and else 0, which translated code tests itself where it
// compiles the call in place.
void RegisterNoValueTest(HostFn fn);
// Gives the bound host function `fn` a short way for translated code that reaches it
// through the trampoline: `quick` (see QuickHostFn) runs first, in place of the host call,
// and only when it answers false does the call go the whole way. It must not fail, run
// block code or touch the machine; `argumentBytes` are the slots it reads. Null takes the
// short way away.
void SetQuickHostCall(HostFn fn, QuickHostFn quick, uint32_t argumentBytes);
// The record (see QuickRecord) that one short way keeps and arms, for the units translated
// from now on; null: none. The record stays where it is for as long as it is set.
void SetQuickRecord(QuickRecord* record);

// The guest stack of the machine: a fixed stretch at the top of the arena's spare
// reserved stretch (index 2); the rest of that stretch is free for fixed records.
struct StackArea {
    uint32_t low;    // lowest usable address
    uint32_t high;   // initial ESP
};
StackArea Stack();
constexpr uint32_t kStackBytes = 4u << 20;

class Machine {
public:
    static Machine& Get() { return instance_ != nullptr ? *instance_ : Create(); }

    // Calls guest code at `address` as a C function with 4-byte arguments pushed right to
    // left. Every register but EAX, the flags and the x87 stack are as they were afterwards.
    // Answers true when the code returned; false after a run-time error whose reporter
    // returned (EAX is then 0).
    bool Call(uint32_t address, std::span<const uint32_t> args);
    // Call with the three arguments of a block's entry (message, context, globals), for the
    // many outermost calls of a run: the same effects, with a short way in and out where
    // no block code runs, the control word is held (HeldControlWord), the x87 stack is empty
    // and the unit at `address` is known good. Anything else takes Call's way.
    bool CallEntry(uint32_t address, uint32_t message, uint32_t context, uint32_t globals);
    // CallEntry for one of a stretch of entries (EntryStretch) that share `record` (see
    // EntryRecord), its units' part made ready once by PrepareEntries; `plan` (see
    // EntryPlan) names the address and the message, and is kept by the caller from one
    // entry to the next made there.
    struct EntryRecord;
    struct EntryPlan;
    inline bool CallEntry(EntryPlan& plan, uint32_t context, uint32_t globals, EntryRecord& record);
    // Works out `plan` now, as the first entry made with it would where the entry's unit is
    // good in this epoch: a caller that keeps many plans has them hold from their first
    // entry on. False, nothing worked out, where the entry or its handler has no good unit.
    bool WorkOutPlan(EntryPlan& plan);
    // What a run of entries (EntryRun) calls for an entry of `plan` (whose plan holds) with
    // `context`, the run's globals base `globals`: the unit made for runs from the plan's
    // handler (see TranslateForRuns) where one can be made, the context lies where it takes one
    // and it has not left too many calls early; else the handler's own unit at its entry for
    // runs. Made on first asking and kept with the handler's unit.
    const void* RunCode(const EntryPlan& plan, uint32_t context, uint32_t globals);
    // CallEntry for a held stretch (EntryStretch::CallHeld).
    inline bool CallEntryHeld(EntryPlan& plan, uint32_t context, uint32_t globals, EntryRecord& record);
    [[gnu::noinline]] bool CallEntryToHold(EntryPlan& plan, uint32_t context, uint32_t globals, EntryRecord& record);
    // A stretch held before its first entry (EntryStretch::Hold).
    bool HoldBeforeEntries(EntryRecord& record);
    void PrepareEntries(UnitState& prepared);
    // Calls guest code at `address` in the current state, as a `call` instruction would:
    // pushes a return address and runs until the code returns through it. Registers and
    // the x87 stack are left as the code leaves them (results in EAX, EDX or ST0).
    bool CallInPlace(uint32_t address);

    // A push of the short way's record that a unit left out (see QuickRecord::deferredFirst)
    // is made now: whatever may look at the record's stack or run block code over it calls
    // this first. Nothing where none waits. Whatever may run block code no longer runs it for
    // the entry that vouched for the record's next push (QuickRecord::pushEmpty).
    void MakeDeferredPush() {
        if (quickRecord_ == nullptr) return;
        quickRecord_->pushEmpty = 0;
        if (quickRecord_->deferredFirst != 0) [[unlikely]]
            MakeDeferredPushNow();
    }
    // The same from a unit's code, with the unit's record: answers 0, or 1 where making it
    // failed, the failure kept for the machine to pass on once the unit has left (Stopped).
    static uint32_t MakeDeferredPushFromUnit(UnitState* s) noexcept;

    // Reports a run-time error from inside a host function: the reporter is called, and
    // when it returns the call of block code in progress ends once the host function is done.
    void Abandon(int16_t number, const std::string& text);
    // The last run-time error the machine saw (number and text); cleared by ClearError.
    int16_t ErrorNumber() const { return errorNumber_; }
    const std::string& ErrorText() const { return errorText_; }
    void ClearError();

    // Registers.
    uint32_t& R(Reg reg) { return r_[reg]; }
    uint32_t Eax() const { return r_[EAX]; }
    void SetNext(uint32_t eip) { next_ = eip; }

    // Checked guest memory access: false (and nothing touched) when [addr, addr+n) is not
    // in the arena.
    bool Readable(uint32_t addr, uint32_t n) const {
        return addr - lo_ <= span_ && n <= span_ - (addr - lo_);
    }
    uint32_t Read32(uint32_t addr) const { return Readable(addr, 4) ? Word(addr) : 0; }   // 0 when not readable
    void Push(uint32_t value) {   // faults on stack overrun
        const uint32_t sp = r_[ESP] - 4;
        if (sp < stackLo_ || !Readable(sp, 4)) {
            Abandon(kErrorStackOverrun, "");
            return;
        }
        std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(sp)), &value, 4);
        r_[ESP] = sp;
    }
    uint32_t Pop() {
        const uint32_t v = Read32(r_[ESP]);
        r_[ESP] += 4;
        return v;
    }

    // x87 stack.
    void PushReal(long double v);
    long double PopReal();
    long double St0() const;
    int Depth() const {             // registers in use
        const unsigned v = valid_ - ((valid_ >> 1) & 0x55u);
        const unsigned w = (v & 0x33u) + ((v >> 2) & 0x33u);
        return static_cast<int>((w + (w >> 4)) & 0x0Fu);
    }
    uint16_t ControlWord() const { return cw_; }
    // Whether block code is under way: an entry (a held stretch among them) or a call in place
    // that has not returned. Its frames and registers hold addresses of block data.
    bool RunsBlockCode() const { return depth_ != 0 || inPlace_ != 0; }
    // Changes the control word block code runs with; inside a call of block code it takes
    // effect at once.
    void SetControlWord(uint16_t cw);
    // While held (see HeldControlWord), the host unit keeps block code's control word
    // between calls, so that a call neither reads nor loads it unless block code changed it,
    // and the exception flags raised by block code gather from the start of the hold.
    void HoldControlWord();
    void ReleaseControlWord();
    uint16_t StatusWord() const;

    // Host code that writes into block code says so here, so that the code is looked at
    // again before it runs. The Memory Manager does it for every block it hands out, takes
    // back, moves or copies into (arena::NoteChanged); block code's own stores need nothing.
    void CodeChanged(uint32_t addr, uint32_t len);

    // Forgets every decoded instruction (code is also checked against its bytes as it
    // runs, so this is only needed to give memory back).
    void FlushCode();
    // With fusing off, every instruction is decoded and run on its own (no fused pairs or
    // runs): the plain reference the fused forms are compared with. Forgets decoded code.
    void SetFusing(bool on);
    size_t DecodedCount() const { return ops_.size(); }
    // With translation on (the default, unless KORVAN_INTERPRET is set in the environment),
    // code reached by a branch, a call or an entry runs as host code where the translator
    // covers it; off, the interpreter runs everything. Forgets decoded code.
    void SetTranslating(bool on);
    bool Translating() const { return translating_; }
    size_t TranslatedCount() const { return units_.size(); }
    // The flags the conditions read, as the host flags register holds them (CF, PF, ZF,
    // SF, OF): the state a translated and an interpreted run must agree on.
    uint32_t ConditionFlags() const;
    uint64_t InstructionCount() const { return executed_; }
    // Ordinary host functions that block code reached, and run-time errors reported, so far.
    // Unchanged over a call of block code, it tells that no host code ran in the call but
    // the fast forms of system functions (direct, quick, skipped or read in place), which
    // are not counted: their callers know what those may change.
    uint64_t HostRuns() const { return hostRuns_; }
    // Set by every fast form that runs host code (a direct form, a short way), and left so:
    // a caller that knows what such code may change clears it once it has looked, and sets
    // it where other host code may have run.
    uint8_t& FastFormsRan() { return fastFormsRan_; }
    // A run of entries (EntryRun) may leave the words its caller sets around a call's entry
    // unset while no host code runs in the call: it names the call's object here, and every
    // way from block code into host code (host functions and their fast forms, run-time
    // errors) has `maker` set them first, once a call. The run clears the word where the
    // call ends without that.
    using PendingMaker = void (*)(void* owner, uint32_t object);
    void MakePending() {
        if (pendingObject_ != 0) [[unlikely]]
            MakePendingNow();
    }

    // A real converted to a 32-bit integer as block code defines it: truncated toward
    // zero; outside the 32-bit range or not a number gives -2147483648.
    static int32_t TruncateToInt32(long double v);

private:
    Machine();
    static Machine& Create();
    static uint32_t Word(uint32_t addr) {
        uint32_t v;
        std::memcpy(&v, reinterpret_cast<const void*>(static_cast<uintptr_t>(addr)), 4);
        return v;
    }
    static inline Machine* instance_ = nullptr;
    struct Saved;
    bool Run(uint32_t start, uint32_t exitEsp);
    // Runs the code at `address` whose return address to the Exit op is pushed; the call
    // is over when ESP is back at `exitEsp`.
    bool CallPushed(uint32_t address, uint32_t exitEsp);
    bool CallHost(HostFn fn, uint32_t exitEsp);
    bool Enter(uint32_t address, uint32_t exitEsp);
    [[gnu::cold, gnu::noinline]] bool CallEntryInFull(uint32_t address, uint32_t message, uint32_t context,
                                                      uint32_t globals);
    bool PlanHolds(const EntryPlan& plan) const;
    bool MakePlan(EntryPlan& plan, const UnitLink& link);
    // CallEntry but for a warm entry whose plan holds: the checks, then RunEntry or Call's way.
    [[gnu::noinline]] bool CallEntryChecked(EntryPlan& plan, uint32_t context, uint32_t globals, EntryRecord& record);
    inline bool KeepEntryState(EntryRecord& record);
    template <bool kHeld = false>
    bool RunEntry(EntryPlan& plan, bool planned, uint32_t context, uint32_t globals, EntryRecord& record);
    template <bool kHeld>
    struct EntryRestore;
    template <bool kHeld>
    bool AfterEntryUnit(UnitExit why, uint64_t hostRuns, EntryRecord& record, EntryRestore<kHeld>& restore);
    bool FinishHeldEntry(UnitExit why, uint64_t hostRuns, EntryRecord& record);
    // A held stretch's part of every entry, made once (see EntryStretch::CallHeld).
    inline void HoldEntries(EntryRecord& record);
    inline void ReleaseEntries(EntryRecord& record);
    [[gnu::noinline]] bool EndEntry(UnitExit why, const UnitState& s, uint32_t exitEsp);
    void CountUnitLeft(UnitExit why, const UnitState& s);
    static void LoadControlWord(uint16_t cw);   // the host unit's
    bool AfterUnit(UnitExit why, const UnitState& s, uint32_t exitEsp);
    void PrepareUnitState(UnitState& s);
    UnitExit RunUnit(Unit* u, UnitState& s);
    bool Fault(int16_t number, const std::string& text);
    [[gnu::cold, gnu::noinline]] bool FaultOutside(uint32_t address, uint32_t instruction);
    Op* Resolve(uint32_t addr);
    Op* LinkNext(Op* op);
    Op* LinkTarget(Op* op);
    void Redecode(Op* op);
    [[gnu::cold, gnu::noinline]] void Recheck(Op* op, uint64_t epoch);
    static bool SameCode(const Op& op);
    void MarkCode(uint32_t addr, uint32_t len);
    void DecodeAt(uint32_t addr, Op& op);
    void Rehash();
    bool Cond(int cc) const;
    void SetFlagsExplicit(uint8_t ah);
    bool CF() const;
    bool OF() const;
    void X87Compare(long double a, long double b);
    void X87Overflow();
    long double X87Underflow();
    void Refresh();
    Unit* TranslateAt(Op* op);
    void PrepareBounds();
    void DropUnit(Unit* u);
    void DropUnits();
    void Link(Unit* u);
    static uint32_t HostCallFromUnit(UnitState* s);
    [[gnu::cold, gnu::noinline]] uint32_t LeaveAfterDirect(UnitState* s, UnitExit why, uint32_t reals, long double real);
    HostFn TrampolineCallee() const;
    UnitExit RunTrampolineCallee(HostFn fn, uint32_t& next);
    // The flags a unit's record holds (see RecordFlags), taken as the machine's; and the
    // machine's, as a unit takes them.
    void SetRecordFlags(uint64_t flags);
    uint64_t UnitFlags() const { return RecordFlags(ConditionFlags()); }
public:
    // A unit's call of a direct form (FastForm::call): `run` is the form, the guest state is
    // in the machine; answers as UnitHostCall does, or kNotDirect.
    static uint32_t DirectCallFromUnit(UnitState* s);
    template <auto F, auto Applies>
    static uint32_t FastCall(UnitState* s);   // the form of Native<F> (HostCall.h)

private:
    template <typename Result, typename Form>
    static uint32_t DirectCallWith(UnitState* s, Form run);

    uint32_t r_[9] = {};           // EAX..EDI, and a zero for "no register"
    uint32_t next_ = 0;
    // Flags, kept lazily: the last operation's operands and result.
    // One record, so that a call from the host saves and restores it whole.
    enum FlagKind : uint8_t { FAdd, FSub, FShl, FDec16, FExplicit };
    struct LazyFlags {
        FlagKind kind = FExplicit;
        uint32_t a = 0, b = 0, r = 0;
        bool cf = false, of = false;   // carried CF/OF for FShl, FDec16, FExplicit
        uint8_t bits = 0x02;           // SF ZF - AF - PF - CF for FExplicit
    };
    LazyFlags lf_;

    long double st_[8] = {};
    uint8_t valid_ = 0;                // bit per physical register
    int top_ = 0;
    uint16_t cw_ = 0x027F;             // 53-bit precision, round to nearest, all masked
    // The control word the host unit carries, known while a call runs or a hold lasts.
    uint16_t unitCw_ = 0;
    uint16_t heldHostCw_ = 0;          // the host's own, given back when the hold ends
    int held_ = 0;
    uint16_t cc_ = 0;                  // C0 C1 C2 C3 bits of the status word
    uint16_t xflags_ = 0;              // exception flags of the status word

    uint32_t lo_ = 0, span_ = 0;       // the arena: [lo_, lo_ + span_]
    uint32_t hostLo_ = 0, hostSpan_ = 0;
    uint32_t stackLo_ = 0, stackHi_ = 0;
    int depth_ = 0;
    int inPlace_ = 0;                  // calls of CallInPlace under way
    bool stop_ = false;
    int16_t errorNumber_ = 0;
    std::string errorText_;
    uint64_t executed_ = 0;
    uint64_t hostRuns_ = 0;
    uint8_t fastFormsRan_ = 0;
    // The object of the call whose words wait to be made (0: none), and who makes them.
    uint32_t pendingObject_ = 0;
    PendingMaker pendingMaker_ = nullptr;
    void* pendingOwner_ = nullptr;
    [[gnu::cold, gnu::noinline]] void MakePendingNow();
    [[gnu::cold, gnu::noinline]] void MakeDeferredPushNow();

    // Decoded code is compared with its bytes once per code epoch. A new epoch begins when
    // block code stores next to decoded code (codeMap_: a byte per 16 bytes of the arena,
    // set over decoded code and the 7 bytes before it) and when host code reports a change
    // there (CodeChanged).
    uint64_t epoch_ = 1;
    uint8_t* codeMap_ = nullptr;
    uint32_t mapFrom_ = UINT32_MAX, mapTo_ = 0;   // the bytes of the map set so far
    bool fusing_ = true;
    bool translating_ = true;
    std::vector<std::unique_ptr<Unit>> units_;
    HostCodeSpace codeSpace_;
    const uint8_t* unitMap_ = nullptr;   // the code map as units address it
    std::vector<UnitLink> links_;
    GuestBounds bounds_{};
    QuickRecord* quickRecord_ = nullptr;   // the record bounds_ names, which a direct form keeps armed
    QuickRecord* entryRecord_ = nullptr;   // the record the next CallEntry arms (EntryStretch::Call)
    friend class EntryStretch;
    friend class EntryRun;
    // Units run nested (a host function called from a unit runs block code): their host code
    // stays where it is until none runs, and a host call made from a unit learns from
    // `unitsGone_` whether its unit still exists when the function returns.
    int unitsRunning_ = 0;
    uint64_t unitsGone_ = 0;
    // A failure (exception) of a host function called from a unit, passed on once the
    // unit has returned: it cannot unwind through host code made at run time.
    std::exception_ptr unitFailure_;

    std::deque<Op> ops_;               // decoded instructions; they never move
    std::deque<X87Run> runs_;          // the x87 runs of fused ops
    std::deque<IntRun> iruns_;         // the integer runs
    std::vector<uint32_t> keys_;       // open-addressed map guest address -> op
    std::vector<Op*> vals_;
    size_t used_ = 0;
};

// A system function reached through the trampoline from a unit, run by its direct form
// `run`: the same effects as the trampoline's way through the machine (the trampoline's
// three words, the instruction count, the flags and the x87 status as that way leaves them,
// the same checks before the unit goes on), without reaching the function through the
// machine. The guest registers are in the machine; the reals the guest keeps over the call
// (`held`) wait in the record.
template <typename Result, typename Form>
inline uint32_t Machine::DirectCallWith(UnitState* s, Form run) {
    Machine& m = *static_cast<Machine*>(s->owner);
    const uint32_t sp = m.r_[ESP];
    if (!m.Readable(sp, 4)) return kNotDirect;
    *s->kept[0] = m.r_[ESI];
    *s->kept[1] = m.r_[EDI];
    *s->kept[2] = Word(sp);
    const uint64_t gone = m.unitsGone_;
    const uint64_t epoch = m.epoch_;
    const uint32_t ebp = m.r_[EBP];
    m.fastFormsRan_ = 1;
    Result out;
    m.MakePending();
    try {
        if (!run(m, out)) return kNotDirect;
    } catch (...) {
        ++m.executed_;
        m.unitFailure_ = std::current_exception();
        return m.LeaveAfterDirect(s, UnitExit::Stopped, out.reals, out.real);
    }
    if (m.stop_) [[unlikely]] {
        ++m.executed_;
        return m.LeaveAfterDirect(s, UnitExit::Stopped, out.reals, out.real);
    }
    const uint64_t count = m.executed_;
    m.executed_ = count + 2;
    m.r_[ESP] = sp + 4;
    m.r_[ESI] = *s->kept[0];
    m.r_[EDI] = *s->kept[1];
    s->next = *s->kept[2];
    if (s->next != s->after || out.reals != s->afterDepth || m.valid_ != 0 || (m.cw_ & 0x3F) != 0x3F ||
        m.r_[EBP] != ebp || m.unitsGone_ != gone || m.epoch_ != epoch || !m.translating_) [[unlikely]] {
        return m.LeaveAfterDirect(s, UnitExit::Continue, out.reals, out.real);
    }
    // A short way's record armed for the count the call found stays armed where the unit
    // goes on: a direct form computes, stores plotted points or draws, nothing the record
    // stands on. Whatever disarms it leaves another count, and block code run meanwhile
    // counts past any arming of its own.
    if (QuickRecord* const armed = m.quickRecord_; armed != nullptr && armed->armedCount == count)
        armed->armedCount = count + 2;
    // The flags the conditions read, as a host call gives them back.
    s->flags = (s->flags & RecordFlags(0x8C5)) | RecordFlags(0x02);
    s->status &= 0x4700;
    if constexpr (std::is_same_v<decltype(out.real), double>) {
        if (out.reals != 0) {
            std::memcpy(&s->spill[0], &out.real, 8);
            return kGoOnDouble;
        }
    } else {
        if (out.reals != 0) s->spill[0] = out.real;
    }
    return 0;
}

// An outermost entry (an address and a message), with what a block's entry stub there
// works out on its way to the message's handler, kept by whoever makes the same entry again
// and again (a step's SIMULATE call of a block) so that a later entry skips the look at the
// handler table and the unit lookups. What it works out holds while the machine's code
// stamp (its code epoch and the units it has dropped) is the one it was made in and the
// handler-table word reads the same: block code may store into the table without a new
// epoch. 32 bytes.
struct Machine::EntryPlan {
    EntryPlan() = default;
    EntryPlan(uint32_t entry, uint32_t entryMessage) : address(entry), message(entryMessage) {}
    uint32_t address = 0;
    uint32_t message = 0;
    // Worked out by the machine.
    uint64_t stamp = 0;      // 0: nothing worked out
    Unit* unit = nullptr;    // the handler's unit
    uint32_t word = 0;       // the message's handler-table word
    uint32_t flags = 0;      // the flags of the stub's last subtraction where the unit reads them; else 0
    // The message's handler-table entry: the stub reads the message's low half.
    uint32_t Table() const { return address + 0x25 + ((message & 0xFFFF) << 2); }
};

// What a stretch of outermost entries shares: the record their units work on, and what an
// entry's short way gives back when the entry ends: the registers but EAX, and where host
// code ran or the unit left early, the flags, the x87 state and the control word too.
// `warm`: the last entry that used the record ended the short way with no host code run,
// so the machine is in the state that entry found and checked, and the record holds what
// it must give back; the next entry made right after it (see EntryStretch::CallNext)
// needs neither the checks nor the copy again.
struct Machine::EntryRecord {
    UnitState unit;
    uint32_t r[8];
    LazyFlags flags;
    int top;
    uint16_t cc, cw;
    bool warm = false;
    // Warm entries made one right after another keep the machine as inside an entry between
    // them (EntryStretch::CallHeld): one call of block code deep, units running, the
    // registers but those an entry sets not given back until the hold ends.
    bool held = false;
    EntryPlan plan;   // for callers that keep none of their own
};

// Whether what `plan` worked out holds now (see EntryPlan). Units go only with the stamp's
// change, so the plan's unit is still there and good.
inline bool Machine::PlanHolds(const EntryPlan& plan) const {
    return plan.stamp == epoch_ + unitsGone_ && Word(plan.Table()) == plan.word;
}

// A warm entry whose plan holds needs no other check: inline, for the many a step makes.
inline bool Machine::CallEntry(EntryPlan& plan, uint32_t context, uint32_t globals, EntryRecord& record) {
    if (record.warm && PlanHolds(plan)) [[likely]]
        return RunEntry(plan, true, context, globals, record);
    return CallEntryChecked(plan, context, globals, record);
}

inline void Machine::HoldEntries(EntryRecord& record) {
    ++depth_;
    ++unitsRunning_;
    record.held = true;
}

inline void Machine::ReleaseEntries(EntryRecord& record) {
    const uint32_t eax = r_[EAX];
    std::memcpy(r_, record.r, sizeof record.r);
    r_[EAX] = eax;
    --depth_;
    --unitsRunning_;
    record.held = false;
}

// A held entry whose plan holds needs nothing else (inline, for the many a step makes); any
// other takes the checked way with the hold ended, and a warm end holds again.
[[gnu::always_inline]] inline bool Machine::CallEntryHeld(EntryPlan& plan, uint32_t context, uint32_t globals,
                                                          EntryRecord& record) {
    if (record.held && PlanHolds(plan)) [[likely]]
        return RunEntry<true>(plan, true, context, globals, record);
    return CallEntryToHold(plan, context, globals, record);
}

// `at` = `value`, written only where it differs when `kConditional`.
template <bool kConditional = true, typename T>
[[gnu::always_inline]] inline void Put(T& at, T value) {
    if (!kConditional || at != value) at = value;
}

// What an entry gives back as it ends (see RunEntry).
template <bool kHeld>
struct Machine::EntryRestore {
    Machine& m;
    EntryRecord& back;
    // The unit ran straight back without host code: the flags, the x87 state and the
    // stop are as they were, only the registers were written.
    bool plain = false;
    [[gnu::always_inline]] ~EntryRestore() {
        // Held, the next entry sets every register but these two; the hold's end gives
        // back the rest.
        if (kHeld && plain) [[likely]] {
            Put(m.r_[EDX], back.r[EDX]);
            Put(m.r_[EBP], back.r[EBP]);
            return;
        }
        const uint32_t eax = m.r_[EAX];
        std::memcpy(m.r_, back.r, sizeof back.r);
        m.r_[EAX] = eax;
        if (!plain) [[unlikely]] {
            m.lf_ = back.flags;
            m.valid_ = 0; m.top_ = back.top; m.cc_ = back.cc;
            m.stop_ = false;
        }
        back.warm = plain;
        --m.depth_;
        if (m.unitCw_ != back.cw) [[unlikely]] LoadControlWord(back.cw);
        m.unitCw_ = back.cw;
    }
};

// An entry whose checks are made: the unit of its handler where `planned` or the plan can be
// made now (see EntryPlan), else the unit at the entry, good in this epoch. `kHeld`: of a
// held stretch, planned; it stays held where it ends plain, else the hold ends with it.
template <bool kHeld>
inline bool Machine::RunEntry(EntryPlan& plan, bool planned, uint32_t context, uint32_t globals,
                              EntryRecord& record) {
    UnitState& s = record.unit;
    const uint32_t address = plan.address, message = plan.message;
    EntryRestore<kHeld> restore{*this, record};
    const uint64_t hostRuns = hostRuns_;
    if (!kHeld) ++depth_;
    // The fresh call's frame at the top of the empty machine stack: the return address to
    // the Exit op and the three arguments (word by word: built as one, it takes more).
    const uint32_t sp = stackHi_ - 16;
    const auto store = [](uint32_t at, uint32_t value) {
        std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(at)), &value, 4);
    };
    // Held, most words an entry writes are the ones the last entry wrote and its code left
    // alone: each is written only where it differs, for a step's entries are bound by their
    // stores.
    const auto put = [&store](uint32_t at, uint32_t value) {
        if (!kHeld || Word(at) != value) store(at, value);
    };
    put(sp, hostLo_);
    put(sp + 4, message);
    store(sp + 8, context);
    put(sp + 12, globals);
    Put<kHeld>(r_[ESP], sp);
    // What a unit of the last entry may have left in the shared record.
    Put<kHeld>(s.held, 0u);
    Put<kHeld>(s.form, static_cast<const FastForm*>(nullptr));
    Unit* u;
    // A block's entry stub that leads to a handler with a unit good in this epoch (the
    // plan): the stub's twelve instructions done here, as the interpreter does them, and
    // the call goes on in the handler's unit with the flags of the stub's last subtraction
    // in the record, as the stub's unit would have gone on in it.
    if (planned || MakePlan(plan, links_[LinkIndex(address)])) [[likely]] {
        const uint32_t back = address + 5;   // call 5; pop ebx
        const uint32_t scaled = (message & 0xFFFF) << 2;
        put(sp - 4, back);
        Put<kHeld>(r_[EBX], back);
        Put<kHeld>(r_[ESI], globals);
        r_[EDI] = context;
        Put<kHeld>(r_[ECX], scaled);
        r_[EAX] = back + 0x20 + plan.word;   // the handler: the table entry plus its word, less `scaled`
        if (plan.flags != 0) s.flags = plan.flags;
        executed_ += kEntryStubInstructions;
        u = plan.unit;
    } else {
        u = links_[LinkIndex(address)].unit;
        if (u->ReadsFlags()) s.flags = UnitFlags();
    }
    Put<kHeld>(s.status, cc_);
    Put<kHeld>(s.depth, 0u);
    Put<kHeld>(s.unit, u);
    if (entryRecord_ != nullptr) [[unlikely]] {
        entryRecord_->armedCount = executed_;
        entryRecord_ = nullptr;
    }
    if (!kHeld) ++unitsRunning_;
    return AfterEntryUnit<kHeld>(u->Run(s), hostRuns, record, restore);
}

// The end of an entry whose unit returned `why`, `hostRuns` the count of host code runs as
// the entry began.
template <bool kHeld>
[[gnu::always_inline]] inline bool Machine::AfterEntryUnit(UnitExit why, uint64_t hostRuns, EntryRecord& record,
                                                           EntryRestore<kHeld>& restore) {
    const UnitState& s = record.unit;
    const uint32_t sp = stackHi_ - 16;
    // The usual end: the unit returned to the host through the frame's return address. The
    // flags, the condition bits and the reals it leaves are the ones the restore puts back
    // at once (the machine's x87 stack was empty, so the reals cannot overflow it).
    if (why == UnitExit::Continue && s.next == hostLo_ && r_[ESP] == sp + 4) [[likely]] {
        executed_ += s.count + 1;
        restore.plain = hostRuns_ == hostRuns;
        if (!kHeld || !restore.plain) [[unlikely]] {
            --unitsRunning_;
            record.held = false;
        }
        return true;
    }
    --unitsRunning_;
    record.held = false;
    return EndEntry(why, s, sp + 4);
}

// Past this many calls left early, runs call the handler's own unit instead of its unit made
// for runs.
constexpr uint32_t kMostLeftEarly = 64;

// The end of a held entry that an entry run (EntryRun) made and handed back: as RunEntry
// ends it.
inline bool Machine::FinishHeldEntry(UnitExit why, uint64_t hostRuns, EntryRecord& record) {
    // A unit made for runs that leaves its calls early too often gives way to the handler's
    // own: the plans made so far, and the runs made from them, are made again.
    if (const Unit* u = record.unit.unit; u != nullptr && u->ForRuns() && u->leftEarly == kMostLeftEarly + 1) [[unlikely]]
        ++unitsGone_;
    EntryRestore<true> restore{*this, record};
    return AfterEntryUnit<true>(why, hostRuns, record, restore);
}

class EntryRun;
// Where a run of held entries (EntryRun) handed back to its caller, and what it had done.
struct EntryRunOutcome {
    enum Kind : uint32_t {
        kDone,     // every call made: `at` is the count
        kBefore,   // call `at` is left to the caller whole: nothing of it was done that matters
        kAfter,    // the entry of call `at` ended unusually: its unit returned `why`, the words
                   // after the entry are not made (see EntryStretch::FinishHandedBack)
        kMade,     // the entry of call `at` ended the usual way with no host code run; the
                   // words after it up to `word` are made, that one and the rest are not
    };
    int32_t at = 0;
    Kind kind = kDone;
    UnitExit why = UnitExit::Continue;
    uint64_t hostRuns = 0;   // the machine's count of host code runs as the entry began
    // The run's word that handed the call back (for kAfter, the entry's); -1: the call was
    // handed back whole as the run was made, or as it began (RunWord::kBackUnlessAsBegins);
    // kStampChanged: as the run began, its entries' plans did not hold (RunWord::kEntryChecks).
    static constexpr int32_t kStampChanged = -2;
    int32_t word = -1;
};

// Outermost block entries made one after another (the SIMULATE calls of a run's step):
// what the record of their units holds for all of them is set once, and each entry has
// CallEntry's effects. Entries that cannot take the short way take Call's as before.
class EntryStretch {
public:
    EntryStretch() : m_(Machine::Get()) { m_.PrepareEntries(record_.unit); }
    ~EntryStretch() { Release(); }
    EntryStretch(const EntryStretch&) = delete;
    EntryStretch& operator=(const EntryStretch&) = delete;
    bool Call(uint32_t address, uint32_t message, uint32_t context, uint32_t globals) {
        Release();
        record_.warm = false;
        return m_.CallEntry(Aim(address, message), context, globals, record_);
    }
    // Call for an entry made right after the stretch's last one with nothing between them
    // that touches the machine (no other call of block code, no change of its control word,
    // hold or translation): what the last entry checked and kept holds for this one too.
    // Whoever lets anything else happen between two entries calls Cool first.
    bool CallNext(uint32_t address, uint32_t message, uint32_t context, uint32_t globals) {
        Release();
        return m_.CallEntry(Aim(address, message), context, globals, record_);
    }
    // CallNext for the entry the caller's own `plan` names.
    bool CallNext(Machine::EntryPlan& plan, uint32_t context, uint32_t globals) {
        Release();
        return m_.CallEntry(plan, context, globals, record_);
    }
    // CallNext for entries made one right after another with nothing between them but the
    // caller's own stores (no host code that reads the machine's registers or calls block
    // code): from the first that ends warm, the stretch is held, and what each entry would
    // set and give back alike (the depth of calls, the units running, the registers the
    // entry does not set) stays set between them. Whoever lets anything else happen, or
    // reads the registers, calls Release first; Cool, Call, CallNext and the stretch's end
    // release it.
    bool CallHeld(Machine::EntryPlan& plan, uint32_t context, uint32_t globals) {
        return m_.CallEntryHeld(plan, context, globals, record_);
    }
    bool CallHeld(Machine::EntryPlan& plan, uint32_t context, uint32_t globals, QuickRecord* armed) {
        m_.entryRecord_ = armed;
        return m_.CallEntryHeld(plan, context, globals, record_);
    }
    // Holds the stretch before its first entry, where the machine is as that entry would
    // find it, so that a run (Run) may make the first entry too; false, nothing done, where
    // it is not, and the first CallHeld takes the checked way as ever.
    bool Hold() { return record_.held || m_.HoldBeforeEntries(record_); }
    void Release() {
        if (record_.held) [[unlikely]] m_.ReleaseEntries(record_);
    }
    // Whether the stretch is held (see CallHeld).
    bool Held() const { return record_.held; }
    // The held entries of `run` (see EntryRun) from its call `from` on, made as CallHeld
    // makes them, until one hands back; an entry that ended unusually is finished with
    // FinishHandedBack.
    inline EntryRunOutcome Run(EntryRun& run, int32_t from);   // EntryRun.h
    // The rest of the entry a run handed back after its unit returned (EntryRunOutcome::kAfter).
    bool FinishHandedBack(const EntryRunOutcome& out) { return m_.FinishHeldEntry(out.why, out.hostRuns, record_); }
    // The same with `armed`, a short way's record (see QuickRecord) made ready for the
    // entry's code (making it ready touches nothing of the machine's): where the entry takes
    // CallEntry's short way in, the record is armed for the count the entry's first unit
    // starts with; else it is left as it is.
    bool CallNext(Machine::EntryPlan& plan, uint32_t context, uint32_t globals, QuickRecord* armed) {
        Release();
        m_.entryRecord_ = armed;
        return m_.CallEntry(plan, context, globals, record_);
    }
    void Cool() {
        Release();
        record_.warm = false;
    }
    // The last entry ended the short way with no host code run (see EntryRecord::warm).
    bool Warm() const { return record_.warm; }
    Machine& Owner() const { return m_; }
    uint64_t HostRuns() const { return m_.HostRuns(); }

private:
    // The stretch's own plan, for callers that keep none: it holds from one entry to the
    // next made at the same address with the same message.
    Machine::EntryPlan& Aim(uint32_t address, uint32_t message) {
        Machine::EntryPlan& plan = record_.plan;
        if (plan.address != address || plan.message != message) plan = Machine::EntryPlan(address, message);
        return plan;
    }
    Machine& m_;
    Machine::EntryRecord record_;
};

// Holds block code's control word in the host unit for a stretch of many calls (a run):
// set once when the hold begins, put back when it ends; the exception flags are cleared
// at both ends.
class HeldControlWord {
public:
    HeldControlWord() { Machine::Get().HoldControlWord(); }
    ~HeldControlWord() { Machine::Get().ReleaseControlWord(); }
    HeldControlWord(const HeldControlWord&) = delete;
    HeldControlWord& operator=(const HeldControlWord&) = delete;
};

}  // namespace machine
