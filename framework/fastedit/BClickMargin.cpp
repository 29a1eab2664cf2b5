// framework/fastedit/BClickMargin.cpp
#include "framework/fastedit/BClickMargin.h"

#include <algorithm>

#include "framework/core/CList.h"
#include "toolbox/events/Events.h"

// Hands clicks and cursor updates that land on the pane's bare area to its first CPane subview, as
// if they had hit that subview's nearest edge. Both dispatch overrides pick the target first, then
// move the point, and fall back to CPane when there is no target.
DEFINE_CLASS_INFO(BClickMargin, CPane)

void BClickMargin::IClickMargin(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing) {
    IPane(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing);
    SetWantsClicks(true);
}

// Returns null when a subview already lies under the point, so that subview gets its normal
// dispatch.
CPane* BClickMargin::MarginTarget(Point where) {
    if (subviews == nullptr || FindSubview(where) != nullptr) return nullptr;
    const int32_t n = subviews->GetNumItems();
    for (int32_t i = 1; i <= n; ++i) {
        CObject* sub = subviews->NthItem(i);
        if (member(sub, CPane)) return static_cast<CPane*>(sub);
    }
    return nullptr;
}

// With left 20 and right 120, h 5 becomes 20 and h 300 becomes 119. The inner max keeps clamp's
// upper bound from dropping below its lower one when the rectangle is empty.
Point BClickMargin::Pinned(CPane* target, Point where) {
    Rect r{};
    target->FrameToWindR(&target->aperture, &r);
    // Inside the rectangle: its right and bottom edges are not part of it.
    where.h = static_cast<int16_t>(std::clamp<int>(where.h, r.left, std::max<int>(r.left, r.right - 1)));
    where.v = static_cast<int16_t>(std::clamp<int>(where.v, r.top, std::max<int>(r.top, r.bottom - 1)));
    return where;
}

void BClickMargin::DispatchClick(EventRecord* macEvent) {
    CPane* target = MarginTarget(macEvent->where);
    if (target == nullptr) {
        CPane::DispatchClick(macEvent);
        return;
    }
    // Changes the caller's event record, which keeps the moved point after the return.
    macEvent->where = Pinned(target, macEvent->where);
    target->DispatchClick(macEvent);
}

void BClickMargin::DispatchCursor(Point where, RgnHandle mouseRgn) {
    CPane* target = MarginTarget(where);
    if (target == nullptr) {
        CPane::DispatchCursor(where, mouseRgn);
        return;
    }
    target->DispatchCursor(Pinned(target, where), mouseRgn);
}
