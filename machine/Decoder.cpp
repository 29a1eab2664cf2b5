// machine/Decoder.cpp
#include "machine/Decoder.h"

#include <cstring>
#include <initializer_list>
#include <utility>

namespace machine {
namespace {

// Turns 32-bit x86 machine code into Op records and folds short sequences of known shape into one
// op. Reader walks the bytes, DecodeBody picks the kind and fills the operands, and Decode adds
// the length and a masked copy of the bytes as guard. DecodeFused starts from one decoded op and
// tries the entry stub, an x87 run, an integer run and at last a pair through Fuse. An encoding
// that is not handled becomes OpKind::Bad with length 0, which also ends any sequence being
// gathered. Bytes past an instruction's end are read too, so they must be readable.
struct Reader {
    const uint8_t* p;
    int at = 0;
    GUEST_CODE_READ uint8_t U8() { return p[at++]; }
    GUEST_CODE_READ int8_t S8() { return static_cast<int8_t>(p[at++]); }
    GUEST_CODE_READ uint16_t U16() {
        uint16_t v = static_cast<uint16_t>(p[at] | p[at + 1] << 8);
        at += 2;
        return v;
    }
    GUEST_CODE_READ uint32_t U32() {
        uint32_t v;
        // memcpy copes with an unaligned address; the value is right on a little-endian host, as
        // x86 code stores its numbers low byte first.
        std::memcpy(&v, p + at, 4);
        at += 4;
        return v;
    }
};

// Reads a ModRM byte with its SIB and displacement. Answers true when it names memory
// (the address parts go into op), false when it names the register op.rm.
GUEST_CODE_READ bool ModRM(Reader& r, Op& op) {
    // The byte holds mod (2 bits), reg (3) and rm (3): 0x45 is 01 000 101, so mod 1, reg 0, rm 5,
    // which is EBP plus a signed 8-bit displacement. reg is stored before the register form
    // returns because callers use it either way, as a register or as the digit that selects the
    // operation.
    const uint8_t m = r.U8();
    const int mod = m >> 6;
    op.reg = (m >> 3) & 7;
    const int rm = m & 7;
    if (mod == 3) {
        op.rm = static_cast<uint8_t>(rm);
        return false;
    }
    op.base = kNoReg;
    op.index = kNoReg;
    op.scale = 0;
    // rm 4 does not mean ESP here: a SIB byte follows and names the base and index.
    if (rm == 4) {
        const uint8_t sib = r.U8();
        op.scale = sib >> 6;
        const int index = (sib >> 3) & 7;
        const int base = sib & 7;
        // Index 4 means no index, as ESP cannot be one.
        if (index != 4) op.index = static_cast<uint8_t>(index);
        // Base 5 with mod 0 is a bare 32-bit displacement without a base; with mod 1 or 2 it is
        // EBP.
        if (base == 5 && mod == 0) {
            op.disp = static_cast<int32_t>(r.U32());
        } else {
            op.base = static_cast<uint8_t>(base);
        }
    } else if (rm == 5 && mod == 0) {
        // An absolute address: base and index stay kNoReg and the displacement is the whole
        // address.
        op.disp = static_cast<int32_t>(r.U32());
        return true;
    } else {
        op.base = static_cast<uint8_t>(rm);
    }
    if (mod == 1) op.disp = r.S8();
    if (mod == 2) op.disp = static_cast<int32_t>(r.U32());
    return true;
}

// Looks at the reg field without moving the reader, so ModRM can still read the same byte.
uint8_t PeekReg(const uint8_t* p) { return (p[0] >> 3) & 7; }

// x87 memory forms: DC (m64 real) and DA (m32 integer) by ModRM reg field.
OpKind X87Arith(bool integer, int digit) {
    // Indexed by the reg digit; digits 2, 5 and 7 (compare without pop, reversed subtract,
    // reversed divide) are not handled.
    static constexpr OpKind real[8] = {OpKind::FaddM, OpKind::FmulM, OpKind::Bad, OpKind::FcompM,
                                       OpKind::FsubM, OpKind::Bad,   OpKind::FdivM, OpKind::Bad};
    static constexpr OpKind intg[8] = {OpKind::FiaddM, OpKind::FimulM, OpKind::Bad, OpKind::FicompM,
                                       OpKind::FisubM, OpKind::Bad,    OpKind::FidivM, OpKind::Bad};
    return integer ? intg[digit] : real[digit];
}

// Returns the kind and leaves the reader just past the instruction, so its position is the length.
// One-operand register forms move op.rm into op.reg, so the operand is found there. On Bad, op may
// be half filled and the reader may stand anywhere.
GUEST_CODE_READ OpKind DecodeBody(Reader& r, Op& op) {
    const uint32_t start = op.addr;
    uint8_t b = r.U8();
    bool opsize16 = false;
    if (b == 0x66) {
        opsize16 = true;
        b = r.U8();
    }
    // Branch offsets count from the end of the instruction, so the offset must be read before rel
    // is called. A two-byte jump at 0x1000 with offset -2 gives 0x1000 + 2 - 2 = 0x1000, a jump to
    // itself. The sum wraps at 32 bits.
    auto rel = [&](int32_t offset) { return start + static_cast<uint32_t>(r.at) + static_cast<uint32_t>(offset); };
    // Behind the 0x66 prefix just two opcodes are accepted; others are Bad and never fall through
    // to the 32-bit cases below.
    if (opsize16) {
        switch (b) {
        case 0x89: return ModRM(r, op) ? OpKind::MovM16R : OpKind::MovR16R;
        case 0xFF:
            if (PeekReg(r.p + r.at) != 1) return OpKind::Bad;
            if (ModRM(r, op)) return OpKind::DecM16;
            op.reg = op.rm;
            return OpKind::DecR16;
        default: return OpKind::Bad;
        }
    }
    if (b >= 0x50 && b <= 0x57) { op.reg = b & 7; return OpKind::PushR; }
    if (b >= 0x58 && b <= 0x5F) { op.reg = b & 7; return OpKind::PopR; }
    if (b >= 0xB8 && b <= 0xBF) { op.reg = b & 7; op.imm = r.U32(); return OpKind::MovRI; }
    if (b >= 0x70 && b <= 0x7F) {
        op.cc = b & 15;
        const int8_t d = r.S8();
        op.imm = rel(d);
        return OpKind::Jcc;
    }
    switch (b) {
    case 0x03: return ModRM(r, op) ? OpKind::AddRM : OpKind::AddRR;
    case 0x2B: return ModRM(r, op) ? OpKind::SubRM : OpKind::SubRR;
    case 0x3B: return ModRM(r, op) ? OpKind::CmpRM : OpKind::CmpRR;
    case 0x39:
        if (ModRM(r, op)) return OpKind::CmpMR;
        std::swap(op.reg, op.rm);   // cmp r/m, reg with both registers: a = r/m
        return OpKind::CmpRR;
    case 0x05: op.reg = EAX; op.imm = r.U32(); return OpKind::AddRI;
    case 0x81:
    case 0x83: {
        const bool wide = b == 0x81;
        const bool mem = ModRM(r, op);
        // The digit is saved before op.reg is reused for the operand. ModRM has to run before the
        // immediate is read, as the displacement comes first in the code.
        const int digit = op.reg;
        // 0x83 carries one sign-extended byte: 0xFF becomes 0xFFFFFFFF, the same as -1 written in
        // full with 0x81.
        op.imm = wide ? r.U32() : static_cast<uint32_t>(static_cast<int32_t>(r.S8()));
        if (!mem) op.reg = op.rm;
        switch (digit) {
        case 0: return mem ? OpKind::AddMI : OpKind::AddRI;
        case 5: return mem ? OpKind::SubMI : OpKind::SubRI;
        case 7: return mem ? OpKind::CmpMI : OpKind::CmpRI;
        default: return OpKind::Bad;
        }
    }
    case 0x89:
        if (ModRM(r, op)) return OpKind::MovMR;
        std::swap(op.reg, op.rm);   // mov r/m, reg: destination is r/m
        return OpKind::MovRR;
    case 0x8B: return ModRM(r, op) ? OpKind::MovRM : OpKind::MovRR;
    case 0x8D: return ModRM(r, op) ? OpKind::Lea : OpKind::Bad;
    case 0xC7: {
        const bool mem = ModRM(r, op);
        if (op.reg != 0) return OpKind::Bad;
        op.imm = r.U32();
        if (mem) return OpKind::MovMI;
        op.reg = op.rm;
        return OpKind::MovRI;
    }
    case 0xC1: {
        const bool mem = ModRM(r, op);
        if (op.reg != 4) return OpKind::Bad;
        // The processor uses the low five bits of the count, so 33 shifts by 1.
        op.imm = r.U8() & 31;
        if (mem) return OpKind::ShlMI;
        op.reg = op.rm;
        return OpKind::ShlRI;
    }
    case 0xF7: {
        const bool mem = ModRM(r, op);
        if (op.reg != 3) return OpKind::Bad;
        if (mem) return OpKind::NegM;
        op.reg = op.rm;
        return OpKind::NegR;
    }
    case 0xFF: {
        const bool mem = ModRM(r, op);
        const int digit = op.reg;
        if (!mem) op.reg = op.rm;
        switch (digit) {
        case 2: return mem ? OpKind::CallM : OpKind::CallR;
        case 4: return mem ? OpKind::JmpM : OpKind::JmpR;
        case 6: return mem ? OpKind::PushM : OpKind::PushR;
        default: return OpKind::Bad;
        }
    }
    case 0x68: op.imm = r.U32(); return OpKind::PushI;
    case 0xE8: { const int32_t d = static_cast<int32_t>(r.U32()); op.imm = rel(d); return OpKind::CallRel; }
    case 0xE9: { const int32_t d = static_cast<int32_t>(r.U32()); op.imm = rel(d); return OpKind::JmpRel; }
    case 0xEB: { const int8_t d = r.S8(); op.imm = rel(d); return OpKind::JmpRel; }
    case 0xE2: { const int8_t d = r.S8(); op.imm = rel(d); return OpKind::Loop; }
    case 0xC3: return OpKind::Ret;
    case 0xC9: return OpKind::Leave;
    case 0xC8:
        op.imm = r.U16();
        op.imm2 = r.U8();
        // Only nesting level 0 is handled, which also leaves imm2 at 0 in an accepted Enter; Fuse
        // reads a nonzero imm2 as an instruction count.
        return op.imm2 == 0 ? OpKind::Enter : OpKind::Bad;
    case 0x9E: return OpKind::Sahf;
    case 0x9B: return OpKind::Wait;
    case 0x0F: {
        const uint8_t b2 = r.U8();
        if (b2 >= 0x80 && b2 <= 0x8F) {
            // The low four bits are the condition, numbered as in the short 0x70 to 0x7F jumps.
            op.cc = b2 & 15;
            const int32_t d = static_cast<int32_t>(r.U32());
            op.imm = rel(d);
            return OpKind::Jcc;
        }
        if (b2 >= 0x90 && b2 <= 0x9F) {
            op.cc = b2 & 15;
            const bool mem = ModRM(r, op);
            if (op.reg != 0) return OpKind::Bad;
            if (mem) return OpKind::SetccM8;
            op.reg = op.rm;
            return OpKind::SetccR8;
        }
        switch (b2) {
        case 0xB7: return ModRM(r, op) ? OpKind::MovzxRM16 : OpKind::MovzxRR16;
        case 0xBF: return ModRM(r, op) ? OpKind::MovsxRM16 : OpKind::MovsxRR16;
        case 0xB6: return ModRM(r, op) ? OpKind::MovzxRM8 : OpKind::MovzxRR8;
        default: return OpKind::Bad;
        }
    }
    case 0xD9: {
        const uint8_t m = r.U8();
        if (m == 0xE0) return OpKind::Fchs;
        if (m == 0xE4) return OpKind::Ftst;
        return OpKind::Bad;
    }
    case 0xDD: {
        // 0xD8 to 0xDF name a stack register instead of memory; its number, 0 to 7, travels in
        // op.cc.
        if ((r.p[r.at] & 0xF8) == 0xD8) { op.cc = r.U8() & 7; return OpKind::FstpSt; }
        if (!ModRM(r, op)) return OpKind::Bad;
        if (op.reg == 0) return OpKind::Fld;
        if (op.reg == 3) return OpKind::Fstp;
        return OpKind::Bad;
    }
    case 0xDB:
        if (!ModRM(r, op)) return OpKind::Bad;
        if (op.reg == 0) return OpKind::Fild;
        if (op.reg == 3) return OpKind::Fistp;
        return OpKind::Bad;
    case 0xDC:
    case 0xDA:
        if (!ModRM(r, op)) return OpKind::Bad;
        return X87Arith(b == 0xDA, op.reg);
    case 0xDF:
        if (r.U8() == 0xE0) return OpKind::FnstswAx;
        return OpKind::Bad;
    default: return OpKind::Bad;
    }
}

}  // namespace

namespace {

// Covers the low bytes of a word: 3 gives 0xFFFFFF. Eight is handled apart because shifting a
// 64-bit value by 64 is undefined.
uint64_t MaskOf(int bytes) { return bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1; }

// Joins op (already decoded, `op.len` bytes) with the instructions that follow it when they
// make one of the fused pairs. Every effect of the pair is kept by the fused op.
GUEST_CODE_READ void Fuse(const uint8_t* code, Op& op) {
    Op second;
    if (Decode(code + op.len, op.addr + op.len, second) == 0) return;
    // Folds setcc with its movzx first, so that a cmp before them can take all three as one op.
    if (second.kind == OpKind::SetccR8) Fuse(code + op.len, second);
    int total = op.len + second.len;
    // A fused second op carries its own count in imm2, a plain one has 0 and counts as 1: cmp,
    // setcc and movzx give 1 + 2 = 3.
    int instructions = 1 + (second.imm2 ? static_cast<int>(second.imm2) : 1);
    OpKind fused = OpKind::Bad;
    switch (op.kind) {
    case OpKind::SetccR8:
        // The movzx must widen the very byte that setcc wrote. The byte register and the
        // destination get fields of their own, since a cmp fused in front still needs reg and rm
        // for its operands.
        if (second.kind == OpKind::MovzxRR8 && second.rm == op.reg) {
            fused = OpKind::SetccMovzx;
            op.r8 = op.reg;
            op.dst = second.reg;
        }
        break;
    case OpKind::CmpRR:
        if (second.kind == OpKind::Jcc) {
            fused = OpKind::CmpRRJcc;
            op.cc = second.cc;
            op.imm = second.imm;
        } else if (second.kind == OpKind::SetccMovzx) {
            fused = OpKind::CmpRRSetcc;
            op.cc = second.cc;
            op.r8 = second.r8;
            op.dst = second.dst;
        }
        break;
    case OpKind::CmpRI:
        if (second.kind == OpKind::Jcc) {
            fused = OpKind::CmpRIJcc;
            // imm is about to hold the branch target, so the compared constant moves to disp,
            // which a register compare leaves free.
            op.disp = static_cast<int32_t>(op.imm);
            op.cc = second.cc;
            op.imm = second.imm;
        }
        break;
    case OpKind::DecM16:
        if (second.kind == OpKind::Jcc) {
            // Conditions 8 and 9 test only the sign flag; they get their own kind when the address
            // has no index register.
            fused = (second.cc >> 1) == 4 && op.index == kNoReg ? OpKind::DecM16Sign : OpKind::DecM16Jcc;
            op.cc = second.cc;
            op.imm = second.imm;
        }
        break;
    case OpKind::FcompM:
    case OpKind::FicompM: {
        static constexpr uint8_t kToFlags[] = {0x50, 0x9B, 0xDF, 0xE0, 0x9E, 0x58};
        // The tail is matched byte for byte, since second holds just its first instruction. Length
        // and count are therefore set here and not taken from second.
        if (std::memcmp(code + op.len, kToFlags, sizeof kToFlags) == 0) {
            fused = op.kind == OpKind::FcompM ? OpKind::FcompFlags : OpKind::FicompFlags;
            total = op.len + static_cast<int>(sizeof kToFlags);
            instructions = 6;
        }
        break;
    }
    default:
        break;
    }
    // Two 8-byte guards cover at most 16 bytes; a longer pair stays as separate ops.
    if (fused == OpKind::Bad || total > 16) return;
    op.kind = fused;
    op.imm2 = static_cast<uint32_t>(instructions);
    op.len = static_cast<uint8_t>(total);
    op.mask = MaskOf(total);
    std::memcpy(&op.guard, code, 8);
    op.guard &= op.mask;
    // A 6-byte cmp with a 6-byte jcc makes 12 bytes: the first guard takes 8 and mask2 is
    // 0xFFFFFFFF for the other 4.
    if (total > 8) {
        op.mask2 = MaskOf(total - 8);
        std::memcpy(&op.guard2, code + 8, 8);
        op.guard2 &= op.mask2;
    }
}

}  // namespace

// Decodes one instruction at code, with addr as its guest address for branch targets, and returns
// its length or 0 when it is Bad. op is cleared first, so nothing of an earlier decode stays in
// it.
GUEST_CODE_READ int Decode(const uint8_t* code, uint32_t addr, Op& op) {
    op = Op{};
    op.addr = addr;
    Reader r{code};
    OpKind kind = DecodeBody(r, op);
    if (r.at > kMaxInstruction) kind = OpKind::Bad;
    op.kind = kind;
    // Eight bytes are copied whatever the length, and those past the instruction are masked off
    // below. For a 5-byte instruction the mask is 0xFFFFFFFFFF, so a change in the sixth byte does
    // not matter to the guard.
    std::memcpy(&op.guard, code, 8);
    op.fetch = code;
    if (kind == OpKind::Bad) {
        op.len = 0;
        op.mask = ~uint64_t{0};   // decoded again when any of these bytes changes
        return 0;
    }
    op.len = static_cast<uint8_t>(r.at);
    op.mask = MaskOf(op.len);
    op.guard &= op.mask;
    return op.len;
}

namespace {

// The operations allowed between the load and the store of an x87 run. The popping compares are
// left out: they end the attempt, and Fuse can still join them with the bytes that follow.
bool X87Arithmetic(OpKind k) {
    switch (k) {
    case OpKind::FaddM: case OpKind::FmulM: case OpKind::FsubM: case OpKind::FdivM:
    case OpKind::FiaddM: case OpKind::FimulM: case OpKind::FisubM: case OpKind::FidivM:
    case OpKind::Fchs:
        return true;
    default:
        return false;
    }
}

// Loads have no step of their own and come out as Other; the kind stored beside the step still
// tells fld from fild.
X87Step StepOf(OpKind k) {
    switch (k) {
    case OpKind::FaddM: return X87Step::Add;
    case OpKind::FmulM: return X87Step::Mul;
    case OpKind::FsubM: return X87Step::Sub;
    case OpKind::FdivM: return X87Step::Div;
    case OpKind::FiaddM: return X87Step::IAdd;
    case OpKind::FimulM: return X87Step::IMul;
    case OpKind::FisubM: return X87Step::ISub;
    case OpKind::FidivM: return X87Step::IDiv;
    case OpKind::Fchs: return X87Step::Chs;
    case OpKind::Fstp: return X87Step::Store;
    default: return X87Step::Other;
    }
}

// op is a fld or fild: gathers the run up to its fstp, when there is one.
GUEST_CODE_READ bool GatherX87Run(const uint8_t* code, Op& op, X87Run& run) {
    // op is changed only once the whole run has been accepted, so after a false the caller still
    // has the single load. run may be partly filled then and must not be used.
    run = X87Run{};
    int at = 0;
    Op cur = op;
    for (;;) {
        // Checked before each store, so ops cannot overflow; a run that has not reached its fstp
        // by then is refused, not cut short.
        if (run.count == X87Run::kMaxOps) return false;
        uint8_t step = static_cast<uint8_t>(StepOf(cur.kind));
        // An address without an index register gets the step's plain variant; fchs has no address
        // and keeps its basic step.
        if (cur.index == kNoReg && cur.kind != OpKind::Fchs) step += kX87Plain;
        // Each entry keeps its offset from the start of the run: a load, an add and a store of 3
        // bytes each sit at 0, 3 and 6, with count 3 and len 9.
        run.ops[run.count++] = {cur.kind, cur.base, cur.index, cur.scale, static_cast<uint8_t>(at), step, cur.disp};
        at += cur.len;
        if (cur.kind == OpKind::Fstp) break;
        if (Decode(code + at, op.addr + static_cast<uint32_t>(at), cur) == 0) return false;
        if (!X87Arithmetic(cur.kind) && cur.kind != OpKind::Fstp) return false;
    }
    if (run.count < 2 || at > static_cast<int>(sizeof run.bytes)) return false;
    run.len = static_cast<uint8_t>(at);
    // The guard in op still covers just the first instruction; this copy holds the bytes of the
    // whole run.
    std::memcpy(run.bytes, code, static_cast<size_t>(at));
    op.kind = OpKind::X87Run;
    op.len = run.len;
    op.imm2 = run.count;
    return true;
}

// The instructions an integer run is made of: no control flow, no stack, no x87.
bool IntMicroKind(OpKind k) {
    // Setcc and cmp belong here although they also start pairs: a run that fits no shape leaves op
    // as it was, and Fuse gets its turn.
    switch (k) {
    case OpKind::MovRR: case OpKind::MovRM: case OpKind::MovMR: case OpKind::MovRI: case OpKind::MovMI:
    case OpKind::MovM16R: case OpKind::MovR16R:
    case OpKind::MovzxRR16: case OpKind::MovzxRM16: case OpKind::MovsxRR16: case OpKind::MovsxRM16:
    case OpKind::MovzxRR8: case OpKind::MovzxRM8: case OpKind::Lea:
    case OpKind::AddRR: case OpKind::AddRM: case OpKind::AddRI: case OpKind::AddMI:
    case OpKind::SubRR: case OpKind::SubRM: case OpKind::SubRI: case OpKind::SubMI:
    case OpKind::CmpRR: case OpKind::CmpRM: case OpKind::CmpMR: case OpKind::CmpRI: case OpKind::CmpMI:
    case OpKind::NegR: case OpKind::ShlRI: case OpKind::SetccR8: case OpKind::Wait:
        return true;
    default:
        return false;
    }
}

// op is an instruction of the integer set: gathers the straight run it starts, with the
// jcc or jmp that ends it, and makes it one op when it has one of the run shapes.
GUEST_CODE_READ bool GatherIntRun(const uint8_t* code, Op& op, IntRun& run) {
    run = IntRun{};
    int at = 0;
    uint8_t cc = 0;
    uint32_t target = 0;
    Op cur = op;
    for (;;) {
        const int end = at + cur.len;
        // Keeps the run within kMaxBytes; what was gathered so far may still fit a shape.
        if (end > IntRun::kMaxBytes) break;
        if (IntMicroKind(cur.kind) && run.count < IntRun::kMaxOps) {
            run.ops[run.count++] = {cur.kind, cur.reg, cur.rm, cur.base, cur.index, cur.scale, cur.cc,
                                    static_cast<uint8_t>(at), static_cast<uint8_t>(end), cur.disp, cur.imm};
            at = end;
        } else {
            // Only a jcc or a direct jmp is taken in as the end of the run; another kind stops it
            // and stays outside.
            if (cur.kind == OpKind::Jcc || cur.kind == OpKind::JmpRel) {
                if (run.count < 2) return false;
                run.branch = cur.kind;
                cc = cur.cc;
                target = cur.imm;
                at = end;
            }
            break;
        }
        // Bytes that do not decode end the run without spoiling it.
        if (Decode(code + at, op.addr + static_cast<uint32_t>(at), cur) == 0) break;
    }
    // Compares only the first instructions of the run, so each shape has to deal with a longer one
    // itself.
    const auto kinds = [&](std::initializer_list<OpKind> want) {
        int k = 0;
        for (OpKind w : want) {
            if (k >= run.count || run.ops[k].kind != w) return false;
            ++k;
        }
        return true;
    };
    OpKind shape = OpKind::Bad;
    if (run.count >= 6 && run.branch == OpKind::Jcc &&
        kinds({OpKind::MovRM, OpKind::MovRM, OpKind::CmpRR, OpKind::SetccR8, OpKind::MovzxRR8, OpKind::CmpRI})) {
        // The shape is two loads, a compare of them, the result as a byte, the byte widened, and a
        // test of it before the jcc. The loads need different registers or the second would
        // overwrite the first, and each later step must use the register the one before it filled.
        // Byte registers 4 to 7 are the high halves AH to BH, hence the limit of 4.
        const IntMicro* u = run.ops;
        // The jcc follows the sixth instruction; the registers are the usual ones.
        if (run.count > 6 || u[0].reg == u[1].reg || u[2].reg != u[0].reg || u[2].rm != u[1].reg ||
            u[3].reg >= 4 || u[4].rm != u[3].reg || u[5].reg != u[4].reg) {
            return false;
        }
        shape = OpKind::RunCompare;
    } else if (run.count >= 3 && run.ops[0].kind == OpKind::MovRM &&
               (run.ops[1].kind == OpKind::AddRI || run.ops[1].kind == OpKind::SubRI) && run.ops[2].kind == OpKind::MovMR) {
        const IntMicro* u = run.ops;
        // Load, change and store must all go through one register. The two addresses are not
        // compared, so the store may go elsewhere than the load.
        if (u[1].reg != u[0].reg || u[2].reg != u[0].reg) return false;
        if (run.count > 3) {   // the update ends here: any branch after it is its own op
            run.count = 3;
            run.branch = OpKind::Bad;
            // Steps back to the end of the store, so decoding goes on with the instruction after
            // it.
            at = run.ops[2].end;
        }
        shape = OpKind::RunUpdate;
    }
    if (shape == OpKind::Bad) return false;
    run.plain = true;
    for (int k = 0; k < run.count; ++k) run.plain &= run.ops[k].index == kNoReg;
    run.len = static_cast<uint8_t>(at);
    // Rounds up to whole 8-byte words: 9 bytes take (9 + 7) / 8 = 2 words.
    run.words = static_cast<uint8_t>((at + 7) / 8);
    // Copies whole words, up to 7 bytes more than the run. The last word is then masked: for 9
    // bytes lastMask is MaskOf(1) = 0xFF.
    std::memcpy(run.bytes, code, static_cast<size_t>(run.words) * 8);
    run.lastMask = MaskOf(at - 8 * (run.words - 1));
    run.bytes[run.words - 1] &= run.lastMask;
    // The op's own guard covers the first word; the run checks the rest.
    if (run.plain) shape = shape == OpKind::RunCompare ? OpKind::RunComparePlain : OpKind::RunUpdatePlain;
    op.kind = shape;
    op.cc = cc;
    op.imm = target;
    op.len = run.len;
    // The closing branch counts too: a compare run is 6 + 1 = 7 instructions.
    op.imm2 = static_cast<uint32_t>(run.count + (run.branch != OpKind::Bad ? 1 : 0));
    op.mask = MaskOf(at);
    std::memcpy(&op.guard, code, 8);
    op.guard &= op.mask;
    return true;
}

}  // namespace

// Returns the bytes covered by op, or 0 when the first instruction is Bad. run is meaningful only
// when op.kind is X87Run, and irun only for the four integer run kinds; after other results they
// may hold leftovers of a refused attempt.
GUEST_CODE_READ int DecodeFused(const uint8_t* code, uint32_t addr, Op& op, X87Run& run, IntRun& irun) {
    if (Decode(code, addr, op) == 0) return 0;
    if (IsEntryStub(code)) {
        op.kind = OpKind::EntryStub;
        op.len = sizeof kEntryStub;
        op.imm2 = kEntryStubInstructions;
        op.mask = ~uint64_t{0};
        std::memcpy(&op.guard, code, 8);
        return op.len;
    }
    if ((op.kind == OpKind::Fld || op.kind == OpKind::Fild) && GatherX87Run(code, op, run)) return op.len;
    // Runs are tried before pairs because they cover more instructions at once; each attempt that
    // fails leaves op as Decode made it.
    if (IntMicroKind(op.kind) && GatherIntRun(code, op, irun)) return op.len;
    Fuse(code, op);
    return op.len;
}

}  // namespace machine
