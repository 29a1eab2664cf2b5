// dialogs/tabs/CTabEditDlg.cpp
#include "dialogs/tabs/CTabEditDlg.h"

#include <algorithm>
#include <cstring>

#include "dialogs/tabs/CTabGrid.h"
#include "dialogs/tabs/TabHosts.h"
#include "framework/app/CApplication.h"
#include "framework/dialogs/CDialog.h"
#include "framework/dialogs/CDialogText.h"
#include "shell/ErrorAlert.h"
#include "toolbox/memory/Memory.h"

// Adds, renames or deletes one tab of a CTabGrid through a modal dialog, keeping the strip's
// layout and the editor's items in step with the change. ITabEditDlg covers the whole life of the
// object, and the buttons arrive at DoCommand while the modal loop runs. tabIndex decides whether
// OK adds or renames. A change goes to the strip first, then the strip is laid out again and the
// editor marked as changed before the dialog ends.
DEFINE_CLASS_INFO(CTabEditDlg, CDLOGDirector)

namespace {

// Null when there is no window, no such item or an item of another class; both callers then do
// without the field.
CDialogText* NameField(CWindow* window) {
    CView* view = window != nullptr ? window->FindViewByID(kTabNameItem) : nullptr;
    return view != nullptr && member(view, CDialogText) ? static_cast<CDialogText*>(view) : nullptr;
}

}  // namespace

void CTabEditDlg::ITabEditDlg(CTabGrid* strip, int16_t index) {
    itsTabGrid = strip;
    tabIndex = index;
    itsEditor = strip->editor;
    IDLOGDirector(kTabEditDialog, gApplication);
    if (index == 0) {
        Dialog()->SetCmdEnable(kTabDelete, false);   // nothing to delete yet
    } else {
        Str255 name;
        strip->GetTabString(index, name);
        SetTabName(name);
    }
    BeginDialog();
    DoModalDialog(kTabOK);
    // No member may be used after this, nor the caller's pointer once ITabEditDlg returns.
    Dispose();
}

void CTabEditDlg::SetTabName(ConstStr255Param name) {
    if (CDialogText* field = NameField(window)) {
        field->SetTextString(name);
        field->SelectAll(false);
    }
}

void CTabEditDlg::GetTabName(Str255 name) {
    // Set first, so that a missing field or text gives an empty name.
    name[0] = 0;
    CDialogText* field = NameField(window);
    Handle text = field != nullptr ? field->GetTextHandle() : nullptr;
    if (text == nullptr) return;
    // A longer text is cut at 255 characters, which is still refused as too long.
    const Size n = std::min<Size>(GetHandleSize(text), 255);
    name[0] = static_cast<unsigned char>(n);
    std::memcpy(name + 1, *text, static_cast<size_t>(n));
}

void CTabEditDlg::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case kTabOK:
        AddOrRename();
        return;
    case kTabCancel:
        EndDialog(kTabCancel, false);
        return;
    case kTabDelete:
        DeleteTab();
        return;
    default:
        CDLOGDirector::DoCommand(theCommand);
    }
}

void CTabEditDlg::AddOrRename() {
    // Only a new tab can pass the limit: renaming one of 16 tabs is allowed.
    if (tabIndex == 0 && itsTabGrid->GetNumTabs() >= kMaxTabs) {
        error(kTooManyTabsError, nullptr, false);
        EndDialog(kTabCancel, false);
        return;
    }
    Str255 name;
    GetTabName(name);
    // The strip stores names as Str31. Without this test a name of 40 characters would be cut to
    // 31 without a word.
    if (name[0] >= 32) {
        error(kTabNameTooLongError, nullptr, false);
        return;   // the dialog stays for a shorter name
    }
    if (tabIndex == 0) {
        int16_t tab = 0;
        itsTabGrid->AddTab(name, &tab);
        // The new tab is number 1 only when the strip had none, so the editor's items are dealt
        // with before that tab is selected.
        if (tab == 1 && itsEditor != nullptr) itsEditor->SetItemsToFirstTab();
        itsTabGrid->ChangeSelection(tab);
    } else {
        itsTabGrid->SetTabString(tabIndex, name);
    }
    LayOutAgain();
    if (itsEditor != nullptr) itsEditor->MarkChanged();
    EndDialog(kTabOK, false);
}

void CTabEditDlg::DeleteTab() {
    // A tab that still holds items is not removed. Unlike a name that is too long, this refusal
    // also closes the dialog.
    if (itsEditor != nullptr && itsEditor->ItemsInTab(tabIndex)) {
        error(kTabHoldsItemsError, nullptr, false);
    } else {
        itsTabGrid->DeleteTab(tabIndex);
        // With tab 2 of 4 gone, the old tabs 3 and 4 are now 2 and 3. The editor gets the deleted
        // number so that its items can follow.
        if (itsEditor != nullptr) itsEditor->MoveDownTabItems(tabIndex);
        // Deleting tab 3 selects tab 2. For tab 1 the field is set directly, because
        // ChangeSelection ignores numbers below 1.
        if (tabIndex > 1) itsTabGrid->ChangeSelection(static_cast<int16_t>(tabIndex - 1));
        else itsTabGrid->selection = 0;   // the first tab went: none is selected
        LayOutAgain();
    }
    if (itsEditor != nullptr) itsEditor->MarkChanged();
    EndDialog(kTabOK, false);
}

void CTabEditDlg::LayOutAgain() {
    // The enclosure has not changed. The call is made for its other work: measuring the names
    // again and fitting the strip's height to the rows, which the scroll pane then follows.
    const Rect none{0, 0, 0, 0};
    itsTabGrid->AdjustToEnclosure(&none);
    itsTabGrid->Refresh();
    if (itsTabGrid->itsScrollPane != nullptr) itsTabGrid->itsScrollPane->FitToEnclFrame(true, true);
}
