// framework/menus/CPopupMenu.cpp
#include "framework/menus/CPopupMenu.h"

#include "framework/core/Failure.h"
#include "framework/menus/CBartender.h"
#include "toolbox/events/Events.h"
#include "toolbox/text/TextUtils.h"
#include "toolbox/utilities/IntlUtilities.h"

// Runs a pop-up menu whose items and command numbers are held by gBartender, while this object
// keeps the selection and, with autoSelect, the check marks. IPopupMenu must come first, since the
// other methods work on the menu handle it fetches. PopupSelect refreshes the menus, tracks the
// mouse, sends the command to the supervisor, then records the choice directly or through
// SelectItem. Both ways end in BroadcastSelection, except where SelectItem finds nothing to
// change.
DEFINE_CLASS_INFO(CPopupMenu, CBureaucrat)

void CPopupMenu::IPopupMenu(int16_t aMenuID, CBureaucrat* aSupervisor, Boolean anAutoSelect,
                            Boolean aMultiSelect) {
    IBureaucrat(aSupervisor);
    menuID = aMenuID;
    autoSelect = anAutoSelect;
    multiSelect = aMultiSelect;
    // The bartender keeps the menu (and its command numbers) without putting it in the bar.
    gBartender->AddMenu(menuID, false, 0);
    macMenu = gBartender->FindMacMenu(menuID);
    FailNILRes(macMenu);
    // Must be cleared before GetCheckedItem, which in radio style would answer the still unset
    // selection instead of reading the marks.
    radioStyle = false;
    selection = GetCheckedItem();
    lastCommand = 0;
    PreparePopup();
}

void CPopupMenu::Dispose() {
    // Balances the AddMenu of IPopupMenu; a null handle means there is no menu to give back.
    if (macMenu != nullptr) gBartender->RemoveMenu(menuID);
    macMenu = nullptr;
    CBureaucrat::Dispose();
}

void CPopupMenu::PreparePopup() {
    gBartender->SetDimOption(menuID, dimNone);
    // With autoSelect the marks belong to this object and must survive UpdateAllMenus; without it
    // they are cleared before each UpdateMenus.
    gBartender->SetUnchecking(menuID, !autoSelect);
    if (autoSelect && GetNumItems() > 0) {
        myCheckMenuItem(1, true);
        selection = 1;
    }
}

void CPopupMenu::AppendResNames(ResType theType) { AppendResMenu(macMenu, theType); }

void CPopupMenu::CheckCmdKey(unsigned char theChar, Byte, EventRecord* macEvent, int32_t* theCmd,
                             int16_t* theItem) {
    *theCmd = 0;
    *theItem = 0;
    // 27 is also the command character of items that open a submenu, so letting it through would
    // match one of those.
    if (!(macEvent->modifiers & cmdKey) || theChar == 27) return;
    char key = static_cast<char>(theChar);
    UppercaseText(&key, 1, 0);
    const int16_t count = GetNumItems();
    for (int16_t item = 1; item <= count; ++item) {
        int16_t cmdChar = 0;
        GetItemCmd(macMenu, item, &cmdChar);
        // The cast keeps characters above 127 positive; a signed char would never equal the value
        // in cmdChar.
        if (cmdChar == static_cast<unsigned char>(key)) {
            *theItem = item;
            *theCmd = gBartender->FindCmdNumber(menuID, item);
            return;
        }
    }
}

int32_t CPopupMenu::PopupSelect(Point where, int32_t theCmd) {
    // Comes before tracking so that items show their current enabled state and marks.
    gBartender->UpdateAllMenus();
    int16_t popItem = selection;
    if (theCmd != 0) {
        int16_t foundMenu = 0;
        MenuHandle foundHandle = nullptr;
        popItem = 0;
        gBartender->FindMenuItem(theCmd, &foundMenu, &foundHandle, &popItem);
    }
    // Without a selection, or when the command is not found, the first item goes under the mouse.
    if (popItem == 0 && GetNumItems() > 0) popItem = 1;
    if (radioStyle) myCheckMenuItem(popItem, true);

    // PopUpMenuSelect needs the menu in the menu list; hierMenu puts it there without a title in
    // the bar, and it is taken out again after tracking.
    MacInsertMenu(macMenu, hierMenu);
    CalcMenuSize(macMenu);
    const int32_t choice = PopUpMenuSelect(macMenu, where.v, where.h, popItem);
    MacDeleteMenu(menuID);
    // In radio style the mark exists only while the menu is open.
    if (radioStyle) myCheckMenuItem(popItem, false);

    // The menu id is in the high word and the item in the low one: 0x00800003 is item 3 of menu
    // 128.
    const int16_t chosenMenu = static_cast<int16_t>(choice >> 16);
    const int16_t chosenItem = static_cast<int16_t>(choice & 0xFFFF);
    if (chosenMenu == 0 || chosenItem == 0) return 0;

    const int32_t command = gBartender->FindCmdNumber(chosenMenu, chosenItem);
    // Runs before lastCommand and selection change, so the command's handler still sees the
    // previous values.
    if (command != 0 && supervisor != nullptr) supervisor->DoCommand(command);
    lastCommand = command;

    if (!autoSelect || chosenMenu != menuID) {
        selection = chosenItem;
        BroadcastSelection();
    } else {
        // In single selection, choosing the current item again broadcasts nothing, yet the owner
        // below is still told.
        SelectItem(chosenItem, kPMToggle);
    }
    if (auto* owner = dynamic_cast<PopupMenuOwner*>(supervisor)) owner->NewMenuSelection(chosenItem);
    return command;
}

MenuHandle CPopupMenu::GetMacMenu() { return macMenu; }

void CPopupMenu::GetTitle(Str255 title) {
    title[0] = 0;
    if (macMenu == nullptr) return;
    const unsigned char* t = (*macMenu)->menuData;
    // Starts at the length byte and includes the last character, hence <=.
    for (int i = 0; i <= t[0]; ++i) title[i] = t[i];
}

int16_t CPopupMenu::GetWidth() {
    CalcMenuSize(macMenu);
    return (*macMenu)->menuWidth;
}

int16_t CPopupMenu::GetNumItems() { return macMenu == nullptr ? 0 : CountMItems(macMenu); }

void CPopupMenu::GetItemString(int16_t item, Str255 itemString) {
    itemString[0] = 0;
    if (item >= 1 && item <= GetNumItems()) GetMenuItemText(macMenu, item, itemString);
}

int32_t CPopupMenu::GetItemCommand(int16_t item) { return gBartender->FindCmdNumber(menuID, item); }

int16_t CPopupMenu::GetCheckedItem() {
    if (macMenu == nullptr) return 0;
    // Marks are absent between pop-ups in this style, so the stored number answers.
    if (radioStyle) return selection;
    const int16_t count = GetNumItems();
    for (int16_t item = 1; item <= count; ++item)
        if (ItemIsChecked(item)) return item;
    return 0;
}

void CPopupMenu::GetCurrItemString(Str255 itemString) {
    const int16_t item = GetCheckedItem();
    itemString[0] = 0;
    if (item != 0) GetItemString(item, itemString);
}

Boolean CPopupMenu::ItemIsChecked(int16_t item) {
    int16_t mark = 0;
    GetItemMark(macMenu, item, &mark);
    return mark == kPopupCheckMark;
}

Boolean CPopupMenu::SetAutoSelect(Boolean value) {
    const Boolean was = autoSelect;
    autoSelect = value;
    return was;
}

Boolean CPopupMenu::SetMultiSelect(Boolean value) {
    const Boolean was = multiSelect;
    multiSelect = value;
    return was;
}

Boolean CPopupMenu::SetRadioStyle(Boolean value) {
    const Boolean was = radioStyle;
    radioStyle = value;
    return was;
}

int16_t CPopupMenu::GetHighlightSelection() { return selection; }

// Changes only the number: no mark moves and no dependent is told.
void CPopupMenu::SetFirstSelection(int16_t item) { selection = item; }

void CPopupMenu::SelectItem(int16_t item, tPMSelectAction action) {
    if (item < 1 || item > GetNumItems()) return;
    if (!multiSelect) {
        // Single selection can't be emptied here, only moved to another item.
        if (action == kPMDeselect || item == selection) return;
        if (selection != 0) myCheckMenuItem(selection, false);
        myCheckMenuItem(item, true);
        selection = item;
    } else {
        // A checked item keeps kPMToggle, which the next line treats as uncheck; an unchecked one
        // becomes kPMSelect.
        if (action == kPMToggle) action = ItemIsChecked(item) ? kPMToggle : kPMSelect;
        myCheckMenuItem(item, action == kPMSelect);
        // Outside radio style this is the first checked item, not the one just changed: checking 5
        // while 2 is checked gives 2, and unchecking the last gives 0.
        selection = GetCheckedItem();
    }
    BroadcastSelection();
}

void CPopupMenu::SelectItemName(ConstStr255Param itemName, tPMSelectAction action) {
    const int16_t count = GetNumItems();
    for (int16_t item = 1; item <= count; ++item) {
        Str255 text;
        GetItemString(item, text);
        // Case and diacritical marks are ignored, and the first match wins.
        if (EqualString(text, itemName, false, false)) {
            SelectItem(item, action);
            return;
        }
    }
}

// A submenu's item carries the submenu's id as its mark: it is never checked.
void CPopupMenu::myCheckMenuItem(int16_t item, Boolean checked) {
    int16_t cmdChar = 0;
    GetItemCmd(macMenu, item, &cmdChar);
    if (cmdChar == kHierItemCmd) return;
    SetItemMark(macMenu, item, checked ? kPopupCheckMark : 0);
}

void CPopupMenu::BroadcastSelection() {
    // Dependents get the address of a copy, so writing through it can't alter selection.
    int16_t item = selection;
    BroadcastChange(kPopupSelectionChanged, &item);
}
