// framework/views/PaneSizing.h
#pragma once
// Moving a pane's edges one by one: the block editor's panes and the resize boxes of the
// block structure window lay out their panes with it.
#include "toolbox/quickdraw/QDTypes.h"

class CObject;

// Moves each edge of a pane by the matching field of `delta`; objects that are not panes
// are ignored.
void AdjustPaneSize(CObject* pane, const Rect* delta, Boolean redraw);
