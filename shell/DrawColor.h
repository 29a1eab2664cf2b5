// shell/DrawColor.h
#pragma once
// The current drawing colour: what the Tools window shows and new text and drawings take.
#include "toolbox/quickdraw/QDTypes.h"

extern RGBColor gDrawColor;
