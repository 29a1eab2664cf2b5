// PlotIconID's alignments and transforms, and SeedFill.
#include <unistd.h>

#include <cstring>
#include <vector>

#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/tests/QDFixture.h"
#include "toolbox/resources/Resources.h"
#include "testsupport/TempPath.h"

namespace {

// A resource file with small icon families: 200 black-and-white (left half black, all
// masked), 201 the same with 8-bit colour 5 (yellow) everywhere.
class IconPlotTest : public QDTest {
protected:
    // Builds the icon file afresh for each test. Only 201 gets an 'ics8', so 200 is drawn from its
    // black-and-white image while 201 takes its colours from the 8-bit data and its shape from the
    // 'ics#' mask.
    void SetUp() override {
        QDTest::SetUp();
        ASSERT_EQ(CreateResFileAtPath(path_), noErr);
        ref_ = OpenResFileAtPath(path_, 3);
        ASSERT_GT(ref_, 0);
        // 16 rows of 2 bytes for the image, then another 32 bytes for the mask. Setting just the
        // first byte of an image row blackens its left 8 pixels.
        std::vector<uint8_t> ics(64, 0);
        for (int y = 0; y < 16; ++y) {
            ics[y * 2] = 0xFF;
            ics[32 + y * 2] = 0xFF;
            ics[32 + y * 2 + 1] = 0xFF;
        }
        AddResource(HandleOf(ics), 'ics#', 200, reinterpret_cast<const unsigned char*>("\x00"));
        AddResource(HandleOf(ics), 'ics#', 201, reinterpret_cast<const unsigned char*>("\x00"));
        AddResource(HandleOf(std::vector<uint8_t>(256, 5)), 'ics8', 201, reinterpret_cast<const unsigned char*>("\x00"));
    }
    void TearDown() override {
        CloseResFile(ref_);
        QDTest::TearDown();
    }
    // Must stay declared before path_, whose initialiser uses it.
    const testsupport::TempFolder folder_{"qdplot"};
    const std::string path_ = folder_.Path("plot.rsr");
    int16_t ref_ = 0;
};

}  // namespace

TEST_F(IconPlotTest, AlignmentsPlaceTheIconAtItsOwnSize) {
    // A 40 x 30 rectangle at (10, 10): the 16-pixel icon's top-left corner by alignment.
    struct Case {
        IconAlignmentType align;
        int left, top;
    };
    // Centring leaves (40 - 16) / 2 = 12 columns and (30 - 16) / 2 = 7 rows, hence 22 and 17. The
    // far edges give 50 - 16 = 34 and 40 - 16 = 24. An alignment that names one side is centred in
    // the other direction.
    const Case cases[] = {
        {kAlignAbsoluteCenter, 22, 17}, {kAlignTopLeft, 10, 10},     {kAlignBottomRight, 34, 24},
        {kAlignCenterTop, 22, 10},      {kAlignCenterLeft, 10, 17},  {kAlignTop, 22, 10},
        {kAlignRight, 34, 17},          {kAlignBottomLeft, 10, 24},
    };
    const Rect r = R(10, 10, 50, 40), all = R(0, 0, 64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        EraseRect(&all);
        // Icon 201 is yellow all over, so every one of its 256 pixels counts as ink and both of
        // its corners can be probed.
        ASSERT_EQ(PlotIconID(&r, c.align, kTransformNone, 201), noErr);
        EXPECT_EQ(CountInk(all), 16 * 16);
        EXPECT_EQ(Px(c.left, c.top), 0xFFFF00u);
        EXPECT_EQ(Px(c.left + 15, c.top + 15), 0xFFFF00u);
        EXPECT_EQ(Px(c.left - 1, c.top), kWhite);
        EXPECT_EQ(Px(c.left, c.top - 1), kWhite);
    }
    // No alignment: the icon fills the rectangle.
    EraseRect(&all);
    const Rect wide = R(0, 0, 32, 16);
    ASSERT_EQ(PlotIconID(&wide, kAlignNone, kTransformNone, 201), noErr);
    EXPECT_EQ(CountInk(all), 32 * 16);
    // A rectangle smaller than the icon: the icon shrinks to the square that fits.
    EraseRect(&all);
    const Rect small = R(0, 0, 8, 20);
    ASSERT_EQ(PlotIconID(&small, kAlignTopLeft, kTransformNone, 201), noErr);
    EXPECT_EQ(CountInk(all), 8 * 8);
}

TEST_F(IconPlotTest, TransformsChangeHowTheIconLooks) {
    struct Case {
        const char* name;
        int16_t id;
        IconTransformType transform;
        uint32_t left, right;                         // pixels of the left (black) and right halves
    };
    // Selecting halves each channel: 0xFF becomes 0x7F. Disabling averages with the white
    // background: 0x00 becomes 0x80. With both, the darkening comes first: 0xFF to 0x7F to 0xBF,
    // and 0x00 to 0x80. The other order would give 0x7F7F40.
    const Case cases[] = {
        {"none", 200, kTransformNone, kBlack, kWhite},
        {"selected black and white inverts", 200, kTransformSelected, kWhite, kBlack},
        {"selected colour darkens", 201, kTransformSelected, 0x7F7F00, 0x7F7F00},
        {"disabled fades to the background", 200, kTransformDisabled, 0x808080, kWhite},
        {"label 2 tints", 200, kTransformLabel2, kBlack, 0xDD0806},
        {"selected and disabled", 201, kTransformSelectedDisabled, 0xBFBF80, 0xBFBF80},
    };
    const Rect r = R(0, 0, 16, 16), all = R(0, 0, 64, 64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EraseRect(&all);
        ASSERT_EQ(PlotIconID(&r, kAlignNone, c.transform, c.id), noErr);
        EXPECT_EQ(Px(3, 3), c.left);
        EXPECT_EQ(Px(12, 3), c.right);
    }
    // Offline and open: the mask in grey dots and in dark grey.
    for (IconTransformType t : {kTransformOffline, kTransformOpen}) {
        SCOPED_TRACE(t);
        EraseRect(&all);
        ASSERT_EQ(PlotIconID(&r, kAlignNone, t, 201), noErr);
        const int ink = CountInk(r);
        // Of the 256 masked pixels, offline inks half and open three quarters. Only the number is
        // checked, not where the dots fall.
        EXPECT_EQ(ink, t == kTransformOffline ? 128 : 192);
    }
}

// Works on plain bit buffers, so it needs neither a port nor the icon file.
TEST(SeedFill, PaintSpreadsFromTheSeedWithinTheOutline) {
    // A ring (rows 1-5, columns 2-7) and its outside; 16 pixels wide, one word.
    const uint16_t rows[8] = {0x0000, 0x3F00, 0x2100, 0x2100, 0x2100, 0x3F00, 0x0000, 0x0000};
    uint8_t src[16];
    for (int y = 0; y < 8; ++y) {
        src[2 * y] = static_cast<uint8_t>(rows[y] >> 8);
        src[2 * y + 1] = static_cast<uint8_t>(rows[y]);
    }
    struct Case {
        const char* name;
        int16_t h, v;
        uint16_t want[8];
    };
    // The outline is never part of the result. From inside, 0x1E00 is columns 3-6; from outside,
    // 0xC0FF is everything but columns 2-7. A seed on the outline or beyond the 16 columns yields
    // an empty mask.
    const Case cases[] = {
        {"inside the ring", 4, 3, {0, 0, 0x1E00, 0x1E00, 0x1E00, 0, 0, 0}},
        {"outside", 0, 0, {0xFFFF, 0xC0FF, 0xC0FF, 0xC0FF, 0xC0FF, 0xC0FF, 0xFFFF, 0xFFFF}},
        {"on the outline", 2, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"outside the image", 40, 3, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t dst[16];
        // Filled with a non-zero value so that a row SeedFill leaves unwritten shows up, even
        // where the expected result is empty.
        std::memset(dst, 0xAA, sizeof dst);
        SeedFill(src, dst, 2, 2, 8, 1, c.h, c.v);
        for (int y = 0; y < 8; ++y) EXPECT_EQ(dst[2 * y] << 8 | dst[2 * y + 1], c.want[y]) << "row " << y;
    }
}
