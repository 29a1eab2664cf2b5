// plot/window/CPlotPalette.h
#pragma once
// The strip of twelve buttons at the top of a plot window's graph: each sends command
// 3000 + its number to the graph (the trace window, log axes, the block's dialog, grid,
// key, autoscaling, zoom in and out, hand drawing and pushing the picture).
#include "framework/views/CPane.h"

class CGrafData;

constexpr int16_t kPaletteCells = 12;
constexpr int32_t kPaletteFirstCommand = 3001;
constexpr int16_t kPaletteCellWidth = 20;
constexpr int16_t kPaletteCellHeight = 14;
constexpr int16_t kPaletteLeft = 4;
constexpr int16_t kPaletteTop = 2;

class CPlotPalette : public CPane {
    DECLARE_CLASS_INFO(CPlotPalette)
public:
    void IPlotPalette(CView* anEnclosure, CBureaucrat* aSupervisor, CGrafData* aPlot);
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    int16_t GetHelpResID() override { return 400; }
    void Draw(Rect* area) override;
    virtual void DrawItem(int16_t cell);
    virtual void DrawTriangles();
    // The cell (0-based) under a point of the palette, or -1.
    int16_t CellAt(Point pt) const;
    // The command a cell shows its picture for (3013, 3014 and 3016 stand in).
    int32_t ShownCommand(int16_t cell) const;

    CGrafData* plot;
    int16_t lastCell;
    int16_t clickedCell;
};
