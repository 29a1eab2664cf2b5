// blockcall/math/Bits.cpp
#include "blockcall/math/Bits.h"

#include "blockcall/RuntimeErrorHook.h"

namespace runtime {

namespace {

constexpr int32_t kErrorBitNumber = 62;

// The mask of bit `bit` (0 = 2^31), or 0 after reporting a number outside 0-31.
bool BitMask(int32_t bit, const char* name, uint32_t& mask) {
    if (bit < 0 || bit > 31) {
        RaiseRuntimeError(kErrorBitNumber, name);
        return false;
    }
    mask = 0x80000000u >> bit;
    return true;
}

}  // namespace

int32_t myBitTst(int32_t value, int32_t bit) {
    uint32_t mask;
    if (!BitMask(bit, "BitTst", mask)) return 0;
    return (static_cast<uint32_t>(value) & mask) != 0;
}

int32_t myBitSet(int32_t value, int32_t bit) {
    uint32_t mask;
    if (!BitMask(bit, "BitSet", mask)) return value;
    return static_cast<int32_t>(static_cast<uint32_t>(value) | mask);
}

int32_t myBitClr(int32_t value, int32_t bit) {
    uint32_t mask;
    if (!BitMask(bit, "BitClr", mask)) return value;
    return static_cast<int32_t>(static_cast<uint32_t>(value) & ~mask);
}

int32_t myBitAnd(int32_t a, int32_t b) { return a & b; }
int32_t myBitOr(int32_t a, int32_t b) { return a | b; }
int32_t myBitXor(int32_t a, int32_t b) { return a ^ b; }
int32_t myBitNot(int32_t a) { return ~a; }

// The Toolbox's BitShift: the count is taken modulo 32, left for a positive count and
// logically right for a negative one.
int32_t myBitShift(int32_t value, int32_t count) {
    const uint32_t v = static_cast<uint32_t>(value);
    if (count >= 0) return static_cast<int32_t>(v << (count & 31));
    return static_cast<int32_t>(v >> ((-static_cast<int64_t>(count)) & 31));
}

}  // namespace runtime
