// framework/dialogs/ItemArea.cpp
#include "framework/dialogs/ItemArea.h"

#include "framework/controls/CScrollPane.h"
#include "framework/dialogs/CDialog.h"
#include "framework/views/CPane.h"
#include "framework/views/CPanorama.h"

CScrollPane* ScrollPaneOverItem(CDialog* dialog, CBureaucrat* supervisor, int16_t item, CPane** placeholder) {
    CView* view = dialog->FindViewByID(item);
    CPane* area = view != nullptr && member(view, CPane) ? static_cast<CPane*>(view) : nullptr;
    // A pane's frame is its own, from 0; where it sits in the dialog is its offset in
    // its enclosure.
    int32_t width = 100, height = 100, h = 0, v = 0;
    if (area != nullptr) {
        width = area->width;
        height = area->height;
        h = area->horizEncl;
        v = area->vertEncl;
        area->Hide();
    }
    if (placeholder != nullptr) *placeholder = area;
    CScrollPane* scroll = new CScrollPane;
    scroll->IScrollPane(dialog->dialogPanorama, supervisor, static_cast<int16_t>(width), static_cast<int16_t>(height),
                        static_cast<int16_t>(h), static_cast<int16_t>(v), sizFIXEDLEFT, sizFIXEDTOP, false, true,
                        false);
    // The scroll pane hands clicks on to its list only while it takes them itself.
    scroll->SetWantsClicks(true);
    return scroll;
}
