// dialogs/ServedItemPanes.h
#pragma once
// The served mark on the panes of an item that another program watches: the open block
// dialog's pane of the item and every table pane of the item, in the dialog or cloned.
#include "runtime/links/ServedPanes.h"

class ServedItemPanes : public runtime::ServedPanes {
public:
    void MarkServed(CBlock* block, int16_t item, ConstStr255Param name, const runtime::ServedRange& range) override;
};

void InstallServedItemPanes();
void RemoveServedItemPanes();
