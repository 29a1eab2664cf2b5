// blockcall/math/RealValues.h
#pragma once
// NoValue and the real-to-integer rule that block code's reals follow everywhere.
#include <bit>
#include <cstdint>

namespace runtime {

// The quiet not-a-number that stands for "no value"; copied as bits, never computed.
constexpr uint64_t kNoValueBits = 0xFFFF000000000011ull;
inline double NoValue() { return std::bit_cast<double>(kNoValueBits); }

// Every real whose exponent bits are all ones (any NaN, and both infinities) is NoValue.
inline bool IsNoValue(double x) {
    return ((std::bit_cast<uint64_t>(x) >> 52) & 0x7FF) == 0x7FF;
}

// Truncation toward zero; a value outside the 32-bit range, or a NaN, gives -2147483648.
inline int32_t TruncToInt32(double x) {
    if (!(x > -2147483649.0 && x < 2147483648.0)) return INT32_MIN;
    return static_cast<int32_t>(x);
}

}  // namespace runtime
