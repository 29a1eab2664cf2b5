// model/worksheet/tests/WorksheetTest.cpp
#include <gtest/gtest.h>

#include <vector>

#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/tests/WorksheetTestSupport.h"

namespace {

using namespace modeltest;

using Slots = WorksheetTest;

int32_t Last(CWorkSht* ws) {
    int32_t v;
    std::memcpy(&v, *ws->nodeTrack + kNodeTrackLast, 4);
    return v;
}
void SetLast(CWorkSht* ws, int32_t v) { std::memcpy(*ws->nodeTrack + kNodeTrackLast, &v, 4); }

TEST_F(Slots, HandedOutInOrderFromOne) {
    EXPECT_EQ(ws_->GetNewStorageNode(), -1);
    EXPECT_EQ(ws_->GetNewStorageNode(), -2);
    EXPECT_EQ(ws_->GetNewStorageNode(), -3);
    EXPECT_EQ(GetHandleSize(ws_->nodeTrack), 10010);
    EXPECT_EQ(ws_->ValueCapacity(), 10000);
}

TEST_F(Slots, ReleasesLowerTheSearchStart) {
    for (int i = 1; i <= 600; ++i) ws_->GetNewStorageNode();
    SetLast(ws_, 100);
    ws_->ReleaseStorageNode(5);
    EXPECT_EQ(Last(ws_), 4);
    EXPECT_EQ(ws_->GetNewStorageNode(), -5);
    SetLast(ws_, 100);
    ws_->ReleaseStorageNode(-500);   // the sign is ignored
    EXPECT_EQ(Last(ws_), 100);
    EXPECT_EQ(ws_->GetNewStorageNode(), -500);   // found again when the search passes it
    ws_->ReleaseStorageNode(0);
    EXPECT_EQ(Last(ws_), 500);
}

TEST_F(Slots, GrowthKeepsTheStoreInPlaceAndRelinksBlocks) {
    TestBlock* block = Block({{0, 15}});   // takes slot 1
    double* before = ws_->ValueSlot(1);
    block->RelinkAllNodes();
    block->relinks = 0;
    for (int i = 2; i <= 9999; ++i) ASSERT_EQ(ws_->GetNewStorageNode(), -i);
    *ws_->ValueSlot(1) = 2.5;
    EXPECT_EQ(ws_->GetNewStorageNode(), -10000);
    EXPECT_EQ(ws_->ValueCapacity(), 20000);
    EXPECT_EQ(GetHandleSize(ws_->nodeTrack), 20010);
    EXPECT_EQ(block->relinks, 1);
    EXPECT_EQ(ws_->ValueSlot(1), before);      // block code's addresses stay good
    EXPECT_EQ(block->pointer[0], before);
    EXPECT_EQ(*before, 2.5);
    EXPECT_EQ(*ws_->ValueSlot(10000), 0.0);
    EXPECT_EQ(ws_->GetNewStorageNode(), -10001);
}

// A long mix of takes and releases, the inner worksheet's among them: every slot handed
// out is the one the in-use map's own rule names (the first free slot above the last
// field, the first new one after a growth), and the map doubles when it is full.
TEST_F(Slots, FoundAsTheMapsSearchFindsThem) {
    CWorkSht* inner = new CWorkSht;
    inner->IWorkSht(nullptr, nullptr, ws_->valueStore, ws_->nodeTrack, ws_->globalBlocks);
    std::vector<uint8_t> taken(10000, 0);
    taken[0] = 1;
    int32_t last = 0;
    std::vector<int32_t> held;
    uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (int op = 0; op < 60000; ++op) {
        SCOPED_TRACE(testing::Message() << "operation " << op);
        if (held.empty() || next() % 3 != 0) {
            int32_t expected = last + 1;
            while (expected < static_cast<int32_t>(taken.size()) && taken[expected] != 0) ++expected;
            if (expected >= static_cast<int32_t>(taken.size())) {
                expected = static_cast<int32_t>(taken.size());
                taken.resize(taken.size() * 2, 0);
            }
            taken[expected] = 1;
            last = expected;
            CWorkSht* asker = next() % 2 != 0 ? inner : ws_;
            ASSERT_EQ(asker->GetNewStorageNode(), -expected);
            held.push_back(expected);
        } else {
            const size_t at = next() % held.size();
            const int32_t slot = held[at];
            held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
            taken[slot] = 0;
            if (slot <= last) last = slot - 1;
            ws_->ReleaseStorageNode(slot);
        }
        ASSERT_EQ(Last(ws_), last);
        ASSERT_EQ(ws_->ValueCapacity(), static_cast<int32_t>(taken.size()));
    }
    EXPECT_EQ(ws_->ValueCapacity(), 40000);   // grown twice, doubling
    inner->Dispose();
}

TEST_F(Slots, InnerWorksheetSharesTheTopLevelsStores) {
    CWorkSht* inner = new CWorkSht;
    inner->IWorkSht(nullptr, nullptr, ws_->valueStore, ws_->nodeTrack, ws_->globalBlocks);
    EXPECT_EQ(ws_->GetNewStorageNode(), -1);
    EXPECT_EQ(inner->GetNewStorageNode(), -2);
    EXPECT_EQ(ws_->GetNewStorageNode(), -3);
    inner->Dispose();
    EXPECT_EQ(ws_->GetNewStorageNode(), -4);   // slot 2 stays taken
    EXPECT_NE(ws_->valueStore, nullptr);
}

using BlockLists = WorksheetTest;

TEST_F(BlockLists, EntriesAndIndexStrings) {
    TestBlock* blocks[4];
    for (TestBlock*& b : blocks) b = Block({});
    EXPECT_EQ(blocks[3]->globalIndex, 4);
    EXPECT_EQ(blocks[3]->objIndex, 4);
    Str255 text;
    blocks[3]->GetIndexString(text);
    EXPECT_EQ(ToString(text), "[3]");

    // An inner worksheet: its objects are in the model's global array too.
    CWorkSht* inner = new CWorkSht;
    inner->IWorkSht(nullptr, nullptr, ws_->valueStore, ws_->nodeTrack, ws_->globalBlocks);
    inner->parentBlock = reinterpret_cast<CHBlock*>(blocks[0]);
    blocks[3]->RemoveFromBlockLists();
    TestBlock* first = new TestBlock;
    first->ITestBlock(inner, {0, 0, 10, 10}, {}, "inner1");
    TestBlock* second = new TestBlock;
    second->ITestBlock(inner, {0, 0, 10, 10}, {}, "inner2");
    EXPECT_EQ(first->globalIndex, 4);   // the slot blocks[3] left
    EXPECT_EQ(second->globalIndex, 5);
    blocks[3]->PutInBlockLists(true);   // its global slot was taken meanwhile
    EXPECT_EQ(blocks[3]->objIndex, 4);
    EXPECT_EQ(blocks[3]->globalIndex, 6);
    EXPECT_EQ(blocks[3]->oldGlobalIndex, 4);

    // Remove and restore with the keep flag while both slots are still empty.
    second->RemoveFromBlockLists();
    EXPECT_EQ(ws_->globalBlocks->NthItem(5), nullptr);
    second->PutInBlockLists(true);
    EXPECT_EQ(second->globalIndex, 5);
    EXPECT_EQ(second->objIndex, 2);
    EXPECT_EQ(ws_->globalBlocks->NthItem(5), second);
    second->globalIndex = 4;   // so that it reads as the fourth entry
    second->GetIndexString(text);
    EXPECT_EQ(ToString(text), "[3][1]");
    second->globalIndex = 5;
    inner->Dispose();
}

TEST_F(BlockLists, SelectionCountFollowsTheFlags) {
    TestBlock* a = Block({});
    TestBlock* b = Block({});
    a->SelectWkObj(false, false);
    a->SelectWkObj(false, false);
    EXPECT_EQ(ws_->selectionCount, 1);
    b->UnselectWkObj(false);
    EXPECT_EQ(ws_->selectionCount, 1);
    ws_->selectionCount = 0;   // reset by a worksheet-wide command
    a->UnselectWkObj(false);
    EXPECT_EQ(ws_->selectionCount, 0);
    EXPECT_EQ(a->selected, 0);

    b->invisible = 1;
    b->SelectWkObj(false, false);
    EXPECT_EQ(b->selected, 0);
    b->SelectAndScrollTo(false, false);
    EXPECT_EQ(b->selected, 0);
    b->SelectWkObj(false, true);
    EXPECT_EQ(b->selected, 1);
    a->SelectWkObj(false, false);
    b->SelectAndScrollTo(false, true);   // unselects everything else first
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(ws_->selectionCount, 1);
}

TEST_F(BlockLists, ObjectsReadOffTheSheetAreMovedIn) {
    gShownOffSheetError = false;
    TestBlock* a = Block({}, {-50, -80, -10, -20});
    TestBlock* b = Block({}, {10, -80, 30, -20});
    CDotBlock* dot = new CDotBlock;
    dot->IDotBlock(ws_, Point{-40, -40});
    a->ReadKorvanDataFile(ws_, nullptr, nullptr);
    b->ReadKorvanDataFile(ws_, nullptr, nullptr);
    dot->CWorkShtObj::ReadKorvanDataFile(ws_, nullptr, nullptr);   // the step its record reader ends with
    EXPECT_EQ(a->modWhere.top, 0);
    EXPECT_EQ(a->modWhere.left, 0);
    EXPECT_EQ(a->modWhere.bottom, 40);
    EXPECT_EQ(a->modWhere.right, 60);
    EXPECT_EQ(b->modWhere.top, 0);
    EXPECT_EQ(b->modWhere.bottom, 20);
    EXPECT_EQ(dot->modWhere.left, 0);
    ASSERT_EQ(AlertTexts().size(), 1u);   // once per model read
    EXPECT_EQ(AlertTexts()[0], "moved into view");
    dot->Dispose();
}

TEST_F(BlockLists, CopyHasNoWindowAndInitialState) {
    TestBlock* a = Block({});
    EXPECT_EQ(a->simIndex, kNoSimIndex);
    EXPECT_EQ(a->showLabel, 1);
    EXPECT_EQ(a->objVersion, 2805);
    EXPECT_EQ(a->createdStamp, a->modifiedStamp);
    EXPECT_GT(a->createdStamp, 3000000000u);   // after 1999 on the 1904 clock
    a->itsWindow = reinterpret_cast<CObject*>(a);   // only its value matters here
    CWorkShtObj* copy = static_cast<CWorkShtObj*>(a->CWorkShtObj::Copy());
    a->itsWindow = nullptr;
    EXPECT_EQ(copy->itsWindow, nullptr);
    EXPECT_EQ(copy->modWhere.right, 40);
    copy->itsWorkSht = nullptr;   // not entered in any list
    copy->Dispose();
}

TEST_F(BlockLists, ModelWideOperations) {
    TestBlock* open = Block({});
    TestBlock* closed = Block({});
    open->itsWindow = reinterpret_cast<CObject*>(open);
    ws_->ChangedRunSetup();
    open->itsWindow = nullptr;
    ASSERT_EQ(open->messageCount, 1);
    EXPECT_EQ(open->messages[0], 1);
    EXPECT_EQ(closed->messageCount, 0);
}

// The integrity check says the model is sound while every wire joins objects of the
// worksheet, and damaged once a wire's end is an object the worksheet no longer holds.
TEST_F(BlockLists, IntegrityCheckFindsAWireToAnObjectNoLongerOnTheWorksheet) {
    TestBlock* a = Block({{1, 15}}, {0, 0, 40, 40}, "a");
    TestBlock* b = Block({{0, 15}}, {100, 200, 140, 240}, "b");
    ASSERT_EQ(Connect(a, 0, b, 0), 1);
    ws_->CheckModelIntegrity();
    ASSERT_EQ(AlertTexts().size(), 1u);
    EXPECT_EQ(AlertTexts()[0], "sound model");
    const int32_t slot = ws_->objects->FindIndex(b);
    ws_->objects->RemoveAtIndex(slot);
    ws_->CheckModelIntegrity();
    ASSERT_EQ(AlertTexts().size(), 2u);
    EXPECT_EQ(AlertTexts()[1], "damaged model");
    ws_->objects->PutInArrayIndex(b, slot);
}

}  // namespace

namespace {

using namespace modeltest;

// Everything a worksheet made goes with it: objects, nets, stores.
TEST(WorksheetLifetime, DisposeLeavesNothingBehind) {
    ProgramTexts texts;
    size_t before = arena::BytesInUse();
    CWorkSht* ws = new CWorkSht;
    ws->IWorkSht(nullptr, nullptr, nullptr, nullptr, nullptr);
    TestBlock* a = new TestBlock;
    a->ITestBlock(ws, {0, 0, 40, 40}, {{1, 15}}, "a");
    TestBlock* b = new TestBlock;
    b->ITestBlock(ws, {100, 200, 140, 240}, {{0, 15}, {0, 15}}, "b");
    NetRec2 w = {kPlainConnection, a, b, 0, 1, 0};
    CDotBlock* d1 = nullptr;
    CDotBlock* d2 = nullptr;
    ASSERT_EQ(ws->MakeRightAngleCon(&w, false, &d1, &d2), 1);
    NetRec2 direct = {kPlainConnection, a, b, 0, 0, 0};
    ASSERT_EQ(ws->MakeCon(&direct, false), 1);
    ASSERT_EQ(ws->CutWire(&direct), 1);
    ws->SelectWire(&w);
    ws->Dispose();
    EXPECT_EQ(arena::BytesInUse(), before);
}

}  // namespace
