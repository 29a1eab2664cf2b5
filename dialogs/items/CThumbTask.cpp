// dialogs/items/CThumbTask.cpp
#include "dialogs/items/CThumbTask.h"

#include <algorithm>

#include "dialogs/items/CSliderPane.h"

// Drags the thumb by passing bounded mouse coordinates to the slider, and keeps one position that
// Undo exchanges with the slider's current one.
DEFINE_CLASS_INFO(CThumbTask, CMouseTask)

void CThumbTask::IThumbTask(int16_t nameIndex, int32_t oldPosition, CSliderPane* slider, int16_t low,
                            int16_t high) {
    IMouseTask(nameIndex);
    itsSlider = slider;
    position = oldPosition;
    lowest = low;
    highest = high;
    // Lies outside the 16-bit bounds, so the first KeepTracking never counts as a repeat.
    lastMouse = INT32_MIN;
}

void CThumbTask::BeginTracking(LongPt*) {}
void CThumbTask::EndTracking(LongPt*, LongPt*, LongPt*) {}

void CThumbTask::KeepTracking(LongPt* currPt, LongPt*, LongPt*) {
    const int32_t v = std::clamp<int32_t>(currPt->v, lowest, highest);
    if (v == lastMouse) return;
    lastMouse = v;
    itsSlider->EraseCurrentThumb();
    itsSlider->DoThumbDragged(static_cast<int16_t>(v), true);
}

void CThumbTask::Undo() {
    const int32_t old = position;
    // With 30 kept and the thumb at 70, this keeps 70 and moves to 30; the next call reverses it.
    position = itsSlider->thumbPos;
    if (old != position) {
        itsSlider->EraseCurrentThumb();
        itsSlider->DoThumbDragged(static_cast<int16_t>(old), false);
    }
    CMouseTask::Undo();
}
