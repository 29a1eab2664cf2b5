// devtools/compiler/tests/PredefinedSymbolsTest.cpp
#include "devtools/compiler/PredefinedSymbols.h"
#include "devtools/compiler/tests/CompilerTestSupport.h"
#include "blockcall/math/RealValues.h"
#include "toolbox/text/PascalStrings.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace vorl::test {
namespace {

// Compiles short sources and reads back, through findsym, the names the compiler supplies itself
// and those that CONSTANT declarations add. Each lookup comes after a Compile in the same test,
// even if only of "REAL x;", because it sees the symbols as that compile left them. Folded
// expressions leave no symbol, so one test hooks the ASSIGN action and looks at the node. The
// error cases go by gCompileError, and the last test checks the name table by position.
TEST(PredefinedSymbols, GlobalsLieAtTheirOffsets) {
    ASSERT_TRUE(Compile("REAL x;"));
    struct Case { const char* name; int32_t offset; uint8_t type; };
    // Offsets written as sums give a base and a distance from it: GLOBALSTR3 is 3 * 256 = 768
    // bytes past 4664, and ZRDGLOBALSTR6 is six strings of 256 bytes past 10718.
    const Case cases[] = {
        {"GLOBALSTR3", 4664 + 768, mtString}, {"CURRENTTIME", 184, mtReal}, {"NUMSTEPS", 100, mtInteger},
        {"GLOBAL12", 1824 + 16, mtReal},      {"SYSGLOBALINT25", 8566 + 20, mtInteger},
        {"ZRDGLOBALSTR6", 10718 + 6 * 256, mtString}, {"maxattribs", 8606, mtInteger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Symbol* s = findsym(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->kind, symVariable);
        EXPECT_EQ(s->storage, stGlobals);
        EXPECT_EQ(s->address, c.offset);
        EXPECT_EQ(s->mathType, c.type);
    }
}

TEST(PredefinedSymbols, NamedConstantsScanAsLiterals) {
    struct Case { const char* expr; int32_t value; };
    // A comparison folds to the integer 1 when it holds, so even the last case, whose operands are
    // all REAL, must arrive as a FIXED node.
    const Case cases[] = {
        {"PLATFORMPOWERPC == PLATFORMMACINTOSH", 1}, {"REDCOLOR", 205}, {"DIAMONDCONNECTOR", 16},
        {"GASTRING31", 5}, {"PI > 3.14159 AND PI < 3.1416", 1},
    };
    // Static, so that the lambda can write them without a capture.
    static int32_t folded;
    static int16_t kind;
    SetSemanticAction(ASSIGN, [](SemRec* node) {
        kind = node->child[0]->child[1]->kind;
        // The fixed field is read only from a FIXED node; another kind leaves 0 here and fails the
        // check of the kind.
        folded = kind == FIXED ? node->child[0]->child[1]->fixed : 0;
        return node;
    });
    WithMessages messages;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        ASSERT_TRUE(Compile(std::string("ON simulate { x = ") + c.expr + "; }"));
        EXPECT_EQ(kind, FIXED);
        EXPECT_EQ(folded, c.value);
    }
    // There is no fixture here to clear the action, and left in place it would run for assignments
    // in later tests.
    SetSemanticAction(ASSIGN, nullptr);
}

TEST(PredefinedSymbols, BlankIsTheNoValueBits) {
    ASSERT_TRUE(Compile("REAL x;"));
    Symbol* blank = findsym("BLANK");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->kind, symConstant);
    // Compared as bits, because == on doubles does not tell one exact pattern from another in
    // every case.
    EXPECT_EQ(std::bit_cast<uint64_t>(blank->constReal), runtime::kNoValueBits);
    // A lone "." converts by the same rule as numbers in text: no digit, no value.
    std::vector<Scanned> toks = Scan(".");
    EXPECT_EQ(toks[0].token, 28);
    EXPECT_EQ(std::bit_cast<uint64_t>(toks[0].flt), runtime::kNoValueBits);
}

TEST(ConstantDeclarations, NamesTakeTheLiteralsType) {
    // The product comes first, so n is 2 + 12 = 14. One REAL operand makes r a REAL, and n can
    // then serve as an array size.
    ASSERT_TRUE(Compile("CONSTANT n IS 2 + 3 * 4; CONSTANT r IS 7.0 / 2; CONSTANT s IS \"abc\"; REAL t[n];"));
    EXPECT_EQ(findsym("n")->kind, symConstant);
    EXPECT_EQ(findsym("n")->mathType, mtInteger);
    EXPECT_EQ(findsym("n")->constFixed, 14);
    EXPECT_EQ(findsym("r")->mathType, mtReal);
    EXPECT_EQ(findsym("r")->constReal, 3.5);
    EXPECT_EQ(findsym("s")->mathType, mtString);
    // 14 elements of 8 bytes each, 112 in all.
    EXPECT_EQ(findsym("t")->totalSize, 14 * 8);
    // constString is an offset into strtab, where the text lies as a Pascal string.
    const unsigned char* text = strtab + findsym("s")->constString;
    EXPECT_EQ(FromPascal(text), "abc");
}

TEST(ConstantDeclarations, Errors) {
    struct Case { const char* src; int error; const char* message; };
    // The number 0 marks an error that has its text in message; with nullptr the text is not
    // compared. Once k is a constant it scans as a literal, so declaring it again is a syntax
    // error, not a report of a second declaration.
    const Case cases[] = {
        {"CONSTANT c IS x;", 41, nullptr},
        {"CONSTANT maxattribs IS 3;", 118, nullptr},
        {"REAL v; CONSTANT v IS 1;", 0, "This identifier is already defined as a variable"},
        {"CONSTANT k IS 1; CONSTANT k IS 2;", 0,
         "Found integer number or a declared constant, expecting: <identifier>"},
        {"REAL GLOBAL0;", 78, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src);
        EXPECT_FALSE(Compile(c.src));
        EXPECT_EQ(gCompileError.number, c.error);
        if (c.message) {
            EXPECT_EQ(gCompileError.message, c.message);
        }
    }
    // kindText belongs to the latest compile, so this source is compiled again, whatever case the
    // loop ends with.
    EXPECT_FALSE(Compile("REAL GLOBAL0;"));
    EXPECT_EQ(gCompileError.kindText, kKindPredefinedGlobal);
}

}  // namespace
}  // namespace vorl::test

namespace vorl::test {
namespace {

TEST(PredefinedSymbols, MessageConstantsCarryTheMessageNumbers) {
    ASSERT_TRUE(Compile("REAL x;"));
    struct Case { const char* name; int32_t value; };
    // Capitals do not matter in a lookup, as SimulateMsg shows.
    const Case cases[] = {{"CREATEBLOCKMSG", 0}, {"SimulateMsg", 6}, {"DRAGCLONETOBLOCKMSG", 56},
                          {"DATATABLESCROLLEDMSG", 83}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Symbol* s = findsym(c.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->kind, symConstant);
        EXPECT_EQ(s->mathType, mtInteger);
        EXPECT_EQ(s->constFixed, c.value);
    }
}

}  // namespace
}  // namespace vorl::test

namespace vorl::test {
namespace {

TEST(PredefinedSymbols, TheNameTableHoldsItsFourGroups) {
    const std::vector<std::string>& names = myTokens();
    ASSERT_EQ(names.size(), 147u);
    struct Case { size_t index; const char* name; };
    // The first and last name of each group: 12, 39, 12 and 84 names, 147 in all. The message
    // names start at 63, so the index less 63 is the message number: 146 - 63 = 83 for
    // DATATABLESCROLLEDMSG.
    const Case cases[] = {{0, "BLACKPATTERN"}, {11, "PI"}, {12, "ABORT"}, {50, "STRING31"},
                          {51, "VALUECONNECTOR"}, {62, "GASTRING31"}, {63, "CREATEBLOCKMSG"},
                          {146, "DATATABLESCROLLEDMSG"}};
    for (const Case& c : cases) EXPECT_EQ(names[c.index], c.name) << c.index;
}

}  // namespace
}  // namespace vorl::test
