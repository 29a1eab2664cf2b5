// flonet/solver/Momentum.cpp
// The link momentum equation, linearised in the end pressures: W = BCONST + ADMIT x dP.
#include <cmath>

#include "flonet/links/PumpCurve.h"
#include "flonet/solver/TimeStep.h"

namespace flonet {

void MomentumCoefficients(EngineState& engine, int j) {
    const RunSettings& s = engine.settings;
    LinkRow& l = engine.links[j];
    const NodeRow& f = engine.Node(l.FR);
    const NodeRow& t = engine.Node(l.TO);
    const double DT = s.DT;
    const double g144 = kGc * kSqInPerSqFt;

    // A link of no area has no diameter: its friction term is left out, not made infinite.
    l.KTOT = (l.XHYD > 0 ? l.XL * l.FRIC * std::abs(s.IFRIC) / l.XHYD : 0.0) + l.K;
    const double WABS = std::fabs(l.W) + 0.1;
    if (l.ICHECK == 1) l.RVLV = CheckValveOpening(engine, j);
    const double rv = l.RVLV <= 1e-20 ? 1e-20 : l.RVLV;
    const double acc = (1 / (f.AV * f.AV) - 1 / (t.AV * t.AV)) * s.MFLUX / l.DLINK;
    // No area, no flow: an infinite resistance, whatever KTOT is (0 / 0 would be NaN).
    const double fr = l.AREA > 0 ? WABS * l.KTOT * DT * 0.5 / (rv * rv * l.AREA * l.AREA * l.DLINK) : HUGE_VAL;
    double C = acc * l.W * DT + fr + l.I;
    C += g144 * l.IPUMP * WABS * l.PUMPB * DT / l.DLINK;

    double T1 = 0, T2 = 0;
    if (l.JPMP == 1) {
        if (l.MSTAR <= 0) l.MSTAR = 0.001;
        // The drive flow: the flow of the link whose index is the discharge link's from-node.
        const int dis = CheckTableIndex(l.DISLNK) ? l.DISLNK : 0;
        const int driveFrom = engine.links[dis].FR;
        double Wd = CheckTableIndex(driveFrom) ? engine.links[driveFrom].W : 0.0;
        if (Wd == 0) Wd = 0.001;
        const double Mr = l.NSTAR * l.W / (Wd * l.MSTAR);
        const double dPj = t.P - engine.Node(driveFrom).P;
        T1 = (l.NSTAR - Mr) * g144 * dPj * DT;
        T2 = g144 * dPj * Mr * DT;
        C += l.NSTAR / (Wd * l.MSTAR) * g144 * dPj * DT;
    }

    l.ADMIT = g144 / C;
    if (l.ADMIT > s.WLIMFAC * l.ADMITMAX) l.ADMIT = s.WLIMFAC * l.ADMITMAX;
    const double DZ = (t.ZN - l.ELEV) * t.D - (f.ZN - l.ELEV) * f.D;
    l.BCONST = (l.W * l.I - DZ * kGc * DT) * l.ADMIT;

    if (l.IPUMP > 0) {
        const auto& slot = engine.pumpCurves[j].slot;
        const double q = slot[17] / slot[16], sp = slot[19] / slot[18];
        const double r = q * q * sp * sp;
        if (slot[15] > 0) {
            const double hp = WABS * WABS * l.PUMPB / l.DLINK + l.PUMPA;
            l.BCONST += r * hp * l.ADMIT * g144 * l.IPUMP * DT;
        } else {
            const double hp = PumpCurveHead(engine, WABS, l.DLINK, j);
            l.BCONST = 0.8 * l.BCONST + 0.2 * r * hp * l.IPUMP * l.ADMIT * g144 * DT;
        }
    }
    l.BCONST = ((T1 + T2) * l.ADMIT + l.BCONST) / g144;
    l.ADMIT = DT * l.ADMIT;
    l.DPOLD = f.P - t.P;
    l.WPRED = l.DPOLD * l.ADMIT + l.BCONST;
}

}  // namespace flonet
