// lrgen: builds the LALR(1) tables of a grammar text and writes them as a C++ source of
// static tables for the table-driven parser of the Vorl compiler.
//
//     lrgen GRAMMAR OUTPUT.cpp
//
// The tables use the parser's encoding: reduce states are numbered by production, read
// states only shift, look states choose by the look-ahead token without consuming it.
// Every LR state is represented by one entry state (the state a transition goes to) and
// one key (the state that the state stack holds for a symbol read in it).
#include "tools/lrgen/Grammar.h"
#include "tools/lrgen/Lalr.h"
#include "tools/lrgen/TableWriter.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lrgen GRAMMAR OUTPUT.cpp\n");
        return 2;
    }
    try {
        lrgen::Grammar g = lrgen::ReadGrammar(argv[1]);
        lrgen::Automaton a = lrgen::BuildLalr(g);
        lrgen::Tables t = lrgen::EncodeTables(g, a);
        lrgen::WriteTables(g, t, argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lrgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
