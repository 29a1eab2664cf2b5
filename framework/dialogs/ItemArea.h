// framework/dialogs/ItemArea.h
#pragma once
// A list that a dialog shows in place of one of its items: a scroll pane laid exactly
// over the item, which stays hidden behind it. Dialog resources mark where such a list
// goes with a plain item of the right size.
//
//     CScrollPane* scroll = ScrollPaneOverItem(dialog, this, 3);
//     list->IListSelector(scroll, this, ...);
//     list->FitToEnclosure(true, true);
//     scroll->InstallPanorama(list);
#include "toolbox/MacTypes.h"

class CBureaucrat;
class CDialog;
class CPane;
class CScrollPane;

// A scroll pane with a vertical bar over item `item` of `dialog`, taking clicks. The item
// is hidden; `placeholder`, when given, receives it (null when the dialog has no such
// pane, and the list then takes a 100 by 100 area at the dialog's corner).
CScrollPane* ScrollPaneOverItem(CDialog* dialog, CBureaucrat* supervisor, int16_t item,
                                CPane** placeholder = nullptr);
