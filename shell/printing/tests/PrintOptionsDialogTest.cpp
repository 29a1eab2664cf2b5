// The print options dialog: what each kind of front window turns on and dims, the options
// of an unchecked choice dimmed while it runs, Return printing with item 22 remembered in
// the preferences and Cancel leaving them alone; the abort dialog at the desktop's bottom
// left, without a Close command.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "framework/controls/CControl.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/text/CAbstractText.h"
#include "framework/windows/CWindow.h"
#include "shell/Preferences.h"
#include "shell/printing/CAbortDialog.h"
#include "shell/printing/CPrintDLOG.h"
#include "toolbox/memory/Memory.h"
#include "testsupport/TempPath.h"

namespace {

// Checks the print options dialog by item number, first as it stands after opening for a given
// kind of front window and then while a modal run feeds it clicks and keys. SetUp names a
// temporary folder before the preferences are initialized, so what one dialog remembers can be
// read by the next one opened in the same test. Open hands over a dialog that the test itself has
// to Dispose, also after RunModal has returned its answer. The last test turns to the abort dialog
// and looks at its place, its Close command and the global pointer to it.
class PrintOptions : public dialogtest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        SetPreferencesFolder(config_.Path());
        initializePreferences();
    }
    void TearDown() override {
        // The base class finishes first, while the preferences still exist.
        DialogTest::TearDown();
        DisposePreferences();
    }
    CPrintDLOG* Open(int16_t kind) {
        auto* dlog = new CPrintDLOG;
        dlog->IPrintDLOG(app_, kind);
        return dlog;
    }
    // As a member of the fixture the folder outlives TearDown, so it is still there when the
    // preferences are disposed of.
    testsupport::TempFolder config_{"printoptcfg"};
};

TEST_F(PrintOptions, EachKindStartsWithItsChoices) {
    struct Case {
        int16_t kind;
        // An item may stand in two lists, as being on and being dimmed are separate: for
        // kPrintNotebook item 5 is on and dimmed at once. Items in no list are not checked, so the
        // empty dimmed list of kPrintModel asserts nothing about dimming.
        std::vector<int16_t> on, off, dimmed;
    };
    const Case cases[] = {
        {kPrintModel, {3, 5, 9, 14, 21}, {11, 17, 22}, {}},
        {kPrintBlockDialog, {11, 12, 14, 21}, {3, 17}, {3, 5, 6, 7, 9, 10, 16, 17}},
        {kPrintNotebook, {17, 5, 9}, {3, 11}, {3, 5, 6, 7, 11, 12, 16, 20, 21}},
        {kPrintPlotter, {5, 9, 14}, {3, 11, 17}, {3, 5, 6, 7, 9, 10, 11, 12, 17, 20, 21}},
    };
    for (const Case& c : cases) {
        // Names the kind in a failure message, as the item number alone would not tell which row
        // failed.
        SCOPED_TRACE(c.kind);
        CPrintDLOG* dlog = Open(c.kind);
        for (int16_t item : c.on) EXPECT_TRUE(dlog->ItemOn(item)) << item;
        for (int16_t item : c.off) EXPECT_FALSE(dlog->ItemOn(item)) << item;
        for (int16_t item : c.dimmed) EXPECT_FALSE(dlog->ItemActive(item)) << item;
        dlog->Dispose();
    }
}

// No two items that show words share a place: every label can be read.
TEST_F(PrintOptions, NoLabelCoversAnother) {
    CPrintDLOG* dlog = Open(kPrintModel);
    // Answers false, leaving `r` alone, for a number without a view, for a view that is no pane
    // and for one without words; such items may overlap others freely.
    auto label = [&](int16_t i, Rect* r) {
        CView* v = dlog->window->FindViewByID(i);
        if (v == nullptr || !member(v, CPane)) return false;
        Str255 text;
        // A length byte of zero stands for "no words", and it stays so for a view that is neither
        // control nor text. For a text item just the length is filled in, as the characters do not
        // matter here.
        text[0] = 0;
        if (member(v, CControl)) static_cast<CControl*>(v)->GetTitle(text);
        else if (member(v, CAbstractText)) text[0] = static_cast<unsigned char>(static_cast<CAbstractText*>(v)->GetLength());
        if (text[0] == 0) return false;
        LongRect f = static_cast<CPane*>(v)->frame;
        // The frame is in the pane's own coordinates; two items can be compared only after both
        // are turned into those of their enclosure.
        static_cast<CPane*>(v)->FrameToEnclR(&f);
        *r = Rect{static_cast<int16_t>(f.top), static_cast<int16_t>(f.left), static_cast<int16_t>(f.bottom),
                  static_cast<int16_t>(f.right)};
        return true;
    };
    // Starting b at a + 1 takes a pair once and never sets an item against itself.
    for (int16_t a = 1; a <= kPrintRememberedItem; ++a)
        for (int16_t b = static_cast<int16_t>(a + 1); b <= kPrintRememberedItem; ++b) {
            // SectRect wants a place for the intersection, though just its answer counts.
            // Rectangles that merely touch do not intersect: a label ending at 40 beside one
            // starting at 40 passes.
            Rect ra, rb, both;
            if (label(a, &ra) && label(b, &rb)) EXPECT_FALSE(SectRect(&ra, &rb, &both)) << a << " and " << b;
        }
    dlog->Dispose();
}

// Item 9 on prints the dialogs of all blocks and off only those of the selected blocks;
// its text says so, so that a user who wants every dialog leaves it as it starts, on.
TEST_F(PrintOptions, TheBlocksChoiceSaysWhatItsCheckMarkMeans) {
    CPrintDLOG* dlog = Open(kPrintModel);
    CView* item = dlog->window->FindViewByID(9);
    // The cast to CControl below is valid only for a view that passed this test.
    ASSERT_TRUE(item != nullptr && member(item, CControl));
    Str255 title;
    static_cast<CControl*>(item)->GetTitle(title);
    // A Str255 keeps its length in byte 0 and has no terminating zero, so the string is built from
    // title + 1 with that length.
    std::string text(reinterpret_cast<char*>(title + 1), title[0]);
    // Lower case on both sides lets the wording change its capitals. The cast to unsigned char is
    // needed because tolower is undefined for negative values, which characters above 127 can have
    // as char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(text.find("all blocks"), std::string::npos) << text;
    EXPECT_EQ(text.find("selected"), std::string::npos) << text;
    EXPECT_TRUE(dlog->ItemOn(9)) << "every block's dialog unless the user asks for fewer";
    dlog->Dispose();
}

// Every check box says what the model's printer does with its item: the roles are those
// of the item numbers (the printer reads them by number), and the items it never reads show
// no words at all.
TEST_F(PrintOptions, EachCheckBoxSaysWhatItsItemPrints) {
    // An empty `says` means that the title must be empty; any other value needs to be just a part
    // of it.
    struct Case { int16_t item; const char* says; };
    const Case cases[] = {
        {3, "worksheet"}, {6, "hierarchical blocks"}, {22, "frame"}, {11, "block dialogs"},
        {9, "all blocks"}, {12, "data tables"}, {20, "all tabs"}, {15, "earlier runs"},
        {16, "plot data"}, {17, "notebook"}, {5, ""}, {10, ""}, {14, ""}, {21, ""},
    };
    CPrintDLOG* dlog = Open(kPrintModel);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        CView* item = dlog->window->FindViewByID(c.item);
        ASSERT_TRUE(item != nullptr && member(item, CControl));
        Str255 title;
        static_cast<CControl*>(item)->GetTitle(title);
        std::string text(reinterpret_cast<char*>(title + 1), title[0]);
        for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        // find("") succeeds at position 0 in any title, so the silent items need an exact
        // comparison.
        if (c.says[0] == 0) EXPECT_EQ(text, "");
        else EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
    dlog->Dispose();
}

TEST_F(PrintOptions, UncheckedChoicesDimTheirOptionsAndReturnPrintsAndRemembers) {
    CPrintDLOG* dlog = Open(kPrintModel);
    // Item 22 starts off with fresh preferences, so this click turns it on before the run.
    dlog->ClickItem(kPrintRememberedItem);
    // The first click turns the worksheet choice off and the second turns it on again. The checks
    // are steps of their own after the clicks, since the dimming follows while the dialog runs.
    const int32_t answer = RunModal(dlog, {[&] { dlog->ClickItem(kPrintWorksheetItem); },
                                           [&] {
                                               EXPECT_FALSE(dlog->ItemActive(5));
                                               EXPECT_FALSE(dlog->ItemActive(kPrintRememberedItem));
                                               EXPECT_FALSE(dlog->ItemActive(12)) << "block dialogs are off";
                                               // The flag is set during the run and must be clear
                                               // again once RunModal has returned, which is checked
                                               // below.
                                               EXPECT_TRUE(gPrintDialog);
                                               dlog->ClickItem(kPrintWorksheetItem);
                                           },
                                           [&] { EXPECT_TRUE(dlog->ItemActive(5)); },
                                           Key(dialogtest::kReturnKey, dialogtest::kReturnChar)});
    // The run answers 100 for printing and 101 for cancelling.
    EXPECT_EQ(answer, 100);
    EXPECT_FALSE(gPrintDialog);
    // The mask picks out the one bit, so other flags kept in the same byte do not disturb the
    // check.
    EXPECT_NE(PrefsByte(prefsfield::kFlags1) & kPrintRememberedBit, 0);
    dlog->Dispose();

    // Cancelled with item 22 off: the preferences keep it on.
    CPrintDLOG* again = Open(kPrintModel);
    // A newly opened dialog shows the item on, which proves that the choice is read back from the
    // preferences and not just written there.
    EXPECT_TRUE(again->ItemOn(kPrintRememberedItem));
    again->ClickItem(kPrintRememberedItem);
    EXPECT_EQ(RunModal(again, {[&] { again->DoCommand(101); }}), 101);
    EXPECT_NE(PrefsByte(prefsfield::kFlags1) & kPrintRememberedBit, 0);
    again->Dispose();
}

TEST_F(PrintOptions, EscapeAndCommandPeriodCancelWhereverTheTypingGoes) {
    // Where the typing goes when the key arrives: left as the dialog set it, sent to the level
    // field, or sent to the window itself.
    enum Gopher { kAsStarted, kLevelField, kDialogWindow };
    struct Case {
        const char* what;
        Gopher gopher;
        uint8_t keyCode, charCode;
        uint16_t modifiers;
    };
    const Case cases[] = {
        {"Escape as the dialog starts", kAsStarted, dialogtest::kEscapeKey, dialogtest::kEscapeChar, 0},
        {"Escape in the level field", kLevelField, dialogtest::kEscapeKey, dialogtest::kEscapeChar, 0},
        {"Escape in the dialog", kDialogWindow, dialogtest::kEscapeKey, dialogtest::kEscapeChar, 0},
        {"Cmd-. as the dialog starts", kAsStarted, 0x2F, '.', cmdKey},
        {"Cmd-. in the level field", kLevelField, 0x2F, '.', cmdKey},
        {"Cmd-. in the dialog", kDialogWindow, 0x2F, '.', cmdKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPrintDLOG* dlog = Open(kPrintModel);
        dlog->ClickItem(6);   // the level field is live with its check box on
        CView* levels = dlog->window->FindViewByID(kPrintLevelsItem);
        ASSERT_NE(levels, nullptr);
        // The typing is directed in a step before the key, so that the key meets the gopher under
        // test.
        const int32_t answer = RunModal(dlog, {[&] {
                                                   // Brings the level field in line with the click on
                                                   // item 6 before it is asked to become the gopher.
                                                   dlog->UpdateOptionItems();
                                                   if (c.gopher == kLevelField) levels->BecomeGopher(true);
                                                   if (c.gopher == kDialogWindow) dlog->window->BecomeGopher(true);
                                               },
                                               Key(c.keyCode, c.charCode, c.modifiers)});
        EXPECT_EQ(answer, 101);
        Handle text = static_cast<CAbstractText*>(levels)->GetTextHandle();
        ASSERT_NE(text, nullptr);
        // The text in the handle has no terminator, so its end comes from the handle size. Had the
        // period of Cmd-. reached the field, the text would no longer be "1".
        EXPECT_EQ(std::string(*text, *text + GetHandleSize(text)), "1") << "the key typed nothing";
        dlog->Dispose();
    }
}

TEST_F(PrintOptions, TheAbortDialogSitsAtTheBottomLeftAndCannotBeClosed) {
    auto* dialog = new CAbortDialog;
    dialog->IAbortDialog(app_, nullptr);
    // The test sets the global itself, so that the last check can show Dispose clearing it.
    abortDialog = dialog;
    Rect desk{};
    gDesktop->GetBounds(&desk);
    // The content region is in global coordinates and leaves out the window's frame, so its box
    // compares directly with the desktop's bounds.
    const Rect& r = (**reinterpret_cast<WindowPeek>(dialog->window->GetMacPort())->contRgn).rgnBBox;
    EXPECT_EQ(r.left, desk.left);
    EXPECT_EQ(r.bottom, desk.bottom);
    // Close is turned on first; if it is off afterwards, UpdateMenus did it.
    gBartender->EnableCmd(cmdClose);
    dialog->UpdateMenus();
    int16_t menuID = 0, item = 0;
    MenuHandle menu = nullptr;
    gBartender->FindMenuItem(cmdClose, &menuID, &menu, &item);
    ASSERT_NE(menu, nullptr);
    // Bit 0 of enableFlags is the menu as a whole and bit n is item n, so item 4 is tested by
    // shifting right by 4.
    EXPECT_EQ(((**menu).enableFlags >> item) & 1, 0u) << "Close is off";
    dialog->Dispose();
    EXPECT_EQ(abortDialog, nullptr);
}

}  // namespace
