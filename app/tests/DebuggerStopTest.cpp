// app/tests/DebuggerStopTest.cpp
// Block code compiled with debugging stops at a breakpoint of its model while the model
// runs: the code waits inside the debugger entry while events are served (here a script
// of the user's commands), the stack crawl and the variable places read the stopped
// code's frames, and Step, Step Into, Step Out, Continue and Stop behave; the same with
// the machine translating the code and interpreting it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/Program.h"
#include "app/ProgramSeams.h"
#include "blockcall/BlockMessages.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/Trampoline.h"
#include "devtools/structure/CStructureDoc.h"
#include "dialogs/libraries/StructureWindows.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "framework/core/CFastStack.h"
#include "framework/core/Failure.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "machine/Machine.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/BlockDebugging.h"
#include "model/blocks/CBlock.h"
#include "model/files/ModelFile.h"
#include "model/worksheet/CNetList.h"
#include "model/blocks/CBreakPointList.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/blocks/DebuggerFrames.h"
#include "model/blocktypes/CVocab.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/DebuggerWindows.h"
#include "testsupport/TempPath.h"
#include "toolbox/events/Events.h"
#include "toolbox/windows/Windows.h"
#include "toolbox/text/MacRoman.h"
#include "tools/vorlc/LibraryWriter.h"

#include "app/tests/BuiltProgram.h"

namespace {

// Line 15 lies inside the loop of Sum; Scale is the function it calls.
const char* const kLoopsSource =
    "real total;\r"                              //  1
    "integer calls;\r"                           //  2
    "real Scale(real x)\r"                       //  3
    "{\r"                                        //  4
    "    calls = calls + 1;\r"                   //  5
    "    return(x * 2.0);\r"                     //  6
    "}\r"                                        //  7
    "real Sum(real n)\r"                         //  8
    "{\r"                                        //  9
    "    integer i;\r"                           // 10
    "    real acc;\r"                            // 11
    "    acc = 0.0;\r"                           // 12
    "    for (i = 0; i < n; i++)\r"              // 13
    "    {\r"                                    // 14
    "        acc = acc + Scale(i) + Gain * ValueIn;\r"   // 15
    "    }\r"                                    // 16
    "    return(acc);\r"                         // 17
    "}\r"                                        // 18
    "on simulate\r"                              // 19
    "{\r"                                        // 20
    "    total = Sum(3);\r"                      // 21
    "    ValueOut = total + ValueIn;\r"          // 22
    "}\r"                                        // 23
    "on initsim\r"                               // 24
    "{\r"                                        // 25
    "    calls = 0;\r"                           // 26
    "}\r";                                       // 27
constexpr int32_t kLoopLine = 15;

// A breakpoint of block `index` on `line` that stops from time `earliest` on.
void AppendLoopBreakpoint(CBreakPointList* list, int32_t index, int32_t line, double earliest) {
    Handle h = list->AppendBreakpoint(index, line, 0);
    std::memcpy(*h + breakpoint::kEarliest, &earliest, 8);
}

// What a stop showed: where, when, the stack crawl and the values of the stopped frame.
struct DebuggerStopSeen {
    int32_t line = 0;
    double time = 0;
    std::vector<std::string> frames;   // "function:line", outermost first
    std::map<std::string, double> values;
    std::map<std::string, int> storage;   // the storage class of each
    bool operator==(const DebuggerStopSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const DebuggerStopSeen& s) {
    out << "line " << s.line << " at " << s.time << " [";
    for (const std::string& f : s.frames) out << f << " ";
    out << "]";
    for (const auto& [name, v] : s.values) out << " " << name << "=" << v;
    return out;
}

// The model's debugger window as the engine sees it: each stop is recorded with what the
// panes would read.
class RecordingDebugger : public DebuggerWindows {
public:
    CObject* NewDebuggerWindow(CWorkSht*) override {
        auto* window = new CList;
        window->IList();
        return window;
    }
    void ShowStep(CObject*, const DebugStop& stop) override {
        DebuggerStopSeen seen;
        seen.line = stop.line;
        seen.time = globals.CURRENTTIME;
        for (const DebugFrame& f : DebuggerStackFrames(gActiveModelWorkSht))
            seen.frames.push_back(PStringToUtf8(f.function) + ":" + std::to_string(f.line));
        // The values of the stopped frame, located by its function's variable records.
        const std::vector<DebugFrame> frames = DebuggerStackFrames(gActiveModelWorkSht);
        Handle dbug = stop.block->itsVocab->Res(kVocabDBUG);
        const int32_t function = frames.empty() ? 0 : frames.back().functionPosition;
        for (const auto& record : FrameVariableRecords(dbug, function)) {
            double v;
            const std::string name(reinterpret_cast<const char*>(&record[varloc::kName + 1]), record[varloc::kName]);
            if (ReadScalarReal(stop.block, record.data(), stop.frame, &v)) seen.values[name] = v;
            seen.storage[name] = record[varloc::kClass];
        }
        stops.push_back(seen);
        lastFrame = stop.frame;
    }
    void StepLoopEnded(CObject*) override { ++ended; }
    std::vector<DebuggerStopSeen> stops;
    int32_t lastFrame = 0;
    int ended = 0;
};

// The program's events while code waits in the debugger: each wait is answered by the
// next command of the script, after running `during` (block code of another block, as
// an event handler may).
class ScriptedUser : public BlockCallApplication {
public:
    Boolean HasEventLoop() override { return true; }
    void ProcessOneEvent() override {
        if (inEvent) return;   // an event served by block code that an event handler runs
        inEvent = true;
        Serve();
        inEvent = false;
    }
    void Serve() {
        EventRecord event;
        // The program's own events are taken as served.
        if (GetNextEvent(everyEvent, &event) && event.what == updateEvt) {
            BeginUpdate(reinterpret_cast<WindowPtr>(event.message));
            EndUpdate(reinterpret_cast<WindowPtr>(event.message));
        }
        // A command only while a stop waits for one (not in a poll of running code, nor
        // in a second event of the poll that served the command).
        if (DebuggerWaitDepth() == 0 || gDebugState != 0) return;
        ++served;
        if (during) during();
        if (next >= script.size()) {
            ResumeDebugger(kDebugContinue);
            return;
        }
        const int32_t command = script[next++];
        if (command == kStop)
            StopDebuggedRun();
        else
            ResumeDebugger(command);
    }
    static constexpr int32_t kStop = -1;
    std::vector<int32_t> script;
    size_t next = 0;
    int served = 0;
    std::function<void()> during;
    bool inEvent = false;
};

class DebuggerStop : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(ProgramFolder());
        ASSERT_NE(program_, nullptr);
        vorlc::BlockTypeFiles loops;
        loops.libraryPath = folder_.Path("Debugged.lik");
        loops.blockName = "Loops";
        loops.source = kLoopsSource;
        loops.sourceName = "Loops.vorl";
        loops.connectors = {"ValueIn", "ValueOut"};
        loops.debugging = true;
        vorlc::DialogItem gain;
        gain.kind = 5;
        gain.message = "Gain";
        gain.label = "Gain";
        loops.items = {gain};
        ASSERT_EQ(vorlc::CompileIntoLibrary(loops), "");
        vorlc::BlockTypeFiles feed;
        feed.libraryPath = loops.libraryPath;
        feed.blockName = "Feed";
        feed.source = "on simulate\r{\r    FeedOut = 0.5;\r}\r";
        feed.connectors = {"FeedOut"};
        ASSERT_EQ(vorlc::CompileIntoLibrary(feed), "");
        ASSERT_NE(sample::OpenSampleLibrary(loops.libraryPath), nullptr);
        ws_ = new CWorkSht;
        ws_->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        feed_ = sample::PlaceBlock(ws_, "Feed", Point{40, 40}, "Feed");
        loops_ = sample::PlaceBlock(ws_, "Loops", Point{40, 200}, "Loops");
        ASSERT_NE(feed_, nullptr);
        ASSERT_NE(loops_, nullptr);
        ASSERT_TRUE(sample::Connect(ws_, feed_, 0, loops_, 0));
        ASSERT_TRUE(sample::SetNumber(loops_, "Gain", 0.25));
        breakpoints_ = NewModelBreakpoints();
        SetActiveModelBreakpoints(breakpoints_);
        gActiveModelWorkSht = ws_;
        SetDebuggerWindows(debugger_);
        SetBlockCallApplication(user_);
    }
    void TearDown() override {
        ResetBlockCallApplication();
        ResetDebuggerWindows();
        SetActiveModelBreakpoints(nullptr);
        gActiveModelWorkSht = nullptr;
        if (ws_ != nullptr) ws_->Dispose();
        sample::CloseLibraries();
        machine::Machine::Get().SetTranslating(translating_);
    }
    // Runs the model from time 0 to 3 in 4 steps; true when a failure ended it.
    Boolean Run() {
        RunSetupValues setup;
        setup.startTime = 0;
        setup.endTime = 3;
        setup.numSteps = 4;
        setup.deltaTime = 1;
        setup.randomSeed = 1;
        return RunSimulation(ws_, setup);
    }
    // A breakpoint of the Loops block on `line` that stops from `earliest` on.
    void SetBreakpoint(int32_t line, double earliest) {
        AppendLoopBreakpoint(breakpoints_.get(), loops_->globalIndex, line, earliest);
    }

    const testsupport::TempFolder folder_{"debugger"};
    std::unique_ptr<Program> program_;
    CWorkSht* ws_ = nullptr;
    CBlock* feed_ = nullptr;
    CBlock* loops_ = nullptr;
    std::shared_ptr<CBreakPointList> breakpoints_;
    RecordingDebugger debugger_;
    ScriptedUser user_;
    const bool translating_ = machine::Machine::Get().Translating();
};

TEST_F(DebuggerStop, ABreakpointInALoopStopsAndTheCommandsStepFromThere) {
    using Values = std::map<std::string, double>;
    const std::vector<std::string> inSum = {"SIMULATE:21", "Sum:15"};
    // Sum(3) adds Scale(i) = 2i and Gain * ValueIn = 0.25 * 0.5 for i = 0, 1, 2.
    const double total = 6.375;
    const std::vector<DebuggerStopSeen> expected = {
        // The breakpoint, from time 2 on: the first pass of the loop.
        {15, 2, inSum, Values{{"Gain", 0.25}, {"ValueIn", 0.5}, {"acc", 0}, {"calls", 6}, {"i", 0}, {"n", 3}, {"total", total}}, {}},
        // Step: over the call of Scale to the loop's next pass.
        {15, 2, inSum, Values{{"Gain", 0.25}, {"ValueIn", 0.5}, {"acc", 0.125}, {"calls", 7}, {"i", 1}, {"n", 3}, {"total", total}}, {}},
        // Step Into: the first line of Scale, a frame more.
        {4, 2, {"SIMULATE:21", "Sum:15", "Scale:4"}, Values{{"calls", 7}, {"total", total}, {"x", 1}}, {}},
        // Step Out: back in Sum at its next statement.
        {15, 2, inSum, Values{{"Gain", 0.25}, {"ValueIn", 0.5}, {"acc", 2.25}, {"calls", 8}, {"i", 2}, {"n", 3}, {"total", total}}, {}},
        // Continue: the breakpoint's next hit, the next step of the run.
        {15, 3, inSum, Values{{"Gain", 0.25}, {"ValueIn", 0.5}, {"acc", 0}, {"calls", 9}, {"i", 0}, {"n", 3}, {"total", total}}, {}},
    };
    // Locals and the parameter on the frame, statics, the connector and the dialog item.
    const std::map<std::string, int> storage = {{"Gain", varloc::kDialogItem}, {"ValueIn", varloc::kConnectorValue},
                                                {"acc", varloc::kLocal}, {"calls", varloc::kStatic}, {"i", varloc::kLocal},
                                                {"n", varloc::kLocal}, {"total", varloc::kStatic}};
    for (bool translating : {false, true}) {
        SCOPED_TRACE(translating ? "translated" : "interpreted");
        machine::Machine::Get().SetTranslating(translating);
        debugger_.stops.clear();
        debugger_.ended = 0;
        user_.next = 0;
        breakpoints_->DisposeItems();
        SetBreakpoint(kLoopLine, 2.0);
        user_.script = {kDebugStep, kDebugStepInto, kDebugStepOut, kDebugContinue, ScriptedUser::kStop};
        // While the first stop waits, the feeding block's code runs: the machine takes the
        // nested call and the stopped code goes on unharmed.
        int nested = 0;
        user_.during = [&] {
            if (user_.next == 0 && nested++ == 0) {
                EXPECT_FALSE(feed_->CallMod(SIMULATE, false, true));
            }
        };
        Run();
        user_.during = nullptr;
        EXPECT_EQ(nested, 1);
        ASSERT_EQ(debugger_.stops.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "stop " << k + 1);
            DebuggerStopSeen seen = debugger_.stops[k];
            if (k == 0) {
                EXPECT_EQ(seen.storage, storage);
            }
            seen.storage.clear();
            EXPECT_EQ(seen, expected[k]);
        }
        EXPECT_EQ(debugger_.ended, int(expected.size()));

        // Stop ended the run; the model is as it was and runs to its end again.
        EXPECT_EQ(DebuggerWaitDepth(), 0);
        EXPECT_EQ(gDebugState, 0);
        EXPECT_EQ(ws_->blockCallStack->GetNumItems(), 0);
        EXPECT_EQ(ws_->debuggerWindow, nullptr);
        EXPECT_EQ(ws_->objects->GetNumItems(), 2);
        EXPECT_NE(loops_->GetNetList(0), nullptr);   // still fed
        breakpoints_->DisposeItems();
        EXPECT_FALSE(Run());
        EXPECT_EQ(debugger_.stops.size(), expected.size());
        EXPECT_EQ(sample::StaticReal(loops_, "total"), total);
        EXPECT_EQ(loops_->GetIndexedConVal(1), total + 0.5);
    }
}

// What one run, closing the debugger windows (as saving or compiling a block type does)
// or a stop ended by Stop leaves behind does not reach the next debugging run: each stops
// at its breakpoint as it would alone.
TEST_F(DebuggerStop, EveryDebuggingRunStopsWhateverCameBefore) {
    InstallStructureWindows();
    const struct {
        const char* before;
        std::function<void()> act;
    } steps[] = {
        {"a run", [this] { EXPECT_FALSE(Run()); }},
        {"the debugger windows closed", [this] { TheStructureServices().CloseDebuggerDocs(loops_->itsVocab); }},
        {"a debugging run ended by Stop", [] {}},
        {"the windows closed again", [this] { TheStructureServices().CloseDebuggerDocs(loops_->itsVocab); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.before);
        step.act();
        debugger_.stops.clear();
        user_.next = 0;
        user_.script = {ScriptedUser::kStop};
        breakpoints_->DisposeItems();
        SetBreakpoint(kLoopLine, 2.0);
        Run();
        ASSERT_EQ(debugger_.stops.size(), 1u);
        EXPECT_EQ(debugger_.stops[0].line, kLoopLine);
        EXPECT_EQ(debugger_.stops[0].time, 2);
        EXPECT_EQ(debugger_.stops[0].frames, (std::vector<std::string>{"SIMULATE:21", "Sum:15"}));
        EXPECT_EQ(ws_->blockCallStack->GetNumItems(), 0);
    }
    breakpoints_->DisposeItems();
    RemoveStructureWindows();
}

// Runs `command` with its stderr joined to its stdout; answers the output and the exit
// status.
std::string DebuggerStopRunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int raw = pclose(pipe);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

size_t DebuggerStopCount(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Without a display the run never stops: each breakpoint hit and each DebuggerBreakpoint
// is reported on stderr as where the code would have stopped, and the run ends well.
TEST_F(DebuggerStop, ARunWithoutADisplayReportsWhereItWouldStopAndGoesOn) {
    vorlc::BlockTypeFiles halt;
    halt.libraryPath = folder_.Path("Debugged.lik");
    halt.blockName = "Halt";
    halt.source = "on simulate\r{\r    DebuggerBreakpoint(currentTime == 1);\r}\r";
    halt.debugging = true;
    sample::CloseLibraries();
    ASSERT_EQ(vorlc::CompileIntoLibrary(halt), "");
    ASSERT_NE(sample::OpenSampleLibrary(halt.libraryPath), nullptr);
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    CBlock* feed = sample::PlaceBlock(ws, "Feed", Point{40, 40}, "Feed");
    CBlock* loops = sample::PlaceBlock(ws, "Loops", Point{40, 200}, "Loops");
    ASSERT_NE(sample::PlaceBlock(ws, "Halt", Point{40, 360}, "Halt"), nullptr);
    ASSERT_TRUE(sample::Connect(ws, feed, 0, loops, 0));
    ModelDocument doc;
    RunSetupValues setup;
    setup.endTime = 3;
    setup.numSteps = 4;
    setup.deltaTime = 1;
    sample::StoreRunSetup(setup, false, &doc.doc);
    doc.breakpoints = NewModelBreakpoints();
    AppendLoopBreakpoint(doc.breakpoints.get(), loops->globalIndex, kLoopLine, 2.0);
    const int32_t loopsNumber = loops->globalIndex - 1;
    bool written = true;
    TRY {
        WriteModelFile(folder_.Path("Debugged.mok"), ws, doc);
    } CATCH {
        written = false;
        NO_PROPAGATE;
    } ENDTRY
    ws->Dispose();
    sample::CloseLibraries();
    ASSERT_TRUE(written);

    int status = -1;
    const std::string out = DebuggerStopRunCommand("XDG_CONFIG_HOME='" + folder_.Path("config") + "' " + KORVAN_PROGRAM + " '" +
                                           folder_.Path("Debugged.mok") + "'",
                                       &status);
    SCOPED_TRACE(out);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("the run of"), std::string::npos);
    EXPECT_NE(out.find("ended"), std::string::npos);
    // Three passes of the loop at times 2 and 3: said once, at the run's end, with the count.
    const std::string loop = "\"Loops\":15: block " + std::to_string(loopsNumber) + " would have stopped here";
    EXPECT_EQ(DebuggerStopCount(out, loop), 1u);
    EXPECT_NE(out.find(loop + " in the debugger 6 times, first at time 2;"), std::string::npos);
    EXPECT_EQ(DebuggerStopCount(out, "\"Halt\":3: "), 1u);
    EXPECT_NE(out.find("\"Halt\":3: block 2 would have stopped here in the debugger 1 time, first at time 1;"),
              std::string::npos);
    EXPECT_LT(out.find("\"Halt\":3: "), out.find("the run of")) << "said before the run's last word";
}

}  // namespace
