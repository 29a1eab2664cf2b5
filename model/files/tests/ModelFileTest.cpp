// Whole model files: a model with every kind of record written, read and written again;
// block records from the big-endian machine kinds and from older versions, laid down by
// hand, read to the same block as their Intel twin; damaged files refused without
// touching the open model.
#include "model/files/ModelFile.h"
#include "model/files/ScratchCopies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "framework/core/CArray.h"
#include "framework/core/CKorvanArray.h"
#include "model/blocks/BlockDataConversion.h"
#include "model/blocks/BlockRecord.h"
#include "model/blocks/CBlock.h"
#include "model/libraries/tests/LibraryTestSupport.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CNetList.h"
#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "model/worksheet/CNotebook.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/RecordFile.h"
#include "model/globalarrays/KvDB.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "shell/TextToNumber.h"
#include "testsupport/Failures.h"
#include "testsupport/OutsideProgram.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/memory/Memory.h"

// A save held at the moment it exchanges its file with the model's, while another save
// runs: the test arms this in a child process, which then says on `sHoldReady` that it
// got there and waits for a byte on `sHoldGo`.
namespace {
// At -1 nothing is held and every exchange goes straight through. Only a forked child sets them,
// so the test process itself never stops here.
int sHoldReady = -1, sHoldGo = -1;
}  // namespace

// A function of this name in the program is taken before the C library's, so the save's own call
// arrives here. It is passed on through syscall, since calling renameat2 by name would come back
// to this function. The result and errno are those of the system.
extern "C" int renameat2(int olddirfd, const char* oldpath, int newdirfd, const char* newpath, unsigned int flags) {
    if (sHoldReady >= 0) {
        char c = 'r';
        // One byte says that the save has its file ready and stands before the exchange, one byte
        // lets it go on. A broken or closed pipe ends the child with 120, which the test cannot
        // mistake for a finished save.
        if (write(sHoldReady, &c, 1) != 1 || read(sHoldGo, &c, 1) != 1) _exit(120);
        // Disarmed after the first stop, for the test gives only one byte and a further exchange
        // in the same save would wait for ever.
        sHoldReady = -1;
    }
    return static_cast<int>(syscall(SYS_renameat2, olddirfd, oldpath, newdirfd, newpath, flags));
}

namespace {

using namespace libtest;
using testsupport::FailureOf;

// 12 + 16 + 8 = 36 bytes stand in memory before the dialog values. The file does not hold them, so
// tests that compare data handles start behind them.
constexpr int32_t kHeader = 12 + 8 * 2 + 4 * 2;   // two variables, two connectors
constexpr int32_t kDialog = 42;                   // Rate 8, On 2, Table 2 x 2 reals
constexpr int32_t kStatics = 12;                  // Count 4, Level 8
// 14 words (56), four 10-byte real slots (40), a 256-byte name, a 16-bit number and 14 reserved
// bytes. The name thus lies at 96 and the number at 352.
constexpr int32_t kSense = 368;
// Rate 8, radio buttons A and B 2 each, static text 0, Table 3 x 4 reals, Name 8.
constexpr int32_t kMixerDialog = 8 + 2 + 2 + 96 + 8;

// Lays down a model file as a machine of `kind` writes it, by hand.
class Fixture {
public:
    // Call Top, then the records, then End; each appends to one buffer in the order of the calls.
    // The same calls give the same model for every kind and version, so two files differ only in
    // how their maker stores them.
    Fixture(int16_t kind, int16_t version) : kind_(kind), version_(version) {}
    int realSize() const { return kind_ == kMachine68K ? 10 : 8; }
    void i8(int v) { b_.push_back(uint8_t(v)); }
    void i16(int v) { put(uint16_t(v), 2); }
    void i32(int64_t v) { put(uint32_t(v), 4); }
    void zeros(size_t n) { b_.insert(b_.end(), n, 0); }
    void str(const std::string& s, size_t field) {
        i8(int(s.size()));
        b_.insert(b_.end(), s.begin(), s.end());
        zeros(field - 1 - s.size());
    }
    // The conversion leaves the extended real with its low byte first; the loop from 9 down to 0
    // turns it round to the 68K's order, sign and exponent first.
    void real(double v) {
        if (kind_ == kMachine68K) {
            uint8_t ext[10];
            MacDouble8ToEXTENDED80(ext, v);
            for (int i = 9; i >= 0; --i) i8(ext[i]);
            return;
        }
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        put(bits, 8);
    }
    // A 10-byte real slot: the 68K's extended real, else a double and two zero bytes.
    void realSlot(double v) {
        real(v);
        if (kind_ != kMachine68K) zeros(2);
    }
    // Remembers the present end of the buffer, the offset of whatever is written next. Tests use
    // it to damage or find a record without counting bytes; setting a name again moves it.
    void mark(const std::string& name) { at[name] = b_.size(); }

    void Top() {
        i8(0);
        i8(kind_ == kMachine68K ? 0 : kind_ == kMachineIntel ? 1 : 2);
        i8(uint16_t(version_) >> 8);
        i8(version_ & 0xFF);
        i32('DOCU');
        // The record behind the 'DOCU' tag is 309 + 84 + 1021 = 1414 bytes in version 2805, which
        // with the 8 bytes before it ends at 1422. On the 68K each of its reals is 2 bytes longer:
        // three in every version, four more from 2602 on.
        size_t record = 309 + (version_ >= 2602 ? 84 : 52) + (version_ >= 2801 ? 1021 : 0);
        if (kind_ == kMachine68K) record += 2 * 3 + (version_ >= 2602 ? 2 * 4 : 0);
        zeros(record);   // zero reals read as 0.0 in every format
        // The names chunk is optional and left out here, so the library table follows the document
        // record at once. Its entries are all zero: the file names no library, and blocks find
        // theirs among those the fixture has open.
        i32('LIBS');
        size_t table = version_ >= 2804 ? 15540 : (version_ < 2501 ? 20 : 30) * 70;
        i32(int64_t(table));
        zeros(table);
        mark("WKST");
        i32('WKST');
        i32('WKDA');
        zeros(20);
    }

    // One block of type "Tank" with its data handles and one sensitivity setting; with
    // `parts`, also a plotter, a drawing, column widths, dynamic tables, advise records
    // and an embedded object.
    void Block(int32_t objIndex = 1, bool parts = false) {
        const int R = realSize();
        const bool old = version_ < 2102;
        mark("BLOK");
        i32('BLOK');
        mark("imageLength");
        // Up to version 2101 the image is 220 bytes with the 16-byte table of data handles joined
        // to it under one length. Later images are 256 bytes, and the table is a 'BLKD' chunk of
        // its own behind them.
        i32(old ? 220 + 16 : 256);
        i32(0);                                  //   0
        i16(2805);                               //   4
        i32(objIndex);                           //   6 block number
        mark("objIndex");
        i32(objIndex);                           //  10
        i8(0); i8(2); i8(0); i8(1);              //  14 selected, connectors, hidden, kind
        i16(20); i16(30); i16(52); i16(62);      //  18 frame
        i32(0x01020304); i32(0x05060708);        //  26 times
        i16(0); i32(0);                          //  34 wires, 36 info window
        i8(1); i8(0);                            //  40 connection state, label shown
        i32(0); i32(2000000000);                 //  42, 46
        i8(0); i8(0); i32(0);                    //  50, 51, 52
        str("Tank", 32);                         //  56
        i32(1);                                  //  88 block type
        i16(0);                                  //  92 library index
        // The sizes as the writing machine counts them: 12 and 42 with 8-byte reals, but 14 and 52
        // on the 68K. A reader has to arrive at 12 and 42 in every case, because its own reals
        // take 8 bytes.
        i32(4 + R); i32(5 * R + 2);              //  94 statics, 98 dialog values (stored sizes)
        i16(0); i8(0); i8(0); i32(0);            // 102..106
        i16(1); i16(2); i16(3); i16(4);          // 110 saved rectangle
        i16(5); i16(6);                          // 118 saved point
        // From here on the image holds marks rather than data: a number other than 0 announces a
        // chunk that follows the image. With `parts` false these stay 0 and the chunks are left
        // out below; mark and chunk must agree.
        i32(parts ? 1 : 0); zeros(12);           // 122 plotter slots
        i32(0); i32(0);                          // 138, 142
        i32(parts ? 1 : 0); i32(0);              // 146 sections, 150
        i32(parts ? 1 : 0); i32(0); i32(0);      // 154 draw list, 158, 162
        i8(1); i8(1); i32(0);                    // 166, 167, 168
        mark("sensMark");
        i32(1);                                  // 172 sensitivity
        for (int v : {0, 0, 16, 0, 0, 0, 0, 0}) i8(v);   // 176..183
        mark("numVars");
        // Two variables, matching the two non-zero entries of the handle table below. Damaging the
        // first byte on Intel makes this 64, more than the table has room for.
        i16(2); i16(0); i32(1);                  // 184 variables, 186, 188
        str(old ? "" : "Main", 16);              // 192 label
        i32(0); i32(0); i16(-1); i16(0);         // 208..218
        if (!old) {
            i32(0);                              // 220
            for (int w = 11; w <= 18; ++w) i32(w);   // 224 reserved words
        }
        if (!old) {
            mark("table");
            partsAt = b_.size() - 256;   // the image, for the marks of the parts
            (void)partsAt;
            i32('BLKD');
            i32(16);
        }
        // The table has four entries; the first two are set, and a 'BLKD' chunk follows for each
        // of them. The numbers are only marks, as a handle of the writing process means nothing to
        // the reader.
        i32(1); i32(1); i32(0); i32(0);          // data handle table
        mark("data0");
        i32('BLKD');
        // Dialog values and statics lie in one chunk without a gap: 5 reals and 2 bytes, then 4
        // bytes and a real. That is 54 bytes with 8-byte reals and 66 on the 68K.
        i32(6 * R + 6);
        real(2.5);                               // Rate
        i16(1);                                  // On
        for (double v : {1.0, 2.0, 3.0, 4.0}) real(v);   // Table
        i32(7);                                  // Count
        real(9.75);                              // Level
        i32('BLKD');
        i32(3 * R);
        for (double v : {0.5, -1.0, 1e10}) real(v);      // History
        if (parts) {
            mark("BLKP");
            i32('BLKP'); i32(8); i16(1); i16(2); i32(3);
            i32('PLTR'); i32(4); i32(0x11223344);
            i32('PLPT'); i32(2); i16(9);
            // Two sections, a publisher (kind 0) and a subscriber (kind 1), each with its
            // id at 32 and the rest the other platform's bytes.
            mark("SECS");
            i32(2);
            // A record is 6 + 2 + 24 + 4 + 36 = 72 bytes. The filler depends on position and kind,
            // so a record that was shifted, swapped with the other or converted by mistake no
            // longer matches.
            for (int kind : {0, 1}) {
                i32('SECS'); i32(72);
                for (int i = 0; i < 6; ++i) i8(0x40 + i);
                i16(kind);
                for (int i = 8; i < 32; ++i) i8(i * 7 + kind);
                i32(1000 + kind);
                for (int i = 36; i < 72; ++i) i8(255 - i);
            }
        }
        mark("sensCount");
        i32(1);
        mark("SENS");
        i32('SENS');
        i32(kSense);
        // Four of the 14 words are set: at 0, 36 and 48 a 1, and at 40 the number 36, where the
        // first dialog value begins behind the header. PlaceTank fills the same places, so both
        // ways lead to one form of record.
        for (int i = 0; i < 14; ++i) i32(i == 0 ? 1 : i == 9 ? 1 : i == 10 ? kHeader : i == 12 ? 1 : 0);
        for (double v : {1.5, 0.25, -3.0, 1e-3}) realSlot(v);
        str("data.txt", 256);
        i16(1);
        zeros(14);
        if (!parts)
            return;
        mark("DRAW");
        i32('DRAW'); i32(44);
        // These are 44 bytes. The 1 at offset 14 announces the shape's data, the 'BLKD' chunk that
        // follows, and the byte at 23 is the kind of the shape.
        i16(10); i16(20); i16(30); i16(40); i16(5); i16(6); i16(7); i32(1); i32(0); i8(0); i8(3);
        i16(0); i16(0); i16(50); i16(60); i16(70); i16(80); i16(1); i16(0); i16(2); i16(3);
        i32('BLKD'); i32(4); i16(1); i16(2);
        mark("WID");
        i32('*WID'); i32(46);
        // The number of widths lies at 32 and the widths begin at 42, so two of them need 46
        // bytes. PlaceTank's single column needs 44.
        zeros(32); i16(2); zeros(8); i16(100); i16(200);
        mark("DTL");
        // The lists here share a pattern: a 28-byte header whose first word is the number of
        // items, then one chunk for each item. The embedded object adds a length and its bytes
        // after its item, outside that item's own length.
        i32('*DTL'); i32(28); i32(1); zeros(24);
        i32('*DTI'); i32(64); str("Table", 32); i32(1); i32(8); i32(3); i32(2); i32(1); zeros(12);
        mark("ADL");
        i32('*ADL'); i32(28); i32(1); zeros(24);
        i32('*ADI'); i32(8); zeros(8);
        mark("EBL");
        i32('*EBL'); i32(28); i32(1); zeros(24);
        i32('*EBI'); i32(52); i16(3); zeros(42); i32(0); i32(1);
        i32(5); for (int v : {1, 2, 3, 4, 5}) i8(v);
    }
    size_t partsAt = 0;
    // Closes the file with two 4-byte tags. A test that wants a few records alone takes this
    // result and cuts its last 8 bytes.
    Bytes End() {
        i32('ENDW');
        i32('ENDF');
        return b_;
    }
    // Overwrites 4 bytes at a mark (plus `offset`) with a value in this kind's order.
    void Patch32(Bytes& b, const std::string& name, size_t offset, int64_t v) const {
        for (int i = 0; i < 4; ++i) {
            int shift = big() ? 8 * (3 - i) : 8 * i;
            b[at.at(name) + offset + size_t(i)] = uint8_t(uint32_t(v) >> shift);
        }
    }

    std::map<std::string, size_t> at;

private:
    bool big() const { return kind_ != kMachineIntel; }
    void put(uint64_t v, int width) {
        for (int i = 0; i < width; ++i) b_.push_back(uint8_t(v >> (big() ? 8 * (width - 1 - i) : 8 * i)));
    }
    int16_t kind_, version_;
    Bytes b_;
};

class ModelFileTest : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        // Two entries give the Tank its two connectors. The first byte is then raised to 2, so a
        // block gets a second data handle for the dynamic array History beside the one for its
        // dialog and statics.
        Bytes parm = MakePARM(2800, {{1, 0}, {0, 0}});
        parm[0] = 2;   // two data handles
        // Two block types in one library: the Tank has the layout that Fixture::Block lays down by
        // hand, the Mixer has radio buttons, a static text, a larger table and a text field, for
        // the tests that convert data between layouts.
        MakeFile("Tanks.lik",
                 {{'PARM', 1024, "Tank", parm},
                  {'MSTA', 1024, "Tank", MakeMSTA({{5, 1, "Rate"}, {2, 2, "On"}, {7, 3, "Table", 2, 2}})},
                  {'MSTT', 1024, "Tank",
                   MakeMSTT(kStatics, kDialog, {{3, 0, 1, "Count"}, {6, 0, 1, "Level"}, {6, 1, 0, "History"}})},
                  {'DITL', 1024, "Tank", MakeDITL({"Rate", "On", "Table"})},
                  {'PARM', 1025, "Mixer", MakePARM(2800, {})},
                  {'MSTA', 1025, "Mixer",
                   MakeMSTA({{5, 1, "Rate"}, {3, 2, "A"}, {3, 3, "B"}, {9, 4, "Note"}, {7, 5, "Table", 3, 4},
                             {8, 6, "Name", 8}})},
                  {'MSTT', 1025, "Mixer",
                   MakeMSTT(8, kMixerDialog, {{3, 0, 2, "Pair"}, {3, 1, 0, "Codes"}})},
                  {'DITL', 1025, "Mixer", MakeDITL({"Rate", "A", "B", "Note", "Table", "Name"})}});
        library_ = Open("Tanks.lik");
        ASSERT_NE(library_, nullptr);
        ASSERT_TRUE(library_->FindModName(PStr("Tank"), &tank_, 0));
        ASSERT_TRUE(library_->FindModName(PStr("Mixer"), &mixer_, 0));
    }
    void TearDown() override {
        // The sheets go before the library: their blocks refer to its block types, and the base
        // class's TearDown comes after.
        for (CWorkSht*& ws : sheets_) __ForgetObject(ws);
        LibraryFixture::TearDown();
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    Bytes FileBytes(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void PutFile(const std::string& name, const Bytes& b) const {
        std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    // The fixture owns the sheet from here on and disposes of it in TearDown, so a test that stops
    // at a failed ASSERT leaves none behind.
    CWorkSht* NewSheet() {
        CWorkSht* ws = new CWorkSht;
        ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
        sheets_.push_back(ws);
        return ws;
    }
    // The failure reading raised (0 for none); the worksheet read is kept for the test.
    int16_t Read(const std::string& name, CWorkSht** out, ModelDocument* doc = nullptr) {
        ModelDocument local;
        CWorkSht* ws = nullptr;
        int16_t error = FailureOf([&] { ws = ReadModelFile(Path(name), doc != nullptr ? doc : &local); });
        if (ws != nullptr) sheets_.push_back(ws);
        *out = ws;
        return error;
    }
    // Files of the folder by the save's scratch pattern, "es" ... ".mok".
    std::vector<std::string> ScratchFiles(const std::string& subfolder = "") const {
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(subfolder.empty() ? folder_ : Path(subfolder))) {
            const std::string name = e.path().filename().string();
            // 12 characters are "es", six that vary and ".mok". The model files of these tests do
            // not fit that pattern, so whatever is found was left by a save.
            if (name.size() == 12 && name.starts_with("es") && name.ends_with(".mok")) found.push_back(name);
        }
        return found;
    }
    static std::vector<CWorkShtObj*> Objects(CWorkSht* ws) {
        std::vector<CWorkShtObj*> objs;
        // The list counts from 1 and may have empty places, because objects keep their index;
        // those are skipped, so the result's positions are not object indexes.
        for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
            if (CObject* o = ws->objects->NthItem(i)) objs.push_back(static_cast<CWorkShtObj*>(o));
        return objs;
    }
    static CBlock* FirstBlock(CWorkSht* ws) {
        for (CWorkShtObj* o : Objects(ws))
            if (member(o, CBlock)) return static_cast<CBlock*>(o);
        return nullptr;
    }
    // A copy from offset `from` to the handle's end. The tests pass kHeader here to leave out the
    // part of a data handle that belongs to the running block and not to the model.
    static Bytes HandleBytes(Handle h, int32_t from = 0) {
        if (h == nullptr) return {};
        return Bytes(reinterpret_cast<uint8_t*>(*h) + from, reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
    }
    // The first offset where two files differ (either's length when one is a prefix of
    // the other), -1 when they are equal: a failure then says where to look.
    static long FirstDifference(const Bytes& a, const Bytes& b) {
        if (a == b) return -1;
        auto pair = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
        return long(pair.first - a.begin());
    }
    static std::vector<int> Corners(const Rect& r) { return {r.top, r.left, r.bottom, r.right}; }
    static Bytes SenseRecord(CBlock* b, int32_t index) {
        Bytes r(kSense);
        static_cast<CArray*>(b->sensitivity)->GetArrayItem(r.data(), index);
        return r;
    }

    // Gives the block the values Fixture::Block writes: rate 2.5, on 1, the table 1 to 4, count 7,
    // level 9.75 and the same three reals of history. It adds a second sensitivity record and one
    // column width. The sheet owns the block.
    CBlock* PlaceTank(CWorkSht* ws, Point where, const char* label) {
        CBlock* b = new CBlock;
        b->IBlock(tank_, ws, where);
        Enter(b);
        b->SetLabel(PStr(label));
        Ptr data = b->BlockContext() + b->HeaderSize();
        double rate = 2.5, table[4] = {1, 2, 3, 4}, level = 9.75;
        int16_t on = 1;
        int32_t count = 7;
        std::memcpy(data, &rate, 8);
        std::memcpy(data + 8, &on, 2);
        std::memcpy(data + 10, table, 32);
        std::memcpy(data + kDialog, &count, 4);
        std::memcpy(data + kDialog + 4, &level, 8);
        Handle history = NewHandle(24);
        double h[3] = {0.5, -1.0, 1e10};
        std::memcpy(*history, h, 24);
        // An entry of the handle table is a 32-bit number, so the handle is cut down to 32 bits
        // here; entry 1 belongs to History, entry 0 to the dialog values and statics written
        // above.
        reinterpret_cast<uint32_t*>(*b->dataHandles)[1] = uint32_t(reinterpret_cast<uintptr_t>(history));
        CArray* list = new CArray;
        list->IArray(kSense);
        uint8_t record[kSense] = {};
        stored::Put32(record, 0, 1);
        stored::Put32(record, 36, 1);
        stored::Put32(record, 40, kHeader);
        stored::Put32(record, 48, 1);
        double start = 1.5;
        std::memcpy(record + 56, &start, 8);
        std::memcpy(record + 96, "\x08" "data.txt", 9);
        stored::Put16(record, 352, 1);
        list->InsertAtIndex(record, 1);
        // The second record differs from the first in its first word and the word at 48, both now
        // 0, so a file that mixed up the two records would not compare equal. InsertAtIndex has
        // copied the first by then, as the count and contents checked later show.
        record[0] = 0;
        stored::Put32(record, 48, 0);
        list->InsertAtIndex(record, 2);
        b->sensitivity = list;
        b->columnWidths = NewHandleClear(44);
        stored::Put16(reinterpret_cast<uint8_t*>(*b->columnWidths), 32, 1);
        return b;
    }

    // Enters a new object as a model read from a file has it: entered with its indexes
    // kept, its previous block number is its block number.
    static void Enter(CWorkShtObj* o) {
        o->PutInBlockLists(false);
        o->oldGlobalIndex = o->globalIndex;
    }

    CLibrary* library_ = nullptr;
    CVocab* tank_ = nullptr;
    CVocab* mixer_ = nullptr;
    std::vector<CWorkSht*> sheets_;
};

TEST_F(ModelFileTest, EveryKindOfRecordIsWrittenReadAndWrittenAgainByteIdentically) {
    CWorkSht* ws = NewSheet();
    CBlock* a = PlaceTank(ws, Point{40, 40}, "First");
    CBlock* b = PlaceTank(ws, Point{40, 200}, "Second");
    // From connector 0 of the first block to connector 1 of the second; the same numbers are
    // looked up in the net list after reading.
    NetRec2 wire = {kPlainConnection, a, b, 0, 1, 0};
    ASSERT_NE(ws->MakeCon(&wire, false), 0);
    Rect frame = {100, 100, 120, 180};
    CTextBlock* text = new CTextBlock;
    text->ITextBlock(&frame, ws);
    text->text = NewHandle(5);
    std::memcpy(*text->text, "Hello", 5);
    Enter(text);
    CDotBlock* dot = new CDotBlock;
    dot->IDotBlock(ws, Point{150, 150});
    dot->routingKind = 2;
    Enter(dot);
    ChangedSimOrder(ws, ws, 2);   // a model's blocks have their order, as after any read
    ModelDocument doc;
    doc.doc.endTime = 250.0;
    std::memcpy(doc.names.names[0], "\x06Report", 7);
    doc.database.reset(NewKvDB(1), DisposeKvDB);
    KvDBArray* array = KvDBSlot(doc.database.get(), 0);
    array->type = kGAReal;
    array->rows = 2;
    array->columns = 1;
    array->inUse = 1;
    std::memcpy(array->name, "\x04" "Flow", 5);
    array->storage = NewHandleClear(16);
    doc.breakpoints = NewModelBreakpoints();
    doc.breakpoints->AppendBreakpoint(1, 7, 0);

    WriteModelFile(Path("first.mok"), ws, doc);
    CWorkSht* read = nullptr;
    ModelDocument readDoc;
    ASSERT_EQ(Read("first.mok", &read, &readDoc), 0);
    WriteModelFile(Path("second.mok"), read, readDoc);
    // Byte equality of the two saves covers every field the checks below do not name. It cannot
    // show a field lost by both writing and reading alike, which is why the values are compared as
    // well.
    EXPECT_EQ(FirstDifference(FileBytes("second.mok"), FileBytes("first.mok")), -1);

    // What was read is the model that was written.
    EXPECT_EQ(readDoc.doc.endTime, 250.0);
    ASSERT_NE(readDoc.database, nullptr);
    EXPECT_EQ(KvDBSlot(readDoc.database.get(), 0)->rows, 2);
    ASSERT_NE(readDoc.breakpoints, nullptr);
    ASSERT_EQ(readDoc.breakpoints->Count(), 1);
    EXPECT_EQ(HandleBytes(readDoc.breakpoints->Record(1)), HandleBytes(doc.breakpoints->Record(1)));
    ASSERT_EQ(Objects(read).size(), 4u);
    CBlock* ra = static_cast<CBlock*>(read->objects->NthItem(a->objIndex));
    CBlock* rb = static_cast<CBlock*>(read->objects->NthItem(b->objIndex));
    ASSERT_TRUE(member(ra, CBlock));
    EXPECT_EQ(ra->itsVocab, tank_);
    EXPECT_EQ(ToString(ra->label), "First");
    EXPECT_EQ(HandleBytes(ra->DataHandle(0), kHeader), HandleBytes(a->DataHandle(0), kHeader));
    EXPECT_EQ(HandleBytes(ra->DataHandle(1)), HandleBytes(a->DataHandle(1)));
    // The word at 8 in the header is the block's own address, 32 bits of it. It has to be that of
    // the block just read, which is also why the data are compared from the header's end on.
    EXPECT_EQ(stored::Get32(reinterpret_cast<uint8_t*>(*ra->DataHandle(0)), 8),
              int32_t(reinterpret_cast<uintptr_t>(ra)));
    ASSERT_TRUE(member(ra->sensitivity, CArray));
    EXPECT_EQ(static_cast<CArray*>(ra->sensitivity)->GetNumItems(), 2);
    EXPECT_EQ(SenseRecord(ra, 1), SenseRecord(a, 1));
    EXPECT_EQ(GetHandleSize(ra->columnWidths), 44);
    // The wire joins the same connectors.
    CNetList* net = ra->GetNetList(0);
    ASSERT_NE(net, nullptr);
    CWorkShtObj* other = nullptr;
    uint8_t otherCon = 0;
    int32_t index = 0;
    // Asked from the first block's connector 0, the net must lead to the second block, at
    // connector 1.
    EXPECT_TRUE(net->SearchNet(ra, 0, &other, &otherCon, &index));
    EXPECT_EQ(other, rb);
    EXPECT_EQ(otherCon, 1);
    auto* rtext = static_cast<CTextBlock*>(read->objects->NthItem(text->objIndex));
    ASSERT_TRUE(member(rtext, CTextBlock));
    EXPECT_EQ(HandleBytes(rtext->text), (Bytes{'H', 'e', 'l', 'l', 'o'}));
    auto* rdot = static_cast<CDotBlock*>(read->objects->NthItem(dot->objIndex));
    ASSERT_TRUE(member(rdot, CDotBlock));
    EXPECT_EQ(rdot->routingKind, 2);
}

TEST_F(ModelFileTest, RecordsOfOwnersNotBuiltAreWrittenBackUnchanged) {
    CWorkSht* ws = NewSheet();
    PlaceTank(ws, Point{40, 40}, "Only");
    ChangedSimOrder(ws, ws, 2);
    WriteModelFile(Path("plain.mok"), ws, ModelDocument());
    Bytes plain = FileBytes("plain.mok");
    // A notebook, a clone list (one clone of the tank's block) and a drawing with its
    // shape, after the display record.
    Fixture f(kMachineIntel, 2805);
    // The records are laid down with the same writer that makes whole files, but without Top:
    // rectangle and scroll position, 16 reserved bytes and the closing tag make an empty notebook.
    f.i32('NTBK'); f.i16(1); f.i16(2); f.i16(3); f.i16(4); f.i16(5); f.i16(6); f.zeros(16);
    f.i32('ENDN');
    f.i32('CLPN'); f.i32(54);
    f.i32(-2805); f.i32(1); f.i32(0); f.i32(54);              // header
    f.i32(1); f.i16(3); f.i16(1); f.i16(5); f.i16(-1); f.i16(0); // block 1, item 3, record 1, kind 5
    f.i32(77); f.i16(10); f.i16(20); f.i16(26); f.i16(120);      // stamp, rectangle
    f.zeros(12);                                                  // live pane, reserved
    f.i32('DRAW'); f.i32(44);
    for (int i = 0; i < 44; ++i) f.i8(i == 14 ? 1 : i == 23 ? 5 : 0);   // a rectangle with a data block
    f.i32('BLKD'); f.i32(6); f.zeros(6);
    Bytes kept = f.End();
    kept.resize(kept.size() - 8);
    // The 28 bytes after the library table are the 'WKST' tag, the 'WKDA' tag and the display
    // record of 20. The tag check at 24 bytes before the end makes sure that the splice does not
    // cut a record in two.
    const size_t afterDisplay = 17742 + 28;
    ASSERT_EQ(stored::Get32(plain.data(), int32_t(afterDisplay - 24)), int32_t('WKDA'));
    Bytes spliced = plain;
    spliced.insert(spliced.begin() + long(afterDisplay), kept.begin(), kept.end());
    PutFile("spliced.mok", spliced);

    CWorkSht* read = nullptr;
    ModelDocument doc;
    ASSERT_EQ(Read("spliced.mok", &read, &doc), 0);
    WriteModelFile(Path("again.mok"), read, doc);
    // These records are added to a file the program wrote itself, so the new save has to give
    // exactly that file: each of them in the same place and order, with none of its bytes changed.
    EXPECT_EQ(FirstDifference(FileBytes("again.mok"), spliced), -1);
}

// The bytes from the 'NTBK' tag to the end of its 'ENDN' tag, as this program writes
// them (little-endian); empty when the file has no notebook.
Bytes NotebookRecord(const Bytes& file) {
    const uint8_t open[] = {'K', 'B', 'T', 'N'}, close[] = {'N', 'D', 'N', 'E'};
    auto from = std::search(file.begin(), file.end(), std::begin(open), std::end(open));
    if (from == file.end()) return {};
    // The search for the closing tag starts at the opening one, and the result includes its 4
    // bytes. A file with an opening tag and no end also gives an empty result.
    auto to = std::search(from, file.end(), std::begin(close), std::end(close));
    return to == file.end() ? Bytes{} : Bytes(from, to + 4);
}

TEST_F(ModelFileTest, ANotebookIsWrittenOnlyOnceItExistsAndEmptyTakes36Bytes) {
    CWorkSht* ws = NewSheet();
    PlaceTank(ws, Point{40, 40}, "Only");
    WriteModelFile(Path("none.mok"), ws, ModelDocument());
    EXPECT_TRUE(NotebookRecord(FileBytes("none.mok")).empty());

    // Opened once (no window without a display), the notebook is made and saved empty.
    ws->OpenNotebook(1401, false);
    ASSERT_NE(ws->notebook, nullptr);
    EXPECT_TRUE(static_cast<CNotebook*>(ws->notebook)->IsEmpty());
    WriteModelFile(Path("empty.mok"), ws, ModelDocument());
    // The tag, 28 zero bytes and the closing tag: 12 bytes for rectangle and scroll position and
    // 16 reserved ones, 36 in all.
    Bytes expected = {'K', 'B', 'T', 'N'};
    expected.resize(32, 0);
    expected.insert(expected.end(), {'N', 'D', 'N', 'E'});
    EXPECT_EQ(NotebookRecord(FileBytes("empty.mok")), expected);
    CWorkSht* read = nullptr;
    ASSERT_EQ(Read("empty.mok", &read), 0);
    EXPECT_NE(read->notebook, nullptr);
}

TEST_F(ModelFileTest, TheNotebookRecordReadsAlikeFromEitherByteOrderAndWritesBackExactly) {
    // Window rectangle, scroll position, reserved bytes 1 to 16, a drawing with its shape.
    auto notebook = [](Fixture& f, int32_t inner) {
        f.i32('NTBK'); f.i16(-1); f.i16(2); f.i16(300); f.i16(400); f.i16(5); f.i16(-6);
        for (int i = 1; i <= 16; ++i) f.i8(i);
        f.i32('DRAW'); f.i32(44);
        f.zeros(14); f.i32(1);   // the shape's presence mark
        for (int i = 18; i < 44; ++i) f.i8(i == 23 ? 5 : 0);   // a rectangle
        f.i32('BLKD'); f.i32(6); f.zeros(6);
        f.i32(inner);
    };
    Bytes intelRecord;
    for (int16_t kind : {kMachineIntel, kMachinePowerPC}) {
        SCOPED_TRACE(testing::Message() << "machine kind " << kind);
        Fixture f(kind, 2805);
        f.Top();
        notebook(f, 'ENDN');
        f.Block();
        PutFile("book.mok", f.End());
        CWorkSht* ws = nullptr;
        ModelDocument doc;
        ASSERT_EQ(Read("book.mok", &ws, &doc), 0);
        auto* book = static_cast<CNotebook*>(ws->notebook);
        ASSERT_NE(book, nullptr);
        EXPECT_EQ(book->itsWorkSht, ws);
        EXPECT_EQ(Corners(book->windowRect), (std::vector<int>{-1, 2, 300, 400}));
        EXPECT_EQ(book->scrollPos.v, 5);
        EXPECT_EQ(book->scrollPos.h, -6);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(book->reserved[i], i + 1);
        EXPECT_FALSE(book->IsEmpty());
        ASSERT_EQ(book->drawList->GetNumItems(), 1);
        EXPECT_EQ(book->drawList->ObjectAt(1)->kind, kDrawRect);
        ASSERT_NE(FirstBlock(ws), nullptr);
        WriteModelFile(Path("again.mok"), ws, doc);
        const Bytes record = NotebookRecord(FileBytes("again.mok"));
        ASSERT_FALSE(record.empty());
        // For Intel the record saved must equal the one laid down by hand. PowerPC is then held
        // against the saved Intel record, so the order of kinds in the loop matters: Intel has to
        // come first.
        if (kind == kMachineIntel) {
            Fixture alone(kMachineIntel, 2805);
            notebook(alone, 'ENDN');
            Bytes b = alone.End();
            b.resize(b.size() - 8);
            EXPECT_EQ(FirstDifference(record, b), -1);
            intelRecord = record;
        } else {
            EXPECT_EQ(FirstDifference(record, intelRecord), -1);
        }
    }

    // A tag that has no place in a notebook ends the read as a damaged file.
    Fixture bad(kMachineIntel, 2805);
    bad.Top();
    // 'WIRE' is a proper tag in the worksheet but not inside a notebook, so this is refused
    // because of its place and not as an unknown tag.
    notebook(bad, 'WIRE');
    bad.i32('ENDN');
    PutFile("bad.mok", bad.End());
    CWorkSht* ws = nullptr;
    gLastMessage = 0;
    EXPECT_NE(Read("bad.mok", &ws), 0);
    EXPECT_EQ(ws, nullptr);
    EXPECT_EQ(gLastMessage, kMsgRecordDamaged);
}

TEST_F(ModelFileTest, BigEndianKindsReadToTheSameBlockAsTheirIntelTwin) {
    Fixture intel(kMachineIntel, 2805);
    intel.Top();
    intel.Block();
    PutFile("intel.mok", intel.End());
    CWorkSht* twin = nullptr;
    ASSERT_EQ(Read("intel.mok", &twin), 0);
    CBlock* expected = FirstBlock(twin);
    ASSERT_NE(expected, nullptr);
    ASSERT_EQ(expected->itsVocab, tank_);
    EXPECT_EQ(expected->modWhere.bottom, 52);
    EXPECT_EQ(expected->createdStamp, 0x01020304u);
    // The block lies in the file as laid down by hand, so these few absolute values tie the twin
    // to known numbers. Below, the other kinds are only compared with the twin.
    double rate;
    std::memcpy(&rate, expected->BlockContext() + kHeader, 8);
    EXPECT_EQ(rate, 2.5);

    for (int16_t kind : {kMachine68K, kMachinePowerPC}) {
        SCOPED_TRACE(testing::Message() << "machine kind " << kind);
        Fixture big(kind, 2805);
        big.Top();
        big.Block();
        PutFile("big.mok", big.End());
        CWorkSht* ws = nullptr;
        ASSERT_EQ(Read("big.mok", &ws), 0);
        CBlock* got = FirstBlock(ws);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->itsVocab, tank_);
        EXPECT_EQ(Corners(got->modWhere), Corners(expected->modWhere));
        EXPECT_EQ(Corners(got->savedRect), Corners(expected->savedRect));
        EXPECT_EQ(got->savedPoint.h, expected->savedPoint.h);
        EXPECT_EQ(got->createdStamp, expected->createdStamp);
        EXPECT_EQ(got->modifiedStamp, expected->modifiedStamp);
        EXPECT_EQ(got->simIndex, expected->simIndex);
        EXPECT_EQ(got->currentMessage, -1);
        EXPECT_EQ(ToString(got->label), "Main");
        EXPECT_EQ(std::vector<int32_t>(got->reservedWords, got->reservedWords + 8),
                  std::vector<int32_t>(expected->reservedWords, expected->reservedWords + 8));
        // The image from a 68K says 14 and 52 here; the sizes must come out for 8-byte reals, or
        // the offsets of all data behind them would be wrong.
        EXPECT_EQ(got->staticSize, kStatics);
        EXPECT_EQ(got->dialogSize, kDialog);
        EXPECT_EQ(HandleBytes(got->DataHandle(0), kHeader), HandleBytes(expected->DataHandle(0), kHeader));
        EXPECT_EQ(HandleBytes(got->DataHandle(1)), HandleBytes(expected->DataHandle(1)));
        ASSERT_TRUE(member(got->sensitivity, CArray));
        EXPECT_EQ(SenseRecord(got, 1), SenseRecord(expected, 1));
    }
}

TEST_F(ModelFileTest, BlockPartsOfOwnersNotBuiltAreKeptAndConverted) {
    Fixture intel(kMachineIntel, 2805);
    intel.Top();
    intel.Block(1, true);
    PutFile("parts.mok", intel.End());
    CWorkSht* ws = nullptr;
    ModelDocument doc;
    ASSERT_EQ(Read("parts.mok", &ws, &doc), 0);
    WriteModelFile(Path("first.mok"), ws, doc);
    CWorkSht* again = nullptr;
    // The same document is read into again, so it has to end up with what the second file holds.
    // Two saves are compared because the first one need not equal the hand-made source, only
    // settle its form.
    ASSERT_EQ(Read("first.mok", &again, &doc), 0);
    WriteModelFile(Path("second.mok"), again, doc);
    const Bytes first = FileBytes("first.mok");
    EXPECT_EQ(FirstDifference(FileBytes("second.mok"), first), -1);
    // Every part stands in the rewritten file as it stood in the fixture.
    const Bytes source = FileBytes("parts.mok");
    for (const char* part : {"BLKP", "DRAW", "WID", "DTL", "ADL", "EBL"}) {
        SCOPED_TRACE(part);
        const size_t from = intel.at.at(part);
        // 16 bytes are the tag, the length and the first 8 bytes of the record. On Intel nothing
        // needs converting, so they must turn up unchanged somewhere in the file.
        const Bytes chunk(source.begin() + long(from), source.begin() + long(from) + 16);
        EXPECT_NE(std::search(first.begin(), first.end(), chunk.begin(), chunk.end()), first.end());
    }
    // The section records come back byte for byte, the count before them.
    {
        const Bytes sections(source.begin() + long(intel.at.at("SECS")), source.begin() + long(intel.at.at("sensCount")));
        // The count and two records of 8 + 72 bytes, 164 in all.
        ASSERT_EQ(sections.size(), 4u + 2 * (8 + 72));
        auto found = std::search(first.begin(), first.end(), sections.begin(), sections.end());
        ASSERT_NE(found, first.end());
        // ... marked in the block's image (offset 146), where a reader looks for them.
        const size_t image = size_t(std::search(first.begin(), first.end(), source.begin() + long(intel.at.at("BLOK")),
                                                source.begin() + long(intel.at.at("BLOK")) + 4) - first.begin()) + 8;
        // The image begins 8 bytes after the 'BLOK' tag, past the tag and the length. The word at
        // 146 only has to differ from 0: it says that sections follow, and without it a reader
        // would take them for the next record.
        EXPECT_NE(stored::Get32(first.data(), int32_t(image + 146)), 0);
    }
    // From the big-endian machines the parts whose layout is known arrive converted.
    Bytes widths = HandleBytes(FirstBlock(ws)->columnWidths);
    for (int16_t kind : {kMachine68K, kMachinePowerPC}) {
        SCOPED_TRACE(testing::Message() << "machine kind " << kind);
        Fixture big(kind, 2805);
        big.Top();
        big.Block(1, true);
        PutFile("big.mok", big.End());
        CWorkSht* bws = nullptr;
        ModelDocument bdoc;
        ASSERT_EQ(Read("big.mok", &bws, &bdoc), 0);
        EXPECT_EQ(HandleBytes(FirstBlock(bws)->columnWidths), widths);
        WriteModelFile(Path("big-out.mok"), bws, bdoc);
        const Bytes out = FileBytes("big-out.mok");
        // The dynamic tables, drawing and embedded object as an Intel file holds them.
        for (const char* part : {"DRAW", "DTL", "EBL"}) {
            SCOPED_TRACE(part);
            // The first 60 bytes reach past the first chunk of each part: for the drawing 8 + 44
            // and the 8 bytes of the shape's tag and length, for the two lists 8 + 28 and the
            // first 24 bytes of the item. A drawing from either machine must then look as if saved
            // on Intel.
            const size_t from = intel.at.at(part);
            const Bytes chunk(source.begin() + long(from), source.begin() + long(from) + 60);
            EXPECT_NE(std::search(out.begin(), out.end(), chunk.begin(), chunk.end()), out.end());
        }
    }
}

TEST_F(ModelFileTest, WireToAnObjectNotReadIsDroppedAndReported) {
    Fixture f(kMachineIntel, 2805);
    f.Top();
    // 16 bytes: the kind, the two object numbers, the two connectors and a 16-bit number. The wire
    // stands before the block it names, so its ends can be looked up only after all objects are
    // read; number 7 never comes.
    f.i32('WIRE'); f.i32(16); f.i32(int32_t(kPlainConnection)); f.i32(1); f.i32(7); f.i8(0); f.i8(1); f.i16(0);
    f.Block(1);
    PutFile("wire.mok", f.End());
    dialogs::ClearAlertLog();
    CWorkSht* ws = nullptr;
    ASSERT_EQ(Read("wire.mok", &ws), 0);
    EXPECT_TRUE(gDisconnErr);
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);   // error 176 after the read
    CBlock* b = FirstBlock(ws);
    ASSERT_NE(b, nullptr);
    // The end that does exist must not keep half a wire: the block's connector has no net at all.
    EXPECT_EQ(b->GetNetList(0), nullptr);
}

TEST_F(ModelFileTest, OldVersionsConvertTheFieldsTheyLacked) {
    // Each flag says whether the fixture's value is expected to arrive; false means that the
    // version lacked the field and the default is expected, although the fixture may have bytes in
    // that place.
    struct Case { int16_t version; bool label; bool savedRect; bool reserved; };
    const Case cases[] = {
        {2101, false, false, false},   // 220-byte image: no label (shown), no saved rectangle, no words
        {2601, true, false, false},
        {2802, true, true, false},
        {2805, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        Fixture f(kMachineIntel, c.version);
        f.Top();
        f.Block();
        PutFile("old.mok", f.End());
        CWorkSht* ws = nullptr;
        ASSERT_EQ(Read("old.mok", &ws), 0);
        CBlock* b = FirstBlock(ws);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(ToString(b->label), c.label ? "Main" : "");
        EXPECT_EQ(b->showLabel, c.label ? 0 : 1);
        // The image holds the rectangle 1, 2, 3, 4 as top, left, bottom, right, so the bottom is 3
        // when it is taken over. The fixture writes those bytes in every version, and the older
        // ones must pass over them.
        EXPECT_EQ(b->savedRect.bottom, c.savedRect ? 3 : 0);
        EXPECT_EQ(b->reservedWords[0], c.reserved ? 11 : 0);
        double level;
        // Level is the last value of the data chunk, 36 + 42 + 4 bytes into the handle. It comes
        // out right only when everything before it was read at its proper length, the 220-byte
        // image included.
        std::memcpy(&level, b->BlockContext() + kHeader + kDialog + 4, 8);
        EXPECT_EQ(level, 9.75);
    }
}

TEST_F(ModelFileTest, DamagedFilesFailWithoutTouchingTheOpenModel) {
    Fixture f(kMachineIntel, 2805);
    f.Top();
    f.Block();
    const Bytes good = f.End();
    struct Case { const char* what; std::function<void(Bytes&)> damage; };
    // The file ends in 'ENDW' and 'ENDF', 4 bytes each: cutting 9 also takes the last byte of the
    // sensitivity record, and cutting 4 leaves the worksheet closed but the file without its end.
    // The patches change one field at a mark; 0x40 in the first byte of the variable count makes
    // it 64.
    const Case cases[] = {
        {"cut in the document record", [](Bytes& b) { b.resize(900); }},
        {"cut in the block record", [&](Bytes& b) { b.resize(f.at.at("data0") + 20); }},
        {"cut before the end tag", [](Bytes& b) { b.resize(b.size() - 9); }},
        {"end tag cut by 1", [](Bytes& b) { b.resize(b.size() - 1); }},
        {"end tag cut by 2", [](Bytes& b) { b.resize(b.size() - 2); }},
        {"end tag cut by 3", [](Bytes& b) { b.resize(b.size() - 3); }},
        {"no end tag", [](Bytes& b) { b.resize(b.size() - 4); }},
        {"wrong tag for a data handle", [&](Bytes& b) { f.Patch32(b, "data0", 0, 'BLKX'); }},
        {"unknown worksheet tag", [&](Bytes& b) { f.Patch32(b, "BLOK", 0, 'ABCD'); }},
        {"image length past the end", [&](Bytes& b) { f.Patch32(b, "imageLength", 0, 0x7FFFFFF0); }},
        {"data length past the end", [&](Bytes& b) { f.Patch32(b, "data0", 4, 1 << 30); }},
        {"sensitivity count past the end", [&](Bytes& b) { f.Patch32(b, "sensCount", 0, 1000000000); }},
        {"negative sensitivity length", [&](Bytes& b) { f.Patch32(b, "SENS", 4, -5); }},
        {"variables past the table", [&](Bytes& b) { b[f.at.at("numVars")] = 0x40; }},
        {"object index 0", [&](Bytes& b) { f.Patch32(b, "objIndex", 0, 0); }},
        {"object index out of range", [&](Bytes& b) { f.Patch32(b, "objIndex", 0, 2000000000); }},
        {"negative object index", [&](Bytes& b) { f.Patch32(b, "objIndex", 0, -3); }},
    };
    // One model stays open through all cases. Damage done to it by any of them would show in that
    // case or a later one.
    CWorkSht* open = NewSheet();
    PlaceTank(open, Point{10, 10}, "Open");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bad = good;
        c.damage(bad);
        PutFile("bad.mok", bad);
        CWorkSht* ws = nullptr;
        gLastMessage = 0;
        // Read as a model of its own first: there must be no worksheet, not even one partly
        // filled, and the one message for a damaged record.
        EXPECT_NE(Read("bad.mok", &ws), 0);
        EXPECT_EQ(ws, nullptr);
        EXPECT_EQ(gLastMessage, kMsgRecordDamaged);
        // Merged into an open model, the same file leaves it as it was.
        ModelDocument doc;
        doc.doc.endTime = 77.0;
        CKorvanFile* file = new CKorvanFile;
        file->IKorvanFile(kModelFile);
        FSSpec fsSpec;
        ASSERT_EQ(PathToFSSpec(Path("bad.mok"), &fsSpec), noErr);
        file->SpecifyFSSpec(fsSpec);
        file->Open(fsRdPerm);
        Point target = {5, 5};
        Rect area;
        EXPECT_NE(FailureOf([&] { ReadKorvanModel(file, nullptr, open, &doc, &target, &area, nullptr); }), 0);
        file->Dispose();
        // Objects read before the damage was met have to be taken out again, so the open sheet
        // still holds its single block. The document keeps its end time, and the table of library
        // links used while reading is put away.
        EXPECT_EQ(Objects(open).size(), 1u);
        EXPECT_EQ(doc.doc.endTime, 77.0);
        EXPECT_EQ(gLibLink, nullptr);
    }
}

TEST_F(ModelFileTest, MergedModelLandsAtTheTargetSelected) {
    Fixture f(kMachineIntel, 2805);
    f.Top();
    f.Block(1);
    // The tag begins with a star and its length says how far to go on; the reader needs no more
    // than that to pass over a record it does not know.
    f.i32('*XYZ'); f.i32(12); f.zeros(12);   // a later program's record is read past
    PutFile("insert.mok", f.End());
    CWorkSht* open = NewSheet();
    CBlock* there = PlaceTank(open, Point{10, 10}, "Open");
    ModelDocument doc;
    doc.doc.endTime = 77.0;
    CKorvanFile* file = new CKorvanFile;
    file->IKorvanFile(kModelFile);
    FSSpec fsSpec;
    ASSERT_EQ(PathToFSSpec(Path("insert.mok"), &fsSpec), noErr);
    file->SpecifyFSSpec(fsSpec);
    file->Open(fsRdPerm);
    // The target is where the upper left corner of the inserted objects goes. The fixture's block
    // lies at 20, 30 in its file and must move to 200, 300.
    Point target = {200, 300};
    Rect area;
    ASSERT_EQ(FailureOf([&] { ReadKorvanModel(file, nullptr, open, &doc, &target, &area, nullptr); }), 0);
    file->Dispose();
    EXPECT_EQ(doc.doc.endTime, 77.0);   // the open model keeps its settings
    std::vector<CWorkShtObj*> objs = Objects(open);
    ASSERT_EQ(objs.size(), 2u);
    // Both blocks come from files or sheets that start numbering afresh, so their order in the
    // list is not taken for granted; the merged one is whichever is not the block placed before.
    CWorkShtObj* merged = objs[0] == there ? objs[1] : objs[0];
    EXPECT_NE(merged->objIndex, there->objIndex);
    EXPECT_EQ(merged->modWhere.top, 200);
    EXPECT_EQ(merged->modWhere.left, 300);
    EXPECT_TRUE(merged->selected);
    // The area given back reaches 5 beyond the block: 200 - 5 and 300 - 5.
    EXPECT_EQ(area.top, 195);
    EXPECT_EQ(area.left, 295);
}

TEST_F(ModelFileTest, StoredDataInAnotherLayoutIsConvertedItemByItem) {
    // Stored values, Intel form: a builder per case and the changes the block's code
    // registered while it answered BLOCKREAD.
    struct Case {
        const char* what;
        // The size of the stored dialog values as the block's image would give it. It differs from
        // the Mixer's present 116 in the cases where the layout changed since the save.
        int32_t storedDialog;
        Bytes stored;
        std::vector<std::pair<std::string, int32_t>> registered;
        std::vector<double> cells;        // the table's 12 cells expected
        double rate;
        int16_t a, b;
        std::string name;
        int32_t pair0;
    };
    // Lays down the bytes of each double with the lowest first, the Intel form, because these
    // cases open their file as one from an Intel machine.
    auto reals = [](Bytes& b, std::initializer_list<double> vs) {
        for (double v : vs) { uint64_t bits; std::memcpy(&bits, &v, 8); for (int i = 0; i < 8; ++i) Put8(b, int(bits >> (8 * i))); }
    };
    // The value of a numeric cell that was never set. It is what a new dialog starts with, and so
    // what must appear where no dialog was stored.
    const double nv = DOUBLENANU;
    std::vector<double> zeros(12, 0.0), blank(12, nv), counted(12, 0.0);
    for (int i = 0; i < 12; ++i) counted[size_t(i)] = i + 1;
    std::vector<double> early(12, 0.0);
    for (int i = 0; i < 5; ++i) early[size_t(i)] = i + 1;
    Bytes full, none, resized, formerText, cut;
    // The present layout: rate at 0, the buttons at 8 and 10, 12 cells from 12, the name at 108
    // and the two integers of Pair at 116, 124 bytes in all.
    reals(full, {2.5}); Put16(full, 0); Put16(full, 1);
    for (int i = 1; i <= 12; ++i) reals(full, {double(i)});
    full.insert(full.end(), {'\x04', 'a', 'b', 'c', 'd', 0, 0, 0});
    Put32(full, 7); Put32(full, 8);
    Put32(none, 7); Put32(none, 8);   // saved before the block had a dialog
    reals(resized, {2.5}); Put16(resized, 0); Put16(resized, 1);
    // Six cells where the table now has 12. The 99 is expected nowhere: after a registered resize
    // the cells come out as 0, while the name behind the table must still be found at its old
    // place.
    for (int i = 1; i <= 6; ++i) reals(resized, {99.0});
    resized.insert(resized.end(), {'\x04', 'a', 'b', 'c', 'd', 0, 0, 0});
    Put32(resized, 7); Put32(resized, 8);
    reals(formerText, {2.5}); Put16(formerText, 0); Put16(formerText, 1);
    // The static text once took 256 bytes between the buttons and the table. Taken for cells,
    // these letters would push everything after them out of place, so the registered change must
    // make the reader pass them.
    formerText.insert(formerText.end(), 256, 'x');
    for (int i = 1; i <= 12; ++i) reals(formerText, {double(i)});
    formerText.insert(formerText.end(), {'\x04', 'a', 'b', 'c', 'd', 0, 0, 0});
    Put32(formerText, 7); Put32(formerText, 8);
    reals(cut, {2.5}); Put16(cut, 0); Put16(cut, 1);
    for (int i = 1; i <= 5; ++i) reals(cut, {double(i)});
    Put32(cut, 0);   // half a real: not a cell; the text after the table reads it
    // The names registered differ in case from the block's own, "table" for Table and "NOTE" for
    // Note, and must match all the same. In the last case the dialog size is the present one but
    // only 56 bytes are stored: five cells, then zeros, an empty name and a Pair of 0.
    const Case cases[] = {
        {"same layout", kMixerDialog, full, {}, counted, 2.5, 0, 1, "abcd", 7},
        {"no stored dialog: defaults, first radio button set", 0, none, {}, blank, nv, 1, 0, "", 7},
        {"table resized from 6", 8 + 4 + 48 + 8, resized, {{"table", 6}}, zeros, 2.5, 0, 1, "abcd", 7},
        {"former text item", kMixerDialog + 256, formerText, {{"NOTE", 0}}, counted, 2.5, 0, 1, "abcd", 7},
        {"file ends inside the table", kMixerDialog, cut, {}, early, 2.5, 0, 1, "", 0},
    };
    CWorkSht* ws = NewSheet();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutFile("data.bin", c.stored);
        CKorvanFile* file = new CKorvanFile;
        file->IKorvanFile(kModelFile);
        FSSpec fsSpec;
        PathToFSSpec(Path("data.bin"), &fsSpec);
        file->SpecifyFSSpec(fsSpec);
        file->Open(fsRdPerm);
        // The file is bare data without a model header, so what the header would tell about the
        // machine is set by hand.
        file->SetMachine(gMachineType, kMachineIntel);
        CBlock* b = new CBlock;
        b->IBlock(mixer_, ws, Point{0, 0});
        // As after reading a block's image, the field holds the stored size while the conversion
        // runs. The conversion uses it to find the statics, and leaves the present size in it.
        b->dialogSize = c.storedDialog;
        // The list of registered changes is program-wide. It is emptied before and after each
        // case, so one case's resize cannot act on the next.
        gHowManyDataTables = 0;
        for (const auto& [name, old] : c.registered) RegisterDataTableChange(PStr(name.c_str()), old);
        const int32_t header = b->HeaderSize();
        Handle h = nullptr;
        EXPECT_EQ(FailureOf([&] { h = b->ConvertDataHandle(0, int32_t(c.stored.size()), header, file); }), 0);
        gHowManyDataTables = 0;
        // Whatever the layout, the conversion has to use up exactly the stored length, or the next
        // record of a real file would be read from the wrong place.
        EXPECT_EQ(file->GetMark(), int32_t(c.stored.size()));
        file->Dispose();
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(GetHandleSize(h), header + kMixerDialog + 8);
        const uint8_t* d = reinterpret_cast<uint8_t*>(*h) + header;
        double rate;
        std::memcpy(&rate, d, 8);
        // The bits are compared because the blank value is a NaN, and a NaN is not equal to itself
        // as a double.
        EXPECT_EQ(std::bit_cast<uint64_t>(rate), std::bit_cast<uint64_t>(c.rate));
        EXPECT_EQ(stored::Get16(d, 8), c.a);
        EXPECT_EQ(stored::Get16(d, 10), c.b);
        std::vector<double> cells(12);
        std::memcpy(cells.data(), d + 12, 96);
        for (size_t i = 0; i < 12; ++i)
            EXPECT_EQ(std::bit_cast<uint64_t>(cells[i]), std::bit_cast<uint64_t>(c.cells[i])) << "cell " << i;
        // The text field begins at 8 + 2 + 2 + 96 = 108 with its length byte, and its letters
        // follow at 109.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + 109), d[108]), c.name);
        EXPECT_EQ(stored::Get32(d, kMixerDialog), c.pair0);
        EXPECT_EQ(b->dialogSize, kMixerDialog);
        DisposeHandle(h);
        b->Dispose();
    }
}

TEST_F(ModelFileTest, CompiledEquationCodeInAnIntegerArrayIsDropped) {
    // 24 bytes are six integers. The first array opens with the pattern that marks compiled code,
    // the second is plain data of the same length; nothing but the content can tell them apart.
    Bytes code;
    Put32(code, 0x7FFFFFFE);
    for (int v : {0xC8, 0, 0, 0, 0x53}) Put8(code, v);
    code.resize(24, 0x90);
    Bytes plain(24, 0);
    plain[0] = 5;
    CWorkSht* ws = NewSheet();
    for (const Bytes* stored : {&code, &plain}) {
        PutFile("array.bin", *stored);
        CKorvanFile* file = new CKorvanFile;
        file->IKorvanFile(kModelFile);
        FSSpec fsSpec;
        PathToFSSpec(Path("array.bin"), &fsSpec);
        file->SpecifyFSSpec(fsSpec);
        file->Open(fsRdPerm);
        // Opened as a PowerPC file, so a plain array gets its integers swapped. Code made for
        // another machine is of no use here, and the block gets no array in its place.
        file->SetMachine(gMachineType, kMachinePowerPC);
        CBlock* b = new CBlock;
        b->IBlock(mixer_, ws, Point{0, 0});
        Handle h = b->ConvertDynamicArray(3, 24, file);
        file->Dispose();
        if (stored == &code) {
            EXPECT_EQ(h, nullptr);
        } else {
            ASSERT_NE(h, nullptr);
            // The stored bytes 05 00 00 00 are 5 times 2 to the 24 when read high byte first.
            EXPECT_EQ(stored::Get32(reinterpret_cast<uint8_t*>(*h), 0), 5 << 24);   // swapped from big-endian
            DisposeHandle(h);
        }
        b->Dispose();
    }
}

// A save that fails part way (here the file size limit, as a full disk would) leaves the
// model's file byte for byte and raises the real error; one that succeeds replaces it,
// keeping the previous version as the backup when asked.
TEST_F(ModelFileTest, SavesReplaceTheFileWholeOrNotAtAll) {
    CWorkSht* small = NewSheet();
    PlaceTank(small, Point{40, 40}, "Small");
    WriteModelFile(Path("Model.mok"), small, ModelDocument());
    const Bytes before = FileBytes("Model.mok");
    CWorkSht* large = NewSheet();
    // 40 blocks make a file far larger than the one-block model, so the limit set below is reached
    // in the middle of the save.
    for (int i = 0; i < 40; ++i) PlaceTank(large, Point{int16_t(20 + 10 * i), 40}, "Large");

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit sends SIGXFSZ, which ends the process by default. Ignored, the signal
    // leaves the write to fail with an error, and that is the path under test.
    sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = saved;
    // 4096 bytes above the small model: enough for the save to begin its file and write a part of
    // it, too little to finish.
    limit.rlim_cur = before.size() + 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    gLastError = 0;
    const int16_t failure = FailureOf([&] { WriteModelFile(Path("Model.mok"), large, ModelDocument()); });
    // Limit and signal are put back before any check, since they hold for the whole process and
    // would also hit the saves that follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(failure, dskFulErr);
    EXPECT_EQ(FileBytes("Model.mok"), before);

    WriteModelFile(Path("Model.mok"), large, ModelDocument(), true);
    // With the last argument true the version replaced stays beside the model, under the same name
    // with .bak. The save that failed must not have used up that chance.
    EXPECT_EQ(FileBytes("Model.bak"), before);
    const Bytes after = FileBytes("Model.mok");
    EXPECT_GT(after.size(), before.size());
    CWorkSht* read = nullptr;
    ASSERT_EQ(Read("Model.mok", &read), 0);
    EXPECT_EQ(Objects(read).size(), 40u);
    EXPECT_EQ(ScratchFiles(), std::vector<std::string>{}) << "the failed save's part is gone";
    FSSpec fileSpec;
    ASSERT_EQ(PathToFSSpec(Path("Model.mok"), &fileSpec), noErr);
    FInfo info{};
    ASSERT_EQ(FSpGetFInfo(&fileSpec, &info), noErr);
    // The new file has to carry the model's file type, although the save first wrote it under
    // another name.
    EXPECT_EQ(info.fdType, OSType('KV2S'));
}

// A save on a file system without the atomic exchange (renameat2 answers EINVAL), killed
// at each of its system calls that change or sync files: the model's name always holds a
// whole model, the old or the new; the backup's name a whole backup; and when the model is
// still the old one, a whole new version left in a scratch file is found for the user.
TEST_F(ModelFileTest, ASaveKilledAtAnyStepWithoutTheExchangeLeavesWholeModels) {
    if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
    CWorkSht* older = NewSheet();
    PlaceTank(older, Point{40, 40}, "Older");
    CWorkSht* old = NewSheet();
    for (int i = 0; i < 2; ++i) PlaceTank(old, Point{int16_t(40 + 60 * i), 40}, "Old");
    CWorkSht* fresh = NewSheet();
    for (int i = 0; i < 5; ++i) PlaceTank(fresh, Point{int16_t(40 + 60 * i), 40}, "New");
    // The three reference files end in .kept, which the cleaning at the start of each round
    // spares. Their sizes differ, so any mixture of two versions equals none of them.
    WriteModelFile(Path("older.kept"), older, ModelDocument());
    WriteModelFile(Path("old.kept"), old, ModelDocument());
    WriteModelFile(Path("new.kept"), fresh, ModelDocument());
    const Bytes olderBytes = FileBytes("older.kept"), oldBytes = FileBytes("old.kept"), newBytes = FileBytes("new.kept");
    const auto put = [&](const std::string& name, const Bytes& bytes) {
        std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                          static_cast<std::streamsize>(bytes.size()));
    };
    int kills = 0;
    for (const char* call : {"openat", "write", "fsync", "close", "link", "linkat", "rename", "renameat", "unlink", "unlinkat", "fchmod", "fchown"}) {
        // Kills the save at the first, second, third call of this kind and so on. The loop ends
        // when a save runs through without reaching that number; 400 is only the upper bound.
        for (int when = 1; when <= 400; ++when) {
            SCOPED_TRACE(std::string(call) + " #" + std::to_string(when));
            for (const auto& e : std::filesystem::directory_iterator(folder_))
                if (e.path().extension() != ".kept") std::filesystem::remove_all(e.path());
            put("Model.mok", oldBytes);
            put("Model.bak", olderBytes);
            // The model's file is from a while ago: a scratch file written now is newer.
            const timespec past[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
            utimensat(AT_FDCWD, Path("Model.mok").c_str(), past, 0);
            // The child waits at this pipe until the tracer is attached. Without the wait it could
            // be past its first calls by then, and the count would start too late.
            int go[2];
            ASSERT_EQ(pipe(go), 0);
            // The save runs in a child, which inherits the open sheets and can be killed without
            // harm to the test. It leaves with _exit, so nothing of the test framework runs a
            // second time.
            const pid_t saver = fork();
            ASSERT_GE(saver, 0);
            if (saver == 0) {
                char c;
                close(go[1]);
                if (read(go[0], &c, 1) != 1) _exit(121);
                const int16_t failure = FailureOf([&] { WriteModelFile(Path("Model.mok"), fresh, ModelDocument(), true); });
                _exit(failure == 0 ? 0 : 1);
            }
            close(go[0]);
            const std::string inject = std::string("inject=") + call + ":signal=SIGKILL:when=" + std::to_string(when);
            // The tracer attaches to the waiting child. One rule makes each renameat2 fail with
            // EINVAL, so the save has to take its other way; the second rule sends SIGKILL at the
            // chosen call.
            const pid_t tracer = testsupport::StartOutside(
                {"strace", "-f", "-qq", "-o", "/dev/null", "-p", std::to_string(saver), "-e", "inject=renameat2:error=EINVAL",
                 "-e", inject},
                Path("strace.txt"));
            ASSERT_GT(tracer, 0);
            // Going once the tracer holds the saver.
            for (int i = 0; i < 500; ++i) {
                std::ifstream status("/proc/" + std::to_string(saver) + "/status");
                std::string line;
                bool traced = false;
                // TracerPid in the process's status is 0 until a tracer holds it. The wait is
                // bounded: 500 rounds of 10 milliseconds, about 5 seconds.
                while (std::getline(status, line))
                    if (line.rfind("TracerPid:", 0) == 0) traced = std::stoi(line.substr(10)) != 0;
                if (traced) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ASSERT_EQ(write(go[1], "g", 1), 1);
            close(go[1]);
            int status = 0;
            waitpid(saver, &status, 0);
            waitpid(tracer, nullptr, 0);
            const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            // A save that was not killed made fewer than `when` calls of this kind. It must then
            // have finished: exit code 0, the new model in place and the former one as the backup.
            if (!killed) {
                ASSERT_TRUE(WIFEXITED(status)) << status;
                EXPECT_EQ(WEXITSTATUS(status), 0) << "with the exchange failing, the save is made another way";
                EXPECT_EQ(FileBytes("Model.mok"), newBytes);
                EXPECT_EQ(FileBytes("Model.bak"), oldBytes);
                break;   // no more calls of this kind in a save
            }
            ++kills;
            const Bytes model = FileBytes("Model.mok"), backup = FileBytes("Model.bak");
            EXPECT_TRUE(model == oldBytes || model == newBytes) << "the model's name holds " << model.size() << " bytes";
            EXPECT_TRUE(backup == olderBytes || backup == oldBytes) << "the backup's name holds " << backup.size();
            // The new model may be whole but not yet named. When a scratch file holds all of it,
            // NewerScratchCopies must offer that one file and no other; a scratch file that is
            // still incomplete asks for nothing here.
            if (model == oldBytes) {
                bool newInScratch = false;
                for (const std::string& name : ScratchFiles()) newInScratch = newInScratch || FileBytes(name) == newBytes;
                const std::vector<std::string> offered = NewerScratchCopies(Path("Model.mok"));
                if (newInScratch) {
                    ASSERT_EQ(offered.size(), 1u) << "the new version left in a scratch file is found";
                    EXPECT_EQ(FileBytes(std::filesystem::path(offered[0]).filename().string()), newBytes);
                }
            }
        }
    }
    // Guards against a run in which nothing was killed, such as a tracer that never got hold of
    // its process: every check above would then pass without having tested anything.
    EXPECT_GT(kills, 10) << "the saves were killed along the way";
}

// A folder the user may not write to answers the permission error, and the model in it
// stays. As root every folder is writable, so the save runs as nobody.
TEST_F(ModelFileTest, SavingIntoAReadOnlyFolderGivesThePermissionError) {
    const std::string folder = Path("locked");
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    CWorkSht* ws = NewSheet();
    PlaceTank(ws, Point{40, 40}, "Kept");
    WriteModelFile(Path("locked/Model.mok"), ws, ModelDocument());
    const Bytes before = FileBytes("locked/Model.mok");
    // The outer folder must be open to others, or the user nobody could not even reach the locked
    // one and the error might come from there.
    chmod(folder_.c_str(), 0755);
    chmod(folder.c_str(), 0555);
    // A child, because giving up root cannot be taken back; the test process has to stay what it
    // was. Run by an ordinary user, the child skips that step, as the folder's mode already binds
    // it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(100);
        const int16_t failure = FailureOf([&] { WriteModelFile(Path("locked/Model.mok"), ws, ModelDocument()); });
        _exit(failure == permErr ? 0 : failure == 0 ? 101 : 102);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Writable again before the first check that can end the test, so the temporary folder can be
    // removed afterwards.
    chmod(folder.c_str(), 0777);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "100: could not become nobody, 101: saved, 102: another error";
    EXPECT_EQ(FileBytes("locked/Model.mok"), before);
}


// Two programs save their models into one folder at once: the first is held just before
// its file takes the model's place while the second saves from start to end. Each ends
// with its own model under its own name, and both say so.
TEST_F(ModelFileTest, TwoSavesInOneFolderAtOnceEachKeepTheirModel) {
    CWorkSht* a = NewSheet();
    PlaceTank(a, Point{40, 40}, "A");
    CWorkSht* b = NewSheet();
    for (int i = 0; i < 4; ++i) PlaceTank(b, Point{int16_t(40 + 60 * i), 40}, "B");
    WriteModelFile(Path("A.mok"), a, ModelDocument());
    WriteModelFile(Path("B.mok"), b, ModelDocument());
    // What each file should hold in the end, written from the same sheets beforehand. The saves
    // themselves run in children, whose sheets are copies of these.
    WriteModelFile(Path("A-expected.mok"), a, ModelDocument());
    WriteModelFile(Path("B-expected.mok"), b, ModelDocument());
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    // Gives back the child's process number. Only the held child arms the stop, after the fork, so
    // the other one and the test go through their exchanges freely.
    auto save = [&](const char* name, CWorkSht* ws, bool held) {
        const pid_t child = fork();
        if (child == 0) {
            if (held) sHoldReady = ready[1], sHoldGo = go[0];
            const int16_t failure = FailureOf([&] { WriteModelFile(Path(name), ws, ModelDocument(), true); });
            _exit(failure == 0 ? 0 : 1);
        }
        return child;
    };
    const pid_t first = save("A.mok", a, true);
    ASSERT_GT(first, 0);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1) << "the first save reached its exchange";
    const pid_t second = save("B.mok", b, false);
    ASSERT_GT(second, 0);
    int secondStatus = 0, firstStatus = 0;
    // The second save has run to its end before the first may go on. If both used one scratch
    // name, the second would have replaced or removed the file the first is about to put in place.
    waitpid(second, &secondStatus, 0);
    ASSERT_EQ(write(go[1], "g", 1), 1);
    waitpid(first, &firstStatus, 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
    ASSERT_TRUE(WIFEXITED(firstStatus) && WIFEXITED(secondStatus));
    EXPECT_EQ(WEXITSTATUS(firstStatus), 0) << "the first save succeeded";
    EXPECT_EQ(WEXITSTATUS(secondStatus), 0) << "the second save succeeded";
    EXPECT_EQ(FileBytes("A.mok"), FileBytes("A-expected.mok")) << "A.mok holds model A";
    EXPECT_EQ(FileBytes("B.mok"), FileBytes("B-expected.mok")) << "B.mok holds model B";
    EXPECT_EQ(ScratchFiles(), std::vector<std::string>{});
}

// A save keeps what the file system knows of the model's file: its permissions, a
// symbolic link (the file it names takes the new model) and the other names of a file
// with hard links (they all see the new model).
TEST_F(ModelFileTest, ASaveKeepsTheFilesModeAndSavesThroughLinks) {
    CWorkSht* first = NewSheet();
    PlaceTank(first, Point{40, 40}, "First");
    CWorkSht* second = NewSheet();
    for (int i = 0; i < 3; ++i) PlaceTank(second, Point{int16_t(40 + 60 * i), 40}, "Second");
    WriteModelFile(Path("Second.mok"), second, ModelDocument());
    const Bytes secondBytes = FileBytes("Second.mok");
    ASSERT_EQ(mkdir(Path("real").c_str(), 0777), 0);

    struct Case {
        const char* what;
        mode_t mode;
        bool symlink, hardlink;
    } cases[] = {
        {"a private model", 0600, false, false},
        {"a model others may write", 0664, false, false},
        {"a link to a model in another folder", 0640, true, false},
        {"a model with a second name", 0600, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string real = Path("real/Model.mok");
        // For the link case the save is given the link's name, for the others the real one; the
        // checks below look at the real file in either case.
        const std::string saved = c.symlink ? Path("Link.mok") : real;
        WriteModelFile(real, first, ModelDocument());
        ASSERT_EQ(chmod(real.c_str(), c.mode), 0);
        if (c.symlink) {
            // The target is relative and counts from the folder the link lies in, not from the
            // current folder. A save that follows the link has to do the same.
            ASSERT_EQ(symlink("real/Model.mok", saved.c_str()), 0);
        }
        if (c.hardlink) {
            ASSERT_EQ(link(real.c_str(), Path("real/Other.mok").c_str()), 0);
        }
        struct stat before{};
        // Taken before the save for the inode number, the one thing that tells a file written anew
        // in place from another file moved to its name.
        ASSERT_EQ(stat(real.c_str(), &before), 0);

        WriteModelFile(saved, second, ModelDocument(), true);

        struct stat after{}, linkStat{};
        ASSERT_EQ(stat(real.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(FileBytes("real/Model.mok"), secondBytes) << "the real file holds the new model";
        if (c.symlink) {
            // lstat looks at the link itself where stat would follow it, so a link replaced by a
            // plain file would be seen.
            ASSERT_EQ(lstat(saved.c_str(), &linkStat), 0);
            EXPECT_TRUE(S_ISLNK(linkStat.st_mode)) << "the link stays a link";
            EXPECT_TRUE(std::filesystem::exists(Path("real/Model.bak"))) << "the backup lies beside the real file";
        }
        if (c.hardlink) {
            // A file with a second name cannot be replaced by a new one: the other name would go
            // on showing the old model. The same inode and a link count of 2 show that the
            // contents were written into the existing file.
            EXPECT_EQ(after.st_ino, before.st_ino) << "the file keeps its identity";
            EXPECT_EQ(after.st_nlink, 2u);
            EXPECT_EQ(FileBytes("real/Other.mok"), secondBytes) << "its other name sees the new model";
            EXPECT_GT(FileBytes("real/Model.bak").size(), 0u);
        }
        EXPECT_EQ(ScratchFiles(), std::vector<std::string>{});
        EXPECT_EQ(ScratchFiles("real"), std::vector<std::string>{});
        // Each case makes its files anew. Removing the link takes away the link alone, and names a
        // case did not make are simply not there.
        for (const char* name : {"Link.mok", "real/Model.mok", "real/Model.bak", "real/Other.mok"})
            std::filesystem::remove(Path(name));
    }
}

// The previous version cannot take the backup's name (a folder holds it): the model is
// saved all the same, and the note says where the previous version is.
TEST_F(ModelFileTest, ABackupThatCannotBeNamedLeavesTheModelSavedAndSaysWhere) {
    CWorkSht* first = NewSheet();
    PlaceTank(first, Point{40, 40}, "First");
    CWorkSht* second = NewSheet();
    PlaceTank(second, Point{40, 40}, "Second");
    PlaceTank(second, Point{40, 140}, "Second");
    WriteModelFile(Path("Second.mok"), second, ModelDocument());
    WriteModelFile(Path("Model.mok"), first, ModelDocument());
    const Bytes firstBytes = FileBytes("Model.mok");
    // A folder with something in it cannot be replaced by renaming a file to its name, so the last
    // step of the save fails after the model itself is in place.
    std::filesystem::create_directories(Path("Model.bak/inside"));
    std::string note;
    EXPECT_EQ(FailureOf([&] { note = WriteModelFile(Path("Model.mok"), second, ModelDocument(), true); }), 0);
    EXPECT_EQ(FileBytes("Model.mok"), FileBytes("Second.mok"));
    // The version replaced still stands under the name of its scratch file, which the save must
    // not remove here: it is the only copy. The note has to name it, or the user could not find
    // it.
    const std::vector<std::string> kept = ScratchFiles();
    ASSERT_EQ(kept.size(), 1u) << "the previous version keeps a name";
    EXPECT_EQ(FileBytes(kept[0]), firstBytes);
    EXPECT_NE(note.find("saved"), std::string::npos) << note;
    EXPECT_NE(note.find("Model.bak"), std::string::npos) << note;
    EXPECT_NE(note.find(kept[0]), std::string::npos) << note;
}

// A block whose block type no library holds opens as a text object that says so, in the
// block's place and joined to nothing; saved again, the file is the same, the block's
// record and its wires included.
TEST_F(ModelFileTest, ABlockOfAMissingTypeReadsAsATextAndIsWrittenBackWhole) {
    CWorkSht* ws = NewSheet();
    CBlock* a = PlaceTank(ws, Point{40, 40}, "First");
    CBlock* b = PlaceTank(ws, Point{40, 200}, "Second");
    CBlock* c = PlaceTank(ws, Point{200, 40}, "Third");
    // A chain: first to second, second to third. The middle block is the one that will be unknown,
    // so a wire is affected on each side of it.
    NetRec2 ab = {kPlainConnection, a, b, 0, 1, 0};
    NetRec2 bc = {kPlainConnection, b, c, 0, 1, 0};
    ASSERT_NE(ws->MakeCon(&ab, false), 0);
    ASSERT_NE(ws->MakeCon(&bc, false), 0);
    // Only the name that goes into the file is changed. The block in memory keeps its type, and
    // the reader finds no library with a block type of this name.
    std::memcpy(b->blockTypeName, "\x04Gone", 5);
    ChangedSimOrder(ws, ws, 2);
    WriteModelFile(Path("gone.mok"), ws, ModelDocument());

    CWorkSht* read = nullptr;
    ASSERT_EQ(Read("gone.mok", &read), 0);
    auto* standIn = static_cast<CTextBlock*>(read->objects->NthItem(b->objIndex));
    ASSERT_TRUE(member(standIn, CTextBlock)) << "the block's place holds a text";
    EXPECT_NE(standIn->missingBlock, nullptr);
    EXPECT_EQ(standIn->node, 0) << "joined to nothing";
    EXPECT_EQ(standIn->justification, 1);
    EXPECT_NE(standIn->border, 0);
    const std::string says(*standIn->text, size_t(GetHandleSize(standIn->text)));
    EXPECT_EQ(says.substr(says.size() - 4), "Gone");
    // Two line ends make three lines, the last of which is the missing type's name.
    EXPECT_EQ(std::count(says.begin(), says.end(), '\r'), 2);
    EXPECT_EQ(standIn->modWhere.top, b->modWhere.top);
    EXPECT_EQ(standIn->modWhere.left, b->modWhere.left);
    auto* ra = static_cast<CBlock*>(read->objects->NthItem(a->objIndex));
    ASSERT_TRUE(member(ra, CBlock));
    EXPECT_EQ(ra->GetNetList(0), nullptr) << "the wire to the missing block waits in its text";

    // Saved again, every record is as it was, the block's and its wires included; only
    // what the blocks work out from the wires now present differs: their connection state
    // (image offset 40), their place in the simulation order (46 to 49), and the mark of
    // the missing block's type reference (88), which the file never reads.
    WriteModelFile(Path("again.mok"), read, ModelDocument());
    const Bytes first = FileBytes("gone.mok"), saved = FileBytes("again.mok");
    ASSERT_EQ(saved.size(), first.size());
    const uint8_t blockTag[4] = {'K', 'O', 'L', 'B'};   // 'BLOK' as this machine writes it
    int derived = 0, other = 0;
    for (size_t i = 0; i < first.size(); ++i) {
        if (first[i] == saved[i]) continue;
        // Walks back from a differing byte to the 'BLOK' tag before it. The image begins 8 bytes
        // after the tag, so `at` is the byte's offset in its block's image.
        size_t tag = i;
        while (tag > 0 && std::memcmp(&first[tag], blockTag, 4) != 0) --tag;
        const size_t at = i - (tag + 8);
        const bool worked = at == 40 || (at >= 46 && at <= 49) || at == 88;
        (worked ? derived : other) += 1;
    }
    EXPECT_EQ(other, 0);
    // The blocks beside the missing one do have fewer wires now, so some difference has to appear.
    // None at all would mean that the neighbours were never worked out anew.
    EXPECT_GT(derived, 0);

    // Moved, the text takes the block along; a block on the other end deleted takes its
    // wire along.
    standIn->Move(10, 20, false);
    // Taken out of the lists for the time of this save, the first block stands for a deleted one.
    // It is put back afterwards, so the sheet still owns it when it is disposed of.
    ra->RemoveFromBlockLists();
    WriteModelFile(Path("moved.mok"), read, ModelDocument());
    ra->PutInBlockLists(true);
    CWorkSht* moved = nullptr;
    ASSERT_EQ(Read("moved.mok", &moved), 0);
    auto* again = static_cast<CTextBlock*>(moved->objects->NthItem(b->objIndex));
    ASSERT_TRUE(member(again, CTextBlock));
    ASSERT_NE(again->missingBlock, nullptr);
    EXPECT_EQ(again->missingBlock->modWhere.top, b->modWhere.top + 20);
    EXPECT_EQ(again->missingBlock->modWhere.left, b->modWhere.left + 10);
    // Of the two wires kept with the text one is left, since the other's far end is not in this
    // file.
    EXPECT_EQ(GetHandleSize(again->missingWires), int32_t(sizeof(NetRec2))) << "only the wire to the third block";
}

}  // namespace

namespace {

// A breakpoint record as the tests lay it into a file and read it back.
struct BreakpointFields {
    int32_t block, line, include;
    uint8_t enabled, op, leftGroup, rightGroup;
    std::string left, right, constant;
    double threshold;
};

// The first has no condition, so its threshold is the NaN that means none. The second is disabled
// and compares with a constant, the third compares two variables.
const BreakpointFields kThreeBreakpoints[] = {
    {1, 7, 0, 1, 0, 0, 0, "", "", "", std::bit_cast<double>(kDoubleNanUBits)},
    {1, 12, 2, 0, 25, 3, 8, "x", "", "3", 10.0},
    {2, 40, 0, 1, 21, 1, 2, "level", "limit", "", 2.5},
};

// The 'BRKP' chunk in the fixture's byte order: the field-by-field form, or before 2802
// the records' bytes as held, only their first four words in the writer's order.
void PutBreakpoints(Fixture& f, const std::vector<BreakpointFields>& records, int16_t version, int32_t count = -1,
                    int32_t recordLength = 244) {
    f.i32('BRKP');
    f.i32(4);
    // -1 stands for the true number of records; another value lets a test state a wrong count.
    // Each record in the file takes 4 + 244 = 248 bytes behind the 12 bytes of tag, length and
    // count.
    f.i32(count >= 0 ? count : int32_t(records.size()));
    for (const BreakpointFields& r : records) {
        f.i32(recordLength);
        f.i32(r.block); f.i32(r.line); f.i32(r.include); f.i32(0);
        f.i8(r.enabled); f.i8(r.op); f.i8(r.leftGroup); f.i8(r.rightGroup);
        f.str(r.left, 64); f.str(r.right, 64); f.str(r.constant, 64);
        f.i32(0x1234); f.i32(0x5678);   // stale cached locations
        f.i8(1); f.zeros(15);
        if (version >= 2802) {
            // A real in the writer's own form: on the 68K it takes 10 bytes, although the length
            // before the record still says 244. Before 2802 the last 8 bytes are zeros, which must
            // read as no threshold and not as 0.
            f.real(r.threshold);
        } else {
            f.zeros(8);
        }
    }
}

// The file made by the fixture with `chunk`'s bytes put before the worksheet.
Bytes WithChunkBeforeWorksheet(Fixture& f, const Bytes& chunk) {
    // Closes the fixture, so nothing can be added to it afterwards. The chunk goes in front of the
    // 'WKST' tag, directly after the library table.
    Bytes file = f.End();
    file.insert(file.begin() + long(f.at.at("WKST")), chunk.begin(), chunk.end());
    return file;
}

}  // namespace

// Three records written by each kind of machine read back field for field, with their
// cached locations cleared and, before 2802, no threshold; written again on this machine
// they are the little-endian chunk, byte for byte.
TEST_F(ModelFileTest, BreakpointsReadInEveryByteOrderAndWriteBackExactly) {
    struct Case { int16_t kind, version; };
    const Case cases[] = {
        {kMachineIntel, 2805}, {kMachinePowerPC, 2805}, {kMachine68K, 2805}, {kMachinePowerPC, 2801}, {kMachineIntel, 2800},
    };
    const std::vector<BreakpointFields> records(std::begin(kThreeBreakpoints), std::end(kThreeBreakpoints));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "machine " << c.kind << ", version " << c.version);
        Fixture chunk(c.kind, c.version);
        PutBreakpoints(chunk, records, c.version);
        Fixture f(c.kind, c.version);
        f.Top();
        f.Block();
        Bytes bytes = chunk.End();
        bytes.resize(bytes.size() - 8);   // without the end tags
        PutFile("bp.mok", WithChunkBeforeWorksheet(f, bytes));
        CWorkSht* ws = nullptr;
        ModelDocument doc;
        ASSERT_EQ(Read("bp.mok", &ws, &doc), 0);
        ASSERT_NE(doc.breakpoints, nullptr);
        ASSERT_EQ(doc.breakpoints->Count(), 3);
        std::vector<BreakpointFields> expected = records;
        for (int32_t i = 1; i <= 3; ++i) {
            BreakpointFields& e = expected[size_t(i - 1)];
            // The older form brings no usable threshold, so the expected list is changed and then
            // serves twice: for the fields read and for the chunk written again.
            if (c.version < 2802) e.threshold = std::bit_cast<double>(kDoubleNanUBits);
            const auto* r = reinterpret_cast<const uint8_t*>(*doc.breakpoints->Record(i));
            EXPECT_EQ(stored::Get32(r, 0), e.block);
            EXPECT_EQ(stored::Get32(r, 4), e.line);
            EXPECT_EQ(stored::Get32(r, 8), e.include);
            EXPECT_EQ(r[16], e.enabled);
            EXPECT_EQ(r[17], e.op);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 21), r[20]), e.left);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 149), r[148]), e.constant);
            EXPECT_EQ(stored::Get32(r, 212), 0);
            EXPECT_EQ(stored::Get32(r, 216), 0);
            double threshold;
            std::memcpy(&threshold, r + 236, 8);
            // Compared as bits, because the expected value may be a NaN.
            EXPECT_EQ(std::bit_cast<uint64_t>(threshold), std::bit_cast<uint64_t>(e.threshold));
        }
        WriteModelFile(Path("again.mok"), ws, doc);
        Fixture mine(kMachineIntel, 2805);
        PutBreakpoints(mine, expected, 2805);
        Bytes want = mine.End();
        want.resize(want.size() - 8);   // without the end tags
        for (size_t i = 0; i < 3; ++i) {   // the cached locations are written as held: 0
            // Record i begins at 12 + 248 * i, its data 4 bytes later and the cached locations 212
            // bytes into those; for the second record that is offset 476. Clearing them turns the
            // hand-made chunk into what a save must write.
            const size_t at = 12 + i * 248 + 4 + 212;
            std::fill(want.begin() + long(at), want.begin() + long(at + 8), 0);
        }
        const Bytes again = FileBytes("again.mok");
        const auto found = std::search(again.begin(), again.end(), want.begin(), want.end());
        EXPECT_NE(found, again.end()) << "the written chunk is not the little-endian one";
    }
}

// A damaged record is left out with one message; the sound records and the rest of the
// model are read.
TEST_F(ModelFileTest, DamagedBreakpointRecordsAreLeftOutAndTheModelOpens) {
    const std::vector<BreakpointFields> good(std::begin(kThreeBreakpoints), std::end(kThreeBreakpoints));
    struct Case {
        const char* what;
        std::function<void(Fixture&)> chunk;
        // The number of sound records expected to remain, out of three.
        int32_t kept;
        std::function<void(Bytes&)> patch = nullptr;
    };
    // A wrong length costs the whole list, since nothing says where the next record would begin. A
    // count that is too high costs nothing: the records that are there are kept. Damage within a
    // record costs that record alone. The patched byte, 12 + 248 + 4 + 20 = 284, is the length of
    // the second record's left name, 200 in a field of 64.
    const Case cases[] = {
        {"a record length that is not 244", [&](Fixture& f) { PutBreakpoints(f, good, 2805, -1, 200); }, 0},
        {"a count above the records", [&](Fixture& f) { PutBreakpoints(f, good, 2805, 5); }, 3},
        {"a count far above the file", [&](Fixture& f) { PutBreakpoints(f, good, 2805, 0x7FFFFFF); }, 3},
        {"a name longer than its field", [&](Fixture& f) { PutBreakpoints(f, good, 2805); }, 2,
         [](Bytes& b) { b[12 + 248 + 4 + 20] = 200; }},   // the second record's left name
        {"an unknown operator",
         [&](Fixture& f) {
             std::vector<BreakpointFields> bad = good;
             bad[1].op = 99;
             PutBreakpoints(f, bad, 2805);
         },
         2},
        {"no block", [&](Fixture& f) {
             std::vector<BreakpointFields> bad = good;
             bad[0].block = 0;
             PutBreakpoints(f, bad, 2805);
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture chunk(kMachineIntel, 2805);
        c.chunk(chunk);
        Bytes bytes = chunk.End();
        bytes.resize(bytes.size() - 8);
        Fixture f(kMachineIntel, 2805);
        f.Top();
        f.Block();
        if (c.patch) c.patch(bytes);
        Bytes file = WithChunkBeforeWorksheet(f, bytes);
        PutFile("bp.mok", file);
        dialogs::ClearAlertLog();
        CWorkSht* ws = nullptr;
        ModelDocument doc;
        ASSERT_EQ(Read("bp.mok", &ws, &doc), 0);
        ASSERT_NE(FirstBlock(ws), nullptr);
        EXPECT_EQ(doc.breakpoints->Count(), c.kept);
        // One message in each case, however much was left out; the alert log is cleared before
        // every read so that it counts this file alone.
        EXPECT_EQ(dialogs::AlertLog().size(), 1u);
    }
}

// A model without breakpoints is written without the chunk; the list that the margin
// makes at the first breakpoint is written and read back.
TEST_F(ModelFileTest, BreakpointsSavedAndReopened) {
    CWorkSht* ws = NewSheet();
    PlaceTank(ws, Point{40, 40}, "Only");
    ChangedSimOrder(ws, ws, 2);
    ModelDocument doc;
    WriteModelFile(Path("none.mok"), ws, doc);
    const Bytes none = FileBytes("none.mok");
    // 'BRKP' as a little-endian number has its letters in reverse.
    const Bytes tag = {'P', 'K', 'R', 'B'};
    EXPECT_EQ(std::search(none.begin(), none.end(), tag.begin(), tag.end()), none.end());
    CWorkSht* read = nullptr;
    ModelDocument readDoc;
    ASSERT_EQ(Read("none.mok", &read, &readDoc), 0);
    // A read always gives the document a list, an empty one when the file has no chunk, while a
    // new document has none until the first breakpoint.
    ASSERT_NE(readDoc.breakpoints, nullptr);
    EXPECT_EQ(readDoc.breakpoints->Count(), 0);

    // The second record is switched off by its byte at 16, so the comparison of whole records
    // below also covers a state that differs from a new breakpoint's.
    doc.breakpoints = NewModelBreakpoints();
    doc.breakpoints->AppendBreakpoint(1, 14, 0);
    doc.breakpoints->AppendBreakpoint(1, 20, 1);
    (*doc.breakpoints->Record(2))[16] = 0;   // disabled
    WriteModelFile(Path("two.mok"), ws, doc);
    ASSERT_EQ(Read("two.mok", &read, &readDoc), 0);
    ASSERT_EQ(readDoc.breakpoints->Count(), 2);
    for (int32_t i = 1; i <= 2; ++i)
        EXPECT_EQ(HandleBytes(readDoc.breakpoints->Record(i)), HandleBytes(doc.breakpoints->Record(i)));
}

// A model whose library was found by a search, once saved, opens in the next process with
// the library where the save found it, and the user is not told of a search again.
TEST_F(ModelFileTest, ASavedModelFindsItsMovedLibraryInTheNextProcessWithoutASearch) {
    class Searches : public LibraryDialogs {
    public:
        void LibraryFoundBySearch(const std::string& path, const std::string&) override { found.push_back(path); }
        std::vector<std::string> found;
    };
    // Static, so the object outlives the test body and the library code is not left with one that
    // is gone. Its list is emptied at the start for the same reason: it would keep the entries of
    // an earlier run.
    static Searches searches;
    searches.found.clear();
    SetLibraryDialogs(searches);
    // Comes close to ending the process: the sheets go first, as their blocks use the libraries,
    // then every library is closed. The next read has to find and open the library by what the
    // file says.
    auto closeEverything = [&] {
        for (CWorkSht*& ws : sheets_) __ForgetObject(ws);
        sheets_.clear();
        CloseAll();
    };
    CWorkSht* ws = NewSheet();
    PlaceTank(ws, Point{40, 40}, "Moved");
    ChangedSimOrder(ws, ws, 2);
    WriteModelFile(Path("moved.mok"), ws, ModelDocument());
    closeEverything();
    std::filesystem::create_directories(Path("libs"));
    // The file saved so far names the library's old place. Moved into a folder below, the library
    // can be found only by a search, which must be reported once.
    std::filesystem::rename(Path("Tanks.lik"), Path("libs/Tanks.lik"));

    CWorkSht* read = nullptr;
    ModelDocument doc;
    ASSERT_EQ(Read("moved.mok", &read, &doc), 0);
    ASSERT_EQ(searches.found.size(), 1u) << "the library is not where the model recorded it";
    WriteModelFile(Path("moved.mok"), read, doc);
    closeEverything();

    // The next process numbers its folders afresh: the number saved means nothing there.
    Bytes saved = FileBytes("moved.mok");
    const int32_t stale = 0x7FFFFF00;
    // An entry is in use when its 16-bit volume number is not 0; only those get the stale number,
    // at 258 within the 518-byte entry. The path saved in the same entry is left alone and must be
    // enough.
    for (size_t entry = 0; entry < 30; ++entry) {
        const size_t at = 2202 + 518 * entry;
        if (saved[at] != 0 || saved[at + 1] != 0) std::memcpy(saved.data() + at + 258, &stale, 4);
    }
    PutFile("moved.mok", saved);
    ASSERT_EQ(Read("moved.mok", &read, &doc), 0);
    // Still the one search of the first read: the count would be 2 if the path in the entry had
    // not led to the library.
    EXPECT_EQ(searches.found.size(), 1u) << "found where the save recorded it";
    CBlock* block = FirstBlock(read);
    ASSERT_NE(block, nullptr);
    ASSERT_NE(block->itsVocab, nullptr);
    CLibrary* library = block->itsVocab->itsLibrary;
    ASSERT_NE(library, nullptr);
    // The library opened lies in the folder it was moved to, so the block did not get its type
    // from some other copy.
    EXPECT_EQ(PathForDirID(library->vRefNum, library->dirID), CleanPath(Path("libs")));
}
