// framework/core/MenuHooks.h
#pragma once
// What the core asks of the menu layer (the Menu Manager and the bartender, which come
// later): removing the menu highlight, and redrawing the menu bar when a change is
// pending. The bartender fills these in when it is made; until then they do nothing,
// as there is no menu bar to touch.

struct MenuHooks {
    void (*HiliteMenuOff)() = nullptr;    // HiliteMenu(0)
    void (*UpdateMenuBar)() = nullptr;    // the bartender's UpdateMenuBar, clearing its pending flag
};

void SetMenuHooks(const MenuHooks& hooks);

void MenuHiliteOff();
void MenuBarUpdate();
