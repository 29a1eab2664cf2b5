// Drawing checked pixel by pixel against hand-worked pictures: the pen, frames,
// patterns, transfer modes, clipping, ovals, arcs and polygons.
#include <cstring>
#include <functional>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/Polygons.h"
#include "toolbox/quickdraw/tests/QDFixture.h"

namespace {

// Each byte is one row, from the top down, and its high bit is the leftmost pixel, so 0x80 in the
// first byte alone is a single dot at the top left.
Pattern Pat(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e, uint8_t f, uint8_t g, uint8_t h) {
    return Pattern{{a, b, c, d, e, f, g, h}};
}

}  // namespace

using DrawingTest = QDTest;

// Runs each case on a freshly erased square and compares the top-left 8 by 5 pixels with a text
// picture in which '#' is ink and each row ends in a newline. Ink outside that window goes
// unnoticed, so a new case must keep its shape inside it.
TEST_F(DrawingTest, HandWorkedPictures) {
    struct Case {
        const char* name;
        std::function<void()> draw;
        const char* picture;               // pixels 0..7 x 0..4
    };
    const Case cases[] = {
        {"the pen hangs below and right of the line", [] { MoveTo(1, 1); LineTo(4, 1); },
         "........\n.####...\n........\n........\n........\n"},
        {"a 2x2 pen widens right and down", [] { PenSize(2, 2); MoveTo(1, 1); LineTo(3, 1); },
         "........\n.####...\n.####...\n........\n........\n"},
        {"a diagonal line takes one pixel per step", [] { MoveTo(0, 0); LineTo(3, 3); },
         "#.......\n.#......\n..#.....\n...#....\n........\n"},
        {"a vertical line includes its end", [] { MoveTo(2, 0); Line(0, 3); },
         "..#.....\n..#.....\n..#.....\n..#.....\n........\n"},
        {"a 1-pixel frame lies inside the rectangle", [] { const Rect r = R(1, 1, 6, 4); FrameRect(&r); },
         "........\n.#####..\n.#...#..\n.#####..\n........\n"},
        {"a thick frame grows inwards", [] { PenSize(2, 1); const Rect r = R(0, 0, 6, 4); FrameRect(&r); },
         "######..\n##..##..\n##..##..\n######..\n........\n"},
        {"paint fills the rectangle without its right and bottom edges", [] { const Rect r = R(2, 1, 5, 3); PaintRect(&r); },
         "........\n..###...\n..###...\n........\n........\n"},
        {"an empty pen draws nothing", [] { PenSize(0, 1); MoveTo(0, 0); LineTo(5, 0); const Rect r = R(0, 0, 5, 5); FrameRect(&r); },
         "........\n........\n........\n........\n........\n"},
        {"a hidden pen draws nothing", [] { HidePen(); MoveTo(0, 0); LineTo(5, 0); ShowPen(); },
         "........\n........\n........\n........\n........\n"},
        {"a pattern paints its 1-bits in the foreground", [] {
             // 0xAA is 10101010 and 0x55 is 01010101, so the rows alternate, the first starting
             // with ink and the second with a gap.
             const Pattern p = Pat(0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55);
             const Rect r = R(0, 0, 8, 2); FillRect(&r, &p); },
         "#.#.#.#.\n.#.#.#.#\n........\n........\n........\n"},
        {"a small oval", [] { const Rect r = R(0, 0, 6, 4); PaintOval(&r); },
         ".####...\n######..\n######..\n.####...\n........\n"},
        {"a round rectangle cuts its corners", [] { const Rect r = R(0, 0, 8, 5); PaintRoundRect(&r, 4, 4); },
         ".######.\n########\n########\n########\n.######.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the pen size left by the case before, such as the 0 by 1 pen that draws nothing.
        // It does not bring back a hidden pen, which is why the HidePen case calls ShowPen itself.
        PenNormal();
        const Rect all = R(0, 0, 64, 64);
        EraseRect(&all);
        c.draw();
        EXPECT_EQ(Picture(0, 0, 8, 5), c.picture);
    }
}

// Line and Move both count from where the pen stands: (3, 4) plus (5, -2) gives (8, 2), and moving
// by (-8, 10) from there gives (0, 12).
TEST_F(DrawingTest, PenLocationAfterLines) {
    MoveTo(3, 4);
    Line(5, -2);
    Point p;
    GetPen(&p);
    EXPECT_EQ(p.h, 8);
    EXPECT_EQ(p.v, 2);
    Move(-8, 10);
    GetPen(&p);
    EXPECT_EQ(p.h, 0);
    EXPECT_EQ(p.v, 12);
}

TEST_F(DrawingTest, PatternsAlignWithTheLocalOrigin) {
    // One dot at the pattern's top-left; after SetOrigin the dots follow local coordinates.
    const Pattern dot = Pat(0x80, 0, 0, 0, 0, 0, 0, 0);
    SetOrigin(3, 2);
    // Must be read after SetOrigin, which renumbers portRect so that its top left is (3, 2).
    const Rect all = qd.thePort->portRect;
    FillRect(&all, &dot);
    EXPECT_EQ(Px(8, 8), kBlack);
    EXPECT_EQ(Px(16, 24), kBlack);
    EXPECT_EQ(Px(3, 2), kWhite);                      // the bitmap's first pixel
    EXPECT_EQ(Px(9, 8), kWhite);
    EXPECT_EQ(CountInk(all), 8 * 8);                  // local 8..64 in steps of 8, both ways
}

TEST_F(DrawingTest, TransferModesOnBitsAndPixels) {
    // Probes: pattern bit 1 over white, bit 1 over black, bit 0 over white, bit 0 over black.
    struct Case {
        int16_t mode;
        const char* result;                // K black, W white
    };
    // To read patBic's WWWK: 1-bits turn both destinations white, while 0-bits leave white and
    // black as they were. The "not" modes swap the two bit values, so notPatBic gives WKWW.
    const Case cases[] = {
        {patCopy, "KKWW"},    {patOr, "KKWK"},    {patXor, "KWWK"},    {patBic, "WWWK"},
        {notPatCopy, "WWKK"}, {notPatOr, "WKKK"}, {notPatXor, "WKKW"}, {notPatBic, "WKWW"},
    };
    // Columns 0-3 hold 1-bits and columns 4-7 hold 0-bits. Laid over one white and one black row,
    // an 8 by 2 block contains all four combinations.
    const Pattern half = Pat(0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0);
    uint8_t srcBits[2] = {0xF0, 0xF0};               // the same picture as a 1-bit source
    const BitMap src{reinterpret_cast<Ptr>(srcBits), 1, R(0, 0, 8, 2)};
    const auto probes = [] {
        std::string s;
        // Column 1 samples a 1-bit and column 5 a 0-bit, each over the white row and then the
        // black one, which is the letter order of the result strings. A '?' stands for any other
        // colour and can match no expected string.
        for (auto [h, v] : {std::pair{1, 0}, {1, 1}, {5, 0}, {5, 1}}) s += Px(h, v) == kBlack ? 'K' : Px(h, v) == kWhite ? 'W' : '?';
        return s;
    };
    const auto prepare = [] {
        // Has to come first: the pattern and mode of the previous case would otherwise change how
        // the black row is painted.
        PenNormal();
        const Rect all = R(0, 0, 64, 64), black = R(0, 1, 8, 2);
        EraseRect(&all);
        PaintRect(&black);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        prepare();
        PenPat(&half);
        PenMode(c.mode);
        const Rect r = R(0, 0, 8, 2);
        PaintRect(&r);
        EXPECT_EQ(probes(), c.result);
        prepare();
        // The source modes count from 0 in the same order as the pattern modes count from patCopy,
        // so the subtraction turns patXor into srcXor, for example.
        CopyBits(&src, &qd.thePort->portBits, &r, &r, static_cast<int16_t>(c.mode - patCopy), nullptr);
        EXPECT_EQ(probes(), c.result) << "as a source mode";
    }
    // Colours: the foreground paints the 1-bits, the background the 0-bits.
    prepare();
    // Set only after prepare() has run, which needs black and white to build its two rows.
    ForeColor(redColor);
    BackColor(blueColor);
    const Rect r = R(0, 0, 8, 1);
    FillRect(&r, &half);
    EXPECT_EQ(Px(0, 0), 0xDD0806u);
    EXPECT_EQ(Px(7, 0), 0x0000D4u);
    ForeColor(blackColor);
    BackColor(whiteColor);
}

// Each draw is made twice and must bring back the starting image. That image is painted only once,
// so a draw that fails to restore it also upsets the entries after it.
TEST_F(DrawingTest, XorDrawnTwiceRestoresTheImage) {
    const Rect o = R(4, 4, 40, 30);
    RGBColor teal{0x0000, 0x8000, 0x8000};
    RGBForeColor(&teal);
    PaintOval(&o);
    ForeColor(blackColor);
    const std::string before = Picture(0, 0, 64, 64);
    // Picture has one character per pixel, enough to show that a draw changed something. The
    // restore check compares the exact colours instead.
    std::vector<uint32_t> px;
    for (int v = 0; v < 64; ++v)
        for (int h = 0; h < 64; ++h) px.push_back(Px(h, v));
    const std::vector<std::function<void()>> draws = {
        [] { PenMode(patXor); const Rect r = R(10, 10, 50, 20); PaintRect(&r); },
        [] { PenMode(patXor); PenSize(3, 2); MoveTo(0, 0); LineTo(60, 40); },
        [] { const Rect r = R(2, 2, 30, 50); InvertRect(&r); },
        [] { ForeColor(redColor); PenMode(patXor); const Rect r = R(5, 5, 60, 60); FrameOval(&r); },
    };
    for (size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "draw " << i);
        PenNormal();
        draws[i]();
        // Without this, a draw that did nothing at all would pass the restore check.
        EXPECT_NE(Picture(0, 0, 64, 64), before);
        PenNormal();
        draws[i]();
        ForeColor(blackColor);
        PenNormal();
        std::vector<uint32_t> after;
        for (int v = 0; v < 64; ++v)
            for (int h = 0; h < 64; ++h) after.push_back(Px(h, v));
        EXPECT_EQ(after, px);
    }
}

// Clips to an oval region, paints the whole square and expects black on exactly those pixels that
// PtInRgn puts inside the region.
TEST_F(DrawingTest, ClippingToARegion) {
    RgnHandle clip = NewRgn();
    // While a region is open, FrameOval adds its outline to the region instead of drawing it;
    // CloseRgn then stores the result in clip.
    OpenRgn();
    const Rect o = R(8, 8, 40, 30);
    FrameOval(&o);
    CloseRgn(clip);
    SetClip(clip);
    const Rect all = R(0, 0, 64, 64);
    PaintRect(&all);
    // Ink outside the region and missing ink inside it both fail. Point takes v before h, the
    // reverse of Px.
    for (int v = 0; v < 64; ++v)
        for (int h = 0; h < 64; ++h)
            ASSERT_EQ(Px(h, v) == kBlack, PtInRgn(Point{static_cast<int16_t>(v), static_cast<int16_t>(h)}, clip))
                << h << "," << v;
    RgnHandle got = NewRgn();
    GetClip(got);
    EXPECT_TRUE(EqualRgn(got, clip));
    ClipRect(&all);
    DisposeRgn(got);
    DisposeRgn(clip);
}

// Draws each oval whole, then from four quarter arcs, then draws a single wedge. The square is
// erased before each stage so that old ink cannot hide a gap.
TEST_F(DrawingTest, OvalsAndArcsAreSymmetric) {
    struct Case {
        Rect r;
        bool frame;
        int16_t pen;
    };
    // Odd and even sizes are mixed because they put the centre on a pixel or between two. The last
    // rectangle is one pixel wide and four high.
    const Case cases[] = {{R(3, 5, 40, 22), false, 1}, {R(2, 2, 41, 41), false, 1}, {R(4, 1, 60, 30), true, 1},
                          {R(1, 3, 30, 60), true, 3},  {R(5, 5, 6, 9), false, 1}};
    const auto symmetric = [](const Rect& r) {
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) {
                // The right and bottom edges are exclusive, hence the - 1: with left 3 and right
                // 40, column 3 pairs with 3 + 40 - 1 - 3 = 39, the last column inside.
                const int mh = r.left + r.right - 1 - h, mv = r.top + r.bottom - 1 - v;
                if (Px(h, v) != Px(mh, v) || Px(h, v) != Px(h, mv)) return false;
            }
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom);
        const Rect all = R(0, 0, 64, 64);
        EraseRect(&all);
        PenSize(c.pen, c.pen);
        if (c.frame) FrameOval(&c.r);
        else PaintOval(&c.r);
        EXPECT_TRUE(symmetric(c.r));
        // A blank rectangle is symmetric too, so some ink is required.
        EXPECT_GT(CountInk(c.r), 0);
        EXPECT_EQ(CountInk(all), CountInk(c.r));      // nothing outside the rectangle
        // The four quarter arcs make up the oval.
        const std::string oval = Picture(0, 0, 64, 64);
        EraseRect(&all);
        // The arcs start at 0, 90, 180 and 270 degrees. Comparing with the whole oval shows a gap
        // at a join, but not an overlap, since both arcs paint the same black.
        for (int16_t a = 0; a < 360; a += 90) {
            if (c.frame) FrameArc(&c.r, a, 90);
            else PaintArc(&c.r, a, 90);
        }
        EXPECT_EQ(Picture(0, 0, 64, 64), oval);
        // A wedge centred on twelve o'clock mirrors left to right.
        EraseRect(&all);
        // Angles run clockwise from twelve o'clock, so the wedge spans -45 to 45 degrees. It has
        // no lower counterpart, which leaves only the left-right mirror to check.
        PaintArc(&c.r, -45, 90);
        for (int v = c.r.top; v < c.r.bottom; ++v)
            for (int h = c.r.left; h < c.r.right; ++h)
                ASSERT_EQ(Px(h, v), Px(c.r.left + c.r.right - 1 - h, v));
        PenNormal();
    }
}

TEST_F(DrawingTest, PolygonsFillByTheEvenOddRule) {
    // The path goes round the outer square, cuts across to (5, 5), goes round the inner square and
    // returns along the same diagonal. Being walked twice, the diagonal adds an even number of
    // crossings and leaves no trace in the fill.
    PolyHandle ring = OpenPoly();
    MoveTo(0, 0);
    LineTo(20, 0);
    LineTo(20, 20);
    LineTo(0, 20);
    LineTo(0, 0);
    LineTo(5, 5);
    LineTo(15, 5);
    LineTo(15, 15);
    LineTo(5, 15);
    LineTo(5, 5);
    LineTo(0, 0);
    ClosePoly();
    ASSERT_NE(ring, nullptr);
    const Rect box = R(0, 0, 20, 20);
    EXPECT_TRUE(EqualRect(&(**ring).polyBBox, &box));
    EXPECT_EQ(CountInk(R(0, 0, 64, 64)), 0);        // nothing drawn while recording
    PaintPoly(ring);
    EXPECT_EQ(Px(2, 2), kBlack);
    EXPECT_EQ(Px(19, 19), kBlack);
    EXPECT_EQ(Px(20, 10), kWhite);
    EXPECT_EQ(Px(10, 10), kWhite);                  // the inner square is a hole
    EXPECT_EQ(Px(5, 5), kWhite);
    // The hole covers 5 to 14 in both directions, so column 4 is the last one of the left band.
    EXPECT_EQ(Px(4, 10), kBlack);
    EXPECT_EQ(CountInk(R(0, 0, 64, 64)), 20 * 20 - 10 * 10);
    KillPoly(ring);

    // A pentagram: its centre is crossed twice, so it stays empty.
    const Rect all = R(0, 0, 64, 64);
    EraseRect(&all);
    PolyHandle star = OpenPoly();
    MoveTo(32, 2);
    LineTo(50, 60);
    LineTo(2, 24);
    LineTo(62, 24);
    LineTo(14, 60);
    LineTo(32, 2);
    ClosePoly();
    PaintPoly(star);
    // On row 36 two sides lie to the left of h 32, at 18 and at about 21. Two crossings are even,
    // so the pixel counts as outside.
    EXPECT_EQ(Px(32, 36), kWhite);
    EXPECT_EQ(Px(32, 10), kBlack);
    EXPECT_EQ(Px(8, 25), kBlack);
    OffsetPoly(star, 1, 0);
    EXPECT_EQ((**star).polyPoints[0].h, 33);
    KillPoly(star);
}

// A polygon read from a file may claim more points than its handle holds: every routine
// that walks one goes only as far as the handle.
TEST_F(DrawingTest, PolygonsAreWalkedOnlyAsFarAsTheirHandles) {
    struct Count { int32_t held; int16_t claimed; int32_t points; };
    // Ten bytes precede the points and each point takes four; the smaller of the two sizes
    // decides. 22 held and 32000 claimed give (22 - 10) / 4 = 3 points, and 22 held with 14
    // claimed give 1. A negative claim, or a handle shorter than ten bytes, gives 0.
    const Count counts[] = {{22, 22, 3}, {22, 32000, 3}, {30, 22, 3}, {22, 14, 1}, {22, -2, 0}, {8, 22, 0}};
    for (const Count& c : counts) {
        Handle h = NewHandleClear(c.held);
        if (c.held >= 2) std::memcpy(*h, &c.claimed, 2);
        EXPECT_EQ(PolyPointCount(reinterpret_cast<PolyHandle>(h)), c.points) << c.held << " " << c.claimed;
        const Rect s = R(0, 0, 10, 10), d = R(0, 0, 20, 20);
        MapPoly(reinterpret_cast<PolyHandle>(h), &s, &d);    // nothing past the handle is touched
        OffsetPoly(reinterpret_cast<PolyHandle>(h), 1, 1);
        EXPECT_EQ(GetHandleSize(h), c.held);
        DisposeHandle(h);
    }

    // A triangle claiming 32,000 bytes in its 22: drawn, mapped and moved as the triangle.
    PolyHandle tri = OpenPoly();
    MoveTo(0, 0);
    LineTo(10, 0);
    LineTo(0, 10);
    ClosePoly();
    // Ten bytes plus three points of four bytes: the closing side back to (0, 0) is not stored as
    // a fourth point.
    ASSERT_EQ(GetHandleSize(reinterpret_cast<Handle>(tri)), 22);
    (**tri).polySize = 32000;
    const Rect s = R(0, 0, 10, 10), d = R(0, 0, 20, 20);
    // Doubles the triangle, so (10, 0) becomes (20, 0) and (0, 10) becomes (0, 20). The offset
    // below then moves the corners to (2, 3), (22, 3) and (2, 23).
    MapPoly(tri, &s, &d);
    EXPECT_EQ((**tri).polyPoints[1].h, 20);
    OffsetPoly(tri, 2, 3);
    EXPECT_EQ((**tri).polyPoints[2].v, 23);
    PaintPoly(tri);
    // On the slanted side h + v is 25, so (4, 6) with 10 lies inside and (20, 20) with 40 outside.
    EXPECT_EQ(Px(4, 6), kBlack);
    EXPECT_EQ(Px(20, 20), kWhite);
    FramePoly(tri);
    EXPECT_EQ(Px(21, 3), kBlack);
    KillPoly(tri);
}

TEST_F(DrawingTest, ArithmeticModes) {
    // Each channel: destination 0x80, source 0x90, weight and pin 0x80 unless set.
    struct Case {
        int16_t mode;
        uint16_t op;                       // OpColor channel (16-bit)
        uint32_t result;
    };
    // addOver wraps: 0x80 + 0x90 = 0x110 keeps 0x10. subOver takes the source from the destination
    // and wraps -0x10 to 0xF0. The pin modes stop at the op colour instead, addPin as an upper
    // limit and subPin as a lower one. blend at 0x8000 lands halfway, at 0x88.
    const Case cases[] = {
        {addOver, 0x8000, 0x101010}, {addMax, 0x8000, 0x909090}, {adMin, 0x8000, 0x808080},
        {subOver, 0x8000, 0xF0F0F0}, {addPin, 0x8000, 0x808080}, {addPin, 0xFFFF, 0xFFFFFF},
        {subPin, 0x8000, 0x808080},  {subPin, 0x0000, 0x000000}, {blend, 0x8000, 0x888888},
        {blend, 0xFFFF, 0x909090},   {transparent, 0x8000, 0x909090},
    };
    const RGBColor grey{0x8080, 0x8080, 0x8080}, ink{0x9090, 0x9090, 0x9090};
    const Rect r = R(0, 0, 4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " op " << c.op);
        // Returns to plain copying, so the grey square replaces the last result instead of being
        // combined with it.
        PenNormal();
        RGBForeColor(&grey);
        PaintRect(&r);
        const RGBColor op{c.op, c.op, c.op};
        OpColor(&op);
        RGBForeColor(&ink);
        PenMode(c.mode);
        PaintRect(&r);
        EXPECT_EQ(Px(1, 1), c.result);
    }
    const RGBColor half{0x8000, 0x8000, 0x8000};
    OpColor(&half);
    ForeColor(blackColor);
    PenNormal();
}
