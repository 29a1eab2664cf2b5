// modelwindow/CHWorkShtDoc.cpp
#include "modelwindow/CHWorkShtDoc.h"
#include "modelwindow/CWorkShtDoc.h"
#include "model/worksheet/WorksheetView.h"
#include "modelwindow/WorksheetClones.h"

#include "blockcall/BlockMessages.h"
#include "framework/app/CApplication.h"
#include "framework/core/PStrings.h"
#include "framework/windows/CDecorator.h"
#include "framework/windows/CWindow.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocktypes/RunFlags.h"
#include "model/hblocks/CHBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtPane.h"
#include "shell/tips/CCpChore.h"

DEFINE_CLASS_INFO(CHWorkShtDoc, CWorkShtDoc)

void CHWorkShtDoc::IHWorkShtDoc(CHBlock* aBlock) {
    IDirector(gApplication);
    mainPane = nullptr;
    file = nullptr;
    lastTask = nullptr;
    dirty = false;
    printer = nullptr;
    ownsPrinter = false;
    itsHeader = nullptr;
    itsFooter = nullptr;
    footerText[0] = 0;
    useOwnPageNumbers = false;
    block = aBlock;
    worksheet = aBlock->Inner();
    modelDoc = worksheet->modelDoc;
    if (modelDoc != nullptr) document = modelDoc->document;
    worksheet->windowDoc = this;
    BuildWindow();
    if (gDecorator != nullptr) gDecorator->PlaceNewWindow(window);
    Str255 name, part;
    block->GetIndexString(name);
    const unsigned char spaces[] = "\x03   ";
    ConcatPStrings(name, spaces);
    block->GetName(part);
    ConcatPStrings(name, part);
    SetName(name);
    // The clones on the block's worksheet live while its window is open.
    if (worksheet->cloneList != nullptr) TheWorksheetClones().BuildPanes(pane, worksheet, false);
    pane->CalculateWorksheetBounds();
    window->Show();
    window->Select();
}

CWorkShtDoc* CHWorkShtDoc::ModelDoc() const { return modelDoc; }

void CHWorkShtDoc::Dispose() {
    if (block != nullptr) block->itsWindow = nullptr;
    block = nullptr;
    if (worksheet != nullptr) {
        // The worksheet is the block's: this window only lets go of it.
        NotifyClean(nullptr);
        TheWorksheetClones().ClosePanes(pane, worksheet);
        worksheet->DoDocClosing();
        worksheet->pane = nullptr;
        worksheet->windowDoc = nullptr;
        if (gActiveModelWorkSht == worksheet) gActiveModelWorkSht = modelDoc != nullptr ? modelDoc->worksheet : nullptr;
        worksheet = nullptr;
    }
    if (gActiveModelDoc == this) gActiveModelDoc = modelDoc;
    CDocHdFt::Dispose();
}

void CHWorkShtDoc::DoCommand(int32_t theCommand) {
    switch (theCommand) {
    case cmdSave:
    case cmdSaveAs:
    case cmdRevert:
        if (modelDoc != nullptr) modelDoc->DoCommand(theCommand);
        return;
    default: CWorkShtDoc::DoCommand(theCommand);
    }
}

void CHWorkShtDoc::UpdateMenus() {
    if (modelDoc != nullptr) dirty = modelDoc->dirty;
    CWorkShtDoc::UpdateMenus();
}

void CHWorkShtDoc::Activate() {
    CancelToolTip();
    // Runs and the Run menu stay with the model the block belongs to.
    TheWorksheetView().SetToolsLocked(gActiveModelDoc != nullptr && gActiveModelDoc->document.doc.locked != 0);
    CDocument::Activate();
}

Boolean CHWorkShtDoc::ConfirmClose(Boolean) {
    if (block != nullptr) {
        const Boolean savedAbort = gInAbort;
        gInAbort = true;
        block->CallMod(HBLOCKCLOSE, false, true);
        gInAbort = savedAbort;
    }
    if (worksheet != nullptr) worksheet->UnselectAll();
    return true;
}

void InstallHBlockWindows() {
    gHBlockWindows.open = [](CHBlock* block) -> CObject* {
        auto* doc = new CHWorkShtDoc;
        doc->IHWorkShtDoc(block);
        return doc;
    };
    gHBlockWindows.close = [](CObject* window) { static_cast<CHWorkShtDoc*>(window)->Dispose(); };
    gHBlockWindows.select = [](CObject* window) { static_cast<CHWorkShtDoc*>(window)->Select(); };
}
