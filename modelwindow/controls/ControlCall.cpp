// modelwindow/controls/ControlCall.cpp
// The frame around a control block's own handling of a message: what block code would
// see of the call (its context, the current message, the abort poll), and the display
// of block messages.
#include "blockcall/GlobalsRecord.h"
#include "blockcall/Trampoline.h"
#include "modelwindow/controls/CBlockControl.h"
#include "model/blocks/BlockCallState.h"
#include "model/blocks/ErrorReporter.h"
#include "model/blocktypes/RunFlags.h"
#include "model/hblocks/CHBlock.h"
#include "model/worksheet/CWorkSht.h"
#include "model/worksheet/WorksheetView.h"
#include "shell/ErrorState.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/windows/Windows.h"

namespace {
// RunControl loads the block when no simulation runs, sets the state that marks a block call,
// optionally shows the message's name over the block, polls for an abort and then calls
// HandleMessage. The state is given back before the block is unloaded, and the area drawn over is
// redrawn last. During a run the loading and unloading are skipped.
constexpr int16_t kNameFont = 1;
constexpr int16_t kNameSize = 9;
constexpr int16_t kBoxHalfHeight = 7;
constexpr int16_t kTextDown = 10;

// gInBlock and the block's current message, given back on every way out.
class InControl {
public:
    InControl(CBlock* block, int16_t message)
        : block_(block), message_(block->currentMessage), inBlock_(gInBlock) {
        // The old values were taken by the initialisers above, so a control called from within
        // another block's message hands that block's state back. messageCount is just reset, not
        // given back.
        block->currentMessage = message;
        gInBlock = true;
        messageCount = 0;
    }
    ~InControl() {
        gInBlock = inBlock_;
        block_->currentMessage = message_;
    }
    InControl(const InControl&) = delete;
    InControl& operator=(const InControl&) = delete;
private:
    CBlock* block_;
    int16_t message_;
    Boolean inBlock_;
};
}  // namespace

Boolean CBlockControl::RunControl(int16_t message) {
    SavedBlockCall saved;
    if (!gSimulation)
        LoadMod(message);
    Rect messageBox = {0, 0, 0, 0};
    {
        InControl in(this, message);
        myEveryRa4 = ContextAddress();
        if (gShowBlockMessages) {
            CWorkSht* ws = itsWorkSht;
            // The parent block is opened before the pane is looked for below, since the worksheet
            // inside it may not have one until then.
            if (ws != nullptr && !ws->IsTopLevel() && gAutoScrollToBlock && ws->parentBlock != nullptr)
                ws->parentBlock->DoubleClick(Point{0, 0}, 0, 0, false);
            SelectWkObj(true, false);
            if (ws != nullptr && ws->pane != nullptr) {
                WorksheetView& view = TheWorksheetView();
                view.PreparePane(ws->pane);
                view.ScrollToSelection(ws->pane);
                Str255 name;
                makeMsgNameStr(this, message, name);
                Rect r;
                GetModWhere(&r, false, false);
                TextFont(kNameFont);
                TextSize(kNameSize);
                TextFace(0);
                // A name 40 wide gives a half of 21, so the box is 42 wide and the text starts one
                // pixel inside it.
                const int16_t half = static_cast<int16_t>(StringWidth(name) / 2 + 1);
                const int16_t cx = static_cast<int16_t>(r.left + (r.right - r.left) / 2);
                const int16_t cy = static_cast<int16_t>(r.top + (r.bottom - r.top) / 2);
                messageBox = Rect{static_cast<int16_t>(cy - kBoxHalfHeight), static_cast<int16_t>(cx - half),
                                  static_cast<int16_t>(cy + kBoxHalfHeight), static_cast<int16_t>(cx + half)};
                EraseRect(&messageBox);
                FrameRect(&messageBox);
                ForeColor(redColor);
                MoveTo(static_cast<int16_t>(messageBox.left + 1), static_cast<int16_t>(messageBox.top + kTextDown));
                DrawString(name);
                ForeColor(blackColor);
                // Takes the box out of the update region, so that a pending update does not paint
                // over the name.
                ValidRect(&messageBox);
            }
        }
        // A countdown of 2 passes two calls as 1 and 0, and the third reaches -1 and polls.
        if (--globals.abortCountdown < 0)
            myAbort();
        // Still inside the scope of InControl, so the handler sees its own message as the current
        // one.
        HandleMessage(message);
    }
    if (!gSimulation)
        UnloadMod(false);
    if (TheBlockCallApplication().AbortDialogOpen())
        TheBlockCallApplication().DisposeAbortDialog();
    if (gShowBlockMessages) {
        // Cleared before the redraw, so the selection frame set for the display is not drawn
        // again.
        selected = 0;
        if (itsWorkSht != nullptr && itsWorkSht->pane != nullptr) {
            Rect r;
            GetModWhere(&r, false, false);
            // The name's box can be wider than the block, so both areas are redrawn.
            UnionRect(&r, &messageBox, &r);
            TheWorksheetView().DrawArea(itsWorkSht->pane, &r);
        }
    }
    return false;
}
