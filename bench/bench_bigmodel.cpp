// bench/bench_bigmodel.cpp
// Big models: a chain of N "Add" blocks of the sample library, for N = 10,000 and
// 100,000: the time to build it (place and wire every block), to save it as a model file
// and to open that file again, several rounds each, min and median. A plain timing tool;
// run it by hand: bench_bigmodel [rounds] [N].
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Program.h"
#include "examples/BlockValues.h"
#include "examples/SampleProgram.h"
#include "model/files/ModelFile.h"
#include "model/worksheet/CWorkSht.h"
#include "testsupport/TempPath.h"

namespace {

// Times four steps on a chain of blocks, each output wired to the next block's input: building,
// saving, reopening and closing. For each size, main repeats build, save, dispose, reopen and
// close on one temporary file, and a scoped timer around each step adds one elapsed and one
// processor reading to that step's figures. The sample library must be open before the first chain
// is built, and it is closed after the last sheet is gone.
constexpr int kFirstIn = 0, kSumOut = 2;   // Add's connectors
constexpr int kPerColumn = 300;            // keeps every block inside the worksheet's coordinates

// Counts the time of all threads of the process but not time spent waiting, so a step held up by
// the disk shows more elapsed than processor time.
double ProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The caller owns the returned sheet and must Dispose it; when a block or wire fails, the partial
// sheet is disposed here and null comes back.
CWorkSht* BuildChain(int n) {
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    CBlock* before = nullptr;
    for (int i = 0; i < n; ++i) {
        const Point at = {static_cast<int16_t>(i % kPerColumn * 100), static_cast<int16_t>(i / kPerColumn * 100)};
        const std::string label = "Add " + std::to_string(i + 1);
        CBlock* add = sample::PlaceBlock(ws, "Add", at, label.c_str());
        // The first block has no predecessor, so n blocks get n - 1 wires. The null test comes
        // first, so Connect never gets a missing block.
        if (add == nullptr || (before != nullptr && !sample::Connect(ws, before, kSumOut, add, kFirstIn))) {
            ws->Dispose();
            return nullptr;
        }
        before = add;
    }
    return ws;
}

// Min and Median need at least one reading; main runs at least one round before it prints.
struct Figures {
    std::vector<double> seconds, processor;
    double Min() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double Median() const {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        // With an even count this is the upper of the middle two: 4 readings give index 2, the
        // third smallest.
        return sorted[sorted.size() / 2];
    }
    double ProcessorMin() const { return *std::min_element(processor.begin(), processor.end()); }
};

// Times one step of a round, elapsed and processor time.
class Timing {
public:
    explicit Timing(Figures& figures) : figures_(figures) {}
    // The reading is taken when the scope ends, so the braces around a step decide what is timed,
    // and a result needed later must be declared outside them.
    ~Timing() {
        figures_.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count());
        figures_.processor.push_back(ProcessorSeconds() - processor_);
    }
private:
    // Held by reference, so the figures must outlive the timer.
    Figures& figures_;
    std::chrono::steady_clock::time_point wall_ = std::chrono::steady_clock::now();
    double processor_ = ProcessorSeconds();
};

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number gives 0 from atoi, which is raised to one round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // 0 runs both sizes; a value that is neither of them times nothing.
    const int onlyN = argc > 2 ? std::atoi(argv[2]) : 0;
    // Optional path that receives a copy of the model file.
    const std::string keep = argc > 3 ? argv[3] : "";
    const std::string build = KORVAN_BUILD_DIR;
    const auto program = Program::Start(BuiltProgramFolder(build));
    if (program == nullptr || sample::OpenSampleLibrary(build + "/Sample.lik") == nullptr) {
        std::fprintf(stderr, "bench_bigmodel: cannot open Korvan.RSR and Sample.lik in %s\n", build.c_str());
        return 1;
    }
    testsupport::TempFolder folder("bigmodel");
    const std::string path = folder.Path() + "/Chain.mok";
    for (int n : {10000, 100000}) {
        if (onlyN != 0 && n != onlyN) continue;
        Figures built, saved, opened, closed;
        uintmax_t bytes = 0;
        for (int round = 0; round < rounds; ++round) {
            CWorkSht* ws = nullptr;
            {
                Timing t(built);
                ws = BuildChain(n);
            }
            if (ws == nullptr) {
                std::fprintf(stderr, "bench_bigmodel: cannot build a chain of %d blocks\n", n);
                return 1;
            }
            ModelDocument document;
            {
                Timing t(saved);
                WriteModelFile(path, ws, document);
            }
            // Disposed outside the timers, before the file is read back, so the built chain and
            // the reopened one are not held together.
            ws->Dispose();
            bytes = std::filesystem::file_size(path);
            ModelDocument read;
            CWorkSht* again = nullptr;
            {
                Timing t(opened);
                again = ReadModelFile(path, &read);
            }
            {
                Timing t(closed);
                again->Dispose();
            }
            ActivateModelDatabase(nullptr);
        }
        // Copies the last round's file; when both sizes run, the larger chain replaces the
        // smaller.
        if (!keep.empty()) std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
        std::printf("N=%d (%.1f MB), %d rounds, min / median: build %.3f / %.3f s; save %.3f / %.3f s; "
                    "open %.3f / %.3f s; close %.3f / %.3f s; processor time, min: build %.3f save %.3f "
                    "open %.3f close %.3f s\n",
                    n, static_cast<double>(bytes) / 1e6, rounds, built.Min(), built.Median(), saved.Min(),
                    saved.Median(), opened.Min(), opened.Median(), closed.Min(), closed.Median(),
                    built.ProcessorMin(), saved.ProcessorMin(), opened.ProcessorMin(), closed.ProcessorMin());
        // Shows the first size's line before the much longer second one starts, even when output
        // goes to a pipe.
        std::fflush(stdout);
    }
    sample::CloseLibraries();
    return 0;
}
