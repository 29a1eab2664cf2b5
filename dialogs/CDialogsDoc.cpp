// dialogs/CDialogsDoc.cpp
#include "dialogs/CDialogsDoc.h"

#include <algorithm>

#include "dialogs/CBlockDialog.h"
#include "dialogs/CDlgDlgPane.h"
#include "dialogs/CKorvanDlgDoc.h"
#include "framework/core/CKorvanArray.h"
#include "framework/printing/CPrinter.h"
#include "framework/text/CEditText.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/CBlock.h"
#include "model/hblocks/CHBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/CWorkShtObj.h"
#include "shell/printing/CNoWarningPrinter.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

DEFINE_CLASS_INFO(CDialogsDoc, CDocHdFt)

namespace {

CDlgDlgPane* DialogPane(CBlock* block) {
    auto* dlgDoc = dynamic_cast<CKorvanDlgDoc*>(block->openDoc);
    return dlgDoc != nullptr ? dlgDoc->itsDlgPane : nullptr;
}

}  // namespace

void CDialogsDoc::IDialogsDoc(CDirectorOwner* anApplication, CWorkSht* aWorkSht) {
    IDocHdFt(anApplication, true);
    workSht = aWorkSht;
    onlyBlock = nullptr;
    oneDialog = false;
    allBlocks = true;
    window = new CWindow;
    window->IWindow(kDialogsWindow, false, gDesktop, this);
    MakeHeaderAndFooter(window);
    Str255 heading;
    GetIndString(heading, kDialogsHeaderList, kDialogsHeaderItem);
    itsHeader->SetTextPtr(heading + 1, heading[0]);
}

void CDialogsDoc::singleDialog(CKorvanDlgDoc* dlgDoc) {
    onlyBlock = dlgDoc != nullptr ? dlgDoc->itsBlock : nullptr;
    oneDialog = true;
}

std::vector<CBlock*> CDialogsDoc::BlocksToPrint() {
    std::vector<CBlock*> blocks;
    if (workSht == nullptr || workSht->objects == nullptr) return blocks;
    for (int32_t i = 1; i <= workSht->objects->GetNumItems(); ++i) {
        CObject* item = workSht->objects->NthItem(i);
        // Hierarchical blocks print their contents with the worksheet; control blocks
        // have no dialog of their own.
        if (!member(item, CBlock) || member(item, CHBlock)) continue;
        auto* block = static_cast<CBlock*>(item);
        if (block->objKind == kObjControl) continue;
        if (oneDialog ? block != onlyBlock : !allBlocks && block->selected == 0) continue;
        blocks.push_back(block);
    }
    return blocks;
}

void CDialogsDoc::AboutToPrint(int16_t* firstPage, int16_t* lastPage) {
    printed_ = BlocksToPrint();
    openedHere_.clear();
    for (CBlock* block : printed_) {
        if (DialogPane(block) == nullptr) {
            TheBlockDialogView().CreateDialog(block);
            if (DialogPane(block) != nullptr) openedHere_.push_back(block);
        }
        if (CDlgDlgPane* pane = DialogPane(block)) {
            pane->openBeforePrinting = std::find(openedHere_.begin(), openedHere_.end(), block) == openedHere_.end();
            int16_t f = 1, l = 1;
            pane->AboutToPrint(&f, &l);
        }
    }
    CDocHdFt::AboutToPrint(firstPage, lastPage);
}

void CDialogsDoc::Paginate() {
    if (printer == nullptr) return;
    int16_t pages = 0;
    for (CBlock* block : printed_) pages += DialogPane(block) != nullptr;
    if (pages == 0) {
        if (auto* p = dynamic_cast<CNoWarningPrinter*>(printer)) p->nothingToPrint = true;
    }
    printer->SetStrips(1, std::max<int16_t>(1, pages));
    printer->SetAllStripWidths(pageWidth);
    printer->SetAllStripHeights(pageHeight);
}

void CDialogsDoc::PrintRestOfPage(int16_t pageNum) {
    int16_t page = 0;
    for (CBlock* block : printed_) {
        CDlgDlgPane* pane = DialogPane(block);
        if (pane == nullptr || ++page != pageNum) continue;
        // The dialog's title, then its contents below it.
        Str255 title;
        auto* dlgDoc = static_cast<CKorvanDlgDoc*>(block->openDoc);
        title[0] = 0;
        if (dlgDoc->window != nullptr) dlgDoc->window->GetTitle(title);
        GrafPtr port;
        GetPort(&port);
        TextFont(0);
        TextSize(12);
        TextFace(bold);
        MoveTo(2, kHeaderHeight + kDialogTitleLine - 6);
        DrawString(title);
        TextFace(0);
        const int32_t h = pane->horizEncl, v = pane->vertEncl;
        pane->Place(2, kHeaderHeight + kDialogTitleLine, false);
        pane->PrintPage(1, pageWidth, static_cast<int16_t>(pageHeight - kDialogsPageReserve), printer);
        pane->Place(h, v, false);
        MacSetPort(port);
        return;
    }
}

void CDialogsDoc::DonePrinting() {
    for (CBlock* block : printed_)
        if (CDlgDlgPane* pane = DialogPane(block)) pane->DonePrinting();
    for (CBlock* block : openedHere_) TheBlockDialogView().CloseDialog(block);
    openedHere_.clear();
    printed_.clear();
    CDocHdFt::DonePrinting();
}
