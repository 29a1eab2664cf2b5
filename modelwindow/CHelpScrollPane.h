// modelwindow/CHelpScrollPane.h
#pragma once
// The scroll pane of a block dialog window and of a hierarchical block's window: its bottom
// bar carries the Help button (which sends 1540 to the window's document) and, beside it,
// the field of the block's label; the horizontal scroll bar starts after both. With a tab
// row above, the pane keeps below the row whatever the window's size.
#include "framework/controls/CScrollPane.h"

class CBlock;
class CBlockLabel;
class CButton;

constexpr int16_t kHelpButtonCNTL = 400;
constexpr int32_t kHelpCommand = 1540;   // the window's document shows the block's help

class CHelpScrollPane : public CScrollPane {
    DECLARE_CLASS_INFO(CHelpScrollPane)
public:
    // `aTabGrid` is the dialog's tab row, or null; the dialog tells the row of this pane.
    virtual void IHelpScrollPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                 int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing,
                                 Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox, CBlock* aBlock,
                                 CPane* aTabGrid);
    void IScrollPaneX(Boolean hasHoriz, Boolean hasVert, Boolean hasSizeBox) override;
    // With a tab row, the requested directions take the enclosure's frame, the vertical
    // one less the row at the top; without one, the pane fills the enclosure's frame
    // both ways whatever is asked.
    void FitToEnclFrame(Boolean horiz, Boolean vert) override;
    void AdjustToEnclosure(const Rect* delta) override;
    // The tab row is drawn again, since the panorama's scrolling may reach under it.
    void DoScroll(int32_t hDelta, int32_t vDelta) override;
    void Draw(Rect* area) override;
    void Refresh() override;
    // The Help button lies over the corner of the dialog's canvas: a click on it is the
    // button's, not the canvas's.
    CView* FindSubview(Point hitPt) override;

    CButton* helpButton;      // a subview
    CBlockLabel* blockLabel;  // a subview
    CBlock* block;            // not owned
    CPane* tabGrid;           // not owned; null without tabs
};
