// app/CPrefPop.cpp
#include "app/CPrefPop.h"

#include "framework/core/Failure.h"
#include "framework/menus/CPopupMenu.h"
#include "toolbox/resources/Resources.h"

// Lets popup panes borrow two long-lived font menus instead of owning one each. MakePrefPopups
// fills the two globals and has to run before a pane attaches, since MakePopupMenu fails on a null
// menu. An attached pane is the menu's supervisor until another pane takes over or Dispose lets
// go, and DisposePrefPopups ends the menus themselves.
DEFINE_CLASS_INFO(CPrefPop, CKorvanStdPopup)

CPopupMenu* prefPopup1 = nullptr;
CPopupMenu* prefPopup2 = nullptr;

namespace {

CPopupMenu* MakeFontMenu(int16_t menuID, CBureaucrat* supervisor) {
    CPopupMenu* menu = new CPopupMenu;
    menu->IPopupMenu(menuID, supervisor, true, false);
    menu->AppendResNames('FONT');
    return menu;
}

}  // namespace

void MakePrefPopups(CBureaucrat* supervisor) {
    if (prefPopup1 == nullptr) prefPopup1 = MakeFontMenu(kScriptFontMenu, supervisor);
    if (prefPopup2 == nullptr) prefPopup2 = MakeFontMenu(kTextFontMenu, supervisor);
}

void DisposePrefPopups() {
    // Looping over the addresses clears the globals themselves, so a later MakePrefPopups builds
    // new menus.
    for (CPopupMenu** menu : {&prefPopup1, &prefPopup2}) {
        if (*menu != nullptr) (*menu)->Dispose();
        *menu = nullptr;
    }
}

void CPrefPop::IPrefPop(int16_t menuID, CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth,
                        int16_t aHeight, int16_t aHEncl, int16_t aVEncl) {
    IKorvanStdPopup(menuID, anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl);
}

// The two flags have no effect here, because the shared menu was already made with its own
// settings.
void CPrefPop::MakePopupMenu(int16_t menuID, Boolean, Boolean) { MakePopupMenu(menuID); }

void CPrefPop::MakePopupMenu(int16_t menuID) {
    CPopupMenu* shared = menuID == kScriptFontMenu ? prefPopup1 : prefPopup2;
    if (shared == nullptr) Failure(resNotFound, 0);
    popupMenu = shared;
    // The last pane to attach becomes the supervisor. The selection lives in the menu, so it is
    // shared as well.
    shared->supervisor = this;
}

int16_t CPrefPop::GetValue() { return popupMenu != nullptr ? popupMenu->selection : 0; }

void CPrefPop::SetValue(int16_t item) {
    if (popupMenu == nullptr) return;
    popupMenu->SelectItem(item, kPMSelect);
    Refresh();
}

void CPrefPop::GetText(int16_t item, Str255 text) {
    text[0] = 0;
    // Item 0 means that nothing is selected and leaves the text empty.
    if (popupMenu != nullptr && item > 0) popupMenu->GetItemString(item, text);
}

void CPrefPop::Dispose() {
    // The menu is shared: it outlives the pane.
    if (popupMenu != nullptr && popupMenu->supervisor == this) popupMenu->supervisor = nullptr;
    // With the pointer cleared, the base class no longer finds the shared menu in this pane.
    popupMenu = nullptr;
    CKorvanStdPopup::Dispose();
}
