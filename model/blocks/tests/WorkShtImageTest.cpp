// model/blocks/tests/WorkShtImageTest.cpp
// Stored worksheet images: taking one of a worksheet and expanding it into an empty
// worksheet, in both forms, the library tables of older versions, and damaged images.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "model/blocks/SwapWKST.h"
#include "model/blocks/WorkShtImage.h"
#include "model/blocks/tests/CalcImageFixture.h"
#include "model/libraries/CLibsHandler.h"
#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CloneClientList.h"
#include "model/worksheet/RecordFile.h"

namespace {

using namespace imagetest;

// Copies the handle's whole contents, so the result stays valid after the handle is converted in
// place, resized or disposed. The tests rely on this to compare bytes before and after a
// conversion.
std::vector<uint8_t> WorkShtImageBytes(Handle h) { return std::vector<uint8_t>(*h, *h + GetHandleSize(h)); }
// Reads four bytes in the machine's own order, so tags and numbers compare directly only while the
// image is in Intel form. `memcpy` is used because `at` need not be aligned.
uint32_t WorkShtImageWord(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// The offsets where two images differ (at most a few), for a readable failure.
std::vector<size_t> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // An index past the end of the shorter image counts as a difference, so images of unequal
    // length never compare equal. The bounds tests come first in the condition and keep the
    // indexing inside both vectors. Collecting stops at eight offsets.
    std::vector<size_t> out;
    for (size_t i = 0; i < std::max(a.size(), b.size()) && out.size() < 8; ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i]) out.push_back(i);
    return out;
}

// Records the library entries an image asks to open.
class RecordingLibs : public CLibsHandler {
public:
    // Copies the entry before returning, because the caller's `fileGet` may not outlive the call.
    // Returning null means that no library is opened, whatever the entry names.
    CLibrary* OpenLibrary(fileGet* where, ConstStr255Param, int16_t*, Boolean) override {
        if (where != nullptr) opened.push_back(*where);
        return nullptr;
    }
    // Static, so it outlives each recorder and keeps growing from one expansion to the next. It
    // has to be cleared before a count is taken, and `TearDown` clears it for the next test.
    static inline std::vector<fileGet> opened;
};

class WorkShtImage : public ImageFixture {
protected:
    // The global handler is reset before the recorder is forgotten, so that it doesn't point at a
    // dead object while the base fixture tears down the rest. A handler other than the recorder is
    // left in place.
    void TearDown() override {
        if (gLibsHandler == recorder_) gLibsHandler = nullptr;
        __ForgetObject(recorder_);
        RecordingLibs::opened.clear();
        ImageFixture::TearDown();
    }
    // Must run before the first expansion whose library entries are to be counted. Tests that
    // don't call it leave `recorder_` null.
    void RecordLibraries() {
        recorder_ = new RecordingLibs;
        gLibsHandler = recorder_;
    }
    RecordingLibs* recorder_ = nullptr;
};

TEST_F(WorkShtImage, ImageOfAnEmptyWorksheetHoldsTheHeaderAndAnEmptySection) {
    ws_->displayRecord[2] = 50;
    Handle image = ws_->GetWorkShtHandle();
    std::vector<uint8_t> b = WorkShtImageBytes(image);
    // After the header come the section tag (4 bytes), the worksheet data record (tag 4, length 4,
    // data 20, so 28) and the end tag (4).
    ASSERT_EQ(b.size(), static_cast<size_t>(kImageHeaderSize + 4 + 28 + 4));
    // The top bit marks the Intel form and the rest is the version. The Macintosh form of the same
    // image carries plain 2805.
    EXPECT_EQ(ImageVersionWord(image), 0x80000000u + 2805u);
    EXPECT_EQ(WorkShtImageWord(b, 4), static_cast<uint32_t>('LIBS'));
    EXPECT_EQ(WorkShtImageWord(b, 8), 15540u);
    EXPECT_EQ(WorkShtImageWord(b, kImageHeaderSize), static_cast<uint32_t>('WKST'));
    EXPECT_EQ(WorkShtImageWord(b, kImageHeaderSize + 4), static_cast<uint32_t>('WKDA'));
    EXPECT_EQ(WorkShtImageWord(b, kImageHeaderSize + 8), 20u);
    // The data of the record starts 12 bytes into the section, after the section tag, record tag
    // and length. Byte 14 is therefore `displayRecord[2]`, set to 50 above.
    EXPECT_EQ(b[kImageHeaderSize + 14], 50);
    // The end tag follows directly: 4 bytes of section tag plus the 28-byte record give offset 32.
    EXPECT_EQ(WorkShtImageWord(b, kImageHeaderSize + 32), static_cast<uint32_t>('ENDW'));
    // Once the image has been handed over, the scrap global must no longer refer to it. The caller
    // owns the handle and disposes of it.
    EXPECT_EQ(gScrapHandle, nullptr);
    DisposeHandle(image);
}

TEST_F(WorkShtImage, ExpandingAnImageGivesTheSameWorksheetAndTheSameImage) {
    BuildSample();
    Handle first = ws_->GetWorkShtHandle();
    CWorkSht* copy = NewWorkSht();
    copy->ExpandWKST(first, true);
    ExpectSameWorkSht(ws_, copy);
    EXPECT_EQ(gScrapHandle, nullptr);
    EXPECT_EQ(gReadVersionNum, 2805);
    // The dot and both blocks are on one net again.
    CNetList* net = At(copy, 3)->GetNetList(0);
    // Checked first, since the comparisons below would also hold if every connector had lost its
    // net.
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(At(copy, 1)->GetNetList(1), net);
    EXPECT_EQ(At(copy, 2)->GetNetList(0), net);
    // The unconnected side of the first block must stay without a net, which shows that expansion
    // adds no wires of its own.
    EXPECT_EQ(At(copy, 1)->GetNetList(0), nullptr);

    // Taken again, the image is the one it came from. (The first image differs from it
    // only in the previous block numbers, which entering the blocks sets.)
    Handle second = copy->GetWorkShtHandle();
    CWorkSht* copy2 = NewWorkSht();
    copy2->ExpandWKST(second, true);
    ExpectSameWorkSht(ws_, copy2);
    Handle third = copy2->GetWorkShtHandle();
    // The second and third images are compared because both come from worksheets that were
    // themselves expanded. The first can differ in the previous block numbers, so only its size is
    // checked.
    EXPECT_EQ(Differences(WorkShtImageBytes(third), WorkShtImageBytes(second)), std::vector<size_t>{});
    EXPECT_EQ(WorkShtImageBytes(first).size(), WorkShtImageBytes(second).size());
    DisposeHandle(first);
    DisposeHandle(second);
    DisposeHandle(third);
}

TEST_F(WorkShtImage, MacintoshFormHoldsLongerRealsAndConvertsBackExactly) {
    BuildSample();
    Handle intel = ws_->GetWorkShtHandle();
    const std::vector<uint8_t> want = WorkShtImageBytes(intel);
    // Converts a separate copy, because `swapWKST` changes the handle it is given.
    Handle mac = ToHandle(want);
    swapWKST(kToMacForm, mac);
    EXPECT_EQ(ImageVersionWord(mac), 2805u);
    // Per block: seven reals in data handle 0 and three in the dynamic array.
    const std::vector<uint8_t> macBytes = WorkShtImageBytes(mac);
    // Two blocks, two extra bytes per real and 7 + 3 reals per block make at least 40 more bytes.
    EXPECT_GE(macBytes.size(), want.size() + 2 * 2 * (kCalcReals + 3));
    // The first block: its wire, then the image; the area sizes and the length of data
    // handle 0 grow by 2 bytes per real, high byte first.
    auto bigEndian = [&](size_t at) {
        // The first byte is widened to unsigned before the shift, because a byte of 0x80 or more
        // moved up 24 bits would overflow a signed int.
        return static_cast<int32_t>(static_cast<uint32_t>(macBytes[at]) << 24 | macBytes[at + 1] << 16 |
                                    macBytes[at + 2] << 8 | macBytes[at + 3]);
    };
    // Steps over the section tag (4), the worksheet data record (28), the wire (24) and the
    // block's own tag and length (8). The block tag is therefore at `image - 8`.
    const size_t image = kImageHeaderSize + 4 + 28 + 24 + 8;
    EXPECT_EQ(bigEndian(image - 8), static_cast<int32_t>('BLOK'));
    // Five of the seven reals lie in the dialog area and two in the statics, so the areas grow by
    // 10 and 4 bytes. Together that is the 14 bytes by which data handle 0 grows below.
    EXPECT_EQ(bigEndian(image + 98), kCalcDialog + 2 * 5);
    EXPECT_EQ(bigEndian(image + 94), kCalcStatics + 2 * 2);
    const size_t data0 = image + 256 + 8 + 16;
    EXPECT_EQ(bigEndian(data0), static_cast<int32_t>('BLKD'));
    EXPECT_EQ(bigEndian(data0 + 4), kCalcDialog + kCalcStatics + 2 * kCalcReals);
    swapWKST(kToMacForm, mac);   // already in that form: nothing happens
    EXPECT_EQ(WorkShtImageBytes(mac), macBytes);

    CWorkSht* fromMac = NewWorkSht();
    fromMac->ExpandWKST(mac, true);
    ExpectSameWorkSht(ws_, fromMac);
    // Expanding converted the handle itself to Intel form, so its bytes can now be compared with
    // the original image.
    std::vector<uint8_t> back = WorkShtImageBytes(mac);
    ASSERT_GE(back.size(), want.size());
    // The handle may stay longer than the Intel image after the reals have shrunk. Only the
    // leading part is the image, so the rest is cut off before comparing.
    back.resize(want.size());
    EXPECT_EQ(Differences(back, want), std::vector<size_t>{});
    // A second expansion finds the image converted and converts nothing.
    CWorkSht* again = NewWorkSht();
    again->ExpandWKST(mac, true);
    ExpectSameWorkSht(ws_, again);
    DisposeHandle(intel);
    DisposeHandle(mac);
}

TEST_F(WorkShtImage, VersionsReadTheirLibraryTablesAndBlockImages) {
    // `entries` is the number of library entries the version holds. The two flags tell whether its
    // block images carry those fields, and `popupFromMac` is the popup value expected after
    // reading a Macintosh image. The stored popup is 2: its bytes 00 02, left unswapped, read as
    // 0x0200.
    struct Case { int version; size_t entries; bool savedRect; bool reserved; int popupFromMac; };
    const Case cases[] = {
        {2500, 20, false, false, 0x0200},
        {2803, 30, true, true, 0x0200},
        {2804, 30, true, true, 0x0200},   // popup values are swapped from 2805 on
        {2805, 30, true, true, 2},
    };
    RecordLibraries();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version);
        for (bool mac : {false, true}) {
            SCOPED_TRACE(mac ? "Macintosh form" : "Intel form");
            // The record is shared by all passes of both loops, so each pass must start from an
            // empty one for the count below to hold.
            RecordingLibs::opened.clear();
            CalcImage built = BuildCalcImage(mac, c.version, {}, {"Blocks.lik", "Second.lik"});
            Handle h = ToHandle(built.bytes);
            CWorkSht* ws = NewWorkSht();
            ws->ExpandWKST(h, true);
            EXPECT_EQ(gReadVersionNum, c.version);
            // The Macintosh image is walked (libraries opened) and then read.
            ASSERT_EQ(RecordingLibs::opened.size(), c.entries * (mac ? 2 : 1));
            // The last pass is the reading's; entry 1 names the second library.
            const fileGet& e = RecordingLibs::opened[RecordingLibs::opened.size() - c.entries + 1];
            // For a Macintosh image of version 2805 the record holds 60 entries, so the index is
            // 60 - 30 + 1 = 31, which is entry 1 of the second pass. For the Intel form it is
            // simply 1.
            EXPECT_EQ(e.vRefNum, 4);
            // These are Pascal strings: byte 0 holds the length and the characters follow without
            // a terminator.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.fileName) + 1, e.fileName[0]), "Second.lik");
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.volName) + 1, e.volName[0]), "Disk");
            // The conversion leaves directory ids as they stand, so the plain number is expected
            // only from an image that was in Intel form to begin with.
            if (!mac) {
                EXPECT_EQ(e.dirID, 101);
            }

            ASSERT_EQ(ws->objects->GetNumItems(), 2);
            CBlock* b = static_cast<CBlock*>(At(ws, 1));
            ASSERT_TRUE(member(b, CBlock));
            EXPECT_EQ(b->itsVocab, Type("Calc"));
            // A version without the saved rectangle or the reserved words must leave those fields
            // at zero, not fill them from the bytes that follow.
            EXPECT_EQ(b->savedRect.top, c.savedRect ? 1 : 0);
            EXPECT_EQ(b->reservedWords[0], c.reserved ? 0x55 : 0);
            // The values start after the block's header: number at 0, check at 8, four cells at
            // 10, popup at 42, two statics at 44 and the integer at 60. Reals can lie on odd
            // boundaries for a double, as the cells do, so everything is copied out with `memcpy`.
            Ptr d = b->BlockContext() + b->HeaderSize();
            CalcValues v;
            double number, cells[4], statics[2], dynamic[3];
            std::memcpy(&number, d, 8);
            std::memcpy(cells, d + 10, 32);
            std::memcpy(statics, d + 44, 16);
            std::memcpy(dynamic, *b->DataHandle(1), 24);
            int16_t check, popup;
            int32_t integer;
            std::memcpy(&check, d + 8, 2);
            std::memcpy(&popup, d + 42, 2);
            std::memcpy(&integer, d + 60, 4);
            EXPECT_EQ(number, v.number);
            EXPECT_EQ(check, v.check);
            // Compares bytes, not values, so a real that was only nearly restored fails.
            EXPECT_EQ(std::memcmp(cells, v.cells, 32), 0);
            EXPECT_EQ(std::memcmp(statics, v.statics, 16), 0);   // -0.0 keeps its sign
            EXPECT_EQ(std::memcmp(dynamic, v.dynamic, 24), 0);
            EXPECT_EQ(integer, v.integer);
            EXPECT_EQ(popup, mac ? c.popupFromMac : 2);
            CDotBlock* dot = static_cast<CDotBlock*>(At(ws, 2));
            ASSERT_TRUE(member(dot, CDotBlock));
            EXPECT_EQ(dot->routingKind, 2);
            EXPECT_EQ(b->GetNetList(1), dot->GetNetList(0));
            // Needed beside the comparison above, which two missing nets would also satisfy.
            EXPECT_NE(dot->GetNetList(0), nullptr);
            DisposeHandle(h);
        }
    }
}

TEST_F(WorkShtImage, ItemsOfVersion2101HoldAShortImageWithItsTable) {
    CalcImage built = BuildCalcImage(false, 2101);
    Handle h = ToHandle(built.bytes);
    CWorkSht* ws = NewWorkSht();
    ws->ExpandWKST(h, true);
    ASSERT_EQ(ws->objects->GetNumItems(), 2);
    CBlock* b = static_cast<CBlock*>(At(ws, 1));
    EXPECT_EQ(b->itsVocab, Type("Calc"));
    EXPECT_EQ(b->label[0], 0);          // labels came later
    // An image this old has no such field, so the block is expected to show its label, although
    // that label is empty.
    EXPECT_EQ(b->showLabel, 1);
    EXPECT_EQ(b->savedRect.top, 0);
    EXPECT_EQ(b->reservedWords[0], 0);
    double number;
    std::memcpy(&number, b->BlockContext() + b->HeaderSize(), 8);
    EXPECT_EQ(number, CalcValues{}.number);
    ASSERT_NE(b->DataHandle(1), nullptr);
    EXPECT_EQ(b->GetNetList(1), At(ws, 2)->GetNetList(0));
    DisposeHandle(h);
}

TEST_F(WorkShtImage, AHandMadeMacintoshImageConvertsToItsIntelTwin) {
    CalcImage intel = BuildCalcImage(false, 2805);
    CalcImage mac = BuildCalcImage(true, 2805);
    // Directory ids of library entries are left as they stand by the conversion.
    std::memset(intel.bytes.data() + 12 + 258, 0, 4);
    std::memset(mac.bytes.data() + 12 + 258, 0, 4);
    Handle h = ToHandle(mac.bytes);
    swapWKST(kToIntelForm, h);
    std::vector<uint8_t> got = WorkShtImageBytes(h);
    ASSERT_GE(got.size(), intel.bytes.size());
    got.resize(intel.bytes.size());
    EXPECT_EQ(Differences(got, intel.bytes), std::vector<size_t>{});
    // Converting towards the same form again changes nothing; the other way gives the
    // hand-made Macintosh bytes back.
    swapWKST(kToIntelForm, h);
    got = WorkShtImageBytes(h);
    got.resize(intel.bytes.size());
    EXPECT_EQ(Differences(got, intel.bytes), std::vector<size_t>{});
    // Trims the handle to the exact Intel length first, so that bytes left over from the longer
    // form are not part of what is converted back.
    SetHandleSize(h, static_cast<int32_t>(intel.bytes.size()));
    swapWKST(kToMacForm, h);
    std::vector<uint8_t> back = WorkShtImageBytes(h);
    ASSERT_GE(back.size(), mac.bytes.size());
    back.resize(mac.bytes.size());
    EXPECT_EQ(Differences(back, mac.bytes), std::vector<size_t>{});
    DisposeHandle(h);
}

TEST_F(WorkShtImage, DamagedImagesFailCleanlyAndEnterNothing) {
    const CalcImage base = BuildCalcImage(false, 2805);
    const CalcImage macBase = BuildCalcImage(true, 2805);
    // Writes in the machine's own order, which suits Intel images. The Macintosh cases below
    // change single bytes instead.
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    struct Case {
        const char* what;
        bool mac;
        // Receives the bytes to spoil and the undamaged image they were copied from, whose
        // recorded offsets tell where each field lies.
        std::function<void(std::vector<uint8_t>&, const CalcImage&)> damage;
    };
    const Case cases[] = {
        {"only the version word", false, [](auto& b, auto&) { b.resize(4); }},
        {"cut inside the library table", false, [](auto& b, auto&) { b.resize(2000); }},
        {"cut inside the block image", false, [](auto& b, auto& c) { b.resize(c.blockImageLength + 100); }},
        {"cut inside the data", false, [](auto& b, auto& c) { b.resize(c.data0Length + 12); }},
        {"no end tag", false, [](auto& b, auto&) { b.resize(b.size() - 4); }},
        {"wrong library tag", false, [&](auto& b, auto&) { put32(b, 4, 'LIBX'); }},
        {"wrong section tag", false, [&](auto& b, auto&) { put32(b, kImageHeaderSize, 'WKSX'); }},
        {"wrong table tag", false, [&](auto& b, auto& c) { put32(b, c.tableTag, 'BLKX'); }},
        {"library table past the end", false, [&](auto& b, auto&) { put32(b, 8, 0x7FFFFFF0); }},
        {"image length past the end", false, [&](auto& b, auto& c) { put32(b, c.blockImageLength, 0x40000000); }},
        {"negative image length", false, [&](auto& b, auto& c) { put32(b, c.blockImageLength, 0xFFFFFFF0); }},
        {"data length past the end", false, [&](auto& b, auto& c) { put32(b, c.data0Length, 0x7FFFFFFF); }},
        {"more variables than the table holds", false, [&](auto& b, auto& c) {
             // Low byte first, 0xE8 0x03 is a count of 1000.
             b[c.numVars] = 0xE8; b[c.numVars + 1] = 0x03; }},
        {"version too old", false, [](auto& b, auto&) { b[2] = 0x08; b[3] = 0x00; }},
        {"Macintosh image cut in its data", true, [](auto& b, auto& c) { b.resize(c.data0Length + 30); }},
        {"Macintosh image with an unknown record", true, [&](auto& b, auto& c) {
             // Overwrites the first letter of a record tag, so the walk that converts the image
             // meets a record it doesn't know.
             b[c.wireA - 12] = 'X'; }},
        {"Macintosh data length past the end", true, [&](auto& b, auto& c) {
             // The length is stored high byte first, so this one byte raises it to at least
             // 0x7F000000, far beyond the image.
             b[c.data0Length] = 0x7F; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CalcImage& from = c.mac ? macBase : base;
        // Each case spoils its own copy, so damage doesn't carry over to the next one.
        std::vector<uint8_t> bytes = from.bytes;
        c.damage(bytes, from);
        Handle h = ToHandle(bytes);
        CWorkSht* ws = NewWorkSht();
        int16_t error = FailureOf([&] { ws->ExpandWKST(h, true); });
        // Every kind of damage must end in the same silent error. The checks that follow make sure
        // that no object or net was entered, that the scrap global is clear, and that the image is
        // unlocked and still the caller's to dispose of.
        EXPECT_EQ(error, kSilentCancel);
        EXPECT_EQ(ws->objects->GetNumItems(), 0);
        EXPECT_EQ(ws->nets->GetNumItems(), 0);
        EXPECT_EQ(gScrapHandle, nullptr);
        EXPECT_EQ(HGetState(h) & kHandleLockedBit, 0);
        DisposeHandle(h);
    }
}

// A chunk in file form: tag, length, bytes.
void KeepChunk(CObject*& slot, int16_t part, int32_t tag, const std::vector<uint8_t>& bytes) {
    CKeptRecords* kept = KeptRecordsOf(slot);
    kept->AppendTag(part, tag);
    // The length counts the content only, not the tag or itself, and goes in as four bytes in the
    // machine's own order.
    int32_t length = static_cast<int32_t>(bytes.size());
    kept->Append(part, &length, 4);
    kept->Append(part, bytes.data(), length);
}
std::vector<uint8_t> KeptOf(CObject* slot, int16_t part) {
    CKeptRecords* kept = static_cast<CKeptRecords*>(slot);
    // A slot without records and a part that was never kept both give an empty vector, so callers
    // can compare parts without testing for null.
    if (kept == nullptr || !kept->Has(part)) return {};
    return WorkShtImageBytes(kept->parts[part]);
}

TEST_F(WorkShtImage, KeptPlottersDrawingsTablesAndClonesTravelInBothForms) {
    BuildSample();
    // A plotter with one signal, a draw object, a dynamic data table; on the worksheet a
    // draw object and an empty clone record.
    std::vector<uint8_t> plotter(368, 0), signal(162, 0), draw(44, 0), header(28, 0), entry(64, 0);
    const double half = 1.5, two = 2.0;
    std::memcpy(plotter.data() + 16, &half, 8);
    plotter[272] = 1;                        // one signal record
    plotter[360] = 7;
    std::memcpy(signal.data() + 44, &two, 8);
    signal[74] = 3;
    draw[8] = 9;
    header[0] = 1;                           // one entry
    entry[32] = 5;
    // The chunk with the count goes in before the chunk it counts: the plotter before its signal,
    // and further down the table header before its entry. Part 0 of the plotters is left out on
    // purpose and is checked to be empty after the expansion.
    KeepChunk(a_->keptRecords, kKeptPlotter0 + 1, 'BLKP', plotter);
    KeepChunk(a_->keptRecords, kKeptPlotter0 + 1, 'PLTR', signal);
    KeepChunk(a_->keptRecords, kKeptDraws, 'DRAW', draw);
    KeepChunk(a_->keptRecords, kKeptDynTables, '*DTL', header);
    KeepChunk(a_->keptRecords, kKeptDynTables, '*DTI', entry);
    // A clone of the first block travels with the image.
    CloneClientRec clone;
    // The clone refers to its block by index and creation stamp, not by pointer, so the record can
    // be compared byte for byte after the trip.
    clone.blockIndex = a_->globalIndex;
    clone.item = 3;
    clone.record = 1;
    clone.kind = 5;
    clone.created = a_->createdStamp;
    clone.rect = Rect{10, 20, 26, 120};
    // A Pascal string: the first byte is the length, 4.
    unsigned char name[] = "\x04" "kept";
    AppendClientRecord(&ws_->cloneList, clone, name);
    // The worksheet's drawing travels as its draw objects.
    CDrawObj* rect = ws_->drawList->MakeObject(kDrawRect);
    rect->bounds = Rect{5, 6, 25, 46};
    rect->color = RGBColor{9, 8, 7};
    ws_->drawList->Append(rect);

    Handle image = ws_->GetWorkShtHandle();
    const std::vector<uint8_t> intel = WorkShtImageBytes(image);
    // Going to the Macintosh form and back must restore every byte, including the kept chunks. The
    // copy below is then expanded from this twice converted image, not from the fresh one.
    swapWKST(kToMacForm, image);
    swapWKST(kToIntelForm, image);
    std::vector<uint8_t> back = WorkShtImageBytes(image);
    back.resize(intel.size());
    EXPECT_EQ(Differences(back, intel), std::vector<size_t>{});

    CWorkSht* copy = NewWorkSht();
    copy->ExpandWKST(image, true);
    ExpectSameWorkSht(ws_, copy);
    CBlock* b = static_cast<CBlock*>(At(copy, 1));
    // The casts give the list a single element type, which the loop needs to deduce it.
    for (int16_t part : {int16_t(kKeptPlotter0 + 1), int16_t(kKeptDraws), int16_t(kKeptDynTables)}) {
        SCOPED_TRACE(testing::Message() << "block part " << part);
        EXPECT_EQ(KeptOf(b->keptRecords, part), KeptOf(a_->keptRecords, part));
    }
    EXPECT_TRUE(KeptOf(b->keptRecords, kKeptPlotter0).empty());
    ASSERT_EQ(GetClientSize(copy->cloneList), GetClientSize(ws_->cloneList));
    EXPECT_EQ(std::memcmp(*copy->cloneList, *ws_->cloneList, size_t(GetClientSize(ws_->cloneList))), 0);
    ASSERT_EQ(copy->drawList->GetNumItems(), 1);
    DrawObjData was, now;
    rect->GetRecord(&was);
    copy->drawList->ObjectAt(1)->GetRecord(&now);
    EXPECT_EQ(std::memcmp(&was, &now, sizeof was), 0);
    DisposeHandle(image);
}

TEST_F(WorkShtImage, ColumnWidthsClaimingMoreThanRemainsAreCleared) {
    BuildSample();
    // Two width records: 3 values (48 bytes), then one claiming 9 with room for 2.
    a_->columnWidths = NewHandleClear(48 + 48);
    // A raw pointer into the handle, good only while the block doesn't move. The records are
    // therefore filled in before the image is taken.
    Ptr w = *a_->columnWidths;
    int16_t three = 3, nine = 9, width = 70;
    // A record takes 42 bytes plus 2 per width, with its count at offset 32. Three widths give 42
    // + 6 = 48, so the first record fills its half exactly.
    std::memcpy(w + 32, &three, 2);
    for (int i = 0; i < 3; ++i) std::memcpy(w + 42 + 2 * i, &width, 2);
    // Nine widths would need 42 + 18 = 60 bytes, but only 48 remain. The 0x11 bytes make it
    // visible whether the tail is really cleared.
    std::memcpy(w + 48 + 32, &nine, 2);
    std::memset(w + 48 + 42, 0x11, 6);
    Handle image = ws_->GetWorkShtHandle();
    swapWKST(kToMacForm, image);
    std::vector<uint8_t> b = WorkShtImageBytes(image);
    // Find the widths chunk by its tag, high byte first.
    const uint8_t tag[4] = {'*', 'W', 'I', 'D'};
    auto at = std::search(b.begin(), b.end(), tag, tag + 4);
    ASSERT_NE(at, b.end());
    // Steps over the chunk's tag and length to its content.
    const size_t chunk = static_cast<size_t>(at - b.begin()) + 8;
    EXPECT_EQ(b[chunk + 32], 0);   // the first count, high byte first
    EXPECT_EQ(b[chunk + 33], 3);
    EXPECT_EQ(b[chunk + 42], 0);
    EXPECT_EQ(b[chunk + 43], 70);
    // The whole second record must be zero, its count of 9 included, while the valid record before
    // it is converted as usual.
    for (size_t i = 48; i < 96; ++i) EXPECT_EQ(b[chunk + i], 0) << i;
    DisposeHandle(image);
}

TEST_F(WorkShtImage, AWireToAnObjectNotReadIsDropped) {
    CalcImage built = BuildCalcImage(false, 2805);
    // 0x63 is 99, stored low byte first, while the image holds just two objects.
    std::memcpy(built.bytes.data() + built.wireA + 4, "\x63\0\0\0", 4);   // object 99
    Handle h = ToHandle(built.bytes);
    CWorkSht* ws = NewWorkSht();
    ws->ExpandWKST(h, true);
    ASSERT_EQ(ws->objects->GetNumItems(), 2);
    // The wire is dropped at both ends: the block's connector has no net and the dot counts no
    // wires. The objects themselves are still read, and the expansion doesn't fail.
    EXPECT_EQ(At(ws, 1)->GetNetList(1), nullptr);
    EXPECT_EQ(At(ws, 2)->wireCount, 0);
    DisposeHandle(h);
}

TEST_F(WorkShtImage, ANullImageIsAResourceFailure) {
    CWorkSht* ws = NewWorkSht();
    // Any nonzero error will do here, unlike the damaged images above, which must give the silent
    // one.
    EXPECT_NE(FailureOf([&] { ws->ExpandWKST(nullptr, true); }), 0);
    swapWKST(kToIntelForm, nullptr);   // only beeps
}

}  // namespace
