// tools/lrgen/Lalr.h
#pragma once
// The LALR(1) automaton of a grammar: LR(0) states with propagated look-ahead sets,
// resolved into shift, reduce and goto actions.
#include "tools/lrgen/Grammar.h"

#include <map>
#include <vector>

namespace lrgen {

struct LrState {
    std::map<int, int> shifts;     // token -> state
    std::map<int, int> gotos;      // nonterminal -> state
    std::map<int, int> reduces;    // token -> production index (-1: the start production)
    bool accept = false;           // holds the completed start production
};

struct Automaton {
    std::vector<LrState> states;   // state 0 is the start state
};

// Throws std::runtime_error on a conflict that the grammar does not resolve.
Automaton BuildLalr(const Grammar& g);

}  // namespace lrgen
