// framework/core/LongCoords.cpp
#include "framework/core/LongCoords.h"

#include <algorithm>

namespace {
// Does the arithmetic on 32-bit points and rectangles and carries them to and from the 16-bit
// QuickDraw types. Widening is exact; the way back sends each coordinate through Narrow, which
// clamps instead of truncating, so 40000 becomes 32767 and not -25536. Rectangles are half-open,
// and the emptiness, intersection and hit tests all rest on that.
int16_t Narrow(int32_t x) {
    return static_cast<int16_t>(std::clamp<int32_t>(x, -32768, 32767));
}
}  // namespace

void QDToLongPt(Point qdPt, LongPt* longPt) {
    longPt->v = qdPt.v;
    longPt->h = qdPt.h;
}

void QDToLongRect(const Rect* qdRect, LongRect* longRect) {
    *longRect = {qdRect->top, qdRect->left, qdRect->bottom, qdRect->right};
}

void LongToQDPt(const LongPt* longPt, Point* qdPt) {
    *qdPt = {Narrow(longPt->v), Narrow(longPt->h)};
}

void LongToQDRect(const LongRect* longRect, Rect* qdRect) {
    *qdRect = {Narrow(longRect->top), Narrow(longRect->left), Narrow(longRect->bottom), Narrow(longRect->right)};
}

// Takes h before v, while the struct stores v first, so the initialiser swaps them.
void SetLongPt(LongPt* pt, int32_t h, int32_t v) {
    *pt = {v, h};
}

void SetLongRect(LongRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    *r = {top, left, bottom, right};
}

void OffsetLongRect(LongRect* r, int32_t dh, int32_t dv) {
    r->left += dh;
    r->right += dh;
    r->top += dv;
    r->bottom += dv;
}

// Negative amounts grow the rectangle. Too large an inset crosses the edges: left 0 and right 10
// with dh 6 give 6 and 4, which EmptyLongRect counts as empty.
void InsetLongRect(LongRect* r, int32_t dh, int32_t dv) {
    r->left += dh;
    r->right -= dh;
    r->top += dv;
    r->bottom -= dv;
}

Boolean SectLongRect(const LongRect* a, const LongRect* b, LongRect* out) {
    // Built in a local first, so out may be the same rectangle as a or b.
    const LongRect s{std::max(a->top, b->top), std::max(a->left, b->left),
                     std::min(a->bottom, b->bottom), std::min(a->right, b->right)};
    *out = s;
    return !EmptyLongRect(out);
}

Boolean PtInLongRect(const LongPt* pt, const LongRect* r) {
    return r->left <= pt->h && pt->h < r->right && r->top <= pt->v && pt->v < r->bottom;
}

void Pt2LongRect(const LongPt* a, const LongPt* b, LongRect* out) {
    *out = {std::min(a->v, b->v), std::min(a->h, b->h), std::max(a->v, b->v), std::max(a->h, b->h)};
}

Boolean EqualLongPt(const LongPt* a, const LongPt* b) {
    return a->v == b->v && a->h == b->h;
}

Boolean EqualLongRect(const LongRect* a, const LongRect* b) {
    return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

Boolean EmptyLongRect(const LongRect* r) {
    return !(r->top < r->bottom && r->left < r->right);
}

void PinInRect(const LongRect* r, LongPt* pt) {
    // std::clamp needs its low bound not above its high one, so crossed edges pin the point to
    // left or top.
    pt->h = std::clamp(pt->h, r->left, std::max(r->left, r->right));
    pt->v = std::clamp(pt->v, r->top, std::max(r->top, r->bottom));
}
