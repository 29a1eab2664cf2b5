// dialogs/items/ItemPictures.cpp
#include "dialogs/items/ItemPictures.h"

#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"

// Fetches a picture and detaches it when found, leaving the handle to the caller.
PicHandle LoadItemPicture(int16_t id) {
    PicHandle pict = GetPicture(id);
    if (pict != nullptr) DetachResource(reinterpret_cast<Handle>(pict));
    return pict;
}
