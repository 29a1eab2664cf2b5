// toolbox/quickdraw/IconResources.cpp
// QuickDraw's calls that load from resources: pictures, icons, cursors, patterns, and
// icon families with their colour depths.
#include <cstring>
#include <vector>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QDInternal.h"
#include "toolbox/resources/Resources.h"

namespace {

// The standard 4-bit colours.
constexpr uint32_t kClut4[16] = {0xFFFFFF, 0xFCF305, 0xFF6402, 0xDD0806, 0xF20884, 0x4600A5, 0x0000D4, 0x02ABEA,
                                 0x1FB714, 0x006411, 0x562C05, 0x90713A, 0xC0C0C0, 0x808080, 0x404040, 0x000000};

// The standard 8-bit colours: a 6x6x6 cube from white down, then ramps of red, green,
// blue and grey without the cube's levels, then black.
uint32_t Clut8(uint8_t i) {
    if (i < 215) {
        const uint32_t r = 0xFF - 0x33 * (i / 36), g = 0xFF - 0x33 * (i / 6 % 6), b = 0xFF - 0x33 * (i % 6);
        return r << 16 | g << 8 | b;
    }
    if (i == 255) return 0;
    constexpr uint8_t kRamp[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
    const uint32_t v = kRamp[(i - 215) % 10];
    switch ((i - 215) / 10) {
        case 0: return v << 16;
        case 1: return v << 8;
        case 2: return v;
        default: return v << 16 | v << 8 | v;
    }
}

bool Sized(Handle h, Size n) { return h != nullptr && *h != nullptr && GetHandleSize(h) >= n; }

}  // namespace

void CalcMask(const void* srcPtr, void* dstPtr, int16_t srcRow, int16_t dstRow, int16_t height, int16_t words) {
    if (srcPtr == nullptr || dstPtr == nullptr || height <= 0 || words <= 0) return;
    const int32_t w = words * 16, h = height;
    const auto* src = static_cast<const uint8_t*>(srcPtr);
    auto* dst = static_cast<uint8_t*>(dstPtr);
    const auto bit = [&](int32_t x, int32_t y) { return (src[y * srcRow + (x >> 3)] >> (7 - (x & 7))) & 1; };
    // Flood the 0-bits from the edges; what the flood does not reach is the mask.
    std::vector<uint8_t> outside(static_cast<size_t>(w) * h, 0);
    std::vector<int32_t> stack;
    const auto seed = [&](int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint8_t& o = outside[static_cast<size_t>(y) * w + x];
        if (o || bit(x, y)) return;
        o = 1;
        stack.push_back(y * w + x);
    };
    for (int32_t x = 0; x < w; ++x) {
        seed(x, 0);
        seed(x, h - 1);
    }
    for (int32_t y = 0; y < h; ++y) {
        seed(0, y);
        seed(w - 1, y);
    }
    while (!stack.empty()) {
        const int32_t p = stack.back();
        stack.pop_back();
        const int32_t x = p % w, y = p / w;
        seed(x + 1, y);
        seed(x - 1, y);
        seed(x, y + 1);
        seed(x, y - 1);
    }
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t& b = dst[y * dstRow + (x >> 3)];
            const auto m = static_cast<uint8_t>(0x80 >> (x & 7));
            b = outside[static_cast<size_t>(y) * w + x] ? static_cast<uint8_t>(b & ~m) : static_cast<uint8_t>(b | m);
        }
}

PicHandle GetPicture(int16_t picID) { return reinterpret_cast<PicHandle>(GetResource('PICT', picID)); }
Handle GetIcon(int16_t iconID) { return GetResource('ICON', iconID); }
CursHandle GetCursor(int16_t cursorID) {
    Handle h = GetResource('CURS', cursorID);
    return Sized(h, sizeof(Cursor)) ? reinterpret_cast<CursHandle>(h) : nullptr;
}
PatHandle GetPattern(int16_t patID) {
    Handle h = GetResource('PAT ', patID);
    return Sized(h, 8) ? reinterpret_cast<PatHandle>(h) : nullptr;
}

CIconHandle GetCIcon(int16_t iconID) {
    Handle h = GetResource('cicn', iconID);
    return h != nullptr ? NewCIconFromData(h) : nullptr;
}

// 'PAT#': a count (this machine's order once loaded), then 8 bytes per pattern.
void GetIndPattern(Pattern* thePattern, int16_t patternListID, int16_t index) {
    Handle h = GetResource('PAT#', patternListID);
    if (thePattern == nullptr || !Sized(h, 2)) return;
    int16_t count;
    std::memcpy(&count, *h, 2);
    if (index < 1 || index > count || !Sized(h, 2 + 8 * index)) return;
    std::memcpy(thePattern->pat, *h + 2 + 8 * (index - 1), 8);
}

OSErr PlotIconID(const Rect* theRect, IconAlignmentType align, IconTransformType transform, int16_t theResID) {
    GrafPtr port = qdraw::Port();
    if (port == nullptr || theRect == nullptr || align != kAlignNone || transform != kTransformNone) return paramErr;
    const bool small = theRect->bottom - theRect->top <= 16;
    struct Member {
        ResType bw, c8, c4;
        int16_t side;
    };
    const Member sizes[2] = {{'ics#', 'ics8', 'ics4', 16}, {'ICN#', 'icl8', 'icl4', 32}};
    for (int k = 0; k < 2; ++k) {
        const Member& m = sizes[small ? k : 1 - k];
        const int32_t side = m.side, rowBytes = side / 8, plane = rowBytes * side;
        Handle bw = GetResource(m.bw, theResID);
        if (!Sized(bw, 2 * plane)) continue;
        std::vector<uint32_t> pixels(static_cast<size_t>(side) * side);
        Handle c8 = GetResource(m.c8, theResID);
        Handle c4 = c8 ? nullptr : GetResource(m.c4, theResID);
        const auto* bits = reinterpret_cast<const uint8_t*>(*bw);
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x) {
                uint32_t p;
                if (Sized(c8, side * side)) p = Clut8(reinterpret_cast<const uint8_t*>(*c8)[y * side + x]);
                else if (Sized(c4, side * side / 2)) {
                    const uint8_t b = reinterpret_cast<const uint8_t*>(*c4)[(y * side + x) / 2];
                    p = kClut4[(x & 1) ? (b & 0x0F) : (b >> 4)];
                } else {
                    p = ((bits[y * rowBytes + x / 8] >> (7 - (x & 7))) & 1) ? 0 : 0xFFFFFF;
                }
                pixels[static_cast<size_t>(y) * side + x] = p;
            }
        const Rect bounds{0, 0, static_cast<int16_t>(side), static_cast<int16_t>(side)};
        const BitMap image{reinterpret_cast<Ptr>(pixels.data()), static_cast<int16_t>(kPixMapFlag | (side * 4)), bounds};
        std::vector<uint8_t> maskBits(bits + plane, bits + 2 * plane);
        const BitMap mask{reinterpret_cast<Ptr>(maskBits.data()), static_cast<int16_t>(rowBytes), bounds};
        qdraw::Ink ink;                                  // icons keep their own colours
        ink.mode = srcCopy;
        qdraw::Blit(&image, bounds, qdraw::TargetOf(&port->portBits), *theRect, qdraw::PortClip(port), ink, &mask,
                    &bounds);
        return noErr;
    }
    return resNotFound;
}
