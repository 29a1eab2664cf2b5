// devtools/compiler/Parser.h
#pragma once
// The table-driven LR parser of the Vorl compiler: pulls tokens, runs the semantic
// action of every reduction and reports a syntax error with the tokens it expected.
#include <cstdint>

namespace vorl {

struct SemRec;

constexpr int kStackSize = 1025;

extern int16_t statestk[kStackSize];   // the state in which each stacked symbol was read
extern SemRec* lsemstk[kStackSize];    // its semantic record
extern int16_t stackx;                 // -1 when empty
extern int16_t cstate;
extern int16_t tokary[2];
extern SemRec* lsempary[2];
extern int16_t tokenx;                 // 1: the held token is current; 2: consumed
extern char debugStr[256];             // the shared message buffer (zero-terminated)

void parser();
void next_token();
void tokenread();
void parse_pushread(int16_t state, SemRec* value);
void show_expecting(int16_t state);
int wrtok(int16_t code);
// Clears the look-ahead (part of `inittables`).
void ResetLookAhead();

}  // namespace vorl
