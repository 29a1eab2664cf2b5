// runtime/environment/ProofEncode.cpp
#include "runtime/environment/ProofEncode.h"

namespace runtime {

int32_t pLineNumber = 0;
uint8_t pCheckSum = 0;

namespace {

// The fixed multiplier of the line count and addend of the running sum.
constexpr uint32_t kLineMultiplier = 157;
constexpr uint8_t kSumAddend = 0x5B;

}  // namespace

void ProofEncodeReset() {
    pLineNumber = 0;
    pCheckSum = 0;
}

int32_t ProofEncode(const unsigned char* line) {
    ++pLineNumber;
    const uint8_t first = line != nullptr && line[0] > 0 ? line[1] : 0;
    pCheckSum = static_cast<uint8_t>(pCheckSum + kSumAddend + first);
    const uint32_t high = (static_cast<uint32_t>(pLineNumber) * kLineMultiplier) & 0xFF;
    return static_cast<int32_t>((high << 8) | pCheckSum);
}

}  // namespace runtime
