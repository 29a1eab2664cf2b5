// model/blocks/tests/WorkShtClipboardTest.cpp
// Copy, paste and clear of worksheet objects through the private scrap, and the block's
// in-memory duplicate.
#include <gtest/gtest.h>

#include "framework/core/CArray.h"
#include "model/blocks/SenseStuff.h"
#include "model/blocks/tests/ImageTestSupport.h"
#include "model/globalarrays/GlobalArrayScrap.h"
#include "model/globalarrays/KvDB.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/ObjectImage.h"
#include "shell/ScrapReader.h"
#include "toolbox/memory/Arena.h"

namespace {

using namespace imagetest;

// scrap_ owns the handle, and gScrapHandle merely lends it to the commands under test. Copy and
// Paste both drop the handle of the call before, which is why Copy returns its bytes as a vector:
// they outlast the next call.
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
        // Cuts the handle to the bytes written, as gScrapOffset counts them, so that the section
        // ends right after its last tag.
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
        // The section begins with the 4 bytes of 'WKST', which PasteCmd expects to have been read
        // already.
        gScrapOffset = 4;
        gReadVersionNum = 2805;
        ws->PasteCmd(at, bounds, false);
        gScrapHandle = nullptr;
    }
    // Expects a whole section, as Copy returns it. After 'WKST' at 0, the walk finds 'WKDA' at 4
    // and its length at 8; with a length of 20 the next tag is read at 12 + 20 = 32.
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
            // These two have no length after them, so the next tag follows at once.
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
        // The style begins with its count of runs, so two zero bytes make a style without runs.
        t->style = NewHandleClear(2);
        t->PutInBlockLists(false);
        return t;
    }

    // The offset of the first item tagged `tag`, and of the second.
    static int32_t FirstTag(const std::vector<uint8_t>& b, int32_t tag) {
        // Tries each byte position instead of walking the items, so it needs no valid lengths, but
        // it would also stop at the same four bytes inside an item's data. Answers -1 when the tag
        // is not there.
        for (size_t at = 0; at + 4 <= b.size(); ++at)
            if (std::memcmp(b.data() + at, &tag, 4) == 0) return static_cast<int32_t>(at);
        return -1;
    }
    // Searches again behind the first tag and adds the part skipped: a first tag at 100 and a hit
    // at 16 in the rest give 104 + 16 = 120. Both tags must be present, since a -1 is not passed
    // on.
    static int32_t NextTag(const std::vector<uint8_t>& b, int32_t tag) {
        int32_t first = FirstTag(b, tag);
        std::vector<uint8_t> rest(b.begin() + first + 4, b.end());
        return first + 4 + FirstTag(rest, tag);
    }

    Handle scrap_ = nullptr;
};

TEST_F(Clipboard, CopyingTheSelectionKeepsOnlyWiresBetweenSelectedObjects) {
    BuildSample();
    a_->SelectWkObj(false, false);
    dot_->SelectWkObj(false, false);
    std::vector<uint8_t> section = Copy(ws_, true);
    // b_ is not selected and so has no 'BLOK' here. The first 'BLKD' after the block's image is
    // its table of data handles, and the others are the data handles themselves.
    const std::vector<int32_t> want = {'WKST', 'WKDA', 'WIRE', 'BLOK', 'BLKD', 'BLKD', 'BLKD', 'DOTB', 'ENDW'};
    EXPECT_EQ(Tags(section), want);

    // Pasted twice at two points: two independent copies, selected, at new indexes.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "paste " << round);
        // A Point gives the vertical place first, so the two pastes land at 400 and 500 down and
        // both at 50 across.
        Point at = {static_cast<int16_t>(300 + 100 * round), 50};
        Rect bounds;
        Paste(ws_, section, &at, &bounds);
        // The sample has three objects and each paste adds two, so the counts are 5 and 7. The
        // pasted block and dot stand at 4 and 5, then at 6 and 7.
        ASSERT_EQ(ws_->objects->GetNumItems(), 3 + 2 * round);
        CBlock* block = static_cast<CBlock*>(At(ws_, 2 + 2 * round));
        CDotBlock* dot = static_cast<CDotBlock*>(At(ws_, 3 + 2 * round));
        ASSERT_TRUE(member(block, CBlock));
        ASSERT_TRUE(member(dot, CDotBlock));
        EXPECT_TRUE(block->selected && dot->selected);
        EXPECT_TRUE(a_->selected && dot_->selected);   // the earlier selection stays
        EXPECT_EQ(Bytes0(block), Bytes0(a_));
        // Equal bytes alone would also fit a block that shares the original's handle; the handles
        // must differ for the copies to be independent.
        EXPECT_NE(block->DataHandle(0), a_->DataHandle(0));
        // Wired to each other only.
        ASSERT_NE(block->GetNetList(1), nullptr);
        // Both ends must hold the very same net list, and its single wire shows that nothing from
        // the original net came along.
        EXPECT_EQ(block->GetNetList(1), dot->GetNetList(0));
        EXPECT_EQ(dot->GetNetList(0)->GetNumItems(), 1);
        EXPECT_EQ(dot->wireCount, 1);
        // The union of the frames (the block's at (20, 10), with its label below it)
        // lands on the paste point.
        EXPECT_EQ(block->modWhere.left, 50);
        EXPECT_EQ(block->modWhere.top, at.v);
        Rect frames;
        block->GetModWhere(&frames, true, true);
        EXPECT_EQ(frames.bottom, block->modWhere.bottom + 17);
        UnionRect(&frames, &dot->modWhere, &frames);
        // The bounds handed back are the union of both frames, label included, widened by 55 at
        // the left and right and by 25 at the top and bottom.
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
    // A value to recognise after the paste: it has to come through unchanged where the connector
    // text is kept.
    conText->parentCon = 3;
    conText->PutInBlockLists(false);
    // Everything is copied, so neither text has to be selected first.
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
    // Without a point the objects are pasted in place, and then the connector text is kept along
    // with the ordinary one.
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
    // The old handle is disposed while the table still leads to it; the next line overwrites that
    // entry.
    DisposeHandle(a_->DataHandle(1));
    // The table's entries are 4 bytes long, so data handle 1 is at byte 4. An entry holds the
    // handle's address in the arena as a 32-bit number and not a native pointer.
    parm::Put32(*a_->dataHandles, 4, static_cast<int32_t>(arena::AddressOf(code)));
    CWorkSht* ws = NewWorkSht();
    // The argument is evaluated first, so the copy from ws_ is finished before Paste puts its own
    // handle into scrap_.
    Paste(ws, Copy(ws_, false), nullptr, nullptr);
    CBlock* pasted = static_cast<CBlock*>(At(ws, 1));
    EXPECT_EQ(pasted->DataHandle(1), nullptr);
    EXPECT_NE(static_cast<CBlock*>(At(ws, 2))->DataHandle(1), nullptr);   // the other block's reals
}

TEST_F(Clipboard, CopyingNothingSelectedWritesAnEmptySection) {
    BuildSample();
    // The display record and the end tag are written even when there is no object between them.
    const std::vector<int32_t> want = {'WKST', 'WKDA', 'ENDW'};
    EXPECT_EQ(Tags(Copy(ws_, true)), want);
}

TEST_F(Clipboard, DamagedClipboardDataFailsAndEntersNothing) {
    BuildSample();
    std::vector<uint8_t> whole = Copy(ws_, false);
    // `keep` is the number of bytes left of the whole section. `patchAt` is where a 4-byte value
    // is written over them, with -1 for a case that is merely cut.
    struct Case { const char* what; size_t keep; int32_t patchAt; int32_t patch; };
    // The 4 is the 'WKST' tag, and the 28 is the 'WKDA' tag, its length and 20 bytes of data. So a
    // patch at 4 replaces the tag of the display record and one at 8 its length.
    const Case cases[] = {
        {"cut after the display record", 4 + 28, -1, 0},
        {"cut inside the block image", 4 + 28 + 24 + 8 + 100, -1, 0},
        {"cut before the end tag", whole.size() - 4, -1, 0},
        {"an unknown record", whole.size(), 4, 'ABCD'},
        {"a display record past the end", whole.size(), 8, 0x7FFFFFF0},
        {"a wrong tag where the block's table is expected", whole.size(), FirstTag(whole, 'BLKD'), 'XXXX'},
        {"a wrong tag where a data handle is expected", whole.size(), NextTag(whole, 'BLKD'), 'XXXX'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + static_cast<long>(c.keep));
        if (c.patchAt >= 0) std::memcpy(bytes.data() + c.patchAt, &c.patch, 4);
        // A fresh worksheet for each case, so that the zero counts below show that the failed
        // paste left neither objects nor nets behind.
        CWorkSht* ws = NewWorkSht();
        int32_t message = 0;
        int16_t error = FailureOf([&] { Paste(ws, bytes, nullptr, nullptr); }, &message);
        // A paste that fails does not reach the line in Paste that clears this, and the global
        // must not go on pointing at a handle that the next call disposes.
        gScrapHandle = nullptr;
        EXPECT_EQ(error, kSilentCancel);
        EXPECT_EQ(message, kScrapDamagedMessage);
        EXPECT_EQ(ws->objects->GetNumItems(), 0);
        EXPECT_EQ(ws->nets->GetNumItems(), 0);
    }
}

// The active model's database for the paste tests.
KvDB* gModelDB = nullptr;
// Gives the address of the pointer and not the database, so the source stays usable while SetUp
// makes a database and TearDown drops it.
KvDB** ModelDB() { return &gModelDB; }

// Global arrays on the clipboard: a section with a '*DBS' record and its '*DBA' records,
// as a copy writes them.
class GlobalArrayPaste : public Clipboard {
protected:
    // The earlier source is kept in old_ for TearDown to put back. The undo flag is cleared so
    // that a test can see the paste set it.
    void SetUp() override {
        Clipboard::SetUp();
        old_ = SetActiveModelDatabaseSource(ModelDB);
        gModelDB = NewKvDB(0);
        gGAPasteUndoable = false;
    }
    void TearDown() override {
        DisposeKvDB(gModelDB);
        gModelDB = nullptr;
        SetActiveModelDatabaseSource(old_);
        Clipboard::TearDown();
    }
    // Appends the number in this machine's byte order, which is also how the tags are compared and
    // patched in these tests.
    static void Put32(std::vector<uint8_t>& b, int32_t v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        b.insert(b.end(), p, p + 4);
    }
    // A model array in the next slot, with `rows` rows of reals counting up from `first`.
    static void AddModelArray(const char* name, int32_t rows, double first) {
        // KvDBFreeSlot gets the address of the database pointer and so may change it; the
        // reference into the table is therefore taken after the call.
        const int32_t index = KvDBFreeSlot(&gModelDB);
        KvDBArray& a = gModelDB->table[index];
        a.name[0] = static_cast<unsigned char>(std::strlen(name));
        std::memcpy(a.name + 1, name, a.name[0]);
        a.type = kGAReal;
        a.columns = 1;
        a.rows = rows;
        a.inUse = 1;
        // One column of 8-byte reals, so 8 bytes a row. Three rows from 10.0 hold 10, 11 and 12.
        a.storage = NewHandle(8 * rows);
        for (int32_t r = 0; r < rows; ++r) reinterpret_cast<double*>(*a.storage)[r] = first + r;
    }
    struct Pasted { const char* name; int32_t type, rows, columns; uint8_t inUse, nonSaving, initMode; };
    // 'WKDA', then '*DBS' with the descriptors (cells 0.5, 1.5, ... for arrays in use
    // with rows), then 'ENDW'.
    static std::vector<uint8_t> Section(const std::vector<Pasted>& arrays) {
        std::vector<uint8_t> b;
        Put32(b, 'WKST');
        Put32(b, 'WKDA');
        Put32(b, 20);
        b.resize(b.size() + 20, 0);
        Put32(b, '*DBS');
        // The 28 bytes are the count of arrays, 4 bytes, and 24 zero bytes.
        Put32(b, 28);
        Put32(b, static_cast<int32_t>(arrays.size()));
        b.resize(b.size() + 24, 0);
        for (const Pasted& p : arrays) {
            Put32(b, '*DBA');
            // The 56 bytes are type, rows and columns (12), four flag bytes, 12 zero bytes, the
            // initial value (8), the name (16) and a last number (4). The cells follow after them
            // and are not counted in this length.
            Put32(b, 56);
            Put32(b, p.type);
            Put32(b, p.rows);
            Put32(b, p.columns);
            b.insert(b.end(), {p.inUse, p.nonSaving, p.initMode, 1});   // keep-across-runs 1
            b.resize(b.size() + 12, 0);
            // This 7.0 and the keep-across-runs flag of 1 differ from what a new array has, so a
            // test can tell whether a paste takes them over.
            const double init = 7.0;
            const auto* ip = reinterpret_cast<const uint8_t*>(&init);
            b.insert(b.end(), ip, ip + 8);
            // One length byte and room for 15 characters, so the names given to Section must not
            // be longer than that.
            uint8_t name[16] = {0};
            name[0] = static_cast<uint8_t>(std::strlen(p.name));
            std::memcpy(name + 1, p.name, name[0]);
            b.insert(b.end(), name, name + 16);
            Put32(b, 1);
            if (p.inUse && p.rows > 0)
                for (int32_t k = 0; k < p.rows * p.columns; ++k) {
                    const double v = k + 0.5;
                    const auto* vp = reinterpret_cast<const uint8_t*>(&v);
                    b.insert(b.end(), vp, vp + 8);
                }
        }
        Put32(b, 'ENDW');
        return b;
    }
    ActiveModelDatabaseSource old_ = nullptr;
};

TEST_F(GlobalArrayPaste, APastedArrayReplacesTheModelsArrayOfItsNameAtTheLowestFreeIndex) {
    AddModelArray("Old", 1, 0.0);     // slot 0, freed below
    AddModelArray("Flow", 3, 10.0);   // slot 1
    AddModelArray("Keep", 2, 20.0);   // slot 2
    // Frees slot 0 while slots 1 and 2 stay in use, which makes 0 the lowest free index for the
    // pasted array.
    KvDBDisposeArray(gModelDB->table[0]);
    CWorkSht* ws = NewWorkSht();
    // "FLOW" matches the model's "Flow" although the case differs. The new array goes into slot 0
    // and the old one in slot 1 is disposed, so the array changes its index; "gone" is marked as
    // not in use and is skipped.
    Paste(ws, Section({{"FLOW", kGAReal, 2, 2, 1, 1, 3}, {"gone", kGAReal, 4, 1, 0, 0, 0}}), nullptr, nullptr);
    EXPECT_TRUE(gGAPasteUndoable);
    ASSERT_EQ(gModelDB->count, 3) << "a slot not in use brings nothing";
    const KvDBArray& pasted = gModelDB->table[0];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pasted.name + 1), pasted.name[0]), "FLOW");
    EXPECT_EQ(pasted.inUse, 1);
    EXPECT_EQ(pasted.type, kGAReal);
    EXPECT_EQ(pasted.rows, 2);
    EXPECT_EQ(pasted.columns, 2);
    EXPECT_EQ(pasted.nonSaving, 1);
    EXPECT_EQ(pasted.initMode, 3);
    EXPECT_EQ(pasted.keepAcrossRuns, 0) << "as a new array has it";
    EXPECT_EQ(pasted.initValue, 0.0);
    ASSERT_NE(pasted.storage, nullptr);
    // Two rows by two columns of 8-byte reals make 32 bytes, holding 0.5, 1.5, 2.5 and 3.5 in the
    // order they were written.
    ASSERT_EQ(GetHandleSize(pasted.storage), 32);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(reinterpret_cast<const double*>(*pasted.storage)[k], k + 0.5);
    EXPECT_EQ(gModelDB->table[1].inUse, 0) << "the model's array of that name is disposed";
    EXPECT_EQ(gModelDB->table[1].storage, nullptr);
    EXPECT_EQ(gModelDB->table[2].inUse, 1);
    // "Keep" starts at 20.0, so its second row is still 21.0: an array whose name is not pasted is
    // left alone.
    EXPECT_EQ(reinterpret_cast<const double*>(*gModelDB->table[2].storage)[1], 21.0);
    // Looking up the name now leads to the new slot.
    EXPECT_EQ(findIt(gModelDB, pasted.name), 0);
}

TEST_F(GlobalArrayPaste, DamagedArrayRecordsFailTheWholePasteAndLeaveTheModelAlone) {
    AddModelArray("Flow", 3, 10.0);
    const std::vector<uint8_t> good = Section({{"Flow", kGAReal, 2, 1, 1, 0, 0}});
    // 'WKST' and the display record take 32 bytes, so '*DBS' is at 32. Its tag, length and 28
    // bytes take 36 more, which puts the '*DBA' tag at 68.
    const size_t dbs = 4 + 28, dba = dbs + 36;
    // `at` is where `value` is written over the good section, with 0 for no change; `keep` is the
    // number of bytes left.
    struct Case { const char* what; size_t at; int32_t value; size_t keep; };
    // Counted from the '*DBA' tag, the type is at 8, the rows at 12 and the columns at 16. The
    // last case takes off 12 bytes, 'ENDW' and one cell, so one of the two cells promised is left.
    const Case cases[] = {
        {"'*DBS' of length 27", dbs + 4, 27, good.size()},
        {"more arrays than the data holds", dbs + 8, 1000, good.size()},
        {"a descriptor without its tag", dba, 'XXXX', good.size()},
        {"an element type outside 1 to 5", dba + 8, 9, good.size()},
        {"no columns", dba + 16, 0, good.size()},
        {"cells past the end of the data", dba + 12, 100000, good.size()},
        {"the data cut inside the cells", 0, 0, good.size() - 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(c.keep));
        if (c.at != 0) std::memcpy(bytes.data() + c.at, &c.value, 4);
        CWorkSht* ws = NewWorkSht();
        int32_t message = 0;
        const int16_t error = FailureOf([&] { Paste(ws, bytes, nullptr, nullptr); }, &message);
        gScrapHandle = nullptr;
        EXPECT_EQ(error, kSilentCancel);
        EXPECT_EQ(message, kScrapDamagedMessage);
        // The section brings an array of the same name with 2 rows. The 3 rows still found here
        // show that the model's array was not disposed or replaced before the damage was noticed.
        ASSERT_EQ(gModelDB->count, 1);
        EXPECT_EQ(gModelDB->table[0].inUse, 1);
        EXPECT_EQ(gModelDB->table[0].rows, 3);
    }
}

TEST_F(Clipboard, ClearingTheSelectionCutsItsWiresAndLeavesTheRest) {
    BuildSample();
    b_->SelectWkObj(false, false);
    ws_->ClearCmd(true);
    // The place of a cleared object becomes empty and the objects behind it do not move up, so the
    // dot is still at index 3 further down.
    EXPECT_EQ(ws_->objects->NthItem(2), nullptr);
    EXPECT_EQ(ws_->selectionCount, 0);
    // The wire to b_ went with it, and the one between a_ and the dot is left with both ends on
    // the same net list.
    EXPECT_EQ(dot_->wireCount, 1);
    EXPECT_EQ(a_->GetNetList(1), dot_->GetNetList(0));
    // With false the selection does not matter and the remaining objects are cleared too.
    ws_->ClearCmd(false);
    EXPECT_EQ(ws_->objects->NthItem(1), nullptr);
    EXPECT_EQ(ws_->objects->NthItem(3), nullptr);
}

TEST_F(Clipboard, ADuplicateBlockOwnsCopiesOfItsDataAndItsWidths) {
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
    // For each part the block owns, the test asks for equal contents in a different handle; a copy
    // that shared the handle would pass the comparison of bytes alone.
    EXPECT_NE(keptCopy, static_cast<CKeptRecords*>(a_->keptRecords)->parts[kKeptDraws]);
    EXPECT_EQ(BytesOf(keptCopy), BytesOf(static_cast<CKeptRecords*>(a_->keptRecords)->parts[kKeptDraws]));
    EXPECT_NE(copy->DataHandle(0), a_->DataHandle(0));
    EXPECT_EQ(Bytes0(copy), Bytes0(a_));
    EXPECT_EQ(BytesOf(copy->DataHandle(1)), BytesOf(a_->DataHandle(1)));
    EXPECT_NE(copy->DataHandle(1), a_->DataHandle(1));
    // The block's data holds the address of its own block. It has to be that of the copy, or the
    // copy's data would lead back to the original.
    EXPECT_EQ(parm::Get32(*copy->DataHandle(0), kData0Block),
              static_cast<int32_t>(arena::AddressOf(copy)));
    ASSERT_NE(copy->sensitivity, nullptr);
    EXPECT_NE(copy->sensitivity, a_->sensitivity);
    EXPECT_EQ(static_cast<CArray*>(copy->sensitivity)->GetNumItems(), 1);
    ASSERT_NE(copy->columnWidths, nullptr);
    EXPECT_NE(copy->columnWidths, a_->columnWidths);
    EXPECT_EQ(BytesOf(copy->columnWidths), BytesOf(a_->columnWidths));
    (*copy->columnWidths)[40] = 77;   // the copy's table changes; the original's does not
    EXPECT_EQ((*a_->columnWidths)[40], 0);
    EXPECT_LT(copy->GetNode(0), 0);   // a storage node of its own
    EXPECT_NE(copy->GetNode(0), a_->GetNode(0));
    // The size counts the object and its two data handles; the column widths, the sensitivity list
    // and the kept records do not enter into it.
    EXPECT_EQ(copy->GetSize(false), static_cast<int32_t>(copy->objectSize) +
                                        GetHandleSize(copy->DataHandle(0)) + GetHandleSize(copy->DataHandle(1)));
    // Taken out of the worksheet's lists before it is disposed, so that they do not keep a pointer
    // to a block that is gone.
    copy->RemoveFromBlockLists();
    copy->Dispose();
}

TEST_F(Clipboard, SensitivityAndWidthsTravelWithTheBlock) {
    BuildSample();
    CArray* sense = new CArray;
    sense->IArray(kSenseStuffSize);
    uint8_t record[kSenseStuffSize] = {};
    // One byte at the start and one far into the record are set, so a record cut short or moved on
    // its way through the scrap shows in the comparison of the whole.
    record[0] = 1;
    record[300] = 9;
    sense->InsertAtIndex(record, 1);
    a_->sensitivity = sense;
    a_->columnWidths = NewHandleClear(46);
    (*a_->columnWidths)[32] = 2;
    // The block alone is selected, so it is the first object in the new worksheet.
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

namespace {

using namespace imagetest;

class MissingTypePaste : public Clipboard {};

// A block whose type no open library holds is pasted as the text that names it, as a
// model with one opens; the block waits inside with its data and its wires.
TEST_F(MissingTypePaste, ABlockOfAMissingTypeBecomesItsStandInText) {
    BuildSample();
    a_->SelectWkObj(false, false);
    dot_->SelectWkObj(false, false);
    // Taken before the copy, to be compared with the data of the block that waits inside the text.
    const std::vector<uint8_t> data = Bytes0(a_);
    // The name is a length byte and four characters, and the 5 leaves out the literal's ending
    // zero. The escape ends before the G because that is no hexadecimal digit.
    std::memcpy(a_->blockTypeName, "\x04Gone", 5);
    const std::vector<uint8_t> section = Copy(ws_, true);

    CWorkSht* other = NewWorkSht();
    // The counter is global and may already have been raised by earlier tests, so the check below
    // is made against its value before the paste.
    const int32_t standIns = gMissingBlockStandIns;
    Point at = {300, 50};
    Rect bounds;
    // A missing type is not a failure: the paste has to end with error 0, unlike one of damaged
    // data.
    ASSERT_EQ(FailureOf([&] { Paste(other, section, &at, &bounds); }), 0);
    ASSERT_EQ(other->objects->GetNumItems(), 2);
    auto* text = static_cast<CTextBlock*>(At(other, 1));
    ASSERT_TRUE(member(text, CTextBlock)) << "the block's place holds a text";
    ASSERT_NE(text->missingBlock, nullptr);
    EXPECT_EQ(gMissingBlockStandIns, standIns + 1);
    EXPECT_EQ(text->node, 0) << "joined to nothing";
    const std::string says(*text->text, size_t(GetHandleSize(text->text)));
    // Compares just the end of the text, which has to be the name of the missing type.
    EXPECT_EQ(says.substr(says.size() - 4), "Gone");
    EXPECT_TRUE(text->selected);
    EXPECT_EQ(text->modWhere.left, 50) << "where the block would have landed";
    auto* block = static_cast<CBlock*>(text->missingBlock);
    EXPECT_EQ(Bytes0(block), data);
    // The wire to the dot waits in the text; the dot is counted as wired all the same.
    ASSERT_NE(text->missingWires, nullptr);
    // One wire record, as the dot is the one selected object that the block was wired to.
    EXPECT_EQ(GetHandleSize(text->missingWires), int32_t(sizeof(NetRec2)));
    auto* dot = static_cast<CDotBlock*>(At(other, 2));
    // The dot has no net list while the block is missing, although its wireCount already includes
    // the waiting wire.
    EXPECT_EQ(dot->GetNetList(0), nullptr);
    EXPECT_EQ(dot->wireCount, 1);
}

}  // namespace
