// tools/lrgen/Grammar.h
#pragma once
// A grammar text read into symbols and productions (format: devtools/compiler/vorl.grammar).
#include <string>
#include <vector>

namespace lrgen {

struct Production {
    int number = 0;              // the reduce state; 0 until assigned for a chain
    bool chain = false;          // passes its one child up
    int lhs = 0;                 // nonterminal code
    std::vector<int> rhs;        // symbol codes
    int kind = 5;                // node kind of the semantic action
    std::vector<int> children;   // 1-based right-side positions
};

struct Grammar {
    int maxSymbol = 0;                      // highest nonterminal code
    int firstNonterminal = 0;
    int startSymbol = 0;
    int eofToken = 0;
    std::vector<std::string> names;         // by code; empty for unused codes
    std::vector<int> preferShift;           // tokens whose conflicts resolve to shift
    std::vector<Production> productions;    // in the order of the text

    bool IsTerminal(int s) const { return s < firstNonterminal; }
};

// Reads and checks a grammar text; throws std::runtime_error naming the line on a fault.
Grammar ReadGrammar(const std::string& path);

}  // namespace lrgen
