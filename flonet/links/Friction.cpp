// flonet/links/Friction.cpp
#include "flonet/links/Friction.h"

#include <algorithm>
#include <cmath>

#include "flonet/solver/Upwind.h"

namespace flonet {

double TwoPhaseViscosity(double TF, double X) {
    const double muG = 1.285e-8 * TF + 5.9749e-6;
    const double muF = 17 / ((0.3086 * TF + 334.1) * TF + 2564);
    double m = X / muG + (1 - X) / muF;
    if (!(m > 0)) m = 1e-5;
    return 1 / m;
}

double FrictionFactor(int IFRIC, double Re, double roughness, double Dh) {
    if (IFRIC == -1) return Re <= 1460 ? 64 / Re : 0.046 * std::pow(Re, -0.2);
    const double fL = 64 / Re;
    const double colebrook = 1.14 - 2 * std::log10(roughness / Dh + 21.25 / std::pow(Re, 0.9));
    const double fT = 1 / std::max(1e-6, colebrook * colebrook);
    if (Re <= 2000) return fL;
    // A straight line from fL at 2000 to fT at 4000, so FRIC is continuous at both ends.
    if (Re <= 4000) return (fT - fL) * 0.0005 * Re + 2 * fL - fT;
    return fT;
}

void ComputeFrictionFactors(EngineState& engine) {
    const int IFRIC = engine.settings.IFRIC;
    if (IFRIC != 1 && IFRIC != -1) return;
    for (int n = 1; n <= engine.NodeCount(); ++n) {
        NodeRow& node = engine.nodes[n];
        node.MU = TwoPhaseViscosity(node.TF, node.X);
    }
    for (int l = 1; l <= engine.LinkCount(); ++l) {
        LinkRow& j = engine.links[l];
        const double s = FlowSign(engine, j.W, l);
        const double Dh = j.XHYD > 0 ? j.XHYD : 0.001;
        double mu = ((1 + s) * engine.Node(j.FR).MU + (1 - s) * engine.Node(j.TO).MU) / 2;
        if (!(mu > 0)) mu = 1e-7;
        // A zero area makes the flux infinite (turbulent friction); with no flow either, the
        // flux is taken as zero instead of 0/0.
        double flux = std::fabs(j.W / j.AREA);
        if (std::isnan(flux)) flux = 0;
        j.Re = std::max(flux * Dh / mu, 0.01);
        j.FRIC = FrictionFactor(IFRIC, j.Re, j.RGHNESS, Dh);
    }
}

}  // namespace flonet
