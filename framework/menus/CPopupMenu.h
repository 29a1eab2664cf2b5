// framework/menus/CPopupMenu.h
#pragma once
// A menu of the program's resource file that pops up under the mouse instead of hanging
// from the bar. It keeps the current selection and the check marks, turns a choice into
// its command number through the bartender, sends that to its supervisor and tells its
// dependents about the new selection (change reason 3).
#include "framework/core/CBureaucrat.h"
#include "toolbox/menus/Menus.h"

// The action of SelectItem.
enum tPMSelectAction : uint8_t {
    kPMSelect = 0,     // check
    kPMToggle = 1,
    kPMDeselect = 2,   // uncheck
};

// Change reason of a popup menu: the selection changed; the information is the new
// selection (a signed 16-bit item).
constexpr int32_t kPopupSelectionChanged = 3;
// The mark character of a checked item.
constexpr int16_t kPopupCheckMark = 18;

// What a popup menu tells the supervisor that popped it up: the item just chosen.
class PopupMenuOwner {
public:
    virtual ~PopupMenuOwner() = default;
    virtual void NewMenuSelection(int16_t newItem) = 0;
};

class CPopupMenu : public CBureaucrat {
    DECLARE_CLASS_INFO(CPopupMenu)
public:
    // Fails (resNotFound) when no 'MENU' answers the id.
    void IPopupMenu(int16_t menuID, CBureaucrat* aSupervisor, Boolean autoSelect, Boolean multiSelect);
    void Dispose() override;

    virtual void AppendResNames(ResType theType);
    // A command-key equivalent of one of the items: its command and item, 0 and 0 for none.
    virtual void CheckCmdKey(unsigned char theChar, Byte keyCode, EventRecord* macEvent, int32_t* theCmd,
                             int16_t* theItem);
    // Pops the menu up at the global point with the item of the command (0: the current
    // selection) under the mouse; answers the command chosen, 0 for none.
    virtual int32_t PopupSelect(Point where, int32_t theCmd);
    virtual MenuHandle GetMacMenu();
    virtual void GetTitle(Str255 title);
    virtual int16_t GetWidth();
    virtual int16_t GetNumItems();
    virtual void GetItemString(int16_t item, Str255 itemString);
    virtual int32_t GetItemCommand(int16_t item);
    virtual int16_t GetCheckedItem();
    virtual void GetCurrItemString(Str255 itemString);
    virtual Boolean ItemIsChecked(int16_t item);
    virtual Boolean SetAutoSelect(Boolean autoSelect);
    virtual Boolean SetMultiSelect(Boolean multiSelect);
    virtual Boolean SetRadioStyle(Boolean radioStyle);
    virtual int16_t GetHighlightSelection();
    virtual void SelectItem(int16_t item, tPMSelectAction action);
    virtual void SelectItemName(ConstStr255Param itemName, tPMSelectAction action);
    virtual void SetFirstSelection(int16_t item);
    virtual void PreparePopup();

    int16_t selection;
    MenuHandle macMenu;
    int16_t menuID;
    int32_t lastCommand;
    Boolean autoSelect;
    Boolean multiSelect;
    Boolean radioStyle;

private:
    void myCheckMenuItem(int16_t item, Boolean checked);
    void BroadcastSelection();
};
