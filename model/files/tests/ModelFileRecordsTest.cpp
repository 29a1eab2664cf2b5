// The top of a model file: header, 'DOCU', 'WDST' and 'LIBS' written, read back, read from
// the big-endian machine kinds and refused when damaged.
#include "model/files/ModelFileRecords.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/Failure.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "testsupport/Failures.h"
#include "testsupport/TempPath.h"
#include "toolbox/files/DirectoryTable.h"
#include "toolbox/files/Files.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FailureOf;
using testsupport::PName;
using Bytes = std::vector<uint8_t>;

// Reals of the fixture with their 68K extended form (sign and exponent first).
struct FixtureReal { double value; uint8_t extended[10]; };
// The first two bytes are sign and exponent, biased by 0x3FFF, and the other eight the mantissa
// with its leading 1 written out. 1.5 is binary 1.1 times 2 to the 0, hence 0x3FFF and 0xC0
// followed by zeros.
constexpr FixtureReal kStart = {1.5, {0x3F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0}};
// The mantissa is that of the double nearest to -0.1, its 53 bits followed by 11 zero bits, hence
// the ending D0 00. The shortest way to 0.1 in extended precision would end otherwise and need not
// compare equal to the value read on the other machines. The exponent 0xBFFB is the sign bit with
// 0x3FFB, for 2 to the -4.
constexpr FixtureReal kEnd = {-0.1, {0xBF, 0xFB, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xD0, 0x00}};
constexpr FixtureReal kStep = {0.5, {0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0}};
constexpr FixtureReal kHours = {8.0, {0x40, 0x02, 0x80, 0, 0, 0, 0, 0, 0, 0}};
constexpr FixtureReal kWeek = {5.0, {0x40, 0x01, 0xA0, 0, 0, 0, 0, 0, 0, 0}};
constexpr FixtureReal kMonth = {20.0, {0x40, 0x03, 0xA0, 0, 0, 0, 0, 0, 0, 0}};
constexpr FixtureReal kYear = {250.0, {0x40, 0x06, 0xFA, 0, 0, 0, 0, 0, 0, 0}};

// Lays down the top of a model file the way a machine of `kind` writes it, by hand.
class FixtureWriter {
public:
    // Two properties of the machine matter: each kind but Intel stores its numbers high byte
    // first, and the 68K alone has 10-byte reals. The version decides which parts of the record
    // exist at all.
    FixtureWriter(int16_t kind, int16_t version) : big_(kind != kMachineIntel), kind_(kind), version_(version) {}
    void i16(int16_t v) { put(uint16_t(v), 2); }
    void i32(int32_t v) { put(uint32_t(v), 4); }
    void byte(uint8_t v) { b_.push_back(v); }
    void bytes(const uint8_t* p, size_t n) { b_.insert(b_.end(), p, p + n); }
    void fill(uint8_t v, size_t n) { b_.insert(b_.end(), n, v); }
    // A real takes 10 bytes on the 68K and 8 elsewhere, so on the 68K everything after the first
    // real lies further on than the offsets noted in Build, by 2 bytes for each real passed.
    void real(const FixtureReal& r) {
        if (kind_ == kMachine68K) { bytes(r.extended, 10); return; }
        uint64_t bits;
        std::memcpy(&bits, &r.value, 8);
        put(bits, 8);
    }
    // The field size includes the length byte: "Korvan 9" in a field of 20 gives 1 + 8 + 11 bytes.
    // The text may be at most field - 1 long, since the count of zeros is unsigned and would wrap.
    void pstr(const std::string& s, size_t field) {
        byte(uint8_t(s.size()));
        bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
        fill(0, field - 1 - s.size());
    }

    // Appends to the writer's buffer, so a writer serves for one Build. The offsets noted beside
    // the fields are file offsets for machines with 8-byte reals. Fields get values that differ
    // from zero and from their neighbours where possible, so a reader that is off by a field shows
    // up in the comparison.
    Bytes Build(bool withNames = true) {
        byte(0);
        byte(kind_ == kMachine68K ? 0 : kind_ == kMachineIntel ? 1 : 2);
        // The version goes high byte first on every machine, unlike the numbers after it, so a
        // reader can take it before it knows the byte order. 2805 is 0x0AF5 and gives 0A F5.
        byte(uint8_t(uint16_t(version_) >> 8)); byte(uint8_t(version_));
        i32('DOCU');
        i16(40); i16(50); i16(400); i16(600);                    // 8 window rectangle
        i16(-7); i16(9);                                         // 16 scroll
        for (int i = 0; i < 120; ++i) byte(uint8_t(i));          // 20 print record
        real(kStart); real(kEnd); real(kStep);                   // 140
        i32(1000); i16(3); i32(-12345); i16(100); i16(3);        // 164..176
        i32(0x3A000001); i32(0);                                 // 178 creation, 182
        for (uint8_t v : {1, 1, 0, 1, 2, 0}) byte(v);            // 186..191
        for (int i = 0; i < 78; ++i) byte(uint8_t(200 - i));     // 192 options
        i32(0x00052000);                                         // 270: no bit 31, width 2
        i16(22); i16(12); byte(5); i16(-1);                      // 274..279
        i16(int16_t(0xFFFF)); i16(0x1234); i16(0);               // 281 drawing colour
        i16(0x0102); i16(0); i16(int16_t(0x8000));               // 287 text colour
        i16(40);                                                 // 293: out of range
        i16(1); i32(3); i32(4);                                  // 295..301
        for (uint8_t v : {1, 1, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0}) byte(v);   // 305..316
        // The block from 317 to 400 is 84 bytes in this form and 52 bytes of filler in the older
        // one. The filler is 0xEE and not zero, so a reader that took settings from it would not
        // arrive at the defaults by luck.
        if (version_ >= 2602) {
            i32(0x55555555);                                     // 317
            byte(2);                                             // 321 time units
            real(kHours); real(kWeek); real(kMonth); real(kYear);
            byte(0);                                             // 354
            i32(0x66666666); i32(0x77777777);                    // 355, 359
            byte(1);                                             // 363
            i32(9999);                                           // 364
            for (uint8_t v : {0, 1, 0, 1, 0, 1, 1}) byte(v);     // 368..374
            pstr("Korvan 9", 20);                                // 375
            fill(0, 6);                                          // 395
        } else {
            fill(0xEE, 52);
        }
        // These 1 + 4 + 12 + 1004 bytes carry the record from 401 to 1422, where the names begin.
        // The 1 stored at 410 is expected to read as 6000, because the timer fields are not taken
        // over from a file.
        if (version_ >= 2801) {
            byte(1); i32(987654);                                // 401, 402
            i32(0x11111111); i32(1); i32(2);                     // 406, 410, 414
            fill(0, 1004);
        }
        if (withNames) {
            i32('WDST');
            pstr("Report", 256); pstr("Trace", 256); pstr("", 256);
        }
        i32('LIBS');
        // An entry is 2 + 256 + 4 + 256 = 518 bytes, and 30 of them make 15540. Entries 0 and 2
        // are used with an empty one between them, so a reader that closed the gap would be
        // noticed.
        if (version_ >= 2804) {
            i32(15540);
            for (int e = 0; e < 30; ++e) {
                bool used = e == 0 || e == 2;
                i16(used ? int16_t(-1 - e) : 0);
                pstr(used ? "Disk:Libs" : "", 256);
                i32(used ? 77 + e : 0);
                pstr(used ? "Lib" + std::to_string(e) + ".lik" : "", 256);
            }
        } else {
            // The older entry has 32-byte text fields: 2 + 32 + 4 + 32 = 70 bytes. The table holds
            // 20 entries before version 2501 and 30 from then on, so its length is 1400 or 2100.
            int entries = version_ < 2501 ? 20 : 30;
            i32(entries * 70);
            for (int e = 0; e < entries; ++e) {
                bool used = e == 0 || e == 2;
                i16(used ? int16_t(-1 - e) : 0);
                pstr(used ? "Disk:Libs" : "", 32);
                i32(used ? 77 + e : 0);
                pstr(used ? "Lib" + std::to_string(e) + ".lik" : "", 32);
            }
        }
        return b_;
    }

private:
    // For width 4 the shifts run 24, 16, 8, 0 on a big-endian machine and 0, 8, 16, 24 on Intel.
    // The value comes in unsigned, so no sign bits are shifted in.
    void put(uint64_t v, int width) {
        for (int i = 0; i < width; ++i)
            b_.push_back(uint8_t(v >> (big_ ? 8 * (width - 1 - i) : 8 * i)));
    }
    bool big_;
    int16_t kind_;
    int16_t version_;
    Bytes b_;
};

struct ModelTop {
    ModelFileHeader header;
    ModelDocRecord doc;
    ModelNames names;
    LibraryTable libs;
};

class ModelFileTop : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(DirIDForPath(folder_, &dirID_), noErr); }

    // The model file type gives a name without a point the ".mok" extension.
    std::string Path(const std::string& name) {
        return folder_ + "/" + name + (name.find('.') == std::string::npos ? ".mok" : "");
    }
    void WriteBytes(const std::string& name, const Bytes& b) {
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    Bytes ReadBytes(const std::string& name) {
        std::ifstream in(Path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // The caller owns the file and must Dispose it, also after a failed read. With create the file
    // is made anew and opened for writing; without it the file has to exist and is opened for
    // reading only.
    CKorvanFile* OpenFile(const std::string& name, bool create) {
        CKorvanFile* f = new CKorvanFile;
        f->IKorvanFile(kModelFile);
        f->SpecifyHFS(PName(name).s, kHostVRefNum, dirID_);
        if (create) f->CreateNew('DORO', 'KV2S');
        f->Open(create ? fsRdWrPerm : fsRdPerm);
        return f;
    }

    // The old file is removed first, so no bytes of a longer one can stay behind. The four writers
    // have to run in this order: each appends at the file's mark, and the order is the file's
    // layout.
    void Write(const std::string& name, const ModelTop& top) {
        fs::remove(Path(name));
        CKorvanFile* f = OpenFile(name, true);
        WriteModelFileHeader(f);
        WriteDocRecord(f, top.doc);
        WriteModelNames(f, top.names);
        WriteLibraryTable(f, top.libs);
        f->Dispose();
    }
    // The failure reading raised (0 for none); `top` holds what was read.
    int16_t Read(const std::string& name, ModelTop* top) {
        // Only the reading runs inside FailureOf, so the file is closed whether or not a failure
        // was raised. A damaged file leaves the parts read before the failure in `top`.
        CKorvanFile* f = OpenFile(name, false);
        int16_t error = FailureOf([&] {
            ReadModelFileHeader(f, &top->header);
            ReadDocRecord(f, top->header, &top->doc);
            // The names may be absent, and that shows only once a tag has been read. The names
            // reader therefore hands on the tag it read, and the library reader starts from it and
            // not from a fresh one.
            int32_t tag = ReadModelNames(f, &top->names);
            ReadLibraryTable(f, top->header, tag, &top->libs);
        });
        f->Dispose();
        return error;
    }
    Bytes Rewritten(const std::string& name, const ModelTop& top) {
        Write(name, top);
        return ReadBytes(name);
    }

    const testsupport::TempFolder temp_{"mfile"};
    const std::string folder_ = temp_.Path();
    int32_t dirID_ = 0;
};

// The values are chosen to survive the corrections made on reading: the connection attributes
// already have bit 31 set and width 1, for example. Were one of them corrected, the second save
// would differ from the first.
ModelTop SampleTop() {
    ModelTop t;
    t.doc.windowRect = {40, 50, 400, 600};
    t.doc.startTime = 2.25;
    t.doc.numSteps = 1000;
    t.doc.connectionAttributes = int32_t(0x80051000);
    t.doc.drawColor[1] = 0xABCD;
    t.doc.lastSeed = 4242;
    t.doc.options[14] = 1;
    std::memcpy(t.doc.versionString, "\x08Korvan 9", 9);
    std::memcpy(t.names.names[0], "\x06Report", 7);
    t.libs.entries[1].vRefNum = -3;
    std::memcpy(t.libs.entries[1].path, "\x04Libs", 5);
    t.libs.entries[1].dirID = 99;
    std::memcpy(t.libs.entries[1].name, "\x08Plot.lik", 9);
    return t;
}

TEST_F(ModelFileTop, WrittenReadAndWrittenAgainByteIdentically) {
    Bytes first = Rewritten("a.mok", SampleTop());
    // The sum is 1422 bytes of header and document record, 4 + 3 * 256 of names, 8 of tag and
    // length and 15540 of libraries.
    ASSERT_EQ(first.size(), 17742u);               // the global-array database starts here
    ModelTop read;
    ASSERT_EQ(Read("a.mok", &read), 0);
    EXPECT_EQ(read.doc.startTime, 2.25);
    EXPECT_EQ(read.doc.lastSeed, 4242);
    EXPECT_EQ(read.libs.entries[1].dirID, 99);     // same machine: the folder stays
    EXPECT_EQ(Rewritten("b.mok", read), first);
}

TEST_F(ModelFileTop, IntelFileLaysDownTheFieldsAtTheirOffsets) {
    Bytes b = Rewritten("a.mok", SampleTop());
    // A zero byte, machine kind 1, the version 0x0AF5 high byte first, then 'DOCU' as a
    // little-endian number, which puts its letters in reverse: U C O D.
    const Bytes start = {0x00, 0x01, 0x0A, 0xF5, 0x55, 0x43, 0x4F, 0x44};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 8), start);
    EXPECT_EQ(Bytes(b.begin() + 8, b.begin() + 10), (Bytes{40, 0}));              // window top
    double start140;
    std::memcpy(&start140, &b[140], 8);
    EXPECT_EQ(start140, 2.25);
    EXPECT_EQ(Bytes(b.begin() + 164, b.begin() + 168), (Bytes{0xE8, 0x03, 0, 0}));
    EXPECT_EQ(b[192 + 14], 1);
    EXPECT_EQ(Bytes(b.begin() + 270, b.begin() + 274), (Bytes{0x00, 0x10, 0x05, 0x80}));
    EXPECT_EQ(Bytes(b.begin() + 283, b.begin() + 285), (Bytes{0xCD, 0xAB}));      // green
    // 0x0AF5 is 2805: the save writes the program's own version here a second time. The hand-made
    // fixture holds 9999 in this place and must still read as the version in its header.
    EXPECT_EQ(Bytes(b.begin() + 364, b.begin() + 368), (Bytes{0xF5, 0x0A, 0, 0}));
    EXPECT_EQ(b[375], 8);
    EXPECT_EQ(Bytes(b.begin() + 410, b.begin() + 414), (Bytes{0x70, 0x17, 0, 0}));  // 6000
    EXPECT_EQ(Bytes(b.begin() + 1422, b.begin() + 1426), (Bytes{'T', 'S', 'D', 'W'}));
    EXPECT_EQ(b[1426], 6);
    // 'LIBS' reversed, then 15540, which is 0x3CB4, low byte first.
    EXPECT_EQ(Bytes(b.begin() + 2194, b.begin() + 2202), (Bytes{'S', 'B', 'I', 'L', 0xB4, 0x3C, 0, 0}));
    // Entry 1 starts 518 bytes after entry 0, and its name lies 262 bytes in, behind the volume
    // (2), the path (256) and the folder number (4). The byte there is the length of "Plot.lik".
    EXPECT_EQ(b[2202 + 518 + 262], 8);                                           // entry 1's name
}

// What every machine kind's hand-made fixture must read to, with the reading corrections.
void ExpectFixtureValues(const ModelTop& t, int16_t version) {
    // Serves every version and machine kind, so a field an older version lacks is expected at its
    // default here and not left out. An expectation that depends on the version marks the border
    // where the reader changes its behaviour.
    EXPECT_EQ(t.doc.windowRect.left, 50);
    EXPECT_EQ(t.doc.windowRect.right, 600);
    EXPECT_EQ(t.doc.scrollV, -7);
    EXPECT_EQ(t.doc.printRecord[119], 119);
    EXPECT_EQ(t.doc.startTime, kStart.value);
    EXPECT_EQ(t.doc.endTime, kEnd.value);
    EXPECT_EQ(t.doc.timeStep, kStep.value);
    EXPECT_EQ(t.doc.numSteps, 1000);
    EXPECT_EQ(t.doc.randomSeed, -12345);
    EXPECT_EQ(t.doc.creationTime, 0x3A000001);
    EXPECT_EQ(t.doc.steppingMode, 2);
    EXPECT_EQ(t.doc.options[77], 200 - 77);
    // The fixture stores 0x00052000. Reading sets bit 31 and turns the width 2 into 1, while the 5
    // between them stays as stored.
    EXPECT_EQ(uint32_t(t.doc.connectionAttributes), 0x80051000u);   // bit 31 set, width 1
    EXPECT_EQ(t.doc.textJust, -1);
    EXPECT_EQ(t.doc.drawColor[1], 0x1234);
    EXPECT_EQ(t.doc.textColor[2], 0x8000);
    EXPECT_EQ(t.doc.animationSpeed, 4);
    EXPECT_EQ(t.doc.sizeMenuPosition, 4);
    EXPECT_EQ(t.doc.showBlockNumbers, 0);        // cleared after reading
    EXPECT_EQ(t.doc.showSimOrder, 0);
    EXPECT_EQ(t.doc.locked, 1);
    EXPECT_EQ(t.doc.showBlockLabels, version <= 2101 ? 1 : 0);
    EXPECT_EQ(t.doc.modelVersion, version);
    if (version >= 2602) {
        // The fixture stores 2 in every version; before 2803 the stored unit is raised by one, so
        // the same byte reads as 3.
        EXPECT_EQ(t.doc.timeUnits, version < 2803 ? 3 : 2);
        EXPECT_EQ(t.doc.hoursPerDay, kHours.value);
        EXPECT_EQ(t.doc.daysPerYear, kYear.value);
        EXPECT_EQ(t.doc.modernRandom, 0);
        EXPECT_EQ(t.doc.reportType, 1);
        EXPECT_EQ(t.doc.settingByte, 4);         // 0 becomes 4
        EXPECT_EQ(t.doc.flag2081, 1);
        EXPECT_EQ(t.doc.versionString[0], 8);
    } else {
        // None of these come from the file: they are the defaults for versions without the 84-byte
        // block, and the 0xEE filler in its place must leave no trace in them.
        EXPECT_EQ(t.doc.timeUnits, 1);
        EXPECT_EQ(t.doc.hoursPerDay, 24.0);
        EXPECT_EQ(t.doc.modernRandom, 0);
        EXPECT_EQ(t.doc.textTransparent, 1);
        EXPECT_EQ(t.doc.flag2081, 0);
    }
    EXPECT_EQ(t.doc.antithetic, version >= 2801 ? 1 : 0);
    EXPECT_EQ(t.doc.lastSeed, version >= 2801 ? 987654 : 0);
    EXPECT_EQ(t.doc.timerInterval, 6000);
    EXPECT_EQ(t.doc.timerArgument, 0);
    EXPECT_EQ(t.names.names[1][0], 5);
    EXPECT_EQ(t.libs.entries[2].vRefNum, -3);
    EXPECT_EQ(testsupport::Text(t.libs.entries[2].name), "Lib2.lik");
    EXPECT_EQ(t.libs.entries[1].name[0], 0);
}

TEST_F(ModelFileTop, BigEndianKindsReadToTheSameValuesAsTheirIntelTwin) {
    // Each version stands for a form of its own: 2805 is the current one, 2802 still has the short
    // library entries, 2700 lacks the seed and timer fields, 2600 the time units too, 2500 has 20
    // libraries, and 2101 gets its block labels switched on.
    for (int16_t version : {2805, 2802, 2700, 2600, 2500, 2101}) {
        std::string intelName = "intel" + std::to_string(version);
        WriteBytes(intelName, FixtureWriter(kMachineIntel, version).Build());
        ModelTop intel;
        ASSERT_EQ(Read(intelName, &intel), 0);
        {
            SCOPED_TRACE(testing::Message() << "Intel, version " << version);
            ExpectFixtureValues(intel, version);
            EXPECT_EQ(intel.libs.entries[2].dirID, 79);
            EXPECT_EQ(testsupport::Text(intel.libs.entries[2].path), "Disk:Libs");
        }
        // The Intel twin written in the current form is the yardstick for both big-endian kinds.
        // It is made before they are read, and the comparison below covers the fields
        // ExpectFixtureValues does not name.
        Bytes intelAgain = Rewritten("intel-again", intel);
        for (int16_t kind : {kMachine68K, kMachinePowerPC}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", version " << version);
            std::string name = "kind" + std::to_string(kind) + "-" + std::to_string(version);
            WriteBytes(name, FixtureWriter(kind, version).Build());
            ModelTop read;
            ASSERT_EQ(Read(name, &read), 0);
            EXPECT_EQ(read.header.machine, kind);
            ExpectFixtureValues(read, version);
            // Another machine's folders are dropped; the libraries are looked for by name.
            EXPECT_EQ(read.libs.entries[2].dirID, 0);
            EXPECT_EQ(read.libs.entries[2].path[0], 0);
            // The folders are the one permitted difference: they are dropped for a file from
            // another machine and kept for the twin. With the libraries made equal, everything
            // else has to match byte for byte.
            read.libs = intel.libs;
            EXPECT_EQ(Rewritten("again", read), intelAgain);
        }
    }
}

TEST_F(ModelFileTop, FileWithoutNamesKeepsTheDocumentsNames) {
    WriteBytes("a", FixtureWriter(kMachinePowerPC, 2805).Build(false));
    ModelTop read;
    // Put there before the read, the name shows whether the reader leaves the names alone when the
    // chunk is absent. The library check after it shows that the tag met instead was used and not
    // lost.
    std::memcpy(read.names.names[0], "\x03Old", 4);
    ASSERT_EQ(Read("a", &read), 0);
    EXPECT_EQ(testsupport::Text(read.names.names[0]), "Old");
    EXPECT_EQ(testsupport::Text(read.libs.entries[0].name), "Lib0.lik");
}

TEST_F(ModelFileTop, StoredVersionBelow2000IsRaisedBy2000) {
    Bytes b = FixtureWriter(kMachineIntel, 2805).Build();
    // 805 is stored as 0x03 0x25. The remaining bytes are laid out as version 2805, so the file
    // can be read to its end only when the raised version, 805 + 2000, picks the form. The header
    // keeps both numbers.
    b[2] = uint8_t(805 >> 8);
    b[3] = uint8_t(805 & 0xFF);
    WriteBytes("a", b);
    ModelTop read;
    ASSERT_EQ(Read("a", &read), 0);
    EXPECT_EQ(read.header.version, 2805);
    EXPECT_EQ(read.header.storedVersion, 805);
}

// Where the library table's first entry lies in a file of the current form.
constexpr size_t kFirstLibrary = 2202;
// Offsets within an entry: the path follows the 2-byte volume, and the folder number follows the
// 256-byte path field.
constexpr size_t kFolderField = 2;
constexpr size_t kFolderNumber = 258;

// A folder number of the writing process means nothing in the next one: a save writes the
// library's folder as its path, and the reader numbers that folder in its own table.
TEST_F(ModelFileTop, ALibrarysFolderIsWrittenAsItsPathAndNumberedAfreshOnReading) {
    // The library gets what an open one has: the host volume, "/" as the volume's name and a
    // folder number valid in this process. Writing has to turn the number into a path, and reading
    // the path back into a number.
    ModelTop top;
    FileGetEntry& lib = top.libs.entries[0];
    lib.vRefNum = kHostVRefNum;
    std::memcpy(lib.path, "\x01/", 2);
    lib.dirID = dirID_;
    std::memcpy(lib.name, "\x09Tanks.lik", 10);
    Bytes file = Rewritten("saved", top);
    const std::string folder = CleanPath(folder_);
    const uint8_t* field = file.data() + kFirstLibrary + kFolderField;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(field + 1), field[0]), folder);

    // As the next process has it: the stored number names no folder, or another one.
    for (int32_t stale : {0x7FFFFF00, int32_t(fsRtDirID), DirIDForFolderPath(folder + "/elsewhere")}) {
        SCOPED_TRACE(stale);
        // The number is replaced in the bytes already written, so the path beside it stays right.
        // A reader that trusted the number in place of the path would end up in a wrong folder
        // with each of the three.
        std::memcpy(file.data() + kFirstLibrary + kFolderNumber, &stale, 4);
        WriteBytes("next", file);
        ModelTop read;
        ASSERT_EQ(Read("next", &read), 0);
        EXPECT_EQ(read.libs.entries[0].dirID, dirID_);
        EXPECT_EQ(read.libs.entries[0].vRefNum, kHostVRefNum);
        EXPECT_EQ(testsupport::Text(read.libs.entries[0].path), "/") << "the volume name, as a library has it";
        EXPECT_EQ(testsupport::Text(read.libs.entries[0].name), "Tanks.lik");
    }

    // A folder whose path is too long for the field keeps the volume name and its number.
    const std::string deep = folder_ + "/" + std::string(120, 'd') + "/" + std::string(120, 'e');
    fs::create_directories(deep);
    ASSERT_EQ(DirIDForPath(deep, &lib.dirID), noErr);
    file = Rewritten("deep", top);
    field = file.data() + kFirstLibrary + kFolderField;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(field + 1), field[0]), "/");
    ModelTop read;
    ASSERT_EQ(Read("deep", &read), 0);
    // The number is still good here because the same process reads the file that wrote it, with
    // the same folder table.
    EXPECT_EQ(read.libs.entries[0].dirID, lib.dirID);
}

// Older files hold a volume name in that field and keep their stored number; a field that
// is no clean absolute path, however damaged, is taken for a volume name.
TEST_F(ModelFileTop, AFieldThatIsNoFolderPathKeepsTheStoredNumber) {
    struct Case { const char* what; std::string field; bool isPath; };
    // The case with the zero byte states its length, 9, since the string would otherwise end after
    // /libs. The last case fills the field: a slash and 254 letters make 255, the most a length
    // byte can say.
    const Case cases[] = {
        {"the volume name", "/", false},
        {"empty", "", false},
        {"a volume of another machine", "Disk:Libs", false},
        {"relative", "libs/old", false},
        {"with a dot folder", "/libs/./old", false},
        {"with a parent step", "/libs/../old", false},
        {"with a doubled slash", "/libs//old", false},
        {"with a trailing slash", "/libs/", false},
        {"with a zero byte", std::string("/libs\0old", 9), false},
        {"a clean path", "/libs/old", true},
        {"a clean path filling the field", "/" + std::string(254, 'x'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelTop top;
        FileGetEntry& lib = top.libs.entries[3];
        lib.vRefNum = -3;   // no volume here: the writer leaves the field as it is
        lib.path[0] = uint8_t(c.field.size());
        std::memcpy(lib.path + 1, c.field.data(), c.field.size());
        lib.dirID = 4321;
        std::memcpy(lib.name, "\x08Plot.lik", 9);
        Write("old", top);
        ModelTop read;
        ASSERT_EQ(Read("old", &read), 0);
        const FileGetEntry& got = read.libs.entries[3];
        if (c.isPath) {
            // The folder is never made on disk: the path is judged by its form alone and numbered
            // through the folder table, and the stored 4321 is not used.
            EXPECT_EQ(got.dirID, DirIDForFolderPath(c.field));
            EXPECT_EQ(got.vRefNum, kHostVRefNum);
        } else {
            EXPECT_EQ(got.dirID, 4321);
            EXPECT_EQ(got.vRefNum, -3);
            // The whole 256-byte field is compared and not just its text, so a field with an odd
            // content passes through unchanged to its last byte.
            EXPECT_EQ(0, std::memcmp(got.path, lib.path, sizeof(Str255))) << "the field as stored";
        }
    }
}

TEST_F(ModelFileTop, DamagedFilesGiveTheirFailure) {
    const Bytes good = FixtureWriter(kMachineIntel, 2805).Build();
    const Bytes good68K = FixtureWriter(kMachine68K, 2805).Build();
    const Bytes oldForm = FixtureWriter(kMachinePowerPC, 2700).Build();
    // Replaces bytes in a copy. The patch has to lie within the file, for the copy is not made
    // longer.
    auto with = [](Bytes b, size_t at, Bytes patch) {
        std::copy(patch.begin(), patch.end(), b.begin() + long(at));
        return b;
    };
    auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + long(n)); };
    // Counted from the end: 30 entries of 70 bytes and the 8 bytes of tag and length before them.
    // The length therefore lies at oldLibs + 4.
    const size_t oldLibs = oldForm.size() - 30 * 70 - 8;
    // A message of 0 means that just the error code is checked. That is so for the files that end
    // early, which give the plain end-of-file error.
    struct Case { const char* what; Bytes file; int16_t error; int16_t message; };
    // The cuts go by the offsets of the current form: 145 lies inside the first 68K real, which
    // begins at 140, and 2198 just behind the 'LIBS' tag. Version 0x0AF6 is one above 2805. The
    // wrong lengths are 15541, the largest positive number, -4 and, in the old form, 15540 and
    // 1400, which are right for other versions.
    const Case cases[] = {
        {"empty", {}, eofErr, 0},
        {"cut in the header", cut(good, 3), eofErr, 0},
        {"cut in the document record", cut(good, 700), eofErr, 0},
        {"cut in a 68K real", cut(good68K, 145), eofErr, 0},
        {"cut in the names", cut(good, 1500), eofErr, 0},
        {"cut before the library length", cut(good, 2198), eofErr, 0},
        {"cut in the library table", cut(good, 10000), eofErr, 0},
        {"oldest format", with(good, 0, {0, 0, 0x05, 0x78}), kSilentCancel, kMsgOldestFormat},
        {"newer version", with(good, 2, {0x0A, 0xF6}), kModelFileError, kMsgNewerVersion},
        {"machine byte 3", with(good, 1, {3}), kModelFileError, kMsgNotAModel},
        {"wrong DOCU tag", with(good, 4, {'X', 'C', 'O', 'D'}), kModelFileError, kMsgDamagedFile},
        {"LIBS replaced", with(good, 2194, {'X', 'B', 'I', 'L'}), kModelFileError, kMsgDamagedFile},
        {"LIBS length one more", with(good, 2198, {0xB5, 0x3C, 0, 0}), kModelFileError, kMsgDamagedFile},
        {"LIBS length past the end", with(good, 2198, {0xFF, 0xFF, 0xFF, 0x7F}), kModelFileError, kMsgDamagedFile},
        {"LIBS length negative", with(good, 2198, {0xFC, 0xFF, 0xFF, 0xFF}), kModelFileError, kMsgDamagedFile},
        {"old LIBS length of the new form", with(oldForm, oldLibs + 4, {0, 0, 0x3C, 0xB4}), kModelFileError, kMsgDamagedFile},
        {"old LIBS length of 20 entries", with(oldForm, oldLibs + 4, {0, 0, 0x05, 0x78}), kModelFileError, kMsgDamagedFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes("bad", c.file);
        ModelTop read;
        // The message is a program-wide variable, so it is cleared for each case; one left by the
        // case before could otherwise pass for this one's.
        gLastMessage = 0;
        EXPECT_EQ(Read("bad", &read), c.error);
        if (c.message) {
            EXPECT_EQ(gLastMessage, ModelFileMessage(c.message));
        }
    }
}

}  // namespace
