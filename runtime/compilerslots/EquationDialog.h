// runtime/compilerslots/EquationDialog.h
#pragma once
// What a failed equation compile needs of the block dialogs: the text field that shows
// the equation, in the block's open dialog, with the caret at the error. The block
// dialogs set the real one at start-up; the headless default has no dialog to show.
#include <cstdint>

class CBlock;

class EquationDialog {
public:
    virtual ~EquationDialog() = default;
    // In `block`'s open dialog, the text field of dialog item `item` (FindEquationPane)
    // becomes the gopher, with an empty selection at `caret`, scrolled into view.
    virtual void ShowEquationError(CBlock* block, int16_t item, int32_t caret) {
        (void)block; (void)item; (void)caret;
    }
};

EquationDialog& TheEquationDialog();
// Null puts the headless default back.
void SetEquationDialog(EquationDialog* dialog);
