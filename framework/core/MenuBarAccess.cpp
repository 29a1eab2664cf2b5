// framework/core/MenuBarAccess.cpp
#include "framework/core/MenuBarAccess.h"

namespace {

// Keeps one replaceable menu-bar object; until another is installed, calls reach sNoMenuBar, which
// does nothing.
MenuBarAccess sNoMenuBar;
MenuBarAccess* sMenuBar = &sNoMenuBar;

}  // namespace

MenuBarAccess& TheMenuBar() { return *sMenuBar; }

void SetMenuBarAccess(MenuBarAccess& access) { sMenuBar = &access; }

void ResetMenuBarAccess() { sMenuBar = &sNoMenuBar; }
