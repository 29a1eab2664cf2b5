// Icons, masks, and the calls that load pictures, icons and patterns from resources.
#include <unistd.h>

#include <cstring>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/tests/QDFixture.h"
#include "toolbox/resources/Resources.h"
#include "testsupport/TempPath.h"

namespace {

void PutIcon16(std::vector<uint8_t>& b, size_t at, int v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

// A 'cicn' of 8x8 pixels at 2 bits: colour index 1 (red) inside a 4x4 mask square.
std::vector<uint8_t> MakeCicn() {
    std::vector<uint8_t> b(82, 0);
    PutIcon16(b, 4, 0x8000 | 2);                 // pixel map rowBytes
    PutIcon16(b, 10, 8);                         // bounds bottom
    PutIcon16(b, 12, 8);                         // bounds right
    PutIcon16(b, 32, 2);                         // pixelSize
    PutIcon16(b, 54, 1);                         // mask rowBytes
    PutIcon16(b, 60, 8);
    PutIcon16(b, 62, 8);
    PutIcon16(b, 68, 1);                         // bitmap rowBytes
    PutIcon16(b, 74, 8);
    PutIcon16(b, 76, 8);
    for (int y = 0; y < 8; ++y) b.push_back(y >= 2 && y < 6 ? 0x3C : 0);     // mask
    for (int y = 0; y < 8; ++y) b.push_back(0);                              // black-and-white image
    const uint8_t clut[] = {0, 0, 0, 0, 0, 0, 0, 1,                          // seed, flags, size 1 (2 entries)
                            0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,        // 0 white
                            0, 1, 0xFF, 0xFF, 0, 0, 0, 0};                   // 1 red
    b.insert(b.end(), std::begin(clut), std::end(clut));
    for (int y = 0; y < 8; ++y) {
        b.push_back(0x55);                   // every pixel index 1
        b.push_back(0x55);
    }
    return b;
}

}  // namespace

using IconTest = QDTest;

TEST_F(IconTest, PlotIconScalesTheBits) {
    std::vector<uint8_t> icon(128, 0);
    for (int y = 0; y < 32; ++y) icon[y * 4] = 0x80;   // the left column
    Handle h = HandleOf(icon);
    const Rect r = R(0, 0, 16, 16);
    PlotIcon(&r, h);
    EXPECT_EQ(CountInk(R(0, 0, 64, 64)), 16);
    EXPECT_EQ(Px(0, 15), kBlack);
    SetHandleSize(h, 100);                             // too short: refused
    const Rect r2 = R(20, 0, 52, 32);
    PlotIcon(&r2, h);
    EXPECT_EQ(CountInk(r2), 0);
    DisposeHandle(h);
}

TEST_F(IconTest, ColourIconDrawsThroughItsMask) {
    Handle data = HandleOf(MakeCicn());
    CIconHandle icon = NewCIconFromData(data);
    ASSERT_NE(icon, nullptr);
    const Rect r = R(0, 0, 8, 8);
    PlotCIcon(&r, icon);
    EXPECT_EQ(Px(2, 2), 0xFF0000u);
    EXPECT_EQ(Px(5, 5), 0xFF0000u);
    EXPECT_EQ(Px(1, 2), kWhite);
    EXPECT_EQ(CountInk(R(0, 0, 64, 64)), 16);
    // A changed colour table shows at the next drawing (the darkened highlight).
    CTabHandle table = (**icon).iconPMap.pmTable;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ((**table).ctSize, 1);
    (**table).ctTable[1].rgb.red = 0x8000;
    PlotCIcon(&r, icon);
    EXPECT_EQ(Px(3, 3), 0x800000u);
    DisposeCIcon(icon);
    // Damaged: cut short, or a colour table larger than the data.
    for (Size cut : {Size{40}, Size{100}, Size{120}}) {
        SCOPED_TRACE(cut);
        SetHandleSize(data, cut);
        EXPECT_EQ(NewCIconFromData(data), nullptr);
    }
    DisposeHandle(data);
}

TEST_F(IconTest, CalcMaskFillsWhatTheOutlineEncloses) {
    // A ring with a gap-free outline, and a stray line open to the edge.
    const uint16_t rows[8] = {0x0000, 0x3C00, 0x4200, 0x4200, 0x4200, 0x3C00, 0x0000, 0x0081};
    uint8_t src[16], dst[16];
    for (int y = 0; y < 8; ++y) {
        src[2 * y] = static_cast<uint8_t>(rows[y] >> 8);
        src[2 * y + 1] = static_cast<uint8_t>(rows[y]);
    }
    std::memset(dst, 0xAA, sizeof dst);
    CalcMask(src, dst, 2, 2, 8, 1);
    const uint16_t want[8] = {0x0000, 0x3C00, 0x7E00, 0x7E00, 0x7E00, 0x3C00, 0x0000, 0x0081};
    for (int y = 0; y < 8; ++y) {
        SCOPED_TRACE(y);
        EXPECT_EQ(dst[2 * y] << 8 | dst[2 * y + 1], want[y]);
    }
}

TEST_F(IconTest, LoadsFromResources) {
    const testsupport::TempFolder folder("qdicons");
    const std::string path = folder.Path("icons.rsr");
    ASSERT_EQ(CreateResFileAtPath(path), noErr);
    const int16_t ref = OpenResFileAtPath(path, 3);
    ASSERT_GT(ref, 0);

    // A picture: version 1, PaintRect {2,2,10,10}.
    const uint8_t v1[] = {0, 0, 0, 0, 0, 0, 0, 20, 0, 20, 0x11, 0x01, 0x31, 0, 2, 0, 2, 0, 10, 0, 10, 0xFF};
    AddResource(PictureFromStored(v1, sizeof v1), 'PICT', 128, reinterpret_cast<const unsigned char*>("\x00"));
    // A pattern list of two patterns.
    std::vector<uint8_t> pats(2 + 16, 0);
    const int16_t count = 2;
    std::memcpy(pats.data(), &count, 2);
    std::memset(&pats[10], 0x81, 8);
    AddResource(HandleOf(pats), 'PAT#', 130, reinterpret_cast<const unsigned char*>("\x00"));
    // A small icon family: a black-and-white image with its mask, and 8-bit colours.
    std::vector<uint8_t> ics(64, 0);
    for (int y = 0; y < 16; ++y) {
        ics[y * 2] = 0xFF;                             // the image: left half black
        ics[32 + y * 2] = 0xFF;                        // the mask: left half
        ics[32 + y * 2 + 1] = y < 8 ? 0xFF : 0;        // and the right half of the top rows
    }
    AddResource(HandleOf(ics), 'ics#', 140, reinterpret_cast<const unsigned char*>("\x00"));
    std::vector<uint8_t> ics8(256, 5);                 // colour 5 of the cube: 0xFFFF00
    AddResource(HandleOf(ics8), 'ics8', 140, reinterpret_cast<const unsigned char*>("\x00"));
    AddResource(HandleOf(MakeCicn()), 'cicn', 150, reinterpret_cast<const unsigned char*>("\x00"));

    PicHandle pic = GetPicture(128);
    ASSERT_NE(pic, nullptr);
    const Rect frame = R(0, 0, 20, 20);
    DrawPicture(pic, &frame);
    EXPECT_EQ(CountInk(R(0, 0, 64, 64)), 64);

    Pattern p{};
    GetIndPattern(&p, 130, 2);
    EXPECT_EQ(p.pat[0], 0x81);
    GetIndPattern(&p, 130, 3);                        // no such entry: unchanged
    EXPECT_EQ(p.pat[7], 0x81);

    const Rect all = R(0, 0, 64, 64), icon = R(20, 20, 36, 36);
    EraseRect(&all);
    EXPECT_EQ(PlotIconID(&icon, kAlignNone, kTransformNone, 140), noErr);
    EXPECT_EQ(Px(20, 30), 0xFFFF00u);                 // colour through the mask
    EXPECT_EQ(Px(30, 22), 0xFFFF00u);
    EXPECT_EQ(Px(30, 30), kWhite);                    // outside the mask
    EXPECT_EQ(PlotIconID(&icon, kAlignNone, kTransformNone, 999), resNotFound);
    EXPECT_EQ(PlotIconID(&icon, 0x10, kTransformNone, 140), paramErr);    // no such alignment
    EXPECT_EQ(PlotIconID(&icon, kAlignNone, 0x0800, 140), paramErr);      // no such label

    CIconHandle c = GetCIcon(150);
    ASSERT_NE(c, nullptr);
    DisposeCIcon(c);
    EXPECT_EQ(GetCIcon(151), nullptr);
    EXPECT_EQ(GetPicture(129), nullptr);

    CloseResFile(ref);
}
