// dialogs/CDlgNewItem.cpp
#include "dialogs/CDlgNewItem.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "devtools/structure/CStructureDoc.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CDialogDrag.h"
#include "dialogs/CDialogTextKorvan.h"
#include "dialogs/CDlgEditorPane.h"
#include "dialogs/DialogItems.h"
#include "dialogs/DialogRecords.h"
#include "dialogs/datatables/CKorvanDataTable.h"
#include "dialogs/items/CKorvanPopupPane.h"
#include "dialogs/tabs/CTabGrid.h"
#include "framework/app/CApplication.h"
#include "framework/controls/CControl.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/dialogs/CDLOGParser.h"
#include "framework/dialogs/CDialog.h"
#include "framework/dialogs/CDialogText.h"
#include "framework/text/CAbstractText.h"
#include "framework/windows/CWindow.h"
#include "model/blocktypes/VocabTables.h"
#include "shell/ErrorAlert.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/NumberStrings.h"

// Runs the modal dialog that makes or revises one item on the editor's canvas, and the small
// dialog that asks for an item number. Open fills the members from the structure document's
// working copies or from defaults, and commands change those members while the dialog runs. OK
// reads the text fields, tests them and ends the dialog; Finish then calls MakeNewItem or
// ReviseItem. Both prepare an item-list entry and an item-table record and hand them with the pane
// to InsertDlgItem, so pane, entry and record must agree on the item's number and place.
DEFINE_CLASS_INFO(CDlgNewItem, CDLOGParserDir)
DEFINE_CLASS_INFO(CInsertDITLItem, CDLOGDirector)

const int16_t kKindOfButton[kKindButtons] = {kMstaNumber, kMstaStatic, kMstaText,   kMstaDataTable, kMstaTextTable,
                                             kMstaButton, kMstaCheckBox, kMstaRadio, kMstaSlider,    kMstaSwitch,
                                             kMstaMeter,  kMstaPopup,    kMstaEmbedded};

namespace {

constexpr int32_t kOK = 100, kCancel = 101;
constexpr int16_t kItemNumberField = 5;
constexpr int16_t kMaxDataCells = 3260, kMaxTextCells = 2030, kMaxColumns = 255;
constexpr int16_t kTextFieldLength = 256;
constexpr int16_t kDefaultRows = 2;
// Shares the record's flags byte with the tab number, which takes the low four bits.
constexpr uint8_t kDisplayOnlyBit = 0x20;
constexpr int16_t kNewItemInset = 4, kNewItemWidth = 100, kNewItemHeight = 16;
constexpr int16_t kTableSide = 100;
constexpr int16_t kEmbedWidth = 150, kEmbedHeight = 100;
constexpr int16_t kStructureList = 500;

// What each kind shows besides items 4, 36 and 38, the label string of item 3 (0 none)
// and the item that takes the keyboard.
struct KindLayout {
    int16_t kind;
    std::initializer_list<int16_t> shown;
    int16_t label;
    int16_t focus;
};
const KindLayout kLayouts[] = {
    {kMstaNumber, {9, 25, 26, 27, 28, 34, 35}, 0, 4},
    {kMstaStatic, {3, 32}, 24, 3},
    {kMstaText, {25, 26, 28, 34, 35}, 0, 4},
    {kMstaDataTable, {3, 6, 7, 9, 27, 29, 30, 32}, 25, 3},
    {kMstaTextTable, {3, 6, 7, 29, 30, 32}, 25, 3},
    {kMstaButton, {3, 32}, 21, 3},
    {kMstaCheckBox, {3, 32}, 22, 3},
    {kMstaRadio, {3, 8, 31, 32, 39}, 23, 3},
    {kMstaSlider, {}, 0, 4},
    {kMstaSwitch, {}, 0, 4},
    {kMstaMeter, {}, 0, 4},
    {kMstaPopup, {3, 32}, 99, 3},
    {kMstaEmbedded, {}, 0, 4},
};
// Every item that some kind shows and another hides.
constexpr int16_t kKindItems[] = {3, 6, 7, 8, 9, 25, 26, 27, 28, 29, 30, 31, 32, 34, 35, 39};

const KindLayout& LayoutOf(int16_t kind) {
    for (const KindLayout& l : kLayouts)
        if (l.kind == kind) return l;
    // A kind without a row gets the number layout, so callers always have a valid reference.
    return kLayouts[0];
}

bool IsEditKind(int16_t kind) { return kind == kMstaNumber || kind == kMstaText; }

// A field may sit inside a scroll pane, in which case the panorama decides; a scroll pane without
// one is no edit field.
bool IsEditField(CView* v) {
    CView* inner = member(v, CScrollPane) ? static_cast<CScrollPane*>(v)->panorama : v;
    return inner != nullptr && member(inner, CDialogTextKorvan);
}

void CopyP(Str255 to, ConstStr255Param from) { std::memcpy(to, from, from[0] + 1u); }

// Cuts the addition at the 255 characters a Str255 can hold: with 250 already there, only 5 of 10
// new ones are added.
void AppendP(Str255 to, const std::string& more) {
    const size_t n = std::min<size_t>(more.size(), 255u - to[0]);
    std::memcpy(to + 1 + to[0], more.data(), n);
    to[0] = static_cast<unsigned char>(to[0] + n);
}

// Copies bytes, so p need not be aligned. The value keeps the machine's byte order, and ReviseItem
// reads the rectangle back the same way.
void NewItemPut16(unsigned char* p, int16_t v) { std::memcpy(p, &v, 2); }

// The text of a static item (a read-only text pane).
void SetStaticText(CWindow* window, int16_t item, ConstStr255Param text) {
    CView* v = window != nullptr ? window->FindViewByID(item) : nullptr;
    if (v != nullptr && member(v, CAbstractText)) {
        static_cast<CAbstractText*>(v)->SetTextPtr(reinterpret_cast<const char*>(text + 1), text[0]);
        static_cast<CAbstractText*>(v)->Refresh();
    }
}

// An item-list entry: placeholder, rectangle, type, data length, data, an even length.
Handle MakeDitlEntry(const Rect& r, uint8_t type, const unsigned char* data, uint8_t length) {
    // The header takes 14 bytes and odd data gets one pad byte: 5 characters need 14 + 5 + 1 = 20
    // bytes. The cleared handle supplies the zero placeholder and pad.
    Handle h = NewHandleClear(14 + length + (length & 1));
    FailNIL(h);
    auto* p = reinterpret_cast<unsigned char*>(*h);
    NewItemPut16(p + 4, r.top);
    NewItemPut16(p + 6, r.left);
    NewItemPut16(p + 8, r.bottom);
    NewItemPut16(p + 10, r.right);
    p[12] = type;
    p[13] = length;
    std::memcpy(p + 14, data, length);
    return h;
}

// Gives the pane's frame in the coordinates of its enclosure, the canvas, which is what an entry's
// rectangle holds. It works on a copy because FrameToEnclR changes its argument.
Rect NewItemFrameInEncl(CPane* pane) {
    LongRect f = pane->frame;
    pane->FrameToEnclR(&f);
    return Rect{static_cast<int16_t>(f.top), static_cast<int16_t>(f.left), static_cast<int16_t>(f.bottom),
                static_cast<int16_t>(f.right)};
}

}  // namespace

// Accepts a name such as a_1 and refuses 1a or an empty one. Letters are the plain ASCII ones,
// whatever the text encoding of the rest.
bool IsMessageName(ConstStr255Param name) {
    auto letter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (name[0] == 0 || !letter(name[1])) return false;
    for (int i = 2; i <= name[0]; ++i)
        if (!letter(name[i]) && !(name[i] >= '0' && name[i] <= '9')) return false;
    return true;
}

// --- Running ------------------------------------------------------------------------------------

void CDlgNewItem::IDlgNewItem(CView* item, CStructureDoc* doc, CDlgEditorPane* pane, Boolean* okFlag) {
    // Open has to come first because it builds the window that BeginDialog shows. Finish disposes
    // of this object, so nothing may touch it after that call.
    Open(item, doc, pane, okFlag);
    BeginDialog();
    DoModalDialog(kOK);
    Finish();
}

void CDlgNewItem::Open(CView* item, CStructureDoc* doc, CDlgEditorPane* pane, Boolean* okFlag) {
    okResult = okFlag;
    *okResult = false;
    itsItem = item;
    itsStructDoc = doc;
    itsEditorPane = pane;
    itsTabGrid = pane->TabGrid();
    IDLOGParserDir(kItemDialog, gApplication);
    CDLOGParser::crOkID = kItemTextItem;
    // Needs the window, the item, the document and the tab strip, all set above.
    SetUpDialog();
}

// Writes nothing unless OK dismissed the dialog. If writing fails, the caller's flag goes back to
// false and the object is disposed of in the handler, because ENDTRY passes the failure on and the
// last Dispose is not reached.
void CDlgNewItem::Finish() {
    *okResult = dismissCommand == kOK;
    if (*okResult) {
        // Items made or revised cannot be undone: the editor's last task goes.
        itsEditorPane->NotifyClean(nullptr);
        TRY {
            if (itsItem == nullptr) MakeNewItem(); else ReviseItem();
        } CATCH {
            *okResult = false;
            Dispose();
        } ENDTRY
    }
    Dispose();
}

// Gives the tab number as the record stores it, in four bits. 0 means the item shows on all tabs,
// which is also the answer when there is no tab strip.
int16_t CDlgNewItem::CurrentTab() {
    if (allTabs || itsTabGrid == nullptr) return 0;
    return static_cast<int16_t>(itsTabGrid->GetSelection() & 0x0F);
}

void CDlgNewItem::ShowItem(int16_t item, bool shown) {
    CView* v = window != nullptr ? window->FindViewByID(item) : nullptr;
    if (v == nullptr) return;
    if (shown) v->Show(); else v->Hide();
}

void CDlgNewItem::SetCheck(int16_t item, bool on) {
    CView* v = window != nullptr ? window->FindViewByID(item) : nullptr;
    if (v != nullptr && member(v, CControl)) static_cast<CControl*>(v)->SetValue(on ? 1 : 0);
}

void CDlgNewItem::SetItemString(int16_t item, ConstStr255Param text) {
    CView* v = window != nullptr ? window->FindViewByID(item) : nullptr;
    if (v == nullptr || !member(v, CDialogText)) return;
    auto* field = static_cast<CDialogText*>(v);
    field->SetTextString(text);
    // Puts the insertion point after the last character.
    field->SetSelect(text[0], text[0]);
    field->HideSelection(true, false);
}

void CDlgNewItem::GetItemString(int16_t item, Str255 text) {
    text[0] = 0;
    CView* v = window != nullptr ? window->FindViewByID(item) : nullptr;
    if (v == nullptr || !member(v, CDialogText)) return;
    auto* field = static_cast<CDialogText*>(v);
    Handle h = field->GetTextHandle();
    if (h == nullptr || *h == nullptr) return;
    // Takes the smallest of the field's length, the handle's real size and 255, so the copy stays
    // inside both the handle and the Str255.
    const int32_t n = std::min<int32_t>({field->GetLength(), GetHandleSize(h), 255});
    text[0] = static_cast<unsigned char>(n);
    std::memcpy(text + 1, *h, static_cast<size_t>(n));
}

// --- Setting up ---------------------------------------------------------------------------------

void CDlgNewItem::CalcTabOrderAndRadioGroups() {
    // Counts the edit fields that show on the current tab and notes which of them is the item
    // being revised. With tab 1 shown, fields on tabs 0, 2 and 1 give a count of 2, and the third
    // field has position 2.
    tabOrder = origTabOrder = maxTabOrder = 0;
    std::fill(std::begin(groupUsed), std::end(groupUsed), false);
    const int16_t shown = itsTabGrid != nullptr ? itsTabGrid->GetSelection() : 0;
    CList* items = itsEditorPane->subviews;
    int16_t count = 0;
    // Panes of deleted items wait after the live ones until their task goes.
    const int32_t live = items != nullptr ? std::min<int32_t>(items->GetNumItems(), DitlCount(itsStructDoc->ditlCopy)) : 0;
    for (int32_t i = 1; i <= live; ++i) {
        auto* v = static_cast<CView*>(items->NthItem(i));
        if (IsEditField(v) && (v->tabNumber == 0 || v->tabNumber == shown)) {
            ++count;
            if (v == itsItem) origTabOrder = tabOrder = count;
        }
        if (member(v, CRadioButtonKorvan)) {
            // Radio groups are gathered from every tab, unlike the field count, since the list
            // tells which numbers are taken in the whole dialog.
            const int16_t group = static_cast<CRadioButtonKorvan*>(v)->radioGroup;
            if (group >= 0 && group <= 255) groupUsed[group] = true;
        }
    }
    maxTabOrder = count;
    Str255 text;
    GetIndString(text, kStructureList, kGroupsInUseString);
    AppendP(text, " ");
    bool first = true;
    for (int g = 0; g < 256; ++g) {
        // Stops adding at 245 characters. The longest addition, a comma, a space and three digits,
        // is 5 long, so no number is ever cut by AppendP.
        if (!groupUsed[g] || text[0] >= 245) continue;
        AppendP(text, (first ? "" : ", ") + std::to_string(g));
        first = false;
    }
    SetStaticText(window, kGroupsInUseItem, text);
}

// For a new item the members get defaults, for an existing one they come from its record and
// entry. Either way the kind is then set through DoCommand, so that the items shown, the checked
// button and the keyboard focus follow the same path as a click on a kind button.
void CDlgNewItem::SetUpDialog() {
    CalcTabOrderAndRadioGroups();
    if (itsItem == nullptr) {
        origKind = itemKind = kMstaNumber;
        ditlType = kDitlEdit;
        radioGroup = numFormat = 0;
        rowsOrLength = columns = kDefaultRows;
        chosenNumber = 0;
        itemText[0] = messageName[0] = 0;
        displayOnly = hiddenItem = allTabs = false;
        // The new field goes after the last one.
        ++maxTabOrder;
        // With three fields present both values become 4. MakeNewItem takes equal values to mean
        // that the item goes at the end.
        tabOrder = maxTabOrder;
        SetAllDlgFields();
        DoCommand(kCmdKindBase);
        return;
    }
    const unsigned char* record = nullptr;
    // The record and the entry are both found by the item's number, dmItem1.
    GetMstaItem(itsStructDoc->mstaCopy, itsItem->dmItem1, &record, nullptr, nullptr);
    DitlEntry entry;
    ReadDitlEntry(itsStructDoc->ditlCopy, itsItem->dmItem1, &entry);
    if (record != nullptr) {
        origKind = itemKind = record[0];
        radioGroup = record[1];
        numFormat = record[3];
        rowsOrLength = static_cast<int16_t>(MstaRows(record));
        columns = static_cast<int16_t>(MstaColumns(record));
        CopyP(messageName, record + kMstaNameOffset);
        // The flags byte carries two things: one bit for display only and the low four bits for
        // the tab, where 0 stands for all tabs.
        displayOnly = (record[kMstaFlagsOffset] & kDisplayOnlyBit) != 0;
        allTabs = (record[kMstaFlagsOffset] & 0x0F) == 0;
    }
    ditlType = entry.type;
    CopyP(itemText, entry.text);
    chosenNumber = 0;
    // No flag marks a hidden item; its position does. Hiding shifts an item far to the right, so a
    // left edge beyond kHiddenItemLeft means hidden.
    hiddenItem = member(itsItem, CPane) && NewItemFrameInEncl(static_cast<CPane*>(itsItem)).left > kHiddenItemLeft;
    SetAllDlgFields();
    for (int16_t b = 0; b < kKindButtons; ++b)
        if (kKindOfButton[b] == itemKind) {
            DoCommand(kCmdKindBase + b);
            if (itemKind == kMstaTextTable) DoCommand(kCmdKindBase + b);
        }
    // An item keeps its kind.
    ShowItem(kKindGroupItem, true);
    // Comes after the commands above, which have already checked the right button; from here on
    // the kind buttons take no clicks.
    for (int16_t b = 0; b < kKindButtons; ++b)
        if (CView* v = window->FindViewByID(kFirstKindButton + b)) v->Deactivate();
}

void CDlgNewItem::SetAllTabsItem() { SetCheck(kAllTabsBox, allTabs); }

void CDlgNewItem::SetAllDlgFields() {
    SetItemString(kMessageNameItem, messageName);
    SetItemString(kItemTextItem, itemText);
    Str255 n;
    NumToString(columns, n);
    SetItemString(kColumnsItem, n);
    NumToString(rowsOrLength, n);
    SetItemString(kRowsItem, n);
    NumToString(radioGroup, n);
    SetItemString(kRadioGroupItem, n);
    SetAllTabsItem();
    SetCheck(kDisplayOnlyBox, displayOnly);
    SetCheck(kHiddenBox, hiddenItem);
}

// Reads back just the text fields. The check boxes and format buttons need no reading, because
// their commands change the members at once.
void CDlgNewItem::SaveAllDlgFields() {
    GetItemString(kMessageNameItem, messageName);
    GetItemString(kItemTextItem, itemText);
    Str255 n;
    int32_t v = 0;
    GetItemString(kColumnsItem, n);
    StringToNum(n, &v);
    columns = static_cast<int16_t>(v);
    GetItemString(kRowsItem, n);
    // Starting from 0 keeps the previous field's number from carrying over if the text yields
    // none.
    v = 0;
    StringToNum(n, &v);
    rowsOrLength = static_cast<int16_t>(v);
    GetItemString(kRadioGroupItem, n);
    v = 0;
    StringToNum(n, &v);
    radioGroup = static_cast<int16_t>(v);
}

void CDlgNewItem::SetTabString() {
    Str255 n;
    NumToString(tabOrder, n);
    SetStaticText(window, kTabOrderItem, n);
}

void CDlgNewItem::SetFormatButtons() {
    for (int16_t f = 0; f < 4; ++f) SetCheck(static_cast<int16_t>(kFirstFormatButton + f), f == numFormat);
}

// Keeps the field count right when the kind and the count disagree. An item that becomes an edit
// field is added as the last one: a maximum of 3 becomes 4. An item that was counted as a field
// but has another kind is taken out. Setting origTabOrder in both branches makes a second call do
// nothing, which matters because SetUpDialog sends the kind command twice for a text table.
void CDlgNewItem::FixTabOrder() {
    if (IsEditKind(itemKind) && !IsEditKind(origKind) && origTabOrder <= 0) {
        ++maxTabOrder;
        origTabOrder = tabOrder = maxTabOrder;
    } else if (!IsEditKind(itemKind) && !IsEditKind(origKind) && origTabOrder > 0) {
        --maxTabOrder;
        tabOrder = maxTabOrder;
        origTabOrder = 0;
    }
}

// Turns a position among the edit fields of the shown tab into an item number. With a field, a
// button and a field as items 1 to 3, position 2 gives item 3. A revised item of another kind
// keeps its own number, an empty canvas gives 1, and a position past the last field gives the
// number after the last live item.
int16_t CDlgNewItem::FindItemForTabOrder(int16_t position) {
    CList* items = itsEditorPane->subviews;
    if (items == nullptr || items->GetNumItems() == 0) return 1;
    if (itsItem != nullptr && !IsEditKind(itemKind)) return itsItem->dmItem1;
    const int16_t shown = itsTabGrid != nullptr ? itsTabGrid->GetSelection() : 0;
    const int32_t live = std::min<int32_t>(items->GetNumItems(), DitlCount(itsStructDoc->ditlCopy));
    int16_t count = 0;
    for (int32_t i = 1; i <= live; ++i) {
        // The index in the subview list serves as the item number, so the canvas must keep its
        // panes in item-list order.
        auto* v = static_cast<CView*>(items->NthItem(i));
        if (IsEditField(v) && (v->tabNumber == 0 || v->tabNumber == shown) && ++count == position)
            return static_cast<int16_t>(i);
    }
    return static_cast<int16_t>(live + 1);
}

void CDlgNewItem::ShowKind() {
    const KindLayout& layout = LayoutOf(itemKind);
    // Goes through the items that differ between kinds and hides those the layout doesn't name, so
    // nothing of the previous kind stays visible.
    for (int16_t item : kKindItems)
        ShowItem(item, std::find(layout.shown.begin(), layout.shown.end(), item) != layout.shown.end());
    const bool formats = std::find(layout.shown.begin(), layout.shown.end(), kFormatGroupItem) != layout.shown.end();
    // The four format buttons have no entries of their own in the layouts; they follow their group
    // item.
    for (int16_t f = 0; f < 4; ++f) ShowItem(static_cast<int16_t>(kFirstFormatButton + f), formats);
    for (int16_t b = 0; b < kKindButtons; ++b)
        SetCheck(static_cast<int16_t>(kFirstKindButton + b), kKindOfButton[b] == itemKind);
    if (layout.label != 0) {
        Str255 label;
        GetIndString(label, kStructureList, layout.label);
        SetStaticText(window, kItemTextLabel, label);
    }
    // Must follow the showing and hiding above, since a hidden item is not given the keyboard.
    CView* focus = window->FindViewByID(layout.focus);
    if (focus != nullptr && focus->IsVisible() && focus->CanBeGopher()) {
        focus->BecomeGopher(true);
        gopher = focus;
    }
}

// --- Commands -----------------------------------------------------------------------------------

void CDlgNewItem::DoCommand(int32_t theCommand) {
    // A kind command carries its button's index: kCmdKindBase + 2 picks kMstaText. FixTabOrder
    // runs before SetTabString because it may change the order that is displayed.
    if (theCommand >= kCmdKindBase && theCommand < kCmdKindBase + kKindButtons) {
        itemKind = kKindOfButton[theCommand - kCmdKindBase];
        FixTabOrder();
        ShowKind();
        if (itemKind == kMstaNumber || itemKind == kMstaDataTable) SetFormatButtons();
        if (IsEditKind(itemKind)) SetTabString();
        return;
    }
    if (theCommand >= kCmdFormatBase && theCommand < kCmdFormatBase + 4) {
        numFormat = static_cast<int16_t>(theCommand - kCmdFormatBase);
        SetFormatButtons();
        return;
    }
    switch (theCommand) {
    case kCmdTabLater:
        // The order stays between 1 and maxTabOrder, and at either end the command leaves it
        // unchanged.
        if (tabOrder < maxTabOrder) ++tabOrder;
        SetTabString();
        return;
    case kCmdTabEarlier:
        if (tabOrder > 1) --tabOrder;
        SetTabString();
        return;
    case kCmdDisplayOnly:
        displayOnly = !displayOnly;
        SetCheck(kDisplayOnlyBox, displayOnly);
        return;
    case kCmdHidden:
        hiddenItem = !hiddenItem;
        SetCheck(kHiddenBox, hiddenItem);
        if (hiddenItem && itemKind == kMstaRadio) NoteAlert(kHiddenRadioAlert, nullptr);
        return;
    case kCmdAllTabs:
        allTabs = !allTabs;
        SetAllTabsItem();
        return;
    case kCancel: EndDialog(kCancel, false); return;
    case kOK: break;
    default: CDLOGParserDir::DoCommand(theCommand); return;
    }

    // Only OK gets this far. The tests below read the members, so the typed text has to be stored
    // first.
    SaveAllDlgFields();
    bool passed;
    switch (itemKind) {
    // The second test is skipped when the first fails, so the user sees one error at a time.
    case kMstaRadio: passed = TestMessageName(false) && TestGroupNumber(); break;
    case kMstaDataTable:
    case kMstaTextTable: passed = TestMessageName(false) && TestRowColNumbers(itemKind); break;
    case kMstaText:
        // The user has no say in a text field's length; it is fixed here before the record is
        // written.
        rowsOrLength = kTextFieldLength;
        passed = TestMessageName(false);
        break;
    // A static text is the one kind that may go without a name.
    case kMstaStatic: passed = TestMessageName(true); break;
    default: passed = TestMessageName(false); break;
    }
    if (!passed) return;
    // An empty name is not compared with others, so several static texts may be unnamed. The
    // item's own number is passed so that keeping its present name is no conflict; -1 stands for a
    // new item, which has no number yet.
    if (messageName[0] != 0 &&
        itsStructDoc->TestAllNames(messageName, itsItem != nullptr ? itsItem->dmItem1 : static_cast<int16_t>(-1))) {
        error(kErrNameTaken, nullptr, false);
        return;
    }
    // Holding Option while confirming asks for an explicit item number, which then overrides the
    // tab order. An answer of 0 returns without ending, so this dialog stays open with its
    // contents.
    if (KeyIsDown(kVKOption)) {
        int32_t number = 0;
        // The object disposes of itself before the call returns; the answer outlives it because it
        // is written into the local variable.
        auto* ask = new CInsertDITLItem;
        ask->IInsertDITLItem(&number);
        chosenNumber = static_cast<int16_t>(number);
        if (chosenNumber == 0) return;
    }
    EndDialog(kOK, false);
}

Boolean CDlgNewItem::TestMessageName(Boolean emptyAllowed) {
    if (messageName[0] == 0) {
        if (emptyAllowed) return true;
        error(kErrNameEmpty, nullptr, true);
        return false;
    }
    // The length byte may be at most 31.
    if (messageName[0] >= 32) {
        error(kErrNameTooLong, nullptr, true);
        return false;
    }
    if (!IsMessageName(messageName)) {
        error(kErrNameCharacters, nullptr, true);
        return false;
    }
    return true;
}

Boolean CDlgNewItem::TestGroupNumber() {
    if (radioGroup >= 0 && radioGroup <= 255) return true;
    error(kErrRadioGroup, nullptr, true);
    return false;
}

Boolean CDlgNewItem::TestRowColNumbers(int16_t kind) {
    const int32_t limit = kind == kMstaDataTable ? kMaxDataCells : kMaxTextCells;
    // The product is formed in 32 bits, as two 16-bit counts can exceed a 16-bit result: 300 rows
    // of 200 columns make 60000 cells. In a data table 163 rows of 20 columns give exactly the
    // permitted 3260, while 164 rows give 3280 and fail.
    const int32_t cells = int32_t{rowsOrLength} * columns;
    if (rowsOrLength >= 1 && rowsOrLength <= limit && columns >= 1 && columns <= kMaxColumns && cells <= limit)
        return true;
    error(kind == kMstaDataTable ? kErrDataTableSize : kErrTextTableSize, nullptr, true);
    return false;
}

// --- Writing the records ------------------------------------------------------------------------

void CDlgNewItem::WriteRecordFields(unsigned char* r, int16_t itemNumber) {
    // Fills in everything but the kind in byte 0, which BuildRecord sets and ReviseItem leaves
    // alone. The record must already have its full size for the name.
    r[1] = static_cast<unsigned char>(radioGroup & 0xFF);
    r[3] = static_cast<unsigned char>(numFormat);
    NewItemPut16(r + kMstaRowsOffset, rowsOrLength);
    r[kMstaColumnsOffset] = static_cast<unsigned char>(columns & 0xFF);
    // A display-only item on tab 3 gets 0x20 | 3 = 0x23.
    r[kMstaFlagsOffset] = static_cast<unsigned char>((displayOnly ? kDisplayOnlyBit : 0) | (CurrentTab() & 0x0F));
    SetMstaDItem(r, itemNumber);
    // Clears an even number of bytes that covers the length byte and the name. Names of 4 and of 5
    // characters both take 6 bytes; the shorter one ends in a zero pad.
    std::memset(r + kMstaNameOffset, 0, (messageName[0] & ~1) + 2u);
    std::memcpy(r + kMstaNameOffset, messageName, messageName[0] + 1u);
}

Handle CDlgNewItem::BuildRecord(int16_t itemNumber) {
    // The same even name area as in WriteRecordFields plus 8 bytes before it: a name of 5
    // characters makes a record of 14 bytes.
    Handle h = NewHandleClear((messageName[0] & ~1) + 10);
    FailNIL(h);
    auto* r = reinterpret_cast<unsigned char*>(*h);
    r[0] = static_cast<unsigned char>(itemKind);
    WriteRecordFields(r, itemNumber);
    return h;
}

// A number typed in the item-number dialog keeps OK and Cancel first and leaves no gap.
int16_t CDlgNewItem::ChosenInRange(int16_t last) {
    // With a last number of 8, a typed 1 becomes 3 and a typed 20 becomes 8. The inner max keeps
    // the upper bound from dropping below 3, which std::clamp requires.
    return std::clamp<int16_t>(chosenNumber, 3, std::max<int16_t>(last, 3));
}

// Picks the item number in this order: the number typed by the user, the end of the list when the
// tab order is the last one, otherwise the place of the field now at that position. The upper
// limit is count + 1 because the list grows by one.
void CDlgNewItem::MakeNewItem() {
    const int16_t count = DitlCount(itsStructDoc->ditlCopy);
    int16_t number = chosenNumber != 0 ? ChosenInRange(static_cast<int16_t>(count + 1)) : 0;
    if (number == 0)
        number = tabOrder == maxTabOrder ? static_cast<int16_t>(count + 1) : FindItemForTabOrder(tabOrder);
    if (!IsEditKind(itemKind)) rowsOrLength = rowsOrLength > 0 ? rowsOrLength : kDefaultRows;
    if (itemKind == kMstaText) rowsOrLength = kTextFieldLength;
    // The record comes before the pane, since MakeNewPane passes it to the functions that build
    // the pane.
    Handle msta = BuildRecord(number);
    Handle ditl = nullptr;
    CView* pane = nullptr;
    TRY {
        pane = MakeNewPane(number, msta, &ditl);
        if (pane == nullptr) Failure(paramErr, 0);
        const int16_t records = GetMstaNumItems(itsStructDoc->mstaCopy);
        itsStructDoc->InsertDlgItem(static_cast<CPane*>(pane), ditl, msta, static_cast<int16_t>(records + 1));
    } CATCH {
        if (ditl != nullptr) DisposeHandle(ditl);
        DisposeHandle(msta);
        // No item stands for a half-built pane: it leaves the canvas.
        if (pane != nullptr) {
            // The selection must let go of the pane before it is disposed of, or it would hold a
            // dead pointer.
            itsEditorPane->selection->Remove(pane);
            pane->Dispose();
            itsEditorPane->Refresh();
        }
    } ENDTRY
    DisposeHandle(ditl);
    DisposeHandle(msta);
    pane->Show();
    itsEditorPane->Refresh();
}

// Builds the pane through the same dialog functions that read stored items, so it first puts
// together an entry like a stored one. It returns the pane and leaves the finished entry in *ditl,
// which the caller disposes of.
CView* CDlgNewItem::MakeNewPane(int16_t itemNumber, Handle msta, Handle* ditl) {
    LongRect visible;
    // Uses the visible part of the canvas so that the item appears in view after scrolling. With
    // the view's corner at top 200, left 0, the rectangle runs from 204, 4 to 220, 104.
    itsEditorPane->GetAperture(&visible);
    itemRect = Rect{static_cast<int16_t>(visible.top + kNewItemInset), static_cast<int16_t>(visible.left + kNewItemInset),
                    static_cast<int16_t>(visible.top + kNewItemInset + kNewItemHeight),
                    static_cast<int16_t>(visible.left + kNewItemInset + kNewItemWidth)};
    if (hiddenItem && itemRect.left < kHiddenItemLeft) OffsetRect(&itemRect, kEditorHiddenShift, 0);
    auto* dialog = static_cast<CBlockDialog*>(itsEditorPane->GetTCLWindow());
    itsEditorPane->Prepare();
    const unsigned char* record = reinterpret_cast<const unsigned char*>(*msta);
    const int16_t position = static_cast<int16_t>(GetMstaNumItems(itsStructDoc->mstaCopy) + 1);
    DitlEntry entry;
    // Hands out pointers to the shared entry and record, so the entry's type and text have to be
    // set before each call.
    auto place = [&](const Rect& r) {
        entry.box = r;
        return ItemPlace{static_cast<int16_t>(r.right - r.left), static_cast<int16_t>(r.bottom - r.top), r.left, r.top,
                         &entry, record, itemNumber, itsEditorPane};
    };
    // Not marked disabled, unlike a plain static text: the block's dialog gives clicks only
    // to enabled items, and the slider and switch work by clicks.
    auto overloaded = [&](char digit) {
        // Meter, slider and switch are stored as static texts of two characters: a prefix and a
        // digit that tells them apart.
        entry.type = kDitlStatic;
        entry.text[0] = 2;
        entry.text[1] = kOverloadPrefix;
        entry.text[2] = static_cast<unsigned char>(digit);
    };
    CView* pane = nullptr;
    Rect r = itemRect;
    CopyP(entry.text, itemText);
    switch (itemKind) {
    case kMstaButton: entry.type = kDitlButton; pane = dialog->AddDITLPushBtnMSTA(place(r)); break;
    case kMstaCheckBox: entry.type = kDitlCheckBox; pane = dialog->AddDITLCheckBoxMSTA(place(r)); break;
    case kMstaRadio: entry.type = kDitlRadio; pane = dialog->AddDITLRadioBtnMSTA(place(r)); break;
    case kMstaNumber:
    case kMstaText:
        // The text of an edit field is not part of its definition, so both the dialog's copy and
        // the entry are emptied.
        itemText[0] = 0;
        entry.text[0] = 0;
        entry.type = kDitlEdit;
        pane = dialog->AddDITLEditTextMSTA(place(r));
        break;
    case kMstaDataTable:
    case kMstaTextTable:
        // A table starts as a square with sides of 100 instead of the flat default; only r
        // changes, and itemRect keeps the default.
        r.bottom = static_cast<int16_t>(r.top + kTableSide);
        r.right = static_cast<int16_t>(r.left + kTableSide);
        entry.type = kDitlUser;
        pane = dialog->AddDITLUserItemMSTA(place(r));
        break;
    case kMstaStatic: entry.type = kDitlStatic | kDitlDisabled; pane = dialog->AddDITLStatTextMSTA(place(r)); break;
    case kMstaMeter: overloaded('2'); pane = dialog->AddDITLStatTextMSTA(place(r)); break;
    case kMstaSlider: overloaded('1'); pane = dialog->AddDITLStatTextMSTA(place(r)); break;
    case kMstaSwitch: overloaded('3'); pane = dialog->AddDITLStatTextMSTA(place(r)); break;
    case kMstaPopup: entry.type = kDitlPopup; pane = dialog->AddDITLPopupMenuMSTA(place(r)); break;
    case kMstaEmbedded:
        r.bottom = static_cast<int16_t>(r.top + kEmbedHeight);
        r.right = static_cast<int16_t>(r.left + kEmbedWidth);
        entry.type = kDitlEmbed;
        overloaded('3');
        // The call above set the type to static, so the embed type is put back before the pane is
        // made.
        entry.type = kDitlEmbed;
        pane = dialog->AddDITLEmbedMSTA(place(r));
        break;
    default: break;
    }
    // Fails before the entry is allocated, so *ditl is still null and the caller has nothing of it
    // to release.
    if (pane == nullptr) Failure(kDamagedDialogError, DamagedDialogMessage(kDamagedRecordItem));
    // The kinds that have their own size keep the pane's frame.
    if (itemKind == kMstaMeter || itemKind == kMstaSlider || itemKind == kMstaSwitch || itemKind == kMstaPopup ||
        itemKind == kMstaEmbedded)
        r = NewItemFrameInEncl(static_cast<CPane*>(pane));
    *ditl = MakeDitlEntry(r, entry.type, entry.text + 1, entry.text[0]);
    pane->SetID(itemNumber);
    pane->SetIndexTypeDMItems(0, itemKind, itemNumber, position);
    // Must equal the tab bits in the record, which WriteRecordFields took from the same function.
    pane->tabNumber = CurrentTab();
    pane->Deactivate();
    return pane;
}

// Takes the item out of both lists, changes its bytes and its pane, and puts it back. The pane
// itself is kept, so each kind has to be told its new text, size or group below.
void CDlgNewItem::ReviseItem() {
    auto* pane = static_cast<CPane*>(itsItem);
    // The number is worked out while the item is still in the list, because positions are counted
    // with it included.
    int16_t number = FindItemForTabOrder(tabOrder);
    if (pane->dmItem1 <= 2) number = pane->dmItem1;   // OK and Cancel keep their places
    else if (chosenNumber != 0) number = ChosenInRange(DitlCount(itsStructDoc->ditlCopy));
    Handle ditl = NewHandle(0);
    Handle msta = NewHandle(0);
    FailNIL(ditl);
    FailNIL(msta);
    int16_t position = 0;
    // Supplies the item's old bytes and its position in the item table; the code below relies on
    // the kind, type and rectangle they hold.
    itsStructDoc->DeleteDlgItem(pane, ditl, msta, &position);
    // The record: its kind stays, the rest as for a new item.
    SetHandleSize(msta, (messageName[0] & ~1) + 10);
    FailMemError();
    WriteRecordFields(reinterpret_cast<unsigned char*>(*msta), number);
    // The entry: its type and rectangle stay, the text is new.
    SetHandleSize(ditl, ((itemText[0] + 1) | 1) + 13);
    FailMemError();
    auto* d = reinterpret_cast<unsigned char*>(*ditl);
    d[13] = itemText[0];
    std::memcpy(d + 14, itemText + 1, itemText[0]);
    // Sets the pad byte explicitly, since growing a handle does not clear the new bytes.
    if (itemText[0] % 2 != 0) d[14 + itemText[0]] = 0;

    // Text fields and tables may be wrapped in a scroll pane; their settings belong to the view
    // inside.
    CView* inner = member(pane, CScrollPane) ? static_cast<CScrollPane*>(pane)->panorama : pane;
    if (member(pane, CRadioButtonKorvan)) static_cast<CRadioButtonKorvan*>(pane)->radioGroup = radioGroup;
    if (member(pane, CControl) && (itemKind == kMstaButton || itemKind == kMstaCheckBox || itemKind == kMstaRadio)) {
        Str255 title;
        BreakableTitle(itemText, title);
        // Only a push button gets the title prepared by BreakableTitle; check boxes and radio
        // buttons show the text as typed.
        static_cast<CControl*>(pane)->SetTitle(itemKind == kMstaButton ? title : itemText);
    } else if (IsEditKind(itemKind) && member(inner, CDialogText)) {
        static_cast<CDialogText*>(inner)->MakeDisplayOnly(displayOnly);
    } else if ((itemKind == kMstaDataTable || itemKind == kMstaTextTable) && member(inner, CKorvanDataTable)) {
        static_cast<CKorvanDataTable*>(inner)->SetLabels(itemText);
        static_cast<CKorvanDataTable*>(inner)->SetSize(rowsOrLength, columns);
    } else if (itemKind == kMstaStatic && member(pane, CStaticTextKorvan)) {
        static_cast<CStaticTextKorvan*>(pane)->SetTextString(itemText);
    } else if (itemKind == kMstaPopup && member(pane, CKorvanPopupPane)) {
        static_cast<CKorvanPopupPane*>(pane)->SetLabels(itemText);
    }
    // Marks the old place for redrawing before a shift may move the pane away; the second pair of
    // calls below covers the new place.
    pane->Refresh();
    pane->RefreshBorder();
    const Rect at = NewItemFrameInEncl(pane);
    int32_t shift = 0;
    // Shifts only when the box and the position disagree. Hiding an item at left 40 moves it to 40
    // + kEditorHiddenShift, and showing it again brings it back to 40; an item already on the
    // right side stays put.
    if (hiddenItem && at.left < kHiddenItemLeft) shift = kEditorHiddenShift;
    if (!hiddenItem && at.left > kHiddenItemLeft) shift = -kEditorHiddenShift;
    if (shift != 0) {
        pane->Offset(shift, 0, false);
        int16_t left, right;
        // The entry's rectangle must move with the pane. Only left, at byte 6, and right, at byte
        // 10, change, so the width and the vertical place are kept.
        std::memcpy(&left, d + 6, 2);
        std::memcpy(&right, d + 10, 2);
        NewItemPut16(d + 6, static_cast<int16_t>(left + shift));
        NewItemPut16(d + 10, static_cast<int16_t>(right + shift));
        pane->Refresh();
        pane->RefreshBorder();
    }
    // The pane takes its new number, kind and tab before it goes back, to match the record written
    // above.
    pane->SetID(number);
    pane->SetIndexTypeDMItems(0, itemKind, number, position);
    pane->tabNumber = CurrentTab();
    // Uses the position DeleteDlgItem reported, so a new item number does not move the record
    // within the item table.
    itsStructDoc->InsertDlgItem(pane, ditl, msta, position);
    DisposeHandle(ditl);
    DisposeHandle(msta);
    pane->Deactivate();
}

// --- The item-number dialog ---------------------------------------------------------------------

void CInsertDITLItem::IInsertDITLItem(int32_t* number) {
    // The result starts as 0 and is set again by OK or Cancel. The caller's variable must live
    // until this call returns, as the object is gone by then.
    itsNumber = number;
    *itsNumber = 0;
    IDLOGDirector(kItemNumberDialog, gApplication);
    SetNumber();
    BeginDialog();
    DoModalDialog(kOK);
    Dispose();
}

void CInsertDITLItem::SetNumber() {
    CView* v = window->FindViewByID(kItemNumberField);
    if (v == nullptr || !member(v, CDialogText)) return;
    static_cast<CDialogText*>(v)->SetTextString(reinterpret_cast<const unsigned char*>(""));
    static_cast<CDialogText*>(v)->SelectAll(false);
}

// Returns 0 when the field is missing or holds no number, which the caller treats like Cancel.
int32_t CInsertDITLItem::GetNumber() {
    CView* v = window->FindViewByID(kItemNumberField);
    if (v == nullptr || !member(v, CDialogText)) return 0;
    auto* field = static_cast<CDialogText*>(v);
    Handle h = field->GetTextHandle();
    Str255 text{};
    if (h != nullptr && *h != nullptr) {
        // Bounded by the handle's size as well as the field's length, so the copy cannot read past
        // the text.
        text[0] = static_cast<unsigned char>(std::min<int32_t>({field->GetLength(), GetHandleSize(h), 255}));
        std::memcpy(text + 1, *h, text[0]);
    }
    int32_t n = 0;
    StringToNum(text, &n);
    return n;
}

void CInsertDITLItem::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case kOK:
        *itsNumber = GetNumber();
        EndDialog(kOK, false);
        return;
    case kCancel:
        *itsNumber = 0;
        EndDialog(kCancel, false);
        return;
    default: CDLOGDirector::DoCommand(theCommand);
    }
}
