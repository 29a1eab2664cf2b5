// modelwindow/CStringTask.h
#pragma once
// The undo task of a changed label of a table or plot. Undo hands the text from before
// the change back to the owner's label change, which applies it and makes a new string
// task the document's last: the undone task is released by that, so redoing undoes the
// new one.
#include "framework/core/CTask.h"
#include "toolbox/MacTypes.h"

// What a string task asks of the pane whose label it changed: label `item` set back to
// `text` through the owner's label change, which makes and notifies a new string task.
class StringTaskOwner {
public:
    virtual ~StringTaskOwner() = default;
    virtual void RestoreLabel(ConstStr255Param text, int16_t item) = 0;
};

class CPane;

constexpr int16_t kUndoLabel = 33;

class CStringTask : public CTask {
    DECLARE_CLASS_INFO(CStringTask)
public:
    void IStringTask(int16_t aNameIndex, StringTaskOwner* anOwner, int16_t anItem, ConstStr255Param newText,
                     ConstStr255Param oldText);
    void Dispose() override;
    void Undo() override;

    StringTaskOwner* owner;   // not owned
    CPane* origin;            // a pane that keeps this as its lastTask, or none
    int16_t item;             // the label changed
    Str255 text1;             // the text after the change
    Str255 text2;             // the text before it
};
