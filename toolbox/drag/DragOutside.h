// toolbox/drag/DragOutside.h
#pragma once
// A drag of the program's that may leave the frame for another program's window: what it
// offers there, and who decides at every turn of the drag whether it goes on, drops or
// is cancelled (Escape). Without them a drag stays inside the frame and drops when the
// button comes up.
#include "host/display/OutsideDrag.h"
#include "toolbox/drag/Drag.h"

enum : int16_t {
    kDragGoesOn = 0,
    kDragDrops = 1,
    kDragCancelled = 2,
};

struct DragOutsideHooks {
    host::DragOffer* offer = nullptr;
    // Asked with whether Escape and the mouse button are down; answers one of the above.
    int16_t (*query)(void* refCon, Boolean escapeDown, Boolean buttonDown) = nullptr;
    void* refCon = nullptr;
};

OSErr SetDragOutsideHooks(DragReference theDrag, const DragOutsideHooks& hooks);

// Text dropped on the frame by other programs goes to the receive handlers unless the
// program takes such drops itself (through its own drop target) and says so here first.
void LeaveHostDropsToProgram(bool toProgram = true);
