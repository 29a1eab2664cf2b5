// toolbox/quickdraw/Shapes.cpp
// Rasterising shapes into bands. A pixel (h, v) covers [h, h+1) x [v, v+1); curved and
// slanted shapes take the pixels whose centres lie inside, which keeps ovals and arcs
// mirror-symmetric in their rectangles.
#include <algorithm>
#include <cmath>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/Polygons.h"
#include "toolbox/quickdraw/QDInternal.h"

namespace qdraw {

namespace {

// The span of row y of the oval inscribed in [l, r) x [t, b); false when the row is empty.
bool OvalRow(int32_t l, int32_t t, int32_t r, int32_t b, int32_t y, int32_t& x0, int32_t& x1) {
    if (y < t || y >= b || l >= r) return false;
    const double a = (r - l) / 2.0, bb = (b - t) / 2.0;
    const double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
    // The distance of the row's centre from the oval's, as a fraction of the half height; at 1 or
    // more the row misses the oval.
    const double dy = std::fabs(y + 0.5 - cy) / bb;
    if (dy >= 1.0) return false;
    const double hw = a * std::sqrt(1.0 - dy * dy);
    // The first column whose centre is inside. The small tolerance keeps a centre lying right on
    // the curve from being lost to rounding. For row 0 of a 4 by 4 oval, dy is 0.75 and hw about
    // 1.32, so x0 is 1 and the span [1, 3).
    x0 = static_cast<int32_t>(std::ceil(cx - hw - 0.5 - 1e-9));
    // Mirrored from x0 instead of computed, so the two sides can't round differently.
    x1 = l + r - x0;
    return x0 < x1;
}

}  // namespace

// The bounding box of the port's clip. The shapes below use it to skip rows that could not show.
Limit ClipLimit(GrafPtr port) {
    Limit lim;
    PortClip(port).Bounds(lim.left, lim.top, lim.right, lim.bottom);
    return lim;
}

Bands RectShape(const Rect& r) { return Bands::FromRect(r); }

// Limits the rows but not the columns, so spans may reach past lim on either side.
Bands OvalShape(const Rect& r, const Limit& lim) {
    Bands out;
    int32_t x0, x1;
    for (int32_t y = std::max<int32_t>(r.top, lim.top); y < std::min<int32_t>(r.bottom, lim.bottom); ++y)
        if (OvalRow(r.left, r.top, r.right, r.bottom, y, x0, x1)) out.AddSpanRow(y, x0, x1);
    return out;
}

Bands RRectShape(const Rect& r, int32_t ow, int32_t oh, const Limit& lim) {
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    // A corner oval can't exceed the rectangle; at full width and height the shape becomes a plain
    // oval.
    ow = std::min(ow, w);
    oh = std::min(oh, h);
    if (ow <= 0 || oh <= 0) return RectShape(r);
    Bands out;
    int32_t x0, x1;
    for (int32_t y = std::max<int32_t>(r.top, lim.top); y < std::min<int32_t>(r.bottom, lim.bottom); ++y) {
        int32_t inset = 0;
        // True while the row's centre is above the middle of the corner oval. With oh = 8 these
        // are the first four rows, as 2 * 3 + 1 = 7 is below 8 and 9 is not.
        if (2 * (y - r.top) + 1 < oh) {                          // the upper corners
            if (OvalRow(r.left, r.top, r.left + ow, r.top + oh, y, x0, x1)) inset = x0 - r.left;
            else continue;
        } else if (2 * (r.bottom - y) - 1 < oh) {                // the lower corners
            if (OvalRow(r.left, r.bottom - oh, r.left + ow, r.bottom, y, x0, x1)) inset = x0 - r.left;
            else continue;
        }
        // The inset found at the left corner is used at the right as well, so both sides match.
        out.AddSpanRow(y, r.left + inset, r.right - inset);
    }
    return out;
}

Bands FrameShape(const Bands& outer, const Bands& inner) {
    return Bands::Combine(outer, inner, Bands::Op::kDiff);
}

// Angles are measured on the rectangle made square, so 45 degrees points at a corner.
Bands ArcShape(const Rect& r, int32_t startAngle, int32_t arcAngle, bool frameOnly, Point pen, const Limit& lim) {
    // Trims the columns too, since the loop below computes an angle for each pixel that remains.
    Bands oval = Bands::Combine(OvalShape(r, lim), Bands::FromRect(lim.left, lim.top, lim.right, lim.bottom),
                                Bands::Op::kSect);
    if (frameOnly) {
        Rect in = r;
        InsetRect(&in, pen.h, pen.v);
        // If the pen is too thick for the rectangle, InsetRect leaves an empty one, nothing is
        // subtracted and the oval stays solid.
        oval = FrameShape(oval, OvalShape(in, lim));
    }
    if (arcAngle == 0) return Bands();
    if (arcAngle < 0) {
        // A negative sweep is turned into a positive one over the same range: start 90 with arc
        // -30 becomes start 60 with arc 30.
        startAngle += arcAngle;
        arcAngle = -arcAngle;
    }
    if (arcAngle >= 360) return oval;
    // The remainder keeps the sign in C++, so 360 is added: -30 becomes 330.
    startAngle = ((startAngle % 360) + 360) % 360;
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double a = std::max(1, r.right - r.left) / 2.0, b = std::max(1, r.bottom - r.top) / 2.0;
    Bands out;
    std::vector<int32_t> edges;
    for (const Bands::Band& band : oval.bands()) {
        const int32_t* e = oval.edges(band);
        for (int32_t y = band.top; y < band.bottom; ++y) {
            edges.clear();
            const double ny = (y + 0.5 - cy) / b;
            for (uint32_t k = 0; k < band.count; k += 2) {
                bool in = false;
                for (int32_t x = e[k]; x < e[k + 1]; ++x) {
                    const double nx = (x + 0.5 - cx) / a;
                    double ang = std::atan2(nx, -ny) * 180.0 / M_PI;
                    if (ang < 0) ang += 360;
                    double rel = ang - startAngle;
                    // Measures clockwise from the start, across twelve o'clock if need be: with
                    // start 350, a pixel at 5 gives -345, hence 15.
                    if (rel < 0) rel += 360;
                    // The second test catches pixels on the starting ray whose angle came out a
                    // hair too small and wrapped to almost 360.
                    const bool on = rel <= arcAngle + 1e-9 || rel >= 360 - 1e-9;
                    if (on != in) {
                        edges.push_back(x);
                        in = on;
                    }
                }
                if (in) edges.push_back(e[k + 1]);
            }
            out.AddBand(y, y + 1, edges.data(), static_cast<uint32_t>(edges.size()));
        }
    }
    return out;
}

// Bresenham steps from a to b; at every step the pen's rectangle is covered. The union
// of consecutive pen rectangles is one span per row, so each row keeps its extremes.
Bands LineShape(Point a, Point b, Point pen, const Limit& lim) {
    if (pen.h <= 0 || pen.v <= 0) return Bands();
    const int32_t top = std::max<int32_t>(std::min(a.v, b.v), lim.top);
    // The pen hangs below and to the right of the point, so the last rows lie up to pen.v beyond
    // the lower end.
    const int32_t bottom = std::min<int32_t>(std::max(a.v, b.v) + pen.v, lim.bottom);
    if (top >= bottom) return Bands();
    // These starting values make lo greater than hi, so a row the pen never touches adds no span.
    std::vector<int32_t> lo(static_cast<size_t>(bottom - top), INT32_MAX), hi(lo.size(), INT32_MIN);
    int32_t x = a.h, y = a.v;
    const int32_t dx = std::abs(b.h - a.h), dy = -std::abs(b.v - a.v);
    const int32_t sx = a.h < b.h ? 1 : -1, sy = a.v < b.v ? 1 : -1;
    int32_t err = dx + dy;
    for (;;) {
        for (int32_t row = std::max(y, top); row < std::min(y + pen.v, bottom); ++row) {
            const size_t i = static_cast<size_t>(row - top);
            lo[i] = std::min(lo[i], x);
            hi[i] = std::max(hi[i], x + pen.h);
        }
        if (x == b.h && y == b.v) break;
        // Both tests use the same doubled error, so a step may move in x, in y or in both. From
        // (0, 0) to (4, 2) the points are (0, 0), (1, 1), (2, 1), (3, 2) and (4, 2), and a 1 by 1
        // pen covers [1, 3) in row 1.
        const int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    Bands out;
    for (size_t i = 0; i < lo.size(); ++i)
        if (lo[i] < hi[i]) out.AddSpanRow(top + static_cast<int32_t>(i), lo[i], hi[i]);
    return out;
}

// Fills by the even-odd rule: the crossings with each row's centre line are sorted and taken in
// pairs. The edges may come in any order and direction.
Bands PolygonShape(const std::vector<Edge>& edges, const Limit& lim) {
    if (edges.empty()) return Bands();
    int32_t top = INT32_MAX, bottom = INT32_MIN;
    for (const Edge& e : edges) {
        top = std::min({top, e.y0, e.y1});
        bottom = std::max({bottom, e.y0, e.y1});
    }
    top = std::max(top, lim.top);
    bottom = std::min(bottom, lim.bottom);
    Bands out;
    std::vector<double> xs;
    std::vector<int32_t> spans;
    for (int32_t y = top; y < bottom; ++y) {
        const double yc = y + 0.5;
        xs.clear();
        for (const Edge& e : edges) {
            // Half open at the lower end, so a vertex shared by two edges isn't counted twice. A
            // horizontal edge never passes, which also keeps the division below from meeting zero.
            if ((e.y0 <= yc && yc < e.y1) || (e.y1 <= yc && yc < e.y0))
                xs.push_back(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / static_cast<double>(e.y1 - e.y0));
        }
        std::sort(xs.begin(), xs.end());
        spans.clear();
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // Columns whose centres lie in [xa, xb).
            const auto x0 = static_cast<int32_t>(std::ceil(xs[i] - 0.5));
            // A centre exactly on the right crossing is left out, though one on the left is taken:
            // crossings 1.5 and 4.5 give [1, 4). Polygons that share an edge therefore don't
            // overlap.
            const auto x1 = static_cast<int32_t>(std::ceil(xs[i + 1] - 0.5));
            if (x0 >= x1) continue;
            if (!spans.empty() && x0 <= spans.back()) spans.back() = std::max(spans.back(), x1);
            else {
                spans.push_back(x0);
                spans.push_back(x1);
            }
        }
        out.AddBand(y, y + 1, spans.data(), static_cast<uint32_t>(spans.size()));
    }
    return out;
}

// Makes n - 1 edges from n points; an unusable handle or fewer than two points gives none.
std::vector<Edge> PolyEdges(PolyHandle poly, bool close) {
    std::vector<Edge> edges;
    if (poly == nullptr || !IsValidHandle(reinterpret_cast<Handle>(poly)) || *poly == nullptr) return edges;
    const int32_t n = PolyPointCount(poly);
    if (n < 2) return edges;
    const Point* p = (**poly).polyPoints;
    for (int32_t i = 0; i + 1 < n; ++i) edges.push_back(Edge{p[i].h, p[i].v, p[i + 1].h, p[i + 1].v});
    // Filling needs a closed outline, or some rows would have a crossing without a partner. If the
    // last point already repeats the first, no edge is added.
    if (close && (p[0].h != p[n - 1].h || p[0].v != p[n - 1].v))
        edges.push_back(Edge{p[n - 1].h, p[n - 1].v, p[0].h, p[0].v});
    return edges;
}

}  // namespace qdraw
