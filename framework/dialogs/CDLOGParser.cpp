// framework/dialogs/CDLOGParser.cpp
#include "framework/dialogs/CDLOGParser.h"

#include "framework/text/CEditText.h"

DEFINE_CLASS_INFO(CDLOGParser, CDLOGDialog)

int16_t CDLOGParser::crOkID = 0;

void CDLOGParser::IDLOGParser(int16_t dlogID, CDesktop* anEnclosure, CDirector* aSupervisor) {
    IDLOGDialog(dlogID, anEnclosure, aSupervisor);
    // Cleared after the items are built, so a value that a builder sets during IDLOGDialog is
    // lost.
    crOkID = 0;
}

void CDLOGParser::DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) {
    constexpr unsigned char kReturnChar = 13;
    if (theChar == kReturnChar && gEditText != nullptr && gEditText->GetID() == crOkID) {
        // The class name turns off virtual dispatch, so an override in the field's own class does
        // not see this Return, and CDialog's handling is passed by.
        gEditText->CAbstractText::DoKeyDown(theChar, keyCode, macEvent);
        return;
    }
    CDialog::DoKeyDown(theChar, keyCode, macEvent);
}

CPane* CDLOGParser::AddOverloadedItem(ConstStr255Param text, int16_t width, int16_t height, int16_t hEncl,
                                      int16_t vEncl, CView* encl, const tDITLItem*) {
    // Asks for clicks even when the group's item is disabled.
    static constexpr OverloadLook kLook = {false, false, true, false};
    return MakeOverloadedItem(text, width, height, hEncl, vEncl, encl, kLook);
}
