// toolbox/resources/tests/DamagedFileTest.cpp
// Damaged variants of one small valid file: each fails to open, or fails to give the
// damaged resource, with the Resource Manager's error, and nothing is read out of bounds.
#include <functional>

#include "toolbox/resources/tests/ResourceTestFiles.h"

namespace {

// One small file is written through the Resource Manager, read back as bytes and damaged in one
// place per table row. The big-endian helpers read the map offset and patch header, map and data
// fields in a copy. Each copy is then written to disk and opened, and the row says whether opening
// fails or just the fetch of one resource. The offsets in the rows depend on the exact size and
// order of the two resources added first.
uint32_t Get32(const std::vector<uint8_t>& v, size_t at) {
    return uint32_t{v[at]} << 24 | uint32_t{v[at + 1]} << 16 | uint32_t{v[at + 2]} << 8 | v[at + 3];
}
void Set16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
    v[at] = static_cast<uint8_t>(x >> 8);
    v[at + 1] = static_cast<uint8_t>(x);
}
// The high half goes first, so 0xFFFFFF00 is stored as FF FF FF 00.
void Set32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    Set16(v, at, static_cast<uint16_t>(x >> 16));
    Set16(v, at + 2, static_cast<uint16_t>(x));
}

// kOpen expects no reference number at all; kGet expects the file to open and only 'TEXT' 128 to
// fail.
enum class Fails { kOpen, kGet };

struct Damage {
    const char* what;
    // Gets a copy of the valid bytes and the map's offset in it, so map fields are addressed as
    // map + n.
    std::function<void(std::vector<uint8_t>&, size_t map)> apply;
    Fails fails;
    OSErr error;
};

}  // namespace

TEST_F(ResourceFilesTest, DamagedFilesFailWithTheResourceManagersError) {
    SetResByteSwapping(kFalse);
    int16_t refNum = Create("valid.rsrc");
    Add('TEXT', 128, {1, 2, 3, 4}, "Name");
    Add('DATA', 1, {5});
    CloseResFile(refNum);
    const std::vector<uint8_t> valid = ReadBytes(PathOf("valid.rsrc"));
    // The header holds data offset, map offset, data length and map length, four bytes each. The
    // data takes 4 + 4 and 4 + 1 bytes, so the map starts at 256 + 13 = 269.
    const size_t map = Get32(valid, 4);
    // Map: header 28 bytes, type list at 28 (2 types), references at 46 (12 bytes each),
    // names at 70. Data: 'TEXT' 128 at 256, 'DATA' 1 at 264.
    ASSERT_EQ(valid.size(), map + 75);

    // Counts are stored less one, so 0x00FF claims 256 types. A type entry has its count at +4 and
    // its list offset at +6; a reference has its name offset at +2 and the low half of its data
    // offset at +6. Offset 12 is the last of 13 data bytes, leaving no room for a length word. A
    // length of 10 at 256 would end at 270, one byte past the data area.
    const Damage damages[] = {
        {"empty", [](auto& v, size_t) { v.clear(); }, Fails::kOpen, eofErr},
        {"shorter than the header", [](auto& v, size_t) { v.resize(10); }, Fails::kOpen, mapReadErr},
        {"cut inside the data", [](auto& v, size_t) { v.resize(260); }, Fails::kOpen, mapReadErr},
        {"cut inside the map", [](auto& v, size_t m) { v.resize(m + 40); }, Fails::kOpen, mapReadErr},
        {"last byte missing", [](auto& v, size_t) { v.pop_back(); }, Fails::kOpen, mapReadErr},
        {"data offset past the end", [](auto& v, size_t) { Set32(v, 0, 0xFFFFFF00); }, Fails::kOpen, mapReadErr},
        {"data length past the end", [](auto& v, size_t) { Set32(v, 8, 0x80000000); }, Fails::kOpen, mapReadErr},
        {"map offset past the end", [](auto& v, size_t) { Set32(v, 4, static_cast<uint32_t>(v.size())); },
         Fails::kOpen, mapReadErr},
        {"map offset inside the header", [](auto& v, size_t) { Set32(v, 4, 2); }, Fails::kOpen, mapReadErr},
        {"map length past the end", [](auto& v, size_t) { Set32(v, 12, 0xFFFFFFFF); }, Fails::kOpen, mapReadErr},
        {"map length too small", [](auto& v, size_t) { Set32(v, 12, 20); }, Fails::kOpen, mapReadErr},
        {"type list past the map", [](auto& v, size_t m) { Set16(v, m + 24, 0xFFF0); }, Fails::kOpen, mapReadErr},
        {"name list past the map", [](auto& v, size_t m) { Set16(v, m + 26, 0xFF00); }, Fails::kOpen, mapReadErr},
        {"too many types", [](auto& v, size_t m) { Set16(v, m + 28, 0x00FF); }, Fails::kOpen, mapReadErr},
        {"reference list past the map", [](auto& v, size_t m) { Set16(v, m + 30 + 6, 0x7000); },
         Fails::kOpen, mapReadErr},
        {"too many references", [](auto& v, size_t m) { Set16(v, m + 30 + 4, 0x0100); }, Fails::kOpen, mapReadErr},
        {"name past the name list", [](auto& v, size_t m) { Set16(v, m + 46 + 2, 0x0100); },
         Fails::kOpen, mapReadErr},
        {"name longer than the name list", [](auto& v, size_t m) { v[m + 70] = 200; }, Fails::kOpen, mapReadErr},
        {"reference past the data", [](auto& v, size_t m) { Set16(v, m + 46 + 6, 0xFFFF); }, Fails::kGet, mapReadErr},
        {"reference to the last data byte", [](auto& v, size_t m) { Set16(v, m + 46 + 6, 12); },
         Fails::kGet, mapReadErr},
        {"data length past the data area", [](auto& v, size_t) { Set32(v, 256, 10); }, Fails::kGet, mapReadErr},
        {"data length of 4 GB", [](auto& v, size_t) { Set32(v, 256, 0xFFFFFFFF); }, Fails::kGet, mapReadErr},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        // Each row starts again from the valid bytes, so damages do not add up.
        std::vector<uint8_t> bytes = valid;
        d.apply(bytes, map);
        WriteBytes(PathOf("damaged.rsrc"), bytes);
        // Permission 1 opens for reading.
        refNum = Open("damaged.rsrc", 1);
        if (d.fails == Fails::kOpen) {
            EXPECT_EQ(refNum, kResFileNotOpened);
            EXPECT_EQ(ResError(), d.error);
            // Nothing was opened, so there is nothing to close.
            continue;
        }
        ASSERT_GT(refNum, 0);
        EXPECT_EQ(Get1Resource('TEXT', 128), nullptr);
        EXPECT_EQ(ResError(), d.error);
        // The failed fetch gives a null handle, for which the size is answered as -1.
        EXPECT_EQ(GetResourceSizeOnDisk(Get1Resource('TEXT', 128)), -1);
        EXPECT_EQ(BytesOf(Get1Resource('DATA', 1)), std::vector<uint8_t>{5});   // the rest reads
        CloseResFile(refNum);
        EXPECT_EQ(ReadBytes(PathOf("damaged.rsrc")), bytes);                   // left as it was
    }
}
