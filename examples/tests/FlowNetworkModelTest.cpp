// The sample library's tank network block runs the fluid-network engine of the
// Extensions folder through block code's DLL functions: a model of the block and a
// display runs, and every step agrees with the same network driven straight through the
// engine's exports.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Program.h"
#include "examples/SampleModels.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/run/RunWindowApplication.h"
#include "model/worksheet/CWorkSht.h"
#include "shell/dll/DLLs.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"

namespace {

constexpr double kTankPressure = 80.0, kOutletPressure = 20.0;

// The same network through the engine's exports, as the block drives it: the tank's
// pressure and the flow into the pipe node after `steps` steps of `dt`, each step advanced
// and then read back by the per-step calls.
struct Direct {
    double pressure = 0, flow = 0;
    bool ok = false;
};
Direct RunDirect(void* lib, int steps, double dt) {
    using ArrayFn = int32_t (*)(double*);
    using VoidFn = int32_t (*)();
    using NodeFn = int32_t (*)(double*, double, double, double*);
    using LinkFn = int32_t (*)(double*, double*, double, double, double, double);
    auto A = [&](const char* n) { return reinterpret_cast<ArrayFn>(dlsym(lib, n)); };
    auto V = [&](const char* n) { return reinterpret_cast<VoidFn>(dlsym(lib, n)); };
    const auto nodeInit = reinterpret_cast<NodeFn>(dlsym(lib, "NodeSimInit5"));
    const auto node5 = reinterpret_cast<NodeFn>(dlsym(lib, "Node5"));
    const auto link5 = reinterpret_cast<LinkFn>(dlsym(lib, "Link5"));
    Direct d;
    double node[3][90] = {}, aux[3][40] = {}, link[2][70] = {}, out[2] = {}, settings[17] = {};
    double selection[2] = {1, 1};
    settings[2] = dt; settings[7] = 1; settings[8] = 3000; settings[9] = 1; settings[10] = 1500; settings[11] = 0.99;
    if (A("FluidSelect5")(selection) != 1000 || A("ExecSimInit5")(settings) != 1000) return d;
    const double P[3] = {kTankPressure, 60, kOutletPressure}, Vol[3] = {50, 1, 1}, Area[3] = {5, 0.1, 1};
    for (int i = 0; i < 3; ++i) {
        node[i][5] = P[i]; node[i][6] = 600; node[i][4] = Vol[i]; node[i][3] = Area[i]; node[i][9] = i == 2;
        aux[i][0] = 1e6; aux[i][25] = 0.8;
        if (A("NodeSimCheck5")(node[i]) != 1000) return d;
    }
    for (int i = 0; i < 3; ++i)
        if (nodeInit(node[i], 0, 1, aux[i]) != 1000) return d;
    for (int j = 0; j < 2; ++j) {
        link[j][1] = node[j][0]; link[j][3] = 1; link[j][4] = 1; link[j][5] = 0.05; link[j][6] = 20;
        if (A("LinkSimInit5")(link[j]) != 1000) return d;
        node[j + 1][1] = link[j][0];
    }
    for (int j = 0; j < 2; ++j) A("LinkSimStart5")(link[j]);
    for (int i = 0; i < 3; ++i) A("NodeSimStart5")(node[i]);
    V("ExecTopology5")();
    auto perStep = [&] {
        for (int j = 0; j < 2; ++j) link5(link[j], out, 0, 0, 0, 1);
        for (int i = 0; i < 3; ++i) node5(node[i], 1, 1, aux[i]);
    };
    perStep();
    settings[0] = 1; settings[2] = 1; settings[3] = 1;
    if (A("ExecSimReady5")(settings) != 1000) return d;
    perStep();
    double elapsed = 0;
    for (int s = 0; s < steps; ++s) {
        elapsed += dt;
        double exec[17] = {0, 0, dt, elapsed, 0, 1, 0, 1, 3000, 1, 1500, 0.99, 0, 10, 0, 0.8, 0};
        if (A("Exec5")(exec) != 1000) return d;
        perStep();
    }
    d.pressure = node[0][5];
    d.flow = link[0][8];
    V("NodeSimEnd5")();
    V("LinkSimEnd5")();
    V("EndExec5")();
    d.ok = true;
    return d;
}

class FlowNetworkModel : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        dialogs::ClearAlertLog();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        const std::string library = folder_.Path() + "/Sample.lik";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/Sample.lik", library);
        ASSERT_NE(sample::OpenSampleLibrary(library), nullptr);
        SetRunWindowApplication(noReport_);
        // The engine writes its output files into the current folder.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_.Path());
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        if (ws_ != nullptr) ws_->Dispose();
        gActiveModelWorkSht = nullptr;
        sample::CloseLibraries();
        ResetRunWindowApplication();
        testsupport::StopHeadlessDesktop();
        dialogs::ClearAlertLog();
        program_.reset();
    }
    class NoReport : public RunWindowApplication {
    public:
        std::string ChooseReportFile(const char*, const char*) override { return ""; }
    } noReport_;
    std::unique_ptr<Program> program_;
    const testsupport::TempFolder folder_{"flownetwork"};
    std::filesystem::path previous_;
    CWorkSht* ws_ = nullptr;
};

TEST_F(FlowNetworkModel, TheTankDrainsAsTheEngineComputesIt) {
    ws_ = new CWorkSht;
    ws_->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    CBlock* network = sample::PlaceBlock(ws_, "FlowNetwork", Point{20, 20}, "Network");
    CBlock* shown = sample::PlaceBlock(ws_, "Display", Point{20, 120}, "Pressure shown");
    ASSERT_NE(network, nullptr);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(sample::SetNumber(network, "TankPressure", kTankPressure));
    ASSERT_TRUE(sample::SetNumber(network, "OutletPressure", kOutletPressure));
    ASSERT_TRUE(sample::Connect(ws_, network, 0, shown, 0));
    gActiveModelWorkSht = ws_;

    RunSetupValues setup;
    setup.startTime = 0.0;
    setup.endTime = 1.0;
    setup.deltaTime = 0.01;
    setup.numSteps = 100;
    setup.numSims = 1;
    EXPECT_FALSE(RunSimulation(ws_, setup));
    std::string alerts;
    for (const auto& a : dialogs::AlertLog())
        for (const auto& item : a.alert.items) alerts += item.text + " ";
    EXPECT_TRUE(dialogs::AlertLog().empty()) << alerts;

    const double steps = sample::StaticReal(network, "steps");
    const double pressure = sample::StaticReal(network, "pressure");
    const double flow = sample::StaticReal(network, "flow");
    ASSERT_GT(steps, 0) << "the block advanced the engine";
    EXPECT_EQ(steps, setup.numSteps - 1) << "one engine step per simulation step after the start time";
    EXPECT_LT(pressure, kTankPressure) << "the tank drains";
    EXPECT_GT(pressure, kOutletPressure);
    EXPECT_GT(flow, 0.0);
    EXPECT_EQ(sample::StaticReal(shown, sample::kShownValue), pressure) << "the display shows the tank's pressure";
    EXPECT_TRUE(std::filesystem::exists(folder_.Path() + "/FEM.OUT")) << "the engine wrote its results";

    // The same network driven straight through the engine's exports.
    void* lib = dlopen((program_->Folder() + "/Extensions/libflonet50.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    const Direct d = RunDirect(lib, static_cast<int>(steps), setup.deltaTime);
    dlclose(lib);
    ASSERT_TRUE(d.ok);
    EXPECT_DOUBLE_EQ(pressure, d.pressure);
    EXPECT_DOUBLE_EQ(flow, d.flow);
}

// The network of one block, its pressure and flow shown by displays marked for the report.
CWorkSht* BuildNetworkModel(double tankPressure, double outletPressure) {
    auto* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    CBlock* network = sample::PlaceBlock(ws, "FlowNetwork", Point{20, 20}, "Network");
    CBlock* pressure = sample::PlaceBlock(ws, "Display", Point{20, 120}, "Pressure");
    CBlock* flow = sample::PlaceBlock(ws, "Display", Point{80, 120}, "Flow");
    if (!(network && pressure && flow && sample::SetNumber(network, "TankPressure", tankPressure) &&
          sample::SetNumber(network, "OutletPressure", outletPressure) && sample::Connect(ws, network, 0, pressure, 0) &&
          sample::Connect(ws, network, 1, flow, 0))) {
        ws->Dispose();
        return nullptr;
    }
    pressure->SetReportOn(true);
    flow->SetReportOn(true);
    network->SetTraceOn(true);
    return ws;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A run's trace without its header (whose clock differs from run to run): the values of
// every step.
std::string TraceValues(const std::string& trace) {
    const size_t at = trace.find("Network pressure");
    return at == std::string::npos ? "" : trace.substr(at);
}

class FlowNetworkRuns : public FlowNetworkModel {
protected:
    // Runs a model of the block; the report and the trace of the run.
    std::pair<std::string, std::string> RunNetwork(double tankPressure, double outletPressure, int32_t steps = 100,
                                                   double deltaTime = 0.01) {
        if (ws_ != nullptr) {
            gActiveModelWorkSht = nullptr;   // the blocks placed next are not the last model's
            ws_->Dispose();
        }
        ws_ = BuildNetworkModel(tankPressure, outletPressure);
        EXPECT_NE(ws_, nullptr);
        if (ws_ == nullptr) return {};
        gActiveModelWorkSht = ws_;
        RunSetupValues setup;
        setup.endTime = 0.01 * (steps - 1);
        setup.deltaTime = deltaTime;
        setup.numSteps = steps;
        gReportTraceSettings = ReportTraceSettings{};
        gReportTraceSettings.reportOn = gReportTraceSettings.traceOn = true;
        files_.report = folder_.Path() + "/Report.txt";
        files_.trace = folder_.Path() + "/Trace.txt";
        std::filesystem::remove(files_.report);
        std::filesystem::remove(files_.trace);
        SetRunWindowApplication(files_);
        gReportClock = [] { return 3786912000u; };
        EXPECT_FALSE(RunSimulation(ws_, setup));
        gReportClock = nullptr;
        gReportTraceSettings = ReportTraceSettings{};
        return {ReadFile(files_.report), ReadFile(files_.trace)};
    }
    // The report first, then the trace.
    class Files : public RunWindowApplication {
    public:
        std::string ChooseReportFile(const char*, const char*) override { return asked++ % 2 == 0 ? report : trace; }
        std::string report, trace;
        int asked = 0;
    } files_;
};

// Every run starts from the block's initial state: a run after a run with other pressures,
// and the same run again, print the report and the trace of a first run, and the start
// time shows the initial state (the tank's pressure, no flow).
TEST_F(FlowNetworkRuns, IdenticalRunsPrintIdenticalReports) {
    const auto first = RunNetwork(kTankPressure, kOutletPressure);
    ASSERT_FALSE(first.first.empty());
    EXPECT_NE(first.first.find("Pressure\t"), std::string::npos) << first.first;
    const std::string values = TraceValues(first.second);
    ASSERT_EQ(values.rfind("Network pressure\t80.0000000000\r\nNetwork flow\t0.00000000000\r\n", 0), 0u) << first.second;
    RunNetwork(120.0, 40.0, 37);
    for (int again = 0; again < 2; ++again) {
        SCOPED_TRACE(again);
        const auto run = RunNetwork(kTankPressure, kOutletPressure);
        EXPECT_EQ(run.first, first.first);
        EXPECT_EQ(TraceValues(run.second), values);
    }
}

// Worked by hand: with the tank, the pipe node and the outlet all at 60 psia and one
// enthalpy, no force drives the water, so nothing flows and the tank's pressure stays 60
// at every step; with the outlet below the tank, the tank drains towards the outlet's
// pressure and the flow, from the tank, ends near none, overshooting by a little only.
TEST_F(FlowNetworkRuns, NothingFlowsBetweenEqualPressuresAndTheTankSettlesAtTheOutlets) {
    const auto still = RunNetwork(60.0, 60.0);
    std::istringstream lines(TraceValues(still.second));
    int values = 0;
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const double v = std::strtod(line.c_str() + tab + 1, nullptr);
        EXPECT_NEAR(v, line.rfind("Network pressure", 0) == 0 ? 60.0 : 0.0, 1e-9) << line;
        ++values;
    }
    EXPECT_EQ(values, 200);

    const auto draining = RunNetwork(kTankPressure, kOutletPressure, 3001);
    std::istringstream flows(TraceValues(draining.second));
    double lowest = 1e300, highest = -1e300, lowestPressure = 1e300;
    for (std::string line; std::getline(flows, line);) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const double v = std::strtod(line.c_str() + tab + 1, nullptr);
        if (line.rfind("Network flow", 0) == 0) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        } else {
            lowestPressure = std::min(lowestPressure, v);
        }
    }
    // The water in the links has inertia: near the end it overshoots a little and flows
    // back, by far less than it drained with.
    EXPECT_GT(highest, 10.0);
    EXPECT_GT(lowest, -0.01 * highest);
    EXPECT_GT(lowestPressure, kOutletPressure - 0.05);
    CBlock* network = sample::FindBlock(ws_, "Network");
    EXPECT_NEAR(sample::StaticReal(network, "pressure"), kOutletPressure, 0.5);
    EXPECT_NEAR(sample::StaticReal(network, "flow"), 0.0, 0.5);
}

// A time step the engine refuses (here the run's step of 0 s, as a stored model may carry)
// ends the steps at once with the engine's answer in words: the trace holds the start time
// and the heading of the step that ended, and the block keeps the state before it.
TEST_F(FlowNetworkRuns, AStepTheEngineRefusesEndsTheStepsInWords) {
    const auto run = RunNetwork(kTankPressure, kOutletPressure, 10, 0.0);
    std::string alerts;
    for (const auto& a : dialogs::AlertLog())
        for (const auto& item : a.alert.items) alerts += item.text + " ";
    EXPECT_NE(alerts.find("Tank network: the fluid-network engine failed a time step at time 0 (status -3200: the "
                          "run settings were refused). The run stops."),
              std::string::npos)
        << alerts;
    EXPECT_EQ(TraceValues(run.second),
              "Network pressure\t80.0000000000\r\nNetwork flow\t0.00000000000\r\n"
              "----------------------- Step 1  -----------------------\r\n");
    CBlock* network = sample::FindBlock(ws_, "Network");
    EXPECT_EQ(sample::StaticReal(network, "steps"), 0.0);
    EXPECT_EQ(sample::StaticReal(network, "pressure"), kTankPressure);
}

}  // namespace
