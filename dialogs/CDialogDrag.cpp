// dialogs/CDialogDrag.cpp
#include "dialogs/CDialogDrag.h"

#include <algorithm>
#include <cstring>

#include "devtools/structure/CStructureDoc.h"
#include "dialogs/CKorvanDlgPane.h"
#include "framework/core/CList.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/views/CPanorama.h"
#include "framework/views/PaneSizing.h"
#include "model/blocktypes/VocabTables.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Tracks a mouse drag of the selected items on a dialog canvas with an outline that follows the
// pointer, then applies the change to the panes on release. TrackPaneInEncl chooses between move
// and resize by where the press fell, and runs BeginTracking, KeepTracking for each mouse reading,
// and EndTracking. They share curRect, the outline now on screen, and origRect, where it started;
// the difference becomes dragDelta. Undo negates that delta and applies it, so calling it twice
// restores the dragged state. IDialogDrag must run first, since it builds the selection that the
// rest walks.
DEFINE_CLASS_INFO(CDialogDrag, CMouseTask)

namespace {

constexpr int32_t kOutlinedItems = 99;
constexpr int16_t kXorPen = 10;   // patXor

unsigned char* DitlItem(Handle ditl, int16_t item) {
    // A length of 0 stands for an item that the list lacks and is turned into null, which the
    // callers test.
    int32_t length = 0;
    const unsigned char* at = GetDitl(ditl, item, &length);
    return length == 0 ? nullptr : const_cast<unsigned char*>(at);
}

int16_t Get16(const unsigned char* p) {
    int16_t v;
    // Copied as bytes because the field may lie at an odd address; the value is taken in the
    // machine's own byte order.
    std::memcpy(&v, p, 2);
    return v;
}
void Put16(unsigned char* p, int32_t v) {
    const auto s = static_cast<int16_t>(v);
    std::memcpy(p, &s, 2);
}

Rect Narrow(const LongRect& r) {
    // Clamping keeps a far coordinate on its side: 40000 becomes 32767, where a plain cast would
    // wrap it to a negative number.
    auto n = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); };
    return Rect{n(r.top), n(r.left), n(r.bottom), n(r.right)};
}

}  // namespace

bool GetDitlRect(Handle ditl, int16_t item, Rect* r) {
    const unsigned char* at = DitlItem(ditl, item);
    if (at == nullptr) return false;
    *r = Rect{Get16(at + 4), Get16(at + 6), Get16(at + 8), Get16(at + 10)};
    return true;
}

bool SetDitlRect(Handle ditl, int16_t item, const Rect& r) {
    unsigned char* at = DitlItem(ditl, item);
    if (at == nullptr) return false;
    // The layout must match GetDitlRect: top, left, bottom and right, two bytes each, from offset
    // 4 of the item.
    Put16(at + 4, r.top);
    Put16(at + 6, r.left);
    Put16(at + 8, r.bottom);
    Put16(at + 10, r.right);
    return true;
}

void OffsetDitlRect(Handle ditl, int16_t item, const LongRect& delta) {
    Rect r;
    if (!GetDitlRect(ditl, item, &r)) return;
    // Each edge has its own delta, so one call serves both kinds of drag: {8, 4, 8, 4} moves the
    // item, {0, 0, 8, 4} stretches it from the bottom right corner.
    r.top = static_cast<int16_t>(r.top + delta.top);
    r.left = static_cast<int16_t>(r.left + delta.left);
    r.bottom = static_cast<int16_t>(r.bottom + delta.bottom);
    r.right = static_cast<int16_t>(r.right + delta.right);
    SetDitlRect(ditl, item, r);
}

void CDialogDrag::IDialogDrag(int16_t aNameIndex, CPane* clicked, CList* selected, CStructureDoc* doc) {
    IMouseTask(aNameIndex);
    itsSelection = new CList;
    itsSelection->IList();
    // The task keeps a list of its own, so a later change of the caller's selection does not alter
    // what Undo acts on. A null list leaves selCount at 0, and ApplyDelta then falls back to the
    // clicked pane.
    if (selected != nullptr)
        for (int32_t i = 1; i <= selected->GetNumItems(); ++i) itsSelection->Append(selected->NthItem(i));
    selCount = itsSelection->GetNumItems();
    singleItem = selCount == 1;
    itsPane = clicked;
    itsStructDoc = doc;
    selRgn = nullptr;
    gridSize = Point{kDragGrid, kDragGrid};
    gridOn = true;
    hiddenItem = false;
    if (doc != nullptr && clicked != nullptr) {
        LongRect f = clicked->frame;
        clicked->FrameToEnclR(&f);
        hiddenItem = f.left > kHiddenItemLeft;
    }
}

void CDialogDrag::Dispose() {
    if (selRgn != nullptr) DisposeRgn(selRgn);
    selRgn = nullptr;
    if (itsSelection != nullptr) itsSelection->Dispose();
    itsSelection = nullptr;
    CMouseTask::Dispose();
}

void CDialogDrag::SetGridSize(Point grid) { gridSize = grid; }

CPane* CDialogDrag::GetOneSelected() { return static_cast<CPane*>(itsSelection->FirstItem()); }

LongRect CDialogDrag::VisibleRect(CPane* pane) {
    LongRect f = pane->frame;
    pane->FrameToEnclR(&f);
    // Left and right shift together, so the width is kept. Outside the editor a far position is
    // taken as it stands.
    if (itsStructDoc != nullptr && f.left > kHiddenItemLeft) {
        f.left -= kEditorHiddenShift;
        f.right -= kEditorHiddenShift;
    }
    return f;
}

RgnHandle CDialogDrag::MakeSelectedRgn(Boolean global, Point) {
    RgnHandle outline = NewRgn();
    if (outline == nullptr) Failure(memFullErr, 0);
    RgnHandle one = NewRgn();
    Rect all{};
    for (int32_t i = 1; i <= selCount; ++i) {
        auto* pane = static_cast<CPane*>(itsSelection->NthItem(i));
        Rect r = Narrow(VisibleRect(pane));
        if (global && pane->enclosure != nullptr && member(pane->enclosure, CPane)) {
            const LongRect lr{r.top, r.left, r.bottom, r.right};
            static_cast<CPane*>(pane->enclosure)->FrameToGlobalR(&lr, &r);
        }
        if (i == 1) all = r; else UnionRect(&all, &r, &all);
        // Past 99 items a pane adds to the bounding box but gets no outline of its own. That box
        // is merged in after the loop and covers the whole selection as one rectangle.
        if (i > kOutlinedItems) continue;
        RectRgn(one, &r);
        UnionRgn(outline, one, outline);
    }
    if (selCount > kOutlinedItems) {
        RectRgn(one, &all);
        UnionRgn(outline, one, outline);
    }
    DisposeRgn(one);
    return outline;
}

void CDialogDrag::TrackingHilite(const LongRect& r) {
    PenNormal();
    // In xor mode a second drawing at the same place removes the first, so calls must come in
    // pairs with an unchanged rectangle and region.
    PenMode(kXorPen);
    PenPat(&qd.gray);
    if (!singleItem && selRgn != nullptr) {
        FrameRgn(selRgn);
    } else {
        const Rect q = Narrow(r);
        FrameRect(&q);
    }
    PenNormal();
}

Boolean CDialogDrag::TrackPaneInEncl(Point where) {
    auto* encl = static_cast<CPane*>(itsPane->enclosure);
    const LongRect r = VisibleRect(itsPane);
    LongPt p{where.v, where.h};
    itsPane->FrameToEncl(&p);
    if (hiddenItem) p.h -= kEditorHiddenShift;
    // With the top at 40, a press at 45 is within reach and one at 46 is not. An edge counts for
    // resizing when a neighbouring edge is near too, which makes it a corner; on a tiny item
    // bottom and right win.
    const bool T = static_cast<int16_t>(p.v - r.top) < kCornerReach;
    const bool B = static_cast<int16_t>(r.bottom - p.v) < kCornerReach;
    const bool L = static_cast<int16_t>(p.h - r.left) < kCornerReach;
    const bool R = static_cast<int16_t>(r.right - p.h) < kCornerReach;
    dragEdges = 0;
    if (!hiddenItem) {
        if (B && (L || R)) dragEdges |= kDragBottom;
        else if (T && (L || R)) dragEdges |= kDragTop;
        if (R && (T || B)) dragEdges |= kDragRight;
        else if (L && (T || B)) dragEdges |= kDragLeft;
    }
    if (dragEdges == 0 || selCount > 1) dragEdges = kDragMove;

    encl->Prepare();
    LongPt start = p;
    // BeginTracking creates selRgn, whose bounding box is read just below, so it has to come
    // first.
    BeginTracking(&start);
    const LongRect g{(**selRgn).rgnBBox.top, (**selRgn).rgnBBox.left, (**selRgn).rgnBBox.bottom,
                     (**selRgn).rgnBBox.right};
    const int32_t W = encl->width, H = encl->height;
    // The range in which the mouse keeps the selection inside the enclosure. For a press at 25 on
    // a region from 20 to 50 in a height of 200, the vertical range is 5 to 175.
    pinRect = LongRect{p.v - g.top, p.h - g.left, H - (g.bottom - p.v), W - (g.right - p.h)};
    LongPt current = start, previous = start;
    while (StillDown()) {
        encl->Prepare();
        Point mouse;
        GetMouse(&mouse);
        encl->QDToFrame(mouse, &current);
        KeepTracking(&current, &previous, &start);
        previous = current;
    }
    encl->Prepare();
    EventRecord up{};
    // The release event holds the place where the button went up, which may differ from the last
    // polled position.
    if (OSEventAvail(mUpMask, &up)) {
        Point at = up.where;
        GlobalToLocal(&at);
        encl->QDToFrame(at, &current);
    }
    EndTracking(&current, &previous, &start);
    return current.h != start.h || current.v != start.v;
}

void CDialogDrag::BeginTracking(LongPt*) {
    selRgn = MakeSelectedRgn(false, Point{0, 0});
    origRect = curRect = VisibleRect(itsPane);
    TrackingHilite(curRect);
}

void CDialogDrag::KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt*) {
    gridOn = !KeyIsDown(kVKOption);
    if (gridOn) {
        // Dropping the remainder lets the point advance in whole grid steps: from 100, a mouse at
        // 107 on a grid of 4 gives 104. The caller then keeps the snapped point as the next
        // `prevPt`.
        currPt->h -= (currPt->h - prevPt->h) % gridSize.h;
        currPt->v -= (currPt->v - prevPt->v) % gridSize.v;
    }
    if (currPt->h == prevPt->h && currPt->v == prevPt->v) return;
    // The old outline is erased before scrolling, while its coordinates still match the pixels on
    // screen.
    TrackingHilite(curRect);
    if (itsPane->enclosure != nullptr && member(itsPane->enclosure, CPanorama))
        static_cast<CPanorama*>(itsPane->enclosure)->AutoScroll(*currPt);
    LongRect r = curRect;
    if (dragEdges == kDragMove) {
        PinInRect(&pinRect, currPt);
        const int32_t dh = currPt->h - prevPt->h, dv = currPt->v - prevPt->v;
        r.top += dv;
        r.bottom += dv;
        r.left += dh;
        r.right += dh;
        OffsetRgn(selRgn, static_cast<int16_t>(dh), static_cast<int16_t>(dv));
    } else {
        const int32_t dh = currPt->h - prevPt->h, dv = currPt->v - prevPt->v;
        if (dragEdges & kDragTop) r.top += dv;
        if (dragEdges & kDragBottom) r.bottom += dv;
        if (dragEdges & kDragLeft) r.left += dh;
        if (dragEdges & kDragRight) r.right += dh;
        // The item keeps at least 10 pixels each way; the moving edge steps back.
        while (r.bottom < r.top + kSmallestItem) {
            if (dragEdges & kDragTop) {
                // With the grid on, the edge returns in grid steps: a top of 20 and a dragged
                // bottom of 26 give 30 on a grid of 4, exactly the minimum.
                if (gridOn) r.top -= gridSize.v; else r.top = r.bottom - kSmallestItem;
            } else {
                if (gridOn) r.bottom += gridSize.v; else r.bottom = r.top + kSmallestItem;
            }
        }
        while (r.right < r.left + kSmallestItem) {
            if (dragEdges & kDragLeft) {
                if (gridOn) r.left -= gridSize.h; else r.left = r.right - kSmallestItem;
            } else {
                if (gridOn) r.right += gridSize.h; else r.right = r.left + kSmallestItem;
            }
        }
    }
    TrackingHilite(r);
    curRect = r;
}

void CDialogDrag::EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) {
    // Takes in the release point first; the outline left on screen is then drawn once more to
    // erase it.
    KeepTracking(currPt, prevPt, startPt);
    TrackingHilite(curRect);
    if (currPt->h == startPt->h && currPt->v == startPt->v) return;
    dragDelta = LongRect{curRect.top - origRect.top, curRect.left - origRect.left, curRect.bottom - origRect.bottom,
                         curRect.right - origRect.right};
    // The drag itself changes the panes alone; the item list is touched from Undo, which passes
    // true.
    ApplyDelta(dragDelta, false);
}

void CDialogDrag::ApplyDelta(const LongRect& delta, Boolean toItemList) {
    const Rect d = Narrow(delta);
    auto apply = [&](CPane* pane) {
        AdjustPaneSize(pane, &d, true);
        if (toItemList && itsStructDoc != nullptr && itsStructDoc->ditlCopy != nullptr)
            OffsetDitlRect(itsStructDoc->ditlCopy, pane->dmItem1, delta);
    };
    if (selCount > 1)
        for (int32_t i = 1; i <= selCount; ++i) apply(static_cast<CPane*>(itsSelection->NthItem(i)));
    else
        apply(itsPane);
}

void CDialogDrag::Undo() {
    // The swap keeps curRect at the item's present place, so the next Undo starts from matching
    // values.
    std::swap(origRect, curRect);
    dragDelta = LongRect{-dragDelta.top, -dragDelta.left, -dragDelta.bottom, -dragDelta.right};
    ApplyDelta(dragDelta, true);
    CMouseTask::Undo();
}
