// framework/views/CView.h
#pragma once
// The base of everything shown: desktop, windows and panes. A view is a bureaucrat in
// the chain of command and a node of the view tree (its subviews, back to front). It
// routes clicks and cursor adjustment to the frontmost subview under the mouse, counts
// multiple clicks, finds views by id or test, and keeps the prepared-view cache: the one
// view whose port, origin and clip are set up for drawing.
#include "framework/core/CBureaucrat.h"
#include "framework/core/LongCoords.h"
#include "toolbox/events/Events.h"

class CList;
class CView;

// A test for MatchView: true for the view wanted.
using ViewTest = Boolean (*)(CView* view, void* param);

class CView : public CBureaucrat {
    DECLARE_CLASS_INFO(CView)
public:
    // The view is not added to the enclosure's subviews here: subclasses do that.
    virtual void IView(CView* anEnclosure, CBureaucrat* aSupervisor);
    // Loads the template resource (of the program's resource file) and runs IViewTemp.
    virtual void IViewRes(ResType rType, int16_t resID, CView* anEnclosure, CBureaucrat* aSupervisor);
    // The template starts with three 16-bit words: visible, active, wants clicks.
    virtual void IViewTemp(CView* anEnclosure, CBureaucrat* aSupervisor, Ptr viewData);
    // A negative argument leaves its field as it is.
    virtual void SetIndexTypeDMItems(int32_t index, int16_t type, int16_t dm1, int16_t dm2);
    void Dispose() override;

    virtual Boolean IsVisible();
    virtual Boolean IsActive();
    virtual Boolean ReallyVisible();
    virtual GrafPtr GetMacPort();
    virtual void GetOrigin(int32_t* hOrigin, int32_t* vOrigin);
    virtual void GetFrame(LongRect* theFrame);
    virtual void GetInterior(LongRect* theInterior);
    virtual void GetAperture(LongRect* theAperture);
    virtual Boolean Contains(Point thePoint);
    virtual void SetWantsClicks(Boolean wants);
    virtual Boolean GetWantsClicks();
    virtual void SetCanBeGopher(Boolean canBe);
    virtual Boolean CanBeGopher();
    virtual void SetID(int32_t anID);
    virtual int32_t GetID();
    virtual void UseLongCoordinates(Boolean useLong);
    virtual void Show();
    virtual void Hide();
    virtual void Activate();
    virtual void Deactivate();
    // `where` of the mouse-down is in window coordinates.
    virtual void DispatchClick(EventRecord* macEvent);
    virtual void DoClick(Point hitPt, int16_t modifierKeys, int32_t when);
    virtual Boolean HitSamePart(Point pointA, Point pointB);
    virtual void DoMouseUp(EventRecord* macEvent);
    virtual void DispatchCursor(Point where, RgnHandle mouseRgn);
    virtual void AdjustCursor(Point where, RgnHandle mouseRgn);
    virtual void GetBalloonInfo(Point where, int16_t* balloonVariant, Rect* hotRect);
    virtual void ShowHelpBalloon(Point where);
    virtual int16_t GetHelpResID();
    virtual void AddSubview(CView* theSubview);
    virtual void RemoveSubview(CView* theSubview);
    virtual CView* FindSubview(Point hitPt);
    virtual void SubpaneLocation(int32_t hEncl, int32_t vEncl, int16_t* hLocation, int16_t* vLocation);
    virtual CView* FindViewByID(int32_t anID);
    // Depth first, pre-order, this view first.
    virtual CView* MatchView(ViewTest test, void* param);
    virtual void Prepare();
    virtual void FrameToGlobalR(const LongRect* frameRect, Rect* globalRect);

    // Forgets the prepared view: the next Prepare does its full work. Anything that
    // draws into another port or changes a port's origin, clip, size or visibility
    // calls it afterwards.
    static void ForceNextPrepare();
    // The bytes of a view template that IViewTemp reads; IViewRes refuses a shorter
    // resource as damaged.
    virtual Size TemplateSize();
    static CView* cPreparedView;
    static CView* cCurrHelpView;
    static CView* cLastHelpView;

    GrafPtr macPort;
    CView* enclosure;
    CList* subviews;            // back to front; owned
    Boolean visible;
    Boolean active;
    Boolean wantsClicks;
    Boolean canBeGopher;
    int32_t viewID;
    Boolean longCoordinates;
    int16_t spare;
    int16_t tabNumber;          // the dialog tab the view shows on; 0 every tab
    int32_t itemIndex;
    int16_t dmItem1;
    int16_t dmItem2;
    int16_t itemType;
    Boolean enabled;
};

// Counts the clicks of a run on one view: gClicks 1 for a single click, 2 for a double...
void CountClicks(CView* theView, const EventRecord* macEvent);

extern CView* gLastViewHit;
extern int16_t gClicks;
extern EventRecord gLastMouseDown;
extern EventRecord gLastMouseUp;
