// The library window over the sample library: its rows and status line, its commands,
// refusals, and block types dragged onto the model's worksheet.
#include "dialogs/libraries/tests/LibraryFixture.h"

#include "dialogs/libraries/CVocabListDoc.h"
#include "dialogs/libraries/CVocabSelector.h"
#include "framework/core/CKorvanArray.h"
#include "framework/text/CStaticText.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "toolbox/textedit/TextEdit.h"
#include "model/libraries/CLibsHandler.h"
#include "framework/windows/CDesktop.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/FrameBridges.h"
#include "toolbox/events/EventState.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

using namespace libwindowtest;

class LibraryWindow : public ProgramWithSample {
protected:
    CVocabListDoc* OpenWindow() {
        app_->ExpandLibrary(library_);
        return member(library_->itsDoc, CVocabListDoc) ? static_cast<CVocabListDoc*>(library_->itsDoc) : nullptr;
    }
    static std::string Status(CVocabListDoc* doc) {
        Handle h = doc->itsStatusText->GetTextHandle();
        return h == nullptr ? std::string() : std::string(*h, *h + GetHandleSize(h));
    }
    // A point of the model window's worksheet pane, on the screen.
    Point InModelWindow(int16_t h, int16_t v) {
        Point p{v, h};
        model_->pane->Prepare();
        LocalToGlobal(&p);
        return p;
    }
    int32_t Objects() { return model_->worksheet->objects->GetNumItems(); }
};

TEST_F(LibraryWindow, ListsTheBlockTypesUnderTheStatusLine) {
    CVocabListDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(library_->itsDoc, doc);
    EXPECT_EQ(doc->itsSelector->numItems, library_->blockList->GetNumItems());
    // A current library without a version of its own shows the program's, 'vers' 1 of the
    // program's resources.
    ASSERT_GT(gProgramShortVersion[0], 0) << "read from the program's resources";
    EXPECT_EQ(Status(doc).rfind("Version " + Text(gProgramShortVersion) + "    ", 0), 0u) << Status(doc);
    EXPECT_NE(Status(doc).find("k    "), std::string::npos) << Status(doc);
    Str255 title;
    doc->window->GetTitle(title);
    EXPECT_EQ(Text(title), Text(library_->fileName));
    // A second request brings the same window forward.
    EXPECT_EQ(OpenWindow(), doc);

    // A 40 by 20 icon is drawn 26 by 14, 6 pixels below the box's top; a square one 26 by 26.
    const Rect box{2, 4, 28, 30};
    const Rect wide = ScaledIconBox(box, 40, 20);
    EXPECT_EQ(wide.right - wide.left, 26);
    EXPECT_EQ(wide.bottom - wide.top, 14);
    EXPECT_EQ(wide.top - box.top, 6);
    const Rect square = ScaledIconBox(box, 32, 32);
    EXPECT_EQ(square.right - square.left, 26);
    EXPECT_EQ(square.bottom - square.top, 26);
}

// New Library shows the library it made: the name typed into its save dialog, its window
// opens on the empty list.
TEST_F(LibraryWindow, NewLibraryOpensTheNewLibrarysWindow) {
    const std::string made = folder_.Path() + "/Made.lik";
    for (char ch : made) host::Headless().PostKey(0, static_cast<uint8_t>(ch));
    host::Headless().PostKey(0x24, 0x0D);
    app_->DoCommand(4503);
    ASSERT_NE(gOpenedLib, nullptr);
    EXPECT_EQ(Text(gOpenedLib->fileName), "MADE.LIK");
    ASSERT_TRUE(member(gOpenedLib->itsDoc, CVocabListDoc)) << "its window opened";
    auto* doc = static_cast<CVocabListDoc*>(gOpenedLib->itsDoc);
    EXPECT_TRUE(doc->window->IsVisible());
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), doc->window) << "in front";
    EXPECT_EQ(doc->itsSelector->numItems, 0);
}

// The status line is a static text: the window in front shows no caret in it.
TEST_F(LibraryWindow, TheStatusLineShowsNoCaret) {
    CVocabListDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    doc->window->Select();
    EXPECT_TRUE(doc->itsStatusText->IsActive());
    EXPECT_EQ((*doc->itsStatusText->macTE)->active, 0) << "no caret or selection shown";
}

TEST_F(LibraryWindow, DuplicatesDeletesAndGuardsItsClosing) {
    CVocabListDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    const std::string first = Names(library_)[0];
    UnselectAllVocabs(library_);
    NthVocab(library_, 1)->selectedFlag = 1;
    doc->DoCommand(kCmdLibDuplicate);
    ASSERT_NE(Vocab(library_, first + " Copy"), nullptr);
    EXPECT_EQ(doc->itsSelector->numItems, library_->blockList->GetNumItems()) << "the list follows";

    // The copy is selected: Backspace deletes it after the question.
    EXPECT_EQ(Vocab(library_, first)->selectedFlag, 0);
    doc->DoKeyDown(8, 0, nullptr);
    EXPECT_EQ(Vocab(library_, first + " Copy"), nullptr);
    EXPECT_EQ(doc->itsSelector->numItems, library_->blockList->GetNumItems());

    // A block type used by the open model is not deleted.
    dialogs::ClearAlertLog();
    Str255 tankName;
    ToP(tankName, "Tank");
    ASSERT_NE(Vocab(library_, "Tank"), nullptr);
    UnselectAllVocabs(library_);
    Vocab(library_, "Tank")->selectedFlag = 1;
    doc->DoCommand(kCmdLibDelete);
    EXPECT_NE(Vocab(library_, "Tank"), nullptr);
    ASSERT_EQ(AlertTexts().size(), 2u);
    EXPECT_NE(AlertTexts()[1].find("Tank"), std::string::npos) << AlertTexts()[1];

    // Closing while the libraries are compiled is refused with error 243.
    dialogs::ClearAlertLog();
    doc->SetCompileFlag(true);
    EXPECT_FALSE(doc->Close(false));
    EXPECT_EQ(library_->itsDoc, doc);
    ASSERT_EQ(AlertTexts().size(), 1u);
    EXPECT_NE(AlertTexts()[0].find("compiled"), std::string::npos);
    doc->SetCompileFlag(false);
    EXPECT_TRUE(doc->Close(false));
    EXPECT_EQ(library_->itsDoc, nullptr);
    EXPECT_EQ(Vocab(library_, "Tank")->selectedFlag, 0) << "closing unselects every row";
}

TEST_F(LibraryWindow, DroppingOntoTheWorksheetPlacesTheSelectedBlockTypes) {
    CVocabListDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    model_->window->Select();
    UnselectAllVocabs(library_);
    Vocab(library_, "Tank")->selectedFlag = 1;
    const int32_t before = Objects();
    const Point at = InModelWindow(120, 150);
    events::Input().mouse = at;
    EXPECT_TRUE(doc->itsSelector->DropAt(at));
    EXPECT_EQ(Objects(), before + 1);
    EXPECT_EQ(Vocab(library_, "Tank")->selectedFlag, 0) << "a taken drop unselects the rows";
    EXPECT_FALSE(gPlacingBlocks);

    // Let go over its own window: nothing takes the drop and the rows stay selected.
    Vocab(library_, "Tank")->selectedFlag = 1;
    doc->window->Select();
    Point own{40, 40};
    doc->itsSelector->Prepare();
    LocalToGlobal(&own);
    EXPECT_FALSE(doc->itsSelector->DropAt(own));
    EXPECT_EQ(Vocab(library_, "Tank")->selectedFlag, 1);
    EXPECT_EQ(Objects(), before + 1);
}

TEST_F(LibraryWindow, OpeningMoreThanSeventyIsRefused) {
    CVocabListDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    // 71 selected rows: copies of one block type in the library's list.
    CVocab* tank = Vocab(library_, "Tank");
    std::vector<CVocab*> added;
    for (int i = 0; i < 71; ++i) {
        CVocab* copy = static_cast<CVocab*>(tank->Copy());
        copy->selectedFlag = 1;
        library_->blockList->Append(copy);
        added.push_back(copy);
    }
    tank->selectedFlag = 0;
    doc->UpdateVocabListDoc();
    dialogs::ClearAlertLog();
    doc->DoCommand(kCmdLibOpen);
    ASSERT_EQ(AlertTexts().size(), 1u);
    EXPECT_NE(AlertTexts()[0].find("70"), std::string::npos) << AlertTexts()[0];
    EXPECT_EQ(added.back()->selectedFlag, 1) << "nothing opened";
    // The copies share the block type's resource handles: they leave the list undisposed.
    for (CVocab* v : added) library_->blockList->Remove(v);
}

// The wheel over a library window, whose gopher is the window's document, scrolls its
// block list a step at a time.
TEST_F(LibraryWindow, TheWheelScrollsTheBlockList) {
    CVocabListDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    doc->window->ChangeSize(200, 60);          // a few rows show: the list can scroll
    gGopher = doc;
    const int32_t top = doc->itsSelector->position.v;
    DoWheelRotate(-120);                       // towards the user: down the list
    EXPECT_GT(doc->itsSelector->position.v, top);
    DoWheelRotate(120);
    EXPECT_EQ(doc->itsSelector->position.v, top);
}

}  // namespace
