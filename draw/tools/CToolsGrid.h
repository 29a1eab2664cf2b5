// draw/tools/CToolsGrid.h
#pragma once
// The one-row grid of tools in the Tools window. Its items are tool numbers (gDrawTool),
// laid in cells: 1 and 2 the arrows, 17 the operating tool, 3 the mover, 18 the colour and
// 19 the pattern cell, then the drawing tools 4 to 11, the animation tool 12 and the
// connector tools 13 to 16. Its selection is the current tool.
#include "draw/tools/CPictGrid.h"

// Which tools the window offers now; the Tools director's modes set them.
struct ToolSwitches {
    Boolean arrow2 = true;       // tool 2
    Boolean operating = true;    // tool 17
    Boolean drawing = true;      // tools 4 to 11
    Boolean connectors = false;  // tools 12 to 16
    Boolean mover = true;        // tool 3
};

enum : int16_t { kToolColorCell = 18, kToolPatternCell = 19, kToolOperating = 17, kToolCount = 19 };

// The tool in cell `cell` (1-based, row order; 0 none) and the cell of a tool.
int16_t ToolOfCell(int16_t cell);
int16_t CellOfTool(int16_t tool);
// The availability rules: during a run only tools 1 and 17.
Boolean ToolAvailable(const ToolSwitches& s, int16_t tool, Boolean simulating);

class CToolsDir;

class CToolsGrid : public CPictGrid {
    DECLARE_CLASS_INFO(CToolsGrid)
public:
    void IToolsGrid(int16_t resID, CView* anEnclosure, CToolsDir* aDirector, int16_t firstTool);

    virtual Boolean IsToolAvailable(int16_t tool);

    // An unavailable tool does nothing; the colour and pattern cells open their palettes;
    // another tool becomes gDrawTool and its command goes to the gopher.
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void HiliteItem(int16_t tool, int16_t state) override;
    int16_t FindItem(Point framePt) override;
    void DrawItem(int16_t tool, Rect* box) override;
    void FindItemBox(int16_t tool, Rect* box) override;

    // Draws a tool's cell as chosen or not.
    virtual void DrawTool(int16_t tool, const Rect* box, Boolean chosen);

    CToolsDir* director;   // not owned
    Boolean oneBit;        // the screen has 1 bit per pixel
};
