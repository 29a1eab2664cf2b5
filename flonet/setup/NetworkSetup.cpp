// flonet/setup/NetworkSetup.cpp
#include "flonet/setup/NetworkSetup.h"

#include <cmath>
#include <cstdlib>
#include <algorithm>

#include "flonet/links/DonorProperties.h"
#include "flonet/output/OutputFiles.h"
#include "flonet/properties/NodeProperties.h"
#include "flonet/solver/SpecialNodes.h"
#include "flonet/solver/TimeStep.h"
#include "flonet/solver/Upwind.h"

namespace flonet {

namespace {

// Runs the set-up in a fixed order: link geometry, node limits, printed tables, link lengths,
// equation numbers, link lists, node heights, then the starting fluid states and the link
// properties. NumberEquations and BuildNodeLinkLists leave behind the row numbers, matrix size and
// link counts that AssembleLinkElement relies on, so they must run again when links or BFLAG
// change. ReadyNetwork wraps the whole with the output files.
constexpr double kFourOverPi = 1.2738853503184713;   // 4 / 3.14
constexpr int kManyLinks = 100;

bool IsBoundary(const NodeRow& n) { return BoundaryWeight(n) == 1; }

void LinkGeometry(EngineState& e) {
    for (int j = 1; j <= e.LinkCount(); ++j) {
        LinkRow& l = e.links[j];
        l.ADMITMAX = kGc * kSqInPerSqFt / l.I;
        // Diameter of a circle of the link's area: 0.785 gives 1.
        l.XHYD = std::sqrt(l.AREA * kFourOverPi);
    }
}

void LinkLengths(EngineState& e) {
    for (int j = 1; j <= e.LinkCount(); ++j) {
        LinkRow& l = e.links[j];
        if (!CheckTableIndex(l.FR) || !CheckTableIndex(l.TO)) continue;
        NodeRow& f = e.nodes[l.FR];
        NodeRow& t = e.nodes[l.TO];
        // Written back to the node to keep the divisions below finite, so the later default of 1.0
        // reaches only nodes that are still at 0 after this pass.
        if (f.AV == 0) f.AV = 0.001;
        if (t.AV == 0) t.AV = 0.001;
        // An interior from-node replaces XL and an interior to-node adds to it: volumes 10 and 4
        // over areas 2 and 1 give 2.5 + 2 = 4.5. Behind a boundary from-node, the to-node's half
        // comes on top of the XL already there.
        if (f.BFLAG == 0) l.XL = f.VOLUME * 0.5 / f.AV;
        if (t.BFLAG == 0) l.XL += t.VOLUME * 0.5 / t.AV;
    }
}

void InitialFluidState(EngineState& e) {
    const int method = e.settings.propertyMethod;
    if (method < 0) return;
    for (int n = 1; n <= e.NodeCount(); ++n) {
        NodeRow& node = e.nodes[n];
        if (node.NODEKIND == kTwoPhaseNode) {
            if (method == kPackageMethod) PackageNodeState(e, n);
            else BuiltInNodeState(e, n);
            node.DREF = node.D;
            ClampOneNode(e, n);
        } else if (node.NODEKIND == kGasMixtureNode && method > 0) {
            GasMixtureNodeState(e, n);
            node.DREF = node.D;
            e.network.gasMixtureFlag = true;
        }
    }
}

}  // namespace

void NumberEquations(EngineState& e) {
    NetworkSettings& net = e.network;
    int boundary = 0, equations = 0;
    for (int n = 1; n <= e.NodeCount(); ++n) {
        NodeRow& node = e.nodes[n];
        boundary += IsBoundary(node);
        // Only a node with BFLAG 0 has rows; it is numbered in table order, so a node
        // with BFLAG -1 among the interior indexes leaves no empty row behind.
        node.equation = node.BFLAG == 0 ? ++equations : 0;
    }
    net.NEQNODES = e.counters.MSYSODES - boundary;
    net.equations = equations;
    int h = 0;
    for (int j = 1; j <= e.LinkCount(); ++j) {
        const LinkRow& l = e.links[j];
        const NodeRow& f = e.Node(l.FR);
        const NodeRow& t = e.Node(l.TO);
        if (f.equation == 0 || t.equation == 0) continue;
        // Each node owns two neighbouring equations, so nodes 3 numbers apart reach 7 columns from
        // the diagonal, 8 with it: (3 + 1) * 2. The full band is then 15.
        h = std::max(h, (std::abs(f.equation - t.equation) + 1) * 2);
    }
    // Without a link between two numbered nodes, the band still has to hold each node's own P and
    // H pair.
    if (h < 1) h = 2;
    net.halfBand = h;
    net.bandWidth = 2 * h - 1;
    e.system.Resize(2 * equations, h);
}

void BuildNodeLinkLists(EngineState& e) {
    for (int n = 1; n <= e.NodeCount(); ++n) {
        NodeRow& node = e.nodes[n];
        node.linkList.clear();
        node.LASTOUT = node.LASTIN = 0;
        for (int j = 1; j <= e.LinkCount(); ++j) {
            const LinkRow& l = e.links[j];
            if (l.FR == n) { node.linkList.push_back(j); node.LASTOUT = j; }
            if (l.TO == n) { node.linkList.push_back(j); node.LASTIN = j; }
        }
        // The assembly gives each link 1 / NELEM of the node's storage, so this count must match
        // the links assembled, or the shares do not add up to the whole node. A link from a node
        // to itself counts twice.
        node.NELEM = static_cast<int>(node.linkList.size());
        if (node.NELEM > kManyLinks) std::printf(" # of connecting elements > 100 for node %d\n", n);
    }
}

void SetupNetwork(EngineState& e, std::FILE* fem) {
    RunSettings& s = e.settings;
    NetworkSettings& net = e.network;
    s.fluidSlot = 1;
    SetDefaultConstants(e);
    // Set after SetDefaultConstants so that the requested interval stands whatever the defaults
    // hold.
    s.MSYSPRT = net.pendingPrintInterval;
    e.counters.MSYSODES = e.counters.boundaryNodesCounted + e.counters.interiorNodesCounted;
    net.IPRTEX = 1;
    net.MPRTFLG = 0;
    net.gasMixtureFlag = false;
    e.counters.MSYSLNKS = e.counters.registeredLinks;
    WriteRunParameters(e, fem);
    LinkGeometry(e);
    for (int n = 1; n <= e.NodeCount(); ++n) {
        NodeRow& node = e.nodes[n];
        if (node.MTOL <= 0) node.MTOL = 0.05;
        // At least 1 percent of water keeps the 1 - GFRAC storage terms of the energy rows from
        // vanishing.
        if (node.GFRAC > 0.99) node.GFRAC = 0.99;
        node.compliance = 1 / (100000 * node.VOLUME);
        // A node with BFLAG -1 holds its own pressure.
        if (node.BFLAG == -1) { node.PHOLD = 1; node.PHOLDP = node.P; }
    }
    for (int k = 1; k <= e.ShaftCount(); ++k) {
        ShaftRow& sh = e.shafts[k];
        sh.SHF = std::clamp(sh.fractionNum * 0.5 / (sh.SC6 + 0.0001), 0.0, 1.0);
    }
    WriteNetworkTables(e, fem);
    ClampNodeState(e);
    for (int j = 1; j <= e.LinkCount(); ++j) {
        LinkRow& l = e.links[j];
        const double sgn = FlowSign(e, l.W, j);
        for (int sp = 1; sp <= std::min(s.NSPEC, kMaxSpecies); ++sp)
            l.Philink[sp] = UpwindMean(e.Node(l.FR).Phi[sp], e.Node(l.TO).Phi[sp], sgn);
    }
    LinkLengths(e);
    NumberEquations(e);
    BuildNodeLinkLists(e);
    // A link without flow area carries no flow (its loss term is infinite): said like a
    // node without volume, and kept out of the friction term, whose diameter is then 0.
    for (int j = 1; j <= e.LinkCount(); ++j) {
        if (e.links[j].AREA > 0) continue;
        std::printf(" ZERO AREA FOR LINK = %12ld\n", static_cast<long>(j));
        if (fem) std::fprintf(fem, "  ZERO AREA FOR LINK = %12ld\n", static_cast<long>(j));
    }
    for (int n = 1; n <= e.NodeCount(); ++n) {
        NodeRow& node = e.nodes[n];
        if (node.VOLUME <= 0) {
            std::printf(" ZERO VOLUME FOR NODE = %12ld\n", static_cast<long>(n));
            if (fem) std::fprintf(fem, "  ZERO VOLUME FOR NODE = %12ld\n", static_cast<long>(n));
        }
        if (node.AV == 0) node.AV = 1.0;
        // Must precede InitialFluidState, whose tank levels are fractions of this height.
        node.HEIGHT = node.VOLUME / node.AV;
    }
    InitialFluidState(e);
    LinkDonorProperties(e);
    MeanNodeFlows(e);
}

void ReadyNetwork(EngineState& e) {
    TheOutputFiles().Open();
    // The stream is read after Open, which replaces it; a null one only skips the file output.
    SetupNetwork(e, TheOutputFiles().fem);
    TheOutputFiles().Flush();
}

}  // namespace flonet
