// model/worksheet/WireDrawing.cpp
// Drawing of wires with their colours, widths, patterns, hollow look and arrowheads.
#include <algorithm>
#include <cstdlib>

#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/WorksheetView.h"
#include "toolbox/quickdraw/QuickDraw.h"

// Hollow wires wait here after DrawWire has drawn their full body, until DrawHollowWires takes the
// list over and frees it. Null means that nothing waits.
CNetList* gHollowWires = nullptr;
// CWorkSht::CopyCmd makes this list for a copy to the clipboard and CopyObjectNets adds each wire
// it stores for a selection; DrawCopiedWires then draws the wires and frees the list.
CNetList* gCopiedWires = nullptr;
// Indexed by the kind bits of a wire's attributes. DrawWire takes only the kLookBits from an
// entry, so a kind sets width, hollowness and pattern but not colour or arrow.
NetAttributes gDefaultNetAttrs[4] = {
    1u << netattr::kWidthShift,
    (3u << netattr::kWidthShift) | netattr::kHollow,
    (2u << netattr::kWidthShift) | netattr::kPatterned,
    1u << netattr::kWidthShift,
};

namespace {

constexpr NetAttributes kLookBits = netattr::kWidthMask | netattr::kHollow | netattr::kPatterned;
// Slack around a wire's span for the clip test and the refresh after an erase. An arrowhead's
// strokes reach 3 pixels sideways, which the bare span of a straight wire would miss.
constexpr int16_t kWireMargin = 10;

// Dashes along a mostly horizontal wire, and along a mostly vertical one.
constexpr Pattern kHorWirePattern = {{0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC}};
constexpr Pattern kVertWirePattern = {{0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00}};
// Dots for a wire that ends at a dangling dot or text object.
constexpr Pattern kHorUnconnectedPattern = {{0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88}};
constexpr Pattern kVertUnconnectedPattern = {{0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}};
constexpr Pattern kSolid = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
constexpr Pattern kWhitePattern = {{0, 0, 0, 0, 0, 0, 0, 0}};
constexpr RGBColor kBlackColor = {0, 0, 0};
constexpr RGBColor kWhiteColor = {0xFFFF, 0xFFFF, 0xFFFF};

// Rounds towards minus infinity, where plain division rounds towards zero: 3 gives 1 and -3 gives
// -2.
int32_t FloorHalf(int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// A dot or plain text object at the end of exactly one wire: the wire leads nowhere.
bool DanglingEnd(CWorkShtObj* obj) {
    // Connector texts are text blocks too, so they are excluded by name; a wire ending at one
    // keeps its normal pattern.
    bool kind = member(obj, CDotBlock) || (member(obj, CTextBlock) && !member(obj, CConTextBlock));
    return kind && obj->wireCount == 1;
}

void WireColor(NetAttributes attributes, RGBColor* color) {
    *color = TheWorksheetView().GetColor(netattr::ColorIndex(attributes));
}

Rect Spanned(Point a, Point b) {
    Rect r;
    Pt2Rect(a, b, &r);
    return r;
}

void DrawArrowhead(Point head, Point tail) {
    int32_t dh = std::abs(head.h - tail.h), dv = std::abs(head.v - tail.v);
    // The larger extent picks the direction, and a wire needs more than 10 pixels along it to get
    // a head. With 20 across and 5 down it points sideways; with 8 across and 9 down nothing is
    // drawn.
    if (dv > dh || dh < 11) {
        if (dv <= 10)
            return;
        int16_t sign = head.v > tail.v ? 1 : -1;   // pointing down or up
        // The tip stays 3 pixels short of the end and both strokes run 6 back and 3 aside:
        // pointing down at v 100, they start at 97 and finish at 91.
        MoveTo(head.h, static_cast<int16_t>(head.v - 3 * sign));
        Line(3, static_cast<int16_t>(-6 * sign));
        MoveTo(head.h, static_cast<int16_t>(head.v - 3 * sign));
        Line(-3, static_cast<int16_t>(-6 * sign));
        return;
    }
    int16_t sign = head.h > tail.h ? 1 : -1;   // pointing right or left
    MoveTo(static_cast<int16_t>(head.h - 3 * sign), head.v);
    Line(static_cast<int16_t>(-6 * sign), -3);
    MoveTo(static_cast<int16_t>(head.h - 3 * sign), head.v);
    Line(static_cast<int16_t>(-6 * sign), 3);
}

}  // namespace

// A hollow wire takes two calls: the first draws the full-width body and queues a copy, the
// second, in kWireHollowPass, lays a white core over it. Because the cores come after the bodies
// of the whole list, they stay open where hollow wires cross.
void CWorkSht::DrawWire(const Rect* clip, const NetRec2* wire, int16_t mode, Boolean selected,
                        Boolean unscaled) {
    Point a, b;
    if (pane == nullptr || ConnectionsHidden() || !GetWirePts(wire, &a, &b, unscaled))
        return;
    bool hollowPass = mode == kWireHollowPass;
    if (hollowPass)
        mode = kWireDraw;
    if (clip != nullptr) {
        Rect r = Spanned(a, b);
        // A straight wire spans no width or no height, so it gets one pixel before the margin is
        // added.
        if (r.right == r.left) ++r.right;
        if (r.bottom == r.top) ++r.bottom;
        InsetRect(&r, -kWireMargin, -kWireMargin);
        Rect visible;
        if (!SectRect(&r, clip, &visible))
            return;
    }

    NetAttributes look = wire->attributes;
    if (TheWorksheetView().DrawsConnectionsByKind(modelDoc)) {
        int kind = static_cast<int>((wire->attributes & netattr::kKindMask) >> netattr::kKindShift);
        // Only the look is replaced. Colour and arrow are read from wire->attributes further down
        // and stay the wire's own.
        look = (wire->attributes & ~kLookBits) | (gDefaultNetAttrs[kind] & kLookBits);
    }
    int32_t width = netattr::Width(look);
    int16_t scale = GetScale();
    // A scale of 0 means no zoom. The division truncates, so width 3 at 50 percent gives 1, and
    // width 1 would vanish without the lower bound.
    if (scale != 0 && !unscaled)
        width = std::max<int32_t>(1, width * scale / 100);
    // Added after scaling, so the highlight is 2 pixels wider at every zoom.
    if (selected)
        width += 2;
    // The pen hangs below and to the right of its position; moving both ends back by half the
    // width centres the line, by 1 pixel for width 3.
    int32_t half = FloorHalf(width);
    a.h = static_cast<int16_t>(a.h - half);
    a.v = static_cast<int16_t>(a.v - half);
    b.h = static_cast<int16_t>(b.h - half);
    b.v = static_cast<int16_t>(b.v - half);

    // No return follows this point, so the port's pen and colour are put back on every path that
    // changes them.
    PenState saved;
    GetPenState(&saved);
    RGBColor savedColor;
    GetForeColor(&savedColor);
    RGBColor color;
    WireColor(wire->attributes, &color);
    bool vertical = std::abs(b.v - a.v) > std::abs(b.h - a.h);
    const Pattern* pattern = &kSolid;
    // Dots win over dashes. Both ends can be read here because GetWirePts has already refused a
    // wire with a missing one.
    if (DanglingEnd(wire->objA) || DanglingEnd(wire->objB))
        pattern = vertical ? &kVertUnconnectedPattern : &kHorUnconnectedPattern;
    else if (look & netattr::kPatterned)
        pattern = vertical ? &kVertWirePattern : &kHorWirePattern;

    RGBForeColor(&color);
    PenMode(mode);
    if (hollowPass) {
        bool empty = a.h == b.h && a.v == b.v;
        if (!((look & netattr::kNoInnerIfEmpty) && empty)) {
            // Width 8 gets a core of 4 shifted by 2, leaving an edge of 2 on each side; width 3
            // gets a core of 1 shifted by 1.
            int16_t inner = static_cast<int16_t>(FloorHalf(width));
            int16_t shift = static_cast<int16_t>(std::max<int32_t>(1, width / 4));
            RGBForeColor(&kWhiteColor);
            PenPat(&kWhitePattern);
            PenSize(inner, inner);
            MoveTo(static_cast<int16_t>(a.h + shift), static_cast<int16_t>(a.v + shift));
            LineTo(static_cast<int16_t>(b.h + shift), static_cast<int16_t>(b.v + shift));
            RGBForeColor(&kBlackColor);
            PenSize(static_cast<int16_t>(width), static_cast<int16_t>(width));
        }
    } else {
        // Selected wires and erased ones are not queued, so they get no white core.
        if (!selected && (look & netattr::kHollow) && mode != kWireErase) {
            if (gHollowWires == nullptr) {
                CNetList* pass = new CNetList;
                pass->INetList(nullptr, 0, 0, 0);
                gHollowWires = pass;
            }
            NetRec2 waiting = *wire;
            // The copy carries the effective look, since DrawHollowWires tests its hollow bit and
            // that bit may come from the kind's default.
            waiting.attributes = look;
            gHollowWires->AppendNet(&waiting);
        }
        PenPat(pattern);
        PenSize(static_cast<int16_t>(width), static_cast<int16_t>(width));
        MoveTo(a.h, a.v);
        LineTo(b.h, b.v);
        // Value 2 puts the head at the A end, any other nonzero value at the B end.
        int arrow = static_cast<int>((wire->attributes & netattr::kArrowMask) >> netattr::kArrowShift);
        if (arrow == 2)
            DrawArrowhead(a, b);
        else if (arrow != 0)
            DrawArrowhead(b, a);
    }

    if (mode == kWireErase) {
        Rect r = Spanned(a, b);
        InsetRect(&r, -kWireMargin, -kWireMargin);
        TheWorksheetView().RefreshRect(pane, &r);
    }
    // The colour is restored separately because a PenState does not hold it.
    RGBForeColor(&savedColor);
    SetPenState(&saved);
}

// A null list is allowed and draws nothing, which UnselectWires relies on when no wire is
// selected.
void CWorkSht::DrawNetList(const Rect* clip, CNetList* net, int16_t mode, Boolean unscaled) {
    if (net == nullptr)
        return;
    if (pane != nullptr) TheWorksheetView().PreparePane(pane);
    for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
        NetRec2 w;
        net->GetNet(i, &w);
        DrawWire(clip, &w, mode, false, unscaled);
    }
    DrawHollowWires(unscaled);
}

void CWorkSht::DrawHollowWires(Boolean unscaled) {
    if (gHollowWires == nullptr)
        return;
    // The list is detached first, so the global is already free for a new queue while this one is
    // walked and disposed.
    CNetList* pass = gHollowWires;
    gHollowWires = nullptr;
    // No clip is passed, as each waiting wire met its clip test when its body was drawn.
    for (int32_t i = 1; i <= pass->GetNumItems(); ++i) {
        NetRec2 w;
        pass->GetNet(i, &w);
        if (w.attributes & netattr::kHollow)
            DrawWire(nullptr, &w, kWireHollowPass, false, unscaled);
    }
    pass->Dispose();
}

void CWorkSht::DrawCopiedWires(Boolean unscaled) {
    if (gCopiedWires == nullptr)
        return;
    // Clearing the global hands ownership to this method, so CopyCmd finds null when it forgets
    // the list afterwards.
    CNetList* copied = gCopiedWires;
    gCopiedWires = nullptr;
    DrawNetList(nullptr, copied, kWireDraw, unscaled);
    copied->Dispose();
}

void CWorkSht::DrawSelectedNetList() {
    if (selectedWires == nullptr)
        return;
    for (int32_t i = 1; i <= selectedWires->GetNumItems(); ++i) {
        NetRec2 w;
        selectedWires->GetNet(i, &w);
        DrawWire(nullptr, &w, kWireDraw, true, false);
    }
    DrawHollowWires(false);
}
