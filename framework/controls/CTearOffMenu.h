// framework/controls/CTearOffMenu.h
#pragma once
// The director of the floating palette window that a pane menu becomes when it is torn
// off: the window shows the same pane as the menu. It is made once and lives as long as
// the application; closing the palette hides the window, and the next tear-off shows it
// again where the mouse let go.
#include "framework/core/CChore.h"
#include "framework/windows/CDirector.h"

class CPane;

class CTearOffMenu : public CDirector {
    DECLARE_CLASS_INFO(CTearOffMenu)
public:
    // A floating window from 'WIND' `windowID`, hidden until the first tear-off.
    void ITearOffMenu(CDirectorOwner* aSupervisor, int16_t windowID);

    // The mouse let go at `where` (global): the window comes up there once the Menu
    // Manager has finished tracking.
    virtual void TornOff(Point where);
    virtual void MoveToCorner();
    virtual GrafPtr GetMacWindow();
    virtual void SetMargins(const Rect* someMargins);
    virtual void GetMargins(Rect* someMargins);

    void Suspend() override;
    void Resume() override;
    void CloseWind(CWindow* theWindow) override;

    CPane* menuPane;       // the pane shown in the window; set by the subclass
    Point tornOffPoint;
    Rect margins;          // how far the window reaches beyond the pane: top, left, bottom, right
};

// Brings the torn-off palette up after the menu has closed.
class CTearChore : public CChore {
    DECLARE_CLASS_INFO(CTearChore)
public:
    void ITearChore(CTearOffMenu* aTearOffMenu);
    void Perform(int32_t* maxSleep) override;

    CTearOffMenu* tearOffMenu;   // not owned
};

// Where a hidden palette's window waits: far below every screen.
constexpr Point kTearOffHiddenLoc{32767, 0};
