// dialogs/tabs/CTabEditDlg.cpp
#include "dialogs/tabs/CTabEditDlg.h"

#include "dialogs/tabs/CTabGrid.h"
#include "dialogs/tabs/TabHosts.h"
#include "shell/ErrorAlert.h"
#include "toolbox/controls/Controls.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/windows/Windows.h"

DEFINE_CLASS_INFO(CTabEditDlg, CObject)

namespace {

constexpr int16_t kInactive = 255;

// Dialog items 1, 2 and 5 send these commands.
int32_t CommandOfItem(DialogItemIndex item) {
    switch (item) {
    case 1: return kTabOK;
    case 2: return kTabCancel;
    case kTabDeleteItem: return kTabDelete;
    default: return 0;
    }
}

}  // namespace

void CTabEditDlg::ITabEditDlg(CTabGrid* strip, int16_t index) {
    itsTabGrid = strip;
    tabIndex = index;
    itsEditor = strip->editor;
    itsDialog = GetNewDialog(kTabEditDialog, nullptr, reinterpret_cast<WindowPtr>(intptr_t{-1}));
    if (itsDialog != nullptr) {
        SetDialogDefaultItem(itsDialog, 1);
        SetDialogCancelItem(itsDialog, 2);
        if (index == 0) {
            DialogItemType type;
            Handle h;
            Rect box;
            GetDialogItem(itsDialog, kTabDeleteItem, &type, &h, &box);
            if (h != nullptr) HiliteControl(reinterpret_cast<ControlHandle>(h), kInactive);
        } else {
            Str255 name;
            strip->GetTabString(index, name);
            SetTabName(name);
        }
        ShowWindow(itsDialog);
        SelectWindow(itsDialog);
        Boolean done = false;
        while (!done) {
            DialogItemIndex item = 0;
            ModalDialog(nullptr, &item);
            if (const int32_t command = CommandOfItem(item)) done = DoTabCommand(command);
        }
        DisposeDialog(itsDialog);
        itsDialog = nullptr;
    }
    Dispose();
}

void CTabEditDlg::SetTabName(ConstStr255Param name) {
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(itsDialog, kTabNameItem, &type, &h, &box);
    SetDialogItemText(h, name);
    SelectDialogItemText(itsDialog, kTabNameItem, 0, 32767);
}

void CTabEditDlg::GetTabName(Str255 name) {
    DialogItemType type;
    Handle h;
    Rect box;
    GetDialogItem(itsDialog, kTabNameItem, &type, &h, &box);
    GetDialogItemText(h, name);
}

void CTabEditDlg::LayOutAgain() {
    const Rect none{0, 0, 0, 0};
    itsTabGrid->AdjustToEnclosure(&none);
    itsTabGrid->Refresh();
    if (itsTabGrid->itsScrollPane != nullptr) itsTabGrid->itsScrollPane->FitToEnclosure(true, true);
}

Boolean CTabEditDlg::DoTabCommand(int32_t command) {
    switch (command) {
    case kTabOK: {
        // Only a new tab can pass the limit: renaming one of 16 tabs is allowed.
        if (tabIndex == 0 && itsTabGrid->GetNumTabs() >= kMaxTabs) {
            error(kTooManyTabsError, nullptr, false);
            return true;
        }
        Str255 name;
        GetTabName(name);
        if (name[0] >= 32) {
            error(kTabNameTooLongError, nullptr, false);
            return false;
        }
        if (tabIndex == 0) {
            int16_t tab = 0;
            itsTabGrid->AddTab(name, &tab);
            if (tab == 1 && itsEditor != nullptr) itsEditor->SetItemsToFirstTab();
            itsTabGrid->ChangeSelection(tab);
        } else {
            itsTabGrid->SetTabString(tabIndex, name);
        }
        LayOutAgain();
        if (itsEditor != nullptr) itsEditor->MarkChanged();
        return true;
    }
    case kTabCancel:
        return true;
    case kTabDelete:
        if (itsEditor != nullptr && itsEditor->ItemsInTab(tabIndex)) {
            error(kTabHoldsItemsError, nullptr, false);
        } else {
            itsTabGrid->DeleteTab(tabIndex);
            if (itsEditor != nullptr) itsEditor->MoveDownTabItems(tabIndex);
            if (tabIndex > 1) itsTabGrid->ChangeSelection(static_cast<int16_t>(tabIndex - 1));
            else itsTabGrid->selection = 0;   // the first tab went: none is selected
            LayOutAgain();
        }
        if (itsEditor != nullptr) itsEditor->MarkChanged();
        return true;
    default:
        return false;
    }
}
