// dialogs/tabs/CTabListDlg.cpp
#include "dialogs/tabs/CTabListDlg.h"

#include "dialogs/tabs/CTabGrid.h"
#include "dialogs/tabs/CTabListPane.h"
#include "dialogs/tabs/TabHosts.h"
#include "framework/app/CApplication.h"
#include "framework/controls/CScrollPane.h"
#include "framework/dialogs/CDialog.h"
#include "framework/dialogs/ItemArea.h"
#include "framework/views/CPane.h"
#include "framework/views/CPanorama.h"

// Runs a modal choice of one tab and hands it to the strip's editor. A row click reaches DoCommand
// as a negative command and only switches the Move button; the move itself waits for cmdOK. The
// object disposes of itself before ITabListDlg returns, so the caller must not touch it
// afterwards.
DEFINE_CLASS_INFO(CTabListDlg, CDLOGDirector)

void CTabListDlg::ITabListDlg(CTabGrid* strip) {
    itsEditor = strip->editor;
    IDLOGDirector(kTabListDialog, gApplication);
    CDialog* dialog = Dialog();

    // The list takes the place of item 3, which stays hidden behind it.
    itsScrollPane = ScrollPaneOverItem(dialog, this, kTabListItem, &placeholder);
    itsList = new CTabListPane;
    itsList->ITabListPane(itsScrollPane, this, strip, kTabListCommandBase);
    itsList->FitToEnclosure(true, true);
    itsScrollPane->InstallPanorama(itsList);

    // No row is selected yet, so the dialog has to open with Cancel as its default.
    DisableMove();
    BeginDialog();
    DoModalDialog(cmdCancel);
    Dispose();
}

void CTabListDlg::DoCommand(int32_t theCommand) {
    // The quotient is the command base: row 2 sends -1507328002, and 1507328002 / 65536 gives
    // 23000. The row itself is read from the list.
    if (theCommand < 0 && (-theCommand) / 65536 == kTabListCommandBase) {
        if (SelectedTab() > 0) EnableMove();
        else DisableMove();
        return;
    }
    switch (theCommand) {
    case cmdOK:
        if (const int16_t tab = SelectedTab(); tab > 0 && itsEditor != nullptr) itsEditor->MoveSelectedToTab(tab);
        EndDialog(cmdOK, false);
        return;
    case cmdCancel:
        EndDialog(cmdCancel, false);
        return;
    default:
        CDLOGDirector::DoCommand(theCommand);
    }
}

int16_t CTabListDlg::SelectedTab() { return itsList != nullptr ? itsList->GetSelection() : 0; }

void CTabListDlg::EnableMove() {
    CDialog* dialog = Dialog();
    dialog->SetCmdEnable(cmdOK, true);
    dialog->SetDefaultCmd(cmdOK);
}

void CTabListDlg::DisableMove() {
    CDialog* dialog = Dialog();
    // Cancel takes over as default first, so the default is not left on a disabled button.
    dialog->SetDefaultCmd(cmdCancel);
    dialog->SetCmdEnable(cmdOK, false);
}
