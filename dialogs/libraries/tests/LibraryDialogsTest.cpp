// The close-libraries and save-block dialogs over open libraries: the choices they offer,
// what Install and Close do, and what they refuse.
#include "dialogs/libraries/tests/LibraryFixture.h"

#include "dialogs/libraries/CCloseLibsDialog.h"
#include "dialogs/libraries/CLibListPane.h"
#include "dialogs/libraries/CLibsSelector.h"
#include "dialogs/libraries/CSaveBlkDialog.h"
#include "dialogs/libraries/CVocabSelector.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CScrollPane.h"
#include "framework/dialogs/CDialog.h"
#include "framework/text/CAbstractText.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "toolbox/windows/Windows.h"

namespace {

using namespace libwindowtest;

class LibraryDialogs : public ProgramWithSample {
protected:
    // Two more libraries, copies of the sample under other names.
    void OpenCopies() {
        // The open libraries are listed by name, so the two copies land on either side of the
        // sample: Alpha is 1, the sample 2 and Zulu 3. The row numbers and indexes in the tests
        // below depend on that order.
        for (const char* name : {"Alpha.lik", "Zulu.lik"}) {
            std::filesystem::copy_file(folder_.Path() + "/Sample.lik", folder_.Path() + "/" + name);
            FSSpec fileSpec;
            ASSERT_EQ(PathToFSSpec(folder_.Path() + "/" + name, &fileSpec), noErr);
            fileGet where{};
            where.vRefNum = fileSpec.vRefNum;
            where.dirID = fileSpec.parID;
            ToP(where.fileName, name);
            ASSERT_NE(gLibsHandler->OpenLibrary(&where, nullptr, nullptr, false), nullptr);
        }
    }
    static std::vector<std::string> OpenNames() {
        std::vector<std::string> names;
        for (int32_t i = 1; CLibrary* lib = OpenLibraryAt(i); ++i) names.push_back(Text(lib->fileName));
        return names;
    }
    // A command with no button in the dialog counts as disabled, so a false result does not prove
    // that the button exists.
    static Boolean Enabled(CDirector* d, int32_t command) {
        CButton* b = static_cast<CDialog*>(d->window)->FindButton(command);
        return b != nullptr && b->IsActive();
    }
    // Builds the command number a list sends for a click: the base in the high 16 bits, the row in
    // the low 16, and the whole negated. Base 2 and row 3 would give -(131072 + 3) = -131075. Rows
    // count from 1.
    static int32_t Click(int16_t base, int16_t row) { return -(static_cast<int32_t>(base) * 65536 + row); }
    // Where `pane` lies in its window.
    static Rect InWindow(CPane* pane) {
        LongRect frame;
        pane->GetFrame(&frame);
        Rect r;
        pane->FrameToWindR(&frame, &r);
        return r;
    }
    // All four edges must match exactly. On failure the message gives the pane's real position in
    // the order top, left, bottom, right, the same order as the constants below.
    static testing::AssertionResult Lies(CPane* pane, const Rect& area) {
        const Rect r = InWindow(pane);
        if (EqualRect(&r, &area)) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the pane lies at " << r.top << "," << r.left << "," << r.bottom << ","
                                           << r.right;
    }
    // Clicks (twice for a double click) `down` pixels into `pane`, 20 in from its left,
    // and lets the program take the clicks as it takes the user's.
    void ClickInto(CPane* pane, int16_t down, int clicks = 1) {
        // The frame is turned into global coordinates because the posted click is given as a point
        // on the screen, not in the window.
        LongRect frame;
        pane->GetFrame(&frame);
        Rect r;
        pane->FrameToGlobalR(&frame, &r);
        for (int i = 0; i < clicks; ++i)
            host::Headless().PostClick(static_cast<int16_t>(r.left + 20), static_cast<int16_t>(r.top + down));
        // All clicks are posted before the first event is processed, so the two of a double click
        // arrive together. Each click gets eight turns of the event loop, 16 for a double click.
        for (int turn = 0; turn < 8 * clicks; ++turn) app_->Process1Event();
    }
};

// The item rectangles of the dialog resources that the lists lie over (top, left,
// bottom, right in the dialog).
constexpr Rect kCloseLibsListArea{34, 16, 250, 344};
constexpr Rect kPickLibraryArea{28, 16, 270, 200}, kPickBlockArea{28, 216, 270, 504};

TEST_F(LibraryDialogs, ListsLieOverTheirItemsAndTakeClicks) {
    OpenCopies();
    {
        CCloseLibsDialog* dialog = new CCloseLibsDialog;
        dialog->Open();
        EXPECT_TRUE(Lies(dialog->itsScrollPane, kCloseLibsListArea));
        // A click on the second row (18 pixels each) chooses that library and enables Close.
        ClickInto(dialog->itsScrollPane, 18 + 9);
        // 18 + 9 = 27 pixels down is the middle of the second row, which covers 18 to 35. The
        // first library must stay unchosen.
        EXPECT_FALSE(OpenLibraryAt(1)->selected);
        EXPECT_TRUE(OpenLibraryAt(2)->selected);
        EXPECT_TRUE(Enabled(dialog, cmdOK));
        // A double click on the third chooses it alone; here it opens no library window.
        ClickInto(dialog->itsScrollPane, 2 * 18 + 9, 2);
        // The double click at 2 * 18 + 9 = 45 pixels replaces the earlier choice instead of adding
        // to it.
        EXPECT_FALSE(OpenLibraryAt(2)->selected);
        EXPECT_TRUE(OpenLibraryAt(3)->selected);
        EXPECT_EQ(OpenLibraryAt(3)->itsDoc, nullptr);
        EXPECT_EQ(dialog->dismissCommand, 0) << "the dialog stays up";
        dialog->DoCommand(cmdCancel);
        dialog->Finish();
    }
    {
        CLibrary* library = nullptr;
        Str255 name;
        ToP(name, "Missing");
        // The selection is kept in the block types themselves, not in the dialog, so it is cleared
        // first. A block type left selected could enable OK before anything is picked.
        for (int32_t i = 1; CLibrary* lib = OpenLibraryAt(i); ++i) UnselectAllVocabs(lib);
        CSaveBlkDialog* dialog = new CSaveBlkDialog;
        dialog->Open(nullptr, &library, name, false);
        CScrollPane* libraries = dialog->libScroll;
        CScrollPane* blocks = dialog->blockScroll;
        EXPECT_TRUE(Lies(libraries, kPickLibraryArea));
        EXPECT_TRUE(Lies(blocks, kPickBlockArea));
        // The third library (12-pixel rows), then its second block type (30-pixel rows).
        ClickInto(libraries, 2 * 12 + 6);
        // 2 * 12 + 6 = 30 pixels is the middle of the third library row. Choosing a library there
        // also switches the block list to it, which the next check confirms.
        CLibrary* zulu = OpenLibraryAt(3);
        EXPECT_EQ(dialog->itsBlockList->itsLibrary, zulu);
        EXPECT_FALSE(Enabled(dialog, cmdOK)) << "no block type chosen yet";
        ClickInto(blocks, 30 + 15);
        EXPECT_EQ(NthVocab(zulu, 2)->selectedFlag, 1);
        EXPECT_TRUE(Enabled(dialog, cmdOK));
        // OK hands the choice back through the library pointer and the name buffer given to Open,
        // replacing "Missing".
        dialog->DoCommand(cmdOK);
        EXPECT_EQ(library, zulu);
        EXPECT_EQ(Text(name), Text(NthVocab(zulu, 2)->vocabName));
        dialog->Dispose();
    }
}

TEST_F(LibraryDialogs, CloseClosesTheChosenLibrariesThatNothingUses) {
    OpenCopies();
    // File names are held in capitals, though the copies were made as "Alpha.lik" and "Zulu.lik".
    ASSERT_EQ(OpenNames(), (std::vector<std::string>{"ALPHA.LIK", "SAMPLE.LIK", "ZULU.LIK"}));
    CCloseLibsDialog* dialog = new CCloseLibsDialog;
    dialog->Open();
    EXPECT_EQ(dialog->itsSelector->numItems, 3);
    EXPECT_FALSE(Enabled(dialog, cmdOK)) << "Close waits for a choice";
    // All three chosen; the second holds the model's block types.
    for (int16_t row = 1; row <= 3; ++row) {
        // The row is selected first and the click command sent second, so the list already shows
        // the new choice when the dialog handles the command.
        dialog->itsSelector->AddSelection(row);
        dialog->DoCommand(Click(kCloseLibsCommandBase, row));
    }
    EXPECT_TRUE(Enabled(dialog, cmdOK));
    dialog->DoCommand(cmdOK);
    EXPECT_EQ(dialog->dismissCommand, cmdOK);
    dialog->Finish();
    // One library that is in use does not hold up the others: the first and third close, the
    // second stays, and a single alert names it.
    EXPECT_EQ(OpenNames(), std::vector<std::string>{"SAMPLE.LIK"});
    ASSERT_EQ(AlertTexts().size(), 1u);
    EXPECT_NE(AlertTexts()[0].find("\"SAMPLE.LIK\""), std::string::npos) << AlertTexts()[0];
    EXPECT_FALSE(library_->selected) << "no choice is left behind";
    // The sample was second in the list and is now the only library, so its menu item moves up to
    // the place of the first.
    EXPECT_EQ(library_->menuItem, 6) << "the Library menu items close up";
}

TEST_F(LibraryDialogs, CancelAndATakenBackChoiceCloseNothing) {
    OpenCopies();
    CCloseLibsDialog* dialog = new CCloseLibsDialog;
    dialog->Open();
    dialog->itsSelector->AddSelection(1);
    dialog->DoCommand(Click(kCloseLibsCommandBase, 1));
    EXPECT_TRUE(Enabled(dialog, cmdOK));
    dialog->itsSelector->RemoveSelection(1);
    dialog->DoCommand(Click(kCloseLibsCommandBase, 1));
    EXPECT_FALSE(Enabled(dialog, cmdOK)) << "taking the choice back disables Close";
    // This row is selected without a click command, and then the dialog is cancelled. Neither may
    // leave a library marked as chosen.
    dialog->itsSelector->AddSelection(3);
    dialog->DoCommand(cmdCancel);
    EXPECT_EQ(dialog->dismissCommand, cmdCancel);
    dialog->Finish();
    EXPECT_EQ(OpenNames().size(), 3u);
    for (int32_t i = 1; CLibrary* lib = OpenLibraryAt(i); ++i) EXPECT_FALSE(lib->selected);
}

TEST_F(LibraryDialogs, RenamingRefusesBadAndTakenNames) {
    CLibrary* library = library_;
    Str255 name;
    ToP(name, "Tank");
    UnselectAllVocabs(library_);
    Vocab(library_, "Tank")->selectedFlag = 1;   // the row the library window renames
    CSaveBlkDialog* dialog = new CSaveBlkDialog;
    // The last argument opens the dialog for renaming: it has a name field, and its block list
    // shows the library passed in.
    dialog->Open(nullptr, &library, name, true);
    ASSERT_NE(dialog->nameField, nullptr);
    EXPECT_EQ(dialog->itsBlockList->itsLibrary, library_);
    EXPECT_TRUE(Enabled(dialog, cmdOK)) << "renaming the selected block type";

    struct Case {
        std::string typed;
        bool ends;
        const char* alert;   // part of the error shown, or null
    };
    const std::vector<std::string> names = Names(library_);
    // One dialog serves all the cases, so the only one that ends it must come last. The refused
    // names are one with a leading space, an empty one, one with a control character and one
    // already in the library.
    const Case cases[] = {
        {" Lead", false, "1 to 31"},
        {"", false, "1 to 31"},
        {std::string("Ta\x01nk"), false, "1 to 31"},
        {names.back(), false, "already"},
        {"New Tank", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The log is emptied for each case, so the count of one below covers this attempt only.
        dialogs::ClearAlertLog();
        Str255 typed;
        ToP(typed, c.typed);
        dialog->nameField->SetTextString(typed);
        dialog->DoCommand(cmdOK);
        EXPECT_EQ(dialog->dismissCommand != 0, c.ends);
        if (c.alert != nullptr) {
            ASSERT_EQ(AlertTexts().size(), 1u);
            EXPECT_NE(AlertTexts()[0].find(c.alert), std::string::npos) << AlertTexts()[0];
        } else {
            EXPECT_TRUE(AlertTexts().empty());
        }
    }
    // The accepted name comes back in the buffer given to Open, and the library pointer is
    // unchanged.
    EXPECT_EQ(Text(name), "New Tank");
    EXPECT_EQ(library, library_);
    dialog->Dispose();
}

TEST_F(LibraryDialogs, PickingChoosesALibraryAndABlockType) {
    OpenCopies();
    CLibrary* library = nullptr;
    Str255 name;
    ToP(name, "Missing");
    CSaveBlkDialog* dialog = new CSaveBlkDialog;
    dialog->Open(nullptr, &library, name, false);
    ASSERT_NE(dialog->itsLibList, nullptr);
    EXPECT_EQ(dialog->itsLibList->numItems, 3);
    // The caller passed a null library, so the dialog starts on the first open one.
    EXPECT_EQ(dialog->itsBlockList->itsLibrary, OpenLibraryAt(1)) << "the first library is shown";
    EXPECT_FALSE(Enabled(dialog, cmdOK)) << "no block type chosen yet";

    dialog->DoCommand(Click(kLibListCommandBase, 3));
    CLibrary* zulu = OpenLibraryAt(3);
    EXPECT_EQ(dialog->itsBlockList->itsLibrary, zulu);
    // Old selections are cleared before row 2 is added, which leaves it the one block type for OK
    // to return.
    UnselectAllVocabs(zulu);
    dialog->itsBlockList->AddSelection(2);
    // Block list commands carry no base: the row is simply negated, as Click(0, 2) would give -2.
    dialog->DoCommand(-2);   // the block list's click
    EXPECT_TRUE(Enabled(dialog, cmdOK));
    dialog->DoCommand(cmdOK);
    EXPECT_EQ(dialog->dismissCommand, cmdOK);
    EXPECT_EQ(library, zulu);
    EXPECT_EQ(Text(name), Text(NthVocab(zulu, 2)->vocabName));
    dialog->Dispose();

    // Cancel: no library.
    library = library_;
    // The library pointer goes in non-null here, so the null found after Cancel must have been
    // written by the dialog. A caller can tell a cancelled pick by it.
    dialog = new CSaveBlkDialog;
    dialog->Open(nullptr, &library, name, false);
    dialog->DoCommand(cmdCancel);
    EXPECT_EQ(dialog->dismissCommand, cmdCancel);
    EXPECT_EQ(library, nullptr);
    dialog->Dispose();
}

}  // namespace
