// dialogs/libraries/ListAreas.cpp
#include "dialogs/libraries/ListAreas.h"

#include "framework/controls/CScrollPane.h"
#include "framework/dialogs/CDialog.h"
#include "framework/views/CPane.h"
#include "framework/views/CPanorama.h"

// Makes a scroll pane with the place and size of a dialog item and hides the item. When the item
// is missing or is no pane, the pane is still made, 100 by 100 at the top left corner, so callers
// get a scroll pane either way.
CScrollPane* ScrollPaneOverItem(CDialog* dialog, CBureaucrat* supervisor, int16_t item) {
    CView* placeholder = dialog->FindViewByID(item);
    CPane* area = placeholder != nullptr && member(placeholder, CPane) ? static_cast<CPane*>(placeholder) : nullptr;
    LongRect frame{0, 0, 100, 100};
    if (area != nullptr) {
        area->GetFrame(&frame);
        area->Hide();
    }
    CScrollPane* scroll = new CScrollPane;
    scroll->IScrollPane(dialog->dialogPanorama, supervisor, static_cast<int16_t>(frame.right - frame.left),
                        static_cast<int16_t>(frame.bottom - frame.top), static_cast<int16_t>(frame.left),
                        static_cast<int16_t>(frame.top), sizFIXEDLEFT, sizFIXEDTOP, false, true, false);
    return scroll;
}
