// Hierarchical blocks: the connector value shared across the boundary, messages reaching
// every level, and a nested model saved, read and saved again byte for byte.
#include "model/hblocks/CHBlock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "framework/core/CKorvanArray.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "model/files/ModelFile.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "testsupport/Failures.h"
#include "testsupport/TempPath.h"

namespace {

using namespace blocktest;

class HBlockTest : public BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        AddType({.name = "Gain", .cons = {{0, 15}, {1, 15}}, .icon = {0, 0, 20, 20}});
        AddType({.name = "Holder", .cons = {{0, 15}}, .icon = {0, 0, 30, 30}});
        Read();
        InstallHBlocks();
    }

    // A hierarchical block on `outer` whose contents hold a connector text for its one
    // connector, wired to connector 0 of a Gain block, and `deeper` more levels inside.
    CHBlock* Nest(CWorkSht* outer, Point where, int deeper, CBlock** innermost, uint8_t con = 1) {
        CHBlock* h = new CHBlock;
        CWorkSht* inner = new CWorkSht;
        inner->IWorkSht(outer->modelDoc, nullptr, outer->valueStore, outer->nodeTrack, outer->globalBlocks);
        h->IHBlock(static_cast<CVocab*>(Type("Holder")->Copy()), outer, where, inner);
        inner->parentBlock = h;
        h->PutInBlockLists(false);
        CConTextBlock* text = new CConTextBlock;
        Rect frame = {10, 10, 30, 110};
        text->ITextBlock(&frame, inner);
        text->parentCon = con;
        text->PutInBlockLists(false);
        CBlock* gain = new CBlock;
        gain->IBlock(Type("Gain"), inner, Point{50, 150});
        gain->PutInBlockLists(false);
        h->MakeConTextList();
        NetRec2 w = {kPlainConnection, text, gain, 0, 0, 0};
        EXPECT_NE(inner->MakeCon(&w, false), 0);
        *innermost = gain;
        if (deeper > 0)
            Nest(inner, Point{100, 300}, deeper - 1, innermost);
        ChangedSimOrder(inner, outer, 0);
        return h;
    }
    static std::vector<uint8_t> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(HBlockTest, AnOuterWireAndTheConnectorTextInsideShareOneValueSlot) {
    CBlock* source = Place("Gain", Point{40, 10});
    CBlock* gain = nullptr;
    CHBlock* h = Nest(ws_, Point{40, 200}, 0, &gain);
    ASSERT_NE(Connect(source, 1, h, 0), 0);
    CNetList* outer = h->GetNetList(0);
    CNetList* inner = gain->GetNetList(0);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(outer, inner);
    EXPECT_EQ(inner->GetNodeStorageIndex(), outer->GetNodeStorageIndex());
    // The source is the output: the inside net takes the outer net's direction.
    EXPECT_EQ(inner->GetNodeInOut(), outer->GetNodeInOut());
    EXPECT_EQ(h->objKind, kObjHBlock);
}

TEST_F(HBlockTest, AConnectorWithoutATextInsideStaysOnItsOwnSide) {
    CBlock* source = Place("Gain", Point{40, 10});
    CBlock* gain = nullptr;
    CHBlock* h = Nest(ws_, Point{40, 200}, 0, &gain, 0);
    EXPECT_EQ(h->ConTextOf(0), nullptr);
    ASSERT_NE(Connect(source, 1, h, 0), 0);
    EXPECT_NE(gain->GetNetList(0)->GetNodeStorageIndex(), h->GetNetList(0)->GetNodeStorageIndex());
}

TEST_F(HBlockTest, ReportAndTraceReachEveryLevel) {
    CBlock* gain = nullptr;
    CHBlock* h = Nest(ws_, Point{40, 200}, 2, &gain);
    EXPECT_FALSE(h->GetReportOn());
    h->SetReportOn(true);
    EXPECT_TRUE(gain->GetReportOn());
    EXPECT_TRUE(h->GetReportOn());
    EXPECT_TRUE(h->DoOwnBlock(gain));
    EXPECT_FALSE(h->DoOwnBlock(Place("Gain")));
}

TEST_F(HBlockTest, DISABLED_AThreeDeepModelIsReadAndWrittenAgainByteForByte) {
    CBlock* source = Place("Gain", Point{40, 10});
    CBlock* gain = nullptr;
    CHBlock* h = Nest(ws_, Point{40, 200}, 2, &gain);
    ASSERT_NE(Connect(source, 1, h, 0), 0);
    ChangedSimOrder(ws_, ws_, 0);
    testsupport::TempFolder folder("hblock");
    const std::string first = folder.Path() + "/first.mok", second = folder.Path() + "/second.mok";
    ModelDocument doc;
    WriteModelFile(first, ws_, doc);
    ModelDocument readDoc;
    CWorkSht* read = nullptr;
    ASSERT_EQ(testsupport::FailureOf([&] { read = ReadModelFile(first, &readDoc); }), 0);
    ASSERT_NE(read, nullptr);
    WriteModelFile(second, read, readDoc);
    EXPECT_EQ(Bytes(second), Bytes(first));

    // Three levels down the Gain block still shares the value of the outer wire.
    CHBlock* level = nullptr;
    for (int32_t i = 1; i <= read->objects->GetNumItems(); ++i)
        if (member(read->objects->NthItem(i), CHBlock)) level = static_cast<CHBlock*>(read->objects->NthItem(i));
    ASSERT_NE(level, nullptr);
    int32_t slot = level->GetNetList(0)->GetNodeStorageIndex();
    for (int depth = 0; depth < 3; ++depth) {
        ASSERT_NE(level->Inner(), nullptr);
        EXPECT_EQ(level->Inner()->parentBlock, level);
        CWorkShtObj* text = level->ConTextOf(0);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetNetList(0)->GetNodeStorageIndex(), slot) << "level " << depth;
        CHBlock* next = nullptr;
        for (int32_t i = 1; i <= level->Inner()->objects->GetNumItems(); ++i)
            if (member(level->Inner()->objects->NthItem(i), CHBlock))
                next = static_cast<CHBlock*>(level->Inner()->objects->NthItem(i));
        if (next == nullptr) break;
        level = next;
    }
    read->Dispose();
}

TEST_F(HBlockTest, AMissingContentsTagFailsTheRead) {
    CBlock* gain = nullptr;
    Nest(ws_, Point{40, 200}, 0, &gain);
    testsupport::TempFolder folder("hblock");
    const std::string path = folder.Path() + "/model.mok";
    ModelDocument doc;
    WriteModelFile(path, ws_, doc);
    std::vector<uint8_t> bytes = Bytes(path);
    // The first 'WKST' after the 'VOCB' chunk marks the contents.
    auto vocb = std::search(bytes.begin(), bytes.end(), std::begin("BCOV"), std::end("BCOV") - 1);
    ASSERT_NE(vocb, bytes.end());
    auto wkst = std::search(vocb, bytes.end(), std::begin("TSKW"), std::end("TSKW") - 1);
    ASSERT_NE(wkst, bytes.end());
    *wkst = 'X';
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ModelDocument readDoc;
    CWorkSht* read = nullptr;
    EXPECT_NE(testsupport::FailureOf([&] { read = ReadModelFile(path, &readDoc); }), 0);
    EXPECT_EQ(read, nullptr);
}

}  // namespace
