// Name checks, text to numbers, string and path operations, zoom scaling, grid snapping
// and the private-scrap items.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "shell/Grid.h"
#include "shell/NameChecks.h"
#include "shell/PStringOps.h"
#include "shell/PathNames.h"
#include "shell/Scaling.h"
#include "shell/ScrapItems.h"
#include "shell/TextToNumber.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "testsupport/Failures.h"
#include "testsupport/PascalStrings.h"

namespace {

using P = testsupport::PName;
using testsupport::Text;

TEST(NameChecks, ConnectorNames) {
    struct Case { const char* name; bool bad; bool output; };
    // A good name starts with a letter and ends in "in" or "out" in any mix of case, with
    // something before the ending: "XiN" passes and "in" alone does not. The output column counts
    // only for good names.
    const Case cases[] = {
        {"ValueIn", false, false}, {"valueOUT", false, true}, {"XiN", false, false},
        {"a_1out", false, true},   {"in", true, false},       {"out", true, false},
        {"Value", true, false},    {"1Xin", true, false},     {"_Xin", true, false},
        {"Val ueIn", true, false}, {"", true, false},
        {"AbcdefghijklmnopqrstuvwxyzABin", false, false},   // 30 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P name(c.name);
        // Starts as the opposite of the expected answer, so a call that leaves the flag alone
        // fails the check.
        Boolean output = !c.output;
        EXPECT_EQ(ConNameBad(name.s, &output), c.bad);
        if (!c.bad) {
            EXPECT_EQ(output, c.output);
        }
    }
    // The first letter and the ending are both right here, so length alone makes the name bad.
    P long31("xxxxxxxxxxxxxxxxxxxxxxxxxxxxXin");   // 31 characters
    Boolean output;
    EXPECT_TRUE(ConNameBad(long31.s, &output));
}

TEST(NameChecks, BlockNames) {
    struct Case { const char* name; bool bad; };
    const Case cases[] = {
        {"Gain Block 2 of many and some m", false},    // 31 letters and blanks
        {"Gain Block 2 of many and some mo", true},    // 32
        {"", true},
        {" Gain", true},                                // a blank cannot come first
        {"[Gain]_#", false},
        {"\x8A" "bc", false},                           // Mac Roman letters
        {"Ga\tin", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P name(c.name);
        EXPECT_EQ(BlockNameBad(name.s), c.bad);
    }
}

TEST(NameChecks, SymbolsAndBorders) {
    // With true the digit is refused, with false it is accepted, as for the first and the later
    // characters of a name. The underscore passes with true, although "_Xin" is refused as a
    // connector name.
    EXPECT_TRUE(Kviscsym('_', true));
    EXPECT_TRUE(Kviscsym('a', true));
    EXPECT_FALSE(Kviscsym('1', true));
    EXPECT_TRUE(Kviscsym('1', false));
    EXPECT_FALSE(Kviscsym('.', false));
    struct Case { int16_t size, border; };
    // The rows fit size / 12 in whole numbers, but at least 1: 9 gives 0 and is raised to 1, 35
    // gives 2 and 36 gives 3.
    for (const Case& c : {Case{9, 1}, Case{12, 1}, Case{24, 2}, Case{35, 2}, Case{36, 3}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(GetBorderSize(c.size), c.border);
    }
}

TEST(NameChecks, EquationCodeMachine) {
    const unsigned char m68k[] = {0x4E, 0x56, 0, 0, 0x2F, 0x0A};
    // The same bytes as above with each pair exchanged; its row in the table also has the first
    // word in reversed byte order.
    const unsigned char m68kSwapped[] = {0x56, 0x4E, 0, 0, 0x0A, 0x2F};
    const unsigned char intel[] = {0xC8, 1, 2, 0, 0x53, 0};
    const unsigned char ppc[] = {0x7C, 0x3F, 0x0B, 0x78, 0, 0};
    struct Case { int32_t count; uint32_t first; const unsigned char* code; int16_t type; };
    // Count, first word and code bytes must all agree. The same m68k code gives 1 at a count of 17
    // and 0 at 16, and 0x93E1FFFC gives 4 with the ppc bytes but 0 with the intel ones.
    const Case cases[] = {
        {17, 0x7FFFFFFF, m68k, 1},       {17, 0xFFFFFF7F, m68kSwapped, 1},
        {16, 0x7FFFFFFF, m68k, 0},       {20, 0x7FFFFFFE, intel, 2},
        {20, 0xFEFFFF7F, intel, 2},      {20, 0x93E1FFFC, ppc, 4},
        {20, 0x93E1FFFC, intel, 0},      {20, 0x12345678, ppc, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.first);
        EXPECT_EQ(EquationHandle(c.count, &c.first, c.code), c.type);
    }
}

TEST(TextToNumber, Str2NumKor) {
    struct Case { const char* in; const char* after; double value; bool noValue; };
    // The conversion edits the string in place, and the after column holds what is left: "1,5"
    // becomes "1.5". Reading stops at the first character that cannot continue the number, so "
    // 12.5e2x" gives 12.5e2 = 1250.
    const Case cases[] = {
        {"1,5", "1.5", 1.5, false},     {"abc", "abc", 0, true},     {"-", "-", 0, true},
        {" 12.5e2x", " 12.5e2x", 1250, false},  {"-3", "-3", -3, false},
        {"x12", "x12", 0, true},        {"7 apples", "7 apples", 7, false},
        {"$5", "$5", 0, true},          {"0x10", "0x10", 0, false},   // no hexadecimal
        {"+.5", "+.5", 0.5, false},
        // Beyond the double's range as the C library reads it: too large is infinite (no
        // value), too small the nearest value or 0; never a large number read as 0.
        {"1e400", "1e400", HUGE_VAL, false},   {"-1,8e308", "-1.8e308", -HUGE_VAL, false},
        {"1e-310", "1e-310", 1e-310, false},   {"2e-324", "2e-324", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        P text(c.in);
        const double v = str2numKor(text.s);
        EXPECT_EQ(Text(text.s), c.after);
        if (c.noValue) {
            // A NaN is unequal even to itself, so the bits are compared instead of the doubles.
            EXPECT_EQ(std::bit_cast<uint64_t>(v), kDoubleNanUBits);
        } else {
            // 2e-324 is less than half the smallest double, about 4.9e-324, and so rounds to 0,
            // while 1e-310 is still held as a subnormal number.
            EXPECT_DOUBLE_EQ(v, c.value);
        }
    }
}

TEST(TextToNumber, PlainIntegers) {
    struct Case { const char* in; bool notPlain; int32_t value; };
    // Text is plain only when it is spelled as the number itself would be: a leading zero or a
    // plus sign makes it not plain. The value is compared for plain rows only, so the 12 beside
    // "012" goes unchecked.
    const Case cases[] = {
        {"256", false, 256}, {"-17", false, -17}, {"0", false, 0}, {"012", true, 12},
        {"+5", true, 5},     {"", true, 0},       {"3x", true, 0}, {"2147483647", false, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        P text(c.in);
        int32_t v = -1;
        EXPECT_EQ(StringToInteger(text.s, &v), c.notPlain);
        if (!c.notPlain) {
            EXPECT_EQ(v, c.value);
        }
    }
}

TEST(PStringOps, ConversionsInPlace) {
    unsigned char buf[300];
    // The literal is split because a, b and c are hexadecimal digits and would be taken into the
    // escape. Only 4 bytes are copied, so the zero that ends the C string has to come from the
    // conversion.
    std::memcpy(buf, "\x03" "abc", 4);
    EXPECT_STREQ(ConvertPtoC(buf), "abc");
    EXPECT_EQ(Text(ConvertCtoP(reinterpret_cast<char*>(buf))), "abc");
    std::string longText(280, 'q');
    std::memcpy(buf, longText.c_str(), 281);
    // The length byte of a Pascal string holds at most 255, so the 280 characters are cut to that.
    EXPECT_EQ(ConvertCtoP(reinterpret_cast<char*>(buf))[0], 255);

    unsigned char src[10] = {9, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'};
    unsigned char dst[6] = {};
    // The limit of 6 counts the length byte, which leaves 5 characters. The source is changed as
    // well: its own length byte drops from 9 to 5.
    crunchPStr(dst, src, 6);
    EXPECT_EQ(src[0], 5);
    EXPECT_EQ(Text(dst), "abcde");
}

TEST(PStringOps, CompareAndWhiteSpace) {
    struct Case { const char* a; const char* b; int16_t limit; bool exact; bool same; };
    // The limit is how many leading characters are compared, so "Gain" and "Gaim" are the same up
    // to 3. The lengths must still match, which is why "Gains" differs under the same limit.
    const Case cases[] = {
        {"Gain", "gain", 255, false, true}, {"Gain", "gain", 255, true, false},
        {"Gain", "Gaim", 3, true, true},    {"Gain", "Gains", 3, false, false},
        {"\x8A", "\x80", 255, false, true}, // a-umlaut and A-umlaut
        {"\x8A", "a", 255, false, false},   // accents count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        EXPECT_EQ(myCompare(P(c.a).s, P(c.b).s, c.limit, c.exact), c.same);
    }
    P s(" a b\tc\rdef g");
    // The 9 counts characters of the source, not of the result: the first nine hold four blanks or
    // control characters and the letters a to e, and the rest is dropped.
    noWhiteSpace(s.s, 9);
    EXPECT_EQ(Text(s.s), "abcde");
}

TEST(PathNames, Parts) {
    struct Case { const char* path; const char* file; const char* dir; const char* vol; };
    // The file is what follows the last backslash, the folder what precedes it, and the volume
    // runs through the first backslash. Without a backslash all three give the whole text.
    const Case cases[] = {
        {"C:\\Models\\Tank.mok", "Tank.mok", "C:\\Models", "C:\\"},
        {"ab\\c", "c", "ab", "ab\\"},
        {"Tank.mok", "Tank.mok", "Tank.mok", "Tank.mok"},
        {"abc\\", "", "abc", "abc\\"},
        {"ab\\", "", "ab", "ab\\"},
        {"a\\", "", "a", "a\\"},
        {"\\", "", "", "\\"},          // the only separator is the last character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Str255 out;
        FileNameFromPathName(P(c.path).s, out);
        EXPECT_EQ(Text(out), c.file);
        DirPathFromFilePath(P(c.path).s, out);
        EXPECT_EQ(Text(out), c.dir);
        VolFromFilePath(P(c.path).s, out);
        EXPECT_EQ(Text(out), c.vol);
    }
}

TEST(Scaling, ToTheScreenAndBack) {
    gCurrentScale = 50;
    Rect r = {0, 0, 10, 10};
    ScaleWRect(&r);
    // Half of 10 is 5, and bottom and right come out one larger. The way back is plain, 6 * 100 /
    // 50 = 12, so a round trip does not restore 10.
    EXPECT_EQ(r.bottom, 6);
    EXPECT_EQ(r.right, 6);
    EXPECT_EQ(r.top, 0);
    InverseScaleWRect(&r);
    EXPECT_EQ(r.bottom, 12);
    EXPECT_EQ(r.right, 12);
    // Division drops the fraction toward zero: -3.5 becomes -3. At 150 below, -7.5 becomes -7 and
    // 49.5 becomes 49.
    EXPECT_EQ(ScaleWValue(-7), -3);
    EXPECT_EQ(InverseScaleWValue(-7), -14);
    gCurrentScale = 150;
    Point p = {-5, 33};
    ScaleWPoint(&p);
    EXPECT_EQ(p.v, -7);
    EXPECT_EQ(p.h, 49);
    InverseScaleWPoint(&p);
    EXPECT_EQ(p.v, -4);
    EXPECT_EQ(p.h, 32);
    // A scale of 0 leaves values as they are. The bottom does not get its extra one either, and
    // the inverse must not divide by the scale.
    gCurrentScale = 0;
    r = {1, 2, 3, 4};
    ScaleWRect(&r);
    InverseScaleWRect(&r);
    EXPECT_EQ(r.bottom, 3);
    EXPECT_EQ(ScaleWValue(123456), 123456);
}

TEST(Grid, SnapsOnlyWhenTheWindowAsks) {
    Point p = {5, -5};   // v, h
    MyGrid(&p);
    EXPECT_EQ(p.v, 5);   // no window asks for snapping
    class GridOn : public GridWindows {
    public:
        Boolean SnapWanted() override { return true; }
    } gridOn;
    SetGridWindows(gridOn);
    MyGrid(&p);
    // The results fit v / 4 * 4 + 2 with division toward zero: 5 gives 4 + 2 = 6, and -5 gives -4
    // + 2 = -2, not the nearer -6.
    EXPECT_EQ(p.v, 6);
    EXPECT_EQ(p.h, -2);
    LongPt lp = {100001, 7};
    MyLongGrid(&lp);
    EXPECT_EQ(lp.v, 100002);
    EXPECT_EQ(lp.h, 6);
    ResetGridWindows();
}

TEST(ScrapItems, WrittenAndReadBack) {
    gScrapHandle = NewHandle(4);
    ASSERT_NE(gScrapHandle, nullptr);
    gScrapOffset = 0;
    const char data[] = "abcdefg";
    PutInScrap('WKST', 7, data, true);
    // A type of 0 with a false flag writes neither type nor size. The 3 bytes directly follow the
    // earlier 7, so one read of 10 below returns both pieces.
    PutInScrap(0, 3, data, false);
    // With a size of 0 only the 4 bytes of the type are written, in spite of the true flag.
    PutInScrap('ENDW', 0, nullptr, true);
    EXPECT_EQ(gScrapOffset, 4 + 4 + 7 + 3 + 4);
    // The items need 15, 18 and 22 bytes in turn, and each time the handle is too small it grows
    // to a tenth more, rounded down.
    EXPECT_EQ(GetHandleSize(gScrapHandle), 24);   // grown to 16, 19, then 22 * 1.1
    // Writing and reading move the same offset, so it must go back to the start before the first
    // read.
    gScrapOffset = 0;
    int32_t word = 0;
    GetTypeOrSizeFromScrap(&word);
    EXPECT_EQ(word, 'WKST');
    GetTypeOrSizeFromScrap(&word);
    EXPECT_EQ(word, 7);
    char back[11] = {};
    KorvanGetScrapData(back, 10);
    EXPECT_STREQ(back, "abcdefgabc");
    GetTypeOrSizeFromScrap(&word);
    EXPECT_EQ(word, 'ENDW');
    // Reading past the end gives zeros and leaves the offset.
    const int32_t end = gScrapOffset;
    word = -1;
    GetTypeOrSizeFromScrap(&word);
    EXPECT_EQ(word, 0);
    EXPECT_LE(end, GetHandleSize(gScrapHandle));
    char far[64];
    KorvanGetScrapData(far, 64);
    EXPECT_EQ(far[0], 0);
    EXPECT_EQ(gScrapOffset, end);
    DisposeHandle(gScrapHandle);
    gScrapHandle = nullptr;
    PutInScrap('WKST', 1, data, true);   // no scrap: nothing happens
    EXPECT_EQ(gScrapOffset, end);
}

// A scrap that cannot grow fails the copy at the item that does not fit: the item is not
// started, the bytes and offset stay as they were, and nothing further lands after a hole.
TEST(ScrapItems, ItemThatCannotGrowTheScrapFailsAndWritesNothing) {
    gScrapHandle = NewHandle(8);
    ASSERT_NE(gScrapHandle, nullptr);
    gScrapOffset = 0;
    const char data[] = "abcd";
    PutInScrap('WKST', 4, data, false);
    ASSERT_EQ(gScrapOffset, 8);
    std::vector<char> big(4096, 'x');
    // Only 64 more bytes may be allocated, far fewer than the 4096 the next item needs.
    SetHeapBudget(arena::BytesInUse() + 64);
    const int16_t failure =
        testsupport::FailureOf([&] { PutInScrap('BLKD', static_cast<int32_t>(big.size()), big.data(), true); });
    // Lifted before the checks, so that a failed one cannot leave later tests under the small
    // budget.
    SetHeapBudget(SIZE_MAX);
    EXPECT_EQ(failure, memFullErr) << "the copy learns that the item was not written";
    EXPECT_EQ(gScrapOffset, 8);
    EXPECT_EQ(GetHandleSize(gScrapHandle), 8);
    EXPECT_EQ(std::memcmp(*gScrapHandle + 4, data, 4), 0);
    DisposeHandle(gScrapHandle);
    gScrapHandle = nullptr;
    gScrapOffset = 0;
}

}  // namespace
