// framework/controls/CResizeBox.h
#pragma once
// A size box inside the block structure window: dragging it resizes one of the window's
// scroll panes and lays out the other panes around it, then sets the window's least size
// so that no pane can be squeezed away.
#include "framework/views/CSizeBox.h"

class CScrollPane;
class CWindow;

// What a resize box asks of the block structure document whose window it lays out: the
// window and its five scroll panes, laid out in two columns (icon, connectors and the
// optional message list on the left; help and code on the right). The document provides it.
class StructureLayout {
public:
    virtual ~StructureLayout() = default;
    virtual CWindow* LayoutWindow() = 0;
    virtual CScrollPane* IconScroll() = 0;
    virtual CScrollPane* ConnectorScroll() = 0;
    virtual CScrollPane* MessageScroll() = 0;   // none when the document has no message list
    virtual CScrollPane* HelpScroll() = 0;
    // The code pane's; a hierarchical block's structure document answers its worksheet pane's.
    virtual CScrollPane* CodeScroll() = 0;
};

enum ResizeMode : int16_t {
    kResizeBoth = 0,
    kResizeWidth = 1,
    kResizeHeight = 2,
};

class CResizeBox : public CSizeBox {
    DECLARE_CLASS_INFO(CResizeBox)
public:
    virtual void IResizeBox(CView* anEnclosure, CBureaucrat* aSupervisor, StructureLayout* aStructureDoc,
                            CScrollPane* aResizedPane, int16_t aResizeMode, int16_t aMinHeight, int16_t aBottomGap);

    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void Activate() override;

    StructureLayout* structureDoc;   // not owned
    CScrollPane* resizedPane;        // not owned
    int16_t resizeMode;
    int16_t minHeight;
    int16_t bottomGap;

protected:
    // The outline dragged with the mouse, in global coordinates, from the resized pane's
    // frame g and the window's interior wg; answers the outline where the button came up.
    Rect TrackOutline(Point startGlobal, const Rect& g, const Rect& wg);
    // Moves the other panes after the resized one changed by (dh, dv).
    void LayOutOthers(int16_t dh, int16_t dv, const Rect& wg);
    // The window's least size, from where the panes now end.
    void SetLeastSize(const LongRect& interior);
};
