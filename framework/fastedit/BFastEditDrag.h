// framework/fastedit/BFastEditDrag.h
#pragma once
// The mouse task of the editor's selection: single, double and triple clicks select
// from the caret, by words or by lines; dragging grows the selection from its anchor in
// the same unit; shift-clicks grow the current selection; dragging past the view scrolls.
#include "framework/core/CMouseTask.h"
#include "framework/text/CTextAncestor.h"

class BFastEdit;

class BFastEditDrag : public CMouseTask {
    DECLARE_CLASS_INFO(BFastEditDrag)
public:
    virtual void IFastEditDrag(int16_t aNameIndex, BFastEdit* anEditor);
    // Sets the selection of a click without shift at the frame point.
    virtual void InitTracking(LongPt* pt);
    // Makes the editor's selection the anchor; the end follows the mouse.
    virtual void SetSelRoot();

    void BeginTracking(LongPt* startPt) override;
    void KeepTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;
    void EndTracking(LongPt* currPt, LongPt* prevPt, LongPt* startPt) override;

    BFastEdit* editor;   // not owned
    int32_t anchorStart;
    int16_t anchorStartLine;
    int32_t anchorStartH;
    int32_t anchorEnd;
    int16_t anchorEndLine;
    int32_t anchorEndH;
    int32_t lastOffset;
    HiliteExt movingEnd;
    int16_t clickCount;
};
