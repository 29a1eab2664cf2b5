// runtime/strings/tests/StringFunctionsTest.cpp
#include "runtime/strings/StringFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "blockcall/math/RealValues.h"
#include "toolbox/text/PascalStrings.h"

namespace runtime {
namespace {

// A 256-byte string buffer made from text.
struct P {
    unsigned char b[256] = {};
    P(const std::string& s = "") {
        // The text may have at most 255 characters, which is what the length byte and the rest of
        // the buffer can hold.
        b[0] = static_cast<unsigned char>(s.size());
        std::memcpy(b + 1, s.data(), s.size());
    }
    operator PStr() { return b; }
    std::string str() const { return FromPascal(b); }
};
std::string Text(PStr p) { return FromPascal(p); }

TEST(StringFunctions, PartFindAndReplace) {
    struct PartCase { std::string s; int32_t start, count; std::string expected; };
    // Covers a count past the end, a start just behind the last character, a negative start that
    // becomes 0 and a negative count that gives nothing.
    const PartCase parts[] = {
        {"abcde", 3, 10, "de"}, {"abcde", 5, 1, ""}, {"abcde", -2, 2, "ab"}, {"abcde", 1, -1, ""},
        {"abcde", 0, 5, "abcde"},
    };
    for (const PartCase& c : parts) {
        SCOPED_TRACE(::testing::Message() << c.s << " " << c.start << " " << c.count);
        P s(c.s), r;
        EXPECT_EQ(Text(strPart(r, s, c.start, c.count)), c.expected);
        // The source is overwritten here, so this call must follow the one that writes to r.
        EXPECT_EQ(Text(strPart(s, s, c.start, c.count)), c.expected);   // result over the source
    }

    struct FindCase { std::string s, t; int32_t cs, ds, expected; };
    // A t longer than s is not found and an empty one is found at 0. The last row passes 0x100,
    // whose low byte is 0, so case is still ignored. "aaa" with "aa" shows that the first of two
    // overlapping matches is returned.
    const FindCase finds[] = {
        {"ab", "abc", 0, 0, -1}, {"abc", "", 0, 0, 0}, {"Hello World", "world", 0, 0, 6},
        {"Hello World", "world", 1, 0, -1}, {"caf\x8E", "E", 0, 0, 3}, {"caf\x8E", "e", 0, 1, -1},
        {"caf\x8E", "\x8E", 1, 1, 3}, {"aaa", "aa", 0, 0, 0}, {"xyz", "z", 0x100, 0, 2},
    };
    for (const FindCase& c : finds) {
        SCOPED_TRACE(::testing::Message() << c.s << " / " << c.t);
        P s(c.s), t(c.t);
        EXPECT_EQ(strFind(s, t, c.cs, c.ds), c.expected);
    }

    struct ReplaceCase { std::string s; int32_t start, count; std::string r, expected; };
    // A start equal to the length leaves the text alone, even with a replacement given. Negative
    // start and count both become 0, which turns the call into an insertion at the front.
    const ReplaceCase replaces[] = {
        {"0123456789", 2, 3, "X", "01X56789"}, {"0123456789", 10, 3, "X", "0123456789"},
        {"abc", 1, 99, "XY", "aXY"}, {"abc", -1, -1, "Z", "Zabc"},
    };
    for (const ReplaceCase& c : replaces) {
        SCOPED_TRACE(c.s);
        P s(c.s), r(c.r), out;
        EXPECT_EQ(Text(strReplace(out, s, c.start, c.count, r)), c.expected);
        EXPECT_EQ(s.str(), c.s);
    }

    P s(std::string(200, 's')), r(std::string(250, 'r')), out;
    const std::string result = Text(strReplace(out, s, 100, 0, r));
    // The replacement is cut to 255 - 100 = 155 characters. That fills the string, so none of the
    // 100 characters after the insertion point remain.
    EXPECT_EQ(result, std::string(100, 's') + std::string(155, 'r'));
    P grow(std::string(250, 'g')), five("12345");
    // 250 - 2 + 5 = 253 stays under the limit, so nothing is cut.
    EXPECT_EQ(Text(strReplace(out, grow, 10, 2, five)).size(), 253u);
    P full(std::string(255, 'f')), ten(std::string(10, 't'));
    // Here 255 - 1 + 10 = 264 is too long. The replacement survives whole and the tail shrinks
    // from 154 to 145 characters.
    const std::string cut = Text(strReplace(out, full, 100, 1, ten));
    EXPECT_EQ(cut.size(), 255u);
    EXPECT_EQ(cut.substr(100, 10), std::string(10, 't'));
}

TEST(StringFunctions, CopiesAndJoinsClampToTheirFields) {
    P src(std::string(40, 'x')), dst;
    // Exactly a length byte and 15 characters, so copying all 40 characters of src would run past
    // the array.
    unsigned char small[16];
    myStrcpy15(small, src);
    EXPECT_EQ(small[0], 15);
    unsigned char mid[32];
    myStrcpy31(mid, src);
    EXPECT_EQ(mid[0], 31);
    myStrcpy(dst, src);
    EXPECT_EQ(dst.str(), src.str());

    P d(std::string(250, 'd')), s(std::string(10, 's'));
    myStrcat(d, s);
    // Only 5 of the 10 characters fit behind the 250.
    EXPECT_EQ(d.str(), std::string(250, 'd') + "sssss");
    P twice("ab");
    // Source and destination are one buffer; the append must use the length from before the call.
    myStrcat(twice, twice);
    EXPECT_EQ(twice.str(), "abab");
    EXPECT_EQ(myStrlen(twice), 4);
}

TEST(StringFunctions, CharacterCodes) {
    P empty, out, a("A");
    EXPECT_EQ(strGetAscii(empty), 0);
    EXPECT_EQ(strGetAscii(a), 65);
    // 321 is 0x141, and its low byte 0x41 is 'A'.
    EXPECT_EQ(Text(strPutAscii(out, 321)), "A");
}

TEST(StringFunctions, CompareCaseAndTrim) {
    P apple("apple"), Apple("Apple"), banana("banana"), app("app"), cafe("caf\x8E"), cafE("cafe");
    EXPECT_EQ(pstrcmp(apple, Apple), 0);
    EXPECT_EQ(pstrcmp(apple, banana), -1);
    EXPECT_EQ(pstrcmp(banana, apple), 1);
    EXPECT_EQ(pstrcmp(app, apple), -1);
    EXPECT_EQ(pstrcmp(cafe, cafE), 0);
    // With accents significant the two words differ, although pstrcmp just found them equal.
    EXPECT_NE(stringCompare(cafe, cafE, 0, 1), 0);
    // The two flags act separately: case alone tells these words apart here, and the accent flag
    // alone does not in the next check.
    EXPECT_NE(stringCompare(apple, Apple, 1, 0), 0);
    EXPECT_EQ(stringCompare(apple, Apple, 0, 1), 0);
    P zebra("Zebra"), ecole("\x83" "cole");   // Écoles sorts among the E words
    EXPECT_EQ(pstrcmp(ecole, zebra), -1);

    P mixed("Caf\x8E Noir"), out;
    EXPECT_EQ(Text(StringCase(out, mixed, 0)), "CAF\x83 NOIR");
    // Any mode but 0 asks for lower case, hence the 7. The accented letter is converted too: 0x83
    // in the upper-case result, 0x8E here.
    EXPECT_EQ(Text(StringCase(out, mixed, 7)), "caf\x8E noir");

    struct TrimCase { std::string s; int32_t mode; std::string expected; };
    // Mode 3 trims nothing. Blank and empty texts make sure that trimming stops when no characters
    // are left.
    const TrimCase trims[] = {
        {" \t ab c\r\n", 0, "ab c"}, {" \t ab c\r\n", 1, "ab c\r\n"}, {" \t ab c\r\n", 2, " \t ab c"},
        {" \t ab c\r\n", 3, " \t ab c\r\n"}, {"    ", 1, ""}, {"    ", 0, ""}, {"", 0, ""},
    };
    for (const TrimCase& c : trims) {
        SCOPED_TRACE(::testing::Message() << c.mode << " '" << c.s << "'");
        P s(c.s), r;
        EXPECT_EQ(Text(stringTrim(r, s, c.mode)), c.expected);
    }
}

TEST(StringFunctions, TextToReal) {
    struct Case { std::string s; double expected; };
    // "0x1A" is cut at the x and gives 0, and "1 000" ends at the space and gives 1. The exponent
    // of "1e5" does count, since a digit stands before the letter.
    const Case cases[] = {
        {"3,5", 3.5}, {"12abc", 12}, {"1e5", 100000}, {" 42", 42}, {"-7.25", -7.25}, {"+3", 3},
        {"0x1A", 0}, {"1 000", 1}, {"\t\r9", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        P s(c.s);
        EXPECT_EQ(strToReal(s), c.expected);
    }
    // None of these has a digit ahead of its first letter or other punctuation. "-" and "." do not
    // end the search, but no digit follows them.
    for (const std::string text : {"", "abc", "a1", "-", "$5", ".", "e5"}) {
        SCOPED_TRACE(text);
        P s(text);
        EXPECT_TRUE(IsNoValue(strToReal(s)));
    }
}

TEST(StringFunctions, ZeroTerminatedConversions) {
    P s("hello");
    DLLPtoCString(s);
    EXPECT_STREQ(reinterpret_cast<char*>(s.b), "hello");
    // Runs on the buffer the previous call left, so the pair must restore the original text.
    DLLCtoPString(s);
    EXPECT_EQ(s.str(), "hello");

    unsigned char longText[400];
    // Fills 399 bytes, so the only zero lies far beyond the first 255 characters and the
    // conversion has to stop by its own limit.
    std::memset(longText, 'L', sizeof longText - 1);
    longText[399] = 0;
    DLLCtoPString(longText);
    EXPECT_EQ(longText[0], 255);
    // Index 255 holds the last character kept, which shows the text was moved up by one in full.
    EXPECT_EQ(longText[255], 'L');
}

}  // namespace
}  // namespace runtime
