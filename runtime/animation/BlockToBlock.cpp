// runtime/animation/BlockToBlock.cpp
#include "runtime/animation/BlockToBlock.h"

#include <algorithm>
#include <cmath>

#include "blockcall/ErrorContext.h"
#include "blockcall/GlobalsRecord.h"
#include "blockcall/RuntimeErrorHook.h"
#include "draw/CDrawList.h"
#include "draw/CDrawObj.h"
#include "draw/CGWorld.h"
#include "framework/core/CKorvanArray.h"
#include "framework/core/Failure.h"
#include "framework/core/ToolboxUtils.h"
#include "framework/views/CPane.h"
#include "model/blocks/AbortPoll.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/files/ModelFileRecords.h"
#include "model/hblocks/CHBlock.h"
#include "model/run/RunStatus.h"
#include "model/worksheet/CNetList.h"
#include "model/worksheet/CTextBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "runtime/animation/AnimationFunctions.h"
#include "runtime/simcontrol/ModelDocument.h"
#include "shell/Scaling.h"
#include "toolbox/events/Events.h"

namespace runtime {

// Set only while the picture is over one worksheet: AnimationBlockToBlock makes a new world for
// each worksheet it draws on, and FreeWorld disposes of it and sets this back to null. There is
// one such variable, so one flight at a time.
CGWorld* gAnimationWorld = nullptr;

namespace {

// A search can meet a loop of wires; past this many steps it gives up (no route).
constexpr int32_t kMaxSearchSteps = 100000;

// A branch the search can come back to. count is the route length to cut back to, with obj as the
// last waypoint; net, obj and con say where to search on. entry is the mark left by the wire that
// led here, one past its position, or 0 for none. next is the last start position tried, and is
// raised before use.
struct Frame {
    int32_t count;
    CNetList* net;
    CWorkShtObj* obj;
    uint8_t con;
    int32_t entry;
    int32_t next;
};

// Halves are cut, not rounded: top 10 and bottom 17 give 13.
Point ConCentre(CWorkShtObj* obj, uint8_t con) {
    Rect r;
    obj->GetConRect(con, &r, false);
    return Point{static_cast<int16_t>(r.top + (r.bottom - r.top) / 2),
                 static_cast<int16_t>(r.left + (r.right - r.left) / 2)};
}

// The other end of the first wire from position max(mark, 1) with an end at (obj, con);
// the mark moves past that wire.
bool SearchNet(CNetList* net, CWorkShtObj* obj, uint8_t con, int32_t* mark, CWorkShtObj** other, uint8_t* otherCon) {
    const int32_t n = net->GetNumItems();
    // Positions count from 1, so marks 0 and 1 both start at the first wire.
    for (int32_t i = std::max(*mark, 1); i <= n; ++i) {
        const NetRec2* w = net->WireAt(i);
        if (w->objA == obj && w->conA == con) {
            *other = w->objB;
            *otherCon = w->conB;
        } else if (w->objB == obj && w->conB == con) {
            *other = w->objA;
            *otherCon = w->conA;
        } else {
            continue;
        }
        *mark = i + 1;
        // A matching wire with no object at its other end counts as not found, although the mark
        // has already moved past it.
        return *other != nullptr;
    }
    return false;
}

bool IsTextObject(CWorkShtObj* obj) { return member(obj, CTextBlock); }

CPane* BlockToBlockPaneOf(CWorkSht* ws) {
    if (ws == nullptr || ws->pane == nullptr) return nullptr;
    return static_cast<CPane*>(TheWorksheetView().PaneView(ws->pane));
}

// One tick is a sixtieth of a second; the tick count that Delay hands back is not needed.
void WaitForTick() {
    uint32_t ticks;
    Delay(1, &ticks);
}

// Puts the covered background back before the world that holds it goes. Clearing the pointer makes
// a second call harmless, so the failure path can call this whether or not a world exists.
void FreeWorld() {
    if (gAnimationWorld == nullptr) return;
    gAnimationWorld->RestoreBackgroundGWorldToPane();
    gAnimationWorld->Dispose();
    gAnimationWorld = nullptr;
}

}  // namespace

// A depth-first search that keeps its branches on a stack of its own instead of recursing. Each
// round follows one wire of the current net and adds its far end to the route; a dead end pops
// back to the latest branch, and when none is left the next pass starts at a later wire of the
// start net.
bool FindAnimationRoute(CWorkShtObj* block1, uint8_t con1, CWorkShtObj* block2, uint8_t con2,
                        std::vector<Waypoint>* route, bool* visible) {
    *visible = false;
    std::vector<Frame> stack;
    stack.reserve(100);
    // The search starts at block1 only when its connector answers 0 and the other does not. Any
    // other pair is searched from block2, and the finished route is reversed so that it still runs
    // from block1 to block2.
    const bool forwards = block1->GetConInOut(con1) == 0 && block2->GetConInOut(con2) != 0;
    CWorkShtObj* start = forwards ? block1 : block2;
    const uint8_t startCon = forwards ? con1 : con2;
    CWorkShtObj* target = forwards ? block2 : block1;
    const uint8_t targetCon = forwards ? con2 : con1;

    auto add = [&](CWorkShtObj* obj, uint8_t con) {
        route->push_back(Waypoint{obj, con, ConCentre(obj, con)});
        *visible = *visible || obj->ObjectReallyVisible();
    };
    int32_t pass = 1, steps = 0;
    CNetList* net = nullptr;
    CWorkShtObj* cur = nullptr;
    uint8_t curCon = 0;
    int32_t entry = 0, next = 0;
    auto restart = [&] {   // step 2 and 3
        net = start->GetNetList(startCon);
        cur = start;
        curCon = startCon;
        route->clear();
        add(start, startCon);
        entry = 0;
        // Pass 1 scans the start net from its first wire, pass 2 from its second, and so on.
        next = pass;
    };
    restart();
    while (++steps < kMaxSearchSteps) {
        // Step 4: the next wire of the current net, not the one we came by.
        CWorkShtObj* x = nullptr;
        uint8_t c = 0;
        int32_t k = next;
        // SearchNet leaves k one past the wire it found, just as entry was left. Arriving by wire
        // 4 makes entry 5; finding wire 4 again gives k = 5, so the loop below passes over it
        // instead of going straight back.
        bool found = net != nullptr && SearchNet(net, cur, curCon, &k, &x, &c);
        while (found && k == entry) found = SearchNet(net, cur, curCon, &k, &x, &c);
        if (!found) {
            // Step 5: backtrack to the last branch with wires left, or the next pass.
            bool resumed = false;
            while (!resumed) {
                if (stack.empty()) {
                    ++pass;
                    CNetList* startNet = start->GetNetList(startCon);
                    // A start connector without a net also ends here, as there is nothing to
                    // follow.
                    if (startNet == nullptr || pass > startNet->GetNumItems()) return false;
                    restart();
                    resumed = true;
                    break;
                }
                Frame f = stack.back();
                stack.pop_back();
                // The frame goes back on the stack with its raised position, so each return to the
                // same branch starts one wire later, until the net has no more positions and the
                // frame is dropped.
                ++f.next;
                if (f.net != nullptr && f.next <= f.net->GetNumItems()) {
                    stack.push_back(f);
                    route->resize(static_cast<size_t>(f.count));
                    net = f.net;
                    cur = f.obj;
                    curCon = f.con;
                    entry = f.entry;
                    next = f.next;
                    resumed = true;
                }
            }
            continue;
        }
        // Step 6: the other end joins the route.
        add(x, c);
        const auto count = static_cast<int32_t>(route->size());
        if (x->objKind == kObjHBlock) {
            // Remembers the outside of the hierarchical block, so that the search can go on along
            // the outer net if the way inside leads nowhere.
            stack.push_back(Frame{count, net, x, c, k, 0});
            CWorkShtObj* t = static_cast<CHBlock*>(x)->ConTextOf(c);
            if (t == nullptr) return false;
            net = t->GetNetList(0);
            cur = t;
            curCon = 0;
            entry = 0;
            add(t, 0);
            next = 1;
            // The next round already scans from wire 1, so this frame starts at 1 and its first
            // return scans from 2. A single wire offers no choice and needs no frame.
            if (net != nullptr && net->CountWiresToCon(t, 0) > 1)
                stack.push_back(Frame{static_cast<int32_t>(route->size()), net, t, 0, 0, 1});
        } else if (member(x, CConTextBlock)) {
            stack.push_back(Frame{count, net, x, c, k, 0});
            CWorkShtObj* parent = static_cast<CConTextBlock*>(x)->Parent();
            if (parent == nullptr) return false;
            // parentCon counts from 1 and connector indexes from 0: parentCon 3 is connector 2 of
            // the parent.
            const auto pc = static_cast<uint8_t>(static_cast<CConTextBlock*>(x)->parentCon - 1);
            net = parent->GetNetList(pc);
            cur = parent;
            curCon = pc;
            entry = 0;
            add(parent, pc);
            next = 1;
            if (net != nullptr && net->CountWiresToCon(parent, pc) > 1)
                stack.push_back(Frame{static_cast<int32_t>(route->size()), net, parent, pc, 0, 1});
        } else {
            cur = x;
            curCon = c;
            entry = k;
            next = 1;
            // One of the wires is the one we came by, so a choice needs more than two: of three
            // wires, two lead on.
            if (net != nullptr && net->CountWiresToCon(x, c) > 2) stack.push_back(Frame{count, net, x, c, k, 0});
        }
        // Step 7.
        if (x == target && c == targetCon) {
            if (!forwards) std::reverse(route->begin(), route->end());
            return true;
        }
        // Tested after the target, so a route that arrives with its last waypoint is accepted even
        // at this length.
        if (static_cast<int32_t>(route->size()) >= kMaxRouteWaypoints) restart();
    }
    return false;
}

// Finds the whole route first, then flies it one worksheet at a time: each turn of the outer loop
// makes a world for one pane, moves the picture along the waypoints there and frees the world
// before the next worksheet.
void AnimationBlockToBlock(int32_t animation, int32_t block1, int32_t con1, int32_t block2, int32_t con2, double) {
    // Animation off: nothing else is looked at (the look-ups below have no effect of
    // their own, so answering first costs a run without animation nothing).
    if (!AnimationGateOpen()) return;
    CWorkSht* ws = gActiveModelWorkSht;
    // Block numbers are the model's global numbers, which also name the blocks inside
    // hierarchical blocks (a route may start or end in there).
    auto lookUp = [&](int32_t n) -> CWorkShtObj* {
        CKorvanArray* blocks = ws != nullptr ? ws->globalBlocks : nullptr;
        if (blocks == nullptr || n < 0 || n >= blocks->GetNumItems()) return nullptr;
        // Block numbers count from 0 and list items from 1: block 0 is item 1.
        return static_cast<CWorkShtObj*>(blocks->NthItem(n + 1));
    };
    CWorkShtObj* b1 = lookUp(block1);
    CWorkShtObj* b2 = lookUp(block2);
    const ModelDocRecord* doc = ActiveModelRecord();
    // Comes before the checks below, so with this flag set even a bad block number raises no
    // error.
    if (doc != nullptr && doc->flag2081 != 0) return;
    const auto c1 = static_cast<uint8_t>(con1 & 0xFF), c2 = static_cast<uint8_t>(con2 & 0xFF);
    if (b1 == b2 && con1 == con2) return;
    // The null tests must stay first, since the later ones read the blocks, and the connector
    // range is checked before a net is asked for.
    if (b1 == nullptr || b2 == nullptr || b1->objKind != kObjLibraryBlock || b2->objKind != kObjLibraryBlock ||
        c1 >= b1->numCons || c2 >= b2->numCons || b1->GetNetList(c1) == nullptr || b2->GetNetList(c2) == nullptr) {
        RaiseRuntimeError(kErrNoAnimationRoute);
        return;
    }
    std::vector<Waypoint> route;
    bool visible = false;
    if (!FindAnimationRoute(b1, c1, b2, c2, &route, &visible)) {
        RaiseRuntimeError(kErrNoAnimationRoute);
        return;
    }
    // With nothing to see the call ends quietly, before the animation object is even looked up.
    if (!visible) return;
    CBlock* owner = nullptr;
    CDrawObj* object = GetAnimationObject(CurrentBlock(), animation, &owner);
    if (object == nullptr) {
        RaiseRuntimeError(kErrNoAnimationObject);
        return;
    }
    // Hidden at its place first, so that the object does not show both there and in flight.
    animationHide(animation, 1);
    const bool textTravel = doc != nullptr && doc->flag2080 != 0;
    const auto count = static_cast<int32_t>(route.size());
    TRY {
        int32_t i = 0;
        while (i + 1 <= count) {
            // a. The first waypoint from here whose worksheet shows in a window.
            CWorkSht* w = route[size_t(i)].obj->itsWorkSht;
            if (BlockToBlockPaneOf(w) == nullptr) {
                while (i < count && BlockToBlockPaneOf(route[size_t(i)].obj->itsWorkSht) == nullptr) ++i;
                if (i >= count) break;
                myAbort();
                // Only the last waypoint is left, so there is no segment to draw.
                if (i == count - 1) break;
                w = route[size_t(i)].obj->itsWorkSht;
            }
            // b. A world at the pane's zoom, the picture shown at the waypoint.
            CPane* pane = BlockToBlockPaneOf(w);
            const int16_t scale = w->GetScale();
            int32_t step = CGWorld::ScaledMargin(gAnimationPixelsPerDraw, scale);
            if (step < 1) step = 1;   // a zoom that scales the step to nothing still moves
            // Stored in the global before it is set up, so that the CATCH below can reach it if a
            // later step fails.
            gAnimationWorld = new CGWorld;
            gAnimationWorld->IGWorld(object, scale, gAnimationPixelsPerDraw);
            Point at = route[size_t(i)].at;
            gAnimationWorld->InitBackgroundGWorld(pane, at.h, at.v);
            WaitForTick();
            gAnimationWorld->CopyPictGWorldToPane(pane, at.h, at.v);
            // c, d. Segment by segment while the route stays on this worksheet.
            while (i + 1 < count) {
                ++i;
                const Waypoint& to = route[size_t(i)];
                // i already stands on the first waypoint of the next worksheet, which is where the
                // outer loop goes on.
                if (to.obj->itsWorkSht != w || BlockToBlockPaneOf(w) == nullptr) break;
                const Waypoint& from = route[size_t(i - 1)];
                const double dh = to.at.h - from.at.h, dv = to.at.v - from.at.v;
                const double length = std::sqrt(dv * dv + dh * dh);
                if (!textTravel && IsTextObject(from.obj) && IsTextObject(to.obj)) {
                    gAnimationWorld->RestoreBackgroundGWorldToPane();   // jumps to the far end
                } else {
                    // A horizontal move from 100 to 125 with step 10 gives n = 2.5 and whole = 2:
                    // the picture is drawn at 110 and 120, and the extra last turn puts it exactly
                    // on 125. With length 0 only that last turn runs, so nothing is divided by n =
                    // 0.
                    const double n = length / step;
                    const auto whole = static_cast<int32_t>(n);
                    for (int32_t j = 1; j <= whole + 1; ++j) {
                        Point p = to.at;
                        if (j <= whole) {
                            p.h = static_cast<int16_t>(std::trunc(from.at.h + j * dh / n));
                            p.v = static_cast<int16_t>(std::trunc(from.at.v + j * dv / n));
                        }
                        gAnimationWorld->AddToToBackgroundGWorld(pane, p.h, p.v);
                        gAnimationWorld->CopyPictGWorldToPane(pane, p.h, p.v);
                        // One step per tick, so that the picture moves at its pixels per draw.
                        if (AbortInQueueTCL()) {
                            // The background is restored and the world freed before myAbort is
                            // called, so the picture is gone whatever that call does.
                            FreeWorld();
                            gCommandPeriod = true;
                            myAbort();
                            return;
                        }
                        WaitForTick();
                    }
                }
            }
            // e. The picture leaves this worksheet.
            FreeWorld();
            if (i + 1 >= count) break;
        }
    } CATCH {
        FreeWorld();
    } ENDTRY
    gRecentAnimation = true;
    myAbort();
}

}  // namespace runtime
