// Bitmap files to pictures: an 8-bit file whose header gives no colour count is read
// with 256 colour-table entries and drawn back pixel for pixel; damaged headers fail
// before anything is allocated from them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "shell/pictures/PictureConversion.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// Writes the low byte first, whatever the machine's order, so the files built here are the same
// everywhere.
void Put16(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    b[at] = v & 0xFF, b[at + 1] = (v >> 8) & 0xFF;
}
void Put32(std::vector<unsigned char>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

struct Bitmap8 {
    int32_t width, height;
    std::vector<unsigned char> table;    // 256 x BGRA
    std::vector<unsigned char> index;    // top row first
    // Lays out a whole file: 14 bytes of file header, 40 of bitmap header, 1024 of colour table,
    // then the padded rows. Fields that are not set stay zero from the vector's construction.
    std::vector<unsigned char> File() const {
        // Rounds a row up to 4 bytes: a width of 13 gives 135 / 32 * 4 = 16, leaving three bytes
        // of padding at its end.
        const uint32_t rowBytes = (8 * width + 31) / 32 * 4;
        const uint32_t offset = 14 + 40 + 1024;
        std::vector<unsigned char> b(offset + rowBytes * height, 0);
        b[0] = 'B', b[1] = 'M';
        Put32(b, 2, static_cast<uint32_t>(b.size()));
        Put32(b, 10, offset);
        Put32(b, 14, 40);
        Put32(b, 18, width);
        Put32(b, 22, height);
        Put16(b, 26, 1);
        Put16(b, 28, 8);
        // compression 0, image size 0, colour count 0: all left to the reader
        std::copy(table.begin(), table.end(), b.begin() + 54);
        for (int32_t row = 0; row < height; ++row)   // bottom row first in the file
            for (int32_t x = 0; x < width; ++x)
                b[offset + (height - 1 - row) * rowBytes + x] = index[row * width + x];
        return b;
    }
};

class PictureConversion : public testing::Test {
protected:
    void SetUp() override { InitGraf(&qd.thePort); }
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::string path = temp_.Path(name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    Bitmap8 Sample() {
        Bitmap8 bmp{13, 7, std::vector<unsigned char>(1024), std::vector<unsigned char>(13 * 7)};
        // The fixed seed gives the same bitmap on every run, so a failure can be repeated.
        std::mt19937 random(8);
        for (auto& c : bmp.table) c = static_cast<unsigned char>(random());
        for (auto& i : bmp.index) i = static_cast<unsigned char>(random());
        // Index 255 needs all 256 entries. Had the missing colour count been read as a shorter
        // table, this pixel would come out in the wrong colour.
        bmp.index[0] = 255;   // the last entry of the table is used
        return bmp;
    }
    const testsupport::TempFolder temp_{"bmp"};
};

TEST_F(PictureConversion, EightBitBitmapDrawsBackPixelForPixel) {
    const Bitmap8 bmp = Sample();
    PicHandle picture = nullptr;
    int32_t size = 0;
    ASSERT_EQ(ConvertBMPFileToPict(Write("chart.bmp", bmp.File()), &picture, &size), 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(size, GetHandleSize(reinterpret_cast<Handle>(picture)));
    const Rect frame = (**picture).picFrame;
    ASSERT_EQ(frame.right - frame.left, 13);
    ASSERT_EQ(frame.bottom - frame.top, 7);
    GWorldPtr world = nullptr;
    ASSERT_EQ(NewGWorld(&world, 32, &frame, nullptr, nullptr, 0), noErr);
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(world, nullptr);
    // The new world is cleared first, so a pixel the picture fails to paint does not show leftover
    // memory.
    EraseRect(&frame);
    DrawPicture(picture, &frame);
    int wrong = 0;
    for (int16_t v = 0; v < 7; ++v)
        for (int16_t h = 0; h < 13; ++h) {
            RGBColor c;
            GetCPixel(h, v, &c);
            // The indices are kept top row first while the file holds the bottom row first, so
            // this comparison also shows that the rows were turned over.
            const unsigned char* entry = &bmp.table[4 * bmp.index[v * 13 + h]];
            // Table entries run blue, green, red. The high byte of each 16-bit component is the
            // original value, since the conversion repeats it in both halves.
            if (c.red >> 8 != entry[2] || c.green >> 8 != entry[1] || c.blue >> 8 != entry[0]) {
                // Only the first wrong pixel is described; the rest are just counted, which keeps
                // a complete mismatch from filling the log with 91 messages.
                if (wrong++ == 0) ADD_FAILURE() << h << "," << v << ": " << (c.red >> 8) << " " << (c.green >> 8) << " " << (c.blue >> 8) << " want " << int(entry[2]) << " " << int(entry[1]) << " " << int(entry[0]);
            }
        }
    EXPECT_EQ(wrong, 0);
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(world);
    KillPicture(picture);
}

TEST_F(PictureConversion, DamagedFilesFail) {
    const std::vector<unsigned char> good = Sample().File();
    // Copies the good file and changes a single field of it, so each case built this way can fail
    // only through that field. `bytes` is the field's width, 2 or 4.
    auto with = [&](size_t at, uint32_t value, int bytes) {
        std::vector<unsigned char> b = good;
        if (bytes == 2) Put16(b, at, value);
        else Put32(b, at, value);
        return b;
    };
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"not BM", with(0, 0x4141, 2)},
        {"older 12-byte header", with(14, 12, 4)},
        {"huge width", with(18, 0x7FFFFFFF, 4)},
        {"zero height", with(22, 0, 4)},
        {"more colours than bits allow", with(46, 300, 4)},
        {"compressed", with(30, 1, 4)},
        {"pixels beyond the file", with(10, 0x7FFFFFF0, 4)},
        {"truncated pixels", std::vector<unsigned char>(good.begin(), good.end() - 10)},
        {"header alone", std::vector<unsigned char>(good.begin(), good.begin() + 30)},
        {"empty", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Neither starting value is a result of failure, so the checks below prove that the call
        // cleared both. The pointer is a mere marker and is not followed.
        PicHandle picture = reinterpret_cast<PicHandle>(1);
        int32_t size = 5;
        EXPECT_EQ(ConvertBMPFileToPict(Write("bad.bmp", c.bytes), &picture, &size), 1);
        EXPECT_EQ(picture, nullptr);
        EXPECT_EQ(size, 0);
    }
    PicHandle picture = nullptr;
    int32_t size = 0;
    // A file that does not exist gives the same result as a damaged one.
    EXPECT_EQ(ConvertBMPFileToPict(temp_.Path("missing.bmp"), &picture, &size), 1);
}

TEST_F(PictureConversion, NameGetsBmpSuffixOnlyWithoutOne) {
    const std::vector<unsigned char> good = Sample().File();
    const std::string path = Write("chart.bmp", good);
    // Cuts off ".bmp". Only chart.bmp is on disk, so the stem converts only if the suffix is
    // added, and the full path only if it is not added twice.
    const std::string stem = path.substr(0, path.size() - 4);
    for (const std::string& name : {stem, path}) {
        SCOPED_TRACE(name);
        Str255 p;
        // One byte holds the length, so the path must not exceed 255 characters.
        p[0] = static_cast<unsigned char>(name.size());
        std::memcpy(p + 1, name.data(), name.size());
        PicHandle picture = nullptr;
        int32_t size = 0;
        EXPECT_EQ(ConvertBMPToPict(p, &picture, &size), 0);
        if (picture != nullptr) KillPicture(picture);
    }
}

}  // namespace
