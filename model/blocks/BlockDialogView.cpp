// model/blocks/BlockDialogView.cpp
#include "model/blocks/BlockDialogView.h"

void* gActiveClonePane = nullptr;

namespace {

BlockDialogView sNoDialogs;
BlockDialogView* sView = &sNoDialogs;

}  // namespace

BlockDialogView& TheBlockDialogView() { return *sView; }
void SetBlockDialogView(BlockDialogView& view) { sView = &view; }
void ResetBlockDialogView() { sView = &sNoDialogs; }
