// draw/tools/CPatternsDir.h
#pragma once
// The pattern palette, a floating window that tears off the Tools window and drops down
// from menu 73, and the quick patterns of the Tools window. Their picks set gPatternID and
// gPattern and go to the Tools director.
#include "framework/controls/CPatternGrid.h"
#include "framework/controls/CTearOffMenu.h"

class CPopSelectorMDEF;

constexpr int16_t kPatternGridID = 73;
constexpr int16_t kQuickPatternsID = 75;

// The pattern number (in 'PAT#' 128) that item `item` of a pattern grid shows; 0 none.
int16_t PatternNumberOf(CPatternGrid* grid, int16_t item);
void SetPatternNumberOf(CPatternGrid* grid, int16_t item, int16_t number);
// The first item with that pattern number, the grid's last item excepted; 0 when none.
int16_t ItemOfPatternNumber(CPatternGrid* grid, int16_t number);

class CPatternsDir : public CTearOffMenu {
    DECLARE_CLASS_INFO(CPatternsDir)
public:
    void IPatternsDir(CDirectorOwner* anApplication);
    void Dispose() override;

    virtual void SelectPattern(int16_t item);
    virtual void GetPattern(Pattern* pattern);

    void DoCommand(int32_t theCommand) override;
    void CloseWind(CWindow* theWindow) override;

    CPatternGrid* grid;
    CPopSelectorMDEF* menuDef;   // owned
};

// The quick patterns: item 4 takes the pattern last picked from the palette, item 7 is
// none and item 8 opens the pattern palette.
class CPatsGrid : public CPatternGrid {
    DECLARE_CLASS_INFO(CPatsGrid)
public:
    void IPatsGrid(int16_t resID, CView* anEnclosure, CBureaucrat* aSupervisor);

    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void ChangeSelection(int16_t item) override;
    void HiliteItem(int16_t item, int16_t state) override;
    void DrawItem(int16_t item, Rect* box) override;
    int16_t GetHelpResID() override { return 18; }
};
