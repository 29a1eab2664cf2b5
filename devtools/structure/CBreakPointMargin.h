// devtools/structure/CBreakPointMargin.h
#pragma once
// The strip at the left edge of a source pane, between its scroll pane's edge and the
// code. It encloses the code pane, which it moves right by its width. In a structure or
// include window it is a plain gap of 4 pixels that draws nothing and passes a click on to
// the code's line beside it; the debugger's source window gives it its width of 20 and
// its marks.
#include "framework/fastedit/BClickMargin.h"

class CFastEditUndo;

constexpr int16_t kSourceMarginWidth = 4;
constexpr int16_t kDebuggerMarginWidth = 20;

class CBreakPointMargin : public BClickMargin {
    DECLARE_CLASS_INFO(CBreakPointMargin)
public:
    // `block` is the block whose code is shown (or none); `debugDoc` the debugger window
    // it serves (none in a structure or include window).
    virtual void IBreakPointMargin(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                   int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                                   CObject* block, CObject* debugDoc);
    // Moves the code pane right of the strip and makes it narrower by the strip's width.
    virtual void InstallMargin(CFastEditUndo* codePane, int16_t width);
    virtual void ChangeBlock(CObject* block);

    CFastEditUndo* codePane;   // not owned: a subview
    CObject* itsBlock;         // not owned
    CObject* itsDebugDoc;      // not owned; none outside the debugger
    int16_t marginWidth;
};
