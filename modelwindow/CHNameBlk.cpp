// modelwindow/CHNameBlk.cpp
#include "modelwindow/CHNameBlk.h"

#include <algorithm>
#include <cstring>

#include "framework/app/CApplication.h"
#include "framework/dialogs/CDialogText.h"
#include "framework/windows/CWindow.h"
#include "shell/ErrorAlert.h"
#include "shell/NameChecks.h"
#include "toolbox/memory/Memory.h"

// Asks for the name of a hierarchical block and hands back one that passes the name rules.
// IHNameBlk picks the dialog by mode, fills the field and runs it; DoCommand checks the name on OK
// and either keeps the dialog open or copies the name to the caller and ends it. AskHBlockName
// wraps the run and disposes the dialog.
DEFINE_CLASS_INFO(CHNameBlk, CDLOGDirector)

namespace {
constexpr int32_t kOK = 100;
constexpr int32_t kCancel = 101;
}  // namespace

void CHNameBlk::IHNameBlk(Str255 name, int32_t mode, Boolean* result) {
    // Kept for DoCommand, which writes through both pointers while the dialog runs; the caller's
    // name buffer must have room for 256 bytes.
    callerName = name;
    resultFlag = result;
    *resultFlag = false;
    IDLOGDirector(mode > 0 ? kHNameFromSelectionDLOG : mode == 0 ? kHNameEmptyDLOG : kHNameRenameDLOG, gApplication);
    SetNameBlk(name);
    BeginDialog();
    DoModalDialog(kOK);
}

void CHNameBlk::SetNameBlk(ConstStr255Param name) {
    CView* view = window != nullptr ? window->FindViewByID(kHNameItem) : nullptr;
    if (view == nullptr || !member(view, CDialogText)) return;
    auto* field = static_cast<CDialogText*>(view);
    field->SetTextString(name);
    field->SelectAll(false);
}

// Gives the empty string when the field or its text is absent, and cuts the text at 255
// characters.
void CHNameBlk::GetNameBlk(Str255 name) {
    name[0] = 0;
    CView* view = window != nullptr ? window->FindViewByID(kHNameItem) : nullptr;
    if (view == nullptr || !member(view, CDialogText)) return;
    Handle text = static_cast<CDialogText*>(view)->GetTextHandle();
    if (text == nullptr) return;
    const Size n = std::min<Size>(GetHandleSize(text), 255);
    name[0] = static_cast<unsigned char>(n);
    std::memcpy(name + 1, *text, static_cast<size_t>(n));
}

void CHNameBlk::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case kOK: {
        Str255 name;
        GetNameBlk(name);
        if (BlockNameBad(name)) {
            *resultFlag = false;
            error(kBadBlockNameError, nullptr, false);
            return;   // the dialog stays open for correction
        }
        // Copies the length byte along with the characters, so a name of 5 characters takes 6
        // bytes. The caller's buffer is untouched until a name has been accepted.
        std::memcpy(callerName, name, name[0] + 1u);
        *resultFlag = true;
        EndDialog(kOK, false);
        return;
    }
    case kCancel:
        *resultFlag = false;
        EndDialog(kCancel, false);
        return;
    default: CDLOGDirector::DoCommand(theCommand);
    }
}

Boolean AskHBlockName(Str255 name, int32_t mode) {
    Boolean named = false;
    auto* dialog = new CHNameBlk;
    dialog->IHNameBlk(name, mode, &named);
    // IHNameBlk does not dispose the dialog, so it is done here.
    dialog->Dispose();
    return named;
}
