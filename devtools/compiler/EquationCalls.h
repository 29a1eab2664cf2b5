// devtools/compiler/EquationCalls.h
#pragma once
// Running compiled code that is not a block handler: equations (compiled formulas kept
// by block code in a dynamic array) and the REAL functions that plotters draw.
#include <cstdint>

namespace vorl {

// The first word of a compiled equation; its function follows.
constexpr uint32_t kEquationMarker = 0x7FFFFFFE;
constexpr int16_t kErrNotAnEquation = 111;   // run-time error

// Whether `code` is the address of a compiled equation: readable, and its first word the
// marker.
bool IsEquationCode(uint32_t code);
// Runs the equation at `code` (IsEquationCode) on `count` values with the globals and
// block-data bases of the block code that is running; answers its REAL result. The
// machine's registers and the trampoline's cells are given back afterwards.
double RunEquation(const double* x, int count, uint32_t code);
// Runs the function of free-standing compiled code (a script compiled with the equation
// marker) once, with no arguments, as RunEquation does; its result is dropped.
void RunFreeStandingCode(uint32_t code);
// Calls a REAL function of compiled code with one REAL argument (function plots).
double CallInstalledPlotFunc(uint32_t function, double x);
// A start-up hook of the old platform; nothing to do here.
int32_t InstallVBLTaskFunc();

}  // namespace vorl
