// modelwindow/CHNameBlk.h
#pragma once
// The modal dialog that asks for the name of a hierarchical block: when one is made from
// the selection (or made empty, with nothing selected) and when one is renamed. A name
// the block-name rules refuse is reported and the dialog stays open for correction.
//
//     Str255 name = "\pTanks";
//     Boolean named = false;
//     auto* dialog = new CHNameBlk;
//     dialog->IHNameBlk(name, 1, &named);   // runs to its end
//     dialog->Dispose();
#include "framework/dialogs/CDLOGDirector.h"
#include "toolbox/MacTypes.h"

// The dialogs of the three modes: from a selection (above 0), an empty block (0), a
// rename (below 0); item 6 holds the name.
constexpr int16_t kHNameFromSelectionDLOG = 131;
constexpr int16_t kHNameEmptyDLOG = 133;
constexpr int16_t kHNameRenameDLOG = 143;
constexpr int16_t kHNameItem = 6;
constexpr int16_t kBadBlockNameError = 20;

class CHNameBlk : public CDLOGDirector {
    DECLARE_CLASS_INFO(CHNameBlk)
public:
    // Shows `name`, runs the dialog and, when the user confirms a good name, copies it back
    // and sets `*result`; the caller disposes the dialog.
    virtual void IHNameBlk(Str255 name, int32_t mode, Boolean* result);
    virtual void SetNameBlk(ConstStr255Param name);
    virtual void GetNameBlk(Str255 name);
    void DoCommand(int32_t theCommand) override;

private:
    unsigned char* callerName = nullptr;
    Boolean* resultFlag = nullptr;
};

// Asks for a hierarchical block's name in `mode`; true with `name` set when given.
Boolean AskHBlockName(Str255 name, int32_t mode);
