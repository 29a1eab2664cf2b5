// plot/model/tests/PlotRecordsTest.cpp
// 'BLKP', 'PLTR' and 'PLPT' as this program writes them, read back and written again
// byte for byte; the same plotter as a PowerPC and a 68K Macintosh wrote it (fixtures
// made here from the stored layout) reads back to the same fields.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "model/blocks/PlotterStore.h"
#include "model/worksheet/RecordFile.h"
#include "plot/model/PlotStore.h"
#include "shell/ScrapItems.h"
#include "plot/model/tests/PlotModelFixture.h"
#include "shell/ByteOrder.h"
#include "shell/CKorvanFile.h"
#include "testsupport/Failures.h"
#include "testsupport/TempPath.h"
#include "toolbox/files/Files.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Checks the stored form of a plotter by writing one, reading it back and comparing both fields
// and bytes. SetUp fills a plot with distinct values, Write turns it into the bytes of a file, and
// Read loads such bytes into slot 1 as if a chosen machine had written them. BigEndian makes the
// PowerPC and 68K fixtures from the Intel bytes, so the offsets listed there must follow the
// stored layout. The last tests damage the bytes, or carry them through the scrap and a copied
// block.
constexpr size_t kHead = 8;          // tag and length
constexpr size_t kImage = 408;
constexpr size_t kSignal = 162;

class PlotRecords : public plottest::PlotModel {
protected:
    // The base SetUp comes first because it makes the block and plot_ that the rest fills in. The
    // version is set before anything is read, since older versions lose some tick counts on
    // reading. Signal 1 starts 8 bytes into its array, and picture 2 is left out between 1 and 3,
    // so that offsets and gaps are tested as well.
    void SetUp() override {
        PlotModel::SetUp();
        ASSERT_EQ(DirIDForPath(temp_.Path(), &dirID_), noErr);
        gReadVersionNum = 2805;
        GiveArray(1, 10);
        GiveArray(2, 5);
        unsigned char title[] = "\x05Level", x[] = "\x04Time", y[] = "\x06Litres", y2[] = "\x02Y2";
        plot_->InstallAxis(title, x, false, 0.0, 20.0, y, false, -1.5, 80.25, y2, false, 0.0, 3.0, 0, 2, 205);
        Install(0, 1, 4, 0.0, 20.0);
        // The literal is split because F is a hex digit and would otherwise become part of the
        // length escape.
        unsigned char name[] = "\x04" "Flow";
        plot_->InstallArray(1, name, 0.0, 20.0, 3, true, 1, 341, 2, 8);
        plot_->Signal(1)->previousB = 0.125;
        plot_->xTicks = 7;
        plot_->y2Ticks = 3;
        plot_->squarePlot = 1;
        plot_->windowRect = Rect{80, 30, 300, 500};
        plot_->signalBoxPosition = Point{11, 22};
        plot_->pictures[1] = Picture({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
        plot_->pictures[3] = Picture({9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 12, 13});
    }
    void TearDown() override {
        gReadVersionNum = 0;
        PlotModel::TearDown();
    }
    // The bytes need not be a real picture: these tests store and compare them without drawing
    // them.
    static PicHandle Picture(const Bytes& b) {
        Handle h = NewHandle(static_cast<Size>(b.size()));
        std::memcpy(*h, b.data(), b.size());
        return reinterpret_cast<PicHandle>(h);
    }
    // Opens a file in the temporary folder, made anew when `create` is set and read-only
    // otherwise. `writer` names the machine whose byte order and real format the contents are
    // taken to have, which is how one host can test the conversions. The caller disposes of the
    // file.
    CKorvanFile* OpenFile(const std::string& name, bool create, int16_t writer) {
        CKorvanFile* f = new CKorvanFile;
        f->IKorvanFile(kModelFile);
        f->SpecifyHFS(modeltest::PStr(name.c_str()), kHostVRefNum, dirID_);
        if (create) f->CreateNew('DORO', 'KV2S');
        f->Open(create ? fsRdWrPerm : fsRdPerm);
        f->SetMachine(gMachineType, writer);
        return f;
    }
    Bytes Write(CGrafData* g, const std::string& name) {
        CKorvanFile* f = OpenFile(name, true, gMachineType);
        g->WriteKorvanDataFile(f);
        // Closed before the stream below reads the file by its path, so that the stream sees the
        // finished contents.
        f->Close();
        f->Dispose();
        std::ifstream in(temp_.Path() + "/" + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void Store(const Bytes& b, const std::string& name) {
        std::ofstream(temp_.Path() + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // A plotter read from `bytes` as machine `writer` wrote them, into slot 1.
    CGrafData* Read(const Bytes& bytes, int16_t writer) {
        Store(bytes, "in.mok");
        CKorvanFile* f = OpenFile("in.mok", false, writer);
        // The tag is consumed here because ReadKorvanDataFile expects the file to stand just after
        // it.
        EXPECT_EQ(ReadRecordTag(f), 'BLKP');
        CGrafData* g = new CGrafData;
        g->IGrafData(nullptr, block_, 1);
        g->ReadKorvanDataFile(nullptr, f, nullptr);
        g->itsBlock = block_;
        f->Dispose();
        // From here the block's slot holds the plotter; a test that reads again first releases the
        // one in slot 1.
        block_->plotters[1] = g;
        return g;
    }
    // The bytes as a big-endian machine writes them: each listed member reversed, and
    // each real as `real` makes it.
    template <typename RealFn>
    static Bytes BigEndian(const Bytes& intel, RealFn real, bool sixtyEightK) {
        // Works on a copy and walks it chunk by chunk. Tag and length are taken out in host order
        // before being reversed in place, because the branches below and the step to the next
        // chunk still need them. Picture chunks match neither branch, so their contents stay as
        // they are.
        Bytes b = intel;
        size_t at = 0;
        while (at < b.size()) {
            uint32_t tag;
            std::memcpy(&tag, &b[at], 4);
            int32_t length;
            std::memcpy(&length, &b[at + 4], 4);
            ByteSwapLong(&b[at]);
            ByteSwapLong(&b[at + 4]);
            uint8_t* p = &b[at + kHead];
            if (tag == 'BLKP') {
                for (int r : {0, 8, 360}) ByteSwapRect(p + r);
                for (int s = 268; s <= 284; s += 2) ByteSwapShort(p + s);
                for (int s : {398, 400}) ByteSwapShort(p + s);
                ByteSwapLong(p + 394);
                ByteSwapPoint(p + 306);
                // Reals sit in slots at least 10 bytes apart, 16 and 26 for example, so an 80-bit
                // real fits where Intel keeps 8 bytes and no other offset moves.
                for (int r : {16, 26, 38, 48, 60, 70, 286, 296, 310, 320, 330, 340, 350}) real(p + r);
            } else if (tag == 'PLTR') {
                // The chunk has no count of its own: 324 bytes make 324 / 162 = 2 signals.
                for (int32_t k = 0; k < length / static_cast<int32_t>(kSignal); ++k) {
                    uint8_t* s = p + k * kSignal;
                    // Capacity is in bytes, so the same ten reals take 100 on a 68K instead of 80.
                    // The scaling must come before the loop below, which reverses the long at 94.
                    if (sixtyEightK) {   // arrays of 10-byte reals
                        int32_t capacity;
                        std::memcpy(&capacity, s + 94, 4);
                        capacity = capacity * 5 / 4;
                        std::memcpy(s + 94, &capacity, 4);
                    }
                    for (int x : {74, 76, 78, 80, 82, 84, 100, 102, 104, 106, 108, 112}) ByteSwapShort(s + x);
                    for (int x : {86, 90, 94, 140}) ByteSwapLong(s + x);
                    for (int r : {44, 54, 64, 114, 124}) real(s + r);
                }
            }
            // `length` is still the host-order value read above; the one in the buffer has been
            // reversed by now.
            at += kHead + static_cast<size_t>(length);
        }
        return b;
    }

    const testsupport::TempFolder temp_{"plot-records"};
    int32_t dirID_ = 0;
};

TEST_F(PlotRecords, ChunksFollowInOrderAndReadBackByteForByte) {
    const Bytes written = Write(plot_, "out.mok");
    // A tag is stored as a little-endian long, so its characters lie in the file last to first.
    const uint8_t blkp[] = {0x50, 0x4B, 0x4C, 0x42};
    ASSERT_GE(written.size(), kHead + kImage);
    EXPECT_TRUE(std::equal(blkp, blkp + 4, written.begin()));
    int32_t length;
    std::memcpy(&length, &written[4], 4);
    EXPECT_EQ(length, 408);
    // Follows the chunks by their sizes: 8 + 408 reaches 416, the signals bring it to 748, and the
    // pictures to 767 and 787. Ending exactly at the file size shows that nothing follows and that
    // the 11-byte picture gets no padding.
    size_t at = kHead + kImage;
    uint32_t tag;
    std::memcpy(&tag, &written[at], 4);
    EXPECT_EQ(tag, uint32_t('PLTR'));
    std::memcpy(&length, &written[at + 4], 4);
    EXPECT_EQ(length, 2 * 162);
    at += kHead + 324;
    for (int32_t size : {11, 12}) {   // pictures 1 and 3 only, in that order
        std::memcpy(&tag, &written[at], 4);
        std::memcpy(&length, &written[at + 4], 4);
        EXPECT_EQ(tag, uint32_t('PLPT'));
        EXPECT_EQ(length, size);
        at += kHead + static_cast<size_t>(size);
    }
    EXPECT_EQ(at, written.size());

    CGrafData* g = Read(written, kMachineIntel);
    EXPECT_EQ(g->pictures[2], nullptr);
    ASSERT_NE(g->pictures[3], nullptr);
    EXPECT_EQ(GetHandleSize(reinterpret_cast<Handle>(g->pictures[3])), 12);
    EXPECT_EQ(g->signalCount, 2);
    EXPECT_EQ(g->Signal(1)->offset, 8);
    EXPECT_EQ(g->Signal(1)->functionValues, nullptr);
    // Equal bytes show that nothing stored was lost, and that reading into slot 1 instead of 0
    // leaves no trace in the record.
    EXPECT_EQ(Write(g, "again.mok"), written);
}

// Without signals or pictures their chunks are left out altogether, so the file is 8 + 408 = 416
// bytes.
TEST_F(PlotRecords, AnEmptyPlotterIsOneImage) {
    CGrafData* g = new CGrafData;
    g->IGrafData(nullptr, block_, 2);
    block_->plotters[2] = g;
    EXPECT_EQ(Write(g, "empty.mok").size(), kHead + kImage);
}

TEST_F(PlotRecords, PowerPCAnd68KPlottersConvert) {
    const Bytes intel = Write(plot_, "out.mok");
    // PowerPC reals have the same 8 bytes as Intel ones in reverse, so the last two bytes of a
    // slot are not touched.
    const Bytes ppc = BigEndian(intel, [](uint8_t* slot) { ByteSwap8(slot); }, false);
    const Bytes m68k = BigEndian(
        intel,
        [](uint8_t* slot) {
            // The value is lifted out first because the 80-bit form is written over the same slot,
            // and then all ten bytes are reversed.
            double v;
            std::memcpy(&v, slot, 8);
            MacDouble8ToEXTENDED80(slot, v);
            ByteSwap10(slot);
        },
        true);
    // Guards the fixture: if nothing had been reversed, the cases below would pass without testing
    // a conversion.
    ASSERT_NE(ppc, intel);
    struct Case { const char* what; const Bytes* bytes; int16_t machine; };
    const Case cases[] = {{"PowerPC", &ppc, kMachinePowerPC}, {"68K", &m68k, kMachine68K}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGrafData* g = nullptr;
        int32_t msg = 0;
        ASSERT_EQ(testsupport::FailureOf([&] { g = Read(*c.bytes, c.machine); }, &msg), 0) << msg;
        EXPECT_EQ(g->axes.yMin, -1.5);
        EXPECT_EQ(g->axes.yMax, 80.25);
        EXPECT_EQ(g->Signal(1)->previousB, 0.125);
        EXPECT_EQ(g->Signal(0)->capacity, 80) << "capacity x 0.8 from 68K arrays";
        EXPECT_EQ(g->y2Color, 205);
        // Whatever machine the plotter came from, it is written again in Intel form, down to the
        // last byte.
        EXPECT_EQ(Write(g, std::string(c.what) + ".mok"), intel);
        __ForgetObject(block_->plotters[1]);
    }
}

TEST_F(PlotRecords, OldModelsHaveAutomaticTicksAndDamageFails) {
    const Bytes intel = Write(plot_, "out.mok");
    // The same bytes read as version 2500 lose the stored 7 X ticks, because the version decides
    // whether those counts are used.
    gReadVersionNum = 2500;
    CGrafData* g = Read(intel, kMachineIntel);
    EXPECT_EQ(g->xTicks, 0);
    EXPECT_EQ(g->y2Ticks, 3) << "only X and Y1";
    __ForgetObject(block_->plotters[1]);
    // Back to the current version, so that the failure below comes from the damaged tag alone.
    gReadVersionNum = 2805;
    Bytes damaged = intel;
    damaged[kHead + kImage] = 'X';   // the 'PLTR' tag
    Store(damaged, "bad.mok");
    CKorvanFile* f = OpenFile("bad.mok", false, kMachineIntel);
    ReadRecordTag(f);
    CGrafData* bad = new CGrafData;
    bad->IGrafData(nullptr, block_, 1);
    int32_t message = 0;
    EXPECT_EQ(testsupport::FailureOf([&] { bad->ReadKorvanDataFile(nullptr, f, nullptr); }, &message), 1);
    EXPECT_EQ(message, kMsgRecordDamaged);
    // This plotter was never put in a slot, so the test must dispose of it itself, and of the file
    // left open by the failure.
    bad->Dispose();
    f->Dispose();
}

// Names whose length bytes pass their 40-byte fields are cut to the field, and a static
// array's room read from the file goes no further than the block's data.
TEST_F(PlotRecords, StoredLengthsAreKeptToWhatTheRecordsHold) {
    Bytes b = Write(plot_, "out.mok");
    // A 40-byte field holds the length byte and up to 39 characters, so 200, 255 and 250 are all
    // cut to 39.
    b[kHead + 88] = 200;                        // the title
    b[kHead + 208] = 255;                       // the Y2 axis name
    // The first signal starts after the image chunk and the next chunk's head, at 8 + 408 + 8 =
    // 424.
    const size_t signal0 = kHead + kImage + kHead;
    b[signal0] = 250;                           // the first signal's name
    b[signal0 + 138] = 0;                       // an array among the block's statics,
    const int32_t offset = 0, capacity = 0x7FFFFF00;
    std::memcpy(&b[signal0 + 140], &offset, 4);
    std::memcpy(&b[signal0 + 94], &capacity, 4);  // claiming almost 2 GB of room
    CGrafData* g = Read(b, kMachineIntel);
    EXPECT_EQ(g->title[0], 39);
    EXPECT_EQ(g->y2Name[0], 39);
    EXPECT_EQ(g->Signal(0)->name[0], 39);
    Handle context = block_->DataHandle(0);
    // Without a data handle there is no room at all, and the limits below become 0.
    const int32_t held = context != nullptr ? GetHandleSize(context) : 0;
    EXPECT_LE(g->Room(0), held / 8);
    EXPECT_LE(g->howBig(0), held);
    // A point far past the room answers NaN; trusting the stored capacity would put it well within
    // range.
    EXPECT_TRUE(std::isnan(g->GetPt(0, 1000000)));
    __ForgetObject(block_->plotters[1]);
}

}  // namespace

namespace {

// The clipboard and duplicated blocks carry plotters as the same chunks, in memory.
TEST_F(PlotRecords, CopiedAndPastedBlocksKeepTheirPlotters) {
    InstallPlotterStore();
    const Bytes written = Write(plot_, "out.mok");
    // The scrap starts empty, so gScrapOffset afterwards is the number of bytes put in.
    gScrapHandle = NewHandle(0);
    gScrapOffset = 0;
    EXPECT_TRUE(ThePlotterStore().PutPlotterInScrap(plot_));
    // Copied out before the handle is released, since the paste below still needs the bytes.
    const Bytes scrap(*gScrapHandle, *gScrapHandle + gScrapOffset);
    __ForgetHandle(gScrapHandle);
    EXPECT_EQ(scrap, written) << "the same chunks as in a model file";

    CObject* pasted = ThePlotterStore().PlotterFromRecords(block_, 2, scrap.data(), static_cast<int32_t>(scrap.size()));
    ASSERT_TRUE(member(pasted, CGrafData));
    block_->plotters[2] = pasted;
    EXPECT_EQ(Write(static_cast<CGrafData*>(pasted), "pasted.mok"), written);

    auto* copy = static_cast<CBlock*>(block_->Copy());
    ASSERT_TRUE(member(copy->plotters[0], CGrafData));
    auto* g = static_cast<CGrafData*>(copy->plotters[0]);
    // The copied plot must point to the new block, not to the one it was copied from.
    EXPECT_EQ(g->itsBlock, copy);
    EXPECT_EQ(g->signalCount, 2);
    EXPECT_NE(g->pictures[3], plot_->pictures[3]) << "a picture of its own";
    EXPECT_EQ(Write(g, "copy.mok"), written);
    copy->itsWorkSht = nullptr;
    copy->Dispose();
    // The store is shared by the whole program, so it is taken out again for the tests that
    // follow.
    SetPlotterStore(nullptr);
}

}  // namespace
