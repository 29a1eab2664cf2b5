// devtools/debugger/CDebugResizeBox.h
#pragma once
// The box in the bottom-right corner of the debugger window's stack crawl and variables
// pane: dragging it resizes that pane, and the other panes follow so that the three still
// tile the window (the stack crawl's box moves the border to the variables pane sideways
// and both boxes move the border above the code pane up and down).
#include "framework/controls/CResizeBox.h"   // kResizeBoth, kResizeWidth, kResizeHeight

class CDebugSourceDoc;

class CDebugResizeBox : public CSizeBox {
    DECLARE_CLASS_INFO(CDebugResizeBox)
public:
    // `pane`: the scroll pane that encloses the box; the box takes the place of its size box.
    virtual void IDebugResizeBox(CView* anEnclosure, CBureaucrat* aSupervisor, CDebugSourceDoc* aDebugger,
                                 CPane* aPane, int16_t aKind, int16_t aMinimumHeight, int16_t aSpaceBelow);
    void Activate() override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;

    // The panes' sizes after a drag that ended `dh` lower and `dw` further right (the
    // limits of the window are renewed; the window is redrawn).
    void ResizePanes(int16_t dw, int16_t dh);

    CDebugSourceDoc* itsDebugger;   // not owned
    CPane* itsPane;                 // the enclosing scroll pane
    int16_t kind, minimumHeight, spaceBelow;
};
