// plot/window/ActiveModel.cpp
#include "plot/window/ActiveModel.h"

#include "model/blocks/BlockCallState.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/RunFlags.h"
#include "model/files/ModelFile.h"
#include "model/worksheet/CWorkSht.h"
#include "modelwindow/CWorkShtDoc.h"
#include "plot/model/CGrafData.h"
#include "shell/ErrorState.h"

// Makes the document, worksheet and model database behind the plot's block the active ones.
// Nothing changes during a run or block code, when a link in that chain is null, or when they are
// already active.
void MakeOwningModelActive(CGrafData* plot) {
    CWorkSht* ws = plot->itsBlock != nullptr ? plot->itsBlock->itsWorkSht : nullptr;
    if (gSimulation || gInBlock || ws == nullptr || ws->modelDoc == nullptr) return;
    if (gActiveModelDoc == ws->modelDoc && gActiveModelWorkSht == ws) return;
    gActiveModelDoc = ws->modelDoc;
    gActiveModelWorkSht = ws;
    ActivateModelDatabase(&ws->modelDoc->document);
}
