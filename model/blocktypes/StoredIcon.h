// model/blocktypes/StoredIcon.h
#pragma once
// The icon of a block type as an icon object list ('MOBJ'): its picture as a picture
// object, a connector object at each connector of its header, and animation objects. The
// icon editor starts from it when a block type has no stored icon objects, so that a save
// keeps the icon it had; the library builder stores it, with a picture of the icon's body
// alone, as a block type's 'MOBJ', so that a connector moved in the editor leaves no
// image of itself behind and placed blocks find their animation objects.
#include <vector>

#include "toolbox/MacTypes.h"

// The list in this machine's order, with the picture's top left corner at `topLeft` and
// the connectors and animation objects placed from there, as the header places the
// connectors from the picture's corner. Animation objects are numbered from 1 in the
// order given and hidden. Null without a picture; raises the memory failure when the
// list cannot be made.
Handle StoredIconObjects(Handle pict, Handle header, Point topLeft, const std::vector<Rect>& animations = {});
