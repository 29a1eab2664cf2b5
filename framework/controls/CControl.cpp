// framework/controls/CControl.cpp
#include "framework/controls/CControl.h"

#include "framework/controls/ShellForControls.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"

// Keeps a pane and its Control Manager record in step. Most work on the control starts with
// Prepare, which sets port, origin and clip and remembers the prepared view, so code that sets the
// port by hand must follow with ForceNextPrepare. Show, Hide and Activate leave drawing to the
// next update, while Deactivate draws at once. Clicks run from DoClick through TrackControl to
// hooks that subclasses override. Offset and ChangeSize let CPane change the pane first, then
// MoveControlToPane brings the control after it.
DEFINE_CLASS_INFO(CControl, CPane)

RgnHandle gControlERgn = nullptr;

namespace {

constexpr uint16_t kControlKeyBit = 0x1000;
constexpr ControlPartCode kFirstIndicatorPart = 129;
constexpr EventMask kAllButDiskEvents = 0xFF7F;

}  // namespace

// --- Values and title -----------------------------------------------------------------------------

void CControl::SetValue(int16_t newValue) {
    // The Control Manager redraws the control as soon as its value changes, so port and clip must
    // be right beforehand.
    Prepare();
    SetControlValue(controlHandle, newValue);
    // Dependents are told on each call, even if the value is the same as before. The pointer
    // refers to a parameter, so a dependent that keeps the value must copy it.
    BroadcastChange(kControlValueChanged, &newValue);
}

int16_t CControl::GetValue() { return GetControlValue(controlHandle); }

void CControl::SetMaxValue(int16_t newMax) {
    Prepare();
    SetControlMaximum(controlHandle, newMax);
}

int16_t CControl::GetMaxValue() { return GetControlMaximum(controlHandle); }

void CControl::SetMinValue(int16_t newMin) {
    Prepare();
    SetControlMinimum(controlHandle, newMin);
}

int16_t CControl::GetMinValue() { return GetControlMinimum(controlHandle); }

void CControl::SetTitle(ConstStr255Param title) {
    Prepare();
    SetControlTitle(controlHandle, title);
}

void CControl::GetTitle(Str255 title) { GetControlTitle(controlHandle, title); }

void CControl::SetActionProc(ControlActionUPP actionProc) { SetControlAction(controlHandle, actionProc); }

void CControl::PrintWindowsControl(const Rect*) {}
void CControl::DoThumbDragged(int16_t) {}
void CControl::DoGoodClick(int16_t) {}

void CControl::DoRightClick() {
    Str255 labels;
    GetIndString(labels, kContextMenuList, kControlContextLabels);
    if (TheShellForControls().RightClickPopup(labels) == 1) {
        TheShellForControls().ChooseLinkTool();
        Prepare();
    }
    // Queued events other than disk events are dropped whether or not an item was chosen.
    FlushEvents(kAllButDiskEvents, 0);
}

void CControl::Dispose() {
    // The control goes before its pane. A null handle is accepted, as after a creation that
    // failed.
    if (controlHandle != nullptr) DisposeControl(controlHandle);
    controlHandle = nullptr;
    CPane::Dispose();
}

// --- Showing and activating -----------------------------------------------------------------------------
// The control is never drawn here: the update that follows draws it.

void CControl::Show() {
    if (visible) return;
    Prepare();
    // ShowControl would draw immediately; with the pen hidden it only changes the record. HidePen
    // and ShowPen count levels, so they must stay paired.
    HidePen();
    ShowControl(controlHandle);
    ShowPen();
    InvalRect(&(**controlHandle).contrlRect);
    visible = true;
    ForceNextPrepare();
}

void CControl::Hide() {
    if (!visible) return;
    Prepare();
    HidePen();
    HideControl(controlHandle);
    ShowPen();
    InvalRect(&(**controlHandle).contrlRect);
    visible = false;
    ForceNextPrepare();
}

void CControl::Activate() {
    if (active) return;
    active = true;
    // Without this, Prepare would return early if this pane was the last one prepared.
    ForceNextPrepare();
    Prepare();
    HidePen();
    HiliteControl(controlHandle, 0);
    ShowPen();
    Refresh();
}

void CControl::Deactivate() {
    if (!active) return;
    active = false;
    ForceNextPrepare();
    Prepare();
    HidePen();
    // 255 is the Control Manager's inactive highlight; Activate sets it back to 0.
    HiliteControl(controlHandle, 255);
    ShowPen();
    if (!ReallyVisible()) return;   // a hidden control is dimmed, not drawn
    Rect r = ApertureInWindow();
    DrawAll(&r);
    // The area has just been drawn, so it is taken out of the update region to avoid drawing it
    // twice.
    ValidRect(&r);
}

// --- Clicks ---------------------------------------------------------------------------------------------

void CControl::DoClick(Point hitPt, int16_t modifierKeys, int32_t) {
    // A disabled pane is only redrawn; even a control-key click stops here.
    if (!enabled) {
        Refresh();
        return;
    }
    if ((static_cast<uint16_t>(modifierKeys) & kControlKeyBit) != 0) {
        DoRightClick();
        return;
    }
    LongPt framePt{};
    QDToLongPt(hitPt, &framePt);
    Point windPt{};
    FrameToWind(&framePt, &windPt);
    // The Control Manager expects window coordinates with a zero origin, hence the conversion by
    // way of the frame.
    const ControlPartCode part = TestControl(controlHandle, windPt);
    PenNormal();
    if (part == 0) return;
    if (part < kFirstIndicatorPart) {
        // TrackControl returns 0 when the mouse is released outside the part, and then no click is
        // reported. kControlOwnAction makes it use the action procedure stored by SetActionProc.
        if (TrackControl(controlHandle, windPt, kControlOwnAction) != 0) {
            clickValue = GetControlValue(controlHandle);
            DoGoodClick(part);
        }
        return;
    }
    // The starting value has to be taken before tracking changes it. A drag from 40 to 65 reports
    // 25; one that ends back at 40 reports nothing.
    const int16_t before =
        part == kFirstIndicatorPart ? TheShellForControls().IndicatorStartValue(controlHandle) : GetControlValue(controlHandle);
    TrackControl(controlHandle, windPt, nullptr);
    const int16_t delta = static_cast<int16_t>(GetControlValue(controlHandle) - before);
    if (delta != 0) DoThumbDragged(delta);
}

// --- Drawing ----------------------------------------------------------------------------------------------

Point CControl::ControlTopLeft() {
    LongRect interior{};
    GetInterior(&interior);
    // With the interior's left at 130 and a horizontal origin of 100, the control belongs at 30 in
    // the window.
    return Point{static_cast<int16_t>(interior.top - vertOrigin), static_cast<int16_t>(interior.left - horizOrigin)};
}

Rect CControl::ApertureInWindow() {
    Rect r{};
    FrameToWindR(&aperture, &r);
    return r;
}

void CControl::Prepare() {
    // The shared cPreparedView makes repeated calls cheap, but it also means that changes to port
    // or clip go unnoticed until ForceNextPrepare is called.
    if (cPreparedView == this) return;
    cPreparedView = this;
    if (!printing) {
        MacSetPort(macPort);
        SetOrigin(0, 0);
        Rect clip = ApertureInWindow();
        ClipRect(&clip);
    } else {
        PrepareToPrint();
    }
    RestoreEnvironment();
}

void CControl::PrepareToPrint() {
    SetOrigin(0, 0);
    Rect clip{};
    // Any other printClip value leaves the rectangle empty, which clips everything away.
    switch (printClip) {
    case clipAPERTURE: clip = ApertureInWindow(); break;
    case clipFRAME: FrameToWindR(&frame, &clip); break;
    case clipPAGE: clip = cPageArea; break;
    }
    ClipRect(&clip);
}

void CControl::Draw(Rect* area) {
    if (printing) {
        PrintWindowsControl(area);
        return;
    }
    // 255 is the Control Manager's visible state. MoveControlToPane can hide the control without
    // changing the pane's own visible flag, so a visible pane may arrive here with a hidden
    // control.
    if ((**controlHandle).contrlVis == 255) {
        if (TheShellForControls().IsWorksheetPane(enclosure)) TheShellForControls().SetWindowHasWhiteBkGnd(macPort);
        Draw1Control(controlHandle);
    } else {
        // Hidden while it was moved or resized: it comes back here.
        const Point tl = ControlTopLeft();
        MoveControl(controlHandle, tl.h, tl.v);
        ShowControl(controlHandle);
    }
    // The dimming is laid over the finished control, so it has to come last.
    if (!enabled) {
        LongRect interior{};
        GetInterior(&interior);
        Rect r{};
        FrameToWindR(&interior, &r);
        TheShellForControls().GrayOut(&r);
    }
}

void CControl::DrawAll(Rect* area) {
    Prepare();
    if (!printing) {
        Rect clip = ApertureInWindow();
        SectRect(&clip, area, &clip);
        ClipRect(&clip);
        Draw(area);
    } else {
        // While printing, the record's owner is switched to the current port; it must return to
        // macPort afterwards, or later screen drawing would go to the wrong port.
        GrafPtr current;
        GetPort(&current);
        (**controlHandle).contrlOwner = reinterpret_cast<WindowPtr>(current);
        Draw(area);
        (**controlHandle).contrlOwner = reinterpret_cast<WindowPtr>(macPort);
    }
}

void CControl::RefreshLongRect(const LongRect* area) {
    if (!ReallyVisible()) return;
    Rect r{};
    if (!SectAperture(area, &r)) return;
    // Controls draw with a zero port origin, so the pane's origin is subtracted by hand before
    // invalidating.
    MacOffsetRect(&r, static_cast<int16_t>(-horizOrigin), static_cast<int16_t>(-vertOrigin));
    InvalRect(&r);
}

// --- Moving and resizing ----------------------------------------------------------------------------------

void CControl::MoveControlToPane(Boolean resize, Boolean hide, Boolean redraw) {
    MacSetPort(macPort);
    SetOrigin(0, 0);
    WindowPeek window = reinterpret_cast<WindowPeek>(macPort);
    // This copy must be made before the control calls below, which add to the update region
    // themselves.
    if (!redraw) CopyRgn(window->updateRgn, gControlERgn);
    HidePen();
    if (hide) HideControl(controlHandle);
    const Point tl = ControlTopLeft();
    MoveControl(controlHandle, tl.h, tl.v);
    if (resize) {
        LongRect interior{};
        GetInterior(&interior);
        SizeControl(controlHandle, static_cast<int16_t>(interior.right - interior.left),
                    static_cast<int16_t>(interior.bottom - interior.top));
    }
    ShowPen();
    if (!redraw) {
        // Only what was pending before the move is drawn again.
        if (resize) ValidRect(&macPort->portRect);
        // An update region is kept in global coordinates but InvalRgn wants local ones. For a port
        // whose corner is at 100, 50 on the screen, the offset becomes -100, -50.
        Point offset{0, 0};
        GlobalToLocal(&offset);
        OffsetRgn(gControlERgn, offset.h, offset.v);
        InvalRgn(gControlERgn);
    }
    ForceNextPrepare();
}

void CControl::Offset(int32_t hOffset, int32_t vOffset, Boolean redraw) {
    // MoveControlToPane copies into this region, so it must exist first; it is created once and
    // shared by the controls.
    if (gControlERgn == nullptr) gControlERgn = NewRgn();
    CPane::Offset(hOffset, vOffset, redraw);
    MoveControlToPane(false, redraw || printing, redraw);
}

void CControl::ChangeSize(const Rect* delta, Boolean redraw) {
    if (gControlERgn == nullptr) gControlERgn = NewRgn();
    // The pane changes first because MoveControlToPane reads the new interior from it.
    CPane::ChangeSize(delta, redraw);
    MoveControlToPane(true, redraw, redraw);
}
