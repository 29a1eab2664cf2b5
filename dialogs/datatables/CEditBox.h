// dialogs/datatables/CEditBox.h
#pragma once
// The in-place cell editor of a data table: a one-line text pane over the cell in edit.
// Return, Enter, Tab and the arrow keys accept the text and tell the table how the edit
// ended; leaving the gopher accepts too. Numbers come back to the table's Adapt, texts
// (in text tables) to its newLabel.
#include "framework/text/CEditText.h"

class CDataTable;

// How an accept ended: 0 the editor lost the gopher, 1 Return, Enter or an arrow, 2 Tab.
enum : uint8_t { kAcceptQuiet = 0, kAcceptMove = 1, kAcceptTab = 2 };

class CEditBox : public CEditText {
    DECLARE_CLASS_INFO(CEditBox)
public:
    void IEditBox(CDataTable* table, int16_t aWidth, int16_t aHeight, Boolean textMode, int16_t limit);

    // The text shown and, for number tables, the value it stands for.
    void SetCell(ConstStr255Param text, double value);
    // Takes the edit in: Adapt or newLabel on the table, once per edit.
    void Accept(uint8_t how, int16_t key);

    void Dispose() override;
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    Boolean BecomeGopher(Boolean becoming) override;

    CDataTable* table;
    Boolean textMode;     // the table holds texts
    Boolean changed;      // typed into since SetCell
    int16_t charLimit;
    double openValue;     // the value the edit started with
    Boolean accepting;    // hiding the box during its accept must not accept again
};
