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
    if (bm == nullptr || bm->baseAddr == nullptr || (bm->rowBytes & kRowBytesMask) == 0) return t;
    t.bounds = bm->bounds;
    if (bm->rowBytes & kPixMapFlag) {
        // Row() works from the bounds' top-left; base already is that pixel.
        t.base = reinterpret_cast<uint32_t*>(bm->baseAddr);
        t.stride = (bm->rowBytes & kRowBytesMask) / 4;
    } else {
        t.bits = reinterpret_cast<uint8_t*>(bm->baseAddr);
        t.rowBytes = bm->rowBytes & kRowBytesMask;
        // A row too short for the bounds is drawn only as far as its bytes reach.
        t.bounds.right = static_cast<int16_t>(std::min<int32_t>(t.bounds.right, t.bounds.left + t.rowBytes * 8));
    }
    return t;
}

uint32_t Target::Get(int32_t h, int32_t v) const {
    if (base != nullptr) return Row(v)[h];
    const int32_t x = h - bounds.left;
    const uint8_t byte = bits[static_cast<intptr_t>(v - bounds.top) * rowBytes + (x >> 3)];
    return ((byte >> (7 - (x & 7))) & 1) ? kBlackPixel : kWhitePixel;
}

uint32_t* RowAccess::Begin(int32_t v) {
    if (t_.Deep()) return t_.Row(v);
    const uint8_t* row = t_.bits + static_cast<intptr_t>(v - t_.bounds.top) * t_.rowBytes;
    for (size_t x = 0; x < scratch_.size(); ++x)
        scratch_[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? kBlackPixel : kWhitePixel;
    return scratch_.data() - t_.bounds.left;
}

void RowAccess::End(int32_t v) {
    if (t_.Deep()) return;
    uint8_t* row = t_.bits + static_cast<intptr_t>(v - t_.bounds.top) * t_.rowBytes;
    for (size_t x = 0; x < scratch_.size(); ++x) {
        const auto bit = static_cast<uint8_t>(0x80u >> (x & 7));
        if (DarkPixel(scratch_[x])) row[x >> 3] |= bit;
        else row[x >> 3] &= static_cast<uint8_t>(~bit);
    }
}

namespace {

uint32_t RasterChannel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

uint32_t Colorize(uint32_t s, const Ink& ink) {
    if (ink.fg == kBlackPixel && ink.bk == kWhitePixel) return s & kRGBMask;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t f = static_cast<int32_t>(RasterChannel(ink.fg, shift));
        const int32_t b = static_cast<int32_t>(RasterChannel(ink.bk, shift));
        const int32_t c = static_cast<int32_t>(RasterChannel(s, shift));
        out |= static_cast<uint32_t>(f + (b - f) * c / 255) << shift;
    }
    return out;
}

uint32_t RasterPerChannel(uint32_t d, uint32_t s, const Ink& ink, int16_t mode) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t dc = static_cast<int32_t>(RasterChannel(d, shift));
        const int32_t sc = static_cast<int32_t>(RasterChannel(s, shift));
        const int32_t oc = static_cast<int32_t>(RasterChannel(ink.op, shift));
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
        if (ink.mode == hilite) {
            if (s != kWhitePixel) HilitePixel(d, ink);
        } else if (ink.mode == transparent) {
            if (s != (ink.bk & kRGBMask)) d = s;
        } else if (ink.mode == ditherCopy) {
            d = Colorize(s, ink);
        } else {
            d = RasterPerChannel(d, s, ink, ink.mode);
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
    if (ink.mode == hilite) {
        if (bit) HilitePixel(d, ink);
        return;
    }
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
    ink.hi = ToPixel(port->rgbHiliteColor);
    SetInkPixPat(ink, port->pnPixPat);
    return ink;
}

Ink VerbInk(GrafPtr port, GrafVerb verb) {
    Ink ink = PenInk(port);
    switch (verb) {
        case kQDGrafVerbErase:
            ink.mode = patCopy;
            ink.pat = port->bkPat;
            ink.colorPat = nullptr;
            SetInkPixPat(ink, port->bkPixPat);
            break;
        case kQDGrafVerbInvert:
            ink.invertOnly = true;
            break;
        case kQDGrafVerbFill:
            ink.mode = patCopy;
            ink.pat = port->fillPat;
            ink.colorPat = nullptr;
            SetInkPixPat(ink, port->fillPixPat);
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

namespace {

// One row of a shape: the spans e[0..count) of row y.
void PaintRow(uint32_t* row, int32_t y, const int32_t* e, uint32_t count, const Ink& ink, bool bitModes) {
    const uint8_t bits = ink.pat.pat[y & 7];
    if (ink.colorPat != nullptr && !ink.invertOnly && ink.mode >= patCopy && ink.mode != hilite) {
        // A colour pattern's pixels are the source, taken as they are; the pattern modes
        // act as the source modes do on pixels.
        const auto wrap = [](int32_t v, int32_t n) { return ((v % n) + n) % n; };
        const uint32_t* pr = ink.colorPat + static_cast<size_t>(wrap(y, ink.patHeight)) * ink.patWidth;
        Ink pix = ink;
        pix.fg = kBlackPixel;
        pix.bk = kWhitePixel;
        if (pix.mode < 16) pix.mode = static_cast<int16_t>(pix.mode & 7);
        for (uint32_t k = 0; k < count; k += 2)
            for (int32_t x = e[k]; x < e[k + 1]; ++x) {
                const uint32_t s = pr[wrap(x, ink.patWidth)];
                if (pix.mode == srcCopy) row[x] = s;
                else ApplyColor(row[x], s, pix);
            }
        return;
    }
    for (uint32_t k = 0; k < count; k += 2) {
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

}  // namespace

void PaintBands(GrafPtr port, const Bands& shape, const Ink& inkIn) {
    if (port == nullptr || shape.Empty()) return;
    const Target t = TargetOf(&port->portBits);
    if (!t.Valid()) return;
    Ink ink = inkIn;
    TakeHiliteMode(ink);
    if (ink.mode == hilite && !t.Deep()) {
        // One bit has no highlight colour: the highlight inverts.
        ink.invertOnly = true;
    }
    const Bands area = OnTarget(Bands::Combine(shape, PortClip(port), Bands::Op::kSect), t);
    const bool bitModes = ink.mode < 16;
    RowAccess rows(t);
    for (const Bands::Band& band : area.bands()) {
        const int32_t* e = area.edges(band);
        for (int32_t y = band.top; y < band.bottom; ++y) {
            uint32_t* row = rows.Begin(y);
            PaintRow(row, y, e, band.count, ink, bitModes);
            rows.End(y);
        }
    }
}
}  // namespace qdraw
