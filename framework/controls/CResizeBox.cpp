// framework/controls/CResizeBox.cpp
#include "framework/controls/CResizeBox.h"

#include <algorithm>

#include "framework/controls/CScrollPane.h"
#include "framework/views/PaneSizing.h"
#include "framework/views/ShellForViews.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Lets the user drag the right and bottom edges of one scroll pane and fits its neighbours to the
// result. DoClick gathers the frames in global coordinates, TrackOutline follows the mouse, and
// the change in the two edges, dh and dv, drives AdjustPaneSize and LayOutOthers. SetLeastSize
// comes after both because it reads the panes' new frames. The document and the pane are borrowed
// and must outlive the box.
DEFINE_CLASS_INFO(CResizeBox, CSizeBox)

namespace {

constexpr int16_t kLeastWidthGap = 60;    // pixels kept right of the pane's left edge and left of the window's right
constexpr int16_t kLeastHeightGap = 30;   // pixels of the lowest left pane kept above the window's bottom
constexpr int16_t kWatchCursorID = 4;

Rect GlobalFrame(CPane* pane) {
    LongRect f{};
    pane->GetFrame(&f);
    Rect g{};
    pane->FrameToGlobalR(&f, &g);
    return g;
}

Rect WindowFrame(CPane* pane) {
    LongRect f{};
    pane->GetFrame(&f);
    Rect r{};
    pane->FrameToWindR(&f, &r);
    return r;
}

// Moves a pane's edges and redraws the panorama it holds.
void MoveEdges(CScrollPane* pane, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    // The message pane is optional, so callers may pass null without testing.
    if (pane == nullptr) return;
    // Not a rectangle but the distance each edge moves: {40, 0, 20, 0} moves the top down 40 and
    // the bottom down 20, making the pane 20 shorter.
    const Rect delta{top, left, bottom, right};
    AdjustPaneSize(pane, &delta, true);
    if (pane->panorama != nullptr) pane->panorama->Refresh();
}

}  // namespace

void CResizeBox::IResizeBox(CView* anEnclosure, CBureaucrat* aSupervisor, StructureLayout* aStructureDoc,
                            CScrollPane* aResizedPane, int16_t aResizeMode, int16_t aMinHeight, int16_t aBottomGap) {
    ISizeBox(anEnclosure, aSupervisor);
    smallIcon = true;
    structureDoc = aStructureDoc;
    resizedPane = aResizedPane;
    resizeMode = aResizeMode;
    minHeight = aMinHeight;
    bottomGap = aBottomGap;
}

void CResizeBox::Activate() {
    if (active) return;
    // Set before the visibility test, so a hidden box is still marked active, and before DrawAll,
    // so drawing finds the new state.
    active = true;
    if (!ReallyVisible()) return;
    Rect r{};
    ApertureInPreparedWindow(&r);
    DrawAll(&r);
}

Rect CResizeBox::TrackOutline(Point startGlobal, const Rect& g, const Rect& wg) {
    Rect o = g;
    Point previous = startGlobal;
    // The outline and mouse are compared with g and wg, so drawing and GetMouse must work in
    // global coordinates here.
    gDesktop->Prepare();
    PenPat(&gCarbonGray);
    PenMode(patXor);
    FrameRect(&o);
    while (StillDown()) {
        Point p{};
        GetMouse(&p);
        // With g.left 10 and wg.right 500, p.h stays within 70 to 440. If the limits cross in a
        // narrow window, the right-hand one wins because min is applied last.
        p.h = std::min<int16_t>(std::max<int16_t>(p.h, static_cast<int16_t>(g.left + kLeastWidthGap)),
                                static_cast<int16_t>(wg.right - kLeastWidthGap));
        p.v = std::min<int16_t>(std::max<int16_t>(p.v, static_cast<int16_t>(g.top + minHeight)),
                                static_cast<int16_t>(wg.bottom - bottomGap));
        if (p.h == previous.h && p.v == previous.v) continue;
        FrameRect(&o);   // the second frame erases the first
        // Moves by steps, so the grab offset is kept: an edge at 200 grabbed at 195 stands at 220
        // when the mouse reaches 215.
        if (resizeMode != kResizeHeight) o.right = static_cast<int16_t>(o.right + p.h - previous.h);
        if (resizeMode != kResizeWidth) o.bottom = static_cast<int16_t>(o.bottom + p.v - previous.v);
        FrameRect(&o);
        previous = p;
    }
    if (CursHandle watch = MacGetCursor(kWatchCursorID)) TheShellForViews().SetCursor(*watch);
    // One more XOR frame removes the last outline from the screen; it must come before PenNormal
    // ends the XOR mode.
    FrameRect(&o);
    PenNormal();
    CView::ForceNextPrepare();
    Prepare();
    return o;
}

void CResizeBox::DoClick(Point hitPt, int16_t, int32_t) {
    CWindow* window = structureDoc->LayoutWindow();
    const Rect g = GlobalFrame(resizedPane);
    LongRect w{};
    window->GetInterior(&w);
    Rect wg{};
    window->FrameToGlobalR(&w, &wg);
    window->Prepare();
    Point start = hitPt;
    LocalToGlobal(&start);

    const Rect o = TrackOutline(start, g, wg);
    // A click without a drag gives 0 for both, and the layout still runs with no edge moving.
    const int16_t dh = static_cast<int16_t>(o.right - g.right);
    const int16_t dv = static_cast<int16_t>(o.bottom - g.bottom);
    const Rect delta{0, 0, dv, dh};
    AdjustPaneSize(resizedPane, &delta, true);
    LayOutOthers(dh, dv, wg);
    SetLeastSize(w);
    window->Prepare();
    // InvalRect takes the current port's coordinates, hence the Prepare before it.
    InvalRect(&window->GetMacPort()->portRect);
}

void CResizeBox::LayOutOthers(int16_t dh, int16_t dv, const Rect& wg) {
    StructureLayout& doc = *structureDoc;
    CScrollPane* icon = doc.IconScroll();
    CScrollPane* connectors = doc.ConnectorScroll();
    CScrollPane* messages = doc.MessageScroll();
    CScrollPane* help = doc.HelpScroll();
    CScrollPane* code = doc.CodeScroll();
    if (resizedPane == icon) {
        // The connector pane gives up height in proportion to the space below it.
        const Rect c = GlobalFrame(connectors);
        const int32_t room = wg.bottom - c.top;
        // With wg.bottom 400, connectors from 200 to 300 and dv 40, t is 100 * 40 / 200 = 20: the
        // connectors' top moves 40, their bottom and the messages' top 20. The frame must be read
        // before MoveEdges changes it.
        const int16_t t = room != 0 ? static_cast<int16_t>((wg.bottom - c.bottom) * dv / room) : 0;
        if (icon->panorama != nullptr) icon->panorama->Refresh();
        MoveEdges(connectors, dv, 0, t, dh);
        MoveEdges(messages, t, 0, 0, dh);
        // Only the left edge of the right column moves, so it narrows by what the left column
        // gains.
        MoveEdges(help, 0, dh, 0, 0);
        MoveEdges(code, 0, dh, 0, 0);
    } else if (resizedPane == connectors) {
        MoveEdges(icon, 0, 0, 0, dh);
        // The messages give up at the top what the connectors gained, and their bottom stays.
        MoveEdges(messages, dv, 0, 0, dh);
        MoveEdges(help, 0, dh, 0, 0);
        MoveEdges(code, 0, dh, 0, 0);
    } else if (resizedPane == messages && messages != nullptr) {
        MoveEdges(icon, 0, 0, 0, dh);
        MoveEdges(connectors, 0, 0, 0, dh);
        MoveEdges(help, 0, dh, 0, 0);
        MoveEdges(code, 0, dh, 0, 0);
    } else if (resizedPane == help) {
        // Help and code share a column, so the code's top follows the help's bottom; dh is not
        // passed on to other panes.
        MoveEdges(code, dv, 0, 0, 0);
    }
}

void CResizeBox::SetLeastSize(const LongRect& interior) {
    CWindow* window = structureDoc->LayoutWindow();
    CScrollPane* lowestLeft = structureDoc->MessageScroll();
    if (lowestLeft == nullptr) lowestLeft = structureDoc->ConnectorScroll();
    const Rect left = WindowFrame(lowestLeft);
    const Rect code = WindowFrame(structureDoc->CodeScroll());
    Rect r = window->sizeRect;
    // With the interior ending at 400, the left column at 380 and the code at 390, the least
    // height is 400 - (380 - 30) = 50.
    const int32_t leastHeight = interior.bottom - (std::min(left.bottom, code.bottom) - kLeastHeightGap);
    const int32_t leastWidth = interior.right - (code.right - kLeastWidthGap);
    // The size rectangle keeps the least height and width in top and left and the greatest in
    // bottom and right; the least is capped so it cannot pass the greatest.
    r.top = static_cast<int16_t>(std::min<int32_t>(leastHeight, r.bottom));
    r.left = static_cast<int16_t>(std::min<int32_t>(leastWidth, r.right));
    window->SetSizeRect(&r);
}
