// framework/dialogs/CDLOGDirector.cpp
#include "framework/dialogs/CDLOGDirector.h"

#include "framework/dialogs/CDLOGDialog.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"

DEFINE_CLASS_INFO(CDLOGDirector, CDialogDirector)

void CDLOGDirector::IDLOGDirector(int16_t dlogID, CDirectorOwner* aSupervisor) {
    IDialogDirector(aSupervisor);
    CDLOGDialog* dialog = new CDLOGDialog;
    window = dialog;
    dialog->IDLOGDialog(dlogID, gDesktop, this);
    // Centring works on the finished window, so it has to follow IDLOGDialog, which gives the
    // window its bounds from the 'DLOG'.
    gDecorator->CenterWindow(window);
}
