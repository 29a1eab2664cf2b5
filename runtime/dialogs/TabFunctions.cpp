// runtime/dialogs/TabFunctions.cpp
#include "runtime/dialogs/TabFunctions.h"

#include "blockcall/ErrorContext.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/CBlock.h"
#include "model/blocktypes/CVocab.h"
#include "model/worksheet/CWorkShtObj.h"
#include "runtime/messages/BlockNumbers.h"

namespace {

// Library block n with its block type; null for anything else.
CBlock* TypedBlock(int32_t n) {
    CWorkShtObj* obj = runtime::BlockObject(n);
    // Object numbers also reach objects that are not library blocks, so the kind is tested before
    // the cast to CBlock.
    if (obj == nullptr || obj->objKind != kObjLibraryBlock) return nullptr;
    auto* b = static_cast<CBlock*>(obj);
    // A block without a type counts as missing, which lets callers use itsVocab without testing it
    // again.
    return b->itsVocab != nullptr ? b : nullptr;
}

void SetCurrentTab(CBlock* b, ConstStr255Param tabName) {
    // The tab number is narrowed to the byte that lastTab holds, so only 0 to 255 come through
    // unchanged.
    b->lastTab = static_cast<uint8_t>(b->itsVocab->GetTabNumFromTabName(tabName));
}

}  // namespace

void OpenDialogBoxToTabName(unsigned char* tabName, int32_t block) {
    if (CBlock* b = TypedBlock(block)) SetCurrentTab(b, tabName);
    // The object is looked up again without the library-block test: another kind of object has no
    // tab to set but is still told to open its dialog. The tab must be stored first, as the dialog
    // opens on it.
    if (CWorkShtObj* obj = runtime::BlockObject(block)) obj->OpenDialogBox(false);
}

unsigned char* VariableNameToTabName(unsigned char* result, unsigned char* name, int32_t block) {
    result[0] = 0;
    if (CBlock* b = TypedBlock(block)) b->itsVocab->VariableNameToTabName(name, result);
    return result;
}

unsigned char* GetCurrentTabName(unsigned char* result, int32_t block) {
    result[0] = 0;
    if (CBlock* b = TypedBlock(block)) b->itsVocab->GetTabString(b->lastTab, result);
    return result;
}

void DisableTabName(unsigned char* tabName, int32_t disable) {
    CBlock* b = CurrentBlock();
    if (b == nullptr || b->itsVocab == nullptr) return;
    BlockDialogView& view = TheBlockDialogView();
    if (!view.DialogOpen(b)) return;
    // The view takes an enable flag, the opposite of `disable`: 0 enables the tab and any other
    // value disables it.
    view.EnableDialogTab(b, b->itsVocab->GetTabNumFromTabName(tabName), disable == 0);
}

void SetDefaultTabName(unsigned char* tabName, int32_t block) {
    if (CBlock* b = TypedBlock(block)) SetCurrentTab(b, tabName);
}
