// devtools/compiler/EquationCalls.h
#pragma once
// Running compiled code that is not a block handler: equations (compiled formulas kept
// by block code in a dynamic array) and the REAL functions that plotters draw.
#include <cstdint>

namespace vorl {

// The first word of a compiled equation; its function follows.
constexpr uint32_t kEquationMarker = 0x7FFFFFFE;
constexpr int16_t kErrNotAnEquation = 111;   // run-time error

// Slot 195: runs the equation at `code` on ten values; a, b, c and d describe the array
// that holds it. A missing code block or one without the marker is run-time error 111.
double EquationCalculate(double x1, double x2, double x3, double x4, double x5, double x6,
                         double x7, double x8, double x9, double x10, int16_t a, int16_t b,
                         int32_t c, int32_t d, uint32_t code);
// Slot 1237: the same with twenty values.
double EquationCalculate20(double x1, double x2, double x3, double x4, double x5, double x6,
                           double x7, double x8, double x9, double x10, double x11, double x12,
                           double x13, double x14, double x15, double x16, double x17,
                           double x18, double x19, double x20, int16_t a, int16_t b, int32_t c,
                           int32_t d, uint32_t code);
// Calls a REAL function of compiled code with one REAL argument (function plots).
double CallInstalledPlotFunc(uint32_t function, double x);
// A start-up hook of the old platform; nothing to do here.
int32_t InstallVBLTaskFunc();

}  // namespace vorl
