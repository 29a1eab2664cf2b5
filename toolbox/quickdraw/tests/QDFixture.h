// toolbox/quickdraw/tests/QDFixture.h
#pragma once
// A white off-screen world of a given size as the current port, pixel helpers, and
// rectangles and handles made from plain values.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

// A rectangle given as left, top, right, bottom.
inline Rect R(int l, int t, int r, int b) {
    return Rect{static_cast<int16_t>(t), static_cast<int16_t>(l), static_cast<int16_t>(b), static_cast<int16_t>(r)};
}

// A handle holding a copy of the bytes.
inline Handle HandleOf(const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

class QDTest : public testing::Test {
public:
    static uint32_t Px(int h, int v);
protected:
    void SetUp() override { Open(64, 64); }
    void TearDown() override {
        if (world_ != nullptr) DisposeGWorld(world_);
    }
    void Open(int16_t width, int16_t height) {
        static bool started = false;
        if (!started) {
            InitGraf(&qd.thePort);
            started = true;
        }
        if (world_ != nullptr) DisposeGWorld(world_);
        const Rect bounds{0, 0, height, width};
        ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(world_, nullptr);
    }
    // The pixels of a rectangle as rows of '#' (not white) and '.' (white).
    static std::string Picture(int left, int top, int right, int bottom) {
        std::string s;
        for (int v = top; v < bottom; ++v) {
            for (int h = left; h < right; ++h) s += Px(h, v) == kWhite ? '.' : '#';
            s += '\n';
        }
        return s;
    }
    static int CountInk(const Rect& r) {
        int n = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) n += Px(h, v) != kWhite;
        return n;
    }
    static std::string BuildPath(const char* name) {
        const char* dir = std::getenv("KORVAN_BUILD");
        return (dir ? std::string(dir) + "/" : testing::TempDir()) + name;
    }

    GWorldPtr world_ = nullptr;
};

// A picture as stored (big-endian throughout) made into its form in memory: the header's
// five 16-bit words in this machine's order, as the Resource Manager loads a 'PICT'.
inline Handle PictureFromStored(const uint8_t* stored, size_t size) {
    Handle h = NewHandle(static_cast<Size>(size));
    std::memcpy(*h, stored, size);
    for (size_t at = 0; at + 1 < size && at < 10; at += 2) std::swap((*h)[at], (*h)[at + 1]);
    return h;
}

// The pixel at local (h, v) of the current port.
inline uint32_t QDTest::Px(int h, int v) {
    const BitMap& b = qd.thePort->portBits;
    const auto* row = reinterpret_cast<const uint32_t*>(b.baseAddr + (v - b.bounds.top) * (b.rowBytes & 0x3FFF));
    return row[h - b.bounds.left] & 0xFFFFFF;
}
