// model/worksheet/tests/DotsTest.cpp
// Junction dots: what a click on one hits, how a right-angle dot slides along its wires
// and follows its neighbours, and that a dot without wires goes.
#include <gtest/gtest.h>

#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/tests/WorksheetTestSupport.h"

namespace {

using namespace modeltest;

class Dots : public WorksheetTest {
protected:
    // A dot centred at (h, v), in the block lists.
    CDotBlock* Dot(int16_t h, int16_t v, bool rightAngle = true) {
        auto* dot = new CDotBlock;
        dot->IDotBlock(ws_, Point{v, h});
        dot->rightAngle = rightAngle ? 1 : 0;
        dot->PutInBlockLists(false);
        return dot;
    }
    static Point TopLeft(CWorkShtObj* o) {
        Rect r;
        o->GetModWhere(&r, false, true);
        return Point{r.top, r.left};
    }
    // A block whose output connector is centred at (36, 4), left of a dot at (100, 4).
    TestBlock* Left() { return Block({{1, 15}}, Rect{0, 0, 40, 40}, "Left"); }
    // A block whose input connector is centred at (100, -96), above that dot.
    TestBlock* Above() { return Block({{0, 15}}, Rect{-100, 96, -60, 136}, "Above"); }
};

TEST_F(Dots, OneWireIsALooseEndTwoMakeTheDotDraggable) {
    struct Case { int wires; int16_t v; int32_t part; };
    const Case cases[] = {
        {0, 4, 0},
        {1, 4, 'CONN'}, {1, 0, 'CONN'},   // the grown frame's top row too
        {2, 4, 'DOTB'}, {2, 2, 'DOTB'},
        {2, 0, 0}, {2, 1, 0},             // the top 2 pixels at full size
        {2, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wires << " wires at v " << c.v);
        CDotBlock* dot = Dot(100, 4);
        if (c.wires >= 1) {
            ASSERT_TRUE(Connect(Left(), 0, dot, 0));
        }
        if (c.wires >= 2) {
            ASSERT_TRUE(Connect(dot, 0, Above(), 0));
        }
        uint8_t part = 9;
        EXPECT_EQ(dot->GetPartHit(Point{c.v, 100}, &part), c.part);
        if (c.part == 'CONN') {
            EXPECT_EQ(part, 0);
        }
    }
}

TEST_F(Dots, ARightAngleDotSlidesOnlyAlongItsStraightWires) {
    struct Case { bool horizontal, vertical; int16_t dh, dv; };
    const Case cases[] = {
        {true, false, 5, 0},
        {false, true, 0, 7},
        {true, true, 0, 0},
        {false, false, 5, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << c.vertical);
        CDotBlock* dot = Dot(100, 4);
        if (c.horizontal) {
            ASSERT_TRUE(Connect(Left(), 0, dot, 0));
        }
        if (c.vertical) {
            ASSERT_TRUE(Connect(dot, 0, Above(), 0));
        }
        const Point before = TopLeft(dot);
        dot->Move(5, 7, false);
        EXPECT_EQ(TopLeft(dot).h - before.h, c.dh);
        EXPECT_EQ(TopLeft(dot).v - before.v, c.dv);
    }
}

TEST_F(Dots, ASelectedNeighbourDoesNotHoldTheDot) {
    CDotBlock* dot = Dot(100, 4);
    TestBlock* left = Left();
    ASSERT_TRUE(Connect(left, 0, dot, 0));
    left->selected = 1;
    const Point before = TopLeft(dot);
    dot->Move(5, 7, false);
    EXPECT_EQ(TopLeft(dot).v - before.v, 7);
}

TEST_F(Dots, TheDotBesideAMovedBlockFollowsOneDotDeep) {
    TestBlock* left = Left();
    CDotBlock* near = Dot(100, 4);
    CDotBlock* far = Dot(100, 60);
    ASSERT_TRUE(Connect(left, 0, near, 0));
    ASSERT_TRUE(Connect(near, 0, far, 0));
    near->routingKind = far->routingKind = 1;
    const Point nearBefore = TopLeft(near), farBefore = TopLeft(far);
    // The block moves down; its wire to the near dot was horizontal and stays so.
    left->CWorkShtObj::Move(0, 10, false);
    near->MoveRightAngle(left, 0, 0, 10, false);
    EXPECT_EQ(TopLeft(near).v - nearBefore.v, 10);
    EXPECT_EQ(TopLeft(near).h, nearBefore.h);
    EXPECT_EQ(TopLeft(far).v, farBefore.v);
    EXPECT_EQ(TopLeft(far).h, farBefore.h);
}

TEST_F(Dots, TheNextDotsBendCodeDecidesTheWayADotGives) {
    // The block's connector ends 10 lower and 44 to the left of the dot after the move:
    // giving vertically the dot takes its height, horizontally its column.
    struct Case { uint8_t code; int16_t dh, dv; };
    const Case cases[] = {{1, 0, 10}, {4, 0, 10}, {2, -44, 0}, {3, -44, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        TestBlock* left = Left();
        CDotBlock* near = Dot(100, 4);
        CDotBlock* far = Dot(100, 60);
        ASSERT_TRUE(Connect(left, 0, near, 0));
        ASSERT_TRUE(Connect(near, 0, far, 0));
        far->routingKind = c.code;
        const Point before = TopLeft(near);
        left->CWorkShtObj::Move(20, 10, false);
        near->MoveRightAngle(left, 0, 20, 10, false);
        EXPECT_EQ(TopLeft(near).h - before.h, c.dh);
        EXPECT_EQ(TopLeft(near).v - before.v, c.dv);
    }
}

TEST_F(Dots, AFollowerMustBeARightAngleDotNotSelected) {
    TestBlock* left = Left();
    CDotBlock* plain = Dot(100, 4, false);
    ASSERT_TRUE(Connect(left, 0, plain, 0));
    const Point before = TopLeft(plain);
    left->CWorkShtObj::Move(0, 10, false);
    plain->MoveRightAngle(left, 0, 0, 10, false);
    EXPECT_EQ(TopLeft(plain).v, before.v);
}

TEST_F(Dots, ADotWithoutWiresGoesWhenAskedToKillDot) {
    CDotBlock* kept = Dot(100, 4);
    ASSERT_TRUE(Connect(Left(), 0, kept, 0));
    CDotBlock* lone = Dot(200, 4);
    const int32_t before = ws_->objects->GetNumItems();
    kept->KillDot();
    lone->KillDot();
    int32_t dots = 0;
    for (int32_t i = 1; i <= ws_->objects->GetNumItems(); ++i)
        if (CObject* o = ws_->objects->NthItem(i); o != nullptr && member(o, CDotBlock)) ++dots;
    EXPECT_EQ(dots, 1);
    EXPECT_LE(ws_->objects->GetNumItems(), before);
}

}  // namespace
