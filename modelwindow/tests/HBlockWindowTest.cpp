// The window of a hierarchical block's contents: it opens again where it closed and at
// the same scroll position, takes the contents' size when it has no usable place, shows
// the block's label, and its Save acts on the model.
#include <cstring>
#include <string>

#include "examples/BlockValues.h"
#include "examples/SampleModels.h"
#include "framework/menus/CBartender.h"
#include "framework/windows/CWindow.h"
#include "framework/controls/CButton.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocktypes/CVocab.h"
#include "model/hblocks/CHBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CBlockLabel.h"
#include "modelwindow/CHWorkShtDoc.h"
#include "modelwindow/CHelpScrollPane.h"
#include "modelwindow/CWorkShtPane.h"
#include "modelwindow/tests/ModelWindowFixture.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/menus/Menus.h"
#include "shell/help/CHelpBox.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {

// The fixture turns three blocks of the tank model into one hierarchical block, "Demand", and the
// tests open and close the window of its contents. A plain double click opens the window and
// gHBlockWindows closes it; between the two, the block itself carries the place and scroll
// position in savedRect and savedPoint. The tests compare screen rectangles taken from the
// window's port, read menu states from gBartender after an update, and follow Save through to the
// model's own document. SetUp must have succeeded first, as the tests use doc_ and block_ without
// checking them.
class HBlockWindow : public ModelWindow {
protected:
    void SetUp() override {
        ModelWindow::SetUp();
        doc_ = OpenTank();
        ASSERT_NE(doc_, nullptr);
        CWorkSht* ws = doc_->worksheet;
        // The selection is what MakeIntoHBlock gathers up. Clearing it first keeps anything else
        // out of the new block, and each of the three calls then adds one block to it.
        ws->UnselectAll();
        for (const char* label : {sample::kDemandRate, sample::kDemandFactor, sample::kDemand})
            sample::FindBlock(ws, label)->SelectWkObj(false, true);
        // A Pascal string: the first byte is the length, 6. The literal is split because a hex
        // escape takes every hex digit after it, so "\x06Demand" would read D and e as part of the
        // number.
        const unsigned char name[] = "\x06" "Demand";
        block_ = doc_->pane->MakeIntoHBlock(name);
        ASSERT_NE(block_, nullptr);
    }
    // No modifier keys are passed, so this is the plain double click. The result is null when no
    // window was made or when it is of another class, and callers assert on it.
    CHWorkShtDoc* Open() {
        block_->DoubleClick(Point{0, 0}, 0, 0, false);
        return dynamic_cast<CHWorkShtDoc*>(block_->itsWindow);
    }
    void Close(CHWorkShtDoc* window) { gHBlockWindows.close(window); }
    // Prepare comes first because LocalToGlobal converts with the origin of the current port. Both
    // corners are converted, so the result is in screen coordinates and two openings can be
    // compared.
    static Rect Interior(CWindow* w) {
        w->Prepare();
        Rect r = w->GetMacPort()->portRect;
        Point tl{r.top, r.left}, br{r.bottom, r.right};
        LocalToGlobal(&tl);
        LocalToGlobal(&br);
        return Rect{tl.v, tl.h, br.v, br.h};
    }
    // The menu's enableFlags hold one bit for each item, so item 3 is tested by shifting right by
    // 3. A command that leaves `menu` null counts as disabled.
    static bool MenuEnabled(int32_t command) {
        int16_t menuID = 0, item = 0;
        MenuHandle menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        return menu != nullptr && (((*menu)->enableFlags >> item) & 1) != 0;
    }

    CWorkShtDoc* doc_ = nullptr;
    CHBlock* block_ = nullptr;
};

TEST_F(HBlockWindow, ReopensWhereItClosedAtTheSameScrollPosition) {
    CHWorkShtDoc* window = Open();
    ASSERT_NE(window, nullptr);
    window->window->Move(180, 140);
    window->window->ChangeSize(320, 260);
    // The two distances differ so that a swap of v and h would show.
    const LongPt scrolled{30, 40};
    window->pane->ScrollTo(&scrolled, false);
    // Measured before closing, while the window still has a port to measure.
    const Rect interior = Interior(window->window);
    Close(window);
    EXPECT_EQ(block_->itsWindow, nullptr);
    EXPECT_EQ(block_->savedRect.top, interior.top + 1) << "kept inset by 1";
    EXPECT_EQ(block_->savedRect.right, interior.right - 1);
    EXPECT_EQ(block_->savedPoint.v, 30);
    EXPECT_EQ(block_->savedPoint.h, 40);

    window = Open();
    ASSERT_NE(window, nullptr);
    const Rect again = Interior(window->window);
    EXPECT_EQ(again.top, interior.top);
    EXPECT_EQ(again.left, interior.left);
    EXPECT_EQ(again.bottom, interior.bottom);
    EXPECT_EQ(again.right, interior.right);
    LongPt at{};
    window->pane->GetPosition(&at);
    EXPECT_EQ(at.v, 30);
    EXPECT_EQ(at.h, 40);
    Close(window);
}

TEST_F(HBlockWindow, WithoutAUsablePlaceItTakesTheContentsSize) {
    struct Case { const char* what; Rect saved; };
    const Case cases[] = {
        {"never closed", Rect{0, 0, 0, 0}},
        {"off the desktop", Rect{3000, 3000, 3300, 3400}},
        {"under the tools window", Rect{5, 200, 300, 500}},
    };
    // Each pass sets savedRect again before opening, because closing the window at the end of the
    // pass before has stored a place of its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        block_->savedRect = c.saved;
        CHWorkShtDoc* window = Open();
        ASSERT_NE(window, nullptr);
        Rect contents{};
        window->pane->GetWorkShtSize(&contents);
        const Rect interior = Interior(window->window);
        // The size comes from the right and bottom edges of the contents plus 20: contents
        // reaching to 400 across need an interior 420 wide.
        EXPECT_EQ(interior.right - interior.left, contents.right + 20);
        EXPECT_EQ(interior.bottom - interior.top, contents.bottom + 20);
        Close(window);
    }
}

// Revert to Saved is offered while the model read from its file has unsaved changes (an
// edit on the worksheet marks them), and not once it is saved.
TEST_F(HBlockWindow, RevertToSavedIsOfferedWhileTheModelHasChanges) {
    ASSERT_TRUE(doc_->DoSave());   // the block made for the test is saved
    // The flags in the menus change only when they are updated, so each check below follows its
    // own update.
    gBartender->UpdateAllMenus();
    EXPECT_FALSE(MenuEnabled(cmdRevert)) << "nothing to go back from";
    doc_->worksheet->SetDirty();
    gBartender->UpdateAllMenus();
    EXPECT_TRUE(MenuEnabled(cmdRevert));
    ASSERT_TRUE(doc_->DoSave());
    gBartender->UpdateAllMenus();
    EXPECT_FALSE(MenuEnabled(cmdRevert));
}

TEST_F(HBlockWindow, ShowsTheLabelAndSavesTheModel) {
    const unsigned char label[] = "\x04" "Pump";
    block_->SetLabel(label);
    CHWorkShtDoc* window = Open();
    ASSERT_NE(window, nullptr);
    auto* scroll = dynamic_cast<CHelpScrollPane*>(window->scrollPane);
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(scroll->blockLabel, nullptr);
    ASSERT_NE(scroll->helpButton, nullptr);
    Handle text = scroll->blockLabel->GetTextHandle();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(*text, *text + GetHandleSize(text)), "Pump");

    // The model changed (the block was made): Save and Revert on, as the model's.
    doc_->dirty = true;
    window->UpdateMenus();
    EXPECT_TRUE(MenuEnabled(cmdSave));
    EXPECT_TRUE(MenuEnabled(cmdRevert)) << "the model has a file";
    // The command goes to the block's window, yet it is the model document's flag that has to
    // clear.
    window->DoCommand(cmdSave);
    EXPECT_FALSE(doc_->dirty) << "the model was saved";
    window->UpdateMenus();
    EXPECT_FALSE(MenuEnabled(cmdSave));
    EXPECT_FALSE(MenuEnabled(cmdRevert));
    EXPECT_TRUE(MenuEnabled(cmdSaveAs));
    Close(window);
}

// None of the sample blocks inside answers the help button's message: the block's own
// help shows in the help window.
TEST_F(HBlockWindow, ItsHelpButtonShowsTheBlocksHelpWhenNoBlockInsideAnswers) {
    ASSERT_NE(theHelpBox, nullptr);
    const std::string help = "Demand of the tank's outflow.";
    // The help is raw text without a length byte, so the handle is exactly as long as the text.
    Handle text = NewHandle(static_cast<Size>(help.size()));
    ASSERT_NE(text, nullptr);
    std::memcpy(*text, help.data(), help.size());
    block_->itsVocab->res[kVocabHELP] = text;
    CHWorkShtDoc* window = Open();
    ASSERT_NE(window, nullptr);
    auto* scroll = dynamic_cast<CHelpScrollPane*>(window->scrollPane);
    ASSERT_NE(scroll, nullptr);
    ASSERT_NE(scroll->helpButton, nullptr);

    // A click on the button, where a user sees it.
    LongRect frame{};
    scroll->helpButton->GetFrame(&frame);
    Rect box{};
    scroll->helpButton->FrameToWindR(&frame, &box);
    // The button's box is in window coordinates. The port must be current for LocalToGlobal to
    // turn its middle into the screen position that the click needs.
    window->window->Prepare();
    Point middle{static_cast<int16_t>((box.top + box.bottom) / 2), static_cast<int16_t>((box.left + box.right) / 2)};
    LocalToGlobal(&middle);
    // A Point holds v first, but PostClick takes h first.
    host::Headless().PostClick(middle.h, middle.v);
    // At most 200 turns are given to the queued click, so an event that is not taken up fails the
    // test instead of hanging it. Five more turns follow once the loop ends.
    for (int i = 0; i < 200 && host::Headless().Pending() > 0; ++i) app_->Process1Event();
    for (int i = 0; i < 5; ++i) app_->Process1Event();

    ASSERT_NE(theHelpBox->textPane, nullptr);
    Handle shown = theHelpBox->textPane->GetTextHandle();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(std::string(*shown, *shown + theHelpBox->textPane->GetLength()), help);
    ASSERT_NE(theHelpBox->window, nullptr);
    EXPECT_TRUE(theHelpBox->window->IsVisible()) << "the help window shows";
    Close(window);
}

}  // namespace
