// framework/controls/CButton.cpp
#include "framework/controls/CButton.h"

#include <cstring>

#include "framework/controls/ShellForControls.h"
#include "framework/core/Failure.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/KeptPortState.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/utilities/IntlUtilities.h"

// Wraps a Control Manager button in a pane and turns a completed click into a command for the
// supervisor. IButton takes the control from a resource and then fits the pane to it, while
// INewButton sets up the pane first and gives the control the pane's rectangle. Both end in
// IButtonX, which clears the click command, so SetClickCmd has to come after them. Tracked clicks
// from CControl::DoClick and simulated ones from SimulateClick meet in DoGoodClick.
DEFINE_CLASS_INFO(CButton, CControl)

namespace {

// The visible word of a 'CNTL' follows the bounds rectangle and the value.
constexpr int kCNTLVisibleOffset = 10;
constexpr int16_t kScriptSelector = 18;   // the system script
constexpr int16_t kSimulatedPart = 10;

// Words of a 'CNTL' as the Control Manager reads them.
int16_t ReadWord(Handle h, int offset) {
    // Copying the bytes lets the offset point anywhere in the block, whatever its alignment.
    int16_t w;
    std::memcpy(&w, *h + offset, sizeof w);
    return w;
}
void WriteWord(Handle h, int offset, int16_t w) { std::memcpy(*h + offset, &w, sizeof w); }

void UseControlFont(ControlHandle control) {
    if (GetScriptManagerVariable(kScriptSelector) != 1) TheShellForControls().SetControlFont(control);
}

}  // namespace

void CButton::IButton(int16_t CNTLid, CView* anEnclosure, CBureaucrat* aSupervisor) {
    // The pane's size is known only once the control exists, so the pane fields are filled in
    // below from contrlRect instead of going through IPane as in INewButton.
    IView(anEnclosure, aSupervisor);
    border = nullptr;
    environment = nullptr;
    lastTask = nullptr;
    macPort = anEnclosure->GetMacPort();
    MacSetPort(macPort);
    SetOrigin(0, 0);
    // Port and origin were just set outside Prepare, so the next Prepare must not return early on
    // an outdated prepared view.
    ForceNextPrepare();

    // The control is made hidden; it is shown below as the resource asked.
    Handle res = GetResource('CNTL', CNTLid);
    FailNILRes(res);
    const int16_t savedVisible = ReadWord(res, kCNTLVisibleOffset);
    WriteWord(res, kCNTLVisibleOffset, 0);
    controlHandle = GetNewControl(CNTLid, reinterpret_cast<WindowPtr>(macPort));
    // The word is put back before FailNIL can leave the method; otherwise the resource in memory
    // would stay marked hidden.
    if (controlHandle == nullptr) WriteWord(res, kCNTLVisibleOffset, savedVisible);
    FailNIL(controlHandle);
    UseControlFont(controlHandle);

    // This has to match the hidden control: Show returns at once when the pane already counts as
    // visible.
    visible = false;
    active = true;
    redrawAllOnResize = true;
    horizSizing = sizFIXEDSTICKY;
    vertSizing = sizFIXEDSTICKY;
    printClip = clipFRAME;
    printing = false;
    const Rect r = (**controlHandle).contrlRect;
    width = static_cast<int16_t>(r.right - r.left);
    height = static_cast<int16_t>(r.bottom - r.top);
    int32_t eh = 0, ev = 0;
    anEnclosure->GetOrigin(&eh, &ev);
    // contrlRect is in window coordinates, so the enclosure's origin is added back. A control at
    // left 20 in an enclosure scrolled to 100 gets horizEncl 120.
    horizEncl = r.left + eh;
    vertEncl = r.top + ev;
    CalcFrame();
    CalcAperture();
    anEnclosure->AddSubview(this);
    IButtonX();

    // A saved zero equals the word already in the resource, so only a nonzero one has to be shown
    // and put back.
    if (savedVisible != 0) {
        Show();
        res = GetResource('CNTL', CNTLid);
        if (res != nullptr) WriteWord(res, kCNTLVisibleOffset, savedVisible);
    }
}

void CButton::INewButton(int16_t aWidth, int16_t aHeight, int16_t aHEncl, int16_t aVEncl, ConstStr255Param title,
                         Boolean fVisible, int16_t procID, CView* anEnclosure, CBureaucrat* aSupervisor) {
    IPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, sizFIXEDSTICKY, sizFIXEDSTICKY);
    Rect r{};
    FrameToWindR(&frame, &r);
    MacSetPort(macPort);
    SetOrigin(0, 0);
    ForceNextPrepare();
    // The value starts at 0 in a range of 0 to 1, the same range CCheckBox toggles through.
    controlHandle = NewControl(reinterpret_cast<WindowPtr>(macPort), &r, title, fVisible, 0, 0, 1, procID, 0);
    FailNIL(controlHandle);
    UseControlFont(controlHandle);
    // The control was created in the requested state, so the flag is set directly and Show is not
    // needed.
    visible = fVisible;
    IButtonX();
}

void CButton::IButtonX() {
    clickCommand = 0;
    clickValue = 0;
    SetWantsClicks(true);
}

void CButton::SetClickCmd(int32_t aCmd) { clickCommand = aCmd; }
int32_t CButton::GetClickCmd() { return clickCommand; }

void CButton::SetDefault(Boolean isDefault) {
    // The outline of a default button is the platform's, never a pane border.
    if (isDefault && border == nullptr) {
        TheShellForControls().SetWindowDefaultButton(controlHandle, 1);
        SetBorder(nullptr);
    } else if (!isDefault && border != nullptr) {
        SetBorder(nullptr);
    }
}

// Highlights the button for 8 ticks, a little over an eighth of a second, then ends in the virtual
// DoGoodClick, so a check box toggles here too. An inactive button ignores the call.
void CButton::SimulateClick() {
    if (!active) return;
    Prepare();
    HiliteControl(controlHandle, 1);
    uint32_t finalTicks = 0;
    Delay(8, &finalTicks);
    HiliteControl(controlHandle, 0);
    DoGoodClick(kSimulatedPart);
}

void CButton::DoGoodClick(int16_t) {
    // A command of 0 means none was set, and the click then has no further effect.
    if (clickCommand != 0) supervisor->DoCommand(clickCommand);
}

void CButton::PrintWindowsControl(const Rect* area) {
    LongRect lr = frame;
    FrameToEnclR(&lr);
    Rect r{};
    LongToQDRect(&lr, &r);
    int32_t eh = 0, ev = 0;
    enclosure->GetOrigin(&eh, &ev);
    // Only the vertical origin of the enclosure applies.
    r.top = static_cast<int16_t>(r.top - ev);
    r.bottom = static_cast<int16_t>(r.bottom - ev);
    Rect met{};
    // A null area prints unconditionally; otherwise a button wholly outside the area is skipped.
    if (area != nullptr && !SectRect(&r, area, &met)) return;
    const Rect dimmed = r;
    MacOffsetRect(&r, 1, 0);
    FrameRoundRect(&r, 6, 6);
    Str255 title{};
    GetTitle(title);
    {
        const KeptTextState kept;   // for the panes printed after this one
        TheShellForControls().SetDialogFont(printing);
        TextMode(srcOr);
        // Byte 0 of a Pascal string is its length, so the text starts at byte 1.
        const int16_t textWidth = TextWidth(title, 1, title[0]);
        // Half the spare width goes on the left: from left 11 to right 91 with text 40 wide,
        // drawing starts at 11 + (80 - 40) / 2 = 31. The baseline sits 5 above the bottom.
        MoveTo(static_cast<int16_t>(r.left + (r.right - r.left - textWidth) / 2), static_cast<int16_t>(r.bottom - 5));
        DrawString(title);
    }
    if (!enabled) TheShellForControls().GrayOut(&dimmed);
}
