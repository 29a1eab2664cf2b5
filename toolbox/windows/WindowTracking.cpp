// toolbox/windows/WindowTracking.cpp
// Where a click falls, and following the mouse while its button is held: dragging
// outlines, growing, and the close and zoom boxes.
#include "toolbox/events/EventSources.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/WindowFrames.h"
#include "toolbox/windows/WindowState.h"

using namespace windows;

namespace {

// Finds the window and part under a click, and runs the loops that last until the button comes up.
// Each loop works under a Feedback, which makes the Window Manager's port current and gives the
// earlier port back at the end. Outlines are drawn in XOR, so each must be drawn a second time,
// unchanged, before it moves or is dropped. The mouse is read once more after the loop, and that
// reading decides the result. DragWindow moves the window itself, while GrowWindow and the box
// trackers only report.
int16_t Pin(int16_t value, int16_t low, int16_t high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

// Draws in the window manager's port over everything below the menu bar.
class Feedback {
public:
    Feedback() {
        GetPort(&saved_);
        Resume();
    }
    // Takes the port again after a callback without touching saved_, so the caller's port is still
    // the one restored.
    void Resume() {
        SetPort(&State().wmgrPort);
        SetClip(State().grayRgn);
        PenNormal();
    }
    ~Feedback() {
        PenNormal();
        // ClipRect acts on the current port, so the clip has to be widened before SetPort switches
        // away.
        ClipRect(&qd.screenBits.bounds);
        SetPort(saved_);
        events::PresentScreen();
    }
    // Works as a toggle: a second call with the same region restores the pixels, provided nothing
    // was drawn over them in between.
    void Outline(RgnHandle rgn) {
        PenMode(patXor);
        PenPat(&qd.gray);
        FrameRgn(rgn);
        PenNormal();
    }

private:
    GrafPtr saved_ = nullptr;
};

// Follows a box of the frame until the button comes up; answers whether it came up inside.
Boolean TrackFrameBox(WindowPeek w, const Rect& box, void (*draw)(WindowPeek, bool)) {
    Feedback feedback;
    // The press is taken to have begun in the box; if it did not, the first pass of the loop draws
    // the box released.
    bool inside = true;
    draw(w, true);
    while (WaitMouseUp()) {
        const bool now = PtInRect(events::MouseGlobal(), &box);
        if (now != inside) {
            inside = now;
            draw(w, inside);
        }
    }
    // The mouse may have moved since the last pass. An empty box holds no point, so a window
    // without this part yields false.
    inside = PtInRect(events::MouseGlobal(), &box);
    draw(w, false);
    return inside;
}

}  // namespace

int16_t FindWindow(Point thePoint, WindowPtr* theWindow) {
    if (theWindow) *theWindow = nullptr;
    // Tested before the windows, so the menu bar wins over a window that reaches under it.
    if (thePoint.v >= qd.screenBits.bounds.top && thePoint.v < qd.screenBits.bounds.top + GetMBarHeight() &&
        PtInRect(thePoint, &qd.screenBits.bounds))
        return inMenuBar;
    for (WindowPeek w : Windows()) {
        if (!w->visible) continue;
        const int16_t part = HitWindow(w, thePoint);
        // Here inDesk only means that this window is not under the point, so the search goes on to
        // the one behind.
        if (part == inDesk) continue;
        if (theWindow) *theWindow = reinterpret_cast<WindowPtr>(w);
        return w->windowKind < 0 ? static_cast<int16_t>(inSysWindow) : part;
    }
    return inDesk;
}

int16_t MacFindWindow(Point thePoint, WindowPtr* theWindow) { return FindWindow(thePoint, theWindow); }

int32_t DragGrayRgn(RgnHandle theRgn, Point startPt, const Rect* limitRect, const Rect* slopRect, int16_t axis,
                    DragGrayRgnProcPtr actionProc) {
    // limitRect pins the point the outline follows, not the outline itself; slopRect decides
    // whether the outline shows and whether the release counts. A null rectangle or region gives
    // 0, the same answer as no movement.
    if (theRgn == nullptr || limitRect == nullptr || slopRect == nullptr) return 0;
    Feedback feedback;
    RgnHandle outline = NewRgn();
    // DragWindow passes the window's own strucRgn, so the shifting must be done on a copy.
    CopyRgn(theRgn, outline);
    Point shown = startPt;
    bool drawn = true;
    feedback.Outline(outline);
    auto target = [&](Point mouse) {
        // A rectangle's right and bottom edges lie outside it: limits from 0 to 640 pin h to 0
        // through 639.
        Point p{Pin(mouse.v, limitRect->top, static_cast<int16_t>(limitRect->bottom - 1)),
                Pin(mouse.h, limitRect->left, static_cast<int16_t>(limitRect->right - 1))};
        if (axis == hAxisOnly) p.v = startPt.v;
        if (axis == vAxisOnly) p.h = startPt.h;
        return p;
    };
    while (WaitMouseUp()) {
        const Point mouse = events::MouseGlobal();
        const bool inSlop = PtInRect(mouse, slopRect);
        const Point p = target(mouse);
        if (!EqualPt(p, shown) || inSlop != drawn) {
            // Erases with the old flag at the old place before shifting. The region is shifted
            // even while hidden, so it reappears where the mouse returns.
            if (drawn) feedback.Outline(outline);
            OffsetRgn(outline, static_cast<int16_t>(p.h - shown.h), static_cast<int16_t>(p.v - shown.v));
            shown = p;
            drawn = inSlop;
            if (drawn) feedback.Outline(outline);
        }
        if (actionProc) {
            actionProc();
            feedback.Resume();   // the procedure may have drawn elsewhere
        }
    }
    if (drawn) feedback.Outline(outline);
    DisposeRgn(outline);
    const Point mouse = events::MouseGlobal();
    if (!PtInRect(mouse, slopRect)) return kDragOutside;
    const Point p = target(mouse);
    const int16_t dh = static_cast<int16_t>(p.h - startPt.h), dv = static_cast<int16_t>(p.v - startPt.v);
    // Packs dv above dh. The uint16_t cast stops a negative dh from spreading into the upper half:
    // dv = 5 and dh = -3 give 0x0005FFFD, which DragWindow splits back with int16_t casts.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(dv)) << 16 | static_cast<uint16_t>(dh));
}

void DragWindow(WindowPtr theWindow, Point startPt, const Rect* boundsRect) {
    if (!IsWindow(theWindow)) return;
    WindowPeek w = Peek(theWindow);
    // Read before the drag, so the key counts as it was at the press, not at the release.
    const bool command = (GetCurrentKeyModifiers() & cmdKey) != 0;
    const Rect bounds = boundsRect ? *boundsRect : (*State().grayRgn)->rgnBBox;
    const int32_t offset = DragGrayRgn(w->strucRgn, startPt, &bounds, &bounds, noConstraint, nullptr);
    if (offset != kDragOutside && offset != 0) {
        const Rect content = GlobalContent(w);
        const int16_t dh = static_cast<int16_t>(offset & 0xFFFF), dv = static_cast<int16_t>(offset >> 16);
        MoveWindow(theWindow, static_cast<int16_t>(content.left + dh), static_cast<int16_t>(content.top + dv), false);
    }
    // With the command key the window moves without coming to the front.
    if (!command) SelectWindow(theWindow);
}

int32_t GrowWindow(WindowPtr theWindow, Point startPt, const Rect* sizeRect) {
    if (!IsWindow(theWindow)) return 0;
    WindowPeek w = Peek(theWindow);
    const FrameParts parts = PartsOf(w);
    const int16_t width = parts.content.right - parts.content.left;
    const int16_t height = parts.content.bottom - parts.content.top;
    // The rectangle holds sizes, not a place: top and bottom are the least and greatest height,
    // left and right the widths, both ends allowed.
    const Rect limits = sizeRect ? *sizeRect : Rect{1, 1, 32767, 32767};
    Feedback feedback;
    auto sizeFor = [&](Point mouse) {
        // For a width of 200 with the mouse 50 pixels right of the start, 250 is asked for; a
        // limits.right of 240 makes it 240.
        return Point{Pin(static_cast<int16_t>(height + mouse.v - startPt.v), limits.top, limits.bottom),
                     Pin(static_cast<int16_t>(width + mouse.h - startPt.h), limits.left, limits.right)};
    };
    // The outline: the frame and the content's edges at the size being chosen.
    RgnHandle outline = NewRgn();
    auto makeOutline = [&](Point size) {
        Rect frame = parts.frame;
        Rect content = parts.content;
        content.right = static_cast<int16_t>(content.left + size.h);
        content.bottom = static_cast<int16_t>(content.top + size.v);
        frame.right = static_cast<int16_t>(content.right + (parts.frame.right - parts.content.right));
        frame.bottom = static_cast<int16_t>(content.bottom + (parts.frame.bottom - parts.content.bottom));
        RectRgn(outline, &frame);
        RgnHandle inner = NewRgn();
        InsetRect(&content, -1, -1);
        RectRgn(inner, &content);
        // The widened content lies within the frame, so XOR cuts it out. Adding the content back
        // leaves a one-pixel gap, and FrameRgn then traces the title bar and the content as
        // separate shapes.
        XorRgn(outline, inner, outline);
        InsetRect(&content, 1, 1);
        RgnHandle line = NewRgn();
        RectRgn(line, &content);
        UnionRgn(outline, line, outline);
        DisposeRgn(line);
        DisposeRgn(inner);
    };
    Point size{height, width};
    makeOutline(size);
    feedback.Outline(outline);
    while (WaitMouseUp()) {
        const Point now = sizeFor(events::MouseGlobal());
        if (!EqualPt(now, size)) {
            feedback.Outline(outline);
            size = now;
            makeOutline(size);
            feedback.Outline(outline);
        }
    }
    feedback.Outline(outline);
    DisposeRgn(outline);
    size = sizeFor(events::MouseGlobal());
    // Compared after pinning, so a window already beyond the limits yields a new size even if the
    // mouse never moved.
    if (size.h == width && size.v == height) return 0;
    // The height goes in the upper half: height 200 and width 300 give 0x00C8012C.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(size.v)) << 16 | static_cast<uint16_t>(size.h));
}

Boolean TrackGoAway(WindowPtr theWindow, Point) {
    if (!IsWindow(theWindow)) return false;
    const FrameParts parts = PartsOf(Peek(theWindow));
    return TrackFrameBox(Peek(theWindow), parts.goAway, DrawGoAwayBox);
}

Boolean TrackBox(WindowPtr theWindow, Point, int16_t) {
    if (!IsWindow(theWindow)) return false;
    const FrameParts parts = PartsOf(Peek(theWindow));
    // The part code is not used: zooming in and zooming out share one box.
    return TrackFrameBox(Peek(theWindow), parts.zoom, DrawZoomBox);
}
