// dialogs/datatables/CDebugArrayPane.h
#pragma once
// The table of an array viewer: one array variable of a stopped block as rows and columns,
// a title row of column numbers and a first column of row numbers, both from 0. Read only:
// an edit is accepted without effect. Values are read from the stopped code at drawing.
#include <cstdint>

#include "dialogs/datatables/CDataTable.h"

class CDebugArrayDoc;
class CScrollPane;

class CDebugArrayPane : public CDataTable {
    DECLARE_CLASS_INFO(CDebugArrayPane)
public:
    virtual void IDebugArrayPane(CScrollPane* scroll, CDebugArrayDoc* viewer);
    virtual void parseLabels(int32_t col, Str255 text);
    virtual void SetSize(int32_t rows, int32_t columns);
    virtual void UpdateDisplay();

    double getValue(int32_t visRow, int32_t col, int32_t absRow, Boolean drawing, int16_t* format) override;
    void getTitle(int32_t absRow, int32_t col, Str255 text, Boolean drawing) override;
    void setValue(double value, int32_t absRow, int32_t col) override { (void)value; (void)absRow; (void)col; }
    void setString(int32_t absRow, int32_t col, ConstStr255Param text) override { (void)absRow; (void)col; (void)text; }
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void DoCommand(int32_t theCommand) override;
    Boolean BecomeGopher(Boolean becoming) override;
    // The preferences' text font and size.
    void SetCellFont(Boolean inBold) override;
    void ProviderChanged(CCollaborator* provider, int32_t reason, void* info) override;

    // The alert showing the element of table cell (row, column), from 2 each, in full.
    void ShowElement(int32_t absRow, int32_t col);

    // The element place of table cell (row, column), from 2 each; null when none.
    const uint8_t* CellPlace(int32_t absRow, int32_t col);

    CDebugArrayDoc* itsViewer;   // not owned
    int32_t arrayRows, arrayColumns;
    int16_t numberFormat;
};

// Makes array viewers' tables for the debugger (start-up).
void InstallArrayViewerPanes();
