// tools/lrgen/TableWriter.h
#pragma once
// The parser's encoding of an LALR(1) automaton, and the C++ source that holds it.
#include "tools/lrgen/Grammar.h"
#include "tools/lrgen/Lalr.h"

#include <string>
#include <vector>

namespace lrgen {

struct Tables {
    int lastReduceState = 0;    // reduce states are 1..lastReduceState
    int firstLookState = 0;     // read states lie between; look states from here on
    int stateCount = 0;
    int startState = 0;
    std::vector<int> statex, toknum, tostate, stkState, stkTostate;
    std::vector<int> popno, map, psmx, psmpos;    // by reduce state
};

Tables EncodeTables(const Grammar& g, const Automaton& a);
void WriteTables(const Grammar& g, const Tables& t, const std::string& path);

}  // namespace lrgen
