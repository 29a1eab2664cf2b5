// framework/dialogs/CDLOGParser.h
#pragma once
// The resource-built dialog of the program's option dialogs: the items of CDLOGDialog with
// plainer "@" fields and unframed radio group panes, and one chosen text field (crOkID)
// in which Return types a line break instead of clicking the default button.
#include "framework/dialogs/CDLOGDialog.h"

class CDLOGParser : public CDLOGDialog {
    DECLARE_CLASS_INFO(CDLOGParser)
public:
    // Clears crOkID: a dialog that wants Return in a field sets it after this.
    virtual void IDLOGParser(int16_t dlogID, CDesktop* anEnclosure, CDirector* aSupervisor);

    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    CPane* AddOverloadedItem(ConstStr255Param text, int16_t width, int16_t height, int16_t hEncl, int16_t vEncl,
                             CView* encl, const tDITLItem* item) override;

    // The view ID of the field that takes Return as text; 0 for none. Shared by every
    // parser dialog: the one most recently made resets it.
    static int16_t crOkID;
};
