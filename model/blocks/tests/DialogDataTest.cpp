// model/blocks/tests/DialogDataTest.cpp
// Cells of a block's data tables: addressing, missing cells, text cells in dynamic
// arrays, the last row with data, copying as text and pasting text.
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "model/blocks/TableBinding.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "shell/TextToNumber.h"
#include "toolbox/memory/Arena.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

using namespace blocktest;

uint64_t DialogDataBits(double d) { return std::bit_cast<uint64_t>(d); }

class DialogData : public BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        // Numbers are fitted to their field in the current port's font.
        InitGraf(&qd.thePort);
        Rect bounds = {0, 0, 20, 20};
        ASSERT_EQ(NewGWorld(&world_, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(world_, nullptr);
        BlockTypeDescription s;
        s.name = "Tab";
        s.variables = 2;
        s.items = {{7, 1, "Table", 4, 2}};   // 4 data rows, 2 data columns
        AddType(s);
        Read();
        block_ = Place("Tab");
        table_ = {};
        table_.kind = kNumericTable;
        table_.rows = 5;
        table_.columns = 3;
        table_.valueOffset = block_->HeaderSize();
        table_.top = 2;
        table_.bottom = 5;
        table_.left = 2;
        table_.right = 3;
    }
    void TearDown() override {
        block_->Dispose();
        DisposeGWorld(world_);
        BlockFixture::TearDown();
    }
    double Element(int e) {
        double v;
        std::memcpy(&v, block_->BlockContext() + table_.valueOffset + 8 * e, 8);
        return v;
    }
    std::string Text(Handle h) {
        std::string s(*h, *h + GetHandleSize(h));
        DisposeHandle(h);
        return s;
    }
    GWorldPtr world_ = nullptr;
    CBlock* block_ = nullptr;
    TableBinding table_;
};

TEST_F(DialogData, CellsMapToElementsInRowOrder) {
    struct Case { int row, column, element; };
    const Case cases[] = {{2, 2, 0}, {2, 3, 1}, {3, 2, 2}, {5, 3, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
        block_->setValue(10.0 * c.element + 1, c.row, c.column, table_);
        EXPECT_EQ(Element(c.element), 10.0 * c.element + 1);
        EXPECT_EQ(block_->getValue(c.row, c.column, table_), 10.0 * c.element + 1);
    }
    EXPECT_EQ(DialogDataBits(block_->getValue(6, 2, table_)), kNan1Bits);   // past the last row
    EXPECT_EQ(block_->getValue(4, 1, table_), 4.0);               // the row number
    EXPECT_EQ(DialogDataBits(block_->getValue(1, 2, table_)), kNan1Bits);   // title row
    // Writes into the title row or past the rows are dropped.
    block_->setValue(99, 6, 2, table_);
    block_->setValue(99, 1, 3, table_);
    for (int e = 0; e < 8; ++e) EXPECT_NE(Element(e), 99.0) << e;
}

TEST_F(DialogData, TextCellsOfADynamicArray) {
    Handle array = NewHandleClear(256 * 4);
    parm::Put32(*block_->dataHandles, 4, static_cast<int32_t>(arena::AddressOf(array)));
    TableBinding t = table_;
    t.kind = kTextTable;
    t.arrayNumber = 1;
    t.cellSize = 256;
    t.rows = 3;
    Str255 text;
    text[0] = 255;
    for (int i = 1; i <= 255; ++i) text[i] = static_cast<unsigned char>('a' + i % 26);
    block_->setString(3, 3, text, t);
    Str255 back;
    block_->getString(3, 3, back, t);
    EXPECT_EQ(back[0], 255);
    EXPECT_EQ(std::memcmp(back, text, 256), 0);
    block_->getString(4, 2, back, t);   // past the array
    EXPECT_EQ(back[0], 0);

    // In a 32-byte cell the text is cut to 31 characters, the caller's string with it.
    t.cellSize = 32;
    block_->setString(2, 2, text, t);
    EXPECT_EQ(text[0], 31);
    block_->getString(2, 2, back, t);
    EXPECT_EQ(back[0], 31);
}

TEST_F(DialogData, LastRowWithDataAndCopyingAsText) {
    EXPECT_EQ(block_->lastRowWithData(2, 5, 2, 3, table_), 1);   // all NoValue
    EXPECT_EQ(block_->createData(table_), nullptr);
    block_->setValue(1.5, 2, 2, table_);
    block_->setValue(2, 2, 3, table_);
    block_->setValue(-3, 3, 3, table_);
    EXPECT_EQ(block_->lastRowWithData(2, 5, 2, 3, table_), 3);

    TableBinding one = table_;
    one.bottom = 2;
    one.right = 2;
    EXPECT_EQ(Text(block_->createData(one)), "1.5");
    TableBinding all = table_;
    all.left = 1;   // row numbers are never copied
    EXPECT_EQ(Text(block_->createData(all)), "1.5\t2\r\t-3\r");
}

TEST_F(DialogData, PastingTextFillsTheSelection) {
    const std::string pasted = "1\t2\r3\tx\r5\t6\t7";
    Handle h = NewHandle(static_cast<Size>(pasted.size()));
    std::memcpy(*h, pasted.data(), pasted.size());
    TableBinding t = table_;
    t.bottom = 3;   // the third row lies past the selection
    block_->addData(h, t);
    DisposeHandle(h);
    EXPECT_EQ(Element(0), 1.0);
    EXPECT_EQ(Element(1), 2.0);
    EXPECT_EQ(Element(2), 3.0);
    EXPECT_EQ(DialogDataBits(Element(3)), kNan3Bits);   // no number
    EXPECT_EQ(DialogDataBits(Element(4)), kDoubleNanUBits);   // dropped: still the default
    EXPECT_EQ(ws_->dirty, 1);

    block_->ClearDynamicDTCells(0, 5, 3, 0);   // data handle 0 is no dynamic array
    EXPECT_EQ(Element(0), 1.0);
}

}  // namespace
