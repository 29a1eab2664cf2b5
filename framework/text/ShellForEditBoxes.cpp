// framework/text/ShellForEditBoxes.cpp
#include "framework/text/ShellForEditBoxes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

ShellForEditBoxes sDefault;
ShellForEditBoxes* sShell = &sDefault;

}  // namespace

void ShellForEditBoxes::FormatNumber(double value, int16_t, const Rect*, Str255 text) {
    char buffer[64] = "";
    // NaN leaves the buffer empty and so gives an empty text.
    if (!std::isnan(value)) std::snprintf(buffer, sizeof buffer, "%.10g", value);
    const size_t n = std::strlen(buffer);
    text[0] = static_cast<unsigned char>(n);
    std::memcpy(text + 1, buffer, n);
}

bool ShellForEditBoxes::ConvertTyped(ConstStr255Param text, double* value) {
    char buffer[256];
    std::memcpy(buffer, text + 1, text[0]);
    // A Pascal string has no end mark; 255 bytes and this zero just fit the buffer.
    buffer[text[0]] = 0;
    char* end = nullptr;
    const double v = std::strtod(buffer, &end);
    while (end != nullptr && *end == ' ') ++end;
    // The whole text must be a number, apart from spaces after it: "12 " gives 12, while "12x"
    // gives no value and leaves *value alone.
    if (end == buffer || end == nullptr || *end != 0) return true;
    *value = v;
    return false;
}

double ShellForEditBoxes::NoValue() { return std::numeric_limits<double>::quiet_NaN(); }

ShellForEditBoxes& TheShellForEditBoxes() { return *sShell; }
// Only the address is kept, so the shell must outlive its use.
void SetShellForEditBoxes(ShellForEditBoxes& shell) { sShell = &shell; }
void ResetShellForEditBoxes() { sShell = &sDefault; }
