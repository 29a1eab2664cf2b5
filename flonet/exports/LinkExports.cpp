// flonet/exports/LinkExports.cpp
// Registration, start and step exports of the link blocks, and the two shaft exports.
#include <cmath>
#include <cstdio>
#include <string>

#include "flonet/exports/Exports.h"
#include "flonet/state/EngineState.h"

using namespace flonet;
namespace la = flonet::linkarray;
namespace sa = flonet::shaftarray;

namespace {

int Int(double v) { return TruncateToInt(v); }

// The members of the link family differ only in these choices.
struct LinkKind {
    double pumpEfficiencyCap;     // a PMPEFF of 1 or more becomes this (0 = taken unchanged)
    // ISEP itself is stored for each kind; this flag decides whether SEPNODE may be set from it or
    // stays 0.
    bool keepsSeparator;          // ISEP is kept for the separator test
};
// The cap 0.99 acts at registration alone, since Link5 steps with a kind of its own whose cap is
// 0.
constexpr LinkKind kPlainLink{0.99, true};
constexpr LinkKind kPumpLink{1.0, true};
constexpr LinkKind kValveLink{1.0, false};

// The block's demanded opening, held to [1e-20, 1].
double HeldOpening(double v) { return v > 1 ? 1.0 : v < 1e-20 ? 1e-20 : v; }
// A NaN would fail both comparisons and pass through, so AcceptableInputs tests IPUMP for being
// finite before it calls this.
double HeldPumpOn(double v) { return v <= 0 ? 0.0 : v > 1 ? 1.0 : v; }

// The target when it lies within step of current, else one step toward it.
double LimitToBand(double target, double current, double step) {
    // Equality is tested first so that a target already reached stays put whatever the step is.
    // With current 0.2 and step 0.05, a target of 1 gives 0.25 and a target of 0.22 gives 0.22.
    if (target == current) return target;
    if (target > current + step) return current + step;
    if (target < current - step) return current - step;
    return target;
}

void Beep() {
    for (int i = 0; i < 10; ++i) std::fputc('\a', stderr);
}

// The inputs the link's flow equation is built from. One that is not a finite number would
// carry NaN into every equation the link touches; a negative form loss or inertia would
// drive the flow against the pressure difference; a running pump needs its speed ratio
// (element 54 / element 53)^2 x (element 56 / element 55)^2. Such an array is refused
// whole, in words. `what` names the export.
bool AcceptableInputs(EngineState& e, const BlockReal* a, bool readsFlow, const char* what) {
    // At registration the id has not been assigned yet, so the message then shows whatever the
    // array held on entry.
    const std::string link = std::string(what) + ": link " + std::to_string(TruncateToInt(a[la::kId]));
    // Returns false so that a check can report and leave in one statement; the first failing check
    // is the one reported.
    const auto refuse = [&](const std::string& why) {
        ReportProblem(e, link + " " + why + "; the link is not changed");
        return false;
    };
    struct Field { int index; const char* name; };
    constexpr Field kFields[] = {{la::kRVLVSET, "RVLVSET"}, {la::kK, "K"},         {la::kAREA, "AREA"},
                                 {la::kI, "I"},             {la::kELEV, "ELEV"},   {la::kW, "W"},
                                 {la::kPUMPA, "PUMPA"},     {la::kPUMPB, "PUMPB"}, {la::kIPUMP, "IPUMP"},
                                 {la::kRGHNESS, "RGHNESS"}};
    for (const Field& f : kFields) {
        // W counts as an input at registration and in a step with WFIX 1. In other steps the
        // element is overwritten from the row, so a bad value there does no harm.
        if (f.index == la::kW && !readsFlow) continue;
        if (!std::isfinite(a[f.index]))
            return refuse(std::string("has ") + f.name + " = " + std::to_string(a[f.index]) + ", not a number");
    }
    if (a[la::kK] < 0)
        return refuse("has a form loss K = " + std::to_string(a[la::kK]) +
                      " below 0, which would drive its flow against the pressure difference");
    if (a[la::kI] < 0)
        return refuse("has an inertia I = " + std::to_string(a[la::kI]) +
                      " below 0, which would drive its flow against the pressure difference");
    // With IPUMP at or below 0 the pump elements are not looked at, so a link that is no running
    // pump may leave them unset.
    if (HeldPumpOn(a[la::kIPUMP]) == 0) return true;
    // A running pump reads its speed ratio from elements 53..56 and its kind from 57 (above
    // 0 a quadratic pump, else a curve pump with head coefficients 39..45).
    constexpr int kKind = 57;
    // This test has to come before the one for 0, because NaN == 0 is false and a NaN denominator
    // would slip past it.
    for (int i = 53; i <= kKind; ++i)
        if (!std::isfinite(a[i]))
            return refuse("runs as a pump but its element " + std::to_string(i) + " = " + std::to_string(a[i]) +
                          ", not a number");
    // Elements 54 and 56 are numerators and may be 0, which makes the ratio 0; 53 and 55 are the
    // divisors.
    if (a[53] == 0 || a[55] == 0)
        return refuse("runs as a pump but its speed ratio (element 54 / element 53)^2 x (element 56 / element 55)^2 "
                      "divides by 0: element 53 = " + std::to_string(a[53]) + ", element 55 = " + std::to_string(a[55]));
    if (a[kKind] <= 0)
        for (int i = la::kPCURVE; i <= la::kPCURVE + 6; ++i)
            if (!std::isfinite(a[i]))
                return refuse("runs as a curve pump but its head coefficient element " + std::to_string(i) + " = " +
                              std::to_string(a[i]) + ", not a number");
    return true;
}

// The inputs every registration and step reads alike.
void CopyInputs(EngineState& e, LinkRow& l, int j, const BlockReal* a, const LinkKind& kind, bool atRegistration) {
    // Nothing is checked here: both callers run AcceptableInputs first, so that a refused array
    // leaves the row untouched.
    l.K = a[la::kK];
    l.AREA = a[la::kAREA];
    l.I = a[la::kI];
    l.ELEV = a[la::kELEV];
    l.VR = a[la::kVR];
    l.RGHNESS = a[la::kRGHNESS];
    l.ISEP = a[la::kISEP];
    l.SEPFAC = a[la::kSEPFAC];
    l.PUMPA = a[la::kPUMPA];
    l.PUMPB = a[la::kPUMPB];
    l.MSTAR = a[la::kMSTAR];
    l.NSTAR = a[la::kNSTAR];
    l.DIFLNK = a[la::kDIFLNK];
    l.CVDP = a[la::kCVDP];
    l.CVFRAC = a[la::kCVFRAC];
    l.ICHECK = Int(a[la::kICHECK]);
    l.DISLNK = Int(a[la::kDISLNK]);
    l.JPMP = Int(a[la::kJPMP]);
    const int sepId = Int(a[la::kSEPNODE]);
    // SEPNODE is a row number, with 0 for no separator node. The index is tested in 64 bits so
    // that an extreme id cannot overflow before the test; the int subtraction runs once the test
    // has passed.
    l.SEPNODE = (kind.keepsSeparator && l.ISEP != 0 && CheckTableIndex(int64_t(sepId) - kNodeIdBase)) ? sepId - kNodeIdBase : 0;
    l.RVLVRATE = a[la::kRVLVRATE];
    // RVLVRATE is in percent of full opening per unit of DT, and this is the change allowed in one
    // step: a rate of 20 with DT 0.1 gives 0.02.
    l.RVLVSTEP = a[la::kRVLVRATE] * e.settings.DT * 0.01;
    l.PMPEFF = a[la::kPMPEFF];
    // A PMPEFF of 1.2 becomes 0.99 when a plain link registers and 1 for the pump and valve kinds,
    // at registration and in steps. Link5 and chemLink5 step with cap 0, which fails this
    // condition and leaves 1.2 standing.
    if ((atRegistration || kind.pumpEfficiencyCap == 1.0) && l.PMPEFF >= 1) l.PMPEFF = kind.pumpEfficiencyCap;
    l.IPUMP = HeldPumpOn(a[la::kIPUMP]);
    // The pump curves sit in a table parallel to the links, under the same row number.
    FillPumpCurveRow(e.pumpCurves[j], a);
}

// Registers the array as the next link; refuses it, changing nothing, when the tables are
// full or an input is not finite.
int32_t Register(BlockReal* a, const LinkKind& kind, bool readsCourant) {
    EngineState& e = TheEngine();
    e.status = kStatusOk;
    // The sum is formed in 64 bits and tested before the counter moves, so a refused link uses up
    // no row.
    if (!CheckTableIndex(int64_t(e.counters.registeredLinks) + 1)) {
        ReportProblem(e, "a link cannot be registered: the network already holds " +
                             std::to_string(kLastTableIndex) + " links");
        return e.status = kStatusBadLinkInput;
    }
    if (!AcceptableInputs(e, a, true, "registration")) return e.status = kStatusBadLinkInput;
    // Rows start at 1, which leaves 0 free as the answer of LinkRowOfId for an id without a row.
    const int j = ++e.counters.registeredLinks;
    LinkRow& l = e.links[j];
    // The block learns its id here; later calls find the row through this element.
    a[la::kId] = LinkIdOfIndex(j);
    l.id = a[la::kId];
    l.fromNodeId = a[la::kFR];
    l.RVLVSET = HeldOpening(a[la::kRVLVSET]);
    // The opening starts at the demand with no rate limit. JetPumpSimInit5 replaces this value
    // afterwards.
    l.RVLV = l.RVLVSET;
    CopyInputs(e, l, j, a, kind, true);
    l.W = a[la::kW];
    l.WG = a[la::kWG];
    l.WL = a[la::kWL];
    if (readsCourant) l.COURANT = a[la::kCOURANT];
    l.HGJ = a[la::kHGJ];
    l.HLJ = a[la::kHLJ];
    // Species count from 1 in the row but from offset 0 in the array, so species 2 is at kPhilink
    // + 1. The second bound keeps a large NSPEC inside the row.
    for (int s = 1; s <= e.settings.NSPEC && s <= kMaxSpecies; ++s) l.Philink[s] = a[la::kPhilink + s - 1];
    // Transmitter5 refuses rows without this mark, so it is set once the row is filled.
    l.registered = true;
    return e.status;
}

// The two failures are kept apart because MachineStep answers them differently: a bad id still
// returns ok, a bad input does not.
enum class StepResult { kDone, kBadId, kBadInput };

// The per-step exchange of every link export.
StepResult Step(BlockReal* a, BlockReal* out, const LinkKind& kind, bool writesXHYD) {
    EngineState& e = TheEngine();
    const int j = LinkRowOfId(a[la::kId]);
    if (j == 0) return StepResult::kBadId;
    // With WFIX 1 the block imposes the flow, so W must then be finite as well.
    if (!AcceptableInputs(e, a, a[la::kWFIX] == 1.0, "step")) return StepResult::kBadInput;
    LinkRow& l = e.links[j];
    l.fromNodeId = a[la::kFR];
    l.FR = Int(a[la::kFR]) - kNodeIdBase;
    // The from end comes in from the block, while the to end goes out to it from the row. FR and
    // TO hold the row numbers that belong to the two ids.
    a[la::kTO] = l.toNodeId;
    l.TO = Int(l.toNodeId) - kNodeIdBase;
    l.RVLVSET = HeldOpening(a[la::kRVLVSET]);
    // Taken before CopyInputs recomputes RVLVSTEP, so a changed RVLVRATE takes effect one step
    // later. With a step of 0.05, an opening of 0.2 and a demand of 1 give 0.25.
    const double step = l.RVLVSTEP;
    l.RVLV = LimitToBand(l.RVLVSET, l.RVLV, step);
    CopyInputs(e, l, j, a, kind, false);
    a[la::kXL] = l.XL;
    // Pump5 passes false, which leaves this element of the block's array as it was.
    if (writesXHYD) a[la::kXHYD] = l.XHYD;
    a[la::kFRIC] = l.FRIC;
    a[la::kKTOT] = l.KTOT;
    l.WFIX = a[la::kWFIX];
    // One side owns the flow: the block when WFIX is 1, otherwise the row, whose value replaces
    // the one in the array.
    if (a[la::kWFIX] == 1.0) l.W = a[la::kW];
    else a[la::kW] = l.W;
    a[la::kWG] = l.WG;
    a[la::kWL] = l.WL;
    a[la::kPMPHEAT] = l.PMPHEAT;
    a[la::kCOURANT] = l.COURANT;
    a[la::kHGJ] = l.HGJ;
    a[la::kHLJ] = l.HLJ;
    for (int s = 1; s <= e.settings.NSPEC && s <= kMaxSpecies; ++s) a[la::kPhilink + s - 1] = l.Philink[s];
    // out needs room for two values, and both are left unwritten when the step is refused.
    out[0] = l.WLQ;
    out[1] = l.Wn;
    return StepResult::kDone;
}

int32_t StartChecked(BlockReal* a) {
    EngineState& e = TheEngine();
    const int j = LinkRowOfId(a[la::kId]);
    if (j == 0) {
        e.status = kStatusBadLinkId;
        return e.status;
    }
    // Success returns ok without touching the engine status, so an earlier status stays there.
    e.links[j].fromNodeId = a[la::kFR];
    return kStatusOk;
}

// The starts that do not check the index refuse an id outside the table without a change.
int32_t StartUnchecked(BlockReal* a) {
    if (const int j = LinkRowOfId(a[la::kId]); j != 0) TheEngine().links[j].fromNodeId = a[la::kFR];
    return kStatusOk;
}

int32_t Done() {
    TheEngine().status = kStatusOk;
    return kStatusOk;
}

}  // namespace

int32_t LinkSimInit5(BlockReal* link) { return Register(link, kPlainLink, true); }
int32_t PumpSimInit5(BlockReal* link) { return Register(link, kPumpLink, true); }
int32_t LinkVSimInit5(BlockReal* link) { return Register(link, kValveLink, true); }

int32_t JetPumpSimInit5(BlockReal* link) {
    EngineState& e = TheEngine();
    const int32_t status = e.status;   // a registration that succeeds leaves the status as it was
    const int32_t registered = Register(link, kPumpLink, true);
    if (registered != kStatusOk) return registered;
    e.status = status;
    // Register has just raised the counter, so it names the new row. RVLVSET is at least 1e-20, so
    // the limiter below, with current 0 and step 0, gives 0; JetPump5 then opens the link at its
    // own rate.
    LinkRow& l = e.links[e.counters.registeredLinks];
    // The opening starts from the cleared row and moves one step toward the demand.
    l.RVLV = LimitToBand(l.RVLVSET, 0.0, 0.0);
    // A jet pump takes these five from the block's array at registration; the other kinds receive
    // them from the row in their steps.
    l.XL = link[la::kXL];
    l.XHYD = link[la::kXHYD];
    l.FRIC = link[la::kFRIC];
    l.KTOT = link[la::kKTOT];
    l.PMPHEAT = link[la::kPMPHEAT];
    // This is the status from before the call, which may differ from ok even though the link was
    // registered.
    return status;
}

int32_t chemLinkSimInit5(BlockReal* link, BlockReal* flag, BlockReal* frac) {
    // The false leaves COURANT unread, unlike the other registrations.
    const int32_t status = Register(link, kPumpLink, false);
    if (status != kStatusOk) return status;
    EngineState& e = TheEngine();
    const int j = e.counters.registeredLinks;
    for (int s = 1; s <= e.settings.NSPEC && s <= kMaxSpecies; ++s) {
        // flag and frac run from element 0 and need one entry per species; they are read after
        // Register succeeds, so a refused link does not touch them.
        e.links[j].chemsepflag[s] = Int(flag[s - 1]);
        e.links[j].chemfrac[s] = frac[s - 1];
    }
    return status;
}

int32_t LinkSimStart5(BlockReal* link) { return StartChecked(link); }
int32_t chemLinkSimStart5(BlockReal* link) { return StartChecked(link); }
int32_t LinkVSimStart5(BlockReal* link) { return StartUnchecked(link); }
int32_t PumpSimStart5(BlockReal* link) { return StartUnchecked(link); }

int32_t JetPumpSimStart5(BlockReal* link) {
    // Read ahead of the lookup because it is also the return value: the caller gets DISLNK, not a
    // status, even for an id that finds no row.
    const int32_t dis = Int(link[la::kDISLNK]);
    if (const int j = LinkRowOfId(link[la::kId]); j != 0) {
        TheEngine().links[j].fromNodeId = link[la::kFR];
        TheEngine().links[j].DISLNK = dis;
    }
    return dis;
}

int32_t Link5(BlockReal* link, BlockReal* out, double a, double b, double c, double d) {
    EngineState& e = TheEngine();
    e.status = kStatusOk;
    // The id is resolved here first, so a failure of Step further down can be put down to the
    // inputs.
    const int j = LinkRowOfId(link[la::kId]);
    if (j == 0) {
        e.status = kStatusBadLinkId;
        Beep();
        return e.status;
    }
    if (Step(link, out, {0.0, true}, true) != StepResult::kDone) return e.status = kStatusBadLinkInput;
    LinkRow& l = e.links[j];
    // The four arguments are stored after the step has been accepted; a refused step keeps the
    // former ones.
    l.linkArgA = a;
    l.WSIGN = b;
    l.WSIGNDH = c;
    l.DPHEAT = d;
    return e.status;
}

namespace {
// Shared step of the pump, valve and jet pump. An unknown id sounds the bell but returns ok, where
// Link5 and chemLink5 return kStatusBadLinkId.
int32_t MachineStep(BlockReal* link, BlockReal* out, const LinkKind& kind, bool writesXHYD) {
    EngineState& e = TheEngine();
    e.status = kStatusOk;
    switch (Step(link, out, kind, writesXHYD)) {
    case StepResult::kDone: break;
    case StepResult::kBadId: Beep(); break;
    case StepResult::kBadInput: return e.status = kStatusBadLinkInput;
    }
    return kStatusOk;
}
}  // namespace

int32_t Pump5(BlockReal* link, BlockReal* out) { return MachineStep(link, out, kPumpLink, false); }
int32_t LinkV5(BlockReal* link, BlockReal* out) { return MachineStep(link, out, kValveLink, true); }
int32_t JetPump5(BlockReal* link, BlockReal* out) { return MachineStep(link, out, kPumpLink, true); }

int32_t chemLink5(BlockReal* link, int32_t* flag, BlockReal* frac, BlockReal* conc, BlockReal* out) {
    EngineState& e = TheEngine();
    e.status = kStatusOk;
    const int j = LinkRowOfId(link[la::kId]);
    if (j == 0) {
        e.status = kStatusBadLinkId;
        Beep();
        return e.status;
    }
    if (Step(link, out, {0.0, true}, true) != StepResult::kDone) return e.status = kStatusBadLinkInput;
    LinkRow& l = e.links[j];
    // This export has no counterpart to the four trailing arguments of Link5, so the fields they
    // fill are cleared.
    l.linkArgA = l.WSIGN = l.WSIGNDH = l.DPHEAT = 0;
    for (int s = 1; s <= e.settings.NSPEC && s <= kMaxSpecies; ++s) {
        l.chemsepflag[s] = flag[s - 1];
        l.chemfrac[s] = frac[s - 1];
        // The block gets the concentrations of the node the link draws from. Step has just renewed
        // FR, so this must stay after it.
        conc[s - 1] = e.Node(l.FR).Ca[s];
    }
    return e.status;
}

// These exports have no work of their own; they reset the engine status to ok, which clears an
// earlier error.
int32_t LinkSimCheck5() { return Done(); }
int32_t LinkSimEnd5() { return Done(); }
int32_t LinkVSimCheck5() { return Done(); }
int32_t LinkVSimEnd5() { return Done(); }
int32_t PumpSimCheck5() { return Done(); }
int32_t PumpSimEnd5() { return Done(); }
int32_t chemLinkSimCheck5() { return Done(); }
int32_t chemLinkSimEnd5() { return Done(); }

// The link's id becomes both the return value and the engine status; the row is neither looked up
// nor changed.
int32_t JetPumpSimCheck5(BlockReal* link) { return TheEngine().status = Int(link[la::kId]); }
int32_t JetPumpSimEnd5(BlockReal* link) { return TheEngine().status = Int(link[la::kId]); }

namespace {
void ReadShaft(ShaftRow& sh, const BlockReal* a, bool readSpeed) {
    sh.link1 = Int(a[sa::kLink1]);
    sh.link2 = Int(a[sa::kLink2]);
    sh.J = a[sa::kInertia];
    // The speed is taken at registration and in steps that impose it; otherwise the row keeps the
    // speed it has.
    if (readSpeed) sh.SHSPEED = a[sa::kSpeedIn];
    sh.fractionNum = a[sa::kFractionNum];
    sh.SC6 = a[sa::kSC6];
    sh.SC7 = a[sa::kSC7];
    sh.SC8 = a[sa::kSC8];
    sh.SC9 = a[sa::kSC9];
    // The 0.0001 keeps SC6 = 0 from dividing by 0. With fractionNum 1, SC6 = 0.9999 gives 0.5,
    // while SC6 = 0 gives 5000, which is then held to 1.
    const double f = sh.fractionNum * 0.5 / (sh.SC6 + 0.0001);
    sh.SHF = f < 0 ? 0.0 : f > 1 ? 1.0 : f;
}
}  // namespace

int32_t InitSim_Shaft5(BlockReal* shaft) {
    EngineState& e = TheEngine();
    const int k = ++e.counters.shafts;
    if (!CheckTableIndex(k)) return 1;
    // Simulate_Shaft5 finds the row by this number. It is not written when the table is full, and
    // the return is 1 either way.
    shaft[sa::kNumber] = k;
    ReadShaft(e.shafts[k], shaft, true);
    return 1;
}

int32_t Simulate_Shaft5(BlockReal* shaft) {
    EngineState& e = TheEngine();
    const int k = Int(shaft[sa::kNumber]);
    if (!CheckTableIndex(k)) return 1;   // a shaft number outside the table changes nothing
    ShaftRow& sh = e.shafts[k];
    ReadShaft(sh, shaft, shaft[sa::kImposeSpeed] == 1.0);
    // Follows ReadShaft, so an imposed speed is handed back in the same call.
    shaft[sa::kSpeedOut] = sh.SHSPEED;
    shaft[sa::kPMPFAC] = e.links[k].PMPFAC;
    shaft[sa::kPower1] = sh.POW1;
    shaft[sa::kPower2] = sh.POW2;
    return 1;
}
