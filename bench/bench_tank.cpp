// bench/bench_tank.cpp
// The tank model of the sample library run for 1,000,000 steps: time per step and per
// block call (every block gets SIMULATE once per step). A plain timing tool; run it by
// hand: bench_tank [steps] [interpreted|translated] [report]. The model runs interpreted and
// then translated to host code, or only the one named (for a profiler); with "report", with
// the model's report switched on (no file is chosen without a display: the blocks' calls
// are made as for a report, and none is written).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Program.h"
#include "examples/SampleModels.h"
#include "framework/core/CKorvanArray.h"
#include "machine/Machine.h"
#include "model/blocks/BlockCallState.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"

int main(int argc, char** argv) {
    const std::string build = KORVAN_BUILD_DIR;
    const auto program = Program::Start(BuiltProgramFolder(build));
    if (program == nullptr) return 1;
    if (sample::OpenSampleLibrary(build + "/Sample.lik") == nullptr) {
        std::fprintf(stderr, "bench_tank: cannot open %s/Sample.lik\n", build.c_str());
        return 1;
    }
    const int32_t steps = argc > 1 ? std::atoi(argv[1]) : 1000000;
    CWorkSht* ws = sample::BuildTankModel({});
    if (ws == nullptr || steps < 1) return 1;
    gActiveModelWorkSht = ws;
    gReportTraceSettings = ReportTraceSettings{};   // no report: only the run is timed
    gReportTraceSettings.reportOn = argc > 3 && std::string(argv[3]) == "report";
    RunSetupValues setup = sample::TankRunSetup();
    setup.numSteps = steps;
    setup.endTime = setup.startTime + setup.deltaTime * (steps - 1);
    const int blocks = ws->globalBlocks->GetNumItems();   // each is sent SIMULATE once a step
    // Side by side: interpreted, then translated to host code (its first run translates).
    const std::string only = argc > 2 ? argv[2] : "";
    for (const bool translated : {false, true}) {
        if (!only.empty() && only != (translated ? "translated" : "interpreted")) continue;
        machine::Machine::Get().SetTranslating(translated);
        const auto t0 = std::chrono::steady_clock::now();
        const Boolean failed = RunSimulation(ws, setup);
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (failed || gRunAlerts[0] != 0) {
            std::fprintf(stderr, "bench_tank: the run stopped (alert %d)\n", gRunAlerts[0]);
            return 1;
        }
        std::printf("%s tank model, %d blocks, %d steps: %.3f s, %.1f ns per step, %.1f ns per block call\n",
                    translated ? "translated " : "interpreted", blocks, steps, secs, secs * 1e9 / steps,
                    secs * 1e9 / (static_cast<double>(steps) * blocks));
    }
    gActiveModelWorkSht = nullptr;
    ws->Dispose();
    sample::CloseLibraries();
    return 0;
}
