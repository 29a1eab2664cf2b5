// bench/RuntimeMathBench.cpp
// Run-time library numerics as block code reaches them: 10^7 draws from each random
// generator and from the exponential and normal distributions, each call made the way the
// machine calls a slot's function (arguments read from its stack, the result on the x87
// stack); and inversion of 100 x 100 matrices through MatInvert.
#include <benchmark/benchmark.h>

#include <bit>
#include <vector>

#include "machine/HostCall.h"
#include "machine/Machine.h"
#include "runtime/matrices/MatrixFunctions.h"
#include "blockcall/random/RandomDistributions.h"
#include "blockcall/random/RandomGenerator.h"

namespace {

constexpr int64_t kDraws = 10'000'000;

int32_t gModern = 0, gAntithetic = 0, gSeed = 0;

void UseGenerator(bool modern) {
    runtime::BindRandomGlobals({&gModern, &gAntithetic, &gSeed});
    gModern = modern;
    runtime::RandomSetSeed(12345);
}

// Calls host function `fn` with the given argument words on the machine's stack (pushed
// right to left below a return address) and takes its real result off the x87 stack.
double CallReal(machine::HostFn fn, std::initializer_list<uint32_t> words) {
    machine::Machine& m = machine::Machine::Get();
    for (auto it = words.end(); it != words.begin();) m.Push(*--it);
    m.Push(0);   // the return address
    fn(m);
    m.R(machine::ESP) += 4 * static_cast<uint32_t>(words.size() + 1);
    return static_cast<double>(m.PopReal());
}

void Draws(benchmark::State& state, machine::HostFn fn, std::initializer_list<uint32_t> words) {
    double sum = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < kDraws; ++i) sum += CallReal(fn, words);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kDraws);
}

uint32_t Lo(double d) { return static_cast<uint32_t>(std::bit_cast<uint64_t>(d)); }
uint32_t Hi(double d) { return static_cast<uint32_t>(std::bit_cast<uint64_t>(d) >> 32); }

void BM_RandomRealClassic(benchmark::State& state) {
    UseGenerator(false);
    Draws(state, machine::Native<&runtime::randomReal>, {});
}
void BM_RandomRealModern(benchmark::State& state) {
    UseGenerator(true);
    Draws(state, machine::Native<&runtime::randomReal>, {});
}
void BM_ExponentialModern(benchmark::State& state) {
    UseGenerator(true);
    Draws(state, machine::Native<&runtime::dExponential>, {Lo(0.5), Hi(0.5)});
}
void BM_NormalModern(benchmark::State& state) {
    UseGenerator(true);
    Draws(state, machine::Native<&runtime::gaussian>, {Lo(5.0), Hi(5.0), Lo(2.0), Hi(2.0)});
}

void BM_MatInvert100(benchmark::State& state) {
    constexpr int n = 100;
    std::vector<double> a(n * n), b(n * n);
    uint32_t s = 1;
    for (double& x : b) {
        s = s * 1103515245u + 12345u;
        x = ((s >> 8) % 2001) / 1000.0 - 1.0;
    }
    const int32_t bytes = n * n * 8;
    for (auto _ : state) {
        const int32_t singular = runtime::MatInvert(1, 6, n * 8, bytes, a.data(), 2, 6, n * 8, bytes, b.data(), n);
        benchmark::DoNotOptimize(singular);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(BM_RandomRealClassic)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RandomRealModern)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ExponentialModern)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NormalModern)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MatInvert100)->Unit(benchmark::kMillisecond);
