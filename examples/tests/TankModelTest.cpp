// examples/tests/TankModelTest.cpp
// The tank model made of the sample library's compiled block types, run end to end: its
// final values and report against the tank computed here; a block type rebuilt in the
// library taken up by name; blocks whose library is missing left unbound, never a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/run/RunWindowApplication.h"
#include "app/Program.h"
#include "devtools/compiler/Prototypes.h"
#include "model/libraries/LibraryDialogs.h"
#include "examples/SampleModels.h"
#include "framework/core/CList.h"
#include "model/blocks/BlockBinding.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/libraries/CLibrary.h"
#include "model/files/ModelFile.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/OpenLibraries.h"
#include "toolbox/files/Files.h"
#include "model/run/ReportTrace.h"
#include "model/run/ResolvedCalls.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocks/PlotterStore.h"
#include "plot/functions/PlotterFunctions.h"
#include "plot/model/CGrafData.h"
#include "plot/model/PlotStore.h"
#include "blockcall/GlobalsRecord.h"
#include "runtime/bindings/SlotBindings.h"
#include "machine/Machine.h"
#include "machine/RunUnit.h"
#include "blockcall/random/RandomDistributions.h"
#include "blockcall/random/RandomGenerator.h"
#include "shell/PreferenceGlobals.h"
#include "shell/ResourceSwap.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/memory/Memory.h"
#include "tools/vorlc/LibraryWriter.h"
#include "testsupport/TempPath.h"

namespace {

std::string gReportFile;
std::string gTraceFile;

// The sample library copied into a scratch folder, open, with the program's resources,
// the jump tables and the run-time error alert; a report file chosen without a dialog.
class TankModel : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        dialogs::ClearAlertLog();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);   // the run's status window
        library_ = folder_ + "/Sample.lik";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/Sample.lik", library_);
        ASSERT_NE(sample::OpenSampleLibrary(library_), nullptr);
        gReportFile = folder_ + "/Report.txt";
        gTraceFile = folder_ + "/Trace.txt";
        SetRunWindowApplication(reportDialog_);
        gReportClock = [] { return 3786912000u; };   // 1 January 2024, 00:00
        gReportTraceSettings = ReportTraceSettings{};
        gReportTraceSettings.reportOn = true;
    }
    void TearDown() override {
        DisposeModel();
        sample::CloseLibraries();
        stopLink = false;
        ResetRunWindowApplication();
        gReportClock = nullptr;
        testsupport::StopHeadlessDesktop();
        dialogs::ClearAlertLog();
        program_.reset();
    }
    // The model goes, and with it the active model, as a closing document forgets it: a
    // model read next calls block code, which must not find the disposed one.
    void DisposeModel() {
        if (ws_ != nullptr) ws_->Dispose();
        ws_ = nullptr;
        gActiveModelWorkSht = nullptr;
    }
    void Build(const sample::TankParameters& p = {}) {
        ws_ = sample::BuildTankModel(p);
        ASSERT_NE(ws_, nullptr);
        gActiveModelWorkSht = ws_;
    }
    double Shown(const char* label) { return sample::StaticReal(sample::FindBlock(ws_, label), sample::kShownValue); }
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every alert shown, by its text, for a failure message.
    static std::string Alerts() {
        std::string out;
        for (const dialogs::AlertShown& a : dialogs::AlertLog()) {
            out += "[alert " + std::to_string(a.alert.alertID);
            for (const dialogs::AlertItem& item : a.alert.items) out += " " + item.text;
            out += "]";
        }
        return out;
    }

    // The report and trace files chosen without a dialog.
    class ReportDialog : public RunWindowApplication {
    public:
        std::string ChooseReportFile(const char* prompt, const char*) override {
            return std::string(prompt).find("report") != std::string::npos ? gReportFile : gTraceFile;
        }
    } reportDialog_;
    std::unique_ptr<Program> program_;
    const testsupport::TempFolder temp_{"sample"};
    const std::string folder_ = temp_.Path();
    std::string library_;
    CWorkSht* ws_ = nullptr;
};

// The tank as the blocks define it, step by step: the inflow is the constant plus one
// uniform draw per step from the run's seed; at the start time the level is the initial
// level; at each later step the tank takes the step's inflow and gives the outflow asked
// for unless it would run dry, and what rises above the capacity spills. The drained
// volume integrates the outflow given: by Euler's rule the outflows of the steps after
// the first, by the trapezoid rule the mean of each such step's and the step before's.
struct TankExpected {
    double level = 0, drained = 0, alarm = 0, spilled = 0, cameIn = 0;
    std::vector<double> levels;   // at each step
};
TankExpected ComputeTank(const sample::TankParameters& p, const RunSetupValues& s) {
    runtime::SetRandomState(static_cast<uint32_t>(s.randomSeed));
    TankExpected e;
    double level = p.initialLevel, previous = 0.0;
    const double dt = s.deltaTime, demand = p.demandRate * p.demandFactor;
    const double capacity = p.capacity > 0 ? p.capacity : 1e300;
    for (int32_t step = 0; step < s.numSteps; ++step) {
        const double drawn = p.inflowBase + runtime::RandomCalculate(runtime::kUniform, p.randomMin, p.randomMax, 0.0);
        if (step > 0) {
            const double inflow = std::max(drawn, 0.0);
            double outflow = demand;
            if (outflow * dt > level + inflow * dt) outflow = level / dt + inflow;
            level += (inflow - outflow) * dt;
            if (level > capacity) {
                e.spilled += level - capacity;
                level = capacity;
            }
            e.cameIn += inflow * dt;
            e.drained += p.trapezoid ? (outflow + previous) * dt * 0.5 : outflow * dt;
            previous = outflow;
        }
        e.levels.push_back(level);
    }
    e.level = level;
    e.alarm = level > p.alarmLevel ? 1.0 : 0.0;
    return e;
}

// The report's lines after its header: each a name, a tab and a value.
std::map<std::string, double> ReportRows(const std::string& report, size_t from) {
    std::map<std::string, double> rows;
    std::istringstream lines(report.substr(from));
    for (std::string line; std::getline(lines, line);) {
        EXPECT_EQ(line.back(), '\r') << report;
        const size_t tab = line.find('\t');
        EXPECT_NE(tab, std::string::npos) << report;
        if (tab != std::string::npos) rows[line.substr(0, tab)] = std::strtod(line.c_str() + tab + 1, nullptr);
    }
    return rows;
}

TEST_F(TankModel, FinalValuesAndReportMatchTheTankComputedHere) {
    struct Case {
        const char* what;
        sample::TankParameters p;
    };
    sample::TankParameters rising, draining, trapezoid, spilling;
    draining.demandFactor = 6.0;   // asks 2.4 against 1.5 on average: the tank runs dry
    trapezoid.trapezoid = true;
    spilling.capacity = 15.0;      // rises past 15 and spills
    const Case cases[] = {{"rising, Euler's rule", rising},
                          {"running dry, Euler's rule", draining},
                          {"rising, trapezoid rule", trapezoid},
                          {"spilling, Euler's rule", spilling}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(c.p);
        RunSetupValues setup = sample::TankRunSetup();
        EXPECT_FALSE(RunSimulation(ws_, setup));
        EXPECT_EQ(gRunAlerts[0], 0);
        EXPECT_TRUE(dialogs::AlertLog().empty()) << Alerts();
        const TankExpected e = ComputeTank(c.p, setup);
        // Each step adds the same products in the same order: equal up to rounding.
        CBlock* tank = sample::FindBlock(ws_, sample::kTank);
        EXPECT_NEAR(sample::StaticReal(tank, sample::kTankLevel), e.level, 1e-9);
        EXPECT_NEAR(sample::StaticReal(tank, sample::kTankSpilled), e.spilled, 1e-9);
        EXPECT_NEAR(Shown(sample::kLevelDisplay), e.level, 1e-9);
        EXPECT_NEAR(Shown(sample::kDrainedDisplay), e.drained, 1e-9);
        EXPECT_EQ(Shown(sample::kAlarmDisplay), e.alarm);

        // The report: the run's header, then one line per display and two of the tank:
        // its name, a tab, the value with 12 significant digits.
        const std::string report = ReadAll(gReportFile);
        const std::string head = "Report - 1/1/2024 12:00:00 AM\r\nRun 0\r\r\n";
        ASSERT_EQ(report.substr(0, head.size()), head) << report;
        std::map<std::string, double> rows = ReportRows(report, head.size());
        const std::map<std::string, double> expected = {{"Level", e.level},         {"Drained", e.drained},
                                                        {"Alarm", e.alarm},         {"Tank level", e.level},
                                                        {"Tank spilled", e.spilled}};
        ASSERT_EQ(rows.size(), expected.size()) << report;
        for (const auto& [title, value] : expected) {
            SCOPED_TRACE(title);
            ASSERT_EQ(rows.count(title), 1u) << report;
            EXPECT_NEAR(rows[title], value, 1e-10 * (1 + std::fabs(value)));
        }
        // Volume is kept: the level the report gives is the initial level and what came in,
        // less what drained and what spilled, as the report gives them (by Euler's rule the
        // drained volume is the outflow given).
        if (!c.p.trapezoid)
            EXPECT_NEAR(rows["Level"], c.p.initialLevel + e.cameIn - rows["Drained"] - rows["Tank spilled"], 1e-9);
        DisposeModel();
    }
}

// A long run without a report, whose steps' calls a run of calls makes through the blocks'
// units made for runs (the tank's whole simulate handler among them: its tests of the
// inflows for no value and its gated animation), ends as the tank computed here does, and
// as the interpreter's run does, to the last bit, whether the tank rises, runs dry or spills.
TEST_F(TankModel, ALongRunThroughUnitsMadeForRunsEndsAsTheTankComputedHere) {
    gReportTraceSettings.reportOn = false;
    const bool runUnits = machine::gRunUnits;
    sample::TankParameters rising, draining, spilling;
    draining.demandFactor = 6.0;
    spilling.capacity = 15.0;
    for (const sample::TankParameters& p : {rising, draining, spilling}) {
        double ends[2][2] = {};
        for (const bool translated : {true, false}) {
            SCOPED_TRACE(translated ? "translated" : "interpreted");
            machine::gRunUnits = true;
            machine::Machine::Get().SetTranslating(translated);
            Build(p);
            RunSetupValues setup = sample::TankRunSetup();
            setup.numSteps = 1001;
            setup.endTime = setup.startTime + setup.deltaTime * (setup.numSteps - 1);
            EXPECT_FALSE(RunSimulation(ws_, setup));
            EXPECT_EQ(gRunAlerts[0], 0);
            const TankExpected e = ComputeTank(p, setup);
            CBlock* tank = sample::FindBlock(ws_, sample::kTank);
            ends[translated][0] = sample::StaticReal(tank, sample::kTankLevel);
            ends[translated][1] = sample::StaticReal(tank, sample::kTankSpilled);
            EXPECT_NEAR(ends[translated][0], e.level, 1e-9);
            EXPECT_NEAR(ends[translated][1], e.spilled, 1e-9);
            DisposeModel();
        }
        EXPECT_EQ(ends[1][0], ends[0][0]);
        EXPECT_EQ(ends[1][1], ends[0][1]);
    }
    machine::gRunUnits = runUnits;
    machine::Machine::Get().SetTranslating(true);
}

// With the report and the trace both on, every block is shown at each call only the file
// numbers it is marked for, and the numbers are given back after the call: the level's
// display, marked for the trace alone, writes the level of every step into the trace and
// no report line; every other block, marked for the report alone, writes no trace line.
// The same with every block call going CallMod's whole way.
TEST_F(TankModel, ATracedDisplayWritesTheLevelOfEveryStepBesideTheReport) {
    const Boolean resolved = gResolvedBlockCalls;
    for (const Boolean way : {Boolean{true}, Boolean{false}}) {
        SCOPED_TRACE(way ? "resolved calls" : "CallMod's way");
        gResolvedBlockCalls = way;
        Build();
        CBlock* level = sample::FindBlock(ws_, sample::kLevelDisplay);
        ASSERT_NE(level, nullptr);
        for (int32_t i = 1; i <= ws_->globalBlocks->GetNumItems(); ++i)
            if (auto* block = static_cast<CBlock*>(ws_->globalBlocks->NthItem(i))) block->SetReportOn(block != level);
        level->SetTraceOn(true);
        gReportTraceSettings.traceOn = true;
        RunSetupValues setup = sample::TankRunSetup();
        EXPECT_FALSE(RunSimulation(ws_, setup));
        EXPECT_EQ(gRunAlerts[0], 0);
        EXPECT_TRUE(dialogs::AlertLog().empty()) << Alerts();
        EXPECT_EQ(double{globals.SYSGLOBAL0_9[1]}, 0.0);   // given back after every call
        EXPECT_EQ(double{globals.SYSGLOBAL0_9[2]}, 0.0);
        const TankExpected e = ComputeTank(sample::TankParameters{}, setup);

        // The trace: one line "Level<tab>value" at each step, the rest its headers.
        const std::string trace = ReadAll(gTraceFile);
        std::vector<double> traced;
        std::istringstream lines(trace);
        for (std::string line; std::getline(lines, line);) {
            if (line.find('\t') == std::string::npos) continue;
            ASSERT_EQ(line.rfind("Level\t", 0), 0u) << line;
            traced.push_back(std::strtod(line.c_str() + 6, nullptr));
        }
        ASSERT_EQ(traced.size(), static_cast<size_t>(setup.numSteps)) << trace;
        for (size_t k = 0; k < traced.size(); ++k) EXPECT_NEAR(traced[k], e.levels[k], 1e-9) << "step " << k;

        const std::string report = ReadAll(gReportFile);
        const std::map<std::string, double> rows =
                ReportRows(report, report.find("Run 0\r\r\n") + std::string("Run 0\r\r\n").size());
        EXPECT_EQ(rows.count("Level"), 0u) << report;
        ASSERT_EQ(rows.count("Drained"), 1u) << report;
        EXPECT_NEAR(rows.at("Drained"), e.drained, 1e-10 * (1 + e.drained));
        DisposeModel();
    }
    gResolvedBlockCalls = resolved;
    gReportTraceSettings.traceOn = false;
}

// The plotter of the tank model holds the level at the end of every step, read in place
// from the plotter block's array; its last point is the level the report gives.
TEST_F(TankModel, ThePlotterHoldsTheLevelOfEveryStep) {
    Build();
    RunSetupValues setup = sample::TankRunSetup();
    EXPECT_FALSE(RunSimulation(ws_, setup));
    EXPECT_EQ(gRunAlerts[0], 0);
    EXPECT_TRUE(dialogs::AlertLog().empty()) << Alerts();
    const TankExpected e = ComputeTank(sample::TankParameters{}, setup);
    CBlock* plotter = sample::FindBlock(ws_, sample::kLevelPlot);
    ASSERT_NE(plotter, nullptr);
    ASSERT_TRUE(member(plotter->plotters[0], CGrafData));
    auto* plot = static_cast<CGrafData*>(plotter->plotters[0]);
    ASSERT_EQ(plot->signalCount, 4);
    EXPECT_EQ(plot->Signal(0)->pointCount, setup.numSteps);
    ASSERT_EQ(e.levels.size(), static_cast<size_t>(setup.numSteps));
    for (int32_t k = 0; k < setup.numSteps; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(plot->GetPt(0, k), e.levels[size_t(k)], 1e-9);
        EXPECT_EQ(plot->GetTimeValue(k), setup.startTime + k * setup.deltaTime);
    }
    EXPECT_NEAR(plot->GetSignalValue(0, setup.endTime), e.level, 1e-9);
    // The report's level line is the plot's last point.
    const std::string report = ReadAll(gReportFile);
    const size_t at = report.find("Level\t");
    ASSERT_NE(at, std::string::npos) << report;
    EXPECT_NEAR(std::strtod(report.c_str() + at + 6, nullptr), plot->GetPt(0, setup.numSteps - 1), 1e-9);
    // The vertical axis was scaled to the values at the end of the run.
    double lowest = 1e300, highest = -1e300;
    for (int32_t n = 0; n < 4; ++n)
        for (int32_t k = 0; k < setup.numSteps; ++k) {
            lowest = std::min(lowest, plot->GetPt(n, k));
            highest = std::max(highest, plot->GetPt(n, k));
        }
    EXPECT_EQ(plot->axes.yMin, lowest);
    EXPECT_EQ(plot->axes.yMax, highest);

    // Saved with the model and read back: the same plot model over the same points.
    const std::string saved = folder_ + "/Plotted.mok";
    ModelDocument doc;
    WriteModelFile(saved, ws_, doc);
    ModelDocument readDoc;
    CWorkSht* again = ReadModelFile(saved, &readDoc);
    ASSERT_NE(again, nullptr);
    CBlock* reread = sample::FindBlock(again, sample::kLevelPlot);
    ASSERT_NE(reread, nullptr);
    ASSERT_TRUE(member(reread->plotters[0], CGrafData));
    auto* back = static_cast<CGrafData*>(reread->plotters[0]);
    EXPECT_EQ(back->itsBlock, reread);
    EXPECT_EQ(back->signalCount, 4);
    EXPECT_EQ(back->axes.yMax, highest);
    for (int32_t k = 0; k < setup.numSteps; ++k) EXPECT_EQ(back->GetPt(0, k), plot->GetPt(0, k)) << k;
    again->Dispose();
}

// The Integrator's output is its initial value at the start time and, at each later step,
// the integral so far plus the step times the input present (Euler's rule) or the mean of
// that input and the one present at the step before (trapezoid rule): a constant 2 from
// time 0 to 10 in steps of 1 gives 0, 2, ..., 20 by either rule. The ramp t (itself an
// Euler Integrator of 1) run before the Integrator, as flow order runs it, gives the right
// sums by Euler's rule and the exact t^2/2 by the trapezoid rule; run after it, as left to
// right order runs an Integrator left of the ramp, each input is the step before's.
TEST_F(TankModel, TheIntegratorIsItsInitialValueAtTheStartTime) {
    gReportTraceSettings.reportOn = false;
    struct Case {
        const char* method;
        const char* input;      // a constant, or the integral of a constant (a ramp)
        int16_t order;          // 2 flow; 0 left to right with the Integrator left of the ramp
        double value;
        std::vector<double> want;   // at times 0 to 10
    };
    const Case cases[] = {
        {"Euler", "constant", 2, 2.0, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
        {"Trapezoid", "constant", 2, 2.0, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
        {"Euler", "constant", 0, 2.0, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}},
        {"Euler", "ramp", 2, 1.0, {0, 1, 3, 6, 10, 15, 21, 28, 36, 45, 55}},
        {"Trapezoid", "ramp", 2, 1.0, {0, 0.5, 2, 4.5, 8, 12.5, 18, 24.5, 32, 40.5, 50}},
        {"Euler", "ramp", 0, 1.0, {0, 0, 1, 3, 6, 10, 15, 21, 28, 36, 45}},
        {"Trapezoid", "ramp", 0, 1.0, {0, 0, 0.5, 2, 4.5, 8, 12.5, 18, 24.5, 32, 40.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.method << ", " << c.input << ", order " << c.order);
        ws_ = new CWorkSht;
        ws_->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        gActiveModelWorkSht = ws_;
        // Left to right: the Integrator (h 60) before the ramp (h 120).
        CBlock* source = sample::PlaceBlock(ws_, "Constant", Point{20, 20}, "Source");
        CBlock* integral = sample::PlaceBlock(ws_, "Integrator", Point{20, c.order == 0 ? int16_t(60) : int16_t(220)}, "Integral");
        CBlock* plotter = sample::PlaceBlock(ws_, "Plotter", Point{20, 420}, "Plot");
        ASSERT_TRUE(source && integral && plotter);
        sample::SetNumber(source, "ConstantValue", c.value);
        sample::SetNumber(integral, "InitialValue", 0.0);
        sample::SetChoice(integral, c.method, 1);
        CBlock* feed = source;
        if (std::string(c.input) == "ramp") {
            // t itself: the Euler integral of 1, which is t at time t.
            feed = sample::PlaceBlock(ws_, "Integrator", Point{20, 120}, "Ramp");
            ASSERT_NE(feed, nullptr);
            sample::SetNumber(feed, "InitialValue", 0.0);
            sample::SetChoice(feed, "Euler", 1);
            ASSERT_TRUE(sample::Connect(ws_, source, 0, feed, 0));
        }
        ASSERT_TRUE(sample::Connect(ws_, feed, feed == source ? 0 : 1, integral, 0));
        ASSERT_TRUE(sample::Connect(ws_, integral, 1, plotter, 0));
        ASSERT_TRUE(sample::Connect(ws_, feed, feed == source ? 0 : 1, plotter, 1));
        RunSetupValues setup;
        setup.startTime = 0.0;
        setup.endTime = 10.0;
        setup.deltaTime = 1.0;
        setup.numSteps = 11;
        setup.numSims = 1;
        setup.simOrder = c.order;
        EXPECT_FALSE(RunSimulation(ws_, setup));
        EXPECT_TRUE(dialogs::AlertLog().empty()) << Alerts();
        ASSERT_TRUE(member(plotter->plotters[0], CGrafData));
        auto* plot = static_cast<CGrafData*>(plotter->plotters[0]);
        ASSERT_EQ(plot->Signal(0)->pointCount, 11);
        for (int32_t k = 0; k <= 10; ++k) {
            EXPECT_EQ(plot->GetTimeValue(k), k);
            EXPECT_DOUBLE_EQ(plot->GetPt(0, k), c.want[size_t(k)]) << "at time " << k;
        }
        DisposeModel();
    }
}

TEST_F(TankModel, AConstantInflowFillsTheTankLinearly) {
    sample::TankParameters p;
    p.inflowBase = 2.0;
    p.randomMin = p.randomMax = 0.0;   // no random part
    p.capacity = 60.0;
    Build(p);
    RunSetupValues setup = sample::TankRunSetup();
    EXPECT_FALSE(RunSimulation(ws_, setup));
    // The start time and 100 steps of 0.5 at a net 0.8: 10 + 40, below the capacity;
    // nothing spilled.
    CBlock* tank = sample::FindBlock(ws_, sample::kTank);
    EXPECT_NEAR(sample::StaticReal(tank, sample::kTankLevel), 50.0, 1e-9);
    EXPECT_EQ(sample::StaticReal(tank, sample::kTankSpilled), 0.0);
    // Longer, the capacity is reached and the rest spills over.
    setup.numSteps = 201;
    EXPECT_FALSE(RunSimulation(ws_, setup));
    EXPECT_NEAR(sample::StaticReal(tank, sample::kTankLevel), 60.0, 1e-9);
    EXPECT_NEAR(sample::StaticReal(tank, sample::kTankSpilled), 10.0 + 0.8 * 0.5 * 200 - 60.0, 1e-9);
}

// A block put on the worksheet with its number fields left empty stops the run at its
// CHECKDATA with a message in words that names the block and the field, not with a run
// of blank values and no word.
TEST_F(TankModel, AnEmptyFieldOfANewBlockIsReportedInWords) {
    struct Case { const char* type; const char* words; };
    const Case cases[] = {
        {"Constant", "Constant: the constant value is empty"},
        {"Multiply", "Multiply: the gain is empty"},
        {"Integrator", "Integrator: the initial value is empty"},
        {"Decision", "Decision: the threshold is empty"},
        {"RandomInput", "Random input: an argument of the distribution is empty"},
        {"Tank", "Tank: the initial level is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Build();
        ASSERT_NE(sample::PlaceBlock(ws_, c.type, Point{300, 300}, "new"), nullptr);
        dialogs::ClearAlertLog();
        RunSetupValues setup = sample::TankRunSetup();
        EXPECT_TRUE(RunSimulation(ws_, setup)) << "the run stops";
        EXPECT_NE(Alerts().find(c.words), std::string::npos) << Alerts();
        DisposeModel();
    }
    // Filled in, the fields let the run go on: the sample model's own blocks say nothing.
    Build();
    dialogs::ClearAlertLog();
    RunSetupValues setup = sample::TankRunSetup();
    EXPECT_FALSE(RunSimulation(ws_, setup));
    EXPECT_EQ(Alerts(), "");
}

std::string ModelPath(const char* name) { return std::string(KORVAN_BUILD_DIR) + "/examples/models/" + name; }

// The model files written at build time run as the models built here do: one run, and
// three runs whose demand factor the sensitivity settings step through 2, 3 and 4.
TEST_F(TankModel, TheSampleModelFilesRunAsTheModelsBuiltHere) {
    struct Case {
        const char* file;
        int32_t runs;
    };
    for (const Case c : {Case{"Tank.mok", 1}, Case{"TankRuns.mok", sample::kTankRuns}}) {
        SCOPED_TRACE(c.file);
        ModelDocument doc;
        ws_ = ReadModelFile(ModelPath(c.file), &doc);
        ASSERT_NE(ws_, nullptr);
        gActiveModelWorkSht = ws_;
        EXPECT_TRUE(sample::UnboundBlocks(ws_).empty());
        RunSetupValues setup = sample::RunSetupOf(doc.doc);
        EXPECT_EQ(setup.numSims, c.runs);
        gReportTraceSettings = sample::ReportSettingsOf(doc.doc);
        ASSERT_TRUE(gReportTraceSettings.reportOn);
        EXPECT_FALSE(RunSimulation(ws_, setup));
        EXPECT_TRUE(dialogs::AlertLog().empty()) << Alerts();

        // One header group per run, the later ones after the separator, each with the
        // displays' lines of its run.
        const std::string report = ReadAll(gReportFile);
        const std::string separator = "\r\r" + std::string(64, '*') + "\r\r\r\n";
        size_t at = 0;
        for (int32_t run = 0; run < c.runs; ++run) {
            SCOPED_TRACE(run);
            if (run > 0) {
                ASSERT_EQ(report.compare(at, separator.size(), separator), 0) << report;
                at += separator.size();
            }
            const std::string head = "Report - 1/1/2024 12:00:00 AM\r\nRun " + std::to_string(run) + "\r\r\n";
            ASSERT_EQ(report.compare(at, head.size(), head), 0) << report;
            at += head.size();
            sample::TankParameters p;
            p.demandFactor = c.runs == 1 ? p.demandFactor : 2.0 + run;
            const TankExpected e = ComputeTank(p, setup);
            std::map<std::string, double> rows;
            for (int k = 0; k < 5; ++k) {
                const size_t end = report.find("\r\n", at);
                ASSERT_NE(end, std::string::npos) << report;
                const std::string line = report.substr(at, end - at);
                at = end + 2;
                rows[line.substr(0, line.find('\t'))] = std::strtod(line.c_str() + line.find('\t') + 1, nullptr);
            }
            EXPECT_NEAR(rows["Level"], e.level, 1e-10 * (1 + e.level));
            EXPECT_NEAR(rows["Drained"], e.drained, 1e-10 * (1 + e.drained));
            EXPECT_EQ(rows["Alarm"], e.alarm);
            EXPECT_NEAR(rows["Tank spilled"], e.spilled, 1e-10);
        }
        EXPECT_EQ(at, report.size());
        DisposeModel();
    }
}

// A model written with the sample library, read again after the library changed.
class TankModelFile : public TankModel {
protected:
    void WriteModel(const sample::TankParameters& p) {
        Build(p);
        ModelDocument doc;
        sample::StoreRunSetup(sample::TankRunSetup(), true, &doc.doc);
        model_ = folder_ + "/Tank.mok";
        WriteModelFile(model_, ws_, doc);
        DisposeModel();
        sample::CloseLibraries();
    }
    // Reads the model and runs it; false when the run ended by a failure.
    bool ReadAndRun() {
        ModelDocument doc;
        ws_ = ReadModelFile(model_, &doc);
        if (ws_ == nullptr) return false;
        gActiveModelWorkSht = ws_;
        RunSetupValues setup = sample::RunSetupOf(doc.doc);
        return !RunSimulation(ws_, setup);
    }
    std::string model_;
};

// A block type rebuilt in the library from changed source is what the model, bound by
// name when it is read, runs next.
TEST_F(TankModelFile, ABlockTypeRebuiltInTheLibraryIsTakenUpByName) {
    sample::TankParameters p;
    p.randomMin = p.randomMax = 0.0;
    p.demandFactor = 0.0;
    WriteModel(p);
    ASSERT_NE(sample::OpenSampleLibrary(library_), nullptr);
    ASSERT_TRUE(ReadAndRun());
    EXPECT_NEAR(Shown(sample::kLevelDisplay), 10.0 + 1.0 * 0.5 * 100, 1e-9);
    DisposeModel();
    sample::CloseLibraries();

    // The constant now puts out twice its value.
    vorlc::BlockTypeFiles files;
    files.libraryPath = library_;
    files.blockName = "Constant";
    files.source = "on initsim { ValueOut = 2 * ConstantValue; }\ron simulate { ValueOut = 2 * ConstantValue; }\r";
    files.connectors = {"ValueOut"};
    vorlc::DialogItem value;
    ASSERT_TRUE(vorlc::ParseDialogItem("number:ConstantValue:Constant value", value));
    files.items = {value};
    Handle saved = vorl::gPrototypeTable;
    vorl::gPrototypeTable = vorl::LoadPrototypeTable();
    EXPECT_EQ(vorlc::CompileIntoLibrary(files), "");
    DisposeHandle(vorl::gPrototypeTable);
    vorl::gPrototypeTable = saved;

    ASSERT_NE(sample::OpenSampleLibrary(library_), nullptr);
    ASSERT_TRUE(ReadAndRun());
    EXPECT_NEAR(Shown(sample::kLevelDisplay), 10.0 + 2.0 * 0.5 * 100, 1e-9);
}

// A model whose library is no longer where it was written asks for it; cancelled, its
// blocks stay unbound, are named, and the run stops with the alert for blocks without
// code; answered with the library's new place, the model runs.
TEST_F(TankModelFile, AMissingLibraryIsAskedForAndItsBlocksNamedWhenNotGiven) {
    WriteModel({});
    const std::string moved = folder_ + "/Moved.lik";
    std::filesystem::rename(library_, moved);
    static std::string answer;
    static int asked = 0;
    // The user answers the file dialog with `answer`, or cancels it when that is empty.
    class Answering : public LibraryDialogs {
    public:
        Boolean HasFileDialogs() override { return true; }
        Boolean ChooseLibraryFile(int16_t, ConstStr255Param, int16_t* vRefNum, int32_t* dirID, Str255 name) override {
            ++asked;
            FSSpec fsSpec;
            if (answer.empty() || PathToFSSpec(answer, &fsSpec) != noErr) return false;
            *vRefNum = fsSpec.vRefNum;
            *dirID = fsSpec.parID;
            std::memcpy(name, fsSpec.name, fsSpec.name[0] + 1u);
            return true;
        }
    };
    static Answering user;
    SetLibraryDialogs(user);
    // The program's own Libraries folder holds a Sample.lik too; searching would find it.
    struct NoSearch {
        Boolean saved = gAutoSearch;
        NoSearch() { gAutoSearch = false; }
        ~NoSearch() { gAutoSearch = saved; }
    } noSearch;
    gLibsHandler = new CLibsHandler;
    gLibsHandler->ILibsHandler();

    struct Case {
        const char* what;
        std::string answer;
    };
    for (const Case& c : {Case{"cancelled", ""}, Case{"answered", moved}}) {
        SCOPED_TRACE(c.what);
        answer = c.answer;
        asked = 0;
        stopLink = false;
        gRunAlerts[0] = 0;
        dialogs::ClearAlertLog();
        const bool ran = ReadAndRun();
        ASSERT_NE(ws_, nullptr);
        EXPECT_GE(asked, 1);
        const std::vector<std::string> unbound = sample::UnboundBlocks(ws_);
        if (c.answer.empty()) {
            ASSERT_EQ(unbound.size(), 13u);   // every block of the model
            EXPECT_EQ(unbound[0], "Inflow base (Constant)");
            EXPECT_FALSE(ran);
            EXPECT_EQ(gRunAlerts[0], kRunErrNoCode);
        } else {
            EXPECT_TRUE(unbound.empty());
            EXPECT_TRUE(ran);
            EXPECT_EQ(gRunAlerts[0], 0);
        }
        DisposeModel();
        while (gLibs != nullptr && gLibs->GetNumItems() > 0) {
            CObject* lib = gLibs->NthItem(1);
            gLibs->Remove(lib);
            lib->Dispose();
        }
    }
    ResetLibraryDialogs();
}

}  // namespace
