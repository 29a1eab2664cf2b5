// 80-bit extended reals: 68K file form to double and back, and the 10-byte real slots.
#include "shell/ByteOrder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using File10 = std::array<uint8_t, 10>;   // a 68K file's form: sign and exponent first

// Copies the bit pattern so that tests compare bits. A comparison of values would take -0 for +0
// and would fail for a NaN whose payload is right.
uint64_t Bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

double FromBits(uint64_t b) {
    double d;
    std::memcpy(&d, &b, 8);
    return d;
}

// Lays the number out from the highest byte down: the word with sign and exponent, then the
// significand with its explicit integer bit on top. FileForm(0xC000, 0x8000000000000000) gives C0
// 00 80 and seven zero bytes, which is -2.0.
File10 FileForm(uint16_t signExponent, uint64_t significand) {
    File10 f;
    f[0] = uint8_t(signExponent >> 8);
    f[1] = uint8_t(signExponent);
    for (int i = 0; i < 8; ++i)
        f[2 + i] = uint8_t(significand >> (56 - 8 * i));
    return f;
}

// Expected for encodings whose integer bit is clear although their exponent is not zero. The sign
// is set and the payload is empty.
constexpr uint64_t kDefaultNaN = 0xFFF8000000000000;

struct ToDouble { const char* name; File10 file; uint64_t bits; };

// Exponents are biased by 16383 here and by 1023 in a double: 0x3BCE is 15310, so the power is
// -1073, and 1.5 * 2^-1073 is 3 * 2^-1074, bits 3. A normal double keeps the top 53 of the 64
// significand bits, so the low 11 are rounded off: 0x400 is exactly half and goes to even, 0x401
// goes up.
const ToDouble kToDouble[] = {
    {"1.0", {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}, 0x3FF0000000000000},
    {"-2.0", FileForm(0xC000, 0x8000000000000000), 0xC000000000000000},
    {"+0", FileForm(0x0000, 0), 0},
    {"-0", FileForm(0x8000, 0), 0x8000000000000000},
    {"3 * 2^-1074, a double denormal", FileForm(0x3BCE, 0xC000000000000000), 3},
    {"2^-1074", FileForm(0x3BCD, 0x8000000000000000), 1},
    {"2^-1075 ties to even zero", FileForm(0x3BCC, 0x8000000000000000), 0},
    {"-2^-1075 ties to even minus zero", FileForm(0xBBCC, 0x8000000000000000), 0x8000000000000000},
    {"1.5 * 2^-1075 rounds up to 2^-1074", FileForm(0x3BCC, 0xC000000000000000), 1},
    {"2^-1100 underflows to zero", FileForm(0x3BB3, 0x8000000000000000), 0},
    {"extended denormal", FileForm(0x0000, 1), 0},
    {"pseudo-denormal is accepted", FileForm(0x0000, 0x8000000000000001), 0},
    {"1 + 2^-53 ties to even 1", FileForm(0x3FFF, 0x8000000000000400), 0x3FF0000000000000},
    {"1 + 2^-52 + 2^-53 ties to even up", FileForm(0x3FFF, 0x8000000000000C00), 0x3FF0000000000002},
    {"just above the tie rounds up", FileForm(0x3FFF, 0x8000000000000401), 0x3FF0000000000001},
    {"largest double", FileForm(0x43FE, 0xFFFFFFFFFFFFF800), 0x7FEFFFFFFFFFFFFF},
    {"rounds past the largest double", FileForm(0x43FE, 0xFFFFFFFFFFFFFC00), 0x7FF0000000000000},
    {"exponent 0x43FF", FileForm(0x43FF, 0x8000000000000000), 0x7FF0000000000000},
    {"exponent 0xC3FF", FileForm(0xC3FF, 0x8000000000000000), 0xFFF0000000000000},
    {"exponent 0x7FFE", FileForm(0x7FFE, 0xFFFFFFFFFFFFFFFF), 0x7FF0000000000000},
    {"+infinity", FileForm(0x7FFF, 0x8000000000000000), 0x7FF0000000000000},
    {"-infinity", FileForm(0xFFFF, 0x8000000000000000), 0xFFF0000000000000},
    {"quiet NaN keeps the top 52 fraction bits", FileForm(0x7FFF, 0xC000000000001FFF), 0x7FF8000000000003},
    {"negative quiet NaN", FileForm(0xFFFF, 0xC000000000000800), 0xFFF8000000000001},
    {"signalling NaN is made quiet", FileForm(0x7FFF, 0xA000000000000000), 0x7FFC000000000000},
    {"NoValue", FileForm(0xFFFF, 0xF800000000008800), 0xFFFF000000000011},
    {"unnormal gives the default NaN", FileForm(0x3FFF, 0x4000000000000000), kDefaultNaN},
    {"unnormal zero gives the default NaN", FileForm(0x4000, 0), kDefaultNaN},
    {"pseudo-infinity gives the default NaN", FileForm(0x7FFF, 0), kDefaultNaN},
    {"pseudo-NaN gives the default NaN", FileForm(0x7FFF, 0x4000000000000001), kDefaultNaN},
};

TEST(ExtendedReal, FileFormToDouble) {
    for (const ToDouble& c : kToDouble) {
        SCOPED_TRACE(c.name);
        // ByteSwap10 reverses the ten bytes in place, so it gets a copy; the second check below
        // still needs the file order.
        File10 x87 = c.file;
        ByteSwap10(x87.data());
        EXPECT_EQ(Bits(MacEXTENDED80ToDouble8(x87.data())), c.bits);
        // The same through a 10-byte real slot of a 68K record.
        EXPECT_EQ(Bits(ConvertDoubleToWin(true, c.file.data(), c.file.data() + 8)), c.bits);
    }
}

struct ToExtended { const char* name; uint64_t bits; File10 file; };

// A double's 53 bits fit into 64, so these rows need no rounding. A NaN's payload moves up by 11
// bits: payload 1 becomes 0x800, and the quiet bit is added to it.
const ToExtended kToExtended[] = {
    {"1.0", 0x3FF0000000000000, {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0}},
    {"-2.0", 0xC000000000000000, FileForm(0xC000, 0x8000000000000000)},
    {"+0", 0, FileForm(0, 0)},
    {"-0", 0x8000000000000000, FileForm(0x8000, 0)},
    {"3 * 2^-1074 becomes normal", 3, FileForm(0x3BCE, 0xC000000000000000)},
    {"smallest normal", 0x0010000000000000, FileForm(0x3C01, 0x8000000000000000)},
    {"largest double", 0x7FEFFFFFFFFFFFFF, FileForm(0x43FE, 0xFFFFFFFFFFFFF800)},
    {"+infinity", 0x7FF0000000000000, FileForm(0x7FFF, 0x8000000000000000)},
    {"-infinity", 0xFFF0000000000000, FileForm(0xFFFF, 0x8000000000000000)},
    {"NoValue keeps its payload", 0xFFFF000000000011, FileForm(0xFFFF, 0xF800000000008800)},
    {"signalling NaN is made quiet", 0x7FF0000000000001, FileForm(0x7FFF, 0xC000000000000800)},
};

TEST(ExtendedReal, DoubleToFileForm) {
    for (const ToExtended& c : kToExtended) {
        SCOPED_TRACE(c.name);
        File10 x87;
        EXPECT_EQ(MacDouble8ToEXTENDED80(x87.data(), FromBits(c.bits)), x87.data());
        ByteSwap10(x87.data());
        EXPECT_EQ(x87, c.file);

        uint8_t slot[10];
        std::memcpy(slot, &c.bits, 8);
        // The two bytes past the double get a mark, so comparing ten bytes also proves that the
        // conversion wrote them.
        slot[8] = slot[9] = 0xEE;
        ConvertDoubleToMacAndPad(true, slot, slot + 8);
        EXPECT_EQ(0, std::memcmp(slot, c.file.data(), 10));

        // This call takes the double with its bytes reversed and returns the value in x87 order,
        // so one swap is needed before it and another before comparing with the file form.
        uint64_t swapped = __builtin_bswap64(c.bits);
        Extended80 viaMac = ConvertDoubleToMac(true, &swapped);
        ByteSwap10(viaMac.bytes);
        EXPECT_EQ(0, std::memcmp(viaMac.bytes, c.file.data(), 10));
    }
}

TEST(ExtendedReal, EveryDoubleSurvivesTheRoundTrip) {
    // Denormals, the largest double, an infinity and quiet NaNs with payloads are here. A
    // signalling NaN could not pass, because it comes back quiet: 0x7FF0000000000001 would return
    // as 0x7FF8000000000001.
    const uint64_t doubles[] = {
        0x3FF0000000000000, 3, 1, 0x000FFFFFFFFFFFFF, 0x8000000000000005, 0x400921FB54442D18,
        0x7FEFFFFFFFFFFFFF, 0xFFF0000000000000, 0xFFFF000000000011, 0x7FF8000000001234,
    };
    for (uint64_t bits : doubles) {
        SCOPED_TRACE(testing::Message() << std::hex << bits);
        uint8_t slot[10];
        std::memcpy(slot, &bits, 8);
        ConvertDoubleToMacAndPad(true, slot, slot + 8);
        EXPECT_EQ(Bits(ConvertDoubleToWin(true, slot, slot + 8)), bits);
        // Without the flag the slot holds the x87 layout of the same value.
        std::memcpy(slot, &bits, 8);
        // The first conversion overwrote the slot in place, which is why the double is copied in
        // again before this one.
        ConvertDoubleToMacAndPad(false, slot, slot + 8);
        EXPECT_EQ(Bits(MacEXTENDED80ToDouble8(slot)), bits);
    }
}

}  // namespace
