// The sample library's blocks in models of their own: the cooling loop through the
// Integrator against explicit Euler computed here, in flow and in left-to-right order, and
// with a surrounding temperature that changes with time against the recurrence of the
// order the model runs in; the trace and the report naming each block; the Lookup's rows
// and blanks; the random input's and the tank's checks of what they are given.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "blockcall/math/RealValues.h"
#include "examples/SampleModels.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/blocktypes/VocabTables.h"
#include "model/files/ModelFile.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/run/RunWindowApplication.h"
#include "model/worksheet/CWorkSht.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"

namespace {

std::string gRunFile;

// The sample library copied into a scratch folder and open, with the program's resources
// and the run-time error alert; the run's report or trace file chosen without a dialog.
class SampleBlocks : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        dialogs::ClearAlertLog();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        const std::string library = temp_.Path() + "/Sample.lik";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/Sample.lik", library);
        ASSERT_NE(sample::OpenSampleLibrary(library), nullptr);
        gRunFile = temp_.Path() + "/Run.txt";
        SetRunWindowApplication(fileDialog_);
        gReportTraceSettings = ReportTraceSettings{};
    }
    void TearDown() override {
        Dispose();
        gReportTraceSettings = ReportTraceSettings{};
        sample::CloseLibraries();
        ResetRunWindowApplication();
        testsupport::StopHeadlessDesktop();
        dialogs::ClearAlertLog();
        program_.reset();
    }
    void Dispose() {
        if (ws_ != nullptr) ws_->Dispose();
        ws_ = nullptr;
        gActiveModelWorkSht = nullptr;
        std::filesystem::remove(gRunFile);
    }
    void Take(CWorkSht* ws) {
        Dispose();
        ws_ = ws;
        ASSERT_NE(ws_, nullptr);
        gActiveModelWorkSht = ws_;
    }
    CWorkSht* NewSheet() {
        auto* ws = new CWorkSht;
        ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        return ws;
    }
    // Runs the model; false when the run stopped.
    bool Run(RunSetupValues setup) { return !RunSimulation(ws_, setup); }
    static std::string Alerts() {
        std::string out;
        for (const dialogs::AlertShown& a : dialogs::AlertLog())
            for (const dialogs::AlertItem& item : a.alert.items) out += item.text + " ";
        return out;
    }
    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The trace file's value lines by step: step 0 before the first step line, step k
    // after the k-th; each line a name, a tab and a value.
    static std::vector<std::map<std::string, double>> TraceSteps() {
        std::vector<std::map<std::string, double>> steps(1);
        std::istringstream lines(ReadAll(gRunFile));
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("-----", 0) == 0) steps.emplace_back();
            const size_t tab = line.find('\t');
            if (tab != std::string::npos) steps.back()[line.substr(0, tab)] = std::strtod(line.c_str() + tab + 1, nullptr);
        }
        return steps;
    }

    class FileDialog : public RunWindowApplication {
    public:
        std::string ChooseReportFile(const char*, const char*) override { return gRunFile; }
    } fileDialog_;
    std::unique_ptr<Program> program_;
    const testsupport::TempFolder temp_{"sampleblocks"};
    CWorkSht* ws_ = nullptr;
};

// Explicit Euler for dT/dt = k (Tenv(t) - T) with step 1, T at times 0 to `end`;
// `tenvAt(n)` is the surrounding temperature that the step to time n takes.
std::vector<double> Euler(const sample::Cooling& c, int end, const std::function<double(int)>& tenvAt) {
    std::vector<double> t = {c.initial};
    for (int n = 1; n <= end; ++n) t.push_back(t.back() + 1.0 * c.k * (tenvAt(n) - t.back()));
    return t;
}

// The cooling loop (Integrator, Add, Multiply and back) takes T from the step before:
// explicit Euler, in flow order and in left-to-right order with the Integrator left of the
// rest of its loop, where it used to lag a step (41.52 at time 10). The Decision (T below
// 60) says 1 from time 6 on, the first time Euler's T is below 60.
TEST_F(SampleBlocks, TheCoolingLoopIsExplicitEulerInEveryOrder) {
    const sample::Cooling c;
    const std::vector<double> euler = Euler(c, 30, [&](int) { return c.tenv; });
    ASSERT_NEAR(euler[10], 20.0 + 70.0 * std::pow(0.9, 10), 1e-12);   // 44.41
    for (const int16_t order : {int16_t(2), int16_t(0)}) {
        SCOPED_TRACE(order == 2 ? "flow order" : "left to right");
        Take(sample::BuildCoolingModel(c));
        sample::FindBlock(ws_, sample::kCoolingT)->SetTraceOn(true);
        sample::FindBlock(ws_, sample::kCoolingAlarm)->SetTraceOn(true);
        gReportTraceSettings.traceOn = true;
        ASSERT_TRUE(Run(sample::CoolingRunSetup(order))) << Alerts();
        const auto steps = TraceSteps();
        ASSERT_EQ(steps.size(), 31u);
        for (const int t : {0, 1, 10, 20, 30}) {
            SCOPED_TRACE(t);
            ASSERT_EQ(steps[size_t(t)].count(sample::kCoolingT), 1u);
            EXPECT_NEAR(steps[size_t(t)].at(sample::kCoolingT), euler[size_t(t)], 1e-9);
        }
        for (int t = 0; t <= 30; ++t) EXPECT_EQ(steps[size_t(t)].at(sample::kCoolingAlarm), t >= 6 ? 1.0 : 0.0) << t;
    }
}

// By the trapezoid rule the loop's T adds, at each step, the step times the mean of the
// input present now, k (Tenv - T) of the step before's T, and the input present at the
// step before (at the first step, the one present at the start time): the recurrence
// T[n] = T[n-1] + h/2 (f(T[n-1]) + f(T[n-2])), f(T[-1]) taken as f(T[0]).
TEST_F(SampleBlocks, TheTrapezoidRuleInTheLoopIsWhatItsHelpSays) {
    sample::Cooling c;
    c.trapezoid = true;
    auto f = [&](double t) { return c.k * (c.tenv - t); };
    std::vector<double> want = {c.initial};
    double before = f(c.initial);
    for (int n = 1; n <= 30; ++n) {
        const double now = f(want.back());
        want.push_back(want.back() + 0.5 * (now + before));
        before = now;
    }
    for (const int16_t order : {int16_t(2), int16_t(0)}) {
        SCOPED_TRACE(order == 2 ? "flow order" : "left to right");
        Take(sample::BuildCoolingModel(c));
        sample::FindBlock(ws_, sample::kCoolingT)->SetTraceOn(true);
        gReportTraceSettings.traceOn = true;
        ASSERT_TRUE(Run(sample::CoolingRunSetup(order))) << Alerts();
        const auto steps = TraceSteps();
        ASSERT_EQ(steps.size(), 31u);
        for (int t = 0; t <= 30; ++t) EXPECT_NEAR(steps[size_t(t)].at(sample::kCoolingT), want[size_t(t)], 1e-9) << t;
    }
}

// With Tenv from a stepped Lookup on time (20 before time 15, 10 from then on), T follows
// Euler's step with Tenv taken where the order puts the Lookup and the Add: at the step's
// own time when they run before the Integrator in the step, at the step before's when they
// run after it. Flow order runs the blocks that feed the Integrator before it.
TEST_F(SampleBlocks, ATemperatureThatChangesWithTimeEntersWhereTheOrderPutsIt) {
    sample::Cooling c;
    c.tenvSteps = true;
    auto tenv = [&](int time) { return time < c.tenvChangesAt ? c.tenv : c.laterTenv; };
    for (const int16_t order : {int16_t(2), int16_t(0)}) {
        SCOPED_TRACE(order == 2 ? "flow order" : "left to right");
        Take(sample::BuildCoolingModel(c));
        sample::FindBlock(ws_, sample::kCoolingT)->SetTraceOn(true);
        gReportTraceSettings.traceOn = true;
        ASSERT_TRUE(Run(sample::CoolingRunSetup(order))) << Alerts();
        auto at = [&](const char* label) { return sample::FindBlock(ws_, label)->simIndex; };
        const int32_t integrator = at(sample::kCoolingT);
        if (order == 2) EXPECT_LT(at(sample::kCoolingMultiply), integrator) << "what feeds the Integrator runs before it";
        // Tenv reaches the Integrator in the step it is looked up only when the time, the
        // Lookup, the Add and the Multiply all run before the Integrator, in that order.
        const bool sameStep = at(sample::kCoolingTime) < at(sample::kCoolingTenv) &&
                              at(sample::kCoolingTenv) < at(sample::kCoolingAdd) &&
                              at(sample::kCoolingAdd) < at(sample::kCoolingMultiply) &&
                              at(sample::kCoolingMultiply) < integrator;
        const std::vector<double> want = Euler(c, 30, [&](int n) { return tenv(sameStep ? n : n - 1); });
        const auto steps = TraceSteps();
        ASSERT_EQ(steps.size(), 31u);
        for (int t = 0; t <= 30; ++t) EXPECT_NEAR(steps[size_t(t)].at(sample::kCoolingT), want[size_t(t)], 1e-9) << t;
        // The step at time 15 tells the two apart.
        const std::vector<double> other = Euler(c, 30, [&](int n) { return tenv(sameStep ? n - 1 : n); });
        EXPECT_GT(std::fabs(want[15] - other[15]), 0.1);
    }
}

// The trace and the report name a block by its display title, else its label, else its
// block type and number; an unmarked block writes nothing.
TEST_F(SampleBlocks, TheReportAndTheTraceNameEveryBlock) {
    Take(NewSheet());
    CBlock* value = sample::PlaceBlock(ws_, "Constant", Point{20, 20}, "");
    CBlock* titled = sample::PlaceBlock(ws_, "Display", Point{20, 120}, "Labelled");
    CBlock* labelled = sample::PlaceBlock(ws_, "Display", Point{80, 120}, "Labelled");
    CBlock* bare = sample::PlaceBlock(ws_, "Display", Point{140, 120}, "");
    CBlock* quiet = sample::PlaceBlock(ws_, "Display", Point{200, 120}, "Quiet");
    ASSERT_TRUE(value && titled && labelled && bare && quiet);
    ASSERT_TRUE(sample::SetNumber(value, "ConstantValue", 7.5) && sample::SetText(titled, "Title", "Titled"));
    for (CBlock* b : {titled, labelled, bare, quiet}) ASSERT_TRUE(sample::Connect(ws_, value, 0, b, 0));
    for (CBlock* b : {titled, labelled, bare}) b->SetReportOn(true);
    RunSetupValues setup;
    setup.endTime = 2.0;
    setup.numSteps = 3;
    gReportTraceSettings.reportOn = true;
    ASSERT_TRUE(Run(setup)) << Alerts();
    const std::string report = ReadAll(gRunFile);
    const std::string bareName = "Display " + std::to_string(bare->globalIndex - 1);
    for (const std::string& name : {std::string("Titled"), std::string("Labelled"), bareName})
        EXPECT_NE(report.find("\r\n" + name + "\t7.50000000000\r\n"), std::string::npos) << name << " in\n" << report;
    EXPECT_EQ(report.find("\r\n\t"), std::string::npos) << "no line without a name:\n" << report;
    EXPECT_EQ(report.find("Quiet"), std::string::npos) << report;

    Dispose();
    Take(NewSheet());
    value = sample::PlaceBlock(ws_, "Constant", Point{20, 20}, "");
    bare = sample::PlaceBlock(ws_, "Display", Point{140, 120}, "");
    ASSERT_TRUE(value && bare && sample::SetNumber(value, "ConstantValue", 7.5) && sample::Connect(ws_, value, 0, bare, 0));
    value->SetTraceOn(true);
    gReportTraceSettings.reportOn = false;
    gReportTraceSettings.traceOn = true;
    ASSERT_TRUE(Run(setup)) << Alerts();
    const auto steps = TraceSteps();
    ASSERT_EQ(steps.size(), 3u);
    const std::string constantName = "Constant " + std::to_string(value->globalIndex - 1);
    for (const auto& step : steps) {
        ASSERT_EQ(step.size(), 1u) << "only the marked block";
        EXPECT_EQ(step.count(constantName), 1u);
        EXPECT_EQ(step.begin()->second, 7.5);
    }
}

// A Lookup fed by a Constant: stepped and linear, before the first row and after the last,
// across a blank middle row, and a blank input (the output of a Lookup without a filled
// row) giving a blank output.
TEST_F(SampleBlocks, TheLookupLeavesOutBlankRowsAndGivesBlankForBlank) {
    const double b = runtime::NoValue();
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> rows;
        int16_t interpolation;
        double input, want;
    };
    const Case cases[] = {
        {"stepped, between rows", {{0, 20}, {10, 10}, {20, 0}}, 1, 15, 10},
        {"linear, between rows", {{0, 20}, {10, 10}, {20, 0}}, 2, 15, 5},
        {"linear, on a row", {{0, 20}, {10, 10}, {20, 0}}, 2, 10, 10},
        {"before the first row", {{0, 20}, {10, 10}}, 2, -5, 20},
        {"after the last row", {{0, 20}, {10, 10}}, 2, 25, 10},
        {"linear across a blank middle row", {{0, 20}, {b, b}, {10, 10}}, 2, 5, 15},
        {"linear across a row without an output", {{0, 20}, {5, b}, {10, 10}}, 2, 7.5, 12.5},
        {"stepped across a blank middle row", {{0, 20}, {b, b}, {10, 10}}, 1, 5, 20},
        {"a first row left blank", {{b, b}, {0, 20}, {10, 10}}, 2, -1, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Take(NewSheet());
        CBlock* value = sample::PlaceBlock(ws_, "Constant", Point{20, 20}, "x");
        CBlock* lookup = sample::PlaceBlock(ws_, "Lookup", Point{20, 120}, "Table");
        CBlock* shown = sample::PlaceBlock(ws_, "Display", Point{20, 220}, "Shown");
        ASSERT_TRUE(value && lookup && shown);
        ASSERT_TRUE(sample::SetNumber(value, "ConstantValue", c.input) &&
                    sample::SetLookupTable(lookup, c.rows, c.interpolation) && sample::Connect(ws_, value, 0, lookup, 0) &&
                    sample::Connect(ws_, lookup, 1, shown, 0));
        ASSERT_TRUE(Run(RunSetupValues{})) << Alerts();
        EXPECT_DOUBLE_EQ(sample::StaticReal(shown, sample::kShownValue), c.want);
    }

    // A blank input: the first Lookup has no filled row and gives blank; the second gives
    // blank for it, not its first row's output.
    Take(NewSheet());
    CBlock* value = sample::PlaceBlock(ws_, "Constant", Point{20, 20}, "x");
    CBlock* empty = sample::PlaceBlock(ws_, "Lookup", Point{20, 120}, "Empty");
    CBlock* lookup = sample::PlaceBlock(ws_, "Lookup", Point{20, 220}, "Table");
    CBlock* shown = sample::PlaceBlock(ws_, "Display", Point{20, 320}, "Shown");
    ASSERT_TRUE(value && empty && lookup && shown);
    ASSERT_TRUE(sample::SetNumber(value, "ConstantValue", 1.0) && sample::SetLookupTable(empty, {}, 2) &&
                sample::SetLookupTable(lookup, {{0, 20}, {10, 10}}, 2) && sample::Connect(ws_, value, 0, empty, 0) &&
                sample::Connect(ws_, empty, 1, lookup, 0) && sample::Connect(ws_, lookup, 1, shown, 0));
    ASSERT_TRUE(Run(RunSetupValues{})) << Alerts();
    EXPECT_TRUE(std::isnan(sample::StaticReal(shown, sample::kShownValue)));
}

// A Lookup saved in a model made with the library as it was compiled before the labels of
// a dialog with tabs had item records (that library's Lookup alone) keeps every byte of
// its dialog values when the model is read with the library compiled now, and its code
// finds the table and the interpolation where they were: linear between (10, 10) and
// (20, 0), 15 gives 5.
TEST_F(SampleBlocks, ALookupSavedWithTheLibraryCompiledBeforeKeepsItsValues) {
    const std::string library = temp_.Path() + "/Sample.lik";
    const std::string model = temp_.Path() + "/Before.mok";
    const auto replace = std::filesystem::copy_options::overwrite_existing;
    sample::CloseLibraries();
    std::filesystem::copy_file(std::string(KORVAN_TEST_DATA_DIR) + "/LookupBefore.lik", library, replace);
    ASSERT_NE(sample::OpenSampleLibrary(library), nullptr);
    Take(NewSheet());
    CBlock* lookup = sample::PlaceBlock(ws_, "Lookup", Point{20, 120}, "Table");
    ASSERT_NE(lookup, nullptr);
    auto records = [](CBlock* b) {
        Handle msta = b->itsVocab->Res(kVocabMSTA);
        LoadResource(msta);
        return GetMstaNumItems(msta);
    };
    ASSERT_EQ(records(lookup), 4) << "OK, Cancel, the table and the popup; the label without a record";
    ASSERT_TRUE(sample::SetLookupTable(lookup, {{0, 20}, {10, 10}, {20, 0}}, 2));
    auto values = [](CBlock* b) {
        const Ptr at = b->BlockContext() + b->HeaderSize();
        return std::vector<unsigned char>(at, at + b->dialogSize);
    };
    const std::vector<unsigned char> saved = values(lookup);
    ModelDocument document;
    WriteModelFile(model, ws_, document);
    Dispose();
    sample::CloseLibraries();

    std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/Sample.lik", library, replace);
    ASSERT_NE(sample::OpenSampleLibrary(library), nullptr);
    ModelDocument read;
    Take(ReadModelFile(model, &read));
    lookup = sample::FindBlock(ws_, "Table");
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(records(lookup), 5) << "the label's record, after the others";
    EXPECT_EQ(values(lookup), saved);
    CBlock* value = sample::PlaceBlock(ws_, "Constant", Point{20, 20}, "x");
    CBlock* shown = sample::PlaceBlock(ws_, "Display", Point{20, 220}, "Shown");
    ASSERT_TRUE(value && shown);
    ASSERT_TRUE(sample::SetNumber(value, "ConstantValue", 15) && sample::Connect(ws_, value, 0, lookup, 0) &&
                sample::Connect(ws_, lookup, 1, shown, 0));
    ASSERT_TRUE(Run(RunSetupValues{})) << Alerts();
    EXPECT_DOUBLE_EQ(sample::StaticReal(shown, sample::kShownValue), 5.0);
}

// Arguments a distribution cannot take stop the run at its start with the run-time
// library's message (or the block's own, for a minimum above the maximum); good ones run.
TEST_F(SampleBlocks, TheRandomInputRefusesArgumentsItsDistributionCannotTake) {
    struct Case {
        const char* distribution;
        double first, second;
        const char* words;   // empty: the run goes on
    };
    const Case cases[] = {
        {"NormalDist", 10, -2, "second argument must be above 0"},
        {"NormalDist", 10, 0, "second argument must be above 0"},
        {"ExponentialDist", 0, 0, "first argument must be above 0"},
        {"ExponentialDist", -3, 0, "first argument must be above 0"},
        {"UniformDist", 5, 1, "the minimum lies above the maximum"},
        {"NormalDist", 10, 2, ""},
        {"UniformDist", 1, 1, ""},
        {"ExponentialDist", 3, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distribution << " " << c.first << ", " << c.second);
        Take(NewSheet());
        CBlock* random = sample::PlaceBlock(ws_, "RandomInput", Point{20, 20}, "Random");
        CBlock* shown = sample::PlaceBlock(ws_, "Display", Point{20, 120}, "Shown");
        ASSERT_TRUE(random && shown && sample::SetChoice(random, c.distribution, 1) &&
                    sample::SetNumber(random, "FirstArgument", c.first) &&
                    sample::SetNumber(random, "SecondArgument", c.second) && sample::Connect(ws_, random, 0, shown, 0));
        dialogs::ClearAlertLog();
        const bool ran = Run(RunSetupValues{});
        if (*c.words == '\0') {
            EXPECT_TRUE(ran) << Alerts();
            EXPECT_TRUE(dialogs::AlertLog().empty()) << Alerts();
        } else {
            EXPECT_FALSE(ran);
            EXPECT_NE(Alerts().find(c.words), std::string::npos) << Alerts();
        }
    }
}

// A negative inflow is no inflow: the tank only drains, never below empty, the outflow
// given is never negative, and the drained volume is what left it.
TEST_F(SampleBlocks, ATankTakesANegativeInflowAsNone) {
    sample::TankParameters p;
    p.inflowBase = -30.0;
    Take(sample::BuildTankModel(p));
    gReportTraceSettings.reportOn = true;
    ASSERT_TRUE(Run(sample::TankRunSetup())) << Alerts();
    CBlock* tank = sample::FindBlock(ws_, sample::kTank);
    // Nothing comes in; 1.2 asked for at steps of 0.5 empties the 10 in 17 steps.
    EXPECT_EQ(sample::StaticReal(tank, sample::kTankLevel), 0.0);
    EXPECT_NEAR(sample::StaticReal(sample::FindBlock(ws_, sample::kDrainedDisplay), sample::kShownValue), 10.0, 1e-9);
}

}  // namespace
