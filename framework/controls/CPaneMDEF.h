// framework/controls/CPaneMDEF.h
#pragma once
// A menu whose content is a pane: the menu takes the pane's size, the pane draws itself
// into the menu, and dragging the mouse well away from the menu tears it off into the
// floating window of its tear-off director, which shows the same pane.
#include "framework/controls/CMenuDefProc.h"

class CPane;
class CTearOffMenu;

class CPaneMDEF : public CMenuDefProc {
    DECLARE_CLASS_INFO(CPaneMDEF)
public:
    // Without a tear-off director the menu cannot be torn off.
    void IPaneMDEF(int16_t aMDEFid, CPane* aPane, CTearOffMenu* aTearOffMenu);

    void DrawMenu(MenuHandle menu, Rect* menuRect) override;
    void SizeMenu(MenuHandle menu) override;

    // Follows the mouse with the palette's outline while it stays in the tear region, and
    // tears the menu off where the button comes up there.
    virtual void TearOffMenu(Rect* menuRect, Point mousePt);
    // True where a drag tears the menu off: below the menu bar and more than 10 pixels
    // beside or below the menu.
    virtual Boolean PtInTearRgn(Point pt, const Rect* menuRect);
    // The desktop's port with the pane's frame coordinates landing on the menu rectangle,
    // clipped to the pane; RestoreQuickDraw puts everything back.
    virtual void SetupQuickDraw(const Rect* menuRect);
    virtual void RestoreQuickDraw();

    CPane* pane;                   // not owned
    CTearOffMenu* tearOffMenu;     // or none; not owned
    GrafPtr savedPort;
    RgnHandle savedClip;           // only between SetupQuickDraw and RestoreQuickDraw

protected:
    Point savedOrigin;             // the desktop port's own origin
};

// A drag farther than this beside or below the menu tears it off.
constexpr int16_t kTearDistance = 10;
// Points above this line (the menu bar) never tear a menu off.
constexpr int16_t kTearTop = 45;
