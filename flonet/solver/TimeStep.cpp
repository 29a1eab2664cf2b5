// flonet/solver/TimeStep.cpp
#include "flonet/solver/TimeStep.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

// The rows of the network as they were before a step, so that a step whose system cannot
// be solved leaves no trace: the models before the solve already write into the rows.
struct SavedRows {
    std::vector<NodeRow> nodes;
    std::vector<LinkRow> links;

    void Save(const EngineState& e) {
        nodes.resize(e.NodeCount());
        links.resize(e.LinkCount());
        std::copy(e.nodes.begin() + 1, e.nodes.begin() + 1 + e.NodeCount(), nodes.begin());
        std::copy(e.links.begin() + 1, e.links.begin() + 1 + e.LinkCount(), links.begin());
    }
    void Restore(EngineState& e) const {
        std::copy(nodes.begin(), nodes.end(), e.nodes.begin() + 1);
        std::copy(links.begin(), links.end(), e.links.begin() + 1);
    }
};

// The solution relaxed by LAG.
void UpdatePressureEnthalpy(EngineState& e) {
    const RunSettings& s = e.settings;
    for (int n = 1; n <= e.NodeCount(); ++n) {
        NodeRow& node = e.nodes[n];
        if (node.BFLAG == 0 && node.equation > 0) {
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
        l.VLINK = l.AREA > 0 ? l.W / (l.AREA * l.DLINK) : 0.0;
    }
}

std::string IdText(double id) { return std::to_string(TruncateToInt(id)); }

// What goes wrong in a step that cannot be taken, in words, for the step's report.
std::string NotFinite(const std::string& what, double value) {
    return what + " = " + std::to_string(value) + ", not a finite number";
}

// The first link whose momentum coefficients are not finite numbers, in words; empty when
// every link's are.
std::string NonFiniteFlowEquation(const EngineState& e) {
    for (int j = 1; j <= e.LinkCount(); ++j) {
        const LinkRow& l = e.links[j];
        if (std::isfinite(l.ADMIT) && std::isfinite(l.BCONST) && std::isfinite(l.WPRED)) continue;
        return "the flow equation of link " + IdText(l.id) + " has no finite value (ADMIT " +
               std::to_string(l.ADMIT) + ", BCONST " + std::to_string(l.BCONST) +
               "): its flow has grown beyond range, or a value it is built from, of the link or of its "
               "end nodes, is 0 where it divides or is not a finite number";
    }
    return "";
}

// The node whose pressure (odd) or enthalpy (even) is row r of the step's system.
std::string SolutionEntry(const EngineState& e, int r) {
    const int equation = (r + 1) / 2;
    for (int n = 1; n <= e.NodeCount(); ++n)
        if (e.nodes[n].equation == equation)
            return std::string(r % 2 == 1 ? "the pressure" : "the enthalpy") + " of node " + IdText(e.nodes[n].id);
    return "row " + std::to_string(r);
}

// The first pressure, enthalpy (and, once the properties are evaluated, density) of a node,
// or flow of a link, that is not a finite number, in words; empty when all are finite.
std::string NonFiniteState(const EngineState& e, bool densities) {
    for (int n = 1; n <= e.NodeCount(); ++n) {
        const NodeRow& node = e.nodes[n];
        const std::string name = "node " + IdText(node.id);
        if (!std::isfinite(node.P)) return NotFinite(name + " a pressure P", node.P);
        if (!std::isfinite(node.H)) return NotFinite(name + " an enthalpy H", node.H);
        if (densities && !std::isfinite(node.D)) return NotFinite(name + " a density D", node.D);
    }
    for (int j = 1; j <= e.LinkCount(); ++j)
        if (!std::isfinite(e.links[j].W)) return NotFinite("link " + IdText(e.links[j].id) + " a flow W", e.links[j].W);
    return "";
}

}  // namespace

bool AdvanceTimeStep(EngineState& e) {
    const RunSettings& s = e.settings;
    static SavedRows saved;   // kept between steps: its rows' storage is reused
    saved.Save(e);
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
    // A step that cannot be taken leaves every row as it was, and says why.
    const auto notTaken = [&](const std::string& why) {
        saved.Restore(e);
        ReportProblem(e, "at time " + std::to_string(s.TIME) + " " + why + "; the step is not taken");
        return false;
    };
    // Values that are not finite numbers would reach every result through the solve; with
    // no node to solve for, they would reach the flows unseen.
    if (const std::string why = NonFiniteFlowEquation(e); !why.empty()) return notTaken(why);
    const BandedSystem::Result result = inBand ? e.system.Solve() : BandedSystem::Result::kSingular;
    if (result == BandedSystem::Result::kSingular) {
        ++e.network.singularSteps;
        return notTaken("the network's equations cannot be solved (a node or link without volume, area or "
                        "flow leaves one undetermined)");
    }
    if (result == BandedSystem::Result::kNotFinite)
        return notTaken("the solution for " + SolutionEntry(e, e.system.FirstNotFinite()) +
                        " is not a finite number (a coefficient of its equations, from a node's "
                        "properties or a link joined to it, is not finite)");

    UpdatePressureEnthalpy(e);
    UpdateGasMixtureNodes(e);
    UpdateFlows(e);
    if (const std::string why = NonFiniteState(e, false); !why.empty()) return notTaken("the step gives " + why);
    LinkDonorProperties(e);
    TransportGasFraction(e);
    TransportSpecies(e);
    TransportKineticsSpecies(e);
    LinkDonorProperties(e);
    TransportLevelFraction(e);
    UpdateNodeStates(e);
    ClampNodeState(e);
    if (const std::string why = NonFiniteState(e, true); !why.empty()) return notTaken("the step gives " + why);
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
    return true;
}

}  // namespace flonet
