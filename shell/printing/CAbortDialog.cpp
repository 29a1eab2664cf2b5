// shell/printing/CAbortDialog.cpp
#include "shell/printing/CAbortDialog.h"

#include "framework/menus/CBartender.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "toolbox/windows/Windows.h"

DEFINE_CLASS_INFO(CAbortDialog, CDLOGDirector)

CAbortDialog* abortDialog = nullptr;

void CAbortDialog::IAbortDialog(CDirectorOwner* anApplication, void* aWorksheet) {
    worksheet = aWorksheet;
    // Has to come before the placing below, which uses the dialog's window.
    IDLOGDirector(kAbortDialogID, anApplication);
    // At the desktop's left edge, its bottom on the desktop's bottom.
    Rect desk{};
    gDesktop->GetBounds(&desk);
    WindowPtr port = window->GetMacPort();
    const int16_t height = static_cast<int16_t>(port->portRect.bottom - port->portRect.top);
    // The top edge is the desktop's bottom less the window's height: 768 and 100 would give 668.
    window->Move(desk.left, static_cast<int16_t>(desk.bottom - height));
    window->Select();
}

void CAbortDialog::UpdateMenus() {
    CDLOGDirector::UpdateMenus();
    // Comes after the inherited update, so that nothing enabled there brings Close back.
    gBartender->DisableCmd(cmdClose);
}

void CAbortDialog::Dispose() {
    // Cleared before the dialog goes, so the global is not left pointing at it; the comparison
    // spares another dialog's entry.
    if (abortDialog == this) abortDialog = nullptr;
    CDLOGDirector::Dispose();
}
