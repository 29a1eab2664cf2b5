// draw/DrawShapes.cpp
#include "draw/DrawShapes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "draw/CDrawList.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "shell/Drawing.h"
#include "shell/Scaling.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/Polygons.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Draws, hit-tests, resizes and moves the graphic objects of a draw list through QuickDraw. The
// drawing methods that paint start with DrawingRect, stop when the object misses the area to
// redraw, let the base class draw, and then add their own fill, frame or line. Polygon points and
// line ends are stored unscaled: in a scaled list, mouse points are converted back before they are
// compared with them, and the geometry is scaled up only for drawing. Pen size, pattern and colour
// are shared port state, so the methods set what they need after the base call and finish with a
// normal pen.
DEFINE_CLASS_INFO(CDrawShape, CDrawObj)
DEFINE_CLASS_INFO(CDrawRect, CDrawShape)
DEFINE_CLASS_INFO(CDrawRndRect, CDrawShape)
DEFINE_CLASS_INFO(CDrawOval, CDrawShape)
DEFINE_CLASS_INFO(CDrawPoly, CDrawObj)
DEFINE_CLASS_INFO(CDrawLine, CDrawObj)
DEFINE_CLASS_INFO(CDrawLevel, CDrawObj)
DEFINE_CLASS_INFO(CDrawMovie, CDrawObj)

namespace {

constexpr RGBColor kDrawShapesBlack = {0, 0, 0};
constexpr int16_t kCornerOval = 10;
constexpr int16_t kVertexHalf = 2;    // polygon vertices: 4 x 4 squares
constexpr int16_t kLineEndHalf = 3;   // line ends: 6 x 6 squares

// The object's rectangle on the screen, moved by the offsets; false when an area is
// given and the rectangle (grown by `grow`) misses it.
bool DrawingRect(CDrawObj* obj, const Rect* area, int16_t dh, int16_t dv, int16_t grow, Rect* r) {
    // The result stays ungrown; only the copy used for the area test is enlarged.
    obj->GetBoundsRect(r);
    OffsetRect(r, dh, dv);
    if (area == nullptr) return true;
    Rect test = *r, common;
    // A negative inset enlarges. SectRect finds no overlap for an empty rectangle, so a shape with
    // no height or width would never be drawn without this; a grow of 1 makes it 2 pixels across.
    InsetRect(&test, static_cast<int16_t>(-grow), static_cast<int16_t>(-grow));
    return SectRect(&test, area, &common);
}

// With half 3, the point v 10, h 20 gives top 7, left 17, bottom 13, right 23. PtInRect leaves out
// the bottom and right edges, so rows 7 to 12 count as hits.
Rect Square(Point p, int16_t half) {
    return Rect{static_cast<int16_t>(p.v - half), static_cast<int16_t>(p.h - half), static_cast<int16_t>(p.v + half),
                static_cast<int16_t>(p.h + half)};
}

// Keeps the low 16 bits of each coordinate, so the long point must lie within the int16_t range.
Point Narrow(const LongPt* p) { return Point{static_cast<int16_t>(p->v), static_cast<int16_t>(p->h)}; }

// Takes a point from list coordinates to the units in which the geometry is stored; outside a
// scaled list it comes back unchanged.
Point Unscaled(CDrawObj* obj, Point p) {
    if (obj->InScaledList()) InverseScaleWPoint(&p);
    return p;
}

// The reverse of Unscaled: writes an adjusted point back in the coordinates the caller passed in.
void GiveBack(CDrawObj* obj, Point c, LongPt* current) {
    if (obj->InScaledList()) ScaleWPoint(&c);
    current->v = c.v;
    current->h = c.h;
}

}  // namespace

// ---- Rectangles, rounded rectangles, ovals ----------------------------------------------

void CDrawShape::DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) {
    Rect r;
    if (!DrawingRect(this, area, dh, dv, 0, &r)) return;
    CDrawObj::DrawObject(area, dh, dv, showSelection);
    // The fill comes before the black colour is set, so it uses the colour left by the base call,
    // and before the frame, which would otherwise be painted over.
    if (patternPtr != nullptr) FillShape(&r, patternPtr);
    RGBForeColor(&kDrawShapesBlack);
    DrawObjectHandle(area, dh, dv, showSelection);
    PenSize(penSize, penSize);
    // Any variant other than 0 leaves the outline out, while fill and handles are still drawn.
    if (variant == 0) FrameShape(&r);
    PenNormal();
}

void CDrawRect::IDrawRect(CDrawList* list) {
    IDrawObj(list);
    // Set after the base initialiser, so nothing it stores can replace the kind; variant 0 gives
    // the shape its outline.
    kind = kDrawRect;
    variant = 0;
}
void CDrawRect::FillShape(const Rect* r, const Pattern* pat) { FillRect(r, pat); }
void CDrawRect::FrameShape(const Rect* r) { FrameRect(r); }

void CDrawRndRect::IDrawRndRect(CDrawList* list) {
    IDrawObj(list);
    kind = kDrawRndRect;
    variant = 0;
}
// Fill and frame must use the same corner size, or the pattern would show outside the curve or
// leave gaps. The corners do not grow with the zoom.
void CDrawRndRect::FillShape(const Rect* r, const Pattern* pat) { FillRoundRect(r, kCornerOval, kCornerOval, pat); }
void CDrawRndRect::FrameShape(const Rect* r) { FrameRoundRect(r, kCornerOval, kCornerOval); }

void CDrawOval::IDrawOval(CDrawList* list) {
    IDrawObj(list);
    kind = kDrawOval;
    variant = 0;
}
void CDrawOval::FillShape(const Rect* r, const Pattern* pat) { FillOval(r, pat); }
void CDrawOval::FrameShape(const Rect* r) { FrameOval(r); }

// ---- Polygons --------------------------------------------------------------------------

void CDrawPoly::IDrawPoly(CDrawList* list) {
    IDrawObj(list);
    kind = kDrawPoly;
    variant = 0;
}

void CDrawPoly::DisposeHandles() {
    __ForgetHandle(data1);
    __ForgetHandle(data2);
}

int32_t CDrawPoly::GetSize(Boolean selectedOnly) {
    if (selectedOnly && !selected) return 0;
    // The polygon adds 10 bytes and 4 for each point: a closed triangle has 4 points and adds 26.
    return kDrawRecordSize + (data1 != nullptr ? GetHandleSize(data1) : 0);
}

// Counts the closing point too, so a triangle gives 4.
int16_t CDrawPoly::VertexCount() const {
    return static_cast<int16_t>(PolyPointCount(Poly()));
}

int16_t CDrawPoly::PtInObjectHandle(Point p) {
    p = Unscaled(this, p);
    const int16_t n = VertexCount();
    for (int16_t k = 0; k < n; ++k) {
        // The search runs from the front, so the corner shared by the first and last point is
        // reported as 1, the number for which ResizeObject also moves the closing point.
        const Rect square = Square((**Poly()).polyPoints[k], kVertexHalf);
        if (PtInRect(p, &square)) return static_cast<int16_t>(k + 1);
    }
    return 0;
}

// Moves the vertex numbered by hitPart by the distance between the two mouse points. A drag from v
// 10, h 10 to v 12, h 15 in an unscaled list adds 2 to v and 5 to h. A part number outside 1 to n
// changes nothing.
void CDrawPoly::ResizeObject(LongPt* previous, LongPt* current, LongPt*) {
    const int16_t n = VertexCount();
    const int16_t k = hitPart;
    if (n == 0 || k < 1 || k > n) return;
    const Point prev = Unscaled(this, Narrow(previous)), cur = Unscaled(this, Narrow(current));
    const int16_t dh = static_cast<int16_t>(cur.h - prev.h), dv = static_cast<int16_t>(cur.v - prev.v);
    // The points are copied out because MakePolygon allocates, which can move the block they live
    // in and leave a raw pointer stale.
    std::vector<Point> points((**Poly()).polyPoints, (**Poly()).polyPoints + n);
    points[size_t(k - 1)].h = static_cast<int16_t>(points[size_t(k - 1)].h + dh);
    points[size_t(k - 1)].v = static_cast<int16_t>(points[size_t(k - 1)].v + dv);
    if (k == 1) points.back() = points.front();   // the outline stays closed
    // Built before the object is touched: if memory runs out here, the old polygon and bounds
    // remain in place. Building afresh also recomputes the polygon's box.
    PolyHandle fresh = MakePolygon(points.data(), n);
    Handle old = data1;
    data1 = reinterpret_cast<Handle>(fresh);
    __ForgetHandle(old);
    bounds = (**fresh).polyBBox;
    // The margin of 2 matches kVertexHalf, so the squares on the outermost vertices fit: a box
    // from 10 to 50 becomes 8 to 52.
    InsetRect(&bounds, -2, -2);
}

void CDrawPoly::MoveObject(int16_t dh, int16_t dv, Boolean redraw) {
    CDrawObj::MoveObject(dh, dv, redraw);
    // The base class gets the distance as passed, but the points are unscaled: at half size, a
    // move of 10 on the screen is 20 here.
    if (InScaledList()) {
        dh = static_cast<int16_t>(InverseScaleWValue(dh));
        dv = static_cast<int16_t>(InverseScaleWValue(dv));
    }
    if (data1 != nullptr) OffsetPoly(Poly(), dh, dv);
}

// In a zoomed list, a copy of the polygon mapped onto the scaled bounds; else null.
static PolyHandle ScaledCopy(CDrawPoly* obj) {
    if (!obj->InScaledList() || gCurrentScale == 0 || obj->data1 == nullptr) return nullptr;
    Handle copy = obj->data1;
    // HandToHand puts a new handle into the variable, so the object's own polygon is not changed.
    // The caller owns the result and must kill it.
    FailOSErr(HandToHand(&copy));
    Rect scaled;
    obj->GetBoundsRect(&scaled);
    // Both rectangles include the same margin, so points keep their relative place: mapping 0 to
    // 100 onto 0 to 50 takes 40 to 20.
    MapPoly(reinterpret_cast<PolyHandle>(copy), &obj->bounds, &scaled);
    return reinterpret_cast<PolyHandle>(copy);
}

void CDrawPoly::DrawRgn(RgnHandle rgn) {
    if (data1 != nullptr) {
        PolyHandle copy = ScaledCopy(this);
        PolyHandle poly = copy != nullptr ? copy : Poly();
        OpenRgn();
        FramePoly(poly);
        CloseRgn(rgn);
        if (copy != nullptr) KillPoly(copy);
        // A polygon that encloses no area, such as one folded onto a single line, leaves the
        // region empty; the bounds, grown by one pixel, then stand in for it.
        if (!EmptyRgn(rgn)) return;
    }
    Rect r;
    GetBoundsRect(&r);
    InsetRect(&r, -1, -1);
    OpenRgn();
    FrameRect(&r);
    CloseRgn(rgn);
}

void CDrawPoly::DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) {
    Rect r;
    if (data1 == nullptr || !DrawingRect(this, area, dh, dv, 1, &r)) return;
    PolyHandle copy = ScaledCopy(this);
    PolyHandle poly = copy != nullptr ? copy : Poly();
    CDrawObj::DrawObject(area, dh, dv, showSelection);
    // Without a scaled copy this shifts the object's stored polygon, so the shift must be undone
    // before returning.
    if (dh != 0 || dv != 0) OffsetPoly(poly, dh, dv);
    if (patternPtr != nullptr) FillPoly(poly, patternPtr);
    RGBForeColor(&kDrawShapesBlack);
    PenPat(&qd.black);
    PenSize(penSize, penSize);
    if (variant == 0) FramePoly(poly);
    if (showSelection && selected) {
        PenNormal();
        const int32_t n = PolyPointCount(poly);
        for (int32_t k = 0; k < n; ++k) {
            // The points are already offset and scaled here, so the squares sit on the drawn
            // corners and keep their size at any zoom.
            const Rect square = Square((**poly).polyPoints[k], kVertexHalf);
            EraseRectKorvan(&square);
            FrameRect(&square);
        }
    }
    // A copy is thrown away; the stored polygon is moved back instead, or each offset drawing
    // would make the object drift.
    if (copy != nullptr)
        KillPoly(copy);
    else if (dh != 0 || dv != 0)
        OffsetPoly(poly, static_cast<int16_t>(-dh), static_cast<int16_t>(-dv));
    PenNormal();
}

PolyHandle MakePolygon(const Point* points, int16_t count) {
    // Two bytes of size and eight of box come before the points, at 4 bytes each: 5 points take
    // 30. The size field has 16 bits, so count must not exceed 8189.
    const int32_t size = 10 + 4 * int32_t(count);
    Handle h = NewHandle(size);
    FailNIL(h);
    auto* poly = reinterpret_cast<Polygon*>(*h);
    poly->polySize = static_cast<int16_t>(size);
    Rect frame = {0, 0, 0, 0};
    for (int16_t i = 0; i < count; ++i) {
        const Point p = points[i];
        if (i == 0) {
            // The first point seeds the box; starting from zeros would stretch it to the origin.
            frame = Rect{p.v, p.h, p.v, p.h};
        } else {
            frame.top = std::min(frame.top, p.v);
            frame.left = std::min(frame.left, p.h);
            frame.bottom = std::max(frame.bottom, p.v);
            frame.right = std::max(frame.right, p.h);
        }
        std::memcpy(reinterpret_cast<uint8_t*>(*h) + 10 + 4 * i, &p, 4);
    }
    poly->polyBBox = frame;
    return reinterpret_cast<PolyHandle>(h);
}

// ---- Lines -----------------------------------------------------------------------------

void CDrawLine::IDrawLine(CDrawList* list, uint8_t lineKind) {
    IDrawObj(list);
    kind = lineKind;
}

// Measures how far the point is from the line along the shorter axis, dividing by the longer one,
// so the divisor is not zero. From 0, 0 to h 100, v 50, the point h 40, v 22 gives 2000 / 100 - 22
// = -2, a hit. When both ends coincide, the plain distance to that point is used.
Boolean CDrawLine::PtInObject(Point p) {
    p = Unscaled(this, p);
    const Point s = StartPoint(), e = EndPoint();
    const int32_t dh = e.h - s.h, dv = e.v - s.v;
    int32_t d;
    if (std::abs(dh) > std::abs(dv))
        d = ((p.h - s.h) * dv) / dh - p.v + s.v;
    else if (dv != 0)
        d = ((p.v - s.v) * dh) / dv - p.h + s.h;
    else
        d = std::abs(p.v - s.v) + std::abs(p.h - s.h);
    // The formula describes an endless line; the bounds limit hits to the piece between the ends.
    Rect grown = bounds;
    InsetRect(&grown, -1, -1);
    return d > -6 && d < 4 && PtInRect(p, &grown);
}

int16_t CDrawLine::PtInObjectHandle(Point p) {
    p = Unscaled(this, p);
    const Rect end = Square(EndPoint(), kLineEndHalf), start = Square(StartPoint(), kLineEndHalf);
    // The end is tested first, so on a line so short that the squares overlap, the drag takes the
    // end point.
    if (PtInRect(p, &end)) return 2;
    if (PtInRect(p, &start)) return 1;
    return 0;
}

void CDrawLine::ResizeObject(LongPt*, LongPt* current, LongPt*) {
    Point c = Unscaled(this, Narrow(current));
    if (kind == kDrawStraightLine || KeyIsDown(kVKShift)) {
        const Point fixed = hitPart == 2 ? StartPoint() : EndPoint();
        // The smaller displacement is dropped: with the fixed end at v 10, h 10 and the mouse at v
        // 14, h 40, v becomes 10 and the line is horizontal. Equal displacements give a vertical
        // line.
        if (std::abs(c.v - fixed.v) < std::abs(c.h - fixed.h))
            c.v = fixed.v;
        else
            c.h = fixed.h;
    }
    // Bounds and reference rectangle change together. The latter keeps two points in order, so its
    // top may lie below its bottom and it must not be normalised.
    if (hitPart == 1) {
        bounds = SpanRect(EndPoint(), c);
        refRect.top = c.v;
        refRect.left = c.h;
    } else {
        bounds = SpanRect(StartPoint(), c);
        refRect.bottom = c.v;
        refRect.right = c.h;
    }
    // The caller gets the point after straightening, not the raw mouse position.
    GiveBack(this, c, current);
}

void CDrawLine::MoveObject(int16_t dh, int16_t dv, Boolean redraw) {
    CDrawObj::MoveObject(dh, dv, redraw);
    if (InScaledList()) {
        dh = static_cast<int16_t>(InverseScaleWValue(dh));
        dv = static_cast<int16_t>(InverseScaleWValue(dv));
    }
    // Adds the distance to all four sides, which moves both end points alike.
    OffsetRect(&refRect, dh, dv);
}

void CDrawLine::DrawRgn(RgnHandle rgn) {
    Rect r;
    GetBoundsRect(&r);
    // A line encloses no area and would give an empty region, so a box around it is framed,
    // widened to cover flat lines.
    InsetRect(&r, -1, -1);
    OpenRgn();
    FrameRect(&r);
    CloseRgn(rgn);
}

void CDrawLine::DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) {
    Rect r;
    if (!DrawingRect(this, area, dh, dv, 1, &r)) return;
    CDrawObj::DrawObject(area, dh, dv, showSelection);
    // The pattern belongs to the pen here, since a line has no inside to fill.
    if (patternPtr != nullptr) PenPat(patternPtr);
    PenSize(penSize, penSize);
    Point s = StartPoint(), e = EndPoint();
    if (InScaledList()) {
        ScaleWPoint(&s);
        ScaleWPoint(&e);
    }
    MoveTo(static_cast<int16_t>(s.h + dh), static_cast<int16_t>(s.v + dv));
    LineTo(static_cast<int16_t>(e.h + dh), static_cast<int16_t>(e.v + dv));
    // Black and the normal pen are set after the line, so they apply to the selection squares and
    // not to the line itself.
    RGBForeColor(&kDrawShapesBlack);
    PenNormal();
    if (showSelection && selected) {
        for (Point p : {s, e}) {
            p.h = static_cast<int16_t>(p.h + dh);
            p.v = static_cast<int16_t>(p.v + dv);
            const Rect square = Square(p, kLineEndHalf);
            EraseRectKorvan(&square);
            FrameRect(&square);
        }
    }
}

// ---- Levels ----------------------------------------------------------------------------

void CDrawLevel::IDrawLevel(CDrawList* list) {
    IDrawObj(list);
    kind = kDrawLevel;
}

void CDrawLevel::DrawObject(const Rect* area, int16_t dh, int16_t dv, Boolean showSelection) {
    Rect r;
    if (!DrawingRect(this, area, dh, dv, 0, &r)) return;
    CDrawObj::DrawObject(area, dh, dv, showSelection);
    Rect inside = r;
    InsetRect(&inside, 1, 1);
    // The rectangle is already scaled, so the stored height has to be scaled before it is
    // subtracted from the bottom.
    const int16_t level = static_cast<int16_t>(InScaledList() ? ScaleWValue(extra) : extra);
    const int16_t surface = static_cast<int16_t>(r.bottom - level);
    Rect filled = inside, empty = inside;
    // Both parts are held inside the frame. With r from 0 to 100 and a level of 30, the surface is
    // 70: 70 to 99 is filled and 1 to 70 erased. A level of 150 puts the surface at -50, so the
    // fill starts at 1 and nothing is erased.
    filled.top = std::max(surface, inside.top);
    empty.bottom = std::min(surface, inside.bottom);
    if (patternPtr != nullptr && filled.bottom > filled.top) FillRect(&filled, patternPtr);
    if (empty.bottom > empty.top) EraseRectKorvan(&empty);
    RGBForeColor(&kDrawShapesBlack);
    PenSize(penSize, penSize);
    FrameRect(&r);
    PenNormal();
}

// ---- Movies ----------------------------------------------------------------------------

void CDrawMovie::IDrawMovie(CDrawList* list) {
    IDrawObj(list);
    kind = kDrawMovie;
    variant = 0;
    extra = 100;   // the play rate
    just = 0;
    spare = 0;
}

// A named movie's copy keeps the name and finds its movie again; an unnamed one keeps
// its own copy of the data.
CObject* CDrawMovie::Copy() {
    CDrawMovie* copy = static_cast<CDrawMovie*>(CObject::Copy());
    copy->data1 = copy->data2 = nullptr;
    TRY {
        if (data2 != nullptr) {
            copy->data2 = data2;
            // HandToHand replaces the handle it is given with its duplicate, which is why the
            // field first receives the original's. With a name, data1 stays null in the copy.
            FailOSErr(HandToHand(&copy->data2));
        } else if (data1 != nullptr) {
            copy->data1 = data1;
            FailOSErr(HandToHand(&copy->data1));
        }
    } CATCH {
        copy->Dispose();
    } ENDTRY
    return copy;
}

int32_t CDrawMovie::GetSize(Boolean) { return 0; }

void CDrawMovie::DrawRgn(RgnHandle rgn) {
    Rect r;
    GetBoundsRect(&r);
    OpenRgn();
    FrameRect(&r);
    CloseRgn(rgn);
}

// The empty body also keeps the base class from drawing anything for a movie.
void CDrawMovie::DrawObject(const Rect*, int16_t, int16_t, Boolean) {}
void CDrawMovie::PlayAnimationMovie() {}
