// model/blocks/tests/WorkShtClipboardTest.cpp
// Copy, paste and clear of worksheet objects through the private scrap, and the block's
// in-memory duplicate.
#include <gtest/gtest.h>

#include "framework/core/CArray.h"
#include "model/blocks/SenseStuff.h"
#include "model/blocks/tests/ImageTestSupport.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/ScrapReader.h"
#include "toolbox/memory/Arena.h"

namespace {

using namespace imagetest;

class Clipboard : public ImageFixture {
protected:
    void TearDown() override {
        __ForgetHandle(scrap_);
        ImageFixture::TearDown();
    }
    // The selection (or everything) copied as the clipboard's section.
    std::vector<uint8_t> Copy(CWorkSht* ws, bool selectedOnly) {
        __ForgetHandle(scrap_);
        scrap_ = NewHandle(0);
        gScrapHandle = scrap_;
        gScrapOffset = 0;
        ws->CopyCmd(selectedOnly, true);
        EXPECT_EQ(gCopiedWires, nullptr);   // a copy to the clipboard leaves none behind
        SetHandleSize(scrap_, gScrapOffset);
        gScrapHandle = nullptr;
        return std::vector<uint8_t>(*scrap_, *scrap_ + GetHandleSize(scrap_));
    }
    // Pastes `section` (after its 'WKST' tag) into `ws`.
    void Paste(CWorkSht* ws, const std::vector<uint8_t>& section, Point* at, Rect* bounds) {
        __ForgetHandle(scrap_);
        scrap_ = NewHandle(static_cast<int32_t>(section.size()));
        std::memcpy(*scrap_, section.data(), section.size());
        gScrapHandle = scrap_;
        gScrapOffset = 4;
        gReadVersionNum = 2805;
        ws->PasteCmd(at, bounds, false);
        gScrapHandle = nullptr;
    }
    static std::vector<int32_t> Tags(const std::vector<uint8_t>& b) {
        // Walks the items this test's sections hold: tags with lengths, bare tags, and
        // the block's untagged image.
        std::vector<int32_t> tags;
        size_t at = 0;
        auto word = [&](size_t p) { int32_t v; std::memcpy(&v, b.data() + p, 4); return v; };
        while (at + 4 <= b.size()) {
            int32_t tag = word(at);
            tags.push_back(tag);
            at += 4;
            if (tag == 'WKST' || tag == 'ENDW') continue;
            if (tag == 'BLOK') {   // image, then the table and data chunks follow as items
                at += 4 + static_cast<size_t>(word(at));
                continue;
            }
            at += 4 + static_cast<size_t>(word(at));
        }
        return tags;
    }
    CTextBlock* PlaceText(const char* words) {
        CTextBlock* t = new CTextBlock;
        Rect frame = {200, 10, 220, 90};
        t->ITextBlock(&frame, ws_);
        t->text = NewHandle(static_cast<int32_t>(std::strlen(words)));
        std::memcpy(*t->text, words, std::strlen(words));
        t->style = NewHandleClear(2);
        t->PutInBlockLists(false);
        return t;
    }

    Handle scrap_ = nullptr;
};

TEST_F(Clipboard, CopyingTheSelectionKeepsOnlyWiresBetweenSelectedObjects) {
    BuildSample();
    a_->SelectWkObj(false, false);
    dot_->SelectWkObj(false, false);
    std::vector<uint8_t> section = Copy(ws_, true);
    const std::vector<int32_t> want = {'WKST', 'WKDA', 'WIRE', 'BLOK', 'BLKD', 'BLKD', 'BLKD', 'DOTB', 'ENDW'};
    EXPECT_EQ(Tags(section), want);

    // Pasted twice at two points: two independent copies, selected, at new indexes.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "paste " << round);
        Point at = {static_cast<int16_t>(300 + 100 * round), 50};
        Rect bounds;
        Paste(ws_, section, &at, &bounds);
        ASSERT_EQ(ws_->objects->GetNumItems(), 3 + 2 * round);
        CBlock* block = static_cast<CBlock*>(At(ws_, 2 + 2 * round));
        CDotBlock* dot = static_cast<CDotBlock*>(At(ws_, 3 + 2 * round));
        ASSERT_TRUE(member(block, CBlock));
        ASSERT_TRUE(member(dot, CDotBlock));
        EXPECT_TRUE(block->selected && dot->selected);
        EXPECT_TRUE(a_->selected && dot_->selected);   // the earlier selection stays
        EXPECT_EQ(Bytes0(block), Bytes0(a_));
        EXPECT_NE(block->DataHandle(0), a_->DataHandle(0));
        // Wired to each other only.
        ASSERT_NE(block->GetNetList(1), nullptr);
        EXPECT_EQ(block->GetNetList(1), dot->GetNetList(0));
        EXPECT_EQ(dot->GetNetList(0)->GetNumItems(), 1);
        EXPECT_EQ(dot->wireCount, 1);
        // The union of the frames (the block's at (20, 10)) lands on the paste point.
        EXPECT_EQ(block->modWhere.left, 50);
        EXPECT_EQ(block->modWhere.top, at.v);
        Rect frames = block->modWhere;
        UnionRect(&frames, &dot->modWhere, &frames);
        EXPECT_EQ(bounds.left, frames.left - 55);
        EXPECT_EQ(bounds.top, frames.top - 25);
        EXPECT_EQ(bounds.right, frames.right + 55);
        EXPECT_EQ(bounds.bottom, frames.bottom + 25);
    }
    EXPECT_EQ(b_->GetNetList(0)->GetNumItems(), 2);   // the original net is untouched
}

TEST_F(Clipboard, TextObjectsTravelWithTheirTextAndConnectorTextsOnlyInPlace) {
    CTextBlock* text = PlaceText("Hello there");
    CConTextBlock* conText = new CConTextBlock;
    Rect frame = {300, 10, 320, 90};
    conText->ITextBlock(&frame, ws_);
    conText->parentCon = 3;
    conText->PutInBlockLists(false);
    std::vector<uint8_t> section = Copy(ws_, false);

    CWorkSht* atPoint = NewWorkSht();
    Point at = {10, 10};
    Paste(atPoint, section, &at, nullptr);
    ASSERT_EQ(atPoint->objects->GetNumItems(), 1);   // the connector text is dropped
    CTextBlock* pasted = static_cast<CTextBlock*>(At(atPoint, 1));
    ASSERT_TRUE(member(pasted, CTextBlock));
    EXPECT_EQ(std::string(*pasted->text, *pasted->text + GetHandleSize(pasted->text)), "Hello there");
    EXPECT_EQ(GetHandleSize(pasted->style), 2);
    EXPECT_NE(pasted->text, text->text);

    CWorkSht* inPlace = NewWorkSht();
    Paste(inPlace, section, nullptr, nullptr);
    ASSERT_EQ(inPlace->objects->GetNumItems(), 2);
    CConTextBlock* kept = static_cast<CConTextBlock*>(At(inPlace, 2));
    ASSERT_TRUE(member(kept, CConTextBlock));
    EXPECT_EQ(kept->parentCon, 3);
    EXPECT_FALSE(kept->selected);   // a paste without a point selects nothing
}

TEST_F(Clipboard, EquationCodeOfAnotherMachinePastesAsAMissingArray) {
    BuildSample();
    // Compiled equation code of a 68K Macintosh: its marker word, then LINK A6 ... MOVE.L A2.
    Handle code = NewHandleClear(24);
    const uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0x7F, 0x4E, 0x56, 0, 0, 0x2F, 0x0A};
    std::memcpy(*code, bytes, sizeof bytes);
    DisposeHandle(a_->DataHandle(1));
    parm::Put32(*a_->dataHandles, 4, static_cast<int32_t>(arena::AddressOf(code)));
    CWorkSht* ws = NewWorkSht();
    Paste(ws, Copy(ws_, false), nullptr, nullptr);
    CBlock* pasted = static_cast<CBlock*>(At(ws, 1));
    EXPECT_EQ(pasted->DataHandle(1), nullptr);
    EXPECT_NE(static_cast<CBlock*>(At(ws, 2))->DataHandle(1), nullptr);   // the other block's reals
}

TEST_F(Clipboard, CopyingNothingSelectedWritesAnEmptySection) {
    BuildSample();
    const std::vector<int32_t> want = {'WKST', 'WKDA', 'ENDW'};
    EXPECT_EQ(Tags(Copy(ws_, true)), want);
}

TEST_F(Clipboard, DamagedClipboardDataFailsAndEntersNothing) {
    BuildSample();
    std::vector<uint8_t> whole = Copy(ws_, false);
    struct Case { const char* what; size_t keep; int32_t patchAt; int32_t patch; };
    const Case cases[] = {
        {"cut after the display record", 4 + 28, -1, 0},
        {"cut inside the block image", 4 + 28 + 24 + 8 + 100, -1, 0},
        {"cut before the end tag", whole.size() - 4, -1, 0},
        {"an unknown record", whole.size(), 4, 'ABCD'},
        {"a display record past the end", whole.size(), 8, 0x7FFFFFF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<long>(c.keep));
        if (c.patchAt >= 0) std::memcpy(bytes.data() + c.patchAt, &c.patch, 4);
        CWorkSht* ws = NewWorkSht();
        int32_t message = 0;
        int16_t error = FailureOf([&] { Paste(ws, bytes, nullptr, nullptr); }, &message);
        gScrapHandle = nullptr;
        EXPECT_EQ(error, kSilentCancel);
        EXPECT_EQ(message, kScrapDamagedMessage);
        EXPECT_EQ(ws->objects->GetNumItems(), 0);
        EXPECT_EQ(ws->nets->GetNumItems(), 0);
    }
}

TEST_F(Clipboard, ClearingTheSelectionCutsItsWiresAndLeavesTheRest) {
    BuildSample();
    b_->SelectWkObj(false, false);
    ws_->ClearCmd(true);
    EXPECT_EQ(ws_->objects->NthItem(2), nullptr);
    EXPECT_EQ(ws_->selectionCount, 0);
    EXPECT_EQ(dot_->wireCount, 1);
    EXPECT_EQ(a_->GetNetList(1), dot_->GetNetList(0));
    ws_->ClearCmd(false);
    EXPECT_EQ(ws_->objects->NthItem(1), nullptr);
    EXPECT_EQ(ws_->objects->NthItem(3), nullptr);
}

TEST_F(Clipboard, ADuplicateBlockOwnsCopiesOfItsDataAndSharesItsWidths) {
    BuildSample();
    CArray* sense = new CArray;
    sense->IArray(kSenseStuffSize);
    uint8_t record[kSenseStuffSize] = {7};
    sense->InsertAtIndex(record, 1);
    a_->sensitivity = sense;
    a_->columnWidths = NewHandleClear(44);
    KeptRecordsOf(a_->keptRecords)->Append(kKeptDraws, "DRAW", 4);
    CBlock* copy = static_cast<CBlock*>(a_->Copy());
    ASSERT_NE(copy->keptRecords, nullptr);
    Handle keptCopy = static_cast<CKeptRecords*>(copy->keptRecords)->parts[kKeptDraws];
    EXPECT_NE(keptCopy, static_cast<CKeptRecords*>(a_->keptRecords)->parts[kKeptDraws]);
    EXPECT_EQ(BytesOf(keptCopy), BytesOf(static_cast<CKeptRecords*>(a_->keptRecords)->parts[kKeptDraws]));
    EXPECT_NE(copy->DataHandle(0), a_->DataHandle(0));
    EXPECT_EQ(Bytes0(copy), Bytes0(a_));
    EXPECT_EQ(BytesOf(copy->DataHandle(1)), BytesOf(a_->DataHandle(1)));
    EXPECT_NE(copy->DataHandle(1), a_->DataHandle(1));
    EXPECT_EQ(parm::Get32(*copy->DataHandle(0), kData0Block),
              static_cast<int32_t>(arena::AddressOf(copy)));
    ASSERT_NE(copy->sensitivity, nullptr);
    EXPECT_NE(copy->sensitivity, a_->sensitivity);
    EXPECT_EQ(static_cast<CArray*>(copy->sensitivity)->GetNumItems(), 1);
    EXPECT_EQ(copy->columnWidths, a_->columnWidths);
    EXPECT_LT(copy->GetNode(0), 0);   // a storage node of its own
    EXPECT_NE(copy->GetNode(0), a_->GetNode(0));
    EXPECT_EQ(copy->GetSize(false), static_cast<int32_t>(copy->objectSize) +
                                        GetHandleSize(copy->DataHandle(0)) + GetHandleSize(copy->DataHandle(1)));
    copy->columnWidths = nullptr;   // shared with the original
    copy->RemoveFromBlockLists();
    copy->Dispose();
}

TEST_F(Clipboard, SensitivityAndWidthsTravelWithTheBlock) {
    BuildSample();
    CArray* sense = new CArray;
    sense->IArray(kSenseStuffSize);
    uint8_t record[kSenseStuffSize] = {};
    record[0] = 1;
    record[300] = 9;
    sense->InsertAtIndex(record, 1);
    a_->sensitivity = sense;
    a_->columnWidths = NewHandleClear(46);
    (*a_->columnWidths)[32] = 2;
    a_->SelectWkObj(false, false);
    std::vector<uint8_t> section = Copy(ws_, true);
    CWorkSht* ws = NewWorkSht();
    Point at = {0, 0};
    Paste(ws, section, &at, nullptr);
    CBlock* b = static_cast<CBlock*>(At(ws, 1));
    ASSERT_NE(b->sensitivity, nullptr);
    uint8_t got[kSenseStuffSize];
    static_cast<CArray*>(b->sensitivity)->GetArrayItem(got, 1);
    EXPECT_EQ(std::memcmp(got, record, kSenseStuffSize), 0);
    ASSERT_NE(b->columnWidths, nullptr);
    EXPECT_EQ(BytesOf(b->columnWidths), BytesOf(a_->columnWidths));
}

}  // namespace
