// flonet/exports/NodeExports.cpp
// Node registration and step exports, their species variants, Transmitter5, the reaction
// table and the polynomial fit.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flonet/exports/Exports.h"
#include "flonet/output/OutputFiles.h"
#include "flonet/state/EngineState.h"

using namespace flonet;
namespace na = flonet::nodearray;
namespace ax = flonet::nodeaux;

namespace {

int Int(double v) { return TruncateToInt(v); }
// Bounds the species loops, which run from 1 up to and including this count; a negative NSPEC
// gives 0, so they do nothing.
int Species(const EngineState& e) { return std::min(std::max(e.settings.NSPEC, 0), kMaxSpecies); }

// Moves P and H of a node that is not interior toward the block's values by at most step per call.
double LimitToBand(double target, double current, double step) {
    if (target == current) return target;
    if (target > current + step) return current + step;
    if (target < current - step) return current - step;
    return target;
}

// Gas fractions from the block, held to [0, GMAX] under GLIMIT 1, else to [0, 1], and
// written back.
void HoldGasFractions(EngineState& e, NodeRow& node, BlockReal* a) {
    const RunSettings& s = e.settings;
    const double top = s.GLIMIT == 1 ? s.GMAX : 1.0;
    for (int i : {na::kGFRAC, na::kGFRACB}) {
        // With GLIMIT 1 and GMAX 0.95, a given 0.98 becomes 0.95, in the row and in the block's
        // array. NaN would pass both comparisons, which is why FiniteInputs runs first.
        if (a[i] > top) a[i] = top;
        else if (a[i] < 0) a[i] = 0;
    }
    node.GFRAC = a[na::kGFRAC];
    node.GFRACB = a[na::kGFRACB];
}

// This and PhiOfCa are inverses: with c8 = 2 and c9 = 800, a phi of 0.5 gives 200, and 200 gives
// 0.5 back. KineticTable5 holds the c8 it stores to at least 0.01, as it is a divisor here.
double CaOfPhi(const EngineState& e, double phi, int s) { return phi * e.reactions.c9[s] / e.reactions.c8[s]; }
double PhiOfCa(const EngineState& e, double ca, int s) { return ca * e.reactions.c8[s] / e.reactions.c9[s]; }

// Has to run before ExchangeInteriorOrBoundary, which relies on the BFLAG and PHRATE set here.
void ReadNodeArray(EngineState& e, NodeRow& node, const BlockReal* a) {
    node.AV = a[na::kAV];
    node.VOLUME = a[na::kVOLUME];
    node.ZN = a[na::kZN];
    node.Q = a[na::kQ];
    node.BFLAG = Int(a[na::kBFLAG]);
    // Turned from a rate into the change allowed in one step: 20 with DT 0.1 gives 2. The row
    // holds the product, not the block's number.
    node.PHRATE = a[na::kPHRATE] * e.settings.DT;
    node.stored24 = Int(a[na::kStored24]);
}

// Holds the aux elements that flow from block to row at registration and in steps alike. LEVEL is
// left out because its direction changes: NodeSimInit5 reads it and Node5 writes it.
void ReadAuxModels(NodeRow& node, const BlockReal* x) {
    node.MTOL = x[ax::kMTOL];
    node.TKF = Int(x[ax::kTKF]);
    node.TKLINK = Int(x[ax::kTKLINK]);
    node.NODEKIND = Int(x[ax::kNODEKIND]);
    node.EXC1 = x[ax::kEXC1];
    node.EXC2 = x[ax::kEXC2];
    node.EXLINK = Int(x[ax::kEXLINK]);
    node.SXF = Int(x[ax::kSXF]);
    node.SXU = x[ax::kSXU];
    node.SXP = Int(x[ax::kSXP]);
    node.SXC = x[ax::kSXC];
}

void ReadTransfer(NodeRow& node, const BlockReal* x) {
    node.TXF = Int(x[ax::kTXF]);
    node.TXP = Int(x[ax::kTXP]);
    node.TXEXP = x[ax::kTXEXP];
    node.TXC1 = x[ax::kTXC1];
    node.TXC2 = x[ax::kTXC2];
}

// A node whose size, elevation or heat input, or whose given pressure, enthalpy or gas
// fractions, is not a finite number would carry NaN into every equation it touches; such an
// array is refused whole. The state (P, H, GFRAC, GFRACB) is read from the array at
// registration and, per step, only for a node that is not interior.
bool FiniteInputs(EngineState& e, const BlockReal* a, bool readsState, const char* what) {
    struct Field { int index; const char* name; bool state; };
    constexpr Field kFields[] = {{na::kAV, "AV", false},        {na::kVOLUME, "VOLUME", false},
                                 {na::kZN, "ZN", false},        {na::kQ, "Q", false},
                                 {na::kP, "P", true},           {na::kH, "H", true},
                                 {na::kGFRAC, "GFRAC", true},   {na::kGFRACB, "GFRACB", true}};
    for (const Field& f : kFields) {
        // State fields are passed over for an interior node's step, because the exchange
        // overwrites them in the array. The first bad field ends the check and is the one
        // reported.
        if ((f.state && !readsState) || std::isfinite(a[f.index])) continue;
        ReportProblem(e, std::string(what) + ": node " + std::to_string(Int(a[na::kId])) + " has " + f.name +
                             " = " + std::to_string(a[f.index]) + ", not a number; the node is not changed");
        return false;
    }
    return true;
}

// The registration shared by NodeSimInit5 and chemNodeSimInit5; 0 (and the status set)
// when the node is refused.
int RegisterNode(EngineState& e, BlockReal* a, double nfluid) {
    e.status = kStatusOk;
    const bool boundary = Int(a[na::kBFLAG]) == kBoundaryNode;
    // Interior nodes fill rows 1, 2 and so on, and boundary nodes follow the counted interior
    // ones: with 3 interior nodes counted, the first boundary node gets row 4. The count must be
    // complete by then, or the two ranges would overlap.
    const int64_t next = boundary ? int64_t(e.counters.interiorNodesCounted) + e.counters.boundaryNodesRegistered + 1
                                  : int64_t(e.counters.interiorNodesRegistered) + 1;
    if (!CheckTableIndex(next)) {
        ReportProblem(e, "a node cannot be registered: the network already holds " + std::to_string(kLastTableIndex) +
                             " nodes");
        e.status = kStatusBadNodeInput;
        return 0;
    }
    // Both refusals come before a counter is raised, so a refused node leaves no gap in the
    // numbering.
    if (!FiniteInputs(e, a, true, "registration")) {
        e.status = kStatusBadNodeInput;
        return 0;
    }
    const int n = static_cast<int>(next);
    if (boundary) ++e.counters.boundaryNodesRegistered;
    else ++e.counters.interiorNodesRegistered;
    NodeRow& node = e.nodes[n];
    a[na::kId] = NodeIdOfIndex(n);
    node.id = a[na::kId];
    node.NFLUID = Int(nfluid);
    node.NODEFAC = 1.0;
    return n;
}

void FinishRegistration(EngineState& e, NodeRow& node, BlockReal* a) {
    ReadNodeArray(e, node, a);
    // P and H are taken as given, without the PHRATE limit that applies in steps.
    node.P = a[na::kP];
    node.H = a[na::kH];
    HoldGasFractions(e, node, a);
    for (int s = 1; s <= Species(e); ++s) {
        node.Phi[s] = a[na::kPhi + s - 1];
        node.PHISRC[s] = a[na::kPHISRC + s - 1];
    }
    // Set after the row is filled, since Transmitter5 reads a node once this is true.
    node.registered = true;
}

// The results every node step returns; `valid` link ids only.
void WriteNodeResults(EngineState& e, NodeRow& node, BlockReal* a) {
    a[na::kOUTLINK] = node.OUTLINK;
    // OUTLINK and INLINK hold ids, not rows. An id that finds no row gives a flow of 0, so the
    // block does not keep an old one.
    const int out = LinkRowOfId(node.OUTLINK);
    a[na::kOutlinkFlow] = out ? e.links[out].W : 0.0;
    const int in = LinkRowOfId(node.INLINK[0]);
    a[na::kInlink1Flow] = in ? e.links[in].W : 0.0;
    // Without a first inlink, the enthalpy and species elements of its source keep their former
    // content; the flow alone is set to 0.
    if (in) {
        const NodeRow& from = e.Node(e.links[in].FR);
        a[na::kInlink1FromH] = from.H;
        for (int s = 1; s <= Species(e); ++s) a[na::kInlink1FromPhi + s - 1] = from.Phi[s];
    }
    a[na::kTF] = node.TF;
    a[na::kD] = node.D;
    // The callers exchange P and H after this, so for a boundary node the copy shows the enthalpy
    // before this step's move.
    a[na::kHCopy] = node.H;
    a[na::kTANKLEV] = node.TANKLEV;
}

void ExchangeInteriorOrBoundary(EngineState& e, NodeRow& node, BlockReal* a) {
    // An interior node's state belongs to the engine and is copied out. For other nodes the block
    // prescribes it, and P and H follow at a limited rate: at P = 100 with PHRATE 2 in the row, a
    // demand of 150 gives 102. Gas fractions follow at once.
    if (node.BFLAG == kInteriorNode) {
        a[na::kP] = node.P;
        a[na::kH] = node.H;
        a[na::kGFRAC] = node.GFRAC;
        a[na::kGFRACB] = node.GFRACB;
    } else {
        node.P = LimitToBand(a[na::kP], node.P, node.PHRATE);
        node.H = LimitToBand(a[na::kH], node.H, node.PHRATE);
        HoldGasFractions(e, node, a);
    }
}

}  // namespace

int32_t NodeSimCheck5(BlockReal* node) {
    EngineState& e = TheEngine();
    e.status = kStatusOk;
    // RegisterNode uses this same test. The two must stay alike, or the rows given out would not
    // match the counts.
    if (Int(node[na::kBFLAG]) == kBoundaryNode) ++e.counters.boundaryNodesCounted;
    else ++e.counters.interiorNodesCounted;
    return kStatusOk;
}
int32_t chemNodeSimCheck5(BlockReal* node) { return NodeSimCheck5(node); }

int32_t NodeSimInit5(BlockReal* a, double, double nfluid, BlockReal* aux) {
    EngineState& e = TheEngine();
    const int n = RegisterNode(e, a, nfluid);
    // RegisterNode has set the status with the reason, and the aux array has not been read yet.
    if (n == 0) return e.status;
    NodeRow& node = e.nodes[n];
    ReadTransfer(node, aux);
    node.TS = aux[ax::kTS];
    node.TB = aux[ax::kTB];
    ReadAuxModels(node, aux);
    node.LEVEL = aux[ax::kLEVEL];
    GasMixtureResult& g = node.gas;
    const BlockReal* y = aux + ax::kGasMixture;
    g = {y[0], y[1], y[2], y[3], y[4], y[5], y[6], y[7]};
    // Replaces the third value the block gave by the remainder of the whole: 0.1, 0.7 and 0.15
    // leave 0.05.
    g.YPROD = 1 - (y[0] + y[5] + y[1]);   // element 11 from elements 9, 14 and 10
    node.LEVFRAC = aux[ax::kLEVFRAC];
    FinishRegistration(e, node, a);
    // Comes after FinishRegistration, which fills the Phi used here. With element 40 at 1 the
    // concentrations follow from Phi.
    if (a[40] == 1.0)
        for (int s = 1; s <= Species(e); ++s) node.Ca[s] = CaOfPhi(e, node.Phi[s], s);
    return e.status;
}

int32_t chemNodeSimInit5(BlockReal* a, double, BlockReal* ca, double nfluid) {
    EngineState& e = TheEngine();
    const int n = RegisterNode(e, a, nfluid);
    if (n == 0) return e.status;
    NodeRow& node = e.nodes[n];
    FinishRegistration(e, node, a);
    for (int s = 1; s <= Species(e); ++s) {
        node.Ca[s] = ca[s - 1];
        // With element 40 at 1 Phi rules: the block's concentration is replaced in the row and in
        // the block's own array.
        if (a[40] == 1.0) ca[s - 1] = node.Ca[s] = CaOfPhi(e, node.Phi[s], s);
    }
    return e.status;
}

int32_t NodeSimStart5(BlockReal* a) {
    if (const int n = NodeRowOfId(a[na::kId]); n != 0) {
        NodeRow& node = TheEngine().nodes[n];
        // The ids are stored as given and turned into rows when they are used. An unknown node id
        // changes nothing and still returns ok.
        node.INLINK = {a[na::kINLINK1], a[na::kINLINK2], a[na::kINLINK3], a[na::kINLINK4]};
    }
    return kStatusOk;
}
int32_t chemNodeSimStart5(BlockReal* a) { return NodeSimStart5(a); }

int32_t Node5(BlockReal* a, double nodefac, double nfluid, BlockReal* aux) {
    EngineState& e = TheEngine();
    e.status = kStatusOk;
    const int n = NodeRowOfId(a[na::kId]);
    // An id without a row is passed over with status ok here, while chemNode5 reports
    // kStatusBadNodeId.
    if (n == 0) return kStatusOk;
    if (!FiniteInputs(e, a, Int(a[na::kBFLAG]) != kInteriorNode, "step")) return e.status = kStatusBadNodeInput;
    NodeRow& node = e.nodes[n];
    node.NFLUID = Int(nfluid);
    ReadNodeArray(e, node, a);
    node.NODEFAC = nodefac;
    ReadAuxModels(node, aux);
    // LEVEL, TS and the gas mixture go from row to block in a step, the reverse of their direction
    // in NodeSimInit5.
    aux[ax::kLEVEL] = node.LEVEL;
    WriteNodeResults(e, node, a);
    const GasMixtureResult& g = node.gas;
    const double gas[8] = {g.YFUEL, g.YO2, g.YPROD, g.YCO2, g.YH2O, g.YN2, g.CPMIX, g.RMIX};
    for (int i = 0; i < 8; ++i) aux[ax::kGasMixture + i] = gas[i];
    aux[ax::kTS] = node.TS;
    ReadTransfer(node, aux);
    node.TB = aux[ax::kTB];
    aux[ax::kTB] = node.TB;
    node.PHOLDP = aux[ax::kPHOLDP];
    node.PHOLD = Int(aux[ax::kPHOLD]);
    node.EXC3 = aux[ax::kEXC3];
    // ReadAuxModels has renewed EXLINK above, so EXC3 reaches the link this step's array names.
    // EXLINK is used as a row number directly.
    if (CheckTableIndex(node.EXLINK)) e.links[node.EXLINK].EXC3 = node.EXC3;
    ExchangeInteriorOrBoundary(e, node, a);
    if (node.BFLAG == kInteriorNode) {
        aux[ax::kLEVFRAC] = node.LEVFRAC;
        for (int s = 1; s <= Species(e); ++s) {
            a[na::kPhi + s - 1] = node.Phi[s];
            // The species sources come from the block for both kinds of node, though Phi itself
            // changes direction.
            node.PHISRC[s] = a[na::kPHISRC + s - 1];
        }
    } else {
        node.LEVFRAC = aux[ax::kLEVFRAC];
        for (int s = 1; s <= Species(e); ++s) {
            node.Phi[s] = a[na::kPhi + s - 1];
            node.PHISRC[s] = a[na::kPHISRC + s - 1];
            if (a[40] == 1.0) node.Ca[s] = CaOfPhi(e, node.Phi[s], s);
        }
    }
    return e.status;
}

int32_t chemNode5(BlockReal* a, double nodefac, BlockReal* ca, BlockReal* phi, double nfluid, double heatnode) {
    EngineState& e = TheEngine();
    e.status = kStatusOk;
    const int n = NodeRowOfId(a[na::kId]);
    if (n == 0) return e.status = kStatusBadNodeId;
    if (!FiniteInputs(e, a, Int(a[na::kBFLAG]) != kInteriorNode, "step")) return e.status = kStatusBadNodeInput;
    NodeRow& node = e.nodes[n];
    node.NFLUID = Int(nfluid);
    ReadNodeArray(e, node, a);
    node.NODEFAC = nodefac;
    // This variant has no aux array. Reading zeros clears the fields Node5 would take from one, so
    // none keeps an old value.
    const double zeros[40] = {};
    ReadAuxModels(node, zeros);
    WriteNodeResults(e, node, a);
    const int heat = Int(heatnode) - kNodeIdBase;
    // An id below kNodeIdBase gives 0, which stands for no heat node.
    node.HEATNODE = heat < 0 ? 0 : heat;
    ExchangeInteriorOrBoundary(e, node, a);
    const bool boundary = node.BFLAG != kInteriorNode;
    // Element 39 is tested first, so it wins when both are 1. It makes Ca the leading quantity and
    // Phi the derived one; element 40 does the reverse.
    const bool caMode = a[39] == 1.0, phiMode = a[40] == 1.0;
    for (int s = 1; s <= Species(e); ++s) {
        if (boundary) {
            if (caMode) {
                // The block gives Ca, and Phi follows from it. The block's Phi elements in the
                // node array are not read in this mode.
                node.Ca[s] = ca[s - 1];
                node.Phi[s] = PhiOfCa(e, node.Ca[s], s);
                phi[s - 1] = node.Phi[s];
            } else if (phiMode) {
                node.Phi[s] = a[na::kPhi + s - 1];
                ca[s - 1] = node.Ca[s] = CaOfPhi(e, node.Phi[s], s);
                phi[s - 1] = node.Phi[s];
            } else {
                // With neither mode the block sets Phi and Ca independently. The phi handed back
                // is computed from Ca and may differ from the row's Phi.
                node.Phi[s] = a[na::kPhi + s - 1];
                node.Ca[s] = ca[s - 1];
                phi[s - 1] = PhiOfCa(e, node.Ca[s], s);
            }
        } else {
            if (caMode) {
                // For an interior node the row's own Ca leads: Phi is overwritten from it, then
                // both go out to the block.
                node.Phi[s] = PhiOfCa(e, node.Ca[s], s);
                a[na::kPhi + s - 1] = node.Phi[s];
                ca[s - 1] = node.Ca[s];
                phi[s - 1] = node.Phi[s];
            } else if (phiMode) {
                a[na::kPhi + s - 1] = node.Phi[s];
                ca[s - 1] = node.Ca[s] = CaOfPhi(e, node.Phi[s], s);
                phi[s - 1] = node.Phi[s];
            } else {
                // Nothing in the row changes here: Phi and Ca go out as held, and phi is worked
                // out from Ca for the block alone.
                a[na::kPhi + s - 1] = node.Phi[s];
                ca[s - 1] = node.Ca[s];
                phi[s - 1] = PhiOfCa(e, node.Ca[s], s);
            }
        }
        node.PHISRC[s] = a[na::kPHISRC + s - 1];
    }
    return e.status;
}

// Hands on the status of the latest call that set it; unlike the link End exports, it does not
// reset it.
int32_t NodeSimEnd5() { return TheEngine().status; }
int32_t chemNodeSimEnd5() { return TheEngine().status; }

int32_t Transmitter5(BlockReal* t) {
    EngineState& e = TheEngine();
    e.status = kStatusOk;
    const int32_t id = Int(t[0]);
    const int code = Int(t[1]);
    // An id of the right kind that names no registered row has no value to give.
    const auto noRow = [&](const char* kind) {
        ReportProblem(e, "Transmitter5: " + std::string(kind) + " id " + std::to_string(id) +
                             " names no registered " + kind + "; nothing is read");
        return e.status = kStatusBadLinkId;
    };
    if (IsLinkId(id)) {
        const int j = LinkRowOfId(t[0]);
        // An id can lie inside the table and still name a row no block has taken, hence the second
        // test.
        if (j == 0 || !e.links[j].registered) return noRow("link");
        const LinkRow& l = e.links[j];
        if (code == 0) {
            t[2] = l.QLINK;
            // Goes by the stored id instead of FR, which is first set in a step. When the id finds
            // no row, t[3] keeps its former content.
            if (const int from = NodeRowOfId(l.fromNodeId); from != 0) t[3] = e.nodes[from].D;
        } else if (code == 11) {
            t[2] = l.QLINK;
        } else {
            e.status = kStatusBadLinkCode;
        }
        return e.status;
    }
    if (!IsNodeId(id)) return e.status = kStatusNotAnId;
    const int row = NodeRowOfId(t[0]);
    if (row == 0 || !e.nodes[row].registered) return noRow("node");
    const NodeRow& n = e.nodes[row];
    switch (code) {
        case 1: t[2] = n.P; break;
        case 2: t[2] = n.TF; break;
        case 3: {
            // Both levels become percent of the height VOLUME / AV, and w blends them by enthalpy:
            // 1 at H of 0 or less, 0 at 200 or more. VOLUME 50 and AV 10 give height 5; LEVEL 3
            // and TANKLEV 2 give 60 and 40, and H = 100 gives 50. An AV of 0 yields 0.
            const double height = n.AV != 0 ? n.VOLUME / n.AV : 0.0;
            const double L1 = height != 0 ? 100 * n.LEVEL / height : 0.0;
            const double L2 = height != 0 ? 100 * n.TANKLEV / height : 0.0;
            const double w = std::clamp((200 - n.H) * 0.005, 0.0, 1.0);
            t[3] = L2;
            t[2] = (1 - w) * L2 + w * L1;
            break;
        }
        case 4: t[2] = n.X; break;
        case 5: t[2] = n.D; break;
        case 6: t[2] = n.H; break;
        case 7: {
            double sum = 0;
            for (int s = 1; s <= Species(e); ++s) sum += n.Phi[s];
            t[2] = sum;
            break;
        }
        case 8: t[2] = n.HEIGHT; break;
        case 9: t[2] = 0.0; break;   // a column no model fills
        case 10: t[2] = n.gas.YO2; break;
        case 12: t[2] = n.VOLUME; break;
        case 13: t[2] = n.RHOFN; break;
        default:
            // Codes 801 to 809 pick one species, so 803 reads Phi[3]; 800 has no species behind it
            // and gives 0.
            if (code >= 800 && code <= 809) t[2] = code == 800 ? 0.0 : n.Phi[code - 800];
            else e.status = kStatusBadNodeCode;
    }
    return e.status;
}

int32_t KineticTable5(int32_t nspec, int32_t nreac, BlockReal* a, BlockReal* b, BlockReal* kf, BlockReal* kb, BlockReal* c7,
                      BlockReal* c8, BlockReal* c9, BlockReal* dh) {
    EngineState& e = TheEngine();
    e.status = kStatusOk;
    ReactionTable& rx = e.reactions;
    // Counts outside the range are cut, not refused: 12 species become 9, and 11 reactions or more
    // become 10.
    rx.NSPEC_R = nspec >= 10 ? 9 : nspec < 0 ? 0 : nspec;
    rx.NREAC = nreac >= 11 ? 10 : nreac < 0 ? 0 : nreac;
    for (int s = 1; s <= rx.NSPEC_R; ++s) {
        rx.c7[s] = c7[s];
        // Raised in the caller's array as well, so the block sees the value in use. CaOfPhi
        // divides by it.
        if (c8[s] < 0.01) c8[s] = 0.01;
        rx.c8[s] = c8[s];
        rx.c9[s] = c9[s];
    }
    for (int r = 1; r <= rx.NREAC; ++r)
        for (int s = 1; s <= rx.NSPEC_R; ++s) {
            // The block's array holds ten entries per reaction and the table has the species
            // first: species 3 of reaction 2 comes from element 1 * 10 + 2 = 12.
            rx.a[s][r] = a[(r - 1) * 10 + (s - 1)];
            rx.b[s][r] = b[(r - 1) * 10 + (s - 1)];
        }
    for (int r = 1; r <= rx.NREAC; ++r) {
        rx.Kfrwd[r] = kf[r - 1];
        rx.Kbkwd[r] = kb[r - 1];
    }
    for (int s = 1; s <= rx.NSPEC_R; ++s) rx.deltaHf[s] = dh[s];
    // Comes last because it is given the engine, whose table must be complete by then.
    WriteKineticTable(e);
    return e.status;
}

int32_t polcoe5(BlockReal* x, BlockReal* y, int32_t n, BlockReal* coef) {
    // A negative n leaves coef untouched; the return is 1 here as on success.
    if (n < 0) return 1;
    std::vector<double> s(n + 1, 0.0);
    for (int i = 0; i <= n; ++i) coef[i] = 0.0;   // a loop: std::fill would take coef as a plain double*
    s[n] = -x[0];
    // Builds the coefficients of (x - x[0])...(x - x[n]) in s, with the leading 1 left implied. j
    // rises so that s[j + 1] still holds the value from the round before. The points 1 and 2 give
    // s = {2, -3}, that is x^2 - 3x + 2.
    for (int i = 1; i <= n; ++i) {
        for (int j = n - i; j <= n - 1; ++j) s[j] -= x[i] * s[j + 1];
        s[n] -= x[i];
    }
    for (int j = 0; j <= n; ++j) {
        // Horner's scheme for the derivative of that product at x[j], which equals the product of
        // x[j] - x[k] over the other points. The points must differ, since two equal ones make it
        // 0 and the division below fails.
        double phi = n + 1;
        for (int k = n; k >= 1; --k) phi = k * s[k] + x[j] * phi;
        const double ff = y[j] / phi;
        double bb = 1;
        // Divides the product by (x - x[j]) synthetically and adds the quotient times ff, which is
        // this point's Lagrange term. For points 1 and 2 with values 5 and 7 the two terms add up
        // to coef = {3, 2}, that is 3 + 2x.
        for (int k = n; k >= 0; --k) {
            coef[k] += bb * ff;
            bb = s[k] + x[j] * bb;
        }
    }
    return 1;
}
