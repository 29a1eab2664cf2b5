// flonet/links/Shafts.cpp
#include "flonet/links/Shafts.h"

#include <cmath>

namespace flonet {

namespace {

// Advances each shaft's speed by one time step from the enthalpy drops and flows of its machine
// links, then sets those links' PMPFAC from the new speed. AdvanceShafts checks the first link
// index before AdvanceShaft uses it; the second machine is optional.
double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// Enthalpy drop across a machine link.
double HeadAcross(const EngineState& engine, const LinkRow& j) {
    return std::fabs(engine.Node(j.FR).H - engine.Node(j.TO).H);
}

void AdvanceShaft(EngineState& engine, ShaftRow& k) {
    const double DT = engine.settings.DT;
    LinkRow& l1 = engine.links[k.link1];
    const bool hasSecond = k.link2 >= 1 && CheckTableIndex(k.link2);
    LinkRow* l2 = hasSecond ? &engine.links[k.link2] : nullptr;

    if (l1.PMPEFF > 0) k.POW1 = HeadAcross(engine, l1) * l1.W;
    k.POW2 = l2 && l2->PMPEFF < 0 ? -HeadAcross(engine, *l2) * l2->W : 0;

    const double u = k.SHSPEED + 0.001;
    const double num = k.SHSPEED + k.POW1 * k.SC8 * DT * kFtLbfPerBtu / (u * k.J);
    const double drag = std::fabs(std::trunc(k.SHSPEED)) * k.SC7 * DT * kFtLbfPerBtu /
                        ((k.SC6 + 0.001) * (k.SC6 + 0.001) * k.J);
    // Drag and a pumping second machine (POW2 below zero) enlarge the divisor, so they slow the
    // shaft without driving its speed below zero.
    const double den = 1 + drag - DT * k.POW2 * kFtLbfPerBtu / (u * u * k.J);
    k.SHSPEED = num / den;
    if (k.SHSPEED < 0) k.SHSPEED = 0;

    // The efficiency peaks where speed and flow are matched (x = 1/2).
    const double x = k.SHF * k.SHSPEED / (std::fabs(l1.W) + 0.001);
    // The curve 4(x - x²) is 1 at x = 1/2, 0.75 at x = 1/4 and 0 from x = 1 up once clamped.
    l1.PMPFAC = Clamp01(4 * (x - x * x) * l1.PMPEFF);
    if (l2) l2->PMPFAC = Clamp01(l1.PMPFAC);
    if (k.SC9 == 0 || k.SC8 == 0) {
        l1.PMPFAC = 1;
        if (l2) l2->PMPFAC = 1;
    }
}

}  // namespace

void AdvanceShafts(EngineState& engine) {
    for (int n = 1; n <= engine.ShaftCount(); ++n) {
        ShaftRow& k = engine.shafts[n];
        if (CheckTableIndex(k.link1)) AdvanceShaft(engine, k);
    }
}

}  // namespace flonet
