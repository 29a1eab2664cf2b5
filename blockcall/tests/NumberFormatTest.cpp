// blockcall/tests/NumberFormatTest.cpp
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "blockcall/FormatString.h"
#include "blockcall/NumberFormat.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/text/PascalStrings.h"

namespace {

std::string P(const unsigned char* s) { return FromPascal(s); }

// Widths are measured in the current port's font, as the program always has a port.
class NumberFormat : public testing::Test {
protected:
    void SetUp() override {
        InitGraf(&qd.thePort);
        const Rect bounds{0, 0, 20, 200};
        ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(world_, nullptr);
    }
    void TearDown() override { DisposeGWorld(world_); }
    GWorldPtr world_ = nullptr;
};
const double kNoValue = std::numeric_limits<double>::quiet_NaN();

TEST_F(NumberFormat, Ftoa) {
    struct Case { double v; int16_t digits, code; const char* text; };
    const Case cases[] = {
        {-2.5, 1, kFtoaFixed, "-2.5"},
        {2.0 / 3, 20, kFtoaGeneral, "0.666666666666667"},   // 20 digits act as 15
        {2.0 / 3, 15, kFtoaGeneral, "0.666666666666667"},
        {1234.5, 2, kFtoaExponent, "1.23e+03"},
        {-2e101, 2, kFtoaFixed, "-#######"},
        {1e101, 0, kFtoaFixed, "#######"},
        {0.25, 4, 7, "0.25"},                                 // unknown codes are general
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char out[kFtoaBufferSize];
        EXPECT_EQ(ftoa(c.v, out, c.digits, c.code), static_cast<int16_t>(std::strlen(c.text)));
        EXPECT_STREQ(out, c.text);
    }
    gEuropean = true;
    gDecimalPt = ',';
    char out[kFtoaBufferSize];
    ftoa(0.25, out, 2, kFtoaGeneral);
    EXPECT_STREQ(out, "0,25");
    gEuropean = false;
    gDecimalPt = '.';
}

TEST_F(NumberFormat, NumToFormat) {
    struct Case { double v; int32_t width, digits, code; const char* text; };
    const Case cases[] = {
        {kNoValue, 8, 0, 0, ""},
        {std::numeric_limits<double>::infinity(), 8, 0, 2, ""},
        {123456789, 8, 0, 2, "1.23e+08"},     // integer does not fit: exponent, 8 - 6 decimals
        {123456789, 6, 0, 2, "#######"},      // even one decimal needs 7 characters
        {3.14159, 0, 0, 1, "3.14"},           // two decimals within 31 characters
        {12345.678, 6, 0, 1, "12346"},        // two decimals too long: general
        {3.14159, 10, 0, 0, "3.14159"},
        {1.0 / 3, 8, 0, 0, "0.333333"},
        {-1.0 / 3, 8, 0, 0, "-0.33333"},
        {1e12, 8, 0, 0, "1.0e+12"},
        {1234567.0, 0, 0, 0, "1.23457e+06"},  // no width: six digits
        {0, 5, 0, 0, "0"},
        {2.5, 10, 0, 3, "2.5000e+00"},
        {2.5, 0, 0, 3, "2.500000e+00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " width " << c.width << " code " << c.code);
        unsigned char out[256] = {};
        EXPECT_EQ(NumToFormat(out, c.v, c.width, c.digits, c.code), out);
        EXPECT_EQ(P(out), c.text);
    }
}

TEST_F(NumberFormat, RealToStr) {
    struct Case { double v; int32_t digits; const char* text; };
    const Case cases[] = {
        {1.5, 4, "1.500"}, {100, 5, "100.00"}, {0.5, 4, "0.500"}, {-1.5, 4, "-1.500"},
        {1.5e20, 4, "1.500e+20"}, {1.0 / 3, 20, "0.3333333333333330000"},
        {1.5, 60, "2"}, {1.5, -3, "2"}, {kNoValue, 4, ""}, {123, 3, "123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << " digits " << c.digits);
        unsigned char out[256] = {};
        RealToStr(out, c.v, c.digits);
        EXPECT_EQ(P(out), c.text);
    }
}

TEST_F(NumberFormat, FormattedPrintTakesOnlyMatchingConversions) {
    auto pstr = [](const char* s) {
        std::basic_string<unsigned char> p(1, static_cast<unsigned char>(std::strlen(s)));
        p.append(reinterpret_cast<const unsigned char*>(s));
        return p;
    };
    struct Case { const char* format; int32_t count; const char* text; };
    const Case reals[] = {
        {"x=%.2f y=%5.1f", 2, "x=1.50 y= -2.2"},
        {"%g%%", 1, "1.5%"},
        {"%d %n %s %x", 8, "%d %n %s %x"},            // no conversion of the wrong kind
        {"%.2f %.2f", 1, "1.50 %.2f"},                 // beyond the count: as written
        {"%lf", 1, "1.500000"},
        {"%*d", 1, "%*d"},
    };
    for (const Case& c : reals) {
        SCOPED_TRACE(c.format);
        unsigned char out[256] = {};
        const auto f = pstr(c.format);
        FormatStringReal(out, c.count, f.data(), 1.5, -2.25, 3, 4, 5, 6, 7, 8);
        EXPECT_EQ(P(out), c.text);
    }
    // Output is cut at 255 characters.
    unsigned char out[256] = {};
    const auto wide = pstr("%255f|%255f");
    FormatStringReal(out, 2, wide.data(), 1, 2, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(out[0], 255);
    // A count below 1 (an infinite real arrives as INT32_MIN) formats nothing: the result
    // is a temporary of the caller's that nothing set, so it is made empty, never shown.
    const auto f = pstr("%f"), s = pstr("%s");
    for (int32_t count : {0, -1, INT32_MIN}) {
        SCOPED_TRACE(count);
        unsigned char stale[4] = {2, 'o', 'k', 0};
        FormatStringReal(stale, count, f.data(), 1, 0, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(P(stale), "");
        unsigned char staleText[4] = {2, 'o', 'k', 0};
        FormatString(staleText, count, s.data(), f.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(P(staleText), "");
    }

    const auto a = pstr("ab"), b = pstr("cde"), fmt = pstr("[%s|%-4s|%f]");
    unsigned char text[256] = {};
    FormatString(text, 2, fmt.data(), a.data(), b.data(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(P(text), "[ab|cde |%f]");
    EXPECT_EQ(P(a.data()), "ab");
}

TEST_F(NumberFormat, FieldInPixelsIsMeasuredInThePortsFont) {
    TextFont(4);
    TextSize(12);
    // A field as wide as '.' and n digits holds n characters; with a field and no width the
    // general form may use one more.
    struct Case { int chars; double v; const char* text; };
    const Case cases[] = {
        {4, 3.14159265, "3.142"},        // four digits, the point not counted
        {9, 3.14159265, "3.14159265"},
        {9, 1e12, "1.000e+12"},          // at least 10^9: the exponent form
        {4, 1e12, "1e+12"},
        {6, 0.000123, "0.00012"},        // below 0.001 four digits go to the zeros
        {4, -1234.5678, "#######"},      // nothing fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chars << " characters, " << c.v);
        const Rect field{0, 0, 12, static_cast<int16_t>(CharWidth('.') + c.chars * CharWidth('8'))};
        unsigned char text[256];
        myFormatter(c.v, 0, text, &field, 0, 0);
        EXPECT_EQ(P(text), c.text);
    }
}

TEST_F(NumberFormat, TextToValueLeavesTheTextAlone) {
    struct Case { const char* text; uint8_t noValue; double value; };
    const Case cases[] = {{"\x04" "12,5", 0, 12.5}, {"\x03" "abc", 1, 0}, {"\x02" "-7", 0, -7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + 1);
        const auto* text = reinterpret_cast<const unsigned char*>(c.text);
        const std::string before = P(text);
        double a = 0, b = 0;
        EXPECT_EQ(testNoValueAndConvert(text, &a, &b), c.noValue);
        EXPECT_EQ(P(text), before);
        uint64_t bitsA, bitsB;
        std::memcpy(&bitsA, &a, 8);
        std::memcpy(&bitsB, &b, 8);
        EXPECT_EQ(bitsA, bitsB);
        if (c.noValue) EXPECT_EQ(bitsA, 0xFFFF000000000011u);   // NoValue's own bits
        else EXPECT_EQ(a, c.value);
        EXPECT_EQ(testNoValueAndConvert(text, nullptr, nullptr), c.noValue);
    }
}

}  // namespace
