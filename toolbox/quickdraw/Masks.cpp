// toolbox/quickdraw/Masks.cpp
// Masks of one-bit images: CalcMask (what an outline encloses) and SeedFill (where paint
// poured at a point would spread), both floods through 0-bits.
#include <cstdint>
#include <vector>

#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// A one-bit image of `words` 16-bit words by `height` rows, rowBytes apart.
class Flood {
public:
    // Keeps one byte per pixel in reached_, all 0 at first. The source is borrowed and must
    // outlive the flood. w_ and h_ are declared before reached_, so they are set by the time its
    // size is computed from them.
    Flood(const void* src, int16_t srcRow, int16_t height, int16_t words)
        : src_(static_cast<const uint8_t*>(src)), row_(srcRow), w_(words * 16), h_(height),
          reached_(static_cast<size_t>(w_) * h_, 0) {}

    // Spreads through 0-bits from (x, y), across edges, not corners.
    void From(int32_t x, int32_t y) {
        Seed(x, y);
        while (!stack_.empty()) {
            const int32_t p = stack_.back();
            stack_.pop_back();
            // Stack entries are y * w_ + x: with w_ = 32, entry 70 is x = 6, y = 2.
            const int32_t px = p % w_, py = p / w_;
            Seed(px + 1, py);
            Seed(px - 1, py);
            Seed(px, py + 1);
            Seed(px, py - 1);
        }
    }
    // Marks build up over the calls, so a border pixel already reached from an earlier one costs
    // only a test.
    void FromEdges() {
        for (int32_t x = 0; x < w_; ++x) {
            From(x, 0);
            From(x, h_ - 1);
        }
        for (int32_t y = 0; y < h_; ++y) {
            From(0, y);
            From(w_ - 1, y);
        }
    }
    // Writes each pixel's 1-bit when `want(reached)` holds, its 0-bit otherwise.
    template <typename Want>
    void Write(void* dstPtr, int16_t dstRow, Want want) const {
        // The flood is finished before this runs and the source is not read again, so dst may be
        // the source's own memory. Bytes past the image's width in each row are left alone.
        auto* dst = static_cast<uint8_t*>(dstPtr);
        for (int32_t y = 0; y < h_; ++y)
            for (int32_t x = 0; x < w_; ++x) {
                uint8_t& b = dst[y * dstRow + (x >> 3)];
                const auto m = static_cast<uint8_t>(0x80 >> (x & 7));
                b = want(reached_[static_cast<size_t>(y) * w_ + x] != 0) ? static_cast<uint8_t>(b | m)
                                                                        : static_cast<uint8_t>(b & ~m);
            }
    }

private:
    bool Bit(int32_t x, int32_t y) const { return (src_[y * row_ + (x >> 3)] >> (7 - (x & 7))) & 1; }
    void Seed(int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        uint8_t& r = reached_[static_cast<size_t>(y) * w_ + x];
        // Marking before pushing puts each pixel on the stack at most once, which is what ends the
        // flood.
        if (r || Bit(x, y)) return;
        r = 1;
        stack_.push_back(y * w_ + x);
    }

    const uint8_t* src_;
    int32_t row_, w_, h_;
    std::vector<uint8_t> reached_;
    std::vector<int32_t> stack_;
};

// Both row sizes must hold all the words, at 2 bytes each; a larger one just means padding.
bool Sane(const void* src, const void* dst, int16_t srcRow, int16_t dstRow, int16_t height, int16_t words) {
    return src != nullptr && dst != nullptr && height > 0 && words > 0 && srcRow >= words * 2 && dstRow >= words * 2;
}

}  // namespace

void CalcMask(const void* srcPtr, void* dstPtr, int16_t srcRow, int16_t dstRow, int16_t height, int16_t words) {
    if (!Sane(srcPtr, dstPtr, srcRow, dstRow, height, words)) return;
    Flood flood(srcPtr, srcRow, height, words);
    flood.FromEdges();
    // What the edges cannot reach is the mask: the 1-bits themselves and the 0-bits they enclose.
    flood.Write(dstPtr, dstRow, [](bool outside) { return !outside; });
}

void SeedFill(const void* srcPtr, void* dstPtr, int16_t srcRow, int16_t dstRow, int16_t height, int16_t words,
              int16_t seedH, int16_t seedV) {
    if (!Sane(srcPtr, dstPtr, srcRow, dstRow, height, words)) return;
    Flood flood(srcPtr, srcRow, height, words);
    // A seed outside the image or on a 1-bit reaches nothing, and the result is then all 0-bits.
    flood.From(seedH, seedV);
    flood.Write(dstPtr, dstRow, [](bool reached) { return reached; });
}
