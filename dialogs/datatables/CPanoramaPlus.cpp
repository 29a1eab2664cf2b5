// dialogs/datatables/CPanoramaPlus.cpp
#include "dialogs/datatables/CPanoramaPlus.h"

#include "framework/docs/CDocument.h"
#include "framework/menus/CBartender.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/RunFlags.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "toolbox/resources/Resources.h"

// Sets up a pane that takes clicks and can be the gopher, and keeps the shared run, window and
// save commands current. The edit hooks do nothing here, so a pane without an edit box need not
// override them. ownerBlock starts null and has to be set after setup before menu updates can
// reach a worksheet or its document.
DEFINE_CLASS_INFO(CPanoramaPlus, CPanorama)

namespace {

// The model document of the worksheet the block lies on, when there is one.
CWorkShtDoc* ModelDocumentOf(CBlock* block) {
    // The block itself must not be null; a block on no worksheet gives null.
    CWorkSht* ws = block->itsWorkSht;
    return ws != nullptr ? ws->modelDoc : nullptr;
}

}  // namespace

void CPanoramaPlus::IPanoramaPlus(CView* anEnclosure, CBureaucrat* aSupervisor, int16_t aWidth, int16_t aHeight,
                                  int16_t aHEncl, int16_t aVEncl, SizingOption aHSizing, SizingOption aVSizing) {
    IPanorama(anEnclosure, aSupervisor, aWidth, aHeight, aHEncl, aVEncl, aHSizing, aVSizing, true, false);
    wantsClicks = true;
    canBeGopher = true;
    redrawAllOnResize = false;
    editing = false;
    ownerBlock = nullptr;
    SetPrintClip(clipPAGE);
}

void CPanoramaPlus::Adapt(double, Boolean, int16_t) {}

void CPanoramaPlus::newLabel(ConstStr255Param, Boolean, int16_t) {}

void CPanoramaPlus::UpdateMenus() {
    CPanorama::UpdateMenus();
    if (gBartender == nullptr) return;
    // While a simulation runs, these commands are not enabled here.
    if (!gSimulation) {
        gBartender->EnableCmd(kCmdRunSimulation);
        gBartender->EnableCmd(kCmdRunSetup);
        gBartender->EnableCmd(kCmdRunContinue);
    }
    gBartender->EnableCmd(kCmdWindowFirst);
    gBartender->EnableCmd(kCmdWindowSecond);
    if (ownerBlock != nullptr && ownerBlock->itsWorkSht != nullptr) ownerBlock->itsWorkSht->NotebookMenuUpdate();
    gBartender->EnableCmd(kCmdNotebook);
    if (ownerBlock != nullptr) {
        // Save needs a changed document; Revert needs a path as well.
        if (CWorkShtDoc* doc = ModelDocumentOf(ownerBlock); doc != nullptr && doc->dirty) {
            gBartender->EnableCmd(kCmdSave);
            // A model read from a file keeps its path, not a file object.
            if (!doc->path.empty()) gBartender->EnableCmd(kCmdRevert);
        }
    }
    gBartender->EnableCmd(kCmdSaveAs);
    // Works because both series run in step: command 5 takes string 9, command 7 takes string 11.
    for (int16_t i = 0; i < 3; ++i) {
        Str255 text;
        GetIndString(text, kSaveTextsList, static_cast<int16_t>(kSaveTextFirstItem + i));
        gBartender->SetCmdText(kCmdSave + i, text);
    }
}
