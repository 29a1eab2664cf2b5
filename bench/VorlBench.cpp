// bench/VorlBench.cpp
// Compiled Vorl in the block-code machine: a handler looping over real operations,
// against the same loop in C++; and whole compiles of a 2,000-line block per second.
#include <benchmark/benchmark.h>

#include <string>

#include "devtools/driver/Compile.h"
#include "blockcall/Trampoline.h"
#include "machine/HostCall.h"
#include "blockcall/GlobalsRecord.h"
#include "runtime/bindings/SlotBindings.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/memory/Memory.h"

namespace {

constexpr int32_t kIterations = 10000000;

// Refills the countdown in the globals record; SetUpGlobals makes this the target of slot 64.
void ResetCountdown() { globals.abortCountdown = 32767; }

// Runs its body once, however many benchmarks call it. The target for slot 64 is set after
// BindJumpTables so that it is the last one given to that slot.
void SetUpGlobals() {
    static bool done = false;
    if (done) return;
    InitGlobals();
    BindJumpTables();
    SetSlotTarget(64, machine::RegisterHostCall(machine::Native<&ResetCountdown>, "bench myAbort"));
    done = true;
}

// The source only points into the text, which must therefore outlive the call to Compile. Callers
// recognise a failed compile by an empty block.code, and dispose of the block when done with it.
vorl::CompiledBlock CompileText(const std::string& text) {
    vorl::BlockSource src;
    src.text = reinterpret_cast<const unsigned char*>(text.data());
    src.size = static_cast<int32_t>(text.size());
    vorl::CompiledBlock block;
    vorl::Compile(src, block);
    return block;
}

void BM_VorlRealLoop(benchmark::State& state) {
    SetUpGlobals();
    // With this factor x stays an ordinary finite number: after 10 million rounds y has compounded
    // to about e^10, or 22,000, and x has reached about 1.1e10. A much larger factor would
    // overflow to infinity and change what is timed.
    vorl::CompiledBlock block = CompileText(
        "REAL x, y; INTEGER k;\ron simulate { x = 0; y = 1.000001; FOR k = 1 TO " + std::to_string(kIterations) +
        " x = x * y + 0.5; }");
    if (!block.code) {
        state.SkipWithError("compile failed");
        return;
    }
    // The code's address is taken once and used for every call, so the handle has to be locked
    // before that.
    HLock(block.code);
    Ptr data = NewPtrClear(block.dataSize);
    const uint32_t code = arena::AddressOf(*block.code);
    const uint32_t context = arena::AddressOf(data);
    for (auto _ : state) {
        CallBlockCode(code, 6, context, GlobalsAddress());
        benchmark::DoNotOptimize(data[20]);
    }
    // Rate and invert together give time divided by count: a pass of 50 ms over 10 million rounds
    // shows as 5 ns.
    state.counters["ns/iteration"] =
        benchmark::Counter(static_cast<double>(kIterations) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    DisposePtr(data);
    block.Dispose();
}
BENCHMARK(BM_VorlRealLoop)->Unit(benchmark::kMillisecond);

void BM_CppRealLoop(benchmark::State& state) {
    for (auto _ : state) {
        double x = 0, y = 1.000001;
        // Hides the constant from the optimizer, so that the multiplication is really done.
        benchmark::DoNotOptimize(y);
        for (int32_t k = 1; k <= kIterations; ++k) {
            x = x * y + 0.5;
            // Forces a real value of x in each round; otherwise the compiler could drop or merge
            // rounds, and the comparison with the Vorl loop would mean little.
            benchmark::DoNotOptimize(x);
        }
    }
    state.counters["ns/iteration"] =
        benchmark::Counter(static_cast<double>(kIterations) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CppRealLoop)->Unit(benchmark::kMillisecond);

// A block of 2,000 lines: 160 functions of 12 lines with loops and arithmetic, and a
// handler of 79 lines calling them.
std::string TwoThousandLines() {
    // Each \r ends a line, and the total is 1 + 160 * 12 + 79 = 2,000. The text is only compiled
    // here, never run.
    std::string text = "REAL total, values[100]; INTEGER count; STRING label;\r";
    for (int f = 0; f < 160; ++f) {
        const std::string n = std::to_string(f);
        text += "REAL step" + n + "(REAL x, INTEGER n)\r{\rREAL acc; INTEGER i;\racc = 0;\r"
                "FOR i = 0 TO n - 1\r{\r  acc = acc + x * i / (i + 1);\r  IF (acc > 1000) BREAK;\r}\r"
                "label = \"step\" + n;\rRETURN acc;\r}\r";
    }
    text += "on simulate\r{\r";
    for (int k = 0; k < 76; ++k) {
        // Calls every second function, step0 to step150; the others are compiled but not called.
        const std::string n = std::to_string(k * 2);
        text += "total = total + step" + n + "(1.5, 10); values[count MOD 100] = total; count++;\r";
    }
    text += "}\r";
    return text;
}

void BM_CompileTwoThousandLines(benchmark::State& state) {
    // Built before the loop, so the time covers compiling and disposing alone.
    const std::string text = TwoThousandLines();
    for (auto _ : state) {
        vorl::CompiledBlock block = CompileText(text);
        if (!block.code) {
            state.SkipWithError("compile failed");
            return;
        }
        block.Dispose();
    }
    state.counters["compiles/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CompileTwoThousandLines)->Unit(benchmark::kMillisecond);

}  // namespace
