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
    // ASI_SetControlFont with gWindowsControlFontNumber. The default is the program's: the
    // Control Manager here draws every control's title in the one control font already.
    virtual void SetControlFont(ControlHandle control) { (void)control; }
    // ASI_SetWindowDefaultButton: the platform's ring around the window's default button.
    virtual void SetWindowDefaultButton(ControlHandle control, int16_t isDefault) {
        (void)control;
        (void)isDefault;
    }
    // The indicator's value before tracking (system value 30). The default is the
    // program's: without that platform value the control's value at the start of tracking
    // is the one taken.
    virtual int16_t IndicatorStartValue(ControlHandle control) { return GetControlValue(control); }
    // ASI_SetWindowHasWhiteBkGnd before drawing a control on the worksheet pane. The
    // default is the program's: check boxes, radio buttons and pop-ups of this Control
    // Manager paint their own white ground, so no control needs the window told.
    virtual bool IsWorksheetPane(CView* view) {
        (void)view;
        return false;
    }
    // The default is the program's: see IsWorksheetPane.
    virtual void SetWindowHasWhiteBkGnd(GrafPtr port) { (void)port; }
    // myGrayOut: the rectangle dimmed.
    virtual void GrayOut(const Rect* r) { (void)r; }
    // rightClickPopup with these labels (';' between them): the item chosen, 0 for none.
    virtual int16_t RightClickPopup(ConstStr255Param labels) {
        (void)labels;
        return 0;
    }
    // SetKorvanDialogFont for a pane being printed or not, without a text record.
    virtual void SetDialogFont(Boolean printing) { (void)printing; }
    // gWheelScrollLines: lines per wheel notch. The default is the program's: the display
    // reports wheel notches and no lines-per-notch setting, so the system's usual 3 holds.
    virtual int32_t WheelScrollLines() { return 3; }
    // A data table of the block dialogs (CDataTable) recomputes its bounds from its rows
    // and columns before a click reaches it; false for any other panorama.
    virtual bool RefreshIfDataTable(CView* panorama) {
        (void)panorama;
        return false;
    }
    // Item 1 of the control popup (string 49 of list 144): the link tool (17) chosen in the
    // Tools window.
    virtual void ChooseLinkTool() {}
};

// The labels of the control and popup panes' right-click popup: string 49 of list 144.
constexpr int16_t kContextMenuList = 144;
constexpr int16_t kControlContextLabels = 49;

ShellForControls& TheShellForControls();
void SetShellForControls(ShellForControls& shell);
void ResetShellForControls();
