// machine/TranslatorFlags.cpp
// The guest flags in translated code: which instructions read and write them, and where they
// are kept between the host flags and the state record.
#include "machine/TranslatorUnit.h"

#include <cstddef>

namespace machine::translation {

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

void Emitter::StoreFlags() {
    if (!fHost_ || fMem_) return;
    FlagsToRecord(raxFree_);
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

}  // namespace machine::translation
