/*
 * Checks the Mac Roman and UTF-8 conversions against each other over all 256 byte values, then
 * against exact bytes for chosen, unmappable and malformed input, and checks the cut of a
 * length-prefixed string.
 */
#include "toolbox/text/MacRoman.h"

#include <gtest/gtest.h>

TEST(MacRoman, RoundTripsEveryByte) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(Utf8ToMacRoman(MacRomanToUtf8(all)), all);
}

TEST(MacRoman, KnownCharacters) {
    EXPECT_EQ(MacRomanToUtf8("\x8A"), "\xC3\xA4");          // a-umlaut
    EXPECT_EQ(MacRomanToUtf8("\xDB"), "\xE2\x82\xAC");      // euro sign
    EXPECT_EQ(Utf8ToMacRoman("\xC3\xA9t\xC3\xA9"), "\x8Et\x8E");
    EXPECT_EQ(Utf8ToMacRoman("\xE4\xB8\xAD"), "?");         // no Mac Roman form
    // The literal is split because a hex escape would otherwise take in the 'a' as another digit.
    EXPECT_EQ(Utf8ToMacRoman("\xFF" "a"), "?a");            // malformed byte
}

TEST(MacRoman, PStringCutsAtItsMaximum) {
    unsigned char s[256];
    Utf8ToPString("abcdef", s, 4);
    EXPECT_EQ(s[0], 4);
    EXPECT_EQ(PStringToUtf8(s), "abcd");
}
