// devtools/compiler/tests/DeclarationsTest.cpp
#include "devtools/compiler/tests/CompilerTestSupport.h"

#include "devtools/compiler/CodeEmitter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vorl::test {
namespace {

// Compiles short sources through the front half and compares the resulting symbols, address
// counters, error records and emitted handler code with worked values. Compile answers only
// success or failure, so the tests read the details afterwards from globals and through findsym.
// The fixture keeps the test message names installed during each test, which lets sources declare
// ON handlers. Tests outside the fixture install their own names, and those that set global hooks
// clear them before the first check that could leave the test early.
class DeclarationsTest : public testing::Test {
protected:
    WithMessages messages_;
};

TEST_F(DeclarationsTest, BlockLevelLayout) {
    ASSERT_TRUE(Compile("REAL t[10][20]; INTEGER i; STR31 s[2]; STRING u; REAL r[2.6];"));
    struct Case { const char* name; int32_t address; int32_t size; std::vector<int32_t> strides; int32_t seq; };
    // Each address is the sum of the sizes before it: t takes 10 x 20 x 8 = 1600 bytes, i 4, s 2 x
    // 32 and u 256, so r starts at 1924. The strides are in bytes, 20 x 8 = 160 for a row of t.
    const Case cases[] = {
        {"t", 0, 1600, {160, 8}, 1},
        {"i", 1600, 4, {}, 2},
        {"s", 1604, 64, {32}, 3},
        {"u", 1668, 256, {}, 4},
        {"r", 1924, 24, {8}, 5},   // a real size rounds to the nearest integer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Symbol* s = findsym(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->kind, symVariable);
        EXPECT_EQ(s->storage, stBlockData);
        EXPECT_EQ(s->address, c.address);
        EXPECT_EQ(s->totalSize, c.size);
        ASSERT_EQ(s->dimCount, c.strides.size());
        for (size_t k = 0; k < c.strides.size(); ++k) EXPECT_EQ(s->dims[k], c.strides[k]);
        EXPECT_EQ(s->staticSeq, c.seq);
    }
    EXPECT_EQ(staticAddr, 1948);
    EXPECT_EQ(staticAddr8, 1948);
    // t and r hold 200 + 3 reals, and each counts 2 bytes more here than in staticAddr, hence 400
    // + 6.
    EXPECT_EQ(staticAddr10, 1948 + 400 + 6);   // reals count 10 bytes there
}

TEST_F(DeclarationsTest, DynamicArraysAndTheMoveAtTheFirstHandler) {
    struct Case { const char* name; int32_t before; int32_t after; };
    // d stays at 20 because its address already lies in the area of 28 bytes that the first
    // handler puts in front; a and i move up by that amount.
    const Case cases[] = {{"a", 0, 28}, {"d", 20, 20}, {"i", 8, 36}};   // moved by 12 + 8 x 2
    ASSERT_TRUE(Compile("REAL a; REAL d[]; INTEGER i;"));
    for (const Case& c : cases) EXPECT_EQ(findsym(c.name)->address, c.before) << c.name;
    EXPECT_EQ(findsym("d")->dynHandle, 1);
    EXPECT_EQ(findsym("d")->totalSize, 0);
    ASSERT_TRUE(Compile("REAL a; REAL d[]; INTEGER i; ON simulate { }"));
    for (const Case& c : cases) EXPECT_EQ(findsym(c.name)->address, c.after) << c.name;
    // The 12 bytes of a and i, plus the 28 placed before them.
    EXPECT_EQ(staticAddr, 12 + 28);
    EXPECT_FALSE(stillDeclVars);
}

TEST_F(DeclarationsTest, LocalsShadowBlockVariables) {
    // Static, because the action below is a lambda without captures and could not reach ordinary
    // locals.
    static int16_t level = -1;
    static int32_t address = 0;
    static uint8_t storage = 0;
    SetSemanticAction(ASSIGN, [](SemRec* node) {
        Symbol* x = findsym("x");
        level = x->level;
        address = x->address;
        storage = x->storage;
        return node;
    });
    bool ok = Compile("REAL x; ON simulate { INTEGER k; REAL x; x = 1; }");
    // Removed before the assertion, which would leave the test on failure with the action still
    // installed.
    SetSemanticAction(ASSIGN, nullptr);
    ASSERT_TRUE(ok) << gCompileError.number;
    EXPECT_EQ(level, 1);
    EXPECT_EQ(storage, stFrame);
    // Locals grow downwards in the frame: k takes 4 bytes and x the next 8, so x lies at -12.
    EXPECT_EQ(address, -12);
    EXPECT_EQ(findsym("x")->level, 0) << "the local went with its handler";
}

TEST_F(DeclarationsTest, FunctionDeclarations) {
    ASSERT_TRUE(Compile("REAL f(REAL a, INTEGER b[]); STRING g(STRING s); PROCEDURE h(); INTEGER k(, REAL q[][3]);"));
    struct Case { const char* name; int32_t argSize; int32_t parms; uint8_t type; bool string; };
    // h shows a base of 8 bytes and k adds 20 for an array, so f comes to 8 + 8 + 20 = 36. The
    // empty place before the comma in k is not counted as a parameter.
    const Case cases[] = {
        {"f", 36, 2, mtReal, false},
        {"g", 16, 1, mtString, true},
        {"h", 8, 0, mtNone, false},
        {"k", 28, 1, mtInteger, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Symbol* s = findsym(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->kind, symFunction);
        EXPECT_EQ(s->storage, stSourceFunction);
        EXPECT_EQ(s->bodyOffset, 0);
        EXPECT_EQ(s->argSize, c.argSize);
        EXPECT_EQ(s->parmCount, c.parms);
        EXPECT_EQ(s->mathType, c.type);
        EXPECT_EQ(s->returnsString != 0, c.string);
    }
    // The descriptors run from the last parameter to the first.
    const std::vector<ParmDesc>& f = *findsym("f")->parms;
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].mathType, mtInteger);
    EXPECT_EQ(f[0].dimCount, 1);
    EXPECT_EQ(f[0].strides[0], 4);
    EXPECT_EQ(f[1].mathType, mtReal);
    EXPECT_EQ(f[1].dimCount, 0);
    EXPECT_EQ(f[1].kind, 3);
    const std::vector<ParmDesc>& k = *findsym("k")->parms;
    // The open first dimension needs no size: one step in it is 3 reals, 24 bytes.
    EXPECT_EQ(k[0].strides[0], 24);
    EXPECT_EQ(k[0].strides[1], 8);
    EXPECT_EQ(findsym("a"), nullptr) << "parameter names of a declaration leave no symbols";
}

TEST_F(DeclarationsTest, Errors) {
    struct Case { const char* src; int error; const char* symbol; };
    // A second handler is found by its table entry, not its name, so CREATEMODULE clashes with
    // CREATEBLOCK. The 3277 reals fail on the 10-byte count, 32,770, although they take only
    // 26,216 bytes at 8 each.
    const Case cases[] = {
        {"REAL f(REAL @a);", 66, "f"},
        {"REAL f(REAL $g);", 66, "f"},
        {"REAL f(PROCEDURE p);", 66, "f"},
        {"REAL f(REAL a); REAL f(REAL a);", 67, "f"},
        {"INTEGER v; REAL v();", 68, "v"},
        {"ON CREATEBLOCK { } ON CREATEMODULE { }", 68, "CREATEMODULE"},
        {"ON simulate { } ON simulate { }", 68, "SIMULATE"},
        {"ON nothing { }", 70, "nothing"},
        {"REAL t[x];", 74, "t"},
        {"REAL t[-1];", 75, "t"},
        {"REAL t[2][];", 76, "t"},
        {"REAL t[2][0];", 76, "t"},
        {"REAL t[1][1][1][1][1][1];", 77, "t"},
        {"REAL x; INTEGER x;", 78, "x"},
        {"ON simulate { REAL x; REAL x; }", 78, "x"},
        {"REAL big[3277];", 79, "big"},
        {"ON simulate { REAL d[]; }", 81, "d"},
        {"ON simulate { } REAL d[];", 97, "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        EXPECT_FALSE(Compile(c.src));
        EXPECT_EQ(gCompileError.number, c.error);
        EXPECT_EQ(gCompileError.symbolName, c.symbol);
    }
    EXPECT_TRUE(Compile("REAL fits[3276]; INTEGER i[1];")) << "32,760 + 4 in the 10-byte count";
}

TEST_F(DeclarationsTest, NamesOfOtherKindsAreAlreadyDefined) {
    EXPECT_FALSE(Compile("REAL f(); REAL f;"));
    // These errors carry their text in message and leave the number at 0, so the message is what
    // has to be compared.
    EXPECT_EQ(gCompileError.number, 0);
    EXPECT_EQ(gCompileError.message, "This identifier is already defined as a function");
    EXPECT_EQ(gCompileError.symbolName, "f");
    EXPECT_EQ(gCompileError.kindText, kKindFunction);
    EXPECT_FALSE(Compile("REAL simulate;"));
    EXPECT_EQ(gCompileError.message, "This identifier is already defined as a system message name");
    EXPECT_EQ(gCompileError.kindText, kKindName);
}

TEST_F(DeclarationsTest, AtMost254DynamicArrays) {
    std::string src;
    for (int i = 0; i < 254; ++i) src += "REAL d" + std::to_string(i) + "[];";
    EXPECT_TRUE(Compile(src));
    // The same source with one more array, the 255th, is what brings error 80.
    EXPECT_FALSE(Compile(src + "REAL one[];"));
    EXPECT_EQ(gCompileError.number, 80);
}

}  // namespace
}  // namespace vorl::test

namespace vorl::test {
namespace {

// A handler table of two entries at offset 37, as the compile driver lays it out:
// CREATEBLOCK (and its alias) at 37, SIMULATE at 41.
void EnterMessagesWithTable() {
    // Must run first: it creates the symbols that findsym returns below, and the offsets it sets
    // are then replaced.
    EnterTestMessages();
    findsym("CREATEBLOCK")->handlerOffset = 37;
    findsym("CREATEMODULE")->handlerOffset = 37;
    findsym("SIMULATE")->handlerOffset = 41;
    createOffset = 37;
    beginJumpTable = 37;
    // Two entries of 4 bytes follow offset 37, so the table ends at 45, where the first handler's
    // code begins.
    endJumpTable = 45;
    codeAddrOffset = 45;
}

std::vector<int32_t> gHooks;

int32_t Read32(int32_t offset) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(codeStart + offset);
    // The bytes are joined low byte first. The top one is widened to unsigned, so that shifting it
    // by 24 cannot run into the sign bit of an int.
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}
int32_t Read16(int32_t offset) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(codeStart + offset);
    return p[0] | p[1] << 8;
}

TEST(HandlerCode, ProloguesEpiloguesAndTableEntries) {
    struct Case { bool stackCheck; int32_t prologueLength; int32_t frameSizeAt; };
    const Case cases[] = {{true, 18, 15}, {false, 19, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stackCheck);
        gCodeGenReset = EnterMessagesWithTable;
        gBodyHooks.emitDebuggerCode = [](int32_t v) { gHooks.push_back(v); };
        generateStackCheck = c.stackCheck;
        gHooks.clear();
        bool ok = Compile("ON simulate { REAL a; INTEGER b; } ON createblock { }");
        // The hooks and the flag are global and are reset before the assertion, so a failed
        // compile does not pass them on to other tests.
        gCodeGenReset = nullptr;
        gBodyHooks.emitDebuggerCode = nullptr;
        generateStackCheck = false;
        ASSERT_TRUE(ok) << gCompileError.number;
        // The second handler follows the first one's prologue and its 7-byte epilogue: at 70 with
        // the stack check and at 71 without.
        const int32_t second = 45 + c.prologueLength + 7;
        // Table entries hold distances from the start of the table, not from the start of the
        // code, so the first one is 8.
        EXPECT_EQ(Read32(41), 45 - 37) << "SIMULATE's entry";
        EXPECT_EQ(Read32(37), second - 37) << "CREATEBLOCK's entry";
        EXPECT_EQ(Read16(45 + c.frameSizeAt), 12) << "a REAL and an INTEGER";
        EXPECT_EQ(Read16(second + c.frameSizeAt), 0);
        if (c.stackCheck) {
            EXPECT_EQ(Read32(45 + 2), 32) << "the stack limit in the globals record";
            EXPECT_EQ(Read32(45 + 10), 524) << "the stack-overflow routine's field";
        }
        const unsigned char epilogue[] = {0xB8, 0, 0, 0, 0, 0xC9, 0xC3};
        EXPECT_EQ(std::memcmp(codeStart + 45 + c.prologueLength, epilogue, 7), 0);
        EXPECT_EQ(codeAddrOffset, second + c.prologueLength + 7);
        // Each of the two handlers calls the debugger hook twice, first with 3 << 28 and then with
        // 0.
        EXPECT_EQ(gHooks, (std::vector<int32_t>{3 << 28, 0, 3 << 28, 0}));
    }
}

}  // namespace
}  // namespace vorl::test

namespace vorl::test {
namespace {

TEST(DeclarationSizes, SizesBeyond32BitsAreTooMuchData) {
    WithMessages messages;
    // 65536 x 65536 elements are 2 to the power 32, which would wrap to 0 in 32-bit arithmetic and
    // look small. The 200 strings need just 51,200 bytes and show that locals meet error 79 far
    // below that range.
    const char* cases[] = {
        "REAL t[100000][100000];",
        "REAL t[][100000][100000][1000];",
        "ON simulate { REAL t[65536][65536]; }",
        "ON simulate { STRING s[200]; }",
        "REAL f(REAL a[][100000][100000][100000]);",
        "REAL t[1e300];",
    };
    for (const char* src : cases) {
        SCOPED_TRACE(src);
        EXPECT_FALSE(Compile(src));
        EXPECT_EQ(gCompileError.number, 79);
    }
}

}  // namespace
}  // namespace vorl::test
