// blockcall/Extended.cpp
#include "blockcall/Extended.h"

#include <cstring>

// g++'s long double on this machine is the x87 80-bit format, and the conversions below
// are the x87's own loads and stores, so they round exactly as the x87 does.
static_assert(sizeof(long double) >= 10);

void win8To10(const double* source, void* destination10) {
    const long double x = *source;
    std::memcpy(destination10, &x, 10);
}

void win10To8(const void* source10, double* destination) {
    long double x = 0;
    std::memcpy(&x, source10, 10);
    *destination = static_cast<double>(x);
}
