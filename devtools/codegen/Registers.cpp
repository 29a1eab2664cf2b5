// devtools/codegen/Registers.cpp
// The operand model: register records, the four physical registers, frame temporaries,
// spilling, saving around calls, and the patching of template operands.
#include "devtools/codegen/CodeGen.h"

#include "devtools/compiler/CodeEmitter.h"
#include "devtools/compiler/CompileError.h"
#include "devtools/compiler/Declarations.h"

#include <cstring>

namespace vorl {

namespace {

// Hands out operand records from a fixed pool and keeps three tables in step: the records, the
// owner of each physical register, and the frame slots. A request takes a free record first and
// then a register or slot for it; when no register is free, some other record is spilled and
// rewritten in place, so a caller's RegP stays valid while its kind changes underneath. releaseReg
// undoes both steps. Around conditional code, saveRegs moves live registers to the frame and
// restoreAREGTEMPs brings addresses back. The emission helpers at the end work on code offsets and
// fill in the operand fields of templates already emitted.
constexpr int16_t kErrNoAReg = 37, kErrNoDReg = 38, kErrNoTemp = 39;
// Register numbers 0 to 3 go unchanged into ModRM fields, where x86 reads them as EAX, ECX, EDX
// and EBX. EBP, the base of the temporaries, is therefore never handed out.
constexpr int kPhysRegs = 4;

regType allRegisters[kRegisterRecords];
// Last record handed out; the next search starts one past it. releaseReg moves it back so that low
// records are reused early.
int curRegister = -1;
int16_t usedDRegs[kPhysRegs];           // owning record per physical register, -1 free
struct StackSlot {
    int32_t offset;                     // negative while in use, its mirror while free
    int32_t size;
};
StackSlot stackRegs[kStackSlots];
// Highest slot created so far, -1 when there is none. Slots are only added or reused, so every
// index up to this one has a valid offset and size.
int maxRealReg = -1;
// Creation stamps: inside a conditionally run stretch only the records made there are
// reloaded after a call, so both paths leave the older records alike.
uint32_t gStamp[kRegisterRecords];
uint32_t gStampCounter = 0;
// Records stamped at or below this value are left in their temporaries by restoreAREGTEMPs.
uint32_t gRestoreFloor = 0;

void RegistersInternal(const char* text) { errorStr(0, text, nullptr); }

// Searches from just after the last record handed out to the end of the pool, then wraps round to
// the start. The record comes back zeroed, with a fresh stamp and form 0xFF; that mark keeps a
// second call from taking it while its kind still reads rkFree. The caller must replace both kind
// and form.
RegP NewRecord(int16_t error) {
    for (int pass = 0; pass < 2; ++pass) {
        const int from = pass == 0 ? curRegister + 1 : 0;
        const int to = pass == 0 ? kRegisterRecords : curRegister + 1;
        for (int i = from; i < to; ++i) {
            if (allRegisters[i].kind == rkFree && allRegisters[i].form != 0xFF) {
                curRegister = i;
                std::memset(&allRegisters[i], 0, sizeof(regType));
                allRegisters[i].index = i;
                allRegisters[i].form = 0xFF;   // taken, kind not yet set
                gStamp[i] = ++gStampCounter;
                return &allRegisters[i];
            }
        }
    }
    errorStr(error, nullptr, nullptr);
    return nullptr;
}

int FreePhys() {
    for (int r = 0; r < kPhysRegs; ++r)
        if (usedDRegs[r] < 0) return r;
    return -1;
}

// The slot's offset is already negative here because getStackReg returns it in use, so it serves
// directly as the displacement from EBP.
void MakeTemp(RegP r, int32_t size) {
    const int s = getStackReg(size);
    r->kind = rkTemp;
    r->form = 1;
    r->reg = kEBP;
    r->temp = static_cast<uint8_t>(s);
    r->disp = stackRegs[s].offset;
}

// The spilled register is free again and its record now names the frame temporary
// (form 1: the value itself, form 2: a string's address).
void BecomeTemp(RegP victim, uint8_t phys, uint8_t form, int slot, int32_t disp) {
    usedDRegs[phys] = -1;
    victim->kind = rkTemp;
    victim->form = form;
    victim->reg = kEBP;
    victim->temp = static_cast<uint8_t>(slot);
    victim->disp = disp;
}

// Moves the value of the data register `victim` into a new 4-byte temporary.
void SpillDReg(RegP victim) {
    const uint8_t phys = victim->reg;
    regType temp{};
    temp.kind = rkTemp;
    temp.reg = kEBP;
    const int s = getStackReg(4);
    temp.disp = stackRegs[s].offset;
    putSadr(victim, &temp, Emit(Tmpl::StoreToTemporary) + patch::kModRM);   // mov [ebp + t], reg
    BecomeTemp(victim, phys, 1, s, temp.disp);
}

// Moves what the address register `victim` points at into a new temporary, through its
// own register; a string keeps its address in a 4-byte temporary instead (form 2).
void SpillAReg(RegP victim) {
    const uint8_t phys = victim->reg;
    const uint8_t type = victim->mathType;
    const int32_t size = sizeofMathType(type);
    regType temp{};
    temp.kind = rkTemp;
    temp.reg = kEBP;
    if (IsStringType(type) || size == 0) {
        const int s = getStackReg(4);
        temp.disp = stackRegs[s].offset;
        // The temporary has room for the address alone, so an offset must be added first: with
        // disp 12 in EBX, lea ebx, [ebx + 12] is emitted and the sum is stored.
        if (victim->disp != 0) {                     // fold the displacement into the address
            const int32_t at = Emit(Tmpl::LoadAddress);             // lea reg, [reg + d]
            SetModRM(at + patch::kModRM, phys, phys);
            Put32At(at + patch::kDisp, victim->disp);
        }
        regType src{};
        src.kind = rkDReg;
        src.reg = phys;
        putSadr(&src, &temp, Emit(Tmpl::StoreAt) + patch::kModRM);         // mov [ebp + t], reg
        BecomeTemp(victim, phys, 2, s, temp.disp);
        return;
    }
    const int s = getStackReg(size == 8 ? 8 : 4);
    temp.disp = stackRegs[s].offset;
    if (size == 8) {
        const int32_t at = Emit(Tmpl::CopyReal);                // fld [reg + d]; fstp [ebp + t]
        SetRm(at + patch::kModRM, phys);
        Put32At(at + patch::kDisp, victim->disp);
        SetRm(at + patch::kCopyRealStoreModRM, kEBP);
        Put32At(at + patch::kCopyRealStoreDisp, temp.disp);
    } else {
        int32_t at = Emit(Tmpl::LoadAt);                      // mov reg, [reg + d]
        SetModRM(at + patch::kModRM, phys, phys);
        Put32At(at + patch::kDisp, victim->disp);
        if (size == 2) {                            // keep the 2-byte value widened
            at = Emit(Tmpl::WidenResult);
            SetModRM(at + patch::kModRMAfterPrefix, phys, phys);
            // The temporary now holds four valid bytes, so the type must follow or later code
            // would treat it as a 2-byte operand.
            victim->mathType = mtInteger;
        }
        regType src{};
        src.kind = rkDReg;
        src.reg = phys;
        putSadr(&src, &temp, Emit(Tmpl::StoreToTemporary) + patch::kModRM);
    }
    BecomeTemp(victim, phys, 1, s, temp.disp);
}

// Frees a physical register by spilling the first record of `preferKind` in pool order,
// else the first of the other register kind.
void FreeSomeRegister(uint8_t preferKind) {
    for (int pass = 0; pass < 2; ++pass) {
        const uint8_t other = preferKind == rkDReg ? uint8_t{rkAReg} : uint8_t{rkDReg};
        const uint8_t kind = pass == 0 ? preferKind : other;
        for (RegP r = allRegisters; r < allRegisters + kRegisterRecords; ++r) {
            if (r->kind != kind) continue;
            if (kind == rkDReg) SpillDReg(r);
            else SpillAReg(r);
            return;
        }
    }
    RegistersInternal("Compiler internal error - getAReg()");
}

// Kind and reg are written last, after any spill, so the record being bound cannot be picked as
// its own victim. usedDRegs stores the record's index, which releaseReg later checks.
RegP BindPhys(RegP r, uint8_t kind, uint8_t preferKind) {
    int phys = FreePhys();
    if (phys < 0) {
        FreeSomeRegister(preferKind);
        phys = FreePhys();
        if (phys < 0) RegistersInternal("Compiler internal error - getAReg()");
    }
    usedDRegs[phys] = static_cast<int16_t>(r->index);
    r->kind = kind;
    r->reg = static_cast<uint8_t>(phys);
    return r;
}

}  // namespace

// The caller must keep the returned floor and hand it to the matching EndConditional, which is
// what lets these stretches nest. With the stamp counter at 12, records 1 to 12 stay in the frame
// for the whole stretch, while one stamped 13 may be reloaded inside it.
uint32_t BeginConditional() {
    saveRegs();
    const uint32_t old = gRestoreFloor;
    gRestoreFloor = gStampCounter;
    return old;
}

// The outer floor has to be back in place before the restore; otherwise the records older than the
// stretch would be skipped here too.
void EndConditional(uint32_t floor) {
    gRestoreFloor = floor;
    restoreAREGTEMPs();
}

// Counts memory operands and temporaries as well as records that hold a physical register.
int LiveRegisterCount() {
    int n = 0;
    for (const regType& r : allRegisters) n += r.kind != rkFree;
    return n;
}

// The stamp counter runs on instead of restarting, and the floor is raised to it, so new records
// always get stamps above the floor. Open loop levels are dropped as well, through
// ResetStatements.
void initRegisters() {
    std::memset(allRegisters, 0, sizeof allRegisters);
    for (int i = 0; i < kRegisterRecords; ++i) allRegisters[i].index = i;
    for (int16_t& u : usedDRegs) u = -1;
    std::memset(stackRegs, 0, sizeof stackRegs);
    curRegister = -1;
    maxRealReg = -1;
    gRestoreFloor = gStampCounter;
    ResetStatements();
}

RegP getAReg(uint8_t mathType) {
    RegP r = NewRecord(kErrNoAReg);
    r->mathType = mathType;
    r->form = 1;
    return BindPhys(r, rkAReg, rkAReg);
}

// Form 0 sets a value held in the register apart from form 1, which getAReg uses for an address.
// When registers run out, another data register is spilled first.
RegP getDReg(uint8_t mathType) {
    RegP r = NewRecord(kErrNoDReg);
    r->mathType = mathType;
    r->form = 0;
    return BindPhys(r, rkDReg, rkDReg);
}

// Takes no physical register: the operand lives in the frame from the start. Sizes under 4 are
// rounded up, so a 2-byte type gets a 4-byte slot that other small values can reuse.
RegP getRealReg(uint8_t mathType) {
    RegP r = NewRecord(kErrNoTemp);
    r->mathType = mathType;
    const int32_t size = sizeofMathType(mathType);
    MakeTemp(r, size < 4 ? 4 : size);
    return r;
}

// Describes memory at base + disp without reserving the base register or a slot, so releasing it
// gives back only the record.
RegP getAREGSAVEVar(uint8_t mathType, int32_t disp, uint8_t base) {
    RegP r = NewRecord(kErrNoAReg);
    r->kind = rkMem;
    r->mathType = mathType;
    r->form = 1;
    r->reg = base;
    r->disp = disp;
    return r;
}

// Reuses a free slot only if its size matches exactly, otherwise extends the frame downwards. From
// frameAddr -8, a request for 4 creates a slot at -12; release turns that into 12, and the next
// request for 4 makes it -12 again. An offset of 0 would count as neither free nor in use.
int getStackReg(int32_t size) {
    for (int i = 0; i <= maxRealReg; ++i)
        if (stackRegs[i].offset > 0 && stackRegs[i].size == size) {
            stackRegs[i].offset = -stackRegs[i].offset;
            return i;
        }
    if (maxRealReg + 1 >= kStackSlots) errorStr(kErrNoTemp, nullptr, nullptr);
    // Computed in 64 bits so the subtraction cannot overflow. At frameAddr -32760 a size of 4
    // still fits, while 8 would reach -32768 and is reported.
    if (int64_t{frameAddr} - size < -32767) errorStr(79, nullptr, nullptr);
    frameAddr -= size;
    ++maxRealReg;
    stackRegs[maxRealReg] = {frameAddr, size};
    return maxRealReg;
}

// Clears the caller's pointer before anything else, so a second release through the same variable
// does nothing. A second pointer to the same record is not cleared; the ownership and sign checks
// below exist to report such double releases.
void releaseReg(RegP* p) {
    RegP r = *p;
    if (!r) return;
    *p = nullptr;
    if (r < allRegisters || r >= allRegisters + kRegisterRecords) {
        RegistersInternal("Internal compiler error - Releasing bad register");
        return;
    }
    switch (r->kind) {
    case rkAReg:
    case rkDReg:
        if (usedDRegs[r->reg] != r->index)
            RegistersInternal(r->kind == rkAReg ? "Internal compiler error - Releasing already released Areg?"
                                       : "Internal compiler error - Releasing already released Dreg?");
        usedDRegs[r->reg] = -1;
        break;
    case rkTemp:
        if (stackRegs[r->temp].offset >= 0) RegistersInternal("Internal compiler error - Releasing already released stackReg?");
        stackRegs[r->temp].offset = -stackRegs[r->temp].offset;
        break;
    case rkMem:
        break;
    default:
        RegistersInternal("Internal compiler error - Releasing bad register");
    }
    r->kind = rkFree;
    r->form = 0;
    // Moves the search start back to this record: with curRegister at 9, releasing record 6 sets
    // it to 5 and the next request looks at 6 first.
    if (r->index <= curRegister) curRegister = r->index - 1;
}

// Unlike SpillAReg, this keeps the address for every type, not the value behind it, so
// restoreAREGTEMPs can rebuild the operand. Data registers become ordinary form 1 temporaries and
// are not reloaded later.
void saveRegs() {
    for (RegP r = allRegisters; r < allRegisters + kRegisterRecords; ++r) {
        if (r->kind == rkDReg) {
            SpillDReg(r);
        } else if (r->kind == rkAReg) {
            const uint8_t phys = r->reg;
            const int s = getStackReg(4);
            regType temp{};
            temp.kind = rkTemp;
            temp.reg = kEBP;
            temp.disp = stackRegs[s].offset;
            if (r->disp != 0) {
                const int32_t at = Emit(Tmpl::LoadAddress);
                SetModRM(at + patch::kModRM, phys, phys);
                Put32At(at + patch::kDisp, r->disp);
            }
            regType src{};
            src.kind = rkDReg;
            src.reg = phys;
            putSadr(&src, &temp, Emit(Tmpl::StoreAt) + patch::kModRM);
            usedDRegs[phys] = -1;
            r->kind = rkTemp;
            r->form = 2;
            r->reg = kEBP;
            r->temp = static_cast<uint8_t>(s);
            r->disp = temp.disp;
        }
    }
}

// Picks form 2 temporaries created above the floor and turns them back into address registers. The
// displacement ends up 0 because it was added into the address when it was saved.
void restoreAREGTEMPs() {
    for (RegP r = allRegisters; r < allRegisters + kRegisterRecords; ++r) {
        if (r->kind != rkTemp || r->form != 2 || gStamp[r->index] <= gRestoreFloor) continue;
        const int32_t at = Emit(Tmpl::LoadIndirect);                 // mov reg, [ebp + t]
        const int slotIndex = r->temp;
        const int32_t disp = r->disp;
        r->kind = rkFree;                           // not chosen for spilling meanwhile
        r->form = 0xFF;
        BindPhys(r, rkAReg, rkDReg);
        r->form = 1;
        SetModRM(at + patch::kModRM, r->reg, kEBP);
        Put32At(at + patch::kDisp, disp);
        r->disp = 0;
        stackRegs[slotIndex].offset = -stackRegs[slotIndex].offset;
    }
}

// --- Emission helpers --------------------------------------------------------------------

int32_t Emit(Tmpl t) {
    Ptr at = nullptr;
    emitCode(Number(t), &at);
    return static_cast<int32_t>(at - codeStart);
}

// Writes the low byte first, as x86 expects, whatever the host's byte order or alignment:
// 0x12345678 becomes 78 56 34 12.
void Put32At(int32_t offset, int32_t value) {
    for (int i = 0; i < 4; ++i) codeStart[offset + i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
}

int32_t Get32At(int32_t offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(codeStart[offset + i])} << (8 * i);
    return static_cast<int32_t>(v);
}

void Put16At(int32_t offset, int16_t value) {
    codeStart[offset] = static_cast<char>(value & 0xFF);
    codeStart[offset + 1] = static_cast<char>((static_cast<uint16_t>(value) >> 8) & 0xFF);
}

// Keeps the top two mod bits, so the addressing mode chosen by the template survives. A byte 0x85
// with reg 3 and rm 5 becomes 0x9D.
void SetModRM(int32_t offset, uint8_t reg, uint8_t rm) {
    uint8_t b = static_cast<uint8_t>(codeStart[offset]);
    codeStart[offset] = static_cast<char>((b & 0xC0) | ((reg & 7) << 3) | (rm & 7));
}

void SetRm(int32_t offset, uint8_t rm) {
    uint8_t b = static_cast<uint8_t>(codeStart[offset]);
    codeStart[offset] = static_cast<char>((b & 0xF8) | (rm & 7));
}

// Works for opcodes that carry a register in their low three bits: B8 with register 3 becomes BB,
// mov ebx, imm32.
void SetOpReg(int32_t offset, uint8_t reg) { SetRm(offset, reg); }

static bool IsOffsetKind(const regType* r) { return r && (r->kind == rkMem || r->kind == rkTemp); }

// Fills in the ModRM byte and the 32-bit displacement behind it. The displacement is written in
// every case, 0 if neither operand supplies one, so the template must have those four bytes to
// spare. A frame or memory operand goes into rm and the other operand into reg; two such operands
// are an error, since one ModRM byte can address memory only once.
void putSadr(const regType* source, const regType* destination, int32_t modrmOffset) {
    int32_t disp = 0;
    if (source && source->kind != rkDReg) disp = source->disp;
    else if (destination && destination->kind != rkDReg) disp = destination->disp;
    Put32At(modrmOffset + 1, disp);
    if (IsOffsetKind(source)) {
        if (IsOffsetKind(destination)) RegistersInternal("internal compiler error in putSadr - toKind also has offset?");
        if (destination) SetModRM(modrmOffset, destination->reg, source->reg);
        else SetRm(modrmOffset, source->reg);   // the reg field keeps the opcode's extension
    } else if (IsOffsetKind(destination)) {
        if (source) SetModRM(modrmOffset, source->reg, destination->reg);
        else SetRm(modrmOffset, destination->reg);
    } else if (source) {
        if (destination) SetModRM(modrmOffset, destination->reg, source->reg);
        else SetRm(modrmOffset, source->reg);
    } else if (destination) {
        SetRm(modrmOffset, destination->reg);
    }
}

}  // namespace vorl
