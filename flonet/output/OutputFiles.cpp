// flonet/output/OutputFiles.cpp
#include "flonet/output/OutputFiles.h"

#include <cmath>
#include <memory>

namespace flonet {

namespace {

// Writes the engine's state as text: run parameters, network tables and periodic results to a
// stream the caller passes, and an input deck and a kinetic table to files named by path.
// OutputFiles holds two long-lived streams between Open and Close, while the path-based writers
// own theirs through File, which closes them on every return. Tables count nodes, links, species
// and reactions from 1. WriteResultTables is the one writer that changes the engine: it updates
// each link's COURANT and the print counter, so how often it is called matters.
struct FileCloser { void operator()(std::FILE* f) const { if (f) std::fclose(f); } };
using File = std::unique_ptr<std::FILE, FileCloser>;

void Separator(std::FILE* f) { std::fputs(" \n", f); }
// IPUMP is stored as a floating value, and %d must be given an int.
int Int(double v) { return TruncateToInt(v); }

}  // namespace

// Built on the first call; every caller then shares the same pair of streams.
OutputFiles& TheOutputFiles() {
    static OutputFiles files;
    return files;
}

// Closes earlier streams first, so a second Open does not leak them. Mode "w" empties existing
// files. A stream that fails to open stays null, which Close and Flush test for.
void OutputFiles::Open() {
    Close();
    fem = std::fopen("FEM.OUT", "w");
    data = std::fopen("DATA.OUT", "w");
}

void OutputFiles::Close() {
    if (fem) std::fclose(fem);
    if (data) std::fclose(data);
    // Cleared so that a repeated Close, or a Flush after it, finds nothing to act on.
    fem = data = nullptr;
}

void OutputFiles::Flush() {
    if (fem) std::fflush(fem);
    if (data) std::fflush(data);
}

void WriteRunParameters(const EngineState& e, std::FILE* f) {
    if (!f) return;
    const RunSettings& s = e.settings;
    std::fprintf(f, " MFLUX = %d \n", s.MFLUX);
    std::fprintf(f, " LAG   = %f \n", s.LAG);
    std::fprintf(f, " IPRTEX = %d \n", e.network.IPRTEX);
    std::fprintf(f, " IFRIC = %d \n", s.IFRIC);
    std::fprintf(f, " MSYSPRT = %d \n", s.MSYSPRT);
    std::fprintf(f, " MPRTFLG = %d \n", e.network.MPRTFLG);
    Separator(f);
    std::fprintf(f, " MSYSODES= %d \n", e.counters.MSYSODES);
    std::fprintf(f, " MSYSLNKS= %d \n", e.counters.MSYSLNKS);
    Separator(f);
    std::fprintf(f, " DEFAULT TIME STEP = %f \n", s.DT);
    Separator(f);
    for (int n = 1; n <= e.NodeCount(); ++n) std::fprintf(f, " NODE # = %d, BFLAG = %d\n", n, e.nodes[n].BFLAG);
}

void WriteNetworkTables(const EngineState& e, std::FILE* f) {
    if (!f) return;
    // Each heading already ends its own line, so the second separator leaves a spacer line between
    // the heading and its rows.
    auto header = [&](const char* text) { Separator(f); std::fputs(text, f); Separator(f); };
    header("L   FR  TO    RVLV      K        AREA      W       I      ELEV\n");
    for (int j = 1; j <= e.LinkCount(); ++j) {
        const LinkRow& l = e.links[j];
        std::fprintf(f, "%d    %d   %d  %f %f %f %f %8.2E %f \n", j, l.FR, l.TO, l.RVLV, l.K, l.AREA, l.W, l.I, l.ELEV);
    }
    header("L         WG            WL             VR     ISEP IPUMP     PUMPA    PUMPB      RGHNESS\n");
    for (int j = 1; j <= e.LinkCount(); ++j) {
        const LinkRow& l = e.links[j];
        std::fprintf(f, "%d    %E    %E    %f    %f   %d    %f     %f     %E\n", j, l.WGT, l.WL, l.VR, l.ISEP,
                     Int(l.IPUMP), l.PUMPA, l.PUMPB, l.RGHNESS);
    }
    header("L         XL                 XHYD         JPMP        DISLNK       NSTAR      MSTAR\n");
    for (int j = 1; j <= e.LinkCount(); ++j) {
        const LinkRow& l = e.links[j];
        std::fprintf(f, "%d       %E       %E       %d       %d        %E       %E    \n", j, l.XL, l.XHYD, l.JPMP,
                     l.DISLNK, l.NSTAR, l.MSTAR);
    }
    header("N    AV      VOLUME    P          H           ZN        Q  \n");
    for (int n = 1; n <= e.NodeCount(); ++n) {
        const NodeRow& d = e.nodes[n];
        std::fprintf(f, "%d %f %f %f %f %f %f \n", n, d.AV, d.VOLUME, d.P, d.H, d.ZN, d.Q);
    }
    Separator(f);
    std::fputs("# of heat structures \n", f);
    std::fprintf(f, "%d \n", 0);
}

// The Courant update and the print counter come before the test of f, so link state and the print
// interval advance the same way with or without an open stream.
void WriteResultTables(EngineState& e, std::FILE* f) {
    for (int j = 1; j <= e.LinkCount(); ++j) {
        LinkRow& l = e.links[j];
        const NodeRow& a = e.Node(l.FR);
        const NodeRow& b = e.Node(l.TO);
        // Mean mass of the two end nodes. Divided by the flow it gives the time needed to move
        // that mass: a mean of 50 at W = 2 gives 25, and at W = -0.1 it gives 500, which is held
        // to 100.
        const double m = 0.5 * (a.D * a.VOLUME + b.D * b.VOLUME);
        // A link with no flow divides by 0.01 instead of zero. The single-precision constant is
        // slightly different from the double 0.01, so replacing it can change printed digits.
        const double divisor = l.W == 0 ? static_cast<double>(0.01f) : l.W;
        l.COURANT = std::fabs(m / divisor);
        if (l.COURANT >= 100) l.COURANT = 100;
    }
    NetworkSettings& net = e.network;
    net.MPRTFLG += 1;
    // Tables appear when the counter reaches MSYSPRT exactly, and the counter then restarts. With
    // MSYSPRT = 10 and a counter of 0, nine calls return here and the tenth prints. Counting from
    // 0 needs an MSYSPRT of at least 1.
    if (net.MPRTFLG != e.settings.MSYSPRT) return;
    net.MPRTFLG = 0;
    if (!f) return;
    const int nodes = e.NodeCount(), links = e.LinkCount();
    auto header = [&](const char* text) { Separator(f); std::fputs(text, f); Separator(f); };
    std::fputs("                            TIME(SECONDS)\n", f);
    std::fprintf(f, "                            %f\n", e.settings.TIME);
    header("N    P        ME           H          X           A         QS        TF        D        QC\n");
    for (int n = 1; n <= nodes; ++n) {
        const NodeRow& d = e.nodes[n];
        // Gas-mixture nodes report their own H; other nodes report the water mixture enthalpy
        // HMIX.
        const double h = d.NODEKIND == kGasMixtureNode ? d.H : d.HMIX;
        // The second value is the node's mass relative to its reference density DREF, so it is
        // negative when the node is lighter than that. The space flag in "% 8.2E" keeps TF apart
        // from QS, since a positive number such as 1.00E+00 already fills all eight places.
        std::fprintf(f, "%d %10.4E %8.2E %8.2E %8.2E %8.2E %8.2E% 8.2E %8.2E\n", n, d.P, (d.D - d.DREF) * d.VOLUME, h,
                     d.X, d.A, d.QS, d.TF, d.D);
    }
    header("J      FLOW     COURANT      WG       WL        HGJ       HLJ    XJS    XJNC\n");
    for (int j = 1; j <= links; ++j) {
        const LinkRow& l = e.links[j];
        std::fprintf(f, "%d %10.2E %10.2E %10.2E %10.2E %10.2E %10.2E %8.2E %8.2E\n", j, l.W, l.COURANT, l.WG, l.WL,
                     l.HGJ, l.HLJ, l.XJS, l.XJNC);
    }
    if (net.gasMixtureFlag) {
        for (int n = 1; n <= nodes; ++n) {
            const NodeRow& d = e.nodes[n];
            const GasMixtureResult& g = d.gas;
            Separator(f);
            std::fprintf(f, "%d %10.4E %8.2E %8.2E %8.2E %8.2E %8.2E% 8.2E %8.2E\n", n, d.LEVFRAC, g.YFUEL, g.YO2,
                         g.YPROD, g.YCO2, g.YH2O, g.YN2, g.CPMIX);
        }
    }
    if (net.IPRTEX > 0) {
        header("J      HJTOT       XJ       HSEPJ       WHSEPJ      FRIC       Re        Wn           Q\n");
        for (int j = 1; j <= links; ++j) {
            const LinkRow& l = e.links[j];
            std::fprintf(f, "%d %10.2E %10.2E %10.2E %10.2E %10.2E %10.2E %10.2E %10.2E\n", j, l.HJTOT, l.XJS, l.HSEPJ,
                         l.WHSEPJ, l.FRIC, l.Re, l.Wn, l.QLINK);
        }
        header("N    TANKLEV      MG       XN        HMIX       HN     ITERNC     VN      Xvapor\n");
        for (int n = 1; n <= nodes; ++n) {
            const NodeRow& d = e.nodes[n];
            const double hmix = d.NODEKIND == kGasMixtureNode ? d.H : d.HMIX;
            std::fprintf(f, "%d %10.4E %10.4E %8.4E %10.4E %10.4E %d %10.4E \n", n, d.TANKLEV, d.MG, d.GFRAC, hmix, d.HN,
                         d.ITERNC, d.GFRAC);
        }
        header("N    Total Vapor Quality\n");
        for (int n = 1; n <= nodes; ++n) std::fprintf(f, "%d      %8.4E\n", n, e.nodes[n].TQ);
        Separator(f);
        // Bounds the species loops below, which index the per-node and per-link species arrays
        // from 1.
        const int nspec = std::min(e.settings.NSPEC, kMaxSpecies);
        if (nspec > 0) {
            header("N    SPECIES      Phi\n");
            for (int s = 1; s <= nspec; ++s)
                for (int n = 1; n <= nodes; ++n)
                    std::fprintf(f, " %d     %d      %10.4E %10.4E\n", n, s, e.nodes[n].Phi[s], e.nodes[n].PHISRC[s]);
            header("N    SPECIES      Philink\n");
            for (int s = 1; s <= nspec; ++s)
                for (int j = 1; j <= links; ++j) std::fprintf(f, " %d     %d      %10.4E\n", j, s, e.links[j].Philink[s]);
        }
        std::fputs("STKNUMBER    STKLEVEL   STKVOID\n", f);
        // Reaction species have their own count, NSPEC_R, separate from the NSPEC species above.
        // Rows here start with the species and then the node, the reverse of the Phi table.
        if (e.reactions.NSPEC_R > 0) {
            header("Species  Node       Ca          Source \n");
            for (int s = 1; s <= e.reactions.NSPEC_R; ++s)
                for (int n = 1; n <= nodes; ++n)
                    std::fprintf(f, " %d     %d      %10.4E %10.4E\n", s, n, e.nodes[n].Ca[s], e.nodes[n].Source[s]);
        }
    }
}

// Writes the current state, so flows, pressures and enthalpies are those at the time of the call.
// Most lines are bare values known only by their position: adding, dropping or moving one shifts
// the meaning of all that follows for a reader. Returns false, with nothing written, when the file
// cannot be opened.
bool WriteInputDeck(const EngineState& e, const std::string& path) {
    File file(std::fopen(path.c_str(), "w"));
    std::FILE* f = file.get();
    if (!f) return false;
    const RunSettings& s = e.settings;
    const ReactionTable& rx = e.reactions;
    std::fprintf(f, "%d\n", 0);
    std::fprintf(f, "%d\n", s.propertyMethod);
    std::fprintf(f, "%d\n", s.MFLUX);
    std::fprintf(f, "%f %f %f %f %f %f %f %f\n", s.LAG, s.PMIN, s.PMAX, s.HMIN, s.HMAX, s.GMAX, s.DMIN, s.DMIN);
    std::fprintf(f, "%d\n", e.network.IPRTEX);
    std::fprintf(f, "%d\n", s.IFRIC);
    // A fixed pair; the run's own MSYSPRT and MPRTFLG are not carried into the deck.
    std::fputs("1 0\n", f);
    // The node and link lines below run to NodeCount() and LinkCount(), so these two counters must
    // agree with them for the deck to be consistent.
    std::fprintf(f, "%d %d\n", e.counters.MSYSODES, e.counters.MSYSLNKS);
    std::fprintf(f, "%f\n", s.DT);
    for (int n = 1; n <= e.NodeCount(); ++n)
        std::fprintf(f, "%d %d %f\n", e.nodes[n].BFLAG, e.nodes[n].PHOLD, e.nodes[n].PHOLDP);
    for (int j = 1; j <= e.LinkCount(); ++j) {
        const LinkRow& l = e.links[j];
        std::fprintf(f,
                     "%d %d %f %f %f %f %f %6.4E %f %f %f %d %f %f %6.4E %f %d %d %f %f %f %d %f %f %f %f %f %f %f %f\n",
                     l.FR, l.TO, l.RVLV, l.K, l.AREA, l.W, l.VR, l.I, l.ELEV, l.ISEP, l.SEPFAC, l.SEPNODE, l.IPUMP,
                     l.PUMPA, l.PUMPB, l.RGHNESS, l.JPMP, l.DISLNK, l.NSTAR, l.MSTAR, l.DIFLNK, l.ICHECK, l.CVDP,
                     l.CVFRAC, l.PMPEFF, l.DPHEAT, l.linkArgA, l.WSIGN, l.WSIGNDH, l.EXC3);
    }
    // The main node lines follow the links; BFLAG, PHOLD and PHOLDP of the same nodes went out in
    // their own block before them.
    for (int n = 1; n <= e.NodeCount(); ++n) {
        const NodeRow& d = e.nodes[n];
        std::fprintf(f,
                     "%f %f %f %f %f %f %f %f %f %d %d %f %d %f %f %f %d %d %f %d %f %d %d %f %f %f %f %f\n", d.AV,
                     d.VOLUME, d.P, d.H, d.ZN, d.Q, d.GFRAC, d.GFRACB, d.MTOL, d.TKF, d.TKLINK, d.LEVEL, d.NODEKIND,
                     d.LEVFRAC, d.EXC1, d.EXC2, d.EXLINK, d.SXF, d.SXU, d.SXP, d.SXC, d.TXF, d.TXP, d.TXEXP, d.TXC1,
                     d.TXC2, d.TS, d.TB);
    }
    std::fprintf(f, "%d\n", e.ShaftCount());
    for (int k = 1; k <= e.ShaftCount(); ++k) {
        const ShaftRow& sh = e.shafts[k];
        std::fprintf(f, "%d %d %f %f %f %f %f %f %f\n", sh.link1, sh.link2, sh.J, sh.SHSPEED, sh.fractionNum, sh.SC6,
                     sh.SC7, sh.SC8, sh.SC9);
    }
    std::fprintf(f, "%d\n", e.network.analyticLevelFlag);
    std::fprintf(f, "%d\n", 0);
    std::fprintf(f, "%d\n", rx.NSPEC_R);
    // Without reaction species the whole block is left out, and the 0 just written is the only
    // sign of it.
    if (rx.NSPEC_R > 0) {
        std::fprintf(f, "%d\n", rx.NREAC);
        // One value per line with the species outermost: 2 species and 3 nodes give six lines, the
        // first three for species 1.
        for (int sp = 1; sp <= rx.NSPEC_R; ++sp)
            for (int n = 1; n <= e.NodeCount(); ++n) std::fprintf(f, "%f\n", e.nodes[n].Ca[sp]);
        for (int sp = 1; sp <= rx.NSPEC_R; ++sp)
            for (int r = 1; r <= rx.NREAC; ++r) std::fprintf(f, "%f %f\n", rx.a[sp][r], rx.b[sp][r]);
        for (int r = 1; r <= rx.NREAC; ++r) std::fprintf(f, "%f %f\n", rx.Kfrwd[r], rx.Kbkwd[r]);
        for (int sp = 1; sp <= rx.NSPEC_R; ++sp) std::fprintf(f, "%f\n", rx.deltaHf[sp]);
        // The number of pairs goes ahead of the pairs themselves, so the links are scanned twice.
        // Both scans must keep the same test (flag exactly 1), or the count no longer matches the
        // lines after it.
        int pairs = 0;
        for (int sp = 1; sp <= rx.NSPEC_R; ++sp)
            for (int j = 1; j <= e.LinkCount(); ++j) pairs += e.links[j].chemsepflag[sp] == 1;
        std::fprintf(f, "%d\n", pairs);
        for (int sp = 1; sp <= rx.NSPEC_R; ++sp)
            for (int j = 1; j <= e.LinkCount(); ++j)
                if (e.links[j].chemsepflag[sp] == 1) std::fprintf(f, "%d %d %6.4f\n", sp, j, e.links[j].chemfrac[sp]);
        // Counted first and listed second, as with the separation pairs; the HEATNODE test must
        // stay the same in both loops.
        int heated = 0;
        for (int n = 1; n <= e.NodeCount(); ++n) heated += e.nodes[n].HEATNODE > 0;
        std::fprintf(f, "%d\n", heated);
        for (int n = 1; n <= e.NodeCount(); ++n)
            if (e.nodes[n].HEATNODE > 0) std::fprintf(f, "%d %d\n", n, e.nodes[n].HEATNODE);
    }
    const int nspec = std::min(s.NSPEC, kMaxSpecies);
    std::fprintf(f, "%d %f\n", nspec, s.DIFGLOB);
    for (int sp = 1; sp <= nspec; ++sp)
        for (int n = 1; n <= e.NodeCount(); ++n) std::fprintf(f, "%f %f\n", e.nodes[n].Phi[sp], e.nodes[n].PHISRC[sp]);
    std::fprintf(f, "%d\n", 0);
    return true;
}

// A labelled listing of the reaction data, unlike the positional deck. Coefficients are grouped
// with one row per reaction and the species across it, where the deck has the species outermost.
// Returns false when the file cannot be opened.
bool WriteKineticTable(const EngineState& e, const std::string& path) {
    File file(std::fopen(path.c_str(), "w"));
    std::FILE* f = file.get();
    if (!f) return false;
    const ReactionTable& rx = e.reactions;
    std::fprintf(f, "Number of Reactions=%d       Number of Species=%d\n", rx.NREAC, rx.NSPEC_R);
    for (int r = 1; r <= rx.NREAC; ++r) {
        for (int s = 1; s <= rx.NSPEC_R; ++s) std::fprintf(f, "a[%d][%d]=%f ", s, r, rx.a[s][r]);
        std::fputs("\n", f);
    }
    for (int r = 1; r <= rx.NREAC; ++r) {
        for (int s = 1; s <= rx.NSPEC_R; ++s) std::fprintf(f, "b[%d][%d]=%f  ", s, r, rx.b[s][r]);
        std::fputs("\n", f);
    }
    std::fputs("\n", f);
    for (int r = 1; r <= rx.NREAC; ++r)
        std::fprintf(f, "Kfrwd[%d]=%f  Kbkwd[%d]=%f  deltaHf[%d]=%f\n ", r, rx.Kfrwd[r], r, rx.Kbkwd[r], r, rx.deltaHf[r]);
    std::fputs("\n", f);
    for (int s = 1; s <= rx.NSPEC_R; ++s) {
        // Two decimals only: a concentration of 0.004 shows as 0.00 here, while the deck keeps six
        // places.
        for (int n = 1; n <= e.NodeCount(); ++n) std::fprintf(f, "Ca[%d][%d] = %6.2f ", s, n, e.nodes[n].Ca[s]);
        std::fputs("\n", f);
    }
    std::fputs("\n", f);
    if (e.LinkCount() > 0) {
        for (int j = 1; j <= e.LinkCount(); ++j) {
            // Every species' flag is shown for each link, set or not; the deck lists only the
            // pairs whose flag is 1.
            for (int s = 1; s <= rx.NSPEC_R; ++s)
                std::fprintf(f, "chemsepflag[%d][%d] = %d ", s, j, e.links[j].chemsepflag[s]);
            std::fputs("\n", f);
            for (int s = 1; s <= rx.NSPEC_R; ++s) std::fprintf(f, "chemfrac[%d][%d] = %6.2f  ", s, j, e.links[j].chemfrac[s]);
            std::fputs("\n", f);
        }
        std::fputs("\n", f);
    }
    return true;
}

}  // namespace flonet
