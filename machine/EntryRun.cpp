// machine/EntryRun.cpp
// The host code of a run of held entries. Each call is its words' actions in order, the
// entry among them done as Machine::RunEntry<true> does it for a plan that holds, with the
// plan's values as immediates. Each way back to the caller is a stub out of line.
//
// Registers across the run (the host's callee-saved ones, which units keep): RBX the run's
// State, RBP the machine, R13 the units' record, R14 the registers the hold gives back at
// its end, R15 the machine's count of host code runs as the run began (a call in which
// host code ran hands back, so it holds for every call the run makes).
#include "machine/EntryRun.h"

#include <cstddef>
#include <cstring>

namespace machine {

namespace {

// The state's fields as the code addresses them.
constexpr int32_t kAt = 0, kKind = 4, kWhy = 8, kHostRuns = 16, kKept = 24;

int32_t UnitOffset(size_t offset) { return static_cast<int32_t>(offset); }

class RunEmitter {
public:
    explicit RunEmitter(const EntryRun::MachineWords& m) : m_(m) {}

    // op with [base + disp32] (base never RSP or R12), reg in the reg field.
    void Mem(bool w, std::initializer_list<uint8_t> opcode, int reg, int base, int32_t disp, bool word16 = false) {
        if (word16) a_.B(0x66);
        a_.Rex(w, reg, 0, base);
        a_.B(opcode);
        a_.MemDisp(reg, base, disp);
    }
    void MovImm64(int reg, uint64_t value) {
        a_.Rex(true, 0, 0, reg);
        a_.B(static_cast<uint8_t>(0xB8 | (reg & 7)));
        for (int k = 0; k < 8; ++k) a_.B(static_cast<uint8_t>(value >> (8 * k)));
    }
    // mov [base + disp], imm of `bytes` (an 8-byte value that does not fit a sign-extended
    // 32-bit immediate goes through RCX).
    void StoreImm(int base, int32_t disp, uint8_t bytes, uint64_t value) {
        switch (bytes) {
        case 1:
            Mem(false, {0xC6}, 0, base, disp);
            a_.B(static_cast<uint8_t>(value));
            break;
        case 2:
            Mem(false, {0xC7}, 0, base, disp, true);
            a_.B(static_cast<uint8_t>(value));
            a_.B(static_cast<uint8_t>(value >> 8));
            break;
        case 4:
            Mem(false, {0xC7}, 0, base, disp);
            a_.D32(static_cast<uint32_t>(value));
            break;
        default:
            if (static_cast<int64_t>(value) == static_cast<int32_t>(value)) {
                Mem(true, {0xC7}, 0, base, disp);
                a_.D32(static_cast<uint32_t>(value));
            } else {
                MovImm64(RCX, value);
                Mem(true, {0x89}, RCX, base, disp);
            }
        }
    }
    // RCX = the word at [base + disp], zero- or sign-extended.
    void Load(int base, int32_t disp, uint8_t bytes, bool signedWord = false) {
        switch (bytes) {
        case 1: Mem(signedWord, {0x0F, static_cast<uint8_t>(signedWord ? 0xBE : 0xB6)}, RCX, base, disp); break;
        case 2: Mem(signedWord, {0x0F, static_cast<uint8_t>(signedWord ? 0xBF : 0xB7)}, RCX, base, disp); break;
        case 4: Mem(signedWord, {static_cast<uint8_t>(signedWord ? 0x63 : 0x8B)}, RCX, base, disp); break;
        default: Mem(true, {0x8B}, RCX, base, disp);
        }
    }
    // [base + disp] = RCX's low `bytes`.
    void Store(int base, int32_t disp, uint8_t bytes) {
        switch (bytes) {
        case 1: Mem(false, {0x88}, RCX, base, disp); break;
        case 2: Mem(false, {0x89}, RCX, base, disp, true); break;
        case 4: Mem(false, {0x89}, RCX, base, disp); break;
        default: Mem(true, {0x89}, RCX, base, disp);
        }
    }
    // RAX = a word's address.
    void Aim(const void* at) { MovImm64(RAX, reinterpret_cast<uintptr_t>(at)); }

    std::vector<uint8_t> Emit(const std::vector<RunCall>& calls, uint32_t stackHi);

private:
    struct Back {
        size_t rel;
        int32_t at;
        EntryRunOutcome::Kind kind;
    };
    void BackIf(uint8_t cc, int32_t at, EntryRunOutcome::Kind kind) { backs_.push_back({a_.Jcc32(cc), at, kind}); }
    void Word(const RunWord& w, const RunCall& call, int32_t at, uint32_t stackHi);
    void Entry(const RunCall& call, int32_t at, uint32_t stackHi);

    const EntryRun::MachineWords& m_;
    HostAsm a_;
    std::vector<Back> backs_;
    std::vector<size_t> nexts_;   // jumps to the next call's start (a call that is over)
};

constexpr uint8_t kNe = 0x5, kE = 0x4, kLe = 0xE;

void RunEmitter::Word(const RunWord& w, const RunCall& call, int32_t at, uint32_t stackHi) {
    const uint64_t mask = w.bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * w.bytes)) - 1;
    switch (w.kind) {
    case RunWord::kBack:
        backs_.push_back({a_.Jmp32(), at, EntryRunOutcome::kBefore});
        break;
    case RunWord::kBackUnless:
        Aim(w.at);
        Load(RAX, 0, w.bytes);
        MovImm64(RDX, w.value & mask);
        a_.B({0x48, 0x39, 0xD1});   // cmp rcx, rdx
        BackIf(kNe, at, EntryRunOutcome::kBefore);
        break;
    case RunWord::kBackUnlessPositive:
        Aim(w.at);
        Load(RAX, 0, w.bytes, true);
        a_.B({0x48, 0x85, 0xC9});   // test rcx, rcx
        BackIf(kLe, at, EntryRunOutcome::kBefore);
        break;
    case RunWord::kSkipWhenZero:
        Aim(w.at);
        Load(RAX, 0, w.bytes);
        a_.B({0x48, 0x85, 0xC9});   // test rcx, rcx
        nexts_.push_back(a_.Jcc32(kE));
        break;
    case RunWord::kEntryChecks: {
        // The plan holds (Machine::PlanHolds): the code stamp and the handler-table word.
        Mem(true, {0x8B}, RAX, RBP, m_.epoch);
        Mem(true, {0x03}, RAX, RBP, m_.unitsGone);
        MovImm64(RCX, call.plan.stamp);
        a_.B({0x48, 0x39, 0xC8});   // cmp rax, rcx
        BackIf(kNe, at, EntryRunOutcome::kBefore);
        Aim(reinterpret_cast<const void*>(static_cast<uintptr_t>(call.plan.Table())));
        Mem(false, {0x81}, 7, RAX, 0);   // cmp dword [rax], word
        a_.D32(call.plan.word);
        BackIf(kNe, at, EntryRunOutcome::kBefore);
        // No record waits to be armed by the entry (EntryStretch::CallHeld with one).
        Mem(true, {0x83}, 7, RBP, m_.entryRecord);   // cmp qword [rbp + entryRecord_], 0
        a_.B(0x00);
        BackIf(kNe, at, EntryRunOutcome::kBefore);
        break;
    }
    case RunWord::kDecrement:
        Aim(w.at);
        switch (w.bytes) {
        case 1: Mem(false, {0xFE}, 1, RAX, 0); break;
        case 2: Mem(false, {0xFF}, 1, RAX, 0, true); break;
        case 4: Mem(false, {0xFF}, 1, RAX, 0); break;
        default: Mem(true, {0xFF}, 1, RAX, 0);
        }
        break;
    case RunWord::kKeep:
        Aim(w.at);
        Load(RAX, 0, w.bytes);
        Store(RBX, kKept + 8 * static_cast<int32_t>(w.value), 8);
        break;
    case RunWord::kSet:
        Aim(w.at);
        StoreImm(RAX, 0, w.bytes, w.value & mask);
        break;
    case RunWord::kEntry:
        Entry(call, at, stackHi);
        break;
    case RunWord::kGiveBack:
        Load(RBX, kKept + 8 * static_cast<int32_t>(w.value), 8);
        Aim(w.at);
        Store(RAX, 0, w.bytes);
        break;
    }
}

// Machine::RunEntry<true> for a plan that holds, held: what it puts only where it differs is
// put here always (the same values).
void RunEmitter::Entry(const RunCall& call, int32_t at, uint32_t stackHi) {
    const Machine::EntryPlan& plan = call.plan;
    const uint32_t sp = stackHi - 16;
    const uint32_t back = plan.address + 5;   // the stub's call 5; pop ebx
    const uint32_t scaled = (plan.message & 0xFFFF) << 2;
    const int32_t r = m_.r;
    // The frame: the return address to the host, the three arguments, and the stub's push.
    Aim(reinterpret_cast<const void*>(static_cast<uintptr_t>(sp)));
    StoreImm(RAX, 0, 4, m_.hostLo);
    StoreImm(RAX, 4, 4, plan.message);
    StoreImm(RAX, 8, 4, call.context);
    StoreImm(RAX, 12, 4, call.globals);
    StoreImm(RAX, -4, 4, back);
    StoreImm(RBP, r + 4 * ESP, 4, sp);
    StoreImm(R13, UnitOffset(offsetof(UnitState, held)), 4, 0);
    StoreImm(R13, UnitOffset(offsetof(UnitState, form)), 8, 0);
    StoreImm(RBP, r + 4 * EBX, 4, back);
    StoreImm(RBP, r + 4 * ESI, 4, call.globals);
    StoreImm(RBP, r + 4 * EDI, 4, call.context);
    StoreImm(RBP, r + 4 * ECX, 4, scaled);
    StoreImm(RBP, r + 4 * EAX, 4, back + 0x20 + plan.word);
    if (plan.flags != 0) StoreImm(R13, UnitOffset(offsetof(UnitState, flags)), 8, plan.flags);
    Mem(true, {0x81}, 0, RBP, m_.executed);   // add qword [rbp + executed_], imm32
    a_.D32(kEntryStubInstructions);
    Load(RBP, m_.cc, 2);
    Store(R13, UnitOffset(offsetof(UnitState, status)), 2);
    StoreImm(R13, UnitOffset(offsetof(UnitState, depth)), 4, 0);
    StoreImm(R13, UnitOffset(offsetof(UnitState, unit)), 8, reinterpret_cast<uintptr_t>(plan.unit));
    // The unit, called as Unit::Run calls it.
    a_.B({0x4C, 0x89, 0xEF});   // mov rdi, r13
    Aim(plan.unit->Code());
    a_.B({0xFF, 0xD0});         // call rax
    // The usual end, no host code run (Machine::AfterEntryUnit); anything else is handed
    // back with the unit's answer for the caller to finish.
    a_.B({0x85, 0xC0});         // test eax, eax
    BackIf(kNe, at, EntryRunOutcome::kAfter);
    Mem(false, {0x81}, 7, R13, UnitOffset(offsetof(UnitState, next)));   // cmp dword [r13 + next], hostLo
    a_.D32(m_.hostLo);
    BackIf(kNe, at, EntryRunOutcome::kAfter);
    Mem(false, {0x81}, 7, RBP, r + 4 * ESP);   // cmp dword [rbp + r_[ESP]], sp + 4
    a_.D32(sp + 4);
    BackIf(kNe, at, EntryRunOutcome::kAfter);
    Mem(true, {0x39}, R15, RBP, m_.hostRuns);   // cmp [rbp + hostRuns_], r15
    BackIf(kNe, at, EntryRunOutcome::kAfter);
    Mem(true, {0x8B}, RAX, R13, UnitOffset(offsetof(UnitState, count)));
    a_.B({0x48, 0xFF, 0xC0});   // inc rax
    Mem(true, {0x01}, RAX, RBP, m_.executed);
    // Held, the registers the next entry does not set are given back at once.
    Load(R14, 4 * EDX, 4);
    Store(RBP, r + 4 * EDX, 4);
    Load(R14, 4 * EBP, 4);
    Store(RBP, r + 4 * EBP, 4);
}

std::vector<uint8_t> RunEmitter::Emit(const std::vector<RunCall>& calls, uint32_t stackHi) {
    a_.B({0x53, 0x55, 0x41, 0x54, 0x41, 0x55, 0x41, 0x56, 0x41, 0x57});   // push rbx .. r15
    a_.B({0x48, 0x83, 0xEC, 0x08});   // sub rsp, 8: calls find the stack 16-byte aligned
    a_.B({0x48, 0x89, 0xFB});         // mov rbx, rdi
    a_.B({0x49, 0x89, 0xF5});         // mov r13, rsi
    a_.B({0x49, 0x89, 0xD6});         // mov r14, rdx
    MovImm64(RBP, m_.machine);
    Mem(true, {0x8B}, R15, RBP, m_.hostRuns);
    Mem(true, {0x89}, R15, RBX, kHostRuns);
    // Into the call `from` (RCX) through a table of offsets from the table.
    a_.B({0x48, 0x8D, 0x05});         // lea rax, [rip + table]
    const size_t tableRel = a_.Size();
    a_.D32(0);
    a_.B({0x48, 0x63, 0x0C, 0x88});   // movsxd rcx, dword [rax + rcx * 4]
    a_.B({0x48, 0x01, 0xC8});         // add rax, rcx
    a_.B({0xFF, 0xE0});               // jmp rax
    std::vector<size_t> starts;
    for (size_t k = 0; k < calls.size(); ++k) {
        starts.push_back(a_.Size());
        for (const size_t rel : nexts_) a_.Bind(rel, a_.Size());
        nexts_.clear();
        for (const RunWord& w : calls[k].words) Word(w, calls[k], static_cast<int32_t>(k), stackHi);
    }
    // Every call made.
    starts.push_back(a_.Size());
    for (const size_t rel : nexts_) a_.Bind(rel, a_.Size());
    StoreImm(RBX, kAt, 4, calls.size());
    StoreImm(RBX, kKind, 4, EntryRunOutcome::kDone);
    const size_t out = a_.Size();
    a_.B({0x48, 0x83, 0xC4, 0x08});   // add rsp, 8
    a_.B({0x41, 0x5F, 0x41, 0x5E, 0x41, 0x5D, 0x41, 0x5C, 0x5D, 0x5B, 0xC3});   // pop r15 .. rbx; ret
    for (const Back& b : backs_) {
        a_.Bind(b.rel, a_.Size());
        StoreImm(RBX, kAt, 4, static_cast<uint32_t>(b.at));
        StoreImm(RBX, kKind, 4, b.kind);
        if (b.kind == EntryRunOutcome::kAfter) Mem(false, {0x89}, RAX, RBX, kWhy);   // the unit's answer
        a_.Bind(a_.Jmp32(), out);
    }
    while (a_.Size() % 4 != 0) a_.B(0xCC);
    const size_t table = a_.Size();
    a_.Bind(tableRel, table);
    for (const size_t start : starts) a_.D32(static_cast<uint32_t>(static_cast<int64_t>(start) - static_cast<int64_t>(table)));
    return a_.Bytes();
}

}  // namespace

// Field offsets of the machine, taken from the object itself (it is not standard layout).
template <typename T>
int32_t Offset(const Machine& m, const T& field) {
    return static_cast<int32_t>(reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&m));
}

bool EntryRun::Make(const std::vector<RunCall>& calls) {
    static_assert(offsetof(State, at) == kAt && offsetof(State, kind) == kKind && offsetof(State, why) == kWhy &&
                  offsetof(State, hostRuns) == kHostRuns && offsetof(State, kept) == kKept);
    Clear();
    const Machine& m = Machine::Get();
    const MachineWords words{reinterpret_cast<uintptr_t>(&m), Offset(m, m.r_[0]), Offset(m, m.epoch_),
                             Offset(m, m.unitsGone_), Offset(m, m.entryRecord_), Offset(m, m.executed_),
                             Offset(m, m.cc_), Offset(m, m.hostRuns_), m.hostLo_};
    RunEmitter emitter(words);
    const std::vector<uint8_t> bytes = emitter.Emit(calls, m.stackHi_);
    const void* placed = space_.Place(bytes);
    if (placed == nullptr) return false;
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

EntryRunOutcome EntryRun::Run(int32_t from, UnitState& unit, const uint32_t* held) {
    // Its frames were made for the machine's stack as it stood.
    if (Machine::Get().stackHi_ != stackHi_) [[unlikely]]
        return EntryRunOutcome{from, EntryRunOutcome::kBefore};
    code_(&state_, &unit, held, from);
    EntryRunOutcome out;
    out.at = state_.at;
    out.kind = static_cast<EntryRunOutcome::Kind>(state_.kind);
    out.why = static_cast<UnitExit>(state_.why);
    out.hostRuns = state_.hostRuns;
    return out;
}

EntryRunOutcome EntryStretch::Run(EntryRun& run, int32_t from) {
    return run.Run(from, record_.unit, record_.r);
}

}  // namespace machine
