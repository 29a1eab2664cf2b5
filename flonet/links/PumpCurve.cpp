// flonet/links/PumpCurve.cpp
#include "flonet/links/PumpCurve.h"

#include <algorithm>

namespace flonet {

namespace {
// Evaluates a link's head polynomial by Horner's rule and converts the head to a pressure rise.
constexpr double kGpmPerCubicFootPerSecond = 448.831;
constexpr double kLowestPumpDensity = 43.01;
}  // namespace

double PumpCurveHead(const EngineState& engine, double flow, double density, int link) {
    const double rho = std::max(density, kLowestPumpDensity);
    // Reverse flow is held at zero, so the head is then c0 alone.
    const double Qg = std::max(flow / rho * kGpmPerCubicFootPerSecond, 0.0);
    const std::array<double, 20>& c = engine.pumpCurves[CheckTableIndex(link) ? link : 0].slot;
    double head = 0;
    for (int k = 6; k >= 0; --k) head = head * Qg + c[k];
    return head * rho / kSqInPerSqFt;
}

}  // namespace flonet
