// framework/controls/CPatternGrid.h
#pragma once
// A grid selector of QuickDraw patterns described by a 'PtGd' resource: its layout, its
// command base, a 'PAT#' list and, per cell, the pattern's index in that list. The last
// cell is the "none" cell, a red "N".
#include "framework/controls/CGridSelector.h"

// 'PtGd': eleven big-endian words, which the resource loader turns into this machine's
// order, then the index list, which stays as stored and is turned by the grid.
enum : int {
    kPtGdRows = 0,
    kPtGdColumns = 2,
    kPtGdCellWidth = 4,
    kPtGdCellHeight = 6,
    kPtGdHSizing = 8,
    kPtGdVSizing = 10,
    kPtGdHEncl = 12,
    kPtGdVEncl = 14,
    kPtGdCommandBase = 16,
    kPtGdPatternList = 18,
    kPtGdCount = 20,
    kPtGdIndexes = 22,
};

class CPatternGrid : public CGridSelector {
    DECLARE_CLASS_INFO(CPatternGrid)
public:
    // Fails when the resource is missing or shorter than its index list says.
    void IPatternGrid(int16_t resID, CView* anEnclosure, CBureaucrat* aSupervisor);
    void Dispose() override;

    // The pattern of the selected item.
    virtual void GetPattern(Pattern* pattern);

    void DrawItem(int16_t item, Rect* box) override;
    void HiliteItem(int16_t item, int16_t state) override;

    int16_t patternListID;
    int16_t patternCount;
    Handle patternIndexes;   // patternCount 16-bit indexes, this machine's order; owned

private:
    int16_t IndexOf(int16_t item);
};
