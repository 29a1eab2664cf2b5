// devtools/compiler/tests/SemanticsTest.cpp
#include "devtools/compiler/tests/CompilerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorl::test {
namespace {

// The folded right side of the assignment, taken in the ASSIGN action.
struct Folded {
    // Holds -1 until the ASSIGN action has run for the current compile.
    int16_t kind = -1;
    int32_t fixed = 0;
    double flt = 0;
};
Folded gFolded;

class FoldingTest : public testing::Test {
protected:
    void SetUp() override {
        // At ASSIGN, child[0] is the assignment tree and its child[1] the right side. The values
        // are copied out, so the tests don't depend on how long the record lives, and the node is
        // returned unchanged so the compile goes on with the same tree.
        SetSemanticAction(ASSIGN, [](SemRec* node) {
            const SemRec* e = node->child[0]->child[1];
            // Just the field that matches the kind is read. A tree such as an ADDOPR node
            // therefore reports 0 in both value fields.
            gFolded = Folded{e->kind, e->kind == FIXED ? e->fixed : 0, e->kind == FLOAT ? e->flt : 0};
            return node;
        });
    }
    // The action table outlives the fixture, so the hook has to be taken out or later tests would
    // still run it.
    void TearDown() override { SetSemanticAction(ASSIGN, nullptr); }

    bool Fold(const std::string& expr) {
        // Cleared first, so that a compile which stops before the assignment can't show the result
        // of the previous expression.
        gFolded = Folded{};
        return Compile("ON simulate { x = " + expr + "; }");
    }
    WithMessages messages_;
};

TEST_F(FoldingTest, IntegerResults) {
    struct Case { const char* expr; int32_t value; };
    // Integer division and remainder cut toward zero: -7 / 2 gives -3 and -7 % 3 gives -1. The
    // sign binds looser than the power, so -2 ^ 3 is -(2 ^ 3). A negative exponent still gives an
    // integer: 2 ^ -1 is 0.5 and comes out as 1, 2 ^ -2 is 0.25 and comes out as 0.
    const Case cases[] = {
        {"2 + 3 * 4", 14}, {"7 / 2", 3}, {"-7 / 2", -3}, {"7 DIV 2", 3}, {"7 MOD 3", 1}, {"-7 % 3", -1},
        {"2 ^ 10", 1024}, {"(-2) ^ 3", -8}, {"-2 ^ 3", -8}, {"2 ^ -2", 0}, {"2 ^ -1", 1}, {"(-3) ^ 2", 9},
        {"TRUE", 1}, {"FALSE", 0}, {"NOT 0.0", 1}, {"NOT 3", 0}, {"!0", 1},
        {"1 < 2", 1}, {"2 <= 1", 0}, {"2 > 1", 1}, {"1 >= 1", 1}, {"1 == 1", 1}, {"1 <> 1", 0}, {"1 != 2", 1},
        {"1.5 < 2", 1}, {"2.0 == 2", 1},
        {"0 OR 0", 0}, {"0 || 3", 1}, {"0.0 OR 0.0", 0}, {"0.5 OR 0", 1},
        {"1 AND 0", 0}, {"2 && 3", 1}, {"2.5 AND 1", 1},
        {"2147483647 + 1", -2147483647 - 1},   // wraps as the machine's integers do
        {"-(2 + 3)", -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        ASSERT_TRUE(Fold(c.expr)) << "#" << gCompileError.number << " " << gCompileError.message;
        EXPECT_EQ(gFolded.kind, FIXED);
        EXPECT_EQ(gFolded.fixed, c.value);
    }
}

TEST_F(FoldingTest, RealResults) {
    struct Case { const char* expr; double value; };
    const Case cases[] = {
        {"7.0 / 2", 3.5}, {"1 + 0.5", 1.5}, {"2.5 * 2", 5.0}, {"1.0 - 3", -2.0}, {"-1.5", -1.5},
        {"2.0 ^ 10", 1024.0}, {"2 ^ 0.5", std::sqrt(2.0)}, {"(-2.0) ^ 3", -8.0}, {"1e3 / 8", 125.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        ASSERT_TRUE(Fold(c.expr)) << "#" << gCompileError.number;
        EXPECT_EQ(gFolded.kind, FLOAT);
        // The tolerance is relative to the expected value: for 1024 it is about 1e-9.
        EXPECT_NEAR(gFolded.flt, c.value, 1e-12 * std::fabs(c.value));
    }
}

TEST_F(FoldingTest, ConstantErrors) {
    struct Case { const char* expr; int error; };
    // Division by zero is 71 for integers and reals alike, while a remainder by zero has its own
    // number, 73. A real operand on either side of DIV, MOD or % gives 72.
    const Case cases[] = {
        {"5 / 0", 71}, {"5.0 / 0", 71}, {"5 DIV 0", 71}, {"5 MOD 0", 73}, {"5 % 0", 73},
        {"5.0 MOD 2", 72}, {"5 DIV 2.0", 72}, {"5.5 % 2", 72},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_FALSE(Fold(c.expr));
        EXPECT_EQ(gCompileError.number, c.error);
    }
}

TEST_F(FoldingTest, ExpressionsWithVariablesStayTrees) {
    ASSERT_TRUE(Fold("a + 2 * 3"));
    // Checks the root only: the variable keeps the sum from folding, whatever becomes of 2 * 3
    // below it.
    EXPECT_EQ(gFolded.kind, ADDOPR);
    ASSERT_TRUE(Fold("-a"));
    EXPECT_EQ(gFolded.kind, NEG);
}

TEST(SymbolTable, HashAndCaseInsensitiveLookup) {
    struct Case { const char* name; uint8_t hash; };
    // The hash adds the upper-case character codes and keeps the low byte: "abc" is 65 + 66 + 67 =
    // 198, and "zzzz" is 360, which leaves 104.
    const Case cases[] = {{"abc", 198}, {"ABC", 198}, {"aBc", 198}, {"", 0}, {"zzzz", (4 * 90) & 0xFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hashit(c.name), c.hash);
    }
    Compile("REAL x;");
    Symbol* real = findsym("real");
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->kind, symReserved);
    EXPECT_EQ(real->token, 58);
    EXPECT_EQ(findsym("Real"), real);
    EXPECT_EQ(findsym("X"), findsym("x"));
}

TEST(SymbolTable, ScopesShadowAndClear) {
    Compile("REAL x;");
    Symbol* outer = findsym("x");
    // Same name in other case, so it lands in the same chain as the outer x.
    Symbol* inner = forcesym("X", symVariable, 1);
    EXPECT_EQ(findsym("x"), inner) << "the newest symbol of a chain is found first";
    makesym("seen", symUser, 0);
    // Clearing level 1 removes the inner x and leaves the outer one; -1 means no error was raised.
    EXPECT_EQ(ErrorOf([] { clearsym(1); }), -1);
    EXPECT_EQ(findsym("x"), outer);
    EXPECT_EQ(findsym("seen"), nullptr) << "user symbols go with every clear";
}

TEST(SymbolTable, ClearReportsUndefinedLabelsAndFunctions) {
    // A declaration without a body, which is what the clear complains about.
    Compile("REAL f(REAL a);");
    ASSERT_NE(findsym("f"), nullptr);
    EXPECT_EQ(ErrorOf([] { clearsym(0); }), 85);
    EXPECT_EQ(gCompileError.symbolName, "f");
    EXPECT_EQ(gCompileError.kindText, kKindFunction);

    Compile("REAL x;");
    Symbol* label = makesym("there", symLabel, 1);
    label->level = 1;
    EXPECT_EQ(ErrorOf([] { clearsym(1); }), 84);
}

TEST(SemanticRecords, RecordsAreCountedAndFreedWithTheirChildren) {
    Compile("REAL x;");
    // Compared against a baseline, because the compile before may leave records of its own.
    int32_t before = gSemCtr;
    SemRec* a = new_sem(FIXED);
    SemRec* b = new_sem(FLOAT);
    SemRec* node = new_sem(ADDOPR);
    node->child[0] = a;
    node->child[1] = b;
    EXPECT_EQ(gSemCtr, before + 3);
    EXPECT_EQ(a->guard, kSemGuard);
    // Disposing the parent frees both children too, so one call takes the counter down by three.
    disp_semp(node);
    EXPECT_EQ(gSemCtr, before);
    SemRec* s = new_sem(STRNG);
    // A new string record points at the current end of the string table.
    EXPECT_EQ(s->str.offset, strtabx);
    disp_semp(s);
    EXPECT_EQ(gSemCtr, before + 1) << "string records stay";
}

}  // namespace
}  // namespace vorl::test
