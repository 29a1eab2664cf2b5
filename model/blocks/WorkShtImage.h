// model/blocks/WorkShtImage.h
#pragma once
// The stored worksheet image's header: the version word and the 'LIBS' table of the
// libraries the worksheet uses. The worksheet's own image functions are CWorkSht's.
#include "toolbox/MacTypes.h"

class CLibrary;

constexpr int32_t kImageVersion = 2805;
// Bytes before the scrap form of the 'WKST' section: version word, 'LIBS', length, table.
constexpr int32_t kImageHeaderSize = 15552;
// Room added to the size estimate when an image is made.
constexpr int32_t kImageSlack = 25540;

// The library link table that stored images fill while they are read.
CLibrary** ImageLibLink();
