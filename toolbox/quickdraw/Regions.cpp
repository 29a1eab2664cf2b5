// toolbox/quickdraw/Regions.cpp
// Region handles: the stored scan-line form (QDTypes.h) decoded into bands for every
// operation and encoded back, so each result is exact and minimal.
#include <algorithm>
#include <climits>
#include <cstring>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QDInternal.h"

namespace qdraw {

namespace {

// Converts region handles to bands and back, and runs the region calls on the bands. A typical
// call clears the recorded error, decodes its sources with RgnBands, computes on the bands and
// hands the result to StoreRgn, which encodes it, resizes the handle and copies the words in.
// Because sources are decoded before anything is written, a destination may also be a source. A
// handle that cannot be decoded counts as an empty region and leaves an error recorded.
constexpr int32_t kCoordMin = -32767;
constexpr int32_t kCoordMax = 32767;
constexpr size_t kRgnHeaderWords = 5;
constexpr size_t kMaxRgnBytes = 0xFFFF;     // rgnSize is a 16-bit word

// Toggles each edge of `line` in the sorted edge set `state`.
void ToggleEdges(std::vector<int32_t>& state, const std::vector<int32_t>& line) {
    // Both inputs must be sorted, and the result can't be written over either, hence the third
    // vector. Edges found in both cancel: {0, 10} toggled with {10, 20} gives {0, 20}.
    std::vector<int32_t> out;
    std::set_symmetric_difference(state.begin(), state.end(), line.begin(), line.end(),
                                  std::back_inserter(out));
    state.swap(out);
}

}  // namespace

// Checks the words while it reads them; count is how many are available. A scan-line region is a
// run of lines, each a row number, the edges that change there and an end word, with one more end
// word to close. On false, out may already hold some bands, so the caller has to discard it.
bool DecodeRgnWords(const int16_t* w, size_t count, Bands& out) {
    out = Bands();
    if (count < kRgnHeaderWords) return false;
    // The size counts bytes and is read unsigned, so that regions over 32767 bytes decode too.
    const auto size = static_cast<uint16_t>(w[0]);
    const Rect box{w[1], w[2], w[3], w[4]};
    if (size < 10 || size % 2 != 0 || size / 2u > count) return false;
    // Ten bytes are the header alone: the region is its bounding box.
    if (size == 10) {
        out = Bands::FromRect(box);
        return true;
    }
    const size_t n = size / 2u;
    size_t i = kRgnHeaderWords;
    std::vector<int32_t> state, line;
    // Lies below any 16-bit row, so the first line passes the order test and adds no band.
    int32_t lastV = INT32_MIN;
    while (i < n) {
        const int16_t v = w[i++];
        // The closing word is accepted only if the edges have cancelled out; otherwise the last
        // rows would have no bottom.
        if (v == kRgnEnd) return state.empty();
        if (v <= lastV) return false;
        if (lastV != INT32_MIN && !state.empty())
            out.AddBand(lastV, v, state.data(), static_cast<uint32_t>(state.size()));
        line.clear();
        for (;;) {
            if (i >= n) return false;
            const int16_t h = w[i++];
            if (h == kRgnEnd) break;
            // Edges must strictly increase, since ToggleEdges relies on sorted input.
            if (!line.empty() && h <= line.back()) return false;
            line.push_back(h);
        }
        // Edges pair up as left and right, so an odd number can't describe spans.
        if (line.size() % 2 != 0) return false;
        ToggleEdges(state, line);
        lastV = v;
    }
    return false;                                // no closing word
}

// The reverse of DecodeRgnWords: a header, then for a shape that isn't a rectangle the lines of
// changed edges. The bands are first cut to the coordinate range, so that the casts to 16 bits
// cannot wrap.
std::vector<int16_t> EncodeRgnWords(const Bands& src) {
    const Bands b = Bands::Combine(src, Bands::FromRect(kCoordMin, kCoordMin, kCoordMax, kCoordMax),
                                   Bands::Op::kSect);
    int32_t l, t, r, bt;
    b.Bounds(l, t, r, bt);
    std::vector<int16_t> w = {10, static_cast<int16_t>(t), static_cast<int16_t>(l),
                              static_cast<int16_t>(bt), static_cast<int16_t>(r)};
    if (b.Empty() || b.IsRect()) return w;
    // 0x7FFF closes lines, so no edge of a scan-line region may lie there.
    const Bands inner = Bands::Combine(b, Bands::FromRect(kCoordMin, kCoordMin, kCoordMax - 1, kCoordMax - 1),
                                       Bands::Op::kSect);
    // Starts over with the trimmed bands because the header already holds the old bounds. The
    // second pass finds nothing more to trim, so this goes one level deep.
    if (!(inner == b)) return EncodeRgnWords(inner);
    std::vector<int32_t> prev, cur, line;
    int32_t prevBottom = INT32_MIN;
    const auto emit = [&](int32_t v, const std::vector<int32_t>& edges) {
        w.push_back(static_cast<int16_t>(v));
        for (int32_t x : edges) w.push_back(static_cast<int16_t>(x));
        w.push_back(kRgnEnd);
    };
    for (const Bands::Band& band : b.bands()) {
        // For the first band prev is still empty, so nothing is closed although the tops differ.
        if (band.top != prevBottom && !prev.empty()) {
            emit(prevBottom, prev);                  // a gap: close the rows above
            prev.clear();
        }
        cur.assign(b.edges(band), b.edges(band) + band.count);
        line.clear();
        // Stores the changes from the band above: going from {0, 10} to {0, 20} writes 10 and 20.
        std::set_symmetric_difference(prev.begin(), prev.end(), cur.begin(), cur.end(),
                                      std::back_inserter(line));
        emit(band.top, line);
        prev.swap(cur);
        prevBottom = band.bottom;
    }
    // Writing the last band's edges at its bottom toggles them off, which is what the decoder
    // checks for at the closing word.
    emit(prevBottom, prev);
    w.push_back(kRgnEnd);
    // Capped only to fit the word. StoreRgn judges the real length by the vector and refuses a
    // longer region.
    w[0] = static_cast<int16_t>(std::min(w.size() * 2, size_t{0xFFFF}));
    return w;
}

Bands RgnBands(RgnHandle rgn) {
    Bands out;
    if (rgn == nullptr || !IsValidHandle(reinterpret_cast<Handle>(rgn)) || *rgn == nullptr) {
        SetError(nilHandleErr);
        return out;
    }
    const Size bytes = GetHandleSize(reinterpret_cast<Handle>(rgn));
    const auto* w = reinterpret_cast<const int16_t*>(*rgn);
    if (!DecodeRgnWords(w, static_cast<size_t>(bytes) / 2, out)) {
        SetError(paramErr);
        out = Bands();
    }
    return out;
}

// Replaces the handle's contents. A result over the size limit is recorded as rgnTooBigErr and
// stored as an empty region instead.
void StoreRgn(RgnHandle rgn, const Bands& b) {
    if (rgn == nullptr || !IsValidHandle(reinterpret_cast<Handle>(rgn))) {
        SetError(nilHandleErr);
        return;
    }
    std::vector<int16_t> w = EncodeRgnWords(b);
    if (w.size() * 2 > kMaxRgnBytes) {
        SetError(rgnTooBigErr);
        w = EncodeRgnWords(Bands());
    }
    const auto h = reinterpret_cast<Handle>(rgn);
    SetHandleSize(h, static_cast<Size>(w.size() * 2));
    if (MemError() != noErr) {
        SetError(MemError());
        // The resize failed, so the block must already have room for the ten bytes of an empty
        // region; if not, it stays untouched.
        if (GetHandleSize(h) < 10) return;
        w = EncodeRgnWords(Bands());                 // at least leave a valid empty region
    }
    // The master pointer is read after the resize, which may have moved the block.
    std::memcpy(*h, w.data(), w.size() * 2);
}

}  // namespace qdraw

using qdraw::Bands;
using qdraw::RgnBands;
using qdraw::StoreRgn;

// The cleared block already has a zero bounding box, so setting the size word completes a valid
// empty region. The caller owns the handle and gives it up through DisposeRgn.
RgnHandle NewRgn() {
    Handle h = NewHandleClear(10);
    if (h == nullptr) {
        qdraw::SetError(MemError());
        return nullptr;
    }
    auto rgn = reinterpret_cast<RgnHandle>(h);
    (**rgn).rgnSize = 10;
    return rgn;
}

void DisposeRgn(RgnHandle rgn) {
    if (rgn != nullptr) DisposeHandle(reinterpret_cast<Handle>(rgn));
}

void CopyRgn(RgnHandle srcRgn, RgnHandle dstRgn) {
    qdraw::SetError(noErr);
    if (srcRgn == dstRgn) return;
    // If the source can't be read, the destination becomes empty and the error stays recorded.
    StoreRgn(dstRgn, RgnBands(srcRgn));
}

void SetEmptyRgn(RgnHandle rgn) {
    qdraw::SetError(noErr);
    StoreRgn(rgn, Bands());
}

void SetRectRgn(RgnHandle rgn, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    qdraw::SetError(noErr);
    StoreRgn(rgn, Bands::FromRect(left, top, right, bottom));
}

void RectRgn(RgnHandle rgn, const Rect* r) {
    qdraw::SetError(noErr);
    if (r != nullptr) StoreRgn(rgn, Bands::FromRect(*r));
}

void OffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) {
    qdraw::SetError(noErr);
    Bands b = RgnBands(rgn);
    // Moves the bands rather than the stored words; what leaves the coordinate range is cut off by
    // EncodeRgnWords.
    b.Offset(dh, dv);
    StoreRgn(rgn, b);
}
void MacOffsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) { OffsetRgn(rgn, dh, dv); }

void InsetRgn(RgnHandle rgn, int16_t dh, int16_t dv) {
    qdraw::SetError(noErr);
    StoreRgn(rgn, RgnBands(rgn).Inset(dh, dv));
}

static void RgnOp(RgnHandle a, RgnHandle b, RgnHandle dst, Bands::Op op) {
    qdraw::SetError(noErr);
    StoreRgn(dst, Bands::Combine(RgnBands(a), RgnBands(b), op));
}
void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { RgnOp(a, b, dst, Bands::Op::kSect); }
void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { RgnOp(a, b, dst, Bands::Op::kUnion); }
void MacUnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { UnionRgn(a, b, dst); }
void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { RgnOp(a, b, dst, Bands::Op::kDiff); }
void XorRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { RgnOp(a, b, dst, Bands::Op::kXor); }
void MacXorRgn(RgnHandle a, RgnHandle b, RgnHandle dst) { XorRgn(a, b, dst); }

Boolean RectInRgn(const Rect* r, RgnHandle rgn) {
    qdraw::SetError(noErr);
    return r != nullptr && RgnBands(rgn).IntersectsRect(r->left, r->top, r->right, r->bottom);
}

Boolean EqualRgn(RgnHandle rgnA, RgnHandle rgnB) {
    qdraw::SetError(noErr);
    // Compares the decoded shapes. An unreadable handle compares as an empty region, and the
    // recorded error tells the two apart.
    return RgnBands(rgnA) == RgnBands(rgnB);
}

Boolean EmptyRgn(RgnHandle rgn) {
    qdraw::SetError(noErr);
    return RgnBands(rgn).Empty();
}

Boolean PtInRgn(Point pt, RgnHandle rgn) {
    qdraw::SetError(noErr);
    return RgnBands(rgn).Contains(pt.h, pt.v);
}
Boolean MacPtInRgn(Point pt, RgnHandle rgn) { return PtInRgn(pt, rgn); }

// Collects the pixels that are set, or in a deep bitmap those that aren't white, one band per row.
// The region keeps the coordinates of the bitmap's bounds.
OSErr BitMapToRegion(RgnHandle region, const BitMap* bMap) {
    if (region == nullptr || bMap == nullptr || bMap->baseAddr == nullptr) return paramErr;
    const Rect& r = bMap->bounds;
    Bands out;
    std::vector<int32_t> edges;
    const qdraw::Target t = qdraw::TargetOf(bMap);
    const int32_t rowBytes = bMap->rowBytes & kRowBytesMask;
    for (int32_t v = r.top; v < r.bottom; ++v) {
        edges.clear();
        bool in = false;
        for (int32_t h = r.left; h < r.right; ++h) {
            bool on;
            if (t.Deep()) {
                on = (t.Row(v)[h] & qdraw::kRGBMask) != qdraw::kWhitePixel;
            } else {
                const auto* row = reinterpret_cast<const uint8_t*>(bMap->baseAddr) + (v - r.top) * rowBytes;
                const int32_t x = h - r.left;
                // The leftmost pixel is the high bit: column 10 is in byte 1, shifted right by 5.
                on = (row[x >> 3] >> (7 - (x & 7))) & 1;
            }
            // An edge is noted wherever the state flips. Pixels 0 1 1 0 1 starting at column 0
            // give 1, 3, 4, and the still open run is closed at 5 after the loop.
            if (on != in) {
                edges.push_back(h);
                in = on;
            }
        }
        if (in) edges.push_back(r.right);
        out.AddBand(v, v + 1, edges.data(), static_cast<uint32_t>(edges.size()));
    }
    StoreRgn(region, out);
    return noErr;
}

// Gives one rectangle per span of each band. A shape whose width changes at row 5 is therefore
// split there, even where its spans line up above and below.
std::vector<Rect> RegionRects(RgnHandle rgn) {
    std::vector<Rect> rects;
    const qdraw::Bands bands = qdraw::RgnBands(rgn);
    for (const qdraw::Bands::Band& b : bands.bands()) {
        const int32_t* xs = bands.edges(b);
        for (uint32_t i = 0; i + 1 < b.count; i += 2)
            rects.push_back(Rect{static_cast<int16_t>(b.top), static_cast<int16_t>(xs[i]), static_cast<int16_t>(b.bottom),
                                 static_cast<int16_t>(xs[i + 1])});
    }
    return rects;
}
