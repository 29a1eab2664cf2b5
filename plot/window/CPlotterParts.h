// plot/window/CPlotterParts.h
#pragma once
// The panes of a plot window around its graph: the main pane that holds everything and
// paginates the graph with the data part, and the split bar between graph and data part.
#include "dialogs/CKorvanDlgPane.h"
#include "framework/views/CDragTask.h"
#include "framework/views/CPanorama.h"

class CGrafData;
class CPlotBox;
class CPlotPane;

// The main pane is a dialog canvas of the plotting block's worksheet whose one item is the
// graph: with the clone tool the graph is picked up and dragged onto a worksheet or the
// notebook as a clone. The graph itself never moves or resizes here.
class CPlotterDlgPane : public CKorvanDlgPane {
    DECLARE_CLASS_INFO(CPlotterDlgPane)
public:
    void IPlotterDlgPane(CView* anEnclosure, CPlotBox* aBox, int16_t aWidth, int16_t aHeight);
    void AdjustToEnclosure(const Rect* delta) override;
    void Paginate(PrinterPages* printer, int16_t pageWidth, int16_t pageHeight) override;
    virtual void setPanes(CPlotPane* aPlotPane, CObject* aTable);

    // Editing mode only with the clone tool; leaving it gives the keys back to the graph or
    // the table, as the window had them.
    void Enable() override;
    void Disable() override;
    // No block owns a click here: the plotter window's clicks send no DIALOGCLICK.
    CBlock* GetBlockFromView(CView* item) override;
    Boolean DropMovesWithin(CView* item) override;

    CPlotPane* plotPane;
    CObject* dataTable;
};

// The split bar: two red lines; dragging it moves the border between graph and data.
class CPlotterDragPane : public CPane, public SplitLineJumper {
    DECLARE_CLASS_INFO(CPlotterDragPane)
public:
    void IPlotterDragPane(CView* anEnclosure, CPlotBox* aBox, int16_t aWidth, int16_t aVEncl);
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Draw(Rect* area) override;
    void TrackMouse(CMouseTask* theTask, const LongPt* startPt, const LongRect* pinRect) override;
    void jump(int16_t v) override;

    CPlotBox* plotBox;
    CGrafData* plot;
};

// The split cursor and the drag task's undo name.
constexpr int16_t kSplitCursor = 265;
constexpr int16_t kUndoSplit = 27;
