// modelwindow/CFindDialog.cpp
#include "modelwindow/CFindDialog.h"

#include <algorithm>
#include <cstring>

#include "framework/app/CApplication.h"
#include "framework/controls/CCheckBox.h"
#include "framework/dialogs/CDialogText.h"
#include "framework/text/CEditText.h"
#include "framework/text/ShellForText.h"
#include "framework/windows/CWindow.h"
#include "modelwindow/CGotoDialog.h"
#include "shell/FontSizes.h"
#include "shell/TextSettings.h"
#include "shell/host/FrameWindow.h"
#include "toolbox/memory/Memory.h"

// Puts the shared text-search settings into a modal dialog and takes them back when the user
// confirms. IFindDialog runs from start to end: it fills the fields from the globals, runs the
// dialog, writes the globals back on OK, reports through the caller's flag and disposes the
// director. The setters and getters reach the items by number and do nothing, or give empty or
// false, when an item is absent. A static shell object lets the text panes start this dialog, the
// go-to-line dialog and the size dialog without knowing these classes.
DEFINE_CLASS_INFO(CFindDialog, CDLOGDirector)

namespace {
constexpr int16_t kFindDLOG = 526;
constexpr int16_t kFindReplaceDLOG = 527;
constexpr int16_t kMatchWordsItem = 3;
constexpr int16_t kWrapAroundItem = 4;
constexpr int16_t kFindItem = 5;
constexpr int16_t kReplaceItem = 6;
constexpr int32_t kConfirmed = 100;

// Copies the field's text into a Pascal string, whose one length byte can hold no more than 255: a
// text of 300 characters is cut to its first 255. Without a field or a text handle the result is
// the empty string.
void FindDialogTextOf(CDialogText* field, Str255 text) {
    text[0] = 0;
    if (field == nullptr) return;
    Handle h = field->GetTextHandle();
    if (h == nullptr) return;
    const Size n = std::min<Size>(GetHandleSize(h), 255);
    text[0] = static_cast<unsigned char>(n);
    std::memcpy(text + 1, *h, static_cast<size_t>(n));
}

class FindDialogShell : public ShellForText {
public:
    bool RunFindDialog() override {
        Boolean confirmed = false;
        CFindDialog* dialog = new CFindDialog;
        // IFindDialog disposes the dialog before it returns, so the answer comes back in the local
        // flag and the pointer must not be used afterwards.
        dialog->IFindDialog(&confirmed, true);
        return confirmed != 0;
    }
    bool RunFindOnlyDialog() override {
        Boolean confirmed = false;
        CFindDialog* dialog = new CFindDialog;
        dialog->IFindDialog(&confirmed, false);
        return confirmed != 0;
    }
    bool RunGotoDialog(int32_t* line) override { return ::RunGotoDialog(line); }
    bool AskOtherSize(int16_t* size, int16_t* sizeItem) override {
        // A false answer leaves both outputs as the caller set them.
        if (!textOtherSize(true)) return false;
        *size = gFontSize;
        *sizeItem = gSizeItem;
        return true;
    }
    void PlaceInputWindow(CView* window, Point at) override { WinIMEPos(window, at); }
};
FindDialogShell sShell;
}  // namespace

// The class check guards the cast: an item with this number but of another class gives null, as
// does a dialog with no window.
CDialogText* CFindDialog::Field(int16_t item) {
    CView* view = window != nullptr ? window->FindViewByID(item) : nullptr;
    return view != nullptr && member(view, CDialogText) ? static_cast<CDialogText*>(view) : nullptr;
}

CCheckBox* CFindDialog::Box(int16_t item) {
    CView* view = window != nullptr ? window->FindViewByID(item) : nullptr;
    return view != nullptr && member(view, CCheckBox) ? static_cast<CCheckBox*>(view) : nullptr;
}

// Writes to result at once, so it must not be null, and it has to outlive the modal run.
void CFindDialog::IFindDialog(Boolean* result, Boolean withReplace) {
    resultFlag = result;
    *resultFlag = false;
    IDLOGDirector(withReplace ? kFindReplaceDLOG : kFindDLOG, gApplication);
    SetFindString(gFindString);
    if (CDialogText* find = Field(kFindItem)) find->SelectAll(false);
    if (withReplace) SetReplaceString(gReplaceString);
    SetMatchWords(gMatchWords);
    SetWrapAround(gWrapAround);
    if (DoModalDialog(kConfirmed) == kConfirmed) {
        GetFindString(gFindString);
        // The replacement is read back just when its field was shown; in the find-only dialog the
        // field is absent and reading it would empty gReplaceString.
        if (withReplace) GetReplaceString(gReplaceString);
        gMatchWords = GetMatchWords();
        gWrapAround = GetWrapAround();
        *resultFlag = true;
    }
    Dispose();
}

void CFindDialog::DoCommand(int32_t theCommand) { CDLOGDirector::DoCommand(theCommand); }

void CFindDialog::SetFindString(ConstStr255Param text) {
    if (CDialogText* f = Field(kFindItem)) f->SetTextString(text);
}
void CFindDialog::GetFindString(Str255 text) { FindDialogTextOf(Field(kFindItem), text); }
void CFindDialog::SetReplaceString(ConstStr255Param text) {
    if (CDialogText* f = Field(kReplaceItem)) f->SetTextString(text);
}
void CFindDialog::GetReplaceString(Str255 text) { FindDialogTextOf(Field(kReplaceItem), text); }
void CFindDialog::SetMatchWords(Boolean on) {
    if (CCheckBox* b = Box(kMatchWordsItem)) b->SetValue(on ? 1 : 0);
}
Boolean CFindDialog::GetMatchWords() {
    CCheckBox* b = Box(kMatchWordsItem);
    return b != nullptr && b->GetValue() != 0;
}
void CFindDialog::SetWrapAround(Boolean on) {
    if (CCheckBox* b = Box(kWrapAroundItem)) b->SetValue(on ? 1 : 0);
}
Boolean CFindDialog::GetWrapAround() {
    CCheckBox* b = Box(kWrapAroundItem);
    return b != nullptr && b->GetValue() != 0;
}

void InstallFindDialog() { SetShellForText(sShell); }
ShellForText& ProgramShellForText() { return sShell; }
void RemoveFindDialog() { ResetShellForText(); }
