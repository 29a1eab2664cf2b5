// model/libraries/LibraryMenus.h
#pragma once
// The Library menu (its five fixed items, then one item per open library leading to the
// library's own menu) and the libraries' menus with their block-type submenus.
#include "toolbox/MacTypes.h"

class CLibrary;

constexpr int16_t kLibraryMenuID = 1000;
constexpr int16_t kFixedLibraryItems = 5;
// The block-type submenus of the library menus take ids from this range.
constexpr int16_t kFirstTypeSubmenu = 75;
constexpr int16_t kTypeSubmenuLimit = 250;
// Byte 6 of the preferences, bit 5: library menus group their blocks by block type.
constexpr uint8_t kGroupLibraryMenusBit = 0x20;
// Item 33 of this list is the first item of a library's menu, which opens its window.
constexpr int16_t kLibraryMenuTexts = 500;
constexpr int16_t kOpenWindowItemText = 33;

// Whether a menu choice came from a library's block-type submenu: an id of that range that
// an open library's menu leads to. The bar's own menus share the range.
bool IsBlockTypeSubmenu(int16_t menuID);

// Puts the library, which the caller has just entered in gLibs at 1-based position
// `position`, into the Library menu under its file name, builds its menu and numbers every
// library's item anew. Without a menu bar only the numbers change.
void EnterInLibraryMenu(CLibrary* library, int32_t position);
// Takes the library's item out of the Library menu, gives its menu and submenus back and
// moves the items of the libraries after it up by one.
void RemoveFromLibraryMenu(CLibrary* library);
