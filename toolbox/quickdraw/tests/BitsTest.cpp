// CopyBits, CopyMask, ScrollRect, off-screen worlds, coordinates and colours.
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/quickdraw/tests/QDFixture.h"

namespace {
}  // namespace

using BitsTest = QDTest;

TEST_F(BitsTest, CopyBitsScalesByNearestPixel) {
    // A 2x2 checker of 4-pixel squares, doubled and halved.
    const Rect a = R(0, 0, 4, 4), b = R(4, 4, 8, 8);
    PaintRect(&a);
    PaintRect(&b);
    const Rect src = R(0, 0, 8, 8), up = R(10, 0, 26, 16), down = R(30, 0, 34, 4);
    // Each source pixel becomes a 2 x 2 block, so the 4-pixel squares grow to 8. Offsets 7 and 8
    // from the left edge of the copy (columns 17 and 18) map back to source columns 3 and 4, the
    // two sides of the checker's edge.
    CopyBits(&qd.thePort->portBits, &qd.thePort->portBits, &src, &up, srcCopy, nullptr);
    EXPECT_EQ(Picture(10, 0, 26, 16).substr(0, 17), "########........\n");
    EXPECT_EQ(CountInk(up), 2 * 8 * 8);
    EXPECT_EQ(Px(17, 7), kBlack);
    EXPECT_EQ(Px(18, 7), kWhite);
    EXPECT_EQ(Px(18, 8), kBlack);
    // Halving puts the squares' edge at 2, on a whole pixel, so the expected picture is the same
    // whichever pixel of each source pair is taken.
    CopyBits(&qd.thePort->portBits, &qd.thePort->portBits, &src, &down, srcCopy, nullptr);
    EXPECT_EQ(Picture(30, 0, 34, 4), "##..\n##..\n..##\n..##\n");
}

TEST_F(BitsTest, CopyBitsBetweenWorldsWithAMaskRegion) {
    GWorldPtr other = nullptr;
    const Rect bounds = R(100, 100, 132, 132);          // local coordinates need not start at 0
    ASSERT_EQ(NewGWorld(&other, 8, &bounds, nullptr, nullptr, 0), noErr);
    CGrafPtr saved;
    GDHandle dev;
    GetGWorld(&saved, &dev);
    SetGWorld(other, nullptr);
    ASSERT_TRUE(LockPixels(GetGWorldPixMap(other)));
    RGBColor green{0, 0xFFFF, 0};
    RGBForeColor(&green);
    PaintRect(&bounds);
    UnlockPixels(GetGWorldPixMap(other));
    // The copy below names qd.thePort as its destination, so the fixture's port has to be current
    // again first.
    SetGWorld(saved, dev);

    RgnHandle mask = NewRgn();
    SetRectRgn(mask, 0, 0, 8, 32);                      // only the left quarter of the destination
    const Rect dst = R(0, 0, 32, 32);
    // The source rectangle is in the world's own coordinates (100 to 132), while the mask region
    // is in the destination's. Sizes match, so nothing is scaled and column 8 is the first one
    // outside the mask.
    CopyBits(reinterpret_cast<const BitMap*>(*GetGWorldPixMap(other)), &qd.thePort->portBits, &bounds, &dst,
             srcCopy, mask);
    EXPECT_EQ(Px(7, 31), 0x00FF00u);
    EXPECT_EQ(Px(8, 0), kWhite);
    DisposeRgn(mask);
    DisposeGWorld(other);
}

TEST_F(BitsTest, TransparentModeLetsTheBackgroundShow) {
    GWorldPtr pic = nullptr;
    const Rect bounds = R(0, 0, 8, 8);
    ASSERT_EQ(NewGWorld(&pic, 32, &bounds, nullptr, nullptr, 0), noErr);
    CGrafPtr saved;
    GDHandle dev;
    GetGWorld(&saved, &dev);
    SetGWorld(pic, nullptr);
    const Rect dot = R(2, 2, 4, 4);
    // The foreground colour belongs to the current port: this red goes to the small world, the
    // blue further down to the fixture's port.
    ForeColor(redColor);
    PaintRect(&dot);
    SetGWorld(saved, dev);
    const Rect all = R(0, 0, 8, 8);
    ForeColor(blueColor);
    PaintRect(&all);
    // CopyBits tints the source with the destination port's colours; black on white leaves the red
    // as it is.
    ForeColor(blackColor);
    CopyBits(&pic->portBits, &qd.thePort->portBits, &bounds, &bounds, transparent, nullptr);
    EXPECT_EQ(Px(2, 2), 0xDD0806u);
    EXPECT_EQ(Px(0, 0), 0x0000D4u);
    DisposeGWorld(pic);
}

TEST_F(BitsTest, CopyMaskCopiesWhereTheMaskIsSet) {
    // The source is solid black, so the result is the mask itself: one byte per row, with the set
    // bit moving one column right on each row.
    uint8_t srcBits[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint8_t maskBits[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
    const BitMap src{reinterpret_cast<Ptr>(srcBits), 1, R(0, 0, 8, 8)};
    const BitMap mask{reinterpret_cast<Ptr>(maskBits), 1, R(0, 0, 8, 8)};
    const Rect r = R(0, 0, 8, 8);
    CopyMask(&src, &mask, &qd.thePort->portBits, &r, &r, &r);
    EXPECT_EQ(Picture(0, 0, 8, 3), "#.......\n.#......\n..#.....\n");
    EXPECT_EQ(CountInk(r), 8);
}

TEST_F(BitsTest, ScrollRectMovesPixelsAndAnswersTheVacatedArea) {
    const Rect dot = R(2, 2, 4, 4), area = R(0, 0, 10, 10);
    PaintRect(&dot);
    RgnHandle update = NewRgn();
    ScrollRect(&area, 3, 1, update);
    EXPECT_EQ(Px(5, 3), kBlack);
    EXPECT_EQ(Px(2, 2), kWhite);
    // Still four black pixels: the dot was moved, not duplicated.
    EXPECT_EQ(CountInk(R(0, 0, 64, 64)), 4);
    RgnHandle want = NewRgn(), inner = NewRgn();
    RectRgn(want, &area);
    // The part of the area that still receives scrolled pixels is the area shifted by (3, 1) and
    // cut to itself. Taking it away leaves an L of three columns and one row, 100 - 7 * 9 = 37
    // pixels.
    SetRectRgn(inner, 3, 1, 10, 10);
    DiffRgn(want, inner, want);
    EXPECT_TRUE(EqualRgn(update, want));
    // Pixels outside the clip stay.
    const Rect clip = R(0, 0, 5, 64);
    // The dot now covers columns 5 and 6, just right of this clip. An unclipped scroll by 2 would
    // bring white from column 3 into (5, 3), so black there shows that the clip held.
    ClipRect(&clip);
    ScrollRect(&area, 2, 0, update);
    EXPECT_EQ(Px(5, 3), kBlack);
    const Rect all = R(0, 0, 64, 64);
    ClipRect(&all);
    DisposeRgn(update);
    DisposeRgn(want);
    DisposeRgn(inner);
}

TEST_F(BitsTest, OriginAndGlobalCoordinates) {
    SetOrigin(100, 50);
    const Rect want = R(100, 50, 164, 114);
    EXPECT_TRUE(EqualRect(&qd.thePort->portRect, &want));
    // Point lists v before h: this is h 110, v 60, and taking off the origin (100, 50) gives (10,
    // 10).
    Point p{60, 110};
    LocalToGlobal(&p);
    EXPECT_EQ(p.h, 10);
    EXPECT_EQ(p.v, 10);
    GlobalToLocal(&p);
    EXPECT_EQ(p.h, 110);
    EXPECT_EQ(p.v, 60);
    const Rect r = R(100, 50, 102, 52);              // the port's first pixels
    PaintRect(&r);
    SetOrigin(0, 0);
    EXPECT_EQ(Px(0, 0), kBlack);
    EXPECT_EQ(Px(2, 2), kWhite);
    PortSize(20, 10);
    const Rect small = R(0, 0, 20, 10);
    EXPECT_TRUE(EqualRect(&qd.thePort->portRect, &small));
    // Moving the port on its bitmap: local (0, 0) now lies at (30, 40) of the bitmap.
    MovePortTo(30, 40);
    Point q{0, 0};
    LocalToGlobal(&q);
    EXPECT_EQ(q.h, 30);
    EXPECT_EQ(q.v, 40);
    const Rect dot = R(0, 0, 1, 1);
    PaintRect(&dot);
    // Moving the port back makes local and bitmap coordinates agree again, so the dot drawn at
    // local (0, 0) is read at (30, 40).
    MovePortTo(0, 0);
    EXPECT_EQ(Px(30, 40), kBlack);
}

TEST_F(BitsTest, WorldsRefuseBadRequests) {
    GWorldPtr w = nullptr;
    // The first rectangle has no width. For the 5000-pixel one just a failure is required, not a
    // particular error code.
    const Rect empty = R(0, 0, 0, 10), huge = R(0, 0, 5000, 10), fine = R(0, 0, 10, 10);
    EXPECT_EQ(NewGWorld(&w, 32, &empty, nullptr, nullptr, 0), paramErr);
    EXPECT_EQ(NewGWorld(&w, 7, &fine, nullptr, nullptr, 0), paramErr);
    EXPECT_NE(NewGWorld(&w, 32, &huge, nullptr, nullptr, 0), noErr);
    ASSERT_EQ(NewGWorld(&w, 32, &fine, nullptr, nullptr, 0), noErr);
    const Rect bigger = R(0, 0, 20, 20);
    SetGWorld(w, nullptr);
    PaintRect(&fine);
    // The world is current while it is resized, so the port must still match w afterwards. clipPix
    // keeps the old pixels at their size: stretching 10 to 20 would have made (15, 15) black.
    EXPECT_EQ(UpdateGWorld(&w, 32, &bigger, nullptr, nullptr, clipPix) & gwFlagErr, 0u);
    EXPECT_TRUE(EqualRect(&w->portRect, &bigger));
    EXPECT_EQ(qd.thePort, w);
    EXPECT_EQ(Px(9, 9), kBlack);                    // the old pixels were kept
    EXPECT_EQ(Px(15, 15), kWhite);
    // The world must stop being the current port before it is disposed of.
    SetGWorld(world_, nullptr);
    DisposeGWorld(w);
}

TEST_F(BitsTest, HSVRoundTrip) {
    struct Case {
        RGBColor rgb;
        HSVColor hsv;
    };
    // Hue runs round the circle in 16 bits: green is 65535 / 3 = 21845 and blue twice that. Grey
    // and black have no saturation, and their hue is expected as 0.
    const Case cases[] = {
        {{0xFFFF, 0, 0}, {0, 0xFFFF, 0xFFFF}},
        {{0, 0xFFFF, 0}, {21845, 0xFFFF, 0xFFFF}},
        {{0, 0, 0xFFFF}, {43690, 0xFFFF, 0xFFFF}},
        {{0x8000, 0x8000, 0x8000}, {0, 0, 0x8000}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue);
        HSVColor hsv;
        RGB2HSV(&c.rgb, &hsv);
        // The tolerances allow for integer rounding. The hue check does not wrap, so a red
        // answered as 65535 instead of 0 would fail.
        EXPECT_NEAR(hsv.hue, c.hsv.hue, 1);
        EXPECT_EQ(hsv.saturation, c.hsv.saturation);
        EXPECT_EQ(hsv.value, c.hsv.value);
        RGBColor back;
        HSV2RGB(&hsv, &back);
        EXPECT_NEAR(back.red, c.rgb.red, 2);
        EXPECT_NEAR(back.green, c.rgb.green, 2);
        EXPECT_NEAR(back.blue, c.rgb.blue, 2);
    }
}

TEST_F(BitsTest, ArrowRowsLieAsALoadedCursorsDo) {
    // High byte first, as 'CURS' data stays as stored.
    const auto* data = reinterpret_cast<const uint8_t*>(qd.arrow.data);
    const auto* mask = reinterpret_cast<const uint8_t*>(qd.arrow.mask);
    EXPECT_EQ(data[2], 0x40);
    EXPECT_EQ(data[3], 0x00);
    EXPECT_EQ(mask[0], 0xC0);
    EXPECT_EQ(mask[31], 0x80);   // last row 0x0380
}

TEST_F(BitsTest, CursorVisibilityNests) {
    InitCursor();
    EXPECT_TRUE(CursorShown());
    EXPECT_EQ(CurrentCursor().hotSpot.h, qd.arrow.hotSpot.h);
    const uint32_t changes = CursorChangeCount();
    // Two hides need two shows: after the first ShowCursor the cursor is still hidden.
    HideCursor();
    HideCursor();
    ShowCursor();
    EXPECT_FALSE(CursorShown());
    ShowCursor();
    EXPECT_TRUE(CursorShown());
    ShowCursor();                                    // extra shows do not bank up
    HideCursor();
    EXPECT_FALSE(CursorShown());
    ShowCursor();
    ObscureCursor();
    EXPECT_FALSE(CursorShown());
    // Obscuring lasts until the mouse moves, and no ShowCursor is needed to end it.
    CursorMoved();
    EXPECT_TRUE(CursorShown());
    Cursor cross{};
    cross.hotSpot = Point{7, 7};
    SetCursor(&cross);
    EXPECT_EQ(CurrentCursor().hotSpot.v, 7);
    EXPECT_GT(CursorChangeCount(), changes);
}
