// modelwindow/CThumbTask.h
#pragma once
// The mouse task that drags the thumb of a slider item: the thumb follows the mouse
// between its lowest and highest position; undo sets the slider back to the value it had
// before, the next undo forward again.
#include "framework/core/CMouseTask.h"

// What the task asks of the slider whose thumb it drags. The slider item implements it.
class ThumbSlider {
public:
    virtual ~ThumbSlider() = default;
    virtual int16_t SliderValue() = 0;
    virtual void EraseCurrentThumb() = 0;
    // Moves the thumb to `position`; `dragging` while the mouse drags it.
    virtual void DoThumbDragged(int16_t position, Boolean dragging) = 0;
};

// The undo name of a slider drag.
constexpr int16_t kUndoSlider = 38;

class CThumbTask : public CMouseTask {
    DECLARE_CLASS_INFO(CThumbTask)
public:
    virtual void IThumbTask(int16_t aNameIndex, int16_t aValue, ThumbSlider* aSlider, int16_t aLowest,
                            int16_t aHighest);
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void Undo() override;

    ThumbSlider* slider;   // not owned
    int16_t value;         // the slider's value before the drag (after an undo, before it)
    int16_t lowest;
    int16_t highest;
};
