// shell/DialogFilter.h
#pragma once
// The event filter of the program's modal number dialogs.
#include "toolbox/MacTypes.h"
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QDTypes.h"

struct GrafPort;

// The last event the filter saw.
extern EventRecord dEvent;
// The region of the dialog's text field, where the mouse shows the text cursor.
extern RgnHandle textRgn;

// The item answered when none was hit.
constexpr int16_t kNoItemHit = 10000;

// Return or Enter answers the default button (item 1) when it is active, and no item
// otherwise; command-C, -V and -X copy, paste and cut the dialog's text. Both answer true.
// Any other event sets the text cursor over the text field and the arrow elsewhere, and
// answers false.
Boolean myFilter(GrafPort* dialog, EventRecord* event, int16_t* itemHit);
