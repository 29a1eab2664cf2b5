// bench/bench_adders.cpp
// Block calls per second of compiled trivial blocks: a chain of N "Add" blocks of the
// sample library, each adding its input to the output of the block before it, run for
// 10,000 steps for N = 10, 100 and 1,000 and 1,000 steps for N = 10,000, each model run
// twice. A plain timing tool; run it by hand: bench_adders [interpreted|translated] runs
// only the one named (for a profiler), bench_adders translated 10000 only that chain;
// bench_adders translated 100000 runs a chain of 100,000 blocks for 200 steps, and a
// further number runs each chain for that many steps (two against 200 tell a run's own
// setup from its steps). Each run is also timed as processor time, which a busy machine
// disturbs less than the time that passes, and run again for a fifth of its steps: the two
// processor times apart give the steps alone, per call.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/Program.h"
#include "examples/BlockValues.h"
#include "machine/Machine.h"
#include "examples/SampleProgram.h"
#include "model/blocks/BlockCallState.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"

namespace {

// Every chain makes at least 10 million block calls; the largest in fewer steps.
int32_t StepsFor(int n) { return n >= 100000 ? 200 : n >= 10000 ? 1000 : 10000; }
constexpr int kFirstIn = 0, kSumOut = 2;   // Add's connectors

// N Add blocks in a chain, 40 to a column (320 for more than 10,000, so that all stay
// inside the worksheet's coordinates); null when a block cannot be placed or wired.
CWorkSht* BuildChain(int n) {
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    CBlock* before = nullptr;
    const int column = n > 10000 ? 320 : 40, down = n > 10000 ? 100 : 50, across = n > 10000 ? 100 : 80;
    for (int i = 0; i < n; ++i) {
        const Point at = {static_cast<int16_t>(i % column * down), static_cast<int16_t>(i / column * across)};
        const std::string label = "Add " + std::to_string(i + 1);
        CBlock* add = sample::PlaceBlock(ws, "Add", at, label.c_str());
        if (add == nullptr || (before != nullptr && !sample::Connect(ws, before, kSumOut, add, kFirstIn))) {
            ws->Dispose();
            return nullptr;
        }
        before = add;
    }
    return ws;
}

struct Timing {
    double seconds = -1;   // below 0 when the run stopped
    double processor = 0;  // seconds of processor time
    double instructions = 0;
};

double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

Timing TimeRun(CWorkSht* ws, int32_t steps) {
    RunSetupValues setup;
    setup.endTime = steps - 1;
    setup.numSteps = steps;
    setup.randomSeed = 1;
    const uint64_t before = machine::Machine::Get().InstructionCount();
    const double processor = ProcessorSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    const Boolean failed = RunSimulation(ws, setup);
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double processorSecs = ProcessorSeconds() - processor;
    if (failed || gRunAlerts[0] != 0) {
        std::fprintf(stderr, "bench_adders: the run stopped (alert %d)\n", gRunAlerts[0]);
        return {};
    }
    return {secs, processorSecs, static_cast<double>(machine::Machine::Get().InstructionCount() - before)};
}

}  // namespace

int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    const std::string build = KORVAN_BUILD_DIR;
    const auto program = Program::Start(BuiltProgramFolder(build));
    if (program == nullptr || sample::OpenSampleLibrary(build + "/Sample.lik") == nullptr) {
        std::fprintf(stderr, "bench_adders: cannot open Korvan.RSR and Sample.lik in %s\n", build.c_str());
        return 1;
    }
    gReportTraceSettings = ReportTraceSettings{};   // no report: only the run is timed
    const int onlyN = argc > 2 ? std::atoi(argv[2]) : 0;
    const int32_t onlySteps = argc > 3 ? std::atoi(argv[3]) : 0;
    // 100,000 only when asked for by name.
    for (int n : {10, 100, 1000, 10000, 100000}) {
        if (onlyN != 0 ? n != onlyN : n > 10000) continue;
        CWorkSht* ws = BuildChain(n);
        if (ws == nullptr) {
            std::fprintf(stderr, "bench_adders: cannot build a chain of %d blocks\n", n);
            return 1;
        }
        gActiveModelWorkSht = ws;
        // Interpreted, then translated to host code. The first run also decodes (and
        // translates) the code and touches every page; the second shows what each further
        // run of the model costs.
        for (const bool translated : {false, true}) {
            if (!only.empty() && only != (translated ? "translated" : "interpreted")) continue;
            machine::Machine::Get().SetTranslating(translated);
            const int32_t steps = onlySteps > 0 ? onlySteps : StepsFor(n);
            const Timing first = TimeRun(ws, steps), again = TimeRun(ws, steps);
            // A run of a fifth of the steps beside it: the difference is the steps alone, without
            // the run's own work before and after them, which the shorter runs of the largest
            // chains spread over fewer calls.
            const int32_t fewer = steps / 5;
            const Timing shorter = fewer > 0 ? TimeRun(ws, fewer) : Timing{};
            if (first.seconds < 0 || again.seconds < 0 || (fewer > 0 && shorter.seconds < 0)) return 1;
            const double calls = static_cast<double>(n) * steps;
            std::printf("%s N=%d S=%d: first run %.3f s; then %.3f s, %.1f ns per block call, %.2f million block "
                        "calls per second, %.1f block-code instructions per call; processor time %.1f ns per call",
                        translated ? "translated " : "interpreted", n, steps, first.seconds, again.seconds,
                        again.seconds * 1e9 / calls, calls / again.seconds / 1e6, again.instructions / calls,
                        again.processor * 1e9 / calls);
            if (fewer > 0)
                std::printf("; steps alone (against %d steps) %.1f ns per call", fewer,
                            (again.processor - shorter.processor) * 1e9 / (static_cast<double>(n) * (steps - fewer)));
            std::printf("\n");
        }
        gActiveModelWorkSht = nullptr;
        ws->Dispose();
    }
    sample::CloseLibraries();
    return 0;
}
