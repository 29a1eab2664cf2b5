// framework/core/MenuHooks.cpp
#include "framework/core/MenuHooks.h"

// Keeps a copy of the installed function pointers and calls each through a wrapper that skips null
// ones.
static MenuHooks sMenuHooks;

void SetMenuHooks(const MenuHooks& hooks) {
    sMenuHooks = hooks;
}

void MenuHiliteOff() {
    if (sMenuHooks.HiliteMenuOff != nullptr) sMenuHooks.HiliteMenuOff();
}

void MenuBarUpdate() {
    if (sMenuHooks.UpdateMenuBar != nullptr) sMenuHooks.UpdateMenuBar();
}
