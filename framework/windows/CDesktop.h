// framework/windows/CDesktop.h
#pragma once
// The root of the view tree: the screen area below the menu bar. It encloses every
// framework window, keeps their front-to-back order in step with the Toolbox's, decides
// the top (active) window, keeps clicks from reaching behind a modal window, turns a
// mouse-down into the action for the part it fell on, and sets the cursor.
#include "framework/views/CView.h"

class CList;
class CWindow;

class CDesktop : public CView {
    DECLARE_CLASS_INFO(CDesktop)
public:
    void IDesktop(CBureaucrat* aSupervisor);
    void Dispose() override;

    virtual void ResetDesktopSize();
    virtual void AddWind(CWindow* theWindow);
    virtual void RemoveWind(CWindow* theWindow);
    virtual void SelectWind(CWindow* theWindow);
    virtual void ShowWind(CWindow* theWindow);
    virtual void HideWind(CWindow* theWindow);
    virtual void DragWind(CWindow* theWindow, EventRecord* macEvent);
    virtual void UpdateWindows();
    virtual CWindow* GetTopTCLWindow();
    virtual void GetBounds(Rect* theBounds);
    // The frontmost run of modal windows: the last of them, or none; *anyVisible tells
    // whether one of them is shown.
    virtual CWindow* GetLastModal(Boolean* anyVisible);

    Boolean ReallyVisible() override;
    void GetAperture(LongRect* theAperture) override;
    Boolean Contains(Point thePoint) override;
    void Show() override;
    void Hide() override;
    void Activate() override;
    void Deactivate() override;
    void DispatchClick(EventRecord* macEvent) override;
    Boolean HitSamePart(Point pointA, Point pointB) override;
    void DoMouseUp(EventRecord* macEvent) override;
    void DispatchCursor(Point where, RgnHandle mouseRgn) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Prepare() override;

    Rect bounds;
    CList* windows;          // non-floating windows, front to back; owned
    CWindow* topWindow;

protected:
    // The click's part and window, with the modal block applied; false when the click
    // was refused (with a beep).
    bool FindClick(EventRecord* macEvent, int16_t* part, WindowPtr* macWindow, CWindow** window);
    // The parts other than the content.
    void DispatchPart(int16_t part, WindowPtr macWindow, CWindow* window, EventRecord* macEvent,
                      int16_t* menuID, int16_t* menuItem);
    void ContentClick(CWindow* window, EventRecord* macEvent);
};

extern CDesktop* gDesktop;
// The menu and item of the last menu-bar selection made with the mouse, 0 while none.
extern int16_t gMenuID;
extern int16_t gMenuItem;
