// framework/fastedit/BClickMargin.h
#pragma once
// A pane around an editor whose empty margin passes clicks and cursor tracking on to the
// editor: a click left of a line acts as a click at the editor's left edge on that line.
#include "framework/views/CPane.h"

class BClickMargin : public CPane {
    DECLARE_CLASS_INFO(BClickMargin)
public:
    virtual void IClickMargin(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                              int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing);
    void DispatchClick(EventRecord* macEvent) override;
    void DispatchCursor(Point where, RgnHandle mouseRgn) override;

private:
    // The first pane among the subviews when the point hits none of them; otherwise none.
    CPane* MarginTarget(Point where);
    // The point pinned into the target's aperture (window coordinates).
    static Point Pinned(CPane* target, Point where);
};
