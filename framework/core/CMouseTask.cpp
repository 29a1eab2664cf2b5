// framework/core/CMouseTask.cpp
#include "framework/core/CMouseTask.h"

// Supplies do-nothing tracking steps, so a subclass overrides just those it needs; name and undo
// state come from CTask.
DEFINE_CLASS_INFO(CMouseTask, CTask)

void CMouseTask::IMouseTask(int16_t aNameIndex) {
    ITask(aNameIndex);
}

void CMouseTask::BeginTracking(LongPt*) {}
void CMouseTask::KeepTracking(LongPt*, LongPt*, LongPt*) {}
void CMouseTask::EndTracking(LongPt*, LongPt*, LongPt*) {}
