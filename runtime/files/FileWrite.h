// runtime/files/FileWrite.h
#pragma once
// fileWrite (slots 93 and 1214): block code appends a value and its delimiter, or a line
// end, to a file by the number it was given. The files open for block code are, so far,
// the run's report and trace files (their numbers are SYSGLOBAL1 and SYSGLOBAL2 during
// the blocks' calls).
#include <cstdint>

namespace runtime {

// Run-time error of a write to a file that is not open, or that fails.
constexpr int32_t kErrFileWrite = 47;

// Appends `value`, then the first character of `delimiters` (a tab when empty) or, with
// `endOfLine` not 0, a carriage return followed by a line feed.
void fileWrite(int32_t file, const unsigned char* value, const unsigned char* delimiters, int32_t endOfLine);

}  // namespace runtime
