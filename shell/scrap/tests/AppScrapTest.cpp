// shell/scrap/tests/AppScrapTest.cpp
#include <gtest/gtest.h>

#include "shell/scrap/ClipboardPictures.h"
#include "shell/scrap/tests/ScrapFixture.h"

namespace {

std::string AppScrapScrapItem(ResType type) {
    Handle h = NewHandle(0);
    const int32_t length = GetScrap(h, type, nullptr);
    std::string bytes = length >= 0 ? std::string(*h, static_cast<size_t>(length)) : std::string("<none>");
    DisposeHandle(h);
    return bytes;
}

TEST_F(ScrapBridgeTest, PrivateItemsTravelByteForByteUnderTheirOwnFormats) {
    const std::string worksheet("\x00\x01\xFF\r\n private", 12);
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // string at once. The zero, the 0xFF and the line end show that nothing is converted on the
    // way.
    ASSERT_EQ(PutScrap(static_cast<int32_t>(worksheet.size()), 'KV3B', worksheet.data()), noErr);
    ASSERT_EQ(PutScrap(4, 'MOBJ', "draw"), noErr);
    ASSERT_EQ(PutScrap(2, 'KV2B', "no"), noErr);   // the older private scrap stays inside
    // The whole list is compared, so a format for 'KV2B' or any other extra one would fail here
    // too.
    EXPECT_EQ(clipboard_.Formats(), (std::vector<std::string>{CF_KORVAN3SCRAP, CF_MOBJ}));

    // Another copy of the program put the same items: they come back as scrap entries.
    host::ClipboardItems items{{CF_KORVAN3SCRAP, worksheet}, {CF_MACSTYL, "runs"}};
    // This replaces all the clipboard held, so the 'MOBJ' put above must be gone afterwards as
    // well.
    clipboard_.PutFromOutside(items);
    EXPECT_EQ(AppScrapScrapItem('KV3B'), worksheet);
    EXPECT_EQ(AppScrapScrapItem('styl'), "runs");
    EXPECT_EQ(AppScrapScrapItem('MOBJ'), "<none>");
    EXPECT_EQ(AppScrapScrapItem('KV2B'), "<none>");

    int32_t value = 0;
    // A failed get returns false and leaves the error code in `value`; a successful one leaves the
    // item's length there, even with no handle to fill.
    EXPECT_FALSE(myAppScrap(kScrapGet, 'MOBJ', &value, nullptr, nullptr));
    EXPECT_EQ(value, noTypeErr);
    EXPECT_TRUE(myAppScrap(kScrapGet, 'KV3B', &value, nullptr, nullptr));
    EXPECT_EQ(value, static_cast<int32_t>(worksheet.size()));
    // For a put, `value` carries the length in. The refusal of 'KV2B' matches its absence from the
    // formats above.
    value = 2;
    EXPECT_FALSE(myAppScrap(kScrapPut, 'KV2B', &value, "no", nullptr));
}

TEST_F(ScrapBridgeTest, TextCrossesWithItsLineEndsConverted) {
    ASSERT_EQ(PutScrap(4, 'TEXT', "a\rb\r"), noErr);
    std::string out;
    ASSERT_TRUE(clipboard_.Get(host::kTextFormat, out));
    EXPECT_EQ(out, "a\r\nb\r\n");

    clipboard_.PutFromOutside({{host::kTextFormat, "a\r\nb\r\n"}});
    EXPECT_EQ(AppScrapScrapItem('TEXT'), "a\rb\r");
    EXPECT_EQ(AppScrapScrapItem('KV3B'), "<none>");
}

TEST_F(ScrapBridgeTest, APictureEmptiesTheClipboardAndGoesAsItselfAndAsPng) {
    // The text is put first only so that there is something for the picture to drive out.
    ASSERT_EQ(PutScrap(1, 'TEXT', "t"), noErr);
    const std::string picture = BarsPicture();
    ASSERT_EQ(PutScrap(static_cast<int32_t>(picture.size()), 'PICT', picture.data()), noErr);
    EXPECT_FALSE(clipboard_.Has(host::kTextFormat));
    std::string stored, png;
    ASSERT_TRUE(clipboard_.Get(CF_MacPICT, stored));
    EXPECT_EQ(stored, picture);
    ASSERT_TRUE(clipboard_.Get(host::kPngFormat, png));
    // The first byte of a PNG image is 0x89; the letters follow it.
    EXPECT_EQ(png.substr(1, 3), "PNG");

    // An image another program put (the PNG alone) pastes as a picture of the same pixels.
    clipboard_.PutFromOutside({{host::kPngFormat, png}});
    const std::string pasted = AppScrapScrapItem('PICT');
    ASSERT_NE(pasted, "<none>");
    const Rect frame = reinterpret_cast<const Picture*>(pasted.data())->picFrame;
    EXPECT_EQ(frame.right - frame.left, 20);
    EXPECT_EQ(frame.bottom - frame.top, 10);
    // The bars cover columns 0 to 4 and 15 to 19, so 2 is black, 10 lies between them and 17 is
    // red. Column 25 is beyond the 20-wide frame and shows the port's own white.
    EXPECT_EQ(DrawnPixel(pasted, 2, 5), 0x000000u);
    EXPECT_EQ(DrawnPixel(pasted, 10, 5), 0xFFFFFFu);
    EXPECT_EQ(DrawnPixel(pasted, 17, 5), 0xFF0000u);
    EXPECT_EQ(DrawnPixel(pasted, 25, 5), 0xFFFFFFu);   // outside the frame
}

// A picture also goes out as both kinds of metafile; a clipboard that holds only a
// metafile pastes as a picture of the same pixels, and one whose metafile is damaged
// pastes nothing.
TEST_F(ScrapBridgeTest, PicturesCrossAsMetafilesToo) {
    const std::string picture = BarsPicture();
    ASSERT_EQ(PutScrap(static_cast<int32_t>(picture.size()), 'PICT', picture.data()), noErr);
    for (const char* format : {"image/x-emf", "image/x-wmf"}) {
        SCOPED_TRACE(format);
        std::string metafile;
        ASSERT_TRUE(clipboard_.Get(format, metafile));
        // The clipboard now holds this one format alone, so the picture below can come from
        // nothing but the metafile.
        clipboard_.PutFromOutside({{format, metafile}});
        const std::string pasted = AppScrapScrapItem('PICT');
        ASSERT_NE(pasted, "<none>");
        const Rect frame = reinterpret_cast<const Picture*>(pasted.data())->picFrame;
        EXPECT_EQ(frame.right - frame.left, 20);
        EXPECT_EQ(frame.bottom - frame.top, 10);
        EXPECT_EQ(DrawnPixel(pasted, 2, 5), 0x000000u);
        EXPECT_EQ(DrawnPixel(pasted, 10, 5), 0xFFFFFFu);
        EXPECT_EQ(DrawnPixel(pasted, 17, 5), 0xFF0000u);
        // Put back for the next kind.
        ASSERT_EQ(PutScrap(static_cast<int32_t>(picture.size()), 'PICT', picture.data()), noErr);
    }
    clipboard_.PutFromOutside({{"image/emf", std::string(200, '\x01')}});
    EXPECT_EQ(AppScrapScrapItem('PICT'), "<none>");
}

TEST_F(ScrapBridgeTest, DataThatIsNoImageIsNoPicture) {
    // The eight signature bytes are right, so a check of the signature alone would let this
    // through; the chunks after it are what is missing.
    clipboard_.PutFromOutside({{host::kPngFormat, "\x89PNG\r\n\x1A\n truncated"}});
    EXPECT_EQ(AppScrapScrapItem('PICT'), "<none>");
    EXPECT_EQ(PngToPicture("not an image"), nullptr);
    std::string png;
    // Five bytes cannot even hold the size word and the frame, which take ten.
    EXPECT_FALSE(PictureToPng("short", 5, png));
}

}  // namespace
