// runtime/dialogs/EquationStatics.h
#pragma once
// Up to 100 reals an equation block keeps across calls, as text in the cells of row 0 of
// its dialog table "EquationStaticValues".
#include <cstdint>

constexpr int16_t kErrStaticIndex = 222;   // index outside 0-99

// Slots 1468 and 1469.
void EquationSetStatic(int32_t index, double value);
double EquationGetStatic(int32_t index);
