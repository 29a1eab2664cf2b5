// blockcall/math/Bits.h
#pragma once
// Bit tests and changes on 32-bit words with the Toolbox's numbering (bit 0 is the most
// significant), bitwise logic and the Toolbox's logical shift.
#include <cstdint>

namespace runtime {

int32_t myBitTst(int32_t value, int32_t bit);     // 106
int32_t myBitSet(int32_t value, int32_t bit);     // 107
int32_t myBitClr(int32_t value, int32_t bit);     // 108
int32_t myBitAnd(int32_t a, int32_t b);           // 109
int32_t myBitOr(int32_t a, int32_t b);            // 110
int32_t myBitXor(int32_t a, int32_t b);           // 111
int32_t myBitNot(int32_t a);                      // 112
int32_t myBitShift(int32_t value, int32_t count); // 113

}  // namespace runtime
