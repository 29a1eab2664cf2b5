// devtools/include/CIncludePane.h
#pragma once
// The text pane of an include file window: the block source editor, without a block, in
// the text-file font and size of the preferences, with the source pane's line box, find
// and replace, go to line and compile-error selection.
#include "devtools/structure/CScriptPane.h"

class CIncludePane : public CScriptPane {
    DECLARE_CLASS_INFO(CIncludePane)
public:
    // The pane fills the host's window from (hEncl, vEncl).
    virtual void IIncludePane(ScriptPaneHost* aHost, int16_t hEncl, int16_t vEncl, int16_t aWidth, int16_t aHeight);
    using CScriptPane::UpdateDisplay;
    // The pane prepared, its caret at the start of the text and scrolled into view.
    virtual void UpdateDisplay();
    // The lines of a page go below the window's page header.
    void PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) override;
};
