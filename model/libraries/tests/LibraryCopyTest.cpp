// model/libraries/tests/LibraryCopyTest.cpp
// Resources put into and taken out of a library by the block-copy operations.
#include <gtest/gtest.h>

#include "model/libraries/tests/LibraryTestSupport.h"

namespace {

using namespace libtest;

// Runs the copy operations directly on an open library whose one block type has four resources,
// and checks the resource file and the block list afterwards. The Count1 and Get1 calls look only
// in the current resource file, so each test makes the library's file current first.
class LibraryCopy : public LibraryFixture {
protected:
    void SetUp() override {
        LibraryFixture::SetUp();
        MakeFile("Target.lik", {{'PARM', 1024, "Blk", MakePARM(2800, {})},
                                {'MSTA', 1024, "Blk", MakeMSTA({{5, 1, "V"}})},
                                {'DITL', 1024, "Blk", MakeDITL({"V"})},
                                {'PICT', 1024, "Blk", Bytes(20, 0)}});
        target_ = Open("Target.lik");
        ASSERT_NE(target_, nullptr);
    }
    CLibrary* target_ = nullptr;
};

TEST_F(LibraryCopy, CopyingABlockIntoItsOwnLibraryLeavesItsResources) {
    CVocab* blk = nullptr;
    ASSERT_TRUE(target_->FindModName(PStr("Blk"), &blk, -1));
    UseResFile(target_->refNum);
    const int16_t before = Count1Resources('PARM');
    // Source and target are the same library here, so the copy replaces its own namesake: the
    // resource count stays, while list item 1 becomes the new object.
    CVocab* copy = CopyVocabToLib(blk, PStr("Blk"), target_);
    ASSERT_NE(copy, nullptr);
    UseResFile(target_->refNum);
    EXPECT_EQ(Count1Resources('PARM'), before);
    EXPECT_EQ(BlockNames(target_), std::vector<std::string>{"Blk"});
    EXPECT_EQ(target_->blockList->NthItem(1), copy);
    blk->Dispose();   // taken out of the list, not disposed, by the copy
}

TEST_F(LibraryCopy, PutResourceGivesIdsFrom1024AndSkipsEmptyData) {
    UseResFile(target_->refNum);
    Handle h = NewHandle(4);
    std::memcpy(*h, "abcd", 4);
    const int32_t id = putResource(true, h, 'HELP', PStr("New"));
    EXPECT_GE(id, 1024);
    // The very handle passed in is now the resource, so it belongs to the file and is not disposed
    // here. The refused empty handle below stays the caller's.
    EXPECT_EQ(Get1NamedResource('HELP', PStr("New")), h);
    Handle empty = NewHandle(0);
    EXPECT_EQ(putResource(true, empty, 'HELP', PStr("Empty")), 0);
    EXPECT_EQ(putResource(false, empty, 'HELP', PStr("Empty")), 0);
    DisposeHandle(empty);

    // A copy without a 'PICT' takes the namesake's 'PICT' away.
    ASSERT_NE(Get1NamedResource('PICT', PStr("Blk")), nullptr);
    copyRes('PICT', nullptr, PStr("Blk"));
    EXPECT_EQ(Get1NamedResource('PICT', PStr("Blk")), nullptr);
    UseResFile(LMGetCurApRefNum());
}

}  // namespace
