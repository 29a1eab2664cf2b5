// framework/core/CMouseTask.h
#pragma once
// An action driven by mouse tracking in a pane: BeginTracking once, KeepTracking for
// every pass while the button is down, EndTracking after it is released. Points are in
// the pane's frame coordinates.
#include "framework/core/CTask.h"
#include "framework/core/LongCoords.h"

class CMouseTask : public CTask {
    DECLARE_CLASS_INFO(CMouseTask)
public:
    void IMouseTask(int16_t aNameIndex);

    virtual void BeginTracking(LongPt* startPt);
    virtual void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt);
    virtual void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt);
};
