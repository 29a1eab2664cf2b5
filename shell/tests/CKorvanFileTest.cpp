// The typed data file: reading files written by each machine kind, writing in this
// machine's order, extensions, the recent-file entry, and tagged chunks.
#include "shell/CKorvanFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "framework/core/Failure.h"
#include "shell/ByteOrder.h"
#include "testsupport/Failures.h"
#include "toolbox/memory/Memory.h"
#include "testsupport/TempPath.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FailureOf;
using testsupport::PName;
using testsupport::Text;
using Bytes = std::vector<uint8_t>;

// Tests compare reals by bit pattern, because the NoValue fixture is a NaN and a NaN never equals
// itself as a double.
uint64_t KorvanFileBits(double d) { uint64_t b; std::memcpy(&b, &d, 8); return b; }
double KorvanFileFromBits(uint64_t b) { double d; std::memcpy(&d, &b, 8); return d; }

// Reals of the fixture with their 68K extended form (sign and exponent first).
struct FixtureReal { uint64_t bits; uint8_t extended[10]; };
const FixtureReal kReals[] = {
    {0x3FF8000000000000, {0x3F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0}},                              // 1.5
    {0xBFB999999999999A, {0xBF, 0xFB, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xD0, 0x00}},         // -0.1
    {0xFFFF000000000011, {0xFF, 0xFF, 0xF8, 0, 0, 0, 0, 0, 0x88, 0x00}},                        // NoValue
};

// The values are chosen to expose byte-order mistakes: 0x1234, 0x01020304 and 0x4041 all change
// when their bytes are reversed, and the negative fields show whether the sign survives.
DrawObjData SampleDrawObj() {
    DrawObjData d = {};
    d.rect0 = {10, 20, 30, 40};
    d.short8 = 8;
    d.short10 = -10;
    d.short12 = 0x1234;
    d.long14 = 1;
    d.long18 = 0x01020304;
    const uint8_t bytes[6] = {0x22, 17, 0x24, 0x25, 0x26, 0x27};
    std::memcpy(d.bytes22, bytes, 6);
    d.rect28 = {-1, -2, 500, 600};
    d.short36 = 36;
    d.byte38 = 38;
    d.byte39 = 39;
    d.short40 = 0x4041;
    d.short42 = -42;
    return d;
}

// Writes the fixture's records the way a machine of `kind` lays them down.
class FixtureWriter {
public:
    // The order and the kind are kept apart because the 68K and the PowerPC share big-endian order
    // but differ in how they store reals.
    explicit FixtureWriter(int16_t kind) : big_(kind != kMachineIntel), kind_(kind) {}
    void i16(int16_t v) { put(uint16_t(v), 2); }
    void i32(int32_t v) { put(uint32_t(v), 4); }
    void byte(uint8_t v) { b_.push_back(v); }
    void rect(const Rect& r) { i16(r.top); i16(r.left); i16(r.bottom); i16(r.right); }
    // A 68K file holds ten bytes, copied as they stand since the table is already big-endian. The
    // other kinds hold the plain eight-byte double in their own byte order.
    void real(const FixtureReal& r) {
        if (kind_ == kMachine68K)
            b_.insert(b_.end(), r.extended, r.extended + 10);
        else
            put(r.bits, 8);
    }
    // The record is preceded by its length as a long. The fields add up to 44 bytes without
    // padding: two rects of 8, three shorts, two longs, 6 bytes, a short, 2 bytes and two shorts.
    // The single bytes are the same in either order.
    void drawObj(const DrawObjData& d) {
        i32(44);
        rect(d.rect0); i16(d.short8); i16(d.short10); i16(d.short12); i32(d.long14); i32(d.long18);
        for (uint8_t x : d.bytes22) byte(x);
        rect(d.rect28); i16(d.short36); byte(d.byte38); byte(d.byte39); i16(d.short40); i16(d.short42);
    }
    const Bytes& bytes() const { return b_; }

private:
    // Emits the low width bytes of v. With 2805, which is 0x0AF5, and width 2, the big-endian
    // shifts are 8 then 0 and give 0A F5; the little-endian shifts are 0 then 8 and give F5 0A.
    void put(uint64_t v, int width) {
        for (int i = 0; i < width; ++i) {
            int shift = big_ ? 8 * (width - 1 - i) : 8 * i;
            b_.push_back(uint8_t(v >> shift));
        }
    }
    bool big_;
    int16_t kind_;
    Bytes b_;
};

// The fixture's records: every typed value the file reads.
Bytes Fixture(int16_t kind) {
    FixtureWriter w(kind);
    // The order of these calls is the layout of the file, so the reading and writing tests must go
    // through the values in exactly this sequence.
    w.i16(2805);
    w.i32('BLKD');
    w.i32(-123456);
    w.i16(-3); w.i16(700);                               // point: v, h
    w.rect({1, -2, 300, 400});
    w.byte(0xAB);
    // The only part whose length depends on the machine: three reals take 30 bytes on the 68K and
    // 24 on the others, which moves everything after them.
    for (const FixtureReal& r : kReals) w.real(r);
    w.i32(0x01020304);                                   // net attributes
    // Ten bytes are two whole longs and a remainder of two. Only the longs follow the machine's
    // order, so the remainder is written as single bytes.
    w.i32(0x11223344); w.i32(0x55667788);                // a long array of 10 bytes
    w.byte(0x99); w.byte(0xAA);
    w.drawObj(SampleDrawObj());
    return w.bytes();
}

// Compares the whole struct, so a difference in any byte fails the test but the message doesn't
// tell which field it was.
void ExpectSameDrawObj(const DrawObjData& a, const DrawObjData& b) {
    EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a));
}

// Gives each test its own temporary folder, reached in two ways: by path for the plain streams
// that prepare and inspect files, and by directory ID for the file object under test.
class TypedFile : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(DirIDForPath(folder_, &dirID_), noErr); }
    // Both globals outlive the test object, so they are put back here; otherwise the recorder or
    // the backup flag would carry over into the next test.
    void TearDown() override {
        gAddToRecentList = nullptr;
        gBackingUp = false;
    }

    void WriteBytes(const std::string& name, const Bytes& b) {
        // The stream is a temporary that closes at the end of this statement, so the bytes are in
        // the file before a test opens it through CKorvanFile.
        std::ofstream(folder_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    Bytes ReadBytes(const std::string& name) {
        std::ifstream in(folder_ + "/" + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // The type must be set before SpecifyHFS, which adds the extension belonging to it: "out"
    // becomes "out.mok" for a model, while a name that already has a point stays as given. The
    // caller ends the object with Dispose.
    CKorvanFile* NewFile(int16_t type, const std::string& name) {
        CKorvanFile* f = new CKorvanFile;
        f->IKorvanFile(type);
        f->SpecifyHFS(PName(name).s, kHostVRefNum, dirID_);
        return f;
    }
    // A new file of the model type, created and opened for writing.
    CKorvanFile* CreateOpen(const std::string& name) {
        // The file has to be created on disk before it can be opened. The machine kinds are left
        // at their defaults, so a test that depends on byte order calls SetMachine itself.
        CKorvanFile* f = NewFile(kModelFile, name);
        f->CreateNew('DORO', 'KV2S');
        f->Open(fsRdWrPerm);
        return f;
    }

    // Must stay declared before folder_, which is initialised from it; members are built in the
    // order of their declaration.
    const testsupport::TempFolder temp_{"typed"};
    const std::string folder_ = temp_.Path();
    int32_t dirID_ = 0;
};

TEST_F(TypedFile, ReadsTheSameValuesFromEveryMachineKind) {
    for (int16_t kind : {kMachine68K, kMachineIntel, kMachinePowerPC}) {
        SCOPED_TRACE(testing::Message() << "machine kind " << kind);
        std::string name = "kind" + std::to_string(kind) + ".mok";
        WriteBytes(name, Fixture(kind));
        CKorvanFile* f = NewFile(kModelFile, name);
        f->Open(fsRdPerm);
        // The first argument is the machine that reads, the second the one that wrote the file. It
        // has to come before the first read, because the swapping of each value depends on this
        // pair.
        f->SetMachine(gMachineType, kind);

        int16_t s; int32_t l; Point p; Rect r; uint8_t b; double d;
        f->ReadShort(&s);     EXPECT_EQ(s, 2805);
        f->ReadLong(&l);      EXPECT_EQ(l, int32_t('BLKD'));
        f->ReadLong(&l);      EXPECT_EQ(l, -123456);
        f->ReadPoint(&p);     EXPECT_EQ(p.v, -3); EXPECT_EQ(p.h, 700);
        f->ReadRect(&r);
        EXPECT_EQ(r.top, 1); EXPECT_EQ(r.left, -2); EXPECT_EQ(r.bottom, 300); EXPECT_EQ(r.right, 400);
        f->ReadByte(&b);      EXPECT_EQ(b, 0xAB);
        for (const FixtureReal& real : kReals) {
            f->ReadEXTENDED(&d);
            // All three kinds must arrive at the same double, down to the last bit, whether it was
            // stored in ten bytes or in eight.
            EXPECT_EQ(KorvanFileBits(d), real.bits);
        }
        f->ReadNetAttributes(&l);  EXPECT_EQ(l, 0x01020304);
        uint8_t array[10];
        f->ReadLongArray(array, 10);
        int32_t values[2];
        // The bytes are copied out because a byte array need not be aligned for access as longs.
        std::memcpy(values, array, 8);
        EXPECT_EQ(values[0], 0x11223344);
        EXPECT_EQ(values[1], 0x55667788);
        EXPECT_EQ(array[8], 0x99);                       // the remainder is left as read
        EXPECT_EQ(array[9], 0xAA);
        DrawObjData obj;
        f->ReadDrawObjData(&obj);
        ExpectSameDrawObj(obj, SampleDrawObj());
        // Ending exactly at the end of the file shows that each reader consumed the right number
        // of bytes, including the ten-byte reals of the 68K.
        EXPECT_EQ(f->GetMark(), f->GetLength());
        // With nothing left, even a two-byte read is reported as a failure carrying eofErr, which
        // FailureOf turns into a value to compare.
        EXPECT_EQ(FailureOf([&] { f->ReadShort(&s); }), eofErr);
        f->Dispose();
    }
}

TEST_F(TypedFile, WritesInThisMachinesOrder) {
    CKorvanFile* f = CreateOpen("out");
    // Reader and writer are the same kind here, so no value needs swapping on the way out.
    f->SetMachine(gMachineType, gMachineType);
    const int16_t version = 2805;
    const int32_t tag = 'BLKD', negative = -123456, net = 0x01020304;
    const Point p = {-3, 700};
    const Rect r = {1, -2, 300, 400};
    const uint8_t b = 0xAB;
    f->WriteShort(&version);
    f->WriteLong(&tag);
    f->WriteLong(&negative);
    f->WritePoint(&p);
    f->WriteRect(&r);
    f->WriteByte(&b);
    for (const FixtureReal& real : kReals) {
        double d = KorvanFileFromBits(real.bits);
        f->WriteEXTENDED(&d);
    }
    f->WriteNetAttributes(&net);
    // WriteSome puts out bytes as they are, so the two longs are laid down here already in
    // little-endian order: 0x11223344 is 44 33 22 11.
    const uint8_t array[10] = {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55, 0x99, 0xAA};
    f->WriteSome(array, 10);
    const DrawObjData obj = SampleDrawObj();
    f->WriteDrawObjData(&obj);
    f->Dispose();
    Bytes written = ReadBytes("out.mok");
    // The fixture of the Intel kind is the expected result, so reals are written in eight bytes
    // and the test relies on running on a little-endian machine.
    EXPECT_EQ(written, Fixture(kMachineIntel));
    // The tag lies with its characters reversed.
    EXPECT_EQ(std::string(written.begin() + 2, written.begin() + 6), "DKLB");
}

// Shorts and longs differ on purpose in this test: WriteShort follows the machine kind of the
// file, whereas WriteLong keeps the order of the running machine whatever SetMachine was told.
TEST_F(TypedFile, WriteShortUsesTheFilesByteOrder) {
    struct Case { int16_t fileMachine; Bytes bytes; };
    const Case cases[] = {{kMachine68K, {0x0A, 0xF5}}, {kMachineIntel, {0xF5, 0x0A}},
                          {kMachinePowerPC, {0x0A, 0xF5}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "file machine " << c.fileMachine);
        CKorvanFile* f = CreateOpen("short" + std::to_string(c.fileMachine));
        // The host is passed as a fixed Intel kind, so only the file's kind varies between the
        // cases.
        f->SetMachine(kMachineIntel, c.fileMachine);
        const int16_t version = 2805;
        f->WriteShort(&version);
        const int32_t tag = 'BLKD';
        f->WriteLong(&tag);                              // longs stay in this machine's order
        f->Dispose();
        Bytes b = ReadBytes("short" + std::to_string(c.fileMachine) + ".mok");
        ASSERT_EQ(b.size(), 6u);
        EXPECT_EQ(Bytes(b.begin(), b.begin() + 2), c.bytes);
        // Byte 2 is the first byte of the tag. It is 'D', the low byte, in all three cases, even
        // where the short before it was swapped.
        EXPECT_EQ(b[2], 'D');
    }
}

TEST_F(TypedFile, UntilSetMachineNothingIsSwapped) {
    WriteBytes("plain.mok", {0x0A, 0xF5});
    CKorvanFile* f = NewFile(kModelFile, "plain");
    // Both kinds start out equal, and equal kinds mean no swapping. The bytes 0A F5 are therefore
    // taken as they lie, which a little-endian machine reads as 0xF50A and not as 2805.
    EXPECT_EQ(f->hostMachine, kMachine68K);
    EXPECT_EQ(f->fileMachine, kMachine68K);
    f->Open(fsRdPerm);
    int16_t s;
    f->ReadShort(&s);
    EXPECT_EQ(s, int16_t(0xF50A));
    f->Dispose();
}

TEST_F(TypedFile, ExtensionsByType) {
    struct Case { int16_t type; const char* given; const char* named; };
    const Case cases[] = {
        {kModelFile, "Model", "Model.mok"},
        {kLibraryFile, "Blocks", "Blocks.lik"},
        {kTextFile, "Notes", "Notes.txt"},
        {kHTMLFile, "Page", "Page.htm"},
        {kIncludeFile, "defs", "defs.h"},
        {kScrambledIncludeFile, "defs", "defs.hc"},
        {kRunTimeLibraryFile, "rt", "rt.lrk"},
        {kModelFile, "Tank.dat", "Tank.dat"},              // a point anywhere keeps the name
        {kModelFile, "Trailing.", "Trailing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        CKorvanFile* f = NewFile(c.type, c.given);
        EXPECT_EQ(Text(f->name), c.named);
        // Specify takes the name literally, while SpecifyHFS inside NewFile added the extension.
        // Code that uses Specify must call addExtension itself if it wants one.
        f->Specify(PName(c.given).s, 0);                 // not an extending operation
        EXPECT_EQ(Text(f->name), c.given);
        f->Dispose();
    }
    // An unknown type keeps the previous extension.
    CKorvanFile* f = NewFile(kTextFile, "a");
    // The type number is stored even though it has no extension of its own, so ".txt" from the
    // earlier text type is what addExtension appends to "b" below.
    f->SetType(9);
    EXPECT_EQ(f->fileType, 9);
    f->Specify(PName("b").s, 0);
    f->addExtension();
    EXPECT_EQ(Text(f->name), "b.txt");
    // A name with no room for the extension is left as it is.
    std::string longName(253, 'n');
    // A Pascal string holds at most 255 characters, and 253 plus the four of ".txt" would make
    // 257. The name is neither cut nor given a partial extension.
    f->SpecifyHFS(PName(longName).s, kHostVRefNum, dirID_);
    EXPECT_EQ(Text(f->name), longName);
    f->Dispose();
}

TEST_F(TypedFile, ChangeNameRenamesWithTheExtension) {
    CKorvanFile* f = CreateOpen("first");
    f->Close();
    // The new name is given without an extension and gets ".mok" from the type, both in the object
    // and on disk.
    f->ChangeName(PName("second").s);
    EXPECT_EQ(Text(f->name), "second.mok");
    EXPECT_TRUE(fs::exists(folder_ + "/second.mok"));
    EXPECT_TRUE(f->ExistsOnDisk());
    f->Dispose();
}

struct RecentCall {
    int calls = 0;
    SFReply reply = {};
    int16_t vRefNum = 0;
    int32_t dirID = 0;
};
// Filled by RecordRecent and cleared before each case, so the count is that of a single Open.
RecentCall gRecent;

void RecordRecent(const SFReply& reply, int16_t vRefNum, int32_t dirID) {
    ++gRecent.calls;
    gRecent.reply = reply;
    gRecent.vRefNum = vRefNum;
    gRecent.dirID = dirID;
}

TEST_F(TypedFile, OpenEntersTheFileInTheRecentList) {
    gAddToRecentList = RecordRecent;
    struct Case { int16_t type; OSType fileType; bool backingUp; bool listed; };
    // Files of the two include types are not listed, and neither is a model opened while
    // gBackingUp is set. The remaining types are entered exactly once.
    const Case cases[] = {
        {kModelFile, 'KV2S', false, true}, {kLibraryFile, 'KV2L', false, true}, {kTextFile, 'TEXT', false, true},
        {kHTMLFile, 'HTML', false, true}, {kRunTimeLibraryFile, 'KVRL', false, true},
        {kIncludeFile, 0x48, false, false}, {kScrambledIncludeFile, 0x4843, false, false},
        {kModelFile, 'KV2S', true, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " backing up " << c.backingUp);
        gRecent = {};
        gBackingUp = c.backingUp;
        // The running index gives each case a file of its own; the model type occurs twice and
        // would otherwise try to create the same file again.
        CKorvanFile* f = NewFile(c.type, "doc" + std::to_string(index++));
        f->CreateNew('DORO', c.fileType);
        ASSERT_EQ(FailureOf([&] { f->Open(fsRdPerm); }), 0);
        EXPECT_EQ(gRecent.calls, c.listed ? 1 : 0);
        if (c.listed) {
            EXPECT_EQ(gRecent.reply.good, 1);
            EXPECT_EQ(gRecent.reply.copy, 0);
            EXPECT_EQ(gRecent.reply.fType, c.fileType);
            EXPECT_EQ(gRecent.reply.version, 0);
            EXPECT_EQ(Text(gRecent.reply.fName), Text(f->name));
            EXPECT_EQ(gRecent.vRefNum, kHostVRefNum);
            EXPECT_EQ(gRecent.dirID, dirID_);
            int16_t vol = 0; int32_t dir = 0, owner = 0;
            // The reply carries a working directory reference in place of a volume, so it is
            // resolved back to the folder and its owner. The separate vRefNum and dirID arguments
            // name the real volume and directory.
            ASSERT_EQ(GetWDInfo(gRecent.reply.vRefNum, &vol, &dir, &owner), noErr);
            EXPECT_EQ(dir, dirID_);
            EXPECT_EQ(owner, kKorvanWDProcID);
        }
        f->Dispose();
    }
}

// A long session opens files in many folders; once no working directory is left, files still
// open (they used to fail, and a model was then called damaged).
TEST_F(TypedFile, AFileOpensWhenNoWorkingDirectoryIsLeft) {
    std::vector<int16_t> taken;
    int16_t wd = 0;
    // Each pass uses a new owner number so that it takes up a further entry instead of sharing one
    // for the same folder. The loop ends at the first error of any kind.
    for (int32_t owner = 1; OpenWD(kHostVRefNum, dirID_, 1000000 + owner, &wd) == noErr; ++owner)
        taken.push_back(wd);
    // Makes sure that the loop stopped because the table was full and not for some other error;
    // without this the test could pass without testing anything.
    ASSERT_EQ(OpenWD(kHostVRefNum, dirID_, 999999, &wd), tmwdoErr);   // the table is full
    CKorvanFile* f = NewFile(kModelFile, "late");
    f->CreateNew('DORO', 'KV2S');
    EXPECT_EQ(FailureOf([&] { f->Open(fsRdPerm); }), 0);
    f->Dispose();
    // The table outlives this test, so the entries are given back for the tests that follow.
    for (int16_t w : taken) CloseWD(w);
}

TEST_F(TypedFile, ReadAllPlusCRLeavesTwoSpareBytes) {
    WriteBytes("text.txt", {'a', 'b', 'c'});
    CKorvanFile* f = NewFile(kTextFile, "text");
    f->Open(fsRdPerm);
    // The mark is moved away from the start to show that the whole file is read regardless of it:
    // all of "abc" comes back, not just "c".
    f->SetMark(2, fsFromStart);
    Handle h = f->ReadAllPlusCR();
    ASSERT_NE(h, nullptr);
    // Three bytes of text plus two spare ones. Only the text is compared below; the content of the
    // spare bytes is left open.
    EXPECT_EQ(GetHandleSize(h), 5);
    EXPECT_EQ(std::string(*h, 3), "abc");
    DisposeHandle(h);
    f->Close();
    // Cleared first, so that the null check after the failed call on the closed file shows that no
    // handle was assigned.
    h = nullptr;
    EXPECT_EQ(FailureOf([&] { h = f->ReadAllPlusCR(); }), rfNumErr);
    EXPECT_EQ(h, nullptr);
    f->Dispose();
}

TEST_F(TypedFile, ReadingATenByteRealNeedsAllTenBytes) {
    // Eight bytes would be enough for an ordinary double but are two short of the 68K form, so the
    // read must fail rather than convert half a number.
    WriteBytes("short.mok", {0x3F, 0xFF, 0x80, 0, 0, 0, 0, 0});
    CKorvanFile* f = NewFile(kModelFile, "short");
    f->Open(fsRdPerm);
    f->SetMachine(kMachineIntel, kMachine68K);
    double d = 0;
    EXPECT_EQ(FailureOf([&] { f->ReadEXTENDED(&d); }), eofErr);
    f->Dispose();
}

TEST_F(TypedFile, PutInFileWritesTagLengthAndData) {
    struct Case { const char* name; int32_t tag; bool withData; size_t size; };
    // The sizes follow from the parts: 4 for the tag, 4 for the length and 12 for the data give
    // 20. A tag of 0 is not written, which leaves 16. Without data the length is left out as well,
    // although 12 is still passed, which leaves 4.
    const Case cases[] = {
        {"tag and data", 'BLKD', true, 20},
        {"tag alone", 'BLKD', false, 4},
        {"data alone", 0, true, 16},
    };
    const uint8_t data[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKorvanFile* f = CreateOpen(c.name);
        PutInFile(f, c.tag, 12, c.withData ? data : nullptr);
        f->Dispose();
        Bytes b = ReadBytes(std::string(c.name) + ".mok");
        ASSERT_EQ(b.size(), c.size);
        // The length begins at offset 4 behind a tag, or at 0 when there is none.
        size_t at = 0;
        if (c.tag != 0) {
            EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "DKLB");
            at = 4;
        }
        if (c.withData) {
            EXPECT_EQ(b[at], 12);                        // the length, in this machine's order
            EXPECT_EQ(b[at + 4], 1);
            EXPECT_EQ(b.back(), 12);
        }
    }
    // This file is named but neither created nor opened, so the write fails for lack of a file
    // reference.
    CKorvanFile* closed = NewFile(kModelFile, "closed");
    EXPECT_EQ(FailureOf([&] { PutInFile(closed, 'BLKD', 12, data); }), rfNumErr);
    closed->Dispose();
}

}  // namespace
