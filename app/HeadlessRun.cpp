// app/HeadlessRun.cpp
#include "app/HeadlessRun.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/ConsoleAlerts.h"
#include "app/ProgramSeams.h"
#include "examples/SampleProgram.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/blocks/RunStop.h"
#include "model/files/ModelFile.h"
#include "model/files/ScratchCopies.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"
#include "model/libraries/OpenLibraries.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"
#include "shell/ErrorAlert.h"
#include "shell/ErrorWords.h"
#include "toolbox/files/Files.h"
#include "toolbox/text/TextUtils.h"

namespace {

volatile sig_atomic_t sInterrupts = 0;

// Ends the program at once: the report and trace being written go first, so no hidden
// part of one stays beside the model.
[[noreturn]] void EndAtOnce(int signal) {
    UnlinkUnfinishedReportFiles();
    _exit(128 + signal);
}

// The first interrupt, termination or hang-up is the user's stop, served at the run's
// next poll; a second one, or a quit signal, ends the program at once.
void OnInterrupt(int signal) {
    if (sInterrupts > 0 || signal == SIGQUIT) EndAtOnce(signal);
    sInterrupts = 1;
    PostInterrupt();
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Interrupts stop the run while it lasts; afterwards they end the program as usual.
class InterruptsStopTheRun {
public:
    InterruptsStopTheRun() {
        sInterrupts = 0;
        struct sigaction action = {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &action, &saved_[i]);
    }
    ~InterruptsStopTheRun() {
        for (size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &saved_[i], nullptr);
    }
    bool Interrupted() const { return sInterrupts > 0; }

private:
    struct sigaction saved_[std::size(kStopSignals)] = {};
};

}  // namespace

namespace {

CWorkSht* ReadModel(const std::string& path, ModelDocument* doc) {
    CWorkSht* ws = nullptr;
    TRY {
        ws = ReadModelFile(path, doc);
    } CATCH {
        std::fprintf(stderr, "Korvan: %s could not be read: %s\n", path.c_str(),
                     MacRomanForTerminal(FailureInWords(gLastError, gLastMessage)).c_str());
        NO_PROPAGATE;
    } ENDTRY
    return ws;
}

// The sample library beside the program, open; false when there is none or one of its
// name is open already.
bool OpenProgramsSampleLibrary(const std::string& programFolder) {
    for (const char* lib : {"/Sample.lik", "/../Sample.lik"})
        if (access((programFolder + lib).c_str(), R_OK) == 0) {
            static const unsigned char kName[] = "\012Sample.lik";
            for (int32_t i = 1; gLibs != nullptr && i <= gLibs->GetNumItems(); ++i)
                if (EqualString(static_cast<CLibrary*>(gLibs->NthItem(i))->fileName, kName, false, false)) return false;
            return sample::OpenSampleLibrary(programFolder + lib) != nullptr;
        }
    return false;
}

}  // namespace

int RunModelHeadless(const std::string& path, const std::string& programFolder) {
    // The libraries the model names, where it recorded them, come first: a library of the
    // same name beside the program may lack the block types made since.
    if (gLibsHandler == nullptr) {
        gLibsHandler = new CLibsHandler;
        gLibsHandler->ILibsHandler();
    }
    // A stopped save may have left the only copy of the model's latest version: named.
    for (const std::string& copy : NewerScratchCopies(path))
        std::fprintf(stderr, "Korvan: a save of %s that was stopped before its end left a newer copy beside it: %s\n",
                     path.c_str(), copy.c_str());
    ModelDocument doc;
    int errorsBeforeRead = NumberedErrorsShown();
    CWorkSht* ws = ReadModel(path, &doc);
    if (ws == nullptr) return 1;
    // Only a model read without an error may have its blocks bound in the program's own
    // library: one whose library was named missing or damaged is not run with another's code.
    if (NumberedErrorsShown() == errorsBeforeRead && !sample::UnboundBlocks(ws).empty() &&
        OpenProgramsSampleLibrary(programFolder)) {
        ws->Dispose();
        doc = ModelDocument{};
        errorsBeforeRead = NumberedErrorsShown();
        ws = ReadModel(path, &doc);
        if (ws == nullptr) return 1;
    }
    int status = 0;
    const std::vector<std::string> unbound = sample::UnboundBlocks(ws);
    for (const std::string& b : unbound)
        std::fprintf(stderr, "Korvan: block %s has no block type in the open libraries\n", MacRomanForTerminal(b).c_str());
    if (!unbound.empty()) {
        // A run without some of its blocks would give results that look right and are not.
        std::fprintf(stderr, "Korvan: the run of %s was not started: %zu block(s) have no block type\n", path.c_str(),
                     unbound.size());
        ws->Dispose();
        return 1;
    }
    if (NumberedErrorsShown() != errorsBeforeRead) {
        // Neither would a run of a model that lost some of what it holds as it was read (its
        // connections, its library, a block).
        std::fprintf(stderr, "Korvan: the run of %s was not started: the model was not read as it was saved (the errors above)\n",
                     path.c_str());
        ws->Dispose();
        return 1;
    }
    RunSetupValues setup = sample::RunSetupOf(doc.doc);
    gReportTraceSettings = sample::ReportSettingsOf(doc.doc);
    gActiveModelWorkSht = ws;
    SetActiveModelBreakpoints(doc.breakpoints);   // a breakpoint is reported where it would stop
    std::printf("Korvan: running %s: %d run(s) of %d steps from time %g to %g\n", path.c_str(), setup.numSims,
                setup.numSteps, setup.startTime, setup.endTime);
    std::fflush(stdout);
    const int alertsBefore = ConsoleAlertsShown();
    bool interrupted = false;
    Boolean failed = false;
    {
        InterruptsStopTheRun interrupts;
        failed = RunSimulation(ws, setup);
        interrupted = interrupts.Interrupted();
    }
    if (!RunStoppedBy().empty()) {
        std::printf("Korvan: the run of %s was stopped: %s\n", path.c_str(), MacRomanForTerminal(RunStoppedBy()).c_str());
        status = 1;
    } else if (failed || gRunAlerts[0] != 0) {
        std::printf("Korvan: the run of %s stopped (run alert %d)\n", path.c_str(), gRunAlerts[0]);
        status = 1;
    } else if (interrupted) {
        std::printf("Korvan: the run of %s was interrupted\n", path.c_str());
        status = 1;
    } else if (ConsoleAlertsShown() != alertsBefore) {
        // An error was shown (above, on stderr) while the run went on.
        std::printf("Korvan: the run of %s ended after an error\n", path.c_str());
        status = 1;
    } else {
        std::printf("Korvan: the run of %s ended\n", path.c_str());
    }
    // What Run Setup shows as the last seed: typed in as the seed, it gives that run again.
    std::printf("Korvan: the last run started from random seed %d\n", static_cast<int>(setup.lastSeed));
    if (!gReportTraceSettings.reportPath.empty())
        std::printf("Korvan: the report is in %s\n", gReportTraceSettings.reportPath.c_str());
    gActiveModelWorkSht = nullptr;
    SetActiveModelBreakpoints(nullptr);
    ws->Dispose();
    ReportUnshownStops();   // those of code that ran before a run that did not start
    return status;
}
