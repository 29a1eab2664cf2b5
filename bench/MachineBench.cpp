// bench/MachineBench.cpp
// The block-code machine: a loop of integer and x87 templates against the same loop in
// C++, entries into a handler that returns at once, and the first run of fresh code; each
// interpreted (translated:0) and translated to host code (translated:1).
#include <benchmark/benchmark.h>

#include <cstring>
#include <optional>

#include "blockcall/Trampoline.h"
#include "blockcall/tests/TestAssembler.h"
#include "machine/HostCall.h"
#include "machine/Machine.h"
#include "toolbox/memory/Arena.h"

using namespace testasm;

namespace {

uint32_t gGlobals = 0;

uint8_t* At(uint32_t a) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(a)); }
uint32_t Alloc(size_t n) { return arena::AddressOf(arena::Allocate(n, true)); }

// Stands in for the abort poll: reloads the countdown.
void ReloadCountdown() {
    const int16_t reload = 127;
    std::memcpy(At(gGlobals + 0x46), &reload, 2);
}

void Bind(int slot, uint32_t target) { std::memcpy(At(gGlobals + 290 + 6 * slot), &target, 4); }

void Setup() {
    if (gGlobals) return;
    gGlobals = Alloc(13380);
    Bind(44, CallEveryOneAddress());
    Bind(64, machine::RegisterHostCall(machine::Native<&ReloadCountdown>, "ReloadCountdown"));
}

// sum = 0; for (i = 1; i <= n; i++) sum += i * 0.5;  n at [edi + 12], sum to [edi + 16].
uint32_t LoopCode() {
    Block b(1);
    const size_t h = b.Size();
    b.Put16(b.T(62) + 1, 32);                     // enter; [ebp - 8] = 0 is the sum
    size_t at = b.T(5);                           // the constant 0.5 into [ebp - 28]
    const double half = 0.5;
    std::memcpy(&b.Code()[at + 5], &half, 8);
    b.RmOnly(at + 17, EBP);
    b.Put32(at + 18, static_cast<uint32_t>(-28));
    at = b.T(8);
    b.Put32(at + 1, 1);                           // mov edx, 1
    at = b.T(10);
    b.ModRM(at + 1, EDX, EBP);
    b.Put32(at + 2, static_cast<uint32_t>(-12));  // i = 1
    const size_t loop = b.Size();
    at = b.T(60);
    b.Put32(at + 3, 0x46);
    b.Put32(at + 11, 290 + 6 * 64);
    at = b.T(17);
    b.ModRM(at + 1, EDX, EBP);
    b.Put32(at + 2, static_cast<uint32_t>(-12));  // mov edx, i
    at = b.T(17);
    b.ModRM(at + 1, EBX, EDI);
    b.Put32(at + 2, 12);                          // mov ebx, n
    b.T(45);                                      // cmp edx, ebx
    b.T(54);                                      // setle; movzx edx
    b.T(61);                                      // cmp edx, 0
    const size_t je = b.T(41);
    at = b.T(66);
    b.Put32(at + 2, static_cast<uint32_t>(-12));  // fild i
    at = b.T(77);
    b.Put32(at + 2, static_cast<uint32_t>(-28));  // fmul 0.5
    at = b.T(70);
    b.Put32(at + 2, static_cast<uint32_t>(-8));   // fadd sum
    at = b.T(67);
    b.Put32(at + 2, static_cast<uint32_t>(-8));   // fstp sum
    at = b.T(17);
    b.ModRM(at + 1, EDX, EBP);
    b.Put32(at + 2, static_cast<uint32_t>(-12));
    b.T(52);                                      // add edx, 1
    at = b.T(10);
    b.ModRM(at + 1, EDX, EBP);
    b.Put32(at + 2, static_cast<uint32_t>(-12));
    const size_t jmp = b.T(39);
    b.Rel32(jmp + 1, jmp + 5, loop);
    const size_t done = b.Size();
    b.Rel32(je + 2, je + 6, done);
    at = b.T(15);
    b.RmOnly(at + 1, EBP);
    b.Put32(at + 2, static_cast<uint32_t>(-8));
    b.RmOnly(at + 7, EDI);
    b.Put32(at + 8, 16);
    b.T(2);
    b.Entry(0, h);
    return b.Place();
}

constexpr int32_t kLoopCount = 10'000'000;

// Switches translation for one benchmark, and back afterwards.
class Mode {
public:
    explicit Mode(const benchmark::State& state) : was_(machine::Machine::Get().Translating()) {
        machine::Machine::Get().SetTranslating(state.range(0) != 0);
    }
    ~Mode() { machine::Machine::Get().SetTranslating(was_); }

private:
    bool was_;
};

void BM_TemplateLoop(benchmark::State& state) {
    Setup();
    const Mode mode(state);
    const uint32_t code = LoopCode();
    const uint32_t ctx = Alloc(64);
    std::memcpy(At(ctx + 12), &kLoopCount, 4);
    machine::Machine& m = machine::Machine::Get();
    uint64_t instructions = 0;
    double sum = 0;
    for (auto _ : state) {
        const uint64_t before = m.InstructionCount();
        CallBlockCode(code, 0, ctx, gGlobals);
        instructions += m.InstructionCount() - before;
        std::memcpy(&sum, At(ctx + 16), 8);
    }
    if (sum != 0.25 * kLoopCount * (kLoopCount + 1.0)) state.SkipWithError("wrong sum");
    state.counters["guest_instr_per_s"] = benchmark::Counter(static_cast<double>(instructions), benchmark::Counter::kIsRate);
    state.counters["ns_per_pass"] = benchmark::Counter(static_cast<double>(state.iterations()) * kLoopCount,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TemplateLoop)->Arg(0)->Arg(1)->ArgName("translated")->Unit(benchmark::kMillisecond);

void BM_NativeLoop(benchmark::State& state) {
    int32_t n = kLoopCount;
    for (auto _ : state) {
        benchmark::DoNotOptimize(n);
        double sum = 0;
        for (int32_t i = 1; i <= n; ++i) sum += i * 0.5;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns_per_pass"] = benchmark::Counter(static_cast<double>(state.iterations()) * kLoopCount,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NativeLoop)->Unit(benchmark::kMillisecond);

// A handler that checks the stack and returns at once.
uint32_t EmptyHandler() {
    Block b(1);
    const size_t h = b.Size();
    const size_t at = b.T(3);
    b.Put32(at + 2, 0x20);
    b.Put32(at + 10, 290 + 6 * 39);
    b.Put16(at + 15, 16);
    b.T(2);
    b.Entry(0, h);
    return b.Place();
}

// 10^6 entries into the empty handler: alone, and inside a run, which holds the control word.
void BM_HandlerEntry(benchmark::State& state) {
    Setup();
    const Mode mode(state);
    const uint32_t code = EmptyHandler();
    const uint32_t ctx = Alloc(64);
    const bool inRun = state.range(1) != 0;
    for (auto _ : state) {
        std::optional<machine::HeldControlWord> held;
        if (inRun) held.emplace();
        for (int k = 0; k < 1'000'000; ++k) benchmark::DoNotOptimize(CallBlockCode(code, 0, ctx, gGlobals));
    }
    state.counters["ns_per_entry"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e6,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HandlerEntry)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"translated", "in_run"})->Unit(benchmark::kMillisecond);

// The first run of code the machine has not seen: decoding (and translating) the loop's
// code and running one pass of it.
void BM_FirstRun(benchmark::State& state) {
    Setup();
    const Mode mode(state);
    const uint32_t code = LoopCode();
    const uint32_t ctx = Alloc(64);
    const int32_t one = 1;
    std::memcpy(At(ctx + 12), &one, 4);
    machine::Machine& m = machine::Machine::Get();
    for (auto _ : state) {
        m.FlushCode();
        CallBlockCode(code, 0, ctx, gGlobals);
    }
    state.counters["s_per_first_run"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FirstRun)->Arg(0)->Arg(1)->ArgName("translated")->Unit(benchmark::kMicrosecond);

}  // namespace
