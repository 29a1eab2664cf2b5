// framework/text/DropCaret.h
#pragma once
// The insertion point that flashes where a dragged text would be dropped in a text pane.
#include "toolbox/quickdraw/QDTypes.h"

// Draws a vertical line of `dv` pixels from `from` in XOR, waits a tick and draws it
// again, so it flashes without leaving a mark.
void FlashDropCaret(Point from, int16_t dv);
