// Chains of gain-integrator stages of the sample library: the flow order gives Euler's
// result (each stage's output its integral up to the step's time) for any length and layout; the left-to-right order runs a stage that starts a
// new row before the stage that feeds it, which then reaches it a step late.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/ProgramSeams.h"
#include "blockcall/ErrorContext.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/math/Integration.h"
#include "blockcall/math/RealValues.h"
#include "devtools/compiler/Prototypes.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "dialogs/libraries/BlockTypeCompile.h"
#include "machine/HostCall.h"
#include "machine/KeptInPlace.h"
#include "machine/RunUnit.h"
#include "model/blocktypes/CVocab.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/OpenLibraries.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "examples/BlockValues.h"
#include "examples/SampleModels.h"
#include "machine/Machine.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/ResolvedBlockCall.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/BlockHeader.h"
#include "toolbox/memory/Arena.h"
#include "model/blocks/CBreakPointList.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/blocks/RunStop.h"
#include "model/blocks/SimulateFlag.h"
#include "model/run/ReportTrace.h"
#include "model/run/ContextOrder.h"
#include "model/run/ResolvedCalls.h"
#include "model/run/SimulateRun.h"
#include "model/run/RunLoop.h"
#include "model/run/RunWindowApplication.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "runtime/messages/ConnectorValues.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"

namespace {

constexpr int kPerRow = 51;

// The ways a step's SIMULATE calls go: the general path (CallMod for every block), the
// resolved calls through the stretch's loop alone, and the resolved calls through runs of
// host code made from them, handing back to the loop what they are not made for: each call
// with code of its own around a body the calls share, or whole in line (as a short step has
// it), or (as a large model's step has it) a record each, walked by a loop.
enum class CallPath { kGeneral, kLoop, kRun, kInline, kRecords };
constexpr CallPath kCallPaths[] = {CallPath::kRun, CallPath::kInline, CallPath::kRecords, CallPath::kLoop,
                                   CallPath::kGeneral};
const int32_t kCodeRunLongest = gCodeRunLongest;
const int32_t kInlineRunLongest = gInlineRunLongest;
bool ThroughARun(CallPath path) {
    return path == CallPath::kRun || path == CallPath::kInline || path == CallPath::kRecords;
}
void Take(CallPath path) {
    gResolvedBlockCalls = path != CallPath::kGeneral;
    gSimulateRuns = ThroughARun(path);
    gCodeRunLongest = path == CallPath::kRecords ? 0 : kCodeRunLongest;
    gInlineRunLongest = path == CallPath::kInline ? kInlineRunLongest : 0;
}
std::string Named(CallPath path) {
    return path == CallPath::kGeneral  ? "general"
           : path == CallPath::kLoop   ? "resolved, loop"
           : path == CallPath::kRun    ? "resolved, run"
           : path == CallPath::kInline ? "resolved, run in line"
                                       : "resolved, run of records";
}
constexpr int32_t kSteps = 4;

// The report and trace files chosen without a dialog: report.txt and trace.txt in `folder`.
class ReportFiles : public RunWindowApplication {
public:
    explicit ReportFiles(std::string folder) : folder_(std::move(folder)) {}
    std::string ChooseReportFile(const char* prompt, const char*) override {
        return folder_ + (std::string(prompt).find("report") != std::string::npos ? "/report.txt" : "/trace.txt");
    }

private:
    std::string folder_;
};
constexpr double kStep = 0.1;

class GainChainRunner : public testing::Test {
public:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        const std::string library = temp_.Path() + "/Sample.lik";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/Sample.lik", library);
        ASSERT_NE(sample::OpenSampleLibrary(library), nullptr);
        gReportTraceSettings = ReportTraceSettings{};
        // The poll's period grows with every quick poll of the process: each test begins
        // from the first period, so that where a poll falls does not hang on the tests before.
        ResetAbortPeriod();
    }
    void TearDown() override {
        if (ws_ != nullptr) ws_->Dispose();
        gActiveModelWorkSht = nullptr;
        gResolvedBlockCalls = true;
        gSimulateRuns = simulateRuns_;
        gCodeRunLongest = kCodeRunLongest;
        gInlineRunLongest = kInlineRunLongest;
        machine::gRunUnits = runUnits_;
        machine::Machine::Get().SetTranslating(true);
        sample::CloseLibraries();
        testsupport::StopHeadlessDesktop();
        program_.reset();
    }

    // The chain built and run; each stage's output after the run (the last stage has no
    // wire and is left out).
    std::vector<double> Run(const sample::GainChain& c, int16_t order) {
        if (!BuildAndRun(c, order)) return {};
        EXPECT_EQ(gRunAlerts[0], 0);
        return Outputs(c.stages - 1);
    }

    // The chain built and run in `order`; false, with a failure, where the chain is not
    // built or the run stops.
    bool BuildAndRun(const sample::GainChain& c, int16_t order, bool mayStop = false) {
        gActiveModelWorkSht = nullptr;   // no call reaches the model disposed here
        if (ws_ != nullptr) ws_->Dispose();
        ws_ = sample::BuildGainChain(c);
        if (ws_ == nullptr) {
            ADD_FAILURE() << "the chain is not built";
            return false;
        }
        gActiveModelWorkSht = ws_;
        return RunBuilt(order, mayStop);
    }

    // The chain built last run again in `order`.
    bool RunBuilt(int16_t order, bool mayStop = false) {
        RunSetupValues setup;
        setup.deltaTime = kStep;
        setup.numSteps = steps_;
        setup.endTime = kStep * (steps_ - 1);
        setup.randomSeed = 1;
        setup.simOrder = order;
        const Boolean stopped = RunSimulation(ws_, setup);
        if (!mayStop) {
            EXPECT_FALSE(stopped);
        }
        return true;
    }

    // The outputs of the first `stages` stages as the run left them.
    std::vector<double> Outputs(int stages) const {
        std::vector<double> out;
        for (int k = 1; k <= stages; ++k) {
            CBlock* stage = sample::FindBlock(ws_, sample::StageLabel(k).c_str());
            CNetList* net = stage != nullptr ? stage->GetNetList(1) : nullptr;
            double* v = net != nullptr ? ws_->ValueSlot(net->storageIndex) : nullptr;
            out.push_back(v != nullptr ? *v : -1.0);
        }
        return out;
    }

    CWorkSht* Worksheet() const { return ws_; }
    // The steps of the runs from here on (kSteps until set).
    void SetSteps(int32_t steps) { steps_ = steps; }
    // `change` made in the middle of a run of chain `c` (after `callsBefore` calls) on the
    // general path and on each way of runs: a run hands a call back for `why`, and every path
    // ends as the general path does (the same message where it stops, the same outputs and
    // the same last point the debugger recorded). `period`: the poll's period each run begins with.
    void ExpectHandedBackAsOnTheGeneralPath(const sample::GainChain& c, int32_t callsBefore, SimulateRun::HandBack why,
                                            const std::function<void()>& change, int32_t period);
    // The sample block types compiled with debugging, opened from a copy in the test's folder.
    bool OpenDebuggingSample() {
        sample::CloseLibraries();
        const std::string library = temp_.Path() + "/SampleDebugging.lik";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/SampleDebugging.lik", library);
        return sample::OpenSampleLibrary(library) != nullptr;
    }

protected:
    const Boolean simulateRuns_ = gSimulateRuns;
    const bool runUnits_ = machine::gRunUnits;
    std::unique_ptr<Program> program_;
    const testsupport::TempFolder temp_{"chain"};
    CWorkSht* ws_ = nullptr;
    int32_t steps_ = kSteps;
};
using GainChain = GainChainRunner;

// Euler's rule stage by stage: each Integrator puts out its initial value at the start
// time; at each later step it adds its input times the step and puts out the sum. In flow
// order a stage's input is the product of the stage before as that stage put it out in
// the same step; the stages in `late` take it as it was at the step before. `factor`
// multiplies a stage's product at a step (block code may change the gain block mid-run);
// a run stopped in the integration of stage `stopStage` at step `stopStep` leaves that
// stage's output and the later stages' as they were at the step before. The outputs of
// all stages.
std::vector<double> EulerOutputs(const sample::GainChain& c, const std::set<int>& late = {},
                                 const std::function<double(int32_t, int)>& factor = nullptr,
                                 int32_t stopStep = -1, int stopStage = 0) {
    std::vector<double> out(static_cast<size_t>(c.stages) + 1, c.initial), before;
    out[0] = c.input;
    for (int32_t step = 1; step < kSteps && step <= (stopStep < 0 ? kSteps : stopStep); ++step) {
        before = out;
        for (int k = 1; k <= c.stages; ++k) {
            if (step == stopStep && k >= stopStage) break;
            const double in = late.count(k) ? before[k - 1] : out[k - 1];
            out[k] += (factor ? factor(step, k) : 1.0) * in * c.input * c.gain * kStep;
        }
    }
    return {out.begin() + 1, out.end()};
}

// The same without the last stage, whose output has no wire.
std::vector<double> GainChainExpected(const sample::GainChain& c, const std::set<int>& late = {}) {
    const std::vector<double> all = EulerOutputs(c, late);
    return {all.begin(), all.end() - 1};
}

void ExpectSame(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t k = 0; k < got.size(); ++k)
        ASSERT_DOUBLE_EQ(got[k], want[k]) << what << ", stage " << k + 1;
}

TEST_F(GainChain, FlowOrderGivesEulersResultForAnyLengthAndLayout) {
    for (const int stages : {10, 51, 52, 100, 1000}) {
        for (const bool rightToLeft : {false, true}) {
            const sample::GainChain c{stages, kPerRow, rightToLeft, 1.0, 0.5, 1.0};
            ExpectSame(Run(c, 2), GainChainExpected(c),
                       std::to_string(stages) + (rightToLeft ? " stages right to left" : " stages left to right"));
        }
    }
}

// The left-to-right order sorts by the left edge, so the first stage of a row runs before
// the last stage of the row above it.
TEST_F(GainChain, LeftToRightOrderRunsAStageThatStartsARowAStepLate) {
    const sample::GainChain oneRow{51, kPerRow, false, 1.0, 0.5, 1.0};
    ExpectSame(Run(oneRow, 0), GainChainExpected(oneRow), "one row");
    const sample::GainChain wrapped{104, kPerRow, false, 1.0, 0.5, 1.0};
    const std::vector<double> got = Run(wrapped, 0);
    ExpectSame(got, GainChainExpected(wrapped, {52, 103}), "two rows");
    EXPECT_NE(got[51], GainChainExpected(wrapped)[51]);
}

// The resolved block calls, the general path, interpreted and translated code: one result,
// for a short step, for one long enough to fetch ahead and for one too long for a run with
// code of each call's own (its run one of records); their translated calls made by a run,
// which the poll's countdown shows handing calls back.
TEST_F(GainChain, EveryCallPathGivesTheSameResult) {
    struct Case {
        sample::GainChain chain;
        bool runMakesCalls;
    };
    for (const Case& k : {Case{{120, 40, true, 1.0, 0.5, 1.0}, true}, Case{{300, 50, true, 1.0, 0.5, 1.0}, true},
                          Case{{1100, 50, true, 1.0, 0.5, 1.0}, true}}) {
        const std::string stages = std::to_string(k.chain.stages) + " stages, ";
        const std::vector<double> want = GainChainExpected(k.chain);
        for (const CallPath path : kCallPaths)
            for (const bool translated : {true, false}) {
                Take(path);
                machine::Machine::Get().SetTranslating(translated);
                // The poll's period adapts to how long earlier runs took: a short one makes
                // the poll fall due inside this run whatever ran before it.
                gResetCmdAbortPeriod = globals.abortCountdown = 64;
                const int64_t polls = SimulateRun::HandedBack(SimulateRun::HandBack::kPollDue);
                const std::string what = stages + Named(path) + (translated ? ", translated" : ", interpreted");
                ExpectSame(Run(k.chain, 2), want, what);
                if (ThroughARun(path) && translated) {
                    EXPECT_EQ(SimulateRun::HandedBack(SimulateRun::HandBack::kPollDue) > polls, k.runMakesCalls) << what;
                }
            }
    }
}

// With the report and the trace on, every block is shown at each call only the file numbers
// it is marked for, on every path and in every form of run (in line, code, records), and with
// the displays' code compiled with debugging: of a constant's displays, those marked for the
// trace write a line at every step and the others none, the report holds one line for each
// marked for it, and the numbers are given back after every call. A run makes the plain
// calls, handing back those whose display writes.
TEST_F(GainChain, EveryCallPathShowsEachBlockTheReportAndTraceFileNumbersItIsMarkedFor) {
    ReportFiles files(temp_.Path());
    SetRunWindowApplication(files);
    gReportClock = [] { return 3786912000u; };   // 1 January 2024, 00:00
    const auto read = [this](const char* name) {
        std::ifstream in(temp_.Path() + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // The lines holding a tab: "Shown k<tab>value".
    const auto rows = [](const std::string& text) {
        std::vector<std::string> out;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.find('\t') != std::string::npos) out.push_back(line);
        return out;
    };
    struct Case {
        int displays;
        bool debugging;
    };
    // The debugging library last: it stays open.
    for (const Case& test : {Case{20, false}, Case{200, false}, Case{1100, false}, Case{200, true}}) {
        const int displays = test.displays;
        SCOPED_TRACE(testing::Message() << displays << " displays" << (test.debugging ? ", debugging" : ""));
        gActiveModelWorkSht = nullptr;
        if (test.debugging) {
            if (ws_ != nullptr) ws_->Dispose();
            ws_ = nullptr;
            ASSERT_TRUE(OpenDebuggingSample());
        }
        gActiveModelWorkSht = nullptr;
        if (ws_ != nullptr) ws_->Dispose();
        ws_ = new CWorkSht;
        ws_->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        CBlock* value = sample::PlaceBlock(ws_, "Constant", {10, 10}, "Value");
        ASSERT_NE(value, nullptr);
        ASSERT_TRUE(sample::SetNumber(value, "ConstantValue", 2.5));
        std::vector<std::string> traced, reported;
        for (int k = 1; k <= displays; ++k) {
            const std::string label = "Shown " + std::to_string(k);
            const Point at = {static_cast<int16_t>(60 + k % 40 * 30), static_cast<int16_t>(100 + k / 40 * 60)};
            CBlock* shown = sample::PlaceBlock(ws_, "Display", at, label.c_str());
            ASSERT_NE(shown, nullptr);
            ASSERT_TRUE(sample::Connect(ws_, value, 0, shown, 0));
            shown->SetReportOn(k % 2 == 0);
            shown->SetTraceOn(k % 3 == 0);
            if (k % 2 == 0) reported.push_back(label + "\t2.50000000000\r");
            if (k % 3 == 0) traced.push_back(label + "\t2.50000000000\r");
        }
        gActiveModelWorkSht = ws_;
        std::vector<std::string> everyStep;
        for (int32_t step = 0; step < kSteps; ++step) everyStep.insert(everyStep.end(), traced.begin(), traced.end());
        std::sort(reported.begin(), reported.end());
        for (const CallPath path : kCallPaths) {
            SCOPED_TRACE(Named(path));
            Take(path);
            gReportTraceSettings.reportOn = gReportTraceSettings.traceOn = true;
            // A display writing its line runs host code: a run hands its call back after the entry.
            const auto afterEntry = [] {
                return SimulateRun::HandedBack(SimulateRun::HandBack::kHostCode) +
                       SimulateRun::HandedBack(SimulateRun::HandBack::kUnusualEnd);
            };
            const int64_t handedBack = afterEntry();
            RunBuilt(kOrderFlow);
            EXPECT_EQ(gRunAlerts[0], 0);
            EXPECT_EQ(double{globals.SYSGLOBAL0_9[1]}, 0.0);
            EXPECT_EQ(double{globals.SYSGLOBAL0_9[2]}, 0.0);
            EXPECT_EQ(rows(read("trace.txt")), everyStep);
            std::vector<std::string> report = rows(read("report.txt"));
            std::sort(report.begin(), report.end());
            EXPECT_EQ(report, reported);
            if (ThroughARun(path) && !test.debugging) {
                EXPECT_GT(afterEntry(), handedBack);
            }
        }
    }
    gReportTraceSettings = ReportTraceSettings{};
    gReportClock = nullptr;
    ResetRunWindowApplication();
}


// A run's phase messages (check data, step size, init, final calculations, end) go to a
// plain library block the resolved way, as a step's do, and to any other through CallMod:
// a run of no steps, its phases alone, gives on both ways the same outputs (each
// Integrator's init sets its output), block-code instructions and poll countdown,
// interpreted as translated;
// and an Integrator whose check refuses its empty initial value stops the run at that block
// with the same alert, the blocks checked before it having set what their checks set.
TEST_F(GainChain, EveryCallPathSendsARunsPhaseMessagesAlike) {
    const sample::GainChain c{3, 0, false, 1.0, 0.5, 2.0};
    constexpr int kRefusing = 2;
    struct Outcome {
        std::vector<double> outputs;
        uint64_t instructions;
        uint32_t polls;
        // The calls counted down since the last poll: the period the poll loads hangs on the
        // time since the poll before, and so on the runs before.
        int32_t countedDown;
        int16_t alert;
        std::string stop;
        bool refusingSelected;
    };
    for (const bool refused : {false, true})
        for (const bool translated : {true, false}) {
            std::vector<Outcome> outcomes;
            for (const CallPath path : {CallPath::kGeneral, CallPath::kLoop, CallPath::kRun}) {
                Take(path);
                machine::Machine::Get().SetTranslating(translated);
                gActiveModelWorkSht = nullptr;   // no call reaches the model disposed here
                if (ws_ != nullptr) ws_->Dispose();
                ws_ = sample::BuildGainChain(c);
                ASSERT_NE(ws_, nullptr);
                gActiveModelWorkSht = ws_;
                CBlock* refusing = sample::FindBlock(ws_, sample::StageLabel(kRefusing).c_str());
                ASSERT_NE(refusing, nullptr);
                if (refused) {
                    ASSERT_TRUE(sample::SetNumber(refusing, "InitialValue", runtime::NoValue()));
                }
                ResetAbortPeriod();
                const uint32_t polls = gAbortPolls;
                const uint64_t before = machine::Machine::Get().InstructionCount();
                RunSetupValues setup;
                setup.deltaTime = kStep;
                setup.numSteps = 0;   // the phases alone
                setup.endTime = 0;
                setup.randomSeed = 1;
                setup.simOrder = 2;
                EXPECT_EQ(RunSimulation(ws_, setup), refused);
                outcomes.push_back({Outputs(c.stages), machine::Machine::Get().InstructionCount() - before,
                                    gAbortPolls - polls, gResetCmdAbortPeriod - globals.abortCountdown, gRunAlerts[0],
                                    RunStoppedBy(), refusing->selected != 0});
            }
            SCOPED_TRACE(std::string(refused ? "a check refuses" : "every check passes") +
                         (translated ? ", translated" : ", interpreted"));
            const Outcome& general = outcomes[0];
            EXPECT_EQ(general.refusingSelected, refused);
            if (!refused) {
                EXPECT_EQ(general.alert, 0);
                // The last stage's output has no wire.
                EXPECT_EQ(general.outputs, std::vector<double>({c.initial, c.initial, -1.0}));
            }
            EXPECT_GT(general.instructions, 0u);
            EXPECT_GT(general.countedDown, 0);
            for (size_t r = 1; r < outcomes.size(); ++r) {
                SCOPED_TRACE(testing::Message() << "way " << r);
                EXPECT_EQ(outcomes[r].outputs, general.outputs);
                EXPECT_EQ(outcomes[r].instructions, general.instructions);
                EXPECT_EQ(outcomes[r].polls, general.polls);
                EXPECT_EQ(outcomes[r].countedDown, general.countedDown);
                EXPECT_EQ(outcomes[r].alert, general.alert);
                EXPECT_EQ(outcomes[r].stop, general.stop);
                EXPECT_EQ(outcomes[r].refusingSelected, general.refusingSelected);
            }
        }
}

// A model changed between two runs, a stage added after the last (whose output then has a
// wire): the second run works out its calls afresh on every way and gives Euler's result
// for every stage, every way's bit for bit; large enough for the step to fetch ahead.
TEST_F(GainChain, EveryCallPathFollowsAModelChangedBetweenTwoRuns) {
    const sample::GainChain c{300, 50, true, 1.0, 0.5, 1.0};
    std::vector<double> first;
    for (const CallPath path : kCallPaths) {
        SCOPED_TRACE(Named(path));
        Take(path);
        ExpectSame(Run(c, 2), GainChainExpected(c), "before the change");
        CBlock* last = sample::FindBlock(ws_, sample::StageLabel(c.stages).c_str());
        CBlock* added = sample::PlaceBlock(ws_, "Integrator", Point{700, 200}, "Stage added");
        ASSERT_NE(last, nullptr);
        ASSERT_NE(added, nullptr);
        ASSERT_TRUE(sample::SetNumber(added, "InitialValue", 0.0) && sample::SetChoice(added, "Euler", 1) &&
                    sample::Connect(ws_, last, 1, added, 0));
        ASSERT_TRUE(RunBuilt(2));
        EXPECT_EQ(gRunAlerts[0], 0);
        const std::vector<double> got = Outputs(c.stages);
        ExpectSame(got, EulerOutputs(c), "after the change");
        if (first.empty()) first = got;
        EXPECT_EQ(got, first);
    }
}

// Runs made one after another of new chains of other lengths, the calls of each worked out
// over the storage the run before it left (a longer or a shorter run's): each gives Euler's
// result on every way through a run, with calls the run made among it.
TEST_F(GainChain, ARunAfterALongerOrAShorterOneGivesEulersResult) {
    for (const CallPath path : {CallPath::kRun, CallPath::kInline, CallPath::kRecords}) {
        Take(path);
        for (const int stages : {300, 120, 301, 60}) {
            const sample::GainChain c{stages, 50, true, 1.0, 0.5, 1.0};
            const std::string what = std::to_string(stages) + " stages, " + Named(path);
            gResetCmdAbortPeriod = globals.abortCountdown = 64;
            const int64_t polls = SimulateRun::HandedBack(SimulateRun::HandBack::kPollDue);
            ExpectSame(Run(c, 2), GainChainExpected(c), what);
            EXPECT_GT(SimulateRun::HandedBack(SimulateRun::HandBack::kPollDue), polls) << what;
        }
    }
}

// Run again once its code is translated, a model's run of calls makes every call itself:
// those the first step made outside the stretch (its first call, one after a poll) have
// their entries worked out as the calls are, and none is handed back for the loop to make.
TEST_F(GainChain, ARunAgainHandsNoCallOfTheFirstStepBack) {
    for (const auto& [path, stages] : {std::pair{CallPath::kRun, 120}, {CallPath::kInline, 10}, {CallPath::kRecords, 120}}) {
        Take(path);
        const sample::GainChain c{stages, 50, true, 1.0, 0.5, 1.0};
        const std::string what = std::to_string(stages) + " stages, " + Named(path);
        ASSERT_TRUE(BuildAndRun(c, 2)) << what;
        gResetCmdAbortPeriod = globals.abortCountdown = 64;
        const int64_t polls = SimulateRun::HandedBack(SimulateRun::HandBack::kPollDue);
        const int64_t loopCalls = SimulateRun::HandedBack(SimulateRun::HandBack::kLoopCall);
        ASSERT_TRUE(RunBuilt(2)) << what;
        ExpectSame(Outputs(stages - 1), GainChainExpected(c), what);
        EXPECT_GT(SimulateRun::HandedBack(SimulateRun::HandBack::kPollDue), polls) << what;
        EXPECT_EQ(SimulateRun::HandedBack(SimulateRun::HandBack::kLoopCall), loopCalls) << what;
    }
}

// Run again, a model's first step already goes through its run of calls (whose polls it
// hands to the loop), with the general path's results; run first, the step's own calls
// work out their entries, and the run waits for the next step.
TEST_F(GainChain, ARunAgainMakesItsFirstStepThroughItsRunOfCalls) {
    SetSteps(1);
    for (const auto& [path, stages] : {std::pair{CallPath::kRun, 120}, {CallPath::kInline, 12}, {CallPath::kRecords, 120}}) {
        const sample::GainChain c{stages, 50, true, 1.0, 0.5, 1.0};
        const std::string what = std::to_string(stages) + " stages, " + Named(path);
        Take(CallPath::kGeneral);
        const std::vector<double> want = Run(c, 2);
        Take(path);
        for (const bool again : {false, true}) {
            if (!again) ASSERT_TRUE(BuildAndRun(c, 2)) << what;
            gResetCmdAbortPeriod = globals.abortCountdown = 16;
            const int64_t polls = SimulateRun::HandedBack(SimulateRun::HandBack::kPollDue);
            if (again) ASSERT_TRUE(RunBuilt(2)) << what;
            ExpectSame(Outputs(stages - 1), want, what);
            EXPECT_EQ(SimulateRun::HandedBack(SimulateRun::HandBack::kPollDue) > polls, again) << what;
        }
    }
}

// A model whose step outgrows the caches has its blocks' contexts laid side by side in the
// step's order as a run begins, with the general path's results (which leaves them where
// they are) bit for bit; the next run finds them so and moves none.
TEST_F(GainChain, ALargeModelsContextsLieSideBySideInTheStepsOrder) {
    const sample::GainChain c{300, 50, true, 1.0, 0.5, 1.0};
    gResolvedBlockCalls = false;
    const std::vector<double> general = Run(c, 2);
    ExpectSame(general, GainChainExpected(c), "the general path");
    gResolvedBlockCalls = true;
    EXPECT_EQ(Run(c, 2), general);

    const auto contexts = [&] {
        std::vector<Ptr> in;
        CList* order = GetSimOrder(Worksheet(), 2);
        for (int32_t i = 1; order != nullptr && i <= order->GetNumItems(); ++i) {
            auto* obj = static_cast<CWorkShtObj*>(order->NthItem(i));
            if (obj != nullptr && obj->KorvanGetClassInfo() == &CBlock::classCBlock)
                in.push_back(static_cast<CBlock*>(obj)->BlockContext());
        }
        return in;
    };
    const std::vector<Ptr> laid = contexts();
    ASSERT_GE(laid.size(), static_cast<size_t>(kLargeStep));
    for (size_t k = 0; k < laid.size(); ++k) {
        // Block code finds its context where the header's first pair says.
        ASSERT_EQ(static_cast<uint32_t>(parm::Get32(laid[k], kData0Fixed)), arena::AddressOf(laid[k])) << k;
        if (k == 0) continue;
        const Ptr end = laid[k - 1] + GetHandleSize(RecoverHandle(laid[k - 1]));
        ASSERT_GE(laid[k] - end, 16) << "context " << k;   // the next one's header between
        ASSERT_LT(laid[k] - end, 48) << "context " << k;
    }
    ASSERT_TRUE(RunBuilt(2));
    EXPECT_EQ(Outputs(c.stages - 1), general);
    EXPECT_EQ(contexts(), laid);
}

// A run links every block's connectors to their values once its blocks are loaded: links
// left pointing elsewhere before the run (at a word of no connector) are the values' again
// in the run, on every call path.
TEST_F(GainChain, ARunLinksEveryBlocksConnectorsToTheirValuesAsItBegins) {
    const sample::GainChain c{20, 0, false, 1.0, 0.5, 1.0};
    auto* elsewhere = static_cast<double*>(arena::Allocate(sizeof(double), true));
    ASSERT_NE(elsewhere, nullptr);
    for (const CallPath path : kCallPaths) {
        SCOPED_TRACE(Named(path));
        Take(path);
        ASSERT_TRUE(BuildAndRun(c, 2));
        int unlinked = 0;
        CKorvanArray* blocks = Worksheet()->globalBlocks;
        for (int32_t i = 1; i <= blocks->GetNumItems(); ++i) {
            auto* obj = static_cast<CWorkShtObj*>(blocks->NthItem(i));
            if (obj == nullptr || obj->KorvanGetClassInfo() != &CBlock::classCBlock) continue;
            auto* block = static_cast<CBlock*>(obj);
            for (int con = 0; con < block->numCons && block->BlockContext() != nullptr; ++con, ++unlinked)
                parm::Put32(block->BlockContext(), kData0Fixed + 8 * block->numVars + 4 * con,
                            static_cast<int32_t>(arena::AddressOf(elsewhere)));
        }
        ASSERT_GT(unlinked, 2 * c.stages);
        ASSERT_TRUE(RunBuilt(2));
        ExpectSame(Outputs(c.stages - 1), GainChainExpected(c), "after the links were left elsewhere");
    }
    arena::Free(elsewhere);
}

// A context whose address may be kept where the move would not follow it (a DLL was given
// it) stays where it is while the others are laid in the step's order; the results stay the
// general path's.
TEST_F(GainChain, AContextKeptInPlaceStaysWhereItIsWhenTheOthersAreLaid) {
    const sample::GainChain c{300, 50, true, 1.0, 0.5, 1.0};
    gResolvedBlockCalls = false;
    const std::vector<double> general = Run(c, 2);
    ExpectSame(general, GainChainExpected(c), "the general path");
    CBlock* const kept = sample::FindBlock(Worksheet(), sample::StageLabel(150).c_str());
    CBlock* const other = sample::FindBlock(Worksheet(), sample::StageLabel(151).c_str());
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(other, nullptr);
    const Ptr keptAt = kept->BlockContext(), otherAt = other->BlockContext();
    machine::KeepInPlace(arena::AddressOf(keptAt));
    gResolvedBlockCalls = true;
    ASSERT_TRUE(RunBuilt(2));
    EXPECT_EQ(Outputs(c.stages - 1), general);
    EXPECT_EQ(kept->BlockContext(), keptAt);
    EXPECT_NE(other->BlockContext(), otherAt);
    machine::ForgetKeptInPlace(arena::AddressOf(keptAt));
}

// The stages compiled with debugging give the same on every call path: each block's code
// calls the debugger before its statements and around its calls, and no record is left.
TEST_F(GainChain, CodeCompiledWithDebuggingGivesTheSameResultOnEveryCallPath) {
    ASSERT_TRUE(OpenDebuggingSample());
    const sample::GainChain c{30, 10, true, 1.0, 0.5, 1.0};
    const std::vector<double> want = GainChainExpected(c);
    for (const CallPath path : kCallPaths)
        for (const bool translated : {true, false}) {
            const std::string what = Named(path) + (translated ? ", translated" : ", interpreted");
            Take(path);
            machine::Machine::Get().SetTranslating(translated);
            gDebuggerLastBlock = nullptr;
            ExpectSame(Run(c, 2), want, what);
            EXPECT_NE(gDebuggerLastBlock, nullptr) << what;
            EXPECT_EQ(ws_->blockCallStack->GetNumItems(), 0) << what;
            EXPECT_EQ(gDebuggerLastStackNumItems, kDebugRecordWords) << what << ": a block's frame record alone";
        }
}

// Euler's rule as the run-time library computes it, for the Integrator's code to call
// instead; at its `gCallsBefore`-th call it first changes the model.
std::function<void()> gChange;
int gCallsBefore = -1;
double ChangingEuler(KORVAN_ARRAY_PARAMS(state), double x, double h) {
    if (gCallsBefore >= 0 && gCallsBefore-- == 0) gChange();
    return runtime::integrateEuler(stateNumber, stateType, stateRowBytes, stateBytes, stateData, x, h);
}

// Block code's integrateEuler (slot 50) goes to ChangingEuler as host code; the target the
// slot had, for PutBackIntegration.
uint32_t RouteEulerToChangingEuler() {
    const uint32_t euler = SlotTarget(50);
    SetSlotTarget(50, machine::RegisterHostCall(machine::Native<&ChangingEuler>, "test integrateEuler"));
    return euler;
}

CVocab* BlockType(const char* name) {
    Str255 wanted;
    wanted[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(wanted + 1, name, wanted[0]);
    CVocab* vocab = nullptr;
    for (int32_t i = 1; gLibs != nullptr && i <= gLibs->GetNumItems(); ++i)
        if (static_cast<CLibrary*>(gLibs->NthItem(i))->FindModName(wanted, &vocab, 0)) return vocab;
    return nullptr;
}

// Block code changes the model in the middle of a step: the Integrator of stage 3 in the
// third step has the Multiply block type compiled again from a source that doubles its
// product, and places a new block. The Multiply blocks after it, in that step and every
// later one, run the new code; the placed block joins the model (the order of a run under
// way stays as it is).
void RunWithAModelChangedByBlockCode(GainChainRunner& fixture) {
    const int stages = 6, changeStage = 3, changeStep = 2;
    CVocab* multiply = BlockType("Multiply");
    ASSERT_NE(multiply, nullptr);
    Handle source = multiply->res[kVocabVORL];
    ASSERT_NE(source, nullptr);
    LoadResource(source);
    const std::string text(*source, static_cast<size_t>(GetHandleSize(source)));
    // The product of the simulate handler, the source's last.
    const std::string product = "FirstIn * SecondIn * factor";
    const size_t at = text.rfind(product);
    ASSERT_NE(at, std::string::npos);
    const std::string doubled = text.substr(0, at) + "2.0 * " + text.substr(at);

    const uint32_t euler = RouteEulerToChangingEuler();
    Handle savedPrototypes = vorl::gPrototypeTable;
    vorl::gPrototypeTable = vorl::LoadPrototypeTable();
    CBlock* placed = nullptr;
    gChange = [&] {
        SetHandleSize(source, static_cast<Size>(doubled.size()));
        std::memcpy(*source, doubled.data(), doubled.size());
        std::string why;
        EXPECT_TRUE(RecompileBlockType(multiply, false, &why)) << why;
        placed = sample::PlaceBlock(fixture.Worksheet(), "Constant", Point{400, 400}, "Placed");
    };
    gCallsBefore = changeStep * stages + changeStage - 1;
    const sample::GainChain c{stages, 0, false, 1.0, 0.5, 1.0};
    const std::vector<double> got = fixture.Run(c, 2);
    DisposeHandle(vorl::gPrototypeTable);
    vorl::gPrototypeTable = savedPrototypes;
    SetSlotTarget(50, euler);
    gChange = nullptr;
    EXPECT_EQ(gCallsBefore, -1);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->itsWorkSht, fixture.Worksheet());

    const std::vector<double> want = EulerOutputs(c, {}, [&](int32_t step, int k) {
        return step > changeStep || (step == changeStep && k > changeStage) ? 2.0 : 1.0;
    });
    ExpectSame(got, {want.begin(), want.end() - 1},
               !gResolvedBlockCalls ? "general"
               : !gSimulateRuns     ? "resolved, loop"
               : gCodeRunLongest == 0  ? "resolved, run of records"
               : gInlineRunLongest > 0 ? "resolved, run in line"
                                       : "resolved, run");
}

// (The change compiles the library's block type again: one run of it a test.)
TEST_F(GainChain, TheResolvedCallsFollowAModelChangedByBlockCode) {
    Take(CallPath::kRun);
    RunWithAModelChangedByBlockCode(*this);
}

TEST_F(GainChain, TheResolvedCallsThroughARunInLineFollowAModelChangedByBlockCode) {
    Take(CallPath::kInline);
    RunWithAModelChangedByBlockCode(*this);
}

TEST_F(GainChain, TheResolvedCallsThroughARunOfRecordsFollowAModelChangedByBlockCode) {
    Take(CallPath::kRecords);
    RunWithAModelChangedByBlockCode(*this);
}

TEST_F(GainChain, TheResolvedCallsThroughTheLoopAloneFollowAModelChangedByBlockCode) {
    Take(CallPath::kLoop);
    RunWithAModelChangedByBlockCode(*this);
}

TEST_F(GainChain, TheGeneralCallsFollowAModelChangedByBlockCode) {
    gResolvedBlockCalls = false;
    RunWithAModelChangedByBlockCode(*this);
}

// The same change made by a system function that translated code calls directly (as it
// calls the integration helpers), outside the machine's count of host functions run.
TEST_F(GainChain, TheResolvedCallsFollowAModelChangedByADirectlyCalledSystemFunction) {
    Take(CallPath::kRun);
    machine::BindDirect<&ChangingEuler>();
    RunWithAModelChangedByBlockCode(*this);
    machine::RegisterDirect(&machine::Native<&ChangingEuler>, nullptr);
}

TEST_F(GainChain, TheResolvedCallsThroughARunInLineFollowAModelChangedByADirectlyCalledSystemFunction) {
    Take(CallPath::kInline);
    machine::BindDirect<&ChangingEuler>();
    RunWithAModelChangedByBlockCode(*this);
    machine::RegisterDirect(&machine::Native<&ChangingEuler>, nullptr);
}

TEST_F(GainChain, TheResolvedCallsThroughARunOfRecordsFollowAModelChangedByADirectlyCalledSystemFunction) {
    Take(CallPath::kRecords);
    machine::BindDirect<&ChangingEuler>();
    RunWithAModelChangedByBlockCode(*this);
    machine::RegisterDirect(&machine::Native<&ChangingEuler>, nullptr);
}

TEST_F(GainChain, TheResolvedCallsThroughTheLoopAloneFollowAModelChangedByADirectlyCalledSystemFunction) {
    Take(CallPath::kLoop);
    machine::BindDirect<&ChangingEuler>();
    RunWithAModelChangedByBlockCode(*this);
    machine::RegisterDirect(&machine::Native<&ChangingEuler>, nullptr);
}

// The order being sent changed in the middle of a step (in stage 3's Integrator in the
// first step, whose calls are all worked out before the first is made, or in the third),
// as the worksheet tells of such a change: the step's later calls and every later step
// follow the order as it then stands, the same on every call path, whether the system
// function that makes the change runs as host code or translated code calls it directly
// (the calls between two host calls then go on without the checks between them).
TEST_F(GainChain, EveryCallPathFollowsAnOrderChangedDuringARun) {
    for (const int changeStep : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "in step " << changeStep + 1);
        const int stages = 6, changeStage = 3;
        const sample::GainChain c{stages, 0, false, 1.0, 0.5, 1.0};
        auto block = [](CWorkSht* ws, const std::string& label) { return sample::FindBlock(ws, label.c_str()); };
        struct Change {
            const char* what;
            std::function<void(CWorkSht*, CList*)> make;
        };
        const Change changes[] = {
            {"stage 4 taken out", [&](CWorkSht* ws, CList* order) { order->Remove(block(ws, sample::StageLabel(4))); }},
            {"stage 5 moved before stage 4",
             [&](CWorkSht* ws, CList* order) {
                 order->MoveToIndex(block(ws, sample::StageLabel(5)), order->FindIndex(block(ws, "Gain 4")));
             }},
            {"stage 2 in the order a second time, after stage 4",
             [&](CWorkSht* ws, CList* order) {
                 order->InsertAfter(block(ws, sample::StageLabel(2)), block(ws, sample::StageLabel(4)));
             }},
        };
        const uint32_t euler = RouteEulerToChangingEuler();
        const std::vector<double> unchanged = GainChainExpected(c);
        for (const Change& change : changes) {
            for (const bool direct : {false, true}) {
                if (direct) machine::BindDirect<&ChangingEuler>();
                std::vector<double> first;   // the general path's, translated
                for (const CallPath path : {CallPath::kGeneral, CallPath::kLoop, CallPath::kRun, CallPath::kInline, CallPath::kRecords})
                    for (const bool translated : {true, false}) {
                        const std::string what = std::string(change.what) + (direct ? ", called directly, " : ", ") +
                                                 Named(path) + (translated ? ", translated" : ", interpreted");
                        Take(path);
                        machine::Machine::Get().SetTranslating(translated);
                        bool made = false;
                        gChange = [&] {
                            CList* order = static_cast<CList*>(Worksheet()->simOrder);
                            ASSERT_NE(order, nullptr);
                            change.make(Worksheet(), order);
                            ChangedSimOrderOf(Worksheet());
                            made = true;
                        };
                        gCallsBefore = changeStep * stages + changeStage - 1;
                        const std::vector<double> got = Run(c, 2);
                        EXPECT_TRUE(made) << what;
                        if (first.empty()) {
                            first = got;
                            EXPECT_NE(got, unchanged) << what << ": the change shows in the outputs";
                        } else {
                            ExpectSame(got, first, what);
                        }
                    }
                if (direct) machine::RegisterDirect(&machine::Native<&ChangingEuler>, nullptr);
            }
        }
        SetSlotTarget(50, euler);
    }
    gChange = nullptr;
    gCallsBefore = -1;
}

// A run-time error raised by block code in the middle of a step (stage 4's Integrator in
// the third step) ends the run there, whichever way the step's calls go, and with the report
// on (every block marked for it) as with it off: the same message naming that block and
// time, the stages before it updated for the step and the ones after it not called, and the
// report's file number given back though the call did not end.
TEST_F(GainChain, AnErrorInTheMiddleOfAStepStopsAtTheSameBlockAndTime) {
    const int stages = 6, failStage = 4, failStep = 2;
    const sample::GainChain c{stages, 0, false, 1.0, 0.5, 1.0};
    const uint32_t euler = RouteEulerToChangingEuler();
    ReportFiles files(temp_.Path());
    SetRunWindowApplication(files);
    gChange = [] { machine::Machine::Get().Abandon(machine::kErrorNoNumber, "stopped by the test"); };
    struct StoppedRun { std::string message; std::vector<double> outputs; };
    std::vector<StoppedRun> runs;
    for (const bool report : {false, true})
        for (const CallPath path : kCallPaths) {
            for (const bool translated : {true, false}) {
                SCOPED_TRACE(testing::Message() << Named(path) << (translated ? ", translated" : ", interpreted")
                                                << (report ? ", the report on" : ""));
                Take(path);
                machine::Machine::Get().SetTranslating(translated);
                gCallsBefore = failStep * stages + failStage - 1;
                gActiveModelWorkSht = nullptr;
                if (ws_ != nullptr) ws_->Dispose();
                ws_ = sample::BuildGainChain(c);
                ASSERT_NE(ws_, nullptr);
                gActiveModelWorkSht = ws_;
                for (int32_t i = 1; i <= ws_->globalBlocks->GetNumItems(); ++i)
                    if (auto* block = static_cast<CBlock*>(ws_->globalBlocks->NthItem(i))) block->SetReportOn(report);
                gReportTraceSettings.reportOn = report;
                RunBuilt(2, true);
                runs.push_back({RunStoppedBy(), Outputs(stages)});
                EXPECT_EQ(double{globals.SYSGLOBAL0_9[1]}, 0.0);
            }
        }
    gReportTraceSettings = ReportTraceSettings{};
    ResetRunWindowApplication();
    SetSlotTarget(50, euler);
    gChange = nullptr;
    gCallsBefore = -1;

    const std::string& message = runs[0].message;
    EXPECT_NE(message.find("stopped by the test"), std::string::npos) << message;
    CBlock* failing = sample::FindBlock(ws_, sample::StageLabel(failStage).c_str());
    ASSERT_NE(failing, nullptr);
    Str255 index;
    failing->GetIndexString(index);
    const std::string named(reinterpret_cast<const char*>(index + 1), index[0]);
    EXPECT_NE(message.find(named + "Integrator, message SIMULATE"), std::string::npos) << message;
    EXPECT_NE(message.find("0.2"), std::string::npos) << message;
    // Euler's rule up to the failed step, the stages up to the failing one within it.
    const std::vector<double> want = EulerOutputs(c, {}, nullptr, failStep, failStage);
    for (size_t r = 0; r < runs.size(); ++r) {
        SCOPED_TRACE(testing::Message() << "path " << r);
        EXPECT_EQ(runs[r].message, message);
        // The last stage's output has no wire and is left out.
        ExpectSame({runs[r].outputs.begin(), runs[r].outputs.end() - 1}, {want.begin(), want.end() - 1}, "stopped run");
    }
}

// What block code switches on through a system function in the middle of a step takes
// effect at the next call, whichever way the step's calls go (the resolved ones made
// without the checks between calls while nothing host-side runs) and whether translated
// code calls the function through the machine or directly: a poll due (the countdown run
// out) is made before the next block's call, and the memory reserve taken stops the run at
// the next block with the same message.
Boolean gChainReserveUsed = false;
CAbortDialog* const gChainNoDialog = nullptr;
class ChainReserveApplication : public BlockCallApplication {
public:
    Boolean ReserveUsed() override { return gChainReserveUsed; }
};

// `application` made the block calls' own, its reserve word kept where the quiet stretches
// (and a run) look at it.
void TakeChainReserveApplication(ChainReserveApplication& application) {
    KeepBlockCallWords(application, {[] { return const_cast<const Boolean*>(&gChainReserveUsed); },
                                     [] { return &gChainNoDialog; }});
    SetBlockCallApplication(application);
}

// An application whose next poll, once asked, serves an event that asks the debugger to be
// quiet (as the menu command does): the poll looks at the memory reserve first.
bool gQuietInPoll = false;
class QuietingApplication : public ChainReserveApplication {
public:
    Boolean ReserveUsed() override {
        if (gQuietInPoll) {
            gQuietInPoll = false;
            gStopDebugging = 1;
        }
        return ChainReserveApplication::ReserveUsed();
    }
};

// The changing system function called by translated code directly, or as host code.
void CallChangingEulerDirectly(bool direct) {
    if (direct)
        machine::BindDirect<&ChangingEuler>();
    else
        machine::RegisterDirect(&machine::Native<&ChangingEuler>, nullptr);
}

// What the tests that change the model from the Integrator's system function leave behind,
// put back: the system function, the poll's period and the block-call application.
void PutBackIntegration(uint32_t euler, int32_t period) {
    machine::RegisterDirect(&machine::Native<&ChangingEuler>, nullptr);
    SetSlotTarget(50, euler);
    gChange = nullptr;
    gCallsBefore = -1;
    gChainReserveUsed = false;
    gResetCmdAbortPeriod = period;
    ResetBlockCallApplication();
}

TEST_F(GainChain, WhatBlockCodeSwitchesOnMidStepTakesEffectAtTheSameCallOnEveryPath) {
    const int stages = 6, changeStage = 4, changeStep = 2;
    const sample::GainChain c{stages, 0, false, 1.0, 0.5, 1.0};
    ChainReserveApplication application;
    TakeChainReserveApplication(application);
    ASSERT_EQ(BlockCallWords::Now().reserveUsed, &gChainReserveUsed);   // the quiet stretches' way
    const uint32_t euler = RouteEulerToChangingEuler();
    // The polls made so far, seen at each Integrator call.
    std::vector<uint32_t> polls;
    const int32_t period = gResetCmdAbortPeriod;
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a poll due",
         [] {
             globals.abortCountdown = 0;
             gResetCmdAbortPeriod = kMaxAbortPeriod;   // and no other poll in the run
         }},
        {"the memory reserve taken", [] { gChainReserveUsed = true; }},
    };
    for (const Case& test : cases)
    for (const bool direct : {false, true}) {
        CallChangingEulerDirectly(direct);
        struct Outcome {
            std::string message;
            std::vector<uint32_t> polls;
        };
        std::vector<Outcome> outcomes;
        for (const CallPath path : kCallPaths)
            for (const bool translated : {true, false}) {
                Take(path);
                machine::Machine::Get().SetTranslating(translated);
                gChainReserveUsed = false;
                polls.clear();
                gChange = [&] {
                    test.change();
                    // Every later Integrator call says how many polls were made since.
                    const uint32_t pollsThen = gAbortPolls;
                    gChange = [&, pollsThen] {
                        polls.push_back(gAbortPolls - pollsThen);
                        gCallsBefore = 0;
                    };
                    gCallsBefore = 0;
                };
                gCallsBefore = changeStep * stages + changeStage - 1;
                ASSERT_TRUE(BuildAndRun(c, 2, true));
                outcomes.push_back({RunStoppedBy(), polls});
            }
        SCOPED_TRACE(testing::Message() << test.what << (direct ? ", called directly" : ""));
        for (size_t r = 1; r < outcomes.size(); ++r) {
            EXPECT_EQ(outcomes[r].message, outcomes[0].message) << "path " << r;
            EXPECT_EQ(outcomes[r].polls, outcomes[0].polls) << "path " << r;
        }
        if (test.what == cases[0].what) {
            // Each Integrator after the change sees the one poll, made before the next call.
            EXPECT_EQ(outcomes[0].polls, std::vector<uint32_t>(8, 1));
            EXPECT_EQ(outcomes[0].message, "");
        } else {
            // Stopped at the next stage's gain block, in the same step.
            EXPECT_TRUE(outcomes[0].polls.empty());
            EXPECT_NE(outcomes[0].message.find("Multiply, message SIMULATE, at time 0.2"), std::string::npos)
                << outcomes[0].message;
        }
    }
    PutBackIntegration(euler, period);
}

// A long run whose steps follow one another in one quiet stretch where nothing between two
// steps runs host code (the status not due, no trace): what every Integrator call finds of
// the run's step and time and of the polls made, and the outputs, are the same on every
// call path, also where block code (through a system function called directly or as host
// code) moves the step, the time or the run's end, has a poll fall, in a step made in line
// or at the first call of the next, or clears a simulate flag in a step's last call.
TEST_F(GainChain, StepsMadeOneAfterAnotherSeeTheLoopsStepTimeAndPollsOnEveryPath) {
    const int stages = 6;
    const int32_t steps = 60, changeStep = 40;
    const sample::GainChain c{stages, 0, false, 1.0, 0.5, 1.0};
    SetSteps(steps);
    const uint32_t euler = RouteEulerToChangingEuler();
    const int32_t period = gResetCmdAbortPeriod;
    struct Case {
        const char* what;
        std::function<void()> change;
        int stage = 3;   // whose Integrator makes the change
    };
    const Case cases[] = {
        {"nothing changed", [] {}},
        {"the run ended early", [] { globals.NUMSTEPS = 45; }},
        {"the step moved back", [] { globals.CURRENTSTEP = 1; }},
        {"the time moved on and the step made longer",
         [] {
             globals.CURRENTTIME += 2.5;
             globals.DELTATIME = 0.25;
         }},
        {"a poll due", [] { globals.abortCountdown = 0; }},
        // Stages 4 to 6 are left in the step: the poll falls at the next step's first call.
        {"a poll due at the next step's first call", [] { globals.abortCountdown = 6; }},
        {"an earlier block's simulate flag cleared",
         [&] {
             CBlock* gain = sample::FindBlock(Worksheet(), "Gain 2");
             ASSERT_NE(gain, nullptr);
             SetSimulateFlag(*gain, 0);
         },
         stages},
    };
    struct Seen {
        int32_t step;
        double time;
        uint32_t polls;   // since the run began
        bool operator==(const Seen&) const = default;
    };
    for (const Case& test : cases)
        for (const bool direct : {false, true}) {
            SCOPED_TRACE(testing::Message() << test.what << (direct ? ", called directly" : ""));
            CallChangingEulerDirectly(direct);
            std::vector<Seen> first;
            std::vector<double> firstOutputs;
            for (const CallPath path : {CallPath::kGeneral, CallPath::kLoop, CallPath::kRun, CallPath::kInline, CallPath::kRecords})
                for (const bool translated : {true, false}) {
                    const std::string what = Named(path) + (translated ? ", translated" : ", interpreted");
                    Take(path);
                    machine::Machine::Get().SetTranslating(translated);
                    // The run's first poll falls where its first countdown runs out; after it
                    // the period, however the poll's timing changes it, outlasts the run.
                    gResetCmdAbortPeriod = kMaxAbortPeriod;
                    const uint32_t pollsBefore = gAbortPolls;
                    std::vector<Seen> seen;
                    int calls = 0;
                    gChange = [&] {
                        seen.push_back({globals.CURRENTSTEP, globals.CURRENTTIME, gAbortPolls - pollsBefore});
                        if (calls++ == changeStep * stages + test.stage - 1) test.change();
                        gCallsBefore = 0;
                    };
                    gCallsBefore = 0;
                    const int64_t inLine = ResolvedCalls::StepsInLine();
                    ASSERT_TRUE(BuildAndRun(c, 2));
                    EXPECT_EQ(gRunAlerts[0], 0) << what;
                    const std::vector<double> outputs = Outputs(stages);
                    // Steps go in line only through a run, and only while no host code runs.
                    if (ThroughARun(path) && translated && direct) {
                        EXPECT_GT(ResolvedCalls::StepsInLine() - inLine, 10) << what;
                    } else {
                        EXPECT_EQ(ResolvedCalls::StepsInLine(), inLine) << what;
                    }
                    if (first.empty()) {
                        first = seen;
                        firstOutputs = outputs;
                        EXPECT_GT(seen.size(), static_cast<size_t>(changeStep * stages + test.stage)) << what;
                        continue;
                    }
                    ASSERT_EQ(seen.size(), first.size()) << what;
                    for (size_t k = 0; k < seen.size(); ++k) {
                        ASSERT_TRUE(seen[k] == first[k])
                                << what << ", Integrator call " << k << ": step " << seen[k].step << ", time "
                                << seen[k].time << ", polls " << seen[k].polls << " (general: " << first[k].step
                                << ", " << first[k].time << ", " << first[k].polls << ")";
                    }
                    for (size_t k = 0; k < outputs.size(); ++k) {
                        EXPECT_EQ(std::memcmp(&outputs[k], &firstOutputs[k], sizeof(double)), 0)
                                << what << ", stage " << k + 1;
                    }
                }
        }
    PutBackIntegration(euler, period);
}

void GainChainRunner::ExpectHandedBackAsOnTheGeneralPath(const sample::GainChain& c, int32_t callsBefore,
                                                         SimulateRun::HandBack why, const std::function<void()>& change,
                                                         int32_t period) {
    struct Ended {
        std::string message;
        std::vector<double> outputs;
        int32_t lastLine;
    };
    std::vector<Ended> ended;
    for (const CallPath path : {CallPath::kGeneral, CallPath::kRun, CallPath::kInline, CallPath::kRecords}) {
        SCOPED_TRACE(Named(path));
        Take(path);
        gChainReserveUsed = false;
        gResetCmdAbortPeriod = period;
        gDebuggerLastLineNum = 0;
        gChange = change;
        gCallsBefore = callsBefore;
        const int64_t before = SimulateRun::HandedBack(why);
        ASSERT_TRUE(BuildAndRun(c, 2, true));
        EXPECT_EQ(gCallsBefore, -1) << "the change was made";
        if (ThroughARun(path)) {
            EXPECT_GT(SimulateRun::HandedBack(why), before) << "the run handed a call back for it";
        }
        ended.push_back({RunStoppedBy(), Outputs(c.stages), gDebuggerLastLineNum});
    }
    for (size_t k = 1; k < ended.size(); ++k) {
        EXPECT_EQ(ended[k].message, ended[0].message);
        ExpectSame(ended[k].outputs, ended[0].outputs, "the run's outputs against the general path's");
        EXPECT_EQ(ended[k].lastLine, ended[0].lastLine);
    }
}

// Each reason a run of a step's calls hands a call back to the stretch's loop, made to
// happen in the middle of a run (in stage 4's Integrator in the third step, through the
// system function it calls, as host code or called directly): the run hands a call back
// for that reason, and the run ends as the general path's does (the same outputs, and the
// same message where it stops). So too for code compiled with debugging.
TEST_F(GainChain, ACallThatARunHandsBackGoesOnAsOnTheGeneralPath) {
    using HandBack = SimulateRun::HandBack;
    // A handler's unit made for runs leaves a call of a system function it does not make in
    // place to the machine, the call ending another way before any of these: the handlers' own
    // units make the calls here, as they make them wherever a unit made for runs gives way
    // (TearDown puts the switch back).
    machine::gRunUnits = false;
    const int stages = 6, changeStage = 4, changeStep = 2;
    const sample::GainChain c{stages, 0, false, 1.0, 0.5, 1.0};
    ChainReserveApplication application;
    TakeChainReserveApplication(application);
    const uint32_t euler = RouteEulerToChangingEuler();
    const int32_t period = gResetCmdAbortPeriod;
    CVocab* multiply = BlockType("Multiply");
    ASSERT_NE(multiply, nullptr);
    struct Case {
        const char* what;
        bool direct;   // the function called directly, outside the machine's count of host code
        HandBack why;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a block placed", true, HandBack::kStateChanged,
         [&] { ASSERT_NE(sample::PlaceBlock(Worksheet(), "Constant", Point{400, 400}, "Placed"), nullptr); }},
        {"host code run", false, HandBack::kHostCode, [] {}},
        {"block code said changed", false, HandBack::kPlan,
         [&] {
             Handle code = multiply->Res(kVocabMCOD);
             ASSERT_NE(code, nullptr);
             machine::Machine::Get().CodeChanged(arena::AddressOf(*code), static_cast<uint32_t>(GetHandleSize(code)));
         }},
        // Outside the count of host code: the call that changed it ends another way, and the
        // run looks at the code again as it goes on.
        {"block code said changed, directly", true, HandBack::kUnusualEnd,
         [&] {
             Handle code = multiply->Res(kVocabMCOD);
             ASSERT_NE(code, nullptr);
             machine::Machine::Get().CodeChanged(arena::AddressOf(*code), static_cast<uint32_t>(GetHandleSize(code)));
         }},
        {"a poll due", true, HandBack::kPollDue,
         [] {
             globals.abortCountdown = 0;
             gResetCmdAbortPeriod = kMaxAbortPeriod;
         }},
        {"the memory reserve taken", true, HandBack::kReserveUsed, [] { gChainReserveUsed = true; }},
        {"an error raised", true, HandBack::kUnusualEnd,
         [] { machine::Machine::Get().Abandon(machine::kErrorNoNumber, "stopped by the test"); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        CallChangingEulerDirectly(test.direct);
        ExpectHandedBackAsOnTheGeneralPath(c, changeStep * stages + changeStage - 1, test.why, test.change, period);
    }
    // Code compiled with debugging, whose calls a run looks at the words only host code changes
    // with the debugger's facts: the same, and the same last point recorded.
    ASSERT_TRUE(OpenDebuggingSample());
    for (const Case& test : cases) {
        if (test.why != HandBack::kStateChanged && test.why != HandBack::kReserveUsed) continue;
        SCOPED_TRACE(std::string("debugged, ") + test.what);
        CallChangingEulerDirectly(test.direct);
        ExpectHandedBackAsOnTheGeneralPath(c, changeStep * stages + changeStage - 1, test.why, test.change, period);
        EXPECT_NE(gDebuggerLastLineNum, 0) << "the debugged code recorded its points";
    }
    PutBackIntegration(euler, period);
}

// A master pointer changed by host code in a step's last call (stage 6's Integrator in the
// third step), which moves nothing the calls read: the next step's run looks at the state
// again as it begins, whatever the last call left of the run's own checks, and hands its
// first call back for it; the outputs are the general path's.
TEST_F(GainChain, AStateChangedInAStepsLastCallIsSeenByTheNextStepsRun) {
    using HandBack = SimulateRun::HandBack;
    const int stages = 6, changeStep = 2;
    const sample::GainChain c{stages, 0, false, 1.0, 0.5, 1.0};
    const uint32_t euler = RouteEulerToChangingEuler();
    const int32_t period = gResetCmdAbortPeriod;
    std::vector<double> general;
    for (const CallPath path : {CallPath::kGeneral, CallPath::kRun, CallPath::kInline, CallPath::kRecords}) {
        SCOPED_TRACE(Named(path));
        Take(path);
        gChange = [] { DisposeHandle(NewHandle(16)); };
        gCallsBefore = changeStep * stages + stages - 1;
        const int64_t before = SimulateRun::HandedBack(HandBack::kStateChanged);
        const std::vector<double> outputs = Run(c, 2);
        EXPECT_EQ(gCallsBefore, -1) << "the change was made";
        if (ThroughARun(path)) {
            EXPECT_GT(SimulateRun::HandedBack(HandBack::kStateChanged), before) << "the next step's run saw it";
        }
        if (general.empty()) {
            general = outputs;
            ExpectSame(outputs, GainChainExpected(c), "nothing the calls read moved");
        } else {
            ExpectSame(outputs, general, "the run's outputs against the general path's");
        }
    }
    PutBackIntegration(euler, period);
}

// The stages compiled with debugging, and the debugger asked to be quiet in the middle of a
// step (from the system function stage 4's Integrator calls directly in the third step, no
// host code run): every call path gives the same outputs and leaves the same last point,
// none recorded after it; a run hands the debugged calls after it back to the loop, whose
// whole way finds the debugger quiet.
TEST_F(GainChain, DebuggedCodeOnEveryCallPathRecordsNoPointOnceTheDebuggerIsAskedToBeQuietMidStep) {
    ASSERT_TRUE(OpenDebuggingSample());
    const int stages = 6, changeStage = 4, changeStep = 2;
    const sample::GainChain c{stages, 0, false, 1.0, 0.5, 1.0};
    const uint32_t euler = RouteEulerToChangingEuler();
    machine::BindDirect<&ChangingEuler>();
    // Asked from the system function, a fast form that the machine does not count as host
    // code; and from an event served in the poll it makes due before the next call, which a
    // run hands back to the loop and goes on after.
    QuietingApplication application;
    TakeChainReserveApplication(application);
    events::UseFakeClock(TickCount());
    const int32_t period = gResetCmdAbortPeriod;
    // A run hands the next debugged call back for the debugger's facts after the system
    // function; a poll ends the stretch, and the next one keeps to its loop.
    struct Way {
        const char* what;
        std::function<void()> change;
        bool factsHandBack;
    };
    const Way ways[] = {
        {"from the system function", [] { gStopDebugging = 1; }, true},
        {"from an event served in a poll",
         [] {
             globals.abortCountdown = 0;
             gResetCmdAbortPeriod = kMaxAbortPeriod;   // and no other poll in the run
             events::AdvanceFakeClock(kPollTicks + 1);
             gQuietInPoll = true;
         },
         false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // The last point: the block's type and the line (each path builds the chain anew).
        struct Ended {
            std::vector<double> outputs;
            std::string lastType;
            int32_t lastLine;
        };
        std::vector<Ended> ended;
        for (const CallPath path : kCallPaths) {
            SCOPED_TRACE(Named(path));
            Take(path);
            gStopDebugging = 0;
            gDebuggerLastBlock = nullptr;
            gChange = way.change;
            gCallsBefore = changeStep * stages + changeStage - 1;
            const int64_t before = SimulateRun::HandedBack(SimulateRun::HandBack::kDebuggerFacts);
            ASSERT_TRUE(BuildAndRun(c, 2));
            EXPECT_FALSE(gQuietInPoll) << "the poll was made";
            EXPECT_EQ(gCallsBefore, -1) << "the change was made";
            if (ThroughARun(path) && way.factsHandBack) {
                EXPECT_GT(SimulateRun::HandedBack(SimulateRun::HandBack::kDebuggerFacts), before);
            }
            EXPECT_EQ(ws_->blockCallStack->GetNumItems(), 0);
            ASSERT_NE(gDebuggerLastBlock, nullptr);
            const unsigned char* type = gDebuggerLastBlock->itsVocab->vocabName;
            ended.push_back({Outputs(stages), std::string(reinterpret_cast<const char*>(type + 1), type[0]),
                             gDebuggerLastLineNum});
        }
        gStopDebugging = 0;
        ASSERT_EQ(ended.size(), std::size(kCallPaths));
        EXPECT_EQ(ended[0].lastType, "Integrator") << "the point the function was called from";
        for (size_t k = 1; k < ended.size(); ++k) {
            SCOPED_TRACE(Named(kCallPaths[k]));
            ExpectSame(ended[k].outputs, ended[0].outputs, "against the run's outputs");
            EXPECT_EQ(ended[k].lastType, ended[0].lastType);
            EXPECT_EQ(ended[k].lastLine, ended[0].lastLine);
        }
    }
    events::UseRealClock();
    gQuietInPoll = false;
    PutBackIntegration(euler, period);
}

// The stages compiled with debugging over a run long enough for its steps to follow one
// another in the same stretch, as plain code's do through a run: every call path gives the
// same outputs and leaves the same last point and an empty stack, with nothing changed, and
// with the debugger asked to be quiet in the middle of a later step (from the system function
// stage 4's Integrator calls directly, no host code run), where a run hands the next
// debugged call back for the debugger's facts.
TEST_F(GainChain, DebuggedStepsFollowInTheSameStretchThroughARunAsTheWholeWayGoes) {
    ASSERT_TRUE(OpenDebuggingSample());
    const int stages = 6, changeStage = 4, changeStep = 20;
    const sample::GainChain c{stages, 0, false, 1.0, 0.5, 1.0};
    SetSteps(40);
    const uint32_t euler = RouteEulerToChangingEuler();
    machine::BindDirect<&ChangingEuler>();
    const int32_t period = gResetCmdAbortPeriod;
    machine::Machine::Get().SetTranslating(true);
    for (const bool quieted : {false, true}) {
        SCOPED_TRACE(quieted ? "the debugger asked to be quiet" : "nothing changed");
        struct Ended {
            std::vector<double> outputs;
            std::string lastType;
            int32_t lastLine, count;
        };
        std::vector<Ended> ended;
        for (const CallPath path : kCallPaths) {
            SCOPED_TRACE(Named(path));
            Take(path);
            gStopDebugging = 0;
            gDebuggerLastBlock = nullptr;
            gChange = [] { gStopDebugging = 1; };
            gCallsBefore = quieted ? changeStep * stages + changeStage - 1 : -1;
            const int64_t inLine = ResolvedCalls::StepsInLine();
            const int64_t facts = SimulateRun::HandedBack(SimulateRun::HandBack::kDebuggerFacts);
            ASSERT_TRUE(BuildAndRun(c, 2));
            EXPECT_EQ(gRunAlerts[0], 0);
            if (ThroughARun(path)) {
                EXPECT_GT(ResolvedCalls::StepsInLine() - inLine, changeStep / 2);
                if (quieted) EXPECT_GT(SimulateRun::HandedBack(SimulateRun::HandBack::kDebuggerFacts), facts);
            } else {
                EXPECT_EQ(ResolvedCalls::StepsInLine(), inLine);
            }
            ASSERT_NE(gDebuggerLastBlock, nullptr);
            const unsigned char* type = gDebuggerLastBlock->itsVocab->vocabName;
            ended.push_back({Outputs(stages), std::string(reinterpret_cast<const char*>(type + 1), type[0]),
                             gDebuggerLastLineNum, ws_->blockCallStack->GetNumItems()});
        }
        gStopDebugging = 0;
        for (size_t k = 1; k < ended.size(); ++k) {
            SCOPED_TRACE(Named(kCallPaths[k]));
            ExpectSame(ended[k].outputs, ended[0].outputs, "against the run's outputs");
            EXPECT_EQ(ended[k].lastType, ended[0].lastType);
            EXPECT_EQ(ended[k].lastLine, ended[0].lastLine);
            EXPECT_EQ(ended[k].count, 0);
        }
        if (quieted) EXPECT_EQ(ended[0].lastType, "Integrator") << "the point the function was called from";
    }
    PutBackIntegration(euler, period);
}

// The stages compiled with debugging, with a breakpoint listed before the run that never
// stops (in the gain block's checkdata handler), and one set in the middle of a step (from
// the system function stage 4's Integrator calls directly in the third step, no host code
// run) on the simulate handler of the gain block of stage 5, called right after: every call
// path passes the new breakpoint from that call on, which a run without a display reports
// once at its end. A run makes the debugged calls with the first breakpoint listed, and
// hands back the call after the change.
TEST_F(GainChain, DebuggedCodeOnEveryCallPathStopsAtABreakpointSetMidStep) {
    ASSERT_TRUE(OpenDebuggingSample());
    constexpr int32_t kCheckdataLine = 19, kSimulateLine = 33;   // of the Multiply block type
    const int stages = 6, changeStage = 4, changeStep = 2;
    const sample::GainChain c{stages, 0, false, 1.0, 0.5, 1.0};
    const uint32_t euler = RouteEulerToChangingEuler();
    machine::BindDirect<&ChangingEuler>();
    const std::shared_ptr<CBreakPointList> breakpoints = NewModelBreakpoints();
    SetActiveModelBreakpoints(breakpoints);
    std::vector<std::string> reports;
    for (const CallPath path : kCallPaths) {
        SCOPED_TRACE(Named(path));
        Take(path);
        breakpoints->DisposeItems();
        gActiveModelWorkSht = nullptr;   // no call reaches the model disposed here
        if (ws_ != nullptr) ws_->Dispose();
        ws_ = sample::BuildGainChain(c);
        ASSERT_NE(ws_, nullptr);
        gActiveModelWorkSht = ws_;
        const int32_t gain = sample::FindBlock(ws_, ("Gain " + std::to_string(changeStage + 1)).c_str())->globalIndex;
        breakpoints->AppendBreakpoint(gain, kCheckdataLine, 0);
        gChange = [&] { breakpoints->AppendBreakpoint(gain, kSimulateLine, 0); };
        gCallsBefore = changeStep * stages + changeStage - 1;
        const int64_t before = SimulateRun::HandedBack(SimulateRun::HandBack::kDebuggerFacts);
        testing::internal::CaptureStderr();
        RunBuilt(2);
        reports.push_back(testing::internal::GetCapturedStderr());
        EXPECT_EQ(gCallsBefore, -1) << "the change was made";
        if (ThroughARun(path)) {
            EXPECT_GT(SimulateRun::HandedBack(SimulateRun::HandBack::kDebuggerFacts), before);
        }
        EXPECT_EQ(ws_->blockCallStack->GetNumItems(), 0);
    }
    SetActiveModelBreakpoints(nullptr);
    machine::RegisterDirect(&machine::Native<&ChangingEuler>, nullptr);
    SetSlotTarget(50, euler);
    gChange = nullptr;
    gCallsBefore = -1;
    ASSERT_EQ(reports.size(), std::size(kCallPaths));
    // Passed in the step of the change and the one after it.
    EXPECT_NE(reports.back().find("\"Multiply\":33: block"), std::string::npos) << reports.back();
    EXPECT_NE(reports.back().find("2 times, first at time 0.2;"), std::string::npos) << reports.back();
    for (size_t k = 0; k + 1 < reports.size(); ++k) {
        SCOPED_TRACE(Named(kCallPaths[k]));
        EXPECT_EQ(reports[k], reports.back()) << "against the general path's report";
    }
}

// A block type compiled again in place, once to other code and once back, runs the code
// of each compile in the next run, interpreted and translated: the compile overwrites
// the code where the machine decoded the code before.
TEST_F(GainChain, ABlockTypeCompiledToOtherCodeAndBackRunsEachInTurn) {
    CVocab* multiply = BlockType("Multiply");
    ASSERT_NE(multiply, nullptr);
    Handle source = multiply->res[kVocabVORL];
    ASSERT_NE(source, nullptr);
    LoadResource(source);
    const std::string first(*source, static_cast<size_t>(GetHandleSize(source)));
    const size_t at = first.rfind("FirstIn * SecondIn * factor");   // the simulate handler's
    ASSERT_NE(at, std::string::npos);
    const std::string doubled = first.substr(0, at) + "2.0 * " + first.substr(at);
    auto compile = [&](const std::string& text) {
        SetHandleSize(source, static_cast<Size>(text.size()));
        std::memcpy(*source, text.data(), text.size());
        std::string why;
        EXPECT_TRUE(RecompileBlockType(multiply, false, &why)) << why;
    };
    const sample::GainChain c{6, 0, false, 1.0, 0.5, 1.0};
    const sample::GainChain twice{6, 0, false, 1.0, 1.0, 1.0};   // the gain doubled instead
    for (const bool translated : {true, false}) {
        machine::Machine::Get().SetTranslating(translated);
        const std::string how = translated ? "translated" : "interpreted";
        ExpectSame(Run(c, 2), GainChainExpected(c), how + ", first code");
        compile(doubled);
        ExpectSame(Run(c, 2), GainChainExpected(twice), how + ", other code");
        compile(first);
        ExpectSame(Run(c, 2), GainChainExpected(c), how + ", first code again");
    }
    // And after a run in which block code compiled it.
    RunWithAModelChangedByBlockCode(*this);
    compile(first);
    ExpectSame(Run(c, 2), GainChainExpected(c), "compiled back after a run that compiled it");
}

}  // namespace

// What host code reached from a block's call finds of that block (its message and executing
// flag), and a simulate flag that block code clears in the middle of a step (the calling
// block's own, skipped from the next step on, or a later block's, skipped from its call in
// the same step and called again once set again), are the same on every call path, whether
// the system function runs as host code or translated code calls it directly: so are the
// outputs, and every block's words after the run.
TEST_F(GainChain, WhatBlockCodeFindsOfItsBlockAndTheSimulateFlagsItClearsAreTheSameOnEveryPath) {
    using HandBack = SimulateRun::HandBack;
    const int stages = 6, changeStage = 4, changeStep = 2;
    const sample::GainChain c{stages, 0, false, 1.0, 0.5, 1.0};
    const uint32_t euler = RouteEulerToChangingEuler();
    // The calling block's message and executing flag, at every Integrator call from the change on.
    std::vector<std::pair<int16_t, uint8_t>> seen;
    const auto seeEveryCall = [&] {
        std::function<void()> see = [&] {
            CBlock* block = CurrentBlock();
            seen.emplace_back(block != nullptr ? block->currentMessage : -2, block != nullptr ? block->executing : 2);
            gCallsBefore = 0;
        };
        see();
        gChange = see;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
        HandBack why;   // why a run of records hands a call back, called directly
    };
    const Case cases[] = {
        {"the calling block's words", seeEveryCall, HandBack::kCount},
        {"its own flag cleared", [] { GetSimulateMsgs(0); }, HandBack::kSimulateFlag},
        {"a later block's flag cleared and set again",
         [&] {
             CBlock* gain = sample::FindBlock(Worksheet(), "Gain 5");
             ASSERT_NE(gain, nullptr);
             SetSimulateFlag(*gain, 0);
             gChange = [gain] { SetSimulateFlag(*gain, 1); };
             gCallsBefore = 0;
         },
         HandBack::kSimulateFlag},
    };
    const std::vector<double> unchanged = GainChainExpected(c);
    for (const Case& test : cases)
        for (const bool direct : {false, true}) {
            SCOPED_TRACE(testing::Message() << test.what << (direct ? ", called directly" : ""));
            CallChangingEulerDirectly(direct);
            struct Outcome {
                std::vector<std::pair<int16_t, uint8_t>> seen;
                std::vector<double> outputs;
                std::vector<std::pair<int16_t, uint8_t>> after;
            };
            std::vector<Outcome> outcomes;
            for (const CallPath path : {CallPath::kGeneral, CallPath::kLoop, CallPath::kRun, CallPath::kInline, CallPath::kRecords}) {
                SCOPED_TRACE(Named(path));
                Take(path);
                seen.clear();
                gChange = test.change;
                gCallsBefore = changeStep * stages + changeStage - 1;
                const int64_t before = SimulateRun::HandedBack(test.why == HandBack::kCount ? HandBack::kLoopCall : test.why);
                const std::vector<double> outputs = Run(c, 2);
                EXPECT_GE(gCallsBefore, -1);
                if (path == CallPath::kRecords && direct && test.why != HandBack::kCount) {
                    EXPECT_GT(SimulateRun::HandedBack(test.why), before) << "the run's copy was out of date";
                }
                Outcome outcome{seen, outputs, {}};
                for (int k = 1; k <= stages; ++k)
                    for (const std::string& label : {sample::StageLabel(k), "Gain " + std::to_string(k)}) {
                        CBlock* block = sample::FindBlock(Worksheet(), label.c_str());
                        ASSERT_NE(block, nullptr);
                        outcome.after.emplace_back(block->currentMessage, block->executing);
                    }
                outcomes.push_back(outcome);
            }
            for (size_t r = 1; r < outcomes.size(); ++r) {
                EXPECT_EQ(outcomes[r].seen, outcomes[0].seen) << "path " << r;
                ExpectSame(outcomes[r].outputs, outcomes[0].outputs, "path " + std::to_string(r));
                EXPECT_EQ(outcomes[r].after, outcomes[0].after) << "path " << r;
            }
            if (test.why == HandBack::kCount) {
                // From stage 4 in the third step on: 3 + 6 calls, each inside its SIMULATE call.
                const std::vector<std::pair<int16_t, uint8_t>> inside(9, {SIMULATE, 1});
                EXPECT_EQ(outcomes[0].seen, inside);
                ExpectSame(outcomes[0].outputs, unchanged, "no change");
            } else {
                EXPECT_NE(outcomes[0].outputs, unchanged) << "the change shows in the outputs";
            }
        }
    CallChangingEulerDirectly(false);
    SetSlotTarget(50, euler);
    gChange = nullptr;
    gCallsBefore = -1;
}
