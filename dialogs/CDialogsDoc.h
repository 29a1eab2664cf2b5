// dialogs/CDialogsDoc.h
#pragma once
// The print-only document of the block dialogs of a worksheet: one page for each block
// whose dialog is printed, the dialog's title above its contents, under the page header
// and over the footer. Dialogs that are closed are made for the print and closed again.
// It is never shown; its window only holds the header and footer.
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
// The room of the header and footer on a page, and the dialog title's line.
constexpr int16_t kDialogsPageReserve = 32;
constexpr int16_t kDialogTitleLine = 20;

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

    // The blocks whose dialogs print, in worksheet order.
    std::vector<CBlock*> BlocksToPrint();

    CWorkSht* workSht;     // not owned
    CBlock* onlyBlock;     // single mode: the one block printed
    Boolean oneDialog;
    Boolean allBlocks;     // off: only the selected blocks' dialogs

private:
    std::vector<CBlock*> printed_;
    std::vector<CBlock*> openedHere_;
};
