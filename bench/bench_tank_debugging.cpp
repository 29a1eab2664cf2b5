// bench/bench_tank_debugging.cpp
// The tank model of the sample library with every block type compiled with debugging and
// no breakpoint set, against the same model compiled without: the debugger's call before
// every statement records the last point and looks for a breakpoint. A plain timing tool;
// run it by hand: bench_tank_debugging [steps] [interpreted|translated]. Each library is
// run interpreted and translated to host code, or only the one named (for a profiler); the
// slowdown is printed for each, by the clock and by the processor time the run took (which
// a machine busy with other work leaves nearly alone).
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Program.h"
#include "app/ProgramSeams.h"
#include "examples/SampleModels.h"
#include "machine/Machine.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBreakPointList.h"
#include "model/blocks/DebuggerEntry.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"

namespace {

// The processor time this thread has used, in seconds.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds for the run of `steps` steps of the tank model built from the library at `path`,
// interpreted and translated; negative when the run cannot be made.
bool TimeLibrary(const std::string& path, int32_t steps, const std::string& only, double seconds[2], double busy[2],
                 CBlock** lastPoint) {
    if (sample::OpenSampleLibrary(path) == nullptr) {
        std::fprintf(stderr, "bench_tank_debugging: cannot open %s\n", path.c_str());
        return false;
    }
    CWorkSht* ws = sample::BuildTankModel({});
    if (ws == nullptr) return false;
    gActiveModelWorkSht = ws;
    SetActiveModelBreakpoints(NewModelBreakpoints());   // a model with a list, but empty
    gReportTraceSettings = ReportTraceSettings{};
    RunSetupValues setup = sample::TankRunSetup();
    setup.numSteps = steps;
    setup.endTime = setup.startTime + setup.deltaTime * (steps - 1);
    gDebuggerLastBlock = nullptr;
    for (const bool translated : {false, true}) {
        seconds[translated ? 1 : 0] = busy[translated ? 1 : 0] = 0;
        if (!only.empty() && only != (translated ? "translated" : "interpreted")) continue;
        machine::Machine::Get().SetTranslating(translated);
        const auto t0 = std::chrono::steady_clock::now();
        const double b0 = ThreadSeconds();
        const Boolean failed = RunSimulation(ws, setup);
        busy[translated ? 1 : 0] = ThreadSeconds() - b0;
        seconds[translated ? 1 : 0] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (failed || gRunAlerts[0] != 0) {
            std::fprintf(stderr, "bench_tank_debugging: the run stopped (alert %d)\n", gRunAlerts[0]);
            return false;
        }
    }
    *lastPoint = gDebuggerLastBlock;
    SetActiveModelBreakpoints(nullptr);
    gActiveModelWorkSht = nullptr;
    ws->Dispose();
    sample::CloseLibraries();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string build = KORVAN_BUILD_DIR;
    const auto program = Program::Start(BuiltProgramFolder(build));
    if (program == nullptr) return 1;
    const int32_t steps = argc > 1 ? std::atoi(argv[1]) : 200000;
    if (steps < 1) return 1;
    const std::string only = argc > 2 ? argv[2] : "";
    double plain[2], debugging[2], plainBusy[2], debuggingBusy[2];
    CBlock* plainPoint = nullptr;
    CBlock* debugPoint = nullptr;
    if (!TimeLibrary(build + "/Sample.lik", steps, only, plain, plainBusy, &plainPoint)) return 1;
    if (!TimeLibrary(build + "/SampleDebugging.lik", steps, only, debugging, debuggingBusy, &debugPoint)) return 1;
    // The debugging library's code did call the debugger; the plain one's did not.
    if (plainPoint != nullptr || debugPoint == nullptr) {
        std::fprintf(stderr, "bench_tank_debugging: the libraries are not compiled as expected\n");
        return 1;
    }
    const char* kinds[2] = {"interpreted", "translated "};
    for (int k = 0; k < 2; ++k)
        if (plain[k] > 0)
            std::printf("%s tank model, %d steps: %.3f s without debugging, %.3f s with, %.2f times slower; "
                        "processor time %.3f s and %.3f s, %.2f times\n",
                        kinds[k], steps, plain[k], debugging[k], debugging[k] / plain[k], plainBusy[k],
                        debuggingBusy[k], debuggingBusy[k] / plainBusy[k]);
    return 0;
}
