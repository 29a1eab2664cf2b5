// framework/views/CView.cpp
#include "framework/views/CView.h"

#include "framework/core/AppHooks.h"
#include "framework/core/CList.h"
#include "framework/core/CanFail.h"
#include "framework/core/Failure.h"
#include "framework/core/ProgramResources.h"
#include "framework/views/ShellForViews.h"
#include "framework/views/ViewTemplate.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"

DEFINE_CLASS_INFO(CView, CBureaucrat)

CView* CView::cPreparedView = nullptr;
CView* CView::cCurrHelpView = nullptr;
CView* CView::cLastHelpView = nullptr;

CView* gLastViewHit = nullptr;
int16_t gClicks = 0;
EventRecord gLastMouseDown{};
EventRecord gLastMouseUp{};

// --- Initialisation -------------------------------------------------------------------------

void CView::IView(CView* anEnclosure, CBureaucrat* aSupervisor) {
    IBureaucrat(aSupervisor);
    macPort = nullptr;
    enclosure = anEnclosure;
    subviews = nullptr;
    visible = false;
    active = false;
    wantsClicks = false;
    canBeGopher = false;
    viewID = 0;
    longCoordinates = false;
    spare = 0;
    tabNumber = 0;
    itemIndex = 0;
    dmItem1 = 0;
    dmItem2 = 0;
    itemType = 0;
    enabled = true;
}

void CView::IViewRes(ResType rType, int16_t resID, CView* anEnclosure, CBureaucrat* aSupervisor) {
    Handle templ = nullptr;
    {
        UsingProgramResources programFile;
        templ = GetResourceCanFail(rType, resID);
    }
    FailNILRes(templ);
    // CView::IViewTemp does not set these fields, so they get their starting values before it
    // runs, and an override that sets them is not overwritten.
    canBeGopher = false;
    viewID = 0;
    longCoordinates = false;
    spare = 0;
    // IViewTemp receives a bare pointer into the block, which must not move while views are being
    // allocated. Both the normal and the failing path unlock it.
    HLock(templ);
    TRY {
        // A template shorter than what this class reads is a damaged resource.
        if (GetHandleSize(templ) < TemplateSize()) Failure(mapReadErr, 0);
        IViewTemp(anEnclosure, aSupervisor, *templ);
    } CATCH {
        HUnlock(templ);
    } ENDTRY
    HUnlock(templ);
    tabNumber = 0;
    itemIndex = 0;
    dmItem1 = 0;
    itemType = 0;
    enabled = true;
}

Size CView::TemplateSize() { return kViewTemplateSize; }

void CView::IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData) {
    IBureaucrat(aSupervisor);
    macPort = nullptr;
    subviews = nullptr;
    enclosure = anEnclosure;
    const TemplateReader t(viewData);
    visible = t.Word(kTemplVisible) != 0;
    active = t.Word(kTemplActive) != 0;
    wantsClicks = t.Word(kTemplWantsClicks) != 0;
    longCoordinates = false;
    tabNumber = 0;
    itemIndex = 0;
    dmItem1 = 0;
    itemType = 0;
    enabled = true;
}

// A negative argument leaves its field alone: (3, -1, -1, -1) changes itemIndex and nothing else.
void CView::SetIndexTypeDMItems(int32_t index, int16_t type, int16_t dm1, int16_t dm2) {
    if (index >= 0) itemIndex = index;
    if (type >= 0) itemType = type;
    if (dm1 >= 0) dmItem1 = dm1;
    if (dm2 >= 0) dmItem2 = dm2;
}

void CView::Dispose() {
    if (subviews != nullptr) {
        // Each subview takes itself out of its enclosure's list: with the list detached
        // first, that finds none and the list stays whole while it is disposed.
        CList* list = subviews;
        subviews = nullptr;
        list->DisposeAll();
    }
    if (enclosure != nullptr) enclosure->RemoveSubview(this);
    // These globals would otherwise point at a disposed view. Clearing gLastViewHit also stops a
    // new view at the same address from continuing the old click count.
    if (gLastViewHit == this) gLastViewHit = nullptr;
    if (cPreparedView == this) cPreparedView = nullptr;
    if (cCurrHelpView == this) cCurrHelpView = nullptr;
    if (cLastHelpView == this) cLastHelpView = nullptr;
    CBureaucrat::Dispose();
}

// --- Flags and identity ----------------------------------------------------------------------

Boolean CView::IsVisible() { return visible; }

// The view's own flag is not enough: every enclosure up to the top must be active too. This is
// what lets subviews keep their flag set inside an inactive window.
Boolean CView::IsActive() {
    if (!active) return false;
    return enclosure != nullptr ? enclosure->IsActive() : true;
}

Boolean CView::ReallyVisible() {
    if (!visible) return false;
    return enclosure != nullptr ? enclosure->ReallyVisible() : true;
}

GrafPtr CView::GetMacPort() { return macPort; }
void CView::GetOrigin(int32_t* hOrigin, int32_t* vOrigin) {
    *hOrigin = 0;
    *vOrigin = 0;
}
// The base view has no geometry and leaves the caller's rectangle untouched, which is why
// DispatchCursor starts from zeroed ones.
void CView::GetFrame(LongRect*) {}
void CView::GetInterior(LongRect* theInterior) { GetFrame(theInterior); }
void CView::GetAperture(LongRect*) {}
Boolean CView::Contains(Point) { return false; }
void CView::SetWantsClicks(Boolean wants) { wantsClicks = wants; }
Boolean CView::GetWantsClicks() { return wantsClicks; }
void CView::SetCanBeGopher(Boolean canBe) { canBeGopher = canBe; }
Boolean CView::CanBeGopher() { return canBeGopher && ReallyVisible(); }
void CView::SetID(int32_t anID) { viewID = anID; }
int32_t CView::GetID() { return viewID; }

void CView::UseLongCoordinates(Boolean useLong) {
    longCoordinates = useLong;
    ForceNextPrepare();
}

int16_t CView::GetHelpResID() { return 128; }
void CView::GetBalloonInfo(Point, int16_t*, Rect*) {}
void CView::ShowHelpBalloon(Point) {}

// --- Showing and activating -----------------------------------------------------------------

void CView::Show() {
    visible = true;
    ForceNextPrepare();
}

void CView::Hide() {
    visible = false;
    // A hidden view must not remain the gopher, so its supervisor takes over.
    if (gGopher == this && supervisor != nullptr) supervisor->BecomeGopher(true);
    ForceNextPrepare();
}

namespace {

// A subview that was active (and is shown) is activated again with its enclosure.
void Reactivate(CObject* item) {
    CView* view = static_cast<CView*>(item);
    if (view->active && view->visible) {
        // Cleared first because an override may return at once when the flag is already set, as
        // CSizeBox::Activate does.
        view->active = false;
        view->Activate();
    }
}

// Deactivating keeps each subview's own flag: it says whether to come back active.
void DeactivateKeepingFlag(CObject* item) {
    CView* view = static_cast<CView*>(item);
    if (!view->visible) return;
    const Boolean was = view->active;
    view->Deactivate();
    // With one active and one inactive subview, the flags stay true and false after the enclosure
    // is deactivated, so Reactivate later wakes just the first.
    view->active = was;
}

}  // namespace

void CView::Activate() {
    // Set before the subviews are called, since their IsActive looks at this flag.
    active = true;
    ForceNextPrepare();
    if (subviews != nullptr) subviews->DoForEach(Reactivate);
}

void CView::Deactivate() {
    active = false;
    ForceNextPrepare();
    if (subviews != nullptr) subviews->DoForEach(DeactivateKeepingFlag);
    if (gGopher == this && supervisor != nullptr) supervisor->BecomeGopher(true);
}

// --- Subviews ----------------------------------------------------------------------------------

void CView::AddSubview(CView* theSubview) {
    if (subviews == nullptr) {
        subviews = new CList;
        subviews->IList();
    }
    subviews->Add(theSubview);
}

void CView::RemoveSubview(CView* theSubview) {
    if (subviews != nullptr) subviews->Remove(theSubview);
}

namespace {

Boolean ShownAndContains(CObject* item, void* param) {
    CView* view = static_cast<CView*>(item);
    return view->visible && view->Contains(*static_cast<Point*>(param));
}

}  // namespace

CView* CView::FindSubview(Point hitPt) {
    if (subviews == nullptr) return nullptr;
    // The search runs from the end of the list, so among overlapping subviews the later one wins.
    CView* hit = static_cast<CView*>(subviews->LastSuccess1(ShownAndContains, &hitPt));
    // A frontmost view that takes no clicks hides those behind it: the click is ours.
    return hit != nullptr && hit->wantsClicks ? hit : nullptr;
}

// Turns enclosure coordinates into ones relative to the origin: hEncl 500 with an origin of 300
// gives 200.
void CView::SubpaneLocation(int32_t hEncl, int32_t vEncl, int16_t* hLocation, int16_t* vLocation) {
    int32_t h, v;
    GetOrigin(&h, &v);
    *hLocation = static_cast<int16_t>(hEncl - h);
    *vLocation = static_cast<int16_t>(vEncl - v);
}

namespace {

struct MatchRecord {
    ViewTest test;
    void* param;
    CView* result;
};

// Searches depth first, a view before its subviews. Returning true stops the search at each level
// above. The match travels in the record because FirstSuccess1 yields the direct child that led to
// it, not the match itself.
Boolean Visit(CObject* item, void* param) {
    CView* view = static_cast<CView*>(item);
    MatchRecord* m = static_cast<MatchRecord*>(param);
    if (m->test(view, m->param)) {
        m->result = view;
        return true;
    }
    return view->subviews != nullptr && view->subviews->FirstSuccess1(Visit, m) != nullptr;
}

Boolean HasID(CView* view, void* param) { return view->GetID() == *static_cast<int32_t*>(param); }

}  // namespace

CView* CView::MatchView(ViewTest test, void* param) {
    MatchRecord m{test, param, nullptr};
    // The search starts with this view, so it can be its own match; the result stays null when
    // nothing passes the test.
    Visit(this, &m);
    return m.result;
}

CView* CView::FindViewByID(int32_t anID) { return MatchView(HasID, &anID); }

// --- Events ----------------------------------------------------------------------------------------------

void CView::DispatchClick(EventRecord* macEvent) {
    // The event goes down unchanged, level by level, until a view has no click-taking subview
    // under the point; that view handles it.
    if (CView* sub = FindSubview(macEvent->where)) {
        sub->DispatchClick(macEvent);
        return;
    }
    // Counted before the gopher is asked to step down, so a refused click counts as well.
    CountClicks(this, macEvent);
    if (canBeGopher && gGopher != this && !BecomeGopher(true)) return;   // the gopher refused
    Prepare();
    int32_t h, v;
    // Long coordinates may exceed the 16 bits of a Point, so the port's own corner serves as the
    // origin instead.
    if (longCoordinates) {
        h = macPort != nullptr ? macPort->portRect.left : 0;
        v = macPort != nullptr ? macPort->portRect.top : 0;
    } else {
        GetOrigin(&h, &v);
    }
    Point hit = macEvent->where;
    // Moves the point from window to drawing coordinates: 40 with an origin of 300 becomes 340.
    hit.h = static_cast<int16_t>(hit.h + static_cast<int16_t>(h));
    hit.v = static_cast<int16_t>(hit.v + static_cast<int16_t>(v));
    DoClick(hit, static_cast<int16_t>(macEvent->modifiers), static_cast<int32_t>(macEvent->when));
}

void CView::DoClick(Point, int16_t, int32_t) {}
Boolean CView::HitSamePart(Point, Point) { return true; }
void CView::DoMouseUp(EventRecord*) {}

void CountClicks(CView* theView, const EventRecord* macEvent) {
    // Time is measured from the last release to this press. With a double-click time of 30 ticks
    // and a release at 1000, a press at 1020 raises the count, while one at 1030 starts again at
    // 1. The view and the part hit must also be the same.
    const Boolean continues = theView == gLastViewHit && macEvent->when - gLastMouseUp.when < GetDblTime() &&
                              theView->HitSamePart(gLastMouseDown.where, macEvent->where);
    gClicks = continues ? static_cast<int16_t>(gClicks + 1) : 1;
    gLastViewHit = theView;
}

void CView::DispatchCursor(Point where, RgnHandle mouseRgn) {
    if (CView* sub = FindSubview(where)) {
        sub->DispatchCursor(where, mouseRgn);
        return;
    }
    LongRect aperture{};
    GetAperture(&aperture);
    Rect global{};
    FrameToGlobalR(&aperture, &global);
    // From here mouseRgn is built up as the area, in global coordinates, where this view's cursor
    // holds: its aperture, less the subviews that set their own, cut to the visible part of the
    // port.
    RectRgn(mouseRgn, &global);
    if (subviews != nullptr) {
        // A shared scratch region, created on first use.
        if (gUtilRgn == nullptr) gUtilRgn = NewRgn();
        const int32_t n = subviews->GetNumItems();
        for (int32_t i = 1; i <= n; ++i) {
            CView* sub = static_cast<CView*>(subviews->NthItem(i));
            // A subview that takes no clicks is not given the cursor by FindSubview, so its area
            // stays with this view.
            if (!sub->IsVisible() || !sub->wantsClicks) continue;
            LongRect frame{};
            sub->GetFrame(&frame);
            Rect r{};
            sub->FrameToGlobalR(&frame, &r);
            RectRgn(gUtilRgn, &r);
            DiffRgn(mouseRgn, gUtilRgn, mouseRgn);
        }
    }
    // Only what is visible of the port: its visible region, taken in global coordinates.
    if (macPort != nullptr) {
        GrafPtr saved;
        GetPort(&saved);
        MacSetPort(macPort);
        const Point topLeft{macPort->portRect.top, macPort->portRect.left};
        Point globalTopLeft = topLeft;
        LocalToGlobal(&globalTopLeft);
        // SetOrigin shifts visRgn along with the port's coordinates. For a port whose corner is at
        // global 100, 50, an origin of 100, 50 makes visRgn read as global, so it can be
        // intersected with mouseRgn. The old origin and port are then put back.
        SetOrigin(globalTopLeft.h, globalTopLeft.v);
        SectRgn(mouseRgn, macPort->visRgn, mouseRgn);
        SetOrigin(topLeft.h, topLeft.v);
        MacSetPort(saved);
    }
    AdjustCursor(where, mouseRgn);
}

void CView::AdjustCursor(Point, RgnHandle) { TheShellForViews().SetCursor(&qd.arrow); }

// --- Preparation ---------------------------------------------------------------------------------------

void CView::Prepare() { cPreparedView = this; }

// With no view on record, a Prepare that skips work for the view already prepared has to set
// everything up again. Call it after changing state that preparation depends on.
void CView::ForceNextPrepare() { cPreparedView = nullptr; }

void CView::FrameToGlobalR(const LongRect*, Rect*) {}
