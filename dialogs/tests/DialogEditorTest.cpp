// The dialog editor of a sample block type, opened with its structure window: items added,
// dragged, undone and redone, revised, hidden and deleted on its canvas go into the
// structure window's working copies, and a save gives placed blocks the new dialog, its
// values kept in their data and read by their code.
#include "dialogs/libraries/tests/LibraryFixture.h"

#include <functional>

#include "devtools/structure/CConnectorPane.h"
#include "devtools/structure/CScriptPane.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CDialogTextKorvan.h"
#include "model/blocktypes/BlockHeader.h"
#include "framework/core/Failure.h"
#include "dialogs/CDlgEditorDoc.h"
#include "dialogs/CDlgEditorPane.h"
#include "dialogs/CDlgNewItem.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/DialogItems.h"
#include "dialogs/DialogRecords.h"
#include "dialogs/items/CKorvanPopupPane.h"
#include "dialogs/libraries/CVocabListDoc.h"
#include "dialogs/tabs/CTabGrid.h"
#include "examples/BlockValues.h"
#include "examples/SampleModels.h"
#include "framework/controls/CScrollPane.h"
#include "framework/windows/CDesktop.h"
#include "framework/core/StandardCommands.h"
#include "framework/dialogs/CDialogText.h"
#include "host/display/HeadlessDisplay.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/VocabTables.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"
#include "shell/ErrorAlert.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/NumberStrings.h"

namespace {

using namespace libwindowtest;

class DialogEditor : public ProgramWithSample {
protected:
    void SetUp() override {
        ProgramWithSample::SetUp();
        if (HasFatalFailure()) return;
        app_->ExpandLibrary(library_);
        ASSERT_TRUE(member(library_->itsDoc, CVocabListDoc));
    }
    // Opens the structure window of the sample's constant, as the library window does.
    void OpenEditor() {
        CVocab* v = Vocab(library_, "Constant");
        ASSERT_NE(v, nullptr);
        UnselectAllVocabs(library_);
        v->selectedFlag = 1;
        static_cast<CVocabListDoc*>(library_->itsDoc)->DoCommand(kCmdLibOpen);
        ASSERT_TRUE(member(v->itsStructureDoc, CStructureDoc));
        doc_ = static_cast<CStructureDoc*>(v->itsStructureDoc);
        ASSERT_TRUE(member(doc_->itsDlgEditor, CDlgEditorDoc)) << "the editor opens with the structure window";
        editor_ = static_cast<CDlgEditorDoc*>(doc_->itsDlgEditor);
        canvas_ = editor_->itsEditorPane;
        ASSERT_NE(canvas_, nullptr);
    }
    void TearDown() override {
        if (doc_ != nullptr && gStructureWindowsOpen > 0) {
            doc_->dirty = false;
            doc_->Dispose();
        }
        ProgramWithSample::TearDown();
    }

    // The item dialog for a new item (or to revise `item`): the kind chosen by its button
    // command, the fields typed, `more` run, then OK. Answers whether the dialog ended.
    bool ItemDialog(CView* item, int32_t kindCommand, const std::string& name, const std::string& text,
                    const std::function<void(CDlgNewItem*)>& more = {}) {
        Boolean ok = false;
        auto* dialog = new CDlgNewItem;
        dialog->Open(item, doc_, canvas_, &ok);
        if (kindCommand != 0) dialog->DoCommand(kindCommand);
        Str255 p;
        ToP(p, name);
        dialog->SetItemString(kMessageNameItem, p);
        ToP(p, text);
        dialog->SetItemString(kItemTextItem, p);
        if (more) more(dialog);
        dialog->DoCommand(100);
        const bool ended = dialog->dismissCommand != 0;
        if (!ended) dialog->DoCommand(101);
        dialog->Finish();
        return ended && ok;
    }
    int16_t Count() { return DitlCount(doc_->ditlCopy); }
    // The item number of the record named `name`, 0 when none.
    int16_t ItemNamed(const std::string& name) {
        Str255 p;
        ToP(p, name);
        const unsigned char* record = nullptr;
        int16_t item = 0, position = 0;
        return GetMstaNameOffset(doc_->mstaCopy, p, &record, nullptr, &item, &position) < 0 ? 0 : item;
    }
    Rect ItemRect(int16_t item) {
        DitlEntry e;
        EXPECT_TRUE(ReadDitlEntry(doc_->ditlCopy, item, &e));
        return e.box;
    }
    CPane* Pane(int16_t item) { return static_cast<CPane*>(canvas_->subviews->NthItem(item)); }
    Rect PaneRect(int16_t item) {
        LongRect f = Pane(item)->frame;
        Pane(item)->FrameToEnclR(&f);
        return Rect{static_cast<int16_t>(f.top), static_cast<int16_t>(f.left), static_cast<int16_t>(f.bottom),
                    static_cast<int16_t>(f.right)};
    }
    // Where a point of the canvas lies on the screen.
    Point Global(Point local) {
        canvas_->Prepare();
        LongPt lp{local.v, local.h};
        Point q;
        canvas_->FrameToQD(&lp, &q);
        LocalToGlobal(&q);
        return q;
    }
    void Pump() {
        for (int i = 0; i < 200 && host::Headless().Pending() > 0; ++i) app_->Process1Event();
        for (int i = 0; i < 5; ++i) app_->Process1Event();
    }
    void Drag(Point from, Point to) {
        const Point a = Global(from), b = Global(to);
        host::Headless().PostMouseMove(a.h, a.v);
        host::Headless().PostDrag(a.h, a.v, b.h, b.v, 6);
        Pump();
    }
    void Click(Point at, uint16_t modifiers = 0) {
        const Point a = Global(at);
        host::Headless().PostClick(a.h, a.v, modifiers);
        Pump();
    }
    static bool Same(const Rect& a, const Rect& b) {
        return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
    }
    static Point Centre(const Rect& r) {
        return Point{static_cast<int16_t>((r.top + r.bottom) / 2), static_cast<int16_t>((r.left + r.right) / 2)};
    }
    // The source of the block type replaced, as the source pane's typing would.
    void SetSource(const std::string& text) {
        doc_->itsScriptPane->SetTextPtr(text.data(), static_cast<int32_t>(text.size()));
        doc_->MakeSourceDirty();
    }
    bool SaveCompiled() {
        saveNoCompile = false;
        return doc_->DoSave();
    }

    CStructureDoc* doc_ = nullptr;
    CDlgEditorDoc* editor_ = nullptr;
    CDlgEditorPane* canvas_ = nullptr;
};

constexpr const char* kConstantWithExtra =
    "on checkdata\r{\r    ValueOut = ConstantValue + Extra;\r}\r"
    "on initsim\r{\r    ValueOut = ConstantValue + Extra;\r}\r"
    "on simulate\r{\r    if (UseExtra)\r        ValueOut = ConstantValue + Extra;\r    else\r        ValueOut = ConstantValue;\r}\r";

// The editor opens where it covers neither the structure window's icon nor its connector
// list, each time it opens.
TEST_F(DialogEditor, TheEditorOpensClearOfTheIconAndTheConnectors) {
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        OpenEditor();
        const Rect editor = (**reinterpret_cast<WindowPeek>(editor_->window->GetMacPort())->strucRgn).rgnBBox;
        for (CPane* pane : {doc_->itsIconPane, static_cast<CPane*>(doc_->itsConnectorPane)}) {
            ASSERT_NE(pane, nullptr);
            LongRect shown{};
            pane->GetAperture(&shown);
            pane->Prepare();
            Rect global{};
            pane->FrameToGlobalR(&shown, &global);
            CView::ForceNextPrepare();
            Rect meet;
            EXPECT_FALSE(SectRect(&editor, &global, &meet))
                << "editor " << editor.left << "," << editor.top << " pane " << global.left << "," << global.top;
        }
        doc_->dirty = false;
        doc_->Close(false);
        doc_ = nullptr;
    }
}

TEST_F(DialogEditor, NewItemsMoveUndoRedoAndASaveReachThePlacedBlock) {
    CBlock* inflow = sample::FindBlock(gActiveModelDoc->worksheet, sample::kInflowBase);
    ASSERT_NE(inflow, nullptr);
    // The block's dialog is open while its type is edited.
    inflow->DoubleClick(Point{0, 0}, 0, 1, false);
    ASSERT_NE(inflow->openDoc, nullptr);
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(inflow->itsVocab, doc_->itsVocab);
    const int16_t before = Count();
    ASSERT_EQ(GetMstaNumItems(doc_->mstaCopy), before) << "one record per item";

    ASSERT_TRUE(ItemDialog(nullptr, kCmdKindBase + 0, "Extra", ""));
    ASSERT_TRUE(ItemDialog(nullptr, kCmdKindBase + 6, "UseExtra", "Use the extra"));
    ASSERT_TRUE(ItemDialog(nullptr, kCmdKindBase + 11, "Choice", "One\rTwo"));
    EXPECT_EQ(Count(), before + 3);
    EXPECT_EQ(canvas_->subviews->GetNumItems(), before + 3);
    const int16_t extra = ItemNamed("Extra"), use = ItemNamed("UseExtra"), choice = ItemNamed("Choice");
    ASSERT_GT(extra, 2);
    ASSERT_GT(use, 2);
    ASSERT_GT(choice, 2);
    // Each pane is its item: the n-th subview carries number n.
    for (int16_t item : {extra, use, choice}) EXPECT_EQ(Pane(item)->dmItem1, item);
    EXPECT_TRUE(member(Pane(use), CCheckBoxKorvan));
    EXPECT_TRUE(member(Pane(choice), CKorvanPopupPane));

    // The popup, made last and so on top of the others, moves: on the grid, pane and
    // list rectangle alike.
    canvas_->UnselectAll();
    const Rect start = ItemRect(choice);
    ASSERT_TRUE(Same(start, PaneRect(choice)));
    Drag(Centre(start), Point{static_cast<int16_t>(Centre(start).v + 23), static_cast<int16_t>(Centre(start).h + 61)});
    const Rect moved = ItemRect(choice);
    EXPECT_TRUE(Same(moved, PaneRect(choice)));
    EXPECT_EQ(moved.top - start.top, 20) << "whole grid steps from the press";
    EXPECT_EQ(moved.left - start.left, 60);
    EXPECT_EQ(moved.bottom - moved.top, start.bottom - start.top) << "a move keeps the size";

    editor_->DoCommand(cmdUndo);
    EXPECT_TRUE(Same(ItemRect(choice), start));
    EXPECT_TRUE(Same(PaneRect(choice), start));
    editor_->DoCommand(cmdUndo);   // redo
    EXPECT_TRUE(Same(ItemRect(choice), moved));
    EXPECT_TRUE(Same(PaneRect(choice), moved));

    SetSource(kConstantWithExtra);
    ASSERT_TRUE(SaveCompiled());
    EXPECT_FALSE(doc_->dirty);

    // The open dialog was built again on the saved items.
    auto* dialogDoc = member(inflow->openDoc, CKorvanDlgDoc) ? static_cast<CKorvanDlgDoc*>(inflow->openDoc) : nullptr;
    ASSERT_NE(dialogDoc, nullptr);
    CBlockDialog* dialog = dialogDoc->itsDialog;
    EXPECT_EQ(dialog->itsContent->subviews->GetNumItems(), before + 3);
    EXPECT_TRUE(member(dialog->FindViewByID(use), CCheckBoxKorvan));
    EXPECT_TRUE(member(dialog->FindViewByID(choice), CKorvanPopupPane));
    CView* field = dialog->FindViewByID(extra);
    if (member(field, CScrollPane)) field = static_cast<CScrollPane*>(field)->panorama;
    ASSERT_TRUE(member(field, CDialogTextKorvan));
    auto* extraField = static_cast<CDialogTextKorvan*>(field);
    extraField->SetTextString(testsupport::P("5"));
    extraField->UpdateVariable();
    ASSERT_TRUE(dialogDoc->DlgOK(true));
    EXPECT_TRUE(sample::SetChoice(inflow, "UseExtra", 1));

    // The block's code reads the new values: the constant's output grows by the extra.
    // Runs wait for the structure window to close; the editor goes with it.
    ASSERT_TRUE(doc_->Close(false));
    doc_ = nullptr;
    EXPECT_EQ(gStructureWindowsOpen, 0);
    CWorkSht* ws = gActiveModelDoc->worksheet;
    RunSetupValues setup = sample::TankRunSetup();
    EXPECT_DOUBLE_EQ(sample::Number(inflow, "Extra"), 5.0) << "kept in the block's data";
    const double constant = sample::Number(inflow, "ConstantValue");
    ASSERT_FALSE(RunSimulation(ws, setup));
    EXPECT_DOUBLE_EQ(inflow->GetIndexedConVal(0), constant + 5.0);
}

// A slider, switch or meter is stored as a static text not marked disabled: the block's
// dialog gives clicks only to enabled items, and the slider and switch work by clicks.
TEST_F(DialogEditor, NewSlidersSwitchesAndMetersAreEnabledItems) {
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        int32_t command;
        const char* name;
    } kinds[] = {{kCmdKindBase + 8, "Sld"}, {kCmdKindBase + 9, "Swt"}, {kCmdKindBase + 10, "Mtr"}};
    for (const auto& k : kinds) {
        ASSERT_TRUE(ItemDialog(nullptr, k.command, k.name, "")) << k.name;
        DitlEntry e;
        ASSERT_TRUE(ReadDitlEntry(doc_->ditlCopy, ItemNamed(k.name), &e));
        EXPECT_EQ(e.type, kDitlStatic) << k.name;
    }
}

}  // namespace

namespace {

std::string ErrorText(int16_t number) {
    Str255 text;
    GetIndString(text, kErrorMessageList, number);
    return Text(text);
}

TEST_F(DialogEditor, TheItemDialogRefusesBadEntriesWithTheirMessages) {
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        int32_t kindCommand;
        std::string name;
        int16_t rows, columns, group;
        int16_t error;   // 0: accepted
    };
    const int32_t number = kCmdKindBase + 0, staticText = kCmdKindBase + 1, textField = kCmdKindBase + 2;
    const int32_t dataTable = kCmdKindBase + 3, textTable = kCmdKindBase + 4, button = kCmdKindBase + 5;
    const int32_t checkBox = kCmdKindBase + 6, radio = kCmdKindBase + 7, slider = kCmdKindBase + 8;
    const int32_t meter = kCmdKindBase + 10, popup = kCmdKindBase + 11;
    const Case cases[] = {
        {staticText, "", 2, 2, 0, 0},
        {button, "", 2, 2, 0, kErrNameEmpty},
        {popup, "", 2, 2, 0, kErrNameEmpty},
        {slider, "", 2, 2, 0, kErrNameEmpty},
        {number, std::string(31, 'n'), 2, 2, 0, 0},
        {number, std::string(32, 'm'), 2, 2, 0, kErrNameTooLong},
        {checkBox, "_ab1", 2, 2, 0, 0},
        {checkBox, "1abc", 2, 2, 0, kErrNameCharacters},
        {meter, "a b", 2, 2, 0, kErrNameCharacters},
        {radio, "Choice1", 2, 2, 255, 0},
        {radio, "Choice2", 2, 2, 256, kErrRadioGroup},
        {radio, "Choice3", 2, 2, -1, kErrRadioGroup},
        {dataTable, "Series", 3260, 1, 0, 0},
        {dataTable, "Grid2", 1631, 2, 0, kErrDataTableSize},
        {dataTable, "Grid3", 1, 256, 0, kErrDataTableSize},
        {dataTable, "Grid4", 0, 3, 0, kErrDataTableSize},
        {textTable, "Labels", 2030, 1, 0, 0},
        {textTable, "Labels2", 1015, 3, 0, kErrTextTableSize},
        {textField, "constantvalue", 2, 2, 0, kErrNameTaken},   // an item's, in other case
        {button, "VALUEOUT", 2, 2, 0, kErrNameTaken},           // a connector's
        {checkBox, "simulate", 2, 2, 0, kErrNameTaken},         // a message's
        {number, "_ab1", 2, 2, 0, kErrNameTaken},               // made above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.kindCommand << " name \"" << c.name << "\"");
        dialogs::ClearAlertLog();
        const int16_t count = Count();
        const bool ended = ItemDialog(nullptr, c.kindCommand, c.name, "Title", [&](CDlgNewItem* d) {
            Str255 n;
            NumToString(c.rows, n);
            d->SetItemString(kRowsItem, n);
            NumToString(c.columns, n);
            d->SetItemString(kColumnsItem, n);
            NumToString(c.group, n);
            d->SetItemString(kRadioGroupItem, n);
        });
        EXPECT_EQ(ended, c.error == 0);
        EXPECT_EQ(Count(), count + (c.error == 0 ? 1 : 0));
        const std::vector<std::string> shown = AlertTexts();
        if (c.error == 0) {
            EXPECT_TRUE(shown.empty()) << shown.front();
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(shown[0].find(ErrorText(c.error)), std::string::npos) << shown[0];
        }
    }
    // Revising an item under its own name is no clash; a text field always keeps 256.
    const int16_t constant = ItemNamed("ConstantValue");
    ASSERT_GT(constant, 2);
    EXPECT_TRUE(ItemDialog(Pane(constant), 0, "ConstantValue", ""));
    EXPECT_EQ(ItemNamed("ConstantValue"), constant);
    ASSERT_TRUE(ItemDialog(nullptr, textField, "Remark", "", [](CDlgNewItem* d) {
        d->SetItemString(kRowsItem, testsupport::P("12"));
    }));
    const unsigned char* record = nullptr;
    ASSERT_NE(GetMstaItem(doc_->mstaCopy, ItemNamed("Remark"), &record, nullptr, nullptr), 0);
    EXPECT_EQ(MstaRows(record), 256);
    EXPECT_EQ(record[0], kMstaText);
}

}  // namespace

namespace {

std::vector<char> Bytes(Handle h) { return std::vector<char>(*h, *h + GetHandleSize(h)); }

TEST_F(DialogEditor, DeletedItemsComeBackByUndoAndTheCompileMissesTheirNames) {
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ItemDialog(nullptr, kCmdKindBase + 6, "Spare", "Spare"));
    ASSERT_GE(Count(), 5);
    const int16_t constant = ItemNamed("ConstantValue");
    ASSERT_EQ(constant, 3);
    const std::vector<char> ditl = Bytes(doc_->ditlCopy), msta = Bytes(doc_->mstaCopy);
    const int16_t count = Count();

    // The Cancel button cannot go: nothing is cleared.
    canvas_->SelectObject(Pane(3));
    canvas_->SelectObject(Pane(2));
    dialogs::ClearAlertLog();
    canvas_->DoCommand(kCmdClearItems);
    ASSERT_EQ(AlertTexts().size(), 1u);
    EXPECT_NE(AlertTexts()[0].find(ErrorText(kErrOKCancelSelected)), std::string::npos);
    EXPECT_EQ(Count(), count);

    // Items 3 and 5, selected in that order, are deleted, and come back as they were.
    CPane* third = Pane(3);
    CPane* fifth = Pane(5);
    canvas_->UnselectAll();
    canvas_->SelectObject(third);
    canvas_->SelectObject(fifth);
    dialogs::QueueAlertAnswer(kAnswerDelete);
    canvas_->DoCommand(kCmdClearItems);
    EXPECT_EQ(Count(), count - 2);
    EXPECT_EQ(GetMstaNumItems(doc_->mstaCopy), count - 2);
    EXPECT_EQ(ItemNamed("ConstantValue"), 0);
    EXPECT_FALSE(third->IsVisible());
    const std::vector<char> ditlDeleted = Bytes(doc_->ditlCopy), mstaDeleted = Bytes(doc_->mstaCopy);
    editor_->DoCommand(cmdUndo);
    EXPECT_EQ(Bytes(doc_->ditlCopy), ditl);
    EXPECT_EQ(Bytes(doc_->mstaCopy), msta);
    EXPECT_EQ(Pane(3), third);
    EXPECT_EQ(Pane(5), fifth);
    EXPECT_TRUE(third->IsVisible());
    editor_->DoCommand(cmdUndo);   // redo
    EXPECT_EQ(Bytes(doc_->ditlCopy), ditlDeleted);
    EXPECT_EQ(Bytes(doc_->mstaCopy), mstaDeleted);

    // The block's code still uses the deleted field: the compile names it.
    dialogs::ClearAlertLog();
    EXPECT_TRUE(doc_->MyCompiler()) << "the compile fails";
    bool named = false;
    for (const std::string& t : AlertTexts()) named = named || t.find("ConstantValue") != std::string::npos;
    EXPECT_TRUE(named);
}

TEST_F(DialogEditor, HiddenItemsKeepTheirNumbersAndStayHiddenWhenMoved) {
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    const int16_t constant = ItemNamed("ConstantValue");
    const Rect shown = ItemRect(constant);
    canvas_->SelectObject(Pane(constant));
    dialogs::QueueAlertAnswer(kAnswerHide);
    canvas_->DoCommand(kCmdClearItems);
    EXPECT_EQ(ItemNamed("ConstantValue"), constant) << "a hidden item keeps its number and data";
    EXPECT_EQ(ItemRect(constant).left, shown.left + kEditorHiddenShift);
    EXPECT_EQ(PaneRect(constant).left, shown.left + kEditorHiddenShift);
    // Found at its visible place, and moved there by the arrow keys.
    canvas_->UnselectAll();
    Click(Centre(shown));
    ASSERT_EQ(canvas_->selection->GetNumItems(), 1);
    EXPECT_EQ(canvas_->GetOneSelected(), Pane(constant));
    EventRecord key{};
    canvas_->DoKeyDown(0x1D, 0x7C, &key);   // right arrow
    EXPECT_EQ(ItemRect(constant).left, shown.left + 1 + kEditorHiddenShift) << "still hidden";
    // Hiding again a hidden item and a visible one hides the visible one only.
    canvas_->SelectObject(Pane(4));
    const Rect label = ItemRect(4);
    dialogs::QueueAlertAnswer(kAnswerHide);
    canvas_->DoCommand(kCmdClearItems);
    EXPECT_EQ(ItemRect(constant).left, shown.left + 1 + kEditorHiddenShift);
    EXPECT_EQ(ItemRect(4).left, label.left + kEditorHiddenShift);
    editor_->DoCommand(cmdUndo);
    EXPECT_EQ(ItemRect(constant).left, shown.left + 1) << "both show again";
    EXPECT_EQ(ItemRect(4).left, label.left);
}

}  // namespace

namespace {

// Keys as a person types them, posted before the modal dialog that takes them opens.
void Type(const std::string& text) {
    for (char c : text) host::Headless().PostKey(c == '\r' ? 0x24 : 0, static_cast<uint8_t>(c));
}

TEST_F(DialogEditor, TheMenuCommandAndADoubleClickRunTheItemDialog) {
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    const int16_t count = Count();
    canvas_->UpdateMenus();
    Type("Gain\r");
    canvas_->DoCommand(kCmdNewDialogItem);
    ASSERT_EQ(Count(), count + 1);
    const int16_t gain = ItemNamed("Gain");
    EXPECT_EQ(gain, count + 1) << "after the last edit field: appended";
    EXPECT_TRUE(doc_->tabsChanged);
    doc_->SetDirty();
    EXPECT_TRUE(doc_->dirty) << "the structure window has something to save";

    // A double click on the OK button opens it for revising; Enter ends the dialog.
    canvas_->UnselectAll();
    const Rect ok = ItemRect(1);
    const Point at = Global(Centre(ok));
    host::Headless().PostClick(at.h, at.v);
    host::Headless().PostClick(at.h, at.v);
    Type("Go");
    host::Headless().PostKey(0x4C, 3);
    Pump();
    DitlEntry entry;
    ASSERT_TRUE(ReadDitlEntry(doc_->ditlCopy, 1, &entry));
    EXPECT_EQ(Text(entry.text), "Go") << "the title, all selected when the dialog opened, typed over";
    EXPECT_EQ(Count(), count + 1);

    // Closing the editor closes its structure window, asking about the changes first.
    dialogs::QueueAlertAnswer(2);   // close without saving
    EXPECT_TRUE(editor_->Close(false));
    doc_ = nullptr;
    EXPECT_EQ(gStructureWindowsOpen, 0);
    EXPECT_EQ(dialogs::AlertLog().size(), 1u);
}

TEST_F(DialogEditor, TabPositionsChooseTheNumberOfANewField) {
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    const int16_t constant = ItemNamed("ConstantValue");
    // Placed first in the tab order, the new field takes the first field's number.
    ASSERT_TRUE(ItemDialog(nullptr, kCmdKindBase + 0, "First", "", [](CDlgNewItem* d) {
        for (int i = 0; i < 5; ++i) d->DoCommand(kCmdTabEarlier);
        EXPECT_EQ(d->tabOrder, 1);
    }));
    EXPECT_EQ(ItemNamed("First"), constant);
    EXPECT_EQ(ItemNamed("ConstantValue"), constant + 1);
    EXPECT_EQ(Pane(constant)->dmItem1, constant);
    // A static text keeps the position at the end: it is appended.
    ASSERT_TRUE(ItemDialog(nullptr, kCmdKindBase + 1, "", "Note"));
    EXPECT_EQ(Pane(Count())->dmItem1, Count());
    DitlEntry entry;
    ASSERT_TRUE(ReadDitlEntry(doc_->ditlCopy, Count(), &entry));
    EXPECT_EQ(Text(entry.text), "Note");
}

}  // namespace

namespace {

int16_t TabOf(Handle msta, int16_t item) {
    const unsigned char* record = nullptr;
    return GetMstaItem(msta, item, &record, nullptr, nullptr) == 0 ? -1 : record[kMstaFlagsOffset] & 0x0F;
}

TEST_F(DialogEditor, TabsMadeInTheEditorHoldItemsAndAreSaved) {
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    CTabGrid* strip = canvas_->TabGrid();
    ASSERT_NE(strip, nullptr) << "the editor's strip is there before the first tab";
    ASSERT_EQ(strip->GetNumTabs(), 0);
    const int16_t constant = ItemNamed("ConstantValue");

    Type("Main\r");
    canvas_->DoCommand(kCmdAddTab);
    ASSERT_EQ(strip->GetNumTabs(), 1);
    EXPECT_EQ(TabOf(doc_->mstaCopy, constant), 1) << "the first tab takes every item";
    EXPECT_EQ(TabOf(doc_->mstaCopy, 1), 0) << "OK stays on every tab";
    EXPECT_EQ(Pane(constant)->tabNumber, 1);
    Type("More\r");
    canvas_->DoCommand(kCmdAddTab);
    ASSERT_EQ(strip->GetNumTabs(), 2);
    EXPECT_EQ(strip->GetSelection(), 2) << "the new tab shows";

    // A new item goes on the tab shown; a selected one moves to a chosen tab.
    ASSERT_TRUE(ItemDialog(nullptr, kCmdKindBase + 6, "Later", "Later"));
    EXPECT_EQ(TabOf(doc_->mstaCopy, ItemNamed("Later")), 2);
    EXPECT_FALSE(Pane(constant)->IsVisible()) << "tab 1's items wait";
    strip->ChangeSelection(1);
    canvas_->SelectObject(Pane(constant));
    canvas_->MoveSelectedToTab(2);
    EXPECT_EQ(TabOf(doc_->mstaCopy, constant), 2);
    EXPECT_TRUE(canvas_->GetItemsInTab(2));
    EXPECT_TRUE(canvas_->GetItemsInTab(1)) << "the label is still there";

    ASSERT_TRUE(doc_->DoSave());
    CVocab* v = doc_->itsVocab;
    ASSERT_EQ(v->GetNumTabs(), 2);
    Str255 name;
    v->GetTabString(1, name);
    EXPECT_EQ(Text(name), "Main");
    v->GetTabString(2, name);
    EXPECT_EQ(Text(name), "More");
    Handle saved = v->Res(kVocabMSTA);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(TabOf(saved, constant), 2);
}

}  // namespace

namespace {

TEST_F(DialogEditor, UndoingTypingInABlockDialogFieldStoresTheRestoredValue) {
    CBlock* inflow = sample::FindBlock(gActiveModelDoc->worksheet, sample::kInflowBase);
    ASSERT_NE(inflow, nullptr);
    const double before = sample::Number(inflow, "ConstantValue");
    inflow->DoubleClick(Point{0, 0}, 0, 1, false);
    ASSERT_TRUE(member(inflow->openDoc, CKorvanDlgDoc));
    auto* dialogDoc = static_cast<CKorvanDlgDoc*>(inflow->openDoc);
    CView* view = nullptr;
    for (int16_t item = 1; view == nullptr && item <= 8; ++item) {
        CView* v = dialogDoc->itsDialog->FindViewByID(item);
        if (member(v, CScrollPane)) v = static_cast<CScrollPane*>(v)->panorama;
        if (member(v, CDialogTextKorvan)) view = v;
    }
    ASSERT_NE(view, nullptr);
    auto* field = static_cast<CDialogTextKorvan*>(view);
    field->BecomeGopher(true);
    field->SelectAll(false);
    EventRecord key{};
    key.what = keyDown;
    key.message = '7';
    field->DoKeyDown('7', 0x1A, &key);
    field->UpdateVariable();
    ASSERT_DOUBLE_EQ(sample::Number(inflow, "ConstantValue"), 7.0);
    dialogDoc->DoCommand(cmdUndo);
    EXPECT_DOUBLE_EQ(sample::Number(inflow, "ConstantValue"), before) << "the value follows the text back";
    dialogDoc->DoCommand(cmdUndo);   // redo
    EXPECT_DOUBLE_EQ(sample::Number(inflow, "ConstantValue"), 7.0);
}

}  // namespace

namespace {

// A new item that the item list refuses leaves no pane behind on the canvas, and the
// refusal goes on to the user.
TEST_F(DialogEditor, ARefusedNewItemLeavesNoPane) {
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    const int32_t panes = canvas_->subviews->GetNumItems();
    const int16_t count = Count();
    // The list claims to be full (1023 items); its record table is not.
    const int16_t stored = parm::Get16(*doc_->ditlCopy, 0);
    parm::Put16(*doc_->ditlCopy, 0, 1022);
    bool failed = false;
    TRY {
        ItemDialog(nullptr, kCmdKindBase + 0, "Extra", "");
    } CATCH {
        failed = true;
        NO_PROPAGATE;
    } ENDTRY
    parm::Put16(*doc_->ditlCopy, 0, stored);
    EXPECT_TRUE(failed) << "the failure reaches the caller, which tells the user";
    EXPECT_EQ(canvas_->subviews->GetNumItems(), panes);
    EXPECT_EQ(Count(), count);
    EXPECT_EQ(ItemNamed("Extra"), 0);
    EXPECT_EQ(canvas_->selection->GetNumItems(), 0);
    // The next item goes in as usual.
    ASSERT_TRUE(ItemDialog(nullptr, kCmdKindBase + 0, "Extra", ""));
    EXPECT_EQ(Count(), count + 1);
    EXPECT_EQ(canvas_->subviews->GetNumItems(), panes + 1);
}

// A resized text field snaps to whole 16-pixel lines, and from 28 pixels on it wraps its
// text inside a scroll pane; the list rectangle follows the pane.
TEST_F(DialogEditor, AResizedTextFieldSnapsToWholeLines) {
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ItemDialog(nullptr, kCmdKindBase + 2, "Note", ""));
    const int16_t note = ItemNamed("Note");
    ASSERT_GT(note, 2);
    // Drags go in grid steps of 4 pixels; each lands between two lines.
    for (const int grow : {20, -12, 28}) {
        SCOPED_TRACE(grow);
        canvas_->UnselectAll();
        const Rect start = ItemRect(note);
        const int proposed = start.bottom - start.top + grow;
        const int lines = std::max(16, (proposed + 8) / 16 * 16);
        const Point corner{static_cast<int16_t>(start.bottom - 2), static_cast<int16_t>(start.right - 2)};
        Drag(corner, Point{static_cast<int16_t>(corner.v + grow), corner.h});
        const Rect now = ItemRect(note);
        EXPECT_EQ(now.top, start.top);
        EXPECT_EQ(now.bottom - now.top, lines);
        EXPECT_EQ(now.bottom - now.top, PaneRect(note).bottom - PaneRect(note).top);
        CView* pane = Pane(note);
        auto* field = static_cast<CDialogTextKorvan*>(
            member(pane, CScrollPane) ? static_cast<CScrollPane*>(pane)->panorama : pane);
        EXPECT_EQ(field->lineWidth, lines < 28 ? 2000 : -1) << "wraps from 28 pixels on";
    }
}

TEST_F(DialogEditor, ACornerPressResizesOneItemAndMovesSeveral) {
    OpenEditor();
    ASSERT_FALSE(HasFatalFailure());
    const int16_t constant = ItemNamed("ConstantValue");
    const Rect start = ItemRect(constant);
    // Within 5 pixels of the bottom-right corner, alone: a resize on the grid.
    canvas_->UnselectAll();
    const Point corner{static_cast<int16_t>(start.bottom - 2), static_cast<int16_t>(start.right - 2)};
    Drag(corner, Point{static_cast<int16_t>(corner.v + 9), static_cast<int16_t>(corner.h + 17)});
    const Rect grown = ItemRect(constant);
    EXPECT_EQ(grown.top, start.top);
    EXPECT_EQ(grown.left, start.left);
    EXPECT_EQ(grown.bottom, start.top + 16) << "a number field keeps to one line";
    EXPECT_EQ(grown.right, start.right + 16);
    EXPECT_TRUE(Same(PaneRect(constant), grown));
    editor_->DoCommand(cmdUndo);
    EXPECT_TRUE(Same(ItemRect(constant), start));
    EXPECT_TRUE(Same(PaneRect(constant), start));
    editor_->DoCommand(cmdUndo);   // redo
    EXPECT_TRUE(Same(ItemRect(constant), grown));

    // Upwards past its bottom the item stays 10 pixels tall.
    canvas_->UnselectAll();
    const Point top{static_cast<int16_t>(grown.top + 2), static_cast<int16_t>(grown.left + 2)};
    Drag(top, Point{static_cast<int16_t>(top.v + 60), top.h});
    EXPECT_GE(ItemRect(constant).bottom - ItemRect(constant).top, 10);
    editor_->DoCommand(cmdUndo);
    ASSERT_TRUE(Same(ItemRect(constant), grown));

    // With the label selected too, the same press moves both.
    const Rect label = ItemRect(4);
    canvas_->UnselectAll();
    canvas_->SelectObject(Pane(4));
    canvas_->SelectObject(Pane(constant));
    const Point press{static_cast<int16_t>(grown.bottom - 2), static_cast<int16_t>(grown.right - 2)};
    Drag(press, Point{static_cast<int16_t>(press.v + 8), static_cast<int16_t>(press.h + 4)});
    const Rect movedLabel = ItemRect(4), movedField = ItemRect(constant);
    EXPECT_EQ(movedField.bottom - movedField.top, grown.bottom - grown.top) << "moved, not resized";
    EXPECT_EQ(movedField.top - grown.top, 8);
    EXPECT_EQ(movedLabel.top - label.top, 8);
    EXPECT_EQ(movedLabel.left - label.left, 4);
    EXPECT_TRUE(Same(PaneRect(4), movedLabel));
}

}  // namespace
