// dialogs/libraries/CCloseLibsDialog.cpp
#include "dialogs/libraries/CCloseLibsDialog.h"

#include "dialogs/libraries/CLibListPane.h"
#include "dialogs/libraries/CLibsSelector.h"
#include "framework/app/CApplication.h"
#include "framework/controls/CScrollPane.h"
#include "framework/dialogs/CDialog.h"
#include "framework/dialogs/ItemArea.h"
#include "framework/menus/CBartender.h"
#include "framework/views/CPane.h"
#include "model/libraries/CLibrary.h"
#include "model/libraries/CLibsHandler.h"

// Runs a modal list in which the choice lives in each library's selected flag rather than in the
// dialog. Open clears those flags, builds the scroll pane and list over a dialog item and starts
// with cmdOK disabled. The list then reports to DoCommand with negative commands, and DoCommand
// sets cmdOK by whether anything is flagged. On cmdOK the flagged libraries are closed through
// gLibsHandler before the modal run ends, and Finish clears the flags again.
DEFINE_CLASS_INFO(CCloseLibsDialog, CDLOGDirector)

void UnselectAllLibraries() {
    // The loop keeps no count: it ends at the first position where OpenLibraryAt gives null, which
    // with a null gLibs is position 1.
    for (int32_t i = 1; CLibrary* library = OpenLibraryAt(i); ++i) library->selected = false;
}

void CCloseLibsDialog::Open() {
    listArea = nullptr;
    itsScrollPane = nullptr;
    itsSelector = nullptr;
    UnselectAllLibraries();
    IDLOGDirector(kCloseLibsDLOG, gApplication);
    listArea = window->FindViewByID(kCloseLibsListItem);
    itsScrollPane = ScrollPaneOverItem(static_cast<CDialog*>(window), this, kCloseLibsListItem);
    itsSelector = new CLibsSelector;
    itsSelector->ILibsSelector(itsScrollPane, this, kCloseLibsCommandBase, false);
    itsSelector->FitToEnclosure(true, true);
    itsScrollPane->InstallPanorama(itsSelector);
    itsSelector->Refresh();
    if (CView* caption = window->FindViewByID(kCloseLibsCaptionItem); caption != nullptr && member(caption, CPane))
        static_cast<CPane*>(caption)->Refresh();
    DisableClose();
    BeginDialog();
}

void CCloseLibsDialog::ICloseLibsDialog() {
    Open();
    DoModalDialog(cmdCancel);
    Finish();
}

void CCloseLibsDialog::Finish() {
    Dispose();
    // Touches no member, so it can run after the dialog has been disposed of.
    UnselectAllLibraries();
}

void CCloseLibsDialog::Dispose() { CDLOGDirector::Dispose(); }

void CCloseLibsDialog::EnableClose() {
    CDialog* dialog = static_cast<CDialog*>(window);
    dialog->SetCmdEnable(cmdOK, true);
    dialog->SetDefaultCmd(cmdOK);
}

void CCloseLibsDialog::DisableClose() {
    CDialog* dialog = static_cast<CDialog*>(window);
    // The default moves to cmdCancel before cmdOK goes off, so the default is not left on a
    // disabled command; EnableClose enables first for the same reason.
    dialog->SetDefaultCmd(cmdCancel);
    dialog->SetCmdEnable(cmdOK, false);
}

void CCloseLibsDialog::DoCommand(int32_t theCommand) {
    // Only the high half is compared: -1507328002 negates to 23000 x 65536 + 2, and the shift
    // gives 23000. The row in the low half is ignored, as the flags hold the whole choice.
    if (theCommand < 0 && (-theCommand) >> 16 == kCloseLibsCommandBase) {
        if (itsSelector->AnySelected())
            EnableClose();
        else
            DisableClose();
        return;
    }
    switch (theCommand) {
    case cmdOK:
        CloseSelectedLibs();
        EndDialog(cmdOK, false);
        return;
    case cmdCancel:
        EndDialog(cmdCancel, false);
        return;
    default:
        CDLOGDirector::DoCommand(theCommand);
    }
}

void CCloseLibsDialog::UpdateMenus() {
    CDLOGDirector::UpdateMenus();
    gBartender->EnableCmd(kCmdOpenLibrary);
    gBartender->EnableCmd(kCmdNewLibrary);
}

void CCloseLibsDialog::CloseSelectedLibs() {
    if (gLibsHandler != nullptr) gLibsHandler->CloseSelectedLibs();
}
