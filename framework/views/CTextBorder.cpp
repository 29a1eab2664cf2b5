// framework/views/CTextBorder.cpp
#include "framework/views/CTextBorder.h"

#include "framework/core/CMouseTask.h"
#include "framework/core/ProgramResources.h"
#include "framework/views/ModelWindowForViews.h"
#include "framework/views/ShellForViews.h"
#include "toolbox/quickdraw/QuickDraw.h"

DEFINE_CLASS_INFO(CTextBorder, CBorder)

namespace {

constexpr int16_t kHandleSize = 6;            // the handle squares, and the margin they live in
constexpr int16_t kMoveTaskName = 18;         // the undo name of a moved or resized text block
// Indices into handles, not positions in a row. DoClick stops at the first square that holds the
// point, so where squares overlap on a tiny block the top-left one wins.
constexpr int16_t kGrabOrder[] = {kHandleTopLeft, kHandleTopRight, kHandleBottomLeft, kHandleBottomRight};

}  // namespace

void CTextBorder::ITextBorder(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                              int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                              Boolean isFramedStyle) {
    IBorder(anEnclosure, aSupervisor, aWidth, aHeight, static_cast<int16_t>(aHEncl - kHandleSize),
            static_cast<int16_t>(aVEncl - kHandleSize), aHSizing, aVSizing);
    thickness = 0;
    space = 0;
    borderShown = false;
    contentPane = nullptr;
    wantsClicks = true;
    framedStyle = isFramedStyle;
}

// Sets the field without resizing the frame; the next SetMyBorder counts this value as the old
// spacing.
void CTextBorder::SetSpace(int16_t aSpace) { space = aSpace; }

void CTextBorder::SetMyBorder(int16_t fontSize, int16_t shown) {
    const int16_t oldThickness = thickness;
    const int16_t oldSpace = space;
    borderShown = shown != 0;
    const int16_t size = TheShellForViews().GetBorderSize(fontSize);
    if (!borderShown) {
        space = thickness = dropShadow = 0;
    } else {
        space = thickness = size;
        dropShadow = framedStyle ? 0 : static_cast<int16_t>(2 * size);
    }
    // Showing a hidden, shadowed border of size 2 gives space 2, thickness 2 and shadow 4, so
    // change is 4. The frame moves 4 up and left and grows by 12: 4 to undo the move, 4 for the
    // border and 4 for the shadow.
    const int16_t change = static_cast<int16_t>((space + thickness) - (oldSpace + oldThickness));
    // The frame grows on every side and the shadow with it: the interior stays.
    Offset(-change, -change, true);
    const Rect delta{0, 0, static_cast<int16_t>(3 * change), static_cast<int16_t>(3 * change)};
    ChangeSize(&delta, true);
    if (contentPane != nullptr) contentPane->FitToEnclosure(true, true);
    Refresh();
}

void CTextBorder::GetInterior(LongRect* theInterior) {
    // The shadow lies on the right and bottom, so those sides lose more: with size 2 and shadow 4,
    // the left inset is 4 + 6 = 10 and the right one 4 + 4 + 6 = 14.
    const int16_t inset = static_cast<int16_t>(thickness + space);
    theInterior->left = frame.left + inset + kHandleSize;
    theInterior->top = frame.top + inset + kHandleSize;
    theInterior->right = frame.right - inset - dropShadow - kHandleSize;
    theInterior->bottom = frame.bottom - inset - dropShadow - kHandleSize;
}

void CTextBorder::AdjustCursor(Point where, RgnHandle) {
    LongPt p;
    WindToFrame(where, &p);
    const Point pt{static_cast<int16_t>(p.v), static_cast<int16_t>(p.h)};
    Boolean onHandle = false;
    // Tests the squares as the last Draw recorded them.
    for (int16_t h : kGrabOrder) onHandle = onHandle || PtInRect(pt, &handles[h]);
    CursHandle cursor;
    {
        UsingProgramResources programFile;
        cursor = GetCursor(onHandle ? kMoveCursorID : kHandCursorID);
    }
    // Falls back to the arrow when the cursor resource cannot be had.
    TheShellForViews().SetCursor(cursor != nullptr ? *cursor : &qd.arrow);
}

void CTextBorder::DoClick(Point hitPt, int16_t, int32_t) {
    int32_t w = 32767, h = 32767;
    CPane* encl = member(enclosure, CPane) ? static_cast<CPane*>(enclosure) : nullptr;
    if (encl != nullptr) encl->GetPixelExtent(&w, &h);
    const LongRect pin{0, 0, h, w};
    // Stands unless a handle is hit below, and is settled before the task is created with this
    // border.
    grabbedHandle = kGrabbedFrame;
    for (int16_t k : kGrabOrder)
        if (PtInRect(hitPt, &handles[k])) {
            grabbedHandle = k;
            break;
        }
    CMouseTask* task = TheModelWindowForViews().NewHandleTask(kMoveTaskName, this);
    LongPt start;
    QDToLongPt(hitPt, &start);
    // The enclosure does the tracking, so the start point must be in its coordinates, as the pin
    // rectangle is.
    FrameToEncl(&start);
    if (encl != nullptr) encl->TrackMouse(task, &start, &pin);
    if (supervisor != nullptr) supervisor->Notify(task);
}

void CTextBorder::Draw(Rect* area) {
    Rect handle{0, 0, kHandleSize, kHandleSize};
    const LongRect kept = frame;
    // Halved and later doubled, so an odd remainder is dropped: a frame 107 wide gives 50, and the
    // right handle spans 100 to 106, one pixel short of the edge.
    const int16_t hHalf = static_cast<int16_t>((kept.right - kept.left - kHandleSize) >> 1);
    const int16_t vHalf = static_cast<int16_t>((kept.bottom - kept.top - kHandleSize) >> 1);
    PenState saved;
    GetPenState(&saved);
    // The frame is shrunk for a while so that CBorder::Draw and the outline stay inside the margin
    // of the handles. It must be restored before the handles are placed.
    InsetLongRect(&frame, kHandleSize, kHandleSize);
    if (!framedStyle) {
        CBorder::Draw(area);
    } else {
        LongRect r = frame;
        const int16_t pen = static_cast<int16_t>(space + thickness);
        r.right -= pen;
        r.bottom -= pen;
        PenSize(pen, pen);
        if (TheShellForViews().ColorQuickdraw()) {
            ForeColor(redColor);
            PenPat(&gCarbonBlack);
        } else {
            ForeColor(blackColor);
            PenPat(&gCarbonGray);
        }
        LFrameRect(&r);
        // The saved pen state does not include the foreground colour, so it is set back by hand.
        ForeColor(blackColor);
    }
    PenNormal();
    PenPat(&gCarbonGray);
    // Without a border, a grey line one pixel outside the shrunken frame still marks the block.
    if (!borderShown) {
        LongRect outline = frame;
        InsetLongRect(&outline, -1, -1);
        LFrameRect(&outline);
    }
    frame = kept;
    LFrameRect(&frame);
    OffsetRect(&handle, static_cast<int16_t>(frame.left), static_cast<int16_t>(frame.top));
    auto paint = [&](int16_t index) {
        PaintRect(&handle);
        // Recorded for DoClick and AdjustCursor, which hit-test these rectangles.
        handles[index] = handle;
    };
    paint(kHandleTopLeft);
    // One square travels clockwise from the top-left, each offset being relative to the previous
    // corner, so these steps cannot be reordered.
    OffsetRect(&handle, static_cast<int16_t>(2 * hHalf), 0);
    paint(kHandleTopRight);
    OffsetRect(&handle, 0, static_cast<int16_t>(2 * vHalf));
    paint(kHandleBottomRight);
    OffsetRect(&handle, static_cast<int16_t>(-2 * hHalf), 0);
    paint(kHandleBottomLeft);
    SetPenState(&saved);
}
