// runtime/compilerslots/Equations.cpp
#include "runtime/compilerslots/Equations.h"

#include "devtools/compiler/EquationCalls.h"
#include "runtime/arrays/DynamicArrays.h"

namespace runtime {
namespace {

double Calculate(const double* x, int count, KORVAN_ARRAY_PARAMS(eq)) {
    const uint32_t code = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(eqData));
    if (!vorl::IsEquationCode(code)) {
        // Whatever the array holds cannot be run: it goes before the error leaves the
        // block's call. A fixed array (number 0) has nothing to free, and freeing it would
        // report the wrong error.
        if (eqNumber != 0) disposeArray(eqNumber, eqType, eqRowBytes, eqBytes, eqData);
        RaiseRuntimeError(vorl::kErrNotAnEquation);
        return 0;
    }
    return vorl::RunEquation(x, count, code);
}

}  // namespace

double EquationCalculate(double x1, double x2, double x3, double x4, double x5, double x6,
                         double x7, double x8, double x9, double x10, KORVAN_ARRAY_PARAMS(eq)) {
    const double x[] = {x1, x2, x3, x4, x5, x6, x7, x8, x9, x10};
    return Calculate(x, 10, eqNumber, eqType, eqRowBytes, eqBytes, eqData);
}

double EquationCalculate20(double x1, double x2, double x3, double x4, double x5, double x6,
                           double x7, double x8, double x9, double x10, double x11, double x12,
                           double x13, double x14, double x15, double x16, double x17,
                           double x18, double x19, double x20, KORVAN_ARRAY_PARAMS(eq)) {
    const double x[] = {x1, x2, x3, x4, x5, x6, x7, x8, x9, x10,
                        x11, x12, x13, x14, x15, x16, x17, x18, x19, x20};
    return Calculate(x, 20, eqNumber, eqType, eqRowBytes, eqBytes, eqData);
}

}  // namespace runtime
