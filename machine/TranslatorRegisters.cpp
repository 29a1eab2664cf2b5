// machine/TranslatorRegisters.cpp
// The guest registers a unit's code may read and may write. Its entry loads from the machine
// only the ones it may read or write, and its ways out store back only the ones it may have
// written: the machine's registers hold the others all along.
#include "machine/TranslatorUnit.h"

namespace machine::translation {
namespace {

constexpr uint32_t kAll = 0xFF;

uint32_t Bit(uint8_t reg) { return reg < 8 ? 1u << reg : 0; }
uint32_t Address(const Op& op) { return Bit(op.base) | Bit(op.index); }

// What an instruction the unit runs may read and write; unknown kinds take all of them.
UnitRegisters Used(const Ins& i) {
    // The unit leaves before an instruction it does not run.
    if (i.form == Form::Interpret) return {0, 0};
    const Op& op = i.op;
    constexpr uint32_t esp = 1u << ESP, ebp = 1u << EBP;
    // Calls reach system functions through their fast forms compiled in place, which read
    // EAX, ESP, EBP, ESI and EDI and change EAX and ESP; a function's direct form or host
    // code goes through the machine's registers, and the unit loads back what it may have
    // changed. ECX and EDX are the guest's scratch registers over a call: taken as changed.
    constexpr uint32_t callReads = 1u << EAX | esp | ebp | 1u << ESI | 1u << EDI;
    constexpr uint32_t callWrites = 1u << EAX | 1u << ECX | 1u << EDX | esp;
    // The r/m register, of the forms that name one.
    bool rmReg = false;
    switch (op.kind) {
    case OpKind::MovRR: case OpKind::MovR16R: case OpKind::MovzxRR16: case OpKind::MovsxRR16: case OpKind::MovzxRR8:
    case OpKind::AddRR: case OpKind::SubRR: case OpKind::CmpRR:
        rmReg = true;
        break;
    default:
        break;
    }
    const uint32_t operands = Address(op) | Bit(op.reg) | (rmReg ? Bit(op.rm) : 0);
    switch (op.kind) {
    case OpKind::MovRM: case OpKind::MovRI: case OpKind::MovzxRM16: case OpKind::MovsxRM16:
    case OpKind::MovzxRM8: case OpKind::Lea:
    case OpKind::MovRR: case OpKind::MovzxRR16: case OpKind::MovsxRR16: case OpKind::MovzxRR8:
    case OpKind::AddRR: case OpKind::AddRM: case OpKind::AddRI:
    case OpKind::SubRR: case OpKind::SubRM: case OpKind::SubRI:
    case OpKind::NegR: case OpKind::ShlRI: case OpKind::DecR16: case OpKind::SetccR8: case OpKind::MovR16R:
        return {operands, RegistersWritten(op) | Bit(op.reg) | (rmReg ? Bit(op.rm) : 0)};
    case OpKind::MovMR: case OpKind::MovMI: case OpKind::MovM16R:
    case OpKind::AddMI: case OpKind::SubMI: case OpKind::NegM: case OpKind::ShlMI: case OpKind::DecM16:
    case OpKind::CmpRR: case OpKind::CmpRM: case OpKind::CmpMR: case OpKind::CmpRI: case OpKind::CmpMI:
    case OpKind::SetccM8: case OpKind::JmpR: case OpKind::JmpM:
        return {operands, 0};
    // The reg field of these is part of the opcode.
    case OpKind::JmpRel: case OpKind::Jcc: case OpKind::Wait:
    case OpKind::Fld: case OpKind::Fild: case OpKind::Fstp: case OpKind::FcompM: case OpKind::FicompM:
    case OpKind::FaddM: case OpKind::FmulM: case OpKind::FsubM: case OpKind::FdivM:
    case OpKind::FiaddM: case OpKind::FimulM: case OpKind::FisubM: case OpKind::FidivM:
    case OpKind::Fchs: case OpKind::FstpSt:
        return {Address(op), 0};
    case OpKind::Sahf: return {1u << EAX, 0};
    case OpKind::PushR: return {Bit(op.reg) | esp, esp};
    case OpKind::PushI: return {esp, esp};
    case OpKind::PushM: return {Address(op) | esp, esp};
    case OpKind::PopR: case OpKind::CallPop: return {esp, Bit(op.reg) | esp};
    case OpKind::Ret: return {esp, esp};
    case OpKind::Leave: case OpKind::Enter: return {esp | ebp, esp | ebp};
    case OpKind::CallRel: return {callReads, callWrites};
    case OpKind::CallR: return {operands | callReads, callWrites};
    case OpKind::CallM: return {Address(op) | callReads, callWrites};
    default:
        return {kAll, kAll};
    }
}

}  // namespace

UnitRegisters RegistersUsed(const std::vector<Ins>& ins) {
    UnitRegisters used{0, 0};
    for (const Ins& i : ins) {
        UnitRegisters one = Used(i);
        // The compare's flags sequence pushes EAX and pops it back: the slot below ESP keeps it.
        if (i.form == Form::CompareFlags) one.read |= 1u << EAX | 1u << ESP;
        used.read |= one.read;
        used.written |= one.written;
    }
    // A way out stores what the unit may have written, on every path: whatever path reaches
    // it, the host register must hold the guest's value, so the entry loads it too.
    used.read |= used.written;
    return used;
}

}  // namespace machine::translation
