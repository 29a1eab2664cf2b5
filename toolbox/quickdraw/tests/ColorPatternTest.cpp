// Colour patterns (PixPat, 'ppat', the FillC* calls), the hilite mode and CopyDeepMask.
#include <unistd.h>

#include <cstring>
#include <vector>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/tests/QDFixture.h"
#include "toolbox/resources/Resources.h"
#include "testsupport/TempPath.h"

namespace {

void PutPattern16(std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    PutPattern16(b, at, static_cast<int>(v >> 16));
    PutPattern16(b, at + 2, static_cast<int>(v & 0xFFFF));
}

// A stored 'ppat': 8 x 8 at 2 bits, columns 0-3 colour 1 (red), 4-7 colour 2 (blue).
std::vector<uint8_t> MakePpat() {
    std::vector<uint8_t> b(28 + 50 + 16 + 8 + 3 * 8, 0);
    PutPattern16(b, 0, 1);                                   // patType: colour
    Put32(b, 2, 28);                                  // patMap
    Put32(b, 6, 28 + 50);                             // patData
    std::memset(&b[20], 0xF0, 8);                     // pat1Data
    PutPattern16(b, 28 + 4, 0x8000 | 2);                     // rowBytes
    PutPattern16(b, 28 + 10, 8);                             // bounds bottom
    PutPattern16(b, 28 + 12, 8);                             // bounds right
    PutPattern16(b, 28 + 32, 2);                             // pixelSize
    Put32(b, 28 + 42, 28 + 50 + 16);                  // pmTable
    for (int y = 0; y < 8; ++y) {
        b[78 + y * 2] = 0x55;                         // 01 01 01 01
        b[78 + y * 2 + 1] = 0xAA;                     // 10 10 10 10
    }
    const size_t t = 94;
    PutPattern16(b, t + 6, 2);                               // ctSize: three entries
    const uint16_t colours[3][3] = {{0xFFFF, 0xFFFF, 0xFFFF}, {0xFFFF, 0, 0}, {0, 0, 0xFFFF}};
    for (int i = 0; i < 3; ++i) {
        PutPattern16(b, t + 8 + i * 8, i);
        for (int c = 0; c < 3; ++c) PutPattern16(b, t + 10 + i * 8 + c * 2, colours[i][c]);
    }
    return b;
}

// A 2 x 2 colour pattern: red, green / blue, black.
PixPatHandle Checker() {
    PixPatHandle pp = NewPixPat();
    const uint32_t pixels[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0x000000};
    SetHandleSize((**pp).patData, sizeof pixels);
    std::memcpy(*(**pp).patData, pixels, sizeof pixels);
    (**(**pp).patMap).bounds = R(0, 0, 2, 2);
    return pp;
}

}  // namespace

using ColorPatternTest = QDTest;

TEST_F(ColorPatternTest, FillCallsPaintThePatternsColoursAlignedToTheOrigin) {
    PixPatHandle pp = Checker();
    struct Case {
        const char* name;
        void (*fill)(PixPatHandle);
        Point inside;                                 // v, h
    };
    const Case cases[] = {
        {"rect", [](PixPatHandle p) { const Rect r = R(10, 10, 20, 20); FillCRect(&r, p); }, {12, 12}},
        {"oval", [](PixPatHandle p) { const Rect r = R(10, 10, 20, 20); FillCOval(&r, p); }, {14, 14}},
        {"round rect", [](PixPatHandle p) { const Rect r = R(10, 10, 20, 20); FillCRoundRect(&r, 4, 4, p); }, {14, 14}},
        {"arc", [](PixPatHandle p) { const Rect r = R(10, 10, 20, 20); FillCArc(&r, 90, 180, p); }, {16, 16}},
        {"region", [](PixPatHandle p) {
             RgnHandle rgn = NewRgn();
             SetRectRgn(rgn, 10, 10, 20, 20);
             FillCRgn(rgn, p);
             DisposeRgn(rgn);
         }, {12, 12}},
    };
    const Rect all = R(0, 0, 64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EraseRect(&all);
        c.fill(pp);
        const int v = c.inside.v, h = c.inside.h;       // both even: the pattern's first pixel
        EXPECT_EQ(Px(h, v), 0xFF0000u);
        EXPECT_EQ(Px(h + 1, v), 0x00FF00u);
        EXPECT_EQ(Px(h, v + 1), 0x0000FFu);
        EXPECT_EQ(Px(h + 1, v + 1), kBlack);
        EXPECT_EQ(Px(5, 5), kWhite);
    }
    // The fill pattern is the call's alone: FillRect afterwards is classic again.
    EraseRect(&all);
    const Rect r = R(0, 0, 4, 4);
    FillRect(&r, &qd.black);
    EXPECT_EQ(Px(1, 1), kBlack);
    DisposePixPat(pp);
}

TEST_F(ColorPatternTest, PenAndBackgroundPatterns) {
    PixPatHandle pp = Checker();
    PenPixPat(pp);
    const Rect r = R(0, 0, 4, 4);
    PaintRect(&r);
    EXPECT_EQ(Px(1, 0), 0x00FF00u);
    PenMode(patOr);                                   // the or mode paints only what is not white
    const Rect r2 = R(20, 20, 24, 24);
    PaintRect(&r2);
    EXPECT_EQ(Px(21, 21), kBlack);
    PenPat(&qd.black);                                // back to the classic pattern
    PenMode(patCopy);
    const Rect r3 = R(30, 30, 32, 32);
    PaintRect(&r3);
    EXPECT_EQ(Px(30, 30), kBlack);

    BackPixPat(pp);
    EraseRect(&r);
    EXPECT_EQ(Px(0, 1), 0x0000FFu);
    BackPat(&qd.white);
    EraseRect(&r);
    EXPECT_EQ(Px(0, 1), kWhite);

    // MakeRGBPat paints one colour; CopyPixPat copies the image, not the handles.
    PixPatHandle one = NewPixPat(), copy = NewPixPat();
    const RGBColor teal{0, 0x8080, 0x8080};
    MakeRGBPat(one, &teal);
    CopyPixPat(one, copy);
    DisposePixPat(one);
    FillCRect(&r, copy);
    EXPECT_EQ(Px(3, 3), 0x008080u);
    DisposePixPat(copy);
    DisposePixPat(pp);
}

TEST_F(ColorPatternTest, ReadsPpatResourcesAndRefusesDamagedOnes) {
    const testsupport::TempFolder folder("qdppat");
    const std::string path = folder.Path("ppat.rsr");
    ASSERT_EQ(CreateResFileAtPath(path), noErr);
    const int16_t ref = OpenResFileAtPath(path, 3);
    ASSERT_GT(ref, 0);
    const std::vector<uint8_t> good = MakePpat();
    struct Case {
        int16_t id;
        size_t cut;                                   // bytes kept
        int at;                                       // a field spoilt (offset, -1 none)
        int value;
        bool loads;
    };
    const Case cases[] = {
        {128, good.size(), -1, 0, true},
        {129, 60, -1, 0, false},                      // cut inside the pixel map
        {130, 100, -1, 0, false},                     // cut inside the colour table
        {131, good.size(), 28 + 42 + 2, 0x7000, false},   // colour table beyond the end
        {132, good.size(), 6 + 2, 0x7FF0, false},     // pixel data beyond the end
        {133, good.size(), 28 + 12, 4000, false},     // too wide
        {134, good.size(), 28 + 32, 3, false},        // no such depth
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b(good.begin(), good.begin() + static_cast<long>(c.cut));
        if (c.at >= 0) PutPattern16(b, static_cast<size_t>(c.at), c.value);
        Handle h = NewHandle(static_cast<Size>(b.size()));
        std::memcpy(*h, b.data(), b.size());
        AddResource(h, 'ppat', c.id, reinterpret_cast<const unsigned char*>("\x00"));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        PixPatHandle pp = GetPixPat(c.id);
        EXPECT_EQ(pp != nullptr, c.loads);
        if (pp == nullptr) continue;
        const Rect r = R(0, 0, 16, 8);
        FillCRect(&r, pp);
        EXPECT_EQ(Px(0, 0), 0xFF0000u);
        EXPECT_EQ(Px(5, 3), 0x0000FFu);
        EXPECT_EQ(Px(9, 7), 0xFF0000u);               // repeats every 8 pixels
        EXPECT_EQ((**pp).pat1Data.pat[0], 0xF0);
        DisposePixPat(pp);
    }
    EXPECT_EQ(GetPixPat(200), nullptr);
    // Cut anywhere, the resource is refused: every part is needed.
    Handle stored = GetResource('ppat', 128);
    ASSERT_NE(stored, nullptr);
    for (size_t n = 0; n < good.size(); ++n) {
        SetHandleSize(stored, static_cast<Size>(n));
        EXPECT_EQ(GetPixPat(128), nullptr) << "cut at " << n;
    }
    CloseResFile(ref);
}

TEST_F(ColorPatternTest, HiliteSwapsBackgroundAndHighlightOnce) {
    const RGBColor yellow{0xFFFF, 0xFFFF, 0}, red{0xFFFF, 0, 0};
    HiliteColor(&yellow);
    RGBColor got{};
    GetHiliteColor(&got);
    EXPECT_EQ(got.blue, 0);
    const Rect all = R(0, 0, 64, 64), mark = R(0, 0, 2, 2), box = R(0, 0, 8, 8);
    RGBForeColor(&red);
    PaintRect(&mark);                                 // red stays red; white turns yellow
    ForeColor(blackColor);
    LMSetHiliteMode(static_cast<UInt8>(LMGetHiliteMode() & ~(1 << hiliteBit)));
    InvertRect(&box);
    EXPECT_EQ(Px(0, 0), 0xFF0000u);
    EXPECT_EQ(Px(5, 5), 0xFFFF00u);
    EXPECT_EQ(Px(9, 9), kWhite);
    EXPECT_NE(LMGetHiliteMode() & (1 << hiliteBit), 0);   // set again after one drawing
    InvertRect(&box);                                 // a plain invert now
    EXPECT_EQ(Px(5, 5), 0x0000FFu);
    EraseRect(&all);

    // The hilite transfer mode directly, and twice restoring.
    PenMode(hilite);
    PaintRect(&box);
    EXPECT_EQ(Px(3, 3), 0xFFFF00u);
    PaintRect(&box);
    EXPECT_EQ(Px(3, 3), kWhite);
    PenNormal();
    // An XOR copy under the hilite bit highlights too.
    LMSetHiliteMode(static_cast<UInt8>(LMGetHiliteMode() & ~(1 << hiliteBit)));
    PaintRect(&mark);
    const Rect src = R(0, 0, 2, 2), dst = R(10, 10, 12, 12);
    LMSetHiliteMode(static_cast<UInt8>(LMGetHiliteMode() & ~(1 << hiliteBit)));
    CopyBits(&qd.thePort->portBits, &qd.thePort->portBits, &src, &dst, srcXor, nullptr);
    EXPECT_EQ(Px(10, 10), 0xFFFF00u);
    LMSetHiliteMode(0xFF);
    const RGBColor blue{0, 0, 0xFFFF};
    HiliteColor(&blue);
}

TEST_F(ColorPatternTest, CopyDeepMaskBlendsByGreyAndSelectsByBits) {
    GWorldPtr maskWorld = nullptr;
    const Rect b = R(0, 0, 4, 1);
    ASSERT_EQ(NewGWorld(&maskWorld, 32, &b, nullptr, nullptr, 0), noErr);
    auto* m = reinterpret_cast<uint32_t*>(GetPixBaseAddr(GetGWorldPixMap(maskWorld)));
    m[0] = 0x000000;                                  // source whole
    m[1] = 0x808080;                                  // half and half
    m[2] = 0xFFFFFF;                                  // destination kept
    m[3] = 0x000000;
    const Rect red = R(0, 10, 4, 11);
    const RGBColor rc{0xFFFF, 0, 0};
    RGBForeColor(&rc);
    PaintRect(&red);
    ForeColor(blackColor);
    const Rect from = R(0, 10, 4, 11), to = R(0, 0, 4, 1);
    RgnHandle clip = NewRgn();
    SetRectRgn(clip, 0, 0, 3, 1);                     // the last pixel is outside the mask region
    CopyDeepMask(&qd.thePort->portBits, reinterpret_cast<const BitMap*>(*GetGWorldPixMap(maskWorld)),
                 &qd.thePort->portBits, &from, &b, &to, srcCopy, clip);
    EXPECT_EQ(Px(0, 0), 0xFF0000u);
    EXPECT_EQ(Px(1, 0), 0xFF8080u);                 // 255 x 128/255 of white kept
    EXPECT_EQ(Px(2, 0), kWhite);
    EXPECT_EQ(Px(3, 0), kWhite);
    DisposeRgn(clip);
    DisposeGWorld(maskWorld);
}

TEST_F(ColorPatternTest, PicturesRecordColourPatternsAndPlayThemBackInColour) {
    // An 8 x 8 pattern (rows packed when stored) and a 2 x 2 one (stored unpacked).
    PixPatHandle small = Checker(), large = NewPixPat();
    auto* px = reinterpret_cast<uint32_t*>(*(**large).patData);
    for (int i = 0; i < 64; ++i) px[i] = static_cast<uint32_t>(i * 0x030201);
    const Rect frame = R(0, 0, 32, 16);
    PicHandle pic = OpenPicture(&frame);
    const Rect a = R(0, 0, 16, 16), b = R(16, 0, 32, 8);
    FillCRect(&a, large);
    PenPixPat(small);
    PaintRect(&b);
    PenNormal();
    const Rect c = R(16, 8, 32, 16);
    PaintRect(&c);
    ClosePicture();
    ASSERT_EQ(QDError(), noErr);
    const Rect all = R(0, 0, 64, 64);
    EraseRect(&all);
    const Rect there = R(0, 32, 32, 48);                // the same size, 32 pixels lower
    DrawPicture(pic, &there);
    ASSERT_EQ(QDError(), noErr);
    EXPECT_EQ(Px(3, 32 + 5), 5u * 8 * 0x030201 + 3 * 0x030201);
    EXPECT_EQ(Px(16, 32), 0xFF0000u);
    EXPECT_EQ(Px(17, 33), kBlack);
    EXPECT_EQ(Px(16, 33), 0x0000FFu);
    EXPECT_EQ(Px(20, 32 + 12), kBlack);                 // the classic pen again
    // Cut anywhere, the picture stops cleanly.
    const Size size = GetHandleSize(reinterpret_cast<Handle>(pic));
    for (Size n = 0; n < size; ++n) {
        Handle h = NewHandle(n);
        if (n > 0) std::memcpy(*h, *pic, static_cast<size_t>(n));
        DrawPicture(reinterpret_cast<PicHandle>(h), &there);
        ASSERT_EQ(QDError(), paramErr) << "cut at " << n;
        DisposeHandle(h);
    }
    EXPECT_EQ(qd.thePort->fillPixPat, nullptr);
    KillPicture(pic);
    DisposePixPat(small);
    DisposePixPat(large);
}
