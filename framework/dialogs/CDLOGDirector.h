// framework/dialogs/CDLOGDirector.h
#pragma once
// The director of a dialog built from a 'DLOG' resource: makes the window and centres it.
// Most of the program's dialogs derive from it.
#include "framework/dialogs/CDialogDirector.h"

class CDLOGDirector : public CDialogDirector {
    DECLARE_CLASS_INFO(CDLOGDirector)
public:
    void IDLOGDirector(int16_t dlogID, CDirectorOwner* aSupervisor);
};
