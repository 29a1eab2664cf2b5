// bench/bench_chain.cpp
// A chain of N gain-integrator stages of the sample library (Multiply, then an Euler
// Integrator; bench/scicos_chain.sce builds the same diagram for Scicos) in flow order, for
// N = 10, 100 and 1,000: time per stage-step with the resolved block calls and with the
// general call path (the best of the runs after the first; the first run with the resolved
// calls, which translates the block code, also on its own), and, when Scilab's command-line
// interpreter is installed, the same chain run by Scicos, as built with a clock split per
// stage and as its lean diagram (one clock, inherited down the chain), side by side, and the
// same arithmetic as a plain C++ loop. Also the time to wire one output to 5,000 inputs.
// A plain timing tool; run it by hand: bench_chain [repeats] [wiring] (only the fan-out) or
// bench_chain [repeats] resolved (the chain with the resolved calls alone, without Scicos,
// for profiling); bench_chain 1 write PATH writes the chain of 100 stages with a run of
// 20,000 steps as a model, for timing the whole program on it. CHAIN_N=N in the environment
// times the chain of N stages alone. Each side's values are checked against the chain
// computed step by step (Korvan's here, Scicos's in its script), and the stage before the
// last compared between the two.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Program.h"
#include "examples/SampleModels.h"
#include "examples/SampleProgram.h"
#include "model/files/ModelFile.h"
#include "machine/Machine.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/run/ReportTrace.h"
#include "model/run/ResolvedCalls.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"

namespace {

constexpr int64_t kStageSteps = 2000000;   // stages x steps of each timed run

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

constexpr int kWholeProcessStages = 100;
constexpr int32_t kWholeProcessSteps = 20000;

// The start time and then `steps` steps, each of which integrates (Scicos's clock ticks
// as often).
RunSetupValues ChainSetup(int32_t steps) {
    RunSetupValues setup;
    setup.deltaTime = 0.001;
    setup.numSteps = steps + 1;
    setup.endTime = setup.deltaTime * steps;
    setup.randomSeed = 1;
    setup.simOrder = 2;
    return setup;
}

// The best of `repeats` runs, in seconds, after a first run timed on its own (`first`): that
// one also translates the chain's block code and opens the run's time window, as Scicos
// compiles its diagram before its clock starts. Below 0 when a run stopped.
double TimeRuns(CWorkSht* ws, int32_t steps, int repeats, double* first) {
    RunSetupValues setup = ChainSetup(steps);
    double best = 1e30;
    for (int i = 0; i <= repeats; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (RunSimulation(ws, setup) || gRunAlerts[0] != 0) return -1;
        if (i == 0) *first = Seconds(t0);
        else best = std::min(best, Seconds(t0));
    }
    return best;
}

constexpr double kInput = 1.0, kGain = -0.5;

// Stage `k` (from 1) of the chain after `steps` steps, computed step by step: each stage
// adds the step times its gain times the stage before it as that stage stands after the
// same step (the first stage's input is the constant).
double ChainStage(int k, int32_t steps) {
    std::vector<double> y(static_cast<size_t>(k) + 1, 0.0);
    for (int32_t n = 0; n < steps; ++n) {
        double before = kInput;
        for (int s = 1; s <= k; ++s) before = y[size_t(s)] += ChainSetup(0).deltaTime * kGain * kInput * before;
    }
    return y[size_t(k)];
}

// The chain as a plain C++ loop of the same arithmetic, in the blocks' order of operands
// (the stage before times the input times the gain, then that times the step added to the
// stage's integral): the best of `repeats` runs of `steps` steps, in seconds, and stage
// `n` - 1 after them. The input, the gain and the step are read through volatiles, so that
// nothing is worked out before the loop runs.
double NativeSeconds(int n, int32_t steps, int repeats, double* stage) {
    volatile double input = kInput, gain = kGain, step = ChainSetup(0).deltaTime;
    double best = 1e30;
    std::vector<double> y(static_cast<size_t>(n) + 1);
    for (int i = 0; i < repeats; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const double in = input, g = gain, h = step;
        std::fill(y.begin(), y.end(), 0.0);
        y[0] = in;
        for (int32_t k = 0; k < steps; ++k)
            for (size_t s = 1; s <= size_t(n); ++s) y[s] += y[s - 1] * in * g * h;
        best = std::min(best, Seconds(t0));
    }
    *stage = y[size_t(std::max(n - 1, 0))];
    return best;
}

// Stage `k`'s output as the last run left it.
double RunStage(CWorkSht* ws, int k) {
    CBlock* stage = sample::FindBlock(ws, sample::StageLabel(k).c_str());
    CNetList* net = stage != nullptr ? stage->GetNetList(1) : nullptr;
    const double* v = net != nullptr ? ws->ValueSlot(net->storageIndex) : nullptr;
    return v != nullptr ? *v : std::nan("");
}

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }

// Scicos's time per stage-step for the same chain, in ns, and its stage `n` - 1 (NaN when it
// printed none); below 0 without Scilab or when its check of its own values failed.
double ScicosNs(int n, int32_t steps, bool lean, double* stage) {
    *stage = std::nan("");
    if (std::system("command -v scilab-cli >/dev/null 2>&1") != 0) return -1;
    const std::string script = std::string(KORVAN_SOURCE_DIR) + "/bench/scicos_chain.sce";
    const std::string command = "N=" + std::to_string(n) + " STEPS=" + std::to_string(steps) +
                                " LEAN=" + (lean ? "1" : "0") + " scilab-cli -nwni -quit -f '" + script + "' 2>/dev/null";
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return -1;
    char line[256];
    double seconds = -1;
    int k = 0;
    double y = 0;
    while (std::fgets(line, sizeof line, out) != nullptr) {
        std::sscanf(line, " scicos seconds %lf", &seconds);
        if (std::sscanf(line, " scicos stage %d %lf", &k, &y) == 2 && k == n - 1) *stage = y;
    }
    if (pclose(out) != 0) return -1;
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
    if (!wiringOnly) std::printf("%6s %8s %14s %14s %14s %14s %14s %14s\n", "N", "steps", "Korvan ns", "general ns", "Scicos ns",
                                 "lean Scicos ns", "native ns", "first run ns");
    for (int n : ns) {
        if (wiringOnly) break;
        CWorkSht* ws = sample::BuildGainChain({n, 50, false, kInput, kGain, 0.0});
        if (ws == nullptr) {
            std::fprintf(stderr, "bench_chain: cannot build a chain of %d stages\n", n);
            return 1;
        }
        gActiveModelWorkSht = ws;
        const auto steps = static_cast<int32_t>(kStageSteps / n);
        double first = 0;
        gResolvedBlockCalls = false;
        const double general = resolvedOnly ? 0 : TimeRuns(ws, steps, repeats, &first);
        gResolvedBlockCalls = true;
        const double resolved = TimeRuns(ws, steps, repeats, &first);
        const double korvanStage = n > 1 ? RunStage(ws, n - 1) : 0.0;
        gActiveModelWorkSht = nullptr;
        ws->Dispose();
        if (general < 0 || resolved < 0) {
            std::fprintf(stderr, "bench_chain: the run stopped (alert %d)\n", gRunAlerts[0]);
            return 1;
        }
        if (n > 1 && !Near(korvanStage, ChainStage(n - 1, steps))) {
            std::fprintf(stderr, "bench_chain: Korvan's stage %d is %.15g, the chain computed step by step %.15g\n",
                         n - 1, korvanStage, ChainStage(n - 1, steps));
            return 1;
        }
        const double per = 1e9 / (static_cast<double>(n) * steps);
        std::printf("%6d %8d %14.1f %14.1f", n, steps, resolved * per, general * per);
        std::string differs;
        for (const bool lean : {false, true}) {
            double stage = 0;
            const double scicos = resolvedOnly ? -1 : ScicosNs(n, steps, lean, &stage);
            if (scicos < 0) std::printf(" %14s", "-");
            else std::printf(" %14.1f", scicos);
            if (scicos >= 0 && n > 1 && !Near(stage, korvanStage))
                differs += " Scicos's stage " + std::to_string(n - 1) + " is " + std::to_string(stage) + ";";
        }
        double nativeStage = 0;
        const double native = NativeSeconds(n, steps, std::max(repeats, 3), &nativeStage);
        std::printf(" %14.2f %14.1f\n", native * per, first * per);
        if (n > 1 && !Near(nativeStage, korvanStage))
            differs += " the plain loop's stage " + std::to_string(n - 1) + " is " + std::to_string(nativeStage) + ";";
        if (!differs.empty()) {
            std::fprintf(stderr, "bench_chain: Korvan's stage %d is %.15g;%s\n", n - 1, korvanStage, differs.c_str());
            return 1;
        }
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
