// dialogs/ItemMessage.cpp
#include "dialogs/ItemMessage.h"

#include "blockcall/Trampoline.h"
#include "dialogs/DialogRecords.h"
#include "framework/views/CView.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/MstaAction.h"
#include "model/worksheet/CWorkSht.h"
#include "toolbox/memory/Memory.h"

namespace {

// The settings an item message runs under, put back when it returns.
class ItemMessageSettings {
public:
    ItemMessageSettings() : scroll_(gAutoScrollToBlock), movie_(gMovieOn), animation_(gAnimationOn) {
        gAutoScrollToBlock = false;
        gMovieOn = true;
        gAnimationOn = true;
    }
    ~ItemMessageSettings() {
        gAutoScrollToBlock = scroll_;
        gMovieOn = movie_;
        gAnimationOn = animation_;
    }
    ItemMessageSettings(const ItemMessageSettings&) = delete;
    ItemMessageSettings& operator=(const ItemMessageSettings&) = delete;

private:
    Boolean scroll_, movie_, animation_;
};

// The block's data as the current block data for the item action.
class CurrentBlockData {
public:
    CurrentBlockData(CBlock* block, CView* source)
        : data_(block->DataHandle(0)), state_(HGetState(data_)), saved_(myEveryRa4), pane_(gActiveClonePane) {
        HLock(data_);
        myEveryRa4 = block->ContextAddress();
        gActiveClonePane = source;
    }
    ~CurrentBlockData() {
        gActiveClonePane = pane_;
        myEveryRa4 = saved_;
        HSetState(data_, state_);
    }
    CurrentBlockData(const CurrentBlockData&) = delete;
    CurrentBlockData& operator=(const CurrentBlockData&) = delete;

private:
    Handle data_;
    SignedByte state_;
    uint32_t saved_;
    void* pane_;
};

}  // namespace

Boolean SendItemMessage(CBlock* block, int16_t message) {
    Boolean aborted = false;
    {
        ItemMessageSettings settings;
        aborted = block->CallMod(message, false, false);
        if (aborted) block->CallMod(kAbortDialogMessage, false, true);
    }
    block->UpdateAllTables();
    block->MakeDirtyNow();
    if (aborted) userAbort();
    return aborted;
}

unsigned char* DialogValueAt(CBlock* block, int32_t offset, int32_t bytes) {
    Handle data = block != nullptr ? block->DataHandle(0) : nullptr;
    const int32_t start = DialogValuesStart(block);
    if (data == nullptr || start < 0 || offset < 0 || bytes < 0) return nullptr;
    if (int64_t{start} + offset + bytes > GetHandleSize(data)) return nullptr;
    return reinterpret_cast<unsigned char*>(*data) + start + offset;
}

void RunItemAction(CBlock* block, CView* source, int16_t item, int16_t kind, int32_t offset) {
    if (block == nullptr || block->DataHandle(0) == nullptr) return;
    CurrentBlockData current(block, source);
    if (unsigned char* value = DialogValueAt(block, offset, 0)) CallMstaAction(item, kind, value);
}

void MarkWorksheetChanged(CBlock* block) {
    if (block != nullptr && block->itsWorkSht != nullptr) block->itsWorkSht->SetDirty();
}
