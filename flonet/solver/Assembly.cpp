// flonet/solver/Assembly.cpp
// Each link is a two-node element: mass and energy rows of its from-node (rows 1, 2) and
// to-node (rows 3, 4) over the columns P(f), H(f), P(t), H(t).
#include <cmath>

#include "flonet/solver/TimeStep.h"
#include "flonet/solver/Upwind.h"

namespace flonet {

namespace {

// Turns one link into its share of the implicit step and adds that to the banded system; a node's
// storage is split evenly over its links. The link flow is taken as ADMIT * (Pf - Pt) + BCONST at
// the new pressures, which puts ADMIT in the matrix and BCONST on the right side. Node densities
// and their derivatives, link coefficients, NELEM and equation numbers must be current before the
// call.
constexpr double kHoldWeight = 1e21;   // pins a held node's pressure

double Kx(const NodeRow& n, const LinkRow& l) { return n.EXC2 * l.EXC3 * n.EXFRAC * n.EXC1; }
double HeatSum(const NodeRow& n) { return n.QXFER + n.QXCH + n.QS + n.QRX + n.QFLOW; }

}  // namespace

// Returns false only when a coefficient was refused by the banded system; a link with a rejected
// end index adds nothing and returns true.
bool AssembleLinkElement(EngineState& engine, int j) {
    const double DT = engine.settings.DT;
    LinkRow& l = engine.links[j];
    if (!CheckTableIndex(l.FR) || !CheckTableIndex(l.TO)) return true;
    NodeRow& F = engine.nodes[l.FR];
    NodeRow& T = engine.nodes[l.TO];
    const double wf = BoundaryWeight(F), wt = BoundaryWeight(T);
    const double nf = F.NELEM > 0 ? F.NELEM : 1, nt = T.NELEM > 0 ? T.NELEM : 1;
    const double Mf = F.D * F.VOLUME, Mt = T.D * T.VOLUME;
    const double W = l.W;
    const double s = FlowSign(engine, W, j);
    const double sL = FlowSign(engine, l.WLQ, j);
    const double chi = l.GRATIO, WH = l.WHL;
    const double kf = kSqInPerSqFt * F.VOLUME / (kFtLbfPerBtu * nf);
    const double kt = kSqInPerSqFt * T.VOLUME / (kFtLbfPerBtu * nt);
    const double xiL = UpwindMean(1 - F.GFRAC, 1 - T.GFRAC, sL);
    const double A = l.ADMIT, B = l.BCONST;
    const double muf = MassErrorWeight(engine, l.FR), mut = MassErrorWeight(engine, l.TO);

    // The gas fraction this element alone would give each end.
    const double Dgf = Mf / nf + ((wf - 1) + (1 + s) * (1 - wf) * chi / 2) * W * DT;
    const double Dgt = Mt / nt - (wt - 1) * W * DT + (1 - s) * chi * W * (wt - 1) * DT / 2;
    const double Ogft = (1 - s) * chi * W * (1 - wf) * DT / 2;
    const double Ogtf = (1 + s) * chi * W * (wt - 1) * DT / 2;
    // The far end enters with its old gas fraction, so each end is solved by a single division.
    // The estimates only shift the mass rows' right side through DRDG; GFRAC itself is not changed
    // here.
    const double Rgf = F.GFRACB * F.VOLUME * DT / nf + Mf * F.GFRACOLD / nf - Ogft * T.GFRACOLD;
    const double Rgt = T.GFRACB * T.VOLUME * DT / nt + Mt * T.GFRACOLD / nt - Ogtf * F.GFRACOLD;
    const double gf = Rgf / Dgf, gt = Rgt / Dgt;

    // Heat that follows the link flow through the ends' exchangers.
    const double Kxf = Kx(F, l), Kxt = Kx(T, l);
    const double dP = F.P - T.P;
    // Only the flow beyond ADMIT * dP is kept: W 12, ADMIT 2 and dP 5 leave 2. It must be set
    // before the energy rows, where HeatSum reads it.
    F.QFLOW = Kxf * (W - dP * A);
    T.QFLOW = Kxt * (W - dP * A);
    double PWt = -Kxt * A * DT;
    const double PWf = Kxf * A * DT;

    if (l.PMPEFF != 0) {
        // The sign selects the form: with PMPFAC 1, an efficiency of 0.8 gives 0.8 and -0.8 gives
        // 1 / -0.8 = -1.25. The test above keeps zero out of the division.
        const double e = l.PMPEFF >= 0 ? l.PMPFAC * l.PMPEFF : l.PMPFAC / l.PMPEFF;
        if (dP > 0) {
            const double hs = F.H - std::fabs(dP) * kSqInPerSqFt * l.DPHEAT / (kFtLbfPerBtu * l.DLINK);
            const double work = kSqInPerSqFt * W * DT * l.DPHEAT / (kFtLbfPerBtu * l.DLINK);
            if (l.PMPEFF >= 0 && hs > engine.network.HTURB) PWt = std::fabs(e) * work;
            else if (l.PMPEFF < 0) PWt = e * work;
        }
    }

    double row[4][4] = {};
    double rhs[4] = {};
    // Mass of f.
    row[0][0] = F.DRDP * F.VOLUME / nf + A * DT;
    row[0][1] = F.DRDH * F.VOLUME / nf;
    row[0][2] = -A * DT * (1 - wt);
    // At a boundary end wt is 1: its column entry vanishes through 1 - wt, and its known pressure
    // moves to the right side.
    rhs[0] = (F.DRDP * F.POLD + F.DRDH * F.HOLD + F.DRDG * (F.GFRACOLD - gf)) * F.VOLUME / nf - B * DT -
             muf * F.MEOLD / nf + A * DT * T.P * wt;
    // Energy of f.
    row[1][0] = PWf - kf;
    // Only inflow changes the enthalpy. With s = 1 the two WH terms cancel; with s = -1, WH -3 and
    // DT 0.1 they leave +0.3 here and -0.3 in the H(t) column, drawing H(f) towards H(t).
    row[1][1] = (1 - F.GFRAC) * Mf / nf - WH * DT + F.GFRACB * F.VOLUME * DT / nf + (1 + s) * WH * DT / 2;
    row[1][2] = -PWf * (1 - wt);
    row[1][3] = (1 - s) * WH * DT / 2 * (1 - wt);
    rhs[1] = (1 - F.GFRAC) * Mf * F.HOLD / nf + HeatSum(F) * DT / nf - kf * F.POLD +
             (PWf * T.P - (1 - s) * WH * DT / 2 * T.H) * wt;
    // Mass of t.
    row[2][0] = -A * DT * (1 - wf);
    row[2][2] = T.DRDP * T.VOLUME / nt + A * DT;
    row[2][3] = T.DRDH * T.VOLUME / nt;
    rhs[2] = (T.DRDP * T.POLD + T.DRDH * T.HOLD + T.DRDG * (T.GFRACOLD - gt)) * T.VOLUME / nt + B * DT -
             mut * T.MEOLD / nt + A * DT * F.P * wf;
    // Energy of t.
    row[3][0] = PWt * (1 - wf);
    row[3][1] = -(1 + s) * WH * DT / 2 * (1 - wf);
    row[3][2] = -(PWt + kt);
    row[3][3] = (1 - T.GFRAC) * Mt / nt + xiL * W * DT + T.GFRACB * T.VOLUME * DT / nt - (1 - s) * WH * DT / 2;
    rhs[3] = (1 - T.GFRAC) * Mt * T.HOLD / nt + HeatSum(T) * DT / nt - kt * T.POLD +
             ((1 + s) * WH * DT / 2 * F.H - PWt * F.P) * wf;

    // A held pressure: the mass row's diagonal outweighs every other entry.
    if (const auto hold = PressureHold(engine, l.FR); hold.held) {
        // Several links may add this row for one node, but each brings the same ratio: three give
        // 3e21 * P = 3e21 * pressure, so P still comes out as held.
        row[0][0] = kHoldWeight;
        rhs[0] = kHoldWeight * hold.pressure + A * DT * T.P * wt;
    }
    if (const auto hold = PressureHold(engine, l.TO); hold.held) {
        row[2][2] = kHoldWeight;
        rhs[2] = kHoldWeight * hold.pressure + A * DT * F.P * wf;
    }

    // Global equation numbers: node e owns 2e - 1 (P) and 2e (H); 0 = no equation.
    const int ef = F.BFLAG == 0 ? F.equation : 0, et = T.BFLAG == 0 ? T.equation : 0;
    const int column[4] = {ef ? 2 * ef - 1 : 0, ef ? 2 * ef : 0, et ? 2 * et - 1 : 0, et ? 2 * et : 0};
    BandedSystem& sys = engine.system;
    bool inBand = true;
    for (int k = 0; k < 4; ++k) {
        const int r = column[k];
        if (r == 0) continue;   // a boundary end has no rows
        sys.AddRhs(r, rhs[k]);
        // AddCoefficient stands before inBand in the condition, so the remaining entries are still
        // added after one has failed.
        for (int c = 0; c < 4; ++c)
            if (column[c] != 0 && row[k][c] != 0) inBand = sys.AddCoefficient(r, column[c], row[k][c]) && inBand;
    }
    return inBand;
}

}  // namespace flonet
