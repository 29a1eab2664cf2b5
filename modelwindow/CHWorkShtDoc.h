// modelwindow/CHWorkShtDoc.h
#pragma once
// The window of a hierarchical block's contents: a model window on the block's inner
// worksheet. It files nothing of its own (saving and reverting act on the model), keeps
// the model active for runs, and leaves the worksheet to the block when it closes.
#include "modelwindow/CWorkShtDoc.h"

class CHBlock;

class CHWorkShtDoc : public CWorkShtDoc {
    DECLARE_CLASS_INFO(CHWorkShtDoc)
public:
    // Builds, names and shows the window of `block`'s contents.
    virtual void IHWorkShtDoc(CHBlock* aBlock);
    void Dispose() override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    void Activate() override;
    Boolean ConfirmClose(Boolean quitting) override;

    CHBlock* block;   // not owned
    CWorkShtDoc* modelDoc;   // the model the block belongs to; not owned

private:
    CWorkShtDoc* ModelDoc() const;
};

// Lets hierarchical blocks open their contents in these windows.
void InstallHBlockWindows();
