// toolbox/controls/ControlTracking.cpp
// Where a click falls among a window's controls, and following the mouse from it.
#include <algorithm>

#include "toolbox/controls/ControlDefs.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/QuickDraw.h"

using namespace controls;

namespace {

// The mouse in the current port's coordinates, without taking input.
Point LocalMouse() {
    // The result depends on the current port, so TrackControl makes the owner's port current
    // before anything here is called.
    Point p = events::MouseGlobal();
    GlobalToLocal(&p);
    return p;
}

ControlPartCode TrackPopup(ControlHandle c, ControlPartCode part) {
    // A control without a menu is left before the highlight changes, so there is nothing to undo.
    MenuHandle menu = GetControlPopupMenuHandle(c);
    if (menu == nullptr) return kControlNoPart;
    const Rect box = PopupBox(c);
    Point topLeft{box.top, box.left};
    LocalToGlobal(&topLeft);
    HiliteControl(c, part);
    // The menu is placed by the box's top left in global coordinates, top first, with the current
    // item given so that it can appear over the box.
    const int32_t chosen = PopUpMenuSelect(menu, topLeft.v, topLeft.h, GetControlValue(c));
    HiliteControl(c, kControlNoPart);
    // The low 16 bits hold the item number. Zero means nothing was chosen, and then the value
    // stays as it was.
    if ((chosen & 0xFFFF) == 0) return kControlNoPart;
    SetControlValue(c, static_cast<int16_t>(chosen & 0xFFFF));
    return part;
}

// The thumb follows the mouse along the bar as a gray outline; the value is set where it
// is let go.
ControlPartCode TrackThumb(ControlHandle c, Point start) {
    // This one reading serves the whole drag, because the value is not set until the button is up.
    const ScrollGeometry g = ScrollBarGeometry(c);
    const int32_t startOffset = g.vertical ? g.thumb.top - g.track.top : g.thumb.left - g.track.left;
    // The offset is measured from where the click began, so the thumb does not jump to the mouse.
    // From 76, a move of 100 with a travel of 152 stops at 152.
    auto offsetFor = [&](Point p) {
        const int32_t moved = g.vertical ? p.v - start.v : p.h - start.h;
        return std::clamp<int32_t>(startOffset + moved, 0, g.travel);
    };
    // Drawing in XOR twice at one place restores the pixels, so each call that shows the outline
    // must be matched by one at the same offset that removes it.
    auto ghost = [&](int32_t offset) {
        Rect r = g.thumb;
        if (g.vertical)
            OffsetRect(&r, 0, static_cast<int16_t>(offset - startOffset));
        else
            OffsetRect(&r, static_cast<int16_t>(offset - startOffset), 0);
        PenMode(patXor);
        PenPat(&qd.gray);
        FrameRect(&r);
        PenNormal();
    };
    int32_t shown = startOffset;
    ghost(shown);
    while (WaitMouseUp()) {
        const int32_t now = offsetFor(LocalMouse());
        if (now != shown) {
            ghost(shown);
            shown = now;
            ghost(shown);
        }
    }
    // The outline has to go before SetControlValue redraws the bar, or this second drawing would
    // leave marks on the new picture.
    ghost(shown);
    const int32_t final = offsetFor(LocalMouse());
    // An unmoved thumb must not set the value, since several values can share a pixel. With a
    // range of 0 to 1000 and a travel of 100, value 57 sits at offset 5, which would turn back
    // into 50.
    if (final != startOffset) SetControlValue(c, ValueForThumb(c, final));
    return inThumb;
}

}  // namespace

ControlPartCode TestControl(ControlHandle theControl, Point thePt) {
    return theControl ? HitControl(theControl, thePt) : kControlNoPart;
}

ControlPartCode FindControl(Point thePoint, WindowPtr theWindow, ControlHandle* theControl) {
    // Cleared first, so the caller gets null on every path where no control is hit.
    if (theControl) *theControl = nullptr;
    if (theWindow == nullptr || !reinterpret_cast<WindowPeek>(theWindow)->visible) return kControlNoPart;
    // The list runs from front to back, so where controls overlap the one on top is found.
    for (ControlHandle c = reinterpret_cast<WindowPeek>(theWindow)->controlList; c != nullptr; c = (*c)->nextControl) {
        const ControlPartCode part = HitControl(c, thePoint);
        if (part == kControlNoPart) continue;
        if (theControl) *theControl = c;
        return part;
    }
    return kControlNoPart;
}

// Pop-ups and thumbs have loops of their own, and the action procedure is not called for them. For
// other parts it is called at least once, however short the click, and then repeatedly until the
// button is up.
ControlPartCode TrackControl(ControlHandle theControl, Point thePoint, ControlActionUPP actionProc) {
    if (theControl == nullptr) return kControlNoPart;
    const ControlPartCode part = HitControl(theControl, thePoint);
    if (part == kControlNoPart) return kControlNoPart;
    if (actionProc == kControlOwnAction) actionProc = (*theControl)->contrlAction;
    GrafPtr saved;
    GetPort(&saved);
    SetPort((*theControl)->contrlOwner);
    ControlPartCode result = kControlNoPart;
    if (KindOf(theControl) == Kind::kPopup) {
        result = TrackPopup(theControl, part);
    } else if (part == inThumb) {
        result = TrackThumb(theControl, thePoint);
    } else {
        bool inside = true;
        HiliteControl(theControl, part);
        do {
            // The part is looked up again on each pass because the action may have moved the
            // thumb. Paging thus pauses once the thumb reaches the mouse. Outside the part the
            // action is still called, with kControlNoPart.
            inside = HitControl(theControl, LocalMouse()) == part;
            HiliteControl(theControl, inside ? part : kControlNoPart);
            if (actionProc) actionProc(theControl, inside ? part : kControlNoPart);
            events::PresentScreen();
        } while (WaitMouseUp());
        // The mouse may have moved since the last pass, so the place of release decides whether
        // the click counts.
        inside = HitControl(theControl, LocalMouse()) == part;
        HiliteControl(theControl, kControlNoPart);
        result = inside ? part : kControlNoPart;
    }
    SetPort(saved);
    return result;
}
