// toolbox/controls/Controls.h
#pragma once
// The Control Manager: push buttons, check boxes, radio buttons, scroll bars and pop-up
// menus in windows, kept in each window's control list, drawn in the window's port and
// followed with the mouse.
#include "toolbox/menus/Menus.h"
#include "toolbox/windows/Windows.h"

struct ControlRecord;
using ControlPtr = ControlRecord*;
using ControlHandle = ControlRecord**;
using ControlRef = ControlHandle;
using ControlActionProcPtr = void (*)(ControlHandle theControl, int16_t partCode);
using ControlActionUPP = ControlActionProcPtr;
using ControlPartCode = int16_t;

struct ControlRecord {
    ControlHandle nextControl;
    WindowPtr contrlOwner;
    Rect contrlRect;              // in the owner's local coordinates
    uint8_t contrlVis;            // 255 shown, 0 hidden
    uint8_t contrlHilite;         // 0 active, a part highlighted, 255 inactive
    int16_t contrlValue;
    int16_t contrlMin;
    int16_t contrlMax;
    Handle contrlDefProc;         // not used: the definitions are built in
    Handle contrlData;            // pop-ups: their PopupPrivateData
    ControlActionUPP contrlAction;
    intptr_t contrlRfCon;         // pointer-sized: the program keeps objects here
    Str255 contrlTitle;
    int16_t procID;
    Boolean isDefault;            // the window's default push button, drawn ringed
};

// Definition ids; a pop-up's variations are added to popupMenuProc.
enum : int16_t {
    pushButProc = 0,
    checkBoxProc = 1,
    radioButProc = 2,
    useWFont = 8,
    scrollBarProc = 16,
    popupMenuProc = 1008,
    popupFixedWidth = 1,
    popupUseAddResMenu = 4,
    popupUseWFont = 8,
};

// Part codes.
constexpr ControlPartCode kControlNoPart = 0;
constexpr ControlPartCode kControlMenuPart = 2;
constexpr ControlPartCode inButton = 10;
constexpr ControlPartCode inCheckBox = 11;
constexpr ControlPartCode inUpButton = 20;
constexpr ControlPartCode inDownButton = 21;
constexpr ControlPartCode inPageUp = 22;
constexpr ControlPartCode inPageDown = 23;
constexpr ControlPartCode inThumb = 129;
constexpr ControlPartCode kControlInactivePart = 255;

struct PopupPrivateData {
    MenuHandle mHandle;
    int16_t mID;
};

// TrackControl's actionProc: this value means the control's own action procedure.
inline ControlActionUPP const kControlOwnAction = reinterpret_cast<ControlActionUPP>(intptr_t{-1});

// A pop-up is made with value = title style, min = its 'MENU' id, max = title width; it then
// holds value = the current item, min 1, max = the item count.
ControlHandle NewControl(WindowPtr owningWindow, const Rect* boundsRect, ConstStr255Param controlTitle,
                         Boolean initiallyVisible, int16_t initialValue, int16_t minimumValue,
                         int16_t maximumValue, int16_t procID, intptr_t controlReference);
// From a 'CNTL' resource; null (ResError) when missing or damaged.
ControlHandle GetNewControl(int16_t resourceID, WindowPtr owningWindow);
void DisposeControl(ControlHandle theControl);
void KillControls(WindowPtr theWindow);

void DrawControls(WindowPtr theWindow);
void Draw1Control(ControlHandle theControl);
// Draws the window's controls that meet updateRgn (local).
void UpdateControls(WindowPtr theWindow, RgnHandle updateRgn);
void ShowControl(ControlHandle theControl);
void HideControl(ControlHandle theControl);
void HiliteControl(ControlHandle theControl, ControlPartCode hiliteState);
void MoveControl(ControlHandle theControl, int16_t h, int16_t v);
void SizeControl(ControlHandle theControl, int16_t w, int16_t h);

int16_t GetControlValue(ControlHandle theControl);
void SetControlValue(ControlHandle theControl, int16_t newValue);
int16_t GetControlMinimum(ControlHandle theControl);
void SetControlMinimum(ControlHandle theControl, int16_t newMinimum);
int16_t GetControlMaximum(ControlHandle theControl);
void SetControlMaximum(ControlHandle theControl, int16_t newMaximum);
// Marks a push button as its window's default button (drawn with a ring inside its
// rectangle) or unmarks it; a window has one default button, so marking one unmarks the
// others. The button is drawn again at the next update.
void SetWindowDefaultButton(ControlHandle theControl, Boolean isDefault);
Boolean IsWindowDefaultButton(ControlHandle theControl);
void GetControlTitle(ControlHandle theControl, Str255 title);
void SetControlTitle(ControlHandle theControl, ConstStr255Param title);
intptr_t GetControlReference(ControlHandle theControl);
void SetControlReference(ControlHandle theControl, intptr_t data);
void SetControlAction(ControlHandle theControl, ControlActionUPP actionProc);
ControlActionUPP GetControlAction(ControlHandle theControl);
MenuHandle GetControlPopupMenuHandle(ControlHandle theControl);
int16_t GetControlPopupMenuID(ControlHandle theControl);

// The older names.
inline int16_t GetCtlValue(ControlHandle c) { return GetControlValue(c); }
inline void SetCtlValue(ControlHandle c, int16_t v) { SetControlValue(c, v); }
inline int16_t GetCtlMin(ControlHandle c) { return GetControlMinimum(c); }
inline void SetCtlMin(ControlHandle c, int16_t v) { SetControlMinimum(c, v); }
inline int16_t GetCtlMax(ControlHandle c) { return GetControlMaximum(c); }
inline void SetCtlMax(ControlHandle c, int16_t v) { SetControlMaximum(c, v); }
inline void GetCTitle(ControlHandle c, Str255 t) { GetControlTitle(c, t); }
inline void SetCTitle(ControlHandle c, ConstStr255Param t) { SetControlTitle(c, t); }
inline intptr_t GetCRefCon(ControlHandle c) { return GetControlReference(c); }
inline void SetCRefCon(ControlHandle c, intptr_t d) { SetControlReference(c, d); }
inline void SetCtlAction(ControlHandle c, ControlActionUPP a) { SetControlAction(c, a); }

// The part of the control under a local point; 0 when the control is hidden or inactive.
ControlPartCode TestControl(ControlHandle theControl, Point thePt);
// The control of the window under a local point and its part.
ControlPartCode FindControl(Point thePoint, WindowPtr theWindow, ControlHandle* theControl);
// Follows the mouse from a press in the control until the button comes up; answers the
// part when it came up inside it, else 0. Arrows and page parts call the action procedure
// over and over while the button is held (with 0 while the mouse is outside the part).
ControlPartCode TrackControl(ControlHandle theControl, Point thePoint, ControlActionUPP actionProc);
