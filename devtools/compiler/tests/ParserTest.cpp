// devtools/compiler/tests/ParserTest.cpp
#include "devtools/compiler/Parser.h"
#include "devtools/compiler/ParserTables.h"
#include "devtools/compiler/tests/CompilerTestSupport.h"

#include <gtest/gtest.h>

namespace vorl::test {
namespace {

// Records the node kinds that reach the installed actions, in reduction order.
std::vector<int16_t> gSeen;
// Hands back the node it was given, so the tree stays as the parser built it. Reductions run from
// the inside out, so a nested statement is recorded before the one around it.
SemRec* Record(SemRec* node) {
    gSeen.push_back(node->kind);
    return node;
}

class ParserTest : public testing::Test {
protected:
    void TearDown() override {
        // An installed action outlives the test that set it. These are the kinds the tests below
        // install; a test that hooks another kind must add it here, or its action runs in later
        // tests too.
        for (int16_t kind : {IFTHEN, IFTHENELSE, ASSIGN}) SetSemanticAction(kind, nullptr);
    }
    WithMessages messages_;
};

TEST_F(ParserTest, AcceptedPrograms) {
    const char* cases[] = {
        "REAL x;",
        "REAL x, y[3], z[2][4]; INTEGER i; STRING s; STR15 a; STR31 b;",
        "SUBSCRIPTS START AT 1;",
        "ON SIMULATE { }",
        "ON simulate { REAL a; a = 1; a += 2; a -= 1; a *= 3; a /= 2; a++; ++a; a--; --a; ; }",
        "ON simulate { IF (a < b) x = 1; ELSE { x = 2; } }",
        "ON simulate { IF (a) IF (b) x = 1; ELSE x = 2; }",
        "ON simulate { WHILE (i < 10) i++; DO i--; WHILE (i > 0); }",
        "ON simulate { FOR i = 1 TO 10 STEP 2 x = x + i; FOR (i = 0; i < 3; i++) { BREAK; CONTINUE; } }",
        "ON simulate { FOR (;;) ABORT; }",
        "ON simulate { SWITCH (i) { DEFAULT: x = 0; CASE 1: x = 1; BREAK; CASE 2: } }",
        "ON simulate { here: GOTO here; RETURN; RETURN x; }",
        "ON simulate { x = NOT -a; y = (a < b) AND (c > d); z = a ^ b ^ c; w = !a || b && c; }",
        "ON simulate { x = a DIV b MOD c % d / e * f - g + h; y = a <> b; y = a != b; y = a == b; }",
        "ON simulate { f(); f(1, @v, \"s\", 2.5); f(, 1); x = g(h(1)) + t[1][2]; }",
        "REAL f(REAL a, INTEGER b[]); REAL g(REAL x) : 12; PROCEDURE h() { a = 1; }",
        "REAL f(REAL a) { REAL b; b = a; RETURN b; } ON CREATEBLOCK { }",
        "INTEGER f(, INTEGER a);",
    };
    for (const char* src : cases) {
        SCOPED_TRACE(src);
        // On failure the syntax message and the error number are both printed, since a syntax
        // error has its text in message and the number 0.
        EXPECT_TRUE(Compile(src)) << gCompileError.message << " #" << gCompileError.number;
    }
}

TEST_F(ParserTest, SyntaxErrorsGiveTheExpectedTokensAndPlace) {
    struct Case { const char* src; const char* message; int32_t offset; };
    // The offset is where the offending token starts, with a carriage return counted as one
    // character: in "REAL x;\r  y;" the y is at 10. When the text ends too early the offset is its
    // length, 6 for "REAL x".
    const Case cases[] = {
        {"", "Found No Vorl\xAB Script, expecting: CONSTANT INTEGER ON PROCEDURE REAL STR15...", 0},
        {"ON simulate { x = 1; REAL y; }",
         "Found REAL, expecting: ++ -- <identifier> ABORT BREAK CONTINUE...", 21},
        {"REAL x", "Found No Vorl\xAB Script, expecting: , ;", 6},
        {"REAL x;\r  y;", "Found y, expecting: CONSTANT INTEGER ON PROCEDURE REAL STR15...", 10},
        {"ON simulate { x = (1; }", "Found ;, expecting: ) OR ||", 20},
        {"ON simulate { x = a < b < c; }", "Found <, expecting:", 24},
        {"ON simulate { x = NOT NOT a; }", "Found NOT, expecting:", 22},
        {"ON simulate { x = - -a; }", "Found -, expecting:", 20},
        {"ON simulate { x = -NOT a; }", "Found NOT, expecting:", 19},
        {"ON simulate { SWITCH (i) { CASE -1: } }", "Found -, expecting: integer number or a declared constant", 32},
        {"ON simulate { SWITCH (i) { CASE 1.5: } }",
         "Found real number or a declared constant, expecting: integer number or a declared constant", 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        EXPECT_FALSE(Compile(c.src));
        EXPECT_EQ(gCompileError.number, 0);
        // Compares only as much as the case spells out. An expectation that ends in a colon leaves
        // the list of tokens open; the others must also match in full, which the next check sees
        // to.
        EXPECT_EQ(gCompileError.message.substr(0, std::string(c.message).size()), c.message);
        if (std::string(c.message).back() != ':') {
            EXPECT_EQ(gCompileError.message, c.message);
        }
        EXPECT_EQ(gCompileError.offset, c.offset);
    }
}

TEST_F(ParserTest, LongExpectedListsStopAtFiftyCharacters) {
    // ", expecting: ! ( - <identifier>" counts 31; the next name brings it past 50.
    EXPECT_FALSE(Compile("ON simulate { x = ; }"));
    // The limit is applied between names, not inside them: the name that crosses it is written
    // whole, and only then do the three dots replace the rest.
    EXPECT_EQ(gCompileError.message,
              "Found ;, expecting: ! ( - <identifier> integer number or a declared constant...");
}

TEST_F(ParserTest, ElseBelongsToTheNearestIf) {
    SetSemanticAction(IFTHEN, Record);
    SetSemanticAction(IFTHENELSE, Record);
    // gSeen is shared by the whole program, so kinds from an earlier compile would otherwise stand
    // in front.
    gSeen.clear();
    ASSERT_TRUE(Compile("ON simulate { IF (a) IF (b) x = 1; ELSE x = 2; }"));
    // The inner IF (b) takes the ELSE and is reduced first, as IFTHENELSE; the outer IF (a)
    // follows as IFTHEN. Had the ELSE gone to the outer one, the two kinds would come in the
    // opposite order.
    EXPECT_EQ(gSeen, (std::vector<int16_t>{IFTHENELSE, IFTHEN}));
}

// The shape of an expression tree: kinds, with children in parentheses.
std::string Shape(const SemRec* r) {
    // Only a null root prints as "-", because the loop below stops at the first null child.
    if (!r) return "-";
    std::string s = std::to_string(r->kind);
    // Kinds below GENL_KIND, and VARIABLE, print as the bare number and their children are not
    // read.
    if (r->kind < GENL_KIND || r->kind == VARIABLE) return s;
    s += "(";
    for (int i = 0; i < 5 && r->child[i]; ++i) s += (i ? "," : "") + Shape(r->child[i]);
    return s + ")";
}

// The action below captures nothing, so it passes its result to the test through this global.
std::string gShape;

TEST_F(ParserTest, PowerIsLeftAssociativeAndBindsTighterThanProducts) {
    // The statement's tree is freed with its handler: its shape is taken in the action.
    SetSemanticAction(ASSIGN, [](SemRec* node) {
        // The second child of the assignment's first child is the right-hand side, so x itself
        // does not appear in the shapes.
        gShape = Shape(node->child[0]->child[1]);
        return node;
    });
    const std::string var = std::to_string(VARIABLE);
    struct Case { const char* src; std::string shape; };
    // Read from the outside in, the loosest operator comes first. In the second case 65 is the
    // product, 38 the power, 66 the minus sign and 69 the NOT: -a ^ b * NOT c groups as ((-a) ^ b)
    // * (NOT c), so both prefix operators bind tighter than the power. The last case nests OR,
    // AND, comparison and sum in that order.
    const Case cases[] = {
        {"ON simulate { x = a ^ b ^ c; }", "38(38(" + var + "," + var + ")," + var + ")"},
        {"ON simulate { x = -a ^ b * NOT c; }", "65(38(66(" + var + ")," + var + "),69(" + var + "))"},
        {"ON simulate { x = NOT a ^ b; }", "38(69(" + var + ")," + var + ")"},
        {"ON simulate { x = a OR b AND c < d + e; }",
         "71(" + var + ",11(" + var + ",60(" + var + ",10(" + var + "," + var + "))))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        // If the action were not reached, the shape of the case before could pass for this one's;
        // an empty string cannot.
        gShape.clear();
        ASSERT_TRUE(Compile(c.src));
        EXPECT_EQ(gShape, c.shape);
    }
}

// Parentheses nest one stack entry each; the stack holds 1,025 entries.
std::string Nested(int depth) {
    // Nested(2) gives "ON simulate { x = ((1)); }".
    return "ON simulate { x = " + std::string(depth, '(') + "1" + std::string(depth, ')') + "; }";
}

TEST_F(ParserTest, TheStackHoldsOneThousandTwentyFiveEntries) {
    // Starts close below the limit and goes one deeper until a compile fails. The exact depth is
    // left open, as the entries around the parentheses take room too; the error number and stackx
    // show that it was the stack that ended the search.
    int depth = 1000;
    while (Compile(Nested(depth))) ++depth;
    EXPECT_EQ(gCompileError.number, 117);
    // stackx counts from 0, so 1024 is the last of the 1,025 entries.
    EXPECT_EQ(stackx, 1024) << "the failing push was the 1,026th entry";
    // Well past the limit the error must be the same as one step past it.
    EXPECT_FALSE(Compile(Nested(depth + 50)));
    EXPECT_EQ(gCompileError.number, 117);
}

TEST(TokenNames, CodesOutsideTheTablePrintAsQuestionMarks) {
    struct Case { int16_t code; const char* name; };
    // Names are checked up to code 126; 127, 0 and -3 lie outside on either side and must give the
    // question marks instead of reading beyond the table.
    const Case cases[] = {{74, "||"}, {29, "No Vorl\xAB Script"}, {76, "BoolPri"}, {126, "while2"},
                          {0, "???"}, {127, "???"}, {-3, "???"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        debugStr[0] = 0;
        show_expecting(kStartState);   // resets the buffer
        std::string before = debugStr;
        int n = wrtok(c.code);
        // wrtok appends to what show_expecting left in debugStr, so the text from before the call
        // is cut off. Its result is the number of characters it added.
        EXPECT_EQ(std::string(debugStr).substr(before.size()), c.name);
        EXPECT_EQ(n, static_cast<int>(std::string(c.name).size()));
    }
}

}  // namespace
}  // namespace vorl::test
