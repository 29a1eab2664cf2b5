// machine/TranslatorEmit.cpp
// The emitting of a unit: its prologue and common exit, each instruction's host code with its
// checks, the branches and exits, and the kept copies of loops.
#include "machine/TranslatorUnit.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace machine::translation {

// The guest registers are the machine's own (UnitState::r points at them): RAX is free
// wherever these run.
void Emitter::StoreGuest() { MoveGuest(0x89, regs_.written); }
void Emitter::LoadGuest() { MoveGuest(0x8B, regs_.read); }

void Emitter::MoveGuest(uint8_t opcode, uint32_t registers, bool recordInRax) {
    static_assert(offsetof(UnitState, r) == 0);
    // A register the unit never writes is the record's already, and its host register may
    // never have been loaded.
    if (opcode == 0x89) registers &= regs_.written;
    if (registers == 0) return;
    if (!recordInRax) a_.B({0x48, 0x8B, 0x07});   // mov rax, [rdi + r]
    for (int g = 0; g < 8; ++g) {
        if (!(registers >> g & 1)) continue;
        a_.Rex(false, G(g), 0, RAX);
        a_.B(opcode);
        a_.B(static_cast<uint8_t>(0x40 | (G(g) & 7) << 3 | RAX));
        a_.B(static_cast<uint8_t>(4 * g));
    }
}

void Emitter::BeforeLink() {
    StoreGuest();
    // The stores left the record's address in RAX where there were any.
    MoveGuest(0x8B, ~regs_.read & 0xFF, regs_.written != 0);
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

// NeedEsi for an operand addressed directly (see AddressedDirectly): the check reckons the
// address in ECX alone, and only its way out puts it in ESI.
void Emitter::NeedOperand(uint32_t n, const Ins& i, bool live) {
    const bool keep = Guard(live, ReadsFlags(i));
    if (keep) SaveFlags();
    // lea ecx, [base + disp - lo]; cmp ecx, span - n; ja outside
    Op less = i.op;
    less.disp = static_cast<int32_t>(static_cast<uint32_t>(i.op.disp) - b_.lo);
    LoadAddress(RCX, less);
    a_.B({0x81, 0xF9});
    a_.D32(b_.span - n);
    const size_t j = a_.Jcc32(kCcA);
    Stub& s = NewStub(UnitExit::Outside, i.addr, i.depthIn);
    s.saveFault = s.faultInEcx = true;
    s.jumps.push_back(j);
    if (keep) RestoreFlags();
}

// The machine stack lies in the arena and holds no code: a store into it, once checked to lie
// inside it, needs no look at the code map.
bool Emitter::StackInArenaWithoutCode() const {
    return b_.stackFree && b_.stackLo >= b_.lo && uint64_t{b_.stackHi} <= uint64_t{b_.lo} + b_.span;
}

// An access below EBP inside a frame the unit's `enter` made (EBP + 4 and EBP - size were
// checked then) is inside the arena: it needs no check of its own.
bool Emitter::InOwnFrame(const Ins& i) const {
    const Op& op = i.op;
    return op.base == EBP && op.index == kNoReg && i.frame >= 0 && op.disp >= -i.frame && b_.stackLo - b_.lo <= b_.span;
}

// An operand of an instruction that reads it once and stores nothing the code map must be
// asked about is addressed from its base register itself (32 bits wide, wrapping as the
// guest's address does), without ESI.
bool Emitter::AddressedDirectly(const Ins& i) const {
    const Op& op = i.op;
    if (op.base == kNoReg || op.index != kNoReg) return false;
    const bool frameStore = InOwnFrame(i) && static_cast<int64_t>(op.disp) + 8 <= 4 && b_.stackFree;
    switch (op.kind) {
    case OpKind::MovRM: case OpKind::MovzxRM16: case OpKind::MovsxRM16: case OpKind::MovzxRM8:
    case OpKind::AddRM: case OpKind::SubRM: case OpKind::CmpRM: case OpKind::CmpMR: case OpKind::PushM:
    case OpKind::Fild: case OpKind::FiaddM: case OpKind::FimulM: case OpKind::FisubM: case OpKind::FidivM:
    case OpKind::FicompM:
        return true;
    case OpKind::Fld: case OpKind::FaddM: case OpKind::FmulM: case OpKind::FsubM: case OpKind::FdivM:
    case OpKind::FcompM:
        return !(loop_ && i.keptSlot >= 0);
    case OpKind::Fstp: case OpKind::MovMR: case OpKind::MovMI:
        return frameStore && !(loop_ && i.keptSlot >= 0);
    default:
        return false;
    }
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
        if (!skipStore_) {
            a_.Rex(false, reg, 0, R12);   // mov [r12 - 4 - deferred], reg
            a_.B({0x89, static_cast<uint8_t>(0x44 | (reg & 7) << 3), 0x24, SlotBelowEsp()});
        }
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
    if (AddressedDirectly(i)) {
        // lea ecx, [base + from - lo]: the first is addressed directly too (the interpreter's
        // way out needs no address)
        stretch.disp = static_cast<int32_t>(static_cast<uint32_t>(g.from) - b_.lo);
        LoadAddress(RCX, stretch);
    } else {
        stretch.disp = g.from;
        LoadEsi(stretch);
        a_.B({0x8D, 0x8E});   // lea ecx, [rsi - lo]
        a_.D32(0u - b_.lo);
    }
    a_.B({0x81, 0xF9});       // cmp ecx, span - bytes; ja: the interpreter's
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
        s.raxFree = raxFree_;
        if (inside) {
            if (!loop_ && !ordinaryOnly_) jumpsOut_.push_back(it->second);
            s.label = it->second;
            s.keptLabel = loop_ != nullptr;
            s.kept = 0;
        }
        s.jumps.push_back(a_.Jcc32(static_cast<uint8_t>(cc)));
        return;
    }
    if (needsRecord) StoreFlags();
    if (inside && !loop_ && !ordinaryOnly_) jumpsOut_.push_back(it->second);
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
    s.raxFree = raxFree_;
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
    // An immediate that a signed byte holds takes the short form: three bytes fewer.
    auto aluRI = [&](int digit, int dst, uint32_t imm) {
        const bool small = static_cast<int32_t>(imm) == static_cast<int8_t>(imm);
        a_.Rex(false, 0, 0, dst);
        a_.B(small ? 0x83 : 0x81);
        a_.RegReg(digit, dst);
        if (small) a_.B(static_cast<uint8_t>(imm));
        else a_.D32(imm);
    };
    const bool inFrame = InOwnFrame(i);
    // Checks need no count of their own: an exit adds what is pending when it is taken.
    const size_t self = static_cast<size_t>(&i - ins_.data());
    const bool groupChecked = self < groups_.size() && (groups_[self].member || groups_[self].bytes != 0);
    const bool directForm = AddressedDirectly(i);
    // A group's first whose operand is the stretch's start finds its address in ESI already,
    // where it is not addressed directly (see GroupRoom).
    const bool esiSet =
        self < groups_.size() && groups_[self].bytes != 0 && groups_[self].from == op.disp && !directForm;
    bool arenaChecked = false;   // ECX holds the operand's address less the arena's start
    direct_ = false;
    // A store checked on its own is addressed directly too: the code map's check after it
    // takes the address from ECX, as the arena check left it.
    const bool checkedStore = (op.kind == OpKind::Fstp || op.kind == OpKind::MovMR || op.kind == OpKind::MovMI) &&
                              op.base != kNoReg && op.index == kNoReg && !(loop_ && i.keptSlot >= 0) &&
                              (b_.lo & 15) == 0;
    auto mem = [&](uint32_t n) {
        if (!groupChecked && (!inFrame || static_cast<int64_t>(op.disp) + n > 4)) {
            if (directForm || checkedStore) {
                NeedOperand(n, i, keepIn);
                direct_ = true;
            } else {
                if (!esiSet) LoadEsi(op);
                NeedEsi(n, i, keepIn);
            }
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
            OrdinaryWay w{k, after, pending_, 0, 0, {}, SIZE_MAX, {}, retBefore_[k], StatementCall(i)};
            w.pushesOrPops = RecordCall(i);
            w.takesBack = deferredPop_[k] || deferredCall_[k];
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
        if (loop_) {
            Exit(UnitExit::Continue, 0, i.depthIn, true);
            break;
        }
        ReturnToSites(i);
        ReturnExit(i.depthIn);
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
        const uint64_t below = uint64_t{b_.stackLo} + 4 + op.imm;   // the least ESP the frame fits under
        if (StackInArenaWithoutCode() && below <= b_.stackHi) {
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
        // What RAX held is lost at a branch: the code after it and where it lands take
        // nothing from it.
        raxFree_ = !raxKept_;
        JumpTo(op.imm, i.depthIn, op.cc);
        storeFirst_ = raxFree_ = false;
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
    case OpKind::Sahf:
        if (ofLive_[self]) LoadFlags(i);   // the OF it keeps
        a_.B({0x44, 0x89, 0xC0, 0x9E});    // mov eax, r8d; sahf
        break;
    case OpKind::Wait: break;
    case OpKind::Fld:
        if (kept) {
            a_.B({0xD9, static_cast<uint8_t>(0xC0 + st)});   // fld st(k)
        } else if (self < reloads_.size() && reloads_[self]) {
            mem(8);
            ReloadChecked(i);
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
            // fstp, or fst where the load that follows keeps the real (see PlanReloads)
            AtOperand({}, {0xDD}, self < keepsStored_.size() && keepsStored_[self] ? 2 : 3, op);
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
        // The sequence's push of EAX into a machine stack that lies in the arena and holds no
        // code: its room asked for before the compare (else the interpreter runs the whole
        // sequence), and no code map to ask after the store.
        const bool pushInStack = i.form == Form::CompareFlags && StackInArenaWithoutCode();
        if (pushInStack) StackRoom(i, 4);
        if (op.kind == OpKind::FcompM) {
            real(0x1E, 0xD8);
        } else {
            mem(4);
            AtOperand({}, {0xDA}, 3, op);
        }
        if (pushInStack) {
            // push eax (the slot keeps EAX; ESP comes back with the pop)
            a_.B({0x45, 0x89, 0x44, 0x24, 0xFC});   // mov [r12 - 4], r8d
            if (ofLive_[self]) LoadFlags(i);
        } else if (i.form == Form::CompareFlags) {
            StackSlot(i, keepIn, DepthAfter(i));
            a_.B({0x44, 0x89, 0x06});   // mov [rsi], r8d
            if (ofLive_[self]) LoadFlags(i);
        }
        a_.B({0xDF, 0xE0});                                          // fnstsw ax
        a_.B({0x66, 0x89, 0x87});                                    // mov [rdi + status], ax
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, status)));
        if (i.form == Form::CompareFlags) {
            a_.B(0x9E);   // sahf: OF stays
            if (!pushInStack) MapCheck(i, after, false);
        }
        break;
    }
    default:
        break;
    }
    if (WritesAny(i) && !mapChecked_) Wrote();
}

// A return of a function whose calls the unit holds with the code after them: where ECX, the
// address popped, is one of those, the unit goes on there as at a branch's landing (the
// flags in the record, the count up to date); else the return leaves as any other.
void Emitter::ReturnToSites(const Ins& i) {
    if (i.returnsTo.empty() || ordinaryOnly_) return;
    raxFree_ = true;
    StoreFlags();
    raxFree_ = false;
    Count();
    for (const uint32_t site : i.returnsTo) {
        const auto it = at_.find(site);
        if (it == at_.end() || ins_[it->second].depthIn != i.depthIn) continue;
        a_.B({0x81, 0xF9});   // cmp ecx, site; je: on there
        a_.D32(site);
        JumpTo(site, i.depthIn, kCcE);
    }
}

// What a ret's exit stub and the common exit do, in line: every block's handler ends so.
void Emitter::ReturnExit(int depth) {
    raxFree_ = true;   // the lookup below takes RAX
    StoreFlags();
    raxFree_ = false;
    if (pending_ != 0) {
        a_.B({0x48, 0x8D, 0x9B});   // lea rbx, [rbx + pending]
        a_.D32(static_cast<uint32_t>(pending_));
    }
    if (depth == 0 && b_.hostSpan != 0) {
        // A return to the host goes straight back to a run that called the unit.
        size_t host = 0;
        LinkLookup(&host);
        const size_t miss = a_.Jmp32();
        a_.Bind(host, a_.Size());
        a_.B({0x83, 0xBF});         // cmp dword [rdi + fromRun], 0
        a_.D32(static_cast<uint32_t>(offsetof(UnitState, fromRun)));
        a_.B(0x00);
        toRun_.push_back(a_.Jcc32(kCcNE));
        a_.Bind(miss, a_.Size());
    } else if (depth == 0) {
        LinkLookup();
    }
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
        if (s.storeFlags) FlagsToRecord(s.raxFree);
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
        if (s.faultInEcx) {
            a_.B({0x8D, 0xB1});   // lea esi, [rcx + lo]
            a_.D32(b_.lo);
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
    PlanReloads(order, landing);
    PlanDeferredPushes(order, landing);
    const auto outsideArena = [&](const void* p) {
        const auto a = reinterpret_cast<uintptr_t>(p);
        return a + 4 <= b_.lo || a >= uint64_t{b_.lo} + b_.span;
    };
    const bool keptOutsideArena = outsideArena(b_.kept[0]) && outsideArena(b_.kept[1]);
    bool fellThrough = false;   // the instruction before in address order goes on here
    for (size_t n = 0; n < order.size(); ++n) {
        Ins& i = ins_[order[n]];
        if (landing[order[n]] || (n > 0 && ins_[order[n - 1]].depthOut != i.depthIn)) Count();
        // Where branches land the guest flags are in the record.
        if (landing[order[n]] || !fellThrough) {
            // Nothing takes what RAX holds into a landing (see raxKept_).
            raxFree_ = true;
            if (fellThrough && i.liveIn) StoreFlags();
            raxFree_ = false;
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
        if (loop_ || ((landing[order[n]] || !fellThrough) && !fromCall)) {
            // Where every branch that lands here came before it, what held at all of them holds.
            const size_t k = order[n];
            const bool met = !loop_ && landing[k] && k != 0 && !spoiled_[k] && landIn_[k].count == targets_[k] &&
                             (landIn_[k].count > 0 || fellThrough);
            if (met) {
                LandState in = landIn_[k];
                if (fellThrough) MeetAt(in);
                ready_ = wordKnown_ = in.ready;
                armedKnown_ = in.armedKnown;
                stored_ = in.stored;
                known_ = in.known;
            } else {
                ready_ = armedKnown_ = wordKnown_ = false;
                known_.valid = false;
            }
        }
        madeKnown_ = madeReady_ = false;
        // What RAX holds survives instructions whose host code leaves it alone, in straight code.
        const bool leavesRax =
            fellThrough && !landing[order[n]] && i.form == Form::Plain &&
            (i.op.kind == OpKind::Lea || i.op.kind == OpKind::MovRI || i.op.kind == OpKind::MovRR ||
             i.op.kind == OpKind::AddRI ||
             ((i.op.kind == OpKind::PushI || i.op.kind == OpKind::PushR) && unchecked_[order[n]] && room_[order[n]] == 0));
        if (!leavesRax && !(i.op.kind == OpKind::CallM && i.compiled)) raxKept_ = false;
        One(i);
        const bool call = i.op.kind == OpKind::CallRel || i.op.kind == OpKind::CallR || i.op.kind == OpKind::CallM ||
                          i.op.kind == OpKind::Host || i.op.kind == OpKind::Exit || i.op.kind == OpKind::Bad;
        if (!madeKnown_ && !KeepsReady(i)) {
            // Guest code that may store anywhere in the arena but runs no host code: the fields
            // and the switches are looked at again; the guessed register holds, and so do the
            // trampoline's words where they lie outside the arena.
            if (call || i.form == Form::Interpret) {
                known_.valid = false;
            } else {
                known_.fieldHolds = false;
                if (!keptOutsideArena) known_.keptSame = false;
            }
        }
        const uint32_t written = RegistersWritten(i.op);
        if (written >> known_.reg & 1) known_.valid = false;
        // A compiled call but the statement's own may run a direct form, which may change EDI.
        if (!madeReady_ && (!KeepsReady(i) || (i.op.kind == OpKind::CallM && i.compiled) || written >> EDI & 1))
            ready_ = wordKnown_ = false;
        if (!madeReady_ && (call || i.form == Form::Interpret || written >> EDI & 1)) armedKnown_ = wordKnown_ = false;
        if (stored_.thirdReg >= 0 && written >> stored_.thirdReg & 1) stored_.thirdReg = -1;
        for (const size_t t : jumpsOut_) {
            MeetAt(landIn_[t]);
            ++landIn_[t].count;
        }
        jumpsOut_.clear();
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

void Emitter::EmitFromRun() {
    fromRun_ = a_.Size();
    a_.B({0x48, 0x83, 0xEC, 0x30});   // sub rsp, 48: where the prologue's six pushes would be
    // The record holds what the unit does not write (see BeforeLink); what it writes is
    // stored at every way out.
    const uint32_t kept = ~regs_.written & 0xFF;
    if (kept != 0) {
        a_.B({0x48, 0x8B, 0x07});   // mov rax, [rdi + r]
        for (int g = 0; g < 8; ++g) {
            if (!(kept >> g & 1)) continue;
            a_.Rex(false, G(g), 0, RAX);
            a_.B(0x89);
            a_.B(static_cast<uint8_t>(0x40 | (G(g) & 7) << 3 | RAX));
            a_.B(static_cast<uint8_t>(4 * g));
        }
    }
    a_.B({0x48, 0x8B, 0xAF});   // mov rbp, [rdi + map]
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, map)));
    a_.B({0x31, 0xDB});         // xor ebx, ebx
    a_.Bind(a_.Jmp32(), body_);
    // Back to the run: the registers and the count stay in host registers for it to take.
    if (toRun_.empty()) return;
    for (const size_t j : toRun_) a_.Bind(j, a_.Size());
    a_.B({0x83, 0xC8, 0xFF});   // or eax, -1: kBackToRun
    static_assert(kBackToRun == 0xFFFFFFFF);
    a_.B({0x48, 0x83, 0xC4, 0x30});   // add rsp, 48
    a_.B(0xC3);
}

std::vector<uint8_t> Emitter::Emit() {
    for (size_t k = 0; k < ins_.size(); ++k) at_[ins_[k].addr] = k;
    regs_ = RegistersUsed(ins_);
    // Prologue: the host's callee-saved registers, then the guest state.
    a_.B({0x53, 0x55, 0x41, 0x54, 0x41, 0x55, 0x41, 0x56, 0x41, 0x57});
    LoadGuest();
    a_.B({0x48, 0x8B, 0xAF});   // mov rbp, [rdi + map]
    a_.D32(static_cast<uint32_t>(offsetof(UnitState, map)));
    a_.B({0x31, 0xDB});         // xor ebx, ebx
    // Where units that go on in this one come in: the guest state is in place, the flags
    // in the record.
    body_ = a_.Size();
    // The instructions in address order, as at_ holds them: a unit reads each address once.
    // (Sorted, where some address held two.)
    std::vector<size_t> order;
    order.reserve(ins_.size());
    for (const auto& [addr, k] : at_) order.push_back(k);
    if (order.size() != ins_.size()) {
        order.resize(ins_.size());
        for (size_t k = 0; k < order.size(); ++k) order[k] = k;
        std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return ins_[x].addr < ins_[y].addr; });
    }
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
            for (const uint32_t site : i.returnsTo) land(site);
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
    landIn_.assign(ins_.size(), {});
    spoiled_ = inLoop_;
    jumpsOut_.clear();
    for (const KeptLoop& loop : loops_) {
        for (size_t k = 0; k < ins_.size(); ++k) {
            if (!loop.in[k]) continue;
            const Ins& i = ins_[k];
            auto leaveTo = [&](uint32_t addr) {
                if (const auto it = at_.find(addr); it != at_.end() && !loop.in[it->second])
                    landing[it->second] = spoiled_[it->second] = true;
            };
            if (!i.ends) leaveTo(i.addr + i.len);
            if (i.hasTarget) leaveTo(i.target);
            // A store to a kept location may leave for the instruction after it.
            if (i.keptSlot >= 0 && i.op.kind == OpKind::Fstp) {
                if (const auto it = at_.find(i.addr + i.len); it != at_.end())
                    landing[it->second] = spoiled_[it->second] = true;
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
    EmitFromRun();
    for (const LabelJump& j : labelJumps_) a_.Bind(j.rel, j.kept ? ins_[j.k].keptLabel : ins_[j.k].label);
    return a_.Bytes();
}

}  // namespace machine::translation
