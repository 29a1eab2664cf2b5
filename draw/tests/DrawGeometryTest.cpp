// draw/tests/DrawGeometryTest.cpp
// What the kinds answer about their shapes: where a line is hit, how lines, polygons and
// pictures follow a dragged handle, and where a picture of natural size is drawn.
#include <gtest/gtest.h>

#include <cstring>

#include "draw/CDrawList.h"
#include "draw/CDrawPict.h"
#include "draw/DrawShapes.h"
#include "toolbox/memory/Memory.h"

namespace {

CDrawList* DrawGeometryNewList() {
    CDrawList* list = new CDrawList;
    list->IDrawList(nullptr, nullptr, nullptr, false);
    return list;
}

CDrawLine* NewLine(CDrawList* list, uint8_t kind, Point start, Point end) {
    auto* line = static_cast<CDrawLine*>(list->MakeObject(kind));
    line->refRect = Rect{start.v, start.h, end.v, end.h};
    line->bounds = SpanRect(start, end);
    list->Append(line);
    return line;
}

TEST(DrawLine, IsHitFromThreeAboveToFiveBelowInsideItsBounds) {
    CDrawList* list = DrawGeometryNewList();
    // A horizontal line at v 50 whose bounds are 4 pixels high, the least a drag leaves.
    CDrawLine* line = NewLine(list, kDrawLine, Point{50, 10}, Point{50, 90});
    line->bounds = Rect{50, 10, 54, 90};
    struct Case { int16_t v, h; bool hit; };
    const Case cases[] = {
        {50, 40, true},  {49, 40, true},    // 1 above: inside the bounds grown by 1
        {48, 40, false},                    // 2 above: outside the grown bounds
        {54, 40, true},  {55, 40, false},   // 4 below is the bounds' edge plus 1
        {50, 8, false},  {50, 9, true},     // left of the start, by 2 and by 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v << "," << c.h);
        EXPECT_EQ(line->PtInObject(Point{c.v, c.h}), c.hit);
    }
    // A tall box: the distance test alone decides, 3 above and 5 below.
    line->bounds = Rect{30, 10, 70, 90};
    EXPECT_TRUE(line->PtInObject(Point{47, 40}));
    EXPECT_FALSE(line->PtInObject(Point{46, 40}));
    EXPECT_TRUE(line->PtInObject(Point{55, 40}));
    EXPECT_FALSE(line->PtInObject(Point{56, 40}));
    // Handles: the end point first, then the start point.
    EXPECT_EQ(line->PtInObjectHandle(Point{51, 88}), 2);
    EXPECT_EQ(line->PtInObjectHandle(Point{49, 12}), 1);
    EXPECT_EQ(line->PtInObjectHandle(Point{50, 50}), 0);
    list->DisposeAll();
}

TEST(DrawLine, StraightLinesTurnHorizontalOrVertical) {
    struct Case { uint8_t kind; int16_t dh, dv; Point end; };
    const Case cases[] = {
        {kDrawStraightLine, 5, 20, Point{120, 100}},    // mostly down: vertical
        {kDrawStraightLine, 20, 5, Point{100, 120}},    // mostly across: horizontal
        {kDrawLine, 5, 20, Point{120, 105}},            // a free line follows the mouse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << c.dh << "," << c.dv);
        CDrawList* list = DrawGeometryNewList();
        CDrawLine* line = NewLine(list, c.kind, Point{100, 100}, Point{100, 101});
        line->hitPart = 2;   // the end is dragged; the start stays
        LongPt prev = {100, 101}, cur = {100 + c.dv, 100 + c.dh}, start = prev;
        line->ResizeObject(&prev, &cur, &start);
        EXPECT_EQ(line->EndPoint().v, c.end.v);
        EXPECT_EQ(line->EndPoint().h, c.end.h);
        EXPECT_EQ(cur.v, c.end.v);   // the constrained point comes back
        EXPECT_EQ(line->bounds.top, 100);
        EXPECT_EQ(line->bounds.bottom, c.end.v);
        list->DisposeAll();
    }
}

TEST(DrawPoly, DraggingTheFirstVertexKeepsTheOutlineClosed) {
    CDrawList* list = DrawGeometryNewList();
    auto* poly = static_cast<CDrawPoly*>(list->MakeObject(kDrawPoly));
    list->Append(poly);
    const Point points[] = {{10, 10}, {10, 50}, {40, 30}, {10, 10}};
    poly->data1 = NewHandle(10 + 4 * 4);
    auto* p = reinterpret_cast<Polygon*>(*poly->data1);
    p->polySize = 26;
    p->polyBBox = Rect{10, 10, 40, 50};
    std::memcpy(p->polyPoints, points, sizeof points);
    poly->bounds = Rect{8, 8, 42, 52};
    EXPECT_EQ(poly->PtInObjectHandle(Point{11, 9}), 1);
    EXPECT_EQ(poly->PtInObjectHandle(Point{40, 31}), 3);
    EXPECT_EQ(poly->PtInObjectHandle(Point{25, 25}), 0);
    poly->hitPart = 1;
    LongPt prev = {10, 10}, cur = {4, 2}, start = prev;
    poly->ResizeObject(&prev, &cur, &start);
    ASSERT_EQ(poly->VertexCount(), 4);
    const Point* now = (**poly->Poly()).polyPoints;
    EXPECT_EQ(now[0].v, 4);
    EXPECT_EQ(now[0].h, 2);
    EXPECT_EQ(now[3].v, 4);
    EXPECT_EQ(now[3].h, 2);
    EXPECT_EQ(now[1].h, 50);
    EXPECT_EQ(poly->bounds.top, 2);    // the new frame grown by 2
    EXPECT_EQ(poly->bounds.left, 0);
    EXPECT_EQ(poly->bounds.right, 52);
    list->DisposeAll();
}

TEST(DrawPict, NaturalSizeIsCentredOnTheBounds) {
    CDrawList* list = DrawGeometryNewList();
    auto* pict = static_cast<CDrawPict*>(list->MakeObject(kDrawPict));
    list->Append(pict);
    pict->data1 = NewHandle(kPictHeaderSize);
    auto* header = reinterpret_cast<Picture*>(*pict->data1);
    header->picSize = kPictHeaderSize;
    header->picFrame = Rect{0, 0, 20, 40};
    pict->bounds = Rect{100, 100, 110, 110};
    Rect r;
    pict->GetBoundsRect(&r);
    EXPECT_EQ(r.top, 100);   // stretched to the bounds
    pict->variant = 1;
    pict->GetBoundsRect(&r);
    EXPECT_EQ(r.top, 95);
    EXPECT_EQ(r.left, 85);
    EXPECT_EQ(r.bottom, 115);
    EXPECT_EQ(r.right, 125);
    list->DisposeAll();
}

TEST(DrawObj, KindChangesInPlace) {
    CDrawList* list = DrawGeometryNewList();
    CDrawObj* o = list->MakeObject(kDrawRect);
    o->bounds = Rect{1, 2, 3, 4};
    o->color = RGBColor{1, 2, 3};
    list->Append(o);
    o->kind = kDrawOval;
    o = MorphForKind(kDrawOval)(o);
    EXPECT_TRUE(member(o, CDrawOval));
    EXPECT_FALSE(member(o, CDrawRect));
    EXPECT_EQ(list->ObjectAt(1), o);
    EXPECT_EQ(o->bounds.right, 4);
    EXPECT_EQ(o->color.blue, 3);
    EXPECT_EQ(o->itsList, list);
    list->DisposeAll();
}

}  // namespace
