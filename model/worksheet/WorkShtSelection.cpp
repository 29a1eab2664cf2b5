// model/worksheet/WorkShtSelection.cpp
// What lies under a point, the region of the selection, moving the selection, selecting
// and unselecting everything, the dots that complete a selection of blocks, and the drop
// of a dragged clone onto a block.
#include <algorithm>
#include <vector>

#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/CList.h"
#include "framework/core/CSpinner.h"
#include "framework/core/Failure.h"
#include "framework/core/LongCoords.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CDotBlock.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/Scaling.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

namespace {
constexpr int16_t kArrowTool = 1;
constexpr int16_t kDrawTool = 2;
constexpr int16_t kBothTool = 3;
constexpr int16_t kConnectTool = 4;
constexpr int16_t kCloneTool = 17;
// From this many selected objects on, the selection region is one bounding box instead of a union
// of single rectangles: 99 objects are joined one by one, 100 give the box.
constexpr int32_t kRegionLimit = 100;
constexpr int16_t kMoveMargin = 5;
constexpr int16_t kMoveLabelHeight = 10;
constexpr int16_t kDragCloneToBlock = 56;

// The tools that can hit worksheet objects. WhatMod answers 0 for the others, except the drawing
// tool, which it handles before asking here.
bool HitsObjects(int16_t tool) {
    return tool == kArrowTool || tool == kBothTool || tool == kConnectTool || tool == kCloneTool;
}

CWorkShtObj* SelectionObjectAt(CKorvanArray* objects, int32_t i) {
    return static_cast<CWorkShtObj*>(objects->NthItem(i));
}

bool SelectionIsDot(CWorkShtObj* obj) { return obj != nullptr && member(obj, CDotBlock); }

void Spin() {
    if (gSpinCursor != nullptr)
        gSpinCursor->Spin();
}

// The scale of a worksheet set for a computation and put back afterwards.
class SelectionScaleGuard {
public:
    // gCurrentScale is global, so the old value is put back in the destructor, on whichever path
    // the scope is left. Copying is deleted because a second copy would restore it twice.
    explicit SelectionScaleGuard(int16_t scale) : saved_(gCurrentScale) { gCurrentScale = scale; }
    ~SelectionScaleGuard() { gCurrentScale = saved_; }
    SelectionScaleGuard(const SelectionScaleGuard&) = delete;
    SelectionScaleGuard& operator=(const SelectionScaleGuard&) = delete;

private:
    int16_t saved_;
};

// The dots of the chains that start at a selected object's connectors. `visit` gets the
// dots of one chain and how it ended: at a dot with no further wire, or at a wire whose
// far end is a selected object that is not a dot.
template <typename Visit>
void WalkDotChains(CWorkShtObj* obj, Visit visit) {
    for (int c = 0; c < obj->numCons; ++c) {
        CNetList* net = obj->GetNetList(static_cast<uint8_t>(c));
        if (net == nullptr)
            continue;
        // A private copy of the net's wires. Each wire followed is erased from it, so no wire is
        // walked twice, the walk must end, and the net itself stays as it was.
        std::vector<NetRec2> rest;
        for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
            NetRec2 w;
            net->GetNet(i, &w);
            rest.push_back(w);
        }
        std::vector<NetRec2> starts;
        // The wires on this connector leave the pool before any chain is followed, so a chain
        // cannot run back along one of them. Each becomes the start of its own chain.
        for (auto it = rest.begin(); it != rest.end();) {
            bool atCon = (it->objA == obj && it->conA == c) || (it->objB == obj && it->conB == c);
            if (atCon) {
                starts.push_back(*it);
                it = rest.erase(it);
            } else {
                ++it;
            }
        }
        for (const NetRec2& first : starts) {
            // The end of the wire away from this connector. A wire that leads straight to
            // something other than a dot has no dots to report and is passed over.
            CWorkShtObj* cur = first.objA == obj && first.conA == c ? first.objB : first.objA;
            if (!SelectionIsDot(cur))
                continue;
            std::vector<CWorkShtObj*> dots;
            bool deadEnd = false, selectedEnd = false;
            for (;;) {
                dots.push_back(cur);
                // Dots are joined through connector 0. Where several wires are left at a dot, the
                // first in net order is followed, and the others stay available to the later
                // chains of this connector.
                auto next = std::find_if(rest.begin(), rest.end(), [&](const NetRec2& w) {
                    return (w.objA == cur && w.conA == 0) || (w.objB == cur && w.conB == 0);
                });
                if (next == rest.end()) {
                    deadEnd = true;
                    break;
                }
                CWorkShtObj* far = next->objA == cur ? next->objB : next->objA;
                rest.erase(next);
                // A dot already in this chain is not entered again. A ring such as block, d1, d2,
                // d3, d1 stops there with both flags false, so the visitor gets the three dots and
                // false.
                if (SelectionIsDot(far) && std::find(dots.begin(), dots.end(), far) == dots.end()) {
                    cur = far;
                    continue;
                }
                selectedEnd = far != nullptr && !SelectionIsDot(far) && far->selected;
                break;
            }
            // The flag is true for a chain that runs out of wires or reaches a selected object,
            // and false when it ends at an unselected object, at null or in a ring.
            visit(dots, deadEnd || selectedEnd);
        }
    }
}
}  // namespace

// Returns the part under the point, or 0, and fills the outputs that go with it. Objects win over
// wires, and wires over drawn objects. `obj` must not be null, while `con` and `drawObj` may be.
// `wire` is handed on to GetWireHit when `wires` is true.
int32_t CWorkSht::WhatMod(Boolean wires, Point pt, CWorkShtObj** obj, uint8_t* con, NetRec2* wire,
                          CObject** drawObj) {
    *obj = nullptr;
    if (drawObj != nullptr)
        *drawObj = nullptr;
    const int16_t tool = gDrawTool;
    // The drawing tool looks at the draw list alone, so a block under the point is not reported
    // with it.
    if (tool == kDrawTool) {
        CObject* hit = drawList != nullptr ? drawList->WhatObjectHit(pt) : nullptr;
        if (hit == nullptr)
            return 0;
        if (drawObj != nullptr)
            *drawObj = hit;
        return kPartDraw;
    }
    if (!HitsObjects(tool))
        return 0;

    const int32_t count = objects->GetNumItems();
    CWorkShtObj* found = nullptr;
    int32_t part = 0;
    uint8_t hitCon = 0;
    // Three passes from the top down: a text, then a selected object, then any object.
    for (int pass = 0; pass < 3 && found == nullptr; ++pass) {
        // Later items are tried first, so where objects overlap the one nearest the end of the
        // list wins within a pass.
        for (int32_t i = count; i >= 1; --i) {
            CWorkShtObj* o = SelectionObjectAt(objects, i);
            if (o == nullptr)
                continue;
            // Objects marked `skip` are left out of the second and third passes, but their text
            // can still be hit in the first.
            if (pass > 0 && o->skip)
                continue;
            if (pass == 1 && !o->selected)
                continue;
            uint8_t c = 0;
            int32_t p = o->GetPartHit(pt, &c);
            // The first pass takes a text hit and nothing else. The later ones take any part, so a
            // selected object wins over an unselected one lying above it.
            if (pass == 0 ? p == kPartText : p != 0) {
                found = o;
                part = p;
                hitCon = c;
                break;
            }
        }
    }
    // With the clone tool any hit part counts as the body, and neither connectors nor wires are
    // reported.
    if (tool == kCloneTool) {
        *obj = found;
        return found != nullptr ? kPartBody : 0;
    }
    if (found != nullptr) {
        *obj = found;
        if (con != nullptr)
            *con = hitCon;
        if (part == kPartBody) {
            // A wire of this object that runs over its body wins over the body. `obj` and `con`
            // are already set by then, so the caller gets kPartWire together with the object.
            if (wires && !ConnectionsHidden())
                for (int c = 0; c < found->numCons; ++c)
                    if (GetWireHit(pt, found->GetNetList(static_cast<uint8_t>(c)), wire))
                        return kPartWire;
            return kPartBody;
        }
        // Connectors are reported as such with the arrow tool; with tools 3 and 4 a connector
        // counts as the body.
        if (part == kPartConn)
            return tool == kBothTool || tool == kConnectTool ? kPartBody : kPartConn;
        if (part == kPartDot)
            return kPartBody;
        return part;
    }
    // Reached when no object was hit, so here the wires of all nets are tried, not just those of
    // one object.
    if (wires && !ConnectionsHidden())
        for (int32_t i = 1; i <= nets->GetNumItems(); ++i) {
            CNetList* net = static_cast<CNetList*>(nets->NthItem(i));
            if (net != nullptr && GetWireHit(pt, net, wire))
                return kPartWire;
        }
    if (tool == kBothTool && drawList != nullptr) {
        if (CObject* hit = drawList->WhatObjectHit(pt)) {
            if (drawObj != nullptr)
                *drawObj = hit;
            return kPartDraw;
        }
    }
    return 0;
}

// Builds a new region that the caller must dispose of. It also recounts selectionCount from the
// objects' flags, which UnselectAllBlocks relies on later.
RgnHandle CWorkSht::GetSelectedRgn(Point) {
    // The selected clones are the pane's to add (CWorkShtPane::GetSelectedRgn).
    selectionCount = 0;
    RgnHandle rgn = NewRgn();
    if ((gDrawTool == kDrawTool || gDrawTool == kBothTool) && drawList != nullptr) {
        RgnHandle drawn = drawList->GetSelectedRgn(Point{0, 0});
        UnionRgn(rgn, drawn, rgn);
        DisposeRgn(drawn);
    }
    Rect bounds = {0, 0, 0, 0};
    RgnHandle one = NewRgn();
    for (int32_t i = 1; i <= objects->GetNumItems(); ++i) {
        CWorkShtObj* o = SelectionObjectAt(objects, i);
        if (o == nullptr || !o->selected)
            continue;
        ++selectionCount;
        Rect r;
        o->GetModWhere(&r, true, false);
        if (selectionCount < kRegionLimit) {
            RectRgn(one, &r);
            UnionRgn(rgn, one, rgn);
        }
        // The first rectangle replaces the zero one, so the box does not depend on its start
        // value.
        if (selectionCount == 1)
            bounds = r;
        else
            UnionRect(&bounds, &r, &bounds);
    }
    // The region already holds the first 99 rectangles. The box of all selected objects covers
    // those and the ones left out.
    if (selectionCount >= kRegionLimit) {
        RectRgn(one, &bounds);
        UnionRgn(rgn, one, rgn);
    }
    DisposeRgn(one);
    return rgn;
}

// Moves what the current tool works on by the distance between the two points: drawn objects with
// tools 2 and 3, worksheet objects with tools 1 and 3. The document is marked dirty even when both
// points are equal.
void CWorkSht::MoveSelectedObjs(Point from, Point to) {
    SetDirty();
    WorksheetView& view = TheWorksheetView();
    if (pane != nullptr)
        view.SetPlacePoint(pane, to);
    const int16_t dh = static_cast<int16_t>(to.h - from.h);
    const int16_t dv = static_cast<int16_t>(to.v - from.v);
    const int16_t tool = gDrawTool;
    // The selected clones are the pane's to move (CWorkShtPane::MoveSelectedObjs).
    if ((tool == kDrawTool || tool == kBothTool) && drawList != nullptr) {
        SelectionScaleGuard scale(GetScale());
        for (int32_t i = 1; i <= drawList->GetNumItems(); ++i)
            if (CDrawObj* d = drawList->ObjectAt(i); d->selected)
                d->MoveObject(dh, dv, true);
    }
    if (tool != kArrowTool && tool != kBothTool)
        return;

    // moveList points to this list while the objects move. The wires of whatever objects it holds
    // afterwards are redrawn too, and the field is cleared before the list is disposed of, so it
    // does not keep a dead pointer.
    CList* moved = new CList;
    moved->IList();
    moveList = moved;
    const int32_t count = objects->GetNumItems();
    // All selected objects erase their wires before the first one moves, while both ends of a wire
    // between two of them are still at the old place.
    for (int32_t i = 1; i <= count; ++i)
        if (CWorkShtObj* o = SelectionObjectAt(objects, i); o != nullptr && o->selected)
            o->EraseWires();
    if (pane != nullptr) {
        view.PreparePane(pane);
        // StringWidth measures with the port's current text settings, so these must be set before
        // refreshArea sizes the labels.
        TextFont(1);
        TextSize(9);
        TextFace(0);
    }
    auto refreshArea = [&](CWorkShtObj* o) {
        Rect r;
        o->GetModWhere(&r, false, false);
        InsetRect(&r, -kMoveMargin, -kMoveMargin);
        Str255 label;
        o->GetLabel(label);
        int32_t want = StringWidth(label) + 2;
        int32_t width = r.right - r.left;
        // A label wider than the object widens the area around its middle. With left 100, right
        // 120 and 50 wanted, grow is 15, left becomes 85 and right 85 + 50 = 135. The right edge
        // is taken from the left one already moved.
        if (width < want) {
            int32_t grow = (want - width) / 2;
            r.left = static_cast<int16_t>(r.left - grow);
            r.right = static_cast<int16_t>(r.left + want);
        }
        r.bottom = static_cast<int16_t>(r.bottom + kMoveLabelHeight);
        view.RefreshRect(pane, &r);
    };
    for (int32_t i = 1; i <= count; ++i) {
        CWorkShtObj* o = SelectionObjectAt(objects, i);
        if (o == nullptr || !o->selected)
            continue;
        if (pane == nullptr) {
            o->Move(dh, dv, false);
            continue;
        }
        // Refreshed before and after the move, so that both the place left behind and the new one
        // are redrawn.
        refreshArea(o);
        o->Move(dh, dv, false);
        refreshArea(o);
    }
    // Wires are drawn once every selected object is in place; drawn earlier, a wire between two of
    // them could run to an old position.
    for (int32_t i = 1; i <= count; ++i)
        if (CWorkShtObj* o = SelectionObjectAt(objects, i); o != nullptr && o->selected)
            o->DrawWires(false);
    for (int32_t i = 1; i <= moved->GetNumItems(); ++i)
        static_cast<CWorkShtObj*>(moved->NthItem(i))->DrawWires(false);
    moveList = nullptr;
    moved->Dispose();
}

// Without selected wires this selects every object. With them it extends the wire selection
// instead: to the whole net of each wire, or along its chain of dots in both directions.
void CWorkSht::SelectAllBlocks(Boolean wholeNets) {
    if (selectedWires == nullptr || selectedWires->GetNumItems() == 0) {
        for (int32_t i = 1; i <= objects->GetNumItems(); ++i)
            if (CWorkShtObj* o = SelectionObjectAt(objects, i)) {
                Spin();
                o->SelectWkObj(true, false);
            }
        return;
    }
    // The old list is detached first, so the loop reads a list that SelectWire does not reach
    // through the field. It is disposed of at the end.
    CNetList* old = selectedWires;
    selectedWires = nullptr;
    for (int32_t k = 1; k <= old->GetNumItems(); ++k) {
        NetRec2 w;
        old->GetNet(k, &w);
        int32_t index = 0;
        CNetList* net = FindNetList(&w, &index);
        if (net == nullptr)
            continue;
        if (wholeNets) {
            for (int32_t i = 1; i <= net->GetNumItems(); ++i) {
                NetRec2 each;
                net->GetNet(i, &each);
                SelectWire(&each);
            }
            continue;
        }
        SelectWire(&w);
        // Along the chain of dots from each end: A, then B.
        for (int end = 0; end < 2; ++end) {
            NetRec2 came = w;
            CWorkShtObj* at = end == 0 ? w.objA : w.objB;
            // The walk stops at the first object that is not a dot. The step count, at most the
            // number of wires in the net, ends it when the dots form a ring.
            for (int32_t steps = net->GetNumItems(); SelectionIsDot(at) && steps > 0; --steps) {
                int32_t search = 1;
                uint8_t con, otherCon;
                CWorkShtObj* other;
                bool found = false;
                NetRec2 next{};
                while (net->MSearchNet(at, &con, &other, &otherCon, &search)) {
                    // MSearchNet leaves `search` one past the wire it found, so that wire's index
                    // is search - 1 and the next call goes on behind it.
                    net->GetNet(search - 1, &next);
                    // The wire the walk came by also touches this dot. Taking it would lead
                    // straight back.
                    if (!SameWire(next, came)) {
                        found = true;
                        break;
                    }
                }
                if (!found)
                    break;
                SelectWire(&next);
                came = next;
                at = other;
            }
        }
    }
    old->Dispose();
}

CTextBlock* CWorkSht::UnselectAllAndText() {
    if (drawList != nullptr)
        drawList->UnselectAll();
    return UnselectAllBlocks();
}

// Ends any text editing and returns the text that came out of it, or null. Objects and drawn
// objects are unselected only if selectionCount is not 0, so the count must be kept up to date;
// wires are unselected in either case.
CTextBlock* CWorkSht::UnselectAllBlocks() {
    CTextBlock* edited = nullptr;
    edited = EndTextEditing();
    if (selectionCount != 0) {
        if (drawList != nullptr)
            drawList->UnselectAll();
        for (int32_t i = 1; i <= objects->GetNumItems(); ++i)
            if (CWorkShtObj* o = SelectionObjectAt(objects, i); o != nullptr && o->selected) {
                Spin();
                o->UnselectWkObj(false);
            }
        selectionCount = 0;
    }
    UnselectWires();
    return edited;
}

// A selection of wires has size 0. Otherwise the clones count in full even when only the selection
// is asked for, while drawn objects and worksheet objects are filtered.
int32_t CWorkSht::GetSize(Boolean selectedOnly) {
    if (selectedOnly && selectedWires != nullptr && selectedWires->GetNumItems() > 0)
        return 0;
    int32_t size = cloneList != nullptr ? GetHandleSize(cloneList) : 0;
    if (drawList != nullptr)
        size += drawList->GetSize(selectedOnly);
    for (int32_t i = 1; i <= objects->GetNumItems(); ++i) {
        CWorkShtObj* o = SelectionObjectAt(objects, i);
        if (o != nullptr && (!selectedOnly || o->selected))
            size += o->GetSize(false);
    }
    return size;
}

// Brings the dots into line with the selected blocks: a chain between two selected blocks or with
// a loose end is selected, and one leading to an unselected block is unselected.
void CWorkSht::SelectConsAdd() {
    std::vector<CWorkShtObj*> blocks;
    // The blocks are gathered before any chain is walked, because the visits change the selection.
    for (int32_t i = 1; i <= objects->GetNumItems(); ++i)
        if (CWorkShtObj* o = SelectionObjectAt(objects, i); o != nullptr && o->selected && o->objKind != kObjOther)
            blocks.push_back(o);
    for (CWorkShtObj* block : blocks)
        WalkDotChains(block, [](const std::vector<CWorkShtObj*>& dots, bool select) {
            for (CWorkShtObj* d : dots) {
                if (select)
                    d->SelectWkObj(false, true);
                else
                    d->UnselectWkObj(false);
            }
        });
}

// Selects the dots of every chain at a selected object, wherever the chain ends. Returns true when
// at least one object other than a dot was selected and all such objects are CConTextBlock.
unsigned char CWorkSht::SelectConsForDelete() {
    std::vector<CWorkShtObj*> chosen;
    bool allConTexts = true;
    for (int32_t i = 1; i <= objects->GetNumItems(); ++i) {
        CWorkShtObj* o = SelectionObjectAt(objects, i);
        if (o == nullptr || !o->selected || SelectionIsDot(o))
            continue;
        chosen.push_back(o);
        if (!member(o, CConTextBlock))
            allConTexts = false;
    }
    for (CWorkShtObj* o : chosen)
        WalkDotChains(o, [](const std::vector<CWorkShtObj*>& dots, bool) {
            for (CWorkShtObj* d : dots) d->SelectWkObj(false, true);
        });
    return !chosen.empty() && allConTexts;
}

// Moves the drag frame to the block under the point, if that block takes dropped clones. A null
// point finds no target and so clears every frame.
void CWorkSht::FrameBlock(const LongPt* globalPt) {
    WorksheetView& view = TheWorksheetView();
    Point pt{-1000, -1000};
    if (globalPt != nullptr && pane != nullptr) {
        pt = Point{static_cast<int16_t>(globalPt->v), static_cast<int16_t>(globalPt->h)};
        view.GlobalToPane(pane, &pt);
    }
    if (pane != nullptr)
        view.PreparePane(pane);
    CWorkShtObj* obj = nullptr;
    int32_t part = globalPt != nullptr ? WhatMod(false, pt, &obj, nullptr, nullptr, nullptr) : 0;
    CWorkShtObj* target = nullptr;
    if (part == kPartBody && obj != nullptr && obj->FramedFlag() != nullptr && obj->HandlesDragClone())
        target = obj;
    // Only the block under the point keeps a frame: one the mouse left loses it.
    for (int32_t i = 1; i <= objects->GetNumItems(); ++i) {
        CWorkShtObj* o = SelectionObjectAt(objects, i);
        uint8_t* framed = o != nullptr && o != target ? o->FramedFlag() : nullptr;
        if (framed == nullptr || !*framed)
            continue;
        *framed = 0;
        o->DrawBlock(nullptr, false);
        if (pane != nullptr) {
            Rect r;
            o->GetModWhere(&r, true, false);
            view.RefreshRect(pane, &r);
        }
    }
    // A target that already has its frame is not drawn again, so repeated calls over the same
    // block do no extra drawing.
    if (target != nullptr && !*target->FramedFlag()) {
        *target->FramedFlag() = 1;
        target->DrawBlock(nullptr, false);
    }
    if (pane != nullptr)
        view.PreparePane(pane);
}

// The clones being dragged, for block code that asks for them while it takes the drop.
CObject* gDragCloneSelectedList = nullptr;
CObject* gSelectedList = nullptr;

// Offers the dragged clones to the block under the mouse. The answer is false without a pane, when
// no block body is hit, or when the block is skipped or does not handle such drops.
unsigned char CWorkSht::DragCloneToBlock() {
    if (pane == nullptr)
        return false;
    Point pt;
    TheWorksheetView().GetMouse(pane, &pt);
    CWorkShtObj* obj = nullptr;
    if (WhatMod(false, pt, &obj, nullptr, nullptr, nullptr) != kPartBody || obj == nullptr)
        return false;
    if (obj->skip || !obj->HandlesDragClone())
        return false;
    bool ok = false;
    // gDragCloneSelectedList is set just for the duration of the call and cleared on the failure
    // path too, so block code does not find an old list later.
    TRY {
        gDragCloneSelectedList = gSelectedList;
        obj->CallMod(kDragCloneToBlock, false, true);
        gDragCloneSelectedList = nullptr;
        ok = true;
    } CATCH {
        gDragCloneSelectedList = nullptr;
    } ENDTRY
    return ok;
}
