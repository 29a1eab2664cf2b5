// shell/PStringOps.cpp
#include "shell/PStringOps.h"

#include <algorithm>
#include <cstring>

#include "shell/CharClasses.h"
#include "toolbox/text/TextUtils.h"

// Converts, cuts, compares and filters length-prefixed strings directly in the callers' buffers.
// The length byte at index 0 governs the characters after it, and callers must supply buffers of
// sufficient size, since none of the functions can check that.
char* ConvertPtoC(unsigned char* s) {
    const size_t n = s[0];
    std::memmove(s, s + 1, n);
    s[n] = 0;
    return reinterpret_cast<char*>(s);
}

unsigned char* ConvertCtoP(char* s) {
    const size_t n = std::min<size_t>(std::strlen(s), 255);
    // The ranges overlap, hence memmove. The length takes the first byte and the text covers the
    // old terminator.
    std::memmove(s + 1, s, n);
    s[0] = static_cast<char>(n);
    return reinterpret_cast<unsigned char*>(s);
}

void crunchPStr(unsigned char* dest, unsigned char* src, int16_t size) {
    if (size < 1) return;
    // With size 32 a source of 40 characters is shortened to 31, in the source itself.
    if (src[0] > size - 1) src[0] = static_cast<unsigned char>(size - 1);
    std::memmove(dest, src, static_cast<size_t>(size));
}

Boolean myCompare(ConstStr255Param a, ConstStr255Param b, int16_t limit, Boolean exact) {
    if (a[0] != b[0]) return false;
    // A negative limit compares no characters, so equal lengths then suffice.
    const int n = std::clamp<int>(limit, 0, a[0]);
    Str255 pa, pb;
    pa[0] = pb[0] = static_cast<unsigned char>(n);
    std::memcpy(pa + 1, a + 1, static_cast<size_t>(n));
    std::memcpy(pb + 1, b + 1, static_cast<size_t>(n));
    // Case-blind equality is equality after upper-casing both, accented letters included.
    return EqualString(pa, pb, exact, true);
}

void noWhiteSpace(unsigned char* s, int16_t max) {
    const int n = std::clamp<int>(max, 0, s[0]);
    int kept = 0;
    // `kept` never passes `i`, so no unread character is overwritten.
    for (int i = 1; i <= n; ++i)
        if (!IsBlank(s[i]) && !IsMotion(s[i])) s[++kept] = s[i];
    s[0] = static_cast<unsigned char>(kept);
}
