// toolbox/text/MacRoman.h
#pragma once
// Text inside the program is Mac Roman; these convert at the host edge (file names,
// the clipboard, font rendering, resource sources).
#include <cstddef>
#include <string>
#include <string_view>

// Each byte becomes its Unicode character in UTF-8.
std::string MacRomanToUtf8(std::string_view macRoman);
// Characters without a Mac Roman form become '?'; malformed UTF-8 bytes likewise.
std::string Utf8ToMacRoman(std::string_view utf8);
// The Unicode code point of one Mac Roman byte.
char32_t MacRomanToUnicode(unsigned char c);
// The Mac Roman byte of a code point, or 0 when it has none (code point 0 gives 0).
unsigned char UnicodeToMacRoman(char32_t cp);

// Length-prefixed string helpers for the host edge.
std::string PStringToUtf8(const unsigned char* pstr);
// Converts and stores as a length-prefixed string of at most maxLength characters.
void Utf8ToPString(std::string_view utf8, unsigned char* pstr, size_t maxLength = 255);
