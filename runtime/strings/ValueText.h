// runtime/strings/ValueText.h
#pragma once
// A value of any of block code's types as text.
#include <cstdint>

namespace runtime {

// Slot 43: the value at `value`, of type code `type` (1 byte, 2 16-bit integer, 3 32-bit
// integer, 6 real, 7/8/9 strings of 255/15/31 characters), as text in `result`; NoValue
// and every other type code give the empty text.
void strConvert(unsigned char* result, const void* value, int16_t type);

}  // namespace runtime
