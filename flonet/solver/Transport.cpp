// flonet/solver/Transport.cpp
#include "flonet/solver/Transport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "flonet/solver/TimeStep.h"
#include "flonet/solver/Upwind.h"

namespace flonet {

namespace {

double Clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// One link's contribution to the lumped solve of a scalar.
struct Contribution { double df, dt, rf, rt; };

// Holds references into the engine's rows, so a view must not outlive them. wf and wt are 1 at an
// end whose P and H are given, which removes that end's own flow terms.
struct LinkView {
    const LinkRow& l;
    const NodeRow& F;
    const NodeRow& T;
    double wf, wt, nf, nt, Mf, Mt, s, W, DT;
};

LinkView View(const EngineState& e, int j) {
    const LinkRow& l = e.links[j];
    const NodeRow& F = e.Node(l.FR);
    const NodeRow& T = e.Node(l.TO);
    // Each link brings 1 / NELEM of a node's mass, so NELEM links together bring all of it. The
    // fallback of 1 avoids dividing by zero.
    return {l, F, T, BoundaryWeight(F), BoundaryWeight(T), F.NELEM > 0 ? double(F.NELEM) : 1.0,
            T.NELEM > 0 ? double(T.NELEM) : 1.0, F.D * F.VOLUME, T.D * T.VOLUME,
            FlowSign(e, l.W, j), l.W, e.settings.DT};
}

// Sums every link's contribution and gives each node with |BFLAG| != 1 the value R / G;
// `get` and `set` reach the scalar, `old` is its value to relax from.
template <class Contrib, class Get, class Set>
void LumpedSolve(EngineState& e, Contrib contrib, Get old, Set set, double lo, double hi) {
    // Nothing is written until every link has been summed, so contributions read only values from
    // before this solve and the order of the links does not change who sees what.
    const int nodes = e.NodeCount();
    std::vector<double> R(nodes + 1, 0.0), G(nodes + 1, 0.0), value(nodes + 1, 0.0);
    for (int j = 1; j <= e.LinkCount(); ++j) {
        const LinkRow& l = e.links[j];
        // A link with an end outside the table adds to neither end, which keeps the sums below
        // inside R and G.
        if (!CheckTableIndex(l.FR) || !CheckTableIndex(l.TO) || l.FR > nodes || l.TO > nodes) continue;
        const Contribution c = contrib(View(e, j));
        G[l.FR] += c.df; R[l.FR] += c.rf;
        G[l.TO] += c.dt; R[l.TO] += c.rt;
    }
    const double LAG = e.settings.LAG;
    for (int n = 1; n <= nodes; ++n) {
        const double o = old(n);
        // A given node keeps its old value, and so does a node with G 0, where R / G would be
        // undefined.
        double v = (BoundaryWeight(e.nodes[n]) == 1 || G[n] == 0) ? o : R[n] / G[n];
        // With an old value of 0.2, a solved value of 0.6 and LAG 0.5, the node gets 0.4. Clamping
        // comes last, so it applies to kept values too.
        v = o + LAG * (v - o);
        set(n, Clamp(v, lo, hi));
    }
}

}  // namespace

void TransportGasFraction(EngineState& e) {
    LumpedSolve(
        e,
        [](const LinkView& v) {
            // The factors 1 + s and 1 - s pick the upstream end. With both ends free, s 1, chi 1,
            // a to-node mass share of 8 and W * DT of 2, old fractions of 0.6 upstream and 0.1 in
            // the to-node give (0.8 + 1.2) / (8 + 2) = 0.2 from this link alone; the from-node's
            // flow terms cancel.
            const double chi = v.l.GRATIO, W = v.W, DT = v.DT, s = v.s;
            return Contribution{
                v.Mf / v.nf + ((v.wf - 1) + (1 + s) * (1 - v.wf) * chi / 2) * W * DT,
                v.Mt / v.nt - (v.wt - 1) * W * DT + (1 - s) * chi * W * (v.wt - 1) * DT / 2,
                v.F.GFRACB * v.F.VOLUME * DT / v.nf + v.Mf * v.F.GFRACOLD / v.nf -
                    (1 - s) * chi * W * (1 - v.wf) * DT / 2 * v.T.GFRACOLD,
                v.T.GFRACB * v.T.VOLUME * DT / v.nt + v.Mt * v.T.GFRACOLD / v.nt -
                    (1 + s) * chi * W * (v.wt - 1) * DT / 2 * v.F.GFRACOLD};
        },
        [&](int n) { return e.nodes[n].GFRACOLD; }, [&](int n, double x) { e.nodes[n].GFRAC = x; }, 0.0, 0.99);
}

double TransportVelocity(const EngineState& e, int j, int k) {
    const LinkRow& l = e.links[j];
    double dispersion = (e.settings.DIFGLOB + l.DIFLNK) * l.AREA * l.DLINK;
    if (l.ISEP == 5) {
        // Dispersion is divided by the from-node's Phi times SEPFAC: 0.2 * 0.5 makes it ten times
        // larger. The 0.001 stands in for a zero divisor.
        double divisor = e.Node(l.FR).Phi[k] * l.SEPFAC;
        if (divisor == 0) divisor = 0.001;
        dispersion /= divisor;
    }
    return dispersion + l.W;
}

void TransportSpecies(EngineState& e) {
    for (int k = 1; k <= e.settings.NSPEC && k <= kMaxSpecies; ++k) {
        // SaveStartOfStep keeps no copy of Phi, so the values to relax from are copied here.
        std::vector<double> before(e.NodeCount() + 1);
        for (int n = 1; n <= e.NodeCount(); ++n) before[n] = e.nodes[n].Phi[k];
        LumpedSolve(
            e,
            [&](const LinkView& v) {
                // The index is recovered from the row's address, so LinkView must keep a reference
                // into e.links; a copied row would give a meaningless index.
                const int j = static_cast<int>(&v.l - &e.links[0]);
                const double u = TransportVelocity(e, j, k);
                const double W = v.W, DT = v.DT, s = v.s, Wf = (1 - v.wf) * W;
                return Contribution{
                    (1 + s) * Wf * DT / 2 + v.Mf / v.nf - Wf * DT,
                    (1 - s) * (v.wt - 1) * u * DT / 2 + v.Mt / v.nt - (v.wt - 1) * u * DT,
                    DT * v.F.PHISRC[k] / v.nf + v.Mf * v.F.Phi[k] / v.nf - (1 - s) * (1 - v.wf) * W * DT / 2 * v.T.Phi[k],
                    DT * v.T.PHISRC[k] / v.nt + v.Mt * v.T.Phi[k] / v.nt - (1 + s) * (v.wt - 1) * W * DT / 2 * v.F.Phi[k]};
            },
            [&](int n) { return before[n]; }, [&](int n, double x) { e.nodes[n].Phi[k] = x; }, 0.0, 0.99);
    }
}

void TransportKineticsSpecies(EngineState& e) {
    for (int k = 1; k <= e.reactions.NSPEC_R; ++k) {
        std::vector<double> before(e.NodeCount() + 1);
        for (int n = 1; n <= e.NodeCount(); ++n) before[n] = e.nodes[n].Ca[k];
        LumpedSolve(
            e,
            [&](const LinkView& v) {
                // These scalars ride on the volume flow QVOL, so the storage terms use volumes
                // where the other solves use masses.
                const double QV = v.l.QVOL, DT = v.DT, s = v.s;
                const double cbar = ((1 + s) * v.F.Ca[k] + (1 - s) * v.T.Ca[k]) / 2;
                // Scales the flow so that the upstream concentration times sigma equals chemfrac:
                // 0.05 against a cbar of 0.2 gives 0.25. With no separation, or nothing upstream,
                // it stays 1.
                const double sigma = (v.l.chemsepflag[k] > 0 && cbar > 0) ? v.l.chemfrac[k] / cbar : 1.0;
                const double Vf = v.F.VOLUME, Vt = v.T.VOLUME;
                // The to-node's flow term carries the from-node's weight and no separation.
                return Contribution{
                    Vf / v.nf + ((v.wf - 1) + (1 + s) * (1 - v.wf) / 2) * QV * sigma * DT,
                    Vt / v.nt + ((1 - s) * (v.wt - 1) * sigma / 2 + (1 - v.wf)) * QV * DT,
                    v.F.Source[k] * Vf * DT / v.nf + Vf * v.F.Ca[k] / v.nf -
                        (1 - s) * (1 - v.wf) * QV * sigma * DT / 2 * v.T.Ca[k],
                    v.T.Source[k] * Vt * DT / v.nt + Vt * v.T.Ca[k] / v.nt -
                        (1 + s) * (v.wt - 1) * QV * sigma * DT / 2 * v.F.Ca[k]};
            },
            [&](int n) { return before[n]; }, [&](int n, double x) { e.nodes[n].Ca[k] = x; }, 0.0, 0.99);
    }
}

void TransportLevelFraction(EngineState& e) {
    LumpedSolve(
        e,
        [](const LinkView& v) {
            // The same terms as for the gas fraction with chi 1 and no source, but the result may
            // reach 1.0 instead of 0.99.
            const double W = v.W, DT = v.DT, s = v.s, Wf = (1 - v.wf) * W;
            return Contribution{
                (1 + s) * Wf * DT / 2 + v.Mf / v.nf - Wf * DT,
                (v.wt - 1) * (1 - s) * W * DT / 2 + v.Mt / v.nt - (v.wt - 1) * W * DT,
                v.Mf * v.F.LEVFRACOLD / v.nf - (1 - v.wf) * (1 - s) * W * DT / 2 * v.T.LEVFRACOLD,
                v.Mt * v.T.LEVFRACOLD / v.nt - (1 + s) * (v.wt - 1) * W * DT / 2 * v.F.LEVFRACOLD};
        },
        [&](int n) { return e.nodes[n].LEVFRACOLD; }, [&](int n, double x) { e.nodes[n].LEVFRAC = x; }, 0.0, 1.0);
}

void UpdateReferenceDensity(EngineState& e) {
    const int nodes = e.NodeCount();
    std::vector<double> R(nodes + 1, 0.0), G(nodes + 1, 0.0);
    // Nodes above NEQNODES keep G at 0 and so take D as their DREF further down.
    for (int n = 1; n <= e.network.NEQNODES && n <= nodes; ++n) {
        const NodeRow& node = e.nodes[n];
        double d = node.DREF;
        // DREF is dropped for D only when they differ by MTOL or more, relative to DREF: 60
        // against 63 is 0.05, so an MTOL of 0.1 keeps 60. ClampNodeState has already raised DREF
        // to at least DMIN before this division.
        if (std::fabs((node.D - node.DREF) / node.DREF) >= node.MTOL) d = node.D;
        G[n] = node.VOLUME;
        R[n] = d * node.VOLUME;
    }
    const double DT = e.settings.DT;
    for (int j = 1; j <= e.LinkCount(); ++j) {
        const LinkRow& l = e.links[j];
        if (!CheckTableIndex(l.FR) || !CheckTableIndex(l.TO) || l.FR > nodes || l.TO > nodes) continue;
        // Mass leaves the from-node and enters the to-node; a negative W reverses both. A volume
        // of 2 at density 60 with a net gain of 4 ends at 124 / 2 = 62.
        R[l.FR] -= DT * l.W;
        R[l.TO] += DT * l.W;
    }
    const double LAG = e.settings.LAG;
    for (int n = 1; n <= nodes; ++n) {
        NodeRow& node = e.nodes[n];
        // The -1 marks a node without a tracked volume. A node whose balance goes negative takes
        // the same path, back to D.
        const double d = G[n] == 0 ? -1.0 : R[n] / G[n];
        node.DREF = (BoundaryWeight(node) == 1 || d < 0) ? node.D : d;
        node.DREF = node.DREFOLD + LAG * (node.DREF - node.DREFOLD);
    }
}

void UpdateSpeciesLinkValues(EngineState& e) {
    for (int j = 1; j <= e.LinkCount(); ++j) {
        LinkRow& l = e.links[j];
        // Uses the new flow and the already transported Phi, so this must follow UpdateFlows and
        // TransportSpecies.
        const double s = FlowSign(e, l.W, j);
        for (int k = 1; k <= e.settings.NSPEC && k <= kMaxSpecies; ++k)
            l.Philink[k] = UpwindMean(e.Node(l.FR).Phi[k], e.Node(l.TO).Phi[k], s);
    }
}

void ReactionStep(EngineState& e) {
    const ReactionTable& rx = e.reactions;
    const int last = std::min(e.network.NEQNODES, e.NodeCount());
    for (int n = 1; n <= last; ++n) {
        NodeRow& node = e.nodes[n];
        // Entry 0 is unused, and NREAC must not exceed kMaxReactions.
        double rate[kMaxReactions + 1] = {};
        for (int r = 1; r <= rx.NREAC; ++r) {
            double fwd = rx.Kfrwd[r], bkwd = rx.Kbkwd[r];
            for (int s = 1; s <= rx.NSPEC_R; ++s) {
                // The coefficients serve as exponents here and as amounts below. A species with
                // coefficient 0 contributes a factor of 1, even at zero concentration.
                fwd *= std::pow(node.Ca[s], rx.a[s][r]);
                bkwd *= std::pow(node.Ca[s], rx.b[s][r]);
            }
            rate[r] = fwd - bkwd;
        }
        double q = 0;
        for (int s = 1; s <= rx.NSPEC_R; ++s) {
            double src = 0;
            // With a 1, b 0 and a rate of 3, the species is used up at 3; with a 0 and b 2 it is
            // made at 6.
            for (int r = 1; r <= rx.NREAC; ++r) src += -(rx.a[s][r] - rx.b[s][r]) * rate[r];
            node.Source[s] = src;
            // Making a species with a negative deltaHf gives off heat: a source of 2 at -100 adds
            // 200.
            q -= src * rx.deltaHf[s];
        }
        node.QRX = q;
    }
    // A separate pass, because the loop above sets each node's own QRX and would overwrite heat
    // passed on to a later node. The target's value is replaced, not added to.
    for (int n = 1; n <= last; ++n) {
        const int to = e.nodes[n].HEATNODE;
        if (to > 0 && CheckTableIndex(to)) e.nodes[to].QRX = e.nodes[n].QRX;
    }
}

}  // namespace flonet
