// runtime/matrices/tests/MatrixRoutinesTest.cpp
#include "runtime/matrices/MatrixRoutines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "blockcall/math/RealValues.h"
#include "runtime/matrices/EigenRoutines.h"

namespace runtime {
namespace {

// Exercises the numerical routines directly on dense vectors, with no block arrays between, and
// checks both status codes and values. Inverses are multiplied back by the original matrix, and
// eigenvalues are tested against known roots or against the trace and determinant. Several
// routines destroy their input, so tests refill a matrix or keep a copy before using it again.
// Eigenvalues and roots pass through Sorted first, wherever single values are compared by
// position.
TEST(MatrixRoutines, LUDecompositionPivotsAndReportsSingularity) {
    int32_t index[2];
    double parity;
    // The zero in the top left corner forces a row exchange, which turns the parity to -1.
    std::vector<double> swap{0, 1, 1, 0};
    EXPECT_EQ(LUdcmp(swap.data(), 2, index, parity), kMatDone);
    EXPECT_EQ(parity, -1.0);
    std::vector<double> a{0, 1, 1, 0};
    double d = 0;
    EXPECT_EQ(det(d, a.data(), 2), kMatDone);
    EXPECT_EQ(d, -1.0);

    std::vector<double> singular{1, 2, 2, 4};
    EXPECT_EQ(LUdcmp(singular.data(), 2, index, parity), kMatSingular);
    singular = {1, 2, 2, 4};
    // The determinant treats a singular matrix as an ordinary case: the status is success and the
    // value 0, while LUdcmp reports the same matrix as singular.
    EXPECT_EQ(det(d, singular.data(), 2), kMatDone);
    EXPECT_EQ(d, 0.0);

    // A row of zeros has no largest element to scale by, so implicit pivoting cannot go on.
    std::vector<double> zeroRow{1, 2, 3, 0, 0, 0, 4, 5, 7};
    int32_t index3[3];
    EXPECT_EQ(LUdcmp(zeroRow.data(), 3, index3, parity), kMatSingular);

    std::vector<double> bad{1, NoValue(), 3, 4};
    EXPECT_EQ(LUdcmp(bad.data(), 2, index, parity), kMatNotFinite);
    bad = {1, 2, 3, HUGE_VAL};
    EXPECT_EQ(det(d, bad.data(), 2), kMatNotFinite);
}

TEST(MatrixRoutines, InverseLimitsAndSingularMatrixLeavesTheResult) {
    std::vector<double> a(4, 9.0), b{1, 2, 2, 4};
    EXPECT_EQ(inv(a.data(), b.data(), 2), kMatSingular);
    EXPECT_EQ(a, std::vector<double>(4, 9.0));
    std::vector<double> big(101 * 101, 1.0), out(101 * 101);
    EXPECT_EQ(inv(out.data(), big.data(), 101), kMatDimensionHigh);
    // The complex inverse already refuses size 100, whereas the real one is tested with 101.
    std::vector<Complex> cbig(100 * 100), cout(100 * 100);
    EXPECT_EQ(cinv(cout.data(), cbig.data(), 100), kMatDimensionHigh);
    EXPECT_EQ(inv(out.data(), big.data(), 0), kMatDimensionLow);
}

TEST(MatrixRoutines, InverseOfARandomMatrixTimesItselfIsTheIdentity) {
    constexpr int n = 12;
    std::vector<double> a(n * n), keep, inverse(n * n), product(n * n);
    uint32_t s = 7;
    for (double& x : a) {
        // The unsigned arithmetic wraps at 32 bits, so the sequence is the same on each run. The
        // remainder lies in 0 to 2000, which gives values from -1 to 1 in steps of 0.001.
        s = s * 1103515245u + 12345u;
        x = ((s >> 8) % 2001) / 1000.0 - 1.0;
    }
    // inv destroys its second argument, so the product below needs this copy.
    keep = a;
    ASSERT_EQ(inv(inverse.data(), a.data(), n), kMatDone);
    ASSERT_EQ(mmp(product.data(), keep.data(), n, n, inverse.data(), n, n), kMatDone);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) EXPECT_NEAR(product[i * n + j], i == j ? 1.0 : 0.0, 1e-10);
}

TEST(MatrixRoutines, ComplexInverseAndDeterminant) {
    // [[1+i, 2], [0, 1-i]]: det = (1+i)(1-i) = 2.
    std::vector<Complex> a{{1, 1}, {2, 0}, {0, 0}, {1, -1}}, keep = a, inverse(4), product(4);
    Complex d;
    std::vector<Complex> scratch = a;
    EXPECT_EQ(cdet(d, scratch.data(), 2), kMatDone);
    EXPECT_NEAR(d.re, 2.0, 1e-15);
    EXPECT_NEAR(d.im, 0.0, 1e-15);
    ASSERT_EQ(cinv(inverse.data(), a.data(), 2), kMatDone);
    ASSERT_EQ(cmmp(product.data(), keep.data(), 2, 2, inverse.data(), 2, 2), kMatDone);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(product[i].re, i == 0 || i == 3 ? 1.0 : 0.0, 1e-15);
        EXPECT_NEAR(product[i].im, 0.0, 1e-15);
    }
}

TEST(MatrixRoutines, PlainOperationsStatusCodes) {
    std::vector<double> a{1, 2, 3}, b{4, 5, 6}, out(9);
    double r = 0;
    // A second vector shorter than the first is accepted with a distinct status, and the sum
    // covers the common length: 1 x 4 + 2 x 5 = 14. The opposite case is refused.
    EXPECT_EQ(inner(r, a.data(), 3, b.data(), 2), kMatLengthsDiffer);
    EXPECT_EQ(r, 14.0);
    EXPECT_EQ(inner(r, a.data(), 2, b.data(), 3), kMatIncompatible);
    // outer likewise needs m to be at least n; 2 by 3 is refused and 3 by 2 is computed.
    EXPECT_EQ(outer(out.data(), a.data(), 2, b.data(), 3), kMatIncompatible);
    EXPECT_EQ(outer(out.data(), a.data(), 3, b.data(), 2), kMatLengthsDiffer);
    EXPECT_EQ(out[5], 15.0);   // row 2, column 1: 3 x 5
    EXPECT_EQ(mvp(out.data(), a.data(), 1, 2, b.data(), 3), kMatIncompatible);
    EXPECT_EQ(mmp(out.data(), a.data(), 1, 3, b.data(), 2, 1), kMatIncompatible);
    EXPECT_EQ(mmidentity(out.data(), 0), kMatDimensionLow);
    // One column over kMatLimit. The arrays hold far fewer elements, so the limit has to be
    // checked before any copying.
    EXPECT_EQ(mcopy(out.data(), a.data(), 1, 10001), kMatDimensionHigh);
    EXPECT_EQ(transpose(out.data(), a.data(), 1, 3), kMatDone);
    EXPECT_EQ(out[2], 3.0);
}

// Pairs are ordered by real part, then imaginary part, so the negative member of a conjugate pair
// comes first. That holds only while both real parts are exactly equal.
std::vector<std::pair<double, double>> Sorted(const double* re, const double* im, int n) {
    std::vector<std::pair<double, double>> v;
    for (int i = 0; i < n; ++i) v.emplace_back(re[i], im[i]);
    std::sort(v.begin(), v.end());
    return v;
}

TEST(EigenRoutines, EigenvaluesAndRoots) {
    double wr[3], wi[3];
    // A quarter turn has the characteristic polynomial x^2 + 1, hence the eigenvalues -i and i.
    std::vector<double> rotation{0, -1, 1, 0};
    ASSERT_EQ(eig(wr, wi, rotation.data(), 2), kMatDone);
    auto v = Sorted(wr, wi, 2);
    EXPECT_NEAR(v[0].first, 0, 1e-14);
    EXPECT_NEAR(v[0].second, -1, 1e-14);
    EXPECT_NEAR(v[1].second, 1, 1e-14);

    // Symmetric 3 x 3 with eigenvalues 2 - sqrt 2, 2, 2 + sqrt 2.
    std::vector<double> sym{2, -1, 0, -1, 2, -1, 0, -1, 2};
    ASSERT_EQ(eig(wr, wi, sym.data(), 3), kMatDone);
    v = Sorted(wr, wi, 3);
    const double expected[3] = {2 - std::sqrt(2.0), 2, 2 + std::sqrt(2.0)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(v[i].first, expected[i], 1e-12);
        EXPECT_EQ(v[i].second, 0.0);
    }

    const double poly[2] = {0, -1};   // x^2 - 1
    ASSERT_EQ(roots(wr, wi, poly, 2), kMatDone);
    v = Sorted(wr, wi, 2);
    EXPECT_NEAR(v[0].first, -1, 1e-14);
    EXPECT_NEAR(v[1].first, 1, 1e-14);

    const double cubic[3] = {-6, 11, -6};   // (x-1)(x-2)(x-3)
    ASSERT_EQ(roots(wr, wi, cubic, 3), kMatDone);
    v = Sorted(wr, wi, 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i].first, i + 1, 1e-10);

    // The degree must be refused before any access, since cubic, wr and wi have only three
    // elements.
    EXPECT_EQ(roots(wr, wi, cubic, 23), kMatDegreeTooHigh);
    std::vector<double> huge(101 * 101);
    EXPECT_EQ(eig(wr, wi, huge.data(), 101), kMatEigenTooLarge);
}

TEST(EigenRoutines, GeneralMatricesKeepTraceAndDeterminant) {
    for (int n : {4, 8, 16}) {
        SCOPED_TRACE(n);
        std::vector<double> a(size_t(n) * n);
        uint32_t s = 99u + n;
        for (double& x : a) {
            s = s * 1103515245u + 12345u;
            x = ((s >> 8) % 2001) / 1000.0 - 1.0;
        }
        double trace = 0;
        for (int i = 0; i < n; ++i) trace += a[size_t(i) * n + i];
        // det destroys its matrix and eig takes a writable one, so each gets its own copy.
        std::vector<double> lu = a, work = a, wr(n), wi(n);
        double d = 0;
        ASSERT_EQ(det(d, lu.data(), n), kMatDone);
        ASSERT_EQ(eig(wr.data(), wi.data(), work.data(), n), kMatDone);
        double sum = 0, imag = 0, pre = 1, pim = 0;
        for (int i = 0; i < n; ++i) {
            sum += wr[i];
            imag += wi[i];
            // The running product pre + i pim is multiplied by the next eigenvalue. The new real
            // part waits in re because the next line still needs the old pre.
            const double re = pre * wr[i] - pim * wi[i];
            pim = pre * wi[i] + pim * wr[i];
            pre = re;
        }
        EXPECT_NEAR(sum, trace, 1e-9);
        EXPECT_NEAR(imag, 0.0, 1e-9);          // complex eigenvalues come in conjugate pairs
        // The tolerance is relative for determinants above 1 in size and stays at 1e-9 below that,
        // so a tiny determinant does not demand an impossible match.
        EXPECT_NEAR(pre, d, 1e-9 * std::max(1.0, std::fabs(d)));
        EXPECT_NEAR(pim, 0.0, 1e-9 * std::max(1.0, std::fabs(d)));
    }
}

TEST(EigenRoutines, CubeRootsOfUnity) {
    const double poly[3] = {0, 0, -1};   // x^3 - 1
    double rr[3], ri[3];
    ASSERT_EQ(roots(rr, ri, poly, 3), kMatDone);
    // The conjugate pair at -0.5 sorts ahead of the real root 1.
    auto v = Sorted(rr, ri, 3);
    EXPECT_NEAR(v[0].first, -0.5, 1e-12);
    EXPECT_NEAR(v[0].second, -std::sqrt(3.0) / 2, 1e-12);
    EXPECT_NEAR(v[1].second, std::sqrt(3.0) / 2, 1e-12);
    EXPECT_NEAR(v[2].first, 1.0, 1e-12);
    EXPECT_NEAR(v[2].second, 0.0, 1e-12);
}

}  // namespace
}  // namespace runtime
