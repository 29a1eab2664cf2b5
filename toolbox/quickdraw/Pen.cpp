// toolbox/quickdraw/Pen.cpp
// The pen and lines, the background pattern, and the recording of polygons and regions
// that lines and frames feed while OpenPoly or OpenRgn is in effect.
#include <algorithm>
#include <cstring>
#include <map>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/Polygons.h"
#include "toolbox/quickdraw/QDInternal.h"

namespace qdraw {

namespace {

// An open region: the frames drawn so far combined by exclusive or, and the line edges,
// which are filled by the even-odd rule when the region closes.
struct RgnRecording {
    Bands shapes;
    std::vector<Edge> edges;
};
// Keyed by port, so regions can be open in several ports at once without mixing.
std::map<GrafPtr, RgnRecording>& Recordings() {
    static std::map<GrafPtr, RgnRecording> m;
    return m;
}

}  // namespace

void ForgetRgnRecording(GrafPtr port) { Recordings().erase(port); }

void RgnRecordShape(GrafPtr port, const Bands& shape) {
    RgnRecording& r = Recordings()[port];
    // By exclusive or, a shape inside another cuts a hole, and the same shape framed twice cancels
    // out.
    r.shapes = Bands::Combine(r.shapes, shape, Bands::Op::kXor);
}

void RgnRecordLine(GrafPtr port, Point a, Point b) {
    Recordings()[port].edges.push_back(Edge{a.h, a.v, b.h, b.v});
}

void PolyRecordLine(GrafPtr port, Point a, Point b) {
    const auto h = reinterpret_cast<Handle>(port->polySave);
    Size size = GetHandleSize(h);
    // The header is 10 bytes: the size word and the 8-byte box. The first line stores both its
    // ends, growing the handle from 10 to 18; later ones add only their far end, 18 to 22, and so
    // are taken to start where the last one stopped.
    const bool first = size <= 10;
    SetHandleSize(h, size + (first ? 8 : 4));
    if (MemError() != noErr) {
        SetError(MemError());
        return;
    }
    // The address is taken only after the resize, which may have moved the block.
    auto* pts = reinterpret_cast<Point*>(*h + size);
    if (first) *pts++ = a;
    *pts = b;
    reinterpret_cast<Polygon*>(*h)->polySize = static_cast<int16_t>(GetHandleSize(h));
}

}  // namespace qdraw

using namespace qdraw;

void HidePen() {
    // pnVis is a count, not a flag: lines paint only while it is 0 or more, so each HidePen needs
    // its own ShowPen.
    if (GrafPtr p = Port()) --p->pnVis;
}
void ShowPen() {
    if (GrafPtr p = Port()) ++p->pnVis;
}

void GetPen(Point* pt) {
    if (GrafPtr p = Port(); p != nullptr && pt != nullptr) *pt = p->pnLoc;
}

void GetPenState(PenState* s) {
    GrafPtr p = Port();
    if (p == nullptr || s == nullptr) return;
    *s = PenState{p->pnLoc, p->pnSize, p->pnMode, p->pnPat};
}

void SetPenState(const PenState* s) {
    GrafPtr p = Port();
    if (p == nullptr || s == nullptr) return;
    p->pnLoc = s->pnLoc;
    p->pnSize = s->pnSize;
    p->pnMode = s->pnMode;
    p->pnPat = s->pnPat;
}

void PenSize(int16_t width, int16_t height) {
    // Point holds v before h, so the height comes first.
    if (GrafPtr p = Port()) p->pnSize = Point{height, width};
}
void PenMode(int16_t mode) {
    if (GrafPtr p = Port()) p->pnMode = mode;
}
void PenPat(const Pattern* pat) {
    if (GrafPtr p = Port(); p != nullptr && pat != nullptr) {
        p->pnPat = *pat;
        // The plain pattern replaces any pixel pattern set earlier.
        p->pnPixPat = nullptr;
    }
}
void BackPat(const Pattern* pat) {
    if (GrafPtr p = Port(); p != nullptr && pat != nullptr) {
        p->bkPat = *pat;
        p->bkPixPat = nullptr;
    }
}

void PenNormal() {
    GrafPtr p = Port();
    if (p == nullptr) return;
    p->pnSize = Point{1, 1};
    p->pnMode = patCopy;
    // All bits set is solid black.
    std::memset(&p->pnPat, 0xFF, sizeof p->pnPat);
    p->pnPixPat = nullptr;
}

void MoveTo(int16_t h, int16_t v) {
    if (GrafPtr p = Port()) p->pnLoc = Point{v, h};
}
void Move(int16_t dh, int16_t dv) {
    if (GrafPtr p = Port())
        p->pnLoc = Point{static_cast<int16_t>(p->pnLoc.v + dv), static_cast<int16_t>(p->pnLoc.h + dh)};
}

void LineTo(int16_t h, int16_t v) {
    // Goes through the port's own lineProc, so a replaced procedure sees the line too. The pen is
    // moved by StdLine, not here.
    if (GrafPtr p = Port()) ProcsOf(p).lineProc(Point{v, h});
}
void MacLineTo(int16_t h, int16_t v) { LineTo(h, v); }
void Line(int16_t dh, int16_t dv) {
    if (GrafPtr p = Port())
        LineTo(static_cast<int16_t>(p->pnLoc.h + dh), static_cast<int16_t>(p->pnLoc.v + dv));
}

// One line can feed a picture, a region and a polygon as well as the screen. The recorders do not
// look at pnVis, which matters because OpenPoly and OpenRgn hide the pen while they collect lines.
void StdLine(Point newPt) {
    GrafPtr port = Port();
    if (port == nullptr) return;
    const Point from = port->pnLoc;
    if (RecordingPicture(port)) PicRecordLine(port, from, newPt);
    if (port->rgnSave != nullptr) RgnRecordLine(port, from, newPt);
    if (port->polySave != nullptr) PolyRecordLine(port, from, newPt);
    if (port->pnVis >= 0) PaintBands(port, LineShape(from, newPt, port->pnSize, ClipLimit(port)), PenInk(port));
    // The pen moves even when hidden, so the next line starts where this one ended.
    port->pnLoc = newPt;
}

// Hexadecimal digits into bytes; other characters are skipped.
void StuffHex(void* thingPtr, ConstStr255Param s) {
    if (thingPtr == nullptr || s == nullptr) return;
    auto* out = static_cast<uint8_t*>(thingPtr);
    int nibbles = 0;
    for (int i = 1; i <= s[0]; ++i) {
        const unsigned char c = s[i];
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else continue;
        // Two digits fill a byte, high half first, and the first one clears the low half: "1F3"
        // writes 0x1F, then 0x30. The caller must supply room for half the digits, rounded up.
        uint8_t& b = out[nibbles / 2];
        b = (nibbles % 2 == 0) ? static_cast<uint8_t>(v << 4) : static_cast<uint8_t>(b | v);
        ++nibbles;
    }
}

// --- Polygons ---------------------------------------------------------------------------------------

PolyHandle OpenPoly() {
    GrafPtr p = Port();
    if (p == nullptr) return nullptr;
    Handle h = NewHandleClear(10);
    if (h == nullptr) {
        SetError(MemError());
        return nullptr;
    }
    reinterpret_cast<Polygon*>(*h)->polySize = 10;
    // From here StdLine adds its lines to this handle. The caller gets the same handle and owns
    // it; ClosePoly only detaches it from the port.
    p->polySave = h;
    HidePen();
    return reinterpret_cast<PolyHandle>(h);
}

int32_t PolyPointCount(PolyHandle poly) {
    if (poly == nullptr || *poly == nullptr) return 0;
    const int32_t held = GetHandleSize(reinterpret_cast<Handle>(poly));
    if (held < 10) return 0;
    // Goes by the smaller of the size the polygon claims and the size its handle has, so callers
    // can index up to the count. A size of 22 gives (22 - 10) / 4 = 3 points.
    const int32_t size = std::min<int32_t>((**poly).polySize, held);
    return std::max<int32_t>(0, (size - 10) / 4);
}

static void SetPolyBox(PolyHandle poly) {
    const int32_t n = PolyPointCount(poly);
    Polygon& pg = **poly;
    if (n == 0) {
        pg.polyBBox = Rect{0, 0, 0, 0};
        return;
    }
    // Starts from the first point and widens to take in the rest. The right and bottom are the
    // largest coordinates themselves, so a single point gives a box with no area.
    Rect b{pg.polyPoints[0].v, pg.polyPoints[0].h, pg.polyPoints[0].v, pg.polyPoints[0].h};
    for (int32_t i = 1; i < n; ++i) {
        b.left = std::min(b.left, pg.polyPoints[i].h);
        b.right = std::max(b.right, pg.polyPoints[i].h);
        b.top = std::min(b.top, pg.polyPoints[i].v);
        b.bottom = std::max(b.bottom, pg.polyPoints[i].v);
    }
    pg.polyBBox = b;
}

void ClosePoly() {
    GrafPtr p = Port();
    if (p == nullptr || p->polySave == nullptr) return;
    // The box is worked out only now, when all the points are known.
    SetPolyBox(reinterpret_cast<PolyHandle>(p->polySave));
    p->polySave = nullptr;
    // Balances the HidePen in OpenPoly; the early return above keeps a stray ClosePoly from
    // upsetting the count.
    ShowPen();
}

void KillPoly(PolyHandle poly) {
    if (poly != nullptr) DisposeHandle(reinterpret_cast<Handle>(poly));
}

void OffsetPoly(PolyHandle poly, int16_t dh, int16_t dv) {
    // The box is moved as well as the points, so the handle must hold at least the 10-byte header.
    if (poly == nullptr || *poly == nullptr || GetHandleSize(reinterpret_cast<Handle>(poly)) < 10) return;
    const int32_t n = PolyPointCount(poly);
    Polygon& pg = **poly;
    for (int32_t i = 0; i < n; ++i) {
        pg.polyPoints[i].h = static_cast<int16_t>(pg.polyPoints[i].h + dh);
        pg.polyPoints[i].v = static_cast<int16_t>(pg.polyPoints[i].v + dv);
    }
    OffsetRect(&pg.polyBBox, dh, dv);
}

// --- Regions drawn as outlines ------------------------------------------------------------------------

void OpenRgn() {
    GrafPtr p = Port();
    if (p == nullptr) return;
    // Drops whatever an earlier recording left for this port.
    Recordings()[p] = RgnRecording{};
    // The handle stays empty: StdLine and CloseRgn only test whether it is there, and the shapes
    // and edges are kept in the map.
    p->rgnSave = NewHandle(0);                        // marks the port as recording
    HidePen();
}

void CloseRgn(RgnHandle dstRgn) {
    GrafPtr p = Port();
    if (p == nullptr || p->rgnSave == nullptr) return;
    auto it = Recordings().find(p);
    Bands result;
    if (it != Recordings().end()) {
        // Lines are first filled as one outline, then combined with the framed shapes, so an area
        // covered by both drops out of the region.
        result = Bands::Combine(it->second.shapes, PolygonShape(it->second.edges), Bands::Op::kXor);
        Recordings().erase(it);
    }
    StoreRgn(dstRgn, result);
    // Clearing the marker stops StdLine from recording further lines, and ShowPen undoes the
    // HidePen in OpenRgn.
    DisposeHandle(p->rgnSave);
    p->rgnSave = nullptr;
    ShowPen();
}
