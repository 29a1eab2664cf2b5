// dialogs/CDialogTextKorvan.cpp
#include "dialogs/CDialogTextKorvan.h"

#include "dialogs/CDlgEditTask.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "blockcall/GlobalsRecord.h"
#include "blockcall/NumberFormat.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "dialogs/CBlockDialog.h"
#include "dialogs/CKorvanDlgPane.h"
#include "dialogs/DialogRecords.h"
#include "dialogs/ItemMessage.h"
#include "framework/controls/CScrollPane.h"
#include "framework/core/CArray.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CClipboard.h"
#include "framework/text/RightClickPopup.h"
#include "framework/views/PaneSizing.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/ServerPanes.h"
#include "model/blocks/SenseStuff.h"
#include "model/blocktypes/RunFlags.h"
#include "model/blocktypes/VocabTables.h"
#include "model/run/CSenseDLOG.h"
#include "model/run/RunLoop.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "model/hblocks/CHBlock.h"
#include "modelwindow/CWorkShtDoc.h"
#include "runtime/links/AdviseSlots.h"
#include "runtime/links/DDELinks.h"
#include "shell/PStringOps.h"
#include "toolbox/sound/Sound.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/Drawing.h"
#include "shell/PreferenceGlobals.h"
#include "shell/host/SystemColors.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/NumberStrings.h"

// Shows and edits one value of a block, a number or a stored text, in a field that writes through
// to the block as the user types. ShowStoredValue brings the value from the block to the screen;
// keys, edit commands and drops change the text and then call UpdateVariable, which stores it and
// runs the item's action. gActiveDlgText marks the field being typed into, which Draw leaves as
// typed while other number fields are redrawn from dValue. senseIndex points into the block's
// sensitivity list, so fields that show the same item or later records must be renumbered when
// that list changes.
DEFINE_CLASS_INFO(CDialogTextKorvan, CDialogText)

CDialogTextKorvan* gActiveDlgText = nullptr;
// True while a sensitivity dialog is up. It blocks a second such dialog and keeps BecomeGopher
// from sending the item's message when the field loses the focus to the dialog.
Boolean duringSense = false;

namespace {
constexpr unsigned char kEnter = 3, kTab = 9, kReturn = 13, kEscape = 27, kBackspace = 8, kDelete = 127;
constexpr Byte kEscapeKeyCode = 0x35;
constexpr int16_t kCommandModifier = 0x0100;
constexpr int16_t kRightClickModifier = 0x1000;
constexpr int16_t kTallTextField = 24;
constexpr int32_t kHiddenPaneLeft = 8192;
constexpr EventMask kAllButDiskEvents = 0xFF7F;
constexpr int32_t kDialogTextSilentCancelMessage = 100000;
constexpr int16_t kWindowBackground = 3;
constexpr DialogItemIndex kValueEntryOK = 1, kValueEntryCancel = 2;

// Edit commands that change the text.
constexpr int32_t kCmdUndo = 16, kCmdCut = 18, kCmdCopy = 19, kCmdPaste = 20, kCmdClear = 21, kCmdSelectAll = 23;

// The context menu: the command of each position of its strings (0: none).
constexpr int32_t kMenuCommands[] = {kCmdCut, kCmdCopy, kCmdPaste, kCmdClear, kCmdSelectAll, 0,
                                     kPasteLinkCmd, kRemoveLinkCmd, 0, kSensitivityCmd, 0, 0};
// These positions count from 1, so position 7 is entry 6 of kMenuCommands, kPasteLinkCmd. Position
// 12 has 0 there because DoRightClick handles it as a tool rather than a command.
constexpr int16_t kMenuPasteLink = 7;
constexpr int16_t kMenuRemoveLink = 8;
constexpr int16_t kMenuSensitivity = 10;
constexpr int16_t kMenuCloneTool = 12;
// The strings of the context menu by the field's state.
enum : int16_t {
    kMenuNoSelection = 5, kMenuNoSelectionPaste = 6, kMenuSelection = 7, kMenuSelectionPaste = 8,
    kMenuNoSelectionLinkPaste = 9, kMenuSelectionLinkPaste = 10, kMenuLinkedNoSelection = 11,
    kMenuLinkedNoSelectionPaste = 12, kMenuLinkedSelection = 13, kMenuLinkedSelectionPaste = 14,
    kMenuDisplayOnly = 15,
};
// The link byte of the pane: 2 when another program feeds the value.
constexpr uint8_t kLinkFed = 2;

// The field's text, at most 255 characters.
void FieldText(CEditText* field, Str255 text) {
    // Cleared first, so a field with no text handle gives an empty string.
    text[0] = 0;
    Handle h = field->GetTextHandle();
    if (h == nullptr || *h == nullptr) return;
    const int32_t n = std::min<int32_t>(GetHandleSize(h), 255);
    text[0] = static_cast<unsigned char>(n);
    std::memcpy(text + 1, *h, n);
}

// Keys that move the caret or scroll: they type nothing, so any field takes them.
bool NavigationKey(Byte keyCode) {
    return keyCode == kVKHome || keyCode == kVKEnd || keyCode == kVKPageUp || keyCode == kVKPageDown ||
           keyCode == kVKHelp;
}

bool NumberKey(unsigned char c) {
    // Codes 28 to 31 are the arrow keys. The period is accepted beside gDecimalPt, so it can be
    // typed where the decimal sign is a comma.
    return (c >= 28 && c <= 31) || (c >= '0' && c <= '9') || c == 'e' || c == 'E' || c == gDecimalPt ||
           c == '.' || c == '-' || c == '+' || c == kReturn || c == kBackspace || c == kDelete;
}

CWorkShtDoc* ModelDocOf(CBlock* block) {
    if (block == nullptr || block->itsWorkSht == nullptr) return nullptr;
    CWorkSht* top = block->itsWorkSht->TopWorkSht();
    return top != nullptr ? top->modelDoc : nullptr;
}

// The clipboard holds text to paste.
bool ClipboardHasText() { return ClipboardTextSize() > 0; }

// The n-th entry (from 1) of a menu string made unavailable: "(" in front of it.
void DisableEntry(Str255 labels, int16_t n) {
    // Skips n - 1 semicolons: entry 2 of "Cut;Copy;Paste" gives "Cut;(Copy;Paste". A string with
    // fewer entries is left alone, and an entry that already starts with "(" does not get a second
    // one.
    std::string s(reinterpret_cast<const char*>(labels + 1), labels[0]);
    size_t at = 0;
    for (int16_t i = 1; i < n; ++i) {
        at = s.find(';', at);
        if (at == std::string::npos) return;
        ++at;
    }
    if (at < s.size() && s[at] != '(') s.insert(at, 1, '(');
    // The added character can push the string past what a length byte holds, so the end is cut at
    // 255.
    labels[0] = static_cast<unsigned char>(std::min<size_t>(s.size(), 255));
    std::memcpy(labels + 1, s.data(), labels[0]);
}

// Redraws the field with its mark, which lies one pixel outside its frame.
void RefreshWithMarks(CDialogTextKorvan* field) {
    field->Refresh();
    field->RefreshBorder();
}

void SetSenseIndex(CDialogTextKorvan* field, int32_t index) {
    // The signature is the one ForEachClone expects of its callback, so the same function serves
    // the clones and the dialog's own pane.
    field->senseIndex = index;
    RefreshWithMarks(field);
}

// Keeps `duringSense` set while a sensitivity dialog runs, whatever ends it.
class SenseRunning {
public:
    SenseRunning() { duringSense = true; }
    ~SenseRunning() { duringSense = false; }
    // Copying is ruled out because the copy's destructor would clear the flag while the dialog
    // still runs.
    SenseRunning(const SenseRunning&) = delete;
    SenseRunning& operator=(const SenseRunning&) = delete;
};

// Some client link of the block that is in use feeds the item.
bool FedByLink(CBlock* block, ConstStr255Param name) {
    runtime::AdviseSlot slot;
    // The index runs until GetAdviseSlot reports no further slot. Names are compared over 31
    // characters, the length to which msgName is cut.
    for (int32_t i = 0; runtime::GetAdviseSlot(block, i, &slot); ++i)
        if (slot.active != 0 && slot.kind == runtime::kLinkClient && myCompare(slot.itemName, name, 31, false))
            return true;
    return false;
}

}  // namespace

void CDialogTextKorvan::IDialogTextKorvan(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth,
                                          int16_t aHeight, int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing,
                                          SizingOption aVSizing, int16_t aLineWidth, CBlock* block,
                                          int16_t message, int32_t offset, ConstStr255Param name) {
    IDialogText(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, aLineWidth);
    itsBlock = block;
    dataOffset = offset;
    itemMessage = message;
    tabNumber = 0;
    dValue = 0;
    // With this format ShowStoredValue does nothing and UpdateVariable stops before storing, so a
    // real format has to be set before the field carries a value.
    valueFormat = kUnboundFormat;
    senseIndex = 0;
    SetHorizontalScroll(true);
    // A null name gives an empty msgName, and the field then neither offers nor accepts links.
    const size_t n = name != nullptr ? std::min<size_t>(name[0], 31) : 0;
    msgName[0] = static_cast<unsigned char>(n);
    if (n > 0) std::memcpy(msgName + 1, name + 1, n);
    // A field that another program feeds shows it by its border.
    linkState = block != nullptr && msgName[0] > 0 && FedByLink(block, msgName) ? kLinkFed : 0;
    linkStyle = false;
}

void CDialogTextKorvan::Dispose() {
    // Cleared here because Draw and the focus methods compare against this pointer, which would
    // otherwise outlive the field.
    if (gActiveDlgText == this) gActiveDlgText = nullptr;
    if (itsBlock != nullptr) {
        itsBlock->RemoveServerItem(this);
        // A field inside a scroll pane may be listed with the block through that pane, so both are
        // taken off the list before they go away.
        if (auto* scroller = dynamic_cast<CObject*>(scrollPane)) itsBlock->RemoveServerItem(scroller);
    }
    CDialogText::Dispose();
}

int32_t CDialogTextKorvan::TextLimit() const {
    // One byte of the storage is not available for characters: a storage of 32 allows 31, unless
    // kFieldTextLimit is lower.
    if (valueFormat == kTextFieldFormat && storage > 0) return std::min<int32_t>(kFieldTextLimit, storage - 1);
    return kFieldTextLimit;
}

bool CDialogTextKorvan::ShowsOverflow() {
    // A "#" has this meaning in a bound number field alone; in a text field it is an ordinary
    // character.
    if (!Bound() || !IsNumberField()) return false;
    Str255 text;
    FieldText(this, text);
    return std::memchr(text + 1, '#', text[0]) != nullptr;
}

// --- Values ---------------------------------------------------------------------------------

void CDialogTextKorvan::ShowStoredValue() {
    if (itsBlock == nullptr || valueFormat == kUnboundFormat) return;
    if (valueFormat == kTextFieldFormat) {
        Str255 text;
        ReadStoredText(DialogValueAt(itsBlock, dataOffset, storage), storage, text);
        SetTextString(text);
        return;
    }
    // When the block has no place for the value, dValue keeps what it held and that is shown. The
    // bytes are copied, so the place need not be aligned for a double.
    if (const unsigned char* at = DialogValueAt(itsBlock, dataOffset, 8)) std::memcpy(&dValue, at, 8);
    Str255 text;
    Prepare();
    Rect field{0, 0, height, width};
    myFormatter(dValue, valueFormat, text, &field, 0, 0);
    SetTextString(text);
}

void CDialogTextKorvan::SetPValue(const void* value) {
    // Works like ShowStoredValue but takes the value from the caller and writes nothing to the
    // block. The pointer must lead to `storage` bytes for a text field and to 8 bytes for a
    // number.
    if (value == nullptr) return;
    if (valueFormat == kTextFieldFormat) {
        Str255 text;
        ReadStoredText(static_cast<const unsigned char*>(value), storage, text);
        SetTextString(text);
        return;
    }
    std::memcpy(&dValue, value, 8);
    Str255 text;
    Prepare();
    Rect field{0, 0, height, width};
    myFormatter(dValue, valueFormat, text, &field, 0, 0);
    SetTextString(text);
}

CTask* CDialogTextKorvan::MakeEditTask(int32_t theCommand) {
    CDlgEditTask* task = nullptr;
    // If setting up the task fails, the half-built task is given up rather than leaked.
    TRY {
        task = new CDlgEditTask;
        task->IDlgEditTask(this, theCommand, cFirstTaskIndex);
    } CATCH {
        __ForgetObject(task);
    } ENDTRY
    return task;
}

void CDialogTextKorvan::UpdateVariable() {
    if (itsBlock == nullptr) return;
    // This comes before the format is looked at, so typing in an unbound field marks the worksheet
    // as changed as well.
    MarkWorksheetChanged(itsBlock);
    if (IsNumberField()) {
        // A value typed by hand switches the item's sensitivity off.
        senseStuff record;
        // `record` is a copy, so the cleared flag takes effect through SetSensitivityAt. The
        // record stays in the list, and the field's mark turns from green to red.
        if (const int32_t at = FindSensitivity(itsBlock, dmItem1, &record); at != 0 && record.senseActive != 0) {
            record.senseActive = 0;
            SetSensitivityAt(itsBlock, at, record);
            RefreshWithMarks(this);
        }
    }
    if (valueFormat == kUnboundFormat) return;
    Str255 text;
    FieldText(this, text);
    int16_t kind = kMstaNumber;
    if (valueFormat == kTextFieldFormat) {
        kind = kMstaText;
        WriteStoredText(DialogValueAt(itsBlock, dataOffset, storage), storage, text);
    } else {
        // "#######" stands for a value that did not fit; it is never a value itself.
        if (std::memchr(text + 1, '#', text[0]) != nullptr) return;
        testNoValueAndConvert(text, &dValue, nullptr);
        if (unsigned char* at = DialogValueAt(itsBlock, dataOffset, 8)) std::memcpy(at, &dValue, 8);
    }
    itsBlock->MakeDirtyNow();
    // The action is told about the outer pane: the scroll pane where there is one, otherwise the
    // field itself.
    CView* source = this;
    if (auto* scroller = dynamic_cast<CView*>(scrollPane)) source = scroller;
    RunItemAction(itsBlock, source, dmItem1, kind, dataOffset, kind == kMstaText ? storage : 8);
}

// --- Numbers too wide for the field ----------------------------------------------------------

double CDialogTextKorvan::tooBig(double value) {
    GrafPtr saved;
    GetPort(&saved);
    PositionDialog('DLOG', kValueEntryDialog);
    DialogPtr dialog = GetNewDialog(kValueEntryDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    // Without a dialog the value goes back unchanged, which EnterTooBigValue takes as no edit.
    if (dialog == nullptr) return value;
    SetPort(dialog);
    SetDialogDefaultItem(dialog, kValueEntryOK);
    SetDialogCancelItem(dialog, kValueEntryCancel);
    DialogItemType type;
    Handle field = nullptr;
    Rect box;
    GetDialogItem(dialog, kValueEntryField, &type, &field, &box);
    Str255 text;
    myFormatter(value, 0, text, &box, 0, 0);
    if (field != nullptr) SetDialogItemText(field, text);
    // The range 0 to 32767 selects the whole text, so the first key typed replaces it.
    SelectDialogItemText(dialog, kValueEntryField, 0, 32767);
    ShowWindow(dialog);
    DialogItemIndex hit = 0;
    do {
        // ModalDialog also returns for hits on other enabled items, such as the edit field, so the
        // loop goes on until OK or Cancel.
        ModalDialog(nullptr, &hit);
    } while (hit != kValueEntryOK && hit != kValueEntryCancel);
    // Starting from the old value makes Cancel return it bit for bit.
    double result = value;
    if (hit == kValueEntryOK && field != nullptr) {
        GetDialogItemText(field, text);
        testNoValueAndConvert(text, &result, nullptr);
    }
    DisposeDialog(dialog);
    SetPort(saved);
    CView::ForceNextPrepare();   // the dialog took the port
    return result;
}

void CDialogTextKorvan::EnterTooBigValue() {
    // dValue is the fallback for a block that has no place for the value; otherwise the block's
    // own bytes are used, since the field shows just "#" characters.
    double stored = dValue;
    if (const unsigned char* at = DialogValueAt(itsBlock, dataOffset, 8)) std::memcpy(&stored, at, 8);
    const double entered = tooBig(stored);
    // Bytes are compared rather than numbers because a NaN is unequal to itself, and an untouched
    // one would then mark the worksheet as changed.
    if (std::memcmp(&entered, &stored, 8) != 0) {
        if (unsigned char* at = DialogValueAt(itsBlock, dataOffset, 8)) std::memcpy(at, &entered, 8);
        // The model holds a new value and must be saved with it.
        MarkWorksheetChanged(itsBlock);
    }
    SetPValue(&entered);
}

// --- Keys, commands and menus ---------------------------------------------------------------

void CDialogTextKorvan::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    const bool command = macEvent != nullptr && (macEvent->modifiers & kCommandModifier) != 0;
    // Return starts a new line in a text field higher than 24 pixels; in other fields it goes to
    // the supervisor.
    const bool tallText = valueFormat == kTextFieldFormat && height > kTallTextField;
    // Escape is checked by key code as well, because the keypad's Clear key sends the same
    // character.
    if (command || theChar == kEnter || theChar == kTab || (theChar == kEscape && keyCode == kEscapeKeyCode) ||
        (theChar == kReturn && !tallText)) {
        if (supervisor != nullptr) supervisor->DoKeyDown(theChar, keyCode, macEvent);
        return;
    }
    if (TypesNoText(theChar)) return;   // Num Lock, a function key
    // Tested before the overflow and number checks, so typing in a display-only field cannot open
    // the value dialog. Home, End, the page keys and Help are swallowed without the alert.
    if (displayOnly) {
        if (NavigationKey(keyCode)) return;
        InitCursor();
        NoteAlert(kDisplayOnlyAlert, nullptr);
        return;
    }
    // The text is then just "#" characters, so editing it makes no sense; the key is dropped and
    // the full value is offered in a dialog.
    if (ShowsOverflow()) {
        EnterTooBigValue();
        return;
    }
    // A field without a block takes other characters too, as no number is stored from it.
    if (itsBlock != nullptr && IsNumberField() && !NumberKey(theChar) && !NavigationKey(keyCode)) {
        InitCursor();
        NoteAlert(kNotANumberKeyAlert, nullptr);
        return;
    }
    CDialogText::DoKeyDown(theChar, keyCode, macEvent);   // typed, and the change broadcast
    if (gSimulation) gSimPauseAtMCOD = true;
    // Must follow the inherited call, since it reads the value out of the text as it stands after
    // the key.
    UpdateVariable();
}

void CDialogTextKorvan::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case kCmdUndo:
    case kCmdCut:
    case kCmdPaste:
    case kCmdClear:
        if (displayOnly) {
            InitCursor();
            NoteAlert(kDisplayOnlyAlert, nullptr);
            return;
        }
        // As with typing, the command is not carried out on "#" characters; the user gets the
        // value dialog instead.
        if (ShowsOverflow()) {
            EnterTooBigValue();
            return;
        }
        CDialogText::DoCommand(theCommand);
        UpdateVariable();
        SetWholeLines(GetWholeLines());
        AdjustBounds();
        return;
    case kSensitivityCmd:
        OpenSensitivity();
        return;
    // Copying changes nothing, so it works in display-only fields. The link is offered after the
    // text, so that both stand on the clipboard together.
    case kCmdCopy:
        CDialogText::DoCommand(theCommand);
        OfferLink();
        return;
    case kPasteLinkCmd:
        PasteHotLink();
        return;
    case kRemoveLinkCmd:
        // The link is stopped if the field is fed, but linkState is reset either way, which lets a
        // new link be pasted.
        if (itsBlock != nullptr && linkState == kLinkFed) runtime::StopClientLink(itsBlock, msgName);
        linkState = 0;
        Refresh();
        return;
    default:
        CDialogText::DoCommand(theCommand);
        return;
    }
}

void CDialogTextKorvan::OfferLink() {
    // A field that is itself fed by a link offers none of its own, and one without a name has
    // nothing to be addressed by.
    if (itsBlock == nullptr || linkState == kLinkFed || msgName[0] == 0) return;
    // Climbs from worksheet to parent block until the outermost worksheet, whose name becomes the
    // link's topic. The item combines the field's name with the block's number.
    CWorkSht* ws = itsBlock->itsWorkSht;
    while (ws != nullptr && ws->parentBlock != nullptr) ws = ws->parentBlock->itsWorkSht;
    if (ws == nullptr) return;
    Str255 topic, link;
    ws->GetName(topic);
    runtime::growAdviseItem(link, msgName, runtime::BlockNumberOf(itsBlock), 0, 0, 0, 0, false);
    runtime::DDECopyLink(topic, link);
}

void CDialogTextKorvan::PasteHotLink() {
    if (itsBlock == nullptr || linkState != 0 || displayOnly || msgName[0] == 0) {
        SysBeep(1);
        return;
    }
    // A result of 0 means the link was made; on other results linkState stays 0 and the field can
    // try again.
    if (runtime::DDEPasteLink(itsBlock, msgName, 0, 0, 0, 0) == 0) linkState = kLinkFed;
    Refresh();
}

bool CDialogTextKorvan::PasteLinkAllowed() const {
    return itsBlock != nullptr && linkState == 0 && !displayOnly && msgName[0] > 0 && runtime::DDECheckForLink();
}

void CDialogTextKorvan::UpdateMenus() {
    // The inherited method goes first, so the settings made below for the three commands are the
    // ones that stand.
    CDialogText::UpdateMenus();
    if (gBartender == nullptr) return;
    if (SensitivityAllowed())
        gBartender->EnableCmd(kSensitivityCmd);
    else
        gBartender->DisableCmd(kSensitivityCmd);
    if (PasteLinkAllowed()) gBartender->EnableCmd(kPasteLinkCmd);
    else gBartender->DisableCmd(kPasteLinkCmd);
    if (linkState == kLinkFed) gBartender->EnableCmd(kRemoveLinkCmd);
    else gBartender->DisableCmd(kRemoveLinkCmd);
}

void CDialogTextKorvan::DoRightClick() {
    int32_t start, end;
    GetSelection(&start, &end);
    const bool text = ClipboardHasText();
    const bool fed = linkState == kLinkFed;
    // With a link on the clipboard beside the text, the menu offers to paste it.
    const bool link = text && PasteLinkAllowed();
    // Chosen by four facts: display-only, a selection, text on the clipboard and a link. With
    // selected text, a full clipboard and a field that is not fed, a pasteable link gives
    // kMenuSelectionLinkPaste, otherwise kMenuSelectionPaste.
    int16_t list;
    if (displayOnly)
        list = kMenuDisplayOnly;
    else if (start == end)
        list = !text ? (fed ? kMenuLinkedNoSelection : kMenuNoSelection)
                     : (fed ? kMenuLinkedNoSelectionPaste : link ? kMenuNoSelectionLinkPaste : kMenuNoSelectionPaste);
    else
        list = !text ? (fed ? kMenuLinkedSelection : kMenuSelection)
                     : (fed ? kMenuLinkedSelectionPaste : link ? kMenuSelectionLinkPaste : kMenuSelectionPaste);
    Str255 labels;
    GetIndString(labels, kFieldMenuList, list);
    if (!SensitivityAllowed()) DisableEntry(labels, kMenuSensitivity);
    if (!PasteLinkAllowed()) DisableEntry(labels, kMenuPasteLink);
    if (!fed) DisableEntry(labels, kMenuRemoveLink);
    const int16_t chosen = RightClickPopup(labels);
    // A result outside the table, such as 0, runs no command.
    if (chosen >= 1 && chosen <= static_cast<int16_t>(std::size(kMenuCommands))) {
        // Selects the whole text before the link is pasted, as the linked value stands for the
        // entire field.
        if (chosen == kMenuPasteLink) DoCommand(kCmdSelectAll);
        if (chosen == kMenuCloneTool) {
            gDrawTool = kCloneTool;
            TheWorksheetView().SelectTool(kCloneTool);
            Prepare();
        } else if (const int32_t command = kMenuCommands[chosen - 1]; command != 0) {
            DoCommand(command);
        }
    }
    // Drops events that queued up while the menu was open, so they do not act on the field
    // afterwards.
    FlushEvents(kAllButDiskEvents, 0);
}

// --- Focus ----------------------------------------------------------------------------------

Boolean CDialogTextKorvan::BecomeGopher(Boolean becoming) {
    if (!enabled) return false;
    if (scrollPane == nullptr && position.h != 0) {
        // The text starts at its beginning again, on coming and on going.
        const LongPt start{position.v, 0};
        ScrollTo(&start, true);
    }
    // Leaving the field tells the block about the edit. An unbound field has nobody to tell, and a
    // focus change caused by the sensitivity dialog does not count as leaving.
    if (!becoming && Bound() && !duringSense) {
        CBlock* block = itsBlock;
        // The flag is saved and put back rather than cleared, so a message sent while it was
        // already set leaves it set.
        const Boolean inAbort = gInAbort;
        gInAbort = true;
        globals.abortCountdown = gResetCmdAbort;
        SendItemMessage(block, itemMessage);
        gInAbort = inAbort;
        // A number field that is left shows its value in its format again.
        if (IsNumberField()) ShowStoredValue();
    }
    // gActiveDlgText follows the answer, so a refused focus change leaves it alone. On leaving it
    // is cleared just when it still names this field, since another may have taken it.
    const Boolean answer = CDialogText::BecomeGopher(becoming);
    if (answer && becoming) gActiveDlgText = this;
    if (answer && !becoming && gActiveDlgText == this) gActiveDlgText = nullptr;
    return answer;
}

Boolean CDialogTextKorvan::CanBeGopher() {
    if (!enabled) return false;
    LongRect r = frame;
    FrameToEnclR(&r);
    // A pane placed beyond 8192 in its enclosure counts as hidden and cannot take the focus. Under
    // a worksheet pane such a position is an ordinary one, so the test does not apply there.
    if (r.left > kHiddenPaneLeft && !member(supervisor, CWorkShtPane)) return false;
    return CDialogText::CanBeGopher();
}

void CDialogTextKorvan::Activate() {
    CDialogText::Activate();
    // Only the field being typed into shows its typed text rather than its stored value.
    if (gGopher == this) gActiveDlgText = this;
}

void CDialogTextKorvan::Deactivate() {
    CDialogText::Deactivate();
    // With the pointer cleared, Draw shows the stored value in its format again, which is why a
    // refresh is needed.
    if (gActiveDlgText == this) {
        gActiveDlgText = nullptr;
        Refresh();
    }
}

// --- Clicks ---------------------------------------------------------------------------------

void CDialogTextKorvan::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    if (!enabled) return;
    if (gSimulation && !displayOnly) gSimPauseAtMCOD = true;
    const bool rightClick = (modifierKeys & kRightClickModifier) != 0;
    // Text fields leave here: sensitivity and overflow concern numbers.
    if (valueFormat == kTextFieldFormat) {
        if (rightClick)
            DoRightClick();
        else
            CDialogText::DoClick(hitPt, modifierKeys, when);
        return;
    }
    // Checked before the overflow, so a Command-click can reach the sensitivity of a value that is
    // too wide to show.
    if ((modifierKeys & kCommandModifier) != 0 && !displayOnly && !gSimulation) {
        OpenSensitivity();   // nothing while a sensitivity dialog is up
    } else if (ShowsOverflow()) {
        EnterTooBigValue();
    } else if (rightClick) {
        DoRightClick();
    } else {
        CDialogText::DoClick(hitPt, modifierKeys, when);
    }
}

// --- Drawing --------------------------------------------------------------------------------

void CDialogTextKorvan::Draw(Rect* area) {
    if (!visible) return;
    if (itsBlock != nullptr && IsNumberField() && gActiveDlgText != this) {
        Rect field{0, 0, height, width};
        Str255 text;
        myFormatter(dValue, valueFormat, text, &field, 0, 0);
        Str255 shown;
        FieldText(this, shown);
        // The comparison starts at the length byte, so strings of different length differ at once.
        // The text is replaced on a difference alone, which spares a redraw the extra work.
        if (std::memcmp(text, shown, text[0] + 1) != 0) {
            Prepare();
            // TextEdit copies the characters, so the local string may go out of scope afterwards.
            TESetText(text + 1, text[0], macTE);
            AdjustBounds();
        }
        if (position.h != 0) {
            const LongPt start{position.v, 0};
            ScrollTo(&start, false);
        }
    }
    Rect box;
    FrameToQDR(&frame, &box);
    const bool onWorksheet = member(enclosure, CWorkShtPane);
    // White marks a field that can be edited; on paper and on the worksheet it is used regardless,
    // as those are white themselves.
    const bool white = printing || onWorksheet || (enabled && !displayOnly);
    if (white)
        BackColor(whiteColor);
    else
        SetBackgroundToWindowsSystemColor(kWindowBackground);
    if (!printing) {
        Rect erased = box;
        // An update area that misses the field gives an empty rectangle, so nothing is erased.
        if (area != nullptr && !SectRect(&box, area, &erased)) erased = Rect{0, 0, 0, 0};
        EraseRect(&erased);
    }
    CDialogText::Draw(area);
    DrawMarks();
    if (!enabled) myGrayOut(&frame);
    PenNormal();
    // The background color belongs to the port, so it is set to suit the surroundings for whatever
    // is drawn next.
    if (printing || onWorksheet)
        BackColor(whiteColor);
    else
        SetBackgroundToWindowsSystemColor(kWindowBackground);
}

void CDialogTextKorvan::DrawMarks() {
    Rect box;
    FrameToQDR(&frame, &box);
    // The frame is drawn around the field rather than over its text, so changing the mark calls
    // for RefreshBorder besides Refresh.
    MacInsetRect(&box, -1, -1);
    senseStuff record;
    // A sensitivity mark takes precedence over the link border. An index that no longer finds a
    // record counts as no sensitivity.
    const bool sensed = Bound() && senseIndex != 0 && GetSensitivityAt(itsBlock, senseIndex, &record);
    if (sensed) {
        CWorkShtDoc* model = ModelDocOf(itsBlock);
        // Suspending sensitivity for the model turns the marks red without touching the records.
        // Without a model document nothing counts as suspended.
        const bool switchOn = model == nullptr || model->document.doc.sensitivitySuspended == 0;
        const bool on = record.senseActive != 0 && switchOn;
        PenSize(2, 2);
        const RGBColor green{0, 0xC000, 0}, red{0xFFFF, 0, 0};
        RGBForeColor(on ? &green : &red);
        PenPat(on ? &qd.black : &qd.gray);
        FrameRect(&box);
    } else if (linkState == kLinkFed) {
        PenSize(3, 3);
        ForeColor(blackColor);
        PenPat(&qd.dkGray);
        FrameRect(&box);
    }
    ForeColor(blackColor);
    PenNormal();
}

void CDialogTextKorvan::ResizeToGrid(Rect* frame) {
    constexpr int16_t kLine = 16, kWrapHeight = 28, kSingleLineWidth = 2000, kWrapAtFrame = -1;
    const int16_t h = static_cast<int16_t>(frame->bottom - frame->top);
    // Inside a scroll pane the pane is what gets resized, and the text is fitted to it afterwards.
    CView* item = member(enclosure, CScrollPane) ? enclosure : this;
    const bool number = item->itemType == kMstaNumber || IsNumberField();
    // Rounds to the nearest multiple of 16, at least 16: a height of 37 gives 32 and 40 gives 48.
    // A number gets a single line of 16 whatever its height.
    const auto snapped = static_cast<int16_t>(number ? kLine : std::max<int>(kLine, (h + kLine / 2) / kLine * kLine));
    // A snapped height of 16 gives one long line that scrolls sideways; from 32 upwards the text
    // wraps at the frame.
    lineWidth = snapped < kWrapHeight ? kSingleLineWidth : kWrapAtFrame;
    const auto d = static_cast<int16_t>(snapped - h);
    if (item != this && member(item, CPane)) {
        const Rect grow{0, 0, d, 0};
        static_cast<CPane*>(item)->ChangeSize(&grow, true);
        FitToEnclosure(true, true);
        const Rect inset{2, 2, -2, 6};   // top, left, bottom, right
        AdjustPaneSize(this, &inset, true);
    } else if (d != 0) {
        const Rect grow{0, 0, d, 0};
        ChangeSize(&grow, true);
    }
    frame->bottom = static_cast<int16_t>(frame->top + snapped);
    CalcTERects();
    Refresh();
    RefreshBorder();
}

void CDialogTextKorvan::Refresh() {
    if (member(enclosure, CKorvanDlgPane)) {
        if (const int16_t scale = static_cast<CKorvanDlgPane*>(enclosure)->GetScale(); scale != 0) {
            LongRect r = frame;
            FrameToEnclR(&r);
            // Division truncates, so right and bottom get one pixel more: at scale 50 a right edge
            // of 101 becomes 51, which covers the half pixel lost.
            const LongRect scaled{r.top * scale / 100, r.left * scale / 100, r.bottom * scale / 100 + 1,
                                  r.right * scale / 100 + 1};
            static_cast<CPane*>(enclosure)->RefreshLongRect(&scaled);
            return;
        }
    }
    CDialogText::Refresh();
}

void CDialogTextKorvan::RefreshBorder() {
    if (member(enclosure, CKorvanDlgPane) && static_cast<CKorvanDlgPane*>(enclosure)->GetScale() != 0) return;
    CDialogText::RefreshBorder();
}

// --- Length limit and drops -----------------------------------------------------------------

void CDialogTextKorvan::CheckInsertion(int32_t count, Boolean replacesSelection) {
    int32_t n = GetLength() + count;
    // Selected text that is replaced frees its room: at a limit of 31, a text of 30 takes 5 new
    // characters over 4 selected ones.
    if (replacesSelection && macTE != nullptr) n -= (*macTE)->selEnd - (*macTE)->selStart;
    if (n > TextLimit()) {
        InitCursor();
        Str255 limit;
        NumToString(TextLimit(), limit);
        ParamText(limit, reinterpret_cast<const unsigned char*>(""), reinterpret_cast<const unsigned char*>(""),
                  reinterpret_cast<const unsigned char*>(""));
        NoteAlert(kTextTooLongAlert, nullptr);
        // Failure abandons the insertion before the text is changed. The cancel is silent because
        // the alert has already told the user.
        Failure(kSilentCancel, kDialogTextSilentCancelMessage);
    }
    CDialogText::CheckInsertion(count, replacesSelection);
}

Boolean CDialogTextKorvan::DragItemsAreAcceptable(DragReference theDrag) {
    // Dropped text would be mixed with the "#" characters, so the drop is refused while the value
    // does not fit.
    if (displayOnly || ShowsOverflow()) return false;
    return CDialogText::DragItemsAreAcceptable(theDrag);
}

Boolean CDialogTextKorvan::ReadyToDrag(Point windowPt) {
    if (gDrawTool == kCloneTool) return false;
    return CDialogText::ReadyToDrag(windowPt);
}

OSErr CDialogTextKorvan::UnwrapDragStuff(DragReference theDrag, ItemReference theItem) {
    if (displayOnly) return dragNotAcceptedErr;
    return CDialogText::UnwrapDragStuff(theDrag, theItem);
}

OSErr CDialogTextKorvan::DealWithDroppedData(Ptr text, int32_t textLength, Ptr styles, int32_t stylesLength) {
    if (displayOnly) return dragNotAcceptedErr;
    const OSErr err = CDialogText::DealWithDroppedData(text, textLength, styles, stylesLength);
    // Runs whatever the inherited call returned, so the block matches the text that the field now
    // holds.
    UpdateVariable();
    return err;
}

// --- Sensitivity ----------------------------------------------------------------------------

bool CDialogTextKorvan::SensitivityAllowed() {
    return Bound() && IsNumberField() && !displayOnly && !gSimulation && !duringSense;
}

void CDialogTextKorvan::OpenSensitivity() {
    if (!SensitivityAllowed()) return;
    // Set after the check, because SensitivityAllowed itself refuses while duringSense is true.
    SenseRunning running;
    SenseDialog();
}

void CDialogTextKorvan::Sensitivitize() {
    senseIndex = itsBlock != nullptr ? FindSensitivity(itsBlock, dmItem1, nullptr) : 0;
}

void CDialogTextKorvan::SenseDialog() {
    if (!Bound()) return;
    MarkWorksheetChanged(itsBlock);
    senseStuff record;
    // A missing or outdated index starts a fresh record from the current value; the index stays 0
    // until OK, so CreateSensitivity then adds a record rather than replacing one.
    if (senseIndex == 0 || !GetSensitivityAt(itsBlock, senseIndex, &record)) {
        senseIndex = 0;
        record = DefaultSenseStuff(dValue);
    }
    CWorkShtDoc* model = ModelDocOf(itsBlock);
    RunSetupValues setup;
    // The number of runs belongs to the model rather than to the record. The dialog edits this
    // copy, which is written back on OK.
    setup.numSims = model != nullptr ? model->document.doc.numRuns : globals.NUMSIMS;
    // Waiting events are dropped, so an earlier click or key does not land in the new dialog.
    FlushEvents(everyEvent, 0);
    auto* dialog = new CSenseDLOG;
    TRY {
        dialog->ISenseDLOG(record, &setup);
        const int32_t closed = dialog->DoModalDialog(kSenseOK);
        if (closed == kSenseOK) {
            CreateSensitivity(&record, dialog);
            if (model != nullptr) model->document.doc.numRuns = static_cast<int16_t>(setup.numSims);
        } else if (closed == kSenseRemove && senseIndex != 0) {
            DeleteSensitivity(&record);
        }
    } CATCH {
        dialog->Dispose();
    } ENDTRY
    dialog->Dispose();
    RefreshWithMarks(this);
}

void CDialogTextKorvan::CreateSensitivity(senseStuff* record, CSenseDLOG* dialog) {
    dialog->GetSenseRecord(record);
    record->senseItem = dmItem1;
    // The record names the value's place in the block's data with its header, as the run
    // stores it; the pane's offset counts from the dialog values.
    record->senseDataOffset = DialogValuesStart(itsBlock) + dataOffset;
    record->senseMstaIndex = dmItem2;   // the item's position in the block type's table
    // A new record is looked up after storing to learn its position; an existing one is replaced
    // in place, which leaves the positions of the others unchanged.
    if (senseIndex == 0) {
        StoreSensitivity(itsBlock, *record);
        senseIndex = FindSensitivity(itsBlock, dmItem1, nullptr);
    } else {
        SetSensitivityAt(itsBlock, senseIndex, *record);
    }
    // DrawMarks reads the record through senseIndex, so the clones and the pane in the open dialog
    // need the new position to show the same mark.
    ForEachClone(dmItem1, SetSenseIndex, senseIndex);
    if (CDialogTextKorvan* inDialog = DialogPaneOf(dmItem1); inDialog != nullptr && inDialog != this)
        SetSenseIndex(inDialog, senseIndex);
    RefreshWithMarks(this);
}

void CDialogTextKorvan::DeleteSensitivity(senseStuff*) {
    CArray* list = SensitivityList(itsBlock);
    const int32_t removed = senseIndex;
    // An index outside the list leaves both list and fields unchanged.
    if (list == nullptr || removed < 1 || removed > list->GetNumItems()) return;
    list->DeleteItem(removed);
    ForEachClone(dmItem1, SetSenseIndex, 0);
    // The records behind it moved down by one: their fields take their new places.
    senseStuff moved;
    // After removing 2 of 4, the old records 3 and 4 stand at 2 and 3; the loop visits those
    // places and gives their fields the new numbers.
    for (int32_t i = removed; i <= list->GetNumItems(); ++i) {
        if (!GetSensitivityAt(itsBlock, i, &moved)) continue;
        const auto item = static_cast<int16_t>(moved.senseItem);
        if (CDialogTextKorvan* pane = DialogPaneOf(item)) SetSenseIndex(pane, i);
        ForEachClone(item, SetSenseIndex, i);
    }
    // An emptied list is given up, so a block without sensitivities holds no list.
    if (list->GetNumItems() == 0) __ForgetObject(itsBlock->sensitivity);
    senseIndex = 0;
    if (CDialogTextKorvan* inDialog = DialogPaneOf(dmItem1); inDialog != nullptr && inDialog != this)
        SetSenseIndex(inDialog, 0);
    RefreshWithMarks(this);
}

CDialogTextKorvan* CDialogTextKorvan::DialogPaneOf(int16_t item) {
    // Gives null when the block's dialog is not open, so callers test the result before using it.
    auto* doc = dynamic_cast<CKorvanDlgDoc*>(itsBlock != nullptr ? itsBlock->openDoc : nullptr);
    if (doc == nullptr || doc->itsDialog == nullptr) return nullptr;
    CView* pane = doc->itsDialog->FindViewByID(item);
    // The view found by number may be the scroll pane around the field; the field is then its
    // panorama.
    if (member(pane, CScrollPane)) pane = static_cast<CScrollPane*>(pane)->panorama;
    return member(pane, CDialogTextKorvan) ? static_cast<CDialogTextKorvan*>(pane) : nullptr;
}

void CDialogTextKorvan::ForEachClone(int16_t item, void (*apply)(CDialogTextKorvan*, int32_t), int32_t arg) {
    if (itsBlock == nullptr) return;
    for (CObject* o : ServerPanes(itsBlock)) {
        CObject* inner = member(o, CScrollPane) ? static_cast<CScrollPane*>(o)->panorama : o;
        if (!member(inner, CDialogTextKorvan)) continue;
        auto* clone = static_cast<CDialogTextKorvan*>(inner);
        // This field is left out, so callers set their own index. The block and item tests skip
        // panes that show other values.
        if (clone != this && clone->itsBlock == itsBlock && clone->dmItem1 == item) apply(clone, arg);
    }
}
