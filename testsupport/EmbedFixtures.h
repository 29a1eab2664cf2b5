// testsupport/EmbedFixtures.h
#pragma once
// Stored embedded objects made from their layouts: a small Windows metafile (a red square
// with a blue top-right quarter), the compound file of a packaged file with that metafile
// as its cached picture, and the worksheet records '*OLB', '*OLS', '*OLF' that carry it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/embed/CompoundFile.h"
#include "shell/embed/OleStreams.h"

namespace testsupport {

using Bytes = std::vector<uint8_t>;

inline void Le16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Le32(Bytes& b, uint32_t v) {
    for (int s = 0; s < 32; s += 8) b.push_back(uint8_t(v >> s));
}

// A metafile without placeable header: window 0..100 both ways, no pen, a red square over
// the whole window and a blue square over its top-right quarter.
inline Bytes RedBlueMetafile() {
    Bytes records;
    auto record = [&](uint16_t function, std::initializer_list<uint16_t> params, std::vector<uint32_t> longs = {}) {
        Le32(records, 3 + uint32_t(params.size()) + 2 * uint32_t(longs.size()));
        Le16(records, function);
        for (uint16_t p : params) Le16(records, p);
        for (uint32_t l : longs) Le32(records, l);
    };
    record(0x020B, {0, 0});                      // SETWINDOWORG y, x
    record(0x020C, {100, 100});                  // SETWINDOWEXT y, x
    // CREATEPENINDIRECT: style 5 (none), width 0 0, colour 0
    Le32(records, 8); Le16(records, 0x02FA); Le16(records, 5); Le16(records, 0); Le16(records, 0); Le32(records, 0);
    // CREATEBRUSHINDIRECT: solid red, then solid blue
    Le32(records, 7); Le16(records, 0x02FC); Le16(records, 0); Le32(records, 0x000000FF); Le16(records, 0);
    Le32(records, 7); Le16(records, 0x02FC); Le16(records, 0); Le32(records, 0x00FF0000); Le16(records, 0);
    record(0x012D, {0});                         // SELECTOBJECT pen
    record(0x012D, {1});                         // red brush
    record(0x041B, {100, 100, 0, 0});            // RECTANGLE bottom, right, top, left
    record(0x012D, {2});                         // blue brush
    record(0x041B, {50, 100, 0, 50});
    record(0x0000, {});                          // EOF
    Bytes wmf;
    Le16(wmf, 1);                                // in memory
    Le16(wmf, 9);                                // header words
    Le16(wmf, 0x0300);
    Le32(wmf, uint32_t((18 + records.size()) / 2));
    Le16(wmf, 3);                                // objects
    Le32(wmf, 8);                                // largest record, in words
    Le16(wmf, 0);
    wmf.insert(wmf.end(), records.begin(), records.end());
    return wmf;
}

// The compound file of a packaged file `label` holding `contents`, shown by the metafile
// above at 100 by 100 points (3528 hundredths of a millimetre).
inline Bytes PackagedTextStorage(const std::string& label, const std::string& contents, bool withPicture = true) {
    CompoundFile file;
    std::copy(std::begin(kPackageClassID), std::end(kPackageClassID), file.classID);
    PackagedFile package;
    package.label = label;
    package.sourcePath = "C:\\Documents\\" + label;
    package.tempPath = "C:\\Temp\\" + label;
    package.contents.assign(contents.begin(), contents.end());
    file.streams[kOleStream] = MakeOleHeader();
    file.streams[kCompObjStream] = MakeCompObj("Package", "Package");
    file.streams[kNativeStream] = MakeNativeData(MakePackage(package));
    if (withPicture) {
        Presentation p;
        p.format = kFormatMetafilePict;
        p.aspect = kAspectContent;
        p.width = p.height = 3528;
        p.data = RedBlueMetafile();
        file.streams[kPresentationStream] = MakePresentation(p);
    }
    Bytes image;
    std::string error;
    if (!WriteCompoundFile(file, &image, &error)) return {};
    return image;
}

// The class identifiers of a spreadsheet workbook and of the macros storage it holds.
inline const std::array<uint8_t, 16> kWorkbookClass = {0x20, 0x08, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
inline const std::array<uint8_t, 16> kMacrosClass = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                                     0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xF0, 0x01};

// A spreadsheet workbook as the storage of an embedded object: its body `workbook`, a
// macros storage with its class and one stream, an empty storage, and the embedded
// object's own header, type names and cached picture (the metafile above).
inline CompoundFile SpreadsheetFile(const std::string& workbook) {
    CompoundFile file;
    std::copy(kWorkbookClass.begin(), kWorkbookClass.end(), file.classID);
    file.streams["Workbook"].assign(workbook.begin(), workbook.end());
    file.streams["Macros/PROJECT"] = {'I', 'D', '=', '1'};
    file.storages["Macros"] = kMacrosClass;
    file.storages["Custom"] = {};
    file.streams[kOleStream] = MakeOleHeader();
    file.streams[kCompObjStream] = MakeCompObj("Worksheet", "Sheet.8");
    Presentation p;
    p.format = kFormatMetafilePict;
    p.aspect = kAspectContent;
    p.width = p.height = 3528;
    p.data = RedBlueMetafile();
    file.streams[kPresentationStream] = MakePresentation(p);
    return file;
}
inline Bytes SpreadsheetStorage(const std::string& workbook) {
    Bytes image;
    std::string error;
    if (!WriteCompoundFile(SpreadsheetFile(workbook), &image, &error)) return {};
    return image;
}

// '*OLB' with its 480-byte image (little-endian), '*OLS' with the storage, '*OLF' with the
// tenant number.
inline Bytes ContainerRecords(int32_t globalIndex, int32_t objIndex, int16_t top, int16_t left, int16_t bottom,
                              int16_t right, const Bytes& storage, int32_t tenant) {
    Bytes b;
    auto tag = [&](const char* t) { Le32(b, uint32_t(uint8_t(t[0])) << 24 | uint8_t(t[1]) << 16 | uint8_t(t[2]) << 8 | uint8_t(t[3])); };
    tag("*OLB");
    Le32(b, 480);
    const size_t image = b.size();
    b.resize(image + 480, 0);
    auto put16 = [&](size_t at, uint32_t v) { b[image + at] = uint8_t(v); b[image + at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](size_t at, uint32_t v) { for (int s = 0; s < 4; ++s) b[image + at + s] = uint8_t(v >> (8 * s)); };
    put32(0, 0x00ABCDEF);                        // the writer's memory address: meaningless
    put16(4, 2805);
    put32(6, uint32_t(globalIndex));
    put32(10, uint32_t(objIndex));
    b[image + 17] = 3;
    put16(18, uint16_t(top)); put16(20, uint16_t(left)); put16(22, uint16_t(bottom)); put16(24, uint16_t(right));
    put32(26, 0xC0FFEE); put32(30, 0xC0FFEE);
    put32(46, 2000000000);
    put32(56, 0x00BEEF00);                       // the embed pointer: meaningless
    tag("*OLS");
    Le32(b, uint32_t(storage.size()));
    b.insert(b.end(), storage.begin(), storage.end());
    tag("*OLF");
    Le32(b, uint32_t(tenant));
    return b;
}

}  // namespace testsupport
