// framework/core/CTask.h
#pragma once
// An undoable action. Its name is string nameIndex of 'STR#' 130, from which the
// document makes the Undo item's text.
#include "framework/core/CObject.h"

constexpr int16_t kUndoNamesList = 130;

class CTask : public CObject {
    DECLARE_CLASS_INFO(CTask)
public:
    void ITask(int16_t aNameIndex);

    virtual int16_t GetNameIndex();
    virtual void Do();
    // Toggles `undone`; subclasses reverse or re-apply their effect and call this.
    virtual void Undo();
    virtual void Redo();   // redo is the undo of the undo
    virtual Boolean IsUndone();

    int16_t nameIndex;
    Boolean undone;
};
