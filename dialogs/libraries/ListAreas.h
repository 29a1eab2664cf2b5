// dialogs/libraries/ListAreas.h
#pragma once
// The lists of the library dialogs sit in scroll panes that take the place of a dialog
// item, which stays hidden behind them.
#include "toolbox/MacTypes.h"

class CBureaucrat;
class CDialog;
class CScrollPane;

// A scroll pane with a vertical bar over dialog item `item` of `dialog`.
CScrollPane* ScrollPaneOverItem(CDialog* dialog, CBureaucrat* supervisor, int16_t item);
