/*
 * Checks the arithmetic on long points and rectangles and their conversion to and from QuickDraw's
 * 16-bit ones. Both structures list the vertical value first, while the setters and the offset and
 * inset calls take the horizontal one first, so the literals and the arguments run in opposite
 * orders.
 */
#include "framework/core/LongCoords.h"

#include <gtest/gtest.h>

namespace {
bool Same(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
}  // namespace

TEST(LongCoords, NarrowingClamps) {
    // Top -100000 is held at -32768, and bottom 40000 and right 70000 at 32767; left 5 fits and is
    // kept.
    const LongRect r{-100000, 5, 40000, 70000};
    Rect q;
    LongToQDRect(&r, &q);
    EXPECT_TRUE(Same(q, Rect{-32768, 5, 32767, 32767}));
    const LongPt p{-32769, 32768};
    Point qp;
    LongToQDPt(&p, &qp);
    EXPECT_EQ(qp.v, -32768);
    EXPECT_EQ(qp.h, 32767);
    LongRect back;
    QDToLongRect(&q, &back);
    EXPECT_EQ(back.top, -32768);   // widened with its sign
}

TEST(LongCoords, PointsOnEdges) {
    LongRect r;
    SetLongRect(&r, 10, 20, 30, 40);   // left, top, right, bottom
    struct Case { int32_t h, v; bool inside; };
    // Left and top edges count as inside, right and bottom do not: (29, 39) is the last point in,
    // (30, 25) is out.
    const Case cases[] = {{10, 20, true}, {29, 39, true}, {30, 25, false}, {15, 40, false}, {9, 25, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.v);
        LongPt p;
        SetLongPt(&p, c.h, c.v);
        EXPECT_EQ(PtInLongRect(&p, &r), c.inside);
    }
    // This is v 25, h 500; only h lies outside and is moved.
    LongPt beyond{25, 500};
    PinInRect(&r, &beyond);
    EXPECT_EQ(beyond.h, 30);   // onto the right edge itself
    EXPECT_EQ(beyond.v, 25);
}

TEST(LongCoords, Intersections) {
    const LongRect a{0, 0, 10, 10};
    const LongRect touching{0, 10, 10, 20};
    const LongRect overlapping{5, 5, 20, 20};
    LongRect out;
    // Sharing the edge at 10 is not an overlap, as the common part has no width.
    EXPECT_FALSE(SectLongRect(&a, &touching, &out));
    EXPECT_EQ(out.left, 10);   // an empty result is left as computed
    EXPECT_EQ(out.right, 10);
    EXPECT_TRUE(SectLongRect(&a, &overlapping, &out));
    const LongRect expected{5, 5, 10, 10};
    EXPECT_TRUE(EqualLongRect(&out, &expected));
}

TEST(LongCoords, OffsetInsetAndCorners) {
    LongRect r{0, 0, 10, 20};
    // The offset gives {-5, 5, 5, 25}. The inset then moves left and right in by 2, and top and
    // bottom out by 3.
    OffsetLongRect(&r, 5, -5);
    InsetLongRect(&r, 2, -3);   // negative amounts enlarge
    const LongRect expected{-8, 7, 8, 23};
    EXPECT_TRUE(EqualLongRect(&r, &expected));
    const LongPt a{50, 1}, b{-2, 9};
    Pt2LongRect(&a, &b, &r);
    const LongRect corners{-2, 1, 50, 9};
    EXPECT_TRUE(EqualLongRect(&r, &corners));
    // Zero height alone makes a rectangle empty, though its width is 4.
    const LongRect flat{5, 5, 5, 9};
    EXPECT_TRUE(EmptyLongRect(&flat));
    EXPECT_FALSE(EqualLongPt(&a, &b));
}
