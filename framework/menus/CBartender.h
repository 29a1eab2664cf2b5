// framework/menus/CBartender.h
#pragma once
// The menu bar and its menus, spoken of by command number: every item's number is read
// from the end of its text ("Open#3"), and from then on items are enabled, dimmed,
// checked, renamed, inserted and removed by number. The one bartender is gBartender; it
// also owns the deferred redraw of the bar (one urgent chore per event).
#include "framework/core/CObject.h"
#include "framework/core/MenuBarAccess.h"
#include "toolbox/menus/Menus.h"

// How UpdateAllMenus dims a menu before the chain of command enables what applies.
enum DimOption : uint8_t {
    dimNone = 0,      // not at all
    dimSome = 1,      // the items of the command table
    dimAll = 2,       // every item
};

// The bartender's record of one menu it knows.
struct MenuEntry {
    int16_t menuID;
    MenuHandle macMenu;
    uint8_t dimOption;       // DimOption
    uint8_t flags;           // MenuEntryFlags
    int16_t useCount;        // AddMenu calls that hold the menu
    int16_t numCommands;     // entries in commandTable
    Handle commandTable;     // int32_t command of item 1, 2, ...; null for a menu without items
};

enum MenuEntryFlags : uint8_t {
    kUnchecking = 1,         // every item unchecked before UpdateMenus
    kHasHierItems = 2,       // some item opens a submenu
    kInMenuBar = 4,          // inserted into the menu list
    kShownEnabled = 8,       // the title's enabled state when the bar was last drawn
    kIsSubmenu = 16,         // added as a hierarchical submenu
};

// An item's command character that makes it open the submenu named by its mark.
constexpr int16_t kHierItemCmd = 27;

class CBartender : public CObject, public MenuBarAccess {
    DECLARE_CLASS_INFO(CBartender)
public:
    // Reads the menu bar 'MBAR' mbarID of the program's resource file, its menus and their
    // submenus, and draws the bar. Installs itself as the menu bar the core reaches.
    void IBartender(int16_t mbarID);
    void Dispose() override;

    virtual void AddMenu(int16_t menuID, Boolean install, int16_t beforeID);
    virtual void RemoveMenu(int16_t menuID);
    virtual void InsertInBar(int16_t menuID, int16_t beforeID);
    // 0 deletes nothing and only asks for the deferred redraw.
    virtual void DeleteFromBar(int16_t menuID);
    virtual void InsertHierMenu(int16_t hierMenuID, int32_t theCmd, int16_t parentID, int16_t afterItem);
    virtual void EnableCmd(int32_t theCmd);
    virtual void DisableCmd(int32_t theCmd);
    virtual void EnableMenu(int16_t menuID);
    virtual void DisableMenu(int16_t menuID);
    virtual void EnableMenuBar();
    virtual void DisableMenuBar();
    virtual void SetCmdText(int32_t theCmd, ConstStr255Param text);
    virtual void GetCmdText(int32_t theCmd, Str255 text);
    virtual void CheckMarkCmd(int32_t theCmd, Boolean checked);
    // Bit n of the state enables the n-th menu of the bar (submenus not counted); answers
    // the previous state in the same form.
    virtual int32_t SetMenuBarState(int32_t state);
    virtual void InsertMenuCmd(int32_t theCmd, ConstStr255Param text, int16_t menuID, int16_t afterItem);
    virtual void RemoveMenuCmd(int32_t theCmd);
    virtual int16_t FindMenuIndex(int16_t menuID);           // from 0; -1 when unknown
    virtual MenuHandle FindMacMenu(int16_t menuID);
    virtual int32_t FindCmdNumber(int16_t menuID, int16_t item);
    virtual void FindMenuItem(int32_t theCmd, int16_t* menuID, MenuHandle* macMenu, int16_t* item);
    virtual int16_t FindItemText(int16_t menuID, ConstStr255Param text);
    virtual void ExtractCommands(MenuEntry* entry);
    // Cuts "#number" off the text and answers the number (0 when there is none).
    virtual void ParseItemString(Str255 itemText, int32_t* theCmd);
    virtual void ExtractHierMenus(MenuHandle macMenu, int16_t index);
    virtual void SetDimOption(int16_t menuID, DimOption option);
    virtual void SetUnchecking(int16_t menuID, Boolean unchecking);
    // Dims as each menu's option says, unchecks, then asks the gopher's UpdateMenus.
    virtual void UpdateAllMenus();
    virtual void UpdateMenuBar();
    // After the chain of command: an item that leads to a submenu is enabled when the
    // submenu has an item that can be chosen, else disabled.
    void EnableSubmenuParents();

    // MenuBarAccess: what the core's menu-bar chore and alerts ask.
    void HiliteMenuOff() override;
    void DeferredBarUpdate() override;

    int16_t numMenus;
    Handle menuTable;               // MenuEntry records
    Boolean barUpdatePending;
    Boolean barChanged;

private:
    MenuEntry* Entry(int16_t index) const;
    int32_t* Commands(const MenuEntry* entry) const;
};

extern CBartender* gBartender;
