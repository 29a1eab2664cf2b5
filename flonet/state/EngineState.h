// flonet/state/EngineState.h
#pragma once
// Everything the engine knows about the one network of the process: the link, node,
// pump-curve, shaft and species tables, the counters, the run settings and the status word.
// Rows are indexed by table index 1..1499 (row 0 stays a zero row that no index reaches);
// the engine works in psia, Btu/lbm, lbm/s, ft, ft2 and lbm/ft3.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "flonet/matrix/BandedSystem.h"
#include "flonet/state/ArrayIndexes.h"
#include "flonet/state/Ids.h"

namespace flonet {

// 32.2 is held in single precision, as the engine has always computed with it.
constexpr double kGc = static_cast<double>(32.2f);
constexpr double kSqInPerSqFt = 144.0;
constexpr double kFtLbfPerBtu = 778.0;

// Values of one of the node's property-package evaluations that the density derivatives
// read back (the pressure set at (P + dP, H), the enthalpy set at (P, H + dH)).
struct EvaluationSet {
    double RHOF = 0, RHOG = 0, HF = 0, HG = 0, TSAT = 0;
    double RHOL = 0, RHOV = 0, TEVAL = 0;
    double rhoState = 0;     // the density the package gave at the point, whatever its phase
};

struct LinkRow {
    bool registered = false;
    double id = 0;
    double fromNodeId = 0, toNodeId = 0;     // as the block gave them
    int FR = 0, TO = 0;                      // node table indexes of the ends
    double RVLVSET = 0, RVLV = 0, RVLVRATE = 0, RVLVSTEP = 0;
    double K = 0, AREA = 0, I = 0, ELEV = 0;
    double W = 0, WG = 0, WL = 0, WLQ = 0, Wn = 0, WGT = 0;
    double VR = 0, ISEP = 0, SEPFAC = 0;
    int SEPNODE = 0;                         // table index, 0 when ISEP is 0
    double PUMPA = 0, PUMPB = 0, IPUMP = 0, PMPEFF = 0, PMPFAC = 1.0, PMPHEAT = 0;
    double RGHNESS = 0, XL = 0, XHYD = 0;
    double NSTAR = 0, MSTAR = 0;
    int JPMP = 0, DISLNK = 0, ICHECK = 0;
    double CVDP = 0, CVFRAC = 0, WFIX = 0, DIFLNK = 0;
    double FRIC = 0, Re = 0, KTOT = 0, COURANT = 0;
    double WSIGN = 0, WSIGNDH = 0, DPHEAT = 1.0, linkArgA = 0;
    // Momentum step (time-step solver).
    double ADMIT = 1.0, ADMITMAX = 0, BCONST = 0, DPOLD = 0, WPRED = 0, WOLD = 0, VLINK = 0;
    // Donor properties: what the link carries from its upwind node.
    double DLINK = 0, DWLINK = 0, XJS = 0, XLJ = 0, XJNC = 0, AJ = 0, XSEP = 0;
    double QVOL = 0, HDON = 0, HGJ = 0, HLJ = 0, HSEPJ = 0, WHSEPJ = 0, WHL = 0, GRATIO = 0, HJTOT = 0;
    // Species, 1..NSPEC (element 0 unused).
    std::array<double, kMaxSpecies + 1> Philink{};
    std::array<int, kMaxSpecies + 1> chemsepflag{};
    std::array<double, kMaxSpecies + 1> chemfrac{};
    double EXC3 = 0;                         // exchanger coefficient of the node naming this link
    double QLINK = 0;                        // the link's heat column (not filled by any model)
};

// Slots 0-6: head polynomial c0..c6; 7-13 kept for the block; 15-19: the solver's pump
// constants. Slot 14 is never filled.
struct PumpCurveRow {
    std::array<double, 20> slot{};
};

// The eight gas-mixture results of a node, in the order the node block receives them.
struct GasMixtureResult {
    double YFUEL = 0, YO2 = 0, YPROD = 0, YCO2 = 0, YH2O = 0, YN2 = 0, CPMIX = 0, RMIX = 0;
};

struct NodeRow {
    bool registered = false;
    double id = 0;
    std::array<double, 4> INLINK{};          // INLINK1..INLINK4, link ids
    double OUTLINK = 0;                      // link id
    double AV = 0, VOLUME = 0, HEIGHT = 0, ZN = 0, Q = 0, QS = 0;
    double P = 0, H = 0;
    int BFLAG = 0;
    double PHRATE = 0;                       // already times DT
    double GFRAC = 0, GFRACB = 0;
    double stored24 = 0;
    double NODEFAC = 1.0;
    int NFLUID = 0;
    double FILL = 1.75;                      // level factor of TANKLEV
    // Auxiliary array fields.
    double MTOL = 0.05;
    int TKF = 0, TKLINK = 0;
    double LEVEL = 0;
    int NODEKIND = kTwoPhaseNode;
    double LEVFRAC = 0;
    double EXC1 = 0, EXC2 = 0, EXC3 = 0;
    int EXLINK = 0;
    GasMixtureResult gas;
    int SXF = 0, SXP = 0;
    double SXU = 0, SXC = 0;
    int TXF = 0, TXP = 0;
    double TXEXP = 0.8, TXC1 = 1.0, TXC2 = 0;
    double TS = 0, TB = 0;
    double PHOLDP = 0;
    int PHOLD = 0;
    // Fluid state.
    double HMIX = 0, HF = 0, HG = 0, X = 0, TSAT = 0, TF = 0;
    double RHOF = 0, RHOG = 0, RHOL = 0, RHOV = 0;
    double PEVAL = 0, HEVAL = 0, TEVAL = 0;
    double VGAS = 0, HN = 0, VW = 0, D = 0, A = 0, RHOGN = 0, RHOFN = 0, VGM = 0;
    double TQ = 0, GQ = 0, HTOT = 0, MG = 0, TANKLEV = 0;
    double DRDP = 0, DRDH = 0, DRDG = 0;
    double MU = 0;                           // two-phase viscosity, lbm/(ft s)
    double rhoState = 0;                     // density of the last package evaluation
    EvaluationSet pressureSet, enthalpySet;
    // Start-of-step values and mass tracking (time-step solver).
    double POLD = 0, HOLD = 0, GFRACOLD = 0, LEVFRACOLD = 0, DREF = 0, DREFOLD = 0, ME = 0, MEOLD = 0;
    // Species, 1..NSPEC (element 0 unused).
    std::array<double, kMaxSpecies + 1> Phi{}, PHISRC{}, Ca{};
    std::array<double, kMaxSpecies + 2> Source{};   // kinetics sources, per s
    int HEATNODE = 0;                        // node receiving this node's heat of reaction
    // Heats of the special node models and of the element coupling, Btu/s.
    double QXFER = 0, QXCH = 0, QRX = 0, QFLOW = 0;
    double AVGW = 0, LVF = 0, EXFRAC = 0, compliance = 0;
    int ITERNC = 0;
    // Set up from the links: the links that end at the node (a link with both ends here
    // twice), and the last link leaving and entering it.
    std::vector<int> linkList;
    int NELEM = 0, LASTOUT = 0, LASTIN = 0;
    int equation = 0;                        // 1.. for a node with BFLAG 0, else 0
};

struct ShaftRow {
    int link1 = 0, link2 = 0;                // machine link indexes; link2 0 = none
    double J = 0;                            // inertia
    double SHSPEED = 0;
    double SHF = 0;                          // shaft fraction, [0, 1]
    double SC6 = 0, SC7 = 0, SC8 = 0, SC9 = 0;
    double POW1 = 0, POW2 = 0;
    double fractionNum = 0;                  // shaft array element 5, the fraction's numerator
};

struct Counters {
    int32_t registeredLinks = 0;
    int32_t boundaryNodesCounted = 0, interiorNodesCounted = 0;
    int32_t interiorNodesRegistered = 0, boundaryNodesRegistered = 0;
    int32_t shafts = 0;
    int32_t MSYSODES = 0, MSYSLNKS = 0;
    int32_t topologyConnections = 0;
};

// The constants of the gas-mixture nodes, in the order oxygen, fuel, nitrogen, products.
struct GasMixtureConstants {
    double c1 = 0.2, c2 = 0.2, c3 = 1.0;     // oxygen of the air stream, fuel and oxygen factors
    double cpO2 = 0.22, cpFuel = 0.532, cpN2 = 0.25, cpProd = 0.3118;      // Btu/(lbm R)
    double rO2 = 48.29, rFuel = 96.3, rN2 = 55.15, rProd = 57.915;         // ft lbf/(lbm R)
    double shareCO2 = 0.55, shareH2O = 0.45;
    double enthalpyOffset = 545.0;
    double MIXF0 = 0.8, MIXF1 = 0.0;
};

// Property methods of FluidSelect5.
constexpr int kPackageMethod = 0;            // above 0: the built-in water correlations

struct RunSettings {
    double DT = 0, TIME = 0;
    int DEBUGLEVEL = 0;
    double LAG = 1.0, DIFGLOB = 0;
    double PMIN = 0, PMAX = 0, HMIN = 0, HMAX = 0, GMAX = 0;
    int GLIMIT = 0;
    int MSYSPRT = 1000;
    double DMIN = 0.0001;
    int IFRIC = 0, MFLUX = 1;
    int NSPEC = 4;
    double WLIMFAC = 1.0;
    int fluidSlot = 1;                        // FluidSelect5
    int propertyMethod = kPackageMethod;
    int lastSelectedFluid = 0;                // 0: the next property call selects again
    double propertyDeltaP = 0.1, propertyDeltaH = 0.1;
    double gasR = 53.34;                      // gas constant of air, ft lbf/(lbm R)
    GasMixtureConstants gasMixture;
};

// The reaction table of KineticTable5: species 1..NSPEC_R, reactions 1..NREAC.
constexpr int kMaxReactions = 10;
struct ReactionTable {
    int NSPEC_R = 0, NREAC = 0;
    double a[kMaxSpecies + 2][kMaxReactions + 1] = {};
    double b[kMaxSpecies + 2][kMaxReactions + 1] = {};
    double Kfrwd[kMaxReactions + 1] = {}, Kbkwd[kMaxReactions + 1] = {};
    double deltaHf[kMaxSpecies + 2] = {};
    double c7[kMaxSpecies + 1] = {}, c8[kMaxSpecies + 1] = {}, c9[kMaxSpecies + 1] = {};
};

// What the executive and the network set-up keep beside the tables.
struct NetworkSettings {
    int pendingPrintInterval = 1000;
    bool inputDeckPending = false;
    int MPRTFLG = 0, IPRTEX = 0;
    int NEQNODES = 0;                        // nodes not counted as boundary nodes
    int equations = 0;                       // nodes with a pressure and enthalpy row
    int halfBand = 2, bandWidth = 3;
    bool gasMixtureFlag = false;
    int analyticLevelFlag = 0;
    double HTURB = 100.0;
    long singularSteps = 0;                  // steps whose linear system could not be solved
    // Set when the run cannot go on (fluid data missing): every Exec5 returns it unchanged.
    int32_t stoppedStatus = 0;
    bool setUp = false;                      // ExecSimReady5 has set the network up this run
    std::array<double, 17> runSettings{};    // the last run settings array read
};

// What the engine reports in words: written to the standard error stream for the person
// running the model, the last kept and all counted for the caller.
struct EngineMessages {
    long count = 0;
    std::string last;
};

struct EngineState {
    int32_t status = kStatusOk;
    EngineMessages messages;
    Counters counters;
    RunSettings settings;
    std::array<LinkRow, kTableRows> links{};
    std::array<NodeRow, kTableRows> nodes{};
    std::array<PumpCurveRow, kTableRows> pumpCurves{};
    std::array<ShaftRow, kTableRows> shafts{};    // by shaft number 1..
    ReactionTable reactions;
    NetworkSettings network;
    BandedSystem system;                     // the step's pressure-enthalpy equations

    // Loop bounds of the network: the counters, never beyond the tables.
    int NodeCount() const { return ClampCount(counters.MSYSODES); }
    int LinkCount() const { return ClampCount(counters.MSYSLNKS); }
    int ShaftCount() const { return ClampCount(counters.shafts); }

    // A link's end node; an index outside the table reads the zero row 0.
    const NodeRow& Node(int index) const { return nodes[CheckTableIndex(index) ? index : 0]; }

private:
    static int ClampCount(int32_t n) { return n < 0 ? 0 : n > kLastTableIndex ? kLastTableIndex : n; }
};

// The one network of the process (the library holds one network at a time).
EngineState& TheEngine();

// Every table row, counter and result back to its start-of-run value, and the status to
// 1000. The run settings are the executive's to set.
void ClearEngineState(EngineState& engine);

// Reports a refused input or a failed step in words (see EngineMessages).
void ReportProblem(EngineState& engine, const std::string& message);

// The reals of a block's array as block code lays them out: aligned to 4 bytes, not 8.
typedef double ArrayReal __attribute__((aligned(4)));

// The pump curve row from link array elements 39..57.
void FillPumpCurveRow(PumpCurveRow& row, const ArrayReal* linkArray);

}  // namespace flonet
