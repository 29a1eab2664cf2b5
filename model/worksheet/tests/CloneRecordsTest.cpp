// model/worksheet/tests/CloneRecordsTest.cpp
// The 'CLPN' record: written and read back byte for byte, read from a big-endian file,
// the two older layouts converted (names kept or dropped, parked rectangles unparked,
// the oldest layout read up to its end record), damaged lists and wrong tags refused,
// the scrap round trip, and relinking that keeps clones only with their blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/CList.h"
#include "model/blocktypes/tests/ModelTestSupport.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/CloneRecords.h"
#include "model/worksheet/RecordFile.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "shell/ScrapItems.h"
#include "shell/ScrapReader.h"
#include "testsupport/Failures.h"
#include "testsupport/TempPath.h"
#include "toolbox/files/Files.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, int32_t v, bool big) {
    const auto u = static_cast<uint32_t>(v);
    if (big)
        for (int s : {24, 16, 8, 0}) b.push_back(static_cast<uint8_t>(u >> s));
    else
        for (int s : {0, 8, 16, 24}) b.push_back(static_cast<uint8_t>(u >> s));
}
void Put16(Bytes& b, int16_t v, bool big) {
    const auto u = static_cast<uint16_t>(v);
    if (big) {
        b.push_back(static_cast<uint8_t>(u >> 8));
        b.push_back(static_cast<uint8_t>(u));
    } else {
        b.push_back(static_cast<uint8_t>(u));
        b.push_back(static_cast<uint8_t>(u >> 8));
    }
}
void PutRect(Bytes& b, Rect r, bool big) {
    for (int16_t v : {r.top, r.left, r.bottom, r.right}) Put16(b, v, big);
}
int32_t Identity(int32_t block, int16_t kind, int16_t item) { return block * 32768 + kind * 1024 + item; }
void PutName(Bytes& b, const std::string& name) {
    Bytes slot(kCloneNameSize, 0xEE);   // the bytes after the string are undefined
    slot[0] = static_cast<uint8_t>(name.size());
    std::memcpy(slot.data() + 1, name.data(), name.size());
    b.insert(b.end(), slot.begin(), slot.end());
}

// A version 3 list: records of (identity, name index, tab, stamp, rectangle).
struct V3Record {
    int32_t identity;
    int16_t name;
    uint8_t tab;
    int32_t stamp;
    Rect rect;
};
Bytes Version3(const std::vector<V3Record>& records, const std::vector<std::string>& names, bool big) {
    Bytes b;
    const auto count = static_cast<int32_t>(records.size());
    Put32(b, count, big);
    Put32(b, static_cast<int32_t>(names.size()), big);
    Put32(b, 12 + 24 * count, big);
    for (const V3Record& r : records) {
        Put32(b, r.identity, big);
        Put32(b, (static_cast<int32_t>(r.tab) << 24) | 0x00AB0000 | static_cast<uint16_t>(r.name), big);
        Put32(b, r.stamp, big);
        PutRect(b, r.rect, big);
        Put32(b, 0x12345678, big);   // a live pane of the writing run
    }
    for (const std::string& n : names) PutName(b, n);
    return b;
}

Handle HandleOf(const Bytes& b) {
    Handle h = NewHandle(static_cast<int32_t>(b.size()));
    if (!b.empty()) std::memcpy(*h, b.data(), b.size());
    return h;
}

std::string CloneRecordsName(Handle list, int32_t index) {
    Str255 name;
    if (GetCloneString(list, index, name) < 0) return "<none>";
    return std::string(reinterpret_cast<char*>(name + 1), name[0]);
}

CloneClientRec Rec(Handle list, int32_t index) {
    CloneClientRec rec;
    EXPECT_TRUE(GetClientRecord(list, index, &rec)) << index;
    return rec;
}

TEST(CloneRecords, OlderLayoutsBecomeTheCurrentOne) {
    const Rect place{10, 20, 30, 120};
    const Rect parked{40, static_cast<int16_t>(50 - kParkShift), 60, static_cast<int16_t>(150 - kParkShift)};

    // Version 3 with its names: identity unpacked, name and tab taken apart, the parked
    // rectangle moved back, the names copied slot by slot.
    Handle v3 = ConvertClientToV4(HandleOf(Version3(
        {{Identity(7, 5, 4), 1, 3, 900, place}, {Identity(2, 9, 11), 0, 0, 901, parked}}, {"zero", "one"}, false)));
    ASSERT_EQ(GetClientCount(v3), 2);
    EXPECT_EQ(GetClientSize(v3), 16 + 2 * 38 + 2 * 256);
    CloneClientRec a = Rec(v3, 0), b = Rec(v3, 1);
    EXPECT_EQ(a.blockIndex, 7);
    EXPECT_EQ(a.kind, 5);
    EXPECT_EQ(a.item, 4);
    EXPECT_EQ(a.record, 0);   // found by its item when its pane is first built
    EXPECT_EQ(a.tab, 3);
    EXPECT_EQ(a.created, 900u);
    EXPECT_EQ(a.pane, nullptr);
    EXPECT_TRUE(EqualRect(&a.rect, &place));
    EXPECT_EQ(CloneRecordsName(v3, 0), "one");
    EXPECT_EQ(CloneRecordsName(v3, 1), "zero");
    EXPECT_EQ(b.rect.left, 50);
    EXPECT_EQ(b.rect.right, 150);
    DisposeHandle(v3);

    // A name count not above the highest name index loses every name; the clones stay.
    Handle lost = ConvertClientToV4(HandleOf(Version3({{Identity(1, 5, 1), 2, 0, 1, place}}, {"a", "b"}, false)));
    ASSERT_EQ(GetClientCount(lost), 1);
    EXPECT_EQ(CloneRecordsName(lost, 0), "<none>");
    EXPECT_EQ(GetClientSize(lost), 16 + 38);
    DisposeHandle(lost);

    // No records: no clones.
    Handle none = ConvertClientToV4(HandleOf(Version3({}, {}, false)));
    EXPECT_EQ(GetClientCount(none), 0);
    DisposeHandle(none);

    // Version 2: records up to the end record (identity 0x3FF); what follows is ignored.
    Bytes v2;
    for (int32_t block : {3, 4}) {
        Put32(v2, Identity(block, 6, 2), false);
        Put32(v2, 500 + block, false);
        PutRect(v2, place, false);
        Put32(v2, 0, false);
    }
    Put32(v2, 0x3FF, false);
    v2.resize(v2.size() + 16, 0);
    Put32(v2, Identity(9, 6, 2), false);   // past the end record
    v2.resize(v2.size() + 16, 0);
    Handle two = ConvertClientToV4(HandleOf(v2));
    ASSERT_EQ(GetClientCount(two), 2);
    EXPECT_EQ(Rec(two, 1).blockIndex, 4);
    EXPECT_EQ(Rec(two, 1).kind, 6);
    EXPECT_EQ(Rec(two, 1).created, 504u);
    EXPECT_EQ(CloneRecordsName(two, 1), "<none>");
    DisposeHandle(two);

    // Only the oldest layout's end mark: its first value reads as a count of 1023.
    Bytes endOnly;
    Put32(endOnly, 0x3FF, false);
    endOnly.resize(20, 0);
    Handle empty = ConvertClientToV4(HandleOf(endOnly));
    EXPECT_EQ(GetClientCount(empty), 0);
    DisposeHandle(empty);
}

TEST(CloneRecords, DamagedListsAreRefusedAsDamagedFiles) {
    Bytes shortV3 = Version3({{Identity(1, 5, 1), -1, 0, 1, Rect{0, 0, 10, 10}}}, {}, false);
    std::memcpy(shortV3.data(), "\x05\0\0\0", 4);   // five records in the bytes of one
    Bytes current;
    Put32(current, kCloneListMagic, false);
    Put32(current, 3, false);   // three records, none there
    Put32(current, 0, false);
    Put32(current, 16 + 3 * 38, false);
    for (const Bytes& bytes : {shortV3, current, Bytes{1, 2}}) {
        Handle h = HandleOf(bytes);
        int32_t message = 0;
        EXPECT_EQ(testsupport::FailureOf([&] { ConvertClientToV4(h); }, &message), kSilentCancel);
        EXPECT_EQ(message, kMsgRecordDamaged);
        DisposeHandle(h);
    }
}

class CloneFiles : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(DirIDForPath(temp_.Path(), &dirID_), noErr); }
    CKorvanFile* Open(const std::string& name, bool create, int16_t writer) {
        auto* f = new CKorvanFile;
        f->IKorvanFile(kModelFile);
        f->SpecifyHFS(coretest::PStr(name.c_str()), kHostVRefNum, dirID_);
        if (create) f->CreateNew('DORO', 'KV2S');
        f->Open(create ? fsRdWrPerm : fsRdPerm);
        f->SetMachine(gMachineType, writer);
        return f;
    }
    Bytes FileBytes(const std::string& name) {
        std::ifstream in(temp_.Path() + "/" + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void WriteBytes(const std::string& name, const Bytes& b) {
        std::ofstream(temp_.Path() + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    const testsupport::TempFolder temp_{"clpn"};
    int32_t dirID_ = 0;
};

TEST_F(CloneFiles, AListIsWrittenAndReadBackByteForByte) {
    Handle list = nullptr;
    CloneClientRec rec;
    rec.blockIndex = 4;
    rec.item = 9;
    rec.record = 2;
    rec.kind = 1;
    rec.tab = 2;
    rec.created = 0xA1B2C3D4u;
    rec.rect = Rect{1, 2, 21, 82};
    unsigned char title[] = "\x02OK";
    AppendClientRecord(&list, rec, title);
    rec.kind = 5;
    rec.item = 3;
    AppendClientRecord(&list, rec, nullptr);

    CKorvanFile* out = Open("list.mok", true, gMachineType);
    WriteClient(list, out, nullptr, nullptr);
    WriteClient(nullptr, out, nullptr, nullptr);   // no list: nothing
    out->Dispose();
    const Bytes written = FileBytes("list.mok");
    Bytes expected;
    Put32(expected, 'CLPN', false);
    Put32(expected, GetClientSize(list), false);
    expected.insert(expected.end(), *list, *list + GetClientSize(list));
    EXPECT_EQ(written, expected);

    CKorvanFile* in = Open("list.mok", false, gMachineType);
    Handle read = ReadClient(in, in);
    in->Dispose();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(GetClientSize(read), GetClientSize(list));
    EXPECT_EQ(std::memcmp(*read, *list, static_cast<size_t>(GetClientSize(list))), 0);
    EXPECT_EQ(CloneRecordsName(read, 0), "OK");
    EXPECT_EQ(ReadClient(nullptr, in), nullptr);   // no marker: nothing read
    DisposeHandle(read);
    DisposeHandle(list);
}

TEST_F(CloneFiles, ABigEndianListIsSwappedThenConverted) {
    Bytes file;
    Put32(file, 'CLPN', true);
    const Bytes v3 = Version3({{Identity(300, 5, 17), 0, 1, 0x01020304, Rect{5, 6, 25, 106}}}, {"name"}, true);
    Put32(file, static_cast<int32_t>(v3.size()), true);
    file.insert(file.end(), v3.begin(), v3.end());
    Put32(file, 'XXXX', true);   // a second record of another kind
    Put32(file, 0, true);
    WriteBytes("big.mok", file);

    CKorvanFile* in = Open("big.mok", false, kMachinePowerPC);
    Handle list = ReadClient(in, in);
    ASSERT_EQ(GetClientCount(list), 1);
    CloneClientRec rec = Rec(list, 0);
    EXPECT_EQ(rec.blockIndex, 300);
    EXPECT_EQ(rec.kind, 5);
    EXPECT_EQ(rec.item, 17);
    EXPECT_EQ(rec.tab, 1);
    EXPECT_EQ(rec.created, 0x01020304u);
    EXPECT_EQ(rec.rect.right, 106);
    EXPECT_EQ(CloneRecordsName(list, 0), "name");
    DisposeHandle(list);
    // The next record is not a clone list: the damaged-file failure.
    int32_t message = 0;
    EXPECT_EQ(testsupport::FailureOf([&] { ReadClient(in, in); }, &message), kSilentCancel);
    EXPECT_EQ(message, kMsgRecordDamaged);
    in->Dispose();
}

TEST(CloneScrap, AListTravelsThroughTheScrap) {
    Handle list = nullptr;
    CloneClientRec rec;
    rec.blockIndex = 2;
    rec.kind = 9;
    rec.created = 5;
    rec.rect = Rect{0, 0, 16, 60};
    unsigned char text[] = "\x04" "Text";
    AppendClientRecord(&list, rec, text);
    gScrapHandle = NewHandle(0);
    gScrapOffset = 0;
    CopyClient(list, nullptr, nullptr);
    PutInScrap('ENDW', 0, nullptr, false);
    gScrapOffset = 0;
    Handle pasted = PasteClient(gScrapHandle);
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(GetClientCount(pasted), 1);
    EXPECT_EQ(CloneRecordsName(pasted, 0), "Text");
    EXPECT_EQ(Rec(pasted, 0).blockIndex, 2);
    // What follows is not a clone list.
    int32_t message = 0;
    EXPECT_EQ(testsupport::FailureOf([] { PasteClient(gScrapHandle); }, &message), kSilentCancel);
    EXPECT_EQ(message, kScrapDamagedMessage);
    DisposeHandle(pasted);
    DisposeHandle(list);
    DisposeHandle(gScrapHandle);
    gScrapHandle = nullptr;
}

// A placed object that had block number `was` where the list was written and has `now`.
class Written : public CWorkShtObj {
public:
    int32_t was = 0, now = 0;
    int32_t GetCorrectPaneIndex(int32_t index) override { return index == was ? now : 0; }
};

TEST(CloneRelinking, ClonesTravelOnlyWithTheirBlocks) {
    Handle list = nullptr;
    CloneClientRec rec;
    rec.kind = 5;
    rec.item = 3;
    rec.record = 1;
    rec.rect = Rect{10, 10, 26, 90};
    for (int32_t block : {4, 6}) {
        rec.blockIndex = block;
        AppendClientRecord(&list, rec, nullptr);
    }
    auto* moved = new Written;
    moved->was = 4;
    moved->now = 11;
    CList* objects = new CList;
    objects->IList();
    objects->Append(moved);
    const Point offset{100, 50};   // v, h
    RelinkAllClientPanes(list, objects, &offset);
    CloneClientRec kept = Rec(list, 0), dead = Rec(list, 1);
    EXPECT_EQ(kept.blockIndex, 11);
    EXPECT_EQ(kept.rect.top, 110);
    EXPECT_EQ(kept.rect.left, 60);
    EXPECT_EQ(dead.blockIndex, 0);   // its block was not pasted with it
    EXPECT_EQ(dead.kind, 0);
    EXPECT_EQ(dead.item, 0);
    EXPECT_EQ(dead.record, 0);
    EXPECT_EQ(dead.rect.top, 10);
    objects->Dispose();
    moved->Dispose();
    DisposeHandle(list);
}

}  // namespace
