// framework/controls/CScrollPane.cpp
#include "framework/controls/CScrollPane.h"

#include <algorithm>

#include "framework/controls/ShellForControls.h"
#include "framework/views/CSizeBox.h"
#include "framework/views/ViewTemplate.h"
#include "toolbox/events/Events.h"

// Turns bar clicks, thumb drags and size changes into scrolls of the installed panorama, and
// writes the resulting position back into the bars. AdjustScrollMax caches the content size, span
// and units, and has to run before Calibrate, which divides the position by those units. Bar
// callbacks enter through the two free functions at the end, which reach the pane as the bar's
// supervisor. Positions are not cached but asked of the panorama each time.
DEFINE_CLASS_INFO(CScrollPane, CPane)

namespace {

constexpr int16_t kCorner = 15;
constexpr int32_t kMaxBarValue = 32767;
constexpr uint32_t kPagePause = 10;   // ticks per page repeat, so a held page part does not race
constexpr int16_t kThumbPart = 129;

}  // namespace

void CScrollPane::IScrollPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                              int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                              Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox) {
    IPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing);
    horizStep = vertStep = 1;
    horizOverlap = vertOverlap = 1;
    horizUnit = vertUnit = 1;
    IScrollPaneX(hasHoriz, hasVert, hasSizeBox);
}

Size CScrollPane::TemplateSize() { return kScrollPaneTemplateSize; }

void CScrollPane::IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) {
    CPane::IViewTemp(anEnclosure, aSupervisor, viewData);
    const TemplateReader t(viewData);
    horizStep = t.Word(kTemplScrollHStep);
    vertStep = t.Word(kTemplScrollVStep);
    horizOverlap = t.Word(kTemplScrollHOverlap);
    vertOverlap = t.Word(kTemplScrollVOverlap);
    horizUnit = vertUnit = 0;   // set by AdjustScrollMax
    IScrollPaneX(t.Word(kTemplScrollHasHoriz) != 0, t.Word(kTemplScrollHasVert) != 0,
                 t.Word(kTemplScrollHasSizeBox) != 0);
}

void CScrollPane::IScrollPaneX(Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox) {
    wantsClicks = true;
    // The corner is left free when a size box or both bars need it: a pane 200 wide then gets a
    // horizontal bar of 185, while a single bar without a size box runs the full 200.
    const int16_t corner = (hasSizeBox || (hasHoriz && hasVert)) ? kCorner : 0;
    horizBar = nullptr;
    vertBar = nullptr;
    if (hasHoriz) {
        horizBar = new CScrollBar;
        // The pane is the bar's supervisor as well as its enclosure, because the callbacks cast
        // that supervisor back to CScrollPane.
        horizBar->IScrollBar(this, this, HORIZONTAL, static_cast<int16_t>(width - corner),
                             static_cast<int16_t>(frame.left), static_cast<int16_t>(frame.bottom - kScrollBarThickness));
        horizBar->SetActionProc(SBarActionProc);
        horizBar->SetThumbFunc(SBarThumbFunc);
    }
    if (hasVert) {
        vertBar = new CScrollBar;
        vertBar->IScrollBar(this, this, VERTICAL, static_cast<int16_t>(height - corner),
                            static_cast<int16_t>(frame.right - kScrollBarThickness), static_cast<int16_t>(frame.top));
        vertBar->SetActionProc(SBarActionProc);
        vertBar->SetThumbFunc(SBarThumbFunc);
    }
    sizeBox = nullptr;
    if (hasSizeBox) {
        sizeBox = new CSizeBox;
        sizeBox->ISizeBox(this, this);
    }
    panorama = nullptr;
}

// Needs a real panorama, not null. The field is set first because AdjustScrollMax and Calibrate
// return at once without one.
void CScrollPane::InstallPanorama(CPanorama* aPanorama) {
    panorama = aPanorama;
    aPanorama->SetScrollPane(this);
    AdjustScrollMax();
    Calibrate();
}

void CScrollPane::SetSteps(int16_t hStep, int16_t vStep) {
    horizStep = hStep;
    vertStep = vStep;
}

void CScrollPane::GetSteps(int16_t* hStep, int16_t* vStep) {
    *hStep = horizStep;
    *vStep = vertStep;
}

void CScrollPane::SetOverlaps(int16_t hOverlap, int16_t vOverlap) {
    horizOverlap = hOverlap;
    vertOverlap = vOverlap;
}

// The spans are those of the last AdjustScrollMax, so they mean something only once a panorama is
// installed.
void CScrollPane::GetSpans(int16_t* hSpan, int16_t* vSpan) {
    *hSpan = horizSpan;
    *vSpan = vertSpan;
}

void CScrollPane::AdjustScrollMax() {
    if (panorama == nullptr) return;
    panorama->GetExtent(&horizSize, &vertSize);
    panorama->GetFrameSpan(&horizSpan, &vertSpan);
    // A size of 100000 gives 100000 / 32767 + 1 = 4 units per bar value, so the whole content
    // needs only 25000 values. Sizes up to 32766 give 1.
    horizUnit = static_cast<int16_t>(horizSize / kMaxBarValue + 1);
    vertUnit = static_cast<int16_t>(vertSize / kMaxBarValue + 1);
    // A step smaller than one unit could leave the bar value unchanged, so it is raised to the
    // unit. It is not lowered again here when the content shrinks.
    horizStep = std::max(horizUnit, horizStep);
    vertStep = std::max(vertUnit, vertStep);
    // With size 500, span 200 and position 350 the maximum is 350, not 300. Content of 100 in a
    // span of 300 at position 0 gives max(-200, 0) = 0.
    int32_t h, v;
    panorama->GetFramePosition(&h, &v);
    // The maximum never cuts off the current position.
    if (horizBar != nullptr && horizUnit != 0)
        horizBar->SetMaxValue(static_cast<int16_t>(std::max(horizSize - horizSpan, h) / horizUnit));
    if (vertBar != nullptr && vertUnit != 0)
        vertBar->SetMaxValue(static_cast<int16_t>(std::max(vertSize - vertSpan, v) / vertUnit));
}

void CScrollPane::Calibrate() {
    if (panorama == nullptr) return;
    int32_t h, v;
    panorama->GetFramePosition(&h, &v);
    // The division drops the remainder: at 4 units per value, position 10 shows as 2. A bar value
    // therefore does not give back the exact position.
    if (horizBar != nullptr && horizUnit != 0) horizBar->SetValue(static_cast<int16_t>(h / horizUnit));
    if (vertBar != nullptr && vertUnit != 0) vertBar->SetValue(static_cast<int16_t>(v / vertUnit));
}

int32_t CScrollPane::ScrollAmount(int16_t whichPart, int16_t step, int16_t overlap, int16_t span, int32_t size,
                                  int32_t pos, Boolean vertical) {
    int32_t amount = 0;
    uint32_t finalTicks = 0;
    switch (whichPart) {
    case kPartUpArrow: amount = -step; break;
    case kPartDownArrow: amount = step; break;
    case kPartPageUp:
        Delay(kPagePause, &finalTicks);
        // A page is the span less the overlap, so a span of 200 with an overlap of 20 moves by
        // -180. If the overlap reaches the span, the limit of -1 still moves the content, and in
        // the right direction.
        amount = std::min(overlap - span, -1);
        break;
    case kPartPageDown:
        Delay(kPagePause, &finalTicks);
        amount = std::max(span - overlap, 1);
        break;
    case kPartWheelUp:
        // The wheel moves only the vertical direction; for a horizontal bar the amount stays 0 and
        // the caller returns. A step of 10 at 3 lines per notch gives -30.
        if (vertical) amount = -step * TheShellForControls().WheelScrollLines();
        break;
    case kPartWheelDown:
        if (vertical) amount = step * TheShellForControls().WheelScrollLines();
        break;
    default: break;
    }
    // Upward movement stops at position 0. Downward movement stops at the room left: size 500,
    // position 290 and span 200 leave 10, so a step of 16 becomes 10. The inner limit of 0 keeps a
    // downward click from turning into an upward scroll when no room is left.
    if (amount < 0) amount = std::max(amount, -pos);
    else if (amount > 0) amount = std::min(amount, std::max(size - pos - span, int32_t{0}));
    return amount;
}

void CScrollPane::DoHorizScroll(int16_t whichPart) {
    if (panorama == nullptr) return;
    int16_t hStep, vStep;
    // The step is the panorama's answer, not this pane's own field, while overlap, span and size
    // come from the pane.
    panorama->GetSteps(&hStep, &vStep);
    int32_t h, v;
    panorama->GetFramePosition(&h, &v);
    const int32_t amount = ScrollAmount(whichPart, hStep, horizOverlap, horizSpan, horizSize, h, false);
    if (amount == 0) return;
    DoScroll(amount, 0);
    // The maximum depends on the position as well as the size, so it is computed again after the
    // scroll and before the bar gets its new value.
    AdjustScrollMax();
    Calibrate();
    if (horizBar != nullptr) horizBar->Prepare();
}

void CScrollPane::DoVertScroll(int16_t whichPart) {
    if (panorama == nullptr) return;
    int16_t hStep, vStep;
    panorama->GetSteps(&hStep, &vStep);
    int32_t h, v;
    panorama->GetFramePosition(&h, &v);
    const int32_t amount = ScrollAmount(whichPart, vStep, vertOverlap, vertSpan, vertSize, v, true);
    if (amount == 0) return;
    DoScroll(0, amount);
    AdjustScrollMax();
    Calibrate();
    if (vertBar != nullptr) vertBar->Prepare();
}

// The deltas are in bar values, not units, and the bar is expected to hold its new value already,
// since that value decides which case applies.
void CScrollPane::DoThumbDrag(int16_t hDelta, int16_t vDelta) {
    if (panorama == nullptr) return;
    int32_t h, v;
    panorama->GetFramePosition(&h, &v);
    LongPt home{};
    panorama->GetHomePosition(&home);
    // The ends of a bar reach the ends of the content exactly, whatever the unit factor.
    int32_t hAmount = 0, vAmount = 0;
    if (hDelta != 0 && horizBar != nullptr) {
        const int16_t value = horizBar->GetValue();
        if (value == horizBar->GetMinValue()) hAmount = home.h - h;
        else if (value == horizBar->GetMaxValue()) hAmount = std::max((horizSize - horizSpan) - h, int32_t{0});
        else hAmount = horizUnit * hDelta;
    }
    if (vDelta != 0 && vertBar != nullptr) {
        const int16_t value = vertBar->GetValue();
        if (value == vertBar->GetMinValue()) vAmount = home.v - v;
        else if (value == vertBar->GetMaxValue()) vAmount = std::max((vertSize - vertSpan) - v, int32_t{0});
        else vAmount = vertUnit * vDelta;
    }
    // The bars are not calibrated here: the bar's own value caused the move, and rounding the
    // position back could shift the thumb.
    if (hAmount != 0 || vAmount != 0) DoScroll(hAmount, vAmount);
}

// Uses the panorama without a check; the callers in this class return earlier when there is none.
void CScrollPane::DoScroll(int32_t hDelta, int32_t vDelta) { panorama->Scroll(hDelta, vDelta, true); }

void CScrollPane::GetInterior(LongRect* theInterior) {
    *theInterior = frame;
    InsetLongRect(theInterior, 1, 1);
    // The horizontal bar takes from the bottom and the vertical one from the right. A 200 by 100
    // frame at 0,0 with both bars is inset to 1,1,199,99 and ends at right 184, bottom 84.
    if (horizBar != nullptr) theInterior->bottom -= kCorner;
    if (vertBar != nullptr) theInterior->right -= kCorner;
}

void CScrollPane::ChangeSize(const Rect* delta, Boolean redraw) {
    // The resize comes first, so that the spans are measured afterwards and the maxima fit the new
    // size.
    CPane::ChangeSize(delta, redraw);
    AdjustScrollMax();
    Calibrate();
}

void SBarActionProc(ControlHandle control, int16_t whichPart) {
    // Part 0 means the mouse is held but has left the part, so scrolling pauses. The thumb is left
    // to SBarThumbFunc.
    if (whichPart == 0 || whichPart == kThumbPart) return;
    CScrollBar* bar = reinterpret_cast<CScrollBar*>(GetControlReference(control));
    CScrollPane* pane = static_cast<CScrollPane*>(bar->GetSupervisor());
    if (bar->orientation == HORIZONTAL) pane->DoHorizScroll(whichPart);
    else pane->DoVertScroll(whichPart);
}

void SBarThumbFunc(CScrollBar* bar, int16_t delta) {
    CScrollPane* pane = static_cast<CScrollPane*>(bar->GetSupervisor());
    if (bar->orientation == HORIZONTAL) pane->DoThumbDrag(delta, 0);
    else pane->DoThumbDrag(0, delta);
}
