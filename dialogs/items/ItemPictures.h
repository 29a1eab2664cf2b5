// dialogs/items/ItemPictures.h
#pragma once
// The pictures of the instrument items, loaded once from the program's resource file and
// kept until the program quits.
#include "toolbox/quickdraw/QDTypes.h"

// Picture `id`, detached from its resource file so that it outlives it; null when missing.
PicHandle LoadItemPicture(int16_t id);
