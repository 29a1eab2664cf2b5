// shell/host/Cursors.h
#pragma once
// The panning cursors and the frame window's class cursor.
#include "framework/views/ShellForViews.h"   // gPanning: the direction being panned in, else 0
#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QDTypes.h"

// Cursor numbers: 1 east, 2 north-east, 3 north, 4 north-west, 5 the centre, 6 south-east,
// 7 south, 8 south-west, 9 west.
constexpr int16_t kFirstPanCursor = 1;
constexpr int16_t kLastPanCursor = 9;
// The name of a cursor number's 'CURS' resource ("east" ... "west"); null for others.
const char* PanCursorName(int16_t number);

// Clears the class cursor and shows the cursor of that number; any other number only
// clears the class cursor. A cursor that cannot be loaded is reported in the error alert.
void ChangeCursor(int16_t number);
// The frame window's class cursor (null: none), kept and restored by the wheel-scrolling
// task around its tracking.
CursHandle GetClassCursor();
void SetClassCursor(CursHandle cursor);
// Sets the cursor, or while the view is being panned the panning cursor of its direction.
void mySetCursor(const Cursor* cursor);
