// dialogs/items/ItemCommit.h
#pragma once
// What an item pane does once the user changed its value: the value goes into the
// block's dialog data, the item's message goes to the block under the run-control
// settings the item asks for, a run goes on, and the item's other panes and clones
// take the new value through the item action. Every kind of item commits through here.
#include <cstdint>

#include "toolbox/MacTypes.h"

class CBlock;
class CView;

// The `size` bytes of the item's value at `dataOffset` in the block's dialog data (after
// the header of data handle 0); null when they would lie outside the handle.
Ptr ItemValue(CBlock* block, int32_t dataOffset, int32_t size);

// Saves the animation, movie and auto-scroll settings and puts them back on exit.
class SavedRunControls {
public:
    SavedRunControls();
    ~SavedRunControls();
    SavedRunControls(const SavedRunControls&) = delete;
    SavedRunControls& operator=(const SavedRunControls&) = delete;

private:
    Boolean animation_, movie_, autoScroll_;
};

// How a committed change lets a run go on.
enum class RunResume : uint8_t {
    none,               // the caller decides (edit fields, push buttons, radio buttons)
    doResumeSim,        // the block's DoResumeSim
    resumeMessage,      // RESUMESIM sent directly, an abort it reports stops the user's run
};

// Sends the item's message with auto-scroll off (animation and movie on when asked),
// ABORTDIALOGMESSAGE after an abort, then updates the block's tables, marks it dirty,
// stops the run after an abort, and lets a run go on as `resume` says. True when the
// block aborted the message.
Boolean SendItemMessage(CBlock* block, int16_t itemMessage, Boolean animationOn = true,
                        RunResume resume = RunResume::none);

// The item action of `item` of `kind` with the `size` bytes of value at `valueOffset`:
// the block's data locked and current, `source` (may be null) standing as the pane the
// change came from and so already showing it.
void RunItemAction(CBlock* block, CView* source, int16_t item, int16_t kind, int32_t valueOffset,
                   int32_t size);

// Block messages sent by items.
constexpr int16_t kResumeSimMessage = 8;
constexpr int16_t kAbortDialogMessage = 16;
