// runtime/strings/tests/ValueTextTest.cpp
#include "runtime/strings/ValueText.h"

#include <gtest/gtest.h>

#include <string>

#include "blockcall/math/RealValues.h"
#include "toolbox/text/PascalStrings.h"

namespace runtime {
namespace {

// Runs strConvert on one value of each type code and compares the text. The length byte is preset
// to 77, so an empty result only appears when the function really stores a zero length.
std::string Convert(const void* value, int16_t type) {
    unsigned char out[256];
    out[0] = 77;
    strConvert(out, value, type);
    return FromPascal(out);
}

TEST(ValueText, EachTypeAsText) {
    const unsigned char byte = 'Q';
    const int16_t small = -1234;
    const int32_t big = 2000000000;
    const double real = 2.5, none = NoValue(), whole = 1e20;
    unsigned char field15[16] = {40, 'a', 'b', 'c'};   // a damaged length byte
    unsigned char str[256] = {3, 'x', 'y', 'z'};
    EXPECT_EQ(Convert(&byte, 1), "Q");
    EXPECT_EQ(Convert(&small, 2), "-1234");
    EXPECT_EQ(Convert(&big, 3), "2000000000");
    EXPECT_EQ(Convert(&real, 6), "2.5");
    // 1e20 needs more than the 14 digits asked for, so the general format changes to an exponent.
    EXPECT_EQ(Convert(&whole, 6), "1e+20");
    EXPECT_EQ(Convert(&none, 6), "");
    EXPECT_EQ(Convert(str, 7), "xyz");
    EXPECT_EQ(Convert(field15, 8).size(), 15u);
    // Type codes without a case give empty text, whatever bytes the value has.
    for (int16_t other : {0, 4, 5, 10, -1}) EXPECT_EQ(Convert(&big, other), "");
}

}  // namespace
}  // namespace runtime
