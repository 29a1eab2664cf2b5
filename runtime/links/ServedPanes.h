// runtime/links/ServedPanes.h
#pragma once
// The panes that show an item a partner watches. While an item is served, the open
// dialog's pane of the item and every table pane of the item (the dialog's and its clones)
// carry the served mark: link state 1, and for a table the linked range, link kind 1 and a
// copy of its global-array flag; a served table posts its changes and takes no link that
// would feed it. The mark stays when the partners stop: it goes with the pane, when its
// dialog closes or its clone is rebuilt. The block dialogs install the real panes at start-up; without them there
// is no pane to mark.
#include <cstdint>

#include "toolbox/MacTypes.h"

class CBlock;

namespace runtime {

// A linked table range in table coordinates (the title row and row-number column are 1).
struct ServedRange {
    int32_t firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
};

class ServedPanes {
public:
    virtual ~ServedPanes() = default;
    // Marks the panes of dialog item `item`, called `name`, of `block`.
    virtual void MarkServed(CBlock* block, int16_t item, ConstStr255Param name, const ServedRange& range) {
        (void)block; (void)item; (void)name; (void)range;
    }
};

ServedPanes& TheServedPanes();
void SetServedPanes(ServedPanes& panes);
void ResetServedPanes();

}  // namespace runtime
