// What block code asks of the tank model's real dialog windows: a block opens and closes
// its own dialog, makes it modal, hides an item (moved out of the window and off its
// tab) and shows it again, and asks whether it is visible.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "blockcall/Trampoline.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/DialogRecords.h"
#include "framework/core/CKorvanArray.h"
#include "framework/views/CPane.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "runtime/dialogs/DialogWindowFunctions.h"
#include "runtime/messages/BlockNumbers.h"
#include "shell/Preferences.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"

namespace {

class BlockCodeDialogs : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        const std::string tank = folder_.Path() + "/Tank.mok";
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", tank);
        ASSERT_TRUE(app_->OpenModelPath(tank));
    }
    void TearDown() override {
        myEveryRa4 = 0;
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
    }
    // The first block (by block-code number) whose type has dialog items.
    int32_t BlockWithItems() {
        for (int32_t n = 0; n < 200; ++n) {
            CWorkShtObj* obj = runtime::BlockObject(n);
            if (obj == nullptr || !member(obj, CBlock)) continue;
            Handle msta = BlockMsta(static_cast<CBlock*>(obj));
            if (msta != nullptr && GetMstaNumItems(msta) > 0) return n;
        }
        return -1;
    }
    static CKorvanDlgDoc* DocOf(CBlock* b) {
        return member(b->openDoc, CKorvanDlgDoc) ? static_cast<CKorvanDlgDoc*>(b->openDoc) : nullptr;
    }

    testsupport::TempFolder config_{"bcdconfig"};
    testsupport::TempFolder folder_{"bcdmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
};

TEST_F(BlockCodeDialogs, OpenModalHideShowAndClose) {
    const int32_t n = BlockWithItems();
    ASSERT_GE(n, 0);
    auto* b = static_cast<CBlock*>(runtime::BlockObject(n));
    const unsigned char* record = nullptr;
    ASSERT_NE(GetMstaItem(BlockMsta(b), -1, &record, nullptr, nullptr), 0);
    Str255 name;
    std::memcpy(name, record + kMstaNameOffset, record[kMstaNameOffset] + 1);
    const int16_t item = GetMstaDItem(record);

    OpenBlockDialogBox(n);
    CKorvanDlgDoc* doc = DocOf(b);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->window->IsVisible());
    EXPECT_EQ(DialogItemVisible(n, name, 0), 1);

    MakeDialogModal(n, 1);
    EXPECT_TRUE(doc->itsDialog->modal);
    MakeDialogModal(n, 0);
    EXPECT_FALSE(doc->itsDialog->modal);

    // Hiding and showing act on the running block's own dialog.
    myEveryRa4 = b->ContextAddress();
    auto* pane = static_cast<CPane*>(doc->itsDialog->FindViewByID(item));
    ASSERT_NE(pane, nullptr);
    const int32_t left = pane->horizEncl;
    const int16_t tab = pane->tabNumber;
    KvHideDialogItem(name, 1);
    EXPECT_FALSE(pane->visible);
    EXPECT_EQ(pane->horizEncl, left + 5000);
    EXPECT_EQ(pane->tabNumber, tab - 32);
    EXPECT_EQ(DialogItemVisible(n, name, 0), 0);
    KvHideDialogItem(name, 1);   // a second hide moves it no further
    EXPECT_EQ(pane->horizEncl, left + 5000);
    EXPECT_EQ(pane->tabNumber, tab - 32);
    KvHideDialogItem(name, 0);
    EXPECT_EQ(pane->horizEncl, left);
    EXPECT_EQ(pane->tabNumber, tab);
    EXPECT_EQ(DialogItemVisible(n, name, 0), 1);
    DisableDialogItem(name, 1);
    EXPECT_FALSE(pane->active);
    DisableDialogItem(name, 0);
    EXPECT_TRUE(pane->active);

    closeDialogBox();
    EXPECT_EQ(b->openDoc, nullptr);
    EXPECT_EQ(DialogItemVisible(n, name, 0), 0);
    MakeDialogModal(n, 1);          // a closed dialog: nothing happens
    OpenBlockDialogBox(9999);       // no such block: nothing happens
    CloseBlockDialogBox(9999);
    EXPECT_EQ(b->openDoc, nullptr);

    OpenBlockDialogBox(n);
    ASSERT_NE(DocOf(b), nullptr);
    CloseBlockDialogBox(n);
    EXPECT_EQ(b->openDoc, nullptr);
}

}  // namespace
