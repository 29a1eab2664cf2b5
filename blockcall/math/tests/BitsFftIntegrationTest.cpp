// blockcall/math/tests/BitsFftIntegrationTest.cpp
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "blockcall/math/Bits.h"
#include "blockcall/math/Fft.h"
#include "blockcall/math/Integration.h"
#include "blockcall/math/tests/ErrorRecorder.h"

namespace runtime {
namespace {

using test::ErrorRecorder;

// Bit 0 is the sign bit and bit 31 the units bit, so setting bit 31 of 0 gives 1 and clearing it
// in -1 gives -2.
TEST(Bits, TestSetClearWithTheMostSignificantBitFirst) {
    ErrorRecorder errors;
    EXPECT_EQ(myBitTst(INT32_MIN, 0), 1);
    EXPECT_EQ(myBitTst(INT32_MIN, 31), 0);
    EXPECT_EQ(myBitSet(0, 31), 1);
    EXPECT_EQ(myBitSet(0, 0), INT32_MIN);
    EXPECT_EQ(myBitClr(-1, 31), -2);
    EXPECT_EQ(myBitAnd(12, 10), 8);
    EXPECT_EQ(myBitOr(12, 10), 14);
    EXPECT_EQ(myBitXor(12, 10), 6);
    EXPECT_EQ(myBitNot(0), -1);
    EXPECT_EQ(myBitShift(1, -1), 0);
    // A negative count shifts right and fills with zeros; a shift that copied the sign would give
    // -1 here.
    EXPECT_EQ(myBitShift(INT32_MIN, -31), 1);
    EXPECT_EQ(myBitShift(1, 4), 16);
    EXPECT_TRUE(errors.None());

    struct Case { int32_t (*fn)(int32_t, int32_t); int32_t bit; const char* name; };
    // Each bit number lies outside 0 to 31 and must raise exactly one error 62, with the
    // function's name as context.
    const Case cases[] = {{&myBitTst, 32, "BitTst"}, {&myBitSet, -1, "BitSet"}, {&myBitClr, 40, "BitClr"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors.Clear();
        c.fn(0, c.bit);
        ASSERT_EQ(errors.Errors().size(), 1u);
        EXPECT_EQ(errors.Errors()[0], (test::RaisedError{62, c.name}));
    }
}

// Rows of reals laid end to end, transformed in place, so v holds the result after Transform. The
// default 16 bytes are one real and imaginary pair.
struct ComplexRows {
    std::vector<double> v;
    int32_t rowBytes = 16;
    void Transform(int32_t inverse) {
        FFT(1, kTypeReal, rowBytes, static_cast<int32_t>(v.size() * 8), v.data(), inverse);
    }
};

TEST(Fft, ImpulseGivesFlatSpectrumAndInverseScalesByN) {
    ComplexRows a{{1, 0, 0, 0, 0, 0, 0, 0}};
    a.Transform(0);
    // Exact comparison works because every twiddle factor multiplies a zero here, so no rounding
    // enters.
    EXPECT_EQ(a.v, (std::vector<double>{1, 0, 1, 0, 1, 0, 1, 0}));

    const std::vector<double> start{1, 2, -3, 0.5, 4, -1, 0, 7};
    ComplexRows b{start};
    b.Transform(0);
    b.Transform(1);
    // Neither direction scales, so going there and back over four rows returns 4 times the start.
    for (size_t i = 0; i < start.size(); ++i) EXPECT_NEAR(b.v[i], 4 * start[i], 1e-12);

    // With a single row there are no butterfly passes and the data stays as it was.
    ComplexRows one{{3, -2}};
    one.Transform(0);
    EXPECT_EQ(one.v, (std::vector<double>{3, -2}));
}

// Five whole cycles fit in the 64 rows, so nothing leaks into other bins: only bins 5 and 59 are
// nonzero, at +32 and -32.
TEST(Fft, SineConcentratesAtItsFrequencyWithThePositiveExponent) {
    constexpr int n = 64, k = 5;
    ComplexRows a;
    for (int j = 0; j < n; ++j) {
        a.v.push_back(std::sin(2 * std::numbers::pi * k * j / n));
        a.v.push_back(0.0);
    }
    a.Transform(0);
    // sin t = (e^{it} - e^{-it}) / 2i: the transform's positive exponent meets e^{-it} at
    // bin k, giving +i n/2 there and -i n/2 at bin n - k.
    for (int m = 0; m < n; ++m) {
        SCOPED_TRACE(m);
        const double re = a.v[2 * m], im = a.v[2 * m + 1];
        const double expectedIm = m == k ? n / 2.0 : m == n - k ? -n / 2.0 : 0.0;
        EXPECT_NEAR(re, 0.0, 1e-9);
        EXPECT_NEAR(im, expectedIm, 1e-9);
    }
}

TEST(Fft, RowCountMustBeAPowerOfTwo) {
    ErrorRecorder errors;
    // Twelve reals in rows of two make six rows.
    ComplexRows six{std::vector<double>(12, 1.0)};
    six.Transform(0);
    EXPECT_EQ(errors.Only(), 36);
    errors.Clear();
    // The null array is reported before the row count is looked at, so the error is the
    // unallocated one and not 36.
    FFT(2, kTypeReal, 16, 0, nullptr, 0);
    ASSERT_EQ(errors.Errors().size(), 1u);
    EXPECT_EQ(errors.Errors()[0].context, "Calling FFT with an unallocated dynamic array");
}

// Rows of 24 bytes take the path through the packed copy. The first two columns hold an impulse
// and become 1, 0 in each row, while the 9s in the third column must survive.
TEST(Fft, WiderRowsTransformTheirFirstTwoColumns) {
    ComplexRows a{{1, 0, 9, 0, 0, 9, 0, 0, 9, 0, 0, 9}, 24};
    a.Transform(0);
    EXPECT_EQ(a.v, (std::vector<double>{1, 0, 9, 1, 0, 9, 1, 0, 9, 1, 0, 9}));
}

TEST(Integration, EulerAndTrapezoid) {
    ErrorRecorder errors;
    // The 99s prove that integrateInit overwrites old state: a previous input left at 99 would
    // make the first trapezoid step 50 and not 0.5.
    std::vector<double> s(4, 99.0);
    integrateInit(1, kTypeReal, 8, 32, s.data(), 0.0);
    EXPECT_EQ(integrateTrap(1, kTypeReal, 8, 32, s.data(), 1.0, 1.0), 0.5);
    EXPECT_EQ(integrateTrap(1, kTypeReal, 8, 32, s.data(), 1.0, 1.0), 1.5);
    integrateInit(1, kTypeReal, 8, 32, s.data(), 2.0);
    EXPECT_EQ(integrateEuler(1, kTypeReal, 8, 32, s.data(), 3.0, 0.5), 3.5);
    EXPECT_EQ(integrateEuler(1, kTypeReal, 8, 32, s.data(), 1.0, 0.5), 4.0);
    EXPECT_TRUE(errors.None());

    // 24 bytes hold three reals, one short of the four the state needs.
    integrateInit(1, kTypeReal, 8, 24, s.data(), 0.0);
    EXPECT_EQ(errors.Only(), 37);
    errors.Clear();
    integrateInit(1, kTypeReal, 8, 0, nullptr, 0.0);
    EXPECT_EQ(errors.Only(), 37);
    errors.Clear();
    integrateEuler(1, kTypeReal, 8, 24, s.data(), 1.0, 1.0);
    EXPECT_EQ(errors.Only(), 38);
    errors.Clear();
    integrateTrap(1, kTypeReal, 8, 24, s.data(), 1.0, 1.0);
    EXPECT_EQ(errors.Only(), 39);
    errors.Clear();
    integrateTrap(1, kTypeReal, 8, 0, nullptr, 1.0, 1.0);
    // The steps call CheckArray first, so null data gives its error number 0, where integrateInit
    // gave 37.
    EXPECT_EQ(errors.Errors().at(0).number, 0);
}

}  // namespace
}  // namespace runtime
