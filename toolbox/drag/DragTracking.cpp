// toolbox/drag/DragTracking.cpp
// Following a drag: the outline that moves with the mouse, the tracking handlers of the
// windows it passes, the receive handlers of the window it is dropped on, and the
// highlight handlers draw around the place a drop would go.
#include <algorithm>
#include <deque>
#include <vector>

#include "host/display/DisplayBackend.h"
#include "toolbox/drag/DragState.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/text/MacRoman.h"

namespace drag {

namespace {

// The width of the highlight band.
constexpr int16_t kHiliteWidth = 2;
// The item a dropped text arrives as.
constexpr ItemReference kHostDropItem = 1;

// The handler and window together are the key: one procedure may be installed for several windows,
// each time with its own refCon.
struct TrackingEntry {
    DragTrackingHandlerUPP proc;
    WindowPtr window;
    void* refCon;
};

struct ReceiveEntry {
    DragReceiveHandlerUPP proc;
    WindowPtr window;
    void* refCon;
};

// The state shared by tracking, host drops and handler installation.
struct Handlers {
    std::vector<TrackingEntry> tracking;
    std::vector<ReceiveEntry> receive;
    // True while a drag is followed or a drop delivered: drops from other programs that
    // arrive meanwhile wait for its end.
    bool busy = false;
    // The text is already Mac Roman when it is queued; the point is where it was dropped.
    std::deque<std::pair<Point, std::string>> waitingDrops;
    // The hook that was in place before DropHook, which passes on to it the events it does not
    // take.
    events::HostEventHook previousHook = nullptr;
};

Handlers& H() {
    static Handlers h;
    return h;
}

// The window's own handlers first, then those for every window.
std::vector<TrackingEntry> TrackingFor(WindowPtr w) {
    // The answer is a copy, so a handler may install or remove handlers while the set is being
    // walked. Such a change counts from the next lookup.
    std::vector<TrackingEntry> out;
    if (w == nullptr) return out;
    for (const TrackingEntry& e : H().tracking)
        if (e.window == w) out.push_back(e);
    for (const TrackingEntry& e : H().tracking)
        if (e.window == nullptr) out.push_back(e);
    return out;
}

// Also a copy, in the order in which the handlers are offered the drop, so a window's own handler
// comes before a general one.
std::vector<ReceiveEntry> ReceiveFor(WindowPtr w) {
    std::vector<ReceiveEntry> out;
    if (w == nullptr) return out;
    for (const ReceiveEntry& e : H().receive)
        if (e.window == w) out.push_back(e);
    for (const ReceiveEntry& e : H().receive)
        if (e.window == nullptr) out.push_back(e);
    return out;
}

// The desktop and the menu bar count as no window, so no handlers are found for them.
WindowPtr WindowUnder(Point global) {
    WindowPtr w = nullptr;
    const int16_t part = FindWindow(global, &w);
    return part == inDesk || part == inMenuBar ? nullptr : w;
}

// Compares the procedure alone, not the window or refCon, so one procedure installed separately
// for two windows counts as the same handler.
bool Has(const std::vector<TrackingEntry>& set, DragTrackingHandlerUPP proc) {
    return std::any_of(set.begin(), set.end(), [&](const TrackingEntry& e) { return e.proc == proc; });
}

// Which window the drag is over, and telling its tracking handlers as that changes.
class Focus {
public:
    explicit Focus(DragReference ref) : ref_(ref) {}

    // Going from window A with handlers p and q to window B with only q, p and q get LeaveWindow
    // for A, p gets LeaveHandler, and q gets EnterWindow for B without a new EnterHandler. A null
    // w sends the leave messages alone.
    void MoveTo(WindowPtr w) {
        if (w == window_) return;
        const std::vector<TrackingEntry> next = TrackingFor(w);
        if (window_ != nullptr) {
            for (const TrackingEntry& e : entered_) Send(e, kDragTrackingLeaveWindow, window_);
            // A handler that serves the next window too is not left.
            for (const TrackingEntry& e : entered_)
                if (!Has(next, e.proc)) Send(e, kDragTrackingLeaveHandler, window_);
        }
        // The old set is kept because entered_ is about to be replaced, and the check for
        // EnterHandler still needs it.
        const std::vector<TrackingEntry> previous = entered_;
        window_ = w;
        entered_ = next;
        if (w == nullptr) return;
        for (const TrackingEntry& e : next)
            if (!Has(previous, e.proc)) Send(e, kDragTrackingEnterHandler, w);
        for (const TrackingEntry& e : next) Send(e, kDragTrackingEnterWindow, w);
    }
    void InWindow() {
        if (window_ == nullptr) return;
        for (const TrackingEntry& e : entered_) Send(e, kDragTrackingInWindow, window_);
    }
    WindowPtr Window() const { return window_; }

private:
    void Send(const TrackingEntry& e, DragTrackingMessage message, WindowPtr w) {
        // The handler draws in ports of its own; the current port is given back.
        GrafPtr saved;
        GetPort(&saved);
        // The handler's answer is dropped: an error neither ends the drag nor keeps the other
        // handlers from being told.
        e.proc(message, w, e.refCon, ref_);
        SetPort(saved);
    }

    DragReference ref_;
    WindowPtr window_ = nullptr;
    // The handlers that were told of entering window_. The leave messages go to this set, even if
    // the installed lists have changed since.
    std::vector<TrackingEntry> entered_;
};

// The window under the mouse's receive handlers in turn, until one takes the drop.
bool Receive(DragReference ref, WindowPtr w) {
    for (const ReceiveEntry& e : ReceiveFor(w)) {
        GrafPtr saved;
        GetPort(&saved);
        const OSErr err = e.proc(w, e.refCon, ref);
        SetPort(saved);
        // The first handler to answer noErr ends the search; any other answer passes the drop on
        // to the next.
        if (err == noErr) return true;
    }
    return false;
}

// The outline of a drag, drawn in gray over everything below the menu bar; drawing it
// twice at one place takes it away.
class Outline {
public:
    // Works on its own copy, so moving the outline leaves the caller's region where it was.
    explicit Outline(RgnHandle rgn) : rgn_(NewRgn()) { CopyRgn(rgn, rgn_); }
    // Hiding here also clears the outline when TrackDrag returns early because the drag was
    // disposed of.
    ~Outline() {
        Hide();
        DisposeRgn(rgn_);
    }
    // The flag keeps each drawing paired with one erasing, since a second Show that drew would
    // take the outline away.
    void Show() {
        if (!shown_) Draw();
        shown_ = true;
    }
    void Hide() {
        if (shown_) Draw();
        shown_ = false;
    }
    // Call this only while hidden; otherwise Hide would invert the new place and leave the old
    // drawing on the screen.
    void Offset(int16_t dh, int16_t dv) { OffsetRgn(rgn_, dh, dv); }

private:
    void Draw() {
        GrafPtr saved;
        GetPort(&saved);
        GrafPtr wm;
        GetWMgrPort(&wm);
        SetPort(wm);
        // The Window Manager port is shared, so its clip is saved in a region of our own and put
        // back after drawing.
        RgnHandle clip = NewRgn();
        GetClip(clip);
        SetClip(GetGrayRgn());
        PenNormal();
        PenMode(patXor);
        PenPat(&qd.gray);
        // The region is filled, not framed, so it must itself have the shape of an outline if only
        // an outline is to show.
        PaintRgn(rgn_);
        PenNormal();
        SetClip(clip);
        DisposeRgn(clip);
        SetPort(saved);
    }

    RgnHandle rgn_;
    bool shown_ = false;
};

// Drops that came while busy, in their order.
void DeliverWaitingDrops() {
    Handlers& h = H();
    while (!h.busy && !h.waitingDrops.empty()) {
        // Copied out and popped before delivery, because DeliverHostDrop calls this function again
        // at its end and would otherwise find the same drop still at the front.
        auto [where, text] = h.waitingDrops.front();
        h.waitingDrops.pop_front();
        DeliverHostDrop(where, text);
    }
}

// Holds the busy flag for a scope and clears it on every way out. It does not restore an earlier
// value, so scopes must not nest; TrackDrag, DropHook and DeliverWaitingDrops test the flag first.
class Busy {
public:
    Busy() { H().busy = true; }
    ~Busy() { H().busy = false; }
};

// Host text to Mac text: Mac Roman with CR line ends.
std::string MacText(const std::string& utf8) {
    // CR LF becomes one CR and a lone LF becomes CR, so "a", CR, LF, "b" gives "a", CR, "b".
    // Working by bytes is sound because no byte of a multi-byte UTF-8 character equals CR or LF.
    std::string s;
    for (size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
        s.push_back(utf8[i] == '\n' ? '\r' : utf8[i]);
    }
    return Utf8ToMacRoman(s);
}

// The program's own drop target takes text dropped by other programs.
bool sProgramTakesHostDrops = false;

bool DropHook(const host::HostEvent& e) {
    if (e.kind == host::HostEventKind::kDropText && !sProgramTakesHostDrops) {
        // A Point holds v before h.
        const Point where{e.v, e.h};
        if (H().busy)
            H().waitingDrops.emplace_back(where, MacText(e.text));
        else
            DeliverHostDrop(where, MacText(e.text));
        return true;
    }
    return H().previousHook ? H().previousHook(e) : false;
}

}  // namespace

// A highlight is drawn only in a window's port; a window closed meanwhile took it along.
static bool IsOpenWindowPort(GrafPtr port) {
    // The port is only compared with the windows in the list, never followed, since its window may
    // already be gone.
    for (WindowPeek w = LMGetWindowList(); w != nullptr; w = w->nextWindow)
        if (&w->port == port) return true;
    return false;
}

void RemoveHilite(DragRecord& d) {
    Hilite& h = d.hilite;
    if (h.band == nullptr) return;
    // With the window gone there is nothing to invert, but the band region still belongs to the
    // record and is disposed of.
    if (!IsOpenWindowPort(h.port)) {
        DisposeRgn(h.band);
        h = Hilite{};
        return;
    }
    GrafPtr saved;
    GetPort(&saved);
    SetPort(h.port);
    const Point origin{h.port->portRect.top, h.port->portRect.left};
    // The band is in the local coordinates of the moment it was drawn. If the top was 0 then and
    // is 100 now, local row 10 would land 100 pixels higher; going back to the old origin inverts
    // the same pixels again.
    SetOrigin(h.origin.h, h.origin.v);
    InvertRgn(h.band);
    SetOrigin(origin.h, origin.v);
    SetPort(saved);
    DisposeRgn(h.band);
    // Clearing the record makes a second removal, such as DisposeDrag after HideDragHilite, do
    // nothing.
    h = Hilite{};
}

// Makes a short-lived drag and sends the handlers the same sequence as a tracked one: enter, in
// window, receive, leave. If nobody takes the text, it is discarded.
void DeliverHostDrop(Point where, const std::string& text) {
    DragReference ref;
    if (NewDrag(&ref) != noErr) return;
    {
        // The inner block ends before the waiting drops are delivered, because their loop does not
        // run while the flag is set.
        Busy busy;
        // This reference is used only until the first handler is called, as a handler may dispose
        // of the drag.
        DragRecord& d = *Find(ref);
        AddDragItemFlavor(ref, kHostDropItem, 'TEXT', text.data(), static_cast<Size>(text.size()), 0);
        d.origin = d.mouse = where;
        d.modifiers = d.downModifiers = d.upModifiers = static_cast<int16_t>(GetCurrentKeyModifiers());
        Focus focus(ref);
        focus.MoveTo(WindowUnder(where));
        focus.InWindow();
        Receive(ref, focus.Window());
        focus.MoveTo(nullptr);
        // Disposed of after the leave messages, so that handlers can still query the drag in them.
        // This also removes a highlight they left behind.
        DisposeDrag(ref);
    }
    events::PresentScreen();
    DeliverWaitingDrops();
}

void ListenForHostDrops() {
    static bool listening = false;
    // While the program takes drops itself the hook is not installed and listening stays false, so
    // a later call can still install it.
    if (listening || sProgramTakesHostDrops) return;
    listening = true;
    H().previousHook = events::SetHostEventHook(DropHook);
}

}  // namespace drag

using namespace drag;

// DropHook reads the flag at each event, so a change applies to the next drop. Setting it to false
// does not install the hook; that happens when a handler is next installed, if it has not happened
// before.
void LeaveHostDropsToProgram(bool toProgram) { drag::sProgramTakesHostDrops = toProgram; }

namespace {

constexpr uint8_t kEscapeKey = 0x35;

// The key map has one bit for each key code. Code 0x35 is 53, so its bit is bit 5 of byte 6; the
// mask with 15 keeps the index inside the 16 bytes.
bool EscapeDown() {
    KeyMap keys;
    GetKeys(keys);
    const auto* bytes = reinterpret_cast<const uint8_t*>(keys);
    return (bytes[(kEscapeKey / 8) & 15] >> (kEscapeKey % 8)) & 1;
}

// The right and bottom edges are outside: on a screen running from 0 to 640, h 639 is on it and
// 640 is not.
bool OnScreen(Point p) {
    const Rect& r = qd.screenBits.bounds;
    return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}

}  // namespace

// The structure is copied, but offer and refCon remain the caller's and must last until TrackDrag
// returns. TrackDrag takes its own copy at the start, so hooks set during a drag do not affect it.
OSErr SetDragOutsideHooks(DragReference theDrag, const DragOutsideHooks& hooks) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    d->outside = hooks;
    return noErr;
}

OSErr TrackDrag(DragReference theDrag, const EventRecord* theEvent, RgnHandle theRegion) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    // A handler cannot start a second tracked drag from inside a drag or a drop, since the busy
    // flag does not nest.
    if (theEvent == nullptr || theRegion == nullptr || H().busy) return paramErr;
    bool accepted = false;
    {
        Busy busy;
        const DragOutsideHooks hooks = d->outside;
        // Off the screen, the mouse is over other programs' windows, which a drag that
        // offers them something is taken to.
        host::OutsideDrags* const others = hooks.offer != nullptr ? host::TheOutsideDrags() : nullptr;
        bool outside = false, outsideTakes = false;
        d->origin = d->mouse = theEvent->where;
        d->downModifiers = d->modifiers = static_cast<int16_t>(theEvent->modifiers);
        const WindowPtr source = WindowUnder(theEvent->where);
        d->attributes = kDragInsideSenderApplication | kDragInsideSenderWindow;
        Focus focus(theDrag);
        Outline outline(theRegion);
        focus.MoveTo(source);
        focus.InWindow();
        // Drawn after the handlers have had their first messages, so that their drawing does not
        // cut into the outline.
        outline.Show();
        events::PresentScreen();
        auto follow = [&](Point mouse) {
            const WindowPtr w = WindowUnder(mouse);
            if (w == source) {
                d->attributes |= kDragInsideSenderWindow;
            } else {
                // This bit stays once set, while the inside bit comes and goes: a drag that leaves
                // its window and returns has both.
                d->attributes |= kDragHasLeftSenderWindow;
                d->attributes &= ~DragAttributes{kDragInsideSenderWindow};
            }
            // The outline is off the screen while handlers draw; inverting it over pixels they had
            // changed would leave traces.
            outline.Hide();
            // The step is measured from the last recorded position, so it must come before
            // d->mouse is updated: going from h 100 to 107 moves the outline by 7.
            outline.Offset(static_cast<int16_t>(mouse.h - d->mouse.h), static_cast<int16_t>(mouse.v - d->mouse.v));
            // The last use of d here, since the handlers called next may dispose of the drag.
            d->mouse = mouse;
            focus.MoveTo(w);
            focus.InWindow();
            if (others != nullptr && !OnScreen(mouse)) {
                // Asked again at each move off the screen; the latest answer decides whether a
                // drop there is tried.
                outsideTakes = others->Over(*hooks.offer, mouse.h, mouse.v);
                outside = true;
            } else if (outside) {
                others->Leave();
                outside = false;
            }
        };
        bool cancelled = false;
        for (;;) {
            const Boolean down = WaitMouseUp();
            // Looked up anew on each pass, because handlers called on the previous one may have
            // disposed of the drag.
            d = Find(theDrag);
            if (d == nullptr) {
                if (outside) others->Leave();
                return badDragRefErr;    // a handler disposed of it
            }
            // A query has the final word, even when the button is up. Without one the button alone
            // decides and Escape is not looked at.
            const int16_t verdict = hooks.query != nullptr ? hooks.query(hooks.refCon, EscapeDown(), down)
                                                           : (down ? int16_t{kDragGoesOn} : int16_t{kDragDrops});
            if (verdict == kDragCancelled) cancelled = true;
            if (verdict != kDragGoesOn) break;
            d->modifiers = static_cast<int16_t>(GetCurrentKeyModifiers() & ~btnState);
            const Point mouse = events::MouseGlobal();
            // A resting mouse sends no messages, so handlers cannot count on kDragTrackingInWindow
            // as a steady tick.
            if (mouse.h == d->mouse.h && mouse.v == d->mouse.v) continue;
            follow(mouse);
            outline.Show();
            events::PresentScreen();
        }
        d->upModifiers = d->modifiers = static_cast<int16_t>(GetCurrentKeyModifiers() & ~btnState);
        const Point mouse = events::MouseGlobal();
        // The mouse may have moved since the last pass, so the drag is brought to its final place
        // before a window is chosen for the drop. A cancelled drag stays where it was.
        if (!cancelled && (mouse.h != d->mouse.h || mouse.v != d->mouse.v)) follow(mouse);
        outline.Hide();
        if (cancelled) {
            if (outside) others->Leave();
        } else if (outside) {
            // Off the screen no receive handler is asked, and Drop is called only if the last Over
            // said yes.
            accepted = outsideTakes && others->Drop(*hooks.offer);
        } else {
            accepted = Receive(theDrag, focus.Window());
        }
        // Sent after a drop and after a cancel alike, so handlers can count on the leave messages
        // to clean up.
        focus.MoveTo(nullptr);
        // A handler may have disposed of the drag by now. Otherwise only its highlight goes; the
        // drag itself is left for the caller to dispose of.
        if ((d = Find(theDrag)) != nullptr) RemoveHilite(*d);
    }
    events::PresentScreen();
    DeliverWaitingDrops();
    // A cancelled drag and a refused drop give the same answer.
    return accepted ? OSErr{noErr} : OSErr{userCanceledErr};
}

OSErr InstallTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowPtr theWindow, void* handlerRefCon) {
    if (trackingHandler == nullptr) return paramErr;
    for (const TrackingEntry& e : H().tracking)
        if (e.proc == trackingHandler && e.window == theWindow) return duplicateHandlerErr;
    // The same procedure and window are refused a second time even with a different refCon; to
    // change it, remove the handler first.
    H().tracking.push_back(TrackingEntry{trackingHandler, theWindow, handlerRefCon});
    ListenForHostDrops();
    return noErr;
}

OSErr InstallReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowPtr theWindow, void* handlerRefCon) {
    if (receiveHandler == nullptr) return paramErr;
    for (const ReceiveEntry& e : H().receive)
        if (e.proc == receiveHandler && e.window == theWindow) return duplicateHandlerErr;
    H().receive.push_back(ReceiveEntry{receiveHandler, theWindow, handlerRefCon});
    ListenForHostDrops();
    return noErr;
}

// A drag under way keeps its own copy of the handlers, so one removed during it can still be
// called until the drag leaves the window.
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowPtr theWindow) {
    auto& list = H().tracking;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->proc == trackingHandler && it->window == theWindow) {
            list.erase(it);
            return noErr;
        }
    return handlerNotFoundErr;
}

OSErr RemoveReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowPtr theWindow) {
    auto& list = H().receive;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->proc == receiveHandler && it->window == theWindow) {
            list.erase(it);
            return noErr;
        }
    return handlerNotFoundErr;
}

OSErr ShowDragHilite(DragReference theDrag, RgnHandle hiliteFrame, Boolean inside) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    if (hiliteFrame == nullptr || !IsOpenWindowPort(qd.thePort)) return paramErr;
    // A drag has one highlight at a time; the old band goes before the new one is recorded.
    RemoveHilite(*d);
    RgnHandle band = NewRgn();
    RgnHandle other = NewRgn();
    CopyRgn(hiliteFrame, other);
    // For a frame from 0 to 100 each way, inside shrinks the copy to 2 to 98 and outside grows it
    // to -2 to 102. The difference between copy and frame is the band.
    if (inside) {
        InsetRgn(other, kHiliteWidth, kHiliteWidth);
        DiffRgn(hiliteFrame, other, band);
    } else {
        InsetRgn(other, -kHiliteWidth, -kHiliteWidth);
        DiffRgn(other, hiliteFrame, band);
    }
    DisposeRgn(other);
    InvertRgn(band);
    d->hilite.port = qd.thePort;
    // The record now owns the band, which RemoveHilite disposes of.
    d->hilite.band = band;
    d->hilite.origin = Point{qd.thePort->portRect.top, qd.thePort->portRect.left};
    return noErr;
}

// Answers noErr even when no highlight is shown.
OSErr HideDragHilite(DragReference theDrag) {
    DragRecord* d = Find(theDrag);
    if (d == nullptr) return badDragRefErr;
    RemoveHilite(*d);
    return noErr;
}
