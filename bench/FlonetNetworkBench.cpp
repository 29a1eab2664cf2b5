// bench/FlonetNetworkBench.cpp
// flonet50 on a 1,000-node network: the time per Exec5 step (assembly, band solve,
// transport, properties, output), and the step's linear system solved once by the band
// solver and once as a dense matrix, in the same run. A plain timing tool, run by hand:
//   bench_flonet_network [steps]   (default 10000)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "flonet/exports/Exports.h"
#include "flonet/solver/TimeStep.h"
#include "flonet/state/EngineState.h"

extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb,
                       int* info);

using namespace flonet;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kNodes = 1000;   // 999 interior nodes, the last a boundary node

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// A chain of volumes from 100 psia down to a 20 psia boundary, with a bypass link over
// every third node, registered through the exports in the order block code uses.
void BuildNetwork(std::vector<std::vector<double>>& node, std::vector<std::vector<double>>& aux,
                  std::vector<std::vector<double>>& link) {
    double select[2] = {1, 1};
    FluidSelect5(select);
    double init[17] = {0, 0, 0.01, 0, 0, 0, 0, 0.5, 3000, 1, 1500, 0.99, 0};
    ExecSimInit5(init);
    node.assign(kNodes, std::vector<double>(90, 0.0));
    aux.assign(kNodes, std::vector<double>(40, 0.0));
    for (int i = 0; i < kNodes; ++i) {
        node[i][nodearray::kP] = 100 - 80.0 * i / (kNodes - 1);
        node[i][nodearray::kH] = 600;
        node[i][nodearray::kVOLUME] = 2;
        node[i][nodearray::kAV] = 1;
        node[i][nodearray::kBFLAG] = i == kNodes - 1 ? 1 : 0;
        aux[i][nodeaux::kTXEXP] = 0.8;
        NodeSimCheck5(node[i].data());
    }
    for (int i = 0; i < kNodes; ++i) NodeSimInit5(node[i].data(), 0, 1, aux[i].data());
    std::vector<std::pair<int, int>> ends;
    for (int i = 0; i + 1 < kNodes; ++i) ends.push_back({i, i + 1});
    for (int i = 0; i + 3 < kNodes - 1; i += 3) ends.push_back({i, i + 3});
    link.assign(ends.size(), std::vector<double>(70, 0.0));
    std::vector<int> slot(kNodes, 0);
    for (size_t j = 0; j < ends.size(); ++j) {
        link[j][linkarray::kFR] = node[ends[j].first][nodearray::kId];
        link[j][linkarray::kRVLVSET] = 1;
        link[j][linkarray::kAREA] = 0.02;
        link[j][linkarray::kI] = 50;
        link[j][linkarray::kK] = 2;
        LinkSimInit5(link[j].data());
        const int to = ends[j].second;
        const int inlet[4] = {nodearray::kINLINK1, nodearray::kINLINK2, nodearray::kINLINK3, nodearray::kINLINK4};
        node[to][inlet[slot[to]++]] = link[j][linkarray::kId];
    }
    for (auto& l : link) LinkSimStart5(l.data());
    for (auto& n : node) NodeSimStart5(n.data());
    ExecTopology5();
    double out[2];
    for (auto& l : link) Link5(l.data(), out, 0, 0, 0, 1);
    for (int i = 0; i < kNodes; ++i) Node5(node[i].data(), 1, 1, aux[i].data());
    double ready[17] = {1, 0, 1, 1, 0, 0, 0, 0.5, 3000, 1, 1500, 0.99, 0};
    ExecSimReady5(ready);
}

}  // namespace

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 10000;
    const auto folder = std::filesystem::temp_directory_path() / "flonet-bench";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);   // FEM.OUT and DATA.OUT go here

    std::vector<std::vector<double>> node, aux, link;
    BuildNetwork(node, aux, link);
    EngineState& e = TheEngine();
    std::printf("network: %d nodes, %d links, %d equations, half band %d\n", e.counters.MSYSODES,
                e.counters.MSYSLNKS, 2 * e.network.equations, e.network.halfBand);

    // Results every 1000th step, as a run would print them.
    double time = 0;
    int failed = 0;
    const auto t0 = Clock::now();
    for (int s = 0; s < steps; ++s) {
        time += 0.01;
        double exec[17] = {0, 0, 0.01, time, 0, 1, 0, 0.5, 3000, 1, 1500, 0.99, 0, 1000, 0, 0.8, 0};
        failed += Exec5(exec) != kStatusOk;
    }
    const auto t1 = Clock::now();
    std::printf("%d steps: %.3f s, %.1f us per step (%d steps not solved); node 1 at %.3f psia\n", steps,
                Seconds(t0, t1), 1e6 * Seconds(t0, t1) / steps, failed, e.nodes[1].P);

    // The same step's system by both solvers.
    const int repeats = 3;
    double bandTime = 0, denseTime = 0, worst = 0;
    for (int r = 0; r < repeats; ++r) {
        e.system.Zero();
        for (int j = 1; j <= e.LinkCount(); ++j) {
            MomentumCoefficients(e, j);
            AssembleLinkElement(e, j);
        }
        const int n = e.system.Equations();
        std::vector<double> dense(static_cast<size_t>(n) * n, 0.0), rhs(n);
        for (int i = 1; i <= n; ++i) {
            rhs[i - 1] = e.system.Rhs(i);
            for (int c = std::max(1, i - e.system.HalfBand() + 1); c <= std::min(n, i + e.system.HalfBand() - 1); ++c)
                dense[static_cast<size_t>(c - 1) * n + (i - 1)] = e.system.Coefficient(i, c);
        }
        const auto b0 = Clock::now();
        e.system.Solve();
        const auto b1 = Clock::now();
        std::vector<int> pivots(n);
        int info = 0, one = 1;
        dgesv_(&n, &one, dense.data(), &n, pivots.data(), rhs.data(), &n, &info);
        const auto b2 = Clock::now();
        bandTime += Seconds(b0, b1);
        denseTime += Seconds(b1, b2);
        for (int i = 0; i < n; ++i)
            worst = std::max(worst, std::fabs(rhs[i] - e.system.Solution(i + 1)) / (1 + std::fabs(rhs[i])));
    }
    std::printf("linear solve of %d equations: band %.1f us, dense %.1f us (x%.0f); largest relative gap %.2e\n",
                e.system.Equations(), 1e6 * bandTime / repeats, 1e6 * denseTime / repeats, denseTime / bandTime, worst);
    EndExec5();
    return 0;
}
