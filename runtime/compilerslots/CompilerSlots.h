// runtime/compilerslots/CompilerSlots.h
#pragma once
// The jump-table slots of system functions that run compiled code themselves.
#include <span>

#include "runtime/bindings/SlotBindings.h"

// Slots 195 (EquationCalculate) and 1237 (EquationCalculate20), which run equations
// through the compiler's equation routines.
std::span<const SlotBinding> CompilerSlotBindings();
// Binds them; called once at start-up, after BindJumpTables.
void BindCompilerSlots();
