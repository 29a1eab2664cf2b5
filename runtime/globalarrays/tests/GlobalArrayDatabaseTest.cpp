// runtime/globalarrays/tests/GlobalArrayDatabaseTest.cpp
// The '*DBS' and '*DBA' records of model files: written, read and written again byte for
// byte, read from hand-made files of the big-endian machine kinds, and refused when
// damaged without reading or allocating past the file.
#include "model/files/GlobalArrayDatabase.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "framework/core/Failure.h"
#include "model/files/ModelFileRecords.h"
#include "model/globalarrays/GlobalArrayCells.h"
#include "runtime/globalarrays/GlobalArrays.h"
#include "runtime/globalarrays/tests/GlobalArrayFixture.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "testsupport/TempPath.h"

namespace gatest {
namespace {

namespace fs = std::filesystem;
using testsupport::FailureOf;
using Bytes = std::vector<uint8_t>;

// A real of the fixtures with its 68K extended form (sign and exponent first).
struct FixtureReal { uint64_t bits; uint8_t extended[10]; };
const FixtureReal kReals[] = {
    {0x3FF8000000000000, {0x3F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0}},                        // 1.5
    {0xBFB999999999999A, {0xBF, 0xFB, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xD0, 0x00}},   // -0.1
    {0xFFFF000000000011, {0xFF, 0xFF, 0xF8, 0, 0, 0, 0, 0, 0x88, 0x00}},                  // NoValue
    {0x4024000000000000, {0x40, 0x02, 0xA0, 0, 0, 0, 0, 0, 0, 0}},                        // 10
    {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                                  // 0
    {0xC000000000000000, {0xC0, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0}},                        // -2
};

// Records laid down by hand in the order and real format of a machine kind.
class RecordWriter {
public:
    explicit RecordWriter(int16_t kind) : big_(kind != kMachineIntel), kind_(kind) {}
    RecordWriter& i32(int32_t v) { return put(uint32_t(v), 4); }
    RecordWriter& u8(uint8_t v) { b_.push_back(v); return *this; }
    RecordWriter& fill(uint8_t v, size_t n) { b_.insert(b_.end(), n, v); return *this; }
    RecordWriter& real(const FixtureReal& r) {
        if (kind_ == kMachine68K) {
            b_.insert(b_.end(), r.extended, r.extended + 10);
            return *this;
        }
        return put(r.bits, 8);
    }
    RecordWriter& name(const std::string& s, size_t field) {
        u8(uint8_t(s.size()));
        b_.insert(b_.end(), s.begin(), s.end());
        return fill(0, field - 1 - s.size());
    }
    RecordWriter& dbs(int32_t n) { return i32('*DBS').i32(28).i32(n).fill(0, 20).i32(0x1234); }
    // A descriptor in use; the initial value is an 8-byte double in the writer's order.
    RecordWriter& dba(int32_t type, int32_t rows, int32_t columns, uint8_t mode, const FixtureReal& init,
                      const std::string& arrayName, int32_t marker) {
        i32('*DBA').i32(56).i32(type).i32(rows).i32(columns);
        u8(1).u8(0).u8(mode).u8(0).fill(0, 12);
        put(init.bits, 8);
        return name(arrayName, 16).i32(marker);
    }
    Bytes bytes() const { return b_; }

private:
    RecordWriter& put(uint64_t v, int width) {
        for (int i = 0; i < width; ++i) b_.push_back(uint8_t(v >> (big_ ? 8 * (width - 1 - i) : 8 * i)));
        return *this;
    }
    bool big_;
    int16_t kind_;
    Bytes b_;
};

class GlobalArrayDatabase : public GlobalArrayTest {
protected:
    void SetUp() override {
        GlobalArrayTest::SetUp();
        ASSERT_EQ(DirIDForPath(folder_, &dirID_), noErr);
    }
    void TearDown() override {
        DisposeKvDB(read_);
        GlobalArrayTest::TearDown();
    }
    std::string Path(const std::string& name) { return folder_ + "/" + name + ".mok"; }
    CKorvanFile* Open(const std::string& name, bool create, int16_t writer = kMachineIntel) {
        CKorvanFile* f = new CKorvanFile;
        f->IKorvanFile(kModelFile);
        f->SpecifyHFS(PName(name).s, kHostVRefNum, dirID_);
        if (create) f->CreateNew('DORO', 'KV2S');
        f->Open(create ? fsRdWrPerm : fsRdPerm);
        f->SetMachine(kMachineIntel, writer);
        return f;
    }
    // The records of `database` between two marker longs, as written.
    Bytes Written(const std::string& name, const KvDB* database) {
        fs::remove(Path(name));
        CKorvanFile* f = Open(name, true);
        const int32_t before = 'LIBS', after = 'ADVS';
        f->WriteLong(&before);
        WriteKorvanDB(f, database);
        f->WriteLong(&after);
        f->Dispose();
        std::ifstream in(Path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Reads the records of a file that holds `bytes` after a 4-byte lead; answers the
    // failure raised (0 for none). read_ holds the database, mark_ where reading stopped.
    int16_t Read(const Bytes& bytes, int16_t writer, int16_t version = kModelFileVersion) {
        fs::remove(Path("r"));
        {
            std::ofstream out(Path("r"), std::ios::binary);
            out.write("LEAD", 4);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        DisposeKvDB(read_);
        read_ = nullptr;
        CKorvanFile* f = Open("r", false, writer);
        f->SetMark(4, fsFromStart);
        const int16_t failure = FailureOf([&] { read_ = ReadKorvanDB(f, version); });
        mark_ = f->GetMark() - 4;
        f->Dispose();
        return failure;
    }
    std::string NameOf(int32_t index) {
        Str255 s;
        return Text(GAGetName(s, index));
    }

    const testsupport::TempFolder temp_{"gadb"};
    const std::string folder_ = temp_.Path();
    int32_t dirID_ = 0;
    KvDB* read_ = nullptr;
    int32_t mark_ = 0;
};

// Slots 0 disposed, 1 P real 2 x 3, 2 Q non-saving, 3 R string15 2 x 2, 4 N never sized,
// 5 L integer 1 x 2.
void MakeModelArrays() {
    GACreate(PName("Gone").s, kGAReal, 1);
    GACreate(PName("P").s, kGAReal, 3);
    GACreate(PName("Q").s, kGALong, 1);
    GACreate(PName("R").s, kGAString15, 2);
    GACreate(PName("N").s, kGAReal, 4);
    GACreate(PName("L").s, kGALong, 2);
    GAResizeByIndex(0, 1);
    GADisposeByIndex(0);
    GAResizeByIndex(1, 2);
    for (int i = 0; i < 6; ++i) GASetReal(i == 4 ? NAN3() : 0.5 * i - 1, 1, i / 3, i % 3);
    GAInitializing(1, 2);
    GAMultisim(1, 1);
    GAInitValue(1, -0.1);
    GANonSaving(2, 1);
    GAResizeByIndex(2, 3);
    GAResizeByIndex(3, 2);
    const char* texts[] = {"a", "bb", "ccc", "fifteen chars.."};
    for (int i = 0; i < 4; ++i) GASetString15(PName(texts[i]).s, 3, i / 2, i % 2);
    GAResizeByIndex(5, 1);
    GASetLong(-5, 5, 0, 0);
    GASetLong(70000, 5, 0, 1);
}

TEST_F(GlobalArrayDatabase, WrittenReadAndWrittenAgainByteIdentically) {
    MakeModelArrays();
    ASSERT_TRUE(errors_.None());
    const Bytes first = Written("a", gModelDB);
    // 4 lead, '*DBS' 36, P 64 + 48, R 64 + 64, N 64, L 64 + 8, 4 trailing.
    ASSERT_EQ(first.size(), 4u + 36 + 112 + 128 + 64 + 72 + 4);
    EXPECT_EQ(Bytes(first.begin() + 4, first.begin() + 16), (Bytes{'S', 'B', 'D', '*', 28, 0, 0, 0, 4, 0, 0, 0}));
    EXPECT_EQ(Bytes(first.begin() + 40, first.begin() + 48), (Bytes{'A', 'B', 'D', '*', 56, 0, 0, 0}));
    const size_t n = 40 + 8 + 52;                         // N's data marker
    EXPECT_EQ(Bytes(first.begin() + n + 112 + 128, first.begin() + n + 112 + 128 + 4), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Bytes(first.end() - 4, first.end()), (Bytes{'S', 'V', 'D', 'A'}));

    ASSERT_EQ(Read(Bytes(first.begin() + 4, first.end()), kMachineIntel), 0);
    ASSERT_NE(read_, nullptr);
    EXPECT_EQ(mark_, int32_t(first.size()) - 8);          // at the next record's tag
    DisposeKvDB(gModelDB);
    gModelDB = read_;
    read_ = nullptr;
    EXPECT_EQ(gModelDB->count, 4);
    EXPECT_EQ(NameOf(0), "P");
    EXPECT_EQ(NameOf(1), "R");
    EXPECT_EQ(NameOf(2), "N");
    EXPECT_EQ(NameOf(3), "L");
    EXPECT_EQ(GAGetIndex(PName("Q").s), -2);
    EXPECT_EQ(GAGetReal(0, 1, 2), 1.5);
    EXPECT_EQ(Bits(GAGetReal(0, 1, 1)), kNan3Bits);
    EXPECT_EQ(GAGetInfo(0, 1), 2);
    EXPECT_EQ(GAGetInfo(0, 2), 1);
    EXPECT_EQ(GAGetInitValue(0), -0.1);
    Str255 s;
    EXPECT_EQ(Text(GAGetString15(s, 1, 1, 1)), "fifteen chars..");
    EXPECT_EQ(GAGetRowsByIndex(2), 0);
    EXPECT_EQ(GAPtr(2), 0u);
    EXPECT_EQ(GAGetLong(3, 0, 1), 70000);
    EXPECT_TRUE(errors_.None());
    EXPECT_EQ(Written("b", gModelDB), first);
}

TEST_F(GlobalArrayDatabase, AModelWhoseArraysAreAllDisposedKeepsAnEmptyDatabase) {
    GACreate(PName("Only").s, kGAReal, 1);
    GADisposeByIndex(0);
    const Bytes b = Written("a", gModelDB);
    ASSERT_EQ(b.size(), 4u + 36 + 4);
    EXPECT_EQ(Bytes(b.begin() + 12, b.begin() + 16), (Bytes{0, 0, 0, 0}));
    ASSERT_EQ(Read(Bytes(b.begin() + 4, b.end()), kMachineIntel), 0);
    ASSERT_NE(read_, nullptr);
    EXPECT_EQ(read_->count, 0);
    EXPECT_EQ(Written("c", nullptr).size(), 8u);          // no database: nothing
}

// The same three arrays as written by each machine kind read to the same cells.
TEST_F(GlobalArrayDatabase, EveryMachineKindReadsToTheSameArrays) {
    for (int16_t kind : {kMachineIntel, kMachinePowerPC, kMachine68K}) {
        SCOPED_TRACE(testing::Message() << "machine kind " << kind);
        RecordWriter w(kind);
        w.dbs(3);
        w.dba(kGAReal, 2, 3, 3, kReals[1], "Reals", 0x0ABCDEF0);
        for (const FixtureReal& r : kReals) w.real(r);
        w.dba(kGALong, 1, 2, 0, kReals[4], "Longs", 1).i32(-5).i32(70000);
        w.dba(kGAString15, 1, 2, 0, kReals[4], "Names", 1).name("abc", 16).name("", 16);
        w.i32('ADVS');
        const Bytes b = w.bytes();
        // 60 data bytes of reals from machine kind 1, 48 from the others.
        ASSERT_EQ(b.size(), 36u + 64 * 3 + (kind == kMachine68K ? 60 : 48) + 8 + 32 + 4);
        ASSERT_EQ(Read(b, kind), 0);
        ASSERT_NE(read_, nullptr);
        EXPECT_EQ(mark_, int32_t(b.size()) - 4);
        KvDB* saved = gModelDB;
        gModelDB = read_;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(Bits(GAGetReal(0, i / 3, i % 3)), kReals[i].bits) << i;
        EXPECT_EQ(GAGetInitValue(0), -0.1);
        EXPECT_EQ(GAGetInfo(0, 1), 3);
        EXPECT_EQ(GAGetLong(1, 0, 0), -5);
        EXPECT_EQ(GAGetLong(1, 0, 1), 70000);
        Str255 s;
        EXPECT_EQ(Text(GAGetString15(s, 2, 0, 0)), "abc");
        EXPECT_EQ(GAGetIndex(PName("names").s), 2);
        gModelDB = saved;
        EXPECT_TRUE(errors_.None());
    }
}

TEST_F(GlobalArrayDatabase, NoRecordsOrAMissingDescriptorLeaveTheModelWithoutArrays) {
    ASSERT_EQ(Read(RecordWriter(kMachineIntel).i32('ADVS').bytes(), kMachineIntel), 0);
    EXPECT_EQ(read_, nullptr);
    EXPECT_EQ(mark_, 0);                                   // the next reader finds its tag
    ASSERT_EQ(Read(Bytes{}, kMachineIntel), 0);             // the end of the file
    EXPECT_EQ(read_, nullptr);

    RecordWriter w(kMachinePowerPC);
    w.dbs(2).dba(kGALong, 1, 1, 0, kReals[4], "One", 1).i32(7).i32('ADVS').fill(0, 60);
    const Bytes b = w.bytes();
    struct Case { int16_t version; int32_t error; };
    for (const Case& c : {Case{2800, kErrDBAMissing}, Case{2799, -1}}) {
        SCOPED_TRACE(c.version);
        errors_.Clear();
        ASSERT_EQ(Read(b, kMachinePowerPC, c.version), 0);
        EXPECT_EQ(read_, nullptr);
        EXPECT_EQ(mark_, 36 + 64 + 4);                     // at the unexpected tag
        if (c.error > 0) EXPECT_EQ(errors_.Only(), c.error);
        else EXPECT_TRUE(errors_.None());
    }
}

// Sizes are checked in 64 bits against the bytes that remain before anything is allocated
// or read; a damaged record fails as a damaged model file.
TEST_F(GlobalArrayDatabase, DamagedRecordsFailWithoutReadingPastTheFile) {
    struct Case { const char* name; Bytes bytes; };
    auto one = [](int32_t type, int32_t rows, int32_t columns, int32_t dataBytes) {
        RecordWriter w(kMachineIntel);
        w.dbs(1).dba(type, rows, columns, 0, kReals[4], "D", 1).fill(0, size_t(dataBytes)).i32('ADVS');
        return w.bytes();
    };
    RecordWriter shortDBS(kMachineIntel);
    shortDBS.i32('*DBS').i32(27).fill(0, 64);
    RecordWriter longDBA(kMachineIntel);
    longDBA.dbs(1).i32('*DBA').i32(60).fill(0, 128);
    RecordWriter manyArrays(kMachineIntel);
    manyArrays.dbs(1000000).fill(0, 64);
    RecordWriter negativeCount(kMachineIntel);
    negativeCount.dbs(-1).fill(0, 64);
    const Case cases[] = {
        {"'*DBS' length 27", shortDBS.bytes()},
        {"'*DBA' length 60", longDBA.bytes()},
        {"a million arrays in 100 bytes", manyArrays.bytes()},
        {"a negative count", negativeCount.bytes()},
        {"negative rows", one(kGAReal, -1, 3, 64)},
        {"negative columns", one(kGAReal, 2, -3, 64)},
        {"type 9", one(9, 1, 1, 64)},
        {"cells past the end", one(kGAReal, 2, 3, 40)},
        {"rows x columns wrapping to 8 bytes in 32 bits", one(kGAReal, 65536, 65536 + 1, 16)},
        {"two billion string cells", one(kGAString, 0x7FFFFFFF, 1, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.bytes, kMachineIntel), kModelFileError);
        EXPECT_EQ(gLastMessage, ModelFileMessage(kMsgDamagedFile));
        EXPECT_EQ(read_, nullptr);
    }
}

}  // namespace
}  // namespace gatest
