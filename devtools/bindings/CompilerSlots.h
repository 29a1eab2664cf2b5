// devtools/bindings/CompilerSlots.h
#pragma once
// The jump-table slots of system functions that run compiled code themselves.

// Binds slots 195 (EquationCalculate) and 1237 (EquationCalculate20) to the compiler's
// equation routines. Called once at start-up, after BindJumpTables.
void BindCompilerSlots();
