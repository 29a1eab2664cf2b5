// runtime/dialogs/DialogWindowFunctions.cpp
#include "runtime/dialogs/DialogWindowFunctions.h"

#include "blockcall/ErrorContext.h"
#include "blockcall/RuntimeErrorHook.h"
#include "blockcall/Trampoline.h"
#include "framework/core/Failure.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/CBlock.h"
#include "runtime/dialogs/DialogItemLookup.h"
#include "runtime/dialogs/TabFunctions.h"
#include "runtime/messages/BlockNumbers.h"

namespace {

// Turns block numbers into worksheet objects or library blocks and acts on their dialogs, opening
// or closing through the object itself and reaching panes through the block dialog view. A number
// that gives no object leaves everything as it is. Opening can run the block's own code, so a
// SavedBlockCall is held from before the opening until the function returns, and closing is
// covered in the same way. Item functions look the name up first and ask the view about a pane
// only while the dialog is open.
constexpr int32_t kErrNoSuchItem = 232;
constexpr int16_t kDialogOpenMessage = 1, kDialogCloseMessage = 2;

}  // namespace

void OpenBlockDialogBox(int32_t block) {
    CWorkShtObj* obj = runtime::BlockObject(block);
    if (obj == nullptr) return;
    // Opening runs the block's own code (its dialog-open handler).
    SavedBlockCall keep;
    TRY {
        obj->OpenDialogBox(true);
    } CATCH {
        NO_PROPAGATE;
    } ENDTRY
}

void OpenAndSelectDialogItem(int32_t block, unsigned char* name) {
    if (name == nullptr) return;
    // Opening runs the block's own code; the caller's call state comes back after it.
    SavedBlockCall keep;
    // The opening takes a tab's name, not an item's, so the tab that holds the item is worked out
    // first.
    Str255 tab;
    VariableNameToTabName(tab, name, block);
    TRY {
        OpenDialogBoxToTabName(tab, block);
    } CATCH {
        NO_PROPAGATE;
    } ENDTRY
    CBlock* b = runtime::LibraryBlock(block);
    if (b == nullptr) return;
    const runtime::DialogItemRef item = runtime::FindDialogItem(b, name);
    BlockDialogView& view = TheBlockDialogView();
    // A failed opening is swallowed above and control still arrives here, so the dialog may be
    // closed. The name may also be no item of the block, which shows as a negative kind.
    if (item.kind >= 0 && view.DialogOpen(b)) view.SelectItemText(b, item.number);
}

void openDialogBox() { OpenBlockDialogBox(myBlockNumber()); }

void closeDialogBox() {
    CBlock* b = CurrentBlock();
    if (b == nullptr) return;
    // Without this test, a close handler that calls closeDialogBox would start another close
    // inside the one being handled.
    if (b->currentMessage == kDialogOpenMessage || b->currentMessage == kDialogCloseMessage) return;
    SavedBlockCall keep;
    b->CloseDialogBox();
}

void CloseBlockDialogBox(int32_t block) {
    CWorkShtObj* obj = runtime::BlockObject(block);
    if (obj == nullptr) return;
    SavedBlockCall keep;
    obj->CloseDialogBox();
}

// The name is checked before the dialog, so an unknown name answers -1 even when the dialog is
// closed. No running library block, a closed dialog or a `what` other than 0 and 1 all answer 0
// and change nothing.
int32_t AffectDialogItem(unsigned char* name, int32_t on, int32_t what) {
    CBlock* b = runtime::RunningLibraryBlock();
    if (b == nullptr) return 0;
    const runtime::DialogItemRef item = runtime::FindDialogItem(b, name);
    if (item.kind < 0) return -1;
    BlockDialogView& view = TheBlockDialogView();
    if (view.DialogOpen(b) && (what == 0 || what == 1))
        view.AffectItemPane(b, item.number, static_cast<int16_t>(what), on != 0);
    return 0;
}

void KvHideDialogItem(unsigned char* name, int32_t hide) { AffectDialogItem(name, hide, 0); }

void DisableDialogItem(unsigned char* name, int32_t disable) { AffectDialogItem(name, disable, 1); }

void MakeDialogModal(int32_t block, int32_t modal) {
    CWorkShtObj* obj = runtime::BlockObject(block);
    // The cast to CBlock holds only for library blocks, so the kind is tested first.
    if (obj == nullptr || obj->objKind != kObjLibraryBlock) return;
    auto* b = static_cast<CBlock*>(obj);
    BlockDialogView& view = TheBlockDialogView();
    if (view.DialogOpen(b)) view.SetDialogModal(b, modal != 0);
}

int32_t DialogItemVisible(int32_t block, unsigned char* name, int32_t inClones) {
    // A negative number or an empty name answers 0 quietly; only a name missing from an existing
    // library block raises run-time error 232.
    if (block < 0 || name == nullptr || name[0] == 0) return 0;
    CBlock* b = runtime::LibraryBlock(block);
    if (b == nullptr) return 0;
    const runtime::DialogItemRef item = runtime::FindDialogItem(b, name);
    if (item.kind < 0) {
        runtime::RaiseRuntimeError(kErrNoSuchItem);
        return 0;
    }
    // Clones of dialog items are not shown by this program's worksheets: none is visible.
    if (inClones != 0) return 0;
    BlockDialogView& view = TheBlockDialogView();
    return view.DialogOpen(b) && view.ItemPaneVisible(b, item.number) ? 1 : 0;
}
