// runtime/files/FileWrite.cpp
#include "runtime/files/FileWrite.h"

#include <cstdio>

#include "model/run/ReportTrace.h"
#include "blockcall/RuntimeErrorHook.h"

namespace runtime {

// Finds the open file by its number, settles on the one character that ends the value, then writes
// value and ending at the end of the file. The first step that fails skips the rest, and one
// run-time error is raised.
void fileWrite(int32_t file, const unsigned char* value, const unsigned char* delimiters, int32_t endOfLine) {
    std::FILE* f = file != 0 ? ReportTraceFile(static_cast<double>(file)) : nullptr;
    if (f == nullptr) {
        RaiseRuntimeError(kErrFileWrite);
        return;
    }
    const unsigned char delimiter = endOfLine != 0 ? '\r' : (delimiters != nullptr && delimiters[0] > 0 ? delimiters[1] : '\t');
    // Appended at the end, whatever was read or written before.
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    if (ok && value != nullptr && value[0] > 0) ok = std::fwrite(value + 1, 1, value[0], f) == value[0];
    if (ok) ok = std::fputc(delimiter, f) != EOF;
    // Tests the character, not endOfLine: a carriage return given as delimiter gets its line feed
    // too.
    if (ok && delimiter == '\r') ok = std::fputc('\n', f) != EOF;
    if (!ok) RaiseRuntimeError(kErrFileWrite);
}

}  // namespace runtime
