// The resource byte-swap callback on resources built in file order.
#include "shell/ResourceSwap.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/sound/Sound.h"
#include "testsupport/TempPath.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The direction argument of the callback. Writing goes from this machine's order to the file's,
// loading the other way. Counts and lengths that lead to later records must therefore be read
// after their swap on load and before it on write.
constexpr int16_t kWrite = 0;
constexpr int16_t kLoad = 1;

// Builds resource data in file order (big-endian).
class BE {
public:
    // The value is taken apart by shifts, so the high byte goes first whatever the machine's
    // order. u32 builds on this: 0x01020304 becomes 01 02 03 04.
    BE& u16(uint16_t v) { b_.push_back(uint8_t(v >> 8)); b_.push_back(uint8_t(v)); return *this; }
    BE& u32(uint32_t v) { u16(uint16_t(v >> 16)); return u16(uint16_t(v)); }
    BE& rect(int16_t t, int16_t l, int16_t bo, int16_t r) { return u16(t).u16(l).u16(bo).u16(r); }
    BE& byte(uint8_t v) { b_.push_back(v); return *this; }
    BE& fill(size_t n, uint8_t v) { b_.insert(b_.end(), n, v); return *this; }
    // A length-prefixed name padded to an even size.
    BE& name(const std::string& s) {
        // The length byte counts toward the padding: "abc" takes 4 bytes and needs none, "ab"
        // takes 3 and gets a zero, and an empty name takes 2.
        byte(uint8_t(s.size()));
        b_.insert(b_.end(), s.begin(), s.end());
        if ((s.size() + 1) % 2) byte(0);
        return *this;
    }
    size_t size() const { return b_.size(); }
    Bytes bytes() const { return b_; }

private:
    Bytes b_;
};

// Reads a field in this machine's order, so a right value shows that its bytes were swapped.
// memcpy allows odd offsets. The result is signed, so a field with its top bit set comes back
// negative.
int32_t N16(const Bytes& b, size_t at) { int16_t v; std::memcpy(&v, &b[at], 2); return v; }
int32_t N32(const Bytes& b, size_t at) { int32_t v; std::memcpy(&v, &b[at], 4); return v; }

// Converts the data in place, so a test that compares afterwards keeps its own copy of the stored
// bytes.
int32_t Swap(int16_t direction, ResType type, Bytes& data) {
    return myAppByteSwap(direction, AppSwapTypeIndex(type), int32_t(data.size()), data.data());
}

// The alert sounds a piece of work made.
template <class F>
int32_t BeepsDuring(F&& work) {
    // The count may already have grown in earlier tests, so only the difference is used.
    int32_t before = SysBeepCount();
    work();
    return SysBeepCount() - before;
}

TEST(AppSwapTypes, TableOrderAndEnd) {
    // A type's position in the table is the index the callback receives, so the order matters as
    // much as the contents. The closing 0 is compared too, as it marks the end.
    const ResType expected[] = {'FOND', 'ChGd', 'PtGd', 'SIZE', 'PRTO', 'PARM', 'MSTA', 'MSTT',
                                'HELP', 'styl', 'Estr', 'MOBJ', 'CLST', 'VORL', 'MCOD', 'Kprf',
                                'WKST', 'DLGX', 'useV', 0};
    const ResType* table = AppSwapTypes();
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table[i], expected[i]);
    }
    EXPECT_EQ(AppSwapTypeIndex('PARM'), 5);
    EXPECT_EQ(AppSwapTypeIndex('PICT'), -1);
}

// A 'PARM' at a version with `connectors` records; the bytes 0 and 1 and the gaps are
// filled with marks that must stay as they are.
Bytes MakePARM(uint16_t version, uint16_t connectors, uint16_t claimed) {
    // The count field is written from claimed and the records from connectors, so a test can
    // announce more records than the data holds.
    BE r;
    r.u16(0xA1A2).u16(version).u32(0x01020304).u32(0x05060708).u16(0x090A).fill(6, 0xEE)
     .u32(0x0B0C0D0E).u16(0x0F10).u32(0x11121314);
    // From version 2800 on, 16 more bytes stand before the count. They move the count from offset
    // 30 to 46 and the first record from 32 to 48.
    if (version >= 2800) r.fill(16, 0xDD);
    r.u16(claimed);
    for (uint16_t i = 0; i < connectors; ++i)
        r.u16(0xC000 + i).rect(int16_t(i), 2, 300, 400);
    return r.bytes();
}

TEST(ResourceSwapPARM, ConnectorRecordsByVersion) {
    struct Case { uint16_t version; size_t firstRecord; };
    // 2050 and 2800 are the ends of the accepted range, and 2799 is the last version with the
    // short header.
    const Case cases[] = {{2050, 32}, {2799, 32}, {2800, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        const Bytes stored = MakePARM(c.version, 3, 3);
        Bytes b = stored;
        EXPECT_EQ(BeepsDuring([&] { EXPECT_EQ(Swap(kLoad, 'PARM', b), 1); }), 0);
        EXPECT_EQ(b[0], 0xA1);
        EXPECT_EQ(N16(b, 2), c.version);
        EXPECT_EQ(N32(b, 4), 0x01020304);
        EXPECT_EQ(N32(b, 8), 0x05060708);
        EXPECT_EQ(N16(b, 12), 0x090A);
        EXPECT_EQ(N32(b, 20), 0x0B0C0D0E);
        EXPECT_EQ(N16(b, 24), 0x0F10);
        EXPECT_EQ(N32(b, 26), 0x11121314);
        EXPECT_EQ(N16(b, c.firstRecord - 2), 3);
        for (size_t i = 0; i < 3; ++i) {
            // A record is 10 bytes: a 16-bit value and a rectangle. For version 2800 the third one
            // starts at 48 + 20 = 68.
            size_t rec = c.firstRecord + 10 * i;
            // 0xC0 is the high byte of 0xC000 + i and still comes first; after a swap this byte
            // would hold i.
            EXPECT_EQ(b[rec], 0xC0);                    // first value left as stored
            EXPECT_EQ(N16(b, rec + 2), int32_t(i));     // top
            EXPECT_EQ(N16(b, rec + 8), 400);            // right
        }
        // The way back has to walk the same records although the count now stands in this
        // machine's order.
        EXPECT_EQ(Swap(kWrite, 'PARM', b), 1);
        EXPECT_EQ(b, stored);
    }
}

TEST(ResourceSwapPARM, VersionOutsideTheRangeIsRefused) {
    // 2049 and 2801 miss the range by one, and 0x9000 is negative as a signed 16-bit number.
    for (uint16_t version : {uint16_t(2049), uint16_t(2801), uint16_t(0), uint16_t(0x9000)}) {
        SCOPED_TRACE(testing::Message() << "version " << version);
        const Bytes stored = MakePARM(version, 1, 1);
        Bytes b = stored;
        EXPECT_EQ(BeepsDuring([&] { EXPECT_EQ(Swap(kLoad, 'PARM', b), 0); }), 2);
        Bytes expected = stored;
        // The version has to be swapped before it can be judged, so bytes 2 and 3 stay reversed
        // after the refusal while the rest is untouched.
        std::swap(expected[2], expected[3]);            // only the version was reversed
        EXPECT_EQ(b, expected);
    }
}

TEST(ResourceSwapPARM, CountPastTheDataStopsAtItsEnd) {
    // The count says 5 but 2 records follow. Those two are converted, one sound is made and the
    // answer is still 1, unlike a refused version, which answers 0 with two sounds.
    const Bytes stored = MakePARM(2050, 2, 5);
    Bytes b = stored;
    EXPECT_EQ(BeepsDuring([&] { EXPECT_EQ(Swap(kLoad, 'PARM', b), 1); }), 1);
    EXPECT_EQ(N16(b, 32 + 10 + 8), 400);                // both present records converted
}

Bytes MakeMSTA(const std::vector<std::string>& names) {
    // The header is 18 bytes with the count at 16. A record is four single bytes, two 16-bit
    // fields and a padded name.
    BE r;
    r.rect(1, 2, 3, 4).u32(0x10203040).u32(0x50607080).u16(uint16_t(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        r.byte(1).byte(2).byte(3).byte(4).u16(uint16_t(0x100 + i)).u16(uint16_t(0x200 + i)).name(names[i]);
    return r.bytes();
}

TEST(ResourceSwapMSTA, OddAndEvenNamesKeepRecordsOnEvenOffsets) {
    const std::vector<std::string> names = {"abc", "ab", "", "Mean"};
    const Bytes stored = MakeMSTA(names);
    Bytes b = stored;
    EXPECT_EQ(BeepsDuring([&] { Swap(kLoad, 'MSTA', b); }), 0);
    EXPECT_EQ(N16(b, 6), 4);
    EXPECT_EQ(N32(b, 8), 0x10203040);
    EXPECT_EQ(N32(b, 12), 0x50607080);
    EXPECT_EQ(N16(b, 16), 4);
    size_t rec = 18;
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(rec % 2, 0u);
        EXPECT_EQ(b[rec + 3], 4);                       // single bytes stay
        EXPECT_EQ(N16(b, rec + 4), int32_t(0x100 + i));
        EXPECT_EQ(N16(b, rec + 6), int32_t(0x200 + i));
        // Eight fixed bytes plus the padded name, which takes 2 and its size rounded down to even.
        // So "abc" and "ab" both make a record of 12 bytes, "" one of 10 and "Mean" one of 14.
        rec += 10 + (names[i].size() & ~size_t(1));
    }
    // The walk must end exactly at the end of the data; a wrong step for one name would show here.
    EXPECT_EQ(rec, b.size());
    Swap(kWrite, 'MSTA', b);
    EXPECT_EQ(b, stored);
}

TEST(ResourceSwapMSTT, RecordFieldsAfterTheHeader) {
    BE r;
    r.u32(7).u32(8).u16(2).fill(2, 0xEE);
    r.byte(1).byte(2).u16(0x0304).u32(0x05060708).name("Rate");
    r.byte(1).byte(2).u16(0x0A0B).u32(0x0C0D0E0F).name("x");
    const Bytes stored = r.bytes();
    Bytes b = stored;
    Swap(kLoad, 'MSTT', b);
    EXPECT_EQ(N32(b, 0), 7);
    EXPECT_EQ(N16(b, 8), 2);
    EXPECT_EQ(b[10], 0xEE);
    EXPECT_EQ(N16(b, 14), 0x0304);
    EXPECT_EQ(N32(b, 16), 0x05060708);
    // The second record starts at 26, after 12 bytes of header and 14 of the first record: 8 fixed
    // bytes and "Rate" padded to 6.
    EXPECT_EQ(N16(b, 12 + 14 + 2), 0x0A0B);
    EXPECT_EQ(N32(b, 12 + 14 + 4), 0x0C0D0E0F);
    Swap(kWrite, 'MSTT', b);
    EXPECT_EQ(b, stored);
}

TEST(ResourceSwapPRTO, ConvertedOnLoadOnly) {
    BE r;
    r.u16(2);
    // The third number after a name matches the 4-byte items that follow it, one for "sin" and two
    // for "pow". It is what leads to the next record: the items of "sin" start at 12, so "pow"
    // starts at 16.
    r.name("sin").u16(1).u16(2).u16(1).u32(0xAABBCCDD);
    r.name("pow").u16(3).u16(4).u16(2).u32(0x11111111).u32(0x22222222);
    const Bytes stored = r.bytes();
    Bytes b = stored;
    // Writing leaves this type as it is, so the data can go on to the load check below and no
    // round trip is tested.
    Swap(kWrite, 'PRTO', b);
    EXPECT_EQ(b, stored);
    EXPECT_EQ(BeepsDuring([&] { Swap(kLoad, 'PRTO', b); }), 0);
    EXPECT_EQ(N16(b, 0), 2);
    EXPECT_EQ(N16(b, 6), 1);                            // "sin": 4 bytes of name from 2
    EXPECT_EQ(N16(b, 8), 2);
    EXPECT_EQ(N16(b, 10), 1);
    EXPECT_EQ(b[12], 0xAA);                             // items left as stored
    EXPECT_EQ(N16(b, 20), 3);                           // "pow" from 16
    EXPECT_EQ(N16(b, 24), 2);
    EXPECT_EQ(b[26], 0x11);
}

TEST(ResourceSwapStyl, RunsConverted) {
    BE r;
    // A 2-byte count and one run of 20 bytes. The byte at 12 is a field of its own, so it must
    // keep its place between the swapped fields.
    r.u16(1).u32(5).u16(12).u16(9).u16(21).byte(1).byte(0).u16(10).u16(0xFFFF).u16(0x1234).u16(0);
    Bytes b = r.bytes();
    Swap(kLoad, 'styl', b);
    EXPECT_EQ(N16(b, 0), 1);
    EXPECT_EQ(N32(b, 2), 5);
    EXPECT_EQ(N16(b, 10), 21);
    EXPECT_EQ(b[12], 1);
    EXPECT_EQ(N16(b, 14), 10);
    EXPECT_EQ(N16(b, 18), 0x1234);
}

// An object record header: rectangles and 16-bit fields, flags, the kind byte at 23.
void MOBJHeader(BE& r, uint8_t kind, bool shape, bool style) {
    // The header takes 44 bytes. Several values equal their own offset, such as 36 at 36 and 42 at
    // 42, which makes a misplaced swap easy to spot. The words at 14 and 18 tell whether a shape
    // part and a style part follow, each led by a 32-bit length.
    r.rect(10, 20, 30, 40).u16(8).u16(10).u16(12).u32(shape ? 1 : 0).u32(style ? 0x01000000 : 0)
     .byte(0x16).byte(kind).fill(4, 0x1A).rect(28, 29, 30, 31).u16(36).byte(38).byte(39).u16(40).u16(42);
}

TEST(ResourceSwapMOBJ, ShapesStylesAndTheEndMarker) {
    BE r;
    MOBJHeader(r, 17, true, false);                     // a picture: size and frame
    // The 14 bytes are a 2-byte size, an 8-byte frame and 4 bytes of picture data, so the next
    // record starts at 44 + 4 + 14 = 62.
    r.u32(14).u16(14).rect(1, 2, 3, 4).u32(0xCAFEBABE);
    MOBJHeader(r, 8, true, true);                       // a polygon with two points, styled
    r.u32(18).u16(18).rect(0, 0, 5, 5).u16(1).u16(2).u16(3).u16(4);
    r.u32(22).u16(1).u32(0).u16(12).u16(9).u16(3).byte(0).byte(0).u16(10).u16(1).u16(2).u16(3);
    MOBJHeader(r, 3, true, false);                      // another kind: shape left
    r.u32(4).u32(0x01020304);
    r.u32('endM');
    const Bytes stored = r.bytes();
    Bytes b = stored;
    EXPECT_EQ(BeepsDuring([&] { EXPECT_EQ(Swap(kLoad, 'MOBJ', b), 1); }), 0);
    // First record.
    EXPECT_EQ(N16(b, 0), 10);
    EXPECT_EQ(N16(b, 12), 12);
    // Stored as 00 00 00 01, which this machine reads as 0x01000000.
    EXPECT_EQ(N32(b, 14), 0x01000000);                  // flags left as stored
    EXPECT_EQ(N16(b, 34), 31);
    EXPECT_EQ(N16(b, 42), 42);
    EXPECT_EQ(b[38], 38);
    EXPECT_EQ(N32(b, 44), 14);
    EXPECT_EQ(N16(b, 48), 14);
    EXPECT_EQ(N16(b, 56), 4);
    // The picture data begin at 58, after the size and frame, and keep their stored order.
    EXPECT_EQ(b[58], 0xCA);
    // Second record: polygon points and the style runs.
    size_t second = 44 + 4 + 14;
    size_t poly = second + 44 + 4;
    EXPECT_EQ(N16(b, poly), 18);
    // The points begin 10 bytes into the polygon, after its 2-byte size and 8-byte rectangle.
    EXPECT_EQ(N16(b, poly + 10), 1);
    EXPECT_EQ(N16(b, poly + 16), 4);
    size_t style = poly + 18 + 4;
    EXPECT_EQ(N32(b, style - 4), 22);
    EXPECT_EQ(N16(b, style), 1);
    // The style part is laid out like a 'styl' resource: 2 bytes for the count, then 12 into the
    // run, to the field that holds 10.
    EXPECT_EQ(N16(b, style + 2 + 12), 10);
    // Third record: its shape stays; then the marker, reversed.
    size_t third = style + 22;
    EXPECT_EQ(N16(b, third + 8), 8);
    // 44 bytes of header and 4 of length lead to the shape data, whose first byte is still the
    // high one.
    EXPECT_EQ(b[third + 48], 0x01);
    EXPECT_EQ(uint32_t(N32(b, b.size() - 4)), uint32_t('endM'));

    EXPECT_EQ(BeepsDuring([&] { Swap(kWrite, 'MOBJ', b); }), 0);
    EXPECT_EQ(b, stored);
}

// A picture's and a movie's second part is their name: its length byte and letters stay
// as stored, while the first part of a picture is still converted.
TEST(ResourceSwapMOBJ, NamesOfPicturesAndMoviesStayAsStored) {
    for (uint8_t kind : {uint8_t(17), uint8_t(19)}) {
        SCOPED_TRACE(int(kind));
        BE r;
        MOBJHeader(r, kind, kind == 17, true);
        if (kind == 17) r.u32(10).u16(10).rect(1, 2, 3, 4);
        // The length 6 covers the length byte and five letters. The name is counted as raw bytes
        // here.
        r.u32(6).byte(5).byte('T').byte('a').byte('n').byte('k').byte('s');
        r.u32('endM');
        const Bytes stored = r.bytes();
        Bytes b = stored;
        EXPECT_EQ(BeepsDuring([&] { EXPECT_EQ(Swap(kLoad, 'MOBJ', b), 1); }), 0);
        // A picture has 4 + 10 bytes of first part before its name, so the name starts at 62. The
        // movie record is built without that part, and its name starts at 48. The last 4 skips the
        // length of the name part.
        const size_t name = 44 + (kind == 17 ? 14 : 0) + 4;
        if (kind == 17) {
            EXPECT_EQ(N16(b, 48), 10);
        }
        EXPECT_EQ(Bytes(b.begin() + long(name), b.begin() + long(name) + 6), (Bytes{5, 'T', 'a', 'n', 'k', 's'}));
        EXPECT_EQ(BeepsDuring([&] { Swap(kWrite, 'MOBJ', b); }), 0);
        EXPECT_EQ(b, stored);
    }
}

TEST(ResourceSwapMOBJ, OnlyTheEndMarker) {
    BE r;
    r.u32('endM').fill(6, 0x55);                        // what follows the marker is not read
    const Bytes stored = r.bytes();
    Bytes b = stored;
    Swap(kLoad, 'MOBJ', b);
    // The marker is itself reversed as a 32-bit value, while the six bytes after it keep their
    // value.
    Bytes expected = {'M', 'd', 'n', 'e', 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
    EXPECT_EQ(b, expected);
}

TEST(ResourceSwapMOBJ, RecordPastTheEndSoundsOnce) {
    struct Case { const char* name; Bytes data; };
    BE shapeTooLong;
    MOBJHeader(shapeTooLong, 3, true, false);
    // Announces 100 bytes of shape data where 8 follow.
    shapeTooLong.u32(100).fill(8, 0);
    BE shortHeader;
    MOBJHeader(shortHeader, 3, false, false);
    // Ten bytes stand where a second header of 44, or the end marker, would have to be.
    shortHeader.fill(10, 0);
    const Case cases[] = {{"shape length past the end", shapeTooLong.bytes()},
                          {"header cut short", shortHeader.bytes()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b = c.data;
        // Data that end too early cost one sound, but the answer stays 1.
        EXPECT_EQ(BeepsDuring([&] { EXPECT_EQ(Swap(kLoad, 'MOBJ', b), 1); }), 1);
        EXPECT_EQ(N16(b, 0), 10);                       // the whole first header was converted
    }
}

TEST(ResourceSwapFixedHeaders, FieldsByType) {
    struct Case { ResType type; size_t size; std::vector<std::pair<size_t, int>> fields; };
    // Each pair is the offset and width of a field to check. The sizes of 'FOND' and 'PtGd' go
    // past their headers, so that bytes after the header can be checked as well.
    const Case cases[] = {
        {'FOND', 60, {{0, 2}, {14, 2}, {16, 4}, {20, 4}, {24, 4}, {28, 2}, {50, 2}}},
        {'ChGd', 20, {{0, 2}, {18, 2}}},
        {'PtGd', 30, {{0, 2}, {20, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        Bytes b(c.size);
        // Bytes that all differ make a reversal visible: the 'FOND' field at 16, four bytes wide,
        // goes from 16 17 18 19 to 19 18 17 16.
        for (size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i);
        const Bytes stored = b;
        EXPECT_EQ(BeepsDuring([&] { Swap(kLoad, c.type, b); }), 0);
        for (auto [offset, width] : c.fields) {
            SCOPED_TRACE(offset);
            for (int k = 0; k < width; ++k)
                EXPECT_EQ(b[offset + k], stored[offset + width - 1 - k]);
        }
        // What lies after the header stays as stored ('PtGd' index list, FOND tables).
        size_t end = c.type == 'FOND' ? 52 : c.type == 'ChGd' ? 20 : 22;
        // The header of 'ChGd' fills its 20 bytes, so for that type the range is empty and the
        // check passes by itself.
        EXPECT_TRUE(std::equal(b.begin() + end, b.end(), stored.begin() + end));
        Swap(kWrite, c.type, b);
        EXPECT_EQ(b, stored);
    }
}

TEST(ResourceSwapFixedHeaders, ShortResourceSoundsOnceAndConvertsWhatFits) {
    Bytes b = {1, 2, 3, 4, 5};
    EXPECT_EQ(BeepsDuring([&] { Swap(kLoad, 'ChGd', b); }), 1);
    // The two whole fields are reversed, and the fifth byte, half of a third field, stays. There
    // is one sound for the resource, not one for each field that is missing.
    EXPECT_EQ(b, (Bytes{2, 1, 4, 3, 5}));
}

TEST(ResourceSwap, TypesWithoutConversionAndUnknownPositionsAreLeft) {
    const ResType kept[] = {'SIZE', 'HELP', 'Estr', 'CLST', 'VORL', 'MCOD', 'Kprf', 'WKST', 'DLGX', 'useV'};
    const Bytes stored = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (ResType type : kept) {
        SCOPED_TRACE(type);
        for (int16_t direction : {kLoad, kWrite}) {
            Bytes b = stored;
            EXPECT_EQ(Swap(direction, type, b), 1);
            EXPECT_EQ(b, stored);
        }
    }
    // -1 is what AppSwapTypeIndex answers for an unknown type, and 19 is the position of the
    // closing 0, just past the last type. Both leave the data alone and still answer 1.
    for (int16_t index : {int16_t(-1), int16_t(19), int16_t(400)}) {
        SCOPED_TRACE(index);
        Bytes b = stored;
        EXPECT_EQ(myAppByteSwap(kLoad, index, int32_t(b.size()), b.data()), 1);
        EXPECT_EQ(b, stored);
    }
}

}  // namespace

namespace {

// Through the Resource Manager: once installed, the callback stores the program's types
// big-endian and hands them back in this machine's order.
TEST(InstallResourceSwap, ResourceManagerConvertsTheProgramsTypes) {
    const testsupport::TempFolder folder("swap");
    const std::string path = folder.Path("swap.rsr");
    InstallResourceSwap();
    ASSERT_EQ(CreateResFileAtPath(path), noErr);
    int16_t ref = OpenResFileAtPath(path, fsRdWrPerm);
    ASSERT_GT(ref, 0);
    // Ten 16-bit numbers in this machine's order, 0 to 9, fill the 20 bytes of a 'ChGd'.
    Handle grid = NewHandle(20);
    for (int16_t i = 0; i < 10; ++i)
        std::memcpy(*grid + 2 * i, &i, 2);
    const unsigned char noName[1] = {0};
    AddResource(grid, 'ChGd', 128, noName);
    ASSERT_EQ(ResError(), noErr);
    // Closing writes the new resource out and frees its handle, which has belonged to the file
    // since AddResource, so grid must not be used after this.
    CloseResFile(ref);

    ref = OpenResFileAtPath(path, fsRdPerm);
    ASSERT_GT(ref, 0);
    Handle loaded = Get1Resource('ChGd', 128);
    ASSERT_NE(loaded, nullptr);
    // The last number is 9 again after the trip through the file. The bytes are copied while the
    // file is open, as closing it releases the handle.
    EXPECT_EQ(N16(Bytes(*loaded, *loaded + 20), 18), 9);
    CloseResFile(ref);

    // With the callback removed, the Resource Manager hands over the file's own bytes, so the 9 at
    // offset 18 shows as 00 09, high byte first.
    SetAppByteSwap(nullptr, nullptr);                    // the stored bytes as they are
    ref = OpenResFileAtPath(path, fsRdPerm);
    Handle stored = Get1Resource('ChGd', 128);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(uint8_t((*stored)[18]), 0);
    EXPECT_EQ(uint8_t((*stored)[19]), 9);
    CloseResFile(ref);
    // The callback is a setting of the whole process, so it is put back for whatever runs after
    // this test.
    InstallResourceSwap();
}

}  // namespace
