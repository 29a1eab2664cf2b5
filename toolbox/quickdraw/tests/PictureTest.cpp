// Pictures: recorded and played back pixel for pixel, scaled, with comments, and
// damaged pictures refused without reading out of bounds.
#include <cstring>
#include <random>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/tests/QDFixture.h"

namespace {

// Something of every kind that a picture records.
void DrawScene() {
    // The shapes stay within 64 by 48, the picture frame used by the callers, so nothing depends
    // on clipping at its edge.
    const Rect frame = R(2, 2, 60, 44), oval = R(10, 8, 40, 30), rr = R(30, 30, 58, 42), arc = R(4, 20, 30, 44);
    PenSize(2, 1);
    FrameRect(&frame);
    PenNormal();
    ForeColor(redColor);
    PaintOval(&oval);
    ForeColor(blackColor);
    FillRoundRect(&rr, 8, 6, &qd.gray);
    PenMode(patXor);
    PaintArc(&arc, 45, 120);
    PenNormal();
    MoveTo(5, 5);
    LineTo(55, 40);
    PolyHandle tri = OpenPoly();
    MoveTo(40, 4);
    LineTo(56, 20);
    LineTo(40, 20);
    LineTo(40, 4);
    ClosePoly();
    InvertPoly(tri);
    // The polygon is freed while a caller may still be recording, so playback can rely only on
    // what the picture itself took in. The same goes for the region below.
    KillPoly(tri);
    RgnHandle rgn = NewRgn();
    SetRectRgn(rgn, 44, 24, 52, 28);
    EraseRgn(rgn);
    // Erasing first and framing second leaves a clear 8 by 4 box with an outline, whatever was
    // drawn beneath it.
    FrameRgn(rgn);
    DisposeRgn(rgn);
    TextFont(geneva);
    TextSize(10);
    MoveTo(6, 40);
    const unsigned char text[] = "\x05Scene";
    DrawString(text);
    // These bits live on the stack and are gone when the function returns, so a recorded CopyBits
    // has to carry its own copy of them.
    uint8_t bits[8] = {0x3C, 0x42, 0x81, 0x81, 0x81, 0x81, 0x42, 0x3C};
    const BitMap ring{reinterpret_cast<Ptr>(bits), 1, R(0, 0, 8, 8)};
    const Rect src = R(0, 0, 8, 8), dst = R(50, 2, 58, 10);
    CopyBits(&ring, &qd.thePort->portBits, &src, &dst, srcOr, nullptr);
}

std::vector<uint32_t> Pixels(int w, int h) {
    // Filled row by row, so pixel (x, v) is at v * w + x. The mismatch report relies on this order
    // to turn an index back into a position.
    std::vector<uint32_t> out;
    for (int v = 0; v < h; ++v)
        for (int x = 0; x < w; ++x) out.push_back(QDTest::Px(x, v));
    return out;
}

// A comment procedure is a plain function pointer and cannot capture anything, so the kinds it
// sees are gathered in a global. Clear it before each playback.
std::vector<int16_t> gComments;
void CountComment(int16_t kind, int16_t, Handle) { gComments.push_back(kind); }

}  // namespace

using PictureTest = QDTest;

TEST_F(PictureTest, PlaybackMatchesDirectDrawing) {
    const Rect frame = R(0, 0, 64, 48);
    PicHandle pic = OpenPicture(&frame);
    ASSERT_NE(pic, nullptr);
    DrawScene();
    PicComment(100, 0, nullptr);
    ClosePicture();
    EXPECT_EQ(CountInk(R(0, 0, 64, 64)), 0);            // recording draws nothing
    Rect bounds;
    QDGetPictureBounds(pic, &bounds);
    EXPECT_TRUE(EqualRect(&bounds, &frame));
    // picSize has 16 bits and can hold only the low part of a larger size, so both sides are cut
    // to 16 bits before comparing.
    EXPECT_EQ(static_cast<uint16_t>((**pic).picSize), static_cast<uint16_t>(GetHandleSize(reinterpret_cast<Handle>(pic))));
    EXPECT_TRUE(EqualRect(&(**pic).picFrame, &frame));   // the header in this machine's order

    // With the picture closed, the same calls now reach the pixels and give the reference image.
    DrawScene();
    const std::vector<uint32_t> direct = Pixels(64, 48);
    const Rect all = R(0, 0, 64, 64);
    // Without this the reference drawing would still be there, and a playback that drew nothing
    // would pass.
    EraseRect(&all);
    PenSize(5, 5);                                       // the port's state does not leak in
    TextSize(24);
    DrawPicture(pic, &frame);
    EXPECT_EQ(QDError(), noErr);
    const std::vector<uint32_t> played = Pixels(64, 48);
    int differ = 0;
    // The increment sits behind the comparison, so every mismatch is counted but only the first
    // ten are reported. With rows of 64, index 130 is reported as pixel 2,2.
    for (size_t i = 0; i < direct.size(); ++i)
        if (played[i] != direct[i] && differ++ < 10)
            ADD_FAILURE() << "pixel " << i % 64 << "," << i / 64 << " " << std::hex << played[i] << " vs " << direct[i];
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(qd.thePort->pnSize.h, 5);                  // and is put back
    EXPECT_EQ(qd.thePort->txSize, 24);
    KillPicture(pic);
}

TEST_F(PictureTest, ScaledPlaybackScales) {
    const Rect frame = R(0, 0, 40, 40), square = R(0, 0, 40, 40), half = R(10, 10, 30, 30);
    PicHandle pic = OpenPicture(&frame);
    PaintRect(&square);
    PenSize(4, 4);
    const Rect inner = R(8, 8, 32, 32);
    // With a black pen this mode clears pixels, so the frame cuts a white ring 4 thick into the
    // black square.
    PenMode(patBic);
    FrameRect(&inner);
    PenNormal();
    ClosePicture();
    DrawPicture(pic, &half);
    // The target is 20 by 20, half the picture. The ring from 8 to 32 shrinks to 12 by 12 outside
    // and 8 by 8 inside, so 400 - 80 = 320 pixels stay black.
    EXPECT_EQ(CountInk(R(0, 0, 64, 64)), 20 * 20 - (12 * 12 - 8 * 8));
    // Equal counts mean that no ink fell outside the target rectangle.
    EXPECT_EQ(CountInk(half), CountInk(R(0, 0, 64, 64)));
    // The ring's outer corner is at 10 + 8 / 2 = 14, and its inner edge is 2 further on, at 16.
    EXPECT_EQ(Px(14, 14), kWhite);                       // the frame at half size, 2 pixels thick
    EXPECT_EQ(Px(16, 16), kBlack);
    KillPicture(pic);
}

TEST_F(PictureTest, CommentsReachTheCommentProcedure) {
    const Rect frame = R(0, 0, 10, 10);
    PicHandle pic = OpenPicture(&frame);
    PicComment(130, 0, nullptr);
    Handle data = NewHandle(3);
    std::memcpy(*data, "abc", 3);
    PicComment(131, 3, data);
    // Disposed before playback, so the three bytes must already be in the picture.
    DisposeHandle(data);
    ClosePicture();
    QDProcs procs;
    // Fills in the standard procedures first, so that replacing one of them leaves the rest of
    // playback unchanged.
    SetStdProcs(&procs);
    procs.commentProc = CountComment;
    qd.thePort->grafProcs = &procs;
    gComments.clear();
    DrawPicture(pic, &frame);
    // The procs record is a local variable; the port must not keep a pointer to it after the test.
    qd.thePort->grafProcs = nullptr;
    EXPECT_EQ(gComments, (std::vector<int16_t>{130, 131}));
    KillPicture(pic);
}

TEST_F(PictureTest, DamagedPicturesAreRefused) {
    const Rect frame = R(0, 0, 64, 48);
    PicHandle pic = OpenPicture(&frame);
    DrawScene();
    GWorldPtr deep = nullptr;
    const Rect b = R(0, 0, 6, 6);
    ASSERT_EQ(NewGWorld(&deep, 32, &b, nullptr, nullptr, 0), noErr);
    // Copying from a 32-bit world adds deep pixel data to the scene, which otherwise holds only
    // the one-bit ring. That gives the damage below another kind of record to hit.
    CopyBits(&deep->portBits, &qd.thePort->portBits, &b, &b, srcCopy, nullptr);
    ClosePicture();
    DisposeGWorld(deep);
    const Size size = GetHandleSize(reinterpret_cast<Handle>(pic));
    // Damage is applied to copies of these bytes, so the picture itself stays whole until it is
    // killed.
    std::vector<uint8_t> good(reinterpret_cast<uint8_t*>(*pic), reinterpret_cast<uint8_t*>(*pic) + size);

    // Every truncation stops cleanly.
    for (Size n = 0; n < size; ++n) {
        Handle h = NewHandle(n);
        if (n > 0) std::memcpy(*h, good.data(), static_cast<size_t>(n));
        DrawPicture(reinterpret_cast<PicHandle>(h), &frame);
        // Even a cut of just the last byte must be reported. The assertion stops at the first
        // length that fails and names it.
        ASSERT_EQ(QDError(), paramErr) << "cut at " << n;
        DisposeHandle(h);
    }
    // Random damage never reads past the end (checked under the sanitizers by the fuzz target).
    std::mt19937 rng(7);
    // The fixed seed makes a failing trial repeatable. Up to four bytes change per trial, since
    // positions can repeat. No error code is expected, because a changed byte may still leave a
    // playable picture.
    for (int trial = 0; trial < 500; ++trial) {
        std::vector<uint8_t> bad = good;
        for (int k = 0; k < 4; ++k) bad[rng() % bad.size()] = static_cast<uint8_t>(rng());
        Handle h = NewHandle(static_cast<Size>(bad.size()));
        std::memcpy(*h, bad.data(), bad.size());
        DrawPicture(reinterpret_cast<PicHandle>(h), &frame);
        DisposeHandle(h);
    }
    DrawPicture(nullptr, &frame);
    EXPECT_EQ(QDError(), paramErr);
    KillPicture(pic);
}

TEST_F(PictureTest, ReadsAVersionOnePicture) {
    // size, frame {0,0,20,20}, version 1, PaintRect {2,2,10,10}, end.
    const uint8_t v1[] = {0, 0, 0, 0, 0, 0, 0, 20, 0, 20, 0x11, 0x01, 0x31, 0, 2, 0, 2, 0, 10, 0, 10, 0xFF};
    // Swaps only the ten header bytes; the opcodes after them stay in stored order. The size word
    // here is 0, so playback must also manage without it.
    Handle h = PictureFromStored(v1, sizeof v1);
    const Rect frame = R(0, 0, 20, 20);
    DrawPicture(reinterpret_cast<PicHandle>(h), &frame);
    EXPECT_EQ(QDError(), noErr);
    // The painted rectangle runs from 2 to 10 both ways: 8 * 8 = 64 pixels.
    EXPECT_EQ(CountInk(R(0, 0, 64, 64)), 64);
    EXPECT_EQ(Px(2, 2), kBlack);
    DisposeHandle(h);
}

TEST_F(PictureTest, ReadsColourPatterns) {
    // Version 2: a pen colour pattern of one colour (type 2), PaintRect, then a full colour
    // pattern (type 1, an 8x8 image at 4 bits, unpacked: red and blue columns by turns),
    // PaintRect again, drawn in the pattern's colours.
    std::vector<uint8_t> p = {0, 0, 0, 0, 0, 0, 0, 20, 0, 40, 0x00, 0x11, 0x02, 0xFF,
                              0x00, 0x13, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC,
                              0x00, 0x31, 0, 2, 0, 2, 0, 10, 0, 10};
    const uint8_t full[] = {0x00, 0x13, 0, 1, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0,           // pattern rows
                            0x80, 4, 0, 0, 0, 0, 0, 8, 0, 8,                                // rowBytes, bounds
                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0x48, 0, 0, 0, 0x48, 0, 0,           // version, pack, res
                            0, 0, 0, 4, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // type, size, cmp, ...
                            0, 0, 0, 0, 0, 0, 0, 1,                                         // table: 2 entries
                            0, 0, 0xFF, 0xFF, 0, 0, 0, 0,                                   // 0 red
                            0, 1, 0, 0, 0, 0, 0xFF, 0xFF};                                  // 1 blue
    p.insert(p.end(), std::begin(full), std::end(full));
    // Each byte holds two 4-bit pixels, index 0 then index 1, which gives the red and blue
    // columns.
    p.insert(p.end(), 32, 0x01);                                                     // 8 rows of 4 bytes
    // The second PaintRect covers h 20 to 28 and v 2 to 10, clear of the first, followed by the
    // end opcode.
    const uint8_t tail[] = {0x00, 0x31, 0, 2, 0, 20, 0, 10, 0, 28, 0x00, 0xFF};
    p.insert(p.end(), std::begin(tail), std::end(tail));
    Handle h = PictureFromStored(p.data(), p.size());
    const Rect frame = R(0, 0, 40, 20);
    DrawPicture(reinterpret_cast<PicHandle>(h), &frame);
    EXPECT_EQ(QDError(), noErr);
    // The pixel keeps the high byte of each 16-bit component: 0x1234, 0x5678, 0x9ABC give 12, 56,
    // 9A.
    EXPECT_EQ(Px(5, 5), 0x12569Au);
    // The pattern repeats every 8 pixels, so h 20 falls on its column 4, an even one and red; h 21
    // is odd and blue.
    EXPECT_EQ(Px(20, 2), 0xFF0000u);                     // aligned to the port's origin
    EXPECT_EQ(Px(21, 3), 0x0000FFu);
    EXPECT_EQ(qd.thePort->pnPixPat, nullptr);            // the picture's patterns are not kept
    DisposeHandle(h);
}

TEST_F(PictureTest, TextScalesWithThePicture) {
    // The half-size target lies below the full-size one, so both playbacks can be counted in the
    // same 64 by 64 world.
    const Rect frame = R(0, 0, 64, 32), half = R(0, 32, 32, 48);
    const unsigned char s[] = "\x04Wide";
    TextFont(geneva);
    TextSize(20);
    // Measured while the port is at size 20, the size the string is recorded with.
    const int16_t width = StringWidth(s);
    PicHandle pic = OpenPicture(&frame);
    MoveTo(2, 24);
    DrawString(s);
    ClosePicture();
    DrawPicture(pic, &frame);
    const int full = CountInk(frame);
    // The text starts at h 2, so beyond 2 + width, with one column to spare, there must be no ink.
    EXPECT_EQ(CountInk(R(2 + width + 1, 0, 64, 32)), 0);
    DrawPicture(pic, &half);
    const int small = CountInk(half);
    // Halving both directions quarters the area; the wide bounds leave room for glyphs of the
    // smaller size having different shapes.
    EXPECT_GT(small, full / 8);                          // about a quarter of the ink
    EXPECT_LT(small, full / 2);
    // The start at 2 and the width are both halved, with 2 columns of slack for rounding.
    EXPECT_EQ(CountInk(R(1 + width / 2 + 2, 32, 64, 48)), 0);
    EXPECT_EQ(qd.thePort->txSize, 20);
    KillPicture(pic);
}
