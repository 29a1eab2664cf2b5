// framework/dialogs/CDLOGTabs.cpp
#include "framework/dialogs/CDLOGTabs.h"

#include "framework/core/ProgramResources.h"
#include "framework/dialogs/BlockDialogsForTabs.h"
#include "framework/dialogs/CDialogText.h"
#include "framework/views/CPanorama.h"
#include "framework/windows/CDirector.h"

// Builds a dialog whose items are shared out over tabs, using two tables with the dialog's own id.
// IDLOGTabs loads the tables and makes the block-type record first, because MakePanorama reads
// that record to decide whether a strip is needed. Once the items exist, it moves the canvas below
// the strip and gives the item views their tab numbers. Without both tables the result is a plain
// parsed dialog.
DEFINE_CLASS_INFO(CDLOGTabs, CDLOGParser)

void CDLOGTabs::IDLOGTabs(int16_t dlogID, CDesktop* anEnclosure, CDirector* aSupervisor) {
    BlockDialogsForTabs& parts = TheBlockDialogsForTabs();
    // These are cleared before IDLOGParser runs, since MakePanorama leaves tabGrid untouched when
    // there are no tabs and the tests below rely on null.
    tabVocab = nullptr;
    tabGrid = nullptr;
    hasTabResources = false;
    {
        UsingProgramResources programFile;   // the tables are looked for there only
        mstaResource = Get1Resource('MSTA', dlogID);
        parmResource = Get1Resource('PARM', dlogID);
    }
    if (mstaResource != nullptr && parmResource != nullptr) {
        hasTabResources = true;
        tabVocab = parts.MakeTabRecord(mstaResource, parmResource);
    }
    IDLOGParser(dlogID, anEnclosure, aSupervisor);

    // The canvas moves down by the strip's bottom edge: a strip ending at 24 shifts it 24 down.
    if (tabGrid != nullptr) {
        LongRect strip;
        tabGrid->GetFrame(&strip);
        dialogPanorama->Offset(0, strip.bottom, false);
    }
    if (hasTabResources) {
        const int16_t count = parts.MstaItemCount(mstaResource);
        // The table's item numbers start at 1 and serve as view IDs, so record i describes the
        // view with ID i. Numbers without flags or without a view are skipped.
        for (int16_t i = 1; i <= count; ++i) {
            uint8_t flags = 0;
            if (!parts.MstaItemFlags(mstaResource, i, &flags)) continue;
            CView* view = dialogPanorama->FindViewByID(i);
            if (view == nullptr) continue;
            // The low four bits hold the tab, so flags of 0x23 give tab 3, and their 0x20 bit
            // makes a text field display-only.
            view->tabNumber = flags & kMstaTabMask;
            if (member(view, CDialogText)) static_cast<CDialogText*>(view)->MakeDisplayOnly((flags & kMstaDisplayOnly) != 0);
        }
    }
    if (tabGrid != nullptr) {
        const Rect noChange = {0, 0, 0, 0};
        tabGrid->AdjustToEnclosure(&noChange);
        tabGrid->Refresh();
    }
}

void CDLOGTabs::MakePanorama(Boolean, Boolean, Boolean) {
    BlockDialogsForTabs& parts = TheBlockDialogsForTabs();
    if (tabVocab != nullptr && parts.NumTabs(tabVocab) != 0)
        tabGrid = parts.MakeTabStrip(this, tabVocab, static_cast<CDirector*>(supervisor));
    scrollable = false;
    CPanorama* canvas = parts.MakeCanvas(this);
    dialogPanorama = canvas;
    canvas->FitToEnclosure(true, true);
    canvas->SetWantsClicks(true);
    LongRect interior;
    GetInterior(&interior);
    // Bounds are relative to the canvas: an interior from 10 to 210 becomes 0 to 200.
    const LongRect bounds = {0, 0, interior.bottom - interior.top, interior.right - interior.left};
    canvas->SetBounds(&bounds);
    canvas->SetID('pano');
    // The strip is created before the canvas, so the two can be linked only here.
    if (tabGrid != nullptr) parts.SetStripCanvas(tabGrid, canvas);
}

void CDLOGTabs::ChangeTabSelection(int32_t tab) {
    if (tabGrid != nullptr) TheBlockDialogsForTabs().ChangeTab(tabGrid, tab);
}

Boolean CDLOGTabs::IsTabCandidate(CView* view) { return member(view, CAbstractText) && view->CanBeGopher(); }

void CDLOGTabs::Dispose() {
    // The record is not a view, so disposing of the view tree would not release it.
    __ForgetObject(tabVocab);
    CDLOGParser::Dispose();
}
