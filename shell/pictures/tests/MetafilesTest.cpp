// Windows metafiles and pictures: a plain and an enhanced metafile drawn with libuemf's own
// record makers become pictures that draw their shapes in their colours; a picture made
// into either kind of metafile and read back draws the same pixels; a file of the
// Extensions folder is found by its name; damaged metafiles fail and touch nothing.
#include <gtest/gtest.h>

#include <uemf.h>
#include <uwmf.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "shell/pictures/Metafiles.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kGreen = 0x00FF00;

// Takes over the record, which the maker allocated, and frees it once its bytes are appended. A
// null record fails the test but returns only from this helper, so the caller goes on building.
void AddPlain(std::string& out, char* record) {
    ASSERT_NE(record, nullptr);
    out.append(record, U_wmr_size(reinterpret_cast<U_METARECORD*>(record)));
    std::free(record);
}
void AddEnhanced(std::string& out, char* record) {
    ASSERT_NE(record, nullptr);
    uint32_t size;
    // An enhanced record carries its size in bytes in its second 32-bit field, after the type, so
    // it can be measured without knowing its kind.
    std::memcpy(&size, record + 4, 4);
    out.append(record, size);
    std::free(record);
}

// 100 by 80 units at 72 units an inch: a red rectangle with a blue frame at (10, 10) to
// (60, 50), and a blue line from (70, 70) to (95, 70).
std::string PlainMetafile() {
    std::string out;
    U_PAIRF inches{100 / 72.0f, 80 / 72.0f};
    char* header = U_WMRHEADER_set(&inches, 72);
    // The maker returns the placeable header and the standard header in one block, so both are
    // appended together and freed once.
    out.append(header, U_SIZE_WMRPLACEABLE + U_SIZE_WMRHEADER);
    std::free(header);
    const int16_t box[4] = {0, 0, 100, 80};   // whole units, with the header's checksum
    std::memcpy(out.data() + 6, box, sizeof box);
    // The checksum is the exclusive or of the ten 16-bit words before it, stored at byte 20. The
    // box lies among those words, so the sum has to be taken after the box is written.
    uint16_t sum = 0;
    for (int i = 0; i < 10; ++i) sum ^= static_cast<uint16_t>(static_cast<unsigned char>(out[2 * i]) | static_cast<unsigned char>(out[2 * i + 1]) << 8);
    std::memcpy(out.data() + 20, &sum, 2);
    AddPlain(out, U_WMRCREATEPENINDIRECT_set(U_PEN_set(U_PS_SOLID, 1, U_RGB(0, 0, 255))));    // object 0
    AddPlain(out, U_WMRCREATEBRUSHINDIRECT_set(U_WLOGBRUSH_set(U_BS_SOLID, U_RGB(255, 0, 0), 0)));   // object 1
    // Objects are numbered in the order of their creation. Pen 0 and brush 1 are selected before
    // the shapes, which are drawn with whatever is current.
    AddPlain(out, U_WMRSELECTOBJECT_set(0));
    AddPlain(out, U_WMRSELECTOBJECT_set(1));
    AddPlain(out, U_WMRRECTANGLE_set(U_RECT16{10, 10, 60, 50}));
    AddPlain(out, U_WMRMOVETO_set(U_POINT16{70, 70}));
    AddPlain(out, U_WMRLINETO_set(U_POINT16{95, 70}));
    AddPlain(out, U_WMREOF_set());
    // The length is counted in 16-bit words and leaves out the 22 bytes of the placeable header.
    // It can be filled in only now that the last record is there, low word first.
    const uint32_t words = static_cast<uint32_t>((out.size() - 22) / 2);
    const uint16_t sizew[2] = {static_cast<uint16_t>(words), static_cast<uint16_t>(words >> 16)};
    std::memcpy(out.data() + 22 + 6, sizew, 4);
    // The pen and the brush; a further object created above has to be counted here too.
    const uint16_t objects = 2;
    std::memcpy(out.data() + 22 + 10, &objects, 2);
    return out;
}

// 120 by 90 device units: a green ellipse in (20, 20) to (100, 70) and nothing else.
std::string EnhancedMetafile() {
    std::string out;
    // The bounds include their last unit, so 0 to 119 and 0 to 89 make 120 by 90. The frame is in
    // hundredths of a millimetre at 72 units an inch: 120 / 72 * 2540 is 4233, and 90 / 72 * 2540
    // is 3175.
    const U_RECTL bounds{0, 0, 119, 89}, frame{0, 0, 4233, 3175};
    AddEnhanced(out, U_EMRHEADER_set(bounds, frame, nullptr, 0, nullptr, U_SIZEL{1024, 768}, U_SIZEL{361, 271}, 0));
    // Handle 1 is the first that can be used, because 0 stands for the metafile itself.
    AddEnhanced(out, U_EMRCREATEBRUSHINDIRECT_set(1, logbrush_set(U_BS_SOLID, U_RGB(0, 255, 0), 0)));
    AddEnhanced(out, U_EMRSELECTOBJECT_set(1));
    // The stock null pen leaves the ellipse without an outline, so green is its only colour.
    AddEnhanced(out, U_EMRSELECTOBJECT_set(U_NULL_PEN));
    AddEnhanced(out, U_EMRELLIPSE_set(U_RECTL{20, 20, 100, 70}));
    EMFTRACK track{};
    AddEnhanced(out, U_EMREOF_set(0, nullptr, &track));
    // The six records are the header, the brush, two selections, the ellipse and the end. The
    // totals go into the header last, at bytes 48 and 52; a record added above changes the count.
    const uint32_t bytes = static_cast<uint32_t>(out.size()), records = 6;
    std::memcpy(out.data() + 48, &bytes, 4);
    std::memcpy(out.data() + 52, &records, 4);
    return out;
}

class Metafiles : public testing::Test {
protected:
    void SetUp() override { InitGraf(&qd.thePort); }

    // The picture drawn at its own size on white; the colour at (h, v) as 0xRRGGBB.
    struct Drawn {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        // The top byte of a 32-bit pixel holds no colour and is masked off, so that it cannot
        // upset a comparison.
        uint32_t At(int h, int v) const { return pixels[static_cast<size_t>(v) * width + h] & 0xFFFFFF; }
    };
    static Drawn Draw(PicHandle picture) {
        Drawn d;
        const Rect frame = (**picture).picFrame;
        d.width = frame.right - frame.left;
        d.height = frame.bottom - frame.top;
        const Rect bounds{0, 0, static_cast<int16_t>(d.height), static_cast<int16_t>(d.width)};
        GWorldPtr world = nullptr;
        CGrafPtr port = nullptr;
        GDHandle device = nullptr;
        GetGWorld(&port, &device);
        // An EXPECT rather than an ASSERT, since gtest's ASSERT macros return without a value and
        // this function has to return one.
        EXPECT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(world, nullptr);
        // The picture paints only its shapes. The white that the tests look for around them comes
        // from this erase.
        EraseRect(&bounds);
        DrawPicture(picture, &bounds);
        PixMapHandle pm = GetGWorldPixMap(world);
        // The top bits of rowBytes are flags and not part of the length. Rows may also be longer
        // than the width, so the loop steps by this value and copies only `width` pixels of each
        // row.
        const int32_t rowBytes = (**pm).rowBytes & 0x3FFF;
        for (int v = 0; v < d.height; ++v) {
            const auto* row = reinterpret_cast<const uint32_t*>(GetPixBaseAddr(pm) + static_cast<ptrdiff_t>(v) * rowBytes);
            d.pixels.insert(d.pixels.end(), row, row + d.width);
        }
        SetGWorld(port, device);
        DisposeGWorld(world);
        return d;
    }
    static PicHandle FromMemory(const std::string& metafile, int16_t* result = nullptr) {
        PicHandle picture = nullptr;
        // Goes in as the length of the metafile and comes back as the size of the picture, which
        // is what the check below compares.
        int32_t size = static_cast<int32_t>(metafile.size());
        const int16_t r = ConvertWMFToPict(nullptr, &picture, metafile.data(), true, &size, false);
        if (result != nullptr) *result = r;
        if (r == 0) {
            EXPECT_EQ(size, GetHandleSize(reinterpret_cast<Handle>(picture)));
        }
        return picture;
    }
    static std::string Bytes(PicHandle picture) {
        const auto h = reinterpret_cast<Handle>(picture);
        // A copy of the bytes, which stays good whatever later happens to the handle.
        return std::string(*h, static_cast<size_t>(GetHandleSize(h)));
    }
    static void ExpectPlainDrawing(const Drawn& d) {
        // The size checks end this helper at once, because At() does not check its arguments and
        // would read outside the pixels of a smaller drawing.
        ASSERT_EQ(d.width, 100);
        ASSERT_EQ(d.height, 80);
        EXPECT_EQ(d.At(35, 30), kRed) << "inside the rectangle";
        // The left edge of the rectangle, where the pen one unit wide draws over the fill.
        EXPECT_EQ(d.At(10, 30), kBlue) << "its frame";
        EXPECT_EQ(d.At(80, 70), kBlue) << "the line";
        EXPECT_EQ(d.At(80, 30), kWhite);
        EXPECT_EQ(d.At(5, 5), kWhite);
    }
};

TEST_F(Metafiles, PlainAndEnhancedMetafilesDrawTheirShapes) {
    PicHandle plain = FromMemory(PlainMetafile());
    ASSERT_NE(plain, nullptr);
    ExpectPlainDrawing(Draw(plain));
    KillPicture(plain);

    PicHandle enhanced = FromMemory(EnhancedMetafile());
    ASSERT_NE(enhanced, nullptr);
    const Drawn d = Draw(enhanced);
    ASSERT_EQ(d.width, 120);
    ASSERT_EQ(d.height, 90);
    EXPECT_EQ(d.At(60, 45), kGreen) << "inside the ellipse";
    // The ellipse has its centre at (60, 45) and radii of 40 and 25. For (22, 22) the squared
    // distances are 0.90 and 0.85; their sum is above 1, so the point lies outside the curve.
    EXPECT_EQ(d.At(22, 22), kWhite) << "outside its curve, inside its box";
    EXPECT_EQ(d.At(110, 80), kWhite);
    KillPicture(enhanced);
}

TEST_F(Metafiles, APictureGoesToEitherKindAndBack) {
    PicHandle original = FromMemory(PlainMetafile());
    ASSERT_NE(original, nullptr);
    // Both kinds start from this one copy, so the second round does not build on the result of the
    // first.
    const std::string bytes = Bytes(original);
    for (MetafileKind kind : {MetafileKind::kEnhanced, MetafileKind::kPlain}) {
        SCOPED_TRACE(kind == MetafileKind::kEnhanced ? "enhanced" : "plain");
        std::string metafile;
        ASSERT_TRUE(PictureToMetafile(bytes.data(), static_cast<int32_t>(bytes.size()), kind, metafile));
        MetafileKind seen;
        ASSERT_TRUE(MetafileKindOf(metafile, &seen));
        EXPECT_EQ(seen, kind);
        // What is read back is one bitmap instead of separate shapes, yet the same points must
        // show the same colours.
        PicHandle back = FromMemory(metafile);
        ASSERT_NE(back, nullptr);
        ExpectPlainDrawing(Draw(back));
        KillPicture(back);
    }
    KillPicture(original);
}

TEST_F(Metafiles, FilesAreFoundByNameAndDamageFails) {
    testsupport::TempFolder folder("metafiles");
    std::ofstream(folder.Path("chart.wmf"), std::ios::binary) << PlainMetafile();
    const struct {
        std::string name;
        Boolean noSuffix;
        bool found;
    } cases[] = {
        {folder.Path("chart"), false, true},
        {folder.Path("chart.wmf"), true, true},
        {folder.Path("chart.wmf"), false, false},   // chart.wmf.wmf
        {folder.Path("missing"), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Str255 name;
        // The length of a Pascal string is a single byte, so the folder's path and the name
        // together must stay within 255 characters.
        name[0] = static_cast<unsigned char>(c.name.size());
        std::memcpy(name + 1, c.name.data(), c.name.size());
        PicHandle picture = nullptr;
        // A value that no conversion gives back, so a failed call that wrote to it would show.
        int32_t size = -1;
        const int16_t result = ConvertWMFToPict(name, &picture, nullptr, false, &size, c.noSuffix);
        EXPECT_EQ(result == 0, c.found) << result;
        if (c.found && picture != nullptr) {
            ExpectPlainDrawing(Draw(picture));
            KillPicture(picture);
        } else {
            EXPECT_EQ(picture, nullptr);
            EXPECT_EQ(size, -1) << "nothing is given back";
        }
    }

    // Damage: cut short, a record whose size runs past the end, and no metafile at all.
    std::string cut = PlainMetafile();
    // The last 20 bytes hold the end record, the line and part of the move before it, so the data
    // stops in the middle of a record while the header still states the full length.
    cut.resize(cut.size() - 20);
    std::string runaway = EnhancedMetafile();
    const uint32_t huge = 0x7FFFFFF0;
    uint32_t headerSize = 0;
    std::memcpy(&headerSize, runaway.data() + 4, 4);
    // The header's own size leads to the record after it, and 4 bytes further on lies that
    // record's size. The header stays intact, so the damage is met only when the records are
    // walked.
    std::memcpy(runaway.data() + headerSize + 4, &huge, 4);
    for (const std::string& bad : {cut, runaway, std::string("not a metafile at all, not even close")}) {
        // Starts as success, so the check below passes only if the conversion reports a failure
        // itself.
        int16_t result = 0;
        EXPECT_EQ(FromMemory(bad, &result), nullptr);
        EXPECT_NE(result, 0);
    }
}

}  // namespace
