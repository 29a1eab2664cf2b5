// flonet/solver/NodeBounds.cpp
#include <cmath>

#include "flonet/solver/TimeStep.h"

namespace flonet {

double CheckValveOpening(const EngineState& engine, int j) {
    const LinkRow& l = engine.links[j];
    const double dp = engine.Node(l.FR).P - engine.Node(l.TO).P;
    // AdvanceTimeStep stores the result back in RVLV through MomentumCoefficients, so the base
    // starts from the last opening. With CVFRAC 0.5 and RVLV 1, successive calls below CVDP give
    // 0.5, then 0.25.
    const double base = (1 - l.CVFRAC) * l.RVLV;
    return dp >= l.CVDP ? base + l.CVFRAC : base;
}

double MassErrorWeight(const EngineState& engine, int n) {
    return engine.Node(n).NODEKIND == kGasMixtureNode ? 0.0 : 1.0;
}

PressureHoldInfo PressureHold(const EngineState& engine, int n) {
    const NodeRow& node = engine.Node(n);
    return {node.PHOLD == 1, node.PHOLDP};
}

void ClampOneNode(EngineState& engine, int n) {
    const RunSettings& s = engine.settings;
    NodeRow& node = engine.nodes[n];
    // Density has only a floor here, while P and H have both bounds. A NaN fails each comparison
    // and passes through unchanged, so the finite check after ClampNodeState in AdvanceTimeStep
    // still sees it.
    if (node.D < s.DMIN) node.D = s.DMIN;
    if (node.DREF < s.DMIN) node.DREF = s.DMIN;
    if (node.P >= s.PMAX) node.P = s.PMAX;
    else if (node.P <= s.PMIN) node.P = s.PMIN;
    if (node.H >= s.HMAX) node.H = s.HMAX;
    else if (node.H <= s.HMIN) node.H = s.HMIN;
    if (s.GLIMIT == 1 && node.GFRAC > s.GMAX) node.GFRAC = s.GMAX;
}

void ClampNodeState(EngineState& engine) {
    // Row 0 is not a network node, so the count starts at 1.
    for (int n = 1; n <= engine.NodeCount(); ++n) ClampOneNode(engine, n);
}

void SetDefaultConstants(EngineState& engine) {
    engine.settings.gasMixture = GasMixtureConstants{};
    engine.network.HTURB = 100.0;
}

}  // namespace flonet
