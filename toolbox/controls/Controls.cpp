// toolbox/controls/Controls.cpp
// Control records: making and disposing, the window's control list, values and titles.
#include <algorithm>
#include <cstring>
#include <vector>

#include "toolbox/controls/ControlDefs.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/WindowHooks.h"

using namespace controls;

namespace {

// Draws in the control's window, then puts the port back.
class InOwner {
public:
    // The port must be switched before the pen, colours and font are read, because they belong to
    // the owner's port and not to the one that was current.
    explicit InOwner(ControlHandle c) {
        GetPort(&saved_);
        SetPort((*c)->contrlOwner);
        GetPenState(&pen_);
        GetForeColor(&fore_);
        GetBackColor(&back_);
        font_ = qd.thePort->txFont;
        size_ = qd.thePort->txSize;
        face_ = qd.thePort->txFace;
    }
    ~InOwner() {
        // The settings go back while the owner's port is still current. Restoring the old port
        // first would write them into the wrong one.
        SetPenState(&pen_);
        RGBForeColor(&fore_);
        RGBBackColor(&back_);
        TextFont(font_);
        TextSize(size_);
        TextFace(face_);
        SetPort(saved_);
    }

private:
    GrafPtr saved_ = nullptr;
    PenState pen_{};
    RGBColor fore_{}, back_{};
    int16_t font_ = 0, size_ = 0;
    Style face_ = 0;
};

// The other functions draw controls through here, so a change to a hidden control is stored
// without touching the screen.
void Redraw(ControlHandle c) {
    if (c == nullptr || (*c)->contrlVis == 0) return;
    InOwner in(c);
    DrawControl(c);
}

// Erases where a control was and asks its window to draw that again.
void EraseArea(ControlHandle c) {
    // HideControl clears contrlVis before calling this, so the update that follows draws what was
    // beneath and leaves this control out.
    InOwner in(c);
    Rect r = (*c)->contrlRect;
    r.right = static_cast<int16_t>(r.right + 1);    // a pop-up's shadow
    r.bottom = static_cast<int16_t>(r.bottom + 1);
    EraseRect(&r);
    InvalRect(&r);
}

// Returns a reference, so callers can put in a new first control or empty the list through it.
ControlHandle& ListOf(WindowPtr w) { return reinterpret_cast<WindowPeek>(w)->controlList; }

// A window's scroll bars are drawn again when it takes or loses the active look. The
// program may have left its port scrolled and clipped to a pane: controls lie in the
// unscrolled port, so each is drawn so, clipped to itself, and the port is put back.
void RedrawScrollBars(WindowPtr w) {
    GrafPtr saved;
    GetPort(&saved);
    SetPort(w);
    // A Point holds the vertical part first, while SetOrigin takes the horizontal first, hence the
    // two orders here and below.
    const Point origin{w->portRect.top, w->portRect.left};
    RgnHandle clip = NewRgn();
    GetClip(clip);
    SetOrigin(0, 0);
    for (ControlHandle c = ListOf(w); c != nullptr; c = (*c)->nextControl)
        if (KindOf(c) == Kind::kScrollBar && (*c)->contrlVis != 0) {
            // Each pass replaces the clip of the one before. The program's own clip was saved
            // above and is set again once the origin is back, since it was made for those
            // coordinates.
            ClipRect(&(*c)->contrlRect);
            Redraw(c);
        }
    SetOrigin(origin.h, origin.v);
    SetClip(clip);
    DisposeRgn(clip);
    SetPort(saved);
}

void InstallCloseHook() {
    // The static makes the hooks go in once, at the first NewControl. From then on a closing
    // window can free its controls and a change of look can redraw its scroll bars.
    static const bool installed = [] {
        windows::SetCloseHook(KillControls);
        windows::SetLookHook(RedrawScrollBars);
        return true;
    }();
    (void)installed;
}

int16_t Clamp(ControlHandle c, int16_t value) {
    // std::clamp is undefined when its upper limit is below its lower, so the upper is raised
    // first. With minimum 5 and maximum 3, every value becomes 5.
    return std::clamp(value, (*c)->contrlMin, std::max((*c)->contrlMin, (*c)->contrlMax));
}

// A pop-up takes its menu (loaded, and kept in the hierarchical list so the menu calls
// find it) and sets its range to the menu's items.
void SetUpPopup(ControlHandle c) {
    // A new pop-up carries its menu ID in the minimum and its title width in the maximum. Both
    // must be read before the range is overwritten at the end.
    const int16_t menuID = (*c)->contrlMin;
    const int16_t titleWidth = (*c)->contrlMax;
    // A menu already in the list is shared, so several pop-ups with the same ID show the same
    // items.
    MenuHandle menu = GetMenuHandle(menuID);
    if (menu == nullptr) {
        menu = GetMenu(menuID);
        if (menu != nullptr) InsertMenu(menu, hierMenu);
    }
    // With this variant the reference value is a resource type, whose names are appended. It has
    // to happen before the items are counted for the maximum.
    if (menu != nullptr && ((*c)->procID & popupUseAddResMenu) && (*c)->contrlRfCon != 0)
        AppendResMenu(menu, static_cast<ResType>((*c)->contrlRfCon));
    // The block holds the PopupPrivateData and, right behind it, the title width. PopupBox reads
    // it from the same offset, so both must change together.
    Handle data = NewHandleClear(static_cast<Size>(sizeof(PopupPrivateData) + sizeof(int16_t)));
    if (data != nullptr) {
        PopupPrivateData p{menu, menuID};
        std::memcpy(*data, &p, sizeof p);
        std::memcpy(*data + sizeof p, &titleWidth, sizeof titleWidth);
    }
    (*c)->contrlData = data;
    (*c)->contrlMin = 1;
    (*c)->contrlMax = menu ? CountMItems(menu) : 0;
    (*c)->contrlValue = 1;
}

}  // namespace

ControlHandle NewControl(WindowPtr owningWindow, const Rect* boundsRect, ConstStr255Param controlTitle,
                         Boolean initiallyVisible, int16_t initialValue, int16_t minimumValue,
                         int16_t maximumValue, int16_t procID, intptr_t controlReference) {
    if (owningWindow == nullptr || boundsRect == nullptr) return nullptr;
    InstallCloseHook();
    // The block comes cleared, so the control starts hidden, without highlight, action or private
    // data, and fields not set below are zero.
    ControlHandle c = reinterpret_cast<ControlHandle>(NewHandleClear(sizeof(ControlRecord)));
    if (c == nullptr) return nullptr;
    ControlRecord& k = **c;
    k.contrlOwner = owningWindow;
    k.contrlRect = *boundsRect;
    k.contrlValue = initialValue;
    k.contrlMin = minimumValue;
    k.contrlMax = maximumValue;
    k.contrlRfCon = controlReference;
    k.procID = procID;
    // The first byte is the title's length, so one byte more than that is copied.
    if (controlTitle != nullptr) std::memcpy(k.contrlTitle, controlTitle, controlTitle[0] + 1u);
    // A pop-up ignores the initial value and starts at item 1. SetUpPopup allocates memory, so
    // from here the record is reached through its handle again and not through k.
    if (KindOf(c) == Kind::kPopup) {
        SetUpPopup(c);
    } else {
        (*c)->contrlValue = Clamp(c, initialValue);
    }
    // New controls go to the front of the window's list.
    (*c)->nextControl = ListOf(owningWindow);
    ListOf(owningWindow) = c;
    // Showing comes last: it draws at once, and the record must be complete and in the window's
    // list by then.
    if (initiallyVisible) ShowControl(c);
    return c;
}

// 'CNTL' in this machine's order: bounds (0), value (8), visible (10), max (12), min (14),
// procID (16), refCon (18), title (22).
ControlHandle GetNewControl(int16_t resourceID, WindowPtr owningWindow) {
    Handle h = GetResource('CNTL', resourceID);
    if (h == nullptr || *h == nullptr) return nullptr;
    const Size size = GetHandleSize(h);
    // The fixed fields take 22 bytes and the title's length one more, so anything shorter cannot
    // be read.
    if (size < 23) return nullptr;
    const char* p = *h;
    Rect bounds;
    int16_t value, visible, max, min, procID;
    int32_t refCon;
    // The fields are copied byte by byte because some are not aligned, such as the four-byte
    // refCon at offset 18.
    std::memcpy(&bounds, p, 8);
    std::memcpy(&value, p + 8, 2);
    std::memcpy(&visible, p + 10, 2);
    std::memcpy(&max, p + 12, 2);
    std::memcpy(&min, p + 14, 2);
    std::memcpy(&procID, p + 16, 2);
    std::memcpy(&refCon, p + 18, 4);
    Str255 title{};
    const uint8_t length = static_cast<uint8_t>(p[22]);
    // The length is cut to the bytes really there. A resource of 30 bytes with a length of 12
    // yields a title of 7 characters.
    title[0] = static_cast<unsigned char>(std::min<Size>(length, size - 23));
    std::memcpy(title + 1, p + 23, title[0]);
    return NewControl(owningWindow, &bounds, title, visible != 0, value, min, max, procID, refCon);
}

void DisposeControl(ControlHandle theControl) {
    if (theControl == nullptr) return;
    WindowPtr owner = (*theControl)->contrlOwner;
    // Hiding needs the owner and the rectangle, so it comes before the record is unlinked and
    // freed.
    if ((*theControl)->contrlVis) HideControl(theControl);
    // Walking the links instead of the controls lets the first in the list be removed like any
    // other. If the control is not found, the link ends as null and the list stays as it is.
    ControlHandle* link = &ListOf(owner);
    while (*link != nullptr && *link != theControl) link = &(**link)->nextControl;
    if (*link == theControl) *link = (*theControl)->nextControl;
    if ((*theControl)->contrlData) DisposeHandle((*theControl)->contrlData);
    DisposeHandle(reinterpret_cast<Handle>(theControl));
}

// The window is going: its controls go without drawing.
void KillControls(WindowPtr theWindow) {
    if (theWindow == nullptr) return;
    ControlHandle c = ListOf(theWindow);
    while (c != nullptr) {
        // The next control is read before this one is freed, since the link lies inside the freed
        // block.
        ControlHandle next = (*c)->nextControl;
        if ((*c)->contrlData) DisposeHandle((*c)->contrlData);
        DisposeHandle(reinterpret_cast<Handle>(c));
        c = next;
    }
    // Emptying the list keeps later calls on this window from following freed handles.
    ListOf(theWindow) = nullptr;
}

// Drawn back to front, so the first in the list ends on top.
void DrawControls(WindowPtr theWindow) {
    if (theWindow == nullptr) return;
    // The list can only be followed forwards, so it is gathered first and then walked from its
    // end.
    std::vector<ControlHandle> all;
    for (ControlHandle c = ListOf(theWindow); c != nullptr; c = (*c)->nextControl) all.push_back(c);
    for (auto it = all.rbegin(); it != all.rend(); ++it) Redraw(*it);
}

void Draw1Control(ControlHandle theControl) { Redraw(theControl); }

void UpdateControls(WindowPtr theWindow, RgnHandle updateRgn) {
    if (theWindow == nullptr || updateRgn == nullptr) return;
    std::vector<ControlHandle> all;
    for (ControlHandle c = ListOf(theWindow); c != nullptr; c = (*c)->nextControl) all.push_back(c);
    // Only the control's own rectangle is tested against the region. Hidden controls that pass the
    // test are dropped by Redraw.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (RectInRgn(&(**it)->contrlRect, updateRgn)) Redraw(*it);
}

void ShowControl(ControlHandle theControl) {
    if (theControl == nullptr || (*theControl)->contrlVis) return;
    (*theControl)->contrlVis = 255;
    Redraw(theControl);
}

void HideControl(ControlHandle theControl) {
    if (theControl == nullptr || !(*theControl)->contrlVis) return;
    (*theControl)->contrlVis = 0;
    EraseArea(theControl);
}

void HiliteControl(ControlHandle theControl, ControlPartCode hiliteState) {
    if (theControl == nullptr) return;
    // The code is narrowed to a byte before comparing, as the record keeps it. The early return
    // matters during tracking, where TrackControl calls this on every pass and would otherwise
    // make the control flicker.
    const uint8_t state = static_cast<uint8_t>(hiliteState);
    if ((*theControl)->contrlHilite == state) return;
    (*theControl)->contrlHilite = state;
    Redraw(theControl);
}

void MoveControl(ControlHandle theControl, int16_t h, int16_t v) {
    if (theControl == nullptr) return;
    const bool shown = (*theControl)->contrlVis != 0;
    // HideControl erases contrlRect, so it must run while that still holds the old place. A hidden
    // control is just moved and stays hidden.
    if (shown) HideControl(theControl);
    Rect& r = (*theControl)->contrlRect;
    OffsetRect(&r, static_cast<int16_t>(h - r.left), static_cast<int16_t>(v - r.top));
    if (shown) ShowControl(theControl);
}

void SizeControl(ControlHandle theControl, int16_t w, int16_t h) {
    if (theControl == nullptr) return;
    const bool shown = (*theControl)->contrlVis != 0;
    // As in MoveControl, the old area is erased before the size changes. The top left corner stays
    // fixed.
    if (shown) HideControl(theControl);
    Rect& r = (*theControl)->contrlRect;
    r.right = static_cast<int16_t>(r.left + w);
    r.bottom = static_cast<int16_t>(r.top + h);
    if (shown) ShowControl(theControl);
}

int16_t GetControlValue(ControlHandle theControl) { return theControl ? (*theControl)->contrlValue : 0; }

void SetControlValue(ControlHandle theControl, int16_t newValue) {
    if (theControl == nullptr) return;
    // Limiting comes before comparing, so setting 120 on a control that already stands at its
    // maximum of 100 draws nothing.
    newValue = Clamp(theControl, newValue);
    if ((*theControl)->contrlValue == newValue) return;
    (*theControl)->contrlValue = newValue;
    Redraw(theControl);
}

int16_t GetControlMinimum(ControlHandle theControl) { return theControl ? (*theControl)->contrlMin : 0; }

void SetControlMinimum(ControlHandle theControl, int16_t newMinimum) {
    if (theControl == nullptr) return;
    (*theControl)->contrlMin = newMinimum;
    // A minimum above the maximum takes the maximum with it. Raising the minimum to 20 on a range
    // of 0 to 10 gives 20 to 20, and the value becomes 20.
    if ((*theControl)->contrlMax < newMinimum) (*theControl)->contrlMax = newMinimum;
    (*theControl)->contrlValue = Clamp(theControl, (*theControl)->contrlValue);
    Redraw(theControl);
}

int16_t GetControlMaximum(ControlHandle theControl) { return theControl ? (*theControl)->contrlMax : 0; }

// A maximum below the minimum is taken as the minimum.
void SetControlMaximum(ControlHandle theControl, int16_t newMaximum) {
    if (theControl == nullptr) return;
    (*theControl)->contrlMax = std::max(newMaximum, (*theControl)->contrlMin);
    (*theControl)->contrlValue = Clamp(theControl, (*theControl)->contrlValue);
    Redraw(theControl);
}

// Setting a default button first clears the mark on the window's other controls, so no earlier one
// keeps its ring. Passing false changes this control alone and names no successor.
void SetWindowDefaultButton(ControlHandle theControl, Boolean isDefault) {
    if (theControl == nullptr) return;
    auto mark = [](ControlHandle c, Boolean on) {
        if ((*c)->isDefault == on) return;
        (*c)->isDefault = on;
        if ((*c)->contrlVis == 0) return;
        // InvalRect works on the current port, so the owner's must be set. The ring is not drawn
        // here but at the window's next update.
        InOwner in(c);
        InvalRect(&(*c)->contrlRect);
    };
    if (isDefault)
        for (ControlHandle c = ListOf((*theControl)->contrlOwner); c != nullptr; c = (*c)->nextControl)
            if (c != theControl) mark(c, false);
    mark(theControl, isDefault);
}

Boolean IsWindowDefaultButton(ControlHandle theControl) { return theControl != nullptr && (*theControl)->isDefault; }

void GetControlTitle(ControlHandle theControl, Str255 title) {
    if (title == nullptr) return;
    // The title is made empty first, so a null control yields an empty string and not whatever the
    // buffer held.
    title[0] = 0;
    if (theControl) std::memcpy(title, (*theControl)->contrlTitle, (*theControl)->contrlTitle[0] + 1u);
}

void SetControlTitle(ControlHandle theControl, ConstStr255Param title) {
    if (theControl == nullptr) return;
    (*theControl)->contrlTitle[0] = 0;
    if (title) std::memcpy((*theControl)->contrlTitle, title, title[0] + 1u);
    Redraw(theControl);
}

intptr_t GetControlReference(ControlHandle theControl) { return theControl ? (*theControl)->contrlRfCon : 0; }
void SetControlReference(ControlHandle theControl, intptr_t data) {
    if (theControl) (*theControl)->contrlRfCon = data;
}
void SetControlAction(ControlHandle theControl, ControlActionUPP actionProc) {
    // TrackControl uses this procedure only when it is called with kControlOwnAction; another
    // argument, null included, takes precedence.
    if (theControl) (*theControl)->contrlAction = actionProc;
}
ControlActionUPP GetControlAction(ControlHandle theControl) { return theControl ? (*theControl)->contrlAction : nullptr; }

MenuHandle GetControlPopupMenuHandle(ControlHandle theControl) {
    // The kind is checked first because just pop-ups keep a PopupPrivateData in contrlData. The
    // menu returned may itself be null if it could not be loaded.
    if (theControl == nullptr || KindOf(theControl) != Kind::kPopup || (*theControl)->contrlData == nullptr) return nullptr;
    PopupPrivateData p;
    std::memcpy(&p, *(*theControl)->contrlData, sizeof p);
    return p.mHandle;
}

int16_t GetControlPopupMenuID(ControlHandle theControl) {
    // The ID comes from the private data, as the minimum no longer holds it. It is known even when
    // the menu itself could not be loaded.
    if (theControl == nullptr || KindOf(theControl) != Kind::kPopup || (*theControl)->contrlData == nullptr) return 0;
    PopupPrivateData p;
    std::memcpy(&p, *(*theControl)->contrlData, sizeof p);
    return p.mID;
}
