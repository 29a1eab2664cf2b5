// framework/views/CDragTask.h
#pragma once
// The mouse task that drags a horizontal split line across a pane (the plot window's
// splitter) and can undo the move. The line is drawn in XOR mode, so drawing it twice
// erases it; undo jumps the splitter back and the next undo jumps it forward again.
#include "framework/core/CMouseTask.h"

class CBureaucrat;
class CPane;

// What the task asks of the pane that started the drag: moving the split line to a
// vertical position. The splitter pane implements it; a splitter without it ignores undo.
class SplitLineJumper {
public:
    virtual ~SplitLineJumper() = default;
    virtual void jump(int16_t v) = 0;
};

// What the task asks of its owner: the pane the line is drawn across. An owner that is
// itself a pane is drawn across directly.
class SplitLineOwner {
public:
    virtual ~SplitLineOwner() = default;
    virtual CPane* SplitLinePane() = 0;
};

class CDragTask : public CMouseTask {
    DECLARE_CLASS_INFO(CDragTask)
public:
    virtual void IDragTask(int16_t aNameIndex, CBureaucrat* aSplitter, CBureaucrat* anOwner);

    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void Undo() override;

    CBureaucrat* splitter;
    CBureaucrat* owner;
    int16_t lineWidth;
    int16_t lineHeight;
    int16_t startV;
    int16_t endV;

private:
    CPane* LinePane() const;
    void DrawLine(int16_t v) const;
};
