// flonet/links/PumpCurve.h
#pragma once
#include "flonet/state/EngineState.h"

namespace flonet {

// The pressure rise in psi of a pump that follows the head polynomial c0..c6 (feet against
// gallons per minute) of link `link`'s pump curve row, at mass flow `flow` and `density`
// (held to at least 43.01 lbm/ft3).
double PumpCurveHead(const EngineState& engine, double flow, double density, int link);

}  // namespace flonet
