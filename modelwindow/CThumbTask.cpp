// modelwindow/CThumbTask.cpp
#include "modelwindow/CThumbTask.h"

#include <algorithm>

// Keeps a dragged slider thumb within its range and exchanges the stored value with the slider's
// on undo.
DEFINE_CLASS_INFO(CThumbTask, CMouseTask)

void CThumbTask::IThumbTask(int16_t aNameIndex, int16_t aValue, ThumbSlider* aSlider, int16_t aLowest,
                            int16_t aHighest) {
    IMouseTask(aNameIndex);
    value = aValue;
    slider = aSlider;
    lowest = aLowest;
    highest = aHighest;
}

void CThumbTask::KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt*) {
    // The thumb runs along the point's first coordinate.
    currPt->v = std::clamp<int32_t>(currPt->v, lowest, highest);
    // With a highest of 100, a point at 130 becomes 100, and nothing is redrawn if the previous
    // one was 100 too.
    if (currPt->v == prevPt->v) return;
    slider->EraseCurrentThumb();
    slider->DoThumbDragged(static_cast<int16_t>(currPt->v), true);
}

void CThumbTask::Undo() {
    const int16_t old = value;
    // Read before the thumb moves, or the value to redo would be lost.
    value = slider->SliderValue();
    if (old != value) {
        slider->EraseCurrentThumb();
        slider->DoThumbDragged(old, false);
    }
    CMouseTask::Undo();
}
