// framework/dialogs/CDLOGParserDir.h
#pragma once
// The director of a parser dialog: makes, centres and activates the window, so that its
// panes are active before it is shown. The program's option dialogs derive from it.
#include "framework/dialogs/CDialogDirector.h"

class CDLOGParserDir : public CDialogDirector {
    DECLARE_CLASS_INFO(CDLOGParserDir)
public:
    virtual void IDLOGParserDir(int16_t dlogID, CDirectorOwner* aSupervisor);
};
