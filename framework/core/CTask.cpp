// framework/core/CTask.cpp
#include "framework/core/CTask.h"

// Keeps the name index and undone flag; Redo calls the virtual Undo, so one override serves both
// directions.
DEFINE_CLASS_INFO(CTask, CObject)

void CTask::ITask(int16_t aNameIndex) {
    nameIndex = aNameIndex;
    undone = false;
}

int16_t CTask::GetNameIndex() { return nameIndex; }
void CTask::Do() {}
void CTask::Undo() { undone = !undone; }
void CTask::Redo() { Undo(); }
Boolean CTask::IsUndone() { return undone; }
