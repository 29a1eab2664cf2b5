// modelwindow/CContainerResizeTask.h
#pragma once
// The mouse task that resizes a worksheet OLE object by its handle: the bottom-right
// corner follows the mouse, snapped to the grid, never left of or above the top-left.
// Undo puts the earlier corner back, the next undo the new one.
#include "framework/core/CMouseTask.h"
#include "toolbox/MacTypes.h"

class CDocument;
class CPanorama;
class CWorkShtObj;

class CContainerResizeTask : public CMouseTask {
    DECLARE_CLASS_INFO(CContainerResizeTask)
public:
    virtual void IContainerResizeTask(int16_t aNameIndex, CDocument* aDocument, CPanorama* aPane,
                                      CWorkShtObj* anObject, Point where);
    void Undo() override;
    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;

    bool Resized() const { return start.h != end.h || start.v != end.v; }

    CDocument* document;
    CPanorama* pane;
    CWorkShtObj* object;
    LongPt start;   // the bottom-right corner when tracking began
    LongPt end;     // the mouse when it ended
    int16_t hOffset, vOffset;

private:
    void SetCorner(int32_t v, int32_t h, Boolean drawNow);
};
