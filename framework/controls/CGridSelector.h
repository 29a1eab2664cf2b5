// framework/controls/CGridSelector.h
#pragma once
// A selector whose items are equal cells in rows and columns, numbered row by row, with
// optional one-pixel grid lines at each cell's right and bottom edge. The palettes of the
// program derive from it and draw their items into the cells.
#include "framework/controls/CSelector.h"

class CGridSelector : public CSelector {
    DECLARE_CLASS_INFO(CGridSelector)
public:
    void IGridSelector(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aHEncl, int16_t aVEncl,
                       SizingOption aHSizing, SizingOption aVSizing, int16_t aFirstSelection, int16_t aCommandBase,
                       int16_t aRows, int16_t aColumns, int16_t aCellWidth, int16_t aCellHeight);

    virtual void DrawGrid();
    // Draws an item's content into its box; nothing here.
    virtual void DrawItem(int16_t item, Rect* box);
    virtual void FindItemBox(int16_t item, Rect* box);
    virtual void SetGridOn(Boolean on);

    void Draw(Rect* area) override;
    void HiliteItem(int16_t item, int16_t state) override;
    int16_t FindItem(Point framePt) override;

    int16_t rows;
    int16_t columns;
    int16_t cellWidth;    // grid line included
    int16_t cellHeight;   // grid line included
    Boolean gridOn;
};

// Inverts the box (states 0 and 1) or flashes a frame around it (state 2), in the
// current port.
void InvertOrFlashBox(const Rect* box, int16_t state);

// A grid selector that scrolls its selection into view: the program's one-column lists.
class CGridSelectorFix : public CGridSelector {
    DECLARE_CLASS_INFO(CGridSelectorFix)
public:
    void IGridSelectorFix(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aHEncl, int16_t aVEncl,
                          SizingOption aHSizing, SizingOption aVSizing, int16_t aFirstSelection,
                          int16_t aCommandBase, int16_t aRows, int16_t aColumns, int16_t aCellWidth,
                          int16_t aCellHeight);
    void HiliteItem(int16_t item, int16_t state) override;
    void ScrollToSelection() override;
};
