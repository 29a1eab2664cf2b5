// toolbox/quickdraw/Raster.cpp
// Painting: a rasterised shape clipped to the port and written through a transfer mode.
//
// Modes on 32-bit pixels: a bit source (pattern, glyph, bitmap) paints its 1-bits in the
// foreground colour and its 0-bits in the background colour; a pixel source counts as
// "ink" where it is not white. Copy replaces, Or paints the ink only, Bic paints the ink
// in the background colour, and Xor inverts the destination under the ink (a black
// foreground inverts fully; drawing the same thing twice restores the image).
#include <algorithm>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QDInternal.h"

namespace qdraw {

Target TargetOf(const BitMap* bm) {
    Target t;
    if (bm == nullptr || bm->baseAddr == nullptr || (bm->rowBytes & kPixMapFlag) == 0) return t;
    t.base = reinterpret_cast<uint32_t*>(bm->baseAddr);
    t.stride = (bm->rowBytes & kRowBytesMask) / 4;
    t.bounds = bm->bounds;
    // Row() works from the bounds' top-left; base already is that pixel.
    return t;
}

namespace {

uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

uint32_t Colorize(uint32_t s, const Ink& ink) {
    if (ink.fg == kBlackPixel && ink.bk == kWhitePixel) return s & kRGBMask;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t f = static_cast<int32_t>(Channel(ink.fg, shift));
        const int32_t b = static_cast<int32_t>(Channel(ink.bk, shift));
        const int32_t c = static_cast<int32_t>(Channel(s, shift));
        out |= static_cast<uint32_t>(f + (b - f) * c / 255) << shift;
    }
    return out;
}

uint32_t PerChannel(uint32_t d, uint32_t s, const Ink& ink, int16_t mode) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t dc = static_cast<int32_t>(Channel(d, shift));
        const int32_t sc = static_cast<int32_t>(Channel(s, shift));
        const int32_t oc = static_cast<int32_t>(Channel(ink.op, shift));
        int32_t r = dc;
        switch (mode) {
            case blend: r = (sc * oc + dc * (255 - oc)) / 255; break;
            case addPin: r = std::min(sc + dc, oc); break;
            case addOver: r = (sc + dc) & 0xFF; break;
            case subPin: r = std::max(dc - sc, oc); break;
            case addMax: r = std::max(sc, dc); break;
            case subOver: r = (dc - sc) & 0xFF; break;
            case adMin: r = std::min(sc, dc); break;
            default: break;
        }
        out |= static_cast<uint32_t>(r) << shift;
    }
    return out;
}

}  // namespace

void ApplyColor(uint32_t& d, uint32_t s, const Ink& ink) {
    s &= kRGBMask;
    if (ink.mode >= 16) {
        if (ink.mode == transparent) {
            if (s != (ink.bk & kRGBMask)) d = s;
        } else if (ink.mode == ditherCopy) {
            d = Colorize(s, ink);
        } else {
            d = PerChannel(d, s, ink, ink.mode);
        }
        return;
    }
    const int m = ink.mode & 7;
    if (m & 4) s = ~s & kRGBMask;
    switch (m & 3) {
        case 0: d = Colorize(s, ink); break;
        case 1: if (s != kWhitePixel) d = Colorize(s, ink); break;
        case 2: d ^= ~s & kRGBMask; break;
        case 3: if (s != kWhitePixel) d = ink.bk; break;
    }
}

void ApplyBit(uint32_t& d, bool bit, const Ink& ink) {
    if (ink.mode >= 16) {
        ApplyColor(d, bit ? ink.fg : ink.bk, ink);
        return;
    }
    const int m = ink.mode & 7;
    if (m & 4) bit = !bit;
    switch (m & 3) {
        case 0: d = bit ? ink.fg : ink.bk; break;
        case 1: if (bit) d = ink.fg; break;
        case 2: if (bit) d ^= ~ink.fg & kRGBMask; break;
        case 3: if (bit) d = ink.bk; break;
    }
}

Ink PenInk(GrafPtr port) {
    Ink ink;
    ink.mode = port->pnMode;
    ink.pat = port->pnPat;
    ink.fg = ToPixel(port->rgbFgColor);
    ink.bk = ToPixel(port->rgbBkColor);
    ink.op = ToPixel(port->rgbOpColor);
    return ink;
}

Ink VerbInk(GrafPtr port, GrafVerb verb) {
    Ink ink = PenInk(port);
    switch (verb) {
        case kQDGrafVerbErase:
            ink.mode = patCopy;
            ink.pat = port->bkPat;
            break;
        case kQDGrafVerbInvert:
            ink.invertOnly = true;
            break;
        case kQDGrafVerbFill:
            ink.mode = patCopy;
            ink.pat = port->fillPat;
            break;
        default:
            break;
    }
    return ink;
}

Bands PortClip(GrafPtr port) {
    const Rect& b = port->portBits.bounds;
    Bands clip = Bands::FromRect(b);
    for (RgnHandle rgn : {port->visRgn, port->clipRgn}) {
        if (rgn == nullptr) continue;                 // a port without regions is not clipped by them
        if (*rgn != nullptr && (**rgn).rgnSize == 10 && IsValidHandle(reinterpret_cast<Handle>(rgn))) {
            const Rect& r = (**rgn).rgnBBox;
            int32_t l, t, rr, bb;
            clip.Bounds(l, t, rr, bb);
            if (clip.IsRect())
                clip = Bands::FromRect(std::max<int32_t>(l, r.left), std::max<int32_t>(t, r.top),
                                       std::min<int32_t>(rr, r.right), std::min<int32_t>(bb, r.bottom));
            else
                clip = Bands::Combine(clip, Bands::FromRect(r), Bands::Op::kSect);
        } else {
            clip = Bands::Combine(clip, RgnBands(rgn), Bands::Op::kSect);
        }
    }
    return clip;
}

void PaintBands(GrafPtr port, const Bands& shape, const Ink& ink) {
    if (port == nullptr || shape.Empty()) return;
    const Target t = TargetOf(&port->portBits);
    if (!t.Valid()) return;
    const Bands area = Bands::Combine(shape, PortClip(port), Bands::Op::kSect);
    const bool bitModes = ink.mode < 16;
    for (const Bands::Band& band : area.bands()) {
        const int32_t* e = area.edges(band);
        for (int32_t y = band.top; y < band.bottom; ++y) {
            uint32_t* row = t.Row(y);
            const uint8_t bits = ink.pat.pat[y & 7];
            for (uint32_t k = 0; k < band.count; k += 2) {
                uint32_t* p = row + e[k];
                const int32_t n = e[k + 1] - e[k];
                if (ink.invertOnly) {
                    for (int32_t i = 0; i < n; ++i) p[i] ^= kRGBMask;
                    continue;
                }
                if (bitModes && (bits == 0 || bits == 0xFF)) {
                    // A solid row: one colour or nothing for the whole span.
                    uint32_t probe = 0;
                    ApplyBit(probe, bits != 0, ink);
                    uint32_t probe2 = kRGBMask;
                    ApplyBit(probe2, bits != 0, ink);
                    if (probe == 0 && probe2 == kRGBMask) continue;                  // leaves pixels alone
                    if (probe == (probe2 ^ kRGBMask) && probe == kRGBMask) {          // inverts
                        for (int32_t i = 0; i < n; ++i) p[i] ^= kRGBMask;
                        continue;
                    }
                    if (probe == probe2) {                                            // one colour
                        std::fill_n(p, n, probe);
                        continue;
                    }
                    for (int32_t i = 0; i < n; ++i) ApplyBit(p[i], bits != 0, ink);
                    continue;
                }
                if (bitModes && (ink.mode & 3) == 0) {
                    // Copy modes: the row of the pattern as eight colours, repeated.
                    uint32_t colors[8];
                    for (int b = 0; b < 8; ++b) ApplyBit(colors[b], (bits >> (7 - b)) & 1, ink);
                    for (int32_t i = 0; i < n; ++i) p[i] = colors[(e[k] + i) & 7];
                    continue;
                }
                for (int32_t i = 0; i < n; ++i) {
                    const int32_t x = e[k] + i;
                    ApplyBit(p[i], (bits >> (7 - (x & 7))) & 1, ink);
                }
            }
        }
    }
}

}  // namespace qdraw
