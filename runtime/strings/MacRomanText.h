// runtime/strings/MacRomanText.h
#pragma once
// Case and diacritical-mark rules of the Mac Roman character set (script 0) for the
// string functions: upper and lower case, comparison for equality and for sort order,
// each sensitive or not to case and to diacritical marks.
#include <cstddef>
#include <cstdint>

namespace runtime {

unsigned char UpperMacRoman(unsigned char c);
unsigned char LowerMacRoman(unsigned char c);
// The letter without its diacritical mark (é -> e, Å -> A); other characters unchanged.
unsigned char BaseMacRoman(unsigned char c);

void UppercaseMacRoman(unsigned char* text, size_t length);
void LowercaseMacRoman(unsigned char* text, size_t length);

// -1, 0 or 1 as a sorts before, with or after b. Letters sort alphabetically with their
// case and accented forms next to them; a string sorts after its own prefixes.
int32_t CompareMacRoman(const unsigned char* a, size_t aLength, const unsigned char* b, size_t bLength,
                        bool caseSensitive, bool diacriticsSensitive);
bool EqualMacRoman(const unsigned char* a, const unsigned char* b, size_t length, bool caseSensitive,
                   bool diacriticsSensitive);

}  // namespace runtime
