// app/tests/ProgramControlsTest.cpp
// Controls of a block dialog in the running program, on the shells its start-up installs:
// right clicks (a control's and a popup item's menu offer the clone tool, which the Tools
// window then shows chosen; a data table's menu copies the selected cells), a disabled
// button dimmed and the default button ringed. Each click and each menu choice is a
// mouse press the way a person makes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/datatables/CKorvanDataTable.h"
#include "dialogs/items/CKorvanPopupPane.h"
#include "dialogs/tabs/CTabGrid.h"
#include "draw/DrawTools.h"
#include "draw/tools/CToolsDir.h"
#include "draw/tools/CToolsGrid.h"
#include "examples/BlockValues.h"
#include "framework/controls/CButton.h"
#include "framework/controls/CScrollPane.h"
#include "framework/windows/CWindow.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/CBlock.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/Preferences.h"
#include "shell/ShellGlue.h"
#include "shell/help/CHelpBox.h"
#include "testsupport/CloneSteps.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/PaneOnScreen.h"
#include "testsupport/PixelCounts.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/scrap/Scrap.h"

#include "app/tests/BuiltProgram.h"

namespace {

constexpr int16_t kCloneToolNumber = 17;
constexpr int16_t kContextMenuRowHeight = 16;
constexpr uint16_t kRightClickModifier = 0x1000;   // a right click

class ProgramControls : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(ProgramFolder());
        ASSERT_NE(program_, nullptr);
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(ProgramFolder(), {});
        gInitializing = 0;   // the event loop of a running program
        const std::string tank = folder_.Path() + "/Tank.mok";
        std::filesystem::copy_file(kTank, tank);
        ASSERT_TRUE(app_->OpenModelPath(tank));
        lookup_ = sample::PlaceBlock(gActiveModelDoc->worksheet, "Lookup", Point{300, 400}, "Lookup");
        ASSERT_NE(lookup_, nullptr);
        lookup_->DoubleClick(Point{0, 0}, 0, 1, false);
        ASSERT_TRUE(member(lookup_->openDoc, CKorvanDlgDoc));
        dialog_ = static_cast<CKorvanDlgDoc*>(lookup_->openDoc)->itsDialog;
        ASSERT_NE(dialog_, nullptr);
        testsupport::TakeInput(app_);
        ASSERT_NE(gToolsDir, nullptr);
        gToolsDir->SelectTool(1);
    }
    void TearDown() override {
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
    }
    // A right click at (h, v) on the screen, then a click on item `item` of the menu it
    // brings up (which opens three pixels above and left of the mouse).
    void RightClickAndChoose(int16_t h, int16_t v, int16_t item) {
        host::HeadlessDisplay& screen = host::Headless();
        screen.PostMouseMove(h, v);
        screen.PostMouseDown(h, v, kRightClickModifier);
        screen.PostMouseUp(h, v, kRightClickModifier);
        const int16_t itemV = static_cast<int16_t>(v - 3 + (item - 1) * kContextMenuRowHeight + kContextMenuRowHeight / 2);
        screen.PostMouseMove(static_cast<int16_t>(h + 12), itemV);
        screen.PostClick(static_cast<int16_t>(h + 12), itemV);
        testsupport::TakeInput(app_);
    }
    static Point Middle(CPane* pane) {
        const Rect r = testsupport::PaneOnScreen(pane);
        return Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
    }
    static bool LinkToolChosen() { return gDrawTool == kCloneToolNumber && gToolsDir->toolsGrid->GetSelection() == kCloneToolNumber; }
    CKorvanDataTable* Table() {
        auto* scroll = static_cast<CScrollPane*>(dialog_->FindViewByID(3));
        return member(scroll, CScrollPane) ? dynamic_cast<CKorvanDataTable*>(scroll->panorama) : nullptr;
    }

    // The pixels of `color` inside a button, two pixels in from its frame.
    static int ButtonPixels(CButton* button, uint32_t color) {
        Rect r = testsupport::PaneOnScreen(button);
        InsetRect(&r, 2, 2);
        return testsupport::CountInk(ScreenPixels(), ScreenWidth(), ScreenHeight(), r,
                                     [color](uint32_t c) { return c == color; })
            .pixels;
    }

    testsupport::TempFolder config_{"ctxconfig"};
    testsupport::TempFolder folder_{"ctxmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
    CBlock* lookup_ = nullptr;
    CBlockDialog* dialog_ = nullptr;
};

// The dialog's Help button: a right click neither presses it nor sends its command; its
// menu's one item picks the clone tool.
TEST_F(ProgramControls, AControlOffersTheCloneToolAndNeverTracks) {
    CButton* help = dialog_->itsHelpButton;
    ASSERT_NE(help, nullptr);
    ASSERT_NE(theHelpBox, nullptr);
    const Point at = Middle(help);
    RightClickAndChoose(at.h, at.v, 1);
    EXPECT_TRUE(LinkToolChosen());
    EXPECT_FALSE(theHelpBox->window->visible) << "the button's command was not sent";
}

// The interpolation popup on the Options tab: the right click offers the clone tool, not
// the labels, and leaves the choice as it was.
TEST_F(ProgramControls, APopupItemOffersTheCloneToolInsteadOfItsLabels) {
    dialog_->itsTabGrid->ChangeSelection(2);
    auto* popup = static_cast<CKorvanPopupPane*>(dialog_->FindViewByID(4));
    ASSERT_TRUE(member(popup, CKorvanPopupPane));
    testsupport::TakeInput(app_);
    const int32_t choice = popup->choice;
    const Point at = Middle(popup);
    RightClickAndChoose(at.h, at.v, 1);
    EXPECT_TRUE(LinkToolChosen());
    EXPECT_EQ(popup->choice, choice);
}

// The table's menu (cut, copy, paste, clear, select all, the links, the clone tool): a
// right click selects the cell under it, Copy puts the cell on the clipboard, and item 10
// picks the clone tool.
TEST_F(ProgramControls, ADataTablesMenuCopiesTheSelectedCellAndOffersTheCloneTool) {
    CKorvanDataTable* table = Table();
    ASSERT_NE(table, nullptr);
    table->setValue(9.25, 2, 2);   // the first row's input
    ZeroScrap();
    const Rect r = testsupport::PaneOnScreen(table);
    const int16_t h = static_cast<int16_t>(r.left + table->GetColumnWidth(1) + 8);
    const int16_t v = static_cast<int16_t>(r.top + table->cellHeight + table->cellHeight / 2);
    RightClickAndChoose(h, v, 2);
    EXPECT_EQ(table->selTop, 2);
    EXPECT_EQ(table->selLeft, 2);
    Handle text = NewHandle(0);
    int32_t offset = 0;
    const int32_t size = GetScrap(text, 'TEXT', &offset);
    ASSERT_GT(size, 0) << "Copy put the cell on the clipboard";
    const std::string copied(*text, *text + size);
    DisposeHandle(text);
    EXPECT_EQ(copied.substr(0, 4), "9.25") << copied;

    RightClickAndChoose(h, v, 10);
    EXPECT_TRUE(LinkToolChosen());
}

// The Help button disabled is drawn dimmed (the grey pattern takes every other pixel of
// its title), enabled again it is whole; the OK button, the dialog's default, is ringed
// inside its outline.
TEST_F(ProgramControls, ADisabledButtonIsDimmedAndTheDefaultButtonRinged) {
    constexpr uint32_t kBlack = 0;
    CButton* help = dialog_->itsHelpButton;
    ASSERT_NE(help, nullptr);
    help->enabled = false;
    help->Refresh();
    testsupport::TakeInput(app_);
    const int dimmed = ButtonPixels(help, kBlack);
    help->enabled = true;
    help->Refresh();
    testsupport::TakeInput(app_);
    const int whole = ButtonPixels(help, kBlack);
    EXPECT_GT(dimmed, 0);
    EXPECT_LT(dimmed, whole * 3 / 4) << "the title drawn through the grey pattern";

    auto* ok = static_cast<CButton*>(dialog_->FindViewByID(1));
    auto* cancel = static_cast<CButton*>(dialog_->FindViewByID(2));
    ASSERT_TRUE(member(ok, CButton) && member(cancel, CButton));
    ok->Refresh();
    cancel->Refresh();
    testsupport::TakeInput(app_);
    // Two pixels in, the default's ring is black all round; the other's face is not.
    EXPECT_GT(ButtonPixels(ok, kBlack), ButtonPixels(cancel, kBlack) + 60);
}

}  // namespace
