// bench/bench_chain.cpp
// A chain of N gain-integrator stages of the sample library (Multiply, then an Euler
// Integrator; bench/scicos_chain.sce builds the same diagram for Scicos) in flow order, for
// N = 10, 100 and 1,000: time per stage-step with the resolved block calls and with the
// general call path, and, when Scilab's command-line interpreter is installed, the same
// chain run by Scicos, as built with a clock split per stage and as its lean diagram
// (one clock, inherited down the chain), side by side. Also the time to wire one output to 5,000 inputs.
// A plain timing tool; run it by hand: bench_chain [repeats] [wiring] (only the fan-out) or
// bench_chain [repeats] resolved (the chain with the resolved calls alone, without Scicos,
// for profiling); bench_chain 1 write PATH writes the chain of 100 stages with a run of
// 20,000 steps as a model, for timing the whole program on it. CHAIN_N=N in the environment
// times the chain of N stages alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Program.h"
#include "examples/SampleModels.h"
#include "examples/SampleProgram.h"
#include "model/files/ModelFile.h"
#include "machine/Machine.h"
#include "model/blocks/BlockCallState.h"
#include "model/run/ReportTrace.h"
#include "model/run/ResolvedCalls.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"

namespace {

constexpr int64_t kStageSteps = 2000000;   // stages x steps of each timed run

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

constexpr int kWholeProcessStages = 100;
constexpr int32_t kWholeProcessSteps = 20000;

RunSetupValues ChainSetup(int32_t steps) {
    RunSetupValues setup;
    setup.deltaTime = 0.001;
    setup.numSteps = steps;
    setup.endTime = setup.deltaTime * (steps - 1);
    setup.randomSeed = 1;
    setup.simOrder = 2;
    return setup;
}

// The best of `repeats` runs, in seconds; below 0 when a run stopped.
double TimeRuns(CWorkSht* ws, int32_t steps, int repeats) {
    RunSetupValues setup = ChainSetup(steps);
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (RunSimulation(ws, setup) || gRunAlerts[0] != 0) return -1;
        best = std::min(best, Seconds(t0));
    }
    return best;
}

// Scicos's time per stage-step for the same chain, in ns; below 0 without Scilab.
double ScicosNs(int n, int32_t steps, bool lean) {
    if (std::system("command -v scilab-cli >/dev/null 2>&1") != 0) return -1;
    const std::string script = std::string(KORVAN_SOURCE_DIR) + "/bench/scicos_chain.sce";
    const std::string command = "N=" + std::to_string(n) + " STEPS=" + std::to_string(steps) +
                                " LEAN=" + (lean ? "1" : "0") + " scilab-cli -nwni -quit -f '" + script + "' 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return -1;
    char line[256];
    double seconds = -1;
    while (std::fgets(line, sizeof line, out) != nullptr) std::sscanf(line, " scicos seconds %lf", &seconds);
    pclose(out);
    return seconds < 0 ? -1 : seconds * 1e9 / (static_cast<double>(n) * steps);
}

}  // namespace

int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string build = KORVAN_BUILD_DIR;
    const auto program = Program::Start(BuiltProgramFolder(build));
    if (program == nullptr || sample::OpenSampleLibrary(build + "/Sample.lik") == nullptr) {
        std::fprintf(stderr, "bench_chain: cannot open Korvan.RSR and Sample.lik in %s\n", build.c_str());
        return 1;
    }
    gReportTraceSettings = ReportTraceSettings{};   // no report: only the run is timed
    machine::Machine::Get().SetTranslating(true);
    // The model the whole-process row of the speed table runs headless.
    if (argc > 3 && std::string(argv[2]) == "write") {
        CWorkSht* ws = sample::BuildGainChain({kWholeProcessStages, 50, false, 1.0, -0.5, 0.0});
        if (ws == nullptr) return 1;
        RunSetupValues setup = ChainSetup(kWholeProcessSteps);
        ModelDocument document;
        sample::StoreRunSetup(setup, false, &document.doc);
        WriteModelFile(argv[3], ws, document);
        ws->Dispose();
        sample::CloseLibraries();
        return 0;
    }
    const bool wiringOnly = argc > 2 && std::string(argv[2]) == "wiring";
    const bool resolvedOnly = argc > 2 && std::string(argv[2]) == "resolved";
    std::vector<int> ns = {10, 100, 1000};
    if (const char* only = std::getenv("CHAIN_N")) {
        ns = {std::atoi(only)};
        if (ns[0] < 1) {
            std::fprintf(stderr, "bench_chain: CHAIN_N must be a number of stages of at least 1, not \"%s\"\n", only);
            return 2;
        }
    }
    if (!wiringOnly) std::printf("%6s %8s %14s %14s %14s %14s\n", "N", "steps", "Korvan ns", "general ns", "Scicos ns",
                                 "lean Scicos ns");
    for (int n : ns) {
        if (wiringOnly) break;
        CWorkSht* ws = sample::BuildGainChain({n, 50, false, 1.0, -0.5, 0.0});
        if (ws == nullptr) {
            std::fprintf(stderr, "bench_chain: cannot build a chain of %d stages\n", n);
            return 1;
        }
        gActiveModelWorkSht = ws;
        const auto steps = static_cast<int32_t>(kStageSteps / n);
        gResolvedBlockCalls = false;
        const double general = resolvedOnly ? 0 : TimeRuns(ws, steps, repeats);
        gResolvedBlockCalls = true;
        const double resolved = TimeRuns(ws, steps, repeats);
        gActiveModelWorkSht = nullptr;
        ws->Dispose();
        if (general < 0 || resolved < 0) {
            std::fprintf(stderr, "bench_chain: the run stopped (alert %d)\n", gRunAlerts[0]);
            return 1;
        }
        const double per = 1e9 / (static_cast<double>(n) * steps);
        std::printf("%6d %8d %14.1f %14.1f", n, steps, resolved * per, general * per);
        for (const bool lean : {false, true}) {
            const double scicos = resolvedOnly ? -1 : ScicosNs(n, steps, lean);
            if (scicos < 0) std::printf(" %14s", "-");
            else std::printf(" %14.1f", scicos);
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    // One output wired to 5,000 inputs.
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    CBlock* source = sample::PlaceBlock(ws, "Constant", Point{20, 20}, "Input");
    std::vector<CBlock*> inputs;
    for (int i = 0; i < 5000 && source != nullptr; ++i)
        inputs.push_back(sample::PlaceBlock(ws, "Display", Point{static_cast<int16_t>(60 + i / 100 * 40),
                                                                 static_cast<int16_t>(100 + i % 100 * 60)},
                                            "Shown"));
    const auto t0 = std::chrono::steady_clock::now();
    bool wired = source != nullptr;
    for (CBlock* b : inputs) wired = wired && b != nullptr && sample::Connect(ws, source, 0, b, 0);
    const double wiring = Seconds(t0);
    ws->Dispose();
    if (!wired) {
        std::fprintf(stderr, "bench_chain: cannot wire the fan-out\n");
        return 1;
    }
    std::printf("one output wired to 5,000 inputs: %.1f ms\n", wiring * 1e3);
    sample::CloseLibraries();
    return 0;
}
