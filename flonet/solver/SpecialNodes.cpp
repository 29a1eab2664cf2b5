// flonet/solver/SpecialNodes.cpp
#include "flonet/solver/SpecialNodes.h"

#include <algorithm>
#include <cmath>

namespace flonet {

namespace {
constexpr double kBlockedInertia = 1e20;
double Clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }
int Neq(const EngineState& e) { return std::min(e.network.NEQNODES, e.NodeCount()); }
}  // namespace

void SetSourceHeat(EngineState& e) {
    for (int n = 1; n <= Neq(e); ++n) e.nodes[n].QS = e.nodes[n].Q;
}

void SeparatorModels(EngineState& e) {
    for (int n = 1; n <= e.NodeCount(); ++n) {
        NodeRow& node = e.nodes[n];
        if (node.SXF == 0) continue;
        const int a = node.LASTIN, b = node.LASTOUT;
        if (CheckTableIndex(a) && CheckTableIndex(b)) {
            auto drain = [&](int d, int other) {
                LinkRow& l = e.links[d];
                l.ISEP = -0.05;
                l.SEPNODE = n;
                l.SEPFAC = 0;
                l.I = kBlockedInertia;
                l.W = e.links[other].W;
            };
            // The lower of the two links is the drain; at equal elevations neither link is
            // changed.
            if (e.links[a].ELEV < e.links[b].ELEV) drain(a, b);
            else if (e.links[b].ELEV < e.links[a].ELEV) drain(b, a);
        }
        // Without a valid partner, row 0 is read in its place, and the p != 0 test below keeps it
        // from being written.
        const int p = CheckTableIndex(node.SXP) ? node.SXP : 0;
        const NodeRow& partner = e.nodes[p];
        // From SXF 1 upward the rate follows the partner's AVGW, which MeanNodeFlows left at the
        // end of the previous step.
        const double U = node.SXF < 1 ? node.SXU : std::max(0.0, partner.AVGW);
        if (node.HEIGHT > 0) node.LVF = node.TANKLEV / node.HEIGHT;
        // Positive when the partner is hotter. With LVF 0.25, a partner 20 degrees warmer, SXC 2,
        // GFRAC 0 and U 3, dQ is 0.75 * 20 * 2 * 3 = 90, and the partner gets -90.
        const double dQ = (1 - node.LVF) * (partner.TF - node.TF) * node.SXC * (1 - node.GFRAC) * U;
        node.QXCH = dQ;
        if (node.SXF > 0 && p != 0) e.nodes[p].QXCH = -dQ;
    }
}

void HeatTransferModels(EngineState& e) {
    int q = 0;   // the last positive partner met in this pass
    for (int n = 1; n <= e.NodeCount(); ++n) {
        NodeRow& node = e.nodes[n];
        // A node with TXF 2 and no valid partner of its own uses the one left by an earlier node,
        // so the node order matters.
        if (node.TXP > 0 && CheckTableIndex(node.TXP)) q = node.TXP;
        if (node.TXF > 0) node.TS = node.TF;
        // AVGW is a mean of absolute flows, so the base is not negative and a fractional TXEXP is
        // allowed.
        const double ef = std::pow(node.AVGW, node.TXEXP);
        if (node.TXF == 1) {
            node.QXFER = -(node.TS - node.TB) * node.TXC1 * node.TXC2 * ef;
        } else if (node.TXF == 2 && q != 0) {
            node.TB = e.nodes[q].TF;
            node.QXFER = -(node.TS - e.nodes[q].TF) * node.TXC1 * node.TXC2 * ef;
            e.nodes[q].QXFER = -node.QXFER;
        }
    }
}

void ExchangerFractions(EngineState& e) {
    for (int n = 1; n <= e.NodeCount(); ++n) {
        NodeRow& node = e.nodes[n];
        // The cap at 0.99 keeps 1 - L away from 0. A level of 0.2 gives 0.25, and from 0.5 upward
        // the fraction is 1.
        const double L = Clamp(node.LEVFRAC, 0, 0.99);
        node.EXFRAC = node.EXC2 > 0 ? std::min(1.0, L / (1 - L)) : 0.0;
    }
}

void MeanNodeFlows(EngineState& e) {
    for (int n = 1; n <= e.NodeCount(); ++n) {
        NodeRow& node = e.nodes[n];
        double sum = 0;
        // Absolute values keep inflow and outflow from cancelling: flows of 3 and -5 over two
        // links average 4.
        for (int j : node.linkList) sum += std::fabs(e.links[j].W);
        node.AVGW = node.NELEM > 0 ? sum / node.NELEM : 0.0;
    }
}

void TankLevels(EngineState& e) {
    int o = 0;   // kept from the previous tank node when the filling link is neither end
    for (int n = 1; n <= e.NodeCount(); ++n) {
        NodeRow& node = e.nodes[n];
        if (node.TKF == 0) continue;
        const int m = node.TKLINK;
        if (m == node.LASTOUT) o = node.LASTIN;
        else if (m == node.LASTIN) o = node.LASTOUT;
        if (!CheckTableIndex(m) || !CheckTableIndex(o)) continue;
        if (node.LEVEL < e.links[o].ELEV) {
            node.LEVEL += (1 - e.links[m].AJ) * e.links[m].QVOL * e.settings.DT / node.AV;
            node.TANKLEV = Clamp((1 - node.A) * node.FILL * node.HEIGHT, 0, std::max(0.0, node.HEIGHT));
            e.links[o].I = node.TKF < 0 ? kBlockedInertia : 100.0;
        }
    }
}

void WriteTankHistory(const EngineState& e, std::FILE* data) {
    if (data == nullptr) return;
    for (int n = 1; n <= Neq(e); ++n)
        if (e.nodes[n].TKF != 0)
            std::fprintf(data, "%10.4E %10.4E %10.4E \n", e.settings.TIME, e.nodes[n].LEVEL, e.links[n].XJNC);
}

}  // namespace flonet
