// toolbox/menus/Menus.h
#pragma once
// The Menu Manager: menus kept as the Toolbox keeps them (a handle holding the menu's id,
// size, enable flags, title and items), the menu bar at the top of the frame, pulling
// down and choosing with the mouse or with command keys, hierarchical and pop-up menus,
// and menu definition procedures the program installs for its own definition ids.
#include <cstddef>

#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QDTypes.h"

// A menu is laid out as its 'MENU' resource is (in this machine's order), so GetMenu hands
// out the resource itself: menuData holds the title (length-prefixed) and then, for each
// item, its text (length-prefixed) and four bytes: icon, command key, mark, style; a zero
// length ends it.
#pragma pack(push, 2)
struct MenuInfo {
    int16_t menuID;               //  0
    int16_t menuWidth;            //  2
    int16_t menuHeight;           //  4
    int32_t menuProc;             //  6: the 'MDEF' id in the high word; 0 is the standard one
    int32_t enableFlags;          // 10: bit 0 the menu, bit i item i (items past 31 are enabled)
    unsigned char menuData[1];    // 14
};
#pragma pack(pop)
static_assert(offsetof(MenuInfo, menuData) == 14);
using MenuPtr = MenuInfo*;
using MenuHandle = MenuInfo**;
using MenuRef = MenuHandle;

// Marks and the command-key byte that makes an item a hierarchical menu's parent.
enum : uint8_t {
    noMark = 0,
    commandMark = 0x11,
    checkMark = 0x12,
    diamondMark = 0x13,
    hMenuCmd = 0x1B,
};
constexpr int16_t hierMenu = -1;        // InsertMenu's beforeID for the hierarchical list

// Messages to a menu definition procedure. With mPopUpMsg, hitPt carries the pop-up's top
// in its h field and its left in its v field.
enum : int16_t { mDrawMsg = 0, mChooseMsg = 1, mSizeMsg = 2, mPopUpMsg = 3 };
using MenuDefProcPtr = void (*)(int16_t message, MenuHandle theMenu, Rect* menuRect, Point hitPt,
                                int16_t* whichItem);
using MenuDefUPP = MenuDefProcPtr;

// --- Menus ----------------------------------------------------------------------------------
void InitMenus();
MenuHandle NewMenu(int16_t menuID, ConstStr255Param menuTitle);
// The 'MENU' resource itself; null (ResError) when missing or damaged. Such a menu goes
// with ReleaseResource (DisposeMenu does that for it).
MenuHandle GetMenu(int16_t resourceID);
inline MenuHandle MacGetMenu(int16_t resourceID) { return GetMenu(resourceID); }
void DisposeMenu(MenuHandle theMenu);
void CalcMenuSize(MenuHandle theMenu);
int16_t CountMItems(MenuHandle theMenu);
int16_t CountMenuItems(MenuHandle theMenu);
// Items from text with the meta-characters ; (item break) ^ (icon) ! (mark) < (style)
// / (command key) ( (disabled); "-" alone or "(-" is a dividing line.
void AppendMenu(MenuHandle menu, ConstStr255Param data);
void MacAppendMenu(MenuHandle menu, ConstStr255Param data);
void InsertMenuItem(MenuHandle theMenu, ConstStr255Param itemString, int16_t afterItem);
void MacInsertMenuItem(MenuHandle theMenu, ConstStr255Param itemString, int16_t afterItem);
void DeleteMenuItem(MenuHandle theMenu, int16_t item);
// The names of every resource of a type, in alphabetical order (names starting with '.'
// or '%' left out). For 'FONT' the names are the installed font families (the fonts
// live in font files, not in resource files).
void AppendResMenu(MenuHandle theMenu, ResType theType);
void InsertResMenu(MenuHandle theMenu, ResType theType, int16_t afterItem);

void SetMenuItemText(MenuHandle theMenu, int16_t item, ConstStr255Param itemString);
void GetMenuItemText(MenuHandle theMenu, int16_t item, Str255 itemString);
void SetItem(MenuHandle theMenu, int16_t item, ConstStr255Param itemString);
void GetItem(MenuHandle theMenu, int16_t item, Str255 itemString);
void EnableItem(MenuHandle theMenu, int16_t item);      // item 0: the whole menu
void DisableItem(MenuHandle theMenu, int16_t item);
void EnableMenuItem(MenuHandle theMenu, int16_t item);
void DisableMenuItem(MenuHandle theMenu, int16_t item);
void CheckItem(MenuHandle theMenu, int16_t item, Boolean checked);
void CheckMenuItem(MenuHandle theMenu, int16_t item, Boolean checked);
void SetItemMark(MenuHandle theMenu, int16_t item, int16_t markChar);
void GetItemMark(MenuHandle theMenu, int16_t item, int16_t* markChar);
void SetItemCmd(MenuHandle theMenu, int16_t item, int16_t cmdChar);
void GetItemCmd(MenuHandle theMenu, int16_t item, int16_t* cmdChar);
void SetItemStyle(MenuHandle theMenu, int16_t item, int16_t chStyle);
void GetItemStyle(MenuHandle theMenu, int16_t item, Style* chStyle);
void SetItemIcon(MenuHandle theMenu, int16_t item, int16_t iconIndex);
void GetItemIcon(MenuHandle theMenu, int16_t item, int16_t* iconIndex);
// The menu's title (menuData's first string).
void SetMenuTitle(MenuHandle theMenu, ConstStr255Param title);

// --- The menu bar ------------------------------------------------------------------------------
// beforeID 0 (or not in the bar) appends; hierMenu puts it in the hierarchical list.
void InsertMenu(MenuHandle theMenu, int16_t beforeID);
void MacInsertMenu(MenuHandle theMenu, int16_t beforeID);
void DeleteMenu(int16_t menuID);
inline void MacDeleteMenu(int16_t menuID) { DeleteMenu(menuID); }
void ClearMenuBar();
MenuHandle GetMenuHandle(int16_t menuID);
MenuHandle GetMHandle(int16_t menuID);
void DrawMenuBar();
inline void MacDrawMenuBar() { DrawMenuBar(); }
void InvalMenuBar();
// Highlights the title of menuID (0: none).
void HiliteMenu(int16_t menuID);
int16_t LMGetTheMenu();
void FlashMenuBar(int16_t menuID);
// 'MBAR': the menus of the list, each loaded with GetMenu; the bar is a handle of ids.
Handle GetNewMBar(int16_t menuBarID);
Handle GetMenuBar();
void SetMenuBar(Handle menuList);

// --- Choosing ----------------------------------------------------------------------------------
// Each answers the menu id in the high word and the item in the low word; 0 for none.
// MenuSelect follows a press in the bar: let go on an item, it chooses it; let go on the
// title (a click), the menu stays open, as the host's menus do, until a click chooses an
// item or closes it, or the keys do (arrows, Return, Escape).
int32_t MenuSelect(Point startPt);
// The bar's first menu opened from the keyboard (F10, or Alt alone), or with a letter
// (Alt with the letter) the first menu whose title begins with it, then as MenuSelect after
// a click; 0 at once when no title begins with the letter.
int32_t MenuSelectFromKeyboard(char titleLetter = 0);
int32_t MenuKey(int16_t ch);
// An item's text may end in a tab and the name of a function key ("Step\tF10", "Step
// Out\tShift+F11"): the menu shows the name at the right, as the host's menus do, and the
// key chooses the item. The enabled item that names the key pressed (its virtual key code,
// with or without Shift), or 0.
int32_t MenuFunctionKey(uint8_t keyCode, uint16_t modifiers);
int32_t PopUpMenuSelect(MenuHandle menu, int16_t top, int16_t left, int16_t popUpItem);
// The menu and item under the mouse at the end of the last MenuSelect (item 0 when none).
int32_t LMGetMenuDisable();
void LMSetMenuDisable(int32_t value);

// Installs the procedure that serves menus of definition id `mdefID` (null removes it).
void SetMenuDefinition(int16_t mdefID, MenuDefUPP proc);
void SetMenuDefID(MenuHandle theMenu, int16_t mdefID);
