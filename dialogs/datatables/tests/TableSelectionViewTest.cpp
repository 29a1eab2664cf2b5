// The selection that block code reads and sets through the dialog view, on a real table:
// data cells counted from 0, whole rows read from the first column, the previous
// selection read after the selection was cleared, and what a closed dialog or a missing
// pane answers.
#include <gtest/gtest.h>

#include "framework/text/CEditBox.h"
#include "dialogs/datatables/CDataTable.h"
#include "dialogs/datatables/TableDialogView.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"

namespace {

struct OneTableDialog : TableDialogView {
    Boolean DialogOpen(CBlock*) override { return open; }
    void* FindItemPane(CBlock*, int16_t item) override { return item == 2 ? table : nullptr; }
    bool open = true;
    CDataTable* table = nullptr;
};

class TableSelectionView : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        table_ = new CDataTable;
        table_->IDataTable(nullptr, nullptr, nullptr, 0, 0, 10, 4, 76, 12, 1, 1, false);
        view_.table = table_;
    }
    void TearDown() override {
        table_->Dispose();
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    CDataTable* table_ = nullptr;
    OneTableDialog view_;
};

TEST_F(TableSelectionView, SetAndReadInDataCells) {
    EXPECT_EQ(view_.SetItemTableSelection(nullptr, 2, 0, 0, 2, 1, false), 1);
    EXPECT_EQ(table_->selTop, 2);
    EXPECT_EQ(table_->selBottom, 4);
    EXPECT_EQ(table_->selLeft, 2);
    EXPECT_EQ(table_->selRight, 3);
    EXPECT_FALSE(table_->isEditing);
    int32_t sel[4] = {9, 9, 9, 9};
    EXPECT_EQ(view_.GetItemTableSelection(nullptr, 2, sel), 1);
    EXPECT_EQ(sel[0], 0);
    EXPECT_EQ(sel[1], 2);
    EXPECT_EQ(sel[2], 0);
    EXPECT_EQ(sel[3], 1);

    // Whole row 4: the row-number column is read as the first data column.
    table_->selTop = table_->selBottom = 6;
    table_->selLeft = 1;
    table_->selRight = 4;
    EXPECT_EQ(view_.GetItemTableSelection(nullptr, 2, sel), 1);
    EXPECT_EQ(sel[0], 4);
    EXPECT_EQ(sel[2], 0);
    EXPECT_EQ(sel[3], 2);

    // Cleared (all -2): the selection before it is read.
    EXPECT_EQ(view_.SetItemTableSelection(nullptr, 2, 1, 0, 1, 0, false), 1);
    EXPECT_EQ(view_.SetItemTableSelection(nullptr, 2, -2, -2, -2, -2, false), 1);
    EXPECT_EQ(table_->selTop + table_->selLeft + table_->selBottom + table_->selRight, 0);
    EXPECT_EQ(view_.GetItemTableSelection(nullptr, 2, sel), 1);
    EXPECT_EQ(sel[0], 1);
    EXPECT_EQ(sel[1], 1);
}

TEST_F(TableSelectionView, MissingPanesAndClosedDialogsAnswer) {
    int32_t sel[4] = {};
    EXPECT_EQ(view_.GetItemTableSelection(nullptr, 5, sel), 0) << "no pane for the item";
    EXPECT_EQ(view_.SetItemTableSelection(nullptr, 5, 0, 0, 0, 0, false), 0);
    view_.open = false;
    EXPECT_EQ(view_.GetItemTableSelection(nullptr, 2, sel), -1);
    EXPECT_EQ(view_.SetItemTableSelection(nullptr, 2, 0, 0, 0, 0, false), -1);
}

}  // namespace
