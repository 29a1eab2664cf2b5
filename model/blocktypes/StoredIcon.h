// model/blocktypes/StoredIcon.h
#pragma once
// The icon of a block type as the icon editor first shows it when the block type has no
// stored icon objects ('MOBJ'): its picture as a picture object and a connector object at
// each connector of its header, so that a save keeps the icon it had. The library builder
// writes the same objects, with a picture of the icon's body alone, as a block type's
// 'MOBJ', so that a connector moved in the editor leaves no image of itself behind.
#include "toolbox/MacTypes.h"

class CDrawList;

// Appends to `list`; nothing without a picture.
void AppendStoredIcon(CDrawList* list, Handle pict, Handle header);
