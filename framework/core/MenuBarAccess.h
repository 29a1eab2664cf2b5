// framework/core/MenuBarAccess.h
#pragma once
// What the core asks of the menu bar, which the bartender (framework/menus, above this
// library) owns: taking the highlight off a menu title after an alert or a cancelled
// command, and the deferred redraw of the bar. The bartender installs itself when it is
// made; before that there is no menu bar to touch and the default does nothing.

class MenuBarAccess {
public:
    virtual ~MenuBarAccess() = default;
    virtual void HiliteMenuOff() {}          // HiliteMenu(0)
    virtual void DeferredBarUpdate() {}      // the menu-bar chore's work: redraw, clear the pending flag
};

MenuBarAccess& TheMenuBar();
// Installs the menu bar's owner; the object must outlive its use (the bartender lives
// as long as the application). ResetMenuBarAccess goes back to the default.
void SetMenuBarAccess(MenuBarAccess& access);
void ResetMenuBarAccess();
