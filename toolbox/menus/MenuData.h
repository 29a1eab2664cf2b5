// toolbox/menus/MenuData.h
#pragma once
// The items of a menu read out of its handle and written back, and the Menu Manager's own
// state, shared by its files.
#include <string>
#include <vector>

#include "toolbox/menus/Menus.h"

namespace menus {

struct Item {
    std::string text;             // Mac Roman
    uint8_t icon = 0;
    uint8_t key = 0;              // command key, or hMenuCmd
    uint8_t mark = 0;             // mark, or the submenu's id for hMenuCmd
    uint8_t style = 0;
};

struct MenuContents {
    std::string title;
    std::vector<Item> items;
};

// False (contents left empty) for a null or damaged menu.
bool Read(MenuHandle menu, MenuContents& out);
void Write(MenuHandle menu, const MenuContents& contents);
bool ItemEnabled(MenuHandle menu, int16_t item);
bool IsDivider(const Item& item);

// The menu bar: its menus left to right with their title spans, and the hierarchical list.
struct BarMenu {
    MenuHandle menu;
    int16_t left;
    int16_t right;
};

struct MenuState {
    std::vector<BarMenu> bar;
    std::vector<MenuHandle> hier;
    int16_t hilited = 0;          // the menu id whose title is highlighted
    int32_t menuDisable = 0;
};

MenuState& State();
MenuHandle FindMenu(int16_t menuID);   // in the bar, then the hierarchical list
void LayOutBar();
void DrawTitle(size_t index, bool hilite);
MenuDefUPP DefinitionOf(MenuHandle menu);

}  // namespace menus
