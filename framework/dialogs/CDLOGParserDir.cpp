// framework/dialogs/CDLOGParserDir.cpp
#include "framework/dialogs/CDLOGParserDir.h"

#include "framework/dialogs/CDLOGParser.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CDesktop.h"

// Creates the dialog and stores it in the director's window field before the dialog's initialiser
// receives the director, so the field is already set while the items are built.
DEFINE_CLASS_INFO(CDLOGParserDir, CDialogDirector)

void CDLOGParserDir::IDLOGParserDir(int16_t dlogID, CDirectorOwner* aSupervisor) {
    IDialogDirector(aSupervisor);
    CDLOGParser* dialog = new CDLOGParser;
    window = dialog;
    dialog->IDLOGParser(dlogID, gDesktop, this);
    gDecorator->CenterWindow(window);
    window->Activate();
}
