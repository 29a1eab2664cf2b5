// tools/lrgen/tests/LrgenTest.cpp
// The generator on small grammars: conflicts it must refuse or resolve, faults in the
// grammar text, and the encoding of states.
#include "tools/lrgen/Grammar.h"
#include "tools/lrgen/Lalr.h"
#include "tools/lrgen/TableWriter.h"
#include "testsupport/TempPath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace lrgen {
namespace {

// Writes a grammar text to a scratch file and reads it.
Grammar Read(const std::string& text) {
    const testsupport::TempFolder folder("lrgen");
    const std::string path = folder.Path("grammar.txt");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // ReadGrammar opens the file.
    std::ofstream(path) << text;
    return ReadGrammar(path);
}

const char* kTokens =
    "token 1 \"if\"\ntoken 2 \"else\"\ntoken 3 \"x\" x\ntoken 4 \"+\"\ntoken 5 \"end\"\n"
    "token 6 \"(\"\ntoken 7 \")\"\n";

// The dangling else: after "if S" with else next, the parser could reduce production 2 or shift
// towards production 3. The flag adds the line that settles this for the shift.
std::string IfElse(bool preferShift) {
    return std::string(kTokens) + "nonterminal S Goal\nstart Goal\neof 5\n" +
           (preferShift ? "prefer-shift \"else\"\n" : "") +
           "1 Goal : S => 1 1\n"
           "2 S : \"if\" S => 2 2\n"
           "3 S : \"if\" S \"else\" S => 3 2 4\n"
           "4 S : x => 4 1\n";
}

// Besides the dangling else, the cases are E + E followed by another +, where grouping is open,
// and an x that could become A or B before the end token.
TEST(Lrgen, ConflictsAreRefusedUnlessResolved) {
    struct Case { std::string grammar; const char* error; };
    const Case cases[] = {
        {IfElse(false), "shift/reduce conflict on else"},
        {std::string(kTokens) + "nonterminal E Goal\nstart Goal\neof 5\n"
                                "1 Goal : E => 1 1\n2 E : E \"+\" E => 2 1 3\n3 E : x => 3 1\n",
         "shift/reduce conflict on +"},
        {std::string(kTokens) + "nonterminal A B Goal\nstart Goal\neof 5\n"
                                "1 Goal : A => 1 1\n2 Goal : B => 2 1\n3 A : x => 3 1\n4 B : x => 4 1\n",
         "reduce/reduce conflict on end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        try {
            BuildLalr(Read(c.grammar));
            // Reached only if nothing was thrown. It records a failure without leaving the test,
            // so the remaining cases still run.
            ADD_FAILURE() << "no conflict reported";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
    // The grammar of the first case with the prefer-shift line added, which must now build.
    EXPECT_NO_THROW(BuildLalr(Read(IfElse(true))));
}

// Reading alone must find these faults, so no automaton is built. The cases are an undeclared
// symbol, child 2 of a one-symbol right side, a number used twice and a missing colon.
TEST(Lrgen, FaultsInTheTextNameTheirLine) {
    struct Case { std::string grammar; const char* error; };
    const Case cases[] = {
        {std::string(kTokens) + "nonterminal Goal\nstart Goal\neof 5\n1 Goal : y => 1 1\n", "line 11: unknown symbol y"},
        {std::string(kTokens) + "nonterminal Goal\nstart Goal\neof 5\n1 Goal : x => 1 2\n", "line 11: bad child position"},
        {std::string(kTokens) + "nonterminal Goal\nstart Goal\neof 5\n1 Goal : x => 1 1\n1 Goal : x x => 1 1\n",
         "line 12: bad or repeated production number"},
        {std::string(kTokens) + "nonterminal Goal\nstart Goal\neof 5\n1 Goal x => 1 1\n", "line 11: ':' expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        try {
            Read(c.grammar);
            ADD_FAILURE() << "no fault reported";
        } catch (const std::runtime_error& e) {
            // Searches for part of the message, which lets a case give only the line and the start
            // of the text.
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

TEST(Lrgen, StatesAreEncodedByKind) {
    // Goal : ( L ) ; L : L x | (empty) -- an empty production reduced in one context.
    Grammar g = Read(std::string(kTokens) +
                     "nonterminal L Goal\nstart Goal\neof 5\n"
                     "1 Goal : \"(\" L \")\" => 1 2\n2 L : L x => 2 1 2\n3 L : => 5 -\n");
    // The state after "(" can only reduce the empty L, so it becomes reduce state 4, the first
    // number free after productions 1 to 3. The start state and the state after L read tokens and
    // get 5 and 6, and no look state is needed.
    Tables t = EncodeTables(g, BuildLalr(g));
    EXPECT_GE(t.lastReduceState, 3);
    EXPECT_LT(t.lastReduceState, t.startState);
    // The look range is empty here, so firstLookState equals stateCount, 7.
    EXPECT_LT(t.startState, t.firstLookState) << "the start state reads";
    EXPECT_EQ(t.popno[1], 3);
    EXPECT_EQ(t.popno[2], 2);
    // Production 3 keeps an entry under its own number, although the automaton reduces it through
    // the per-context state.
    EXPECT_EQ(t.popno[3], 0);
    // The children of production 2: count 2, distances 1 and 0 from the top.
    EXPECT_EQ(t.psmpos[t.psmx[2]], 2);
    // The right side L x has two symbols, so child 1 gives 2 - 1 = 1 and child 2 gives 0.
    EXPECT_EQ(t.psmpos[t.psmx[2] + 1], 1);
    EXPECT_EQ(t.psmpos[t.psmx[2] + 2], 0);
    // Every token list ends with token 0.
    EXPECT_EQ(t.toknum.back(), 0);
}

}  // namespace
}  // namespace lrgen
