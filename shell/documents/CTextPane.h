// shell/documents/CTextPane.h
#pragma once
// The text pane of a text window: the undoable fast editor in the text-file font and size
// of the preferences, which tells its document when the text changes.
#include "framework/fastedit/CFastEditUndo.h"

class CTextPane : public CFastEditUndo {
    DECLARE_CLASS_INFO(CTextPane)
public:
    // `owner` is the document the pane reports changes to.
    virtual void ITextPane(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t hPos, int16_t vPos,
                              int16_t aWidth, int16_t aHeight, FastEditOwner* anOwner);
    // The pane prepared, its caret at the start of the text and scrolled into view.
    virtual void UpdateDisplay();
    // Lines whole on a page, below the page header and above the footer.
    virtual int32_t LinesPerPage(int16_t pageHeight);
    // Page n shows the n-th run of whole lines under the header.
    void PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) override;

    // The keypad's Enter starts a new line, as Return does.
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    // A text is shown on white, as in a text editor.
    void Prepare() override;
    void Draw(Rect* area) override;
    // Find, replace and go to line are the pane's own.
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
};
