// dialogs/CDlgEditorDoc.h
#pragma once
// The dialog editor of a block type: the window in which a block author lays out the
// block's dialog, opened with the block's structure window. It edits the structure
// window's working copies; saving, reverting and closing are the structure window's.
#include "devtools/structure/DialogEditorPrinting.h"
#include "shell/printing/CDocHdFt.h"

class CBlockDialog;
class CDlgEditorPane;
class CStructureDoc;

constexpr int16_t kEditorTitleItem = 2;        // 'STR#' 500: the editor's title prefix
constexpr int16_t kEditorWindowKind = 1001;

class CDlgEditorDoc : public CDocHdFt, public DialogEditorPrinting {
    DECLARE_CLASS_INFO(CDlgEditorDoc)
public:
    virtual void IDlgEditorDoc(CStructureDoc* doc);
    virtual void BuildWindow();
    virtual void SetHeadFootStrings();
    // Moves the window off the structure window's icon and connector panes.
    void KeepClearOfStructurePanes();

    void Dispose() override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    Boolean Close(Boolean quitting) override;
    void Activate() override;
    Boolean DoSave() override;
    void DoRevert() override;
    Boolean DoSaveFileAs() override;

    // What a structure print takes of the editor: the canvas, the tab strip over it, and
    // the tab the canvas shows.
    int16_t NumTabs() override;
    void SelectTab(int16_t tab) override;
    CPane* DialogPane() override;
    CPane* TabStrip() override;

    CStructureDoc* itsStructDoc;   // not owned
    CDlgEditorPane* itsEditorPane; // the window's
    CBlockDialog* itsDialog;       // the window
};

// Fills the structure windows' dialog-editor seam.
void InstallDialogEditor();
