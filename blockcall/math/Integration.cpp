// blockcall/math/Integration.cpp
#include "blockcall/math/Integration.h"

#include "blockcall/RuntimeErrorHook.h"

namespace runtime {

namespace {
constexpr int32_t kErrorInitState = 37;
constexpr int32_t kErrorEulerState = 38;
constexpr int32_t kErrorTrapState = 39;
constexpr uint32_t kStateBytes = kIntegratorStateBytes;
}  // namespace

// Must run before the first step, since the steps add to whatever the state holds. Null data and a
// short array both report 37 here, as there is no CheckArray call.
void integrateInit(KORVAN_ARRAY_PARAMS(state), double initial) {
    const ArrayArg a = KORVAN_ARRAY_ARG(state);
    if (!a.data || a.Bytes() < kStateBytes) {
        RaiseRuntimeError(kErrorInitState);
        return;
    }
    GuestReal* s = a.Reals();
    s[0] = initial;
    // Clearing the previous input makes the first trapezoid step average with 0: input 1 and h 1
    // after a start of 0 give 0.5.
    s[1] = s[2] = s[3] = 0.0;
}

double integrateEuler(KORVAN_ARRAY_PARAMS(state), double x, double h) {
    const ArrayArg a = KORVAN_ARRAY_ARG(state);
    if (!CheckArray(a, "IntegrateEuler")) return 0.0;
    if (a.Bytes() < kStateBytes) {
        RaiseRuntimeError(kErrorEulerState);
        return 0.0;
    }
    GuestReal* s = a.Reals();
    s[0] += x * h;
    return s[0];
}

double integrateTrap(KORVAN_ARRAY_PARAMS(state), double x, double h) {
    const ArrayArg a = KORVAN_ARRAY_ARG(state);
    if (!CheckArray(a, "IntegrateTrap")) return 0.0;
    if (a.Bytes() < kStateBytes) {
        RaiseRuntimeError(kErrorTrapState);
        return 0.0;
    }
    GuestReal* s = a.Reals();
    // Uses the previous input in s[1], so it must come before the line that overwrites it.
    s[0] += (x + s[1]) * h * 0.5;
    s[1] = x;
    return s[0];
}

}  // namespace runtime
