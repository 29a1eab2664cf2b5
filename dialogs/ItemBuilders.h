// dialogs/ItemBuilders.h
#pragma once
// The builders of the block-dialog items that live in items/ and datatables/: popups,
// sliders, meters, switches and the two kinds of table, and their binding to the block's
// dialog values when the dialog opens. Installed with the dialog windows.

#include <cstdint>

class CBlock;
class CView;

void InstallItemBuilders();

// Binds a popup, slider, meter, switch, table or embedded-object pane (`inner`: the table inside its
// scroll pane) of item record `record` to `block`: its value at `offset` of the dialog
// values, its message, the stored value shown; an embedded object by the item's `position`.
// False for panes of other kinds.
bool BindItemPane(CView* pane, CView* inner, CBlock* block, const unsigned char* record, int32_t offset,
                  int16_t message, int16_t position = 0);
