// runtime/environment/ProofEncode.h
#pragma once
// The check code of the command lines that block code sends to the animation DLL: a
// sequence of lines from ProofEncodeReset on, each code made of the count of lines so far
// and an 8-bit running sum of their first characters.
#include <cstdint>

namespace runtime {

extern int32_t pLineNumber;
extern uint8_t pCheckSum;

void ProofEncodeReset();                              // 1486
// High byte from the line count, low byte the running sum; the high 16 bits are 0.
int32_t ProofEncode(const unsigned char* line);      // 1487

}  // namespace runtime
