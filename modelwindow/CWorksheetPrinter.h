// modelwindow/CWorksheetPrinter.h
#pragma once
// The printer of a model document. The Print command asks the print options, shows the
// job dialog and prints the parts of the model the options name into one print
// document: the worksheet (with the worksheets inside its hierarchical blocks, level by
// level), the dialogs of its blocks and its notebook. When the front window is a plot,
// a block dialog, the notebook or an include file, that window alone is printed.
//
//     CWorksheetPrinter* p = new CWorksheetPrinter;
//     p->IWorksheetPrinter(modelDoc, nullptr);
//     p->printEveryThing();                // the Print command
#include "shell/printing/CKorvanPrinter.h"

class CDocument;
class CWorkSht;

// The item of the print options dialog that goes on to print.
constexpr int16_t kPrintOptionsOK = 100;
constexpr int16_t kMaxHierarchyLevels = 999;
// The pages of the dialogs document that are asked for.
constexpr int16_t kLastDialogsPage = 999;
// The frame-every-worksheet-page choice in the model's options block (16-bit).
constexpr int kPrintFrameOption = 14;
// The run-time error shown when the Printing Manager is missing: string 18 of list 330.
constexpr OSErr kNoPrinterError = -42;
constexpr int16_t kPrintErrorList = 330;
constexpr int16_t kNoPrinterString = 18;

class CPrintDLOG;

class CWorksheetPrinter : public CKorvanPrinter {
    DECLARE_CLASS_INFO(CWorksheetPrinter)
public:
    Boolean IWorksheetPrinter(CDocument* modelDoc, THPrint aPrintRecord);

    // Opens the Printing Manager; when it cannot be opened and `warn` is set, a missing
    // printer is reported through the run-time error reporter and any other error with
    // the stop alert, the first time only.
    Boolean OpenPrintMgr(Boolean warn) override;
    // Leaves the job's print document open while the job still prints further parts.
    void ClosePrintMgr() override;
    // The page setup; a changed page moves the page breaks the windows show.
    Boolean DoPageSetup() override;
    Boolean KeepsPrintDocument() override;

    // The whole Print command: the print options, the job dialog, then DoPrintAll.
    virtual void printEveryThing();
    // Prints what the options ask for into one print document.
    virtual void DoPrintAll();
    // Runs the print options dialog for the front window's kind; answers the item that
    // ended it and, for kPrintOptionsOK, keeps the options it shows.
    virtual int16_t korvanDLOG(int16_t kind);
    // The options as the print options dialog holds them when the user prints.
    void TakeOptions(CPrintDLOG* dlog);
    virtual void printWorksheet(CDocument* doc);
    virtual void printDialogs(CDocument* doc);
    virtual void printTopDoc();
    virtual void printNoteBook();
    // Plots print with their block dialogs or from their own window.
    virtual void printPlotter();

    // Sets the number of hierarchy levels from the options' text: 1 to 999, else 1.
    void SetLevels(int32_t count);
    // The pages of `doc` in the chosen range, with this printer lent to it.
    void PrintDocumentPages(CDocument* doc, int16_t first, int16_t last);

    CDocument* modelDocument;
    // The options, one byte each, as the print options dialog leaves them.
    Boolean printWorksheetOption = true;
    Boolean option5 = true;              // kept; model printing does not read it
    Boolean printHierarchyOption = false;
    Boolean printAllBlocks = true;       // off: only the selected blocks' dialogs
    Boolean option10 = false;            // kept; model printing does not read it
    Boolean printDialogsOption = false;
    Boolean printDialogTables = false;
    Boolean option14 = true;             // kept; model printing does not read it
    Boolean printPlotPages = false;
    Boolean printPlotTables = false;
    Boolean printNotebookOption = false;
    Boolean printAllTabs = false;
    Boolean printFrame = false;          // frame every worksheet page
    int16_t levels = 1;
    Boolean topDocOnly = false;

private:
    void SayWherePagesWent();
    Boolean jobRunning_ = false;         // the job's one print document stays open
};
