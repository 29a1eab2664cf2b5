// modelwindow/CDragger.h
#pragma once
// The mouse task that draws a rubber band from the click to the mouse, or drags a
// rectangle of fixed size, in gray XOR. Its creator reads the final rectangle from
// bandRect and disposes of it; it is never undone.
#include "framework/core/CMouseTask.h"
#include "framework/core/LongCoords.h"
#include "toolbox/MacTypes.h"

class CPanorama;

class CDragger : public CMouseTask {
    DECLARE_CLASS_INFO(CDragger)
public:
    // `pin` receives the pane's scrollable area; with `fixed` the given rectangle is
    // moved as a whole instead of being stretched from the click.
    virtual void IDragger(int16_t aNameIndex, CPanorama* aPane, LongRect* pin, const Rect* fixed = nullptr);
    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;

    CPanorama* pane;   // not owned
    Point startPt;
    Point endPt;
    Rect bandRect;
    Boolean fixedSize;
};

// The rectangle two points span, whichever way round they lie.
Rect SpannedRect(Point a, Point b);
