// bench/QuickDrawBench.cpp
// QuickDraw: filling and framing rectangles, lines, text and CopyBits in a 1024x1024
// off-screen world.
#include <benchmark/benchmark.h>

#include "toolbox/quickdraw/QuickDraw.h"

namespace {

GWorldPtr World() {
    static GWorldPtr world = [] {
        InitGraf(&qd.thePort);
        GWorldPtr w = nullptr;
        const Rect bounds{0, 0, 1024, 1024};
        NewGWorld(&w, 32, &bounds, nullptr, nullptr, 0);
        return w;
    }();
    SetGWorld(world, nullptr);
    PenNormal();
    return world;
}

void BM_PaintRect1000(benchmark::State& state) {
    World();
    const Rect r{0, 0, 1000, 1000};
    for (auto _ : state) PaintRect(&r);
    state.SetBytesProcessed(state.iterations() * 1000 * 1000 * 4);
}
BENCHMARK(BM_PaintRect1000);

void BM_FillRectPattern1000(benchmark::State& state) {
    World();
    const Rect r{0, 0, 1000, 1000};
    for (auto _ : state) FillRect(&r, &qd.gray);
    state.SetBytesProcessed(state.iterations() * 1000 * 1000 * 4);
}
BENCHMARK(BM_FillRectPattern1000);

void BM_FrameRect(benchmark::State& state) {
    World();
    const Rect r{10, 10, 510, 610};
    for (auto _ : state) FrameRect(&r);
}
BENCHMARK(BM_FrameRect);

void BM_SmallRects(benchmark::State& state) {
    World();
    int16_t k = 0;
    for (auto _ : state) {
        const Rect r{static_cast<int16_t>(k % 900), static_cast<int16_t>(k % 800), static_cast<int16_t>(k % 900 + 12),
                     static_cast<int16_t>(k % 800 + 40)};
        PaintRect(&r);
        ++k;
    }
}
BENCHMARK(BM_SmallRects);

void BM_Lines(benchmark::State& state) {
    World();
    int16_t k = 0;
    for (auto _ : state) {
        MoveTo(static_cast<int16_t>(k % 1000), 0);
        LineTo(static_cast<int16_t>(999 - k % 1000), 999);
        ++k;
    }
}
BENCHMARK(BM_Lines);

void BM_XorLines(benchmark::State& state) {
    World();
    PenMode(patXor);
    PenPat(&qd.gray);
    for (auto _ : state) {
        MoveTo(0, 500);
        LineTo(999, 500);
    }
    PenNormal();
}
BENCHMARK(BM_XorLines);

void BM_DrawString(benchmark::State& state) {
    World();
    TextFont(geneva);
    TextSize(12);
    const unsigned char s[] = "\x1FThe quick brown fox jumps over ";
    for (auto _ : state) {
        MoveTo(10, 100);
        DrawString(s);
    }
}
BENCHMARK(BM_DrawString);

void BM_StringWidth(benchmark::State& state) {
    World();
    TextFont(geneva);
    TextSize(12);
    const unsigned char s[] = "\x1FThe quick brown fox jumps over ";
    for (auto _ : state) benchmark::DoNotOptimize(StringWidth(s));
}
BENCHMARK(BM_StringWidth);

void BM_CopyBits500(benchmark::State& state) {
    GWorldPtr w = World();
    const Rect src{0, 0, 500, 500}, dst{500, 500, 1000, 1000};
    for (auto _ : state) CopyBits(&w->portBits, &w->portBits, &src, &dst, srcCopy, nullptr);
    state.SetBytesProcessed(state.iterations() * 500 * 500 * 4);
}
BENCHMARK(BM_CopyBits500);

void BM_CopyBitsScaled(benchmark::State& state) {
    GWorldPtr w = World();
    const Rect src{0, 0, 250, 250}, dst{500, 500, 1000, 1000};
    for (auto _ : state) CopyBits(&w->portBits, &w->portBits, &src, &dst, srcCopy, nullptr);
}
BENCHMARK(BM_CopyBitsScaled);

void BM_PaintOval(benchmark::State& state) {
    World();
    const Rect r{0, 0, 500, 700};
    for (auto _ : state) PaintOval(&r);
}
BENCHMARK(BM_PaintOval);

}  // namespace
