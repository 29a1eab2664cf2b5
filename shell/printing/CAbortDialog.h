// shell/printing/CAbortDialog.h
#pragma once
// The small modeless dialog shown at the bottom left of the desktop while block code runs
// long outside a simulation; its Stop button is the abort command. It cannot be closed
// with the Close command; the block call that outlives it disposes of it.
#include "framework/dialogs/CDLOGDirector.h"

constexpr int16_t kAbortDialogID = 609;

class CAbortDialog : public CDLOGDirector {
    DECLARE_CLASS_INFO(CAbortDialog)
public:
    // `worksheet` is the active model's worksheet, remembered for the run's stop.
    virtual void IAbortDialog(CDirectorOwner* anApplication, void* worksheet);
    void UpdateMenus() override;
    void Dispose() override;

    void* worksheet;
};

// The abort dialog that is open, or none.
extern CAbortDialog* abortDialog;
