// blockcall/random/RandomGenerator.h
#pragma once
// The model random generator: one 32-bit state for the whole program, stepped by the
// classic Lehmer generator (multiplier 16807, the Toolbox's Random) or by the modern one
// (multiplier 41358, Schrage's method, with a fresh seed mixed through LcgRand first).
// The model's choices come from three predefined globals, which the run loop fills.
#include <cstdint>

namespace runtime {

// The three predefined globals the generator reads (MODERNRANDOM,
// ANTITHETICRANDOMVARIATES) and writes (RANDOMSEED): the fields of the globals record
// unless BindRandomGlobals points them elsewhere.
struct RandomGlobals {
    int32_t* modern;
    int32_t* antithetic;
    int32_t* seed;
};
void BindRandomGlobals(const RandomGlobals& bound);
RandomGlobals BoundRandomGlobals();

// The seed the active model's latest run started with; null (the default) means that no
// model is active.
using ModelSeedSource = int32_t (*)();
void SetModelSeedSource(ModelSeedSource source);

// The generator state (gKorvanRandSeed).
uint32_t RandomState();
void SetRandomState(uint32_t state);
bool ModernRandomOn();

// The ISO C sample generator used to mix seeds (and by the compiler).
int32_t LcgRand();
void LcgSeedRand(uint16_t seed);
uint32_t LcgState();

// One raw draw: modern 0..2147483645, classic 0..65535.
uint32_t RandomKorvan();

// Slot functions.
double randomReal();                  // 57
int32_t myRandom(int32_t n);          // 68
void RandomSetSeed(int32_t seed);     // 236
int32_t RandomGetSeed();              // 237
void UseRandomizedSeed();             // 1476
int32_t RandomGetModelSeedUsed();     // 1489

}  // namespace runtime
