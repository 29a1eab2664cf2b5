// app/main.cpp: the program's start-up on Linux.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ConsoleAlerts.h"
#include "app/Program.h"
#include "devtools/compiler/Prototypes.h"
#include "examples/SampleProgram.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockCallState.h"
#include "model/files/ModelFile.h"
#include "model/libraries/CLibsHandler.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"
#include "toolbox/files/Files.h"
#include "toolbox/resources/Resources.h"

namespace {

// Opens the model at `path` and runs it with its run setup; the report (when the model
// asks for one) goes beside the model. The sample library beside the program is opened
// first, so that the model's blocks find their block types wherever it was written.
int RunModel(const std::string& path, const std::string& programFolder) {
    for (const char* lib : {"/Sample.lik", "/../Sample.lik"})
        if (access((programFolder + lib).c_str(), R_OK) == 0) {
            sample::OpenSampleLibrary(programFolder + lib);
            break;
        }
    ModelDocument doc;
    CWorkSht* ws = nullptr;
    TRY {
        ws = ReadModelFile(path, &doc);
    } CATCH {
        std::fprintf(stderr, "Korvan: %s could not be read (error %d)\n", path.c_str(), gLastError);
        NO_PROPAGATE;
    } ENDTRY
    if (ws == nullptr) return 1;
    int status = 0;
    const std::vector<std::string> unbound = sample::UnboundBlocks(ws);
    for (const std::string& b : unbound) std::printf("Korvan: block %s has no block type in the open libraries\n", b.c_str());
    RunSetupValues setup = sample::RunSetupOf(doc.doc);
    gReportTraceSettings = sample::ReportSettingsOf(doc.doc);
    gActiveModelWorkSht = ws;
    std::printf("Korvan: running %s: %d run(s) of %d steps from time %g to %g\n", path.c_str(), setup.numSims,
                setup.numSteps, setup.startTime, setup.endTime);
    const int alertsBefore = ConsoleAlertsShown();
    if (RunSimulation(ws, setup) || gRunAlerts[0] != 0) {
        std::printf("Korvan: the run of %s stopped (alert %d)\n", path.c_str(), gRunAlerts[0]);
        status = 1;
    } else if (ConsoleAlertsShown() != alertsBefore) {
        // A block's error was shown (above, on stderr) and ended its call.
        std::printf("Korvan: the run of %s ended after an error\n", path.c_str());
        status = 1;
    } else {
        std::printf("Korvan: the run of %s ended\n", path.c_str());
    }
    if (!gReportTraceSettings.reportPath.empty())
        std::printf("Korvan: the report is in %s\n", gReportTraceSettings.reportPath.c_str());
    gActiveModelWorkSht = nullptr;
    ws->Dispose();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string folder = ProgramFolderOfThisExecutable();
    Program::Options options;
    options.alertsOnConsole = true;
    std::unique_ptr<Program> program = Program::Start(folder, options);
    if (program == nullptr) return 1;
    std::printf("Korvan: resource file %s/Korvan.RSR open, %d resource types, %s function prototypes\n",
                folder.c_str(), Count1Types(), vorl::gPrototypeTable != nullptr ? "with" : "without");

    int status = 0;
    for (int i = 1; i < argc; ++i) {
        FSSpec document;
        if (PathToFSSpec(argv[i], &document) != noErr) {
            std::fprintf(stderr, "Korvan: %s was not found\n", argv[i]);
            status = 1;
            continue;
        }
        program->SetActiveModelFile(argv[i]);
        if (RunModel(argv[i], folder) != 0) status = 1;
        program->SetActiveModelFile("");
    }
    return status;
}
