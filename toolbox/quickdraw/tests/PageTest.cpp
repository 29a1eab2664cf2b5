// A page of every primitive, drawn on the screen and written as a PNG into the build
// folder (quickdraw-page.png) for looking at; the test checks that each cell got ink.
#include <cstdio>

#include "toolbox/quickdraw/Screen.h"
#include "toolbox/quickdraw/tests/QDFixture.h"

namespace {

// Draws a table of named primitives on a screen port, one per cell of a grid six cells wide, then
// saves the page as a PNG. The loop hands each table entry its inset cell, counts the ink in the
// full cell and only then writes the name below. Cell turns the running index into a rectangle 90
// wide and 80 high on a pitch of 100 by 90: index 7 is column 1, row 1, so left 110, top 100. The
// port's text settings persist from entry to entry, so an entry that changes them must put them
// back.
Rect Cell(int i) {
    const int col = i % 6, row = i / 6;
    return Rect{static_cast<int16_t>(10 + row * 90), static_cast<int16_t>(10 + col * 100),
                static_cast<int16_t>(90 + row * 90), static_cast<int16_t>(100 + col * 100)};
}

}  // namespace

using PageTest = QDTest;

TEST_F(PageTest, EveryPrimitive) {
    GrafPort screenPort;
    OpenPort(&screenPort);                             // a port on the whole screen
    // Rect's order is top, left, bottom, right, so the page is 400 high and 620 wide. The 24
    // entries need four rows: the last cell ends at h 600, v 360, and its label's baseline is at
    // 369.
    const Rect page{0, 0, 400, 620};
    ClipRect(&page);
    // CountInk counts every pixel that is not white, so whatever the screen held before must go
    // first.
    EraseRect(&page);
    TextFont(geneva);
    TextSize(9);
    const RGBColor teal{0x0000, 0x8080, 0x8080}, orange{0xFFFF, 0x8000, 0x0000};
    int i = 0;
    const auto label = [&](const char* s) {
        const Rect c = Cell(i);
        unsigned char p[64];
        // A Pascal string: the count goes in byte 0 and the text starts at byte 1. snprintf
        // returns the length without its closing zero, so "FrameRect" gives a count of 9.
        p[0] = static_cast<unsigned char>(std::snprintf(reinterpret_cast<char*>(p + 1), 60, "%s", s));
        MoveTo(c.left, static_cast<int16_t>(c.bottom + 9));
        ForeColor(blackColor);
        DrawString(p);
    };
    // Reads the shared index at the time of the call and leaves 6 pixels free on each side, so a
    // primitive gets 78 by 68.
    const auto inner = [&] {
        Rect c = Cell(i);
        InsetRect(&c, 6, 6);
        return c;
    };
    struct Item {
        const char* name;
        std::function<void(const Rect&)> draw;
    };
    const std::vector<Item> items = {
        {"FrameRect", [](const Rect& r) { FrameRect(&r); }},
        {"PaintRect", [&](const Rect& r) { RGBForeColor(&teal); PaintRect(&r); }},
        {"FillRect gray", [](const Rect& r) { FillRect(&r, &qd.gray); }},
        {"InvertRect", [](const Rect& r) { FillRect(&r, &qd.ltGray); Rect h = r; InsetRect(&h, 10, 10); InvertRect(&h); }},
        {"EraseRect", [](const Rect& r) { PaintRect(&r); Rect h = r; InsetRect(&h, 12, 12); EraseRect(&h); }},
        {"thick frame", [](const Rect& r) { PenSize(5, 3); FrameRect(&r); PenNormal(); }},
        {"FrameRoundRect", [](const Rect& r) { PenSize(2, 2); FrameRoundRect(&r, 24, 16); PenNormal(); }},
        {"PaintRoundRect", [&](const Rect& r) { RGBForeColor(&orange); PaintRoundRect(&r, 30, 30); }},
        {"FrameOval", [](const Rect& r) { FrameOval(&r); }},
        {"PaintOval red", [](const Rect& r) { ForeColor(redColor); PaintOval(&r); }},
        {"FillOval dkGray", [](const Rect& r) { FillOval(&r, &qd.dkGray); }},
        {"Frame/PaintArc", [](const Rect& r) { ForeColor(blueColor); PaintArc(&r, 30, 120); ForeColor(blackColor); PenSize(2, 2); FrameArc(&r, 200, 100); PenNormal(); }},
        {"lines", [](const Rect& r) {
             for (int k = 0; k <= 8; ++k) {
                 // LineTo moves the pen, so each line of the fan has to start again from the
                 // corner. The end points divide the bottom edge in eighths: for a width of 78, k
                 // = 3 lands at 29.
                 MoveTo(r.left, r.top);
                 LineTo(static_cast<int16_t>(r.left + k * (r.right - r.left) / 8), r.bottom);
             }
         }},
        {"thick lines", [](const Rect& r) { PenSize(4, 2); MoveTo(r.left, r.bottom); LineTo(r.right - 4, r.top); PenSize(1, 6); LineTo(r.left + 10, r.top + 20); PenNormal(); }},
        {"Frame/PaintPoly", [](const Rect& r) {
             // From here to ClosePoly the lines are collected as an outline instead of being
             // drawn. The path crosses itself like a star and returns to its starting point.
             PolyHandle p = OpenPoly();
             MoveTo((r.left + r.right) / 2, r.top);
             LineTo(r.right, r.bottom);
             LineTo(r.left, (r.top + r.bottom) / 2);
             LineTo(r.right, (r.top + r.bottom) / 2);
             LineTo(r.left, r.bottom);
             LineTo((r.left + r.right) / 2, r.top);
             ClosePoly();
             ForeColor(greenColor);
             PaintPoly(p);
             ForeColor(blackColor);
             FramePoly(p);
             KillPoly(p);
         }},
        {"Paint/FrameRgn", [](const Rect& r) {
             RgnHandle a = NewRgn(), b = NewRgn();
             RectRgn(a, &r);
             Rect h = r;
             InsetRect(&h, 15, 15);
             // The hole is off centre: in a 78 by 68 cell it leaves margins of 25 left, 5 right,
             // 20 top and 10 bottom.
             OffsetRect(&h, 10, 5);
             RectRgn(b, &h);
             // The destination is also the first operand, so the frame with the hole replaces the
             // plain rectangle.
             DiffRgn(a, b, a);
             ForeColor(magentaColor);
             PaintRgn(a);
             ForeColor(blackColor);
             PenSize(2, 2);
             FrameRgn(a);
             PenNormal();
             DisposeRgn(a);
             DisposeRgn(b);
         }},
        {"patXor twice", [](const Rect& r) {
             PaintOval(&r);
             PenMode(patXor);
             Rect h = r;
             InsetRect(&h, 0, 20);
             PaintRect(&h);
             InsetRect(&h, 20, 0);
             // Painting the same rectangle twice with exclusive or cancels out, so only the wide
             // band painted before it shows as inverted.
             PaintRect(&h);
             PaintRect(&h);
             PenNormal();
         }},
        {"clip to region", [](const Rect& r) {
             RgnHandle save = NewRgn(), c = NewRgn();
             // The old clip is kept because the loop does not reset it; without the SetClip(save)
             // below, later cells would be clipped to this oval.
             GetClip(save);
             OpenRgn();
             FrameOval(&r);
             CloseRgn(c);
             SetClip(c);
             FillRect(&r, &qd.gray);
             SetClip(save);
             DisposeRgn(c);
             DisposeRgn(save);
         }},
        {"text faces", [](const Rect& r) {
             const Style faces[] = {normal, bold, italic, underline, outline, shadow};
             for (int k = 0; k < 6; ++k) {
                 TextFace(faces[k]);
                 // Baselines step by 12 from 11 to 71. With the 6 pixel inset the last one is at
                 // 77 of the cell's 80 rows.
                 MoveTo(r.left, static_cast<int16_t>(r.top + 11 + k * 12));
                 DrawString(reinterpret_cast<const unsigned char*>("\x08Geneva 9"));
             }
             // The label is drawn next with the port's current face, and the loop resets only pen
             // and colour.
             TextFace(normal);
         }},
        {"fonts", [](const Rect& r) {
             const int16_t fonts[] = {systemFont, times, courier, monaco};
             for (int k = 0; k < 4; ++k) {
                 TextFont(fonts[k]);
                 TextSize(12);
                 MoveTo(r.left, static_cast<int16_t>(r.top + 14 + k * 17));
                 // The literal is split because a hex escape takes in every hex digit that
                 // follows: unsplit, \x07 would swallow "Caf" and \xDB the "1".
                 DrawString(reinterpret_cast<const unsigned char*>("\x07" "Caf\x8E \xDB" "1"));
             }
             TextFont(geneva);
             TextSize(9);
         }},
        {"CopyBits scaled", [](const Rect& r) {
             uint8_t bits[8] = {0x3C, 0x42, 0xA5, 0x81, 0xA5, 0x99, 0x42, 0x3C};
             const BitMap smile{reinterpret_cast<Ptr>(bits), 1, Rect{0, 0, 8, 8}};
             const Rect src{0, 0, 8, 8};
             // Eight source pixels become 64 in each direction, so each bit turns into an 8 by 8
             // block.
             Rect d{r.top, r.left, static_cast<int16_t>(r.top + 64), static_cast<int16_t>(r.left + 64)};
             ForeColor(blueColor);
             CopyBits(&smile, &qd.thePort->portBits, &src, &d, srcCopy, nullptr);
             ForeColor(blackColor);
         }},
        {"picture half size", [](const Rect& r) {
             const Rect frame{0, 0, 80, 80};
             PicHandle pic = OpenPicture(&frame);
             PaintOval(&frame);
             const Rect in{20, 20, 60, 60};
             EraseRect(&in);
             FrameRect(&in);
             ClosePicture();
             // An 80 by 80 frame played into 40 by 40 halves everything: the hole from 20 to 60
             // comes out from 10 to 30.
             Rect d{r.top, r.left, static_cast<int16_t>(r.top + 40), static_cast<int16_t>(r.left + 40)};
             DrawPicture(pic, &d);
             OffsetRect(&d, 40, 20);
             DrawPicture(pic, &d);
             KillPicture(pic);
         }},
        {"ScrollRect", [](const Rect& r) {
             FillRect(&r, &qd.ltGray);
             Rect d = r;
             InsetRect(&d, 20, 20);
             PaintOval(&d);
             // Receives the area uncovered by the scroll. ScrollRect needs a region for it, though
             // nothing here reads it.
             RgnHandle u = NewRgn();
             ScrollRect(&r, 12, 8, u);
             DisposeRgn(u);
         }},
        {"RGB colours", [](const Rect& r) {
             for (int k = 0; k < 8; ++k) {
                 // Hue runs round the full 16-bit range, so eight steps are 8192 apart; the last,
                 // 57344, still fits.
                 HSVColor hsv{static_cast<uint16_t>(k * 8192), 0xFFFF, 0xFFFF};
                 RGBColor c;
                 HSV2RGB(&hsv, &c);
                 RGBForeColor(&c);
                 Rect s{r.top, static_cast<int16_t>(r.left + k * 11), r.bottom, static_cast<int16_t>(r.left + k * 11 + 11)};
                 PaintRect(&s);
             }
         }},
    };
    for (const Item& it : items) {
        SCOPED_TRACE(it.name);
        const Rect r = inner();
        // Entries may leave pen or colour changed, as the teal PaintRect does, so each one starts
        // from a known state.
        PenNormal();
        ForeColor(blackColor);
        it.draw(r);
        ForeColor(blackColor);
        // Must come before the label, or the label's own ink could stand in for a primitive that
        // drew nothing.
        EXPECT_GT(CountInk(Cell(i)), 0);
        label(it.name);
        ++i;
    }
    const std::string path = BuildPath("quickdraw-page.png");
    EXPECT_EQ(WriteBitMapPNG(&qd.screenBits, &page, path.c_str()), noErr);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    EXPECT_EQ(sig[1], 'P');
    EXPECT_EQ(sig[2], 'N');
    ClosePort(&screenPort);
    // The screen port is a local variable, so the fixture's world has to be current again before
    // the test returns.
    SetGWorld(world_, nullptr);
}
