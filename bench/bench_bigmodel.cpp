// bench/bench_bigmodel.cpp
// Big models: a chain of N "Add" blocks of the sample library, for N = 10,000 and
// 100,000: the time to build it (place and wire every block), to save it as a model file
// and to open that file again, several rounds each, min and median. A plain timing tool;
// run it by hand: bench_bigmodel [rounds] [N].
#include <algorithm>
#include <chrono>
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

constexpr int kFirstIn = 0, kSumOut = 2;   // Add's connectors
constexpr int kPerColumn = 300;            // keeps every block inside the worksheet's coordinates

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

CWorkSht* BuildChain(int n) {
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    CBlock* before = nullptr;
    for (int i = 0; i < n; ++i) {
        const Point at = {static_cast<int16_t>(i % kPerColumn * 100), static_cast<int16_t>(i / kPerColumn * 100)};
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

struct Figures {
    std::vector<double> seconds;
    double Min() const { return *std::min_element(seconds.begin(), seconds.end()); }
    double Median() const {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int onlyN = argc > 2 ? std::atoi(argv[2]) : 0;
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
        Figures built, saved, opened;
        uintmax_t bytes = 0;
        for (int round = 0; round < rounds; ++round) {
            auto t0 = std::chrono::steady_clock::now();
            CWorkSht* ws = BuildChain(n);
            built.seconds.push_back(Seconds(t0));
            if (ws == nullptr) {
                std::fprintf(stderr, "bench_bigmodel: cannot build a chain of %d blocks\n", n);
                return 1;
            }
            ModelDocument document;
            t0 = std::chrono::steady_clock::now();
            WriteModelFile(path, ws, document);
            saved.seconds.push_back(Seconds(t0));
            ws->Dispose();
            bytes = std::filesystem::file_size(path);
            ModelDocument read;
            t0 = std::chrono::steady_clock::now();
            CWorkSht* again = ReadModelFile(path, &read);
            opened.seconds.push_back(Seconds(t0));
            again->Dispose();
            ActivateModelDatabase(nullptr);
        }
        std::printf("N=%d (%.1f MB), %d rounds, min / median: build %.3f / %.3f s; save %.3f / %.3f s; "
                    "open %.3f / %.3f s\n",
                    n, static_cast<double>(bytes) / 1e6, rounds, built.Min(), built.Median(), saved.Min(),
                    saved.Median(), opened.Min(), opened.Median());
        std::fflush(stdout);
    }
    sample::CloseLibraries();
    return 0;
}
