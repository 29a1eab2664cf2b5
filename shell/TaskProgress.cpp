// shell/TaskProgress.cpp
#include "shell/TaskProgress.h"

#include <cmath>

#include "framework/core/ToolboxUtils.h"
#include "toolbox/dialogs/DialogManager.h"
#include "toolbox/dialogs/Dialogs.h"
#include "toolbox/events/Events.h"
#include "toolbox/memory/Memory.h"
#include "toolbox/quickdraw/QuickDraw.h"
#include "toolbox/resources/Resources.h"
#include "toolbox/windows/Windows.h"

// Shows how far long work has come and lets the user stop it. OpenTaskProgress makes the dialog
// and works out the bar's box and step; the work then calls UpdateTaskProgress with growing
// counts, which extends the bar and polls for a click on Cancel; CloseTaskProgress ends it. The
// state is held in single variables, so one dialog is tracked at a time. Opening and updating draw
// in the dialog's port and then restore the caller's.
DialogRecord* taskProgress = nullptr;
int32_t maxTaskProgress = 0;
Rect taskProgressBox = {0, 0, 0, 0};
int16_t taskProgressLeft = 0;

namespace {

constexpr int16_t kProgressDialog = 500;
constexpr int16_t kMessageList = 500;
constexpr DialogItemIndex kCancelItem = 2;
constexpr DialogItemIndex kBarItem = 3;
constexpr RGBColor kBarColor = {0xFFFF, 0, 0};
constexpr RGBColor kBlack = {0, 0, 0};

Boolean gCancelAllowed = false;
int32_t gStep = 1;        // counts between two draws of the bar
int32_t gNextCount = 0;   // the next count worth drawing

DialogPtr Dialog() { return reinterpret_cast<DialogPtr>(taskProgress); }

// The message of a number (of string list 500) or the text; false when neither is given.
bool SetMessage(int16_t number, ConstStr255Param text) {
    Str255 message;
    if (number != 0) GetIndString(message, kMessageList, number);
    else if (text != nullptr) BlockMoveData(text, message, text[0] + 1);
    else return false;
    static const unsigned char kEmpty[1] = {0};
    ParamText(message, kEmpty, kEmpty, kEmpty);
    return true;
}

void FrameBar() {
    Rect frame = taskProgressBox;
    // The stored box is the inside of the bar, so its frame lies one pixel further out.
    InsetRect(&frame, -1, -1);
    FrameRect(&frame);
}

void FillBar(int16_t from, int16_t to) {
    Rect filled = {taskProgressBox.top, from, taskProgressBox.bottom, to};
    RGBForeColor(&kBarColor);
    PaintRect(&filled);
    // Back to black, or the frame and text drawn next would come out red.
    RGBForeColor(&kBlack);
}

void RedrawAll() {
    ShowWindow(Dialog());
    DrawDialog(Dialog());
    FrameBar();
    if (taskProgressLeft > taskProgressBox.left) FillBar(taskProgressBox.left, taskProgressLeft);
}

}  // namespace

void OpenTaskProgress(int16_t number, ConstStr255Param text, int32_t maximum, Boolean cancelAllowed) {
    gCancelAllowed = cancelAllowed;
    // Set before the dialog is drawn, because the drawing puts the parameter text in place of ^0.
    SetMessage(number, text);
    PositionDialog('DLOG', kProgressDialog);
    // The window pointer -1 asks for a place in front of all other windows.
    DialogPtr d = GetNewDialog(kProgressDialog, nullptr, reinterpret_cast<WindowPtr>(-1));
    if (d == nullptr) return;
    taskProgress = reinterpret_cast<DialogRecord*>(d);
    if (!cancelAllowed) HideDialogItem(d, kCancelItem);
    GrafPtr saved;
    GetPort(&saved);
    SetPort(d);
    ShowWindow(d);
    DrawDialog(d);
    DialogItemType type;
    Handle h;
    GetDialogItem(d, kBarItem, &type, &h, &taskProgressBox);
    FrameRect(&taskProgressBox);
    // From here on the box excludes the frame, so filling it never paints over the border.
    InsetRect(&taskProgressBox, 1, 1);
    SetPort(saved);
    maxTaskProgress = maximum;
    taskProgressLeft = taskProgressBox.left;
    const int32_t width = taskProgressBox.right - taskProgressBox.left;
    // A maximum of 1000 on a bar 200 pixels wide gives a step of 5, about one draw per pixel. A
    // maximum smaller than the width gives 0, which is raised to 1 so that gNextCount still moves
    // on.
    gStep = width > 0 ? maximum / width : maximum;
    if (gStep < 1) gStep = 1;
    gNextCount = 0;
}

Boolean UpdateTaskProgress(int16_t number, ConstStr255Param text, int32_t count) {
    if (count > maxTaskProgress) return false;
    // Counts short of the next step return before any drawing or event polling, which keeps
    // frequent calls cheap; 0 and negative counts still go through.
    if (count < gNextCount && count > 0) return false;
    if (count >= gNextCount) gNextCount += gStep;
    if (taskProgress == nullptr) return false;

    GrafPtr saved;
    GetPort(&saved);
    SetPort(Dialog());
    bool redraw = SetMessage(number, text);
    if (count < 0) {
        redraw = true;
    } else {
        const int16_t width = static_cast<int16_t>(taskProgressBox.right - taskProgressBox.left);
        // A count of 50 out of 200 on a bar 100 wide ends 25 pixels from the left edge. A maximum
        // of 0 fills the bar instead of dividing by zero.
        int16_t end = maxTaskProgress == 0
                          ? taskProgressBox.right
                          : static_cast<int16_t>(taskProgressBox.left +
                                                 std::lround(static_cast<double>(count) / maxTaskProgress * width));
        if (end <= taskProgressLeft) end = static_cast<int16_t>(taskProgressLeft + 1);   // at least a pixel
        // The one-pixel minimum can step past a full bar, so the end is held at the right edge.
        if (end > taskProgressBox.right) end = taskProgressBox.right;
        if (end > taskProgressLeft) FillBar(taskProgressLeft, end);
        taskProgressLeft = end;
    }
    if (redraw) RedrawAll();

    Boolean cancelled = false;
    EventRecord event;
    // Takes at most one event per call, and none when Cancel is not allowed; key presses are
    // outside the mask and stay queued.
    if (gCancelAllowed && GetNextEvent(mDownMask | mUpMask | updateMask, &event)) {
        WindowPtr window = nullptr;
        // An update event names its window in the message field, while a mouse event has to be
        // located by its point.
        const bool ours = event.what == updateEvt ? reinterpret_cast<WindowPtr>(event.message) == Dialog()
                                                  : FindWindow(event.where, &window) != inDesk && window == Dialog();
        if (ours) {
            // BeginUpdate clears the window's update region; without it the same update event
            // would keep coming back.
            if (event.what == updateEvt) BeginUpdate(Dialog());
            DrawDialog(Dialog());
            FrameBar();
            if (event.what == updateEvt) EndUpdate(Dialog());
            if (event.what == mouseDown) {
                Point local = event.where;
                // The event's point is in screen coordinates, but the item search needs those of
                // the dialog, which is the current port.
                GlobalToLocal(&local);
                // FindDialogItem counts from 0 and gives -1 outside the items, so Cancel, item 2,
                // comes back as 1.
                cancelled = FindDialogItem(Dialog(), local) + 1 == kCancelItem;
            }
        }
    }
    SetPort(saved);
    return cancelled;
}

void CloseTaskProgress() {
    if (taskProgress != nullptr) DisposeDialog(Dialog());
    taskProgress = nullptr;
}
