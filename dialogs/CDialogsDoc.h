// dialogs/CDialogsDoc.h
#pragma once
// The print-only document of the block dialogs of a worksheet. The dialogs follow one
// another on continuous pages between the page header and footer: each block's dialog
// (tab by tab when asked), then its data tables when asked, then its plotters' graphs
// with their data tables and further pages when asked. An item that does not fit
// in the rest of a page starts the next page; one taller than a page runs over as many
// pages as its bands need. A dialog of nothing but its OK and Cancel buttons is left out
// (its block's plots still print), and no page is printed that would hold nothing.
// Dialogs that are closed are made for the print and closed again. It is never shown;
// its window only holds the header and footer.
//
//     auto* dialogs = new CDialogsDoc;
//     dialogs->IDialogsDoc(gApplication, worksheet);
//     dialogs->singleDialog(frontDialog);        // only that block's dialog
#include <vector>

#include "shell/printing/CDocHdFt.h"

class CBlock;
class CKorvanDlgDoc;
class CWorkSht;

constexpr int16_t kDialogsWindow = 801;
// Item 3 of this list heads the pages.
constexpr int16_t kDialogsHeaderList = 330;
constexpr int16_t kDialogsHeaderItem = 3;
// The room of the header and footer on a page, the dialog title's line, the gap below a
// table and the height that a table's band keeps free for its title.
constexpr int16_t kDialogsPageReserve = 32;
constexpr int16_t kDialogTitleLine = 20;
constexpr int16_t kTablePrintReserve = 25;
// A plot's caption room above it and the gap below it.
constexpr int16_t kPlotPrintReserve = 35;

class CDialogsDoc : public CDocHdFt {
    DECLARE_CLASS_INFO(CDialogsDoc)
public:
    virtual void IDialogsDoc(CDirectorOwner* anApplication, CWorkSht* aWorkSht);
    // Limits the document to the dialog of `dlgDoc`'s block.
    virtual void singleDialog(CKorvanDlgDoc* dlgDoc);
    void Paginate() override;
    void AboutToPrint(int16_t* firstPage, int16_t* lastPage) override;
    void PrintRestOfPage(int16_t pageNum) override;
    void DonePrinting() override;
    // The page estimate can run past the last item: a page after it is left out.
    Boolean PageShowsNothing(int16_t pageNum) override;

    // The blocks whose dialogs print, in worksheet order.
    std::vector<CBlock*> BlocksToPrint();

    // Steps of the page estimate and of printing one page (`remaining`: the height left
    // on the page).
    virtual void sizeDataTables(int32_t available, class CDlgDlgPane* pane, int32_t* total, int32_t* used);
    virtual void printDialog(int16_t pageNum, int32_t available, int32_t* remaining, CBlock* block);
    virtual void printDataTables(int16_t pageNum, int32_t available, int32_t* remaining, CBlock* block);
    virtual void sizePlots(int32_t available, CBlock* block, int32_t* total, int32_t* used);
    virtual void printPlotters(int16_t pageNum, int32_t available, int32_t* remaining, CBlock* block);
    virtual void printPlotData(int32_t slot, int32_t available, int32_t* remaining, CBlock* block);

    CWorkSht* workSht;     // not owned
    CBlock* onlyBlock;     // single mode: the one block printed
    Boolean oneDialog;
    Boolean allBlocks;     // off: only the selected blocks' dialogs
    // The model's print options that this document reads.
    Boolean printDialogTables;
    Boolean printAllTabs;
    Boolean printPlotPages;
    Boolean printPlotTables;

    // The print position: the block (index into the printed blocks), what of it prints
    // next (0 the dialog, 1 its data tables, 2 to 5 its plotters 1 to 4, 6 done), the
    // page within an item taller than a page (for a plotter its step: 0 the graph, 1 its
    // data table, 2 to 4 its further pages, 5 done), the table reached and the page
    // within a table, the tab printing.
    int32_t curIndex;
    int32_t stage;
    int16_t subPage;
    int16_t tableIndex;
    int16_t tablePage;
    int16_t curTab;
    int16_t onlyTab;       // single mode: the tab current in the window (0 without tabs)

private:
    bool OnPrintedTab(CView* item) const;
    // Whether `block` has anything to print from the print position given (a stage, the
    // table or plotter step reached, as the fields above count them).
    bool PrintsFrom(CBlock* block, int32_t fromStage, int16_t fromStep, int16_t fromTable);
    std::vector<CBlock*> printed_;
    std::vector<CBlock*> openedHere_;
    std::vector<CObject*> plotWindowsOpenedHere_;
    GrafPtr pagePort_ = nullptr;
};
