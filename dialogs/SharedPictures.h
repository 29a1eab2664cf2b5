// dialogs/SharedPictures.h
#pragma once
// A picture that block code converted from a file is given to an item's pane in the open
// dialog and to each clone pane of the item at once. Each pane holds it; the last one to
// let go kills it, so a shared picture is never killed twice nor left alive.
#include "toolbox/quickdraw/QDTypes.h"

void HoldSharedPicture(PicHandle picture);
void ReleaseSharedPicture(PicHandle picture);
// How many panes hold the picture (0 when none).
int SharedPictureHolders(PicHandle picture);
