// runtime/dialogs/DialogPicture.h
#pragma once
// Block code puts a picture into a static-text item of its open dialog.
#include <cstdint>

// Slot 1330: the static-text item called `name` of the running block's open dialog (and
// its clones) shows the picture called `pictureName`: the 'PICT' resource of that name
// in the open resource files, else a bitmap file of that name (a three-character suffix
// dropped) converted. `fit` scales it to the item's frame. 1 when the dialog is not open,
// else 0; a name that is no static text with a pane in the dialog is run-time error 194.
int32_t DialogPicture(unsigned char* name, unsigned char* pictureName, int32_t fit);
