// modelwindow/CDragger.cpp
#include "modelwindow/CDragger.h"

#include <algorithm>

#include "framework/views/CPanorama.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Tracks a mouse drag in a pane and shows it as a gray outline, either a band stretched from the
// starting point or a given rectangle that moves with the mouse. The outline is drawn by inverting
// pixels, so drawing it again in the same place removes it; each step draws the new one and then
// removes the old. The initialiser picks the mode, and the final rectangle is left in bandRect.
DEFINE_CLASS_INFO(CDragger, CMouseTask)

namespace {

Point ToPoint(const LongPt& p) { return Point{static_cast<int16_t>(p.v), static_cast<int16_t>(p.h)}; }

// Keeps the extent within what QuickDraw's 16-bit coordinates can hold: 40000 becomes 32767.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32767, 32767)); }

// Inverts the one-pixel outline of `r` in gray, clipped to `clip` when given.
void XorOutline(const Rect& r, RgnHandle clip) {
    PenState saved;
    GetPenState(&saved);
    RgnHandle outline = NewRgn(), inner = NewRgn();
    RectRgn(outline, &r);
    Rect in = r;
    InsetRect(&in, 1, 1);
    RectRgn(inner, &in);
    // Taking the inset rectangle away leaves a ring one pixel wide; a 10 by 10 rectangle loses its
    // inner 8 by 8.
    DiffRgn(outline, inner, outline);
    if (clip != nullptr) SectRgn(outline, clip, outline);
    PenMode(patXor);
    PenPat(&qd.gray);
    PaintRgn(outline);
    DisposeRgn(outline);
    DisposeRgn(inner);
    SetPenState(&saved);
}

}  // namespace

Rect SpannedRect(Point a, Point b) {
    // Sorting the coordinates gives a valid rectangle whichever way the mouse was dragged.
    return Rect{std::min(a.v, b.v), std::min(a.h, b.h), std::max(a.v, b.v), std::max(a.h, b.h)};
}

void CDragger::IDragger(int16_t aNameIndex, CPanorama* aPane, LongRect* pin, const Rect* fixed) {
    IMouseTask(aNameIndex);
    pane = aPane;
    startPt = endPt = Point{0, 0};
    bandRect = Rect{0, 0, 0, 0};
    fixedSize = fixed != nullptr;
    if (fixed != nullptr) bandRect = *fixed;
    int32_t w, h;
    pane->GetPixelExtent(&w, &h);
    *pin = LongRect{0, 0, Clamp16(h), Clamp16(w)};
}

void CDragger::BeginTracking(LongPt* start) {
    startPt = ToPoint(*start);
    if (!fixedSize) bandRect = Rect{startPt.v, startPt.h, startPt.v, startPt.h};
}

void CDragger::KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt*) {
    pane->Prepare();
    RgnHandle visible = NewRgn();
    // The visible region is copied before scrolling because the old outline was drawn under it;
    // the erase below is clipped to it.
    CopyRgn(qd.thePort->visRgn, visible);
    const Boolean scrolled = pane->AutoScroll(*currPt);
    if (!scrolled && currPt->h == prevPt->h && currPt->v == prevPt->v) {
        DisposeRgn(visible);
        return;
    }
    pane->Prepare();
    const LongRect& f = pane->frame;
    // The pinned point is written back through the pointer, so the caller sees it too.
    currPt->h = std::clamp(currPt->h, f.left, f.right);
    currPt->v = std::clamp(currPt->v, f.top, f.bottom);
    Rect fresh, old;
    if (!fixedSize) {
        fresh = SpannedRect(startPt, ToPoint(*currPt));
        old = SpannedRect(startPt, ToPoint(*prevPt));
    } else {
        old = bandRect;
        fresh = old;
        // A move from (v 10, h 10) to (v 14, h 13) shifts the rectangle 3 right and 4 down.
        OffsetRect(&fresh, static_cast<int16_t>(currPt->h - prevPt->h), static_cast<int16_t>(currPt->v - prevPt->v));
        bandRect = fresh;
    }
    XorOutline(fresh, nullptr);
    XorOutline(old, visible);
    DisposeRgn(visible);
}

void CDragger::EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* start) {
    // Taken before KeepTracking pins the point, so endPt may lie outside the pane's frame while
    // bandRect uses the pinned one.
    endPt = ToPoint(*currPt);
    KeepTracking(currPt, prevPt, start);
    const Rect final = fixedSize ? bandRect : SpannedRect(startPt, ToPoint(*currPt));
    pane->Prepare();
    // Inverts the last outline once more, which clears it from the screen.
    XorOutline(final, nullptr);
    bandRect = final;
}
