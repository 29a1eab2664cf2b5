// modelwindow/CStringTask.cpp
#include "modelwindow/CStringTask.h"

#include <cstring>

#include "framework/views/CPane.h"

// Holds both texts of a label change and, on undo, gives the earlier one back to the owner, which
// replaces this task during the call.
DEFINE_CLASS_INFO(CStringTask, CTask)

void CStringTask::IStringTask(int16_t aNameIndex, StringTaskOwner* anOwner, int16_t anItem, ConstStr255Param newText,
                              ConstStr255Param oldText) {
    ITask(aNameIndex);
    owner = anOwner;
    origin = nullptr;
    item = anItem;
    std::memcpy(text1, newText, newText[0] + 1u);
    std::memcpy(text2, oldText, oldText[0] + 1u);
}

void CStringTask::Dispose() {
    // Cleared only while it still names this task, so that a newer task recorded there stays.
    if (origin != nullptr && origin->lastTask == this) origin->lastTask = nullptr;
    CTask::Dispose();
}

void CStringTask::Undo() {
    Str255 swap;
    std::memcpy(swap, text1, text1[0] + 1u);
    std::memcpy(text1, text2, text2[0] + 1u);
    std::memcpy(text2, swap, swap[0] + 1u);
    // The owner's new task replaces this one, which is released before the call returns.
    Str255 restored;
    std::memcpy(restored, text1, text1[0] + 1u);
    StringTaskOwner* labelOwner = owner;
    const int16_t label = item;
    // The inherited undo has to come first, since this object is gone once RestoreLabel returns.
    CTask::Undo();
    labelOwner->RestoreLabel(restored, label);
}
