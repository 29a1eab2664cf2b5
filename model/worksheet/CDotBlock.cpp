// model/worksheet/CDotBlock.cpp
#include "model/worksheet/CDotBlock.h"

#include <cstdlib>
#include <vector>

#include "model/worksheet/CNetList.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/NetRec2.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/Scaling.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

DEFINE_CLASS_INFO(CDotBlock, CConnectObj)

namespace {
constexpr int16_t kObjectNames = 200;
constexpr int16_t kDotName = 6;
constexpr int16_t kTopGrab = 2;   // at full size or larger, the top of a dot is not grabbed

bool IsDot(CWorkShtObj* obj) { return obj != nullptr && member(obj, CDotBlock); }

// The object at the other end of `wire` from connector 0 of `dot`, or null.
CWorkShtObj* OtherEnd(const NetRec2& wire, CWorkShtObj* dot) {
    if (wire.objA == dot && wire.conA == 0) return wire.objB;
    if (wire.objB == dot && wire.conB == 0) return wire.objA;
    return nullptr;
}

// The wires touching connector 0 of `dot`, copied: a neighbour that moves may change the net.
std::vector<NetRec2> WiresAt(CWorkShtObj* dot) {
    std::vector<NetRec2> wires;
    CNetList* net = dot->GetNetList(0);
    if (net == nullptr)
        return wires;
    for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
        NetRec2 w;
        net->GetNet(i, &w);
        if (OtherEnd(w, dot) != nullptr)
            wires.push_back(w);
    }
    return wires;
}
}  // namespace

void CDotBlock::IDotBlock(CWorkSht* worksheet, Point where) {
    Rect frame = {static_cast<int16_t>(where.v - kDotRadius), static_cast<int16_t>(where.h - kDotRadius),
                  static_cast<int16_t>(where.v + kDotRadius), static_cast<int16_t>(where.h + kDotRadius)};
    IConnectObj(&frame, worksheet);
    rightAngle = worksheet != nullptr && TheWorksheetView().RightAngleConnections(worksheet->modelDoc) ? 1 : 0;
    routingKind = 0;
}

void CDotBlock::GetTypeName(Str255 name) { GetIndString(name, kObjectNames, kDotName); }

// The wires are counted on the net itself: it is what the worksheet keeps up to date.
void CDotBlock::KillDot() {
    if (WiresAt(this).empty())
        Dispose();
}

int32_t CDotBlock::GetPartHit(Point pt, uint8_t* part) {
    Rect r;
    GetModWhere(&r, false, false);
    InsetRect(&r, -1, -1);
    const size_t wires = WiresAt(this).size();
    if (!PtInRect(pt, &r) || wires == 0)
        return 0;
    if (wires == 1) {
        *part = 0;
        return 'CONN';
    }
    const int16_t scale = itsWorkSht != nullptr ? itsWorkSht->GetScale() : 0;
    if (scale == 0 || scale > 100)
        r.top = static_cast<int16_t>(r.top + kTopGrab);
    return PtInRect(pt, &r) ? 'DOTB' : 0;
}

void CDotBlock::DrawDot(const Rect* clip, Boolean printing) {
    if (!selected || printing)
        return;
    Rect r, common;
    GetModWhere(&r, false, false);
    if (clip != nullptr && !SectRect(clip, &r, &common))
        return;
    PenNormal();
    ForeColor(blackColor);
    PaintRect(&r);
}

void CDotBlock::Draw(const Rect* clip, Boolean printing) { DrawDot(clip, printing); }
void CDotBlock::DrawBlock(const Rect* clip, Boolean printing) { DrawDot(clip, printing); }

void CDotBlock::Move(int16_t h, int16_t v, Boolean redraw) {
    std::vector<NetRec2> wires = rightAngle ? WiresAt(this) : std::vector<NetRec2>{};
    for (const NetRec2& w : wires) {
        CWorkShtObj* other = OtherEnd(w, this);
        if (IsDot(other) || other->selected)
            continue;
        Point a, b;
        itsWorkSht->GetWirePts(&w, &a, &b, false);
        if (a.v == b.v)
            v = 0;   // a horizontal wire holds the dot at its height
        else if (a.h == b.h)
            h = 0;   // a vertical one at its column
    }
    EraseWires();
    CWorkShtObj::Move(h, v, false);
    for (const NetRec2& w : wires)
        if (CWorkShtObj* other = OtherEnd(w, this))
            other->MoveRightAngle(this, 0, h, v, redraw);
    if (redraw)
        DrawWires(true);
}

void CDotBlock::MoveRightAngle(CWorkShtObj* mover, uint8_t moverCon, int16_t h, int16_t v, Boolean redraw) {
    if (!rightAngle || selected || itsWorkSht == nullptr)
        return;
    NetRec2 line = {kPlainConnection, this, mover, 0, moverCon, 0};
    Point mine, theirs;
    itsWorkSht->GetWirePts(&line, &mine, &theirs, false);
    const int16_t a = static_cast<int16_t>(theirs.h - mine.h);
    const int16_t b = static_cast<int16_t>(theirs.v - mine.v);
    const int16_t oldH = static_cast<int16_t>(std::abs(a - h));
    const int16_t oldV = static_cast<int16_t>(std::abs(b - v));
    // The line was nearer vertical: it becomes vertical again; else horizontal.
    auto byGaps = [&](int16_t* dh, int16_t* dv) {
        if (oldH < oldV) { *dh = a; *dv = 0; }
        else { *dh = 0; *dv = b; }
    };
    int16_t dh = 0, dv = 0;
    if (IsDot(mover)) {
        byGaps(&dh, &dv);
    } else {
        CWorkShtObj* next = nullptr;
        for (const NetRec2& w : WiresAt(this)) {
            CWorkShtObj* other = OtherEnd(w, this);
            if (other != mover) { next = other; break; }
        }
        if (IsDot(next)) {
            switch (static_cast<CDotBlock*>(next)->routingKind) {
            case 1: case 4: dv = b; break;
            case 2: case 3: dh = a; break;
            default: break;
            }
        } else {
            byGaps(&dh, &dv);
        }
    }
    // A dot that follows moves its own wires only: the movement goes one dot deep.
    EraseWires();
    CWorkShtObj::Move(dh, dv, false);
    if (redraw)
        DrawWires(true);
}
