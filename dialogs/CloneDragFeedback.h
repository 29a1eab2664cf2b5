// dialogs/CloneDragFeedback.h
#pragma once
// What the user sees while dialog items are dragged out as clones: over a model window
// the block that a drop there would hand them to is framed, and a drop that placed
// nothing makes the outline spring back to where the drag began.
#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QuickDraw.h"

class CWorkSht;

// The drag's action procedure: frames the block under the mouse in the model window
// (or hierarchical block window) the mouse is over, and lets go of a frame elsewhere.
void FrameBlockUnderMouse();
// The drag is over: no block stays framed.
void EndBlockFraming();
// The worksheet whose block is framed now; null when none is.
CWorkSht* FramingWorkSht();
// The outline (global coordinates, where the drag began) springs back from `dropped`,
// (dh, dv) away: four steps of a quarter of the way, each drawn and undrawn in XOR.
void FlashBack(RgnHandle outline, int16_t dh, int16_t dv);
