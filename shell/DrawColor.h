// shell/DrawColor.h
#pragma once
// The current drawing colour: what the Tools window shows and new text and drawings take.
#include "toolbox/quickdraw/QDTypes.h"

extern RGBColor gDrawColor;
// The custom colour of text; black, as the drawing colour, at start-up.
extern RGBColor gCustomTextColor;
