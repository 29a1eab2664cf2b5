// shell/NameChecks.cpp
#include "shell/NameChecks.h"

#include "shell/CharClasses.h"

namespace {

// Judges length-prefixed names, single symbol characters and stored equation code by their bytes
// alone, without keeping any state. The name checks test the length first, then the characters,
// and ConNameBad finally reads the direction of a connector from its ending. EquationHandle picks
// a machine type from the first value and confirms it with bytes of the code.
constexpr bool IsHighByte(unsigned char c) { return c >= 0x80; }

unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// `tail` must be lower-case, because only the name's characters are folded. For "Xin" and "in" the
// loop compares characters 2 and 3.
bool EndsWith(ConstStr255Param name, const char* tail, int n) {
    if (name[0] <= n) return false;   // at least one character before the ending
    for (int i = 0; i < n; ++i)
        if (Lower(name[name[0] - n + 1 + i]) != static_cast<unsigned char>(tail[i])) return false;
    return true;
}

uint32_t Reversed(uint32_t v) { return __builtin_bswap32(v); }
uint16_t Word(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Accepts the two bytes in either order, so the test doesn't depend on the byte order of the
// stored code.
bool WordIs(const unsigned char* p, uint16_t v) {
    return Word(p) == v || __builtin_bswap16(Word(p)) == v;
}

}  // namespace

// The system script is single-byte (Roman), so every character is a single byte.
Boolean BlockNameBad(ConstStr255Param name) {
    if (name[0] == 0 || name[0] > 31) return true;
    const unsigned char first = name[1];
    if (!IsLetter(first) && !IsDigit(first) && !IsPunct(first) && !IsHighByte(first)) return true;
    for (int i = 2; i <= name[0]; ++i) {
        const unsigned char c = name[i];
        if (!IsLetter(c) && !IsDigit(c) && !IsPunct(c) && !IsBlank(c) && !IsHighByte(c)) return true;
    }
    return false;
}

Boolean ConNameBad(ConstStr255Param name, Boolean* isOutput) {
    if (name[0] == 0 || name[0] > 30) return true;
    if (!IsLetter(name[1])) return true;
    for (int i = 1; i <= name[0]; ++i)
        if (!IsLetter(name[i]) && !IsDigit(name[i]) && name[i] != '_') return true;
    // `isOutput` is written only on the two paths that accept the name; after a true result it
    // holds whatever the caller put there.
    if (EndsWith(name, "in", 2)) {
        *isOutput = false;
        return false;
    }
    if (EndsWith(name, "out", 3)) {
        *isOutput = true;
        return false;
    }
    return true;
}

Boolean Kviscsym(unsigned char c, Boolean first) {
    return IsLetter(c) || c == '_' || (!first && IsDigit(c));
}

int16_t GetBorderSize(int16_t fontSize) {
    // Integer division: 9 gives 0 and is raised to 1, 18 gives 1, 24 gives 2.
    const int16_t size = static_cast<int16_t>(fontSize / 12);
    return size == 0 ? 1 : size;
}

int16_t EquationHandle(int32_t count, const uint32_t* first, const unsigned char* code) {
    // The length is tested before `first` or `code` is read, so short data is never dereferenced.
    if (count < 17) return 0;
    const uint32_t v = *first;
    // The first value may be stored in either byte order; both forms match the same constant.
    auto is = [v](uint32_t k) { return v == k || Reversed(v) == k; };
    if (is(0x7FFFFFFF))
        return WordIs(code, 0x4E56) && WordIs(code + 4, 0x2F0A) ? kEquationCode68K : 0;
    if (is(0x7FFFFFFE))
        return code[0] == 0xC8 && code[3] == 0 && code[4] == 0x53 ? kEquationCodeIntel : 0;
    if (is(0x93E1FFFC))
        return code[0] == 0x7C && code[1] == 0x3F && code[2] == 0x0B && code[3] == 0x78 ? kEquationCodePowerPC : 0;
    return 0;
}
