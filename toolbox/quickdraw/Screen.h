// toolbox/quickdraw/Screen.h
#pragma once
// The screen: one 32-bit pixel buffer the size of the frame, which the display backend
// shows (or, headless, which tests read), and PNG pictures of it or of any port.
#include <cstdint>

#include "toolbox/quickdraw/QDTypes.h"

// Gives the running screen a new size (the frame was resized): the pixels keep their
// places from the top left, new ones are white, and screenBits describes the new buffer.
// Ports that drew on the old buffer must be pointed at the new one (ScreenBitsMoved).
void ResizeScreen(int16_t width, int16_t height);
// Points a port that drew on the screen buffer `oldBase` at the current one.
void ScreenBitsMoved(GrafPtr port, const void* oldBase);

// The screen's pixels (0x00RRGGBB), valid after InitGraf.
uint32_t* ScreenPixels();
int16_t ScreenWidth();
int16_t ScreenHeight();

// Writes the pixels of `area` (local coordinates of the bitmap) as an RGB PNG file;
// a null area writes the whole bitmap. 1-bit bitmaps come out black on white.
OSErr WriteBitMapPNG(const BitMap* bits, const Rect* area, const char* path);
OSErr WritePortPNG(GrafPtr port, const char* path);
OSErr WriteScreenPNG(const char* path);

// The cursor as the display backend draws it: the current record, whether it shows, and
// a count that changes whenever either does. CursorMoved ends ObscureCursor.
const Cursor& CurrentCursor();
bool CursorShown();
uint32_t CursorChangeCount();
void CursorMoved();
