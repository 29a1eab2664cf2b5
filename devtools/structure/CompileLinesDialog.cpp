// devtools/structure/CompileLinesDialog.cpp
#include "devtools/structure/CompileLinesDialog.h"

#include <string>

#include "devtools/compiler/Tokenizer.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/utilities/NumberStrings.h"
#include "toolbox/windows/Windows.h"

namespace {

// Shows a block's name and a running line count in a small dialog while a compile runs. The
// constructor opens the dialog and registers the object in sOpen, through which the static
// Progress and ShownCount find it; the destructor unregisters it and disposes of the dialog.
constexpr int16_t kCountItem = 3;
constexpr int16_t kNameItem = 4;

}  // namespace

CompileLinesDialog::CompileLinesDialog(ConstStr255Param blockName) {
    // Without a window manager the compile goes unannounced.
    if (GetGrayRgn() == nullptr) return;
    PositionDialog('DLOG', kCompileLinesDialog);
    // The window pointer -1 places the dialog in front of all other windows.
    dialog_ = GetNewDialog(kCompileLinesDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (dialog_ == nullptr) return;
    SetItemText(kNameItem, blockName);
    ShowWindow(dialog_);
    // Drawn at once, without waiting for an update event.
    DrawDialog(dialog_);
    // Registered only once the dialog exists, so SetItemText called from Progress has a dialog to
    // work on.
    sOpen = this;
}

CompileLinesDialog::~CompileLinesDialog() {
    if (sOpen == this) sOpen = nullptr;
    if (dialog_ != nullptr) DisposeDialog(dialog_);
}

void CompileLinesDialog::SetItemText(int16_t item, ConstStr255Param text) {
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(dialog_, item, &type, &h, &box);
    if (h == nullptr) return;
    GrafPtr saved;
    GetPort(&saved);
    // The dialog's port is current only while the text changes; the caller's port is then put
    // back.
    SetPort(dialog_);
    SetDialogItemText(h, text);
    SetPort(saved);
}

void CompileLinesDialog::Progress() {
    if (sOpen == nullptr) return;
    // The abort check comes before the count is drawn, and only while a dialog is registered.
    if (AbortInQueueTCL()) Failure(kSilentCancel, 0);
    Str255 count;
    NumToString(vorl::linesCompiled, count);
    sOpen->SetItemText(kCountItem, count);
}

std::string CompileLinesDialog::ShownCount() {
    if (sOpen == nullptr || sOpen->dialog_ == nullptr) return {};
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(sOpen->dialog_, kCountItem, &type, &h, &box);
    if (h == nullptr) return {};
    Str255 text;
    GetDialogItemText(h, text);
    // The first byte of a Pascal string is its length, and the characters follow it.
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}
