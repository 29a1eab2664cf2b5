// A global array put on the clipboard by block code: the private scrap a worksheet's
// Paste reads, whose global-array records bring the array back with its rows and cells.
#include <gtest/gtest.h>

#include <cstring>

#include "model/globalarrays/GlobalArrayCells.h"
#include "model/globalarrays/GlobalArrayScrap.h"
#include "runtime/globalarrays/GlobalArrayClipboard.h"
#include "runtime/globalarrays/GlobalArrays.h"
#include "runtime/globalarrays/tests/GlobalArrayFixture.h"
#include "shell/ScrapItems.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/scrap/Scrap.h"

namespace gatest {
namespace {

class GlobalArrayClipboard : public GlobalArrayTest {
protected:
    void TearDown() override {
        if (pasted_ != nullptr) DisposeKvDB(pasted_);
        if (scrap_ != nullptr) DisposeHandle(scrap_);
        ZeroScrap();
        GlobalArrayTest::TearDown();
    }
    // The clipboard's private data; its size, 0 for none.
    int32_t ReadClipboard() {
        if (scrap_ != nullptr) DisposeHandle(scrap_);
        scrap_ = NewHandle(0);
        int32_t offset = 0;
        return GetScrap(scrap_, 'KV3B', &offset);
    }
    int32_t Long(int32_t at) const {
        int32_t v;
        std::memcpy(&v, *scrap_ + at, 4);
        return v;
    }
    Handle scrap_ = nullptr;
    KvDB* pasted_ = nullptr;
};

TEST_F(GlobalArrayClipboard, TheArrayPastesBackWithItsRowsAndCells) {
    const int32_t index = GACreate(PName("Levels").s, kGAReal, 2);
    ASSERT_EQ(index, 0);
    ASSERT_EQ(GAResize(PName("Levels").s, 3), 0);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 2; ++c) GASetReal(r * 10.0 + c, index, r, c);
    ZeroScrap();
    GAClipboard(index);
    EXPECT_EQ(gScrapHandle, nullptr) << "the scrap was given to the clipboard and freed";
    const int32_t size = ReadClipboard();
    // Version, the empty library list, the worksheet's tag, the records, the cells, the end.
    ASSERT_EQ(size, 4 + (8 + 15540) + 4 + (8 + 28) + (8 + 56) + 3 * 2 * 8 + 4);
    EXPECT_EQ(Long(0), 2805);
    EXPECT_EQ(Long(4), static_cast<int32_t>('LIBS'));
    EXPECT_EQ(Long(8), 15540);
    const int32_t dbs = 12 + 15540 + 4;
    EXPECT_EQ(Long(dbs - 4), static_cast<int32_t>('WKST'));
    EXPECT_EQ(Long(size - 4), static_cast<int32_t>('ENDW'));

    // What the worksheet's Paste does at the '*DBS' tag.
    gScrapHandle = scrap_;
    gScrapOffset = dbs;
    pasted_ = GAFromScrap();
    gScrapHandle = nullptr;
    ASSERT_NE(pasted_, nullptr);
    ASSERT_EQ(pasted_->count, 1);
    const KvDBArray& a = pasted_->table[0];
    EXPECT_EQ(Text(a.name), "Levels");
    EXPECT_EQ(a.type, kGAReal);
    EXPECT_EQ(a.rows, 3);
    EXPECT_EQ(a.columns, 2);
    ASSERT_NE(a.storage, nullptr);
    double cells[6];
    std::memcpy(cells, *a.storage, sizeof cells);
    EXPECT_EQ(cells[5], 21.0);
    EXPECT_EQ(cells[2], 10.0);
}

TEST_F(GlobalArrayClipboard, ABadIndexCopiesNothingAndSaysSo) {
    ASSERT_EQ(GACreate(PName("Levels").s, kGAReal, 1), 0);
    ZeroScrap();
    errors_.Clear();
    GAClipboard(7);
    EXPECT_EQ(OnlyError().rfind("181:", 0), 0u) << OnlyError();
    EXPECT_EQ(ReadClipboard(), noTypeErr);
    // An array without rows goes alone: no cells follow its descriptor.
    GAClipboard(0);
    EXPECT_EQ(ReadClipboard(), 4 + (8 + 15540) + 4 + (8 + 28) + (8 + 56) + 4);
}

}  // namespace
}  // namespace gatest
