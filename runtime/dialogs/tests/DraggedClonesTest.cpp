// runtime/dialogs/tests/DraggedClonesTest.cpp
// Block code taking dropped dialog items: their blocks' numbers and message names, only
// while a drop is handed to the block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "blockcall/ArrayArgument.h"
#include "framework/core/CList.h"
#include "framework/views/CView.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/tests/BlockTestSupport.h"
#include "model/worksheet/CWorkSht.h"
#include "runtime/arrays/DynamicArrays.h"
#include "runtime/dialogs/DraggedClones.h"
#include "toolbox/text/PascalStrings.h"

namespace {

// The fixture places a source block with two named items and a target block with two dynamic
// arrays, and makes the target's context current so that the arrays filled are the target's. Drag
// collects panes in a list, but the list counts as a drop only once the test stores it in
// gDragCloneSelectedList. Call then asks for the block numbers and names, and the test reads both
// arrays back from storage.
class DraggedClones : public blocktest::BlockFixture {
protected:
    void SetUp() override {
        BlockFixture::SetUp();
        blocktest::BlockTypeDescription source;
        source.name = "Source";
        source.items = {{5, 1, "rate", 0, 0, 0}, {5, 2, "level", 0, 0, 0}};
        AddType(source);
        blocktest::BlockTypeDescription target;
        target.name = "Target";
        target.variables = 3;   // the data and two dynamic arrays
        AddType(target);
        Read();
        source_ = Place("Source");
        target_ = Place("Target");
        gActiveModelWorkSht = ws_;
        myEveryRa4 = target_->ContextAddress();
    }
    void TearDown() override {
        // The global is cleared before the list behind it is disposed, so it never points at a
        // freed list.
        gDragCloneSelectedList = nullptr;
        if (dragged_ != nullptr) dragged_->DisposeAll();
        gActiveModelWorkSht = nullptr;
        myEveryRa4 = 0;
        target_->Dispose();
        source_->Dispose();
        BlockFixture::TearDown();
    }
    // A dragged pane of the source's item record `position`.
    void Drag(int16_t position) {
        if (dragged_ == nullptr) {
            dragged_ = new CList;
            dragged_->IList();
        }
        auto* pane = new CView;
        pane->itemIndex = source_->globalIndex;
        pane->dmItem2 = position;
        dragged_->Append(pane);
    }
    int32_t Call() {
        // Array 1 takes 4-byte integers and array 2 names in slots of 32 bytes.
        return runtime::GetDraggedCloneList(1, runtime::kTypeInteger, 4, 0, nullptr, 2, runtime::kTypeString31, 32, 0,
                                            nullptr);
    }
    CBlock* source_ = nullptr;
    CBlock* target_ = nullptr;
    CList* dragged_ = nullptr;
};

TEST_F(DraggedClones, TheDroppedItemsBlockNumbersAndNamesFillTheArrays) {
    // Dragged in reverse of the item order, so the results show that the arrays follow the list.
    Drag(2);
    Drag(1);
    // Outside a drop: nothing, and the arrays stay as they are.
    EXPECT_EQ(Call(), 0);
    EXPECT_EQ(runtime::FindDynArrayStorage(1).data, nullptr);

    gDragCloneSelectedList = dragged_;
    ASSERT_EQ(Call(), 2);
    const runtime::DynArrayStorage numbers = runtime::FindDynArrayStorage(1);
    const runtime::DynArrayStorage names = runtime::FindDynArrayStorage(2);
    // Both arrays are sized to the drop: two items make 2 * 4 and 2 * 32 bytes.
    ASSERT_EQ(numbers.size, 8u);
    ASSERT_EQ(names.size, 64u);
    int32_t first = 0, second = 0;
    std::memcpy(&first, numbers.data, 4);
    std::memcpy(&second, numbers.data + 4, 4);
    // Block code numbers blocks one lower than globalIndex.
    EXPECT_EQ(first, source_->globalIndex - 1);
    EXPECT_EQ(second, source_->globalIndex - 1);
    EXPECT_EQ(FromPascal(names.data), "level");
    EXPECT_EQ(FromPascal(names.data + 32), "rate");
}

}  // namespace
