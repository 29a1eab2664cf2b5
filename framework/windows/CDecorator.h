// framework/windows/CDecorator.h
#pragma once
// The window placer (gDecorator): staggers new windows in runs of five from the top-left
// corner below the menu bar, gives them their first size, and centres dialogs.
#include "framework/core/CObject.h"

class CWindow;

class CDecorator : public CObject {
    DECLARE_CLASS_INFO(CDecorator)
public:
    // Sets gMenuBarHeight to 45 and the fields from it and the screen.
    void IDecorator();

    virtual void PlaceNewWindow(CWindow* theWindow);
    // The model's debugger window, its breakpoints window and the library windows have
    // places of their own in the program's placer; here they are placed as new windows.
    virtual void PlaceDebuggerWindow(CWindow* theWindow) { PlaceNewWindow(theWindow); }
    virtual void PlaceBreakPointWindow(CWindow* theWindow) { PlaceNewWindow(theWindow); }
    virtual void PlaceVocWindow(CWindow* theWindow) { PlaceNewWindow(theWindow); }
    virtual void StaggerWindow(CWindow* theWindow);
    // Dialogs: structure centred horizontally, top at a third of the free height; other
    // windows centred both ways.
    virtual void CenterWindow(CWindow* theWindow);
    virtual int16_t GetWCount();

    int16_t windowCount;
    int16_t staggerIndex;      // 1 to 5 in the current run
    int16_t newWindowWidth;
    int16_t newWindowHeight;
    int16_t staggerH;          // global position of the next staggered window
    int16_t staggerV;
};

extern CDecorator* gDecorator;
// The height the framework keeps free above windows for the menu bar.
extern int32_t gMenuBarHeight;
