// framework/dialogs/CDialogDirector.h
#pragma once
// The director of a dialog window: runs the modal loop, starts a modeless run, ends the
// dialog with a dismiss command and turns OK (100) and Cancel (101) into dismissals.
#include "framework/windows/CDirector.h"

class CDialog;

class CDialogDirector : public CDirector {
    DECLARE_CLASS_INFO(CDialogDirector)
public:
    void IDialogDirector(CDirectorOwner* aSupervisor);

    // Runs the nested event loop until a command dismisses the dialog and answers it. The
    // window stays: the caller reads the items and disposes of the director.
    virtual int32_t DoModalDialog(int32_t defaultCmd);
    virtual Boolean Validate();
    virtual void BeginModalDialog();
    virtual void BeginDialog();
    // True when the dialog ended (after validation when asked); only then is the command
    // recorded.
    virtual Boolean EndDialog(int32_t theCmd, Boolean validate);
    virtual void DisableTheMenus();
    virtual void EnableTheMenus();

    void DoCommand(int32_t theCommand) override;
    Boolean Close(Boolean quitting) override;

    int32_t dismissCommand;   // 0 while the dialog runs
    int32_t savedMenuState;

protected:
    CDialog* Dialog() const;
    // Steps shared by the modal and modeless starts: the first Tab candidate (or the
    // window) becomes the gopher, and the dismiss command is cleared.
    void TakeFirstGopher();
    // Called by the modal loop after each event while the dialog runs.
    virtual void AfterModalEvent() {}
};

// The dismiss command of a modal dialog closed through its close box.
constexpr int32_t kDismissedByClose = 4;
