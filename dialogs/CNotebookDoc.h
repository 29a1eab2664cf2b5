// dialogs/CNotebookDoc.h
#pragma once
// The window of a model's notebook: a printable document with page header and footer
// whose window is a block-dialog window built for the notebook, holding the notebook
// pane. It keeps the window's place and scroll position in the notebook when it closes,
// takes Save, Save As and Revert for the model, and makes its model the active one.
#include "shell/printing/CDocHdFt.h"

class CBlockDialog;
class CNotebook;
class CNotebookPane;
class CWorkShtDoc;

// The notebook window's template (its size and kind), its window kind, and the title's
// first part (list 500).
constexpr int16_t kNotebookDLOG = 257;
constexpr int16_t kNotebookWindowKind = 1001;
constexpr int16_t kNotebookTitleItem = 29;

class CNotebookDoc : public CDocHdFt {
    DECLARE_CLASS_INFO(CNotebookDoc)
public:
    // Builds and places the window for `aNotebook` and builds its clones' panes.
    virtual void INotebookDoc(CNotebook* aNotebook);
    // Retitles the window, the header and the footer after the model's new name.
    virtual void SetName(ConstStr255Param name);
    virtual void BeginKorvanDialog();
    virtual void BuildWindow();

    void Dispose() override;
    void DoCommand(int32_t theCommand) override;
    void UpdateMenus() override;
    // Keeps the window's interior and scroll position in the notebook (unless the window
    // is hidden) and disposes the document; `quitting` becomes the model's notebook-open
    // byte. Always true.
    Boolean Close(Boolean quitting) override;
    void Activate() override;
    void Deactivate() override;

    // The model document of the notebook's worksheet; null without one.
    CWorkShtDoc* ModelDoc();
    // Keeps the visible window's interior (global) and the scroll position in the notebook.
    void StorePlace();

    CNotebook* itsNotebook;     // not owned
    CNotebookPane* itsPane;     // the window owns it
    CBlockDialog* itsDialog;    // the window
    Boolean isOpen;
};

// The notebook windows of the block dialogs, set at start-up.
void InstallNotebookWindows();
void RemoveNotebookWindows();
