// plot/window/CPlotPalette.h
#pragma once
// The strip of picture buttons at the top of a plot window's graph, laid out by the grid
// resource 'ChGd' 1000: each cell sends its command (3001 to 3012) to the graph (the
// trace window, log axes, the block's dialog, grid, key, autoscaling, zoom in and out,
// hand drawing and pushing the picture) and shows picture command + 999.
#include "framework/views/CPane.h"

class CGrafData;

constexpr int16_t kPaletteGridID = 1000;
constexpr int32_t kPaletteFirstCommand = 3001;
// The small triangle under the cells that open a popup, and the captions of the cells.
constexpr int16_t kPaletteTrianglePict = 9000;
constexpr int16_t kPaletteCaptionList = 139;
constexpr int16_t kPaletteWindowHelpID = 300;

// 'ChGd': nine words, which the resource loader turns into this machine's order.
enum : int {
    kChGdRows = 0,
    kChGdColumns = 2,
    kChGdCellWidth = 4,
    kChGdCellHeight = 6,
    kChGdHSizing = 8,
    kChGdVSizing = 10,
    kChGdHEncl = 12,
    kChGdVEncl = 14,
    kChGdCommandBase = 16,
    kChGdSize = 18,
};

class CPlotPalette : public CPane {
    DECLARE_CLASS_INFO(CPlotPalette)
public:
    // Fails when the grid resource is missing or short.
    void IPlotPalette(CView* anEnclosure, CBureaucrat* aSupervisor, CGrafData* aPlot);
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    int16_t GetHelpResID() override { return 400; }
    void Draw(Rect* area) override;
    virtual void DrawItem(int16_t cell);
    virtual void DrawTriangles();
    // The cell (0-based) under a point of the palette, or -1.
    int16_t CellAt(Point pt) const;
    // The box of a cell (0-based) in the palette's frame.
    Rect CellBox(int16_t cell) const;
    // The command a cell shows its picture for (3013, 3014 and 3016 stand in).
    int32_t ShownCommand(int16_t cell) const;
    int16_t CellCount() const { return static_cast<int16_t>(rows * columns); }

    CGrafData* plot;
    int16_t lastCell;
    int16_t clickedCell;
    int16_t rows, columns, cellWidth, cellHeight;
    int16_t commandBase;   // cell i (0-based) carries command base + 1 + i
};
