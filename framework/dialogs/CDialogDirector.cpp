// framework/dialogs/CDialogDirector.cpp
#include "framework/dialogs/CDialogDirector.h"

#include "framework/app/CApplication.h"
#include "framework/core/AppHooks.h"
#include "framework/core/ErrorAlert.h"
#include "framework/core/Failure.h"
#include "framework/dialogs/CDialog.h"
#include "framework/menus/CBartender.h"
#include "framework/text/CAbstractText.h"

// Runs a dialog by watching one field, dismissCommand: the modal loop goes on while it is 0 and
// returns whatever value ends it. EndDialog records the command, after validation if asked, and
// both DoCommand and Close go through it. The loop handles events that may lead back into these
// methods, so a dismissal takes effect once the current event is finished.
DEFINE_CLASS_INFO(CDialogDirector, CDirector)

void CDialogDirector::IDialogDirector(CDirectorOwner* aSupervisor) {
    IDirector(aSupervisor);
    dismissCommand = 0;
}

CDialog* CDialogDirector::Dialog() const { return static_cast<CDialog*>(window); }

void CDialogDirector::TakeFirstGopher() {
    tGopherInfo info;
    Dialog()->FindGophers(&info);
    // A dialog without a candidate gives the keys to its window, so gopher is never left null.
    gopher = info.first != nullptr ? static_cast<CBureaucrat*>(info.first) : window;
    if (member(gopher, CAbstractText)) static_cast<CAbstractText*>(gopher)->SelectAll(true);
    // An inactive director just remembers the gopher and does not take the focus now.
    if (active) gopher->BecomeGopher(true);
    // A value left from an earlier run would end the modal loop before its first event.
    dismissCommand = 0;
}

int32_t CDialogDirector::DoModalDialog(int32_t defaultCmd) {
    CDialog* dialog = Dialog();
    dialog->SetDefaultCmd(defaultCmd);
    dialog->SetModal(true);
    dialog->Select();
    DisableTheMenus();
    TakeFirstGopher();
    // Failures raised by what the loop dispatches are reported and the dialog stays up;
    // the silent ones (cancel, abort) are not shown.
    TRY {
        while (dismissCommand == 0) {
            gApplication->Process1Event();
            AfterModalEvent();
        }
    } CATCH {
        ReportFailure(gLastError, gLastMessage);
        RETRY
    } ENDTRY
    EnableTheMenus();
    return dismissCommand;
}

void CDialogDirector::BeginModalDialog() { window->SetModal(true); }

void CDialogDirector::BeginDialog() {
    window->Select();
    TakeFirstGopher();
}

Boolean CDialogDirector::Validate() { return Dialog()->Validate(); }

Boolean CDialogDirector::EndDialog(int32_t theCmd, Boolean validate) {
    // Without a window there is nothing to validate: the answer is true, but no command is
    // recorded.
    if (window == nullptr) return true;
    const Boolean ended = validate ? Validate() : true;
    if (ended) dismissCommand = theCmd;
    return ended;
}

// There is one slot for the saved state, so each call needs its EnableTheMenus before the next, or
// the earlier state is lost.
void CDialogDirector::DisableTheMenus() { savedMenuState = gBartender->SetMenuBarState(0); }
void CDialogDirector::EnableTheMenus() { gBartender->SetMenuBarState(savedMenuState); }

void CDialogDirector::DoCommand(int32_t theCommand) {
    if (theCommand == cmdOK)
        EndDialog(cmdOK, true);
    else if (theCommand == cmdCancel)
        EndDialog(cmdCancel, false);
    else
        CDirector::DoCommand(theCommand);
}

Boolean CDialogDirector::Close(Boolean quitting) {
    if (window != nullptr && !window->active && !gInBackground) window->Select();
    // Closing validates as OK does. In a modal run the recorded 100 is then replaced by 4, which
    // lets the caller tell the two apart.
    if (!EndDialog(cmdOK, true)) return false;
    if (window != nullptr && window->IsModal()) {
        // The modal loop ends and its caller disposes of the director.
        dismissCommand = kDismissedByClose;
        return true;
    }
    return CDirector::Close(quitting);
}
