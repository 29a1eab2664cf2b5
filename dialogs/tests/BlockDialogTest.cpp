// The block dialogs of the sample tank model: each block type's dialog opens from a
// double click with its stored values, OK keeps an edit, Cancel puts the data back byte
// for byte, a value stored by the block shows in the open pane, radio groups stay
// exclusive, and damaged item tables are refused before any pane is made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/CKorvan2App.h"
#include "app/Program.h"
#include "dialogs/CBlockDialog.h"
#include "modelwindow/CBlockLabel.h"
#include "dialogs/CDialogTextKorvan.h"
#include "modelwindow/CHelpScrollPane.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/DialogItems.h"
#include "dialogs/DialogRecords.h"
#include "dialogs/ItemMessage.h"
#include "dialogs/datatables/CKorvanDataTable.h"
#include "dialogs/items/CKorvanPopupPane.h"
#include "dialogs/tabs/CTabGrid.h"
#include "examples/BlockValues.h"
#include "framework/controls/CButton.h"
#include "toolbox/quickdraw/Screen.h"
#include "toolbox/windows/Windows.h"
#include "framework/views/CPicture.h"
#include "framework/controls/CIconPane.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/TableBinding.h"
#include "model/blocktypes/CVocab.h"
#include "runtime/dialogs/TabFunctions.h"
#include "runtime/dialogs/TableFunctions.h"
#include "runtime/globalarrays/GlobalArrays.h"
#include "runtime/messages/BlockNumbers.h"
#include "model/blocktypes/VocabTables.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "shell/Preferences.h"
#include "shell/ShellGlue.h"
#include "shell/help/CHelpBox.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "framework/controls/CGridSelector.h"
#include "host/display/HeadlessDisplay.h"
#include "shell/tips/CCpChore.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/quickdraw/Screen.h"
#include "testsupport/CloneSteps.h"
#include "testsupport/Failures.h"
#include "testsupport/HeadlessDesktop.h"
#include "testsupport/PixelCounts.h"
#include "dialogs/CKorvanDlgPane.h"
#include "model/worksheet/WorksheetView.h"
#include "toolbox/events/EventSources.h"
#include "testsupport/TempPath.h"
#include "toolbox/memory/Memory.h"

namespace {

class BlockDialogs : public testing::Test {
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
        doc_ = gActiveModelDoc;
    }
    void TearDown() override {
        while (gActiveModelDoc != nullptr) gActiveModelDoc->Dispose();
        app_->Exit();
        testsupport::StopHeadlessDesktop();
    }
    std::vector<CBlock*> Blocks() {
        std::vector<CBlock*> blocks;
        CKorvanArray* objects = doc_->worksheet->objects;
        for (int32_t i = 1; i <= objects->GetNumItems(); ++i)
            if (CObject* o = objects->NthItem(i); member(o, CBlock)) blocks.push_back(static_cast<CBlock*>(o));
        return blocks;
    }
    CBlock* BlockOfType(const char* type) {
        for (CBlock* b : Blocks()) {
            Str255 name;
            b->GetName(name);
            if (std::string(reinterpret_cast<char*>(name + 1), name[0]) == type) return b;
        }
        return nullptr;
    }
    static CKorvanDlgDoc* Open(CBlock* block) {
        block->DoubleClick(Point{0, 0}, 0, 1, false);
        return member(block->openDoc, CKorvanDlgDoc) ? static_cast<CKorvanDlgDoc*>(block->openDoc) : nullptr;
    }
    static std::vector<unsigned char> Data0(CBlock* block) {
        Handle h = block->DataHandle(0);
        return {*h, *h + GetHandleSize(h)};
    }
    static std::string Text(CEditText* field) {
        Handle h = field->GetTextHandle();
        return h == nullptr ? std::string() : std::string(*h, *h + GetHandleSize(h));
    }
    static LongRect InEnclosure(CPane* pane) {
        LongRect r = pane->frame;
        pane->FrameToEnclR(&r);
        return r;
    }
    static double NumberAt(CBlock* block, int32_t offset) {
        double v;
        std::memcpy(&v, DialogValueAt(block, offset, 8), 8);
        return v;
    }

    testsupport::TempFolder config_{"bdconfig"};
    testsupport::TempFolder folder_{"bdmodels"};
    std::unique_ptr<Program> program_;
    CKorvan2App* app_ = nullptr;
    CWorkShtDoc* doc_ = nullptr;
};

TEST_F(BlockDialogs, EveryBlockTypeOpensWithItsStoredValues) {
    std::set<std::string> opened;
    for (CBlock* block : Blocks()) {
        Str255 name;
        block->GetName(name);
        const std::string type(reinterpret_cast<char*>(name + 1), name[0]);
        SCOPED_TRACE(type);
        Handle msta = BlockMsta(block);
        if (msta == nullptr || GetMstaNumItems(msta) == 0) continue;   // a type without items
        CKorvanDlgDoc* doc = Open(block);
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(doc->window->IsVisible());
        int32_t offset = 0;
        for (int16_t p = 1; p <= GetMstaNumItems(msta); ++p) {
            const unsigned char* record = nullptr;
            ASSERT_NE(GetMstaItem(msta, static_cast<int16_t>(-p), &record, nullptr, nullptr), 0);
            CView* pane = doc->itsDialog->FindViewByID(GetMstaDItem(record));
            ASSERT_NE(pane, nullptr);
            if (record[0] == kMstaNumber) {
                ASSERT_TRUE(member(pane, CDialogTextKorvan));
                auto* field = static_cast<CDialogTextKorvan*>(pane);
                const double stored = NumberAt(block, offset);
                if (stored == stored) {
                    EXPECT_DOUBLE_EQ(std::stod(Text(field)), stored);
                }
            } else if (record[0] == kMstaRadio || record[0] == kMstaCheckBox) {
                int16_t v;
                std::memcpy(&v, DialogValueAt(block, offset, 2), 2);
                EXPECT_EQ(static_cast<CControl*>(pane)->GetValue(), v);
            }
            offset += MstaDataSize(record);
        }
        opened.insert(type);
        EXPECT_TRUE(doc->DlgOK(true));
        EXPECT_EQ(block->openDoc, nullptr);
    }
    EXPECT_TRUE(opened.count("Tank") == 1 && opened.count("Integrator") == 1 && opened.count("Constant") == 1)
        << opened.size();
}

// A block type's item list with an icon item (type 32, the note icon) and a picture item
// (type 64, the program's picture 4002, 12 by 16, drawn three times its size) below its
// items: the dialog shows both where the list puts them.
TEST_F(BlockDialogs, IconAndPictureItemsShowTheirResources) {
    CBlock* block = BlockOfType("Constant");
    ASSERT_NE(block, nullptr);
    CVocab* vocab = block->itsVocab;
    Handle original = BlockDitl(block);
    ASSERT_NE(original, nullptr);
    std::vector<unsigned char> ditl(*original, *original + GetHandleSize(original));
    int16_t count = 0;
    std::memcpy(&count, ditl.data(), 2);
    int16_t below = 0;
    for (int16_t i = 1; i <= count + 1; ++i) {
        DitlEntry entry;
        if (ReadDitlEntry(original, i, &entry)) below = std::max(below, entry.box.bottom);
    }
    const Rect iconBox{static_cast<int16_t>(below + 10), 20, static_cast<int16_t>(below + 42), 52};
    const Rect pictureBox{static_cast<int16_t>(below + 10), 80, static_cast<int16_t>(below + 46), 128};
    auto item = [&](const Rect& box, uint8_t type, int16_t id) {
        std::vector<unsigned char> it(14 + 2, 0);
        const int16_t corners[] = {box.top, box.left, box.bottom, box.right};
        std::memcpy(it.data() + 4, corners, 8);
        it[12] = static_cast<unsigned char>(type | 0x80);   // disabled: shown, not clicked
        it[13] = 2;
        std::memcpy(it.data() + 14, &id, 2);
        ditl.insert(ditl.end(), it.begin(), it.end());
    };
    constexpr int16_t kNoteIcon = 1, kDialogPicture = 4002;
    item(iconBox, 32, kNoteIcon);
    item(pictureBox, 64, kDialogPicture);
    const int16_t more = static_cast<int16_t>(count + 2);
    std::memcpy(ditl.data(), &more, 2);
    Handle extended = NewHandle(static_cast<Size>(ditl.size()));
    std::memcpy(*extended, ditl.data(), ditl.size());
    vocab->res[kVocabDITL] = extended;
    // The dialog's size (the rectangle that heads its item records) takes them in.
    Handle originalRecords = BlockMsta(block);
    ASSERT_NE(originalRecords, nullptr);
    Handle records = NewHandle(GetHandleSize(originalRecords));
    std::memcpy(*records, *originalRecords, static_cast<size_t>(GetHandleSize(originalRecords)));
    {
        int16_t size[4];
        std::memcpy(size, *records, sizeof size);
        size[2] = std::max<int16_t>(size[2], static_cast<int16_t>(below + 56));
        size[3] = std::max<int16_t>(size[3], 140);
        std::memcpy(*records, size, sizeof size);
    }
    vocab->res[kVocabMSTA] = records;
    struct Restore {
        CVocab* vocab;
        Handle original, originalRecords;
        ~Restore() {
            DisposeHandle(vocab->res[kVocabDITL]);
            vocab->res[kVocabDITL] = original;
            DisposeHandle(vocab->res[kVocabMSTA]);
            vocab->res[kVocabMSTA] = originalRecords;
        }
    } restore{vocab, original, originalRecords};

    CKorvanDlgDoc* doc = Open(block);
    ASSERT_NE(doc, nullptr);
    const int16_t iconItem = static_cast<int16_t>(count + 2), pictureItem = static_cast<int16_t>(count + 3);
    CView* icon = doc->itsDialog->FindViewByID(iconItem);
    CView* picture = doc->itsDialog->FindViewByID(pictureItem);
    ASSERT_TRUE(member(icon, CIconPane));
    ASSERT_TRUE(member(picture, CPicture));
    EXPECT_EQ(static_cast<CIconPane*>(icon)->iconID, kNoteIcon);
    EXPECT_TRUE(icon->IsVisible());
    EXPECT_TRUE(picture->IsVisible());
    doc->window->Select();
    for (int i = 0; i < 5; ++i) app_->Process1Event();   // its activate and update events
    events::PresentScreen(true);
    auto topLeft = [](CView* view) {
        auto* pane = static_cast<CPane*>(view);
        LongRect frame = pane->frame;
        Rect global{};
        pane->FrameToGlobalR(&frame, &global);
        return Point{global.top, global.left};
    };
    // Both lie inside the window's content, where the screen shows them.
    // The window's content on the screen, in global coordinates.
    const Rect content = (**reinterpret_cast<WindowPeek>(doc->window->GetMacPort())->contRgn).rgnBBox;
    for (CView* view : {icon, picture}) {
        LongRect f = static_cast<CPane*>(view)->frame;
        Rect global{};
        static_cast<CPane*>(view)->FrameToGlobalR(&f, &global);
        EXPECT_TRUE(global.top >= content.top && global.left >= content.left && global.bottom <= content.bottom &&
                    global.right <= content.right)
            << "item (" << global.top << ", " << global.left << ", " << global.bottom << ", " << global.right
            << ") in content (" << content.top << ", " << content.left << ", " << content.bottom << ", " << content.right << ")";
    }
    const uint32_t* pixels = ScreenPixels();
    const int width = ScreenWidth();
    auto black = [&](Point at, int h, int v) { return (pixels[(at.v + v) * width + at.h + h] & 0xFFFFFF) == 0; };
    // The note icon: its balloon's top edge on row 2 from column 2 to 29, empty below it.
    const Point i = topLeft(icon);
    EXPECT_TRUE(black(i, 10, 2));
    EXPECT_TRUE(black(i, 25, 2));
    EXPECT_FALSE(black(i, 10, 4));
    // The picture, scaled 3 times: its title bar (rows 0 to 2, so 0 to 8) painted, the
    // dialog's body below it white.
    const Point p = topLeft(picture);
    EXPECT_TRUE(black(p, 24, 4));
    EXPECT_FALSE(black(p, 24, 18));
    EXPECT_TRUE(doc->DlgOK(true));
}

TEST_F(BlockDialogs, OkKeepsAnEditAndCancelPutsTheBytesBack) {
    CBlock* tank = BlockOfType("Tank");
    ASSERT_NE(tank, nullptr);
    const std::vector<unsigned char> before = Data0(tank);
    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    auto* field = static_cast<CDialogTextKorvan*>(doc->itsDialog->FindViewByID(3));
    ASSERT_TRUE(member(field, CDialogTextKorvan));
    field->SetTextString(testsupport::P("42.5"));
    field->UpdateVariable();
    EXPECT_DOUBLE_EQ(NumberAt(tank, field->dataOffset), 42.5);
    EXPECT_TRUE(doc->DlgCancel());
    EXPECT_EQ(Data0(tank), before);

    doc = Open(tank);
    field = static_cast<CDialogTextKorvan*>(doc->itsDialog->FindViewByID(3));
    field->SetTextString(testsupport::P("7"));
    field->UpdateVariable();
    EXPECT_TRUE(doc->DlgOK(true));
    EXPECT_DOUBLE_EQ(NumberAt(tank, 0), 7.0);
    EXPECT_FALSE(doc == tank->openDoc);
}

// Items 1 and 2 of every sample dialog are its OK and Cancel buttons; a click on them
// reaches the dialog document.
TEST_F(BlockDialogs, TheOkAndCancelButtonsKeepOrPutBackTheEdits) {
    CBlock* tank = BlockOfType("Tank");
    ASSERT_NE(tank, nullptr);
    const std::vector<unsigned char> before = Data0(tank);
    struct Case {
        int16_t button;
        const char* title;
        bool keeps;
    };
    for (const Case& c : {Case{2, "Cancel", false}, Case{1, "OK", true}}) {
        SCOPED_TRACE(c.title);
        CKorvanDlgDoc* doc = Open(tank);
        ASSERT_NE(doc, nullptr);
        auto* button = static_cast<CEnterButtonKorvan*>(doc->itsDialog->FindViewByID(c.button));
        ASSERT_TRUE(member(button, CEnterButtonKorvan));
        Str255 title;
        button->GetTitle(title);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), c.title);
        auto* field = static_cast<CDialogTextKorvan*>(doc->itsDialog->FindViewByID(3));
        EXPECT_GT(InEnclosure(button).top, InEnclosure(field).bottom) << "the buttons sit under the fields";
        field->SetTextString(testsupport::P("61"));
        field->UpdateVariable();
        button->DoGoodClick(1);
        EXPECT_EQ(tank->openDoc, nullptr) << "the button closed the dialog";
        if (c.keeps)
            EXPECT_DOUBLE_EQ(NumberAt(tank, 0), 61.0);
        else
            EXPECT_EQ(Data0(tank), before);
    }
}

// The dialog takes a dialog's keys from its fields: Tab moves to the next field, Return
// clicks OK and keeps the edit, Escape clicks Cancel and puts the data back.
TEST_F(BlockDialogs, TabReturnAndEscapeActAsInEveryDialog) {
    CBlock* tank = BlockOfType("Tank");
    ASSERT_NE(tank, nullptr);
    const std::vector<unsigned char> before = Data0(tank);
    EventRecord key{};
    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    auto* first = static_cast<CDialogTextKorvan*>(doc->itsDialog->FindEquationPane(1));
    CView* second = doc->itsDialog->FindEquationPane(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->BecomeGopher(true);
    first->DoKeyDown(9, 0x30, &key);
    EXPECT_EQ(gGopher, second) << "Tab moved on";
    second->DoKeyDown(9, 0x30, &key);
    EXPECT_EQ(gGopher, first) << "and round to the first field";

    first->SetTextString(testsupport::P("61"));
    first->UpdateVariable();
    first->DoKeyDown(27, 0x35, &key);
    EXPECT_EQ(tank->openDoc, nullptr) << "Escape closed the dialog";
    EXPECT_EQ(Data0(tank), before);

    doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    first = static_cast<CDialogTextKorvan*>(doc->itsDialog->FindEquationPane(1));
    first->BecomeGopher(true);
    first->SetTextString(testsupport::P("61"));
    first->UpdateVariable();
    first->DoKeyDown(13, 0x24, &key);
    EXPECT_EQ(tank->openDoc, nullptr) << "Return closed the dialog";
    EXPECT_DOUBLE_EQ(NumberAt(tank, 0), 61.0);
}

// The lookup block's dialog: a table of input and output pairs on the first tab, the
// interpolation popup on the second.
TEST_F(BlockDialogs, TheTabbedLookupDialogShowsItsTableAndPopupAndKeepsOrRestoresEdits) {
    CBlock* lookup = sample::PlaceBlock(doc_->worksheet, "Lookup", Point{300, 400}, "Lookup");
    ASSERT_NE(lookup, nullptr);
    const unsigned char* record = nullptr;
    const int32_t tableAt = ItemValueOffset(BlockMsta(lookup), 3, &record);
    const int32_t popupAt = ItemValueOffset(BlockMsta(lookup), 4, &record);
    ASSERT_GE(tableAt, 0);
    ASSERT_EQ(popupAt - tableAt, 5 * 2 * 8);   // five rows of two doubles
    const double cell = 3.5;
    std::memcpy(DialogValueAt(lookup, tableAt + 8, 8), &cell, 8);   // row 0, the output
    const int16_t linear = 2;
    std::memcpy(DialogValueAt(lookup, popupAt, 2), &linear, 2);
    lookup->lastTab = 7;                                             // past the two tabs
    const std::vector<unsigned char> before = Data0(lookup);

    CKorvanDlgDoc* doc = Open(lookup);
    ASSERT_NE(doc, nullptr);
    CBlockDialog* dialog = doc->itsDialog;
    ASSERT_NE(dialog->itsTabGrid, nullptr);
    ASSERT_EQ(dialog->itsTabGrid->GetNumTabs(), 2);
    Str255 name;
    dialog->itsTabGrid->GetTabString(2, name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Options");
    EXPECT_EQ(dialog->itsTabGrid->GetSelection(), 1);
    EXPECT_EQ(lookup->lastTab, 1);

    CView* tablePane = dialog->FindViewByID(3);
    ASSERT_TRUE(member(tablePane, CScrollPane));
    CView* inner = static_cast<CScrollPane*>(tablePane)->panorama;
    ASSERT_TRUE(member(inner, CKorvanDataTable));
    auto* table = static_cast<CKorvanDataTable*>(inner);
    EXPECT_EQ(table->dataOffset, DialogValuesStart(lookup) + tableAt);
    EXPECT_DOUBLE_EQ(lookup->getValue(2, 3, table->Binding()), 3.5);   // title row and row numbers first
    auto* popup = static_cast<CKorvanPopupPane*>(dialog->FindViewByID(4));
    ASSERT_TRUE(member(popup, CKorvanPopupPane));
    EXPECT_EQ(popup->choice, 2);
    Str255 label;
    ASSERT_TRUE(PopupLabel(popup->labelText, 2, label));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(label + 1), label[0]), "Linear");

    // Each tab shows its own items.
    EXPECT_TRUE(tablePane->IsVisible());
    EXPECT_FALSE(popup->IsVisible());
    dialog->itsTabGrid->ChangeSelection(2);
    EXPECT_FALSE(tablePane->IsVisible());
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_EQ(lookup->lastTab, 2);

    // Edits go into the block's data; Cancel puts every byte back.
    popup->NewMenuSelection(1);
    int16_t chosen;
    std::memcpy(&chosen, DialogValueAt(lookup, popupAt, 2), 2);
    EXPECT_EQ(chosen, 1);
    table->setValue(9.25, 2, 2);   // the first row's input
    EXPECT_DOUBLE_EQ(NumberAt(lookup, tableAt), 9.25);
    EXPECT_NE(Data0(lookup), before);
    EXPECT_TRUE(doc->DlgCancel());
    EXPECT_EQ(Data0(lookup), before);

    // OK keeps them, and the dialog opens again on the tab it was left at.
    doc = Open(lookup);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->itsDialog->itsTabGrid->GetSelection(), 2);
    static_cast<CKorvanPopupPane*>(doc->itsDialog->FindViewByID(4))->NewMenuSelection(1);
    EXPECT_TRUE(doc->DlgOK(true));
    std::memcpy(&chosen, DialogValueAt(lookup, popupAt, 2), 2);
    EXPECT_EQ(chosen, 1);
    EXPECT_DOUBLE_EQ(NumberAt(lookup, tableAt + 8), 3.5);
}

// Each tab of the lookup's dialog shows its own items and no other tab's, laid out from
// the top of the tab's area; OK and Cancel show on both, under every tab's items. The
// table's label showed on the Options tab too, and the popup sat down below where the
// table lies on the other tab.
TEST_F(BlockDialogs, EachTabOfTheLookupDialogShowsItsOwnItemsFromTheTop) {
    CBlock* lookup = sample::PlaceBlock(doc_->worksheet, "Lookup", Point{300, 400}, "Lookup");
    ASSERT_NE(lookup, nullptr);
    CKorvanDlgDoc* doc = Open(lookup);
    ASSERT_NE(doc, nullptr);
    CBlockDialog* dialog = doc->itsDialog;
    ASSERT_NE(dialog->itsTabGrid, nullptr);
    auto* label = dialog->FindViewByID(5);
    ASSERT_TRUE(member(label, CStaticTextKorvan));
    EXPECT_EQ(Text(static_cast<CStaticTextKorvan*>(label)), "Input and output pairs");

    // Items: 1 OK, 2 Cancel, 3 the table, 4 the popup, 5 the table's label. A tab's first
    // row lies at the 10-pixel margin; a label is 16 pixels high, with 4 more before the
    // table it names.
    struct Case {
        int16_t tab;
        std::vector<std::pair<int16_t, int32_t>> shown;   // item and its top
    };
    const Case cases[] = {{1, {{3, 30}, {5, 10}}}, {2, {{4, 10}}}};
    int32_t buttonsTop = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tab " << c.tab);
        dialog->itsTabGrid->ChangeSelection(c.tab);
        std::vector<std::pair<int16_t, int32_t>> shown;
        int32_t lowest = 0;
        CList* items = dialog->itsContent->subviews;
        for (int32_t i = 1; items != nullptr && i <= items->GetNumItems(); ++i) {
            auto* v = static_cast<CView*>(items->NthItem(i));
            if (!v->IsVisible() || !member(v, CPane)) continue;
            const LongRect r = InEnclosure(static_cast<CPane*>(v));
            const int16_t item = static_cast<int16_t>(v->viewID & 0x3FF);   // above: the block and kind
            if (item == 1 || item == 2) {
                if (buttonsTop < 0) buttonsTop = r.top;
                EXPECT_EQ(r.top, buttonsTop) << "OK and Cancel in one row, the same on every tab";
                continue;
            }
            shown.emplace_back(item, r.top);
            lowest = std::max(lowest, r.bottom);
        }
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.shown);
        EXPECT_GT(buttonsTop, lowest) << "the buttons under the tab's items";
    }
    doc->DlgCancel();
}

// Block code of the lookup block greys its Options tab out of its open dialog and gives
// it back (the name compared without case); while the dialog is closed nothing happens.
TEST_F(BlockDialogs, BlockCodeDisablesATabOfItsOpenDialog) {
    CBlock* lookup = sample::PlaceBlock(doc_->worksheet, "Lookup", Point{300, 400}, "Lookup");
    ASSERT_NE(lookup, nullptr);
    unsigned char options[] = "\x07options";
    myEveryRa4 = lookup->ContextAddress();
    DisableTabName(options, 1);
    CKorvanDlgDoc* doc = Open(lookup);
    ASSERT_NE(doc, nullptr);
    CTabGrid* strip = doc->itsDialog->itsTabGrid;
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->tabDisabled[2], 0) << "nothing was greyed out while the dialog was closed";
    DisableTabName(options, 1);
    EXPECT_NE(strip->tabDisabled[2], 0);
    EXPECT_EQ(strip->tabDisabled[1], 0);
    DisableTabName(options, 0);
    EXPECT_EQ(strip->tabDisabled[2], 0);
    myEveryRa4 = 0;
    doc->DlgCancel();
}

// Numbers a block changes in its table while its dialog is open (a step-size pass) are
// drawn in the dialog's table when the block brings its tables up to date, not before.
TEST_F(BlockDialogs, TheOpenDialogsTablesAreRedrawnWhenTheBlockUpdatesThem) {
    CBlock* lookup = sample::PlaceBlock(doc_->worksheet, "Lookup", Point{300, 400}, "Lookup");
    ASSERT_NE(lookup, nullptr);
    const unsigned char* record = nullptr;
    const int32_t tableAt = ItemValueOffset(BlockMsta(lookup), 3, &record);
    ASSERT_GE(tableAt, 0);
    CKorvanDlgDoc* doc = Open(lookup);
    ASSERT_NE(doc, nullptr);
    auto* scroll = static_cast<CScrollPane*>(doc->itsDialog->FindViewByID(3));
    ASSERT_TRUE(member(scroll, CScrollPane));
    auto* table = dynamic_cast<CKorvanDataTable*>(scroll->panorama);
    ASSERT_NE(table, nullptr);
    gInitializing = 0;
    for (int i = 0; i < 5; ++i) app_->Process1Event();   // the window's activate and update events

    // The cell of the first row's input: below the title row, after the row numbers.
    Rect cell;
    table->FrameToGlobalR(&table->frame, &cell);
    CView::ForceNextPrepare();
    cell.left = static_cast<int16_t>(cell.left + table->GetColumnWidth(1) + 1);
    cell.right = static_cast<int16_t>(cell.left + table->GetColumnWidth(2) - 2);
    cell.top = static_cast<int16_t>(cell.top + table->cellHeight + 1);
    cell.bottom = static_cast<int16_t>(cell.top + table->cellHeight - 2);
    auto dark = [](uint32_t c) { return (c >> 16 & 0xFF) < 0x80 && (c >> 8 & 0xFF) < 0x80 && (c & 0xFF) < 0x80; };
    auto ink = [&] { return testsupport::CountInk(ScreenPixels(), ScreenWidth(), ScreenHeight(), cell, dark).pixels; };
    const int before = ink();
    const double many = 888888;
    std::memcpy(DialogValueAt(lookup, tableAt, 8), &many, 8);
    EXPECT_EQ(ink(), before) << "nothing drew the new number yet";
    lookup->UpdateAllTables();
    EXPECT_GT(ink(), before + 20) << "six digits more than before";
    doc->DlgCancel();
}

// The lookup's table draws its title row the same when its tab is clicked away and back as
// when the dialog opened: the black line under the column numbers runs whole under them.
// The popup on the other tab left the window drawing text over a white box, which cut the
// line under each number when the table drew its titles again.
TEST_F(BlockDialogs, TheTableTitleRowIsDrawnAgainWholeAfterATabSwitch) {
    CBlock* lookup = sample::PlaceBlock(doc_->worksheet, "Lookup", Point{300, 400}, "Lookup");
    ASSERT_NE(lookup, nullptr);
    CKorvanDlgDoc* doc = Open(lookup);
    ASSERT_NE(doc, nullptr);
    CBlockDialog* dialog = doc->itsDialog;
    CTabGrid* tabs = dialog->itsTabGrid;
    ASSERT_NE(tabs, nullptr);
    auto* scroll = static_cast<CScrollPane*>(dialog->FindViewByID(3));
    ASSERT_TRUE(member(scroll, CScrollPane));
    auto* table = dynamic_cast<CKorvanDataTable*>(scroll->panorama);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->titleRows, 1);
    doc->window->Select();
    gInitializing = 0;
    for (int i = 0; i < 5; ++i) app_->Process1Event();   // the window's activate and update events

    // The title row from the table's top line down to the line under it, across every
    // column, on the screen.
    LongRect titles{table->frame.top, table->frame.left, table->frame.top + table->cellHeight + 1,
                    std::min<int32_t>(table->frame.left + table->calcCSpan(1, table->numCols), table->frame.right)};
    Rect row{};
    table->FrameToGlobalR(&titles, &row);
    CView::ForceNextPrepare();
    const int width = ScreenWidth();
    auto shown = [&] {
        events::PresentScreen(true);
        std::vector<uint32_t> pixels;
        for (int v = row.top; v < row.bottom; ++v)
            for (int h = row.left; h < row.right; ++h) pixels.push_back(ScreenPixels()[v * width + h] & 0xFFFFFF);
        return pixels;
    };
    const int across = row.right - row.left;
    // The grey lines between the columns cross the black one; elsewhere it is black.
    std::set<int> crossings;
    for (int32_t c = 2; c < table->numCols; ++c) crossings.insert(table->calcCSpan(1, c) - table->frame.left);
    auto gapsUnderTitles = [&](const std::vector<uint32_t>& pixels) {
        int gaps = 0;
        for (int h = 0; h < across; ++h)
            gaps += pixels[(row.bottom - row.top - 1) * across + h] != 0 && crossings.count(h) == 0;
        return gaps;
    };
    auto darkInTitles = [&](const std::vector<uint32_t>& pixels) {
        int dark = 0;
        for (int v = 2; v < row.bottom - row.top - 2; ++v)
            for (int h = table->GetColumnWidth(1) + 2; h < across - 2; ++h) dark += pixels[v * across + h] == 0;
        return dark;
    };
    const std::vector<uint32_t> opened = shown();
    ASSERT_EQ(gapsUnderTitles(opened), 0) << "the line under the titles, whole when the dialog opens";
    ASSERT_GT(darkInTitles(opened), 10) << "the column numbers";

    // A click on the Options tab, then one on the Table tab, as a person gives them.
    auto clickTab = [&](int16_t tab) {
        LongRect r{tabs->tabRects[tab].top, tabs->tabRects[tab].left,
                   tabs->tabRects[tab].top + kTabRowHeight, tabs->tabRects[tab].right};
        const Rect g = testsupport::PaneOnScreen(tabs);
        Rect at{};
        tabs->FrameToGlobalR(&r, &at);
        CView::ForceNextPrepare();
        ASSERT_TRUE(at.top >= g.top && at.bottom <= g.bottom);
        host::Headless().PostClick(static_cast<int16_t>((at.left + at.right) / 2),
                                   static_cast<int16_t>((at.top + at.bottom) / 2));
        testsupport::TakeInput(app_);
        ASSERT_EQ(tabs->GetSelection(), tab);
    };
    clickTab(2);
    ASSERT_FALSE(scroll->IsVisible());
    clickTab(1);
    ASSERT_TRUE(scroll->IsVisible());
    const std::vector<uint32_t> again = shown();
    EXPECT_EQ(gapsUnderTitles(again), 0) << "the line under the titles, whole after the tab switch";
    EXPECT_EQ(darkInTitles(again), darkInTitles(opened));
    EXPECT_TRUE(again == opened) << "the title row as it was drawn when the dialog opened";
    doc->DlgCancel();
}

// A popup drawn in a dialog leaves the window's text as it found it: a text drawn after it in
// the window's own mode goes over what lies under it. The popup left the window drawing
// text over a white box, which cut a line under the text of whichever pane came next.
TEST_F(BlockDialogs, TextDrawnAfterAPopupKeepsTheLineUnderIt) {
    CBlock* lookup = sample::PlaceBlock(doc_->worksheet, "Lookup", Point{300, 400}, "Lookup");
    ASSERT_NE(lookup, nullptr);
    lookup->lastTab = 2;   // the Options tab, with the popup
    CKorvanDlgDoc* doc = Open(lookup);
    ASSERT_NE(doc, nullptr);
    auto* popup = static_cast<CKorvanPopupPane*>(doc->itsDialog->FindViewByID(4));
    ASSERT_TRUE(member(popup, CKorvanPopupPane));
    ASSERT_TRUE(popup->IsVisible());
    doc->window->Select();
    gInitializing = 0;
    for (int i = 0; i < 5; ++i) app_->Process1Event();   // the window's activate and update events

    // Under the popup, in its enclosure: a black line, and a word whose letters stand on it,
    // drawn as a pane that keeps to the window's text mode draws.
    auto* pane = static_cast<CPane*>(popup->enclosure);
    CView::ForceNextPrepare();
    pane->Prepare();
    const unsigned char word[] = {4, 'W', 'o', 'r', 'd'};
    const int16_t across = StringWidth(word);
    ASSERT_GT(across, 10);
    LongRect f = popup->frame;
    popup->FrameToEnclR(&f);
    const LongRect strip{f.bottom + 10, f.left, f.bottom + 30, f.left + across};
    const LongPt lineAt{strip.bottom - 4, strip.left};
    Point at{};
    pane->FrameToQD(&lineAt, &at);
    MoveTo(at.h, at.v);
    LineTo(static_cast<int16_t>(at.h + across - 1), at.v);
    MoveTo(at.h, at.v);   // the baseline on the line: the box behind the letters covers it
    DrawString(word);

    Rect shown{};
    pane->FrameToGlobalR(&strip, &shown);
    CView::ForceNextPrepare();
    events::PresentScreen(true);
    const int width = ScreenWidth();
    auto pixel = [&](int v, int h) { return ScreenPixels()[v * width + h] & 0xFFFFFF; };
    const int line = shown.bottom - 4;   // the row the line was drawn on
    int cut = 0, dark = 0;
    for (int h = shown.left; h < shown.left + across; ++h) cut += pixel(line, h) != 0;
    for (int v = shown.top; v < line; ++v)
        for (int h = shown.left; h < shown.left + across; ++h) dark += pixel(v, h) == 0;
    EXPECT_GT(dark, 10) << "the word";
    EXPECT_EQ(cut, 0) << "the line under the word, whole";
    doc->DlgCancel();
}

// The lookup's table shows its two columns and five rows whole: a column partly under the
// frame showed 20 as "2", its right-justified digits hidden.
TEST_F(BlockDialogs, TheLookupTableShowsEveryColumnAndRowWhole) {
    CBlock* lookup = sample::PlaceBlock(doc_->worksheet, "Lookup", Point{300, 400}, "Lookup");
    ASSERT_NE(lookup, nullptr);
    CKorvanDlgDoc* doc = Open(lookup);
    ASSERT_NE(doc, nullptr);
    CView* tablePane = doc->itsDialog->FindViewByID(3);
    ASSERT_TRUE(member(tablePane, CScrollPane));
    CView* inner = static_cast<CScrollPane*>(tablePane)->panorama;
    ASSERT_TRUE(member(inner, CKorvanDataTable));
    auto* table = static_cast<CKorvanDataTable*>(inner);
    ASSERT_EQ(table->numCols, 3);   // the row numbers and the two columns
    ASSERT_EQ(table->numRows, 6);   // the titles and the five rows
    int16_t columns = 0, rows = 0;
    table->GetFrameSpan(&columns, &rows);
    EXPECT_EQ(columns, 2);
    EXPECT_GE(table->width, table->calcCSpan(1, table->numCols));
    EXPECT_GT(table->height, table->numRows * table->cellHeight) << "the last row's line shows too";
}

// The scroll pane of a tabbed dialog starts where the tab row ends however many rows the
// window's width makes; its bottom bar keeps the Help button, the label beside it and
// the horizontal bar after both at the bottom edge.
TEST_F(BlockDialogs, TheScrollPaneStaysBelowTheTabRowAndKeepsItsHelpBar) {
    CBlock* lookup = sample::PlaceBlock(doc_->worksheet, "Lookup", Point{300, 400}, "Lookup");
    ASSERT_NE(lookup, nullptr);
    CKorvanDlgDoc* doc = Open(lookup);
    ASSERT_NE(doc, nullptr);
    CBlockDialog* dialog = doc->itsDialog;
    CTabGrid* tabs = dialog->itsTabGrid;
    CHelpScrollPane* scroll = dialog->itsScrollPane;
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->itsScrollPane, scroll);
    EXPECT_EQ(scroll->tabGrid, tabs);
    EXPECT_EQ(scroll->block, lookup);
    struct Case { int16_t width, height; bool wraps; };
    const Case cases[] = {{300, 200, false}, {60, 150, true}, {320, 210, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.width << " by " << c.height);
        dialog->ChangeSize(c.width, c.height);
        EXPECT_EQ(tabs->rowCount > 1, c.wraps);
        EXPECT_EQ(tabs->height, tabs->stripHeight);
        // The pane takes the window's frame (one pixel outside the content all round)
        // less the tab row at the top.
        LongRect window{};
        dialog->GetFrame(&window);
        const LongRect pane = InEnclosure(scroll);
        EXPECT_EQ(pane.top, window.top + InEnclosure(tabs).bottom) << "right under the tab row";
        EXPECT_EQ(pane.bottom, window.bottom);
        EXPECT_EQ(pane.left, window.left);
        EXPECT_EQ(pane.right, window.right);
        const LongRect help = InEnclosure(dialog->itsHelpButton);
        const int32_t buttonWidth = help.right - help.left;
        EXPECT_EQ(help.left, 3);
        EXPECT_EQ(help.bottom, scroll->height - 2);
        const LongRect label = InEnclosure(dialog->itsLabel);
        EXPECT_EQ(label.left, buttonWidth + 6);
        EXPECT_EQ(label.top, scroll->height - 15);
        EXPECT_EQ(label.right - label.left, 80);
        EXPECT_EQ(InEnclosure(scroll->horizBar).left, buttonWidth + 89) << "the bar starts after the label";
    }
    // Fitting across alone leaves the pane's top where it is.
    const int32_t top = InEnclosure(scroll).top;
    scroll->FitToEnclFrame(true, false);
    EXPECT_EQ(InEnclosure(scroll).top, top);
    doc->DlgCancel();
}

TEST_F(BlockDialogs, AValueStoredWhileOpenShowsInThePane) {
    CBlock* tank = BlockOfType("Tank");
    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    auto* field = static_cast<CDialogTextKorvan*>(doc->itsDialog->FindViewByID(4));
    ASSERT_TRUE(member(field, CDialogTextKorvan));
    const double value = 123.25;
    std::memcpy(DialogValueAt(tank, field->dataOffset, 8), &value, 8);
    RunItemAction(tank, nullptr, 4, kMstaNumber, field->dataOffset, 8);   // as a store by block code
    EXPECT_EQ(Text(field), "123.25");
    doc->DlgOK(true);
}

// The lookup table bound to a global array while its dialog is closed shows the array when
// the dialog opens, and again after the dialog was closed and opened once more.
TEST_F(BlockDialogs, ATableBoundWhileClosedShowsTheArrayWhenItsDialogOpens) {
    CBlock* lookup = sample::PlaceBlock(doc_->worksheet, "Lookup", Point{300, 400}, "Lookup");
    ASSERT_NE(lookup, nullptr);
    int32_t number = -1;
    for (int32_t n = 0; n < 200 && number < 0; ++n)
        if (runtime::BlockObject(n) == lookup) number = n;
    ASSERT_GE(number, 0);
    Str255 arrayName{}, tableName{};
    std::memcpy(arrayName, "\x06" "Levels", 7);
    std::memcpy(tableName, "\x0B" "lookuptable", 12);   // names compare without case
    const int32_t index = GACreate(arrayName, 1, 3);
    ASSERT_GE(index, 0);
    ASSERT_EQ(GAResizeByIndex(index, 7), 0);
    ASSERT_EQ(GADataTable(number, tableName, index), 0);

    auto tableOf = [](CKorvanDlgDoc* doc) {
        auto* scroll = static_cast<CScrollPane*>(doc->itsDialog->FindViewByID(3));   // after OK and Cancel
        return member(scroll, CScrollPane) ? dynamic_cast<CKorvanDataTable*>(scroll->panorama) : nullptr;
    };
    CKorvanDlgDoc* doc = Open(lookup);
    ASSERT_NE(doc, nullptr);
    CKorvanDataTable* table = tableOf(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->globalArray);
    EXPECT_EQ(table->arrayNumber, index);
    EXPECT_EQ(table->numRows, 8) << "seven rows and the title row";
    EXPECT_EQ(table->numCols, 4);
    table->setValue(41.5, 8, 4);   // the last cell of the array, beyond the block's own five rows
    EXPECT_TRUE(doc->DlgOK(true));

    doc = Open(lookup);
    ASSERT_NE(doc, nullptr);
    table = tableOf(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->numRows, 8);
    int16_t format = 0;
    EXPECT_DOUBLE_EQ(table->getValue(8, 4, 8, false, &format), 41.5);
    EXPECT_TRUE(doc->DlgOK(true));
}

TEST_F(BlockDialogs, ARadioGroupStaysExclusive) {
    CBlock* integrator = BlockOfType("Integrator");
    ASSERT_NE(integrator, nullptr);
    CKorvanDlgDoc* doc = Open(integrator);
    ASSERT_NE(doc, nullptr);
    auto* euler = static_cast<CRadioButtonKorvan*>(doc->itsDialog->FindViewByID(4));
    auto* trapezoid = static_cast<CRadioButtonKorvan*>(doc->itsDialog->FindViewByID(5));
    ASSERT_TRUE(member(euler, CRadioButtonKorvan) && member(trapezoid, CRadioButtonKorvan));
    for (CRadioButtonKorvan* clicked : {euler, trapezoid, euler}) {
        clicked->DoGoodClick(1);
        CRadioButtonKorvan* other = clicked == euler ? trapezoid : euler;
        EXPECT_EQ(clicked->GetValue(), 1);
        EXPECT_EQ(other->GetValue(), 0);
        int16_t on, off;
        std::memcpy(&on, DialogValueAt(integrator, clicked->dataOffset, 2), 2);
        std::memcpy(&off, DialogValueAt(integrator, other->dataOffset, 2), 2);
        EXPECT_EQ(on, 1);
        EXPECT_EQ(off, 0);
    }
    doc->DlgOK(true);
}

// The bottom bar's Help button goes to the document; in editing mode a right click offers
// the arrow tool, which ends editing mode.
TEST_F(BlockDialogs, TheHelpButtonAndTheEditingModeMenu) {
    CBlock* tank = BlockOfType("Tank");
    ASSERT_NE(tank, nullptr);
    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    CBlockDialog* dialog = doc->itsDialog;
    CButton* help = dialog->itsHelpButton;
    ASSERT_NE(help, nullptr);
    Str255 title;
    help->GetTitle(title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Help");
    EXPECT_EQ(help->GetClickCmd(), kHelpCommand);
    EXPECT_EQ(help->enclosure, dialog->itsScrollPane);
    EXPECT_LT(InEnclosure(help).right, InEnclosure(dialog->itsLabel).left) << "the label field sits right of the button";
    EXPECT_GT(InEnclosure(help).top, dialog->itsScrollPane->height - 20) << "in the bottom bar";
    help->DoGoodClick(1);
    EXPECT_EQ(tank->openDoc, doc) << "the dialog stays open";

    const int16_t tool = gDrawTool;
    gDrawTool = kCloneTool;
    int32_t sleep = 0;
    dialog->itsContent->Dawdle(&sleep);
    ASSERT_TRUE(dialog->itsContent->editMode);
    // The right button pressed over the canvas, the mouse let go on the menu's first entry.
    MacSetPort(dialog->GetMacPort());
    SetOrigin(0, 0);
    Point g{40, 60};
    LocalToGlobal(&g);
    CView::ForceNextPrepare();
    host::Headless().PostMouseMove(g.h, g.v);
    host::Headless().PostMouseDown(g.h, g.v, 0x1000);
    for (int i = 0; i < 3; ++i) host::Headless().PostMouseMove(static_cast<int16_t>(g.h + 12), static_cast<int16_t>(g.v + 6));
    host::Headless().PostMouseUp(static_cast<int16_t>(g.h + 12), static_cast<int16_t>(g.v + 6), 0x1000);
    EventRecord down;
    ASSERT_TRUE(GetNextEvent(mDownMask, &down));
    down.modifiers = static_cast<int16_t>(down.modifiers | controlKey);
    dialog->itsContent->DispatchClick(&down);
    EXPECT_EQ(gDrawTool, 1) << "the arrow tool";
    dialog->itsContent->Dawdle(&sleep);
    EXPECT_FALSE(dialog->itsContent->editMode);
    gDrawTool = tool;
    doc->DlgOK(true);
}

// A click on the Help button, as the user makes it, brings the help window forward on the
// block type's own topic, whose text is the type's help text.
TEST_F(BlockDialogs, TheHelpButtonShowsTheBlockTypesTopic) {
    ASSERT_NE(theHelpBox, nullptr);
    CBlock* tank = BlockOfType("Tank");
    ASSERT_NE(tank, nullptr);
    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    CButton* help = doc->itsDialog->itsHelpButton;
    ASSERT_NE(help, nullptr);
    ASSERT_FALSE(theHelpBox->window->visible);

    gInitializing = 0;   // the event loop of a running program
    gGopher = doc;
    for (int i = 0; i < 3; ++i) app_->Process1Event();   // the new window's activate and update events
    Rect global;
    help->FrameToGlobalR(&help->frame, &global);
    const Point where{static_cast<int16_t>((global.top + global.bottom) / 2), static_cast<int16_t>((global.left + global.right) / 2)};
    CView::ForceNextPrepare();
    host::Headless().PostMouseMove(where.h, where.v);
    host::Headless().PostMouseDown(where.h, where.v, 0);
    host::Headless().PostMouseUp(where.h, where.v, 0);
    for (int i = 0; i < 200 && host::Headless().Pending() > 0; ++i) app_->Process1Event();
    for (int i = 0; i < 5; ++i) app_->Process1Event();

    ASSERT_TRUE(theHelpBox->window->visible) << "the help window came up";
    EXPECT_EQ(gDesktop->GetTopTCLWindow(), theHelpBox->window);
    EXPECT_EQ(theHelpBox->helpMode, 1) << "on a topic, not the list";
    const int16_t shown = theHelpBox->chooser->GetSelection();
    ASSERT_GE(shown, 1);
    EXPECT_EQ(theHelpBox->topics[shown - 1].helpText, tank->itsVocab->Res(kVocabHELP));
    const std::string name(reinterpret_cast<const char*>(theHelpBox->topics[shown - 1].topicName + 1),
                           theHelpBox->topics[shown - 1].topicName[0]);
    EXPECT_EQ(name.rfind("Tank (", 0), 0u) << name;
    theHelpBox->CloseWind(theHelpBox->window);
    doc->DlgOK(true);
}

// --- Damaged tables ------------------------------------------------------------------------------

std::vector<unsigned char> Ditl(int items) {
    std::vector<unsigned char> d{0, 0};
    const int16_t n = static_cast<int16_t>(items - 1);
    std::memcpy(d.data(), &n, 2);
    for (int i = 0; i < items; ++i) {
        std::vector<unsigned char> item(14, 0);
        item[12] = 16;
        d.insert(d.end(), item.begin(), item.end());
    }
    return d;
}

// One record: kind, item, rows, columns and a name of `nameLength` characters.
std::vector<unsigned char> Msta(int16_t count, std::vector<std::vector<unsigned char>> records) {
    std::vector<unsigned char> m(kMstaFirstRecord, 0);
    std::memcpy(m.data() + kMstaCountOffset, &count, 2);
    for (auto& r : records) m.insert(m.end(), r.begin(), r.end());
    return m;
}
std::vector<unsigned char> Record(uint8_t kind, uint8_t item, uint16_t rows, uint8_t columns, uint8_t nameLength) {
    std::vector<unsigned char> r(10 + (nameLength & ~1), 0);
    r[0] = kind;
    r[2] = item;
    std::memcpy(r.data() + 4, &rows, 2);
    r[kMstaColumnsOffset] = columns;
    r[kMstaNameOffset] = nameLength;
    return r;
}
Handle HandleOf(const std::vector<unsigned char>& bytes) {
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

TEST(DamagedDialogTables, AreRefusedBeforeAnyPaneIsMade) {
    struct Case {
        const char* what;
        std::vector<unsigned char> ditl, msta;
        int16_t reason;   // 0: sound
    };
    auto truncated = Ditl(2);
    truncated.resize(truncated.size() - 4);
    const Case cases[] = {
        {"sound", Ditl(2), Msta(2, {Record(kMstaNumber, 1, 0, 0, 3), Record(kMstaCheckBox, 2, 0, 0, 4)}), 0},
        {"item list count past its end", truncated, Msta(0, {}), kDamagedItemList},
        {"record count past the table", Ditl(2), Msta(3, {Record(kMstaNumber, 1, 0, 0, 3)}), kDamagedRecordCount},
        {"negative record count", Ditl(2), Msta(-1, {}), kDamagedRecordCount},
        {"name of 40 characters", Ditl(2), Msta(1, {Record(kMstaNumber, 1, 0, 0, 40)}), kDamagedRecordName},
        {"item beyond the list", Ditl(2), Msta(1, {Record(kMstaNumber, 9, 0, 0, 3)}), kDamagedRecordItem},
        {"table without columns", Ditl(2), Msta(1, {Record(kMstaDataTable, 1, 12, 0, 3)}), kDamagedTableShape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Handle ditl = HandleOf(c.ditl);
        Handle msta = HandleOf(c.msta);
        int32_t message = 0;
        const int16_t error = testsupport::FailureOf([&] { CheckDialogRecords(ditl, msta, nullptr); }, &message);
        if (c.reason == 0) {
            EXPECT_EQ(error, 0);
        } else {
            EXPECT_EQ(error, kDamagedDialogError);
            EXPECT_EQ(message, DamagedDialogMessage(static_cast<DamagedDialog>(c.reason)));
        }
        DisposeHandle(ditl);
        DisposeHandle(msta);
    }
}

TEST(StoredText, StaysInsideItsStorage) {
    unsigned char storage[8] = {200, 'a', 'b', 'c', 'd', 'e', 'f', 'g'};   // a length past the storage
    Str255 text;
    ReadStoredText(storage, 8, text);
    EXPECT_EQ(text[0], 7);
    unsigned char out[4] = {};
    WriteStoredText(out, 4, testsupport::P("longer"));
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(std::memcmp(out + 1, "lon", 3), 0);
}

}  // namespace

namespace {

// With dialog tips on, the item under the resting mouse shows its block's number and name
// and its message name, keyed by its item number; off, nothing shows.
TEST_F(BlockDialogs, AnItemUnderTheRestingMouseShowsItsTip) {
    CBlock* tank = BlockOfType("Tank");
    CKorvanDlgDoc* doc = Open(tank);
    ASSERT_NE(doc, nullptr);
    CKorvanDlgPane* canvas = doc->itsDialog->itsContent;
    auto* field = static_cast<CPane*>(doc->itsDialog->FindViewByID(4));
    ASSERT_NE(field, nullptr);
    const LongPt mid = {(field->frame.top + field->frame.bottom) / 2, (field->frame.left + field->frame.right) / 2};
    Point where;
    field->Prepare();
    field->FrameToWind(&mid, &where);
    Point global = where;
    doc->itsDialog->Prepare();
    LocalToGlobal(&global);

    Str255 tip;
    int16_t key = 0;
    EXPECT_FALSE(canvas->ItemTip(where, tip, &key)) << "dialog tips are off by default";
    ChangePreference(kBlockDialogTipsFlag, 1);
    ASSERT_TRUE(canvas->ItemTip(where, tip, &key));
    const unsigned char* record = nullptr;
    ASSERT_NE(GetMstaItem(BlockMsta(tank), 4, &record, nullptr, nullptr), 0);
    const std::string message(reinterpret_cast<const char*>(record + kMstaNameOffset + 1), record[kMstaNameOffset]);
    const std::string expected = "[" + std::to_string(tank->globalIndex - 1) + "]Tank->" + message;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(tip + 1), tip[0]), expected);
    EXPECT_EQ(key, 4);

    host::Headless().PostMouseMove(global.h, global.v);
    Point ignored;
    GetMouse(&ignored);
    for (int pass = 0; pass < 6; ++pass) {
        int32_t sleep = 600;
        canvas->Dawdle(&sleep);
        EXPECT_EQ(sleep, 20);
        events::AdvanceFakeClock(31);
        sleep = 600;
        gCpChore->Perform(&sleep);
    }
    ASSERT_NE(gCpChore->captionWindow, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(gCpChore->captionText + 1), gCpChore->captionText[0]), expected);
    CWorkShtDoc* model = gActiveModelDoc;
    gActiveModelDoc = nullptr;
    gActiveModelWorkSht = nullptr;
    doc->Activate();
    EXPECT_EQ(gCpChore->captionWindow, nullptr) << "activating the dialog closes the tip";
    EXPECT_EQ(gActiveModelDoc, model) << "and makes the block's model active";
    EXPECT_EQ(gActiveModelWorkSht, model->worksheet);
    ChangePreference(kBlockDialogTipsFlag, 0);
    doc->DlgOK(true);
}

}  // namespace
