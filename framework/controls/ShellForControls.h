// framework/controls/ShellForControls.h
#pragma once
// What controls ask of the platform and of the program's shell: the Windows control
// font and default-button outline, the system's value of a dragged indicator, a white
// background on the worksheet, dimming, and the right-click popup that picks the
// program's link tool. The program's start-up installs the shell's; the default serves a
// program without a shell: nothing platform-specific, the popup never chosen.
#include "toolbox/controls/Controls.h"

class CView;

class ShellForControls {
public:
    virtual ~ShellForControls() = default;
    // ASI_SetControlFont with gWindowsControlFontNumber.
    virtual void SetControlFont(ControlHandle control) { (void)control; }
    // ASI_SetWindowDefaultButton.
    virtual void SetWindowDefaultButton(ControlHandle control, int16_t isDefault) {
        (void)control;
        (void)isDefault;
    }
    // The indicator's value before tracking (system value 30); without the platform, the
    // control's value at the start of tracking.
    virtual int16_t IndicatorStartValue(ControlHandle control) { return GetControlValue(control); }
    // ASI_SetWindowHasWhiteBkGnd before drawing a control on the worksheet pane.
    virtual bool IsWorksheetPane(CView* view) {
        (void)view;
        return false;
    }
    virtual void SetWindowHasWhiteBkGnd(GrafPtr port) { (void)port; }
    // myGrayOut.
    virtual void GrayOut(const Rect* r) { (void)r; }
    // rightClickPopup with string 49 of list 144: the item chosen, 0 for none.
    virtual int16_t RightClickPopup() { return 0; }
    // SetKorvanDialogFont for a pane being printed or not, without a text record.
    virtual void SetDialogFont(Boolean printing) { (void)printing; }
    // gWheelScrollLines: lines per wheel notch as the wheel driver reports them; the
    // system's usual 3 without a driver.
    virtual int32_t WheelScrollLines() { return 3; }
    // A data table of the block dialogs (CDataTable) recomputes its bounds from its rows
    // and columns before a click reaches it; false for any other panorama.
    virtual bool RefreshIfDataTable(CView* panorama) {
        (void)panorama;
        return false;
    }
    // Item 1 of that popup: the link tool (17) chosen in the Tools window.
    virtual void ChooseLinkTool() {}
};

ShellForControls& TheShellForControls();
void SetShellForControls(ShellForControls& shell);
void ResetShellForControls();
