// bench/QuickDrawBench.cpp
// QuickDraw: filling and framing rectangles, lines, text and CopyBits in a 1024x1024
// off-screen world, and pictures whose text boxes are far larger than the world (each
// must draw in well under 50 ms).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "toolbox/memory/Memory.h"

#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// The lambda runs once, on the first call, and the world it makes is kept for the whole program.
// Each call then makes that world current and resets the pen, so a pattern or mode left by another
// benchmark does not carry over. PenNormal leaves font and size alone, which is why the text
// benchmarks set both themselves.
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
    // 32 bits a pixel make 4,000,000 bytes per call.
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

// Paints a box 12 high and 40 wide at a new place each time: k = 850 gives top 850, left 50,
// bottom 862, right 90. The unequal moduli make the places repeat only after 7,200 steps.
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

// The line turns as k grows: k = 0 is one diagonal of the square, k = 500 runs almost straight
// down from 500 to 499, and k = 999 is the other diagonal.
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
        // Under patXor each second pass undoes the one before it, so the line alternately appears
        // and vanishes.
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
    // The first byte is the Pascal length: 0x1F is the 31 characters that follow, the last space
    // included. It must be changed together with the text.
    const unsigned char s[] = "\x1FThe quick brown fox jumps over ";
    for (auto _ : state) {
        // DrawString moves the pen to the end of the text, so without this the strings would march
        // off the right edge.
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
    // The two squares meet only at the corner (500, 500), so no pixel is read after it was
    // overwritten.
    const Rect src{0, 0, 500, 500}, dst{500, 500, 1000, 1000};
    for (auto _ : state) CopyBits(&w->portBits, &w->portBits, &src, &dst, srcCopy, nullptr);
    state.SetBytesProcessed(state.iterations() * 500 * 500 * 4);
}
BENCHMARK(BM_CopyBits500);

void BM_CopyBitsScaled(benchmark::State& state) {
    GWorldPtr w = World();
    // Both sides double, so one source pixel covers four in the destination.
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

namespace {

// A version 1 picture of 24 texts of 254 characters ("  W" over and over) at `size`
// with the space and character extras given: the shape of the slow pictures the fuzzer
// found (fuzz/seeds/pict/slow-*.pict are the same pictures).
std::vector<uint8_t> WideTextPicture(int16_t size, int32_t spaceExtra, int16_t charExtra) {
    std::vector<uint8_t> b = {0, 0, 0, 0, 0, 0, 0, 64, 0, 64, 0x11, 0x01};
    // Appends the low 16 bits, high byte first, as pictures store their numbers.
    auto word = [&](int32_t v) { b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v)); };
    b.push_back(0x0D);
    word(size);
    b.push_back(0x06);
    // The space extra is 16.16 fixed point. 0x7FFF0000 adds 32,767 pixels to each space, so the
    // 127 spaces of one text make it more than 4 million pixels wide.
    word(spaceExtra >> 16);
    word(spaceExtra & 0xFFFF);
    if (charExtra != 0) {
        b.push_back(0x16);
        word(charExtra);
    }
    for (int i = 0; i < 24; ++i) {
        b.push_back(0x28);
        word(40);
        word(0);
        // The count must match the 127 pairs below, or the reader would take letters for opcodes.
        b.push_back(254);
        for (int k = 0; k < 127; ++k) { b.push_back(' '); b.push_back('W'); }
    }
    b.push_back(0xFF);
    // The size is known only now, so it is put into the two bytes left free at the start. Without
    // a character extra it is 12 + 3 + 5 + 24 * 260 + 1 = 6,261 bytes, 0x1875.
    b[0] = uint8_t(b.size() >> 8);
    b[1] = uint8_t(b.size());
    return b;
}

void DrawIntoSmallWorld(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    static GWorldPtr small = [] {
        GWorldPtr w = nullptr;
        const Rect bounds{0, 0, 64, 64};
        NewGWorld(&w, 32, &bounds, nullptr, nullptr, 0);
        return w;
    }();
    World();
    // World has just made the large world current, so this has to follow it for the pictures to
    // land in the small one.
    SetGWorld(small, nullptr);
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    // The same frame as in the picture's header, so nothing is scaled.
    const Rect frame{0, 0, 64, 64};
    for (auto _ : state) DrawPicture(reinterpret_cast<PicHandle>(h), &frame);
    DisposeHandle(h);
}

void BM_PictureWideSpaceExtra(benchmark::State& state) {
    DrawIntoSmallWorld(state, WideTextPicture(1000, 0x7FFF0000, 0));
}
BENCHMARK(BM_PictureWideSpaceExtra)->Unit(benchmark::kMillisecond);

void BM_PictureWideCharExtra(benchmark::State& state) {
    DrawIntoSmallWorld(state, WideTextPicture(600, 0, 0x7FFF));
}
BENCHMARK(BM_PictureWideCharExtra)->Unit(benchmark::kMillisecond);

}  // namespace
