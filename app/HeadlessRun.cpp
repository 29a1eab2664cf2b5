// app/HeadlessRun.cpp
#include "app/HeadlessRun.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ConsoleAlerts.h"
#include "examples/SampleProgram.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockCallState.h"
#include "model/files/ModelFile.h"
#include "model/libraries/CLibsHandler.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"
#include "toolbox/files/Files.h"

int RunModelHeadless(const std::string& path, const std::string& programFolder) {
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
