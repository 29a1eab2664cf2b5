// dialogs/CloneDragFeedback.cpp
#include "dialogs/CloneDragFeedback.h"

#include "framework/core/CBureaucrat.h"
#include "framework/views/CView.h"
#include "framework/windows/CWindow.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CHStructureDoc.h"
#include "modelwindow/CWorkShtDoc.h"
#include "toolbox/events/EventSources.h"
#include "toolbox/events/Events.h"
#include "toolbox/windows/Windows.h"

namespace {

// Draws two kinds of mouse feedback: a frame on the block under the mouse, in whichever worksheet
// window lies there, and an outline that flashes back to its starting place. sFramed carries the
// framed worksheet from one call to the next, so the frame can be taken off when the mouse reaches
// another window or EndBlockFraming runs. The flash does not use that state.
CWorkSht* sFramed = nullptr;

constexpr int kFlashSteps = 4;
constexpr uint32_t kFlashTicks = 2;

// The worksheet shown by the window at `where`, if it is a model window or a
// hierarchical block's window.
CWorkSht* WorkShtAt(Point where) {
    WindowPtr found = nullptr;
    if (FindWindow(where, &found) == inDesk || found == nullptr) return nullptr;
    CWindow* window = CWindow::FromMacWindow(found);
    CBureaucrat* owner = window != nullptr ? window->GetSupervisor() : nullptr;
    if (member(owner, CHStructureDoc)) return static_cast<CHStructureDoc*>(owner)->itsInnerWorkSht;
    if (member(owner, CWorkShtDoc)) return static_cast<CWorkShtDoc*>(owner)->worksheet;
    return nullptr;
}

}  // namespace

void FrameBlockUnderMouse() {
    GrafPtr saved;
    GetPort(&saved);
    const Point mouse = events::MouseGlobal();
    CWorkSht* over = WorkShtAt(mouse);
    // Must come before sFramed is overwritten, which would lose the worksheet still showing a
    // frame.
    if (sFramed != nullptr && sFramed != over) sFramed->FrameBlock(nullptr);
    sFramed = over;
    if (over != nullptr) {
        const LongPt at{mouse.v, mouse.h};
        over->FrameBlock(&at);
    }
    MacSetPort(saved);
    CView::ForceNextPrepare();   // the framing prepared the worksheet's pane
}

void EndBlockFraming() {
    if (sFramed == nullptr) return;
    GrafPtr saved;
    GetPort(&saved);
    sFramed->FrameBlock(nullptr);
    sFramed = nullptr;
    MacSetPort(saved);
    CView::ForceNextPrepare();
}

CWorkSht* FramingWorkSht() { return sFramed; }

void FlashBack(RgnHandle outline, int16_t dh, int16_t dv) {
    if (outline == nullptr || (dh == 0 && dv == 0)) return;
    GrafPtr saved;
    GetPort(&saved);
    GrafPtr screen;
    GetWMgrPort(&screen);
    MacSetPort(screen);
    SetClip(GetGrayRgn());
    RgnHandle shown = NewRgn();
    // Works on a copy, so the caller's outline keeps its place.
    CopyRgn(outline, shown);
    OffsetRgn(shown, dh, dv);
    // In XOR mode a second identical FrameRgn restores the pixels, so each step draws, waits and
    // draws again before moving.
    PenMode(patXor);
    PenPat(&qd.gray);
    int16_t atH = dh, atV = dv;
    for (int step = 1; step <= kFlashSteps; ++step) {
        // Multiplying before dividing makes the last step land exactly on 0: dh = 10 gives 8, 5,
        // 3, 0.
        const auto h = static_cast<int16_t>(dh - dh * step / kFlashSteps);
        const auto v = static_cast<int16_t>(dv - dv * step / kFlashSteps);
        // OffsetRgn moves relatively, so atH and atV hold the offset already applied.
        OffsetRgn(shown, static_cast<int16_t>(h - atH), static_cast<int16_t>(v - atV));
        atH = h;
        atV = v;
        FrameRgn(shown);
        events::PresentScreen();
        uint32_t ticks = 0;
        Delay(kFlashTicks, &ticks);
        FrameRgn(shown);
    }
    events::PresentScreen();
    PenNormal();
    ClipRect(&qd.screenBits.bounds);
    DisposeRgn(shown);
    MacSetPort(saved);
}
