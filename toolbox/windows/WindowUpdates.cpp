// toolbox/windows/WindowUpdates.cpp
// Update regions and the activate and update events the Event Manager asks for.
#include <map>

#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/WindowFrames.h"
#include "toolbox/windows/WindowState.h"

using namespace windows;

namespace {

// The visible region that BeginUpdate narrowed, for EndUpdate to restore, with the port's
// origin it was taken at: the drawing in between moves the origin (each pane draws in its
// own coordinates), and the region must come back in the coordinates the port has then.
struct SavedVisible {
    // Null until the first BeginUpdate for the window allocates it. The map entry owns the region,
    // and EndUpdate disposes it with the entry.
    RgnHandle rgn = nullptr;
    Point origin{};
};

// Holds an entry for a window from its BeginUpdate to its EndUpdate. The key is the pointer
// itself, so an entry can still be found and freed after its window is gone.
std::map<WindowPeek, SavedVisible>& SavedVis() {
    static std::map<WindowPeek, SavedVisible> m;
    return m;
}

// The current port can be something other than a window, such as the window manager's port; the
// answer is then null and the invalidation calls do nothing.
WindowPeek CurrentWindow() {
    GrafPtr port;
    GetPort(&port);
    return IsWindow(port) ? Peek(port) : nullptr;
}

// A local region of the window made global.
void ToGlobal(WindowPeek w, RgnHandle rgn) {
    // The port's bounds hold the global position negated: with the content at h 40, v 60 and an
    // unmoved origin, left is -40 and top is -60. Local h 10, v 10 therefore becomes global h 50,
    // v 70.
    OffsetRgn(rgn, static_cast<int16_t>(-w->port.portBits.bounds.left),
              static_cast<int16_t>(-w->port.portBits.bounds.top));
}

void ChangeUpdate(RgnHandle local, bool add) {
    WindowPeek w = CurrentWindow();
    if (w == nullptr || local == nullptr) return;
    RgnHandle g = NewRgn();
    // The shift to global coordinates is made on a copy, because the region belongs to the caller
    // and has to stay local.
    CopyRgn(local, g);
    ToGlobal(w, g);
    if (add)
        UnionRgn(w->updateRgn, g, w->updateRgn);
    else
        DiffRgn(w->updateRgn, g, w->updateRgn);
    DisposeRgn(g);
}

void ChangeUpdate(const Rect* local, bool add) {
    if (local == nullptr) return;
    RgnHandle r = NewRgn();
    RectRgn(r, local);
    // The handle selects the region overload above, so rectangles and regions share one
    // conversion.
    ChangeUpdate(r, add);
    DisposeRgn(r);
}

// Reports one event per call, a pending deactivation before an activation, so the old front window
// hears first. With remove false the event is only looked at and stays pending.
bool ActivateSource(EventRecord* e, bool remove) {
    WindowState& s = State();
    WindowPtr* slot = nullptr;
    bool activate = false;
    // A slot can still name a window that has been disposed; IsWindow keeps such a pointer out of
    // the event's message.
    if (s.curDeactive != nullptr && IsWindow(s.curDeactive)) {
        slot = &s.curDeactive;
    } else if (s.curActivate != nullptr && IsWindow(s.curActivate)) {
        slot = &s.curActivate;
        activate = true;
    } else {
        s.curDeactive = s.curActivate = nullptr;
        return false;
    }
    *e = EventRecord{};
    e->what = activateEvt;
    e->message = reinterpret_cast<uintptr_t>(*slot);
    e->when = TickCount();
    e->where = events::MouseGlobal();
    e->modifiers = static_cast<EventModifiers>(GetCurrentKeyModifiers() | (activate ? activeFlag : 0));
    // The slot points into the shared window state, so this clears whichever of the two was
    // reported and leaves the other for the next call.
    if (remove) *slot = nullptr;
    return true;
}

// An update event stays pending until the window's update region is emptied.
bool UpdateSource(EventRecord* e, bool) {
    for (WindowPeek w : Windows()) {
        // A hidden window keeps its update region but gets no event until it is visible.
        if (!w->visible || EmptyRgn(w->updateRgn)) continue;
        *e = EventRecord{};
        e->what = updateEvt;
        e->message = reinterpret_cast<uintptr_t>(w);
        e->when = TickCount();
        e->where = events::MouseGlobal();
        e->modifiers = GetCurrentKeyModifiers();
        return true;
    }
    return false;
}

struct Installer {
    Installer() {
        events::SetActivateSource(ActivateSource);
        events::SetUpdateSource(UpdateSource);
    }
};

}  // namespace

namespace windows {
// InitWindows calls this so the event sources are installed with the Window Manager.
void InstallEventSources() {
    // The static local runs the constructor on the first call only, so calling again installs
    // nothing anew.
    static Installer installer;
}
}  // namespace windows

void InvalRect(const Rect* badRect) { ChangeUpdate(badRect, true); }
void InvalRgn(RgnHandle badRgn) { ChangeUpdate(badRgn, true); }
void ValidRect(const Rect* goodRect) { ChangeUpdate(goodRect, false); }
void ValidRgn(RgnHandle goodRgn) { ChangeUpdate(goodRgn, false); }

void BeginUpdate(WindowPtr theWindow) {
    if (!IsWindow(theWindow)) return;
    WindowPeek w = Peek(theWindow);
    SavedVisible& saved = SavedVis()[w];
    // A second BeginUpdate without an EndUpdate reuses the region already held instead of
    // allocating another.
    if (saved.rgn == nullptr) saved.rgn = NewRgn();
    CopyRgn(w->port.visRgn, saved.rgn);
    saved.origin = Point{w->port.portRect.top, w->port.portRect.left};
    RgnHandle local = NewRgn();
    CopyRgn(w->updateRgn, local);
    // The reverse of ToGlobal: visRgn is in local coordinates, so the update region must be too
    // before the two are intersected.
    OffsetRgn(local, w->port.portBits.bounds.left, w->port.portBits.bounds.top);
    SectRgn(w->port.visRgn, local, w->port.visRgn);
    // Emptying it here, not in EndUpdate, means that anything invalidated while drawing collects
    // afresh and brings a new update event.
    SetEmptyRgn(w->updateRgn);
    DisposeRgn(local);
}

void EndUpdate(WindowPtr theWindow) {
    auto it = SavedVis().find(Peek(theWindow));
    // Without a matching BeginUpdate there is nothing to restore, and visRgn is left alone.
    if (it == SavedVis().end()) return;
    // If the window went away during the update, only the saved region is freed.
    if (IsWindow(theWindow)) {
        GrafPort& port = Peek(theWindow)->port;
        CopyRgn(it->second.rgn, port.visRgn);
        // Shifts by how far the origin has moved since BeginUpdate: after a move from (0, 0) to
        // (67, 129) the region goes 67 right and 129 down.
        OffsetRgn(port.visRgn, static_cast<int16_t>(port.portRect.left - it->second.origin.h),
                  static_cast<int16_t>(port.portRect.top - it->second.origin.v));
    }
    DisposeRgn(it->second.rgn);
    SavedVis().erase(it);
}

void DrawGrowIcon(WindowPtr theWindow) {
    if (!IsWindow(theWindow)) return;
    WindowPeek w = Peek(theWindow);
    if (!w->visible || !StyleOf(w->procID).grow) return;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(theWindow);
    // The pen belongs to the port, so it is read after SetPort and put back before the caller's
    // port returns.
    PenState pen;
    GetPenState(&pen);
    PenNormal();
    RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    const Rect r = w->port.portRect;
    // The lines where the scroll bars meet the size box.
    MoveTo(static_cast<int16_t>(r.right - 16), r.top);
    LineTo(static_cast<int16_t>(r.right - 16), static_cast<int16_t>(r.bottom - 1));
    MoveTo(r.left, static_cast<int16_t>(r.bottom - 16));
    LineTo(static_cast<int16_t>(r.right - 1), static_cast<int16_t>(r.bottom - 16));
    // 15 by 15 pixels, starting just past the two lines so that the white fill leaves them
    // standing.
    Rect box{static_cast<int16_t>(r.bottom - 15), static_cast<int16_t>(r.right - 15), r.bottom, r.right};
    RGBForeColor(&white);
    PaintRect(&box);
    RGBForeColor(&black);
    // An inactive window keeps the lines and an empty white box.
    if (w->hilited) {
        Rect small{static_cast<int16_t>(box.top + 3), static_cast<int16_t>(box.left + 3),
                   static_cast<int16_t>(box.top + 10), static_cast<int16_t>(box.left + 10)};
        Rect large{static_cast<int16_t>(box.top + 5), static_cast<int16_t>(box.left + 5),
                   static_cast<int16_t>(box.bottom - 2), static_cast<int16_t>(box.right - 2)};
        FrameRect(&large);
        RGBForeColor(&white);
        // The small square is filled white over the large one's frame before its own frame is
        // drawn, so it appears to lie in front.
        Rect inside = small;
        PaintRect(&inside);
        RGBForeColor(&black);
        FrameRect(&small);
    }
    SetPenState(&pen);
    SetPort(saved);
}
