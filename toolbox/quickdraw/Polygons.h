// toolbox/quickdraw/Polygons.h
#pragma once
#include <cstdint>

#include "toolbox/quickdraw/QDTypes.h"

// The points a polygon holds: its stored size is believed only as far as its handle
// reaches, since a polygon read from a file may claim more than it carries.
int32_t PolyPointCount(PolyHandle poly);
