// toolbox/quickdraw/QDInternal.h
#pragma once
// What the QuickDraw files share among themselves: the port being drawn in, region
// coding, clipping, and painting a rasterised shape with a pattern and transfer mode.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "toolbox/quickdraw/Bands.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace qdraw {

void SetError(OSErr err);
// The current port; ports opened before InitGraf still work, drawing needs one.
GrafPtr Port();

// --- Pixels ------------------------------------------------------------------------------------
inline uint32_t ToPixel(const RGBColor& c) {
    return (uint32_t{c.red} >> 8) << 16 | (uint32_t{c.green} >> 8) << 8 | (uint32_t{c.blue} >> 8);
}
inline RGBColor ToRGB(uint32_t p) {
    const auto ch = [](uint32_t v) { return static_cast<uint16_t>((v & 0xFF) * 0x101); };
    return RGBColor{ch(p >> 16), ch(p >> 8), ch(p)};
}
constexpr uint32_t kWhitePixel = 0xFFFFFF;
constexpr uint32_t kBlackPixel = 0;
constexpr uint32_t kRGBMask = 0xFFFFFF;

// A bitmap's pixels addressed in its own local coordinates: 32-bit pixels, or one bit
// per pixel (1 black, 0 white), which drawing reaches a row at a time through RowAccess.
struct Target {
    uint32_t* base = nullptr;             // 32-bit: the pixel at (bounds.left, bounds.top)
    int32_t stride = 0;                   // in pixels
    uint8_t* bits = nullptr;              // one-bit: the first byte of the top row
    int32_t rowBytes = 0;
    Rect bounds{};
    bool Valid() const { return base != nullptr || bits != nullptr; }
    bool Deep() const { return base != nullptr; }
    uint32_t* Row(int32_t v) const { return base + static_cast<intptr_t>(v - bounds.top) * stride - bounds.left; }
    // Either kind: the pixel at (h, v), which must lie within bounds.
    uint32_t Get(int32_t h, int32_t v) const;
};
// The pixels a BitMap describes, 32-bit or one-bit; invalid without pixels.
Target TargetOf(const BitMap* bm);
// A colour written to a one-bit pixel: black (1) when darker than middle grey.
inline bool DarkPixel(uint32_t p) {
    const uint32_t y = ((p >> 16) & 0xFF) * 30 + ((p >> 8) & 0xFF) * 59 + (p & 0xFF) * 11;
    return y < 128 * 100;
}

// What of `area` lies on the target's pixels (a one-bit row may end before its bounds).
inline Bands OnTarget(const Bands& area, const Target& t) {
    return t.Deep() ? area : Bands::Combine(area, Bands::FromRect(t.bounds), Bands::Op::kSect);
}

// Rows of a target as 32-bit pixels: a 32-bit row is used in place; a one-bit row is
// widened into a scratch row and narrowed back by End, so every drawing loop serves both.
class RowAccess {
public:
    explicit RowAccess(const Target& t) : t_(t) {
        if (!t.Deep()) scratch_.resize(static_cast<size_t>(std::max(0, t.bounds.right - t.bounds.left)));
    }
    // The row, indexed by local h.
    uint32_t* Begin(int32_t v);
    void End(int32_t v);

private:
    const Target& t_;
    std::vector<uint32_t> scratch_;
};

// --- Regions ------------------------------------------------------------------------------------
// Words of a stored region (in host order) into bands; false when damaged.
bool DecodeRgnWords(const int16_t* words, size_t count, Bands& out);
std::vector<int16_t> EncodeRgnWords(const Bands& b);
// A region handle's bands; a damaged or invalid handle answers empty and sets paramErr.
Bands RgnBands(RgnHandle rgn);
void StoreRgn(RgnHandle rgn, const Bands& b);

// --- Drawing ---------------------------------------------------------------------------------------
// How pixels are painted: a pattern (1-bits take the foreground, 0-bits the background)
// through a transfer mode, aligned so that local (0, 0) takes the pattern's first bit.
struct Ink {
    int16_t mode = patCopy;
    Pattern pat{};
    uint32_t fg = kBlackPixel;
    uint32_t bk = kWhitePixel;
    uint32_t op = 0x808080;               // blend weight and pin colour
    uint32_t hi = 0x0000FF;               // highlight colour of the hilite mode
    bool invertOnly = false;              // the invert verb: every pixel inverted
    // A colour pattern in place of pat for the pattern modes: width x height pixels,
    // aligned like pat; it lives in its PixPat handle while the drawing lasts.
    const uint32_t* colorPat = nullptr;
    int32_t patWidth = 0;
    int32_t patHeight = 0;
};
Ink PenInk(GrafPtr port);
Ink VerbInk(GrafPtr port, GrafVerb verb);
// A colour pattern of width x height 0x00RRGGBB pixels (null: black) with its one-bit form
// (null: made from the pixels); null when too large or out of memory.
PixPatHandle MakePixPat(int32_t width, int32_t height, const uint32_t* pixels, const Pattern* pat1);
// A 'ppat' resource's bytes as stored; null when damaged. Reads only within size.
PixPatHandle PixPatFromStored(const uint8_t* bytes, size_t size);
// A colour pattern's image (width x height 0x00RRGGBB pixels); false for a classic
// pattern or a damaged one.
bool PixPatImage(PixPatHandle pp, const uint32_t*& pixels, int32_t& width, int32_t& height);
// Puts a colour pattern (or, for a classic one, its pattern) into the ink.
void SetInkPixPat(Ink& ink, PixPatHandle pp);
// The highlight: with the hilite bit of LMGetHiliteMode cleared, the next XOR or invert
// drawing highlights instead (hilite mode) and the bit is set again. Every drawing call
// passes its ink through here once.
void TakeHiliteMode(Ink& ink);
// One pixel of the hilite mode: the background and highlight colours trade places.
inline void HilitePixel(uint32_t& d, const Ink& ink) {
    const uint32_t c = d & kRGBMask;
    if (c == (ink.bk & kRGBMask)) d = ink.hi;
    else if (c == (ink.hi & kRGBMask)) d = ink.bk;
}

// The pixels the port may draw: visRgn, clipRgn and its bitmap's bounds together.
Bands PortClip(GrafPtr port);
// Paints a shape (local coordinates) in the port, clipped.
void PaintBands(GrafPtr port, const Bands& shape, const Ink& ink);
// One pixel through a transfer mode: bit-source (pattern, glyph) and 32-bit source forms.
void ApplyBit(uint32_t& d, bool bit, const Ink& ink);
void ApplyColor(uint32_t& d, uint32_t s, const Ink& ink);

// Transfers srcRect of a bitmap to dstRect of the target within clip, scaling by
// nearest pixel; with a mask bitmap only where the mask (over maskRect) is set, and with
// blendByMask a 32-bit mask's grey levels weigh the result against what was there.
void Blit(const BitMap* srcBits, const Rect& srcRect, const Target& dst, const Rect& dstRect,
          const Bands& clip, const Ink& ink, const BitMap* maskBits, const Rect* maskRect,
          bool blendByMask = false);
void FillPixMap(PixMap& pm, Ptr base, int16_t rowBytes, const Rect& bounds);

// --- Shapes ---------------------------------------------------------------------------------------
// Shapes are rasterised only within a limit (the box of what the port may draw), so a
// huge shape costs no more than the port it is drawn in.
struct Limit {
    int32_t left = -65536, top = -65536, right = 65536, bottom = 65536;
};
Limit ClipLimit(GrafPtr port);
Bands RectShape(const Rect& r);
Bands OvalShape(const Rect& r, const Limit& lim = Limit{});
Bands RRectShape(const Rect& r, int32_t ovalWidth, int32_t ovalHeight, const Limit& lim = Limit{});
Bands ArcShape(const Rect& r, int32_t startAngle, int32_t arcAngle, bool frameOnly, Point pen,
               const Limit& lim = Limit{});
Bands FrameShape(const Bands& outer, const Bands& inner);
// The pixels a pen of the given size covers moving from a to b, both ends included.
Bands LineShape(Point a, Point b, Point penSize, const Limit& lim = Limit{});
// Even-odd fill of a closed outline, sampled at pixel centres.
struct Edge {
    int32_t x0, y0, x1, y1;
};
Bands PolygonShape(const std::vector<Edge>& edges, const Limit& lim = Limit{});
std::vector<Edge> PolyEdges(PolyHandle poly, bool close);

// --- Recording (regions, polygons, pictures) --------------------------------------------------------
// Called by the standard procedures while the port records.
void RgnRecordShape(GrafPtr port, const Bands& shape);
void RgnRecordLine(GrafPtr port, Point a, Point b);
void PolyRecordLine(GrafPtr port, Point a, Point b);
// A closing port drops what it was recording.
void ForgetRgnRecording(GrafPtr port);
void ForgetPicRecording(GrafPtr port);

// True while the port records a picture and no polygon or region is open (what defines
// a polygon or region is not drawing, so the picture does not keep it).
inline bool RecordingPicture(GrafPtr port) {
    return port->picSave != nullptr && port->rgnSave == nullptr && port->polySave == nullptr;
}
// Picture recording: each records the port state it depends on, then its opcode.
void PicRecordLine(GrafPtr port, Point from, Point to);
void PicRecordRect(GrafPtr port, GrafVerb verb, const Rect& r);
void PicRecordRRect(GrafPtr port, GrafVerb verb, const Rect& r, int16_t ow, int16_t oh);
void PicRecordOval(GrafPtr port, GrafVerb verb, const Rect& r);
void PicRecordArc(GrafPtr port, GrafVerb verb, const Rect& r, int16_t start, int16_t arc);
void PicRecordPoly(GrafPtr port, GrafVerb verb, PolyHandle poly);
void PicRecordRgn(GrafPtr port, GrafVerb verb, RgnHandle rgn);
void PicRecordText(GrafPtr port, const unsigned char* text, int16_t count, Point numer, Point denom);
void PicRecordBits(GrafPtr port, const BitMap* src, const Rect& srcRect, const Rect& dstRect,
                   int16_t mode, RgnHandle mask);
void PicRecordComment(GrafPtr port, int16_t kind, int16_t size, Handle data);
void PicRecordOrigin(GrafPtr port, int16_t dh, int16_t dv);

// The port's bottleneck procedures, the standard ones where the port has none.
const QDProcs& ProcsOf(GrafPtr port);

}  // namespace qdraw
