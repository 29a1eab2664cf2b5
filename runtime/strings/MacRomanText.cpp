// runtime/strings/MacRomanText.cpp
#include "runtime/strings/MacRomanText.h"

#include <array>

namespace runtime {

namespace {

// Maps, folds and orders single Mac Roman bytes through three 256-entry tables built at compile
// time from two pair lists. The case converters look each byte up directly, while the comparisons
// first pass it through Fold, which drops accents and case as its flags ask. CompareMacRoman then
// ranks the folded bytes by Weight; EqualMacRoman only needs to know whether they are the same.
// The tables are constant, so the functions share no changing state and need no order of calls.
struct Pair {
    unsigned char from, to;
};

// Lower-case letters and their upper-case forms.
constexpr Pair kUpper[] = {
    {0x61, 0x41}, {0x62, 0x42}, {0x63, 0x43}, {0x64, 0x44}, {0x65, 0x45}, {0x66, 0x46}, {0x67, 0x47},
    {0x68, 0x48}, {0x69, 0x49}, {0x6A, 0x4A}, {0x6B, 0x4B}, {0x6C, 0x4C}, {0x6D, 0x4D}, {0x6E, 0x4E},
    {0x6F, 0x4F}, {0x70, 0x50}, {0x71, 0x51}, {0x72, 0x52}, {0x73, 0x53}, {0x74, 0x54}, {0x75, 0x55},
    {0x76, 0x56}, {0x77, 0x57}, {0x78, 0x58}, {0x79, 0x59}, {0x7A, 0x5A}, {0x87, 0xE7}, {0x88, 0xCB},
    {0x89, 0xE5}, {0x8A, 0x80}, {0x8B, 0xCC}, {0x8C, 0x81}, {0x8D, 0x82}, {0x8E, 0x83}, {0x8F, 0xE9},
    {0x90, 0xE6}, {0x91, 0xE8}, {0x92, 0xEA}, {0x93, 0xED}, {0x94, 0xEB}, {0x95, 0xEC}, {0x96, 0x84},
    {0x97, 0xEE}, {0x98, 0xF1}, {0x99, 0xEF}, {0x9A, 0x85}, {0x9B, 0xCD}, {0x9C, 0xF2}, {0x9D, 0xF4},
    {0x9E, 0xF3}, {0x9F, 0x86}, {0xBE, 0xAE}, {0xBF, 0xAF}, {0xCF, 0xCE}, {0xD8, 0xD9},
};

// Accented letters and the letters they are built on.
constexpr Pair kBase[] = {
    {0x80, 0x41}, {0x81, 0x41}, {0x82, 0x43}, {0x83, 0x45}, {0x84, 0x4E}, {0x85, 0x4F}, {0x86, 0x55},
    {0x87, 0x61}, {0x88, 0x61}, {0x89, 0x61}, {0x8A, 0x61}, {0x8B, 0x61}, {0x8C, 0x61}, {0x8D, 0x63},
    {0x8E, 0x65}, {0x8F, 0x65}, {0x90, 0x65}, {0x91, 0x65}, {0x92, 0x69}, {0x93, 0x69}, {0x94, 0x69},
    {0x95, 0x69}, {0x96, 0x6E}, {0x97, 0x6F}, {0x98, 0x6F}, {0x99, 0x6F}, {0x9A, 0x6F}, {0x9B, 0x6F},
    {0x9C, 0x75}, {0x9D, 0x75}, {0x9E, 0x75}, {0x9F, 0x75}, {0xCB, 0x41}, {0xCC, 0x41}, {0xCD, 0x4F},
    {0xD8, 0x79}, {0xD9, 0x59}, {0xE5, 0x41}, {0xE6, 0x45}, {0xE7, 0x41}, {0xE8, 0x45}, {0xE9, 0x45},
    {0xEA, 0x49}, {0xEB, 0x49}, {0xEC, 0x49}, {0xED, 0x49}, {0xEE, 0x4F}, {0xEF, 0x4F}, {0xF1, 0x4F},
    {0xF2, 0x55}, {0xF3, 0x55}, {0xF4, 0x55},
};

using Table = std::array<unsigned char, 256>;

// With kReverse the pairs run backwards, so a `to` value that occurs twice would keep only its
// last pair. That suits kUpper, where each upper-case form occurs once, but not kBase, where many
// letters share one base.
template <bool kReverse, size_t N>
constexpr Table MakeTable(const Pair (&pairs)[N]) {
    Table t{};
    // Starting from the identity makes every byte that no pair names map to itself; without it
    // digits and punctuation would turn into 0.
    for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
    for (const Pair& p : pairs) {
        if (kReverse) t[p.to] = p.from;
        else t[p.from] = p.to;
    }
    return t;
}

constexpr Table kUpperTable = MakeTable<false>(kUpper);
// One list serves both directions: 0x8A goes up to 0x80 here above, and 0x80 comes down to 0x8A.
constexpr Table kLowerTable = MakeTable<true>(kUpper);
constexpr Table kBaseTable = MakeTable<false>(kBase);

// Drops the accent, then the case, so a single A to Z test covers all letters: 0x8E becomes 0x65,
// then 0x45. A byte listed in kUpper but not in kBase, such as 0xBE, is no letter here.
bool IsLetter(unsigned char c) {
    const unsigned char b = kUpperTable[kBaseTable[c]];
    return b >= 'A' && b <= 'Z';
}

// Sort weight: letters by their base letter, then upper before lower case, then the
// accented forms; every other character by its code, before the letters' block when
// below 'A' and after it otherwise.
uint32_t Weight(unsigned char c) {
    if (!IsLetter(c)) return c < 'A' ? c : 0x10000u + c;
    const unsigned char base = kBaseTable[c];
    const uint32_t primary = kUpperTable[base];
    uint32_t secondary;
    if (c == primary) secondary = 0;
    else if (c == base) secondary = 1;
    else secondary = 2 + c;
    // Primaries lie 0x200 apart and a secondary is at most 0x101, so neighbouring letters never
    // overlap: 'A' is 0x8300, 'a' 0x8301, 0x8A 0x838C and 'B' 0x8500. The whole block stays below
    // the 0x10000 of the later characters.
    return 0x100u + primary * 0x200u + secondary;
}

unsigned char Fold(unsigned char c, bool caseSensitive, bool diacriticsSensitive) {
    if (!diacriticsSensitive) c = kBaseTable[c];   // keeps the letter's case
    if (!caseSensitive) c = kUpperTable[c];
    return c;
}

}  // namespace

unsigned char UpperMacRoman(unsigned char c) { return kUpperTable[c]; }
unsigned char LowerMacRoman(unsigned char c) { return kLowerTable[c]; }
unsigned char BaseMacRoman(unsigned char c) { return kBaseTable[c]; }

void UppercaseMacRoman(unsigned char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) text[i] = kUpperTable[text[i]];
}
void LowercaseMacRoman(unsigned char* text, size_t length) {
    for (size_t i = 0; i < length; ++i) text[i] = kLowerTable[text[i]];
}

// The first position with unequal weights decides, case and accents included: with case sensitive,
// "aa" comes after "AB" because 'a' outweighs 'A'. If the common part is equal, the shorter text
// comes first.
int32_t CompareMacRoman(const unsigned char* a, size_t aLength, const unsigned char* b, size_t bLength,
                        bool caseSensitive, bool diacriticsSensitive) {
    const size_t n = aLength < bLength ? aLength : bLength;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t wa = Weight(Fold(a[i], caseSensitive, diacriticsSensitive));
        const uint32_t wb = Weight(Fold(b[i], caseSensitive, diacriticsSensitive));
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    if (aLength == bLength) return 0;
    return aLength < bLength ? -1 : 1;
}

// One length serves both texts, so the caller has to establish that the lengths agree before
// calling.
bool EqualMacRoman(const unsigned char* a, const unsigned char* b, size_t length, bool caseSensitive,
                   bool diacriticsSensitive) {
    for (size_t i = 0; i < length; ++i)
        if (Fold(a[i], caseSensitive, diacriticsSensitive) != Fold(b[i], caseSensitive, diacriticsSensitive))
            return false;
    return true;
}

}  // namespace runtime
