// Time per call of the property package's DTOFHP and SATP for each fluid slot, over a
// spread of pressures (and, for DTOFHP, of liquid and vapour states at each).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "flonet/fluids/PropertyPackage.h"

using namespace flonet::fluids;

namespace {
const char* const kFiles[] = {"WATER", "Co2", "Air", "Ammonia"};

void LoadAll() {
    static bool loaded = false;
    if (loaded) return;
    for (int slot = 1; slot <= kFluidSlots; ++slot) READREF(ReferenceFilePath(kFiles[slot - 1]), slot);
    loaded = true;
}

// Pressures from 10 % to 90 % of the way (in ln p) from the triple point to the critical point.
std::vector<double> Pressures(const Fluid& f) {
    std::vector<double> p;
    const double lo = std::log(f.LowestSaturationPressure()), hi = std::log(f.CriticalPressure());
    for (int i = 1; i <= 9; ++i) p.push_back(std::exp(lo + (hi - lo) * i / 10.0));
    return p;
}

void BM_SATP(benchmark::State& state) {
    LoadAll();
    const int slot = static_cast<int>(state.range(0));
    SelectFluid(slot);
    const std::vector<double> ps = Pressures(*FluidInSlot(slot));
    size_t i = 0;
    double rl, rv, t, spare;
    for (auto _ : state) {
        SATP(ps[i++ % ps.size()], 1, rl, rv, t, spare);
        benchmark::DoNotOptimize(t);
    }
    state.SetLabel(kFiles[slot - 1]);
}

void BM_DTOFHP(benchmark::State& state) {
    LoadAll();
    const int slot = static_cast<int>(state.range(0));
    SelectFluid(slot);
    const Fluid& f = *FluidInSlot(slot);
    // Subcooled liquid 10 K below and superheated vapour 30 K above the line at each pressure.
    std::vector<std::pair<double, double>> states;
    for (double p : Pressures(f)) {
        SaturationState s;
        f.SaturationAtP(p, s);
        double rho;
        if (f.DensityAtPT(p, s.T - 10, rho)) states.push_back({f.Enthalpy(rho, s.T - 10), p});
        if (f.DensityAtPT(p, s.TDew + 30, rho)) states.push_back({f.Enthalpy(rho, s.TDew + 30), p});
    }
    size_t i = 0;
    double rho, T;
    for (auto _ : state) {
        const auto& s = states[i++ % states.size()];
        DTOFHP(s.first, s.second, rho, T);
        benchmark::DoNotOptimize(T);
    }
    state.SetLabel(kFiles[slot - 1]);
}
}  // namespace

BENCHMARK(BM_SATP)->DenseRange(1, 4);
BENCHMARK(BM_DTOFHP)->DenseRange(1, 4);
