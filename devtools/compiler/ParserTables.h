// devtools/compiler/ParserTables.h
#pragma once
// The Vorl parser's static tables, generated at build time by tools/lrgen from
// devtools/compiler/vorl.grammar. States: 0 accepts; 1..kLastReduceState reduce by the
// production of that number; read states up to kFirstLookState - 1 shift the current
// token; look states from kFirstLookState on choose by the look-ahead token.
#include <cstdint>

namespace vorl {

extern const int16_t kLastReduceState;
extern const int16_t kFirstLookState;
extern const int16_t kStateCount;
extern const int16_t kStartState;

extern const int16_t statex[];       // by state: first entry of its token or goto list
extern const int16_t toknum[];       // token lists: token code (0 ends a list) ...
extern const int16_t tostate[];      // ... and the next state (at 0: a look state's default)
extern const int16_t stk_state[];    // goto lists: the state on the stack (0: the default) ...
extern const int16_t stk_tostate[];  // ... and the next state
extern const int16_t popno[];        // by production: right-side length
extern const int16_t map[];          // by production: node kind of its semantic action
extern const int16_t psmx[];         // by production: index of its child list in psmpos
extern const int16_t psmpos[];       // child count, then each child's distance from the top
extern const char* const tokchar[];  // printable names of token and nonterminal codes 0..126

}  // namespace vorl
