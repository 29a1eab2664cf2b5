// blockcall/Trampoline.cpp
#include "blockcall/Trampoline.h"

#include "machine/Machine.h"

uint32_t myEveryRa3 = 0;
uint32_t myEveryRa4 = 0;
uint32_t saveReturn = 0;

// Reached by `call [esi + 554]` with EAX = the address of the wanted slot's target field
// and the system function's arguments above the return address.
void callEveryOne(machine::Machine& m) {
    using machine::EAX, machine::ESI, machine::EDI;
    myEveryRa3 = m.R(ESI);
    myEveryRa4 = m.R(EDI);
    saveReturn = m.Pop();
    const uint32_t field = m.R(EAX);
    if (!m.Readable(field, 4)) {
        m.Abandon(machine::kErrorNoNumber, "Block code called a system function through an address outside its space.");
        return;
    }
    // The target sees the caller's arguments above its own return address, as from a
    // direct call; EAX, EDX and ST0 come back as it leaves them.
    if (!m.CallInPlace(m.Read32(field))) return;
    m.R(ESI) = myEveryRa3;
    m.R(EDI) = myEveryRa4;
    m.SetNext(saveReturn);
}

namespace {
// Translated code runs the system functions it reaches through the trampoline directly.
[[maybe_unused]] const bool kTrampolineTold =
    (machine::SetTrampoline({callEveryOne, &myEveryRa3, &myEveryRa4, &saveReturn}), true);
}  // namespace

uint32_t CallEveryOneAddress() {
    static const uint32_t address = machine::RegisterHostCall(callEveryOne, "callEveryOne", true);
    return address;
}

// The x87 control word's six exception-mask bits: compiled code runs with every
// floating-point exception masked.
constexpr uint16_t kAllExceptionsMasked = 0x3F;

int32_t CallBlockCode(uint32_t code, int16_t message, uint32_t context, uint32_t globals) {
    machine::Machine& m = machine::Machine::Get();
    SavedBlockCall saved;
    myEveryRa3 = globals;
    myEveryRa4 = context;
    // Masked already as a rule (block code that unmasks them is rare).
    if ((m.ControlWord() & kAllExceptionsMasked) != kAllExceptionsMasked)
        m.SetControlWord(static_cast<uint16_t>(m.ControlWord() | kAllExceptionsMasked));
    m.CallEntry(code, static_cast<uint16_t>(message), context, globals);
    return static_cast<int32_t>(m.Eax());
}
