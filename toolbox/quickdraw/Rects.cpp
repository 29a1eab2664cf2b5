// toolbox/quickdraw/Rects.cpp
// Rectangle and point arithmetic, and mapping between rectangles.
#include <algorithm>
#include <cmath>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/Polygons.h"
#include "toolbox/quickdraw/QDInternal.h"

namespace {
// Does QuickDraw's 16-bit rectangle and point arithmetic, and carries points, rectangles, polygons
// and regions from one rectangle's frame into another's. A Rect is built in the order top, left,
// bottom, right and a Point as v, h, while the setters take left or h first. Rectangles are half
// open: the left and top edges belong to them, the right and bottom edges do not. The mapping
// calls all rest on MapPt, whose results are clamped to 16 bits here. Region mapping works on
// decoded bands and writes the handle once, at the end.
int16_t S16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
}  // namespace

void SetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    if (r != nullptr) *r = Rect{top, left, bottom, right};
}
void MacSetRect(Rect* r, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    SetRect(r, left, top, right, bottom);
}

void OffsetRect(Rect* r, int16_t dh, int16_t dv) {
    if (r == nullptr) return;
    r->left = static_cast<int16_t>(r->left + dh);
    r->right = static_cast<int16_t>(r->right + dh);
    r->top = static_cast<int16_t>(r->top + dv);
    r->bottom = static_cast<int16_t>(r->bottom + dv);
}
void MacOffsetRect(Rect* r, int16_t dh, int16_t dv) { OffsetRect(r, dh, dv); }

// An inset that leaves nothing gives the empty rectangle (0, 0, 0, 0).
void InsetRect(Rect* r, int16_t dh, int16_t dv) {
    if (r == nullptr) return;
    r->left = static_cast<int16_t>(r->left + dh);
    r->right = static_cast<int16_t>(r->right - dh);
    r->top = static_cast<int16_t>(r->top + dv);
    r->bottom = static_cast<int16_t>(r->bottom - dv);
    // Runs after both sides have moved, so a rectangle 10 wide inset by 5 has left equal to right
    // and is zeroed.
    if (EmptyRect(r)) *r = Rect{0, 0, 0, 0};
}
void MacInsetRect(Rect* r, int16_t dh, int16_t dv) { InsetRect(r, dh, dv); }

Boolean SectRect(const Rect* a, const Rect* b, Rect* d) {
    if (a == nullptr || b == nullptr || d == nullptr) return false;
    // Built in full before d is written, so d may be the same rectangle as a or b.
    const Rect s{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
                 std::min(a->right, b->right)};
    // Rectangles that only share an edge do not meet: a right of 10 against a left of 10 gives an
    // empty result and false.
    if (s.left >= s.right || s.top >= s.bottom) {
        *d = Rect{0, 0, 0, 0};
        return false;
    }
    *d = s;
    return true;
}

// Takes the outer extremes without testing for emptiness, so (0, 0, 0, 0) joined with a rectangle
// from (10, 10) to (20, 20) reaches from (0, 0) to (20, 20).
void UnionRect(const Rect* a, const Rect* b, Rect* d) {
    if (a == nullptr || b == nullptr || d == nullptr) return;
    *d = Rect{std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
              std::max(a->right, b->right)};
}
void MacUnionRect(const Rect* a, const Rect* b, Rect* d) { UnionRect(a, b, d); }

Boolean PtInRect(Point pt, const Rect* r) {
    return r != nullptr && pt.h >= r->left && pt.h < r->right && pt.v >= r->top && pt.v < r->bottom;
}

void Pt2Rect(Point a, Point b, Rect* d) {
    if (d != nullptr)
        *d = Rect{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
}

// The angle of pt seen from the rectangle's centre, 0 at twelve o'clock and clockwise,
// with the rectangle's corners at 45, 135, 225 and 315 degrees.
void PtToAngle(const Rect* r, Point pt, int16_t* angle) {
    if (r == nullptr || angle == nullptr) return;
    // At least 1, so that a rectangle without width or height does not divide by zero below.
    const double w = std::max(1, r->right - r->left), h = std::max(1, r->bottom - r->top);
    // Dividing by the width and height makes the rectangle square. In one 100 wide and 50 high,
    // the top right corner gives dx 0.5 and dy -0.5, hence 45 degrees.
    const double dx = (pt.h - (r->left + r->right) / 2.0) / w;
    const double dy = (pt.v - (r->top + r->bottom) / 2.0) / h;
    if (dx == 0 && dy == 0) {
        *angle = 0;
        return;
    }
    double a = std::atan2(dx, -dy) * 180.0 / M_PI;
    // atan2 gives -180 to 180, so a point due left comes out as -90 and becomes 270. An angle that
    // rounds up to 360 wraps to 0 in the next step.
    if (a < 0) a += 360;
    *angle = static_cast<int16_t>(std::lround(a) % 360);
}

Boolean EqualRect(const Rect* a, const Rect* b) {
    return a && b && a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}
Boolean MacEqualRect(const Rect* a, const Rect* b) { return EqualRect(a, b); }

Boolean EmptyRect(const Rect* r) { return r == nullptr || r->left >= r->right || r->top >= r->bottom; }

void SetPt(Point* pt, int16_t h, int16_t v) {
    if (pt != nullptr) *pt = Point{v, h};
}
void AddPt(Point src, Point* dst) {
    if (dst == nullptr) return;
    dst->h = static_cast<int16_t>(dst->h + src.h);
    dst->v = static_cast<int16_t>(dst->v + src.v);
}
void SubPt(Point src, Point* dst) {
    if (dst == nullptr) return;
    dst->h = static_cast<int16_t>(dst->h - src.h);
    dst->v = static_cast<int16_t>(dst->v - src.v);
}
Boolean EqualPt(Point a, Point b) { return a.h == b.h && a.v == b.v; }

// Scales a width and height (the pen size) by the ratio of the rectangles, at least 1.
void ScalePt(Point* pt, const Rect* s, const Rect* d) {
    if (pt == nullptr || s == nullptr || d == nullptr) return;
    const int32_t sw = s->right - s->left, sh = s->bottom - s->top;
    if (sw <= 0 || sh <= 0) return;
    // The product comes before the division to keep precision. A pen 1 wide going from a width of
    // 100 to 50 gives 50 / 100 = 0 and is raised to 1, so it doesn't vanish.
    pt->h = S16(std::max<int32_t>(1, pt->h * (d->right - d->left) / sw));
    pt->v = S16(std::max<int32_t>(1, pt->v * (d->bottom - d->top) / sh));
}

void MapPt(Point* pt, const Rect* s, const Rect* d) {
    if (pt == nullptr || s == nullptr || d == nullptr) return;
    const int32_t sw = s->right - s->left, sh = s->bottom - s->top;
    // A source with no width or no height leaves both coordinates as they were.
    if (sw == 0 || sh == 0) return;
    // With s from 0 to 100 and d from 10 to 60, h = 50 becomes 10 + 50 * 50 / 100 = 35. The edges
    // of s land exactly on the edges of d, and points outside s are carried on in proportion.
    pt->h = S16(d->left + (pt->h - s->left) * (d->right - d->left) / sw);
    pt->v = S16(d->top + (pt->v - s->top) * (d->bottom - d->top) / sh);
}

void MapRect(Rect* r, const Rect* s, const Rect* d) {
    if (r == nullptr) return;
    Point tl{r->top, r->left}, br{r->bottom, r->right};
    MapPt(&tl, s, d);
    MapPt(&br, s, d);
    *r = Rect{tl.v, tl.h, br.v, br.h};
}

void MapPoly(PolyHandle poly, const Rect* s, const Rect* d) {
    if (poly == nullptr || *poly == nullptr || GetHandleSize(reinterpret_cast<Handle>(poly)) < 10) return;
    const int32_t n = PolyPointCount(poly);
    for (int32_t i = 0; i < n; ++i) MapPt(&(**poly).polyPoints[i], s, d);
    // The box is mapped like the points rather than measured again from them.
    MapRect(&(**poly).polyBBox, s, d);
}

// Each scan line of the region is mapped; rows and columns keep their order.
void MapRgn(RgnHandle rgn, const Rect* s, const Rect* d) {
    if (s == nullptr || d == nullptr) return;
    const qdraw::Bands src = qdraw::RgnBands(rgn);
    qdraw::Bands out;
    std::vector<int32_t> e;
    for (const auto& b : src.bands()) {
        Point top{static_cast<int16_t>(b.top), 0}, bottom{static_cast<int16_t>(b.bottom), 0};
        MapPt(&top, s, d);
        MapPt(&bottom, s, d);
        e.clear();
        const int32_t* x = src.edges(b);
        for (uint32_t k = 0; k < b.count; k += 2) {
            Point a{0, static_cast<int16_t>(x[k])}, z{0, static_cast<int16_t>(x[k + 1])};
            MapPt(&a, s, d);
            MapPt(&z, s, d);
            // Shrinking can squeeze a span to nothing: at half size from 0, [10, 11) becomes [5,
            // 5) and is dropped.
            if (a.h >= z.h) continue;
            // Neighbours may come to touch after rounding. At half size [10, 12) and [13, 16)
            // become [5, 6) and [6, 8), which are joined as [5, 8) so that the edges stay strictly
            // increasing.
            if (!e.empty() && a.h <= e.back()) e.back() = std::max<int32_t>(e.back(), z.h);
            else {
                e.push_back(a.h);
                e.push_back(z.h);
            }
        }
        qdraw::Bands one;
        one.AddBand(top.v, bottom.v, e.data(), static_cast<uint32_t>(e.size()));
        out = qdraw::Bands::Combine(out, one, qdraw::Bands::Op::kUnion);
    }
    qdraw::StoreRgn(rgn, out);
}
