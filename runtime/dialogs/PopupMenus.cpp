// runtime/dialogs/PopupMenus.cpp
#include "runtime/dialogs/PopupMenus.h"

#include <algorithm>

#include "blockcall/RuntimeErrorHook.h"
#include "framework/text/RightClickPopup.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocktypes/VocabTables.h"
#include "runtime/dialogs/DialogItemLookup.h"
#include "shell/FrameBridges.h"

namespace {

constexpr int32_t kStringBytes = 256;

int32_t LabelPanes(const unsigned char* name, const unsigned char* labels, Boolean append) {
    CBlock* b = runtime::RunningLibraryBlock();
    if (b == nullptr || name == nullptr || labels == nullptr) return 0;
    const runtime::DialogItemRef item = runtime::FindDialogItem(b, name);
    if (item.kind != kMstaPopup) {
        postError(kErrNotAPopup, nullptr);   // shown; the block's code goes on
        return 1;
    }
    return TheBlockDialogView().SetItemLabels(b, item.number, labels, append);
}

}  // namespace

int32_t internalPopupMenu(const unsigned char* const strings[10], int32_t current) {
    if (gRightMouse != 0) return 0;   // a right click's own menu is being handled
    return LiteralLabelsPopup(strings, current);
}

int32_t CreatePopupMenu(const unsigned char* s0, const unsigned char* s1, int32_t current) {
    const unsigned char* strings[10] = {s0, s1};
    return internalPopupMenu(strings, current);
}

int32_t PopupMenuArray(KORVAN_ARRAY_PARAMS(labels), int32_t current) {
    const runtime::ArrayArg a = KORVAN_ARRAY_ARG(labels);
    if (a.type != runtime::kTypeString || a.rowBytes != kStringBytes || a.data == nullptr) return 0;
    const int32_t count = std::min(a.byteSize / kStringBytes, 10);
    const unsigned char* strings[10] = {};
    for (int32_t i = 0; i < count; ++i) strings[i] = static_cast<const unsigned char*>(a.data) + i * kStringBytes;
    return internalPopupMenu(strings, current);
}

int32_t SetPopupLabels(const unsigned char* name, const unsigned char* labels) {
    const int32_t result = LabelPanes(name, labels, false);
    return result == 1 ? 1 : 0;
}

int32_t AppendPopupLabels(const unsigned char* name, const unsigned char* labels) {
    return LabelPanes(name, labels, true);
}
