// plot/window/CSignalKey.h
#pragma once
// The table of the trace-properties window: one row per signal with its name, colour,
// width, pattern, style, symbol, number format, Y2 flag and shown flag. A click opens the
// cell's editor (a popup, the name editor or a toggle); every change but a rename is
// undoable.

#include "dialogs/datatables/CPanoramaPlus.h"
#include "plot/pane/PlotTasks.h"

class CGrafData;
class CPlotEditBox;
class CPlotPane;

constexpr int32_t kKeyFirstCommand = 4000;
constexpr int16_t kKeyColumns = 10;
constexpr int16_t kKeyColumnWidth = 16;
constexpr int16_t kKeyRowHeight = 16;
constexpr int16_t kKeyNameLimit = 15;
constexpr int16_t kUndoKeyChange = 28;
constexpr int16_t kErrSymbolForType = 116;
// The columns' captions, and the first column of the number format.
constexpr int16_t kKeyCaptions = 141;
constexpr int16_t kKeyFormatColumn = 7;

class CSignalKey : public CPanoramaPlus, public SignalKeyFields {
    DECLARE_CLASS_INFO(CSignalKey)
public:
    virtual void ISignalKey(CView* anEnclosure, CBureaucrat* aSupervisor, CGrafData* aPlot, CPlotPane* aPane,
                            CObject* aTable);
    void Dispose() override;
    void DoCommand(int32_t theCommand) override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void Draw(Rect* area) override;
    // The caption of the column under the mouse, through the tool-tip chore.
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void newLabel(ConstStr255Param text, Boolean keepEditing, int16_t key) override;

    void Modify(int32_t signal, int16_t column, int16_t value) override;
    virtual Boolean customColor(int16_t row);
    virtual int16_t FindItem(Point pt);
    virtual int16_t popup(int16_t current, int16_t menu, int32_t firstCommand, Boolean refreshGraph,
                          Boolean refreshTable);
    virtual void EraseThing(int16_t row, int16_t column);
    virtual void drawThing(int16_t row, int16_t column);
    virtual void drawGrid();
    virtual void modifyName(int16_t row);
    // Whether the plot type shows every column of a signal (else only name and format).
    Boolean ShowsAllColumns(int32_t signal) const;
    // The field of a column as the key stores it (colour as its palette index).
    int16_t FieldValue(int32_t signal, int16_t column) const;

    CGrafData* plot;
    CPlotPane* plotPane;
    CObject* dataTable;
    CPlotEditBox* nameEditor;
    Boolean grid;
    int16_t rows;
    int16_t currentCell;
    int16_t editedRow;
    Boolean nameEditing;
};

