// model/blocks/BlockDialogView.cpp
#include "model/blocks/BlockDialogView.h"

#include "toolbox/quickdraw/QuickDraw.h"

// Keeps the one current dialog view, a do-nothing default until another is set.
void* gActiveClonePane = nullptr;

namespace {

BlockDialogView sNoDialogs;
BlockDialogView* sView = &sNoDialogs;

}  // namespace

void BlockDialogView::SetItemPicture(CBlock*, int16_t, PicHandle picture, Boolean, Boolean isResource) {
    if (picture != nullptr && !isResource) KillPicture(picture);
}

BlockDialogView& TheBlockDialogView() { return *sView; }
// Only the address is kept, so call ResetBlockDialogView before `view` is destroyed.
void SetBlockDialogView(BlockDialogView& view) { sView = &view; }
void ResetBlockDialogView() { sView = &sNoDialogs; }
