// runtime/messages/Selection.h
#pragma once
// Selecting, hiding and copying blocks on the worksheet from block code.
#include <cstdint>

class CWorkSht;

// flag 0 unselects the current block (or object n); otherwise it becomes the selection
// and is scrolled into view.
void SelectBlock(int32_t flag);
void SelectBlock2(int32_t n, int32_t flag);
// Adds object n to the selection; answers 0.
int32_t AddBlockToSelection(int32_t n);
// Stores the flag as object n's invisible flag and has its frame erased and drawn again.
// Answers 0, or -1 when there is no object n.
int32_t MakeBlockInvisible(int32_t n, int32_t flag);
// Adds library block n to the private scrap being built; with no scrap the block alone
// becomes the selection and is copied as the user's Copy does. Answers 0, or 1 for an
// object that is not a library block.
int32_t AddBlockToClipboard(int32_t n);

// The Copy command of the worksheet's pane (its window installs it); without it a block
// is only added to a scrap already being built.
using WorksheetCopyCommand = void (*)(CWorkSht* worksheet);
void SetWorksheetCopyCommand(WorksheetCopyCommand command);
WorksheetCopyCommand TheWorksheetCopyCommand();
