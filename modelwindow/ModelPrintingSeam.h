// modelwindow/ModelPrintingSeam.h
#pragma once
// What the model printer asks of the windows beside the model window: a print-only
// document of block dialogs, and the title printed for a front window printed alone.
// The headless default has no block dialogs to print and uses the window's title.
#include "toolbox/MacTypes.h"

class CDocument;
class CWorkSht;

class ModelPrintParts {
public:
    virtual ~ModelPrintParts() = default;
    // A document whose pages are the dialogs of `worksheet`'s blocks, limited to the
    // dialog of `onlyDialog` (a block dialog's document) when given, else to the selected
    // blocks' unless `allBlocks`; none when there are no block dialogs. The caller
    // disposes of it.
    virtual CDocument* MakeDialogsDocument(CWorkSht* worksheet, CDocument* onlyDialog, Boolean allBlocks);
    // The title printed in the page footers of `front` printed alone.
    virtual void FrontTitle(CDocument* front, Str255 title);
};

ModelPrintParts& TheModelPrintParts();
void SetModelPrintParts(ModelPrintParts& parts);
void ResetModelPrintParts();
