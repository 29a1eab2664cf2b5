// toolbox/quickdraw/Bands.cpp
#include "toolbox/quickdraw/Bands.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace qdraw {

namespace {

// Does set algebra on pixel sets held as horizontal bands. Bands are stacked top to bottom in
// bands_, and their edges lie end to end in xs_, found through first and count. Combine sweeps two
// sets strip by strip, hands the two edge lists of a strip to CombineEdges and appends the result
// with AddBand, which joins equal neighbours. Insets build on the same steps: GrowVertical unions
// stretched bands, and a vertical shrink subtracts the grown outside. The queries lean on the
// sorted order, so bands must be added from top to bottom.
bool Inside(bool a, bool b, Bands::Op op) {
    switch (op) {
        case Bands::Op::kUnion: return a || b;
        case Bands::Op::kSect: return a && b;
        case Bands::Op::kDiff: return a && !b;
        case Bands::Op::kXor: return a != b;
    }
    return false;
}

// Combines two sorted edge lists of one band into out.
void CombineEdges(const int32_t* a, uint32_t na, const int32_t* b, uint32_t nb, Bands::Op op,
                  std::vector<int32_t>& out) {
    out.clear();
    uint32_t i = 0, j = 0;
    bool inA = false, inB = false, cur = false;
    while (i < na || j < nb) {
        // A list that has run out counts as INT32_MAX, so the other one alone sets the next x.
        const int32_t x = std::min(i < na ? a[i] : INT32_MAX, j < nb ? b[j] : INT32_MAX);
        // Both flags flip at a shared x before the test, so touching spans join in a union: {0, 5}
        // and {5, 9} give {0, 9}, with no edge at 5.
        if (i < na && a[i] == x) { inA = !inA; ++i; }
        if (j < nb && b[j] == x) { inB = !inB; ++j; }
        const bool now = Inside(inA, inB, op);
        // Both flags end false, which each op maps to outside, so the number of edges written
        // stays even.
        if (now != cur) {
            out.push_back(x);
            cur = now;
        }
    }
}

}  // namespace

Bands Bands::FromRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Bands b;
    const int32_t e[2] = {left, right};
    if (left < right && top < bottom) b.AddBand(top, bottom, e, 2);
    return b;
}

// Refusing empty bands lets Bounds read an edge at first + count - 1. The edges must not point
// into this object's own xs_, since they are inserted there.
void Bands::AddBand(int32_t top, int32_t bottom, const int32_t* edges, uint32_t count) {
    if (count == 0 || top >= bottom) return;
    if (!bands_.empty()) {
        Band& last = bands_.back();
        if (last.bottom == top && last.count == count &&
            std::equal(edges, edges + count, xs_.begin() + last.first)) {
            last.bottom = bottom;
            return;
        }
    }
    bands_.push_back(Band{top, bottom, static_cast<uint32_t>(xs_.size()), count});
    xs_.insert(xs_.end(), edges, edges + count);
}

Bands Bands::Combine(const Bands& a, const Bands& b, Op op) {
    Bands out;
    const auto& A = a.bands_;
    const auto& B = b.bands_;
    if (op == Op::kSect && (A.empty() || B.empty())) return out;
    if (B.empty()) return a;
    if (A.empty()) return op == Op::kDiff ? out : b;
    size_t ia = 0, ib = 0;
    int32_t y = std::min(A[0].top, B[0].top);
    std::vector<int32_t> edges;
    // Each pass covers a strip [y, yEnd) in which neither set changes bands. Rows [0, 10) and [5,
    // 15) give the strips [0, 5), [5, 10) and [10, 15).
    while (ia < A.size() || ib < B.size()) {
        const bool aOn = ia < A.size() && A[ia].top <= y;
        const bool bOn = ib < B.size() && B[ib].top <= y;
        // A set whose band has not begun ends the strip at that band's top, so a gap is crossed in
        // one pass.
        const int32_t aEnd = ia < A.size() ? (aOn ? A[ia].bottom : A[ia].top) : INT32_MAX;
        const int32_t bEnd = ib < B.size() ? (bOn ? B[ib].bottom : B[ib].top) : INT32_MAX;
        const int32_t yEnd = std::min(aEnd, bEnd);
        if (aOn || bOn) {
            CombineEdges(aOn ? a.edges(A[ia]) : nullptr, aOn ? A[ia].count : 0,
                         bOn ? b.edges(B[ib]) : nullptr, bOn ? B[ib].count : 0, op, edges);
            out.AddBand(y, yEnd, edges.data(), static_cast<uint32_t>(edges.size()));
        }
        y = yEnd;
        if (ia < A.size() && A[ia].bottom <= y) ++ia;
        if (ib < B.size() && B[ib].bottom <= y) ++ib;
        if (op == Op::kSect && (ia >= A.size() || ib >= B.size())) break;
        if (op == Op::kDiff && ia >= A.size()) break;
    }
    return out;
}

void Bands::Bounds(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
    if (bands_.empty()) {
        left = top = right = bottom = 0;
        return;
    }
    top = bands_.front().top;
    bottom = bands_.back().bottom;
    left = INT32_MAX;
    right = INT32_MIN;
    for (const Band& b : bands_) {
        left = std::min(left, xs_[b.first]);
        right = std::max(right, xs_[b.first + b.count - 1]);
    }
}

bool Bands::Contains(int32_t x, int32_t y) const {
    // Bottoms ascend, so this finds the first band ending after y; if that band starts after y
    // too, the row lies in a gap.
    auto it = std::upper_bound(bands_.begin(), bands_.end(), y,
                               [](int32_t v, const Band& b) { return v < b.bottom; });
    if (it == bands_.end() || it->top > y) return false;
    const int32_t* e = edges(*it);
    const int32_t* p = std::upper_bound(e, e + it->count, x);
    // An odd number of edges at or before x means inside: with {2, 5, 8, 9}, x = 2 passes one edge
    // and is in, x = 5 passes two and is out.
    return ((p - e) & 1) != 0;
}

bool Bands::IntersectsRect(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    if (left >= right || top >= bottom) return false;
    for (const Band& b : bands_) {
        if (b.bottom <= top) continue;
        if (b.top >= bottom) break;
        const int32_t* e = edges(b);
        for (uint32_t k = 0; k < b.count; k += 2)
            if (e[k] < right && e[k + 1] > left) return true;
    }
    return false;
}

bool Bands::operator==(const Bands& o) const {
    if (bands_.size() != o.bands_.size()) return false;
    for (size_t i = 0; i < bands_.size(); ++i) {
        const Band& a = bands_[i];
        const Band& b = o.bands_[i];
        if (a.top != b.top || a.bottom != b.bottom || a.count != b.count) return false;
        if (!std::equal(edges(a), edges(a) + a.count, o.edges(b))) return false;
    }
    return true;
}

void Bands::Offset(int32_t dx, int32_t dy) {
    for (Band& b : bands_) {
        b.top += dy;
        b.bottom += dy;
    }
    for (int32_t& x : xs_) x += dx;
}

Bands Bands::InsetHorizontal(int32_t dx) const {
    Bands out;
    std::vector<int32_t> e;
    for (const Band& b : bands_) {
        e.clear();
        const int32_t* x = edges(b);
        for (uint32_t k = 0; k < b.count; k += 2) {
            const int32_t x0 = x[k] + dx, x1 = x[k + 1] - dx;
            // A span no wider than 2 * dx vanishes: with dx = 2, [0, 4) becomes the empty [2, 2).
            if (x0 >= x1) continue;
            if (!e.empty() && x0 <= e.back())        // grown spans that now touch merge
                e.back() = std::max(e.back(), x1);
            else {
                e.push_back(x0);
                e.push_back(x1);
            }
        }
        out.AddBand(b.top, b.bottom, e.data(), static_cast<uint32_t>(e.size()));
    }
    return out;
}

// Every row within dy rows of a row of the set joins it (dy >= 0).
Bands Bands::GrowVertical(int32_t dy) const {
    if (dy == 0) return *this;
    Bands out;
    for (const Band& b : bands_) {
        Bands one;
        one.AddBand(b.top - dy, b.bottom + dy, edges(b), b.count);
        // Stretched bands can overlap their neighbours, so they are joined by union; appending
        // them would break the row order.
        out = Combine(out, one, Op::kUnion);
    }
    return out;
}

Bands Bands::Inset(int32_t dx, int32_t dy) const {
    Bands h = dx == 0 ? *this : InsetHorizontal(dx);
    if (dy == 0 || h.Empty()) return h;
    if (dy < 0) return h.GrowVertical(-dy);
    // Shrinking is growing the outside: everything within dy rows of a hole goes.
    int32_t l, t, r, b;
    h.Bounds(l, t, r, b);
    // The frame reaches past the bounds so that the rows above and below count as outside. For
    // rows [10, 20) and dy = 3 it spans [6, 24); the outside rows [6, 10) and [20, 24) grow to [3,
    // 13) and [17, 27), which leaves [13, 17).
    const Bands frame = FromRect(l - 1, t - dy - 1, r + 1, b + dy + 1);
    const Bands outside = Combine(frame, h, Op::kDiff).GrowVertical(dy);
    return Combine(h, outside, Op::kDiff);
}

}  // namespace qdraw
