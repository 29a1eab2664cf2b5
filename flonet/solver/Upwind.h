// flonet/solver/Upwind.h
#pragma once
// The upwind direction of a link that the whole engine uses: +1 takes values from the
// from-node, -1 from the to-node, and values between them mix the two ends.
#include "flonet/state/EngineState.h"

namespace flonet {

// -1 for a negative value, else +1; but -WSIGN when the link's WSIGN is positive and its
// end enthalpies differ by less than WSIGNDH.
double FlowSign(const EngineState& engine, double value, int link);

// a for s = 1, b for s = -1, their mean for s = 0.
// Written as ((1 + s) a + (1 - s) b) / 2, which is (a + b + (a - b) s) / 2 but gives a and b
// exactly at the ends.
inline double UpwindMean(double a, double b, double s) { return ((1 + s) * a + (1 - s) * b) / 2; }

}  // namespace flonet
