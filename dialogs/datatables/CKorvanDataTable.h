// dialogs/datatables/CKorvanDataTable.h
#pragma once
// The numeric table of a block's dialog (item kind 7) and, as CStringDataTable, the text
// table (kind 13): grids whose cells live in the block's dialog data, in a dynamic array
// of the block or in a global array of the model, with titles from the item's labels.
#include "dialogs/datatables/CDataTable.h"

struct TableBinding;

class CKorvanDataTable : public CDataTable {
    DECLARE_CLASS_INFO(CKorvanDataTable)
public:
    virtual void IKorvanDataTable(CView* anEnclosure, CBureaucrat* aSupervisor, CBlock* block, ConstStr255Param labelText,
                                  int32_t columns, int32_t rows, Boolean printFlag, ConstStr255Param name);
    void Dispose() override;
    virtual void parseLabels(int32_t col, Str255 title);
    virtual void SetSize(int32_t rows, int32_t columns);
    virtual void SetLabels(ConstStr255Param text);
    virtual void GetLabels(Str255 text);

    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    Boolean BecomeGopher(Boolean becoming) override;
    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    void RefreshClones() override;
    void ProviderChanged(CCollaborator* provider, int32_t reason, void* info) override;

    double getValue(int32_t visRow, int32_t col, int32_t absRow, Boolean drawing, int16_t* format) override;
    void getTitle(int32_t absRow, int32_t col, Str255 text, Boolean drawing) override;
    void setValue(double value, int32_t absRow, int32_t col) override;

    // Where the cells live, for the block's cell access.
    TableBinding Binding();
    // A write refused: title cells, row numbers, cells beyond the table.
    Boolean Refused(int32_t absRow, int32_t col);
    // The block's item action after a stored cell, and the DDE advise.
    void AfterStore(int16_t kind, int32_t absRow, int32_t col);

private:
    // The array the block's list binds the item to, and the link its saved slots give it.
    void BindSavedArray();
    void TakeSavedLink();

public:
    int16_t itemMessage;
    int16_t numberFormat;
    Str255 labels;
};

class CStringDataTable : public CKorvanDataTable {
    DECLARE_CLASS_INFO(CStringDataTable)
public:
    virtual void IStringDataTable(CView* anEnclosure, CBureaucrat* aSupervisor, CBlock* block, ConstStr255Param labelText,
                                  int32_t columns, int32_t rows, Boolean printFlag, ConstStr255Param name);
    void newLabel(ConstStr255Param text, Boolean how, int16_t key) override;
    void clearCell(int32_t absRow, int32_t col) override;
    void getTitle(int32_t absRow, int32_t col, Str255 text, Boolean drawing) override;
    void setString(int32_t absRow, int32_t col, ConstStr255Param text) override;
};
