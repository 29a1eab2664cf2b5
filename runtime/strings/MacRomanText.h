// runtime/strings/MacRomanText.h
#pragma once
// Upper and lower case of the Mac Roman character set (script 0) for the string functions,
// as UppercaseText and LowercaseText convert it. Comparisons use the Toolbox's RelString
// and EqualString (toolbox/text/TextUtils.h).
#include <cstddef>

namespace runtime {

unsigned char UpperMacRoman(unsigned char c);
unsigned char LowerMacRoman(unsigned char c);

void UppercaseMacRoman(unsigned char* text, size_t length);
void LowercaseMacRoman(unsigned char* text, size_t length);

}  // namespace runtime
