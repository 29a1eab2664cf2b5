// flonet/exports/Executive.cpp
// The executive block's exports: start of a run, topology, end of registration, one time
// step per call, end of a run, and the fluid choice.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "flonet/exports/Exports.h"
#include "flonet/fluids/PropertyPackage.h"
#include "flonet/output/OutputFiles.h"
#include "flonet/setup/NetworkSetup.h"
#include "flonet/solver/TimeStep.h"

using namespace flonet;

namespace {

int Int(double v) { return TruncateToInt(v); }
int HoldSpecies(int n) { return n >= 10 ? 9 : n < 0 ? 0 : n; }

// Indexes 6..12 read alike by every executive export.
void ReadBounds(RunSettings& s, const BlockReal* p) {
    s.DIFGLOB = p[6];
    s.PMIN = p[7];
    s.PMAX = p[8];
    s.HMIN = p[9];
    s.HMAX = p[10];
    s.GMAX = p[11];
    s.GLIMIT = Int(p[12]);
}

// A run setting the step cannot work with: a bound, the relaxation factor, the flow-limit
// factor or the time step that is not a finite number, a time step not above 0, or a lower
// bound above its upper bound. The setting is named in words and true returned when one is
// refused; DT is checked only when the export reads one (`readsDT`).
struct RunValues {
    const char* what;
    double WLIMFAC, LAG, PMIN, PMAX, HMIN, HMAX;
    bool readsDT;
    double DT;
};
bool RefuseRunValues(EngineState& e, const RunValues& v) {
    const auto refuse = [&](const std::string& why) {
        ReportProblem(e, std::string(v.what) + ": " + why + "; the run settings are not taken");
        e.status = kStatusRunRefused;
        return true;
    };
    struct Field { const char* name; double value; };
    const Field fields[] = {{"DT", v.readsDT ? v.DT : 1.0}, {"WLIMFAC", v.WLIMFAC}, {"LAG", v.LAG},
                            {"PMIN", v.PMIN}, {"PMAX", v.PMAX}, {"HMIN", v.HMIN}, {"HMAX", v.HMAX}};
    for (const Field& f : fields)
        if (!std::isfinite(f.value))
            return refuse(std::string("the run setting ") + f.name + " = " + std::to_string(f.value) +
                          " is not a finite number");
    if (v.readsDT && v.DT <= 0) return refuse("the time step DT = " + std::to_string(v.DT) + " is not above 0");
    if (v.PMIN > v.PMAX)
        return refuse("the pressure bounds PMIN = " + std::to_string(v.PMIN) + " and PMAX = " + std::to_string(v.PMAX) +
                      " leave no pressure between them");
    if (v.HMIN > v.HMAX)
        return refuse("the enthalpy bounds HMIN = " + std::to_string(v.HMIN) + " and HMAX = " + std::to_string(v.HMAX) +
                      " leave no enthalpy between them");
    return false;
}

// The fluid reference files, slot by slot.
constexpr const char* kReferenceFiles[] = {"WATER", "Co2", "Air", "Ammonia"};

// With the property package as the method, a fluid without reference data would leave
// every node at 0 K and every step failing: the run stops at its start instead, saying
// which file is missing. `slots` are the fluid slots the network needs.
bool FluidDataPresent(EngineState& e, const std::vector<int>& slots, const char* when) {
    if (e.settings.propertyMethod != kPackageMethod) return true;
    bool present = true;
    for (int slot : slots) {
        const std::string error = fluids::ReferenceFileError(slot);
        if (error.empty()) continue;
        ReportProblem(e, std::string(when) + ": the fluid-property package has no data for fluid slot " +
                             std::to_string(slot) + " (" + error + "); the run cannot go on");
        present = false;
    }
    if (!present) e.network.stoppedStatus = e.status = kStatusNoFluidData;
    return present;
}

// The fluid slots the registered nodes name, each once.
std::vector<int> NodeFluids(const EngineState& e) {
    std::vector<int> slots;
    for (int n = 1; n <= e.NodeCount(); ++n)
        if (std::find(slots.begin(), slots.end(), e.nodes[n].NFLUID) == slots.end()) slots.push_back(e.nodes[n].NFLUID);
    return slots;
}

}  // namespace

double version() { return 5.0371; }

int32_t FlonetObjects(BlockReal* a) {
    const EngineState& e = TheEngine();
    a[0] = e.counters.MSYSODES;
    a[1] = e.counters.MSYSLNKS;
    return 1;
}

int32_t ExecSimInit5(BlockReal* p) {
    EngineState& e = TheEngine();
    ClearEngineState(e);
    e.network.pendingPrintInterval = 1000;
    fluids::OpenErrorLog();
    for (int slot = 1; slot <= fluids::kFluidSlots; ++slot)
        fluids::READREF(fluids::ReferenceFilePath(kReferenceFiles[slot - 1]), slot);
    RunSettings& s = e.settings;
    const int method = s.propertyMethod;   // FluidSelect5's choice outlives the run start
    s = RunSettings{};
    s.propertyMethod = method;
    s.fluidSlot = 1;
    SetDefaultConstants(e);
    s.DT = p[2];
    s.TIME = p[3];
    s.DEBUGLEVEL = Int(p[4]);
    s.NSPEC = HoldSpecies(Int(p[5]));
    ReadBounds(s, p);
    for (int i = 0; i <= 12; ++i) e.network.runSettings[i] = p[i];
    FluidDataPresent(e, {s.fluidSlot}, "run start");
    return e.status;
}

int32_t ExecTopology5() {
    EngineState& e = TheEngine();
    e.status = kStatusOk;
    int32_t count = 0;
    for (int n = 1; n <= kLastTableIndex; ++n) {
        const NodeRow& node = e.nodes[n];
        for (int slot = 0; slot < 4; ++slot) {
            const int32_t id = Int(node.INLINK[slot]);
            if (!IsLinkId(id)) continue;
            const int j = LinkRowOfId(id);
            if (j == 0) continue;
            LinkRow& l = e.links[j];
            if (slot == 0 && l.toNodeId != 0) {
                e.status = StatusLinkConnectedTwice(id);
                e.counters.topologyConnections = -1;
                return e.status;
            }
            l.toNodeId = node.id;
            ++count;
        }
    }
    for (int j = 1; j <= kLastTableIndex; ++j) {
        const LinkRow& l = e.links[j];
        const int32_t from = Int(l.fromNodeId);
        if (!IsNodeId(from)) continue;
        if (const int n = NodeRowOfId(from); n != 0) {
            e.nodes[n].OUTLINK = l.id;
            ++count;
        }
    }
    e.counters.topologyConnections = count;
    return count;
}

int32_t ExecSimReady5(BlockReal* p) {
    EngineState& e = TheEngine();
    e.status = kStatusOk;
    if (RefuseRunValues(e, {"network set-up", p[0], p[3], p[7], p[8], p[9], p[10], false, 0.0})) return e.status;
    RunSettings& s = e.settings;
    s.WLIMFAC = p[0];
    s.IFRIC = Int(p[1]);
    s.MFLUX = Int(p[2]);
    s.LAG = p[3];
    s.NSPEC = HoldSpecies(Int(p[4]));
    ReadBounds(s, p);
    e.network.analyticLevelFlag = 0;   // no level models come through the block interface
    e.counters.MSYSODES = e.counters.boundaryNodesCounted + e.counters.interiorNodesCounted;
    if (!FluidDataPresent(e, NodeFluids(e), "network set-up")) return e.status;
    e.network.stoppedStatus = 0;
    ReadyNetwork(e);
    e.network.setUp = true;
    e.network.inputDeckPending = true;
    return e.status;
}

int32_t Exec5(BlockReal* p) {
    EngineState& e = TheEngine();
    e.status = kStatusOk;
    RunSettings& s = e.settings;
    NetworkSettings& net = e.network;
    if (net.stoppedStatus != 0) return e.status = net.stoppedStatus;
    if (!net.setUp) {
        ReportProblem(e, "time step: the network has not been set up (ExecSimReady5 comes first); the step is not taken");
        return e.status = kStatusRunRefused;
    }
    if (RefuseRunValues(e, {"time step", s.WLIMFAC, p[5], p[7], p[8], p[9], p[10], true, p[2]})) return e.status;
    for (int i = 0; i <= 16; ++i) net.runSettings[i] = p[i];
    s.DT = p[2];
    s.TIME = p[3];
    s.DEBUGLEVEL = Int(p[4]);
    s.LAG = p[5];
    ReadBounds(s, p);
    s.gasMixture.MIXF0 = p[15];
    s.gasMixture.MIXF1 = p[16];
    s.DMIN = Int(p[14]) >= 1 ? 0.025 : 0.0001;
    const int print = Int(p[13]);
    net.pendingPrintInterval = print > 1000000 ? 1000000 : print < 1 ? 1 : print;
    s.MSYSPRT = net.pendingPrintInterval;
    if (s.DEBUGLEVEL >= 6 && net.inputDeckPending) {
        WriteInputDeck(e);
        net.inputDeckPending = false;
    }
    if (!AdvanceTimeStep(e)) e.status = kStatusStepFailed;
    TheOutputFiles().Flush();
    return e.status;
}

int32_t EndExec5() {
    EngineState& e = TheEngine();
    e.status = kStatusOk;
    fluids::CloseErrorLog();
    TheOutputFiles().Flush();
    return kStatusOk;
}

int32_t FluidSelect5(BlockReal* a) {
    EngineState& e = TheEngine();
    e.status = kStatusOk;
    e.settings.fluidSlot = Int(a[0]);
    e.settings.propertyMethod = Int(a[1]);
    e.settings.lastSelectedFluid = 0;
    return kStatusOk;
}
