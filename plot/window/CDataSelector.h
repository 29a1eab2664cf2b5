// plot/window/CDataSelector.h
#pragma once
// The table under the graph of a plot window: the time (or point number) in the first
// column and every signal's values point by point, read from the plot model on demand and
// written back when edited; the readout of the graph's cursor in its first row and a
// colour sample of each signal under its title.
#include "dialogs/datatables/CDataTable.h"

class CGrafData;
class CPlotPane;

constexpr int16_t kPlotTableColumnWidth = 76;
constexpr int16_t kPlotTableRowHeight = 12;
constexpr int16_t kPlotTableItemKind = 15;
// The dialog that asks for the start and end time of pasted columns.
constexpr int16_t kStartEndTimeDialog = 900;
constexpr int16_t kTimeColumnTitles = 900;   // 'STR#': 1 point number, 3 bar position
constexpr int16_t kTableRightClickTexts = 144;

class CDataSelector : public CDataTable {
    DECLARE_CLASS_INFO(CDataSelector)
public:
    virtual void IDataSelector(CView* anEnclosure, CBureaucrat* aSupervisor, CGrafData* aPlot, CBlock* block,
                               Boolean isClone);
    virtual void colorBar(int16_t kind, int32_t column, int32_t dataRow);
    virtual void showPoint(double x, double y1, double y2);
    virtual void clearPoint();
    virtual void refreshData(int32_t signal);
    virtual void AssignPlotPane(CPlotPane* aPane);
    virtual Boolean startEndTime();

    void Dawdle(int32_t* maxSleep) override;
    void UpdateMenus() override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void Draw(Rect* area) override;
    void Adapt(double value, Boolean how, int16_t key) override;
    void refreshBounds() override;
    void PasteCmd() override;
    void ClearCmd() override;
    void addData(Handle text, int16_t delimiterCode, int32_t count, Boolean progress) override;
    void DoRightClick() override;
    void UpdateDT() override;
    void DrawItem(int32_t visRow, int32_t col, int32_t absRow, Rect* box, int16_t just) override;
    double getValue(int32_t visRow, int32_t col, int32_t absRow, Boolean drawing, int16_t* format) override;
    void getTitle(int32_t absRow, int32_t col, Str255 text, Boolean drawing) override;
    void setValue(double value, int32_t absRow, int32_t col) override;

    // The text of a value cell in the current font, fitted into `box` with a gap before the
    // next cell: fewer digits while the number is too wide, and cut with an ellipsis when
    // no form fits, so no number runs into its neighbour or loses digits unmarked.
    void FitValueText(double value, int16_t format, const Rect* box, unsigned char* text);

    // The grid size the plot model asks for: 1 + signals columns, 2 + the longest signal rows.
    void GridSize(int32_t* rows, int32_t* columns) const;
    // A hidden table, or one whose graph shows a pushed picture, is not drawn.
    Boolean Dormant() const;
    // White while printing or inside a plot window or on a worksheet; elsewhere (a clone
    // in a dialog or notebook) the system's window colour.
    void RestoreBackground();

    CGrafData* plot;
    CPlotPane* plotPane;
    Boolean pointShown;
    Boolean dataGrown;
    Boolean clone;
    int16_t toolsFont;
};
