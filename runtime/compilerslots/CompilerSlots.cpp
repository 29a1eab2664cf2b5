// runtime/compilerslots/CompilerSlots.cpp
#include "runtime/compilerslots/CompilerSlots.h"

#include "runtime/compilerslots/CompileAtRunTime.h"
#include "runtime/compilerslots/Equations.h"
#include "machine/HostCall.h"
#include "blockcall/GlobalsRecord.h"

namespace {

// Ties five jump-table slots to native functions through one constant table, whose argument sizes
// come from the functions' own signatures; binding registers each row as a host call and makes the
// result the slot's target.
template <typename R, typename... A>
constexpr int16_t ArgBytes(R (*)(A...)) {
    // Ten REALs of 8 bytes and five 4-byte array words give EquationCalculate 100; the 0u makes an
    // empty parameter list count as 0.
    return static_cast<int16_t>((machine::detail::SlotBytes<A>() + ... + 0u));
}

constexpr SlotBinding kCompilerSlots[] = {
    {194, "EquationCompile", machine::Native<&runtime::EquationCompile>, false, ArgBytes(&runtime::EquationCompile)},
    {195, "EquationCalculate", machine::Native<&runtime::EquationCalculate>, false, ArgBytes(&runtime::EquationCalculate)},
    {1235, "CodeExecute", machine::Native<&runtime::CodeExecute>, false, ArgBytes(&runtime::CodeExecute)},
    {1236, "EquationCompile20", machine::Native<&runtime::EquationCompile20>, false,
     ArgBytes(&runtime::EquationCompile20)},
    {1237, "EquationCalculate20", machine::Native<&runtime::EquationCalculate20>, false,
     ArgBytes(&runtime::EquationCalculate20)},
};

}  // namespace

// The span stays valid for the whole run, since the table has static storage.
std::span<const SlotBinding> CompilerSlotBindings() { return kCompilerSlots; }

void BindCompilerSlots() {
    for (const SlotBinding& b : kCompilerSlots)
        SetSlotTarget(b.slot, machine::RegisterHostCall(b.fn, b.name, b.controlsFlow));
}
