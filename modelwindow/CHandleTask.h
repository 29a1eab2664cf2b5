// modelwindow/CHandleTask.h
#pragma once
// The mouse task that drags a text border by the handle grabbed: a left handle moves the
// left edge, a right handle the right edge (never closer than 4 pixels to the other side
// of the interior), the frame moves the whole border. Only the width changes. Undo puts
// the frame back, the next undo forward again.
#include "framework/core/CMouseTask.h"
#include "toolbox/MacTypes.h"

class CTextBorder;

class CHandleTask : public CMouseTask {
    DECLARE_CLASS_INFO(CHandleTask)
public:
    virtual void IHandleTask(int16_t aNameIndex, CTextBorder* aBorder);
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void Undo() override;

    CTextBorder* border;   // not owned
    Rect savedFrame;       // in the enclosure's coordinates
};

// The model window's answer to the text border: handle drags are CHandleTasks.
void InstallHandleTasks();
