// framework/core/ToolboxUtils.h
#pragma once
// Small services over the Toolbox that the whole program shares: font numbers by
// name, placement of dialogs and alerts on the screen, and small icons.
#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QDTypes.h"

// GetFNum, except that an unknown name answers -1: font 0 is answered only when asked
// for by its own name (compared ignoring case, diacritics significant).
void GetFontNumber(ConstStr255Param name, int16_t* number);

// Centres the 'DLOG' or 'ALRT' resource's rectangle horizontally on the main screen and
// puts its top at a third of the free height (never above 46), in the loaded resource.
// A missing resource raises the Resource Manager's failure.
void PositionDialog(ResType type, int16_t id);
// The same place as a top-left point, changing nothing. The standard file dialogs
// (ids -4000 open and -3999 save) have fixed sizes; other ids read their resource.
void FindDlogPosition(ResType type, int16_t id, Point* where);

// Draws icon `index` (from 1) of 'SICN' `id` at `where` in the current port. An index
// past the icons of the resource draws nothing.
void DrawSICN(int16_t id, int16_t index, Point where);

struct EventRecord;

// Keyboard and event queue.
// Whether the key with this Macintosh virtual key code is down now.
Boolean KeyIsDown(int16_t keyCode);
// Command-period: the command key with "." as the event's character (its kind is not tested).
Boolean IsCancelEvent(const EventRecord* event);
// For long operations: when the next pending key-down is command-period, removes every
// key-down from the queue and answers true. Always false in the background.
Boolean AbortInQueueTCL();
// An interrupt from outside (the terminal's Ctrl-C, SIGTERM) asks for the same stop as
// command-period: the next AbortInQueueTCL answers true, in the background too. It only
// sets a flag, so a signal handler may call it.
void PostInterrupt();

// Windows.
// A desk accessory's window: not null and of negative window kind.
Boolean IsSystemWindow(WindowPtr window);
// Sends the window behind `behind` and repaints the parts of it that came into view.
void BringBehind(WindowPtr window, WindowPtr behind);

// Toolbox capabilities, asked once at start.
Boolean TrapAvailable(uint16_t trap);
Boolean WNEIsImplemented();
void FlushCache();
