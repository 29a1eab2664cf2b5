// devtools/debugger/CDebugResizeBox.cpp
#include "devtools/debugger/CDebugResizeBox.h"

#include <algorithm>

#include "devtools/debugger/CDebugSourceDoc.h"
#include "devtools/debugger/CStackCrawlPane.h"
#include "devtools/debugger/CVariablesPane.h"
#include "devtools/structure/CScriptPane.h"
#include "framework/controls/CScrollPane.h"
#include "framework/fastedit/CScrptScrollP.h"
#include "framework/views/PaneSizing.h"
#include "framework/windows/CWindow.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

// Lets the user drag the corner of a pane in the debugger window and fits the neighbouring panes
// to the new size. DoClick follows the mouse with a grey outline and changes no pane until the
// button is up. It then hands the total change in width and height to ResizePanes, which moves the
// pane edges and sets new size limits for the window.
DEFINE_CLASS_INFO(CDebugResizeBox, CSizeBox)

namespace {

constexpr int16_t kSideRoom = 60;   // the tracked point stays this far from the pane's left and the window's right

Rect WindowRect(CPane* pane) {
    LongRect f{};
    pane->GetFrame(&f);
    Rect r{};
    pane->FrameToWindR(&f, &r);
    return r;
}

}  // namespace

void CDebugResizeBox::IDebugResizeBox(CView* anEnclosure, CBureaucrat* aSupervisor, CDebugSourceDoc* aDebugger,
                                      CPane* aPane, int16_t aKind, int16_t aMinimumHeight, int16_t aSpaceBelow) {
    ISizeBox(anEnclosure, aSupervisor);
    smallIcon = true;
    itsDebugger = aDebugger;
    itsPane = aPane;
    kind = aKind;
    minimumHeight = aMinimumHeight;
    spaceBelow = aSpaceBelow;
}

// An active box draws at once: the size box's own activation only marks it for redrawing.
void CDebugResizeBox::Activate() {
    if (active) return;
    CSizeBox::Activate();
    if (ReallyVisible()) {
        Prepare();
        Rect r{};
        FrameToQDR(&frame, &r);
        Draw(&r);
    }
}

void CDebugResizeBox::DoClick(Point hitPt, int16_t, int32_t) {
    CWindow* window = itsDebugger != nullptr ? itsDebugger->window : nullptr;
    if (window == nullptr || itsPane == nullptr) return;
    // Everything in window coordinates: the pane's frame g, the outline o, the interior w.
    Prepare();
    const Rect g = WindowRect(itsPane);
    Rect o = g;
    GrafPtr port = window->GetMacPort();
    // The origin and clip are set to the whole window, since the outline is drawn across other
    // panes too.
    MacSetPort(port);
    SetOrigin(0, 0);
    const Rect w = port->portRect;
    ClipRect(&w);
    // The click point is where tracking starts.
    LongPt clicked{};
    QDToFrame(hitPt, &clicked);
    Point last{};
    FrameToWind(&clicked, &last);
    PenNormal();
    PenPat(&qd.gray);
    // In XOR mode drawing the same outline twice restores the pixels, so each move erases the old
    // outline with one call and draws the new one with another.
    PenMode(patXor);
    MacFrameRect(&o);
    // The tracked point stays inside the limits; the outline moves by its changes.
    auto track = [&](Point m) {
        m.h = std::max<int16_t>(m.h, static_cast<int16_t>(g.left + kSideRoom));
        m.v = std::max<int16_t>(m.v, static_cast<int16_t>(g.top + minimumHeight));
        // The right and bottom limits are applied last, so they win if the window is too small for
        // both.
        m.h = std::min<int16_t>(m.h, static_cast<int16_t>(w.right - kSideRoom));
        m.v = std::min<int16_t>(m.v, static_cast<int16_t>(w.bottom - spaceBelow));
        if (m.h == last.h && m.v == last.v) return;
        MacFrameRect(&o);
        // Since last holds the limited point, the outline's total change is that point less the
        // click point. With the pane's left at 10, a click at 200 and a drag to 20, the point
        // stops at 70 and the right edge moves by -130.
        if (kind != kResizeHeight) o.right = static_cast<int16_t>(o.right + m.h - last.h);
        if (kind != kResizeWidth) o.bottom = static_cast<int16_t>(o.bottom + m.v - last.v);
        MacFrameRect(&o);
        last = m;
    };
    while (StillDown()) {
        Point m;
        GetMouse(&m);
        track(m);
    }
    // The release point counts too: the button may come up where no move was seen.
    EventRecord up{};
    // The event is only looked at and stays in the queue. Its point is in screen coordinates,
    // hence the conversion.
    if (OSEventAvail(mUpMask, &up)) {
        Point where = up.where;
        GlobalToLocal(&where);
        track(where);
    }
    MacFrameRect(&o);
    PenNormal();
    // The drawing above changed the port's origin and clip behind the framework's back, so the
    // next Prepare must set them again.
    CView::ForceNextPrepare();
    ResizePanes(static_cast<int16_t>(o.right - g.right), static_cast<int16_t>(o.bottom - g.bottom));
}

// Relies on DoClick having checked the debugger, its window and the pane. A box on a pane other
// than the stack crawl or variables changes that pane alone.
void CDebugResizeBox::ResizePanes(int16_t dw, int16_t dh) {
    CDebugSourceDoc* d = itsDebugger;
    CPane* crawl = d->itsStackCrawl != nullptr ? d->itsStackCrawl->itsScroll : nullptr;
    CPane* variables = d->itsVariables != nullptr ? d->itsVariables->itsScroll : nullptr;
    CPane* code = d->itsCodePane != nullptr ? d->itsCodePane->itsScroll : nullptr;
    const Rect grow{0, 0, dh, dw};
    AdjustPaneSize(itsPane, &grow, true);
    if (itsPane == crawl || itsPane == variables) {
        if (itsPane == crawl && variables != nullptr) {
            // The rectangles hold edge changes in the order top, left, bottom, right. Here the
            // left edge moves by dw and the right one stays, so the variables pane gives up the
            // width that the stack crawl gains.
            const Rect narrower{0, dw, dh, 0};
            AdjustPaneSize(variables, &narrower, true);
        }
        if (itsPane == variables && crawl != nullptr) {
            const Rect taller{0, 0, dh, 0};
            AdjustPaneSize(crawl, &taller, true);
        }
        if (code != nullptr) {
            // Only the top edge moves, so the code pane yields the height that the upper panes
            // gain.
            const Rect lower{dh, 0, 0, 0};
            AdjustPaneSize(code, &lower, true);
        }
    }
    // The window may not shrink past the panes' least sizes.
    CWindow* window = d->window;
    const Rect interior = window->GetMacPort()->portRect;
    Rect limits = window->sizeRect;
    if (crawl != nullptr && code != nullptr) {
        const int16_t b = std::min(WindowRect(crawl).bottom, WindowRect(code).bottom);
        // The top and left of the size rectangle are the least height and width, capped at the
        // greatest ones. With an interior 400 high and b at 150, the least height is 400 - 120 =
        // 280.
        limits.top = std::min<int16_t>(static_cast<int16_t>(interior.bottom - (b - 30)), limits.bottom);
        limits.left = std::min<int16_t>(static_cast<int16_t>(interior.right - (WindowRect(code).right - 60)), limits.right);
        window->SetSizeRect(&limits);
    }
    // InvalRect works on the current port, so the window's port is set first.
    window->Prepare();
    InvalRect(&interior);
    CView::ForceNextPrepare();
}
