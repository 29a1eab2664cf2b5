// app/CKorDecorator.h
#pragma once
// The program's window placer: document windows cascade below the frame's menu bar and
// Tools bar without two on one spot, library windows stack in two columns at the frame's
// right edge, the breakpoint and debugger windows dock on the right, and every size is
// kept within the frame. The frame's rectangle is read afresh at every call, so moving
// the frame moves later placements with it.
#include "framework/windows/CDecorator.h"
#include "toolbox/windows/Windows.h"

class CKorDecorator : public CDecorator {
    DECLARE_CLASS_INFO(CKorDecorator)
public:
    void IKorDecorator();

    void StaggerWindow(CWindow* theWindow) override;
    virtual void PlaceDlgWindow(CWindow* theWindow);
    void PlaceVocWindow(CWindow* theWindow) override;
    virtual void CenterHorWindow(CWindow* theWindow);
    virtual int16_t GetVCount();
    // To a stored position, or into the cascade when that lies within 100 pixels of the
    // frame's right or bottom edge.
    virtual void MacMoveWindow(CWindow* theWindow, int16_t left, int16_t top);
    // The size of a stored rectangle, ending at most 4 pixels inside the frame.
    virtual void SizeWindow(CWindow* theWindow, const Rect* r);
    virtual void SetZoomSize(CWindow* theWindow, Boolean narrow);
    void PlaceBreakPointWindow(CWindow* theWindow) override;
    void PlaceDebuggerWindow(CWindow* theWindow) override;
    // The size limits of the program window of a toolbox window; false when it has none.
    virtual Boolean GetZoomSize(WindowPtr macWindow, Rect* r);

    int16_t vocCount;
    int16_t vocColumn;   // 1 or 2
    int16_t vocRow;      // 0 to 3
    int16_t vocWidth;
    int16_t vocHeight;
    int16_t vocLeft;
    int16_t vocTop;
    int16_t lastLeft;    // the last staggered position
    int16_t lastTop;
};

// The extra height under large system fonts, set by IKorDecorator.
extern int32_t gLargeFontsHeight;
