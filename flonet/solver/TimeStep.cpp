// flonet/solver/TimeStep.cpp
#include "flonet/solver/TimeStep.h"

#include <algorithm>
#include <cmath>

#include "flonet/links/DonorProperties.h"
#include "flonet/links/Friction.h"
#include "flonet/links/Shafts.h"
#include "flonet/output/OutputFiles.h"
#include "flonet/properties/NodeProperties.h"
#include "flonet/solver/SpecialNodes.h"
#include "flonet/solver/Transport.h"

namespace flonet {

namespace {

void SaveStartOfStep(EngineState& e) {
    for (int n = 1; n <= e.NodeCount(); ++n) {
        NodeRow& node = e.nodes[n];
        node.POLD = node.P;
        node.HOLD = node.H;
        node.GFRACOLD = node.GFRAC;
        node.LEVFRACOLD = node.LEVFRAC;
        node.DREFOLD = node.DREF;
        node.MEOLD = (node.D - node.DREF) * node.VOLUME;
        node.ME = node.MEOLD;
    }
    for (int j = 1; j <= e.LinkCount(); ++j) e.links[j].WOLD = e.links[j].W;
}

// The solution of a solved system, or the start-of-step values when it could not be
// solved, relaxed by LAG.
void UpdatePressureEnthalpy(EngineState& e, bool solved) {
    const RunSettings& s = e.settings;
    for (int n = 1; n <= e.NodeCount(); ++n) {
        NodeRow& node = e.nodes[n];
        if (solved && node.BFLAG == 0 && node.equation > 0) {
            node.P = e.system.Solution(2 * node.equation - 1);
            node.H = e.system.Solution(2 * node.equation);
        }
    }
    for (int n = 1; n <= e.NodeCount(); ++n) {
        NodeRow& node = e.nodes[n];
        if (node.P > s.PMAX) node.P = s.PMAX;
        if (node.P < s.PMIN) node.P = s.PMIN;
        if (s.GLIMIT == 1 && node.GFRAC > s.GMAX) node.GFRAC = s.GMAX;
        node.P = node.POLD + s.LAG * (node.P - node.POLD);
        node.H = node.HOLD + s.LAG * (node.H - node.HOLD);
    }
}

void UpdateFlows(EngineState& e) {
    for (int j = 1; j <= e.LinkCount(); ++j) {
        LinkRow& l = e.links[j];
        const double dP = e.Node(l.FR).P - e.Node(l.TO).P;
        l.W = (dP - l.DPOLD) * l.ADMIT + l.WPRED;
        l.W = l.WOLD + e.settings.LAG * (l.W - l.WOLD);
        l.WLQ = (1 - l.XJNC) * l.W;
        l.Wn = l.W - l.WLQ;
        l.VLINK = l.W / (l.AREA * l.DLINK);
    }
}

}  // namespace

bool AdvanceTimeStep(EngineState& e) {
    const RunSettings& s = e.settings;
    SaveStartOfStep(e);
    if (std::abs(s.IFRIC) == 1) ComputeFrictionFactors(e);
    UpdateDensityDerivatives(e);
    LinkDonorProperties(e);
    ReactionStep(e);
    SetSourceHeat(e);
    SeparatorModels(e);
    HeatTransferModels(e);
    ExchangerFractions(e);

    // The system is sized by the network set-up; a network changed since is sized again.
    const int neq = 2 * e.network.equations;
    if (e.system.Equations() != neq || e.system.HalfBand() != e.network.halfBand)
        e.system.Resize(neq, e.network.halfBand);
    e.system.Zero();
    bool inBand = true;
    for (int j = 1; j <= e.LinkCount(); ++j) {
        MomentumCoefficients(e, j);
        inBand = AssembleLinkElement(e, j) && inBand;
    }
    const BandedSystem::Result result = inBand ? e.system.Solve() : BandedSystem::Result::kSingular;
    const bool solved = result != BandedSystem::Result::kSingular;
    if (!solved) ++e.network.singularSteps;

    UpdatePressureEnthalpy(e, solved);
    UpdateGasMixtureNodes(e);
    UpdateFlows(e);
    LinkDonorProperties(e);
    TransportGasFraction(e);
    TransportSpecies(e);
    TransportKineticsSpecies(e);
    LinkDonorProperties(e);
    TransportLevelFraction(e);
    UpdateNodeStates(e);
    ClampNodeState(e);
    UpdateReferenceDensity(e);
    UpdateSpeciesLinkValues(e);
    MeanNodeFlows(e);
    TankLevels(e);
    LinkMixtureEnthalpy(e);
    WriteTankHistory(e, TheOutputFiles().data);
    AdvanceShafts(e);
    WriteResultTables(e, TheOutputFiles().fem);
    for (int j = 1; j <= e.LinkCount(); ++j) {
        LinkRow& l = e.links[j];
        l.PMPHEAT = (e.Node(l.FR).P - e.Node(l.TO).P) * l.PMPEFF * l.W * kSqInPerSqFt * s.DT /
                    (kFtLbfPerBtu * l.DLINK);
    }
    return solved;
}

}  // namespace flonet
