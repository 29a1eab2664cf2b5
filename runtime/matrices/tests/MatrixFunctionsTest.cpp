// runtime/matrices/tests/MatrixFunctionsTest.cpp
#include "runtime/matrices/MatrixFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "blockcall/math/RealValues.h"
#include "blockcall/math/tests/ErrorRecorder.h"

namespace runtime {
namespace {

using test::ErrorRecorder;
using test::RaisedError;

// A dynamic array of `rows` rows of `stride` doubles.
struct Array {
    // Checks the matrix functions through the argument lists that blocks pass, including return
    // codes, results and raised errors. Each test builds arrays with the small row-major helper,
    // expands them into argument slots with SLOTS, calls a function and compares the stored
    // doubles. An ErrorRecorder has to exist before the calls whose errors are examined. Complex
    // matrices use the same helper, with two neighbouring doubles for each element, so a 2 x 2
    // complex matrix has a stride of 4.
    int32_t rows, stride;
    std::vector<double> v;
    Array(int32_t r, int32_t s, std::vector<double> init = {}) : rows(r), stride(s), v(std::move(init)) {
        // Pads a missing or short initializer with zeros, so Array(3, 3) is a zero matrix.
        v.resize(size_t(r) * s, 0.0);
    }
    double& at(int i, int j) { return v[size_t(i) * stride + j]; }
};
// Expands to five arguments; the third is the row length in bytes and the fourth the whole size,
// so a 2 x 3 array gives 24 and 48. The parameter is evaluated three times, so pass a plain
// variable.
#define SLOTS(a) int16_t{1}, int16_t{kTypeReal}, (a).stride * 8, static_cast<int32_t>((a).v.size() * 8), (a).v.data()

TEST(MatrixFunctions, InvertTwoByTwo) {
    ErrorRecorder errors;
    Array a(2, 2), b(2, 2, {4, 7, 2, 6});
    EXPECT_EQ(MatInvert(SLOTS(a), SLOTS(b), 2), 0);
    // The determinant is 4 x 6 - 7 x 2 = 10, so the inverse is {6, -7, -2, 4} / 10.
    const double expected[4] = {0.6, -0.7, -0.2, 0.4};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a.v[i], expected[i], 1e-15);
    EXPECT_EQ(b.v, (std::vector<double>{4, 7, 2, 6}));   // kept

    // The second row is twice the first. Singularity is answered by the return value 1, with no
    // error raised and the nines in the result left alone.
    Array s(2, 2, {1, 2, 2, 4}), r(2, 2, {9, 9, 9, 9});
    EXPECT_EQ(MatInvert(SLOTS(r), SLOTS(s), 2), 1);
    EXPECT_EQ(r.v, std::vector<double>(4, 9.0));
    EXPECT_TRUE(errors.None());

    // In place: A and B the same exact-size array.
    Array same(2, 2, {4, 7, 2, 6});
    EXPECT_EQ(MatInvert(SLOTS(same), SLOTS(same), 2), 0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(same.v[i], expected[i], 1e-15);
}

TEST(MatrixFunctions, OnlyTheTopLeftBlockOfALargerArrayIsUsed) {
    Array big(5, 5), src(3, 3, {2, 0, 0, 0, 4, 0, 0, 0, 8});
    for (double& x : big.v) x = 7;
    MatInvert(SLOTS(big), SLOTS(src), 3);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            // 2 << i runs through 2, 4, 8, the diagonal of src. Its reciprocals are powers of two,
            // which doubles hold exactly, so exact comparison works here.
            const double expected = i < 3 && j < 3 ? (i == j ? 1.0 / (2 << i) : 0.0) : 7.0;
            EXPECT_EQ(big.at(i, j), expected) << i << "," << j;
        }
    EXPECT_EQ(Determinant(SLOTS(big), 3), 1.0 / 64 * 1.0);   // of the inverse block
}

TEST(MatrixFunctions, ProductsSumsAndTransposes) {
    ErrorRecorder errors;
    Array a(2, 3, {1, 2, 3, 4, 5, 6}), b(3, 2, {7, 8, 9, 10, 11, 12}), c(2, 2);
    // The first element is 1 x 7 + 2 x 9 + 3 x 11 = 58.
    MatMatProd(SLOTS(c), SLOTS(a), 2, 3, SLOTS(b), 3, 2);
    EXPECT_EQ(c.v, (std::vector<double>{58, 64, 139, 154}));

    Array t(3, 2);
    myTranspose(SLOTS(t), SLOTS(a), 2, 3);
    EXPECT_EQ(t.v, (std::vector<double>{1, 4, 2, 5, 3, 6}));

    Array sum(2, 3);
    MatAdd(SLOTS(sum), SLOTS(a), SLOTS(a), 3, 2);   // columns first
    EXPECT_EQ(sum.v, (std::vector<double>{2, 4, 6, 8, 10, 12}));
    // The 99s lie in a fourth column outside the 3-column block and must survive, even though the
    // result array is also an operand.
    Array wide(2, 4, {1, 1, 1, 99, 1, 1, 1, 99});
    MatAdd(SLOTS(wide), SLOTS(wide), SLOTS(a), 3, 2);
    EXPECT_EQ(wide.v, (std::vector<double>{2, 3, 4, 99, 5, 6, 7, 99}));
    MatSub(SLOTS(sum), SLOTS(sum), SLOTS(a), 3, 2);
    EXPECT_EQ(sum.v, a.v);

    Array x(3, 1, {1, 1, 1}), y(2, 1);
    MatVectorProd(SLOTS(y), SLOTS(a), 2, 3, SLOTS(x));
    EXPECT_EQ(y.v, (std::vector<double>{6, 15}));
    Array square(2, 2, {1, 2, 3, 4}), xy(2, 1, {1, 1});
    // Writing y too early would spoil x: with 3 already stored in the first element, the second
    // row would give 3 x 3 + 4 x 1 = 13 instead of 7.
    MatVectorProd(SLOTS(xy), SLOTS(square), 2, 2, SLOTS(xy));   // y and x the same array
    EXPECT_EQ(xy.v, (std::vector<double>{3, 7}));

    EXPECT_EQ(myInner(SLOTS(x), SLOTS(x), 3), 3.0);

    Array outer(3, 2), u(3, 1, {1, 2, 3}), w(2, 1, {10, 20});
    myOuter(SLOTS(outer), SLOTS(u), 3, SLOTS(w), 2);
    EXPECT_EQ(outer.v, (std::vector<double>{10, 20, 20, 40, 30, 60}));

    Array id(3, 3);
    Identity(SLOTS(id), 3);
    EXPECT_EQ(id.v, (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    Array scaled(2, 3);
    MatScalarProd(SLOTS(scaled), SLOTS(a), 2, 3, -2.0);
    EXPECT_EQ(scaled.v, (std::vector<double>{-2, -4, -6, -8, -10, -12}));
    Array copy(2, 3);
    MatCopy(SLOTS(copy), SLOTS(a), 2, 3);
    EXPECT_EQ(copy.v, a.v);
    EXPECT_TRUE(errors.None());
}

TEST(MatrixFunctions, Errors) {
    Array a(3, 3), b(3, 3), small(2, 2), v3(3, 1), v2(2, 1);
    struct Case {
        const char* what;
        std::function<void()> call;
        RaisedError error;
    };
    // Code 155 stands for a count below 1, 156 for an inverse or LU size above 100, 157 for an
    // array too small, 158 for a NoValue or infinite element and 159 for mismatched dimensions;
    // 161 and 162 are the size limits of Eigenvalues and myRoots. The 3 x 3 complex copy fails
    // because it needs 144 bytes and the array has 72.
    const Case cases[] = {
        {"k differs", [&] { MatMatProd(SLOTS(a), SLOTS(a), 3, 3, SLOTS(b), 2, 3); }, {159, "MatMatProd"}},
        {"outer m < n", [&] { myOuter(SLOTS(a), SLOTS(v2), 2, SLOTS(v3), 3); }, {159, "Outer"}},
        {"outer result", [&] { myOuter(SLOTS(small), SLOTS(v3), 3, SLOTS(v3), 3); }, {157, "outer"}},
        {"outer result C", [&] { OuterC(SLOTS(small), SLOTS(a), 3, SLOTS(a), 3); }, {157, "outer"}},
        {"small matrix", [&] { MatInvert(SLOTS(a), SLOTS(small), 3); }, {157, "MatInvert"}},
        {"n 0", [&] { Identity(SLOTS(a), 0); }, {155, "Identity"}},
        {"inverse 101", [&] { Array big(101, 101); MatInvert(SLOTS(big), SLOTS(big), 101); }, {156, "MatInvert"}},
        {"complex too small", [&] { MatCopyC(SLOTS(a), SLOTS(b), 3, 3); }, {157, "MatCopyC"}},
        {"vector too small", [&] { myInner(SLOTS(v2), SLOTS(v3), 3); }, {157, "Inner"}},
        {"LU n 0", [&] { LUdecomp(SLOTS(a), SLOTS(b), 0); }, {155, "LUdecomp"}},
        {"LU n 101", [&] { Array big(101, 101); LUdecomp(SLOTS(big), SLOTS(big), 101); }, {156, "LUdecomp"}},
        {"roots degree", [&] { Array r(23, 2), c(23, 1, std::vector<double>(23, 1.0)); myRoots(SLOTS(r), SLOTS(c), 23); }, {162, "Roots"}},
        {"eigen 101", [&] { Array r(101, 2), m(101, 101); Eigenvalues(SLOTS(r), SLOTS(m), 101); }, {161, "Eigenvalues"}},
        {"eigen NoValue", [&] { Array r(3, 2), m(3, 3); m.at(1, 2) = NoValue(); Eigenvalues(SLOTS(r), SLOTS(m), 3); }, {158, "Eigenvalues"}},
        {"roots infinite", [&] { Array r(2, 2), c(2, 1, {1, HUGE_VAL}); myRoots(SLOTS(r), SLOTS(c), 2); }, {158, "Roots"}},
        {"invert NoValue", [&] { Array m(2, 2, {1, NoValue(), 0, 1}), r(2, 2); MatInvert(SLOTS(r), SLOTS(m), 2); }, {158, "MatInvert"}},
        {"multc small", [&] { Array one(1, 1); multc(SLOTS(one), SLOTS(v2), SLOTS(v2)); }, {157, "MultC"}},
        {"unallocated", [&] { MatCopy(int16_t{4}, int16_t{kTypeReal}, 8, 0, nullptr, SLOTS(a), 1, 1); },
         {0, "Calling MatCopy with an unallocated dynamic array"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder for each case keeps the count of one error tied to that call.
        ErrorRecorder errors;
        c.call();
        // The assertion also guards the element access below; when it fails, the whole test ends
        // and later cases do not run.
        ASSERT_EQ(errors.Errors().size(), 1u);
        EXPECT_EQ(errors.Errors()[0], c.error);
    }
}

TEST(MatrixFunctions, RootsAndEigenvaluesAsComplexPairs) {
    ErrorRecorder errors;
    // Coefficients run from the highest power down with the leading 1 left out, so {-3, 2} means
    // x^2 - 3x + 2, with roots 1 and 2.
    Array r(2, 2), c(2, 1, {-3, 2});
    EXPECT_EQ(myRoots(SLOTS(r), SLOTS(c), 2), 0);
    // Each result row holds a real and an imaginary part, so the real parts sit at 0 and 2.
    // Sorting makes the check independent of the order of the roots.
    std::vector<double> re{r.v[0], r.v[2]};
    std::sort(re.begin(), re.end());
    EXPECT_NEAR(re[0], 1, 1e-14);
    EXPECT_NEAR(re[1], 2, 1e-14);
    EXPECT_EQ(r.v[1], 0.0);
    EXPECT_EQ(r.v[3], 0.0);

    // With all coefficients zero the polynomial is x^3; its three zero roots must overwrite the
    // fives.
    Array zeros(3, 2, std::vector<double>(6, 5.0)), zc(3, 1);
    EXPECT_EQ(myRoots(SLOTS(zeros), SLOTS(zc), 3), 0);
    EXPECT_EQ(zeros.v, std::vector<double>(6, 0.0));

    // A symmetric matrix has only real eigenvalues, so the imaginary parts are compared with exact
    // zero. The matrix must also survive the call, as Determinant reads it again below.
    Array e(3, 2), m(3, 3, {4, 1, 2, 1, 3, 0, 2, 0, 5});
    const std::vector<double> kept = m.v;
    EXPECT_EQ(Eigenvalues(SLOTS(e), SLOTS(m), 3), 0);
    EXPECT_EQ(m.v, kept);
    double sum = 0, product = 1;
    for (int i = 0; i < 3; ++i) {
        sum += e.v[2 * i];
        product *= e.v[2 * i];
        EXPECT_EQ(e.v[2 * i + 1], 0.0);
    }
    EXPECT_NEAR(sum, 12, 1e-12);                       // the trace
    EXPECT_NEAR(product, Determinant(SLOTS(m), 3), 1e-10);
    EXPECT_TRUE(errors.None());
}

TEST(MatrixFunctions, ComplexForms) {
    ErrorRecorder errors;
    // (1 + 2i)(3 - i) = 3 - i + 6i + 2 = 5 + 5i.
    Array a(1, 2, {1, 2}), b(1, 2, {3, -1}), r(1, 2);
    multc(SLOTS(r), SLOTS(a), SLOTS(b));
    EXPECT_EQ(r.v, (std::vector<double>{5, 5}));
    divc(SLOTS(r), SLOTS(r), SLOTS(b));
    EXPECT_NEAR(r.v[0], 1, 1e-15);
    EXPECT_NEAR(r.v[1], 2, 1e-15);
    addc(SLOTS(r), SLOTS(a), SLOTS(b));
    EXPECT_EQ(r.v, (std::vector<double>{4, 1}));
    subc(SLOTS(r), SLOTS(a), SLOTS(b));
    EXPECT_EQ(r.v, (std::vector<double>{-2, 3}));
    Array zero(1, 2);
    // Division by complex zero gives a NaN real part and raises no error, as the recorder confirms
    // at the end.
    divc(SLOTS(r), SLOTS(a), SLOTS(zero));
    EXPECT_TRUE(std::isnan(r.v[0]));

    // [[i, 0], [0, 2]]: inverse [[-i, 0], [0, 0.5]], determinant 2i.
    Array m(2, 4, {0, 1, 0, 0, 0, 0, 2, 0}), inv(2, 4), det(1, 2);
    EXPECT_EQ(MatInvertC(SLOTS(inv), SLOTS(m), 2), 0);
    EXPECT_EQ(inv.v, (std::vector<double>{0, -1, 0, 0, 0, 0, 0.5, 0}));
    DeterminantC(SLOTS(det), SLOTS(m), 2);
    EXPECT_EQ(det.v, (std::vector<double>{0, 2}));
    Array conj(2, 4);
    ConjugateC(SLOTS(conj), SLOTS(m), 2, 2);
    // Any negative zero from negating a zero imaginary part still compares equal to 0.
    EXPECT_EQ(conj.v, (std::vector<double>{0, -1, 0, 0, 0, 0, 2, 0}));
    Array id(2, 4);
    IdentityC(SLOTS(id), 2);
    EXPECT_EQ(id.v, (std::vector<double>{1, 0, 0, 0, 0, 0, 1, 0}));
    Array factor(1, 2, {0, 1}), scaled(2, 4);
    MatScalarProdC(SLOTS(scaled), SLOTS(m), 2, 2, SLOTS(factor));
    EXPECT_EQ(scaled.v, (std::vector<double>{-1, 0, 0, 0, 0, 0, 0, 2}));
    // The elements are 1 + i and i. A conjugating inner product would give 2 + 1 = 3, so this
    // tells the two apart.
    Array inner(1, 2), v(2, 2, {1, 1, 0, 1});
    InnerC(SLOTS(inner), SLOTS(v), SLOTS(v), 2);   // (1+i)^2 + i^2 = 2i - 1
    EXPECT_EQ(inner.v, (std::vector<double>{-1, 2}));
    EXPECT_TRUE(errors.None());
}

TEST(MatrixFunctions, LUDecompositionIntoAnotherArray) {
    ErrorRecorder errors;
    Array a(2, 2), b(2, 2, {1, 2, 3, 4});
    // Scaled by the largest element of their rows, the pivot candidates are 1/2 and 3/4, so the
    // second row moves up. The last element then becomes 2 - 1/3 x 4 = 2/3.
    EXPECT_EQ(LUdecomp(SLOTS(a), SLOTS(b), 2), 0);
    // Rows exchanged (3 has the larger scaled pivot): U = [[3, 4], [0, 2/3]], L21 = 1/3.
    EXPECT_EQ(a.v[0], 3);
    EXPECT_EQ(a.v[1], 4);
    EXPECT_NEAR(a.v[2], 1.0 / 3, 1e-15);
    EXPECT_NEAR(a.v[3], 2.0 / 3, 1e-15);
    EXPECT_EQ(b.v, (std::vector<double>{1, 2, 3, 4}));
    Array s(2, 2, {1, 2, 2, 4});
    EXPECT_EQ(LUdecomp(SLOTS(a), SLOTS(s), 2), 1);
    EXPECT_TRUE(errors.None());
}

}  // namespace
}  // namespace runtime
