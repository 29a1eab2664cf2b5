// devtools/structure/CHelpPane.h
#pragma once
// The editable help text of a block type in its structure window: the styled text that
// is saved as the block type's 'HELP' and 'styl' resources. It draws with the help
// window's font and tab stops, keeps the indentation of a line when Return is typed, and
// tells its window whenever the help has been changed. It prints page by page without
// cutting a line across two pages.
#include "devtools/structure/HelpPaneHost.h"
#include "framework/text/CEditStyleUndo.h"

// Its scroll pane's resize box: height only, at least 60 high, 60 above the window's bottom.
constexpr int16_t kHelpResizeMode = 2;
constexpr int16_t kHelpMinHeight = 60;
constexpr int16_t kHelpBottomGap = 60;
// The part of a printed page left to the structure window's own header and footer.
constexpr int16_t kHelpPrintBands = 42;

class CHelpPane : public CEditStyleUndo {
    DECLARE_CLASS_INFO(CHelpPane)
public:
    // Builds the pane in the host's window: a scroll pane at (hEncl, vEncl) of the given
    // size with a resize box, a click margin inside it and the text inside that.
    virtual void IHelpPane(int16_t hEncl, int16_t vEncl, int16_t aWidth, int16_t aHeight, HelpPaneHost* aStructureDoc);
    // Puts the block type's help, with its styles where it has them, into the pane.
    virtual void UpdateDisplay();

    void DoClick(Point hitPt, int16_t modifierKeys, int32_t when) override;
    Boolean BecomeGopher(Boolean becoming) override;
    void CalcTERects() override;
    void Activate() override;
    void Deactivate() override;
    void Draw(Rect* area) override;
    void DoCommand(int32_t theCommand) override;
    // Every edit but Copy changes the help.
    void PerformEditCommand(int32_t theCommand) override;
    CTask* MakeStyleTask(int32_t theCommand) override;
    void DoKeyDown(unsigned char theChar, Byte keyCode, EventRecord* macEvent) override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void PrintPage(int16_t pageNum, int16_t pageWidth, int16_t pageHeight, PrinterPages* printer) override;
    void DonePrinting() override;
    // The pages PrintPage fills for pages `pageHeight` high; 0 without text.
    int16_t PrintPageCount(int16_t pageHeight);

    HelpPaneHost* structureDoc;   // not owned
    int32_t marginOrigin[2];      // the margin pane's origin (h, v) while printing
    int32_t printCarry;           // pixels of cut last lines carried to the later pages
    int32_t savedWidth;           // the pane's width while printing

protected:
    // The help window's text settings: font 1, 12 points, plain, tab stops four "m" apart,
    // this pane's record the one whose tabs are drawn.
    void UseHelpTextSettings();
    void ChangeHelp();
};
