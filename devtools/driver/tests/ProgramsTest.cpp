// devtools/driver/tests/ProgramsTest.cpp
// Vorl programs compiled into block types and run in the machine: each SIMULATE handler
// computes values into block variables that the test reads back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "devtools/driver/IncludeFiles.h"
#include "devtools/driver/tests/RunBlock.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Arena.h"

using vorl::test::RunBlock;
using vorl::test::kFirstStatic;

// Every handler the compiler's tests send runs interpreted and translated, compared.
const bool kBothWays = (vorl::test::gBothWays = true);

namespace {

constexpr int16_t kSimulate = 6;

// Declarations shared by the cases: r at 20, i at 28, s at 32.
const std::string kHead = "REAL r; INTEGER i; STRING s;\n";

struct RealCase { const char* name; const char* body; double r; };
struct IntCase { const char* name; const char* body; int32_t i; };

TEST(Programs, RealResults) {
    // An operator on two integers stays integer even inside a real expression: in the first case 9
    // / 2 gives 4, so 1 + 6 - 0.5 + 4 is 10.5. The nesting of the spill case keeps -a, -b, -c and
    // -d waiting while -e + a is worked out; the sums then run -4, -8, -11, -13, -14.
    const RealCase cases[] = {
        {"precedence", "r = 1 + 2 * 3 - 4 / 8.0 + 9 / 2;", 10.5},
        {"integer and real mixing", "i = 7; r = i / 2.0 + i;", 10.5},
        {"integer division", "i = 7; r = i / 2;", 3.0},
        {"power", "i = 2; r = i ^ 0.5 * 2.0;", 2 * std::sqrt(2.0)},
        {"negation", "r = 2.5; r = -r * 2;", -5.0},
        {"five live registers spill", "INTEGER a, b, c, d, e; a = 1; b = 2; c = 3; d = 4; e = 5;"
                                      " r = (-a + (-b + (-c + (-d + (-e + a))))) * 1.0;", -14.0},
        {"compound assignments", "r = 10; r += 5; r -= 1; r *= 2; r /= 4;", 7.0},
        {"increment", "i = 1; i++; ++i; i--; r = i;", 2.0},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunBlock b(kHead + "on simulate { " + c.body + " }");
        ASSERT_EQ(b.errors, 0) << b.error.message;
        b.Send(kSimulate);
        EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
        EXPECT_NEAR(b.At<double>(kFirstStatic), c.r, 1e-12);
    }
}

TEST(Programs, IntegerResults) {
    // Comparisons and logic give 0 or 1, so the weights show which parts held: 32 means only <>
    // was true for BLANK, and in 110 the (0 OR 2) counts as 1, not 2. FOR tests its limit upwards
    // even with a negative step, so 10 TO 1 ends before its first pass. CONTINUE still runs k++,
    // giving 1 + 3 + 5 + 7 + 9 = 25. In the loop around SWITCH, 1, 3 and 5 take DEFAULT and add 3
    // to 10 + 100.
    const IntCase cases[] = {
        {"BLANK compares true only for <>",
         "r = BLANK; i = (r < 1) + (r > 1) * 2 + (r <= 1) * 4 + (r >= 1) * 8 + (r == 1) * 16 + (r <> 1) * 32;", 32},
        {"a NaN condition is false", "r = BLANK; i = 5; IF (r) i = 1; ELSE i = 2;", 2},
        {"OR short-circuits", "INTEGER z; z = 0; i = 0; IF (1 == 1 OR f(z)) i = 7;", 7},
        {"AND short-circuits", "i = 3; IF (i == 4 AND i / 0 > 1) i = 9; ELSE i = 4;", 4},
        {"AND and OR values", "i = (1 AND 0) + (0 OR 2) * 10 + (NOT 0) * 100;", 110},
        {"FOR 10 TO 1 STEP -1 runs zero times", "INTEGER k; i = 0; FOR k = 10 TO 1 STEP -1 i += 1;", 0},
        {"FOR counts", "INTEGER k; i = 0; FOR k = 1 TO 10 i += k;", 55},
        {"C-style FOR with CONTINUE",
         "INTEGER k; i = 0; FOR (k = 0; k < 10; k++) { IF (k MOD 2 == 0) CONTINUE; i += k; }", 25},
        {"BREAK inside a switch inside a loop leaves the switch",
         "INTEGER k; i = 0; FOR k = 1 TO 5 { SWITCH (k) { CASE 2: i += 10; BREAK; CASE 4: i += 100; BREAK;"
         " DEFAULT: i += 1; } }", 113},
        {"switch without DEFAULT", "i = 5; SWITCH (i) { CASE 1: i = 10; CASE 2: i = 20; } i += 1;", 6},
        {"switch falls through", "i = 1; SWITCH (i) { CASE 1: i += 1; CASE 2: i += 10; BREAK; CASE 3: i = 0; }", 12},
        {"forward GOTO", "i = 1; GOTO done; i = 2; done: i += 40;", 41},
        {"WHILE with BREAK", "i = 0; WHILE (1) { i++; IF (i >= 7) BREAK; }", 7},
        {"DO WHILE", "i = 0; DO { i += 2; } WHILE (i < 9);", 10},
        {"forward calls", "i = twice(21);", 42},
        {"recursion", "i = fact(6);", 720},
        {"string comparison", "s = \"abc\"; i = (s == \"ABC\") + (s < \"abd\") * 2;", 3},
        {"real to integer", "r = 7.9; i = r;", 7},
    };
    // `f` divides by zero and must not be reached: the left side of the OR case is already true.
    // `twice` is only declared here and defined after the handler, which makes its call a forward
    // one.
    const std::string functions =
        "INTEGER twice(INTEGER x);\n"
        "INTEGER fact(INTEGER n) { IF (n <= 1) RETURN 1; RETURN n * fact(n - 1); }\n"
        "INTEGER f(INTEGER x) { RETURN x / 0; }\n";
    const std::string tail = "\nINTEGER twice(INTEGER x) { RETURN x * 2; }\n";
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunBlock b(kHead + functions + "on simulate { " + c.body + " }" + tail);
        ASSERT_EQ(b.errors, 0) << b.error.message << " line " << b.error.line;
        b.Send(kSimulate);
        EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
        EXPECT_EQ(b.At<int32_t>(kFirstStatic + 8), c.i);
    }
}

TEST(Programs, Strings) {
    struct Case { const char* name; const char* body; const char* s; };
    const Case cases[] = {
        {"\"a\" + 5", "s = \"a\" + 5;", "a5"},
        {"concatenation of variables", "STRING t; t = \"xy\"; s = t + \"z\" + t;", "xyzxy"},
        {"STR31 results", "s = name31(\"block\");", "<block>"},
    };
    const std::string functions = "STR31 name31(STRING x) { RETURN \"<\" + x + \">\"; }\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunBlock b(kHead + functions + "on simulate { " + c.body + " }");
        ASSERT_EQ(b.errors, 0) << b.error.message;
        b.Send(kSimulate);
        EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
        // s starts after r (8 bytes) and i (4). Its first byte is the length, which StringAt uses
        // to cut out the text.
        EXPECT_EQ(b.StringAt(kFirstStatic + 12), c.s);
    }
}

TEST(Programs, WhileLoopPollsTheAbortCountdownTwicePerIteration) {
    RunBlock b(kHead + "on simulate { i = 0; WHILE (i < 10) i++; }");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    b.Send(kSimulate);
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 8), 10);
    // Ten passes poll twice each, and the final test that ends the loop polls once more: 2 * 10 +
    // 1 = 21. Send puts the globals record back between its two runs, so the countdown shows the
    // polls of one run only.
    EXPECT_EQ(globals.abortCountdown, 1000 - 21);
}

struct DimReport { int32_t name, line, include; int calls; };
DimReport gDim;
void CaptureDim(int32_t nameCode, int32_t line, int32_t include) { gDim = {nameCode, line, include, gDim.calls + 1}; }

TEST(Programs, IndexOutOfRangeReportsIncludeLineAndName) {
    const std::string folder = testsupport::TempPath("vorl_ext");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/store.h") << "\r\rarr[i] = 1;\r";
    vorl::gExtensionsFolder = folder;
    gDim = {};
    RunBlock b(kHead + "REAL arr[5];\ron simulate {\r i = 5;\r arr[4] = 2;\r#include \"store.h\"\r i = 7;\r}");
    ASSERT_EQ(b.errors, 0) << b.error.message << " line " << b.error.line;
    SetSlotTarget(219, machine::RegisterHostCall(machine::Native<&CaptureDim>, "test dimErrorV5"));
    b.Send(kSimulate);
    BindJumpTables();
    EXPECT_EQ(gDim.calls, 2);     // Send runs the handler interpreted and translated
    EXPECT_EQ(gDim.include, 1);
    EXPECT_EQ(gDim.line, 3);
    EXPECT_EQ(gDim.name, 4);      // the fourth block variable
    // arr starts after r (8), i (4) and s (256), and arr[4], its last valid element, lies 4 * 8 =
    // 32 bytes further on.
    EXPECT_DOUBLE_EQ(b.At<double>(kFirstStatic + 256 + 12 + 32), 2.0);

    // A constant subscript far past the array is caught too, not wrapped around.
    RunBlock far(kHead + "REAL arr[5];\ron simulate { arr[536870912] = 1; }");
    ASSERT_EQ(far.errors, 0);
    far.Send(kSimulate);
    EXPECT_EQ(vorl::test::gRuntimeError, 28);
    // The subscript is 2^29, and times 8 bytes that is 2^32, which is 0 in 32 bits. A wrapped
    // store would land on arr[0], so that element must still be zero.
    EXPECT_DOUBLE_EQ(far.At<double>(kFirstStatic + 256 + 12), 0.0);

    // Without the capture the run-time error ends the handler.
    RunBlock c(kHead + "REAL arr[5];\ron simulate {\r i = -1;\r arr[i] = 1;\r i = 9;\r}");
    ASSERT_EQ(c.errors, 0);
    c.Send(kSimulate);
    EXPECT_EQ(vorl::test::gRuntimeError, 28);
    // A negative subscript is caught as well, and the value -1 shows that `i = 9` was not reached.
    EXPECT_EQ(c.At<int32_t>(kFirstStatic + 8), -1);
}

TEST(Programs, ArrayElementsAndConnectors) {
    RunBlock b(kHead + "REAL arr[3][4];\non simulate { INTEGER k; FOR k = 0 TO 3 arr[2][k] = k * 1.5;"
                       " r = arr[2][3] + arr[2][1]; ConOut = r * 2; }",
               {"ConOut"});
    ASSERT_EQ(b.errors, 0) << b.error.message;
    // The connector's field points at its value.
    double* slot = reinterpret_cast<double*>(NewPtrClear(8));
    // Block data holds 32-bit arena addresses instead of host pointers, so the value's memory
    // comes from NewPtrClear and its address is converted. The connector's field is the first
    // after the 20-byte header.
    const uint32_t address = arena::AddressOf(slot);
    std::memcpy(b.data + 20, &address, 4);
    b.Send(kSimulate);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    // The connector's 4-byte field pushes the statics back, so r is at 24. It gets 3 * 1.5 + 1 *
    // 1.5 = 6, and ConOut twice that.
    EXPECT_DOUBLE_EQ(b.At<double>(kFirstStatic + 4), 6.0);
    EXPECT_DOUBLE_EQ(*slot, 12.0);
    DisposePtr(reinterpret_cast<Ptr>(slot));
}

}  // namespace
