// blockcall/tests/TemplatesTest.cpp
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "blockcall/EmitTemplates.h"
#include "blockcall/Extended.h"
#include "machine/Decoder.h"

namespace {

// Pins down the exact bytes that emitWinMCOD writes and the conversions between 8-byte doubles and
// 10-byte x87 values. The template test compares lengths and contents with literal tables, then
// compares pairs of templates with each other. The Extended tests feed win10To8 hand-built bit
// patterns, then send doubles through win8To10 and back.
TEST(EmitTemplates, LengthsAndBytes) {
    struct Case { int n; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {1, {0xb8, 0, 0, 0, 0, 0xc3}},
        {3, {0x39, 0xa6, 0xff, 0x7f, 0, 0, 0x72, 0x06, 0xff, 0x96, 0xff, 0x7f, 0, 0, 0xc8, 0xff, 0x7f, 0}},
        {5, {0xe8, 0x08, 0, 0, 0, 0x9e, 0x31, 0xde, 0x44, 0xca, 0xc0, 0xf3, 0x3f, 0x5a, 0xdd, 0x02, 0xdd, 0x9a, 0xff, 0xff, 0x07, 0, 0x9b}},
        {25, {0x52}},
        {36, {0xe8, 0, 0, 0, 0, 0x5b, 0x56, 0x81, 0xc3, 0x1d, 0, 0, 0, 0x8b, 0x0b, 0x83, 0xc3, 0x04, 0x8b, 0x33,
              0x83, 0xc3, 0x04, 0x3b, 0x03, 0x74, 0x02, 0xe2, 0xf2, 0x03, 0xde, 0x5e, 0xff, 0xe3}},
        {60, {0x66, 0xff, 0x8e, 0xff, 0x7f, 0, 0, 0x79, 0x06, 0xff, 0x96, 0xff, 0x7f, 0, 0}},
        {62, {0xc8, 0xff, 0x7f, 0, 0x53, 0xc7, 0x45, 0xf8, 0, 0, 0, 0, 0xc7, 0x45, 0xfc, 0, 0, 0, 0}},
        {81, {0x9b}},
        {87, {0x7a, 0x02, 0x74, 0x07, 0xba, 1, 0, 0, 0, 0xeb, 0x05, 0xba, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "template " << c.n);
        uint8_t out[64];
        // The fill gives the byte just past each template a known value, which the last check in
        // this loop reads back.
        std::memset(out, 0xCC, sizeof out);
        // An assertion, since the checks below index out by the expected length and mean nothing
        // if the lengths differ.
        ASSERT_EQ(emitWinMCOD(static_cast<int16_t>(c.n), out), static_cast<int16_t>(c.bytes.size()));
        EXPECT_EQ(std::vector<uint8_t>(out, out + c.bytes.size()), c.bytes);
        EXPECT_EQ(out[c.bytes.size()], 0xCC);   // nothing written past the template
    }
    uint8_t stub[64];
    EXPECT_EQ(emitWinMCOD(0, stub), 37);
    // The machine runs the entry stub as one op when it finds exactly these bytes.
    EXPECT_EQ(std::vector<uint8_t>(stub, stub + 37),
              std::vector<uint8_t>(std::begin(machine::kEntryStub), std::end(machine::kEntryStub)));
    // Templates 0 and 87 exist, so 88 and -1 are the nearest numbers outside the range; both
    // answer length 0.
    EXPECT_EQ(emitWinMCOD(88, stub), 0);
    EXPECT_EQ(emitWinMCOD(-1, stub), 0);
    // Templates given twice in the vocabulary carry the same bytes.
    const int same[][2] = {{10, 12}, {25, 30}, {32, 33}, {47, 48}, {9, 37}};
    for (const auto& pair : same) {
        uint8_t a[64], b[64];
        const int16_t la = emitWinMCOD(static_cast<int16_t>(pair[0]), a);
        ASSERT_EQ(la, emitWinMCOD(static_cast<int16_t>(pair[1]), b));
        EXPECT_EQ(std::memcmp(a, b, la), 0) << pair[0] << " and " << pair[1];
    }
}

TEST(Extended, NarrowingRoundsLikeTheX87) {
    // Lays the value out in x87 memory order: the significand in bytes 0 to 7, sign and exponent
    // in bytes 8 and 9. The leading 1 is stored explicitly in bit 63 and the exponent bias is
    // 0x3FFF.
    auto ext = [](uint64_t significand, uint16_t signExp) {
        std::vector<uint8_t> b(10);
        std::memcpy(b.data(), &significand, 8);
        std::memcpy(b.data() + 8, &signExp, 2);
        return b;
    };
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { const char* what; std::vector<uint8_t> bytes; double expected; };
    // A double keeps 53 of the 64 significand bits, so the low 11 are rounded away. 0x800 is the
    // last bit kept and survives; 0x400 is exactly half of it and goes to the even neighbour, 1.0.
    const Case cases[] = {
        {"1", ext(0x8000000000000000ull, 0x3FFF), 1.0},
        {"1 + 2^-60", ext(0x8000000000000010ull, 0x3FFF), 1.0},
        {"1 + 2^-52", ext(0x8000000000000800ull, 0x3FFF), 1.0 + 0x1p-52},
        {"1 + 2^-53 (tie to even)", ext(0x8000000000000400ull, 0x3FFF), 1.0},
        {"2^1024", ext(0x8000000000000000ull, 0x3FFF + 1024), inf},
        {"-2^1024", ext(0x8000000000000000ull, 0x8000 | (0x3FFF + 1024)), -inf},
        {"2^-1074", ext(0x8000000000000000ull, 0x3FFF - 1074), 0x1p-1074},
        {"2^-1080", ext(0x8000000000000000ull, 0x3FFF - 1080), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A start value that no case expects, so a conversion that writes nothing fails.
        double d = 12345;
        win10To8(c.bytes.data(), &d);
        EXPECT_EQ(d, c.expected);
    }
    double nan = 7;
    win10To8(ext(0xC000000000000001ull, 0x7FFF).data(), &nan);
    // A NaN compares unequal even to itself, so EXPECT_EQ could not be used.
    EXPECT_TRUE(std::isnan(nan));
}

TEST(Extended, WideningIsExact) {
    const double values[] = {0.0, -0.0, 1.0, 0.1, -123.456e300, 0x1p-1074, std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::infinity()};
    for (double v : values) {
        SCOPED_TRACE(v);
        uint8_t ten[10];
        win8To10(&v, ten);
        double back;
        win10To8(ten, &back);
        // Comparing bytes tells -0.0 from 0.0, which == would not.
        EXPECT_EQ(std::memcmp(&back, &v, 8), 0);
    }
    const double one = 1.0;
    uint8_t ten[10];
    win8To10(&one, ten);
    const uint8_t expected[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    EXPECT_EQ(std::memcmp(ten, expected, 10), 0);
}

}  // namespace
