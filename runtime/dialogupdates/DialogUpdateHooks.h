// runtime/dialogupdates/DialogUpdateHooks.h
#pragma once
// What the refresh after a dialog item's change needs of the block dialog window, the
// item panes, the clones and the hot links. Those subsystems fill these in when they
// exist; until then every hook is null: no pane is refreshed, no clone is told and no
// link is advised, while the block's own data (the radio groups) is brought in line all
// the same.
#include <cstdint>

#include "toolbox/MacTypes.h"

class CBlock;

struct DialogUpdateHooks {
    // The block's dialog is open (the block has its dialog document).
    Boolean (*DialogOpen)(CBlock* block) = nullptr;
    // The pane of the open dialog whose identifier is `item` (FindViewByID); null when
    // the dialog shows no such pane.
    void* (*FindItemPane)(CBlock* block, int16_t item) = nullptr;
    // Shows the value at `value` in `pane` as the pane's item kind asks (a number or text
    // field redisplays it, a table refreshes the cell at that address, a radio button
    // switches its group off in the dialog and in the clones, and so on).
    void (*RefreshPane)(void* pane, void* value) = nullptr;
    // The block has a hot-link table.
    Boolean (*HasLinks)(CBlock* block) = nullptr;
    // Posts a DDE advise for every active server link of the block whose item name is
    // `name` (the block's checkLink).
    void (*CheckLink)(CBlock* block, ConstStr255Param name) = nullptr;
    // Calls UpdateDlgPane for every live clone of the block whose item number equals
    // `item` on its low 10 bits (the block's UpdatePaneList).
    void (*UpdatePaneList)(CBlock* block, int16_t item, void* value) = nullptr;
};

void SetDialogUpdateHooks(const DialogUpdateHooks& hooks);
const DialogUpdateHooks& GetDialogUpdateHooks();

// The pane (in the dialog or a clone) whose user action caused the change being passed
// on; it shows the new value already and is not refreshed. Its caller sets it around
// its call of CallMstaAction.
extern void* gActiveClonePane;
