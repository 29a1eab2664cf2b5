// runtime/dialogs/DialogPicture.cpp
#include "runtime/dialogs/DialogPicture.h"

#include <cstring>

#include "blockcall/RuntimeErrorHook.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/CBlock.h"
#include "runtime/dialogs/DialogItemLookup.h"
#include "shell/pictures/PictureConversion.h"
#include "toolbox/resources/Resources.h"

namespace {

// Puts a picture into a static-text item of the running block's dialog. The dialog must be open
// and the item must have a pane before the picture is looked up, first as a resource and then as a
// bitmap file.
constexpr int32_t kErrNotAStaticText = 194;
constexpr int16_t kStaticTextKind = 9;

// "Picture.bmp" and "Picture" name the same file: the suffix goes, the converter adds its own.
void DropSuffix(Str255 name) {
    // "Picture.bmp" has length 11 and its dot at position 8, so the length becomes 7. Names of up
    // to four characters stay whole.
    if (name[0] > 4 && name[name[0] - 3] == '.') name[0] = static_cast<unsigned char>(name[0] - 4);
}

}  // namespace

int32_t DialogPicture(unsigned char* name, unsigned char* pictureName, int32_t fit) {
    CBlock* b = runtime::RunningLibraryBlock();
    BlockDialogView& view = TheBlockDialogView();
    if (b == nullptr || !view.DialogOpen(b)) return 1;
    const runtime::DialogItemRef item =
        name != nullptr ? runtime::FindDialogItem(b, name) : runtime::DialogItemRef{};
    if (item.kind != kStaticTextKind || view.FindItemPane(b, item.number) == nullptr) {
        runtime::RaiseRuntimeError(kErrNotAStaticText);
        return 0;
    }
    Str255 pict;
    pict[0] = 0;
    if (pictureName != nullptr) std::memcpy(pict, pictureName, pictureName[0] + 1u);

    Boolean isResource = true;
    PicHandle picture = pict[0] > 0 ? reinterpret_cast<PicHandle>(GetNamedResource('PICT', pict)) : nullptr;
    // An empty name skips both lookups and passes a null picture on to the item.
    if (picture == nullptr && pict[0] > 0) {
        isResource = false;
        DropSuffix(pict);
        int32_t size = 0;
        // A failed conversion also ends in a null picture, not in a run-time error.
        if (ConvertBMPToPict(pict, &picture, &size) != 0) picture = nullptr;
    }
    view.SetItemPicture(b, item.number, picture, fit != 0, isResource);
    return 0;
}
