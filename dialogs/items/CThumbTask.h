// dialogs/items/CThumbTask.h
#pragma once
// The mouse task that drags a slider's thumb, and the undoable move it leaves behind.
#include "framework/core/CMouseTask.h"

class CSliderPane;

class CThumbTask : public CMouseTask {
    DECLARE_CLASS_INFO(CThumbTask)
public:
    // `lowest` and `highest` bound the mouse's vertical coordinate (the track's top and bottom).
    virtual void IThumbTask(int16_t nameIndex, int32_t oldPosition, CSliderPane* slider, int16_t lowest,
                            int16_t highest);

    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    // Swaps the kept position with the slider's, moving the thumb back (or forth again).
    void Undo() override;

    CSliderPane* itsSlider;
    int32_t position;
    int16_t lowest;
    int16_t highest;
    int32_t lastMouse;
};
