// modelwindow/CHWorkShtDoc.h
#pragma once
// The window of a hierarchical block's contents: a model window on the block's inner
// worksheet. It files nothing of its own (saving and reverting act on the model), keeps
// the model active for runs, opens and closes with a zoom from and to the block, keeps its
// place and scroll position in the block, shows the block's label and sends its help
// button to the block, and leaves the worksheet to the block when it closes.
#include "modelwindow/CWorkShtDoc.h"

class CHBlock;

// Menu texts of Save, Save As and Revert while the window is in front: 'STR#' 500.
constexpr int16_t kHBlockSaveTexts = 500, kHBlockSaveFirstText = 9;

class CHWorkShtDoc : public CWorkShtDoc {
    DECLARE_CLASS_INFO(CHWorkShtDoc)
public:
    // Builds, places, names and shows the window of `block`'s contents.
    virtual void IHWorkShtDoc(CHBlock* aBlock);
    // The window as large as the contents at their zoom, plus 20 pixels each way.
    virtual void MakeWindMinSize();
    void Dispose() override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    void Activate() override;
    Boolean ConfirmClose(Boolean quitting) override;
    // The scroll pane carries the block's label and the Help button.
    void BuildScrollPane() override;

    CHBlock* block;   // not owned
    CWorkShtDoc* modelDoc;   // the model the block belongs to; not owned

private:
    CWorkShtDoc* ModelDoc() const;
};

// The frame of `block` on its worksheet in global coordinates, through that worksheet's
// pane or, without one, the active model's; false with neither.
Boolean BlockGlobalRect(CHBlock* block, Rect* r);
// Lets hierarchical blocks open their contents in these windows.
void InstallHBlockWindows();
