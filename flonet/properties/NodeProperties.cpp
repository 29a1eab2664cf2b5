// flonet/properties/NodeProperties.cpp: the state of a node from P and H.
#include "flonet/properties/NodeProperties.h"

#include <algorithm>

#include "flonet/fluids/PropertyPackage.h"
#include "flonet/properties/PackageUnits.h"
#include "flonet/properties/WaterCorrelations.h"

namespace flonet {

namespace {

// Each water method fills saturation values, quality and temperature of a node, then CommonState
// mixes in the gas and derives volumes, void fraction and level. The package method evaluates a
// node three times and keeps the two shifted results in it; PackageDensityDerivatives differences
// them later, so states must be updated before derivatives. The built-in method saves nothing and
// recomputes its shifted points from the correlations. On that path gas-mixture nodes get their
// state and their P and H derivatives in one call.
constexpr int kSaturationPhase = 1;
constexpr int kLiquidPhase = 1;
constexpr int kVapourPhase = 2;

// The comparison also sends a NaN pressure to the floor. The node's P stays as it is, so callers
// must carry on with the returned value.
double EvaluationPressure(double P) { return P > kLowestNodePressure ? P : kLowestNodePressure; }

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// sign(HF - HMIX) of the liquid volume: an enthalpy exactly on the line counts as liquid.
double LiquidSign(double difference) { return difference < 0 ? -1.0 : 1.0; }

// The specific volumes of the water part that the common state takes from the method.
struct WaterVolumes {
    double vg, vf;           // saturated vapour and liquid
    double vL, vV;           // single-phase liquid and vapour at the state (read only in that phase)
    double rhoGN, rhoFN;     // what single-phase nodes hand to their links
};

// The part of the state that both methods share, from TF, X, HF and HMIX already set.
void CommonState(const RunSettings& s, NodeRow& node, double P, const WaterVolumes& w) {
    node.VGAS = (460 + node.TF) * s.gasR / (kSqInPerSqFt * P);
    node.HN = 0.24 * node.TF + 109.9;
    const double g = node.GFRAC;
    const bool twoPhase = node.X > 0 && node.X < 1;
    if (twoPhase) {
        node.VW = node.X * w.vg + (1 - node.X) * w.vf;
        node.D = 1 / (g * node.VGAS + (1 - g) * node.VW);
        // With X 0.1, vg 4 and vf 0.02, VW is 0.418 and vapour's share of the water volume 0.4 /
        // 0.418 = 0.957: little vapour by mass fills nearly everything.
        const double alphaV = node.X * w.vg / node.VW;
        const double alphaG = g * node.VGAS * node.D;
        node.A = (1 - alphaG) * alphaV + alphaG;
        node.RHOGN = 1 / w.vg;
        node.RHOFN = 1 / w.vf;
    } else if (node.X == 0) {
        // NODEFAC scales the step from the saturated volume to the liquid's own: 1 gives vL, while
        // 2 with vf 0.020 and vL 0.018 gives 0.019. It must not be zero.
        node.VW = w.vf + (w.vL - w.vf) * LiquidSign(node.HF - node.HMIX) / node.NODEFAC;
        node.D = 1 / (g * node.VGAS + (1 - g) * node.VW);
        node.A = g * node.VGAS * node.D;
        node.RHOGN = w.rhoGN;
        node.RHOFN = w.rhoFN;
    } else {
        node.VW = w.vV;
        node.D = 1 / (g * node.VGAS + (1 - g) * node.VW);
        node.A = 1;
        node.RHOGN = w.rhoGN;
        node.RHOFN = w.rhoFN;
    }
    if (node.X > 0) {
        // Mass share of gas plus vapour, the weight of their mean volume: g 0.1 and X 0.5 give
        // 0.55. At 0.001 or less the division would magnify small errors, so the vapour density
        // RHOGN serves instead.
        const double share = (1 - g) * node.X + g;
        const double vWater = twoPhase ? w.vg : node.VW;
        node.VGM = share > 0.001 ? ((1 - g) * node.X * vWater + g * node.VGAS) / share : 1 / node.RHOGN;
    } else {
        node.VGM = g > 0.001 ? node.VGAS : 1 / node.RHOGN;
    }
    if (node.A > 1) node.A = 1;
    node.TANKLEV = std::max(0.0, std::min((1 - node.A) * node.FILL * node.HEIGHT, node.HEIGHT));
    // Gas mass plus vapour mass: the volume that the gas leaves, divided by VW, is the water mass,
    // and X of that is vapour.
    node.MG = g * node.VOLUME * node.D + (1 - g * node.VGAS * node.D) * node.VOLUME * node.X / node.VW;
    node.HTOT = g * node.HN + (1 - g) * node.HMIX;
    node.GQ = (1 - g * node.VGAS * node.D) * node.X + g;
}

EvaluationSet SetOf(const NodeRow& node) {
    return {node.RHOF, node.RHOG, node.HF, node.HG, node.TSAT, node.RHOL, node.RHOV, node.TEVAL, node.rhoState};
}

// The density derivatives from dv/dH and dv/dP.
void DensityRows(NodeRow& node, double P, double dvdH, double dvdP) {
    const double g = node.GFRAC, D2 = node.D * node.D;
    // From D = 1 / v, a change dv gives -D2 * dv, and only the water share 1 - g responds to H. In
    // DRDP the gas adds -VGAS / P because its volume varies as 1 / P at fixed temperature.
    node.DRDH = -(1 - g) * dvdH * D2;
    node.DRDP = -((1 - g) * dvdP - g * node.VGAS / P) * D2;
    node.DRDG = -(node.VGAS - node.VW) * D2;
}

// 1/rho of a saved single-phase density. When the perturbed point fell into another phase
// the set holds no density of this one (0); the package's density at that point serves.
double SetVolume(double phaseRho, double stateRho) {
    const double rho = phaseRho > 0 ? phaseRho : stateRho;
    return 1 / rho;
}

}  // namespace

double NodeQuality(double H, double HF, double HG) {
    // Requiring HG above HF also keeps the divisor positive. HF 300, HG 1200 and H 750 give 0.5; H
    // 250 gives a negative ratio, held to 0.
    if (HG > HF) return Clamp01((H - HF) / (HG - HF));
    return H < HF ? 0.0 : 1.0;
}

// The step shrinks with pressure to stay small beside it: 0.1 at 19 psia and 0.005 at 1 psia are
// both about 0.5 percent. The same number also serves as the enthalpy step.
double BuiltInPropertyStep(double P) {
    if (P >= 19) return 0.1;
    if (P >= 5) return 0.01;
    if (P >= 1) return 0.005;
    return 0.001;
}

void UpdateNodeProperties(EngineState& engine, int n) {
    RunSettings& s = engine.settings;
    NodeRow& node = engine.nodes[n];
    // The selection is package state shared by all nodes. If lastSelectedFluid did not track it,
    // the skip would evaluate a node with another node's fluid.
    if (node.NFLUID != s.lastSelectedFluid) {
        fluids::SelectFluid(node.NFLUID);
        s.lastSelectedFluid = node.NFLUID;
    }
    const double M = SelectedKgPerMol();
    const double pMPa = node.PEVAL * kMPaPerPsi;
    double rhoL = 0, rhoV = 0, Tsat = 0, spare = 0;
    fluids::SATP(pMPa, kSaturationPhase, rhoL, rhoV, Tsat, spare);
    node.RHOF = LbmFt3OfMolPerL(rhoL, M);
    node.RHOG = LbmFt3OfMolPerL(rhoV, M);
    node.TSAT = SaturationFOfK(Tsat);
    node.TEVAL = node.TSAT;
    node.HF = BtuPerLbmOfJPerMol(fluids::H2PEQ(Tsat, kLiquidPhase), M);
    node.HG = BtuPerLbmOfJPerMol(fluids::H2PEQ(Tsat, kVapourPhase), M);
    node.HMIX = node.H;
    // Quality uses the node's own H even when HEVAL is shifted, so the enthalpy pass keeps the
    // phase of the real state. The pressure pass can still change it, because HF and HG move with
    // PEVAL.
    node.X = NodeQuality(node.H, node.HF, node.HG);
    // Cleared on each pass so that a density of another phase cannot survive; SetVolume reads 0 as
    // absent.
    node.RHOL = node.RHOV = 0;
    const double hJ = JPerMolOfBtuPerLbm(node.HEVAL, M);
    double rho = 0, T = 0;
    fluids::DTOFHP(hJ, pMPa, rho, T);
    node.rhoState = LbmFt3OfMolPerL(rho, M);
    if (node.X == 0 || node.X == 1) {
        (node.X == 0 ? node.RHOL : node.RHOV) = node.rhoState;
        node.TEVAL = StateFOfK(T);
    }
}

void PackageNodeState(EngineState& engine, int n) {
    const RunSettings& s = engine.settings;
    NodeRow& node = engine.nodes[n];
    const double P = EvaluationPressure(node.P);
    node.PEVAL = P + s.propertyDeltaP;
    node.HEVAL = node.H;
    UpdateNodeProperties(engine, n);
    node.pressureSet = SetOf(node);
    node.PEVAL = P;
    node.HEVAL = node.H + s.propertyDeltaH;
    UpdateNodeProperties(engine, n);
    node.enthalpySet = SetOf(node);
    // The unshifted point comes last because each pass overwrites the same node fields, and
    // CommonState needs the real state in them.
    node.PEVAL = P;
    node.HEVAL = node.H;
    UpdateNodeProperties(engine, n);
    node.TQ = Clamp01((1 - node.GFRAC) * node.X + node.GFRAC);
    node.TF = node.X == 0 || node.X == 1 ? node.TEVAL : node.TSAT;
    const WaterVolumes w{1 / node.RHOG, 1 / node.RHOF, node.X == 0 ? 1 / node.RHOL : 0,
                         node.X == 1 ? 1 / node.RHOV : 0, node.RHOG, node.RHOF};
    CommonState(s, node, P, w);
}

void BuiltInNodeState(EngineState& engine, int n) {
    NodeRow& node = engine.nodes[n];
    const double P = EvaluationPressure(node.P);
    node.HMIX = node.H;
    node.HG = SatVapourEnthalpy(P);
    node.HF = SatLiquidEnthalpy(P);
    node.X = NodeQuality(node.HMIX, node.HF, node.HG);
    node.RHOF = 1 / LiquidVolume(node.HF, P);
    node.RHOG = 1 / VapourVolume(node.HG, P);
    node.TQ = Clamp01((1 - node.GFRAC) * node.X + node.GFRAC);
    if (node.X == 1) node.TF = VapourTemperature(P, node.HMIX);
    else if (node.X == 0) node.TF = LiquidTemperature(P, node.HMIX);
    else node.TF = VapourTemperature(P, node.HG);
    const WaterVolumes w{VapourVolume(node.HG, P), LiquidVolume(node.HF, P), LiquidVolume(node.HMIX, P),
                         VapourVolume(node.HMIX, P), 1 / SatVapourVolume(P), 1 / LiquidVolume(node.HF, P)};
    CommonState(engine.settings, node, P, w);
}

void UpdateNodeStates(EngineState& engine) {
    const int method = engine.settings.propertyMethod;
    if (method < 0) return;
    // Node tables start at 1. The package method takes every node kind, while on the built-in path
    // gas-mixture nodes wait for UpdateDensityDerivatives.
    for (int n = 1; n <= engine.NodeCount(); ++n) {
        if (method == kPackageMethod) PackageNodeState(engine, n);
        else if (engine.nodes[n].NODEKIND == kTwoPhaseNode) BuiltInNodeState(engine, n);
    }
}

void PackageDensityDerivatives(EngineState& engine) {
    const RunSettings& s = engine.settings;
    const double dP = s.propertyDeltaP, dH = s.propertyDeltaH;
    for (int n = 1; n <= engine.NodeCount(); ++n) {
        NodeRow& node = engine.nodes[n];
        const EvaluationSet& ps = node.pressureSet;
        const EvaluationSet& hs = node.enthalpySet;
        double dvdH, dvdP;
        if (node.X >= 1) {
            const double v = 1 / node.RHOV;
            // Forward differences against the saved sets, so dH and dP must equal the steps in
            // force when PackageNodeState made them.
            dvdH = (SetVolume(hs.RHOV, hs.rhoState) - v) / dH;
            dvdP = (SetVolume(ps.RHOV, ps.rhoState) - v) / dP;
        } else if (node.X <= 0) {
            const double v = 1 / node.RHOL;
            dvdH = (SetVolume(hs.RHOL, hs.rhoState) - v) / dH;
            dvdP = (SetVolume(ps.RHOL, ps.rhoState) - v) / dP;
        } else {
            const double vg = 1 / node.RHOG, vf = 1 / node.RHOF;
            dvdH = (vg - vf) / (node.HG - node.HF);
            // At fixed enthalpy, pressure acts twice: the first part moves the saturated volumes
            // at constant X, the second follows the shift of X as HF and HG move, turned into
            // volume by dvdH.
            dvdP = (node.X * (1 / ps.RHOG - vg) + (1 - node.X) * (1 / ps.RHOF - vf)) / dP -
                   (node.X * (ps.HG - node.HG) + (1 - node.X) * (ps.HF - node.HF)) / dP * dvdH;
        }
        DensityRows(node, EvaluationPressure(node.P), dvdH, dvdP);
    }
}

void BuiltInDensityDerivatives(EngineState& engine) {
    for (int n = 1; n <= engine.NodeCount(); ++n) {
        NodeRow& node = engine.nodes[n];
        if (node.NODEKIND != kTwoPhaseNode) continue;
        const double P = EvaluationPressure(node.P);
        const double d = BuiltInPropertyStep(P);
        const double H = node.HMIX;
        double dvdH, dvdP;
        if (node.X >= 1) {
            dvdH = (VapourVolume(H + d, P) - VapourVolume(H, P)) / d;
            dvdP = (VapourVolume(H, P + d) - VapourVolume(H, P)) / d;
        } else if (node.X <= 0) {
            dvdH = (LiquidVolume(H + d, P) - LiquidVolume(H, P)) / d;
            dvdP = (LiquidVolume(H, P + d) - LiquidVolume(H, P)) / d;
        } else {
            const double hg = SatVapourEnthalpy(P), hf = SatLiquidEnthalpy(P);
            const double vg = VapourVolume(hg, P), vf = LiquidVolume(hf, P);
            const double hg1 = SatVapourEnthalpy(P + d), hf1 = SatLiquidEnthalpy(P + d);
            const double vg1 = VapourVolume(hg1, P + d), vf1 = LiquidVolume(hf1, P + d);
            const double x = node.X;
            dvdH = (vg - vf) / (hg - hf);
            dvdP = (x * (vg1 - vg) + (1 - x) * (vf1 - vf)) / d - (x * (hg1 - hg) + (1 - x) * (hf1 - hf)) / d * dvdH;
        }
        DensityRows(node, P, dvdH, dvdP);
    }
    // The steps of the package's derivatives are the run's constants again.
    engine.settings.propertyDeltaP = engine.settings.propertyDeltaH = 0.1;
}

void UpdateDensityDerivatives(EngineState& engine) {
    if (engine.settings.propertyMethod == kPackageMethod) {
        PackageDensityDerivatives(engine);
        return;
    }
    BuiltInDensityDerivatives(engine);
    UpdateGasMixtureNodes(engine);
}

void GasMixtureNodeState(EngineState& engine, int n) {
    const GasMixtureConstants& c = engine.settings.gasMixture;
    NodeRow& node = engine.nodes[n];
    GasMixtureResult& y = node.gas;
    const double P = EvaluationPressure(node.P);
    const double x = node.LEVFRAC;
    // Complete burning: c3 * x of fuel uses c2 times its mass of oxygen out of c1 * (1 - x), and
    // collecting x gives this slope. With c1 0.23, c2 4 and c3 1 it is 4.23, and xc is 0.054.
    const double oxidiser = c.c3 * c.c2 + c.c1;
    const double xc = c.c1 / oxidiser;      // stoichiometric: neither fuel nor oxygen left
    if (x < xc) {
        y.YO2 = c.c1 - oxidiser * x;
        y.YFUEL = 0;
    } else {
        // Fuel beyond what the oxygen can burn; it starts from 0 at xc, where the oxygen of the
        // other branch also ends.
        y.YFUEL = oxidiser * x / c.c2 - c.c1 / c.c2;
        y.YO2 = 0;
    }
    y.YN2 = c.MIXF1 * x + (1 - x) * c.MIXF0;
    y.YPROD = 1 - (y.YN2 + y.YFUEL + y.YO2);
    if (!(y.YPROD > 0)) y.YPROD = 0;
    y.YCO2 = c.shareCO2 * y.YPROD;
    y.YH2O = c.shareH2O * y.YPROD;
    y.CPMIX = c.cpO2 * y.YO2 + c.cpFuel * y.YFUEL + c.cpN2 * y.YN2 + c.cpProd * y.YPROD;
    y.RMIX = c.rO2 * y.YO2 + c.rFuel * y.YFUEL + c.rN2 * y.YN2 + c.rProd * y.YPROD;
    node.TF = (node.H - c.enthalpyOffset * y.YO2) / y.CPMIX;
    const double TR = node.TF + 459.67;
    node.D = kSqInPerSqFt * P / (TR * y.RMIX);
    node.VW = 1 / node.D;
    node.A = 1;
    node.X = 1;
    node.RHOGN = node.D;
    node.RHOFN = 0;
    node.VGM = 1 / node.RHOGN;
    node.DRDP = kSqInPerSqFt / (TR * y.RMIX);
    // Enthalpy acts through temperature alone, dT/dH = 1 / CPMIX, and D varies as 1 / TR, which
    // gives -D / (TR * CPMIX) at fixed composition.
    node.DRDH = -kSqInPerSqFt * P / (TR * TR * y.CPMIX * y.RMIX);
}

void UpdateGasMixtureNodes(EngineState& engine) {
    for (int n = 1; n <= engine.NodeCount(); ++n)
        if (engine.nodes[n].NODEKIND == kGasMixtureNode) GasMixtureNodeState(engine, n);
}

}  // namespace flonet
