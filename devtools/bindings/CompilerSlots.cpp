// devtools/bindings/CompilerSlots.cpp
#include "devtools/bindings/CompilerSlots.h"

#include "devtools/compiler/EquationCalls.h"
#include "machine/HostCall.h"
#include "runtime/GlobalsRecord.h"

namespace {

// Registers the compiler's two equation routines as host calls and points their jump-table slots
// at the results, so that a call made through either slot ends up in the native routine.
constexpr int kEquationCalculateSlot = 195;
constexpr int kEquationCalculate20Slot = 1237;

}  // namespace

void BindCompilerSlots() {
    SetSlotTarget(kEquationCalculateSlot,
                  machine::RegisterHostCall(machine::Native<&vorl::EquationCalculate>, "EquationCalculate"));
    SetSlotTarget(kEquationCalculate20Slot,
                  machine::RegisterHostCall(machine::Native<&vorl::EquationCalculate20>, "EquationCalculate20"));
}
