// runtime/strings/StringFunctions.cpp
#include "runtime/strings/StringFunctions.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "blockcall/math/RealValues.h"
#include "runtime/strings/MacRomanText.h"
#include "toolbox/text/TextUtils.h"

namespace runtime {

namespace {

// Implements the string operations on buffers whose first byte holds the length and whose text
// starts at index 1. Most results go through CopyClamped, which limits the length and tolerates
// overlap, so a result may often lie over its source. Searching and comparing are left to
// EqualString and RelString, case changes to the Mac Roman tables, and number reading to strtod
// after a check of the text. Nothing is kept between calls.
constexpr int32_t kStringFunctionsMaxLength = 255;

// Copies at most `limit` characters of `source` into `destination` as a length-prefixed
// string; the two may overlap.
void CopyClamped(PStr destination, const unsigned char* source, int32_t length, int32_t limit) {
    if (length > limit) length = limit;
    // A negative length would become a huge size_t in the move below.
    if (length < 0) length = 0;
    // The text moves before the length byte is written, since that byte may itself lie inside an
    // overlapping source.
    std::memmove(destination + 1, source, static_cast<size_t>(length));
    destination[0] = static_cast<unsigned char>(length);
}

bool IsWhite(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

void myStrcpy(PStr destination, PStr source) { CopyClamped(destination, source + 1, source[0], kStringFunctionsMaxLength); }
void myStrcpy15(PStr destination, PStr source) { CopyClamped(destination, source + 1, source[0], 15); }
void myStrcpy31(PStr destination, PStr source) { CopyClamped(destination, source + 1, source[0], 31); }

void myStrcat(PStr destination, PStr source) {
    const int32_t have = destination[0];
    int32_t add = source[0];
    // Only the room left is filled: 250 characters plus 10 take 5 more. Both lengths are read
    // before anything changes, so a string can be appended to itself.
    if (add > kStringFunctionsMaxLength - have) add = kStringFunctionsMaxLength - have;
    if (add <= 0) return;
    std::memmove(destination + 1 + have, source + 1, static_cast<size_t>(add));
    destination[0] = static_cast<unsigned char>(have + add);
}

int32_t myStrlen(PStr s) { return s[0]; }

PStr strPart(PStr result, PStr s, int32_t start, int32_t count) {
    const int32_t length = s[0];
    // A negative start moves to 0 without shortening the count: start -2, count 2 of "abcde" gives
    // "ab".
    if (start < 0) start = 0;
    if (count < 0) count = 0;
    if (start >= length) {
        result[0] = 0;
        return result;
    }
    // Comparing with length - start avoids the overflow that start + count could have for a huge
    // count.
    if (count > length - start) count = length - start;
    CopyClamped(result, s + 1 + start, count, kStringFunctionsMaxLength);
    return result;
}

int32_t strFind(PStr s, PStr t, int32_t caseSensitive, int32_t diacriticsSensitive) {
    const int32_t ls = s[0], lt = t[0];
    // Only the low byte of a flag slot counts, so 0x100 means false.
    const bool cs = (caseSensitive & 0xFF) != 0, ds = (diacriticsSensitive & 0xFF) != 0;
    Str255 part;
    part[0] = static_cast<unsigned char>(lt);
    // Each window of s is copied behind the length byte set above, as EqualString takes
    // length-prefixed strings. A t longer than s makes the bound negative and the loop never runs.
    for (int32_t i = 0; i <= ls - lt; ++i) {
        std::memcpy(part + 1, s + 1 + i, static_cast<size_t>(lt));
        if (EqualString(part, t, cs, ds)) return i;
    }
    return -1;
}

// The new text is assembled in `out` first, so `result` may be the same buffer as s or r.
PStr strReplace(PStr result, PStr s, int32_t start, int32_t count, PStr r) {
    unsigned char out[256];
    int32_t ls = s[0], lr = r[0];
    if (start < 0) start = 0;
    if (count < 0) count = 0;
    // A start at or past the end returns s unchanged, so this function cannot append, nor put text
    // into an empty string.
    if (start >= ls) {
        CopyClamped(result, s + 1, ls, kStringFunctionsMaxLength);
        return result;
    }
    if (count > ls - start) count = ls - start;
    // The replacement is cut before the tail is: at start 100, a replacement of 250 characters
    // keeps 155.
    if (start + lr > kStringFunctionsMaxLength) lr = kStringFunctionsMaxLength - start;
    // Shortens s from its end until the total fits. With 255 characters, start 100, count 1 and a
    // replacement of 10, ls becomes 246, the tail 145 and the result 100 + 10 + 145 = 255.
    if (ls + lr - count > kStringFunctionsMaxLength) {
        ls = kStringFunctionsMaxLength - lr + count;
        if (ls < start + count) ls = start + count;
    }
    int32_t n = 0;
    std::memcpy(out + 1, s + 1, static_cast<size_t>(start));
    n += start;
    std::memcpy(out + 1 + n, r + 1, static_cast<size_t>(lr));
    n += lr;
    const int32_t tail = ls - (start + count);
    std::memcpy(out + 1 + n, s + 1 + start + count, static_cast<size_t>(tail));
    n += tail;
    CopyClamped(result, out + 1, n, kStringFunctionsMaxLength);
    return result;
}

PStr strPutAscii(PStr result, int32_t code) {
    result[0] = 1;
    result[1] = static_cast<unsigned char>(code & 0xFF);
    return result;
}

// An empty string and one that begins with character 0 both give 0.
int32_t strGetAscii(PStr s) { return s[0] == 0 ? 0 : s[1]; }

int32_t pstrcmp(PStr a, PStr b) { return RelString(a, b, false, false); }

int32_t stringCompare(PStr a, PStr b, int32_t caseSensitive, int32_t diacriticsSensitive) {
    return RelString(a, b, (caseSensitive & 0xFF) != 0, (diacriticsSensitive & 0xFF) != 0);
}

// The conversion works on the copy, so s keeps its case unless it is also the result. Every mode
// other than 0 gives lower case.
PStr StringCase(PStr result, PStr s, int32_t mode) {
    CopyClamped(result, s + 1, s[0], kStringFunctionsMaxLength);
    if (mode == 0) UppercaseMacRoman(result + 1, result[0]);
    else LowercaseMacRoman(result + 1, result[0]);
    return result;
}

// Mode 0 trims both ends, 1 the front, 2 the back; other modes copy the text as it is. Since text
// starts at index 1, s[end] is the last character kept.
PStr stringTrim(PStr result, PStr s, int32_t mode) {
    int32_t first = 0, end = s[0];
    if (mode == 0 || mode == 1)
        while (first < end && IsWhite(s[1 + first])) ++first;
    if (mode == 0 || mode == 2)
        while (end > first && IsWhite(s[end])) --end;
    CopyClamped(result, s + 1 + first, end - first, kStringFunctionsMaxLength);
    return result;
}

// `length` may be at most 256, because the copy and its closing zero share 257 bytes.
double str2numKor(const unsigned char* text, int32_t length) {
    char buffer[257];
    bool digit = false, examining = true;
    for (int32_t i = 0; i < length; ++i) {
        unsigned char c = text[i];
        // Every comma becomes a point, a thousands separator too: "1,234.5" is read as 1.234.
        if (c == ',') c = '.';
        buffer[i] = static_cast<char>(c);
        // Past the first letter or other punctuation the text is still copied but digits no longer
        // count: "a1" is NoValue, while "12abc" has its digits in time and gives 12.
        if (!examining) continue;
        if (std::isdigit(c)) digit = true;
        else if (c >= 0x80 || std::isalpha(c) || (std::ispunct(c) && c != '.' && c != '-' && c != '+'))
            examining = false;
    }
    buffer[length] = 0;
    if (!digit) return NoValue();
    // Decimal only: "0x1A" reads as 0, as the program always read it.
    if (char* x = std::strpbrk(buffer, "xX")) *x = 0;
    return std::strtod(buffer, nullptr);
}

double strToReal(PStr s) { return str2numKor(s + 1, s[0]); }

void DLLPtoCString(PStr s) {
    const size_t length = s[0];
    // The length was read beforehand because this move overwrites it. With 255 characters the
    // closing zero lands in the last byte of a 256-byte buffer.
    std::memmove(s, s + 1, length);
    s[length] = 0;
}

// A text longer than 255 characters keeps its first 255; only those are looked at, so a
// text without its terminating zero is never read past 256 bytes.
void DLLCtoPString(PStr s) {
    const void* zero = std::memchr(s, 0, kStringFunctionsMaxLength);
    const size_t length = zero ? static_cast<const unsigned char*>(zero) - s : kStringFunctionsMaxLength;
    // The move shifts the text up by one over itself, and the length goes in afterwards because
    // its byte held the first character.
    std::memmove(s + 1, s, length);
    s[0] = static_cast<unsigned char>(length);
}

}  // namespace runtime
