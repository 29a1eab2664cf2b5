// dialogs/items/ItemCommit.cpp
#include "dialogs/items/ItemCommit.h"

#include <cstring>

#include "blockcall/Trampoline.h"
#include "framework/views/CView.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/BlockDialogView.h"
#include "model/blocks/CBlock.h"
#include "model/blocks/MstaAction.h"
#include "model/blocktypes/RunFlags.h"
#include "toolbox/memory/Memory.h"

// Carries an item's changed value to its block. The lookup reads the first four bytes of data
// handle 0 as the start of the dialog values, so a start of 24 and an offset of 48 give byte 72.
// The result points straight into the handle and holds only while that block of memory stays put.
// SendItemMessage delivers the message under temporary run settings, and RunItemAction then calls
// the item action with the data locked.
Ptr ItemValue(CBlock* block, int32_t dataOffset, int32_t size) {
    if (block == nullptr || dataOffset < 0) return nullptr;
    Handle data = block->DataHandle(0);
    if (data == nullptr || *data == nullptr) return nullptr;
    const int64_t handleSize = GetHandleSize(data);
    if (handleSize < 4) return nullptr;
    int32_t dialogStart = 0;
    std::memcpy(&dialogStart, *data, 4);
    // Added in 64 bits, so that a large start cannot wrap round and pass the range check.
    const int64_t at = int64_t{dialogStart} + dataOffset;
    if (dialogStart < 0 || at + size > handleSize) return nullptr;
    return *data + at;
}

SavedRunControls::SavedRunControls()
    : animation_(gAnimationOn), movie_(gMovieOn), autoScroll_(gAutoScrollToBlock) {}

SavedRunControls::~SavedRunControls() {
    gAnimationOn = animation_;
    gMovieOn = movie_;
    gAutoScrollToBlock = autoScroll_;
}

Boolean SendItemMessage(CBlock* block, int16_t itemMessage, Boolean animationOn, RunResume resume) {
    Boolean aborted = false;
    {
        // The inner scope ends before the tables are updated, so the user's settings are back by
        // then and while the run resumes.
        SavedRunControls saved;
        if (animationOn) {
            gAnimationOn = true;
            gMovieOn = true;
        }
        gAutoScrollToBlock = false;
        // Item messages lie at or above the message limit: sent without the check.
        aborted = block->CallMod(itemMessage, false, false);
        if (aborted) block->CallMod(kAbortDialogMessage, false, true);
    }
    block->UpdateAllTables();
    block->MakeDirtyNow();
    if (aborted) userAbort();
    if (!gSimulation || resume == RunResume::none) return aborted;
    if (resume == RunResume::doResumeSim) {
        block->DoResumeSim();
    } else if (block->CallMod(kResumeSimMessage, false, true)) {
        // An abort during resuming stops the run but does not change the result, which speaks for
        // the item message alone.
        userAbort();
    }
    return aborted;
}

namespace {

// Locks a handle and gives it its former state back.
class LockedHandle {
public:
    // The state is read before HLock, so a handle that was already locked stays locked afterwards.
    explicit LockedHandle(Handle h) : h_(h), state_(HGetState(h)) { HLock(h); }
    ~LockedHandle() { HSetState(h_, state_); }
    LockedHandle(const LockedHandle&) = delete;
    LockedHandle& operator=(const LockedHandle&) = delete;

private:
    Handle h_;
    SignedByte state_;
};

// The pane a change came from, for the duration of the item action.
class ActiveClonePane {
public:
    explicit ActiveClonePane(void* pane) : saved_(gActiveClonePane) { gActiveClonePane = pane; }
    ~ActiveClonePane() { gActiveClonePane = saved_; }
    ActiveClonePane(const ActiveClonePane&) = delete;
    ActiveClonePane& operator=(const ActiveClonePane&) = delete;

private:
    void* saved_;
};

}  // namespace

void RunItemAction(CBlock* block, CView* source, int16_t item, int16_t kind, int32_t valueOffset,
                   int32_t size) {
    if (block == nullptr) return;
    Handle data = block->DataHandle(0);
    Ptr value = ItemValue(block, valueOffset, size);
    if (data == nullptr || value == nullptr) return;
    // The value points into this handle, so the lock must last for the whole action. The guards
    // unwind in reverse: pane, current block, then lock.
    LockedHandle locked(data);
    SavedBlockCall saved;   // puts the current block back
    myEveryRa4 = block->ContextAddress();
    ActiveClonePane active(source);
    CallMstaAction(item, kind, value);
}
