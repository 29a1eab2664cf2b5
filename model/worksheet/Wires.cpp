// model/worksheet/Wires.cpp
// Where a wire's ends lie, whether a point touches a wire, and the selection of wires.
#include <algorithm>
#include <cstdlib>

#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/WorksheetView.h"

namespace {

int32_t WireFloorHalf(int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Odd sizes round down: a top of 10 and a bottom of 15 give 12.
Point Centre(const Rect& r) {
    return Point{static_cast<int16_t>(r.top + WireFloorHalf(r.bottom - r.top)),
                 static_cast<int16_t>(r.left + WireFloorHalf(r.right - r.left))};
}

}  // namespace

// A hidden wire still gets both points although the result is false; only a missing end zeroes
// them. gShowNamedSigs makes hidden wires count as visible.
Boolean CWorkSht::GetWirePts(const NetRec2* wire, Point* a, Point* b, Boolean unscaled) {
    if (wire->objA == nullptr || wire->objB == nullptr) {
        *a = *b = Point{0, 0};
        return false;
    }
    Rect ra, rb;
    wire->objA->GetConRect(wire->conA, &ra, unscaled);
    wire->objB->GetConRect(wire->conB, &rb, unscaled);
    Point ca = Centre(ra), cb = Centre(rb);
    *a = ca;
    *b = cb;
    // A text object takes the wire at the side that faces the other end.
    if (member(wire->objA, CTextBlock))
        a->h = static_cast<int16_t>(ca.h <= rb.left ? ra.right + 1 : ra.left - 1);
    // Both side tests use the untouched rectangles and centres, so the order of the two
    // adjustments does not matter. With B from 100 to 160 and A's left at 20, the wire ends at 99.
    if (member(wire->objB, CTextBlock))
        b->h = static_cast<int16_t>(ra.left < cb.h ? rb.left - 1 : rb.right + 1);
    return (wire->attributes & netattr::kVisible) != 0 || gShowNamedSigs;
}

// The first wire in list order that matches wins, and the output is written only on a hit.
Boolean CWorkSht::GetWireHit(Point pt, CNetList* net, NetRec2* wire) {
    if (net == nullptr || ConnectionsHidden())
        return false;
    int16_t scale = GetScale();
    for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
        NetRec2 w;
        net->GetNet(i, &w);
        Point a, b;
        if (!GetWirePts(&w, &a, &b, false))
            continue;
        int32_t width = netattr::Width(w.attributes);
        if (scale != 0) {
            width = width * scale / 100;
            if (width < 1) width = 1;
        }
        int32_t dh = b.h - a.h, dv = b.v - a.v;
        int32_t d;
        // Measures the offset from the line along the wire's shorter axis, which also keeps the
        // divisor from being zero. From (0,0) to 100 across and 50 down, a point at 40 across and
        // 22 down gives 20 - 22 = -2. When both ends coincide, the distance to that point is used.
        if (std::abs(dv) < std::abs(dh))
            d = (pt.h - a.h) * dv / dh - pt.v + a.v;
        else if (dv != 0)
            d = (pt.v - a.v) * dh / dv - pt.h + a.h;
        else
            d = std::abs(pt.v - a.v) + std::abs(pt.h - a.h);
        // Negative values lie below or to the right of the line. Width 1 accepts -5 to 3.
        if (!(-5 - width < d && d < width + 3))
            continue;
        int32_t grow = 1 + width;
        // The offset above belongs to an endless line; this box limits the hit to the stretch
        // between the ends, plus the slack.
        int32_t top = std::min<int32_t>(a.v, b.v) - grow, bottom = std::max<int32_t>(a.v, b.v) + grow;
        int32_t left = std::min<int32_t>(a.h, b.h) - grow, right = std::max<int32_t>(a.h, b.h) + grow;
        if (pt.v >= top && pt.v < bottom && pt.h >= left && pt.h < right) {
            *wire = w;
            return true;
        }
    }
    return false;
}

Boolean CWorkSht::IsWireSelected(const NetRec2* wire) {
    // List positions start at 1, so an index of 0 means not found.
    return selectedWires != nullptr && selectedWires->GetNetIndex(wire) != 0;
}

void CWorkSht::SelectWire(const NetRec2* wire) {
    if (selectedWires == nullptr) {
        CNetList* container = new CNetList;
        container->INetList(nullptr, 0, 0, 0);
        selectedWires = container;
    }
    // A wire already selected is not listed twice, but it is still redrawn.
    if (selectedWires->GetNetIndex(wire) == 0)
        selectedWires->AppendNet(wire);
    WorksheetView& view = TheWorksheetView();
    if (pane != nullptr) view.PreparePane(pane);
    DrawWire(nullptr, wire, kWireDraw, true, false);
    if (view.ColorScreen() && pane != nullptr) {
        const RGBColor color = view.GetColor(netattr::ColorIndex(wire->attributes));
        view.SelectColor(&color);
        view.PreparePane(pane);
    }
}

void CWorkSht::UnselectWire(const NetRec2* wire) {
    if (selectedWires == nullptr)
        return;
    selectedWires->RemoveTheNet(wire);
    if (pane != nullptr) TheWorksheetView().PreparePane(pane);
    // Passing true erases at the widened size in which the selected wire was drawn.
    DrawWire(nullptr, wire, kWireErase, true, false);
    // An emptied list is dropped, so null again stands for no selection.
    if (selectedWires->GetNumItems() == 0)
        __ForgetObject(selectedWires);
}

void CWorkSht::UnselectWires() {
    // The erase needs the list, so it comes before the disposal. It draws 2 pixels narrower than
    // the highlight, and the refresh margin in DrawWire reaches past that difference.
    DrawNetList(nullptr, selectedWires, kWireErase, false);
    __ForgetObject(selectedWires);
}
