// runtime/environment/Environment.h
#pragma once
// Block code reaches the user interface and the program's frame: the beep, the mouse on
// the worksheet, the busy cursor, the modifier keys, a wait that keeps the program
// answering, the check marks of menu commands, and minimising or maximising the frame.
#include <cstdint>

// Slot 86: the alert sound.
void beep();
// Slots 1251 and 1252: the mouse in the coordinates of the pane that shows the current
// block's worksheet (or the active model's).
int32_t GetMouseX();
int32_t GetMouseY();
// Slot 1253: the busy cursor's next frame.
void SpinCursor();
// Slot 1351: 1 while Shift (1), Option/Alt (2) or Command/Control (3) is down; any other
// `which` answers 0.
int32_t GetModifierKey(int32_t which);
// Slot 175: waits `ticks` ticks (none for 0 or less) while the program's windows keep
// answering; the user's stop ends the wait. The next abort check then polls at once.
void WaitNTicks(int32_t ticks);
// Slot 1389: 1 when the menu item of `command` is checked in the current state, 0 when
// it is not, -1 for a command that has no such state.
int32_t IsMenuItemOn(int32_t command);
// Slots 1495, 1518 and 1519: the frame window's handle on the desktop (an X11 window id;
// 0 without a frame); minimising and maximising it.
int32_t GetWindowsHndl();
void KorvanMaximize();
void KorvanMinimize();
