// dialogs/DialogWindows.h
#pragma once
// The block dialogs as the blocks and the run-time library see them: opening, showing
// and closing a block's dialog window, and showing a stored value in the open dialog's
// pane. Set at start-up in place of the headless defaults.
#include "dialogs/datatables/TableDialogView.h"
#include "runtime/compilerslots/EquationDialog.h"

// The table members come from the data tables' view.
class DialogWindows : public TableDialogView {
public:
    Boolean DialogOpen(CBlock* block) override;
    void* FindItemPane(CBlock* block, int16_t item) override;
    void RefreshPane(void* pane, void* value) override;
    // The clones of the block's items: refreshed, hidden, shown, disposed, forgotten by
    // the worksheet's clone list.
    void UpdatePaneList(CBlock* block, int16_t item, void* value) override;
    void HidePane(void* pane) override;
    void ShowPane(void* pane) override;
    void DisposePane(void* pane, void* owner) override;
    void ForgetClone(void* owner, void* pane) override;
    // The worksheet or notebook whose clone list holds the pane, found up its enclosures.
    void* CloneOwner(void* pane, void* given) override;
    void RefreshPaneValue(CBlock* block, void* pane) override;
    Boolean BringStructureToFront(CBlock* block) override;
    void OpenStructure(CBlock* block) override;
    void BringDialogToFront(CBlock* block) override;
    void CreateDialog(CBlock* block) override;
    void ShowDialog(CBlock* block, Boolean animate) override;
    void CloseDialog(CBlock* block) override;
    void RefreshDialog(CBlock* block) override;
    void PaneItem(void* pane, int32_t* id, int16_t* item, int16_t* kind) override;
    void SetDialogModal(CBlock* block, Boolean modal) override;
    void AffectItemPane(CBlock* block, int16_t item, int16_t what, Boolean on) override;
    Boolean ItemPaneVisible(CBlock* block, int16_t item) override;
    int16_t SetItemLabels(CBlock* block, int16_t item, ConstStr255Param labels, Boolean append) override;
    void SelectItemText(CBlock* block, int16_t item) override;
    void SetItemPicture(CBlock* block, int16_t item, PicHandle picture, Boolean fit, Boolean isResource) override;
    // The open dialog's tab strip greys a tab out (its clicks ignored) or gives it back.
    void EnableDialogTab(CBlock* block, int16_t tab, Boolean enable) override;
    // Each item pane on the open dialog's canvas, with its item kind.
    void ForEachDialogPane(CBlock* block, void (*visit)(void* pane, int16_t kind, void* context),
                           void* context) override;
};

class DialogEquations : public EquationDialog {
public:
    void ShowEquationError(CBlock* block, int16_t item, int32_t caret) override;
};

// The program's block dialogs and equation fields, installed by the start-up.
void InstallDialogWindows();
