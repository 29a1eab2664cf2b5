// modelwindow/tests/ModelLinksTest.cpp
// The model-wide walks: link lists kept from the model file, sensitivity settings, and
// the document's commands and menu marks that use them.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/app/CApplication.h"
#include "framework/core/CKorvanArray.h"
#include "framework/docs/CDocument.h"
#include "framework/menus/CBartender.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/SenseStuff.h"
#include "model/blocktypes/CVocab.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/RecordFile.h"
#include "modelwindow/ModelLinks.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "shell/OpenDocuments.h"
#include "shell/documents/CTextDoc.h"
#include "toolbox/menus/Menus.h"

namespace {

// Tests the walks over a model's blocks that look for links, sensitivity settings and publisher
// sections, and the document commands built on them. The fixture opens the tank model and gathers
// the library blocks that have a dialog; the tests then plant records directly on chosen blocks
// and run a walk or command. Outcomes are read from the records left on the blocks, the dialogs
// open, the alert log and the menu state. One further test closes and deletes a text report.
class ModelLinks : public ModelWindow {
protected:
    void SetUp() override {
        ModelWindow::SetUp();
        doc_ = OpenTank();
        ASSERT_NE(doc_, nullptr);
        CKorvanArray* all = doc_->worksheet->globalBlocks;
        // Blocks are gathered in the order of globalBlocks, which the early-stopping walk test
        // relies on. Those without a DITL resource are left out, since the tests count opened
        // dialogs.
        for (int32_t i = 1; i <= all->GetNumItems(); ++i)
            if (auto* o = static_cast<CWorkShtObj*>(all->NthItem(i)); o != nullptr && o->objKind == kObjLibraryBlock) {
                auto* block = static_cast<CBlock*>(o);
                if (block->itsVocab != nullptr && block->itsVocab->Res(kVocabDITL) != nullptr) blocks_.push_back(block);
            }
        ASSERT_GE(blocks_.size(), 3u);
    }
    // Closes the dialogs the commands opened while the blocks still exist; the base TearDown comes
    // after.
    void TearDown() override {
        for (CBlock* b : blocks_)
            if (TheBlockDialogView().DialogOpen(b)) TheBlockDialogView().CloseDialog(b);
        ModelWindow::TearDown();
    }
    // Gives the block a link list of 484-byte slots {kind at 40, in use at 464}, framed as a
    // model file keeps it.
    static void GiveLinks(CBlock* block, const std::vector<std::pair<int32_t, bool>>& slots) {
        CKeptRecords* kept = KeptRecordsOf(block->keptRecords);
        kept->Drop(kKeptAdvise);
        std::vector<uint8_t> header(28, 0);
        const int32_t count = static_cast<int32_t>(slots.size());
        std::memcpy(header.data(), &count, 4);
        kept->AppendChunk(kKeptAdvise, '*ADL', header);
        for (const auto& [kind, inUse] : slots) {
            std::vector<uint8_t> slot(484, 0);
            std::memcpy(slot.data() + 40, &kind, 4);
            slot[464] = inUse ? 1 : 0;
            kept->AppendChunk(kKeptAdvise, '*ADI', slot);
        }
    }
    // The null test comes first because a block may have no kept records at all, which counts as
    // having no links.
    static bool HasLinks(CBlock* block) {
        return block->keptRecords != nullptr && static_cast<CKeptRecords*>(block->keptRecords)->Has(kKeptAdvise);
    }
    int OpenDialogs() const {
        int open = 0;
        for (CBlock* b : blocks_) open += TheBlockDialogView().DialogOpen(b) ? 1 : 0;
        return open;
    }
    // Gives 0 when nothing was logged, so a missing alert fails a comparison with an expected ID
    // instead of reading an empty log.
    int16_t LastAlertID() const { return dialogs::AlertLog().empty() ? 0 : dialogs::AlertLog().back().alert.alertID; }
    // Answers whether the command's item is checked when wantMark is set, otherwise whether it is
    // enabled, which is the item's own bit in enableFlags. A command found in no menu gives false
    // for both questions, so a true answer also shows that the item exists.
    static bool MenuState(int32_t command, bool wantMark) {
        int16_t menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        if (menu == nullptr) return false;
        if (!wantMark) return (((*menu)->enableFlags >> item) & 1) != 0;
        int16_t mark = 0;
        GetItemMark(menu, item, &mark);
        return mark != 0;
    }

    CWorkShtDoc* doc_ = nullptr;
    std::vector<CBlock*> blocks_;
};

TEST_F(ModelLinks, AdviseEnabledDropsUnusedListsUpToTheFirstUsedOne) {
    GiveLinks(blocks_[0], {{2, false}});
    GiveLinks(blocks_[1], {{2, true}});
    GiveLinks(blocks_[2], {{1, false}});
    // The query also changes the model: it removes lists without a used slot as it goes and stops
    // at the first used one. Here block 0 loses its list, block 1 ends the walk, and block 2 keeps
    // an unused list because it was not reached.
    EXPECT_TRUE(adviseEnabled(doc_->worksheet));
    EXPECT_FALSE(HasLinks(blocks_[0])) << "passed on the way with no slot in use";
    EXPECT_TRUE(HasLinks(blocks_[1]));
    EXPECT_TRUE(HasLinks(blocks_[2])) << "the walk ended before this block";

    adviseClear(doc_->worksheet);
    for (CBlock* b : blocks_) EXPECT_FALSE(HasLinks(b));
    EXPECT_FALSE(adviseEnabled(doc_->worksheet));
}

TEST_F(ModelLinks, SaveAsAsksBeforeDroppingLinksInUse) {
    GiveLinks(blocks_[1], {{2, true}});
    dialogs::ClearAlertLog();
    // The answer is queued before the command, because the alert is raised and answered inside
    // DoCommand.
    dialogs::QueueAlertAnswer(2);   // Cancel
    doc_->DoCommand(cmdSaveAs);
    ASSERT_FALSE(dialogs::AlertLog().empty());
    EXPECT_NE(LastAlertText().find("links"), std::string::npos) << LastAlertText();
    EXPECT_TRUE(HasLinks(blocks_[1])) << "a refusal keeps the links and ends the command";

    dialogs::QueueAlertAnswer(1);   // OK
    doc_->DoCommand(cmdSaveAs);
    EXPECT_FALSE(HasLinks(blocks_[1]));
}

TEST_F(ModelLinks, HotLinkedBlocksOpenTheirDialogsOnce) {
    // Three used slots of kind 2 on one block must still open a single dialog. The other block has
    // one slot of the wrong kind and one not in use, so each condition is tested separately.
    GiveLinks(blocks_[1], {{2, true}, {2, true}, {2, true}});
    GiveLinks(blocks_[2], {{1, true}, {2, false}});
    dialogs::ClearAlertLog();
    doc_->DoCommand(kHotLinksCommand);
    EXPECT_TRUE(TheBlockDialogView().DialogOpen(blocks_[1]));
    EXPECT_EQ(OpenDialogs(), 1) << "served links and unused hot links open nothing";
    EXPECT_TRUE(dialogs::AlertLog().empty());

    // With every list gone the command has nothing to open and shows its alert. The dialog opened
    // earlier is still up, so only the alert is checked here.
    adviseClear(doc_->worksheet);
    doc_->DoCommand(kHotLinksCommand);
    EXPECT_EQ(LastAlertID(), kNoHotLinksAlert);
}

TEST_F(ModelLinks, SensitivityCommandsFollowTheBlocksSettings) {
    // The tank model has no sensitivity settings: 2019 shows 460, 2027 is disabled.
    dialogs::ClearAlertLog();
    doc_->DoCommand(kSensitivityCommand);
    EXPECT_EQ(LastAlertID(), kNoSensitivityAlert);
    EXPECT_EQ(OpenDialogs(), 0);
    // Menu states are brought up to date only by this call, so it is repeated after each change
    // before the menu is read.
    gBartender->UpdateAllMenus();
    EXPECT_FALSE(MenuState(kSuspendSensitivityCommand, false));
    EXPECT_TRUE(MenuState(kSensitivityCommand, false));

    senseStuff record = DefaultSenseStuff(1.0);
    record.senseItem = 1;
    // Storing a record on one block is enough to make the whole worksheet count as using
    // sensitivity.
    StoreSensitivity(blocks_[2], record);
    EXPECT_TRUE(usesSensitivity(doc_->worksheet));
    gBartender->UpdateAllMenus();
    EXPECT_TRUE(MenuState(kSuspendSensitivityCommand, false));
    EXPECT_TRUE(MenuState(kSuspendSensitivityCommand, true)) << "checked while settings are used";

    // The command is a toggle: the first call sets sensitivitySuspended to 1 and clears the mark,
    // the second returns it to 0, leaving settings active for the dialog check below.
    doc_->DoCommand(kSuspendSensitivityCommand);
    EXPECT_EQ(doc_->document.doc.sensitivitySuspended, 1);
    gBartender->UpdateAllMenus();
    EXPECT_FALSE(MenuState(kSuspendSensitivityCommand, true));
    doc_->DoCommand(kSuspendSensitivityCommand);
    EXPECT_EQ(doc_->document.doc.sensitivitySuspended, 0);

    dialogs::ClearAlertLog();
    doc_->DoCommand(kSensitivityCommand);
    EXPECT_TRUE(dialogs::AlertLog().empty());
    EXPECT_TRUE(TheBlockDialogView().DialogOpen(blocks_[2]));
    EXPECT_EQ(OpenDialogs(), 1);
}

// Sections a model brought along: a publisher's record has kind 0 at bytes 6 and 7.
TEST_F(ModelLinks, PublishersOpenTheirDialogsOnceSubscribersNone) {
    dialogs::ClearAlertLog();
    doc_->DoCommand(kPublishersCommand);
    EXPECT_EQ(LastAlertID(), kNoPublishersAlert);

    auto section = [](int16_t kind) {
        // The record is filled with a non-zero byte so that a kind read from the wrong offset
        // can't pass for 0, the publisher's value.
        std::vector<uint8_t> record(72, 0xA5);
        std::memcpy(record.data() + 6, &kind, 2);
        return record;
    };
    CKeptRecords* subscriber = KeptRecordsOf(blocks_[0]->keptRecords);
    subscriber->AppendChunk(kKeptSections, 'SECS', section(1));
    dialogs::ClearAlertLog();
    doc_->DoCommand(kPublishersCommand);
    EXPECT_EQ(LastAlertID(), kNoPublishersAlert) << "a subscriber is no publisher";
    EXPECT_EQ(OpenDialogs(), 0);

    CKeptRecords* publisher = KeptRecordsOf(blocks_[2]->keptRecords);
    // A subscriber's section comes first, so the search has to go past the first record; two
    // publisher sections follow, and the block's dialog must still open once.
    publisher->AppendChunk(kKeptSections, 'SECS', section(1));
    publisher->AppendChunk(kKeptSections, 'SECS', section(0));
    publisher->AppendChunk(kKeptSections, 'SECS', section(0));
    dialogs::ClearAlertLog();
    doc_->DoCommand(kPublishersCommand);
    EXPECT_TRUE(dialogs::AlertLog().empty());
    EXPECT_TRUE(TheBlockDialogView().DialogOpen(blocks_[2]));
    EXPECT_EQ(OpenDialogs(), 1);
    subscriber->Drop(kKeptSections);
    publisher->Drop(kKeptSections);
}

// Before the run writes its report again, a text window showing the last one is closed
// and that file deleted; a report that no window shows stays on the disk.
TEST_F(ModelLinks, DeleteTextDocClosesTheWindowOfTheFileAndDeletesIt) {
    const std::string shown = folder_.Path() + "/Shown Report.txt";
    const std::string kept = folder_.Path() + "/Kept Report.txt";
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the file is opened below.
    std::ofstream(shown) << "last run\r";
    std::ofstream(kept) << "older run\r";
    SFReply reply;
    ASSERT_TRUE(TextReplyForPath(shown, &reply));
    app_->OpenDocument(&reply);
    ASSERT_NE(FindOpenDoc(shown, "CTextDoc"), nullptr);

    // The report without a window is tried first, while the other one is open, which shows that an
    // open text window alone is not enough: its file has to match the path.
    DeleteTextDoc(kept);
    EXPECT_TRUE(std::filesystem::exists(kept)) << "no window shows it: it stays";
    DeleteTextDoc(shown);
    EXPECT_EQ(FindOpenDoc(shown, "CTextDoc"), nullptr) << "the window is closed";
    EXPECT_FALSE(std::filesystem::exists(shown));
}

}  // namespace
