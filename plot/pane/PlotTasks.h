// plot/pane/PlotTasks.h
#pragma once
// The undoable actions of a plot pane: zooming in to a dragged rectangle, sliding the axis
// ranges, drawing a signal by hand, every change of the axis limits, a label's new text
// and a change made in the signal key. Each Undo swaps the stored state with the live
// one, so a second undo redoes.
#include "framework/core/CMouseTask.h"
#include "toolbox/MacTypes.h"

class CGrafData;
class CPane;
class CPlotPane;

// A task made in a pane stays that pane's `lastTask` while it lives, so that the pane,
// should it go first (a graph clone and its trace window go with their plotter while the
// canvas's document keeps the task), has the document drop the task, whose Undo would
// otherwise reach the disposed pane. Each task here forgets itself in its pane on Dispose.
void NotifyPaneTask(CPane* pane, CTask* task);
void ForgetPaneTask(CPane* pane, CTask* task);

// The six axis limits in the order X min, X max, Y1 min, Y1 max, Y2 min, Y2 max.
struct PlotLimits {
    double v[6];
    static PlotLimits Of(const CGrafData& plot);
};

class CMagnify : public CMouseTask {
    DECLARE_CLASS_INFO(CMagnify)
public:
    void IMagnify(int16_t nameIndex, CPlotPane* aPane, CGrafData* aPlot);
    void Dispose() override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void Undo() override;

    CPlotPane* pane;
    CGrafData* plot;
    int16_t paneWidth, paneHeight;
    PlotLimits limits;
};

class CSlide : public CMouseTask {
    DECLARE_CLASS_INFO(CSlide)
public:
    void ISlide(int16_t nameIndex, CPlotPane* aPane, CGrafData* aPlot);
    void Dispose() override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void Undo() override;

    CPlotPane* pane;
    CGrafData* plot;
    Rect scrollRect;
    int16_t paneWidth, paneHeight;
    PlotLimits limits;
};

class CDrawPlot : public CMouseTask {
    DECLARE_CLASS_INFO(CDrawPlot)
public:
    void IDrawPlot(int16_t nameIndex, CPlotPane* aPane, CGrafData* aPlot, int32_t aSignal);
    void Dispose() override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void Undo() override;

    CPlotPane* pane;
    CGrafData* plot;
    Handle snapshot;        // one double per point
    int16_t pointCount;     // kept in 16 bits
    int32_t signal;
};

class CRescaleTask : public CTask {
    DECLARE_CLASS_INFO(CRescaleTask)
public:
    virtual void IRescaleTask(int16_t nameIndex, CPlotPane* aPane, CGrafData* aPlot, double xMin, double xMax,
                              double y1Min, double y1Max, double y2Min, double y2Max);
    void Dispose() override;
    void Undo() override;

    CPlotPane* pane;
    CGrafData* plot;
    PlotLimits limits;
};

// What a change task asks of the signal key: one field of a signal set back.
class SignalKeyFields {
public:
    virtual ~SignalKeyFields() = default;
    virtual void Modify(int32_t signal, int16_t column, int16_t value) = 0;
};

class CChangeTask : public CTask {
    DECLARE_CLASS_INFO(CChangeTask)
public:
    virtual void IChangeTask(int16_t nameIndex, SignalKeyFields* aKey, CPlotPane* aPane, int32_t aSignal,
                             int16_t aProperty, int16_t anOld, int16_t aNew);
    void Dispose() override;
    void Undo() override;

    SignalKeyFields* key;
    CPane* keyPane;         // the key's pane, which notified this task
    CPlotPane* pane;
    CGrafData* plot;
    int32_t signal;
    int16_t property, oldValue, newValue;
};

