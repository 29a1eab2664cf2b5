// modelwindow/CTypePop.cpp
#include "modelwindow/CTypePop.h"

#include <cstring>

#include "model/blocktypes/BlockTypeNames.h"
#include "modelwindow/CTypeDialog.h"
#include "toolbox/menus/Menus.h"
#include "toolbox/resources/Resources.h"

// Fills the popup of known block types and passes a chosen item's text to the type dialog. DoClick
// lets the inherited code run the menu, NewMenuSelection notes the choice in chosenItem, and
// DoClick then reads it to look up the text.
DEFINE_CLASS_INFO(CTypePop, CKorvanStdPopup)

namespace {

// Appended as a placeholder and then given its text, so that no character of a type name
// is read as a menu metacharacter.
void AppendItem(MenuHandle menu, ConstStr255Param text) {
    AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\005blank"));
    SetMenuItemText(menu, CountMItems(menu), text);
}

}  // namespace

void CTypePop::ITypePop(int16_t id, CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                        int16_t aHEncl, int16_t aVEncl) {
    IKorvanStdPopup(id, anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl);
    MenuHandle menu = popupMenu->GetMacMenu();
    Str255 noType;
    GetIndString(noType, kTypeDialogStrings, 1);
    AppendItem(menu, noType);
    AppendItem(menu, reinterpret_cast<ConstStr255Param>("\002__"));
    // Stops at the first empty name, so names behind a gap in the table would not appear; the slot
    // count bounds a full table.
    for (int16_t i = 0; i < kBlockTypeSlots && BlockTypeNames[i][0] != 0; ++i) AppendItem(menu, BlockTypeNames[i]);
}

int16_t CTypePop::GetValue() {
    const int16_t item = popupMenu->GetHighlightSelection();
    // Item 3 gives value 1 and item 5 gives 3. Items 1 and 2 both give 0, which SetValue turns
    // back into item 1.
    return item < kTypePopFirstName ? 0 : static_cast<int16_t>(item - (kTypePopFirstName - 1));
}

void CTypePop::SetValue(int16_t value) {
    popupMenu->SelectItem(value == 0 ? 1 : static_cast<int16_t>(value + (kTypePopFirstName - 1)), kPMSelect);
    Refresh();
}

void CTypePop::GetText(int16_t item, Str255 text) { popupMenu->GetItemString(item, text); }

void CTypePop::NewMenuSelection(int16_t newItem) {
    chosenItem = newItem;
    CKorvanStdPopup::NewMenuSelection(newItem);
}

void CTypePop::DoClick(Point hitPt, int16_t modifierKeys, int32_t when) {
    // Reset first, or the choice of an earlier click would be applied again when the menu closes
    // without one.
    chosenItem = 0;
    CKorvanStdPopup::DoClick(hitPt, modifierKeys, when);
    if (chosenItem == 0) return;   // the menu closed without a choice: the field stays as typed
    Str255 text;
    // Item 1 stands for no type, so its menu text must not reach the field.
    if (chosenItem == 1) text[0] = 0;
    else GetText(chosenItem, text);
    if (auto* dialog = dynamic_cast<CTypeDialog*>(GetSupervisor())) dialog->ChangeText(text);
}
