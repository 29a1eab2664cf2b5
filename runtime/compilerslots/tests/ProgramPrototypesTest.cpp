// runtime/compilerslots/tests/ProgramPrototypesTest.cpp
// Block code compiled against the program's own prototype table calls the run-time
// functions through their slots with the arguments they read.
#include <gtest/gtest.h>

#include <string>

#include "runtime/compilerslots/CompilerSlots.h"
#include "devtools/compiler/Prototypes.h"
#include "devtools/driver/tests/RunBlock.h"
#include "shell/ResourceSwap.h"
#include "testsupport/ProgramResources.h"

using vorl::test::RunBlock;
using vorl::test::kFirstStatic;

namespace {

// The tests compile short block sources against the prototype table loaded from the program's
// resources, so they check both what the compiler accepts and what the called functions return.
// SetUp puts that table in the global the compiler reads, and TearDown puts the earlier one back.
// The tests that run code send message 6 and read the results out of the block's statics, which
// lie in the order of their declaration; the others only count compile errors.
class ProgramPrototypes : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        InstallResourceSwap();
        ProgramResourcesTest::SetUp();
        saved_ = vorl::gPrototypeTable;
        vorl::gPrototypeTable = vorl::LoadPrototypeTable();
        // A fatal failure here skips the test body, but TearDown still runs, which is why it tests
        // the table for null before disposing of it.
        ASSERT_NE(vorl::gPrototypeTable, nullptr);
    }
    void TearDown() override {
        // The loaded table belongs to this fixture and is released before the global goes back to
        // the saved one.
        if (vorl::gPrototypeTable) DisposeHandle(vorl::gPrototypeTable);
        vorl::gPrototypeTable = saved_;
        ProgramResourcesTest::TearDown();
    }
    // The table in place before the test, held only to be restored; the fixture never disposes of
    // it.
    Handle saved_ = nullptr;
};

// Chains the calls so that a misplaced argument shows up in a number: a is the identity, m becomes
// 3I and c = a * m is 3I again, hence c[1][1] + c[0][1] = 3 + 0 and the determinant 3 * 3 = 9. The
// inner product is 1*4 + 2*5 + 3*6 = 32.
TEST_F(ProgramPrototypes, FamiliesCalledByTheirVorlNames) {
    RunBlock b(
        "REAL r0, r1, r2, r3, r4, r5, r6, r7; STRING s0, s1;\r"
        "REAL a[2][2], m[2][2], c[2][2], v[3], w[3], f[4][2], st[4];\r"
        "on simulate {\r"
        "  Identity(a, 2); MatScalarProd(m, a, 2, 2, 3.0); MatMatProd(c, a, 2, 2, m, 2, 2);\r"
        "  r0 = c[1][1] + c[0][1]; r1 = Determinant(c, 2);\r"
        "  v[0] = 1; v[1] = 2; v[2] = 3; w[0] = 4; w[1] = 5; w[2] = 6; r2 = myInner(v, w, 3);\r"
        "  r3 = calcPV(0.01, 12, -100, 0, 0);\r"
        "  f[0][0] = 1; FFT(f, 0); r4 = f[0][0] + f[1][0] + f[2][0] + f[3][0];\r"
        "  integrateInit(st, 0); r5 = integrateTrap(st, 1, 1); r6 = integrateTrap(st, 1, 1);\r"
        "  r7 = MatInvert(m, a, 2);\r"
        "  s0 = RealToStr(1.5, 4); s1 = FormatStringReal(2, \"%g and %g\", 1.5, 2, 0, 0, 0, 0, 0, 0);\r"
        "}\r");
    // The block must compile before it is sent a message; the assertion leaves the test otherwise.
    ASSERT_EQ(b.errors, 0) << b.error.number << " " << b.error.message << " " << b.error.symbolName << " line " << b.error.line;
    b.Send(6);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    struct Case { const char* what; int index; double expected; };
    // The index is the position among r0 to r7, each 8 bytes. The transform of a single 1 is 1 in
    // all four rows, so the sum is 4. The integrator starts at 0: the first step adds the mean of
    // 0 and 1, the second a full 1.
    const Case cases[] = {
        {"identity times 3I", 0, 3.0}, {"determinant of 3I", 1, 9.0}, {"inner product", 2, 32.0},
        {"present value", 3, 1125.51}, {"FFT of 1, 0, 0, 0", 4, 4.0}, {"first trapezoid step", 5, 0.5},
        {"second trapezoid step", 6, 1.5}, {"inverse of the identity is regular", 7, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tolerance covers the present value, which is written here to two decimals only.
        EXPECT_NEAR(b.At<double>(kFirstStatic + 8 * c.index), c.expected, 0.005);
    }
    // Eight reals take 8 * 8 = 64 bytes, so s0 starts there and s1 follows 256 bytes later.
    EXPECT_EQ(b.StringAt(kFirstStatic + 64), "1.500");
    // The count of 2 makes the format use only the first two values; the zeros after them fill the
    // remaining parameters.
    EXPECT_EQ(b.StringAt(kFirstStatic + 64 + 256), "1.5 and 2");
}

// The expected values tell rounding from cutting and one argument from another: 2.346 to two
// significant digits is 2.3, and 1.23456 cut to three places is 1.234, where rounding would give
// 1.235. With a rate of 0 nothing is discounted, so 2 payments of -10 are worth 20.
TEST_F(ProgramPrototypes, MixedParametersArriveInTheirPlaces) {
    RunBlock b(
        "REAL r0, r1, r2, r3, x[3];\r"
        "on simulate { x[0] = 1; x[1] = 2; x[2] = 6;\r"
        "  r0 = MyRound(2.346, 2); r1 = mean(x, 3); r2 = fixDecimal(1.23456, 3); r3 = calcPV(0, 2, -10, 0, 0); }\r");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    b.Send(6);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    const double expected[] = {2.3, 3.0, 1.234, 20.0};   // two significant digits; cut to 3 places
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(b.At<double>(kFirstStatic + 8 * k), expected[k], 1e-9);
    }
}

// Functions on a connector of the current block take the connector itself; one that is
// not a connector is refused.
TEST_F(ProgramPrototypes, ConnectorParametersTakeTheBlocksConnectors) {
    // The second argument names the connectors the block has, so In and Out resolve as connectors
    // and not as variables.
    RunBlock good("REAL r; on simulate { SendMsgToInputs(In); r = GetIndexedConValue(Out); SetIndexedConValue(Out, r); }",
                  {"In", "Out"});
    EXPECT_EQ(good.errors, 0) << good.error.message;
    // r is a declared real, so the name is known and the refusal can only come from its not being
    // a connector.
    RunBlock bad("REAL r; on simulate { SendMsgToInputs(r); }", {"In"});
    EXPECT_EQ(bad.errors, 1);
}

// Parameters that take arrays of any element type, any shape or strings of any length.
TEST_F(ProgramPrototypes, ArraysOfEveryKindAreAccepted) {
    // This block is compiled but never sent a message, so the files, table and plot it names need
    // not exist.
    RunBlock b(
        "REAL d[], r2[][2], z[2], m[2][2], eq[]; STRING s[]; STR31 t[]; INTEGER k[][3], pairs[][2];\r"
        "REAL x, e; INTEGER n; STRING when;\r"
        "on simulate {\r"
        "  makeArray(s, 3); makeArray(t, 3); makeArray(k, 2); n = getDimension(r2); x = passArray(k);\r"
        "  n = getPassedArray(x, t); disposeArray(s); n = SortArray(t, 3, 0, 1, 0);\r"
        "  n = ArrayDataMove(k, 0, 1, 1, 1); n = GAGetArray(0, 0, t); n = GetConBlocks(0, 0, pairs);\r"
        "  addc(z, z, z); addc(r2, d, z); InnerC(z, r2, r2, 1); DeterminantC(z, m, 1);\r"
        "  n = Import(\"a.txt\", \"\", \"\", m); n = ImportText(\"a.txt\", \"\", \"\", t);\r"
        "  n = ODBCInsertRow(0, \"tab\", s, t);\r"
        "  e = EquationCalculate(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, eq);\r"
        "  when = dateToString(0); when = GetCurrentTabName(0); showPlot(0, \"Title\");\r"
        "}\r");
    EXPECT_EQ(b.errors, 0) << b.error.number << " " << b.error.message << " " << b.error.symbolName << " line " << b.error.line;
}

// Each source holds a single mistake and must give one error with the listed number, so a second
// error caused by the first would fail the test too.
TEST_F(ProgramPrototypes, ArgumentsOfTheWrongShapeAreCompileErrors) {
    struct Case { const char* source; int16_t error; };
    const Case cases[] = {
        {"REAL v[3]; on simulate { Identity(v, 3); }", 54},        // a matrix, not a vector
        {"REAL a[2][2]; on simulate { myInner(a, a, 2); }", 63},   // a row needs its subscript
        {"REAL r; on simulate { r = calcPV(1, 2, 3, 4); }", 21},   // one argument short
        {"STRING s; on simulate { s = RealToStr(1.5); }", 21},
        {"REAL a[3]; on simulate { makeArray(a, 2); }", 96},          // only a dynamic array is made
        {"REAL r; on simulate { r = getDimension(r); }", 52},         // not an array
        {"INTEGER z[2]; on simulate { addc(z, z, z); }", 53},         // complex numbers are reals
        {"REAL v[]; on simulate { GetConBlocks(0, 0, v); }", 54},     // pairs of integers
        {"on simulate { showPlot(\"Title\"); }", 21},                 // the plot number comes first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        RunBlock b(c.source);
        EXPECT_EQ(b.errors, 1);
        EXPECT_EQ(b.error.number, c.error) << b.error.message;
    }
}

}  // namespace
