// modelwindow/CFindBlk.cpp
#include "modelwindow/CFindBlk.h"

#include <cstring>

#include "framework/app/CApplication.h"
#include "framework/controls/CControl.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/Failure.h"
#include "framework/core/ErrorAlert.h"
#include "framework/dialogs/CDialog.h"
#include "framework/dialogs/CDialogText.h"
#include "framework/text/CEditText.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "runtime/messages/FindBlock.h"
#include "shell/Preferences.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/sound/Sound.h"
#include "toolbox/utilities/NumberStrings.h"

// Runs the dialog that finds blocks by number, label, type, name or text, and repeats the last
// search without it. IFindBlk does the whole job in one call: it fills the dialog from the
// remembered values and option bits, runs the modal loop, stores the choices, searches and
// disposes of the object, which must not be used afterwards. A number is looked up directly in the
// active worksheet's list, while the other modes go through OpenBlocksBy. The globals
// gFindBlockName and gFindWhich carry the search over to FindBlocksAgain.
DEFINE_CLASS_INFO(CFindBlk, CDLOGParserDir)

namespace {
constexpr int16_t kNumberField = 3, kTextField = 7, kWholeBox = 8, kOpenBox = 9;
constexpr int16_t kByNumber = 5, kByLabel = 6, kByType = 10, kByName = 11, kByText = 15;
// The radio buttons send their item number plus this, so that the dialog keeps one on.
constexpr int32_t kRadioCommandBase = 25100;

// The option bits: byte, mask.
struct PrefBit { int32_t byte; uint8_t mask; };
constexpr PrefBit kLabelBit{prefsfield::kFlags1, 1u << 4};
constexpr PrefBit kNameBit{prefsfield::kFlags6, 1u << 6};
constexpr PrefBit kTypeBit{prefsfield::kFlags6, 1u << 7};
constexpr PrefBit kTextBit{prefsfield::kFlags7, 1u << 0};
constexpr PrefBit kWholeBit{prefsfield::kFlags1, 1u << 2};
// Stored the other way round from its check box: the bit on leaves found blocks closed, the box on
// opens them.
constexpr PrefBit kClosedBit{prefsfield::kFlags1, 1u << 1};

// The modes in the order their bits are tried, with their radio buttons.
struct ModeChoice { PrefBit bit; int16_t radio; int16_t mode; };
// The first bit found on wins if several are set. Searching by number has no entry: it is what
// remains when none of these bits is on.
constexpr ModeChoice kModes[] = {
    {kLabelBit, kByLabel, kFindLabel},
    {kNameBit, kByName, kFindName},
    {kTypeBit, kByType, kFindType},
    {kTextBit, kByText, kFindText},
};
constexpr int16_t kRadios[] = {kByNumber, kByLabel, kByType, kByName, kByText};

// Without preferences every option reads as off, which means a search by number.
bool BitOn(PrefBit b) { return prefs != nullptr && (PrefsByte(b.byte) & b.mask) != 0; }
void SetBit(PrefBit b, bool on) {
    if (prefs == nullptr) return;
    const uint8_t v = PrefsByte(b.byte);
    // Changes one bit and keeps the others, since several options share a byte: turning on mask
    // 0x10 in 0x06 gives 0x16, turning it off again 0x06.
    SetPrefsByte(b.byte, static_cast<uint8_t>(on ? v | b.mask : v & ~b.mask));
}

// Null if the window or the item is missing or the item is no text, so the callers test the
// result.
CAbstractText* TextItem(CWindow* window, int16_t item) {
    CView* view = window != nullptr ? window->FindViewByID(item) : nullptr;
    return view != nullptr && member(view, CAbstractText) ? static_cast<CAbstractText*>(view) : nullptr;
}

void TextOf(CAbstractText* field, Str255 text) {
    text[0] = 0;
    Handle h = field != nullptr ? field->GetTextHandle() : nullptr;
    if (h == nullptr || *h == nullptr) return;
    // Cut to 255 characters, the most that a Str255 holds and its length byte can count.
    const int32_t n = std::min<int32_t>(GetHandleSize(h), 255);
    text[0] = static_cast<unsigned char>(n);
    std::memcpy(text + 1, *h, static_cast<size_t>(n));
}
// A search that found nothing says so, with what was looked for: the beep alone is not
// heard where there is no sound. A search that went on past the matches it showed says
// that there is no other.
void SayNothingFound(int16_t mode, Boolean whole, ConstStr255Param looked) {
    constexpr int16_t kWholeTexts = 5, kOtherTexts = 10;
    Str255 what;
    // The texts lie in blocks of five, one for each mode, and the index starts at 1. Mode 2 for
    // the whole text after earlier matches gives 2 + 1 + 5 + 10 = 18; mode 0 alone gives 1.
    GetIndString(what, kNothingFoundAlert,
                 static_cast<int16_t>(mode + 1 + (whole ? kWholeTexts : 0) + (gFindCount > 0 ? kOtherTexts : 0)));
    ParamText(what, looked, nullptr, nullptr);
    NoteAlert(kNothingFoundAlert, nullptr);
}
}  // namespace

int16_t FindModeFromPreferences() {
    for (const ModeChoice& m : kModes)
        if (BitOn(m.bit)) return m.mode;
    return 0;
}

Boolean FindLeavesDialogClosed() { return BitOn(kClosedBit); }
Boolean FindWholeText() { return BitOn(kWholeBit); }

void FindBlocksAgain() {
    // Also covers a last search by number, stored as 0: it has one result at most and so nothing
    // to repeat.
    if (gFindWhich < 1) {
        SysBeep(1);
        return;
    }
    // A negative result is taken as nothing found. With an empty search text no alert is shown,
    // here as in IFindBlk.
    if (OpenBlocksBy(gFindBlockName, gFindWhich, FindLeavesDialogClosed(), FindWholeText(), true, false) < 0 &&
        gFindBlockName[0] != 0)
        SayNothingFound(static_cast<int16_t>(gFindWhich), FindWholeText(), gFindBlockName);
}

Boolean CFindBlk::ItemOn(int16_t item) {
    CView* view = window->FindViewByID(item);
    return view != nullptr && member(view, CControl) && static_cast<CControl*>(view)->GetValue() != 0;
}

void CFindBlk::SetItemOn(int16_t item, Boolean on) {
    CView* view = window->FindViewByID(item);
    if (view != nullptr && member(view, CControl)) static_cast<CControl*>(view)->SetValue(on ? 1 : 0);
}

void CFindBlk::ChooseMode(int16_t radioItem) {
    // Sets every radio button, not just the chosen one, so exactly one is on afterwards.
    for (int16_t r : kRadios) SetItemOn(r, r == radioItem);
    // Kept for DoModalDialog, which gives this field the focus when the dialog opens.
    focusItem = radioItem == kByNumber ? kNumberField : kTextField;
    CAbstractText* field = TextItem(window, focusItem);
    if (field == nullptr) return;
    field->SelectAll(true);
    // Before the dialog is active only the choice and the selection are made; the focus follows in
    // DoModalDialog.
    if (active) {
        gopher = field;
        field->BecomeGopher(true);
    }
}

void CFindBlk::SetFindNumber(int32_t number) {
    Str255 text;
    NumToString(number, text);
    if (CAbstractText* f = TextItem(window, kNumberField)) f->SetTextString(text);
}

int32_t CFindBlk::GetFindNumber() {
    Str255 text;
    TextOf(TextItem(window, kNumberField), text);
    int32_t number = 0;
    StringToNum(text, &number);
    return number;
}

void CFindBlk::SetFindString(ConstStr255Param text) {
    if (CAbstractText* f = TextItem(window, kTextField)) f->SetTextString(text);
}

void CFindBlk::GetFindString(Str255 text) { TextOf(TextItem(window, kTextField), text); }

void CFindBlk::DoCommand(int32_t theCommand) {
    // Takes 25101 to 25115 and subtracts the base to get the item: 25106 is item 6, the label
    // button.
    if (theCommand > kRadioCommandBase && theCommand <= kRadioCommandBase + kByText) {
        ChooseMode(static_cast<int16_t>(theCommand - kRadioCommandBase));
        return;
    }
    if (theCommand == kFindContinue) {
        EndDialog(kFindContinue, false);
        return;
    }
    CDLOGParserDir::DoCommand(theCommand);
}

void CFindBlk::BeginDialog() {
    if (window != nullptr) window->Select();
    dismissCommand = 0;
}

int32_t CFindBlk::DoModalDialog(int32_t defaultCmd) {
    CDialog* dialog = Dialog();
    dialog->SetDefaultCmd(defaultCmd);
    dialog->SetModal(true);
    dialog->Select();
    DisableTheMenus();
    // The field of the chosen mode has the focus, not the first field of the dialog.
    CAbstractText* field = TextItem(window, focusItem);
    // Falls back to the window, so there is always a target for BecomeGopher.
    gopher = field != nullptr ? static_cast<CBureaucrat*>(field) : window;
    if (field != nullptr) field->SelectAll(true);
    if (active) gopher->BecomeGopher(true);
    dismissCommand = 0;
    // A failure inside the loop is shown (error 1 silently) and the dialog goes on.
    TRY {
        while (dismissCommand == 0) gApplication->Process1Event();
    } CATCH {
        ReportFailure(gLastError, gLastMessage);
        RETRY
    } ENDTRY
    EnableTheMenus();
    return dismissCommand;
}

void CFindBlk::IFindBlk() {
    IDLOGParserDir(kFindBlockDLOG, gApplication);
    SetFindNumber(gFindBlockNumber);
    SetFindString(gFindBlockName);
    int16_t radio = kByNumber;
    // Must follow the same order as FindModeFromPreferences, so that the button shown is the mode
    // that would be searched; sharing kModes ensures it.
    for (const ModeChoice& m : kModes)
        if (BitOn(m.bit)) {
            radio = m.radio;
            break;
        }
    ChooseMode(radio);
    SetItemOn(kWholeBox, BitOn(kWholeBit));
    SetItemOn(kOpenBox, !BitOn(kClosedBit));
    BeginDialog();
    const int32_t ended = DoModalDialog(kFindNewSearch);
    if (window != nullptr) window->Hide();
    // Any other ending, such as cancelling, leaves the remembered values and the preferences as
    // they were.
    if (ended == kFindNewSearch || ended == kFindContinue) {
        gFindBlockNumber = GetFindNumber();
        GetFindString(gFindBlockName);
        // Searching by number turns all four mode bits off. The bits must be written before
        // FindModeFromPreferences reads them below.
        SetBit(kLabelBit, ItemOn(kByLabel));
        SetBit(kNameBit, ItemOn(kByName));
        SetBit(kTypeBit, ItemOn(kByType));
        SetBit(kTextBit, ItemOn(kByText));
        SetBit(kWholeBit, ItemOn(kWholeBox));
        SetBit(kClosedBit, !ItemOn(kOpenBox));
        if (prefs != nullptr) writePreferences();
        gFindWhich = FindModeFromPreferences();
        // Continuing keeps the count of matches already shown, which also chooses the wording in
        // SayNothingFound. A new search or one by number starts from zero.
        if (ended == kFindNewSearch || gFindWhich == 0) gFindCount = 0;
        const Boolean leaveClosed = FindLeavesDialogClosed();
        if (gFindWhich == 0) {
            CKorvanArray* list = gActiveModelWorkSht != nullptr ? gActiveModelWorkSht->globalBlocks : nullptr;
            // Block numbers start at 0 and list items at 1: number 0 is item 1. A number of -1
            // gives 0 and is refused by the range test, like one past the end.
            const int32_t index = gFindBlockNumber + 1;
            CObject* found = list != nullptr && index >= 1 && index <= list->GetNumItems() ? list->NthItem(index) : nullptr;
            if (found == nullptr) {
                SysBeep(1);
                Str255 number;
                NumToString(gFindBlockNumber, number);
                SayNothingFound(0, false, number);
            } else {
                auto* obj = static_cast<CWorkShtObj*>(found);
                obj->SelectAndScrollTo(true, true);
                // Only a block is opened; another object of the worksheet is just selected and
                // scrolled into view.
                if (member(obj, CBlock) && !leaveClosed) obj->DoubleClick(Point{0, 0}, 0, 0, false);
            }
        } else if (OpenBlocksBy(gFindBlockName, gFindWhich, leaveClosed, FindWholeText(), true, false) < 0 &&
                   gFindBlockName[0] != 0) {
            SayNothingFound(static_cast<int16_t>(gFindWhich), FindWholeText(), gFindBlockName);
        }
    }
    // Comes last on every path, because the fields of the object are gone after it.
    Dispose();
}
