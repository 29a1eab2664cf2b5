// modelwindow/CWorksheetPrinter.h
#pragma once
// The printer of a model document: the Print command shows the job dialog and prints
// the parts of the model its options name, each through the page printing of the
// document's panes. The worksheet's pages come from the worksheet pane's print hooks.
//
//     CWorksheetPrinter* p = new CWorksheetPrinter;
//     p->IWorksheetPrinter(modelDoc, nullptr);
//     p->printEveryThing();                // the Print command
#include "framework/printing/CPrinter.h"

class CWorkShtDoc;

// Document kinds of the front window.
constexpr int16_t kPrintKindPlot = 1;
constexpr int16_t kPrintKindDialog = 2;
constexpr int16_t kPrintKindNotebook = 3;
constexpr int16_t kPrintKindHBlock = 4;
constexpr int16_t kPrintKindOther = 5;
constexpr int16_t kPrintKindInclude = 9;
// The page numbers the job dialog offers.
constexpr int16_t kFirstPrintPage = 1;
constexpr int16_t kLastPrintPage = 9999;
constexpr int16_t kMaxHierarchyLevels = 999;
// The frame-every-worksheet-page choice in the model's options block (16-bit).
constexpr int kPrintFrameOption = 14;

class CWorksheetPrinter : public CPrinter {
    DECLARE_CLASS_INFO(CWorksheetPrinter)
public:
    Boolean IWorksheetPrinter(CDocument* modelDoc, THPrint aPrintRecord);

    // Opens the Printing Manager; when it cannot be opened and `warn` is set, the stop
    // alert is shown the first time only.
    Boolean OpenPrintMgr(Boolean warn) override;
    // The page setup; a changed page moves the page breaks the worksheet shows.
    Boolean DoPageSetup() override;
    // The whole Print command: the job dialog, then the parts the options ask for.
    virtual void printEveryThing();
    virtual void DoPrintAll();
    virtual void printWorksheet(CDocument* doc);
    // The pages first to last of the printer's document, into one print document.
    void PrintPageRange(int16_t firstPage, int16_t lastPage) override;
    // Sets the number of hierarchy levels from the options' text: 1 to 999, else 1.
    void SetLevels(int32_t levels);

    CDocument* modelDocument;
    int16_t who = kPrintKindOther;
    int16_t firstPage = kFirstPrintPage;
    int16_t lastPage = kLastPrintPage;
    int16_t pageCounter = 1;
    Str255 title = {};
    // The options, one byte each, as the print options keep them.
    Boolean printWorksheetOption = true;
    Boolean printHierarchyOption = false;
    Boolean allDialogsOption = false;
    Boolean printDialogsOption = false;
    Boolean dataTablesOption = false;
    Boolean plottersOption = false;
    Boolean plotDataOption = false;
    Boolean printNotebookOption = false;
    Boolean allTabsOption = false;
    Boolean printFrame = false;          // frame every worksheet page
    int16_t levels = 1;
    Boolean topDocOnly = false;
    Boolean warned = false;
    // Set by a pane whose contents are too small to print: the job prints no page.
    Boolean nothingToPrint = false;
};
