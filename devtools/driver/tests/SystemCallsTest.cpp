// devtools/driver/tests/SystemCallsTest.cpp
// Calls of system functions through the jump-table slots (callEveryOne), with arguments
// by the prototypes, and the compile errors of the code generator.
#include <gtest/gtest.h>

#include <cstring>

#include "devtools/compiler/Prototypes.h"
#include "devtools/compiler/Symbol.h"
#include "devtools/driver/tests/RunBlock.h"

using vorl::test::RunBlock;
using vorl::test::kFirstStatic;

namespace {

// Compiles short block sources whose calls go by name or by address to C++ functions with known
// results, then checks the values left in the block's static data, the runtime error and the
// number of the compile error. The fixture puts in a prototype table that gives the compiler the
// names, types and slots; Bind points the slots at the C++ functions before a block is run with
// Send. Static variables are read back by byte offset from kFirstStatic, in their order of
// declaration. The last test calls Compile directly, because it needs a flag of the source set.
double TestMix(int32_t a, double b) { return a * 10 + b; }
// A string argument arrives as a pointer to its length byte, so "four4" gives 5.
int32_t TestLength(const unsigned char* s) { return s[0]; }
// A connector argument arrives as its index counted from 0: Second, the second of two, gives 101.
int32_t TestConnector(int32_t index) { return 100 + index; }
// The sign shows the order in which the arguments arrived: 10 and 3 give 7 one way round and -7
// the other.
int32_t Subtract(int32_t a, int32_t b) { return a - b; }
// Bound in TestMix's place where the arguments themselves are looked at.
int32_t gKeptInteger = 0;
double gKeptReal = 0;
// Stores both arguments unchanged, so that their exact bytes can be compared. A sum as in TestMix
// would hide a small real: 30 + 1e-310 is just 30.
double TestKeep(int32_t a, double b) {
    gKeptInteger = a;
    gKeptReal = b;
    return 0;
}

// The table and Bind must use the same slot numbers, or a compiled call would go through a slot
// that has no target.
constexpr int16_t kMixSlot = 2180, kLengthSlot = 2181, kConnectorSlot = 2179;

// A prototype table in the program's layout: count, then per function its name (padded
// to an even length), result type, slot, parameter count and 4 bytes per parameter
// (type, kind, by reference, dimensions), last parameter first.
class SystemCalls : public testing::Test {
protected:
    void SetUp() override {
        saved_ = vorl::gPrototypeTable;
        std::vector<uint8_t> t;
        // Copies the two bytes as they lie in memory, so the numbers are in the byte order of the
        // machine running the test.
        auto put16 = [&](int16_t v) { t.insert(t.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 2); };
        // Must equal the number of record calls below.
        put16(5);
        auto record = [&](const std::string& name, int16_t result, int16_t slot, std::vector<uint8_t> parms) {
            t.push_back(static_cast<uint8_t>(name.size()));
            t.insert(t.end(), name.begin(), name.end());
            // The length byte counts too: TestMix takes 1 + 7 = 8 bytes and needs no padding,
            // TestLength takes 1 + 10 = 11 and gets a zero byte.
            if ((name.size() + 1) % 2) t.push_back(0);
            put16(result);
            put16(slot);
            put16(static_cast<int16_t>(parms.size() / 4));
            t.insert(t.end(), parms.begin(), parms.end());
        };
        // Last parameter first: the four bytes for the REAL b stand before those for the INTEGER
        // a.
        record("TestMix", vorl::mtReal, kMixSlot, {vorl::mtReal, 3, 0, 0, vorl::mtInteger, 3, 0, 0});
        record("TestLength", vorl::mtInteger, kLengthSlot, {vorl::mtString, 3, 0, 0});
        record("TestConnector", vorl::mtInteger, kConnectorSlot, {vorl::mtPointer, 3, 0, 0});
        // These two list no parameters, though the sources below pass them an address and further
        // arguments.
        record("CallDLLLong", vorl::mtInteger, 1197, {});
        record("CallPascalDLLLong", vorl::mtInteger, 1201, {});
        // The vector ends with SetUp, so the bytes move into a handle that lives until TearDown.
        table_ = NewHandle(static_cast<Size>(t.size()));
        BlockMoveData(t.data(), *table_, static_cast<Size>(t.size()));
        vorl::gPrototypeTable = table_;
    }
    void TearDown() override {
        // The old table goes back before the handle is disposed of, so the global never points at
        // freed memory.
        vorl::gPrototypeTable = saved_;
        DisposeHandle(table_);
    }
    // Needed before Send but not for compiling, which works from the prototype table alone.
    static void Bind() {
        SetSlotTarget(kMixSlot, machine::RegisterHostCall(machine::Native<&TestMix>, "TestMix"));
        SetSlotTarget(kLengthSlot, machine::RegisterHostCall(machine::Native<&TestLength>, "TestLength"));
        SetSlotTarget(kConnectorSlot, machine::RegisterHostCall(machine::Native<&TestConnector>, "TestConnector"));
    }
    Handle saved_ = nullptr;
    Handle table_ = nullptr;
};

TEST_F(SystemCalls, ArgumentsAndResultsThroughTheSlots) {
    RunBlock b("REAL r; INTEGER i; STRING s;\ron simulate { i = 4; r = TestMix(i, 0.5) + TestMix(1, i);"
               " i = TestLength(\"four\" + i) + TestConnector(Second) * 1000; }",
               {"First", "Second"});
    ASSERT_EQ(b.errors, 0) << b.error.message;
    Bind();
    b.Send(6);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    // TestMix(4, 0.5) is 4 * 10 + 0.5 = 40.5, and TestMix(1, i) is 10 + 4 = 14, with the INTEGER i
    // converted for the REAL parameter. The 8 bytes of r put i at offset 16.
    EXPECT_DOUBLE_EQ(b.At<double>(kFirstStatic + 8), 40.5 + 14.0);   // after the two connector fields
    // The string sum turns i, still 4 at that point, into text, giving "four4" with length 5.
    // Second has index 1, so TestConnector returns 101.
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 16), 5 + 101 * 1000);
}

// Numbers written as arguments arrive as exactly the values they stand for, run interpreted
// and translated: integers for an INTEGER parameter, reals and integers for a REAL one,
// with negative zero, the integer extremes, the largest real and a denormal (which the
// x87 load would flag).
TEST_F(SystemCalls, NumbersWrittenAsArgumentsArriveExactly) {
    // The first two fields are source text pasted into the call; a and b are the values that must
    // arrive.
    struct Case { const char* integer; const char* real; int32_t a; double b; };
    const Case cases[] = {
        {"1", "0.5", 1, 0.5},
        {"-7", "0.0", -7, 0.0},
        {"0", "-0.0", 0, -0.0},
        {"2147483647", "-2147483647", 2147483647, -2147483647.0},
        {"65535", "7", 65535, 7.0},
        {"-1", "1.7976931348623157e308", -1, 1.7976931348623157e308},
        {"3", "1e-300 / 1e10", 3, 1e-300 / 1e10},   // folded into a denormal
    };
    // A global that outlives the test, so it is reset after the loop. The loop uses EXPECT and
    // continue because a failing ASSERT would return before the reset.
    vorl::test::gBothWays = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.integer << ", " << c.real);
        RunBlock b(std::string("REAL r; on simulate { r = TestMix(") + c.integer + ", " + c.real + "); }");
        EXPECT_EQ(b.errors, 0) << b.error.message;
        if (b.errors != 0) continue;
        Bind();
        // Must follow Bind, which would otherwise put TestMix back into the slot.
        SetSlotTarget(kMixSlot, machine::RegisterHostCall(machine::Native<&TestKeep>, "TestKeep"));
        // A value that none of the cases uses, so a call that never happens is noticed.
        gKeptInteger = 12345;
        gKeptReal = 12345;
        b.Send(6);
        EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
        EXPECT_EQ(gKeptInteger, c.a);
        // Compares bytes because == takes -0.0 and 0.0 for equal.
        EXPECT_EQ(std::memcmp(&gKeptReal, &c.b, 8), 0) << gKeptReal;
    }
    vorl::test::gBothWays = false;
}

TEST_F(SystemCalls, CallsThroughAFunctionAddress) {
    RunBlock b("INTEGER fn, i, j; on simulate { INTEGER a, b; a = 10; b = 3;"
               " i = CallDLLLong(fn, a, b); j = CallPascalDLLLong(fn, a, b); }");
    ASSERT_EQ(b.errors, 0) << b.error.message;
    const uint32_t address = machine::RegisterHostCall(machine::Native<&Subtract>, "Subtract");
    // The source never assigns fn; the address is written into its four bytes, the first static
    // variable, before the block runs.
    std::memcpy(b.data + kFirstStatic, &address, 4);
    b.Send(6);
    EXPECT_EQ(vorl::test::gRuntimeError, 0) << vorl::test::gRuntimeText;
    // Subtract takes the value pushed last as its first parameter: with 10 pushed last it computes
    // 10 - 3, with 3 pushed last 3 - 10.
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 4), 7);     // C order: the first argument pushed last
    EXPECT_EQ(b.At<int32_t>(kFirstStatic + 8), -7);    // Pascal order: left to right

    // Three addresses the compiler refuses, each with its own number: an expression in place of a
    // plain variable (110), none at all (21) and a REAL variable (109).
    RunBlock expression("INTEGER fn, i; on simulate { i = CallDLLLong(fn, fn + 1); }");
    EXPECT_EQ(expression.error.number, 110);
    RunBlock noAddress("INTEGER i; on simulate { i = CallDLLLong(); }");
    EXPECT_EQ(noAddress.error.number, 21);
    RunBlock realAddress("REAL fn; INTEGER i; on simulate { i = CallDLLLong(fn); }");
    EXPECT_EQ(realAddress.error.number, 109);
}

TEST_F(SystemCalls, CompileErrors) {
    struct Case { const char* source; int16_t error; };
    // Exactly one error is expected per source, so a new case must hold a single fault. Too few
    // arguments give 21 for TestMix(1), as they do for CallDLLLong() above.
    const Case cases[] = {
        {"on simulate { INTEGER i; i = TestMix(1); }", 21},
        {"on simulate { INTEGER i; i = Nothing(1); }", 16},
        {"on simulate { INTEGER i; i = TestConnector(3); }", 98},
        {"on simulate { INTEGER i; i = TestMix(@i, 2); }", 60},
        {"STRING s; on simulate { REAL r; r = s - s; }", 24},
        {"STRING s; on simulate { IF (s) s = \"a\"; }", 30},
        {"on simulate { BREAK; }", 7},
        {"on simulate { INTEGER i; SWITCH (i) { CASE 1: CASE 1: i = 2; } }", 4},
        {"on simulate { INTEGER i; i = 1; SWITCH (i) { DEFAULT: i = 1; DEFAULT: i = 2; } }", 6},
        {"on simulate { INTEGER i; WHILE (1) { SWITCH (i) { CASE 1: CONTINUE; } } }", 8},
        {"on simulate { here: here: ; }", 13},
        {"on simulate { RETURN 1; }", 14},
        {"INTEGER f(INTEGER x) { RETURN; }", 15},
        {"INTEGER f(INTEGER x); REAL f(INTEGER x) { RETURN 1; }", 45},
        {"INTEGER f(INTEGER x) { RETURN 1; } INTEGER f(INTEGER x) { RETURN 2; }", 44},
        {"REAL a[4]; on simulate { a[-1] = 0; }", 62},
        {"REAL a[4]; on simulate { a[1][2] = 0; }", 63},
        {"REAL a[4]; on simulate { REAL r; r = a[]; }", 116},
        {"on simulate { INTEGER i; i = j; }", 61},
        {"SUBSCRIPTS START AT 2;", 42},
        {"on simulate { GOTO nowhere; }", 84},
        {"INTEGER g(INTEGER x); on simulate { INTEGER i; i = g(1); }", 85},
        {"on simulate { INTEGER i; i = 1; WHILE (i) { STRING s; } }", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        // The sources are compiled but never sent a message, so no Bind is needed.
        RunBlock b(c.source);
        if (c.error < 0) {   // a syntax error: its text names what was expected
            EXPECT_EQ(b.errors, 1);
            continue;
        }
        EXPECT_EQ(b.errors, 1);
        EXPECT_EQ(b.error.number, c.error) << b.error.message;
    }
}

TEST_F(SystemCalls, LocalsReadBeforeAssignmentInTheStructureWindow) {
    struct Case { const char* body; bool error; };
    // In x = x + 1 the right side is read before the assignment takes effect, so it counts as a
    // read of an unassigned local.
    const Case cases[] = {
        {"REAL x, y; y = x;", true},
        {"REAL x; x = x + 1;", true},
        {"REAL x, y; x = 1; y = x;", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string text = std::string("on simulate { ") + c.body + " }";
        vorl::BlockSource src;
        // Points into text, which must therefore outlive the call of Compile.
        src.text = reinterpret_cast<const unsigned char*>(text.data());
        src.size = static_cast<int32_t>(text.size());
        src.fromStructureWindow = true;
        vorl::CompiledBlock block;
        vorl::CompileErrorReport report;
        EXPECT_EQ(vorl::Compile(src, block, &report), c.error ? 1 : 0);
        if (c.error) {
            EXPECT_EQ(report.number, 119);
        }
        // Reached after a refused compile too, since the checks above don't leave the loop.
        block.Dispose();
    }
}

}  // namespace
