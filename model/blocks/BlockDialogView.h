// model/blocks/BlockDialogView.h
#pragma once
// What the refresh after a dialog item's change asks of the block dialog window, its
// item panes, the clones and the hot links. The default is the program without those
// windows and links: no pane is refreshed, no clone is told and no link is advised,
// while the block's own data (the radio groups) is brought in line all the same.
#include <cstdint>

#include "toolbox/MacTypes.h"

class CBlock;

class BlockDialogView {
public:
    virtual ~BlockDialogView() = default;
    // The block's dialog is open (the block has its dialog document).
    virtual Boolean DialogOpen(CBlock* block) { (void)block; return false; }
    // The pane of the open dialog whose identifier is `item` (FindViewByID); null when
    // the dialog shows no such pane.
    virtual void* FindItemPane(CBlock* block, int16_t item) { (void)block; (void)item; return nullptr; }
    // Shows the value at `value` in `pane` as the pane's item kind asks (a number or text
    // field redisplays it, a table refreshes the cell at that address, a radio button
    // switches its group off in the dialog and in the clones, and so on).
    virtual void RefreshPane(void* pane, void* value) { (void)pane; (void)value; }
    // The block has a hot-link table.
    virtual Boolean HasLinks(CBlock* block) { (void)block; return false; }
    // Posts a DDE advise for every active server link of the block whose item name is
    // `name` (the block's checkLink).
    virtual void CheckLink(CBlock* block, ConstStr255Param name) { (void)block; (void)name; }
    // Calls UpdateDlgPane for every live clone of the block whose item number equals
    // `item` on its low 10 bits (the block's UpdatePaneList).
    virtual void UpdatePaneList(CBlock* block, int16_t item, void* value) { (void)block; (void)item; (void)value; }
};

BlockDialogView& TheBlockDialogView();
void SetBlockDialogView(BlockDialogView& view);
void ResetBlockDialogView();

// The pane (in the dialog or a clone) whose user action caused the change being passed
// on; it shows the new value already and is not refreshed. Its caller sets it around
// its call of CallMstaAction.
extern void* gActiveClonePane;
