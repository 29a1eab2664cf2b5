// toolbox/quickdraw/Bits.cpp
// Bit transfers: CopyBits (scaling by nearest pixel, any transfer mode, a mask region),
// CopyMask, CopyDeepMask and ScrollRect. Source, mask and destination may each be a
// one-bit bitmap or 32-bit pixels. A one-bit source is colourised: its 1-bits take the
// foreground colour and its 0-bits the background colour.
#include <algorithm>
#include <cstring>
#include <vector>

#include "toolbox/quickdraw/QDInternal.h"

namespace qdraw {

namespace {

// A readable source: 32-bit pixels or bits, with its bounds.
struct Source {
    const uint8_t* base = nullptr;
    int32_t rowBytes = 0;
    bool deep = false;
    Rect bounds{};
    // While this is not empty, Get and DeepRow read from it and ignore base, whatever the depth of
    // the source.
    std::vector<uint32_t> copy;           // a snapshot when source and destination overlap
    Rect copyRect{};

    // The 32-bit pixels of row v and the columns they cover, or null outside.
    const uint32_t* DeepRow(int32_t v, int32_t& left, int32_t& right) const {
        // Columns are answered as coordinates, not offsets, because a snapshot may start further
        // right than the bounds. They are set only when a row is returned.
        if (!copy.empty()) {
            if (v < copyRect.top || v >= copyRect.bottom) return nullptr;
            left = copyRect.left;
            right = copyRect.right;
            return copy.data() + static_cast<size_t>(v - copyRect.top) * (copyRect.right - copyRect.left);
        }
        if (v < bounds.top || v >= bounds.bottom) return nullptr;
        left = bounds.left;
        right = bounds.right;
        // Reads the row as 32-bit pixels without testing deep, so the caller must have checked it,
        // as Blit does through copyOnly.
        return reinterpret_cast<const uint32_t*>(base + static_cast<intptr_t>(v - bounds.top) * rowBytes);
    }

    // False means the point is outside and nothing was read. A live source fills in only one
    // output, pixel when deep and bit otherwise, so callers give both a starting value; a snapshot
    // fills in both.
    bool Get(int32_t h, int32_t v, uint32_t& pixel, bool& bit) const {
        if (!copy.empty()) {
            if (h < copyRect.left || h >= copyRect.right || v < copyRect.top || v >= copyRect.bottom) return false;
            pixel = copy[static_cast<size_t>(v - copyRect.top) * (copyRect.right - copyRect.left) + (h - copyRect.left)];
            bit = (pixel & kRGBMask) != kWhitePixel;
            return true;
        }
        if (h < bounds.left || h >= bounds.right || v < bounds.top || v >= bounds.bottom) return false;
        const uint8_t* row = base + static_cast<intptr_t>(v - bounds.top) * rowBytes;
        const int32_t x = h - bounds.left;
        // The leftmost pixel of a byte is its high bit: x = 10 reads byte 1, shifted right by 5.
        if (deep) pixel = reinterpret_cast<const uint32_t*>(row)[x];
        else bit = (row[x >> 3] >> (7 - (x & 7))) & 1;
        return true;
    }
};

bool MakeSource(const BitMap* bm, Source& s) {
    if (bm == nullptr || bm->baseAddr == nullptr) return false;
    s.base = reinterpret_cast<const uint8_t*>(bm->baseAddr);
    // The row width shares its field with the flag that marks 32-bit pixels, so it is masked
    // before use and the flag is tested on the raw value.
    s.rowBytes = bm->rowBytes & kRowBytesMask;
    s.deep = (bm->rowBytes & kPixMapFlag) != 0;
    s.bounds = bm->bounds;
    return s.rowBytes > 0 && !EmptyRect(&s.bounds);
}

// Copies the source rectangle aside, so that an overlapping destination reads old pixels
// (one-bit sources as black and white pixels).
void Snapshot(Source& s, const Rect& r) {
    Rect c;
    // With no overlap the source stays live, and its own bounds checks still apply.
    if (!SectRect(&r, &s.bounds, &c)) return;
    const int32_t w = c.right - c.left;
    std::vector<uint32_t> copy(static_cast<size_t>(w) * (c.bottom - c.top));
    for (int32_t v = c.top; v < c.bottom; ++v) {
        uint32_t* out = &copy[static_cast<size_t>(v - c.top) * w];
        if (s.deep) {
            const auto* row = reinterpret_cast<const uint32_t*>(s.base + static_cast<intptr_t>(v - s.bounds.top) * s.rowBytes);
            std::memcpy(out, row + (c.left - s.bounds.left), w * 4u);
            continue;
        }
        for (int32_t h = c.left; h < c.right; ++h) {
            uint32_t p = 0;
            bool bit = false;
            // This still reads the live bits, because s.copy is filled only after the loop.
            s.Get(h, v, p, bit);
            out[h - c.left] = bit ? kBlackPixel : kWhitePixel;
        }
    }
    s.copy = std::move(copy);
    s.copyRect = c;
}

// A grey mask pixel weighs the new pixel against the old one, channel by channel: black
// takes the new one whole, white keeps the old.
uint32_t MixByMask(uint32_t before, uint32_t after, uint32_t mask) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t m = (mask >> shift) & 0xFF, b = (before >> shift) & 0xFF, a = (after >> shift) & 0xFF;
        // The weights m and 255 - m add up to 255, and 127 rounds to the nearest value. With m =
        // 51, a new value of 200 over an old 100 gives 46027 / 255 = 180.
        out |= ((a * (255 - m) + b * m + 127) / 255) << shift;
    }
    return out;
}

// The mapping of a destination coordinate back into the source, by nearest pixel.
int32_t MapBack(int32_t d, int32_t d0, int32_t dLen, int32_t s0, int32_t sLen) {
    // The product is taken in 64 bits so that it cannot overflow. Two source columns stretched
    // over four are read as 0, 0, 1, 1; eight shrunk to four as 0, 2, 4, 6. dLen must not be zero,
    // which Blit ensures by turning away empty rectangles.
    return s0 + static_cast<int32_t>((static_cast<int64_t>(d - d0) * sLen) / dLen);
}

}  // namespace

// The transfer itself: the destination area is dstRect within `clip`.
void Blit(const BitMap* srcBits, const Rect& sr, const Target& dst, const Rect& dr, const Bands& clip,
          const Ink& inkIn, const BitMap* maskBits, const Rect* maskRect, bool blendByMask) {
    Source src, mask;
    if (!dst.Valid() || !MakeSource(srcBits, src)) return;
    // A mask without its rectangle, or one that cannot be read, stops the whole transfer instead
    // of drawing unmasked.
    if (maskBits != nullptr && (maskRect == nullptr || !MakeSource(maskBits, mask))) return;
    const int32_t sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    const int32_t dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    Ink ink = inkIn;
    // A mode that combines ditherCopy with something else drops that flag and keeps the rest;
    // ditherCopy on its own passes through.
    if (ink.mode != ditherCopy && (ink.mode & ditherCopy)) ink.mode = static_cast<int16_t>(ink.mode & ~ditherCopy);
    TakeHiliteMode(ink);
    // A one-bit target has no colours to swap for highlighting, so it is inverted through the
    // source instead.
    if (ink.mode == hilite && !dst.Deep()) ink.mode = srcXor;
    const auto* dstBase = dst.Deep() ? reinterpret_cast<const uint8_t*>(dst.base) : dst.bits;
    // With shared pixels, rows written early could be source rows still to be read, so the source
    // is set aside first.
    if (src.base == dstBase) Snapshot(src, sr);

    // Keeping the area inside dr is also what makes x - dr.left a valid index into mapX below.
    Bands area = Bands::Combine(Bands::FromRect(dr), clip, Bands::Op::kSect);
    const Rect db = dst.bounds;
    area = Bands::Combine(area, Bands::FromRect(db), Bands::Op::kSect);
    // Only a 32-bit source with no mask, in srcCopy with black on white, may skip ApplyColor;
    // other inks have to go through it pixel by pixel.
    const bool copyOnly = src.deep && ink.mode == srcCopy && maskBits == nullptr && ink.fg == kBlackPixel &&
                          ink.bk == kWhitePixel;
    const bool plain = copyOnly && sw == dw && sh == dh;
    // Source columns of each destination column, worked out once.
    std::vector<int32_t> mapX(static_cast<size_t>(dw));
    for (int32_t x = 0; x < dw; ++x) mapX[static_cast<size_t>(x)] = MapBack(dr.left + x, dr.left, dw, sr.left, sw);
    // One destination row: the spans e[0..count) of row y.
    const auto TransferRow = [&](uint32_t* row, int32_t y, const int32_t* e, uint32_t count) {
        const int32_t sy = MapBack(y, dr.top, dh, sr.top, sh);
        for (uint32_t k = 0; k < count; k += 2) {
            if (plain) {
                // Unscaled copy: whole spans at once, clipped to the source.
                int32_t sl = 0, sright = 0;
                const uint32_t* s = src.DeepRow(sy, sl, sright);
                if (s == nullptr) continue;
                // The columns the source row covers are carried over to the destination. With
                // sr.left = 10, dr.left = 100 and sl = 15, copying starts no earlier than column
                // 105, which reads s[0]. Destination pixels with no source behind them keep their
                // value.
                const int32_t x0 = std::max(e[k], dr.left + (sl - sr.left));
                const int32_t x1 = std::min(e[k + 1], dr.left + (sright - sr.left));
                if (x0 < x1) std::memcpy(row + x0, s + (x0 - dr.left + sr.left - sl), (x1 - x0) * 4u);
                continue;
            }
            if (copyOnly) {
                // Scaled copy: each pixel taken as it is.
                int32_t sl = 0, sright = 0;
                const uint32_t* s = src.DeepRow(sy, sl, sright);
                if (s == nullptr) continue;
                for (int32_t x = e[k]; x < e[k + 1]; ++x) {
                    const int32_t sx = mapX[static_cast<size_t>(x - dr.left)];
                    if (sx >= sl && sx < sright) row[x] = s[sx - sl] & kRGBMask;
                }
                continue;
            }
            for (int32_t x = e[k]; x < e[k + 1]; ++x) {
                const int32_t sx = mapX[static_cast<size_t>(x - dr.left)];
                uint32_t pixel = 0;
                bool bit = false;
                uint32_t mp = kBlackPixel;
                if (maskBits != nullptr) {
                    // The mask is scaled to the destination by itself, so its rectangle need not
                    // match the size of the source rectangle.
                    const int32_t mx = MapBack(x, dr.left, dw, maskRect->left, maskRect->right - maskRect->left);
                    const int32_t my = MapBack(y, dr.top, dh, maskRect->top, maskRect->bottom - maskRect->top);
                    bool mb = false;
                    if (!mask.Get(mx, my, mp, mb)) continue;
                    // White in a 32-bit mask and a 0-bit in a one-bit mask both leave the
                    // destination alone, as does a point outside the mask.
                    if (mask.deep ? (mp & kRGBMask) == kWhitePixel : !mb) continue;
                    // A set bit counts as full black, so a one-bit mask never reaches the blend
                    // below.
                    if (!mask.deep) mp = kBlackPixel;
                }
                if (!src.Get(sx, sy, pixel, bit)) continue;
                // Kept before the ink changes the row, since the blend needs the old pixel as well
                // as the new one.
                const uint32_t before = row[x];
                if (src.deep) ApplyColor(row[x], pixel, ink);
                else ApplyBit(row[x], bit, ink);
                // The blend works on the result of the transfer mode, not on the raw source pixel.
                // Without blendByMask, any mask pixel that is not white lets the new pixel through
                // whole.
                if (blendByMask && (mp & kRGBMask) != kBlackPixel) row[x] = MixByMask(before, row[x], mp);
            }
        }
    };
    RowAccess rows(dst);
    for (const Bands::Band& band : area.bands()) {
        const int32_t* e = area.edges(band);
        for (int32_t y = band.top; y < band.bottom; ++y) {
            // The row is indexed by destination coordinate, so the spans and row[x] use x without
            // taking off the left bound.
            uint32_t* row = rows.Begin(y);
            TransferRow(row, y, e, band.count);
            rows.End(y);
        }
    }
}

namespace {

Ink CopyInk(GrafPtr port, int16_t mode) {
    Ink ink;
    ink.mode = mode;
    // Without a port the colours stay as Ink sets them up.
    if (port != nullptr) {
        ink.fg = ToPixel(port->rgbFgColor);
        ink.bk = ToPixel(port->rgbBkColor);
        ink.op = ToPixel(port->rgbOpColor);
        ink.hi = ToPixel(port->rgbHiliteColor);
    }
    return ink;
}

// A separate BitMap with the same base address and bounds also counts as the port's, so drawing
// through a copied record is still clipped like drawing in the port.
bool IsPortBits(GrafPtr port, const BitMap* bm) {
    if (port == nullptr || bm == nullptr) return false;
    return bm == &port->portBits ||
           (bm->baseAddr == port->portBits.baseAddr && EqualRect(&bm->bounds, &port->portBits.bounds));
}

}  // namespace

}  // namespace qdraw

using namespace qdraw;

void StdBits(const BitMap* srcBits, const Rect* srcRect, const Rect* dstRect, int16_t mode, RgnHandle maskRgn) {
    GrafPtr port = Port();
    if (port == nullptr || srcRect == nullptr || dstRect == nullptr) return;
    // Recording comes before the pnVis test, so a port with a hidden pen still gets the transfer
    // into its picture.
    if (RecordingPicture(port)) PicRecordBits(port, srcBits, *srcRect, *dstRect, mode, maskRgn);
    if (port->pnVis < 0) return;
    Bands clip = PortClip(port);
    if (maskRgn != nullptr) clip = Bands::Combine(clip, RgnBands(maskRgn), Bands::Op::kSect);
    Blit(srcBits, *srcRect, TargetOf(&port->portBits), *dstRect, clip, CopyInk(port, mode), nullptr, nullptr);
}

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect,
              int16_t mode, RgnHandle maskRgn) {
    if (srcBits == nullptr || dstBits == nullptr || srcRect == nullptr || dstRect == nullptr) return;
    GrafPtr port = Port();
    // Drawing into the current port goes through its bitsProc, which takes over the whole job,
    // clipping included. Any other bitmap is limited only by its own bounds and maskRgn.
    if (IsPortBits(port, dstBits)) {
        ProcsOf(port).bitsProc(srcBits, srcRect, dstRect, mode, maskRgn);
        return;
    }
    Bands clip = Bands::FromRect(dstBits->bounds);
    if (maskRgn != nullptr) clip = Bands::Combine(clip, RgnBands(maskRgn), Bands::Op::kSect);
    Blit(srcBits, *srcRect, TargetOf(dstBits), *dstRect, clip, CopyInk(port, mode), nullptr, nullptr);
}

void CopyMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
              const Rect* maskRect, const Rect* dstRect) {
    if (srcBits == nullptr || dstBits == nullptr || srcRect == nullptr || dstRect == nullptr) return;
    GrafPtr port = Port();
    // CopyMask calls Blit directly, not bitsProc, so the port's clip has to be applied here.
    const Bands clip = IsPortBits(port, dstBits) ? PortClip(port) : Bands::FromRect(dstBits->bounds);
    // Without a mask this is a plain srcCopy. A 32-bit mask acts here as on or off, because
    // blendByMask is left at its default.
    Blit(srcBits, *srcRect, TargetOf(dstBits), *dstRect, clip, CopyInk(port, srcCopy), maskBits,
         maskBits != nullptr ? maskRect : nullptr);
}

// CopyMask with a transfer mode and a mask region; a 32-bit mask blends by its grey levels.
void CopyDeepMask(const BitMap* srcBits, const BitMap* maskBits, const BitMap* dstBits, const Rect* srcRect,
                  const Rect* maskRect, const Rect* dstRect, int16_t mode, RgnHandle maskRgn) {
    if (srcBits == nullptr || dstBits == nullptr || srcRect == nullptr || dstRect == nullptr) return;
    GrafPtr port = Port();
    Bands clip = IsPortBits(port, dstBits) ? PortClip(port) : Bands::FromRect(dstBits->bounds);
    if (maskRgn != nullptr) clip = Bands::Combine(clip, RgnBands(maskRgn), Bands::Op::kSect);
    // The final true turns on blending, so grey mask pixels mix the old and new values, where
    // CopyMask would take the new one whole.
    Blit(srcBits, *srcRect, TargetOf(dstBits), *dstRect, clip, CopyInk(port, mode), maskBits,
         maskBits != nullptr ? maskRect : nullptr, true);
}

// Shifts the pixels of r that the port may draw by (dh, dv); what they leave is erased
// with the background and answered in updateRgn.
void ScrollRect(const Rect* r, int16_t dh, int16_t dv, RgnHandle updateRgn) {
    GrafPtr port = Port();
    if (port == nullptr || r == nullptr) return;
    const Bands area = Bands::Combine(Bands::FromRect(*r), PortClip(port), Bands::Op::kSect);
    Bands moved = area;
    moved.Offset(dh, dv);
    // What remains is the part of the area whose new pixels also come from inside it. For columns
    // [0, 100) and dh = 10 that is [10, 100), read from [0, 90).
    moved = Bands::Combine(moved, area, Bands::Op::kSect);
    const Target t = TargetOf(&port->portBits);
    if (t.Valid() && !moved.Empty()) {
        Source src;
        MakeSource(&port->portBits, src);
        // The snapshot does two jobs: it keeps the old pixels while rows are overwritten, and it
        // turns a one-bit port into 32-bit pixels, so that Get fills in p for both kinds.
        Snapshot(src, *r);
        RowAccess rows(t);
        const Bands onTarget = OnTarget(moved, t);
        for (const Bands::Band& band : onTarget.bands()) {
            const int32_t* e = onTarget.edges(band);
            for (int32_t y = band.top; y < band.bottom; ++y) {
                uint32_t* row = rows.Begin(y);
                for (uint32_t k = 0; k < band.count; k += 2)
                    for (int32_t x = e[k]; x < e[k + 1]; ++x) {
                        uint32_t p = 0;
                        bool b = false;
                        // The offset is taken off again, because each destination pixel looks up
                        // where it came from.
                        if (src.Get(x - dh, y - dv, p, b)) row[x] = p;
                    }
                rows.End(y);
            }
        }
    }
    // In the example above this is [0, 10). A shift as large as the area leaves moved empty, so
    // the whole area is erased and reported.
    const Bands update = Bands::Combine(area, moved, Bands::Op::kDiff);
    PaintBands(port, update, VerbInk(port, kQDGrafVerbErase));
    // The region is stored even when the update is empty, so the caller does not keep an old one.
    if (updateRgn != nullptr) StoreRgn(updateRgn, update);
}
