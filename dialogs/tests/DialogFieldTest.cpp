// The edit fields of block dialogs on the headless desktop: every way text enters a field
// (keys, cut, paste, clear, undo, a drop) reaches the block's data and a run's report; a
// field that only shows its value refuses them all; the length limit; the value-entry
// dialog of a number too wide for its field; the sensitivity setting of a number field
// with its frames; Cancel putting the sensitivity and the modification stamp back; the
// context menu; radio clones following their group; the printed check box and radio.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "blockcall/NumberFormat.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/ClonePanes.h"
#include "dialogs/DialogItems.h"
#include "dialogs/DialogRecords.h"
#include "dialogs/ItemMessage.h"
#include "framework/core/CKorvanArray.h"
#include "framework/views/CPaneBorder.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/SenseStuff.h"
#include "model/blocktypes/RunFlags.h"
#include "model/blocktypes/VocabTables.h"
#include "model/run/CSenseDLOG.h"
#include "model/run/ReportTrace.h"
#include "model/run/RunLoop.h"
#include "model/run/RunWindowApplication.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/Preferences.h"
#include "testsupport/CloneSteps.h"
#include "testsupport/Failures.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/TempPath.h"
#include "toolbox/dialogs/AlertLog.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/scrap/Scrap.h"

namespace {

using testsupport::P;

// Item numbers count within one dialog, so the tank's level and the display's title can both be 3.
// The tests reach the tank's second number field, the capacity, as kLevelItem + 1.
constexpr int16_t kLevelItem = 3;      // the tank's number fields
constexpr int16_t kTitleItem = 3;      // the display's text field
constexpr uint8_t kReturnKey = 0x24;

// Gives a test its own program, headless desktop and opened copy of the tank model. A test finds a
// block, stores a starting value in its data, opens its dialog, edits a field and then compares
// two things: the text the field shows and the bytes the block holds. An edit that changes the
// text but does not reach the block shows up as a difference between them.
class DialogFields : public testing::Test {
protected:
    void SetUp() override {
        program_ = Program::Start(BuiltProgramFolder(KORVAN_BUILD_DIR));
        ASSERT_NE(program_, nullptr);
        // Must come before the application is created, so that it starts with the temporary
        // preferences folder already set.
        SetPreferencesFolder(config_.Path());
        testsupport::StartHeadlessDesktop(testsupport::WithMenus::yes);
        app_ = new CKorvan2App;
        app_->IKorvan2App(BuiltProgramFolder(KORVAN_BUILD_DIR), {});
        const std::string tank = folder_.Path() + "/Tank.mok";
        // The model is opened from a copy in the temporary folder, so nothing a test does to the
        // document can alter the built example.
        std::filesystem::copy_file(std::string(KORVAN_BUILD_DIR) + "/examples/models/Tank.mok", tank);
        ASSERT_TRUE(app_->OpenModelPath(tank));
        doc_ = gActiveModelDoc;
        // Alerts raised while starting up or opening the model would otherwise be counted by the
        // first AlertsOf of a test.
        dialogs::ClearAlertLog();
    }
    // Undoes SetUp in reverse: documents first, then the application, then the desktop they are
    // drawn on. The loop relies on Dispose moving gActiveModelDoc on to another document or to
    // null.
    void TearDown() override {
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
        dialogs::ClearAlertLog();
    }
    // Returns the first block in worksheet order whose type name matches, and whose label matches
    // too if one is given; null if there is none. The object array counts from 1. Names and labels
    // are Str255, so byte 0 is the length and the characters start at byte 1.
    CBlock* BlockOfType(const char* type, const char* label = nullptr) {
        CKorvanArray* objects = doc_->worksheet->objects;
        for (int32_t i = 1; i <= objects->GetNumItems(); ++i) {
            CObject* o = objects->NthItem(i);
            if (!member(o, CBlock)) continue;
            auto* b = static_cast<CBlock*>(o);
            Str255 name;
            b->GetName(name);
            if (std::string(reinterpret_cast<char*>(name + 1), name[0]) != type) continue;
            if (label == nullptr || std::string(reinterpret_cast<char*>(b->label + 1), b->label[0]) == label) return b;
        }
        return nullptr;
    }
    // Opens the dialog the way a user does, by a double click, and picks up the result from the
    // block's openDoc. Null means that something other than a block dialog is there, so callers
    // check before using it.
    static CKorvanDlgDoc* Open(CBlock* block) {
        block->DoubleClick(Point{0, 0}, 0, 1, false);
        return member(block->openDoc, CKorvanDlgDoc) ? static_cast<CKorvanDlgDoc*>(block->openDoc) : nullptr;
    }
    // Null when the item's pane is of another class, which keeps a wrong item number from being
    // cast to a text field.
    static CDialogTextKorvan* Field(CKorvanDlgDoc* doc, int16_t item) {
        CView* pane = doc->itsDialog->FindViewByID(item);
        return member(pane, CDialogTextKorvan) ? static_cast<CDialogTextKorvan*>(pane) : nullptr;
    }
    // The text handle has neither a length byte nor a terminator; the handle's size is the length.
    // A null handle counts as empty text.
    static std::string Text(CEditText* field) {
        Handle h = field->GetTextHandle();
        return h == nullptr ? std::string() : std::string(*h, *h + GetHandleSize(h));
    }
    // Reads the value from the block's own bytes and not from the field. The copy through memcpy
    // makes no demand on how the address is aligned for a double.
    static double NumberAt(CBlock* block, int32_t offset) {
        double v;
        std::memcpy(&v, DialogValueAt(block, offset, 8), 8);
        return v;
    }
    // Writes past the dialog, with no field informed. The tests therefore call it before Open, so
    // that the field picks the value up when it is built.
    static void StoreNumber(CBlock* block, int32_t offset, double v) { std::memcpy(DialogValueAt(block, offset, 8), &v, 8); }
    // Reads the text back from the block, using the field's own offset and storage size. Comparing
    // it with Text shows whether an edit was committed.
    static std::string StoredText(CDialogTextKorvan* field) {
        Str255 text;
        ReadStoredText(DialogValueAt(field->itsBlock, field->dataOffset, field->storage), field->storage, text);
        return std::string(reinterpret_cast<char*>(text + 1), text[0]);
    }
    // ZeroScrap empties the clipboard first, so a later paste finds this text and not something an
    // earlier step left there.
    static void PutClipboard(const std::string& text) {
        ZeroScrap();
        PutScrap(static_cast<int32_t>(text.size()), 'TEXT', text.data());
    }
    // Counts the alerts with this number since the log was last cleared, so a test clears the log
    // just before the step it wants to judge.
    static int AlertsOf(int16_t id) {
        int n = 0;
        for (const dialogs::AlertShown& a : dialogs::AlertLog()) n += a.alert.alertID == id;
        return n;
    }
    // Joins the items of the newest alert, each followed by a bar: items "12" and "5" give
    // "12|5|". A search for a number such as 125 thus cannot match across two items. An empty log
    // gives an empty string.
    static std::string LastAlertText() {
        const auto& log = dialogs::AlertLog();
        if (log.empty()) return {};
        std::string out;
        for (const dialogs::AlertItem& item : log.back().alert.items) out += item.text + "|";
        return out;
    }
    // Input posted to the headless host waits in its queue until the application is given the
    // chance to take it here.
    void Pump() { testsupport::TakeInput(app_); }
    // The middle of a pane, global.
    static Point Middle(CPane* pane) {
        const Rect global = OnScreen(pane);
        // A Point holds the vertical coordinate first. A pane with top 100, bottom 116, left 40
        // and right 100 gives {108, 70}.
        return Point{static_cast<int16_t>((global.top + global.bottom) / 2),
                     static_cast<int16_t>((global.left + global.right) / 2)};
    }
    // The frame of a pane on the screen.
    static Rect OnScreen(CPane* pane) { return testsupport::PaneOnScreen(pane); }
    // Takes global coordinates, which the caller must keep on the screen. The pixels lie row by
    // row, so the index is v times the width plus h; the mask drops the top byte and leaves
    // 0xRRGGBB to compare with.
    static uint32_t Pixel(int16_t h, int16_t v) { return ScreenPixels()[v * ScreenWidth() + h] & 0xFFFFFF; }
    // The key code of the keys the tests type.
    static uint8_t MacKeyCode(char c) {
        // A character without a case here gets key code 0, so a test that types a new character
        // needs a new line.
        switch (c) {
        case '2': return 0x13;
        case '5': return 0x17;
        case '8': return 0x1C;
        case '9': return 0x19;
        case '.': return 0x2F;
        case '\r': return kReturnKey;
        case '\x1B': return 0x35;
        default: return 0;
        }
    }

    // The folders are declared before program_ and so are destroyed after it, since members go in
    // reverse order.
    testsupport::TempFolder config_{"dfconfig"};
    testsupport::TempFolder folder_{"dfmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
    // Not owned: taken from gActiveModelDoc after opening and disposed through that global in
    // TearDown.
    CWorkShtDoc* doc_ = nullptr;
};

// --- Every way in goes through the commit -----------------------------------------------------

TEST_F(DialogFields, CutPasteClearUndoAndDropsReachTheBlock) {
    CBlock* tank = BlockOfType("Tank");
    ASSERT_NE(tank, nullptr);
    // The level is the double at offset 0 of the tank's data. The "123" expected in the field
    // below confirms that this is the value the item shows.
    StoreNumber(tank, 0, 123.0);
    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    CDialogTextKorvan* field = Field(doc, kLevelItem);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(Text(field), "123");
    field->BecomeGopher(true);

    // One edit and what must be seen right after it, both in the field and in the block.
    struct Case {
        const char* what;
        std::function<void()> edit;
        const char* text;
        double stored;   // NaN: NoValue
    };
    // The cases run in this order on one field and each starts from the text the last one left:
    // 123 is cut to 12, replaced by 45.5, brought back to 12 by undo, extended to 120, emptied,
    // and then filled with 7 by the drop. Moving or removing a case changes what the following
    // ones expect. The commands are 16 undo, 18 cut, 20 paste and 21 clear.
    const Case cases[] = {
        {"cut the last digit", [&] { field->SetSelection(2, 3, false); field->DoCommand(18); }, "12", 12.0},
        {"paste over all", [&] { PutClipboard("45.5"); field->SelectAll(false); field->DoCommand(20); }, "45.5", 45.5},
        {"undo the paste", [&] { field->DoCommand(16); }, "12", 12.0},
        {"paste at the end", [&] { PutClipboard("0"); field->SetSelection(2, 2, false); field->DoCommand(20); }, "120", 120.0},
        {"clear all", [&] { field->SelectAll(false); field->DoCommand(21); }, "", std::nan("")},
        {"a drop", [&] {
             field->SetSelection(0, 0, false);
             char seven[] = "7";
             field->DealWithDroppedData(seven, 1, nullptr, 0);
         }, "7", 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit();
        EXPECT_EQ(Text(field), c.text);
        // Read before OK is pressed: an edit has to reach the block at once, not when the dialog
        // closes.
        const double stored = NumberAt(tank, field->dataOffset);
        // NaN compares unequal even to itself, so an emptied field needs its own check.
        if (std::isnan(c.stored))
            EXPECT_TRUE(std::isnan(stored)) << stored;
        else
            EXPECT_DOUBLE_EQ(stored, c.stored);
    }
    EXPECT_TRUE(doc->DlgOK(true));
    EXPECT_DOUBLE_EQ(NumberAt(tank, 0), 7.0) << "OK keeps what the field showed";
}

// A title pasted into the display's dialog is the title its report line carries.
TEST_F(DialogFields, APastedTitleReachesTheRunsReport) {
    CBlock* display = BlockOfType("Display");
    ASSERT_NE(display, nullptr);
    display->SetReportOn(true);
    const unsigned char* record = nullptr;
    // Finds where the item's value lies from the block's item table, before a dialog exists. The
    // record that comes back gives the size of the storage, and a negative offset would mean that
    // the item has no value.
    const int32_t offset = ItemValueOffset(BlockMsta(display), kTitleItem, &record);
    ASSERT_GE(offset, 0);
    const int32_t storage = MstaDataSize(record);
    CKorvanDlgDoc* doc = Open(display);
    ASSERT_NE(doc, nullptr);
    CDialogTextKorvan* title = Field(doc, kTitleItem);
    ASSERT_NE(title, nullptr);
    // Makes sure that the field is a text field; a number field would refuse these letters.
    ASSERT_EQ(title->valueFormat, kTextFieldFormat);
    title->BecomeGopher(true);
    title->SelectAll(false);
    PutClipboard("Pasted title");
    title->DoCommand(20);
    EXPECT_TRUE(doc->DlgOK(true));
    Str255 stored;
    // Uses the offset and size found earlier and not StoredText, so the check does not touch the
    // field after OK has ended its dialog.
    ReadStoredText(DialogValueAt(display, offset, storage), storage, stored);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stored + 1), stored[0]), "Pasted title");

    // The run's report, to a file chosen without a dialog.
    struct ReportFile : RunWindowApplication {
        std::string path;
        // Ignores the suggested texts and answers with the path set below, so the run gets its
        // file without anyone choosing one.
        std::string ChooseReportFile(const char*, const char*) override { return path; }
    } chooser;
    chooser.path = folder_.Path() + "/Report.txt";
    // The chooser is a local object, so it has to be taken out again by ResetRunWindowApplication
    // before this test returns.
    SetRunWindowApplication(chooser);
    doc_->document.doc.generateReport = 1;
    doc_->RunSimulation();
    ResetRunWindowApplication();
    std::ifstream in(chooser.path, std::ios::binary);
    std::stringstream report;
    report << in.rdbuf();
    // The tab after the title is part of the search: it proves that the title ends there in the
    // report and was not run together with other text.
    EXPECT_NE(report.str().find("Pasted title\t"), std::string::npos) << report.str();
}

// The item's record in the block type's table marked "display only" while it lives.
class DisplayOnlyItem {
public:
    // Changes the item's record in place, so it has to exist before the dialog is opened for the
    // field to come up display only. An item without a value leaves flags_ null, and nothing is
    // changed.
    DisplayOnlyItem(CBlock* block, int16_t item) {
        const unsigned char* record = nullptr;
        if (ItemValueOffset(BlockMsta(block), item, &record) >= 0) flags_ = const_cast<unsigned char*>(record) + kMstaFlagsOffset;
        if (flags_ != nullptr) {
            saved_ = *flags_;
            *flags_ = static_cast<unsigned char>(saved_ | 0x20);
        }
    }
    // Puts the whole byte back and does not just clear 0x20, so a record that had the bit from the
    // start keeps it.
    ~DisplayOnlyItem() {
        if (flags_ != nullptr) *flags_ = saved_;
    }
    // A test asserts this first; with no record found, the field would be an ordinary one and the
    // checks would say nothing about the mark.
    bool Marked() const { return flags_ != nullptr; }

private:
    unsigned char* flags_ = nullptr;
    unsigned char saved_ = 0;
};

// Runs the same steps twice. The editable pass shows that the refusals come from the mark and not
// from the steps themselves, and that the mark's destructor has undone it.
TEST_F(DialogFields, ADisplayOnlyFieldRefusesEveryEditAndDrop) {
    CBlock* tank = BlockOfType("Tank");
    ASSERT_NE(tank, nullptr);
    StoreNumber(tank, 0, 5.0);
    // Something has to be on the clipboard, or a paste that changes nothing would look like a
    // refused one.
    PutClipboard("77");
    for (const bool displayOnly : {true, false}) {
        SCOPED_TRACE(displayOnly ? "display only" : "editable");
        // Lives for one pass and ends after the dialog has been cancelled, so the record stays
        // marked as long as the field exists.
        std::unique_ptr<DisplayOnlyItem> mark;
        if (displayOnly) {
            mark = std::make_unique<DisplayOnlyItem>(tank, kLevelItem);
            ASSERT_TRUE(mark->Marked());
        }
        CKorvanDlgDoc* doc = Open(tank);
        ASSERT_NE(doc, nullptr);
        CDialogTextKorvan* field = Field(doc, kLevelItem);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->displayOnly != 0, displayOnly);
        EXPECT_EQ(field->editable != 0, !displayOnly) << "the text itself turns read-only";
        Pattern border{};
        ASSERT_NE(field->GetBorder(), nullptr);
        field->GetBorder()->GetPattern(&border);
        EXPECT_EQ(std::memcmp(&border, displayOnly ? &gCarbonGray : &gCarbonBlack, sizeof border), 0)
            << "the border shows whether it can be edited";

        dialogs::ClearAlertLog();
        if (displayOnly) {
            // Paste, cut, clear and undo, each with the whole text selected so that it has
            // something to replace or remove. Each must leave the 5 alone and raise one alert,
            // which gives the four counted below.
            for (const int32_t command : {20, 18, 21, 16}) {
                SCOPED_TRACE(command);
                field->SelectAll(false);
                field->DoCommand(command);
                EXPECT_EQ(Text(field), "5");
                EXPECT_DOUBLE_EQ(NumberAt(tank, 0), 5.0);
            }
            EXPECT_EQ(AlertsOf(kDisplayOnlyAlert), 4);
            char dropped[] = "9";
            // The drop handler is called directly here and must answer with an error code; further
            // down the same refusal is tried through the host's queue.
            EXPECT_NE(field->DealWithDroppedData(dropped, 1, nullptr, 0), noErr);
            EXPECT_FALSE(field->DragItemsAreAcceptable(0));
        }
        // Text dropped from another program at the field.
        const Point at = Middle(field);
        // The drop is posted at a place on the screen, so the dialog's window is brought to the
        // front before it.
        doc->window->Select();
        host::Headless().PostDropText(at.h, at.v, "3");
        Pump();
        if (displayOnly) {
            EXPECT_EQ(Text(field), "5");
            EXPECT_DOUBLE_EQ(NumberAt(tank, 0), 5.0);
        } else {
            // Where the dropped 3 lands is left open: "53" and "35" both pass. What counts is that
            // the block holds the number the text now spells.
            EXPECT_NE(Text(field).find('3'), std::string::npos) << Text(field);
            EXPECT_DOUBLE_EQ(NumberAt(tank, 0), std::stod(Text(field))) << "the drop reached the block";
        }
        EXPECT_TRUE(doc->DlgCancel());
    }
}

// Keys that only move the caret, and keys with no text of their own, are no characters a
// number field refuses: they type nothing and ask nothing; a letter is refused.
TEST_F(DialogFields, ANumberFieldTakesNavigationKeysWithoutComplaint) {
    CBlock* tank = BlockOfType("Tank");
    ASSERT_NE(tank, nullptr);
    StoreNumber(tank, 0, 25.0);
    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    CDialogTextKorvan* field = Field(doc, kLevelItem);
    ASSERT_NE(field, nullptr);
    field->BecomeGopher(true);
    // A key as the field receives it: the character and the key code that goes with it.
    struct Key {
        const char* what;
        unsigned char ch;
        Byte keyCode;
    };
    const Key keys[] = {{"Home", 0x01, 0x73}, {"End", 0x04, 0x77}, {"Page Up", 0x0B, 0x74},
                        {"Page Down", 0x0C, 0x79}, {"Num Lock", 0x00, 0x47}, {"F5", 0x10, 0x60}};
    // Cleared once and not for each key, so an alert raised by one key also fails the keys after
    // it; the first trace that fails names the culprit.
    dialogs::ClearAlertLog();
    for (const Key& k : keys) {
        SCOPED_TRACE(k.what);
        EventRecord e{};
        e.what = keyDown;
        // The key code goes in the second byte and the character in the lowest: Home, with 0x73
        // and 0x01, becomes 0x7301.
        e.message = static_cast<uint32_t>(k.keyCode) << 8 | k.ch;
        field->DoKeyDown(k.ch, k.keyCode, &e);
        EXPECT_EQ(Text(field), "25");
        EXPECT_TRUE(dialogs::AlertLog().empty()) << LastAlertText();
    }
    EXPECT_DOUBLE_EQ(NumberAt(tank, 0), 25.0);
    EventRecord e{};
    e.what = keyDown;
    e.message = 'x';
    // The counterpart to the loop: without it, a field that refused nothing at all would pass as
    // well.
    field->DoKeyDown('x', 0x07, &e);
    EXPECT_EQ(AlertsOf(kNotANumberKeyAlert), 1) << "a letter is still refused";
    EXPECT_TRUE(doc->DlgCancel());
}

// --- The length limit -----------------------------------------------------------------------------

TEST_F(DialogFields, AnInsertionPastTheLimitIsRefusedWhole) {
    CBlock* display = BlockOfType("Display");
    CBlock* tank = BlockOfType("Tank");
    ASSERT_NE(display, nullptr);
    ASSERT_NE(tank, nullptr);
    CKorvanDlgDoc* titleDoc = Open(display);
    ASSERT_NE(titleDoc, nullptr);
    CDialogTextKorvan* title = Field(titleDoc, kTitleItem);
    ASSERT_NE(title, nullptr);
    // The limit counts characters while the storage also holds the length byte, so it must be the
    // smaller: 32 bytes of storage could hold 31 characters at most.
    const int32_t limit = title->TextLimit();
    ASSERT_GT(limit, 0);
    ASSERT_LT(limit, title->storage) << "room for the length byte";
    title->BecomeGopher(true);
    title->SelectAll(false);
    // The field is emptied so that the length of the pasted text alone decides whether it fits.
    title->DoCommand(21);

    // A paste that would pass the title's storage: alert 450 naming the limit, nothing changes.
    dialogs::ClearAlertLog();
    // One character more than fits, the smallest text that must be refused.
    PutClipboard(std::string(static_cast<size_t>(limit + 1), 'x'));
    int32_t message = 0;
    // The refused paste leaves DoCommand as a failure, which FailureOf catches and turns into its
    // code. The field must still be empty: the text is not cut down to the part that would fit.
    EXPECT_EQ(testsupport::FailureOf([&] { title->DoCommand(20); }, &message), kSilentCancel);
    EXPECT_EQ(Text(title), "");
    EXPECT_EQ(AlertsOf(kTextTooLongAlert), 1);
    EXPECT_NE(LastAlertText().find(std::to_string(limit)), std::string::npos) << LastAlertText();
    // One that just fits goes in and is stored whole.
    PutClipboard(std::string(static_cast<size_t>(limit), 'y'));
    title->DoCommand(20);
    EXPECT_EQ(Text(title), std::string(static_cast<size_t>(limit), 'y'));
    // Shows that the last character was not lost on the way into the block, where the length byte
    // needs its place too.
    EXPECT_EQ(StoredText(title), Text(title));
    EXPECT_TRUE(titleDoc->DlgCancel());

    // The 256th character typed into a number field.
    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    CDialogTextKorvan* field = Field(doc, kLevelItem);
    field->BecomeGopher(true);
    // 255 characters is the most a Str255 can carry, so this fills the field to its limit in one
    // step.
    field->SetTextString(P(std::string(255, '1').c_str()));
    // A caret at the end with nothing selected: a selection would be replaced by the key and the
    // text would not grow.
    field->SetSelection(255, 255, false);
    dialogs::ClearAlertLog();
    EventRecord key{};
    EXPECT_EQ(testsupport::FailureOf([&] { field->DoKeyDown('2', 0x13, &key); }), kSilentCancel);
    EXPECT_EQ(field->GetLength(), 255);
    EXPECT_EQ(AlertsOf(kTextTooLongAlert), 1);
    EXPECT_NE(LastAlertText().find("255"), std::string::npos) << LastAlertText();
    EXPECT_TRUE(doc->DlgCancel());
}

// --- A number too wide for its field -------------------------------------------------------------

TEST_F(DialogFields, ANumberTooWideIsEditedInTheValueEntryDialog) {
    CBlock* tank = BlockOfType("Tank");
    ASSERT_NE(tank, nullptr);
    // Far too long for a field 30 wide, and stored again unchanged when the dialog is cancelled,
    // so it can be compared exactly.
    const double huge = -1.234567e300;
    // Each case: what reaches the field, then the keys typed into dialog 141 (Return is
    // OK, Escape Cancel), and the value stored after it.
    struct Case {
        const char* what;
        bool click;          // a click into the field, else a key
        bool paste;          // Ctrl+V
        std::string typed;
        double stored;
    };
    const Case cases[] = {
        {"a key, then Cancel", false, false, "9\x1B", huge},
        {"a paste, then Cancel", false, true, "9\x1B", huge},
        {"a click, then OK on the value shown", true, false, "\r", huge},
        {"a key, then a new value", false, false, "2.5\r", 2.5},
    };
    // The value is stored and the dialog opened afresh for each case, since a case ends with OK
    // and may leave another value behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StoreNumber(tank, 0, huge);
        CKorvanDlgDoc* doc = Open(tank);
        ASSERT_NE(doc, nullptr);
        CDialogTextKorvan* field = Field(doc, kLevelItem);
        // With format 1 the number 2.5 shows as "2.50", which the check after the keys expects.
        field->valueFormat = 1;
        // ChangeSize takes the change of each edge and not the new size: a field 80 wide gets -50
        // on the right and ends up 30 wide.
        Rect narrow{0, 0, 0, static_cast<int16_t>(30 - field->width)};
        field->ChangeSize(&narrow, false);
        ASSERT_EQ(field->width, 30);
        // Formats the stored number again for the new width. From here the text stands for no
        // number, so committing it would destroy the value.
        field->ShowStoredValue();
        ASSERT_EQ(Text(field), "#######");
        doc->window->Select();
        field->BecomeGopher(true);
        // A value that would be easy to spot if the paste went into the field instead of opening
        // the value-entry dialog.
        PutClipboard("8");
        if (c.click) {
            const Point at = Middle(field);
            host::Headless().PostClick(at.h, at.v);
        } else if (c.paste) {
            host::Headless().PostKey(0x09, 'v', cmdKey);
        } else {
            // This key just opens the dialog and is not part of the number: the last case stores
            // 2.5, not 52.5.
            host::Headless().PostKey(MacKeyCode('5'), '5');
        }
        // The keys are queued before Pump, because the dialog comes up inside it and has to find
        // its input already waiting.
        for (char k : c.typed) host::Headless().PostKey(MacKeyCode(k), static_cast<uint8_t>(k));
        Pump();
        EXPECT_EQ(host::Headless().Pending(), 0u) << "dialog 141 took the keys";
        EXPECT_DOUBLE_EQ(NumberAt(tank, 0), c.stored) << "never the overflow text, never NoValue";
        if (c.stored != huge) {
            EXPECT_EQ(Text(field), "2.50");
        } else {
            EXPECT_EQ(Text(field), "#######");
        }
        // OK commits the fields once more, and a field still showing "#######" must leave the
        // stored number as it is.
        EXPECT_TRUE(doc->DlgOK(true));
        EXPECT_DOUBLE_EQ(NumberAt(tank, 0), c.stored);
    }
}

// --- Sensitivity -----------------------------------------------------------------------------------

class SensitivityFields : public DialogFields {
protected:
    // The colours along the inner row of the field's top edge, where its mark lies.
    struct Marks {
        // Numbers of pixels in exactly these two colours; both are 0 when the field carries no
        // mark.
        int green = 0, red = 0;
    };
    // Has the field drawn again and then counts along its top row, leaving out two pixels at
    // either end: from left 100 to right 160 it looks at 102 to 157. Pump also takes whatever
    // input is waiting, so the tests empty the queue before they call this.
    Marks MarksOf(CDialogTextKorvan* field) {
        field->Refresh();
        Pump();
        const Rect r = OnScreen(field);
        Marks m;
        for (int16_t h = static_cast<int16_t>(r.left + 2); h < r.right - 2; ++h) {
            const uint32_t p = Pixel(h, r.top);
            m.green += p == 0x00C000;
            m.red += p == 0xFF0000;
        }
        return m;
    }
    // Where a click lands on item `item` of the sensitivity dialog, which always opens at
    // the place its resource gives.
    Point SenseItem(int16_t item) {
        RunSetupValues setup;
        // A throwaway dialog, put up just to learn where the item lies and disposed of before the
        // real one opens. It must not be up when the test's click is handled.
        auto* probe = new CSenseDLOG;
        probe->ISenseDLOG(DefaultSenseStuff(0), &setup);
        DialogItemType type;
        Handle h;
        Rect box;
        GetDialogItem(probe->dialog, item, &type, &h, &box);
        GrafPtr saved;
        // LocalToGlobal works in the current port, so the dialog's port is set for the conversion
        // and the former one put back after it.
        GetPort(&saved);
        SetPort(probe->dialog);
        Point p{static_cast<int16_t>((box.top + box.bottom) / 2), static_cast<int16_t>((box.left + box.right) / 2)};
        LocalToGlobal(&p);
        SetPort(saved);
        probe->Dispose();
        // The port was changed without the views knowing, so the next Prepare must set everything
        // up again and not assume that its last pane is still in place.
        CView::ForceNextPrepare();
        return p;
    }
};

TEST_F(SensitivityFields, TheCommandSetsItUpAndTheFrameFollowsItsState) {
    CBlock* tank = BlockOfType("Tank");
    ASSERT_NE(tank, nullptr);
    StoreNumber(tank, 0, 4.0);
    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    CDialogTextKorvan* field = Field(doc, kLevelItem);
    ASSERT_NE(field, nullptr);
    // Index 0 means that the field has no setting; settings count from 1.
    ASSERT_EQ(field->senseIndex, 0);
    Marks m = MarksOf(field);
    EXPECT_EQ(m.green + m.red, 0) << "no mark without a setting";

    // Not while a run goes on.
    host::Headless().PostKey(kReturnKey, 13);
    // Stands in for a run in progress. It is switched off right after the command, or the next one
    // would be refused too.
    gSimulation = true;
    field->DoCommand(kSensitivityCmd);
    gSimulation = false;
    // One posted key makes two events in the queue, so 2 means that nothing was read.
    EXPECT_EQ(host::Headless().Pending(), 2u) << "no dialog took the key";
    EXPECT_EQ(FindSensitivity(tank, kLevelItem, nullptr), 0);

    // Command 2046: the dialog comes up on the defaults; Return is OK.
    field->DoCommand(kSensitivityCmd);
    // The Return posted before the refused command was still waiting and answers this dialog. The
    // dialog may leave the second event behind, which is why the queue is cleared next.
    EXPECT_LT(host::Headless().Pending(), 2u) << "the dialog took the key";
    host::Headless().Clear();
    senseStuff r;
    ASSERT_NE(field->senseIndex, 0);
    EXPECT_EQ(FindSensitivity(tank, kLevelItem, &r), field->senseIndex);
    EXPECT_EQ(r.senseActive, 1);
    EXPECT_EQ(r.stepOn, 1);
    EXPECT_DOUBLE_EQ(r.startValue, 4.0) << "the field's value starts the steps";
    // The record names the field's value in the block's data, header included: the run
    // stores each value there.
    double atRecord = 0;
    Handle data0 = tank->DataHandle(0);
    // The eight bytes must lie within the block's data before they are copied out of it.
    ASSERT_LE(r.senseDataOffset + 8, GetHandleSize(data0));
    std::memcpy(&atRecord, *data0 + r.senseDataOffset, 8);
    EXPECT_EQ(atRecord, 4.0);
    // Compares the addresses as well, since another number in the data might happen to be 4 too.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(*data0) + r.senseDataOffset, DialogValueAt(tank, field->dataOffset, 8));
    EXPECT_EQ(r.senseMstaIndex, field->dmItem2);
    m = MarksOf(field);
    EXPECT_GT(m.green, 10) << "green: the setting is used";
    EXPECT_EQ(m.red, 0);

    // The model's switch off: red.
    doc_->document.doc.sensitivitySuspended = 1;
    // The setting itself is unchanged here; the mark alone has to follow the model's switch, which
    // is put back before the next step.
    m = MarksOf(field);
    EXPECT_EQ(m.green, 0);
    EXPECT_GT(m.red, 5);
    doc_->document.doc.sensitivitySuspended = 0;

    // A value typed by hand switches the setting off: red again.
    field->BecomeGopher(true);
    EventRecord key{};
    // An end far past the text selects all of it, so the 6 replaces the 4 and does not make 46.
    field->SetSelection(0, 32767, false);
    field->DoKeyDown('6', 0x16, &key);
    EXPECT_DOUBLE_EQ(NumberAt(tank, 0), 6.0);
    // The setting must still be there: typing makes it inactive but does not remove it.
    ASSERT_NE(FindSensitivity(tank, kLevelItem, &r), 0);
    EXPECT_EQ(r.senseActive, 0);
    m = MarksOf(field);
    EXPECT_EQ(m.green, 0);
    EXPECT_GT(m.red, 5);

    // Command-click and Remove: the setting goes.
    const Point remove = SenseItem(kSenseItemRemove);
    host::Headless().PostClick(remove.h, remove.v);
    // 0x0100 is the command key among the event modifiers; with it a click brings up the
    // sensitivity dialog, where the posted click then hits Remove.
    field->DoClick(Point{2, 2}, 0x0100, 0);
    EXPECT_LT(host::Headless().Pending(), 2u);
    host::Headless().Clear();
    EXPECT_EQ(field->senseIndex, 0);
    EXPECT_EQ(FindSensitivity(tank, kLevelItem, nullptr), 0);
    m = MarksOf(field);
    EXPECT_EQ(m.green + m.red, 0);
    EXPECT_TRUE(doc->DlgOK(true));
}

// Removing the first of two settings moves the other down a place; the field that shows
// it keeps finding it.
TEST_F(SensitivityFields, RemovingOneRenumbersTheOthers) {
    CBlock* tank = BlockOfType("Tank");
    ASSERT_NE(tank, nullptr);
    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    CDialogTextKorvan* level = Field(doc, kLevelItem);
    CDialogTextKorvan* capacity = Field(doc, kLevelItem + 1);
    ASSERT_NE(capacity, nullptr);
    for (CDialogTextKorvan* f : {level, capacity}) {
        // Each command needs a Return of its own, posted beforehand, because DoCommand does not
        // come back until its dialog has been answered.
        host::Headless().PostKey(kReturnKey, 13);
        f->DoCommand(kSensitivityCmd);
    }
    // Settings are numbered in the order they were made, level first.
    ASSERT_EQ(level->senseIndex, 1);
    ASSERT_EQ(capacity->senseIndex, 2);
    const Point remove = SenseItem(kSenseItemRemove);
    host::Headless().PostClick(remove.h, remove.v);
    level->DoCommand(kSensitivityCmd);
    EXPECT_EQ(level->senseIndex, 0);
    // The field's index has to follow from 2 to 1; an index left at 2 would point past the one
    // setting that remains.
    EXPECT_EQ(capacity->senseIndex, 1);
    senseStuff r;
    ASSERT_TRUE(GetSensitivityAt(tank, 1, &r));
    // Checks the stored record too: place 1 now belongs to the capacity.
    EXPECT_EQ(r.senseItem, kLevelItem + 1);
    EXPECT_TRUE(doc->DlgOK(true));
}

// --- Cancel ----------------------------------------------------------------------------------------

TEST_F(SensitivityFields, CancelPutsTheSettingsAndTheStampBack) {
    CBlock* tank = BlockOfType("Tank");
    ASSERT_NE(tank, nullptr);
    // Stored before the dialog opens, so it is part of the state that Cancel has to bring back.
    senseStuff kept = DefaultSenseStuff(1.0);
    kept.senseItem = kLevelItem + 1;
    StoreSensitivity(tank, kept);
    // A recognisable value; the edits below must replace it, or its return would prove nothing.
    tank->modifiedStamp = 12345;

    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    CDialogTextKorvan* level = Field(doc, kLevelItem);
    CDialogTextKorvan* capacity = Field(doc, kLevelItem + 1);
    EXPECT_EQ(capacity->senseIndex, 1) << "found when the dialog opened";
    host::Headless().PostKey(kReturnKey, 13);
    level->DoCommand(kSensitivityCmd);           // a new setting
    const Point remove = SenseItem(kSenseItemRemove);
    host::Headless().PostClick(remove.h, remove.v);
    capacity->DoCommand(kSensitivityCmd);        // the old one removed
    level->BecomeGopher(true);
    // SetTextString changes just the text on show; UpdateVariable then carries it into the block.
    level->SetTextString(P("8"));
    level->UpdateVariable();
    // Both asserts make sure that there is something to undo. By now the settings are the reverse
    // of the start: the level has one and the capacity has none.
    ASSERT_NE(tank->modifiedStamp, 12345u);
    ASSERT_EQ(FindSensitivity(tank, kLevelItem + 1, nullptr), 0);

    EXPECT_TRUE(doc->DlgCancel());
    EXPECT_EQ(tank->modifiedStamp, 12345u);
    senseStuff r;
    // The old setting is back at its place 1, and the one made in the dialog is gone.
    EXPECT_EQ(FindSensitivity(tank, kLevelItem + 1, &r), 1);
    EXPECT_EQ(FindSensitivity(tank, kLevelItem, nullptr), 0);
    EXPECT_EQ(r.senseActive, kept.senseActive);
}

// --- The context menu, the focus --------------------------------------------------------------------

// The right button pressed in the field and let go on the menu's first entry, Cut.
TEST_F(DialogFields, TheContextMenuCutsFromAnEditableFieldOnly) {
    CBlock* tank = BlockOfType("Tank");
    ASSERT_NE(tank, nullptr);
    StoreNumber(tank, 0, 42.0);
    // The editable pass comes first and leaves 4 in the block; its Cancel has to bring back 42 for
    // the second pass to find.
    for (const bool displayOnly : {false, true}) {
        SCOPED_TRACE(displayOnly ? "display only" : "editable");
        std::unique_ptr<DisplayOnlyItem> mark;
        if (displayOnly) mark = std::make_unique<DisplayOnlyItem>(tank, kLevelItem);
        CKorvanDlgDoc* doc = Open(tank);
        ASSERT_NE(doc, nullptr);
        CDialogTextKorvan* field = Field(doc, kLevelItem);
        field->BecomeGopher(true);
        // Selects the 2 of 42, so a cut leaves 4.
        field->SetSelection(1, 2, false);
        const Point at = Middle(field);
        host::Headless().PostMouseMove(at.h, at.v);
        // 0x1000 is the control key among the event modifiers, the form in which the right button
        // arrives.
        host::Headless().PostMouseDown(at.h, at.v, 0x1000);
        // The entry is chosen by where the button is let go, so the moves and the release use the
        // same offset from the press.
        for (int i = 0; i < 3; ++i) host::Headless().PostMouseMove(static_cast<int16_t>(at.h + 12), static_cast<int16_t>(at.v + 6));
        host::Headless().PostMouseUp(static_cast<int16_t>(at.h + 12), static_cast<int16_t>(at.v + 6), 0x1000);
        Pump();
        EXPECT_EQ(Text(field), displayOnly ? "42" : "4");
        EXPECT_DOUBLE_EQ(NumberAt(tank, 0), displayOnly ? 42.0 : 4.0);
        EXPECT_TRUE(doc->DlgCancel());
    }
}

TEST_F(DialogFields, AHiddenOrDisabledFieldTakesNoFocus) {
    CBlock* tank = BlockOfType("Tank");
    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    CDialogTextKorvan* field = Field(doc, kLevelItem);
    EXPECT_TRUE(field->CanBeGopher());
    field->BecomeGopher(true);
    EXPECT_EQ(gActiveDlgText, field) << "the field being typed into";
    // Enabled state and position are tried one at a time, each put back before the next, so that a
    // refusal has a single cause.
    field->enabled = false;
    EXPECT_FALSE(field->CanBeGopher());
    field->enabled = true;
    field->Offset(9000, 0, false);   // moved out of sight, as the tabs do
    EXPECT_FALSE(field->CanBeGopher());
    field->Offset(-9000, 0, false);
    EXPECT_TRUE(field->CanBeGopher());
    doc->DlgOK(true);
    // The pointer must be cleared when the dialog ends, or it would go on naming a field of a
    // closed dialog.
    EXPECT_EQ(gActiveDlgText, nullptr);
}

// --- Radio clones and printed controls ---------------------------------------------------------------

TEST_F(DialogFields, TheClonesOfARadioGroupFollowTheButtonClicked) {
    CBlock* integrator = BlockOfType("Integrator");
    ASSERT_NE(integrator, nullptr);
    CKorvanDlgDoc* doc = Open(integrator);
    ASSERT_NE(doc, nullptr);
    CWorkSht* ws = doc_->worksheet;
    // Indexed by item minus 4: clones[0] belongs to item 4 and clones[1] to item 5.
    CRadioButtonKorvan* clones[2] = {};
    for (int16_t item : {4, 5}) {
        auto* pane = static_cast<CView*>(doc->itsDialog->FindViewByID(item));
        const int16_t index = AddClientItem(&ws->cloneList, pane, integrator, Point{static_cast<int16_t>(item * 30), 20});
        // The index that AddClientItem returned ties the pane to its entry in the clone list. The
        // clone sits in the worksheet's pane, outside the dialog whose buttons it follows.
        CView* clone = BuildClientItemPane(ws->cloneList, index, doc_->pane, doc_->pane, ws->globalBlocks, ws, 0);
        ASSERT_TRUE(member(clone, CRadioButtonKorvan));
        clones[item - 4] = static_cast<CRadioButtonKorvan*>(clone);
    }
    auto* euler = static_cast<CRadioButtonKorvan*>(doc->itsDialog->FindViewByID(4));
    auto* trapezoid = static_cast<CRadioButtonKorvan*>(doc->itsDialog->FindViewByID(5));
    // Going there, back and there again makes each clone change both ways, so one that merely
    // starts out right does not pass.
    for (CRadioButtonKorvan* clicked : {trapezoid, euler, trapezoid}) {
        clicked->DoGoodClick(1);
        const bool trapezoidOn = clicked == trapezoid;
        EXPECT_EQ(clones[1]->GetValue(), trapezoidOn ? 1 : 0);
        EXPECT_EQ(clones[0]->GetValue(), trapezoidOn ? 0 : 1) << "the other item's clone went off";
    }
    doc->DlgOK(true);
}

TEST_F(DialogFields, CheckBoxesAndRadioButtonsPrintAsBoxes) {
    CBlock* add = BlockOfType("Add");
    CBlock* integrator = BlockOfType("Integrator");
    ASSERT_NE(add, nullptr);
    ASSERT_NE(integrator, nullptr);
    struct Case {
        CBlock* block;
        int16_t item;
        bool round;
    };
    for (const Case& c : {Case{add, 3, false}, Case{integrator, 4, true}}) {
        SCOPED_TRACE(c.item);
        CKorvanDlgDoc* doc = Open(c.block);
        ASSERT_NE(doc, nullptr);
        auto* control = static_cast<CControl*>(doc->itsDialog->FindViewByID(c.item));
        ASSERT_NE(control, nullptr);
        for (const int16_t value : {0, 1}) {
            SCOPED_TRACE(value);
            // The value is set before the area is erased, so whatever setting it draws on the
            // screen is wiped and just the printed form remains to be measured.
            control->SetValue(value);
            control->Prepare();
            Rect r;
            LongRect frame = control->frame;
            control->FrameToWindR(&frame, &r);
            EraseRect(&r);
            // The flag makes Draw take its printing path while still drawing on the screen, where
            // the pixels can be read back.
            control->printing = true;
            control->Draw(nullptr);
            control->printing = false;
            // The box: 12 by 12 at the left, centred on the control's height.
            const Rect global = OnScreen(static_cast<CPane*>(control));
            // Starts inside out, so the first black pixel sets all four edges. Bottom and right
            // lie one past the last black pixel: a single one at 10 gives 10 to 11. With no black
            // pixel the width comes out negative and the check fails.
            Rect box{32767, 32767, -32768, -32768};
            for (int16_t v = global.top; v < global.bottom; ++v)
                for (int16_t h = global.left; h < global.left + 16; ++h)
                    if (Pixel(h, v) == 0) {
                        box.top = std::min(box.top, v);
                        box.left = std::min(box.left, h);
                        box.bottom = std::max<int16_t>(box.bottom, static_cast<int16_t>(v + 1));
                        box.right = std::max<int16_t>(box.right, static_cast<int16_t>(h + 1));
                    }
            EXPECT_EQ(box.right - box.left, 12);
            EXPECT_EQ(box.bottom - box.top, 12);
            EXPECT_NEAR(box.left, global.left + 2, 1);
            EXPECT_NEAR((box.top + box.bottom) / 2, (global.top + global.bottom) / 2, 1) << "centred on the height";
            const int16_t middleV = static_cast<int16_t>(box.top + 6), middleH = static_cast<int16_t>(box.left + 6);
            // The corner of the measured bounds is black for a square, while a circle leaves it
            // empty.
            if (!c.round) EXPECT_EQ(Pixel(box.left, box.top), 0u) << "a square corner";
            else EXPECT_NE(Pixel(box.left, box.top), 0u) << "a round box";
            // When the control is off, the middle must match the pixel just outside the box, so
            // the check does not depend on a particular background colour.
            EXPECT_EQ(Pixel(middleH, middleV), value ? 0u : Pixel(static_cast<int16_t>(box.left - 1), middleV))
                << "crossed or filled when on";
            int dark = 0;
            for (int16_t h = static_cast<int16_t>(global.left + 18); h < global.right; ++h)
                for (int16_t v = global.top; v < global.bottom; ++v) dark += Pixel(h, v) == 0;
            EXPECT_GT(dark, 10) << "the title";
        }
        // Cancel, so that the values set for drawing are not kept as an edit.
        doc->DlgCancel();
    }
}

}  // namespace
