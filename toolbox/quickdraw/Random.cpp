// toolbox/quickdraw/Random.cpp
#include "toolbox/quickdraw/QuickDraw.h"

// Advances the shared qd.randSeed in place; a seed of 0 stays 0.
int16_t Random() {
    constexpr uint64_t kModulus = 0x7FFFFFFF;
    // Widened to 64 bits so the product below cannot wrap.
    const uint64_t seed = static_cast<uint32_t>(qd.randSeed);
    qd.randSeed = static_cast<int32_t>((seed * 16807u) % kModulus);
    const int16_t value = static_cast<int16_t>(static_cast<uint16_t>(qd.randSeed & 0xFFFF));
    return value == -32768 ? 0 : value;
}
