// draw/tests/DrawAnimationTest.cpp
// Animation objects of a block icon: their numbered dotted marker, their numbers closing
// up and opening as objects are cleared and inserted, their fixed drawing order, and the
// pixel grid that block code can turn one into.
#include <gtest/gtest.h>

#include <cstring>

#include "draw/CDrawAnimation.h"
#include "draw/CDrawList.h"
#include "draw/CDrawPixelRect.h"
#include "draw/DrawShapes.h"
#include "draw/DrawTools.h"
#include "framework/core/AppHooks.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

CDrawList* DrawAnimationNewList() {
    CDrawList* list = new CDrawList;
    list->IDrawList(nullptr, nullptr, nullptr, false);
    return list;
}

CDrawAnimation* AddAnimation(CDrawList* list, Rect bounds) {
    auto* a = static_cast<CDrawAnimation*>(list->MakeObject(kDrawAnimation));
    a->bounds = bounds;
    a->objNum = static_cast<uint8_t>(list->GetNumAnimations() + 1);
    list->Append(a);
    return a;
}

// A white 32-bit off-screen port for the test's life.
class Offscreen {
public:
    explicit Offscreen(Rect bounds) {
        static bool started = false;
        if (!started) {
            InitGraf(&qd.thePort);
            started = true;
        }
        GetGWorld(&savedPort_, &savedDevice_);
        EXPECT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(world_, nullptr);
        EraseRect(&bounds);
    }
    ~Offscreen() {
        SetGWorld(savedPort_, savedDevice_);
        DisposeGWorld(world_);
    }
    bool Black(int16_t h, int16_t v) {
        RGBColor c;
        GetCPixel(h, v, &c);
        return c.red < 0x4000 && c.green < 0x4000 && c.blue < 0x4000;
    }
    RGBColor At(int16_t h, int16_t v) {
        RGBColor c;
        GetCPixel(h, v, &c);
        return c;
    }
    int BlackIn(const Rect& r) {
        int n = 0;
        for (int16_t v = r.top; v < r.bottom; ++v)
            for (int16_t h = r.left; h < r.right; ++h) n += Black(h, v) ? 1 : 0;
        return n;
    }

private:
    GWorldPtr world_ = nullptr;
    CGrafPtr savedPort_ = nullptr;
    GDHandle savedDevice_ = nullptr;
};

TEST(DrawAnimation, MarkerIsADottedFrameWithItsNumberInTheMiddle) {
    Offscreen port(Rect{0, 0, 80, 120});
    CDrawList* list = DrawAnimationNewList();
    CDrawAnimation* a = AddAnimation(list, Rect{10, 10, 50, 90});
    a->color = RGBColor{0xFFFF, 0, 0};   // neither colour nor pattern is used
    a->patternNum = 3;
    Rect full = {0, 0, 80, 120};
    PaintRect(&full);   // what lay under the marker is erased
    a->DrawObject(nullptr, 5, 6, false);
    // The frame, moved by the offset; dotted when the pattern palette is there.
    int top = 0;
    for (int16_t h = 15; h < 95; ++h) top += port.Black(h, 16) ? 1 : 0;
    EXPECT_GT(top, 10);
    const Pattern* dots = PaletteEntry(7);
    if (std::memcmp(dots->pat, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8) != 0) EXPECT_LT(top, 80);
    EXPECT_FALSE(port.Black(16, 17)) << "the inside starts white";
    EXPECT_TRUE(port.Black(100, 70)) << "outside the marker nothing is erased";
    // The number "1" is black, centred: baseline at the middle + 4.
    EXPECT_GT(port.BlackIn(Rect{29, 45, 41, 65}), 3);
    EXPECT_EQ(port.BlackIn(Rect{18, 20, 44, 40}), 0) << "the inside is erased to white";
    // An area that misses the marker draws nothing.
    Offscreen clean(Rect{0, 0, 80, 120});
    Rect away = {60, 100, 70, 110};
    a->DrawObject(&away, 0, 0, false);
    EXPECT_EQ(clean.BlackIn(Rect{0, 0, 80, 120}), 0);
    list->DisposeAll();
}

TEST(DrawAnimation, NumbersCloseUpOnClearAndOpenOnInsert) {
    CDrawList* list = DrawAnimationNewList();
    CDrawObj* rect = list->MakeObject(kDrawRect);
    rect->bounds = Rect{0, 0, 5, 5};
    list->Append(rect);
    CDrawAnimation* one = AddAnimation(list, Rect{0, 0, 10, 10});
    CDrawAnimation* two = AddAnimation(list, Rect{0, 10, 10, 20});
    CDrawAnimation* three = AddAnimation(list, Rect{0, 20, 10, 30});
    EXPECT_EQ(one->visible, 0) << "hidden until block code shows it";

    one->ClearCmd();   // the first of three goes: the others become 1 and 2
    EXPECT_EQ(list->GetNumItems(), 3);
    EXPECT_EQ(two->objNum, 1);
    EXPECT_EQ(three->objNum, 2);
    EXPECT_EQ(one->objNum, 1) << "the cleared object keeps its number for the undo";

    one->InsertAtDrawIndex(2);   // back at its place: numbers 2 and up move on
    EXPECT_EQ(list->ObjectAt(2), one);
    EXPECT_EQ(one->objNum, 1);
    EXPECT_EQ(two->objNum, 2);
    EXPECT_EQ(three->objNum, 3);

    three->Shuffle();   // animation objects keep their drawing order
    EXPECT_EQ(list->ObjectAt(4), three);
    one->DisposeHandles();
    list->DisposeAll();
}

TEST(DrawAnimation, ChangesKindInPlaceAndIsHitInsideItsRectangle) {
    CDrawList* list = DrawAnimationNewList();
    CDrawAnimation* a = AddAnimation(list, Rect{10, 10, 30, 40});
    if (gUtilRgn == nullptr) gUtilRgn = NewRgn();
    EXPECT_TRUE(a->PtInObject(Point{20, 25})) << "hit anywhere inside, not only on the frame";
    EXPECT_FALSE(a->PtInObject(Point{35, 25}));
    a->kind = kDrawOval;
    CDrawObj* oval = MorphForKind(kDrawOval)(a);
    EXPECT_TRUE(member(oval, CDrawOval));
    EXPECT_EQ(list->ObjectAt(1), oval);
    EXPECT_EQ(oval->objNum, 1);
    EXPECT_EQ(oval->bounds.right, 40);
    list->DisposeAll();
}

// Pixel grids read their cells from a block's dynamic array, which the host hands out.
class ArrayHost : public DrawHost {
public:
    Handle BlockArray(CObject*, int16_t number) override { return number == 3 ? cells : nullptr; }
    Handle cells = nullptr;
};

TEST(DrawPixelRect, CellsSetAndDrawnOverTheRectangle) {
    Offscreen port(Rect{0, 0, 60, 60});
    ArrayHost host;
    SetDrawHost(host);
    host.cells = NewHandleClear(2 * 3 * kPixelBytes);
    CDrawList* list = DrawAnimationNewList();
    CDrawList* owner = DrawAnimationNewList();   // any object stands for the block here
    list->itsBlock = owner;
    auto* grid = static_cast<CDrawPixelRect*>(list->MakeObject(kDrawPixelRect));
    grid->bounds = Rect{0, 0, 20, 30};   // 2 rows, 3 columns: cells of 10 x 10
    list->Append(grid);
    grid->SetupPixelRect(2, 3, 3);

    struct Case { int16_t row, column; bool stored; };
    const Case cases[] = {{1, 2, true}, {2, 0, false}, {0, -1, false}, {0, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        EXPECT_EQ(grid->PixelSet(nullptr, c.row, c.column, 0, 0xFFFF, 0xFFFF, false), c.stored);
    }
    // Red (hue 0, full saturation and value) at row 1, column 2: bytes 30..35.
    uint16_t rgb[3];
    std::memcpy(rgb, *host.cells + (1 * 3 + 2) * kPixelBytes, 6);
    EXPECT_EQ(rgb[0], 0xFFFF);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 0);
    EXPECT_EQ(port.At(5, 5).red, 0xFFFF) << "nothing drawn without draw now";

    grid->DrawObject(nullptr, 10, 10, false);
    EXPECT_EQ(port.At(35, 25).red, 0xFFFF);   // cell (1, 2) moved by the offset
    EXPECT_EQ(port.At(35, 25).green, 0);
    EXPECT_EQ(port.At(15, 15).red, 0) << "an unset cell is black (zero bytes)";

    SetHandleSize(host.cells, 4 * kPixelBytes);   // the array shrank under the grid
    EXPECT_FALSE(grid->PixelSet(nullptr, 1, 2, 0, 0, 0, false));
    list->itsBlock = nullptr;
    list->DisposeAll();
    owner->DisposeAll();
    DisposeHandle(host.cells);
    ResetDrawHost();
}

}  // namespace
