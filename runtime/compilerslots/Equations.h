// runtime/compilerslots/Equations.h
#pragma once
// The system functions that run an equation compiled into a dynamic array of the block.
#include <cstdint>

#include "blockcall/ArrayArgument.h"

namespace runtime {

// Slot 195: runs the equation kept in array `eq` on ten values. An array that holds no
// equation is freed, and run-time error 111 is raised.
double EquationCalculate(double x1, double x2, double x3, double x4, double x5, double x6,
                         double x7, double x8, double x9, double x10, KORVAN_ARRAY_PARAMS(eq));
// Slot 1237: the same with twenty values.
double EquationCalculate20(double x1, double x2, double x3, double x4, double x5, double x6,
                           double x7, double x8, double x9, double x10, double x11, double x12,
                           double x13, double x14, double x15, double x16, double x17,
                           double x18, double x19, double x20, KORVAN_ARRAY_PARAMS(eq));

}  // namespace runtime
