// toolbox/quickdraw/IconFamilies.cpp
// PlotIconID: icon families from resources, in their best depth, aligned in the
// rectangle and transformed (disabled, offline, open, selected, labelled).
#include <algorithm>
#include <vector>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QDInternal.h"
#include "toolbox/resources/Resources.h"

namespace {

// The standard 4-bit colours.
constexpr uint32_t kClut4[16] = {0xFFFFFF, 0xFCF305, 0xFF6402, 0xDD0806, 0xF20884, 0x4600A5, 0x0000D4, 0x02ABEA,
                                 0x1FB714, 0x006411, 0x562C05, 0x90713A, 0xC0C0C0, 0x808080, 0x404040, 0x000000};

// The colours of labels 1 to 7.
constexpr uint32_t kLabelColors[7] = {0xFF6600, 0xDD0806, 0xF20884, 0x02ABEA, 0x0000D4, 0x1FB714, 0x562C05};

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

// Channel by channel: f(channel of a, channel of b).
template <typename F>
uint32_t PerChannel(uint32_t a, uint32_t b, F f) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) out |= (f((a >> shift) & 0xFF, (b >> shift) & 0xFF) & 0xFF) << shift;
    return out;
}

// Where the icon goes: the whole rectangle without alignment; otherwise a square of the
// icon's own side (smaller when the rectangle is), placed as the alignment says.
Rect Placed(const Rect& r, IconAlignmentType align, int32_t side) {
    if (align == kAlignNone) return r;
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    const int32_t s = std::max<int32_t>(0, std::min({side, w, h}));
    int32_t left = r.left, top = r.top;
    switch (align & 0x0C) {                           // horizontal
        case kAlignHorizontalCenter: left = r.left + (w - s) / 2; break;
        case kAlignLeft: left = r.left; break;
        case kAlignRight: left = r.right - s; break;
        default: left = r.left + (w - s) / 2; break;  // vertical-only alignments centre across
    }
    switch (align & 0x03) {                           // vertical
        case kAlignVerticalCenter: top = r.top + (h - s) / 2; break;
        case kAlignTop: top = r.top; break;
        case kAlignBottom: top = r.bottom - s; break;
        default: top = r.top + (h - s) / 2; break;    // horizontal-only alignments centre down
    }
    return Rect{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(top + s),
                static_cast<int16_t>(left + s)};
}

// Applies a transform to the icon's pixels (mask bits alongside, one per pixel).
void Transform(std::vector<uint32_t>& pixels, const std::vector<bool>& inMask, int32_t side, bool colour,
               IconTransformType transform, uint32_t background) {
    const int label = (transform >> 8) & 0x0F;
    const int state = transform & 0x0F;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const size_t i = static_cast<size_t>(y) * side + x;
            uint32_t& p = pixels[i];
            if (!inMask[i]) continue;
            if (label >= 1 && label <= 7)                 // white takes the label colour, black stays
                p = PerChannel(p, kLabelColors[label - 1], [](uint32_t a, uint32_t b) { return a * b / 255; });
            if (state == kTransformOffline || state == kTransformOpen) {
                // The mask filled with grey dots (offline) or dark grey (open).
                const bool dot = ((x + y) & 1) == 0;
                p = state == kTransformOffline ? (dot ? 0x000000u : 0xFFFFFFu)
                                               : (dot || (y & 1) ? 0x000000u : 0xFFFFFFu);
            }
            if (transform & kTransformSelected) {
                if (colour) p = PerChannel(p, 0, [](uint32_t a, uint32_t) { return a / 2; });
                else p ^= 0xFFFFFF;
            }
            if (state == kTransformDisabled)              // halfway to the background
                p = PerChannel(p, background, [](uint32_t a, uint32_t b) { return (a + b + 1) / 2; });
        }
}

}  // namespace

OSErr PlotIconID(const Rect* theRect, IconAlignmentType align, IconTransformType transform, int16_t theResID) {
    GrafPtr port = qdraw::Port();
    const int label = (transform >> 8) & 0x0F, state = transform & 0xFF;
    if (port == nullptr || theRect == nullptr || align < 0 || align > 0x0F || label > 7 || state > 3 ||
        (transform & ~(kTransformSelected | 0x0FFF)) != 0)
        return paramErr;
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
        std::vector<bool> inMask(pixels.size());
        Handle c8 = GetResource(m.c8, theResID);
        if (!Sized(c8, side * side)) c8 = nullptr;
        Handle c4 = c8 ? nullptr : GetResource(m.c4, theResID);
        if (!Sized(c4, side * side / 2)) c4 = nullptr;
        const auto* bits = reinterpret_cast<const uint8_t*>(*bw);
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x) {
                uint32_t p;
                if (c8 != nullptr) {
                    p = Clut8(reinterpret_cast<const uint8_t*>(*c8)[y * side + x]);
                } else if (c4 != nullptr) {
                    const uint8_t b = reinterpret_cast<const uint8_t*>(*c4)[(y * side + x) / 2];
                    p = kClut4[(x & 1) ? (b & 0x0F) : (b >> 4)];
                } else {
                    p = ((bits[y * rowBytes + x / 8] >> (7 - (x & 7))) & 1) ? 0 : 0xFFFFFF;
                }
                const size_t i = static_cast<size_t>(y) * side + x;
                pixels[i] = p;
                inMask[i] = (bits[plane + y * rowBytes + x / 8] >> (7 - (x & 7))) & 1;
            }
        if (transform != kTransformNone)
            Transform(pixels, inMask, side, c8 != nullptr || c4 != nullptr, transform, qdraw::ToPixel(port->rgbBkColor));
        const Rect bounds{0, 0, static_cast<int16_t>(side), static_cast<int16_t>(side)};
        const BitMap image{reinterpret_cast<Ptr>(pixels.data()), static_cast<int16_t>(kPixMapFlag | (side * 4)), bounds};
        std::vector<uint8_t> maskBits(bits + plane, bits + 2 * plane);
        const BitMap mask{reinterpret_cast<Ptr>(maskBits.data()), static_cast<int16_t>(rowBytes), bounds};
        qdraw::Ink ink;                                  // icons keep their own colours
        ink.mode = srcCopy;
        const Rect where = Placed(*theRect, align, side);
        qdraw::Blit(&image, bounds, qdraw::TargetOf(&port->portBits), where, qdraw::PortClip(port), ink, &mask,
                    &bounds);
        return noErr;
    }
    return resNotFound;
}
