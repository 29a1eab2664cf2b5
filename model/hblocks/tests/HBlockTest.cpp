// Hierarchical blocks: the connector value shared across the boundary, messages reaching
// every level, and a nested model saved, read and saved again byte for byte.
#include "model/hblocks/CHBlock.h"
#include "model/hblocks/tests/HBlockTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "blockcall/BlockMessages.h"
#include "framework/core/CKorvanArray.h"
#include "model/blocks/BlockCallState.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/WorksheetView.h"
#include "toolbox/memory/Memory.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "model/libraries/OpenLibraries.h"
#include "model/worksheet/RecordFile.h"
#include "model/libraries/tests/LibraryTestSupport.h"
#include "shell/ScrapItems.h"
#include "toolbox/dialogs/AlertLog.h"
#include "model/files/ModelFile.h"
#include "model/run/SimOrder.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "testsupport/Failures.h"
#include "testsupport/TempPath.h"

namespace blocktest_hb {

// A hierarchical block of type `holder` on `outer` whose contents hold a connector text for
// its one connector, wired to connector 0 of a `gain` block and to the connector of the
// next of `deeper` more levels inside, so one value runs through every level.
CHBlock* Nest(CVocab* holder, CVocab* gainType, CWorkSht* outer, Point where, int deeper, CBlock** innermost,
              uint8_t con) {
    CHBlock* h = new CHBlock;
    CWorkSht* inner = new CWorkSht;
    inner->IWorkSht(outer->modelDoc, nullptr, outer->valueStore, outer->nodeTrack, outer->globalBlocks);
    h->IHBlock(static_cast<CVocab*>(holder->Copy()), outer, where, inner);
    inner->parentBlock = h;
    h->PutInBlockLists(false);
    CConTextBlock* text = new CConTextBlock;
    Rect frame = {10, 10, 30, 110};
    text->ITextBlock(&frame, inner);
    text->parentCon = con;
    text->PutInBlockLists(false);
    CBlock* gain = new CBlock;
    gain->IBlock(gainType, inner, Point{50, 150});
    gain->PutInBlockLists(false);
    h->MakeConTextList();
    NetRec2 w = {kPlainConnection, text, gain, 0, 0, 0};
    EXPECT_NE(inner->MakeCon(&w, false), 0);
    *innermost = gain;
    if (deeper > 0) {
        CHBlock* nested = Nest(holder, gainType, inner, Point{100, 300}, deeper - 1, innermost);
        NetRec2 down = {kPlainConnection, text, nested, 0, 0, 0};
        EXPECT_NE(inner->MakeCon(&down, false), 0);
    }
    ChangedSimOrder(inner, outer, 0);
    return h;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace blocktest_hb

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

    CHBlock* Nest(CWorkSht* outer, Point where, int deeper, CBlock** innermost, uint8_t con = 1) {
        return blocktest_hb::Nest(Type("Holder"), Type("Gain"), outer, where, deeper, innermost, con);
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

// A net inside a hierarchical block is marked as the model's nets are, and set again with
// every other value where all take one: its slot is in the top level's store.
TEST_F(HBlockTest, ANetInsideTakesTheValuesTheModelsNetsTake) {
    CBlock* gain = nullptr;
    CHBlock* h = Nest(ws_, Point{40, 200}, 0, &gain);
    CBlock* after = new CBlock;
    after->IBlock(Type("Gain"), h->Inner(), Point{50, 250});
    after->PutInBlockLists(false);
    NetRec2 w = {kPlainConnection, gain, after, 1, 0, 0};   // an output to an input, inside
    ASSERT_NE(h->Inner()->MakeCon(&w, false), 0);
    CBlock* lone = Place("Gain", Point{40, 400});
    const auto value = [&](CBlock* b, uint8_t con) {
        CNetList* net = b->GetNetList(con);
        return *ws_->ValueSlot(net != nullptr ? net->GetNodeStorageIndex() : b->GetNode(con));
    };
    struct Case {
        double value, connected, inside, alone;
    };
    const Case cases[] = {{0.0, 1.0, 1.0, 0.0}, {0.0, 0.0, 0.0, 0.0}, {2.0, 2.0, 2.0, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " and " << c.connected);
        SetNodeValues(ws_, true, c.value, true, c.connected);
        EXPECT_EQ(value(after, 0), c.inside);
        EXPECT_EQ(value(lone, 0), c.alone);
    }
}

// The top level's order numbers the whole model in the order a run calls it: each
// hierarchical block's contents right after the block, the numbers going on after them.
TEST_F(HBlockTest, TheModelIsNumberedInRunOrderThroughEveryLevel) {
    CBlock* first = Place("Gain", Point{40, 10});
    CBlock* inner = nullptr;
    CHBlock* h = Nest(ws_, Point{40, 200}, 1, &inner);
    CBlock* last = Place("Gain", Point{40, 400});
    // Inside h: its gain (left at 150), then the nested block (300) and the gain in that.
    CBlock* gain = nullptr;
    CWorkShtObj* nested = nullptr;
    for (int32_t i = 0; i < h->Inner()->objects->GetNumItems(); ++i) {
        auto* o = static_cast<CWorkShtObj*>(h->Inner()->objects->Slot(i));
        if (member(o, CHBlock)) nested = o;
        else if (member(o, CBlock)) gain = static_cast<CBlock*>(o);
    }
    ASSERT_NE(gain, nullptr);
    ASSERT_NE(nested, nullptr);
    ASSERT_LT(gain->modWhere.left, nested->modWhere.left);
    struct Case {
        const char* how;
        CWorkSht* changed;
        int16_t setting;
    };
    const Case cases[] = {
        {"the top level, left to right", ws_, kOrderLeftToRight},
        {"the top level, by flow", ws_, kOrderFlow},
        {"a worksheet inside", h->Inner(), kOrderLeftToRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        for (CWorkShtObj* o : std::initializer_list<CWorkShtObj*>{first, h, gain, nested, inner, last}) o->simIndex = 0;
        ASSERT_FALSE(ChangedSimOrder(c.changed, ws_, c.setting));
        EXPECT_EQ(first->simIndex, 1);
        EXPECT_EQ(h->simIndex, 2);
        EXPECT_EQ(gain->simIndex, 3);
        EXPECT_EQ(nested->simIndex, 4);
        EXPECT_EQ(inner->simIndex, 5);
        EXPECT_EQ(last->simIndex, 6);
    }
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

// What HBLOCKOPEN finds when it reaches a block inside.
struct OpenSeen {
    int messages = 0;
    Boolean inAbort = false, autoScroll = false, showMessages = false;
};
OpenSeen gOpenSeen;
Boolean gOpenAnswer = false;

class ProbeBlock : public CBlock {
public:
    int16_t LoadMod(int16_t) override { return 0; }   // no code to load
    void UnloadMod(Boolean) override {}
    Boolean CallMod(int16_t message, Boolean, Boolean) override {
        if (message != HBLOCKOPEN) return false;
        ++gOpenSeen.messages;
        gOpenSeen.inAbort = gInAbort;
        gOpenSeen.autoScroll = gAutoScrollToBlock;
        gOpenSeen.showMessages = gShowBlockMessages;
        return gOpenAnswer;
    }
};

// A window or dialog document, standing for itself.
class StandIn : public CObject {
public:
    StandIn() = default;
};

// The window of the contents; a pane that prints or not.
int gWindowsOpen = 0;
struct PrintingView : WorksheetView {
    Boolean IsPrinting(CWorkShtPane*) override { return printing; }
    Boolean printing = false;
};

class HBlockOpening : public HBlockTest {
protected:
    void SetUp() override {
        HBlockTest::SetUp();
        saved_ = gHBlockWindows;
        gWindowsOpen = 0;
        gHBlockWindows.open = [](CHBlock*) -> CObject* { ++gWindowsOpen; return new StandIn; };
        gHBlockWindows.close = [](CObject* window) { --gWindowsOpen; window->Dispose(); };
        gHBlockWindows.select = [](CObject*) {};
        SetWorksheetView(view_);
        ws_->pane = reinterpret_cast<CWorkShtPane*>(&view_);   // only compared, never used
    }
    void TearDown() override {
        ws_->pane = nullptr;
        ResetWorksheetView();
        gHBlockWindows = saved_;
        HBlockTest::TearDown();
    }
    // A hierarchical block on the worksheet with one probe block inside.
    CHBlock* Holder(ProbeBlock** probe) {
        CHBlock* h = new CHBlock;
        CWorkSht* inner = new CWorkSht;
        inner->IWorkSht(ws_->modelDoc, nullptr, ws_->valueStore, ws_->nodeTrack, ws_->globalBlocks);
        h->IHBlock(static_cast<CVocab*>(Type("Holder")->Copy()), ws_, Point{40, 200}, inner);
        inner->parentBlock = h;
        h->PutInBlockLists(false);
        *probe = new ProbeBlock;
        (*probe)->IBlock(Type("Gain"), inner, Point{50, 150});
        (*probe)->PutInBlockLists(false);
        ChangedSimOrder(inner, ws_, 0);
        return h;
    }
    HBlockWindows saved_;
    PrintingView view_;
};

// Opening the contents tells the blocks inside, with the abort alert off, no scrolling to
// each block and, when only the steps show messages, no message display; the flags come
// back after. A model that prints opens the window without telling anyone, and a block
// that answers closes it again.
TEST_F(HBlockOpening, DoubleClickSendsOpenOnlyWhenNotPrintingUnderTheOpeningFlags) {
    struct Case {
        const char* what;
        bool printing, simulateMessagesOnly, answer;
        int messages;
        bool showMessagesInside, windowStays;
    };
    const Case cases[] = {
        {"plain", false, false, false, 1, true, true},
        {"messages only in the steps", false, true, false, 1, false, true},
        {"a block answers", false, false, true, 1, true, false},
        {"printing", true, false, false, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeBlock* probe = nullptr;
        CHBlock* h = Holder(&probe);
        gOpenSeen = {};
        gOpenAnswer = c.answer;
        view_.printing = c.printing;
        const Boolean savedSimulateMsgs = gShowSimulateMsgs;
        gShowSimulateMsgs = c.simulateMessagesOnly;
        gInAbort = false;
        gAutoScrollToBlock = true;
        gShowBlockMessages = true;
        gWindowsOpen = 0;
        h->DoubleClick(Point{0, 0}, 0, 0, false);
        EXPECT_EQ(gOpenSeen.messages, c.messages);
        if (c.messages > 0) {
            EXPECT_TRUE(gOpenSeen.inAbort);
            EXPECT_FALSE(gOpenSeen.autoScroll);
            EXPECT_EQ(gOpenSeen.showMessages, c.showMessagesInside);
        }
        EXPECT_EQ(gWindowsOpen, c.windowStays ? 1 : 0);
        EXPECT_EQ(h->itsWindow != nullptr, c.windowStays);
        EXPECT_FALSE(gInAbort) << "put back";
        EXPECT_TRUE(gAutoScrollToBlock) << "put back";
        EXPECT_TRUE(gShowBlockMessages) << "put back";
        // A second double click only brings the open window forward.
        gOpenSeen = {};
        if (c.windowStays) {
            h->DoubleClick(Point{0, 0}, 0, 0, false);
            EXPECT_EQ(gOpenSeen.messages, 0);
            EXPECT_EQ(gWindowsOpen, 1);
        }
        gShowSimulateMsgs = savedSimulateMsgs;
        h->RemoveFromBlockLists();
        h->Dispose();
        EXPECT_EQ(gWindowsOpen, 0) << "the window goes with the block";
    }
    gOpenAnswer = false;
}

// Deleting a hierarchical block closes what is open of it: the dialogs of the blocks
// inside, its own window and dialog.
TEST_F(HBlockOpening, DeletingTheBlockClosesTheDialogsOfTheBlocksInside) {
    ws_->pane = nullptr;   // nothing to refresh
    ProbeBlock* probe = nullptr;
    CHBlock* h = Holder(&probe);
    h->DoubleClick(Point{0, 0}, 0, 0, false);
    ASSERT_EQ(gWindowsOpen, 1);
    probe->openDoc = new StandIn;   // the inner block's dialog
    h->openDoc = new StandIn;       // the block's own dialog
    h->ClearCmd();
    EXPECT_EQ(probe->openDoc, nullptr) << "the inner block's dialog is closed";
    EXPECT_EQ(h->openDoc, nullptr);
    EXPECT_EQ(h->itsWindow, nullptr);
    EXPECT_EQ(gWindowsOpen, 0);
    h->Dispose();
}

// The size of a hierarchical block counts its contents and its private type.
TEST_F(HBlockOpening, SizeCountsTheContentsAndThePrivateType) {
    ProbeBlock* probe = nullptr;
    CHBlock* h = Holder(&probe);
    const int32_t alone = h->CBlock::GetSize(false);
    int32_t typeBytes = 132;
    for (Handle r : h->itsVocab->res)
        if (r != nullptr) typeBytes += GetHandleSize(r);
    const int32_t inside = h->Inner()->GetSize(false);
    EXPECT_GE(inside, probe->GetSize(false));
    EXPECT_EQ(h->GetSize(false), alone + inside + typeBytes);
}

// A model whose block types come from a library file the model reader opens again.
class HBlockFileTest : public blocktest_hb::HBlockFileFixture {};

// Saving stores every block's connection state as its wires stand, also inside a
// hierarchical block, whatever the last run order left; the reader gives it back.
TEST_F(HBlockFileTest, SavingStoresEveryBlocksConnectionState) {
    auto place = [&](Point where) {
        CBlock* b = new CBlock;
        b->IBlock(gain_, ws_, where);
        b->PutInBlockLists(false);
        return b;
    };
    auto connect = [&](CWorkShtObj* a, int conA, CWorkShtObj* b, int conB) {
        NetRec2 w = {kPlainConnection, a, b, static_cast<uint8_t>(conA), static_cast<uint8_t>(conB), 0};
        return ws_->MakeCon(&w, false);
    };
    CBlock* lone = place(Point{10, 10});
    CBlock* source = place(Point{10, 100});
    CBlock* middle = place(Point{10, 200});
    CBlock* sink = place(Point{10, 300});
    ASSERT_NE(connect(source, 1, middle, 0), 0);
    ASSERT_NE(connect(middle, 1, sink, 0), 0);
    CBlock* inner = nullptr;
    blocktest_hb::Nest(holder_, gain_, ws_, Point{200, 10}, 0, &inner);
    for (CWorkShtObj* o : {static_cast<CWorkShtObj*>(lone), static_cast<CWorkShtObj*>(source),
                           static_cast<CWorkShtObj*>(middle), static_cast<CWorkShtObj*>(sink),
                           static_cast<CWorkShtObj*>(inner)})
        o->conState = 0;   // stale
    const std::string path = folder_ + "/states.mok";
    ModelDocument doc;
    WriteModelFile(path, ws_, doc);
    ModelDocument readDoc;
    CWorkSht* read = nullptr;
    ASSERT_EQ(testsupport::FailureOf([&] { read = ReadModelFile(path, &readDoc); }), 0);
    ASSERT_NE(read, nullptr);
    // The reader keeps the order of the objects: the four blocks come first.
    std::vector<CWorkShtObj*> blocks;
    for (int32_t i = 1; i <= read->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(read->objects->NthItem(i));
            o != nullptr && member(o, CBlock) && !member(o, CHBlock))
            blocks.push_back(o);
    ASSERT_EQ(blocks.size(), 4u);
    struct Case { const char* what; int state; };
    const Case cases[] = {
        {"nothing connected", 1},
        {"only its output", 2},
        {"input and output", 4},
        {"only its input", 3},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(blocks[i]->conState, cases[i].state);
    }
    // Inside: its only wire leads to the connector text, which is not a block.
    CHBlock* holder = nullptr;
    for (int32_t i = 1; i <= read->objects->GetNumItems(); ++i)
        if (auto* o = read->objects->NthItem(i); o != nullptr && member(o, CHBlock)) holder = static_cast<CHBlock*>(o);
    ASSERT_NE(holder, nullptr);
    int checked = 0;
    for (int32_t i = 1; i <= holder->Inner()->objects->GetNumItems(); ++i)
        if (auto* o = static_cast<CWorkShtObj*>(holder->Inner()->objects->NthItem(i)); o != nullptr && member(o, CBlock)) {
            EXPECT_EQ(o->conState, 1);
            ++checked;
        }
    EXPECT_EQ(checked, 1);
    read->Dispose();
}

TEST_F(HBlockFileTest, AThreeDeepModelIsReadAndWrittenAgainByteForByte) {
    CBlock* source = new CBlock;
    source->IBlock(gain_, ws_, Point{40, 10});
    source->PutInBlockLists(false);
    CBlock* gain = nullptr;
    CHBlock* h = blocktest_hb::Nest(holder_, gain_, ws_, Point{40, 200}, 2, &gain);
    NetRec2 wire = {kPlainConnection, source, h, 1, 0, 0};
    ASSERT_NE(ws_->MakeCon(&wire, false), 0);
    ChangedSimOrder(ws_, ws_, 0);
    // The model built here has no block numbers yet: the file the program writes from it
    // once read is the one that must come back unchanged.
    const std::string first = folder_ + "/first.mok", second = folder_ + "/second.mok",
                      third = folder_ + "/third.mok";
    ModelDocument doc;
    WriteModelFile(first, ws_, doc);
    ModelDocument firstDoc, readDoc;
    CWorkSht* once = nullptr;
    ASSERT_EQ(testsupport::FailureOf([&] { once = ReadModelFile(first, &firstDoc); }), 0);
    ASSERT_NE(once, nullptr);
    WriteModelFile(second, once, firstDoc);
    once->Dispose();
    CWorkSht* read = nullptr;
    ASSERT_EQ(testsupport::FailureOf([&] { read = ReadModelFile(second, &readDoc); }), 0);
    ASSERT_NE(read, nullptr);
    WriteModelFile(third, read, readDoc);
    const std::vector<uint8_t> a = blocktest_hb::FileBytes(second), b = blocktest_hb::FileBytes(third);
    // The first offset where the two differ says where to look.
    EXPECT_EQ(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin(), long(a.size()));
    EXPECT_EQ(b.size(), a.size());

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

TEST_F(HBlockFileTest, ABlockReadWithNoOuterWireStillJoinsItsConnectorInside) {
    CBlock* gain = nullptr;
    blocktest_hb::Nest(holder_, gain_, ws_, Point{40, 200}, 0, &gain);
    const std::string path = folder_ + "/unwired.mok";
    ModelDocument doc, readDoc;
    WriteModelFile(path, ws_, doc);
    CWorkSht* read = nullptr;
    ASSERT_EQ(testsupport::FailureOf([&] { read = ReadModelFile(path, &readDoc); }), 0);
    ASSERT_NE(read, nullptr);
    CHBlock* h = nullptr;
    for (int32_t i = 1; i <= read->objects->GetNumItems(); ++i)
        if (member(read->objects->NthItem(i), CHBlock)) h = static_cast<CHBlock*>(read->objects->NthItem(i));
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->GetNetList(0), nullptr);
    ASSERT_NE(h->ConTextOf(0), nullptr);
    EXPECT_EQ(h->ConTextOf(0)->GetNetList(0)->GetNodeStorageIndex(), h->GetNetList(0)->GetNodeStorageIndex());
    read->Dispose();
}

// The selection copied to the private scrap; the tag in front of the section is skipped
// when it is pasted.
std::vector<uint8_t> CopySelection(CWorkSht* ws) {
    Handle scrap = NewHandle(0);
    gScrapHandle = scrap;
    gScrapOffset = 0;
    ws->CopyCmd(true, true);
    std::vector<uint8_t> bytes(*scrap, *scrap + gScrapOffset);
    gScrapHandle = nullptr;
    DisposeHandle(scrap);
    return bytes;
}
int16_t PasteInto(CWorkSht* ws, const std::vector<uint8_t>& section) {
    Handle scrap = NewHandle(int32_t(section.size()));
    std::memcpy(*scrap, section.data(), section.size());
    gScrapHandle = scrap;
    gScrapOffset = 4;
    gReadVersionNum = 2805;
    Point at = {300, 300};
    Rect bounds;
    int16_t failure = testsupport::FailureOf([&] { ws->PasteCmd(&at, &bounds, false); });
    gScrapHandle = nullptr;
    DisposeHandle(scrap);
    return failure;
}
std::vector<CHBlock*> HBlocksOn(CWorkSht* ws) {
    std::vector<CHBlock*> found;
    for (int32_t i = 1; i <= ws->objects->GetNumItems(); ++i)
        if (member(ws->objects->NthItem(i), CHBlock)) found.push_back(static_cast<CHBlock*>(ws->objects->NthItem(i)));
    return found;
}

TEST_F(HBlockFileTest, AThreeDeepBlockIsCopiedAndPastedWithItsWholeContents) {
    CBlock* gain = nullptr;
    CHBlock* h = blocktest_hb::Nest(holder_, gain_, ws_, Point{40, 200}, 2, &gain);
    h->selected = 1;
    const std::vector<uint8_t> section = CopySelection(ws_);

    CWorkSht* other = new CWorkSht;
    other->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(PasteInto(other, section), 0);
    std::vector<CHBlock*> pasted = HBlocksOn(other);
    ASSERT_EQ(pasted.size(), 1u);
    CHBlock* level = pasted[0];
    const int32_t slot = level->GetNetList(0)->GetNodeStorageIndex();
    for (int depth = 0; depth < 3; ++depth) {
        ASSERT_NE(level->Inner(), nullptr) << "level " << depth;
        EXPECT_EQ(level->Inner()->objects->GetNumItems(), depth < 2 ? 3 : 2) << "level " << depth;
        ASSERT_NE(level->ConTextOf(0), nullptr) << "level " << depth;
        EXPECT_EQ(level->ConTextOf(0)->GetNetList(0)->GetNodeStorageIndex(), slot) << "level " << depth;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(level->itsVocab->vocabName) + 1, level->itsVocab->vocabName[0]),
                  "Holder");
        std::vector<CHBlock*> next = HBlocksOn(level->Inner());
        if (next.empty()) break;
        level = next[0];
    }
    // Copying the pasted block again gives the same section.
    pasted[0]->selected = 1;
    EXPECT_EQ(CopySelection(other).size(), section.size());
    other->Dispose();
}

TEST_F(HBlockFileTest, ALibraryBlockPastedInsideABlockOfItsOwnTypeIsRefusedAndThePasteGoesOn) {
    CBlock* gain = nullptr;
    CHBlock* h = blocktest_hb::Nest(holder_, gain_, ws_, Point{40, 200}, 0, &gain);
    h->libraryFlag = 1;
    h->libIndex = 0;
    CBlock* loose = new CBlock;
    loose->IBlock(gain_, ws_, Point{10, 10});
    loose->PutInBlockLists(false);
    h->selected = loose->selected = 1;
    const std::vector<uint8_t> section = CopySelection(ws_);

    CLibrary* table[30] = {library_};
    gLibLink = table;
    const size_t alerts = dialogs::AlertLog().size();
    const int32_t before = h->Inner()->objects->GetNumItems();
    EXPECT_EQ(PasteInto(h->Inner(), section), 0);
    gLibLink = nullptr;
    EXPECT_EQ(dialogs::AlertLog().size(), alerts + 1);
    EXPECT_TRUE(HBlocksOn(h->Inner()).empty());
    EXPECT_EQ(h->Inner()->objects->GetNumItems(), before + 1);   // the loose block only
}

}  // namespace
