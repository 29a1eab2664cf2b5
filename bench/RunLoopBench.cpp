// bench/RunLoopBench.cpp
// Block calls per second of whole runs: N blocks whose SIMULATE handler returns at once,
// run for 10,000 steps, for N = 10, 100 and 1,000, interpreted and translated to host code.
// A plain timing tool over the run loop's test fixture; run it by hand.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "model/blocks/tests/BlockTestSupport.h"
#include "blockcall/BlockMessages.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "machine/Machine.h"

namespace {

using namespace blocktest;
using namespace testasm;

std::vector<uint8_t> EmptySimulateCode() {
    Block b(84);
    const size_t at = b.Size();
    b.Put16(b.T(62) + 1, 16);
    b.T(2);
    b.Entry(SIMULATE, at);
    return b.Code();
}

class RunLoopTiming : public BlockFixture {};

TEST_F(RunLoopTiming, BlockCallsPerSecond) {
    BlockTypeDescription s;
    s.name = "Empty";
    s.items = {{5, 1, "V"}};
    s.code = EmptySimulateCode();
    AddType(s);
    Read();
    gReportTraceSettings = ReportTraceSettings{};
    int placed = 0;
    for (int n : {10, 100, 1000}) {
        for (; placed < n; ++placed)
            Place("Empty", {static_cast<int16_t>(placed / 40 * 50), static_cast<int16_t>(placed % 40 * 50)});
        RunSetupValues setup;
        setup.endTime = 9999;
        setup.numSteps = 10000;
        setup.randomSeed = 1;
        for (const bool translated : {false, true}) {
            machine::Machine::Get().SetTranslating(translated);
            const auto t0 = std::chrono::steady_clock::now();
            EXPECT_FALSE(RunSimulation(ws_, setup));
            const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            std::printf("%s N=%d S=10000: %.3f s, %.2f million block calls per second\n",
                        translated ? "translated " : "interpreted", n, secs, n * 10000.0 / secs / 1e6);
        }
    }
}

}  // namespace
