// toolbox/textedit/TEDraw.cpp
// Drawing the text, the selection highlight and the caret, and scrolling.
#include <algorithm>

#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/textedit/TEInternal.h"

namespace te {
namespace {

// Pins a value outside the 16-bit range to its nearest end instead of letting it wrap: 40000
// becomes 32767, not a negative coordinate.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

Rect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Rect r;
    r.left = Clamp16(left);
    r.top = Clamp16(top);
    r.right = Clamp16(right);
    r.bottom = Clamp16(bottom);
    return r;
}

// Inverts a part of the selection (or the caret), within the view.
void Invert(TEPtr te, Rect r, bool caret) {
    Rect shown;
    // A part wholly outside the view draws nothing and does not reach the hooks either.
    if (!SectRect(&r, &te->viewRect, &shown)) return;
    if (caret && te->caretHook)
        te->caretHook(&shown, te);
    else if (!caret && te->highHook)
        te->highHook(&shown, te);
    else
        InvertRect(&shown);
}

// Inverts the selection's highlight (a range) or its caret (an insertion point).
void InvertSelection(TEHandle hTE) {
    TEPtr te = *hTE;
    PortScope scope(te);
    RgnHandle saved = NewRgn();
    GetClip(saved);
    // Drawing is confined to the view while the caller's clip waits in saved, which must be put
    // back and disposed before returning.
    ClipRect(&te->viewRect);
    int32_t la = 0, lb = 0;
    const Point pa = OffsetPoint(te, te->selStart, &la);
    int16_t ha, asc;
    LineMetrics(te, la, &ha, &asc);
    if (te->selStart == te->selEnd) {
        // The column right after the text before it: the system fonts' glyphs can fill their
        // advance to its last column, which an inverted caret one column left would wipe out.
        // At the view's right edge, where that column is not shown, the one before it.
        const int32_t h = pa.h < te->viewRect.right ? pa.h : pa.h - 1;
        Invert(te, MakeRect(h, pa.v, h + 1, pa.v + ha), true);
    } else {
        const Point pb = OffsetPoint(te, te->selEnd, &lb);
        if (la == lb) {
            // On one line the highlight is a single rectangle between the two offsets.
            Invert(te, MakeRect(pa.h, pa.v, pb.h, pa.v + ha), false);
        } else {
            // Over several lines there are up to three parts: the first line out to the right edge
            // of destRect, the full-width lines between, and the last line up to the end offset.
            Invert(te, MakeRect(pa.h, pa.v, te->destRect.right, pa.v + ha), false);
            const int32_t middleTop = pa.v + ha;
            // When the two lines are adjacent, pb.v equals middleTop and there is no middle part.
            if (pb.v > middleTop)
                Invert(te, MakeRect(te->destRect.left, middleTop, te->destRect.right, pb.v), false);
            int16_t hb;
            LineMetrics(te, lb, &hb, &asc);
            Invert(te, MakeRect(te->destRect.left, pb.v, pb.h, pb.v + hb), false);
        }
    }
    SetClip(saved);
    DisposeRgn(saved);
}

}  // namespace

// Recomputes selPoint and selRect from the selection offsets and the current layout, so it has to
// follow a change to destRect. For a range over several lines selRect covers the first line only,
// out to the edge of destRect; for a caret it has no width.
void UpdateSelectionFields(TEPtr te) {
    PortScope scope(te);
    int32_t line = 0;
    const Point p = OffsetPoint(te, te->selStart, &line);
    int16_t h, a;
    LineMetrics(te, line, &h, &a);
    te->selPoint = p;
    int32_t right = p.h;
    if (te->selEnd > te->selStart) {
        int32_t lineEnd = 0;
        const Point q = OffsetPoint(te, te->selEnd, &lineEnd);
        right = lineEnd == line ? q.h : te->destRect.right;
    }
    te->selRect = MakeRect(p.h, p.v, right, p.v + h);
}

// Inverting twice restores the pixels, so hiding is the same inversion as showing. It must
// therefore run before the offsets, the text or the scroll position change, or a different area
// would be inverted.
void HideSelection(TEHandle hTE) {
    TEPtr te = *hTE;
    if (te->selStart == te->selEnd ? !te->caretState : !te->hiliteShown) return;
    InvertSelection(hTE);
    (*hTE)->caretState = 0;
    (*hTE)->hiliteShown = 0;
}

void ShowSelection(TEHandle hTE) {
    TEPtr te = *hTE;
    if (!te->active) return;
    // Already on screen: a second inversion would remove it.
    if (te->selStart == te->selEnd ? te->caretState : te->hiliteShown) return;
    InvertSelection(hTE);
    te = *hTE;
    if (te->selStart == te->selEnd) {
        te->caretState = 1;
        te->caretTime = int32_t(TickCount());
    } else {
        te->hiliteShown = 1;
    }
}

// Erases the area and redraws the lines that meet it; a null rUpdate means the whole view.
void Draw(TEHandle hTE, const Rect* rUpdate) {
    TEPtr te = *hTE;
    Rect area = te->viewRect;
    if (rUpdate && !SectRect(rUpdate, &te->viewRect, &area)) return;
    {
        PortScope scope(te);
        RgnHandle saved = NewRgn();
        GetClip(saved);
        RgnHandle clip = NewRgn();
        RectRgn(clip, &area);
        // Intersecting with the clip found on entry keeps the drawing inside what the caller
        // allowed.
        SectRgn(clip, saved, clip);
        SetClip(clip);
        EraseRect(&area);
        const unsigned char* text = TextBytes(te);
        int32_t top = te->destRect.top;
        // Lines above the area only add their height to top, and the loop ends at the first line
        // that starts below it.
        for (int32_t line = 0; line < te->nLines && top < area.bottom; ++line) {
            int16_t h, asc;
            LineMetrics(te, line, &h, &asc);
            if (top + h > area.top) {
                const int32_t a = te->lineStarts[line];
                int32_t b = te->lineStarts[line + 1];
                // The carriage return belongs to its line but is not drawn.
                if (b > a && text[b - 1] == '\r') --b;
                int32_t x = LineLeft(te, line);
                // Each pass draws one run of equal style, from i up to j; a record without styles
                // has the whole line as one run.
                for (int32_t i = a; i < b;) {
                    const TextStyle s = StyleAt(te, i);
                    int32_t j = i + 1;
                    if (te->styles)
                        while (j < b && SameStyle(te->styles->chars[size_t(j)], s)) ++j;
                    else
                        j = b;
                    UseStyle(s, te->styles != nullptr);
                    MoveTo(Clamp16(x), Clamp16(top + asc));
                    DrawText(text, static_cast<int16_t>(i), static_cast<int16_t>(j - i));
                    // x stays in 32 bits and is clamped only for MoveTo, so the runs of a very
                    // wide line keep adding up correctly.
                    x += Width(te, i, j);
                    i = j;
                }
            }
            top += h;
        }
        SetClip(saved);
        DisposeRgn(clip);
        DisposeRgn(saved);
    }
    te = *hTE;
    te->caretState = 0;
    te->hiliteShown = 0;
    ShowSelection(hTE);
}

}  // namespace te

using namespace te;

void TEUpdate(const Rect* rUpdate, TEHandle hTE) {
    if (hTE) Draw(hTE, rUpdate);
}

// Draws through a temporary record whose view and destination are both the box. The box is erased
// first, so it ends up blank even if the record cannot be made.
void TETextBox(const void* text, int32_t length, const Rect* box, int16_t just) {
    if (!box || !qd.thePort) return;
    EraseRect(box);
    TEHandle hTE = TENew(box, box);
    if (!hTE) return;
    TESetText(text, std::min<int32_t>(length, kTEMaxLength), hTE);
    TESetAlignment(just, hTE);
    TEUpdate(box, hTE);
    TEDispose(hTE);
}

void TEScroll(int16_t dh, int16_t dv, TEHandle hTE) {
    if (!hTE || (dh == 0 && dv == 0)) return;
    TEPtr te = *hTE;
    OffsetRect(&te->destRect, dh, dv);
    // The selection fields derive from destRect and must follow its move before the redraw.
    UpdateSelectionFields(te);
    Draw(hTE, nullptr);
}

// Limits the scroll so that the text is not moved further than its edges meet those of the view.
// In the locals, h is the horizontal amount and w the vertical one.
void TEPinScroll(int16_t dh, int16_t dv, TEHandle hTE) {
    if (!hTE) return;
    TEPtr te = *hTE;
    const int32_t height = te->nLines > 0 ? TEGetHeight(te->nLines, 0, hTE) : 0;
    te = *hTE;
    const Rect& d = te->destRect;
    const Rect& v = te->viewRect;
    int32_t h = dh, w = dv;
    // Downward, the top of the text may come down to the top of the view: with v.top 10 and d.top
    // -30, a request of 100 becomes 40.
    if (w > 0) w = std::min<int32_t>(w, std::max(0, v.top - d.top));
    // Upward, the bottom of the text may rise to the bottom of the view; text that already ends
    // above it gives a limit of 0.
    if (w < 0) w = std::max<int32_t>(w, std::min(0, v.bottom - (d.top + height)));
    if (h > 0) h = std::min<int32_t>(h, std::max(0, v.left - d.left));
    if (h < 0) h = std::max<int32_t>(h, std::min(0, v.right - d.right));
    TEScroll(static_cast<int16_t>(h), static_cast<int16_t>(w), hTE);
}

// Scrolls just far enough to show the line and position of selStart.
void TESelView(TEHandle hTE) {
    if (!hTE || !(*hTE)->autoView) return;
    TEPtr te = *hTE;
    int32_t dh = 0, dv = 0;
    {
        PortScope scope(te);
        int32_t line = 0;
        const Point p = OffsetPoint(te, te->selStart, &line);
        int16_t h, a;
        LineMetrics(te, line, &h, &a);
        const Rect& v = te->viewRect;
        // A view ending at 100 and a line from 120 to 132 give -32.
        if (p.v + h > v.bottom) dv = v.bottom - (p.v + h);
        // Checked second so that the top wins when a line is taller than the view; the left edge
        // wins likewise below.
        if (p.v + dv < v.top) dv = v.top - p.v;
        if (p.h > v.right) dh = v.right - p.h;
        if (p.h + dh < v.left) dh = v.left - p.h;
    }
    // When both amounts are zero TEScroll returns at once, so a visible selection causes no
    // redraw.
    TEScroll(static_cast<int16_t>(dh), static_cast<int16_t>(dv), hTE);
}
