// blockcall/GuestReal.h
#pragma once
// Block code lays its memory out as 32-bit x86 does: a real (and a complex number) is
// aligned to 4 bytes, not 8. Host code that reaches reals in block memory does it through
// these types, so that the compiler never counts on an alignment the data does not have.

namespace runtime {

typedef double GuestReal __attribute__((aligned(4)));

// std::swap would take the reals as plain doubles, 8-byte aligned.
inline void SwapReals(GuestReal& a, GuestReal& b) {
    const double t = a;
    a = b;
    b = t;
}

}  // namespace runtime
