// blockcall/math/Integration.h
#pragma once
// One-step integrators that keep their state in a small real array: element 0 the
// integral so far, element 1 the previous input (trapezoid rule), 2 and 3 spare.
#include <cstdint>

#include "blockcall/ArrayArgument.h"

namespace runtime {

// The fewest bytes of state each of them takes.
constexpr uint32_t kIntegratorStateBytes = 32;

void integrateInit(KORVAN_ARRAY_PARAMS(state), double initial);            // 49
double integrateEuler(KORVAN_ARRAY_PARAMS(state), double x, double h);     // 50
double integrateTrap(KORVAN_ARRAY_PARAMS(state), double x, double h);      // 51

}  // namespace runtime
