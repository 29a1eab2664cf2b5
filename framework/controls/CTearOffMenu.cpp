// framework/controls/CTearOffMenu.cpp
#include "framework/controls/CTearOffMenu.h"

#include "framework/core/UrgentChores.h"
#include "framework/windows/CFWDesktop.h"
#include "framework/windows/CWindow.h"

// Carries a torn-off menu from the mouse release to a visible floating window. TornOff only stores
// the point and queues a CTearChore, whose Perform calls MoveToCorner to place, show and select
// the window. CloseWind parks the same window again for the next time.
DEFINE_CLASS_INFO(CTearOffMenu, CDirector)
DEFINE_CLASS_INFO(CTearChore, CChore)

namespace {

void RecalcTopFloat() {
    if (member(gDesktop, CFWDesktop)) static_cast<CFWDesktop*>(gDesktop)->CalcTopFloat();
}

}  // namespace

void CTearOffMenu::ITearOffMenu(CDirectorOwner* aSupervisor, int16_t windowID) {
    IDirector(aSupervisor);
    window = new CWindow;
    window->IWindow(windowID, true, gDesktop, this);
    window->SetActClick(true);
    menuPane = nullptr;
    tornOffPoint = Point{0, 0};
    margins = Rect{1, 1, 1, 1};
    window->SetShowFloatLoc(kTearOffHiddenLoc);
}

void CTearOffMenu::TornOff(Point where) {
    tornOffPoint = where;
    CTearChore* chore = new CTearChore;
    // The chore keeps a plain pointer to this director, which must still exist when the chore
    // runs.
    chore->ITearChore(this);
    AssignUrgentChore(chore);
}

void CTearOffMenu::MoveToCorner() {
    // The location is set before the window is shown, so that it comes up at the release point and
    // not at its parking place.
    window->SetShowFloatLoc(tornOffPoint);
    window->ShowFloat();
    window->Select();
}

void CTearOffMenu::CloseWind(CWindow* theWindow) {
    theWindow->HideFloat();
    theWindow->SetShowFloatLoc(kTearOffHiddenLoc);
}

void CTearOffMenu::Suspend() {
    if (!active) return;
    window->HideSuspend();
    // Hiding or showing this window can change which floating window is on top, so that is worked
    // out again afterwards.
    RecalcTopFloat();
}

void CTearOffMenu::Resume() {
    if (!active) return;
    window->ShowResume();
    RecalcTopFloat();
}

GrafPtr CTearOffMenu::GetMacWindow() { return window->GetMacPort(); }

void CTearOffMenu::SetMargins(const Rect* someMargins) { margins = *someMargins; }

void CTearOffMenu::GetMargins(Rect* someMargins) { *someMargins = margins; }

void CTearChore::ITearChore(CTearOffMenu* aTearOffMenu) { tearOffMenu = aTearOffMenu; }

void CTearChore::Perform(int32_t*) { tearOffMenu->MoveToCorner(); }
