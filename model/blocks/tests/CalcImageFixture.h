// model/blocks/tests/CalcImageFixture.h
#pragma once
// A stored image of one "Calc" block wired to a junction dot, written by hand in either
// form, with the version gates of older images: library entries of 70 bytes before
// 2804 and 20 of them before 2501.
#include "model/blocks/BlockImage.h"
#include "model/blocks/tests/ImageTestSupport.h"

namespace imagetest {

struct CalcValues {
    double number = 2.5;
    int check = 1;
    double cells[4] = {1.0, -2.0, 0.1, 1e300};
    int popup = 2;
    double statics[2] = {3.75, -0.0};
    int integer = 123456;
    double dynamic[3] = {7.0, 8.5, -9.25};
};

struct CalcImage {
    std::vector<uint8_t> bytes;
    size_t blockImageLength = 0;   // offset of the block image's length word
    size_t tableTag = 0;           // offset of the data handle table's tag
    size_t data0Length = 0;        // offset of data handle 0's length word
    size_t wireA = 0;              // offset of the wire's object A field
    size_t numVars = 0;            // offset of the block image's variable count
};

inline CalcImage BuildCalcImage(bool mac, int version, const CalcValues& v = {},
                                const std::vector<std::string>& libraries = {"Blocks.lik"}) {
    ImageBuilder w(mac);
    CalcImage out;
    w.VersionWord(version);
    const int entries = version < 2501 ? 20 : 30;
    const bool oldEntries = version < 2804;
    const size_t nameField = oldEntries ? 32 : 256;
    w.Tag('LIBS');
    w.I32(entries * (oldEntries ? 70 : 518));
    for (int i = 0; i < entries; ++i) {
        bool used = i < static_cast<int>(libraries.size());
        w.I16(used ? 3 + i : 0);
        w.Name(used ? "Disk" : "", nameField);
        w.I32(used ? 100 + i : 0);
        w.Name(used ? libraries[static_cast<size_t>(i)] : "", nameField);
    }
    w.Tag('WKST');
    w.Tag('WKDA');
    w.I32(20);
    w.U8(0); w.U8(0); w.I16(0); w.Zeros(16);

    w.Tag('WIRE');
    w.I32(16);
    w.I32(kPlainConnection);
    out.wireA = w.Size();
    w.I32(1);            // the block
    w.I32(2);            // the dot
    w.U8(1); w.U8(0);    // connector 1 of the block, the dot's connector
    w.I16(0);

    const int real = mac ? 10 : 8;
    w.Tag('BLOK');
    out.blockImageLength = w.Size();
    w.I32(256);
    const size_t image = w.Size();
    w.I32(0); w.I16(version); w.I32(1); w.I32(1);                // 0 .. 13
    w.U8(0); w.U8(2); w.U8(0); w.U8(1);                         // 14 .. 17
    w.I16(10); w.I16(20); w.I16(40); w.I16(60);                 // 18 frame
    w.I32(3000000000LL); w.I32(3000000100LL);                   // 26, 30
    w.I16(0); w.I32(0); w.U8(0); w.U8(1);                       // 34 .. 41
    w.I32(0); w.I32(2000000000);                                // 42, 46
    w.U8(0); w.U8(0); w.I32(0);                                 // 50 .. 55
    w.Name("Calc", 32);                                         // 56
    w.I32(0); w.I16(0);                                         // 88, 92
    w.I32(2 * real + 4);                                        // 94 statics
    w.I32(real + 2 + 4 * real + 2);                             // 98 dialog values
    w.I16(0); w.U8(0); w.U8(0); w.I32(0);                       // 102 .. 109
    w.I16(1); w.I16(2); w.I16(3); w.I16(4);                     // 110 saved rectangle
    w.I16(5); w.I16(6);                                         // 118 saved point
    w.Zeros(16 + 20 + 8);                                       // 122 .. 165
    w.U8(1); w.U8(1); w.I32(0); w.I32(0);                       // 166 .. 175
    w.U8(0); w.U8(0); w.U8(84); w.U8(0); w.U8(0); w.U8(0); w.U8(0); w.U8(0);   // 176
    out.numVars = w.Size();
    w.I16(2); w.I16(0); w.I32(0);                               // 184 .. 191
    w.Name("Mixer", 16);                                        // 192
    w.I32(0); w.I32(0); w.I16(-1); w.I16(0); w.I32(0);          // 208 .. 223
    w.Zeros(32);                                                // 224
    w.bytes()[image + 224] = 0x55;                              // a reserved word, kept as it stands
    EXPECT_EQ(w.Size() - image, 256u);

    out.tableTag = w.Size();
    w.Tag('BLKD');
    w.I32(16);
    for (int i = 0; i < 4; ++i) w.U8(1);   // both variables present, in either order
    for (int i = 0; i < 4; ++i) w.U8(1);
    w.Zeros(8);                            // connector links, made again on reading

    w.Tag('BLKD');
    out.data0Length = w.Size();
    w.I32(real + 2 + 4 * real + 2 + 2 * real + 4);
    w.Real(v.number);
    w.I16(v.check);
    for (double c : v.cells) w.Real(c);
    w.I16(v.popup);
    for (double s : v.statics) w.Real(s);
    w.I32(v.integer);

    w.Tag('BLKD');
    w.I32(3 * real);
    for (double d : v.dynamic) w.Real(d);

    w.Tag('DOTB');
    w.I32(80);
    w.I32(0); w.I16(version); w.I32(2); w.I32(2);
    w.U8(0); w.U8(1); w.U8(0); w.U8(0);
    w.I16(22); w.I16(87); w.I16(28); w.I16(93);
    w.I32(3000000000LL); w.I32(3000000000LL);
    w.I16(0); w.I32(0); w.U8(0); w.U8(1);
    w.I32(0); w.Zeros(4);                  // 42; 46 is taken as stored
    w.U8(0); w.U8(0); w.I32(0);
    w.I32(0);                              // 56 node
    w.U8(0); w.U8(15); w.Zeros(16); w.U8(0); w.U8(2);
    w.Tag('ENDW');
    out.bytes = w.bytes();
    if (version < 2102) {
        // Older items: a 220-byte image and, within the same length, the table.
        const size_t cut = (kBlockImageSize - kOldBlockImageSize) + 8;
        out.bytes.erase(out.bytes.begin() + static_cast<long>(out.tableTag),
                        out.bytes.begin() + static_cast<long>(out.tableTag) + 8);
        out.bytes.erase(out.bytes.begin() + static_cast<long>(image) + kOldBlockImageSize,
                        out.bytes.begin() + static_cast<long>(image) + kBlockImageSize);
        ImageBuilder length(mac);
        length.I32(kOldBlockImageSize + 16);
        std::copy(length.bytes().begin(), length.bytes().end(),
                  out.bytes.begin() + static_cast<long>(out.blockImageLength));
        out.tableTag = 0;
        out.data0Length -= cut;
    }
    return out;
}

inline Handle ToHandle(const std::vector<uint8_t>& bytes) {
    Handle h = NewHandle(static_cast<int32_t>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

}  // namespace imagetest
