// flonet/links/DonorProperties.cpp
#include "flonet/links/DonorProperties.h"

#include <cmath>

#include "flonet/solver/Upwind.h"

namespace flonet {

namespace {

double Clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// weight / (2 rho), with a zero weight contributing nothing even where rho is 0 (the
// liquid density of a gas-mixture node).
double HalfVolume(double weight, double rho) { return weight == 0 ? 0.0 : weight / (2 * rho); }

// share x v, where a share of 0 carries nothing even when v is infinite.
double Carried(double share, double v) { return share == 0 ? 0.0 : share * v; }

// The level a draw-off link compares with its elevation: the computed liquid height, or
// the block's own level value when the node's tank flag is negative.
double DrawOffLevel(const NodeRow& node) { return node.TKF < 0 ? node.LEVEL : node.TANKLEV; }

// The enthalpies of each phase at a node: its saturated values, or its own enthalpy when
// it holds only that phase.
double VapourEnthalpy(const NodeRow& n) { return n.X == 1 ? n.HMIX : n.HG; }
double LiquidEnthalpy(const NodeRow& n) { return n.X == 0 ? n.HMIX : n.HF; }

}  // namespace

void LinkDonorProperties(EngineState& engine, int link) {
    LinkRow& j = engine.links[link];
    const double s = FlowSign(engine, j.W, link);
    const double sL = FlowSign(engine, j.WLQ, link);
    const double sG = FlowSign(engine, j.WG, link);
    const double sWL = FlowSign(engine, j.WL, link);

    // A separator link draws from its separator node; one without a valid node draws from
    // its from-node.
    const int donor = j.ISEP != 0 && CheckTableIndex(j.SEPNODE) ? j.SEPNODE : j.FR;
    const NodeRow& f = engine.Node(donor);
    const NodeRow& t = engine.Node(j.TO);

    j.DLINK = UpwindMean(f.D, t.D, s);
    j.DWLINK = UpwindMean(1 / f.VW, 1 / t.VW, sL);
    j.XJS = ((1 - sG) * t.X + (1 + sG) * f.X) / 2;
    j.XLJ = ((1 - t.X) * (1 - sWL) + (1 - f.X) * (1 + sWL)) / 2;
    j.XJNC = ((1 + s) * f.GFRAC + (1 - s) * t.GFRAC) / 2;
    j.AJ = ((1 - s) * t.A + (1 + s) * f.A) / 2;

    const bool twoPhaseDonor = f.TQ > 0 && f.TQ < 1;
    bool separated = false;
    if (j.ISEP > 0 && j.ISEP != 3 && j.WGT >= 0 && twoPhaseDonor) {
        j.XSEP = 1 - std::fabs(j.ISEP);
        if (f.GFRAC > 0) j.XJNC = j.SEPFAC;
        j.XJNC = Clamp(j.XJNC, 0, 0.99);
        j.XJS = Clamp((j.XSEP - j.XJNC) / (1 - j.XJNC), 0, 1);
        if (j.WL >= 0) j.XLJ = std::fabs(j.ISEP);
        separated = true;
    } else if (j.ISEP < 0 && j.WL >= 0 && twoPhaseDonor) {
        if (f.GFRAC > 0) j.XJNC = Clamp(j.SEPFAC, 0, 0.99);
        if (j.WG >= 0) j.XJS = std::fabs(j.ISEP);
        j.XSEP = (1 - j.XJNC) * j.XJS + j.XJNC;
        j.XLJ = Clamp(1 - j.XSEP, 0, 1);
        separated = true;
    } else if (j.ISEP == 3 && j.W >= 0) {
        // A draw-off at the link's elevation: above the liquid it takes what the node's
        // upper part holds.
        if (DrawOffLevel(f) <= j.ELEV) {
            if (f.GFRAC > 0.0001) j.XJNC = j.SEPFAC;
            if (f.X > 0.0001) j.XJS = j.SEPFAC;
        }
        separated = true;
    }
    if (separated) {
        const double vliq = HalfVolume(1 - sWL, t.RHOFN) + HalfVolume(1 + sWL, f.RHOFN);
        const double vvap = HalfVolume(1 - sG, t.RHOGN) + HalfVolume(1 + sG, f.RHOGN);
        const double vgas = ((1 - s) * t.VGAS + (1 + s) * f.VGAS) / 2;
        j.DLINK = 1 / (Carried(j.XJNC, vgas) + (1 - j.XJNC) * (Carried(j.XJS, vvap) + Carried(j.XLJ, vliq)));
    }

    const double RVTERM = (1 - j.XJS) * j.DWLINK * j.AREA * j.XJS;
    j.WG = j.WLQ * j.XJS + RVTERM * j.VR;
    j.WL = (1 - j.XJS) * j.WLQ - RVTERM * j.VR;
    j.WGT = j.Wn + j.WG;
    j.QVOL = j.W / j.DLINK;

    j.HDON = ((1 - s) * t.H + (1 + s) * f.H) / 2;
    j.HGJ = ((1 - sG) * VapourEnthalpy(t) + (1 + sG) * VapourEnthalpy(f)) / 2;
    j.HLJ = ((1 + sWL) * LiquidEnthalpy(f) + (1 - sWL) * LiquidEnthalpy(t)) / 2;
    j.HSEPJ = j.HGJ * j.XJS + j.XLJ * j.HLJ;
    j.WHSEPJ = j.HGJ * j.WG + j.HLJ * j.WL;
    if (engine.Node(j.FR).NODEKIND == kGasMixtureNode || t.NODEKIND == kGasMixtureNode) {
        j.WHL = j.W;
    } else {
        // A donor enthalpy of exactly 0 (water at its reference state) leaves the ratio
        // HSEPJ / HDON undefined; the flow then carries its water part unscaled.
        j.WHL = j.HDON != 0 ? (1 - j.XJNC) * j.W * j.HSEPJ / j.HDON : (1 - j.XJNC) * j.W;
    }
    j.GRATIO = j.XJNC / (((1 + s) * f.GFRAC + (1 - s) * t.GFRAC) / 2 + 0.0001);
}

void LinkDonorProperties(EngineState& engine) {
    for (int l = 1; l <= engine.LinkCount(); ++l) LinkDonorProperties(engine, l);
}

void LinkMixtureEnthalpy(EngineState& engine) {
    for (int l = 1; l <= engine.LinkCount(); ++l) {
        LinkRow& j = engine.links[l];
        const double s = FlowSign(engine, j.W, l);
        const NodeRow& f = engine.Node(j.FR);
        const NodeRow& t = engine.Node(j.TO);
        const double hw = ((1 - s) * t.HMIX + (1 + s) * f.HMIX) / 2;
        const double hgas = ((1 - s) * t.HN + (1 + s) * f.HN) / 2;
        j.HJTOT = hgas * j.XJNC + (1 - j.XJNC) * hw;
    }
}

}  // namespace flonet
