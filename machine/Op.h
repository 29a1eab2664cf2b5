// machine/Op.h
#pragma once
// One decoded instruction of block code: what the run loop executes. Decoded once per
// code address and kept in the machine's cache; `guard` and `mask` hold the instruction's
// bytes so that a reused code address is noticed and decoded again.
#include <cstdint>

namespace machine {

class Unit;

// Register numbers as x86 encodes them; kNoReg reads as 0 in address arithmetic.
enum Reg : uint8_t { EAX, ECX, EDX, EBX, ESP, EBP, ESI, EDI, kNoReg };

enum class OpKind : uint8_t {
    Bad,          // not in the vocabulary: a run-time error when reached
    Host,         // a host-call address: the machine calls the bound C++ function
    Exit,         // the return address of an entry from the host
    MovRR, MovRM, MovMR, MovRI, MovMI,
    MovM16R, MovR16R,
    MovzxRR16, MovzxRM16, MovsxRR16, MovsxRM16, MovzxRR8, MovzxRM8,
    Lea,
    AddRR, AddRM, AddRI, AddMI,
    SubRR, SubRM, SubRI, SubMI,
    CmpRR, CmpRM, CmpMR, CmpRI, CmpMI,
    NegR, NegM, ShlRI, ShlMI, DecR16, DecM16,
    PushR, PushI, PushM, PopR,
    CallRel, CallR, CallM, Ret, Leave, Enter,
    JmpRel, JmpR, JmpM, Jcc, Loop,
    SetccR8, SetccM8, Sahf, Wait,
    Fld, Fstp, Fild, Fistp,
    FaddM, FmulM, FsubM, FdivM, FcompM,
    FiaddM, FimulM, FisubM, FidivM, FicompM,
    Fchs, Ftst, FstpSt, FnstswAx,
    // Fused pairs of the templates, decoded as one op (their effects are all kept).
    SetccMovzx,   // setcc r8; movzx r32, r8 (templates 53-58)
    CmpRRSetcc,   // cmp r, r; setcc r8; movzx r32, r8
    CmpRRJcc,     // cmp r, r; jcc
    CmpRIJcc,     // cmp r, imm; jcc (the immediate in disp)
    DecM16Jcc,    // dec word [m]; jcc (template 60)
    FcompFlags,   // fcomp m64; push eax; wait; fnstsw ax; sahf; pop eax (template 72)
    FicompFlags,  // the same with ficomp m32 (template 73)
    X87Run,       // fld/fild m; arithmetic with memory operands; fstp m (see X87Run)
    // Runs of integer instructions the code generator emits, described in an IntRun:
    RunCompare,   // mov r, m; mov r, m; cmp r, r; setcc r8; movzx r, r8; cmp r, imm; jcc
    RunUpdate,    // mov r, m; add/sub r, imm; mov m, r; optionally jmp or jcc
    // The same runs when no memory operand has an index register (IntRun::plain): the
    // machine leaves the index arithmetic out of their code altogether.
    RunComparePlain,
    RunUpdatePlain,
    // dec word [base + disp]; js or jns: the abort countdown of every loop (template 60),
    // the jump decided by the sign alone.
    DecM16Sign,
    // The entry stub every block's code begins with (kEntryStub): twelve instructions that
    // load ESI, EDI and the message from the stack and jump through the handler table.
    EntryStub,
    // call over a few bytes to a pop r, the two as one: the compiler's way to the
    // address of a constant kept in its code. Made by the translator alone; imm: that address.
    CallPop,
};

// The steps of an x87 run after its load; a step whose memory operand has no index
// register is numbered kX87Plain higher, so that the machine leaves out the index.
enum class X87Step : uint8_t { Add, Mul, Sub, Div, IAdd, IMul, ISub, IDiv, Chs, Store, Other };
constexpr uint8_t kX87Plain = 10;

// A run of x87 instructions that pushes one value, works on it with memory operands and
// stores it back with fstp: run as one op, the value held in a host register throughout.
struct X87Micro {
    OpKind kind;
    uint8_t base, index, scale;
    uint8_t at;           // the instruction's offset from the run's start
    uint8_t step;         // X87Step, plus kX87Plain without an index register
    int32_t disp;
};
struct X87Run {
    static constexpr int kMaxOps = 8;
    uint8_t count = 0;
    uint8_t len = 0;
    X87Micro ops[kMaxOps];
    uint8_t bytes[64];    // the run's code, checked before every run
};

// A straight run of integer instructions (moves, arithmetic, compares, setcc), optionally
// ended by a jcc or jmp, run as one op when it has one of the shapes above.
struct IntMicro {
    OpKind kind;
    uint8_t reg, rm, base, index, scale, cc;
    uint8_t at, end;      // the instruction's bytes, as offsets from the run's start
    int32_t disp;
    uint32_t imm;
};
struct IntRun {
    static constexpr int kMaxOps = 12;
    // The run and the instruction decoded after it (16 bytes) stay within the 96 bytes known
    // to be readable at an op's address.
    static constexpr int kMaxBytes = 80;
    uint8_t count = 0;        // instructions before the branch
    uint8_t len = 0;
    uint8_t words = 0;        // 8-byte words the guard covers
    bool plain = false;       // no memory operand has an index register
    uint8_t taken = 0;        // comparison runs: bit b set when the jcc branches on a 0/1 value b
    OpKind branch = OpKind::Bad;   // Jcc, JmpRel, or Bad when the run falls through
    IntMicro ops[kMaxOps];
    uint64_t bytes[kMaxBytes / 8];  // the run's code, checked before every run
    uint64_t lastMask = 0;          // of the last guard word
    uint32_t delta = 0;             // update runs: what the add or sub adds (mod 2^32)
    bool subtracts = false;         // update runs: the sub form
};

struct alignas(64) Op {
    OpKind kind = OpKind::Bad;
    uint8_t len = 0;      // instruction bytes
    uint8_t reg = 0;      // the register operand (ModRM reg, or the opcode's low bits)
    uint8_t rm = 0;       // the r/m register when ModRM names a register
    uint8_t base = kNoReg, index = kNoReg, scale = 0;
    uint8_t cc = 0;       // condition code of Jcc/Setcc, x87 register of FstpSt
    uint8_t r8 = 0;       // fused ops: the setcc's byte register
    uint8_t dst = 0;      // fused ops: the movzx destination
    bool longer = false;  // the op's bytes go past what `guard` covers (see Machine::SameCode)
    uint8_t more = 0;     // fused ops: the instructions they stand for past the first
    uint32_t addr = 0;    // guest address of the instruction
    int32_t disp = 0;     // memory displacement
    uint32_t imm = 0;     // immediate; branch target address for relative branches
    uint32_t imm2 = 0;    // ENTER's nesting level; a fused op's instruction count
    // The machine's code epoch in which the bytes were last found unchanged: the bytes are
    // compared again only in a later epoch (see Machine).
    uint64_t seen = 0;
    const uint8_t* fetch = nullptr;   // where the guard is checked: the code, or zeros
    uint64_t guard = 0;   // the instruction's bytes, masked by `mask`
    uint64_t mask = 0;
    Op* next = nullptr;   // the following instruction, once linked
    Op* target = nullptr; // the branch target, once linked
    uint64_t guard2 = 0;  // fused ops: bytes 8-15, checked by the fused op itself
    uint64_t mask2 = 0;
    const X87Run* run = nullptr;
    const IntRun* irun = nullptr;
    Unit* unit = nullptr;   // the host code that starts here, once translated
    bool tried = false;     // translation was tried at this address
};

}  // namespace machine
