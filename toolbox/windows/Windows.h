// toolbox/windows/Windows.h
#pragma once
// The Window Manager: every program window lives inside the one frame, below the menu bar,
// in one front-to-back list. Windows are drawn in one frame style (WindowFrames.h), carry
// their update regions, and produce the activate and update events of the Event Manager.
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QDTypes.h"

struct ControlRecord;
using ControlHandle = ControlRecord**;

// The record begins with its port, so a WindowPtr is also the window's GrafPtr.
struct WindowRecord {
    GrafPort port;
    int16_t windowKind;
    Boolean visible;
    Boolean hilited;
    Boolean goAwayFlag;
    Boolean spareFlag;            // the window has a zoom box
    RgnHandle strucRgn;           // global: frame and content
    RgnHandle contRgn;            // global
    RgnHandle updateRgn;          // global
    Handle windowDefProc;         // not used: the frame style is built in
    Handle dataHandle;            // WStateData for windows with a zoom box
    StringHandle titleHandle;
    int16_t titleWidth;
    ControlHandle controlList;
    WindowRecord* nextWindow;
    PicHandle windowPic;
    intptr_t refCon;              // pointer-sized: the program keeps objects here
    int16_t procID;               // the window definition id it was made with
    Boolean ownStorage;           // the record was allocated by NewWindow
};
using WindowPeek = WindowRecord*;
using CWindowRecord = WindowRecord;
using CWindowPeek = WindowRecord*;

// The zoom states, global content rectangles.
struct WStateData {
    Rect userState;
    Rect stdState;
};
using WStateDataPtr = WStateData*;
using WStateDataHandle = WStateData**;

// Window definition ids: the family in the high 12 bits, the variant in the low 4.
enum : int16_t {
    documentProc = 0,
    dBoxProc = 1,
    plainDBox = 2,
    altDBoxProc = 3,
    noGrowDocProc = 4,
    movableDBoxProc = 5,
    zoomDocProc = 8,
    zoomNoGrow = 12,
    rDocProc = 16,
    floatProc = 1985,
    floatGrowProc = 1987,
    floatZoomProc = 1989,
    floatZoomGrowProc = 1991,
};

// Window kinds.
enum : int16_t {
    dialogKind = 2,
    userKind = 8,
};

// FindWindow's parts.
enum : int16_t {
    inDesk = 0,
    inMenuBar = 1,
    inSysWindow = 2,
    inContent = 3,
    inDrag = 4,
    inGrow = 5,
    inGoAway = 6,
    inZoomIn = 7,
    inZoomOut = 8,
};

// --- Start-up and the desktop ------------------------------------------------------------------
// Makes the window manager's port (the whole screen) and the desktop, and paints it.
// InitGraf must have run.
void InitWindows();
void GetWMgrPort(GrafPtr* wPort);
void GetCWMgrPort(CGrafPtr* wMgrCPort);
// The desktop: the screen below the menu bar.
RgnHandle GetGrayRgn();
// The height of the menu bar at the top of the frame.
int16_t GetMBarHeight();

// --- Making and disposing ---------------------------------------------------------------------
// behind: (WindowPtr)-1 puts the window in front of all others, null behind all.
WindowPtr NewWindow(void* wStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible,
                    int16_t theProc, WindowPtr behind, Boolean goAwayFlag, intptr_t refCon);
WindowPtr NewCWindow(void* wStorage, const Rect* boundsRect, ConstStr255Param title, Boolean visible,
                     int16_t procID, WindowPtr behind, Boolean goAwayFlag, intptr_t refCon);
// From a 'WIND' resource; null (ResError or memFullErr in MemError) when it cannot be made.
WindowPtr GetNewWindow(int16_t windowID, void* wStorage, WindowPtr behind);
WindowPtr GetNewCWindow(int16_t windowID, void* wStorage, WindowPtr behind);
void CloseWindow(WindowPtr theWindow);     // the record stays the caller's
void DisposeWindow(WindowPtr theWindow);

// --- Titles, reference values, kinds -------------------------------------------------------------
void SetWTitle(WindowPtr theWindow, ConstStr255Param title);
void GetWTitle(WindowPtr theWindow, Str255 title);
void SetWRefCon(WindowPtr theWindow, intptr_t data);
intptr_t GetWRefCon(WindowPtr theWindow);
void SetWindowKind(WindowPtr theWindow, int16_t kind);
int16_t GetWindowKind(WindowPtr theWindow);
int16_t GetWVariant(WindowPtr theWindow);

// --- Order, visibility and highlighting ------------------------------------------------------
WindowPtr FrontWindow();                   // the frontmost visible window
WindowPeek LMGetWindowList();              // the frontmost window, visible or not
void SelectWindow(WindowPtr theWindow);
void BringToFront(WindowPtr theWindow);
void SendBehind(WindowPtr theWindow, WindowPtr behindWindow);
void ShowWindow(WindowPtr theWindow);
void MacShowWindow(WindowPtr theWindow);
void HideWindow(WindowPtr theWindow);
// Floating windows that are no dialogs (the palettes) stand aside while a modal dialog or an alert is up, so
// that none covers its fields. The calls nest: the first hides the floating windows shown,
// the matching last shows again those still there.
void HideFloatingWindows();
void ShowFloatingWindows();
// The floating windows stay hidden while `modal` is shown: they come back when it is
// hidden or closed. Asking again for the same window changes nothing.
void HideFloatingWindowsWhile(WindowPtr modal);
// `modal` no longer keeps them hidden (it stays up, no longer modal).
void StopHidingFloatingWindowsFor(WindowPtr modal);
void ShowHide(WindowPtr theWindow, Boolean showFlag);
void HiliteWindow(WindowPtr theWindow, Boolean fHilite);
// The windows whose activate and deactivate events are pending.
void LMSetCurActivate(WindowPtr window);
void LMSetCurDeactive(WindowPtr window);
WindowPtr LMGetCurActivate();
WindowPtr LMGetCurDeactive();

// --- Place and size ------------------------------------------------------------------------------
void MoveWindow(WindowPtr theWindow, int16_t hGlobal, int16_t vGlobal, Boolean front);
void MacMoveWindow(WindowPtr theWindow, int16_t hGlobal, int16_t vGlobal, Boolean front);
void SizeWindow(WindowPtr theWindow, int16_t w, int16_t h, Boolean fUpdate);
void ZoomWindow(WindowPtr theWindow, int16_t partCode, Boolean front);

// --- The mouse -----------------------------------------------------------------------------------
int16_t FindWindow(Point thePoint, WindowPtr* theWindow);
int16_t MacFindWindow(Point thePoint, WindowPtr* theWindow);
void DragWindow(WindowPtr theWindow, Point startPt, const Rect* boundsRect);
// Answers the new size (height in the high word, width in the low), 0 when unchanged.
int32_t GrowWindow(WindowPtr theWindow, Point startPt, const Rect* sizeRect);
Boolean TrackGoAway(WindowPtr theWindow, Point thePt);
Boolean TrackBox(WindowPtr theWindow, Point thePt, int16_t partCode);
// Drags a gray outline of theRgn (global) from startPt while the button is down; answers
// the offset (v in the high word, h in the low), or 0x80008000 when the mouse ended
// outside slopRect. axis: 0 both, 1 horizontal only, 2 vertical only.
using DragGrayRgnProcPtr = void (*)();
int32_t DragGrayRgn(RgnHandle theRgn, Point startPt, const Rect* limitRect, const Rect* slopRect,
                    int16_t axis, DragGrayRgnProcPtr actionProc);
enum : int16_t { noConstraint = 0, hAxisOnly = 1, vAxisOnly = 2 };
constexpr int32_t kDragOutside = static_cast<int32_t>(0x80008000u);

// --- Updating ------------------------------------------------------------------------------------
// In the current port's local coordinates; the current port must be a window.
void InvalRect(const Rect* badRect);
void InvalRgn(RgnHandle badRgn);
void ValidRect(const Rect* goodRect);
void ValidRgn(RgnHandle goodRgn);
// Drawing between these is limited to what needs it; EndUpdate restores the visible region.
void BeginUpdate(WindowPtr theWindow);
void EndUpdate(WindowPtr theWindow);
void DrawGrowIcon(WindowPtr theWindow);
// Redraws the frame of a window (null: the desktop) inside clobberedRgn and adds what of
// its content lies there to its update region.
void PaintOne(WindowPtr window, RgnHandle clobberedRgn);
void PaintBehind(WindowPtr startWindow, RgnHandle clobberedRgn);
void CalcVis(WindowPtr window);
void CalcVisBehind(WindowPtr startWindow, RgnHandle clobberedRgn);
// Redraws every window frame and the desktop, and asks every window for an update.
void DrawAllWindows();
