// The delimiter dialog (168) and the titles dialog (169) of a data table, answered by
// scripted clicks on the headless desktop.
#include <gtest/gtest.h>

#include "dialogs/datatables/CDataTable.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/ProgramResources.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/windows/Windows.h"

namespace {

class TableDialogs : public testsupport::ProgramResourcesTest {
protected:
    void SetUp() override {
        ProgramResourcesTest::SetUp();
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::no);
        table_ = new CDataTable;
        table_->IDataTable(nullptr, nullptr, nullptr, 0, 0, 10, 4, 76, 12, 1, 1, false);
    }
    void TearDown() override {
        table_->Dispose();
        testsupport::StopHeadlessDesktop();
        ProgramResourcesTest::TearDown();
    }
    // Clicks `item` of dialog `id` when it runs: its place is fixed by its resource.
    static void Click(int16_t id, int16_t item) {
        DialogPtr probe = GetNewDialog(id, nullptr, reinterpret_cast<WindowPtr>(-1));
        ASSERT_NE(probe, nullptr);
        testsupport::ClickItem(probe, item);
        DisposeDialog(probe);
    }
    CDataTable* table_ = nullptr;
    DataTableQuestions questions_;
};

TEST_F(TableDialogs, TheDelimiterChosenStaysAlsoWhenCancelled) {
    EXPECT_EQ(table_->delimiter, 4);
    Click(168, 5);
    Click(168, 1);
    EXPECT_TRUE(questions_.AskDelimiter(table_));
    EXPECT_EQ(table_->delimiter, 5);
    Click(168, 6);
    Click(168, 2);
    EXPECT_FALSE(questions_.AskDelimiter(table_));
    EXPECT_EQ(table_->delimiter, 6) << "the button last clicked is the next default";
    EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(TableDialogs, TitlesAndRowNumbersAreTickedOrCancelled) {
    table_->selTop = 2;
    table_->selBottom = 4;
    table_->selLeft = 1;
    table_->selRight = 3;
    Click(169, 5);
    Click(169, 4);
    Click(169, 1);
    EXPECT_TRUE(questions_.AskTitles(table_));
    EXPECT_TRUE(table_->copyTitles);
    EXPECT_TRUE(table_->copyRowNumbers);
    Click(169, 5);
    Click(169, 2);
    EXPECT_FALSE(questions_.AskTitles(table_));
    EXPECT_FALSE(table_->copyTitles);
    EXPECT_FALSE(table_->copyRowNumbers);
    // Boxes that do not apply to the selection are dimmed and do not toggle.
    table_->selTop = 5;
    table_->selLeft = 3;
    Click(169, 5);
    Click(169, 4);
    Click(169, 1);
    EXPECT_TRUE(questions_.AskTitles(table_));
    EXPECT_FALSE(table_->copyTitles);
    EXPECT_FALSE(table_->copyRowNumbers);
}

}  // namespace
