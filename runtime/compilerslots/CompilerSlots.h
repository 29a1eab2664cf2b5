// runtime/compilerslots/CompilerSlots.h
#pragma once
// The jump-table slots of system functions that run compiled code themselves.
#include <span>

#include "runtime/bindings/SlotBindings.h"

// Slots 194 (EquationCompile), 195 (EquationCalculate), 1235 (CodeExecute), 1236
// (EquationCompile20) and 1237 (EquationCalculate20), which compile text at run time and
// run equations through the compiler's routines.
std::span<const SlotBinding> CompilerSlotBindings();
// Binds them; called once at start-up, after BindJumpTables.
void BindCompilerSlots();
