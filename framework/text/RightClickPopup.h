// framework/text/RightClickPopup.h
#pragma once
// The context menu of a right click.
#include "toolbox/MacTypes.h"

// Shows the labels (separated by semicolons) as a popup menu 3 pixels above and left of
// the mouse and answers the item chosen (from 1), 0 when none was.
int16_t RightClickPopup(ConstStr255Param labels);
