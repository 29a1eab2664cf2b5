// shell/tips/CCpChore.h
#pragma once
// The tool-tip chore: panes ask it, while the mouse rests over something that has a tip,
// for a caption (a string of a list, or a text of their own, told apart by a key); it
// shows the caption in a small floating window 20 pixels below the mouse once the mouse
// has stayed still for a few passes, and closes it as soon as nobody asks any more.
#include <cstdint>

#include "framework/core/CChore.h"
#include "toolbox/MacTypes.h"
#include "toolbox/quickdraw/QDTypes.h"

class CWindow;

// The caption window's template.
constexpr int16_t kCaptionWIND = 301;
// Ticks the chore waits after a cancel, and between passes while nothing is wanted.
constexpr uint32_t kCaptionDelay = 30;
// The rest counter: the caption opens when it is above kCaptionRests, and counts no
// higher than kCaptionMaxRests.
constexpr int32_t kCaptionRests = 4;
constexpr int32_t kCaptionMaxRests = 6;

class CCpChore : public CChore {
    DECLARE_CLASS_INFO(CCpChore)
public:
    void ICpChore();
    void Dispose() override;
    void Perform(int32_t* maxSleep) override;

    // A caption of string `index` of 'STR#' `listID`, or `text` when given; panes call it
    // from their cursor adjustment or idle time, again and again while the mouse rests.
    virtual void MakeCaption(int16_t listID, int16_t index, int32_t aKey, ConstStr255Param text);
    // Drops the caption asked for and closes a shown one; the next pass waits 30 ticks.
    virtual void CancelCaption();

    uint32_t nextTick;
    int32_t restCount;
    Str255 captionText;
    Boolean wanted;
    int16_t strListID;
    int16_t strIndex;
    Point lastMouse;          // global
    int16_t captionH;         // global
    int16_t captionV;
    CWindow* captionWindow;   // while a caption is shown
    int32_t key;

    // Draws the caption into its window (the window's own update too).
    void DrawCaption();

private:
    void OpenCaption();
    void CloseCaption();

    int16_t textSize = 12;
};

extern CCpChore* gCpChore;
// Set whenever a caption window closes; the plot panes clear it when they have redrawn
// what the caption covered.
extern Boolean gCaptionErased;

// The chore's calls for panes and windows, which do nothing while the program has no
// tool-tip chore (without windows).
void CancelToolTip();
void AskForToolTip(int16_t listID, int16_t index, int32_t key, ConstStr255Param text);

// The caption's text size for a small caption height: 18 above 20 pixels, else 12.
int16_t CaptionTextSize(int32_t captionHeight);
