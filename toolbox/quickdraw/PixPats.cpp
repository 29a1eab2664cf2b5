// toolbox/quickdraw/PixPats.cpp
// Colour patterns: making, copying and disposing of them, reading 'ppat' resources, the
// port's pen, background and fill colour patterns, and the FillC* calls.
#include <cstring>
#include <vector>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QDInternal.h"
#include "toolbox/resources/Resources.h"

namespace qdraw {

namespace {

// The limit also keeps the arithmetic small: the largest image takes 256 * 256 * 4 = 262144 bytes,
// and its rowBytes of 1024 stays clear of the flag bits.
constexpr int32_t kMaxPatSide = 256;      // a larger pattern image counts as damage

// The order matters: the handle is checked for validity before it is dereferenced. Only the PixPat
// record itself is covered; its map and pixel handles are checked in PixPatImage.
bool Usable(PixPatHandle pp) {
    const auto h = reinterpret_cast<Handle>(pp);
    return h != nullptr && IsValidHandle(h) && *h != nullptr && GetHandleSize(h) >= Size{sizeof(PixPat)};
}

}  // namespace

// The pattern's image: its pixels and size, or false when it has none that can be drawn.
bool PixPatImage(PixPatHandle pp, const uint32_t*& pixels, int32_t& width, int32_t& height) {
    // The results count only when this returns true, as width and height may already have been set
    // when a later check fails. The pixels are lent, not copied: the pointer leads into the
    // patData block and lasts only as long as that block stays in place.
    if (!Usable(pp)) return false;
    const PixPat& p = **pp;
    if (p.patType == kPixPatOld || p.patMap == nullptr || p.patData == nullptr) return false;
    if (!IsValidHandle(reinterpret_cast<Handle>(p.patMap)) || *p.patMap == nullptr ||
        !IsValidHandle(p.patData) || *p.patData == nullptr)
        return false;
    const Rect& b = (**p.patMap).bounds;
    width = b.right - b.left;
    height = b.bottom - b.top;
    if (width <= 0 || height <= 0 || width > kMaxPatSide || height > kMaxPatSide) return false;
    // Pixels are 4 bytes each in rows without padding, so an 8 x 8 image needs 256 bytes. A
    // smaller block would let drawing read past its end.
    if (GetHandleSize(p.patData) < static_cast<Size>(width) * height * 4) return false;
    pixels = reinterpret_cast<const uint32_t*>(*p.patData);
    return true;
}

namespace {

// A pattern's one-bit form from its pixels: the dark ones are 1-bits.
Pattern OneBitForm(const uint32_t* pixels, int32_t width, int32_t height) {
    // Samples the top left 8 x 8 pixels. The modulo repeats a smaller image, so a 1 x 1 pattern
    // gives eight equal rows, and of a larger image the rest is ignored. The leftmost pixel goes
    // to bit 7.
    Pattern pat{};
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            if (DarkPixel(pixels[static_cast<size_t>(y % height) * width + x % width]))
                pat.pat[y] = static_cast<uint8_t>(pat.pat[y] | (0x80 >> x));
    return pat;
}

// Big-endian reads of a resource's bytes, every one checked against its size.
struct Stored {
    const uint8_t* p;
    size_t n;
    // Written with a subtraction because at + len could wrap round for a damaged offset. With n =
    // 100, at = 90 and len = 20 the test is 20 <= 10, which fails.
    bool In(size_t at, size_t len) const { return at <= n && len <= n - at; }
    // Word and Long do no checking themselves; the caller must first have passed the range through
    // In.
    uint16_t Word(size_t at) const { return static_cast<uint16_t>(p[at] << 8 | p[at + 1]); }
    uint32_t Long(size_t at) const { return uint32_t{Word(at)} << 16 | Word(at + 2); }
};

}  // namespace

PixPatHandle MakePixPat(int32_t width, int32_t height, const uint32_t* pixels, const Pattern* pat1) {
    // Besides refusing empty images, this keeps the modulo in OneBitForm from dividing by zero.
    if (width <= 0 || height <= 0 || width > kMaxPatSide || height > kMaxPatSide) return nullptr;
    // All blocks are cleared on creation, so the fields not set below stay null or zero.
    auto pp = reinterpret_cast<PixPatHandle>(NewHandleClear(sizeof(PixPat)));
    if (pp == nullptr) return nullptr;
    auto map = reinterpret_cast<PixMapHandle>(NewHandleClear(sizeof(PixMap)));
    Handle data = NewHandleClear(static_cast<Size>(width) * height * 4);
    // The pattern is made whole or not at all: if either block is missing, the others are released
    // and the caller gets null.
    if (map == nullptr || data == nullptr) {
        DisposeHandle(reinterpret_cast<Handle>(map));
        DisposeHandle(data);
        DisposeHandle(reinterpret_cast<Handle>(pp));
        return nullptr;
    }
    // The image is copied, so the caller keeps its own buffer. Without one the pixels stay zero,
    // as NewPixPat wants for its black image.
    if (pixels != nullptr) std::memcpy(*data, pixels, static_cast<size_t>(width) * height * 4);
    // The map gets no base address, since the pixels are reached through patData. Its rowBytes is
    // the exact row length, 32 for a width of 8. The one-bit form is derived last, once the pixels
    // are in place, and only if the caller gave none.
    FillPixMap(**map, nullptr, static_cast<int16_t>(kPixMapFlag | (width * 4)),
               Rect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)});
    (**pp).patType = kPixPatColor;
    (**pp).patMap = map;
    (**pp).patData = data;
    (**pp).patXValid = -1;
    (**pp).pat1Data = pat1 != nullptr ? *pat1
                                      : OneBitForm(reinterpret_cast<const uint32_t*>(*data), width, height);
    // The caller owns the result and releases it with DisposePixPat.
    return pp;
}

void SetInkPixPat(Ink& ink, PixPatHandle pp) {
    // An unusable pattern leaves the ink as it was.
    if (!Usable(pp)) return;
    const uint32_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    if (PixPatImage(pp, pixels, width, height)) {
        // The ink borrows the pattern's pixels, so it must not be used after the pattern is
        // changed or disposed of.
        ink.colorPat = pixels;
        ink.patWidth = width;
        ink.patHeight = height;
    } else {
        // Clears any colour image from an earlier call, so that the one-bit pattern set below is
        // what counts.
        ink.colorPat = nullptr;
    }
    ink.pat = (**pp).pat1Data;
}

// A 'ppat' resource as stored (big-endian): the 28-byte PixPat record, then at the
// offsets it gives the 50-byte PixMap, the pixel rows and the colour table. Indexed
// pixels of 1, 2, 4 or 8 bits and 32-bit pixels are read; null when damaged.
PixPatHandle PixPatFromStored(const uint8_t* bytes, size_t size) {
    const Stored s{bytes, size};
    // Covers all the fixed fields read below, including the 8 bytes of pat1Data at offset 20.
    if (!s.In(0, 28)) return nullptr;
    const auto type = static_cast<int16_t>(s.Word(0));            //  0 patType
    const uint32_t mapAt = s.Long(2);                             //  2 patMap
    const uint32_t dataAt = s.Long(6);                            //  6 patData
    Pattern pat1;                                                 // 20 pat1Data
    std::memcpy(pat1.pat, bytes + 20, 8);
    // An old-style pattern is just its 8 bytes; the record keeps null map and data handles, and
    // PixPatImage then reports no image.
    if (type == kPixPatOld) {
        auto pp = reinterpret_cast<PixPatHandle>(NewHandleClear(sizeof(PixPat)));
        if (pp != nullptr) (**pp).pat1Data = pat1;
        return pp;
    }
    if (type != kPixPatColor || !s.In(mapAt, 50)) return nullptr;
    const int32_t rowBytes = s.Word(mapAt + 4) & kRowBytesMask;   // PixMap + 4 rowBytes
    const auto top = static_cast<int16_t>(s.Word(mapAt + 6));     //        + 6 bounds
    const auto left = static_cast<int16_t>(s.Word(mapAt + 8));
    const auto bottom = static_cast<int16_t>(s.Word(mapAt + 10));
    const auto right = static_cast<int16_t>(s.Word(mapAt + 12));
    const int32_t depth = s.Word(mapAt + 32);                     //        + 32 pixelSize
    const uint32_t tableAt = s.Long(mapAt + 42);                  //        + 42 pmTable
    const int32_t width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0 || width > kMaxPatSide || height > kMaxPatSide) return nullptr;
    if (!(depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 32)) return nullptr;
    // Each row must hold all its pixels: 10 pixels of 4 bits need 40 bits, so a rowBytes of 5
    // passes and 4 does not. The second test then covers every row, and the loops below can read
    // without further checks.
    if (rowBytes * 8 < width * depth || !s.In(dataAt, static_cast<size_t>(rowBytes) * height)) return nullptr;

    std::vector<uint32_t> clut;
    if (depth <= 8) {
        if (!s.In(tableAt, 8)) return nullptr;
        const auto flags = static_cast<int16_t>(s.Word(tableAt + 4));   // table + 4 ctFlags
        const auto last = static_cast<int16_t>(s.Word(tableAt + 6));    //       + 6 ctSize
        // ctSize is the last index, so a table with ctSize 3 has 4 entries of 8 bytes, 32 in all,
        // after its 8-byte header.
        if (last < 0 || last > 255 || !s.In(tableAt + 8, (static_cast<size_t>(last) + 1) * 8)) return nullptr;
        // A full 256 slots are made whatever the table's length, so any index a pixel can hold is
        // in range. Those without an entry come out black.
        clut.assign(256, kBlackPixel);
        for (int32_t i = 0; i <= last; ++i) {
            const size_t at = tableAt + 8 + static_cast<size_t>(i) * 8;       // value, red, green, blue
            // With the top flag bit set an entry's position is its index; otherwise the low byte
            // of its value field is. If two entries name the same index, the later one wins.
            const uint32_t index = (flags & 0x8000) ? static_cast<uint32_t>(i) : s.Word(at) & 0xFFu;
            clut[index] = ToPixel(RGBColor{s.Word(at + 2), s.Word(at + 4), s.Word(at + 6)});
        }
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = bytes + dataAt + static_cast<size_t>(y) * rowBytes;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t p;
            if (depth == 32) {
                // The first byte of a 32-bit pixel is skipped; the other three are red, green and
                // blue.
                p = uint32_t{row[x * 4 + 1]} << 16 | uint32_t{row[x * 4 + 2]} << 8 | row[x * 4 + 3];
            } else {
                const int32_t bit = x * depth;
                // The leftmost pixel sits in the high bits. At 2 bits, x = 5 gives bit 10: byte 1,
                // shifted right by 8 - 2 - 2 = 4 and masked with 3.
                p = clut[(row[bit >> 3] >> (8 - depth - (bit & 7))) & ((1u << depth) - 1)];
            }
            pixels[static_cast<size_t>(y) * width + x] = p;
        }
    }
    // The stored one-bit form is passed on rather than derived from the pixels, so the resource's
    // own version is kept.
    return MakePixPat(width, height, pixels.data(), &pat1);
}

}  // namespace qdraw

using namespace qdraw;

// A new colour pattern: an 8 x 8 image of black pixels, to be filled in by the caller.
PixPatHandle NewPixPat() { return MakePixPat(8, 8, nullptr, &qd.black); }

void DisposePixPat(PixPatHandle pp) {
    if (!Usable(pp)) return;
    // The blocks the record points to go first, because their handles can no longer be read once
    // the record is gone.
    DisposeHandle(reinterpret_cast<Handle>((**pp).patMap));
    DisposeHandle((**pp).patData);
    DisposeHandle((**pp).patXData);
    DisposeHandle((**pp).patXMap);
    // The current port forgets it, so that no drawing reaches the freed pixels.
    if (GrafPtr port = Port(); port != nullptr) {
        // Only the handles are taken out. The one-bit patterns set along with them are copies in
        // the port and remain.
        for (PixPatHandle* slot : {&port->pnPixPat, &port->bkPixPat, &port->fillPixPat})
            if (*slot == pp) *slot = nullptr;
    }
    DisposeHandle(reinterpret_cast<Handle>(pp));
}

void CopyPixPat(PixPatHandle srcPP, PixPatHandle dstPP) {
    // Copying a pattern onto itself is refused, since the old map and pixels of the destination
    // are disposed of below and would be the source's too.
    if (!Usable(srcPP) || !Usable(dstPP) || srcPP == dstPP) return;
    const uint32_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    // The copy is made before anything in the destination is released. When the source has no
    // image, or memory runs out, fresh is null and the destination becomes an old-style pattern
    // with just the one-bit form.
    PixPatHandle fresh = PixPatImage(srcPP, pixels, width, height)
                             ? MakePixPat(width, height, pixels, &(**srcPP).pat1Data)
                             : nullptr;
    DisposeHandle(reinterpret_cast<Handle>((**dstPP).patMap));
    DisposeHandle((**dstPP).patData);
    const PixPat src = **srcPP;
    // The record is rewritten in place and dstPP keeps its value, so a port that holds this handle
    // goes on with the new contents.
    PixPat& dst = **dstPP;
    dst = PixPat{};
    dst.patType = fresh != nullptr ? src.patType : static_cast<int16_t>(kPixPatOld);
    dst.pat1Data = src.pat1Data;
    if (fresh != nullptr) {
        // The destination takes over the map and pixel handles of fresh. Only the empty record is
        // disposed of afterwards; DisposePixPat would free the blocks that have just been handed
        // on.
        dst.patMap = (**fresh).patMap;
        dst.patData = (**fresh).patData;
        dst.patXValid = -1;
        DisposeHandle(reinterpret_cast<Handle>(fresh));
    }
}

// One colour: at 32 bits it paints solid; the one-bit form is black or white by lightness.
void MakeRGBPat(PixPatHandle pp, const RGBColor* myColor) {
    if (!Usable(pp) || myColor == nullptr) return;
    const uint32_t pixel = ToPixel(*myColor);
    // A single pixel is enough, because the pattern repeats in both directions.
    PixPatHandle fresh = MakePixPat(1, 1, &pixel, DarkPixel(pixel) ? &qd.black : &qd.white);
    if (fresh == nullptr) return;
    // This also copies the ordinary colour type, so the RGB type can be set only after it.
    CopyPixPat(fresh, pp);
    (**pp).patType = kPixPatRGB;
    // CopyPixPat gave pp blocks of its own, so the temporary pattern is disposed of completely.
    DisposePixPat(fresh);
}

// Each call builds a new pattern that belongs to the caller. The resource itself is only read and
// stays loaded, so asking twice for one ID gives two independent patterns.
PixPatHandle GetPixPat(int16_t patID) {
    Handle h = GetResource('ppat', patID);
    if (h == nullptr || *h == nullptr) return nullptr;
    return PixPatFromStored(reinterpret_cast<const uint8_t*>(*h), static_cast<size_t>(GetHandleSize(h)));
}

void PenPixPat(PixPatHandle pp) {
    if (GrafPtr p = Port(); p != nullptr && Usable(pp)) {
        // The port keeps the handle without owning it, but copies the one-bit form. Later changes
        // to the pattern's pixels show through the handle, whereas pnPat stays as it was at this
        // call.
        p->pnPixPat = pp;
        p->pnPat = (**pp).pat1Data;
    }
}
void BackPixPat(PixPatHandle pp) {
    if (GrafPtr p = Port(); p != nullptr && Usable(pp)) {
        // Works like PenPixPat: the handle is shared and the one-bit form copied. An unusable
        // pattern leaves the old background in force.
        p->bkPixPat = pp;
        p->bkPat = (**pp).pat1Data;
    }
}

namespace {

// The fill verb with the colour pattern as the port's fill pattern for the one call.
template <typename Draw>
void FillWith(PixPatHandle pp, Draw draw) {
    // The port is fetched once, so the restore reaches the same port even if the drawing procedure
    // switches to another.
    GrafPtr p = Port();
    if (p == nullptr || !Usable(pp)) return;
    const PixPatHandle savedPix = p->fillPixPat;
    const Pattern savedPat = p->fillPat;
    p->fillPixPat = pp;
    p->fillPat = (**pp).pat1Data;
    // The shape goes through the port's own procedures, so custom ones are honoured, and they find
    // the pattern in the port just as for an ordinary fill. The old pattern comes back right
    // after.
    draw(ProcsOf(p));
    p->fillPixPat = savedPix;
    p->fillPat = savedPat;
}

}  // namespace

// A null rectangle is dropped here and an unusable pattern in FillWith; in both cases nothing is
// drawn and the port is unchanged. The other FillC calls follow the same scheme.
void FillCRect(const Rect* r, PixPatHandle pp) {
    if (r != nullptr) FillWith(pp, [&](const QDProcs& procs) { procs.rectProc(kQDGrafVerbFill, r); });
}
void FillCOval(const Rect* r, PixPatHandle pp) {
    if (r != nullptr) FillWith(pp, [&](const QDProcs& procs) { procs.ovalProc(kQDGrafVerbFill, r); });
}
void FillCRoundRect(const Rect* r, int16_t ovalWidth, int16_t ovalHeight, PixPatHandle pp) {
    if (r != nullptr)
        FillWith(pp, [&](const QDProcs& procs) { procs.rRectProc(kQDGrafVerbFill, r, ovalWidth, ovalHeight); });
}
void FillCArc(const Rect* r, int16_t startAngle, int16_t arcAngle, PixPatHandle pp) {
    if (r != nullptr)
        FillWith(pp, [&](const QDProcs& procs) { procs.arcProc(kQDGrafVerbFill, r, startAngle, arcAngle); });
}
void FillCPoly(PolyHandle poly, PixPatHandle pp) {
    if (poly != nullptr) FillWith(pp, [&](const QDProcs& procs) { procs.polyProc(kQDGrafVerbFill, poly); });
}
// The lambda captures by reference, which holds because FillWith calls it before returning and
// does not keep it.
void FillCRgn(RgnHandle rgn, PixPatHandle pp) {
    if (rgn != nullptr) FillWith(pp, [&](const QDProcs& procs) { procs.rgnProc(kQDGrafVerbFill, rgn); });
}
