// framework/text/DropCaret.cpp
#include "framework/text/DropCaret.h"

#include "toolbox/events/Events.h"
#include "toolbox/quickdraw/QuickDraw.h"

void FlashDropCaret(Point from, int16_t dv) {
    PenState saved;
    // Pen mode and pattern belong to the port, so the caller's are put back at the end.
    GetPenState(&saved);
    PenMode(patXor);
    PenPat(&qd.black);
    for (int pass = 0; pass < 2; ++pass) {
        MoveTo(from.h, from.v);
        Line(0, dv);
        // Without this pause the second pass would erase the line at once.
        if (pass == 0) Delay(1, nullptr);
    }
    SetPenState(&saved);
}
