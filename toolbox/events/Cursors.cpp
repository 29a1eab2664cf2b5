// toolbox/events/Cursors.cpp
// The cursor calls of the event layer, apart from the event wait: a caller that only sets
// the cursor (the compiler's spinning cursor) links none of the wait's sources.
#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

void MacSetCursor(const Cursor* crsr) { SetCursor(crsr); }

CursHandle MacGetCursor(int16_t cursorID) { return GetCursor(cursorID); }
